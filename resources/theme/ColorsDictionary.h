#pragma once

#include "toolkit/ResourceDictionary.h"

// The default colour palette: nineteen colours and thirteen solid brushes.
class ColorsDictionary : public ResourceDictionary {
public:
    ColorsDictionary();

private:
    void InitializeComponent();
};
