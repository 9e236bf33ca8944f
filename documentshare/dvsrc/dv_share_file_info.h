// The share request the UI bridge builds for a quick-start page, borrowed
// for the call: the file's UTF-8 path (null for a page without a file), a
// title, a field the viewer does not use, and the document id the viewer
// writes back (0 when nothing was shared).
#pragma once

#include <cstdint>

struct tagMacPDShareFileInfo {
  const char* pPath = nullptr;
  const char* pTitle = nullptr;
  uint32_t dwReserved = 0;
  uint32_t dwDocID = 0;
};
