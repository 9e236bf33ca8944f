// What the base library's compression, logging, shims and URL titles use of
// the document archives, the drawing layer and the viewer application: the
// archives come from the base library's own archive header; the drawing
// context and the application pointers are opaque here. The integer parse
// of wide text is the one the viewer uses too.
#pragma once

#include "documentshare/include/hmf/kq/pd_archive.h"

// The drawing context of the drawing layer; only passed through here.
class GraphicContext;

// The viewer application object and its interface; only stored here.
class CDvApp;
class IPDAppIF;

// 0 for null; otherwise the integer value of the text's leading number.
int mac_wtoi(const wchar_t* text);
