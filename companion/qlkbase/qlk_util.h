// What the companion's plug-in, its base framework and the start
// application share: localized texts, version comparisons, URL encoding,
// trimming, the JSON reader and writer, the browser line of the log and the
// numeric remote log report.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "companion/qlkbase/qlk_value.h"
#include "companion/tndrnetwork/tndr_error.h"
#include "companion/tndrnetwork/tndr_network.h"
#include "platform/base/bundle.h"
#include "platform/base/export.h"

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
