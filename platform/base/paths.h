// Well-known folders of the running application.
//   application folder   = folder of the running executable (/proc/self/exe)
//   Application Support  = $XDG_DATA_HOME/<app>   (~/.local/share/<app>)
//   preferences          = $XDG_CONFIG_HOME/<app> (~/.config/<app>)
//   temporary items      = a private 0700 folder under $XDG_RUNTIME_DIR or $TMPDIR
// Functions that return a folder return "" when it cannot be found or made.
#pragma once

#include <string>
#include <string_view>

namespace platform::paths {

std::string ExecutablePath();
std::string ApplicationFolder();
// Tests run from their own folders; this points "the application folder"
// at the built application folder instead. Empty restores the default.
void SetApplicationFolderForTesting(std::string folder);

// The application name used for per-application folders ("qvxplayer" by default).
std::string ApplicationName();
void SetApplicationName(std::string name);

std::string ApplicationSupportFolder(bool create = true);
std::string PreferencesFolder(bool create = true);
std::string TemporaryItemsFolder();

// mkdir -p with the given mode for the folders it creates.
bool MakeDirectories(const std::string& path, unsigned mode = 0700);

}  // namespace platform::paths
