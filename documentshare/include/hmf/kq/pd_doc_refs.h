// What the base library's lists, compression, logging, shims and URL titles
// use of the document model, the drawing layer and the viewer application:
// the document object base and the document archives come from the
// document core (headers of the libraries pdarch and pdcore; CPDObject's
// virtual functions are all in its header, so only pdarch is linked); the
// drawing context and the application pointers are opaque here. The
// integer parse of wide text is the one the viewer uses too.
#pragma once

#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

// The drawing context of the drawing layer; only passed through here.
class GraphicContext;

// The viewer application object and its interface; only stored here.
class CDvApp;
class IPDAppIF;

// 0 for null; otherwise the integer value of the text's leading number.
int mac_wtoi(const wchar_t* text);
