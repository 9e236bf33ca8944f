/*
 * Filters typed text down to phone characters, lays out up to ten digits the North American way,
 * and judges a field's edits before they are accepted. JudgeEdit wraps the caret in an empty
 * selection and hands over to the long-named check, which counts digits, drops foreign characters
 * and then lays the number out through overridable hooks. Each formatter holds just a maximum and,
 * for phone numbers, a calling code; the maximum has to be set before digits get through.
 */
#include "widgetkit/kyrene_phone_format.h"

#include <cstdlib>

#include "platform/ui/beep.h"

namespace {

constexpr const char* kDigits = "0123456789";
constexpr const char* kPhoneCharacters = "0123456789()- ";
// This must stay above the largest digit maximum in use, 30 in the input fields: digits are
// counted after this cut, so a number cut down to its maximum would not look too long.
constexpr size_t kMaxKept = 35;

}  // namespace

std::string KYRENECountryPhoneFormat::GetStringFromSet_charSet(const std::string* text, const std::string& set) {
  std::string out;
  if (!text) return out;
  for (char c : *text) {
    if (out.size() == kMaxKept) break;
    if (set.find(c) != std::string::npos) out += c;
  }
  return out;
}

std::string KYRENECountryPhoneFormat::GetDefaultPhoneFormatString(const std::string* text) {
  return GetStringFromSet_charSet(text, kDigits);
}

std::string KYRENECountryPhoneFormat::GetPhoneNumberString(const std::string* text) {
  return GetStringFromSet_charSet(text, kPhoneCharacters);
}

std::string KYRENECountryPhoneFormat::GetUSNumberFormat(const std::string* text) { return GetPhoneNumberString(text); }

std::string KYRENECountryPhoneFormat::GetDigitString(const std::string* text) {
  std::string out;
  if (text)
    for (char c : *text)
      if (c >= '0' && c <= '9') out += c;
  return out;
}

// Reads digits only, so text already laid out comes through unchanged: '(234) 567-8' gives
// 2345678, n is 7, and 234, 567 and 8 are joined again.
std::string KYRENECountryPhoneFormat::GetUSAPhoneFormatString(const std::string* text) {
  const std::string d = GetDefaultPhoneFormatString(text);
  const size_t n = d.size();
  if (n >= 1 && n <= 3) return "(" + d;
  if (n >= 4 && n <= 6) return "(" + d.substr(0, 3) + ") " + d.substr(3);
  if (n >= 7 && n <= 10) return "(" + d.substr(0, 3) + ") " + d.substr(3, 3) + "-" + d.substr(6);
  return "";
}

void KYRENEUSPhoneInputFormater::setCountryCode(const std::string* code) {
  if (!code || code->empty()) return;
  // '1242' becomes 1242 and so does not count as North American; text with no leading number
  // becomes 0.
  country_code_ = std::atoi(code->c_str());
}

bool KYRENEUSPhoneInputFormater::getObjectValue_forString_errorDescription(KYRENEObjectValue* object,
                                                                         const std::string* string,
                                                                         std::string*) const {
  if (object) *object = NumberValue(string);
  return true;
}

std::string KYRENEUSPhoneInputFormater::stringForObjectValue(const KYRENEObjectValue& object) const {
  if (const auto* array = std::get_if<2>(&object)) {
    // Only the first element counts; if it is no string the answer is "".
    if (!array->empty())
      if (const std::string* first = std::get_if<std::string>(&array->front())) return *first;
    return "";
  }
  if (const std::string* s = std::get_if<std::string>(&object)) return *s;
  return "";
}

bool KYRENEUSPhoneInputFormater::
    isPartialStringValid_proposedSelectedRange_originalString_originalSelectedRange_errorDescription(
        std::string* partial, KYRENETextRange* proposed, const std::string& original,
        KYRENETextRange original_range, std::string*, bool* replaced) const {
  if (replaced) *replaced = false;
  const bool north_american = country_code_ == std::atoi(USCountryCode);
  const std::string digits = KYRENECountryPhoneFormat::GetDefaultPhoneFormatString(partial);
  const std::string allowed = north_american ? PhoneCharacters(partial) : digits;
  // Checked before anything is changed, so a refusal leaves partial and proposed as they were. A
  // negative maximum counts as 0, since cast directly to size_t it would become huge.
  if (digits.size() > size_t(std::max(0, max_size_))) {
    platform::ui::Beep();
    return false;
  }
  if (partial && *partial != allowed) {
    *partial = allowed;
    if (replaced) *replaced = true;
    if (proposed && proposed->location > allowed.size()) proposed->location = allowed.size();
    platform::ui::Beep();
    return false;
  }
  // Outside the North American plan the text now stands as typed. Inside it the layout is written
  // back even when equal, so a good edit also answers false, with replaced set.
  if (!north_american || !partial) return true;
  *partial = USALayout(partial);
  if (replaced) *replaced = true;
  if (proposed) {
    // An edit at the end of the old text sends the caret to the new end, past characters the
    // layout added: 8 typed after '(234) 567' makes '(234) 567-8', caret 11. Elsewhere it stays,
    // cut to the new length.
    if (original_range.location + original_range.length == original.size()) {
      *proposed = {partial->size(), 0};
    } else {
      proposed->length = 0;
      if (proposed->location > partial->size()) proposed->location = partial->size();
    }
  }
  return false;
}

bool KYRENEUserNameInputFormater::getObjectValue_forString_errorDescription(KYRENEObjectValue* object,
                                                                          const std::string* string,
                                                                          std::string*) const {
  if (object) *object = KYRENECountryPhoneFormat::GetPhoneNumberString(string);
  return true;
}

bool KYRENEUserNameInputFormater::stringForObjectValue(const KYRENEObjectValue& object, std::string* out) const {
  const std::string* s = std::get_if<std::string>(&object);
  if (!s) return false;
  if (out) *out = *s;
  return true;
}

bool KYRENEUserNameInputFormater::isPartialStringValid_newEditingString_errorDescription(const std::string* partial,
                                                                                        std::string*,
                                                                                        std::string*) const {
  // size() counts bytes, so a character of several bytes uses up more than one of the maximum.
  if (partial && partial->size() > size_t(std::max(0, max_size_))) {
    platform::ui::Beep();
    return false;
  }
  if (partial && *partial == " ") return false;
  return true;
}

bool KYRENEUSPhoneInputFormater::JudgeEdit(std::string* partial, size_t* caret, const std::string& original,
                                           size_t start, size_t length, bool* replaced) const {
  KYRENETextRange proposed{caret ? *caret : 0, 0};
  const bool ok =
      isPartialStringValid_proposedSelectedRange_originalString_originalSelectedRange_errorDescription(
          partial, &proposed, original, {start, length}, nullptr, replaced);
  if (caret) *caret = proposed.location;
  return ok;
}
