// The shared pointer: its shape (an AND mask and an XOR mask or colour
// image, as pixel maps) and its last position, drawn over the shared image.
#pragma once

#include <cstdint>

#include "appshare/playback/as_quickdraw.h"
#include "appshare/playback/ts_converters.h"
#include "appshare/tshapi/ts_cache_records.h"
#include "appshare/tshapi/ts_value_records.h"

class CASMacPointer {
 public:
  // Shapes beyond this side are refused.
  static constexpr uint16_t kMaxSide = kTShMaxPointerSide;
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

// A 1-bit 16 x 16 cursor: data and mask rows, most significant bit left.
struct Cursor {
  uint16_t data[16] = {};
  uint16_t mask[16] = {};
  Point hotSpot;
};

struct CCrsr {
  int16_t crsrType = 0;
  PixMapHandle crsrMap = nullptr;
  uint8_t** crsrData = nullptr;
};
using CCrsrHandle = CCrsr**;

// A pointer turned into cursor records: a 1-bit cursor, and a colour cursor
// record with its pixel map and pixel data.
class CASMacCursor {
 public:
  static constexpr uint8_t kNone = 0, kAllocated = 1, kCopied = 2;

  CASMacCursor() = default;
  CASMacCursor(const CASMacCursor&) = delete;
  CASMacCursor& operator=(const CASMacCursor&) = delete;
  virtual ~CASMacCursor() { Close(); }

  int Init();
  void ChangeCursor(const CASMacPointer* pointer);
  CCrsrHandle GetCCursor() { return m_state == kCopied ? &m_pCCrsr : nullptr; }
  const Cursor* GetCursor() const { return m_state == kCopied ? &m_cursor : nullptr; }
  void Close();
  uint8_t GetState() const { return m_state; }

 private:
  Cursor m_cursor;
  CCrsr* m_pCCrsr = nullptr;
  PixMap* m_pPixMap = nullptr;
  uint8_t* m_pData = nullptr;
  uint8_t m_state = kNone;
};
