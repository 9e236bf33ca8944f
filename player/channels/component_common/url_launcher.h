// Opening a link in the user's browser: the desktop's opener program is
// started with an argument vector {program, url} (never a shell), for the
// schemes http, https and ftp only. The program is "xdg-open" unless the
// environment variable QVX_URL_OPENER names another (a program, not a
// command line). Tests replace the launcher with a function object.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace component_common {

// Gives true when the opener was started.
using UrlLauncher = std::function<bool(const std::string& url)>;

// Adds the scheme a bare "www." or "ftp." word implies; other text stays.
std::string CompleteUrl(std::string_view word);
// http, https or ftp (any case) followed by "://" and at least one byte,
// and no control characters or blanks anywhere.
bool IsOpenableUrl(std::string_view url);

// The launcher in use: the test's, else the desktop opener.
bool LaunchUrl(const std::string& url);
// Null restores the desktop opener. Process-wide (per bundle).
void SetUrlLauncherForTesting(UrlLauncher launcher);

// Starts program with {program, url} and waits at most wait for it to
// finish, so an opener that hangs cannot stall the main thread; a child
// still running then is reaped in the background. False when it could not
// be started or finished with a failure status.
bool StartOpener(const std::string& program, const std::string& url,
                 std::chrono::milliseconds wait);

}  // namespace component_common
