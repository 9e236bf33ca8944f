#include "gpc/common/gpc_url_encode.h"

char* URLEncode(const char* source, char* destination, size_t capacity) {
  if (!source || !destination) return nullptr;
  static const char kHex[] = "0123456789ABCDEF";
  size_t written = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(source); *p; ++p) {
    if (capacity < 2 || written >= capacity - 2) break;
    unsigned char c = *p;
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain) {
      destination[written++] = static_cast<char>(c);
    } else {
      destination[written++] = '%';
      destination[written++] = kHex[c >> 4];
      destination[written++] = kHex[c & 15];
    }
  }
  destination[written] = '\0';
  return destination;
}
