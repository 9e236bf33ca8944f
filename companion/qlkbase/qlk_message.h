// One message between the browser extension (through the start
// application) and the companion plug-in: a type, the sender's token and a
// payload. Wire form: a JSON object with "message_type", "token" and
// "message", each written only when present.
#pragma once

#include <optional>
#include <string>

#include "companion/qlkbase/qlk_value.h"
#include "companion/tndrnetwork/tndr_error.h"
#include "platform/base/export.h"

class QVX_EXPORT QLKMessage {
 public:
  QLKMessage() = default;

  // False with error set (where one is made) when the text is no JSON or
  // lacks "message_type"; the fields are then unchanged.
  bool parseJSONString(const std::string& text, TNDRError* error);
  // The JSON text of the present fields; nullopt with error set on failure.
  std::optional<std::string> dumpJSONString(TNDRError* error) const;

  // The top-level keys in lower case; nested values as they are.
  static QLKValue dictionaryWithAllKeysToLowerCase(const QLKValue& dictionary);

  const std::optional<std::string>& messageType() const { return messageType_; }
  void setMessageType(std::optional<std::string> type) { messageType_ = std::move(type); }
  const std::optional<std::string>& token() const { return token_; }
  void setToken(std::optional<std::string> token) { token_ = std::move(token); }
  // A dictionary with lower-case keys, a text, or absent.
  const QLKValue& message() const { return message_; }
  void setMessage(QLKValue message) { message_ = std::move(message); }

 private:
  std::optional<std::string> messageType_;
  std::optional<std::string> token_;
  QLKValue message_;
};
