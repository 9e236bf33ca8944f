// A bundle for the bundle tests: two exports and one function that must
// stay inside the shared object.
#include "platform/base/export.h"

extern "C" {

// Default visibility but not listed in EXPORTS: the version script must keep
// it out of the dynamic symbol table.
QVX_EXPORT int BaseTestHidden(int a, int b) { return a * 100 + b; }

QVX_EXPORT int BaseTestAdd(int a, int b) { return BaseTestHidden(0, a + b); }

QVX_EXPORT const char* BaseTestName() { return "basetest"; }

}  // extern "C"
