// Basic types of the view class library: status codes, four-character
// codes, geometry aliases and the classic records (QuickDraw rectangle and
// point, menu command) that event parameters carry.
#pragma once

#include <cstdint>

#include "platform/gfx/point.h"
#include "platform/gfx/rect.h"

namespace platform::ui {
class Menu;
}

namespace PPx {

using OSStatus = int32_t;
using OSErr = int16_t;
using CGRect = platform::gfx::Rect;
using CGPoint = platform::gfx::Point;

// The 32-bit number whose bytes, most significant first, are the four
// characters.
constexpr uint32_t FourCC(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
         (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

// Status values.
constexpr OSStatus noErr = 0;
constexpr OSStatus paramErr = -50;
constexpr OSStatus memFullErr = -108;
constexpr OSStatus eventNotHandledErr = -9874;
constexpr OSStatus eventParameterNotFoundErr = -9870;
constexpr OSStatus errUnknownControl = -30584;

// Classic key modifier bits ('kmod').
constexpr uint32_t cmdKey = 0x0100;
constexpr uint32_t shiftKey = 0x0200;
constexpr uint32_t alphaLock = 0x0400;
constexpr uint32_t optionKey = 0x0800;

// Control parts.
constexpr int16_t kControlFocusNoPart = 0;
constexpr int16_t kControlFocusNextPart = -1;
constexpr int16_t kControlFocusPrevPart = -2;

// A QuickDraw rectangle and point (16-bit, top-left origin, y down).
struct QDRect {
  int16_t top = 0, left = 0, bottom = 0, right = 0;
  friend bool operator==(const QDRect&, const QDRect&) = default;
};
struct QDPoint {
  int16_t v = 0, h = 0;
  friend bool operator==(const QDPoint&, const QDPoint&) = default;
};
inline bool PtInRect(QDPoint p, const QDRect& r) {
  return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom;
}

// A QuickDraw colour: 16-bit channels.
struct RGBColor {
  uint16_t red = 0, green = 0, blue = 0;
  friend bool operator==(const RGBColor&, const RGBColor&) = default;
};

// A menu command record ('hcmd').
struct HICommand {
  static constexpr uint32_t kFromMenu = 0x1;
  uint32_t attributes = 0;
  uint32_t commandID = 0;
  platform::ui::Menu* menuRef = nullptr;  // borrowed
  uint16_t menuItemIndex = 0;
};

}  // namespace PPx
