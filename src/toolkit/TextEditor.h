#pragma once

#include <QPlainTextEdit>
#include <QString>

class QTextCursor;

// A multi-line editor that gives back every character as it was typed, pasted or set; only a
// line end (CR, CRLF, a paragraph separator) reads back as LF. The stock plain text, also
// behind the stock copy, turns a no-break space into a space and a line separator into a line
// feed, so toPlainText() and setPlainText() are out of callers' reach: Text() and SetText()
// take their place.
class TextEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextEditor(QWidget* parent = nullptr);

    QString Text() const;
    // Replaces the text; the cursor and the view go to the top and nothing is left to undo.
    void SetText(const QString& text);

protected:
    // The text from document position `from` to `to`.
    virtual QString TextBetween(int from, int to) const;
    // The document's own characters from `from` to `to`, each block's end among them.
    QString RawTextBetween(int from, int to) const;
    // Inserts text at the cursor, each line end starting a new block.
    virtual void InsertText(QTextCursor& cursor, const QString& text);
    // Turns the document's raw text, in place, into one with each block's end given as LF.
    static void MakeLineEnds(QString& raw);

    void keyPressEvent(QKeyEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    using QPlainTextEdit::setPlainText;
    using QPlainTextEdit::toPlainText;
};
