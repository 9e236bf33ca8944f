#include "appshare/playback/as_mac_pointer.h"

#include "player/tracing/trace_front.h"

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
  m_state &= uint8_t(~kShapeComplete);
  // Sizes in 64 bits and a bounded side: no pointer is larger, and no
  // product of the two may wrap.
  if (w > kMaxSide || h > kMaxSide) return 0;
  if (w != m_width || h != m_height) {
    m_first.Close();
    m_second.Close();
    const uint64_t size = uint64_t(w) * h * 4 + 64;
    if (!m_first.Init(size) || !m_second.Init(size)) {
      TNDTRACERAW(8, "Mac", "", "Systen run out of memtory at ChangeToMonoPointer.");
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
  if ((m_state & (kPositionKnown | kShapeComplete)) != (kPositionKnown | kShapeComplete)) return;
  const Rect from{0, 0, int16_t(m_height), int16_t(m_width)};
  const Rect to{y, x, int16_t(y + m_height), int16_t(x + m_width)};
  if (const PixMap* pm = m_first.GetPixMap()) StdBits(*pm, from, to, srcOr, nullptr);
  if (const PixMap* pm = m_second.GetPixMap()) StdBits(*pm, from, to, notSrcXor, nullptr);
}

void CASMacPointer::Close() {
  m_width = m_height = 0;
  m_position.x = m_position.y = -1;
  m_state = 0;
  m_first.Close();
  m_second.Close();
}
