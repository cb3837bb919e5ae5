#pragma once

#include <QPlainTextEdit>
#include <QString>

class QTextBlock;
class QTextCursor;

// A multi-line editor that stays quick with very long lines. The editor lays out one text
// block at a time, and a single block of a million characters takes it most of a second,
// several times per change. So a line longer than RowLength is kept as several rows, each
// its own block, and a row that only continues the line before it carries a mark in its
// block format. Text() gives the exact text without the cuts; copying, pasting, Return,
// Backspace and Delete treat a cut as the nothing it is.
class LongLineEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr qsizetype RowLength = 4096;

    explicit LongLineEditor(QWidget* parent = nullptr);

    // What toPlainText() would give had no line been cut.
    QString Text() const;
    // Replaces the text as setPlainText() does, cutting the long lines.
    void SetText(const QString& text);

    // Whether the block only continues the line of the block before it.
    static bool ContinuesLine(const QTextBlock& block);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // The document's plain text from position `from` to `to`, without the cuts in between.
    QString TextBetween(int from, int to) const;
    static void InsertCutting(QTextCursor& cursor, const QString& text);
};
