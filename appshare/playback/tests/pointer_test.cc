// The pointer's shape changes and its drawing over the shared image.
#include "appshare/playback/as_mac_pointer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TSPoint16 P(int16_t x, int16_t y) {
  TSPoint16 p;
  p.x = x, p.y = y;
  return p;
}

TEST(PointerTest, SameSizeReusesBitmapsAndWidthZeroKeepsTheShape) {
  CASMacPointer pointer;
  EXPECT_EQ(pointer.GetPointerPosition().x, -1);
  // One bit per pixel makes a 32-pixel row 4 bytes, so each mask is 4 * 32 = 128 bytes.
  std::vector<uint8_t> masks(4 * 32, 0xFF);
  ASSERT_EQ(pointer.ChangeToMonoPointer(P(3, 4), 32, 32, masks.data(), masks.data()), 1);
  EXPECT_EQ(pointer.m_state, CASMacPointer::kShapeComplete);
  // The raw addresses are kept so that the second call, made with the same size, can be shown to
  // refill the same buffers instead of replacing them.
  uint8_t* first = pointer.m_first.GetPixels();
  uint8_t* second = pointer.m_second.GetPixels();
  // Four bytes per pixel plus 64 spare bytes: 32 * 32 * 4 + 64 = 4160.
  EXPECT_EQ(pointer.m_first.GetCapacity(), 32u * 32 * 4 + 64);

  ASSERT_EQ(pointer.ChangeToMonoPointer(P(5, 6), 32, 32, masks.data(), masks.data()), 1);
  EXPECT_EQ(pointer.m_first.GetPixels(), first);
  EXPECT_EQ(pointer.m_second.GetPixels(), second);
  EXPECT_EQ(pointer.m_hotSpot.x, 5);

  // A zero width returns 0 yet leaves the earlier shape usable. Both this call and the null-mask
  // call below pass hot spot (0, 0), so an x still at 5 shows that neither stored anything before
  // refusing.
  EXPECT_EQ(pointer.ChangeToMonoPointer(P(0, 0), 0, 32, masks.data(), masks.data()), 0);
  EXPECT_EQ(pointer.m_state & CASMacPointer::kShapeComplete, CASMacPointer::kShapeComplete);
  EXPECT_EQ(pointer.m_width, 32);
  EXPECT_EQ(pointer.ChangeToMonoPointer(P(0, 0), 32, 32, nullptr, masks.data()), 0);
  EXPECT_EQ(pointer.m_hotSpot.x, 5);

  pointer.PointerMove(P(7, 8));
  EXPECT_EQ(pointer.m_state, CASMacPointer::kShapeComplete | CASMacPointer::kPositionKnown);
  pointer.Close();
  EXPECT_EQ(pointer.m_state, 0);
  EXPECT_EQ(pointer.m_width, 0);
  EXPECT_EQ(pointer.GetPointerPosition().y, -1);
  EXPECT_EQ(pointer.m_first.GetPixels(), nullptr);
}

TEST(PointerTest, OversizedShapesAreRefusedKeepingNoShape) {
  CASMacPointer pointer;
  std::vector<uint8_t> masks(4 * 32, 0);
  // A valid shape is loaded first, so the cleared flag at the end shows that it was dropped,
  // unlike the zero-width refusal, which keeps it.
  ASSERT_EQ(pointer.ChangeToMonoPointer(P(0, 0), 32, 32, masks.data(), masks.data()), 1);
  // 65535 x 65535 would wrap a 32-bit size; the masks are never read.
  EXPECT_EQ(pointer.ChangeToMonoPointer(P(0, 0), 65535, 65535, masks.data(), masks.data()), 0);
  // 257 x 1 covers far fewer pixels than the accepted 32 x 32, so the refusal depends on the width
  // and not on the area.
  EXPECT_EQ(pointer.ChangeToMonoPointer(P(0, 0), 257, 1, masks.data(), masks.data()), 0);
  EXPECT_EQ(pointer.m_state & CASMacPointer::kShapeComplete, 0);
}

TEST(PointerTest, AndThenXorOverGrey) {
  // 2 x 2, rows of 4 bytes, bottom row first. Top row: AND 0 0, XOR 0 1;
  // bottom row: AND 1 1, XOR 0 1.
  const uint8_t and_mask[8] = {0xC0, 0, 0, 0, 0x00, 0, 0, 0};
  // The leftmost pixel is the highest bit: 0x40 is 0100 0000, giving 0 then 1, and 0xC0 gives 1
  // and 1. The other bits only pad the row.
  const uint8_t xor_mask[8] = {0x40, 0, 0, 0, 0x40, 0, 0, 0};
  CASMacPointer pointer;
  ASSERT_EQ(pointer.ChangeToMonoPointer(P(0, 0), 2, 2, and_mask, xor_mask), 1);

  platform::gfx::raster::Bitmap32 screen(40, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) screen.Set(x, y, 0x808080);
  GrafPort port;
  InitPortOver(port, screen);
  // PointerDraw takes no port, so the current one must be set before it is called.
  SetPort(&port);
  pointer.PointerDraw(10, 20);  // no position yet: nothing
  EXPECT_EQ(screen.At(10, 20) & 0xFFFFFF, 0x808080u);

  // The move only makes the position known. The drawing lands at the (10, 20) passed to
  // PointerDraw, not at (1, 1).
  pointer.PointerMove(P(1, 1));
  pointer.PointerDraw(10, 20);
  EXPECT_EQ(screen.At(10, 20) & 0xFFFFFF, 0x000000u);  // black
  EXPECT_EQ(screen.At(11, 20) & 0xFFFFFF, 0xFFFFFFu);  // white
  EXPECT_EQ(screen.At(10, 21) & 0xFFFFFF, 0x808080u);  // unchanged
  // AND 1 keeps the grey and XOR 1 flips it: 0x80 ^ 0xFF = 0x7F in each channel.
  EXPECT_EQ(screen.At(11, 21) & 0xFFFFFF, 0x7F7F7Fu);  // inverted
  // Column 12 and row 22 lie just past the 2 x 2 shape, so padding bits drawn by mistake would
  // show here.
  EXPECT_EQ(screen.At(12, 20) & 0xFFFFFF, 0x808080u);
  EXPECT_EQ(screen.At(10, 22) & 0xFFFFFF, 0x808080u);
  // The port and screen are locals, so the current port is cleared before they go out of scope.
  SetPort(nullptr);
}

TEST(PointerTest, PointPositionSwapsItsAxes) {
  CASMacPointer pointer;
  const Point qd{5, 9};  // v, h
  pointer.PointerMove(&qd);
  EXPECT_EQ(pointer.GetPointerPosition().x, 9);
  EXPECT_EQ(pointer.GetPointerPosition().y, 5);
}

}  // namespace

namespace {

TEST(CursorTest, PointerCopiedIntoOneBitRecords) {
  CASMacCursor cursor;
  EXPECT_EQ(cursor.GetCursor(), nullptr);
  ASSERT_EQ(cursor.Init(), 1);
  EXPECT_EQ(cursor.GetCursor(), nullptr);  // nothing copied yet
  CASMacPointer empty;
  cursor.ChangeCursor(&empty);
  // A pointer without a complete shape changes nothing: the state stays as Init left it.
  EXPECT_EQ(cursor.GetState(), CASMacCursor::kAllocated);

  // 32 x 32: AND mask clear in the left half, XOR mask set in the top half.
  std::vector<uint8_t> and_mask(4 * 32), xor_mask(4 * 32);
  for (int r = 0; r < 32; ++r) {
    const uint8_t a[4] = {0x00, 0x00, 0xFF, 0xFF};
    for (int i = 0; i < 4; ++i) and_mask[r * 4 + i] = a[i];
    // Row 0 is the bottom of the picture, so rows 16 to 31 form its top half.
    const bool top = r >= 16;  // bottom-up rows
    for (int i = 0; i < 4; ++i) xor_mask[r * 4 + i] = top ? 0xFF : 0x00;
  }
  CASMacPointer pointer;
  ASSERT_EQ(pointer.ChangeToMonoPointer(P(4, 9), 32, 32, and_mask.data(), xor_mask.data()), 1);
  cursor.ChangeCursor(&pointer);
  const Cursor* c = cursor.GetCursor();
  ASSERT_NE(c, nullptr);
  ASSERT_NE(cursor.GetCCursor(), nullptr);
  EXPECT_EQ((*cursor.GetCCursor())->crsrType, int16_t(0x8001));
  EXPECT_EQ((**(*cursor.GetCCursor())->crsrMap).rowBytes, 0x8040);
  for (int y = 0; y < 16; ++y) {
    // 0xFF00 shows that 32 columns are scaled to 16. Cropping to the first 16 columns, which are
    // all AND 0, would give 0xFFFF. The data word follows the XOR mask alone, 0 where it is set,
    // even in the right half where the mask bits are 0.
    EXPECT_EQ(c->mask[y], 0xFF00) << y;                   // black left half
    EXPECT_EQ(c->data[y], y < 8 ? 0x0000 : 0xFFFF) << y;  // white top half
  }
  EXPECT_EQ(c->hotSpot.v, 9);
  EXPECT_EQ(c->hotSpot.h, 4);
  cursor.Close();
  EXPECT_EQ(cursor.GetCursor(), nullptr);
}

}  // namespace
