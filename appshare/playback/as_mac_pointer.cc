/*
 * Holds a remote pointer as two bitmaps, draws it on the Mac screen, and reduces it to a 16 x 16
 * one-bit cursor. Both pointer entry points go through Change, which converts the two planes and
 * sets kShapeComplete at the end; PointerDraw also waits for a PointerMove to have set
 * kPositionKnown. CASMacCursor must pass Init before ChangeCursor takes a shape from a pointer,
 * and its Close returns it to the state before Init.
 */
#include "appshare/playback/as_mac_pointer.h"

#include <cstring>

#include "appshare/tshapi/ts_alloc.h"
#include "outside/playercontract/trace_front.h"

namespace {

const TSColor kBlack{};
const TSColor kWhite = [] {
  TSColor c;
  c.red = c.green = c.blue = 0xFF;
  return c;
}();

}  // namespace

int CASMacPointer::Change(TSPoint16 hot_spot, uint16_t w, uint16_t h, int bits, const uint8_t* mask,
                          const uint8_t* second) {
  if (!mask || !second || w == 0 || h == 0) return 0;
  // From here on a failure leaves the pointer undrawable, while the argument check above returns
  // with the previous shape still usable.
  m_state &= uint8_t(~kShapeComplete);
  // Sizes in 64 bits and a bounded side: no pointer is larger, and no
  // product of the two may wrap.
  if (w > kMaxSide || h > kMaxSide) return 0;
  // The bitmaps are set up again only when the size changes. Four bytes a pixel are requested
  // whatever the depth, so a new depth at the same size can reuse them.
  if (w != m_width || h != m_height) {
    m_first.Close();
    m_second.Close();
    const uint64_t size = uint64_t(w) * h * 4 + 64;
    if (!m_first.Init(size) || !m_second.Init(size)) {
      TNDTRACERAW(8, "Mac", "", "Systen run out of memtory at ChangeToMonoPointer.");
      // A zero size differs from any size that passes the checks, so the next call tries the setup
      // again.
      m_width = m_height = 0;
      return 0;
    }
  }
  m_width = w;
  m_height = h;
  m_hotSpot = hot_spot;
  if (!m_first.Convert(int16_t(w), int16_t(h), 1, nullptr, mask, &kBlack, &kWhite)) return 0;
  if (!m_second.Convert(int16_t(w), int16_t(h), bits & 0xFF, nullptr, second, &kBlack, &kWhite)) return 0;
  m_state |= kShapeComplete;
  return 1;
}

int CASMacPointer::ChangeToMonoPointer(TSPoint16 hot_spot, uint16_t w, uint16_t h, const uint8_t* and_mask,
                                       const uint8_t* xor_mask) {
  return Change(hot_spot, w, h, 1, and_mask, xor_mask);
}

int CASMacPointer::ChangeToColorPointer(TSPoint16 hot_spot, uint16_t w, uint16_t h, int bits, const uint8_t* mask,
                                        const uint8_t* colour) {
  return Change(hot_spot, w, h, bits, mask, colour);
}

void CASMacPointer::PointerMove(TSPoint16 position) {
  m_position = position;
  m_state |= kPositionKnown;
}

void CASMacPointer::PointerMove(const Point* position) {
  if (!position) return;
  TSPoint16 p;
  p.x = position->h;
  p.y = position->v;
  PointerMove(p);
}

void CASMacPointer::PointerDraw(int16_t x, int16_t y) {
  // Both flags are required, although the drawing place comes from the arguments and not from
  // m_position.
  if ((m_state & (kPositionKnown | kShapeComplete)) != (kPositionKnown | kShapeComplete)) return;
  const Rect from{0, 0, int16_t(m_height), int16_t(m_width)};
  // Rect is ordered top, left, bottom, right: a pointer 32 wide and 16 high at x 10, y 20 gives
  // 20, 10, 36, 42.
  const Rect to{y, x, int16_t(y + m_height), int16_t(x + m_width)};
  // The mask must go first: srcOr blackens the screen where the mask is black, and the XOR then
  // brings in the second plane. In reverse order the OR would blacken what the XOR had drawn.
  if (const PixMap* pm = m_first.GetPixMap()) StdBits(*pm, from, to, srcOr, nullptr);
  if (const PixMap* pm = m_second.GetPixMap()) StdBits(*pm, from, to, notSrcXor, nullptr);
}

void CASMacPointer::Close() {
  m_width = m_height = 0;
  // The position is forgotten along with the shape, so drawing needs both a new Change and a new
  // PointerMove.
  m_position.x = m_position.y = -1;
  m_state = 0;
  m_first.Close();
  m_second.Close();
}

// ---- cursor records

int CASMacCursor::Init() {
  // Releases the blocks of an earlier Init, which the assignments below would otherwise leak.
  Close();
  m_pCCrsr = static_cast<CCrsr*>(AS_AllocMem(96));
  m_pPixMap = static_cast<PixMap*>(AS_AllocMem(sizeof(PixMap)));
  m_pData = static_cast<uint8_t*>(AS_AllocMem(1024));
  if (!m_pCCrsr || !m_pPixMap || !m_pData) {
    TNDTRACERAW(8, "Mac", "", "System runs out of memory at CASMacCursor::Init.");
    Close();
    return 0;
  }
  static_assert(sizeof(CCrsr) <= 96);
  // Clears all 96 bytes, including those beyond sizeof(CCrsr) that the assignment below does not
  // reach.
  std::memset(static_cast<void*>(m_pCCrsr), 0, 96);
  *m_pCCrsr = CCrsr{};
  m_pCCrsr->crsrType = int16_t(0x8001);
  // The handles are the addresses of this object's own pointer members, so the record is valid
  // only while the object stays in place.
  m_pCCrsr->crsrMap = &m_pPixMap;
  m_pCCrsr->crsrData = &m_pData;
  const PixMap defaults = NewPixMapDefaults();
  *m_pPixMap = PixMap{};
  m_pPixMap->bounds = Rect{0, 0, 16, 16};
  // The high bit marks a PixMap in QuickDraw; the rest, 0x40, is 64 bytes a row for 16 pixels of 4
  // bytes. Sixteen rows make the 1024 bytes of m_pData.
  m_pPixMap->rowBytes = 0x8040;
  m_pPixMap->hRes = defaults.hRes;
  m_pPixMap->vRes = defaults.vRes;
  m_pPixMap->pixelType = kDirectPixelType;
  m_pPixMap->pixelSize = 32;
  m_pPixMap->cmpCount = 3;
  m_pPixMap->cmpSize = 8;
  m_pPixMap->baseAddr = m_pData;
  std::memset(m_pData, 0, 1024);
  m_state = kAllocated;
  return 1;
}

namespace {

// A bitmap scaled onto 16 x 16 one-bit rows: dark pixels give set bits, as
// a copy onto a black-and-white target does.
void ToOneBit(const PixMap& pm, int w, int h, uint16_t rows[16]) {
  for (int y = 0; y < 16; ++y) {
    uint16_t bits = 0;
    // Samples the middle of each target cell: for h 32, y 0 reads row 1 and y 15 reads row 31. The
    // result stays below h.
    const int sy = ((2 * y + 1) * h) / 32;
    for (int x = 0; x < 16; ++x) {
      const int sx = ((2 * x + 1) * w) / 32;
      const uint32_t c = PixMapPixel(pm, sx, sy);
      // The weights add up to 100, so luma stays within 0 to 255. Full green gives 150 and a clear
      // bit, full red 76 and a set bit.
      const unsigned luma = (((c >> 16) & 255) * 30 + ((c >> 8) & 255) * 59 + (c & 255) * 11) / 100;
      if (luma < 128) bits = uint16_t(bits | (0x8000 >> x));
    }
    rows[y] = bits;
  }
}

}  // namespace

void CASMacCursor::ChangeCursor(const CASMacPointer* pointer) {
  // Without a successful Init the call does nothing; after one, the shape can be replaced any
  // number of times.
  if (m_state != kAllocated && m_state != kCopied) return;
  if (!pointer || !pointer->m_first.GetPixMap() || !pointer->m_second.GetPixMap() || pointer->m_width == 0 ||
      pointer->m_height == 0)
    return;
  ToOneBit(*pointer->m_first.GetPixMap(), pointer->m_width, pointer->m_height, m_cursor.mask);
  ToOneBit(*pointer->m_second.GetPixMap(), pointer->m_width, pointer->m_height, m_cursor.data);
  m_cursor.hotSpot = Point{pointer->m_hotSpot.y, pointer->m_hotSpot.x};
  m_state = kCopied;
}

void CASMacCursor::Close() {
  AS_FreeMem(m_pData);
  AS_FreeMem(m_pPixMap);
  AS_FreeMem(m_pCCrsr);
  m_pData = nullptr;
  m_pPixMap = nullptr;
  m_pCCrsr = nullptr;
  m_state = kNone;
}
