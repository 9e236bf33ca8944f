// Opening links in the desktop's browser. Only http and https links with
// no blanks or control characters are opened, by starting "xdg-open" with
// the link as its one argument (an argument vector, never a shell); every
// other link is refused. Tests install a launcher that records instead.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::ui {

// True for a link OpenURL would open.
bool IsOpenableURL(const std::string& url);
// False when the link is refused or the opener cannot be started.
bool OpenURL(const std::string& url);

using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
// Null restores starting the program.
void SetLauncherForTesting(Launcher launcher);

}  // namespace platform::ui
