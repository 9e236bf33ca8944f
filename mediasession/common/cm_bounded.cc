// The bounds-checked functions the library's users take from it: the
// checked function family's own code, linked in under other names (see
// CMakeLists.txt) and exported here under their own.
#include <cstddef>

#include "platform/base/export.h"

extern "C" int mediasess_safe_lib_memzero_s(void* dest, std::size_t len);
extern "C" int mediasess_safe_lib_memcpy_s(void* dest, std::size_t dmax, const void* src, std::size_t smax);
extern "C" std::size_t mediasess_safe_lib_strnlen_s(const char* s, std::size_t dmax);

extern "C" QVX_EXPORT int memzero_s(void* dest, std::size_t len) {
  return mediasess_safe_lib_memzero_s(dest, len);
}

extern "C" QVX_EXPORT int memcpy_s(void* dest, std::size_t dmax, const void* src, std::size_t smax) {
  return mediasess_safe_lib_memcpy_s(dest, dmax, src, smax);
}

extern "C" QVX_EXPORT std::size_t strnlen_s(const char* s, std::size_t dmax) {
  return mediasess_safe_lib_strnlen_s(s, dmax);
}
