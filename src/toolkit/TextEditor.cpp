#include "toolkit/TextEditor.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

TextEditor::TextEditor(QWidget* parent) : QPlainTextEdit(parent) {}

QString TextEditor::Text() const {
    return TextBetween(0, document()->characterCount() - 1);
}

QString TextEditor::TextBetween(int from, int to) const {
    QString text = RawTextBetween(from, to);
    MakeLineEnds(text);
    return text;
}

QString TextEditor::RawTextBetween(int from, int to) const {
    // A selection's text is the document's characters as they stand, unlike the plain text.
    QTextCursor cursor(document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

void TextEditor::MakeLineEnds(QString& raw) {
    for (QChar& c : raw) {
        switch (c.unicode()) {
        // The document ends each block with a paragraph separator; a frame has its own marks.
        case QChar::ParagraphSeparator:
        case 0xFDD0:
        case 0xFDD1:
            c = u'\n';
            break;
        default:
            break;
        }
    }
}

void TextEditor::SetText(const QString& text) {
    setPlainText(QString());
    QTextDocument* doc = document();
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    InsertText(cursor, text);
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(undo);
    doc->setModified(false);
    setTextCursor(QTextCursor(doc));
}

void TextEditor::InsertText(QTextCursor& cursor, const QString& text) {
    cursor.insertText(text);
}

void TextEditor::keyPressEvent(QKeyEvent* event) {
    // Shift+Return would put a line separator into the text, which reads back as itself and
    // not as the line end the user meant.
    if (!isReadOnly() && event->matches(QKeySequence::InsertLineSeparator)) {
        QKeyEvent lineEnd(event->type(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                          event->isAutoRepeat(), static_cast<quint16>(event->count()));
        keyPressEvent(&lineEnd);
        event->setAccepted(lineEnd.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

QMimeData* TextEditor::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(TextBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

void TextEditor::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || source == nullptr || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    InsertText(cursor, source->text());
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}
