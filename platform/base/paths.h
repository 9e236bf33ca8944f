// Well-known folders of the running application.
//   application folder   = folder of the running executable (/proc/self/exe)
//   Application Support  = $XDG_DATA_HOME/<app>   (~/.local/share/<app>)
//   preferences          = $XDG_CONFIG_HOME/<app> (~/.config/<app>)
//   temporary items      = a private 0700 folder under $XDG_RUNTIME_DIR or $TMPDIR
// Functions that return a folder return "" when it cannot be found or made.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::paths {

std::string ExecutablePath();
std::string ApplicationFolder();
// Tests run from their own folders; this points "the application folder"
// at the built application folder instead. Empty restores the default.
void SetApplicationFolderForTesting(std::string folder);

// The application name used for per-application folders ("qvxplayer" by
// default). It is one path component: "", ".", ".." or a name with "/" is
// refused (false).
inline constexpr const char* kDefaultApplicationName = "qvxplayer";
std::string ApplicationName();
bool SetApplicationName(std::string name);

// Restores the default application folder and name.
void ResetForTesting();

// XDG variables count only when they hold an absolute path; otherwise
// $HOME/.local/share and $HOME/.config. Created folders get mode 0700.
std::string ApplicationSupportFolder(bool create = true);
// The Application Support folder of kDefaultApplicationName, whatever this
// process's own name: where the components of the product meet.
std::string SharedApplicationSupportFolder(bool create = true);
std::string PreferencesFolder(bool create = true);
// <base>/<app>-<euid>, base = $XDG_RUNTIME_DIR, else $TMPDIR (a relative
// one from the working folder), else /tmp.
// Always created; "" unless it is a real directory (no symlink) owned by us
// with mode 0700. The process holds the folder as in use (a shared lock on
// it) for as long as it runs.
std::string TemporaryItemsFolder();
// The path TemporaryItemsFolder() uses, whether it is there or usable.
std::string TemporaryItemsFolderPath();
// Clears what processes that no longer run left in the temporary items
// folder: everything in it, when no other running process holds it (else
// nothing). How many entries went.
size_t ClearStaleTemporaryItems();

// mkdir -p with the given mode for the folders it creates: the one place
// this is written. True when path is a directory afterwards; on failure
// errno says why (ENOTDIR where a part of path is no folder).
bool MakeDirectories(const std::string& path, unsigned mode = 0700);

}  // namespace platform::paths
