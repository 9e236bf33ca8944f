// The bounds-checked memzero_s of the library's users: the checked function
// family's own code, linked in under another name (see CMakeLists.txt) and
// exported here under its own.
#include <cstddef>

#include "platform/base/export.h"

extern "C" int mediasess_safe_lib_memzero_s(void* dest, std::size_t len);

extern "C" QVX_EXPORT int memzero_s(void* dest, std::size_t len) {
  return mediasess_safe_lib_memzero_s(dest, len);
}
