// The framework's own resources: pictures (PNG, read by reference when
// first drawn) and the string table "Localizable", in the framework bundle
// "moviekit.framework" beside the player (its Info.plist and Resources/).
// Without the bundle, pictures are missing and texts are their keys.
// Main thread only.
#pragma once

#include <string>

#include "platform/base/export.h"
#include "platform/ui/view_image.h"

namespace moviekit {

// Null when the bundle has no such picture.
QVX_EXPORT platform::ui::ViewImage::Ptr FrameworkImage(const std::string& name, const std::string& type = "png");
// The localisation of key, else fallback (the key itself when empty).
QVX_EXPORT std::string FrameworkString(const std::string& key, const std::string& fallback = {});
// Another bundle folder; empty restores the one beside the player (reset
// hook).
QVX_EXPORT void SetFrameworkBundlePathForTesting(const std::string& path);

}  // namespace moviekit
