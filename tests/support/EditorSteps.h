#pragma once

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QWidget>
#include <algorithm>

// What a user does in a multi-line editor: type, paste and copy.
namespace EditorSteps {

struct CharacterCase {
    const char* Case;
    QString Text;
};

// Characters beyond a keyboard's own, among them those that a plain-text reading changes,
// each between letters so that no trimming reaches it.
inline const CharacterCase Characters[] = {
    {"no-break space", QStringLiteral("10\u00A0km")},
    {"line separator", QStringLiteral("up\u2028down")},
    {"narrow no-break space", QStringLiteral("9\u202F%")},
    {"tab", QStringLiteral("a\tb")},
    {"emoji", QStringLiteral("hi\U0001F600!")},
    {"combining accent", QStringLiteral("cafe\u0301s")},
};

// Types text at the cursor. A keyboard's own characters go as keys, a line feed as Return;
// every other character (a composed letter, an emoji, a separator, a tab, for the Tab key
// moves the focus) as an input method commits it.
inline void Type(QWidget* editor, const QString& text) {
    editor->setFocus();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n') {
            QTest::keyClick(editor, Qt::Key_Return);
        } else if (c >= u' ' && c <= u'~') {
            QTest::keyClick(editor, c.toLatin1());
        } else {
            const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            QInputMethodEvent commit;
            commit.setCommitString(text.mid(i, length));
            QApplication::sendEvent(editor, &commit);
            i += length - 1;
        }
    }
}

// Selects everything in the editor and types text over it.
inline void TypeOver(QWidget* editor, const QString& text) {
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    Type(editor, text);
}

// Puts text on the clipboard and pastes it over everything in the editor.
inline void PasteOver(QWidget* editor, const QString& text) {
    editor->setFocus();
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
}

// Selects everything in the editor and copies it; answers what the clipboard then holds.
inline QString CopyAll(QWidget* editor) {
    editor->setFocus();
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    return QGuiApplication::clipboard()->text();
}

// The longest text block, which is what the editor lays out at once.
inline qsizetype LongestBlock(const QPlainTextEdit* editor) {
    qsizetype longest = 0;
    for (QTextBlock block = editor->document()->firstBlock(); block.isValid();
         block = block.next()) {
        longest = std::max<qsizetype>(longest, block.length() - 1);
    }
    return longest;
}

} // namespace EditorSteps
