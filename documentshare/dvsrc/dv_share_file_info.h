// The share request the UI bridge builds for a quick-start page, borrowed
// for the call: the file's UTF-8 path (null for a page without a file), a
// title, a field the viewer does not use, and the document id the viewer
// writes back (0 when nothing was shared).
#pragma once

#include <cstdint>

struct tagMacPDShareFileInfo {
  const char* path = nullptr;
  const char* title = nullptr;
  int32_t value = 0;
  uint32_t docID = 0;
};
