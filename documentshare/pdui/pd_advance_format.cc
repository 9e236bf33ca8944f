/*
 * Converts between a count of seconds and minutes:seconds text, steps such a count within its
 * limits, and maps a file name to a picture name. Text is parsed in one place, getObjectValue,
 * which both the typing check and ValueForString go through, and both string directions share
 * Format. Nothing here keeps state, so calls may come in any order.
 */
#include "documentshare/pdui/pd_advance_format.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>

namespace {

// The whole-number prefix of text (leading blanks, a sign, digits), 0 when
// there is none; clamped so that no digit run overflows.
long IntValue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  // Clamping after each digit keeps the next value * 10 small; parsing stops at the first
  // non-digit, so "12a" gives 12.
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    value = std::min(value * 10 + (text[i] - '0'), 1000000000L);
  return negative ? -value : value;
}

std::string Format(long seconds) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld", seconds / 60, seconds % 60);
  return buf;
}

}  // namespace

std::string CPDAdvanceTimeFormatter::stringForObjectValue(std::optional<long> seconds) const {
  return seconds ? Format(*seconds) : std::string();
}

bool CPDAdvanceTimeFormatter::getObjectValue(long* seconds, const std::string& text) const {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  // Seconds above 59 carry over: "1:75" is 60 + 75 = 135, shown again as 02:15. An empty side
  // counts as 0.
  const long value = IntValue(text.substr(0, colon)) * 60 + IntValue(text.substr(colon + 1));
  if (seconds) *seconds = value;
  return true;
}

bool CPDAdvanceTimeFormatter::isPartialStringValid(const std::string& partial, std::string* newEditingString) const {
  const size_t colon = partial.find(':');
  // A missing colon is npos, which is neither 1 nor 2, so this also refuses text without one.
  if (colon != 1 && colon != 2) return false;
  if (partial.size() - colon - 1 > 2) return false;
  // The length check alone would let "1::" through.
  if (partial.find(':', colon + 1) != std::string::npos) return false;
  for (char c : partial)
    if (c != ':' && !std::isdigit(static_cast<unsigned char>(c))) return false;
  if (newEditingString) {
    long seconds = 0;
    // "5:" is offered as 05:00. "99:99" passes too and becomes 6039 seconds, 100:39, so acceptance
    // here does not mean the interval is in range.
    getObjectValue(&seconds, partial);
    *newEditingString = Format(seconds);
  }
  return true;
}

std::string CPDAdvanceTimeFormatter::StringForValue(std::optional<double> value) const {
  // The comparison is negated so that NaN, for which it is false, also gives empty text and never
  // reaches the cast to long.
  if (!value || !(std::fabs(*value) < 1e9)) return stringForObjectValue(std::nullopt);
  return stringForObjectValue(static_cast<long>(*value));
}

std::optional<double> CPDAdvanceTimeFormatter::ValueForString(const std::string& text) const {
  long seconds = 0;
  if (!getObjectValue(&seconds, text)) return std::nullopt;
  return static_cast<double>(seconds);
}

long PDAdvanceStep(long spareTime, double stepperValue, double previousStepperValue) {
  // An unchanged stepper value counts as a step down. From 3599 up gives 3600, which wraps to 1;
  // from 1 down gives 0, which wraps to 3599.
  long next = stepperValue > previousStepperValue ? spareTime + 1 : spareTime - 1;
  if (next < kPDAdvanceMinSeconds) next = kPDAdvanceMaxSeconds;
  if (next > kPDAdvanceMaxSeconds) next = kPDAdvanceMinSeconds;
  return next;
}

std::string PDFileTypePictureName(const std::string& path) {
  // The folder part goes first, so a dot in a folder name is not taken for the start of an
  // extension.
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  struct Row {
    const char* ext;
    const char* picture;
  };
  static const Row rows[] = {
      {"flv", "flash"}, {"key", "keynote"}, {"rtf", "rtf&text"}, {"txt", "rtf&text"}, {"ppt", "ppt"},
      {"pps", "ppt"},   {"pptx", "ppt"},    {"ppsx", "ppt"},     {"potx", "ppt"},     {"doc", "word"},
      {"dot", "word"},  {"docx", "word"},   {"xls", "xls"},      {"xlt", "xls"},      {"xlw", "xls"},
      {"xlsx", "xls"},  {"pdf", "pdf"},     {"png", "png"},      {"hmf", "hmf"},
  };
  for (const Row& r : rows)
    if (ext == r.ext) return r.picture;
  // Reached for an unlisted extension and for a name without a dot, whose extension is empty.
  return "unknow";
}
