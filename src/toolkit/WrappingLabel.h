#pragma once

#include <QLabel>
#include <QStringList>

// A label for plain text that may hold long words (names, messages from elsewhere). It wraps
// at word boundaries, and anywhere inside a word wider than its line, so it never needs more
// width than one character; text() stays the whole text. With a line limit, the last line
// is elided and the whole text becomes the tooltip. The text is never read as markup.
class WrappingLabel : public QLabel {
    Q_OBJECT
    // 0: as many lines as the text needs.
    Q_PROPERTY(int MaximumLineCount READ MaximumLineCount WRITE SetMaximumLineCount)
    // Lines of room the label keeps, shown or hidden, so that a text of up to that many lines
    // appearing or going moves nothing around it.
    Q_PROPERTY(int ReservedLineCount READ ReservedLineCount WRITE SetReservedLineCount)
public:
    explicit WrappingLabel(QWidget* parent = nullptr);

    int MaximumLineCount() const { return _maximumLineCount; }
    void SetMaximumLineCount(int count);
    int ReservedLineCount() const { return _reservedLineCount; }
    void SetReservedLineCount(int count);

    // Whether the text is cut at the label's current width.
    bool IsElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Lines {
        QStringList Texts;
        bool Elided = false;
    };
    Lines Layout(int width) const;
    int TextWidth() const;
    int HeightOf(int lineCount) const;
    // The tooltip follows whether the shown text is cut.
    void SyncToolTip() const;

    int _maximumLineCount = 0;
    int _reservedLineCount = 0;
    mutable bool _toolTipIsOurs = false;
};
