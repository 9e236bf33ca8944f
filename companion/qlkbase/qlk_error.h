// Turns a companion error into what the outside sees: an "error" message
// for the page with its page error code, and numeric remote log reports.
#pragma once

#include <functional>

#include "companion/qlkbase/qlk_message.h"
#include "companion/tndrnetwork/tndr_error.h"
#include "platform/base/export.h"

class QVX_EXPORT QLKError {
 public:
  using Callback = std::function<void(const QLKMessage&)>;

  // Logs the error, answers the page through callback (when given) and
  // reports it remotely. Null: only a log line.
  static void errorHandler(const TNDRError* error, const Callback& callback);
  static void pageErrorHandler(const TNDRError& error, const Callback& callback);
  // Reports the innermost underlying error first.
  static void JMFErrorHandler(const TNDRError* error);

  // The page code for an error, or "" when the page is not told.
  static std::string pageErrorCode(const TNDRError& error);
  // The remote log code for one error (its underlying errors aside), or 0.
  static int remoteLogCode(const TNDRError& error);
};
