#pragma once

#include "toolkit/ResourceDictionary.h"

#include <memory>

// The application resources: the default palette and control styles merged beneath the
// application's own eleven colours and fourteen styles, with the dark theme.
namespace AppResources {
// The relative addresses that designate the two compiled default dictionaries.
inline const QString ColorsSource = QStringLiteral("Theme/Colors");
inline const QString StylesSource = QStringLiteral("Theme/Styles");

// Builds the resources, makes them the application's resources and sets the user theme to
// dark. Answers the dictionary. A failure while building propagates.
std::shared_ptr<ResourceDictionary> Build();
} // namespace AppResources
