#pragma once

#include "toolkit/Color.h"

// The colours of what a desktop adds around the pages and what no control style reaches:
// alerts, scroll bars, the list of a drop-down, context menus, tooltips, selected text, the
// keyboard focus mark and the tones of a status line (StatusTone). A theme that leaves them
// unset gets the platform's look.
struct DesktopChrome {
    ColorRef AlertBackground;
    ColorRef AlertText;
    ColorRef Edge;             // the outline of an alert and of a drop-down's list
    ColorRef DangerBackground; // the accept button of an alert that destroys something
    ColorRef DangerText;
    ColorRef ScrollTrack;
    ColorRef ScrollHandle;
    ColorRef ScrollHandleHover;
    ColorRef ListBackground; // a drop-down's list
    ColorRef ListText;
    ColorRef ListSelection;
    ColorRef ListSelectionText;
    ColorRef Focus;
    ColorRef MenuBackground; // a context menu, and a tooltip
    ColorRef MenuText;
    ColorRef MenuSelection; // the item under the pointer or the keyboard
    ColorRef MenuSelectionText;
    ColorRef MenuDisabledText; // an item that cannot be chosen now
    ColorRef TextSelection;    // selected text in an entry or an editor
    ColorRef TextSelectionText;
    ColorRef StatusNormal;
    ColorRef StatusSuccess;
    ColorRef StatusNotice;
    ColorRef StatusError;
};
