#pragma once

#include "toolkit/ResourceDictionary.h"

// The default control styles: twenty-six implicit styles and two keyed label styles, whose
// colours come from the default palette through the application resources.
class StylesDictionary : public ResourceDictionary {
public:
    StylesDictionary();

    // The text from which the default border's stroke shape is converted.
    static inline const QString BorderShapeText = QStringLiteral("Rectangle");

private:
    void InitializeComponent();
};
