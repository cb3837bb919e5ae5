#pragma once

#include "toolkit/TextEditor.h"

class QTextBlock;

// A multi-line editor that stays quick with very long lines. The editor lays out one text
// block at a time, and a single block of a million characters takes it most of a second,
// several times per change. So a line longer than the row length is kept as several rows, each
// its own block, and a row that only continues the line before it carries a mark in its
// block format. Text() gives the text without the cuts; copying, pasting, Return, Backspace
// and Delete treat a cut as the nothing it is.
class LongLineEditor : public TextEditor {
    Q_OBJECT
public:
    // Beyond any written paragraph, so that only a line such as an encrypted text shows a
    // cut, and still short enough for a key typed in a full row to answer at once.
    static constexpr qsizetype DefaultRowLength = 32768;
    // For a line that no one writes in or reads as words, such as an encrypted text: rows this
    // long set and lay out several times quicker, and where one is cut matters to no one.
    static constexpr qsizetype EncodedTextRowLength = 4096;

    explicit LongLineEditor(QWidget* parent = nullptr);

    // For the text set or inserted from now on; a few hundred characters at the least.
    void SetRowLength(qsizetype length);

    // Whether the block only continues the line of the block before it.
    static bool ContinuesLine(const QTextBlock& block);

protected:
    // Without the cuts in between.
    QString TextBetween(int from, int to) const override;
    // Cutting the long lines.
    void InsertText(QTextCursor& cursor, const QString& text) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    qsizetype _rowLength = DefaultRowLength;
};
