/*
 * Maps an error's domain and code to two separate outputs: a page error code in a message handed
 * to the callback, and numeric codes sent through QLKUtil::remoteLog. errorHandler does both, the
 * page first and the remote reports after it. The page hears only of the outermost error, while
 * the remote side gets one report for each error in the underlying chain that has a nonzero code.
 * The two mappings are independent, so an error can go out by one route and not by the other.
 */
#include "companion/qlkbase/qlk_error.h"

#include "companion/qlkbase/qlk_constants.h"
#include "companion/qlkbase/qlk_log.h"
#include "companion/qlkbase/qlk_util.h"

namespace {

constexpr char kClass[] = "QLKError";

// Recurses through the underlying errors, so the whole chain lands on one log line.
std::string Describe(const TNDRError& e) {
  std::string out = "Error Domain=" + e.domain + " Code=" + std::to_string(e.code) + " \"" +
                    e.localizedDescription + "\"";
  if (e.underlying) out += " UnderlyingError={" + Describe(*e.underlying) + "}";
  return out;
}

}  // namespace

std::string QLKError::pageErrorCode(const TNDRError& e) {
  if (e.domain == QLKPluginHostErrorDomain) {
    if (e.code == 4) return QLKPageErrorCodeForcedUpdateFailed;
    if (e.code == 5) return QLKPageErrorCodeOptionalUpdateFailed;
    if (e.code == 1 || e.code == 3) return QLKPageErrorCodeLaunchMeetingFailed;
    return "";
  }
  if (e.domain == QLKCommonPluginErrorDomain) {
    if (e.code == 2) return QLKPageErrorCodeAnotherMeetingInProgress;
    if (e.code == 3 || e.code == 4) return QLKPageErrorCodeDownloadFailed;
    // Codes not listed still reach the page in this domain, while unlisted plug-in host codes give
    // "".
    return QLKPageErrorCodeLaunchMeetingFailed;
  }
  if (e.domain == QLKUserActionErrorDomain && (e.code == 0 || e.code == 1)) return QLKPageErrorCodeDownloadCancelled;
  return "";
}

int QLKError::remoteLogCode(const TNDRError& e) {
  // Codes have meaning only within their domain: 2 gives 15 here but 24 in the common plug-in
  // domain.
  if (e.domain == QLKPluginHostErrorDomain) return e.code == 2 ? 15 : 0;
  if (e.domain == QLKCommonPluginErrorDomain) {
    switch (e.code) {
      case 2: return 24;
      case 3: return 5;
      case 4: return 15;
      case 5: return 17;
      case 6: return 18;
      default: return 0;
    }
  }
  if (e.domain == QLKUserActionErrorDomain) return (e.code == 0 || e.code == 1) ? 901 : 0;
  if (e.domain == QLK7zipErrorDomain) return 7;
  if (e.domain == QLKSecurityErrorDomain) return 23;
  return 0;
}

void QLKError::errorHandler(const TNDRError* error, const Callback& callback) {
  QLK_TRACE(kClass);
  if (error == nullptr) {
    QLK_LOG(8, "Error nil when handle error.");
    return;
  }
  QLK_LOG(8, "%s", Describe(*error).c_str());
  if (callback) pageErrorHandler(*error, callback);
  JMFErrorHandler(error);
}

void QLKError::pageErrorHandler(const TNDRError& error, const Callback& callback) {
  std::string code = pageErrorCode(error);
  if (code.empty()) return;
  QLKMessage message;
  message.setMessageType(std::string(qlk_message_type_error));
  QLKValue payload(QLKValue::Dictionary{});
  payload.dictionary()[qlk_message_key_error_code] = code;
  payload.dictionary()[qlk_message_key_error_message] =
      error.localizedDescription.empty() ? std::string("Unknown error") : error.localizedDescription;
  message.setMessage(std::move(payload));
  if (callback) callback(message);
}

void QLKError::JMFErrorHandler(const TNDRError* error) {
  // Innermost first.
  std::vector<const TNDRError*> chain;
  for (const TNDRError* e = error; e != nullptr; e = e->underlying.get()) chain.push_back(e);
  // A plug-in host error with code 2 that wraps a 7zip error sends 7, then 15.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    int code = remoteLogCode(**it);
    if (code != 0) QLKUtil::remoteLog(code);
  }
}
