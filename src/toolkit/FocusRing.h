#pragma once

#include <QFocusFrame>
#include <QObject>
#include <QPointer>

class QStyle;

// Draws a ring around the control that has the keyboard focus, in every window of the
// application. The ring is a QFocusFrame, so the application sheet gives its colour, and
// it sits around the control rather than in it, so a control's own sheet cannot hide it.
class FocusRing : public QObject {
    Q_OBJECT
public:
    explicit FocusRing(QObject* parent = nullptr);
    ~FocusRing() override;

    // What the ring is around (the control, or the frame an entry sits in), or null.
    QWidget* Widget() const;
    // The ring itself while it exists (it lives in the control's parent).
    QFocusFrame* Frame() const { return _frame; }

    // Whether a control of this kind is marked when it has the focus.
    static bool Marks(const QWidget* widget);
    // What the ring goes around when the control has the focus: the control, or the frame an
    // entry sits in.
    static QWidget* MarkedWidget(QWidget* control);

private:
    void Follow(QWidget* now);

    QPointer<QFocusFrame> _frame;
    QStyle* _frameStyle;
};
