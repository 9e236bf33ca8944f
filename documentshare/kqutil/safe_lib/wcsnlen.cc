// The bounded wide-string length, in an object of its own and visible: the
// widget library, which pulls it in, exports it for the engines that count
// wide strings through it. Libraries that do not call it never carry it,
// and bundles keep their copy to themselves.
#include "documentshare/kqutil/safe_lib/safe_lib.h"
#include "documentshare/kqutil/safe_lib/safe_lib_internal.h"

using safe_lib_detail::BoundedLen;
using safe_lib_detail::Fail;

extern "C" {

__attribute__((visibility("default"))) rsize_t wcsnlen_s(const wchar_t* s, rsize_t dmax) {
  if (s == nullptr) return 0;
  if (dmax == 0) {
    Fail("wcsnlen_s: dmax is 0", SAFE_LIB_EZERO);
    return 0;
  }
  return BoundedLen(s, dmax);
}

}  // extern "C"
