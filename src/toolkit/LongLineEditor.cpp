#include "toolkit/LongLineEditor.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {
constexpr int ContinuationProperty = QTextFormat::UserProperty + 1;

// How far back a cut looks for a space, so that words of a long paragraph stay whole.
constexpr qsizetype SpaceSearch = 256;

// The characters a text cursor turns into a new block.
bool EndsBlock(QChar c) {
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case QChar::ParagraphSeparator:
    case 0xFDD0: // beginning of a frame
    case 0xFDD1: // end of a frame
        return true;
    default:
        return false;
    }
}

// Where the row that starts at `from` ends: after a space near its end, else at the last
// character boundary, so no word, pair of surrogates or accent is cut where avoidable.
qsizetype CutAfter(QStringView line, qsizetype from, qsizetype rowLength) {
    const qsizetype limit = from + rowLength;
    for (qsizetype i = limit - 1; i >= limit - SpaceSearch; --i) {
        if (line[i].isSpace()) {
            return i + 1;
        }
    }
    constexpr qsizetype Around = 32;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme,
                                  line.mid(limit - Around, 2 * Around));
    graphemes.setPosition(Around);
    if (!graphemes.isAtBoundary()) {
        const qsizetype boundary = graphemes.toPreviousBoundary();
        if (boundary > 0) {
            return limit - Around + boundary;
        }
    }
    return limit;
}
} // namespace

LongLineEditor::LongLineEditor(QWidget* parent) : TextEditor(parent) {}

void LongLineEditor::SetRowLength(qsizetype length) {
    // A cut needs room before it to look for a space or a character's end within the row.
    _rowLength = std::max(length, 2 * SpaceSearch);
}

bool LongLineEditor::ContinuesLine(const QTextBlock& block) {
    return block.blockFormat().boolProperty(ContinuationProperty);
}

QString LongLineEditor::TextBetween(int from, int to) const {
    // One character for each position, a block's end included: the cuts are closed up in place.
    QString text = RawTextBetween(from, to);
    QChar* const chars = text.data();
    qsizetype kept = 0;
    qsizetype read = 0;
    for (QTextBlock block = document()->findBlock(from).next();
         block.isValid() && block.position() <= to; block = block.next()) {
        if (!ContinuesLine(block)) {
            continue;
        }
        const qsizetype cut = block.position() - 1 - from;
        std::copy(chars + read, chars + cut, chars + kept);
        kept += cut - read;
        read = cut + 1;
    }
    std::copy(chars + read, chars + text.size(), chars + kept);
    text.truncate(kept + text.size() - read);
    MakeLineEnds(text);
    return text;
}

void LongLineEditor::InsertText(QTextCursor& cursor, const QString& text) {
    QTextBlockFormat continuation;
    continuation.setProperty(ContinuationProperty, true);
    const QStringView all(text);
    qsizetype start = 0;
    while (true) {
        qsizetype end = start;
        while (end < all.size() && !EndsBlock(all[end])) {
            ++end;
        }
        const QStringView line = all.mid(start, end - start);
        qsizetype row = 0;
        while (line.size() - row > _rowLength) {
            const qsizetype cut = CutAfter(line, row, _rowLength);
            cursor.insertText(line.mid(row, cut - row).toString());
            cursor.insertBlock(continuation);
            row = cut;
        }
        cursor.insertText(line.mid(row).toString());
        if (end == all.size()) {
            return;
        }
        start = end + 1;
        if (all[end] == u'\r' && start < all.size() && all[start] == u'\n') {
            ++start;
        }
        // A real line end: the new block starts a line even where the cursor's block only
        // continued one.
        cursor.insertBlock(QTextBlockFormat());
    }
}

void LongLineEditor::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) {
        TextEditor::keyPressEvent(event);
        return;
    }
    QTextCursor cursor = textCursor();
    const auto atCutBefore = [](const QTextCursor& c) {
        return c.atBlockStart() && ContinuesLine(c.block());
    };
    const auto atCutAfter = [](const QTextCursor& c) {
        return c.atBlockEnd() && ContinuesLine(c.block().next());
    };
    if (event->matches(QKeySequence::InsertParagraphSeparator)) {
        // The editor's own Return copies the block's format, and with it the mark.
        cursor.insertBlock(QTextBlockFormat(), cursor.charFormat());
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    const bool deletesBack =
        (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)) ||
        event->matches(QKeySequence::DeleteStartOfWord);
    const bool selects = event->matches(QKeySequence::SelectPreviousChar) ||
                         event->matches(QKeySequence::SelectNextChar);
    const bool back = deletesBack || event->matches(QKeySequence::MoveToPreviousChar) ||
                      event->matches(QKeySequence::SelectPreviousChar);
    const bool forward = event->matches(QKeySequence::Delete) ||
                         event->matches(QKeySequence::DeleteEndOfWord) ||
                         event->matches(QKeySequence::MoveToNextChar) ||
                         event->matches(QKeySequence::SelectNextChar);
    // Step over the cuts first, so that the key acts on a character and not on a cut. A key
    // that deletes or moves from a selection acts on the selection instead.
    if ((back || forward) && (selects || !cursor.hasSelection())) {
        const auto mode = selects ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
        bool moved = false;
        while (back ? atCutBefore(cursor) : atCutAfter(cursor)) {
            cursor.movePosition(back ? QTextCursor::PreviousCharacter : QTextCursor::NextCharacter,
                                mode);
            moved = true;
        }
        if (moved) {
            setTextCursor(cursor);
        }
    }
    TextEditor::keyPressEvent(event);
}
