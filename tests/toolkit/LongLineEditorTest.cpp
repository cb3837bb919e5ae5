/*
 * Covers an editor that shows each long line as several document blocks, cut so that no row starts
 * inside a surrogate pair, an accent or a word. Text joins the rows back and gives line ends as
 * LF. ContinuesLine tells a cut row from a real line. Key, copy, cut, paste, undo and redo near a
 * cut must change the text exactly as in an uncut line; a stock QPlainTextEdit serves as the
 * reference. Both DefaultRowLength and EncodedTextRowLength are exercised.
 */
#include "EditorSteps.h"

#include "toolkit/LongLineEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr qsizetype Row = LongLineEditor::DefaultRowLength;

// Base64 of length random bytes gives about 4/3·length characters, all without spaces; left trims
// the result to exactly length. For example, 10 bytes encode to 16 characters and are trimmed to
// 10.
QString Base64Line(qsizetype length) {
    QByteArray bytes(length, Qt::Uninitialized);
    for (char& byte : bytes) {
        byte = static_cast<char>(QRandomGenerator::global()->generate());
    }
    return QString::fromLatin1(bytes.toBase64()).left(length);
}

// Words of varying length, one line: a long paragraph as a user writes it.
QString Paragraph(qsizetype length) {
    QString text;
    int word = 1;
    while (text.size() < length) {
        // Word n repeats letter n % 26 (n % 11 + 1) times, followed by a space: word 1 is "bb ",
        // word 2 is "ccc ".
        text += QString(word % 11 + 1, QChar(u'a' + word % 26)) + QLatin1Char(' ');
        ++word;
    }
    return text.left(length);
}

// The text as any editor gives it back, each line end as LF: the answer the cuts must not
// change.
QString WithLfLineEnds(QString text) {
    // CRLF is replaced first so that it becomes one LF, not two; then lone CR and U+2029
    // (QTextDocument's paragraph break) become LF.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'))
        .replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

QList<QTextBlock> Blocks(const QPlainTextEdit& editor) {
    QList<QTextBlock> blocks;
    for (QTextBlock block = editor.document()->firstBlock(); block.isValid();
         block = block.next()) {
        blocks.append(block);
    }
    return blocks;
}

// The document position where the given block starts.
int StartOf(const QPlainTextEdit& editor, int blockNumber) {
    // The position counts one place for each earlier block break, so in a text of three rows block
    // 1 starts at Row + 1.
    return editor.document()->findBlockByNumber(blockNumber).position();
}

TEST(LongLineEditorTest, KeepsEveryTextExactlyWhileCuttingLongLinesIntoRows) {
    const QString emoji = QStringLiteral("\U0001F600");
    const QString accented = QStringLiteral("e\u0301");
    // Rows of the length for written text and of the shorter one for encoded text.
    for (const qsizetype length :
         {LongLineEditor::DefaultRowLength, LongLineEditor::EncodedTextRowLength}) {
        // Worked counts: 5·length + 17 characters give 5 full rows and one of 17, so 6 blocks. An
        // emoji pair would straddle offset length after length − 1 x's, so the first row keeps
        // only length − 1 characters. U+2029 starts a block but U+2028 does not, which gives 3
        // blocks. Since a 20000-character paragraph is one block at the default length, that
        // length is at least 20000.
        const struct {
            const char* Case;
            QString Text;
            int Blocks; // 0: not checked
        } cases[] = {
            {"empty", "", 1},
            {"short lines", "one\ntwo\n\nthree ", 4},
            {"a line of exactly one row", Base64Line(length), 1},
            {"one character more than a row", Base64Line(length + 1), 2},
            {"an encrypted text of several rows", Base64Line(5 * length + 17), 6},
            {"a long paragraph", Paragraph(3 * length), 0},
            {"a paragraph as long as any written one", Paragraph(20'000), length == Row ? 1 : 0},
            {"short and long lines mixed", "to:\n" + Base64Line(2 * length + 1) + "\n\nbye\n", 7},
            {"line ends of other systems", "a\r\nb\rc" + Base64Line(length + 3) + "\r\n", 5},
            {"separators the editor knows",
             QStringLiteral("a\u2029b\u2028c\u00A0d") + Base64Line(length + 5), 3},
            {"pairs of surrogates across the cut",
             QString(length - 1, QLatin1Char('x')) + emoji.repeated(4), 2},
            {"an accent across the cut",
             QString(length - 1, QLatin1Char('x')) + accented.repeated(4), 2},
        };
        // One editor serves every case, so SetText must replace the previous content entirely.
        LongLineEditor editor;
        editor.SetRowLength(length);
        for (const auto& item : cases) {
            SCOPED_TRACE(std::to_string(length) + ", " + item.Case);
            editor.SetText(item.Text);
            // The cuts add no characters, so the text read back equals the input with LF line
            // ends.
            EXPECT_EQ(editor.Text(), WithLfLineEnds(item.Text));
            EXPECT_LE(EditorSteps::LongestBlock(&editor), length);
            if (item.Blocks > 0) {
                EXPECT_EQ(editor.document()->blockCount(), item.Blocks);
            }
            for (const QTextBlock& block : Blocks(editor)) {
                const QString row = block.text();
                // Only rows that continue a line are checked; empty blocks and line starts may
                // begin anywhere.
                if (row.isEmpty() || !LongLineEditor::ContinuesLine(block)) {
                    continue;
                }
                // A row never starts inside a character, an accented letter or a word.
                EXPECT_FALSE(row.front().isLowSurrogate());
                EXPECT_NE(row.front().category(), QChar::Mark_NonSpacing);
                const QString before = block.previous().text();
                // Only text with spaces is cut after a space; base64 rows may be cut at any
                // character.
                if (item.Text.contains(QLatin1Char(' '))) {
                    EXPECT_TRUE(before.back().isSpace()) << before.right(20).toStdString();
                }
            }
            // The first block always starts a line.
            EXPECT_FALSE(LongLineEditor::ContinuesLine(editor.document()->firstBlock()));
        }
    }
}

TEST(LongLineEditorTest, SettingATextStartsAtTheTopWithNothingToUndo) {
    LongLineEditor editor;
    editor.SetText("first");
    // Typing creates an undo step, which the following SetText must discard.
    QTest::keyClicks(&editor, "typed");
    const QString text = Base64Line(3 * Row);
    editor.SetText(text);
    EXPECT_EQ(editor.textCursor().position(), 0);
    EXPECT_FALSE(editor.document()->isUndoAvailable());
    EXPECT_FALSE(editor.document()->isModified());
    // Undo has nothing to act on, so the text set last stays.
    editor.undo();
    EXPECT_EQ(editor.Text(), text);
}

TEST(LongLineEditorTest, AMegabyteLineIsShownAndComesBackWhole) {
    // How quickly is the benchmark's to say; here the editor shows a megabyte in one line,
    // in rows of either length, and gives back the one line.
    for (const qsizetype row :
         {LongLineEditor::DefaultRowLength, LongLineEditor::EncodedTextRowLength}) {
        SCOPED_TRACE(row);
        LongLineEditor editor;
        editor.SetRowLength(row);
        editor.resize(400, 140);
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        const QString text = Base64Line(1024 * 1024);
        editor.SetText(text);
        editor.repaint();
        QApplication::processEvents();
        // Base64 has no spaces, so every row is full except the last, giving a rounded-up
        // division: 10 characters in rows of 4 give (10 + 3) / 4 = 3 blocks.
        EXPECT_EQ(editor.document()->blockCount(), (text.size() + row - 1) / row);
        EXPECT_EQ(editor.Text(), text);
    }
}

// A text of three rows of one line, with the editor's cursor at a chosen place.
class AtACut : public ::testing::Test {
protected:
    // The text of 2·Row + 10 characters gives rows of Row, Row and 10.
    void SetUp() override {
        editor.resize(400, 140);
        editor.show();
        editor.setFocus();
        editor.SetText(text);
        ASSERT_EQ(editor.document()->blockCount(), 3);
        ASSERT_EQ(StartOf(editor, 1), Row + 1);
    }

    // Puts the cursor at the start of the second row, or at the end of the first.
    void PlaceCursor(bool startOfSecondRow) {
        QTextCursor cursor = editor.textCursor();
        // The end of the first row is one position before the start of the second; both stand for
        // text offset Row.
        cursor.setPosition(startOfSecondRow ? StartOf(editor, 1) : StartOf(editor, 1) - 1);
        editor.setTextCursor(cursor);
    }

    QString Copied() {
        QTest::keyClick(&editor, Qt::Key_C, Qt::ControlModifier);
        return QGuiApplication::clipboard()->text();
    }

    const QString text = Base64Line(2 * Row + 10);
    LongLineEditor editor;
};

TEST_F(AtACut, KeysActOnTheCharactersAroundACutAsInOneLine) {
    // Gives the expected text after the character at the given offset is removed.
    const auto without = [this](qsizetype at) { return QString(text).remove(at, 1); };
    const auto with = [this](qsizetype at, const QString& inserted) {
        return QString(text).insert(at, inserted);
    };
    // Cases: from either side of the cut, Backspace removes offset Row − 1 and Delete removes
    // offset Row, so the two cursor places act as one point. Right from the first row passes
    // character Row, so the typed # lands at Row + 1: the cut takes no step of its own.
    const struct {
        const char* Case;
        bool StartOfSecondRow;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        QString Typed; // typed after the key, to show where the cursor went
        QString Expected;
    } cases[] = {
        {"Backspace from the second row", true, Qt::Key_Backspace, {}, "", without(Row - 1)},
        {"Backspace from the first row", false, Qt::Key_Backspace, {}, "", without(Row - 1)},
        {"Delete from the first row", false, Qt::Key_Delete, {}, "", without(Row)},
        {"Delete from the second row", true, Qt::Key_Delete, {}, "", without(Row)},
        {"Return from the second row", true, Qt::Key_Return, {}, "", with(Row, "\n")},
        {"Return from the first row", false, Qt::Key_Return, {}, "", with(Row, "\n")},
        {"Right from the first row", false, Qt::Key_Right, {}, "#", with(Row + 1, "#")},
        {"Left from the second row", true, Qt::Key_Left, {}, "#", with(Row - 1, "#")},
        {"typing at the cut", true, Qt::Key_unknown, {}, "#", with(Row, "#")},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        editor.SetText(text);
        PlaceCursor(item.StartOfSecondRow);
        // Key_unknown marks the case that only types at the cut.
        if (item.Key != Qt::Key_unknown) {
            QTest::keyClick(&editor, item.Key, item.Modifiers);
        }
        QTest::keyClicks(&editor, item.Typed);
        EXPECT_EQ(editor.Text(), item.Expected);
    }
}

TEST_F(AtACut, ReturnInARowThatContinuesALineStartsARealLine) {
    QTextCursor cursor = editor.textCursor();
    // Five into the second row is text offset Row + 5.
    cursor.setPosition(StartOf(editor, 1) + 5);
    editor.setTextCursor(cursor);
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClicks(&editor, "x");
    EXPECT_EQ(editor.Text(), QString(text).insert(Row + 5, "\nx"));
    // And stays one after an undo and a redo.
    editor.undo();
    editor.undo();
    EXPECT_EQ(editor.Text(), text);
    editor.redo();
    // Redo brings back only the Return, not the x.
    EXPECT_EQ(editor.Text(), QString(text).insert(Row + 5, "\n"));
}

TEST_F(AtACut, CopiesTheSelectionWithoutTheCuts) {
    QTest::keyClick(&editor, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Copied(), text);

    // A selection across a cut made with the keyboard: one character each side.
    PlaceCursor(false);
    // Left leaves the cursor at offset Row − 1; the two shift-rights select offsets Row − 1 and
    // Row across the cut.
    QTest::keyClick(&editor, Qt::Key_Left);
    QTest::keyClick(&editor, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&editor, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Copied(), text.mid(Row - 1, 2));

    // Cut and paste it back: the text is whole again.
    QTest::keyClick(&editor, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(editor.Text(), QString(text).remove(Row - 1, 2));
    QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor.Text(), text);

    // Read-only, as the encrypted text is shown, copying still gives the exact text.
    editor.setReadOnly(true);
    QTest::keyClick(&editor, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Copied(), text);
}

TEST_F(AtACut, PastingUndoingAndRedoingGiveWhatTheStockEditorGives) {
    const struct {
        const char* Case;
        QString Pasted;
    } cases[] = {
        {"one long line", Base64Line(3 * Row + 7)},
        {"lines of every ending", "a\r\n" + Base64Line(Row + 1) + "\rb\n" + Paragraph(2 * Row)},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        QPlainTextEdit stock;
        editor.SetText("head tail");
        stock.setPlainText("head tail");
        // The same steps in both editors, read after each one.
        const std::function<void(QPlainTextEdit&)> steps[] = {
            [](QPlainTextEdit& e) {
                QTextCursor cursor = e.textCursor();
                cursor.setPosition(5);
                e.setTextCursor(cursor);
            },
            [&](QPlainTextEdit& e) {
                QGuiApplication::clipboard()->setText(item.Pasted);
                QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
            },
            [](QPlainTextEdit& e) { QTest::keyClicks(&e, "!"); },
            [](QPlainTextEdit& e) { e.undo(); },
            [](QPlainTextEdit& e) { e.undo(); },
            [](QPlainTextEdit& e) { e.redo(); },
            [](QPlainTextEdit& e) { QTest::keyClicks(&e, "?"); },
        };
        int step = 0;
        for (const auto& act : steps) {
            SCOPED_TRACE(step++);
            act(editor);
            act(stock);
            EXPECT_EQ(editor.Text(), stock.toPlainText());
            // Subtracting the block number removes one position for each block break, real or cut,
            // so both editors give the cursor's place within the text without line ends.
            EXPECT_EQ(editor.textCursor().position() - editor.textCursor().block().blockNumber(),
                      stock.textCursor().position() - stock.textCursor().block().blockNumber())
                << "the cursor is elsewhere";
        }
        EXPECT_LE(EditorSteps::LongestBlock(&editor), Row + 5);
        // More blocks than the stock editor shows that the pasted lines were cut into rows.
        EXPECT_GT(editor.document()->blockCount(), stock.document()->blockCount());
    }
}

TEST_F(AtACut, AReadOnlyEditorTakesNoKeys) {
    editor.setReadOnly(true);
    PlaceCursor(true);
    // Without modifiers, Key_X would type an x; none of these keys may change the text.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_X}) {
        QTest::keyClick(&editor, key);
    }
    QGuiApplication::clipboard()->setText("pasted");
    QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
    // Neither the keys nor the paste changed the read-only text.
    EXPECT_EQ(editor.Text(), text);
}

} // namespace
