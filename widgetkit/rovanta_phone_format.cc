/*
 * Reduces typed text to its digits and groups them 3-3-4 with hyphens, or just filters it down to
 * digits and hyphens.
 */
#include "widgetkit/rovanta_phone_format.h"

std::string RovantaContryPhoneFormat::GetUSAPhoneFormatString(const std::string* text) {
  const std::string d = GetDigitString(text);
  const size_t n = d.size();
  if (n >= 1 && n <= 3) return d;
  if (n >= 4 && n <= 6) return d.substr(0, 3) + "-" + d.substr(3);
  // The last group may be short: 23456789 becomes 234-567-89.
  if (n >= 7 && n <= 10) return d.substr(0, 3) + "-" + d.substr(3, 3) + "-" + d.substr(6);
  return "";
}

std::string RovantaContryPhoneFormat::GetPhoneNumberString(const std::string* text) {
  return GetStringFromSet_charSet(text, "0123456789-");
}
