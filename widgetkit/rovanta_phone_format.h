// The newer look of phone numbers: North American numbers are written
// with hyphens only, '234-567-8901', and typed with digits and hyphens
// (no parentheses or blanks). The formatter checks every edit as the older
// one does, through these rules. Plain string logic, main thread.
#pragma once

#include <string>

#include "platform/base/export.h"
#include "widgetkit/kyrene_phone_format.h"

class QVX_EXPORT RovantaContryPhoneFormat : public KYRENECountryPhoneFormat {
 public:
  // '2', '234-5', '234-567-8', '234-567-8901' from the digits; "" for none
  // or more than ten.
  static std::string GetUSAPhoneFormatString(const std::string* text);
  // The characters of "0123456789-", at most 35.
  static std::string GetPhoneNumberString(const std::string* text);
  static std::string GetUSNumberFormat(const std::string* text) { return GetPhoneNumberString(text); }
};

class QVX_EXPORT RovantaUSPhoneInputFormater : public KYRENEUSPhoneInputFormater {
 protected:
  std::string PhoneCharacters(const std::string* text) const override {
    return RovantaContryPhoneFormat::GetPhoneNumberString(text);
  }
  std::string USALayout(const std::string* text) const override {
    return RovantaContryPhoneFormat::GetUSAPhoneFormatString(text);
  }
  std::string NumberValue(const std::string* text) const override {
    return RovantaContryPhoneFormat::GetUSNumberFormat(text);
  }
};
