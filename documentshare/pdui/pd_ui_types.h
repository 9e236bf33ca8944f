// The records that cross between the document engine and its user
// interface: QuickDraw-style rectangles and points (top-left origin, y
// down), the callback's shape, view modes and tool ids.
#pragma once

#include <cstdint>

#include "documentshare/include/hmf/kq/pd_rect.h"  // Rect and LongRect: top, left, bottom, right

// 16-bit point, vertical first.
struct Point {
  int16_t v;
  int16_t h;
};


// 1 normal, 2 full screen, 3 thumbnail.
enum MACPDViewMode : int32_t { kPDViewNormal = 1, kPDViewFullScreen = 2, kPDViewThumbnail = 3 };

// Tool ids: 1 pointer, 2 laser pointer, 3 text, 4 line, 5 arrow, 6 double
// arrow, 7 rectangle, 8 ellipse, 9 check mark, 10 X mark, 11 highlighter,
// 12 pen, 14 eraser, 15 zoom in, 16 zoom out, -1 none.
using MACPDToolType = int32_t;
using MACPDAnnotOn = int32_t;
using MACPDMenuItem = int32_t;

// The engine's one way into the user interface. value1 and value2 carry
// 32-bit integers, and a few messages pass a pointer through value1, so
// they stay pointer-wide.
using PDCallBack = void (*)(unsigned int id, long value1, long value2, void* data, void* data2,
                            void* result, void* data4);

// Records the viewer defines; the bridge only passes them through.
struct tagAgendaSettingParam;
struct PD_DOC_INFO;
// The kind of a quick-start control property (2: text).
using MACPDQsOption = int32_t;

// The quick-start document's id.
inline constexpr int kPDQuickStartDocID = 0xFFE0000;
