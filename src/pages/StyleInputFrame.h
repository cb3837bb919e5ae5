#pragma once

#include "pages/PageColors.h"

#include <QFrame>
#include <QString>

// The border around a text input on the contact and lock pages; the selector names the frame
// so the style does not cascade to the input inside it.
inline void StyleInputFrame(QFrame* frame) {
    frame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background-color: %2; border: 1px solid %3; "
                       "border-radius: 8px; }")
            .arg(frame->objectName(), PageColors::InputFrameFill, PageColors::InputFrameStroke));
}
