/*
 * Wraps plain text by running QTextLayout itself and paints the resulting lines one by one,
 * instead of leaving the wrapping to QLabel. Layout is the single source of lines: heightForWidth
 * counts them, IsElided reads its flag and paintEvent draws them, so the size and the painting
 * agree. With a line limit, Layout folds the rest of the text into one elided last line.
 * SyncToolTip runs from the size hint, resize, show and paint, and sets or clears a tooltip that
 * it marks as its own.
 */
#include "toolkit/WrappingLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>

namespace {
// The width that the size hint asks for before a layout decides, in average characters.
constexpr int PreferredCharacters = 40;

// Also drops a kept line separator, since QChar::isSpace counts it, so no line ends in blank
// space; an all-space text becomes empty.
QString WithoutTrailingSpace(QString text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) {
        --end;
    }
    text.truncate(end);
    return text;
}
} // namespace

WrappingLabel::WrappingLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    // Height-for-width makes layouts ask heightForWidth for the height at the width they give,
    // which is how wrapping grows the label downward.
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappingLabel::SetMaximumLineCount(int count) {
    // A negative count is clamped to 0, which means no limit.
    _maximumLineCount = std::max(0, count);
    updateGeometry();
    update();
}

void WrappingLabel::SetReservedLineCount(int count) {
    _reservedLineCount = std::max(0, count);
    QSizePolicy policy = sizePolicy();
    // A hidden label keeps its room only while it reserves lines.
    policy.setRetainSizeWhenHidden(_reservedLineCount > 0);
    setSizePolicy(policy);
    updateGeometry();
}

int WrappingLabel::TextWidth() const {
    const QMargins margins = contentsMargins();
    // At least 1, so that a label narrower than its margins still gets a layout.
    return std::max(1, width() - margins.left() - margins.right() - 2 * margin());
}

WrappingLabel::Lines WrappingLabel::Layout(int width) const {
    Lines lines;
    // A line break of the text stays one; QTextLayout takes only the line separator as one.
    QString shown = text();
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // An empty text gives no lines; HeightOf still gives it one line of height.
    if (shown.isEmpty()) {
        return lines;
    }
    QTextLayout layout(shown, font());
    QTextOption option;
    // Breaks at word boundaries, and inside a word only when that word alone is wider than the
    // line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.Texts.append(shown.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    if (_maximumLineCount > 0 && lines.Texts.size() > _maximumLineCount) {
        // The first limit-minus-one lines stay as laid out, and start is the offset of the last
        // kept line; e.g. with a limit of 2 and laid-out lines of 10, 12, 8 and 5 characters,
        // start is 10 and the last line elides the remaining 25 characters.
        qsizetype start = 0;
        for (int i = 0; i < _maximumLineCount - 1; ++i) {
            start += lines.Texts[i].size();
        }
        QString rest = shown.mid(start);
        // elidedText measures a single line, so the line breaks inside the rest become spaces.
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        lines.Texts.resize(_maximumLineCount);
        lines.Texts.last() = fontMetrics().elidedText(rest, Qt::ElideRight, width);
        lines.Elided = true;
    }
    // Runs after elision as well, so an elided last line is trimmed too.
    for (QString& line : lines.Texts) {
        line = WithoutTrailingSpace(line);
    }
    return lines;
}

int WrappingLabel::HeightOf(int lineCount) const {
    const QMargins margins = contentsMargins();
    // An empty label keeps one line, so that a short text appearing in it moves nothing.
    const int lines = std::max({1, lineCount, _reservedLineCount});
    // E.g. one text line with two lines reserved gives two line spacings plus the margins.
    return lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom() + 2 * margin();
}

bool WrappingLabel::IsElided() const {
    return Layout(TextWidth()).Elided;
}

QSize WrappingLabel::sizeHint() const {
    ensurePolished();
    SyncToolTip();
    const QMargins margins = contentsMargins();
    const int extra = margins.left() + margins.right() + 2 * margin();
    QString shown = text();
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const int natural = fontMetrics().horizontalAdvance(shown) + 1;
    const int width =
        std::min(natural, PreferredCharacters * fontMetrics().averageCharWidth()) + extra;
    return {width, heightForWidth(width)};
}

QSize WrappingLabel::minimumSizeHint() const {
    ensurePolished();
    const QMargins margins = contentsMargins();
    // One widest character is the minimum, so the label can narrow until each character stands on
    // its own line.
    const int width = fontMetrics().maxWidth() + margins.left() + margins.right() + 2 * margin();
    return {width, HeightOf(1)};
}

int WrappingLabel::heightForWidth(int width) const {
    ensurePolished();
    const QMargins margins = contentsMargins();
    const int textWidth = std::max(1, width - margins.left() - margins.right() - 2 * margin());
    // Counts the same lines that paintEvent draws at that width.
    return HeightOf(static_cast<int>(Layout(textWidth).Texts.size()));
}

bool WrappingLabel::event(QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
        SyncToolTip();
    }
    return QLabel::event(event);
}

void WrappingLabel::SyncToolTip() const {
    // The tooltip is synced from const size queries, so the setter is reached through a cast.
    auto* self = const_cast<WrappingLabel*>(this);
    if (IsElided()) {
        if (toolTip() != text()) {
            self->setToolTip(text());
        }
        _toolTipIsOurs = true;
    } else if (_toolTipIsOurs) {
        self->setToolTip(QString());
        _toolTipIsOurs = false;
    }
}

void WrappingLabel::paintEvent(QPaintEvent*) {
    SyncToolTip();
    QPainter painter(this);
    drawFrame(&painter);
    const QMargins margins = contentsMargins();
    const QRect area =
        rect().marginsRemoved(margins).adjusted(margin(), margin(), -margin(), -margin());
    const Lines lines = Layout(area.width());
    const int lineHeight = fontMetrics().lineSpacing();
    const int textHeight = static_cast<int>(lines.Texts.size()) * lineHeight;
    int top = area.top();
    if (alignment() & Qt::AlignVCenter) {
        top += std::max(0, (area.height() - textHeight) / 2);
    } else if (alignment() & Qt::AlignBottom) {
        top += std::max(0, area.height() - textHeight);
    }
    const Qt::Alignment horizontal =
        QStyle::visualAlignment(layoutDirection(), alignment() & Qt::AlignHorizontal_Mask);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    for (const QString& line : lines.Texts) {
        // Each line gets its own rectangle of one line spacing, drawn single-line so that nothing
        // wraps again.
        painter.drawText(QRect(area.left(), top, area.width(), lineHeight),
                         static_cast<int>(horizontal | Qt::AlignVCenter | Qt::TextSingleLine),
                         line);
        top += lineHeight;
    }
}
