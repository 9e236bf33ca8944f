// What the companion's plug-in, its base framework and the start
// application share: localized texts, version comparisons, URL encoding,
// trimming, the JSON reader and writer, the browser line of the log and the
// numeric remote log report.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "companion/qlkbase/qlk_value.h"
#include "companion/tndrnetwork/tndr_error.h"
#include "companion/tndrnetwork/tndr_network.h"
#include "platform/base/bundle.h"
#include "platform/base/export.h"
#include "platform/base/running_app.h"

// No reference number.
inline constexpr int32_t kQLKRemoteLogNoRefNum = 2147483647;
// How much of the log cache one remote report carries, in characters.
inline constexpr std::size_t kQLKRemoteLogCacheShare = 3000;

class QVX_EXPORT QLKUtil {
 public:
  // Texts of the string table "Localizable_<language name>"; the key when
  // the table lacks it.
  static std::string localize(const std::string& key, const std::string& languageCode);
  static std::string localizedExtName(const std::string& languageCode);
  // The bundle whose tables localize reads (borrowed); null: the key itself.
  static void setResourceBundle(platform::Bundle* bundle);

  static bool isNewerVersion(const std::string& candidate, const std::string& local);
  static bool isTandorBundleNewerVersion(const std::string& candidate, const std::string& local);

  // The running application of the bundle at appPath, matched by bundle
  // URL (one trailing "/" aside); nullopt when none runs.
  static std::optional<platform::RunningApplication> runningApp(const std::string& appPath);
  // Starts the executable and waits (polling every 100 ms, up to
  // qlk_launch_client_timeout_interval) until it runs; nullopt with error
  // set when it does not exist, cannot start or does not show up.
  static std::optional<platform::RunningApplication> launchAppWithExePath(const std::string& exePath,
                                                                           const std::vector<std::string>& args,
                                                                           TNDRError* error);
  // Tests: the poll's wait (seconds), the running applications and the
  // lookup by process id; null restores each.
  struct LaunchHooks {
    std::function<void(double)> sleep;
    std::function<std::vector<platform::RunningApplication>()> runningApplications;
    std::function<std::optional<platform::RunningApplication>(pid_t)> applicationWithPid;
  };
  static void setLaunchHooksForTesting(LaunchHooks hooks);

  static std::string encodeURLString(const std::string& text);
  // set: the bytes to trim (ASCII).
  static std::string trimLeadingCharactersInSet(const std::string& set, const std::string& text);
  static std::string trimTrailingCharactersInSet(const std::string& set, const std::string& text);

  // Tolerant reader: comments allowed, trailing text ignored, malformed
  // UTF-8 read as U+FFFD, U+2028 and U+2029 outside texts as line ends.
  // Absent with error set when the text holds no value.
  static QLKValue JSONStringToObject(const std::string& text, TNDRError* error);
  // Indented; every non-ASCII character as \u, "/" as "\/". Only a
  // dictionary or an array; otherwise "" with error set.
  static bool objectToJSONString(const QLKValue& object, std::string* json, TNDRError* error);

  static void logBrowserInfo(const std::string& infoCode);

  static void remoteLog(int32_t code);
  static void remoteLog(int32_t code, int32_t refNum4);
  static void remoteLog(int32_t code, const std::string& optInfo1, int32_t refNum4);

  // Where remote reports go; null restores the shared TNDRNetwork queue.
  using Requester = std::function<void(const std::string& url, TNDRDataCompleteBlock, TNDRErrorBlock)>;
  static void setRemoteLogRequesterForTesting(Requester requester);
};
