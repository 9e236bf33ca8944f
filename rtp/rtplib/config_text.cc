/*
 * Both helpers scan a zero-terminated line in place without allocating, and a null line comes back
 * as null or counts as no comment.
 */
#include "rtp/rtplib/config_text.h"

#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

char* trim_string(char* text) {
  if (text == nullptr) return nullptr;
  while (IsBlank(*text)) ++text;
  size_t n = std::strlen(text);
  while (n > 0 && IsBlank(text[n - 1])) text[--n] = '\0';
  return text;
}

bool is_comment_line(const char* text) {
  if (text == nullptr) return false;
  while (IsBlank(*text)) ++text;
  return *text == '#';
}
