// What the text-output space, the text drawing and the quick-start controls
// ask of the viewer application (its stand-in, CDvApp), and the viewer's
// wide-string comparison without regard to case.
#pragma once

#include <cwchar>

#include "documentshare/dvsrc/dv_app.h"

// 0 when the strings are equal without regard to case, else -1.
inline int mac_wcsicmp(const wchar_t* a, const wchar_t* b) { return wcscasecmp(a, b) == 0 ? 0 : -1; }
