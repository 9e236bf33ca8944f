/* Compiled as C: the header must be usable from C with no C++ around it. */
#include <string.h>

#include "documentshare/kqutil/safe_lib/safe_lib.h"

/* Calls a sample of the functions from C and returns the number of failed checks, 0 when all pass.
   The ignoring handler is in place throughout, as the zero-length cs_memset_s call violates a
   constraint, and the previous handler is restored before returning. */
int safe_lib_c_header_check(void) {
  char buf[8];
  wchar_t wbuf[8];
  int indicator = 1;
  rsize_t left = 0;
  char* ctx = NULL;
  char text[] = "x y";
  constraint_handler_t old = safe_lib_set_constraint_handler(safe_lib_ignore_handler);

  int failures = 0;
  failures += strcpy_s(buf, sizeof buf, "abc") != SAFE_LIB_EOK;
  failures += strcat_s(buf, sizeof buf, "de") != SAFE_LIB_EOK;
  failures += strcmp(buf, "abcde") != 0;
  failures += wcscpy_s(wbuf, 8, L"wide") != SAFE_LIB_EOK;
  failures += wcsnlen_s(wbuf, 8) != 4;
  failures += strcmp_s(buf, sizeof buf, "abcde", &indicator) != SAFE_LIB_EOK || indicator != 0;
  failures += memcpy_s(buf, sizeof buf, "12", 2) != SAFE_LIB_EOK;
  failures += cs_memset_s(buf, 0, 0) != SAFE_LIB_EZERO;
  /* Counts the terminator too, so left starts at 4. */
  left = sizeof text;
  failures += strtok_s(text, &left, " ", &ctx) != text;

  safe_lib_set_constraint_handler(old);
  return failures;
}
