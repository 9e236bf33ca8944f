/*
 * Converts a message between its JSON text and its three fields, leaving the JSON work itself to
 * QLKUtil. Parsing works on locals and stores them only once the type has been accepted, so a
 * failed parse keeps the earlier message. Payload keys are folded to lower case on the way in
 * only; a payload given to setMessage is written with the keys it has.
 */
#include "companion/qlkbase/qlk_message.h"

#include "companion/qlkbase/qlk_constants.h"
#include "companion/qlkbase/qlk_log.h"
#include "companion/qlkbase/qlk_util.h"

namespace {

constexpr char kClass[] = "QLKMessage";

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// What the trace may show of a payload: its keys, and of secrets only
// their length (trace files leave the machine in problem reports).
std::string PayloadSummary(const QLKValue& payload) {
  if (payload.isText()) return "text of " + std::to_string(payload.text().size()) + " bytes";
  if (!payload.isDictionary()) return "(null)";
  std::string out = "{";
  for (const auto& [key, value] : payload.dictionary()) {
    if (out.size() > 1) out += ", ";
    out += key;
    if (key == qlk_message_key_token || key == qlk_param_key_sessionid || key == qlk_param_key_filtersecparameters)
      out += " (" + std::to_string(value.text().size()) + " bytes)";
  }
  return out + "}";
}

}  // namespace

QLKValue QLKMessage::dictionaryWithAllKeysToLowerCase(const QLKValue& dictionary) {
  if (!dictionary.isDictionary()) return QLKValue();
  QLKValue out(QLKValue::Dictionary{});
  // Keys that differ only in case fall together, and the one visited later wins.
  for (const auto& [key, value] : dictionary.dictionary()) out.dictionary()[Lower(key)] = value;
  return out;
}

bool QLKMessage::parseJSONString(const std::string& text, TNDRError* error) {
  QLK_TRACE(kClass);
  TNDRError readerError;
  QLKValue root = QLKUtil::JSONStringToObject(text, &readerError);
  if (root.isAbsent()) {
    if (error) *error = readerError;
    return false;
  }
  const QLKValue& type = root[qlk_message_key_message_type];
  if (!type.isText()) {
    if (error) {
      TNDRError e;
      e.domain = QLKCommonErrorDomain;
      e.code = 0;
      e.localizedDescription = "Message type empty when QLKMessage parseJSONString:.";
      *error = e;
    }
    return false;
  }
  const QLKValue& payload = root[qlk_message_key_message];
  // Stays absent when the payload is missing, a number or an array; the message is accepted all
  // the same.
  QLKValue message;
  if (payload.isText()) {
    const std::string& t = payload.text();
    message = payload;
    // A payload may be JSON wrapped in a text: "{\"Key\":1}" becomes a dictionary with "key". Text
    // with braces that does not read as an object is kept as text.
    if (t.find('{') != std::string::npos && t.find('}') != std::string::npos) {
      QLKValue inner = QLKUtil::JSONStringToObject(t, nullptr);
      if (inner.isDictionary()) message = dictionaryWithAllKeysToLowerCase(inner);
    }
  } else if (payload.isDictionary()) {
    message = dictionaryWithAllKeysToLowerCase(payload);
  }
  messageType_ = type.text();
  const QLKValue& token = root[qlk_message_key_token];
  // A missing or non-text token clears the one from an earlier parse.
  token_ = token.isText() ? std::optional<std::string>(token.text()) : std::nullopt;
  message_ = std::move(message);
  QLK_LOG(2, "self.message: %s", PayloadSummary(message_).c_str());
  return true;
}

std::optional<std::string> QLKMessage::dumpJSONString(TNDRError* error) const {
  QLKValue root(QLKValue::Dictionary{});
  if (messageType_) root.dictionary()[qlk_message_key_message_type] = *messageType_;
  if (token_) root.dictionary()[qlk_message_key_token] = *token_;
  if (!message_.isAbsent()) root.dictionary()[qlk_message_key_message] = message_;
  std::string json;
  // With no field set the root is still a dictionary, so this gives "{}" and not a failure.
  if (!QLKUtil::objectToJSONString(root, &json, error)) return std::nullopt;
  return json;
}
