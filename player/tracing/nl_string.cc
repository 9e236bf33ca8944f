#include "player/tracing/nl_string.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace tndtrace {

void nlStrCpy(char* dst, size_t size, const char* src) {
  if (dst == nullptr || size == 0) return;
  const size_t n = src != nullptr ? strnlen(src, size - 1) : 0;
  memcpy(dst, src != nullptr ? src : "", n);
  dst[n] = 0;
}

void nlStrCat(char* dst, size_t size, const char* src) {
  if (dst == nullptr || size == 0) return;
  const size_t used = strnlen(dst, size - 1);
  nlStrCpy(dst + used, size - used, src);
}

int nlFormat(char* dst, size_t size, const char* format, ...) {
  if (dst == nullptr || size == 0) return 0;
  dst[0] = 0;
  if (format == nullptr) return 0;
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(dst, size, format, args);
  va_end(args);
  if (n < 0) {
    dst[0] = 0;
    return 0;
  }
  return static_cast<size_t>(n) < size ? n : static_cast<int>(size - 1);
}

}  // namespace tndtrace
