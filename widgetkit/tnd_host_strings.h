// What the widget library takes from its host: the host application's
// string tables (a key without a text gives the default value), the
// library's own pictures by name, and the process-local notification
// centre the warning windows post their answers on. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/export.h"
#include "platform/base/notification_center.h"
#include "platform/gfx/image.h"

namespace platform {
class Bundle;
namespace ui {
class ViewImage;
}
}

namespace widgetkit {

// The host's bundle whose tables are read; borrowed, null for none.
QVX_EXPORT void SetHostBundle(const platform::Bundle* bundle);
// The text under key in table, else value.
QVX_EXPORT std::string HostLocalizedString(const std::string& key, const std::string& value,
                                           const std::string& table);
// Tests: texts that come before the bundle's; an empty map forgets them.
QVX_EXPORT void SetHostStringsForTesting(const std::string& table, std::map<std::string, std::string> strings);

// A picture of the host bundle's resources by file name (tests' pictures
// first); nullopt when there is none.
QVX_EXPORT std::optional<platform::gfx::Image> HostImageNamed(const std::string& name);
// Tests: a picture HostImageNamed answers for name; nullopt forgets it.
QVX_EXPORT void SetHostImageForTesting(const std::string& name, std::optional<platform::gfx::Image> image);

// A picture of the library's resource folder by file name; nullopt when it
// is missing or unreadable.
QVX_EXPORT std::optional<platform::gfx::Image> LibraryImageNamed(const std::string& name);

// The same as a view picture read when first drawn (file names with their
// ending: "close_default.png"); null when it is missing or unreadable.
QVX_EXPORT std::shared_ptr<platform::ui::ViewImage> LibraryViewImageNamed(const std::string& file);

// The process-local centre: delivers at once on the posting thread.
QVX_EXPORT platform::NotificationCenter& LocalNotificationCenter();

}  // namespace widgetkit
