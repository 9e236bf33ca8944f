// The typing check of the hyphenated phone field over any edit: it never
// crashes, a replacement keeps the caret inside the text it shows and only
// phone characters in it, and a refusal leaves the proposal untouched.
#include <cstdlib>

#include "fuzz/widgetkit/rovanta_phone_format_input.h"
#include "widgetkit/rovanta_phone_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PhoneEdit edit;
  if (!PhoneEdit::Parse(data, size, &edit)) return 0;
  RovantaUSPhoneInputFormater formatter;
  formatter.setMaxSize(edit.max);
  formatter.setCountryCode(&edit.country);
  const std::string proposed_text = edit.original.substr(0, edit.start) + edit.typed +
                                    edit.original.substr(edit.start + edit.length);
  std::string partial = proposed_text;
  KYRENETextRange proposed{edit.start + edit.typed.size(), 0};
  bool replaced = false;
  const bool ok =
      formatter.isPartialStringValid_proposedSelectedRange_originalString_originalSelectedRange_errorDescription(
          &partial, &proposed, edit.original, {edit.start, edit.length}, nullptr, &replaced);
  if (ok || !replaced) {
    if (partial != proposed_text) std::abort();
    return 0;
  }
  if (proposed.location > partial.size() || proposed.length > partial.size() - proposed.location) std::abort();
  const char* allowed = edit.country == "1" ? "0123456789-" : "0123456789";
  if (partial.find_first_not_of(allowed) != std::string::npos) std::abort();
  return 0;
}
