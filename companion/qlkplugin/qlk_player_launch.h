// The last stage of a launch request: the request's main component mapped
// to the application that plays it, that application found running or
// started from the install folder, and the event that tells it what to do
// ('reol' for the player, 'tnou' with the record address for the other
// recording player), sent to its process without waiting for a reply.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "companion/tndrnetwork/tndr_error.h"
#include "platform/base/export.h"

class QLKPlayerLaunch {
 public:
  using Parameters = std::map<std::string, std::string>;

  // The bundle name of the other recording player application.
  static std::string playbackBundleName();
  static void setPlaybackBundleName(std::string name);

  static std::optional<std::string> getBundleName(const Parameters& parameters, TNDRError* error);
  // The executable of an application package: Contents/MacOS/<name>.
  static std::string executablePath(const std::string& appPath);
  // True when the application was activated; the event is sent either way.
  static bool launchClientWithInstallPath(const std::string& installPath, const Parameters& parameters,
                                          bool fastLoad, TNDRError* error);
  static void playBackPostProcessWithPid(pid_t pid, const std::string& recordAddress);
  static void qvxPlayPostProcessWithPid(pid_t pid);

  // Tests: the waits (seconds) and the activation; null restores each.
  struct Hooks {
    std::function<void(double)> sleep;
    std::function<bool(pid_t)> activate;
  };
  static void setHooksForTesting(Hooks hooks);
};
