#pragma once

#include <QPointer>
#include <QWidget>

// Disables a control for as long as the work it started runs: the life of this object, kept
// in the coroutine of that work. A control that Qt disables hands the keyboard to the next
// control, to which a scroll area then scrolls, so that Return would press that one; here the
// control's parent holds the keyboard meanwhile, and the control takes it back once enabled
// again, unless the user has put it somewhere else since.
class DisabledWhileRunning {
public:
    explicit DisabledWhileRunning(QWidget* control);
    ~DisabledWhileRunning();
    DisabledWhileRunning(const DisabledWhileRunning&) = delete;
    DisabledWhileRunning& operator=(const DisabledWhileRunning&) = delete;

private:
    QPointer<QWidget> _control;
    // Holds the keyboard while the control is disabled; none when the control did not have it.
    QPointer<QWidget> _holder;
    bool _enables = false;
};
