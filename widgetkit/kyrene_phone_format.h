// The text rules of the phone-number input: reducing typed text to the
// characters a phone number may hold, the North American layout
// '(234) 567-8901', and the input formatters the phone and user-name fields
// judge every edit with. A formatter refuses an edit by answering false; it
// replaces one by answering false after changing the proposed text and
// selection, which the field then shows. Refusals beep; no error text is
// ever produced. Plain string logic, main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/export.h"
#include "platform/ui/controls.h"
#include "widgetkit/country_source_data.h"

class QVX_EXPORT KYRENECountryPhoneFormat {
 public:
  // The characters of text found in set, in order, at most 35; "" for none.
  static std::string GetStringFromSet_charSet(const std::string* text, const std::string& set);
  static std::string GetDefaultPhoneFormatString(const std::string* text);  // digits
  static std::string GetPhoneNumberString(const std::string* text);         // "0123456789()- "
  static std::string GetUSNumberFormat(const std::string* text);            // the same
  // Every digit, without the limit.
  static std::string GetDigitString(const std::string* text);
  // '(2', '(234) 5', '(234) 567-89', '(234) 567-8901'; "" for none or more
  // than ten digits.
  static std::string GetUSAPhoneFormatString(const std::string* text);
};

// A selection in a field's text: where it starts and how long it is.
struct KYRENETextRange {
  size_t location = 0;
  size_t length = 0;
  friend bool operator==(const KYRENETextRange&, const KYRENETextRange&) = default;
};

// A field's object value: nothing, a string, or an array of strings (an
// element may be no string).
using KYRENEObjectValue =
    std::variant<std::monostate, std::string, std::vector<std::variant<std::monostate, std::string>>>;

// Plugs into a text field as its formatter: every edit is judged below.
class QVX_EXPORT KYRENEUSPhoneInputFormater : public platform::ui::Formatter {
 public:
  KYRENEUSPhoneInputFormater() = default;
  // A phone number is text, not a number.
  std::string StringForValue(std::optional<double>) const override { return ""; }
  std::optional<double> ValueForString(const std::string&) const override { return std::nullopt; }
  bool JudgeEdit(std::string* partial, size_t* caret, const std::string& original, size_t start, size_t length,
                 bool* replaced) const override;
  void setMaxSize(int max) { max_size_ = max; }
  int maxSize() const { return max_size_; }
  // The calling code's number; nothing for none or "".
  void setCountryCode(const std::string* code);
  int countryCode() const { return country_code_; }

  bool getObjectValue_forString_errorDescription(KYRENEObjectValue* object, const std::string* string,
                                                 std::string* error) const;
  std::string stringForObjectValue(const KYRENEObjectValue& object) const;
  // Judges an edit: the digits stay within the maximum, only phone
  // characters (digits alone outside the North American plan) stay, and
  // North American numbers are laid out again with the caret kept.
  // replaced tells a refusal (keep the old text) from a replacement (show
  // partial and proposed), which both answer false.
  bool isPartialStringValid_proposedSelectedRange_originalString_originalSelectedRange_errorDescription(
      std::string* partial, KYRENETextRange* proposed, const std::string& original, KYRENETextRange original_range,
      std::string* error, bool* replaced = nullptr) const;

 protected:
  // The rules every check above goes through; a newer look overrides them.
  // The characters a North American number may be typed with.
  virtual std::string PhoneCharacters(const std::string* text) const {
    return KYRENECountryPhoneFormat::GetPhoneNumberString(text);
  }
  // The number laid out as North American numbers are written.
  virtual std::string USALayout(const std::string* text) const {
    return KYRENECountryPhoneFormat::GetUSAPhoneFormatString(text);
  }
  // The object value a typed string stands for.
  virtual std::string NumberValue(const std::string* text) const {
    return KYRENECountryPhoneFormat::GetUSNumberFormat(text);
  }

 private:
  int max_size_ = 0;  // every digit is refused until it is set
  int country_code_ = 1;
};

class QVX_EXPORT KYRENEUserNameInputFormater {
 public:
  void setMaxSize(int max) { max_size_ = max; }
  int maxSize() const { return max_size_; }
  bool getObjectValue_forString_errorDescription(KYRENEObjectValue* object, const std::string* string,
                                                 std::string* error) const;
  // The object when it is a string; false (nothing) otherwise.
  bool stringForObjectValue(const KYRENEObjectValue& object, std::string* out) const;
  // Refuses text longer than the maximum (with a beep) and a lone space.
  bool isPartialStringValid_newEditingString_errorDescription(const std::string* partial, std::string* new_string,
                                                              std::string* error) const;

 private:
  int max_size_ = 0;
};
