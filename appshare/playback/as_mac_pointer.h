// The shared pointer: its shape (an AND mask and an XOR mask or colour
// image, as pixel maps) and its last position, drawn over the shared image.
#pragma once

#include <cstdint>

#include "appshare/playback/as_quickdraw.h"
#include "appshare/playback/ts_converters.h"
#include "appshare/tshapi/ts_value_records.h"

class CASMacPointer {
 public:
  // Shapes beyond this side are refused.
  static constexpr uint16_t kMaxSide = 256;
  static constexpr uint8_t kPositionKnown = 1, kShapeComplete = 2;

  CASMacPointer() { m_position.x = m_position.y = -1; }
  virtual ~CASMacPointer() = default;

  int ChangeToMonoPointer(TSPoint16 hot_spot, uint16_t w, uint16_t h, const uint8_t* and_mask, const uint8_t* xor_mask);
  int ChangeToColorPointer(TSPoint16 hot_spot, uint16_t w, uint16_t h, int bits, const uint8_t* mask,
                           const uint8_t* colour);
  void PointerMove(TSPoint16 position);
  void PointerMove(const Point* position);
  TSPoint16 GetPointerPosition() const { return m_position; }
  void PointerDraw(int16_t x, int16_t y);
  void Close();

  uint16_t m_width = 0, m_height = 0;
  TSPoint16 m_position;
  TSPoint16 m_hotSpot;
  CTSBitmap2PixMap m_first;
  CTSBitmap2PixMap m_second;
  uint8_t m_state = 0;

 private:
  int Change(TSPoint16 hot_spot, uint16_t w, uint16_t h, int bits, const uint8_t* mask, const uint8_t* second);
};
