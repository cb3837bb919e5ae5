#pragma once

class QWidget;

// Scrolls the scroll views around a widget until it stands whole in sight, moving the page as
// little as will do it: the control that takes the keyboard, and an outcome that a page shows.
namespace InSight {
// Room kept around a revealed widget: the focus ring stands just outside its control.
constexpr int Room = 6;

// Shows the widget whole with Room around it; one taller than its view shows its top.
void Reveal(QWidget* widget);

// Shows a status line whole, and the control that caused it (may be null) with it where both
// fit. Where they do not and the control has the keyboard, the control stays in sight, since
// the user is still working it; otherwise the status line is shown.
void RevealOutcome(QWidget* status, QWidget* cause);
} // namespace InSight
