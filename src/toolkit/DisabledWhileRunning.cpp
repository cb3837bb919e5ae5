#include "toolkit/DisabledWhileRunning.h"

DisabledWhileRunning::DisabledWhileRunning(QWidget* control) : _control(control) {
    // The window's focus, not the application's: the window need not be the active one.
    if (control->window()->focusWidget() == control && control->parentWidget() != nullptr) {
        _holder = control->parentWidget();
        _holder->setFocus(Qt::OtherFocusReason);
    }
    // Disabled by someone else already: that one enables it again, not this.
    _enables = !control->testAttribute(Qt::WA_Disabled);
    control->setEnabled(false);
}

DisabledWhileRunning::~DisabledWhileRunning() {
    if (!_control || !_enables) {
        return;
    }
    _control->setEnabled(true);
    if (_holder && _control->window()->focusWidget() == _holder && _control->isVisible()) {
        _control->setFocus(Qt::OtherFocusReason);
    }
}
