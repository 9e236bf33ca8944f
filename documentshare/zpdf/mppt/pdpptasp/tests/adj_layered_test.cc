/*
 * Checks the functions that describe a shape as several parts, such as ellipses, a cube's front
 * face, a fold point or a smile's arc, through a group of output parameters. Each output starts
 * from a marker value, so a part that was not written shows up in the comparison. The cases cover
 * flips, reference sizes and inverted rectangles, and the last test confirms that a refused call
 * leaves its outputs alone.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "documentshare/zpdf/mppt/pdpptasp/tests/adj_test_support.h"

namespace {

const tagPDRect kBox{0, 0, 1000, 600};
constexpr uint32_t kUnset = 0xA5A5A5A5u;
// tagAdjRect lists top, left, bottom, right, whereas tagPDRect lists left, top, right, bottom. The
// rectangle {10, 20, 110, 120} therefore comes back as {20, 10, 120, 110}.
const tagAdjRect kUnsetRect{-7, -7, -7, -7};

// Code 5 doubles the adjust value times the smaller side, 2 * 0.1 * 600 = 120. The comparison of
// sides is signed, so a width of -1000 counts as smaller than 600 and gives -200. Code 62 ignores
// the adjust value and uses a fixed share, 264 of 600. With the 2000 x 1000 size that share is
// 440, stretched to 220 wide and 264 high.
TEST(AdjRoundRectTest, CodesWithAndWithoutSize) {
  const float a0 = 0.1f;
  const tagSIZE ref{2000, 1000}, zero{0, 1000}, negative{2000, -1};
  const struct {
    const char* name;
    uint8_t type;
    const float* adjust;
    const tagSIZE* size;
    tagPDRect rect;
    int32_t w, h;
  } cases[] = {
      {"5", 5, &a0, nullptr, kBox, 120, 120},
      {"5 with size", 5, &a0, &ref, kBox, 100, 120},
      {"5 with a zero side is no size", 5, &a0, &zero, kBox, 120, 120},
      {"5 with a negative side is no size", 5, &a0, &negative, kBox, 120, 120},
      {"5 negative width", 5, &a0, nullptr, {0, 0, -1000, 600}, -200, -200},
      {"62", 62, &a0, nullptr, kBox, 264, 264},
      {"62 without adjust", 62, nullptr, nullptr, kBox, 264, 264},
      {"62 with size", 62, nullptr, &ref, kBox, 220, 264},
      {"69", 69, nullptr, &ref, kBox, 330, 600},
  };
  for (const auto& c : cases) {
    uint32_t w = kUnset, h = kUnset;
    ASSERT_TRUE(GetAdjRoundRect(c.type, c.rect, c.adjust ? 1 : 0, c.adjust, 1, 1, &w, &h, c.size)) << c.name;
    // The outputs are unsigned, so negative lengths are compared after a cast back to signed.
    EXPECT_EQ(int32_t(w), c.w) << c.name;
    EXPECT_EQ(int32_t(h), c.h) << c.name;
  }
  // Apart from 1, these are the direct neighbours of the accepted codes 5, 62 and 69.
  for (int type : {1, 4, 6, 61, 63, 68, 70}) {
    uint32_t w = kUnset, h = kUnset;
    EXPECT_FALSE(GetAdjRoundRect(uint8_t(type), kBox, 1, &a0, 0, 0, &w, &h, nullptr)) << type;
    EXPECT_EQ(w, kUnset);
    EXPECT_EQ(h, kUnset);
  }
  uint32_t w = kUnset, h = kUnset;
  EXPECT_FALSE(GetAdjRoundRect(5, kBox, 0, nullptr, 0, 0, &w, &h, nullptr));
  EXPECT_EQ(w, kUnset);
}

TEST(AdjCaptionBevelTest, SeventhValueAndInset) {
  // The first six values are far too large on purpose: reading any of them in place of the seventh
  // would not give 2 * 0.05 * 600 = 60.
  const float adjust[] = {9, 9, 9, 9, 9, 9, 0.05f};
  uint32_t w = kUnset, h = kUnset;
  ASSERT_TRUE(GetAdjCaption(0, kBox, 7, adjust, 0, 0, &w, &h));
  EXPECT_EQ(w, 60u);
  EXPECT_EQ(h, 60u);
  w = h = kUnset;
  EXPECT_FALSE(GetAdjCaption(0, kBox, 6, adjust, 0, 0, &w, &h));
  EXPECT_EQ(w, kUnset);
  const float eighth = 0.125f;
  uint32_t inset = kUnset;
  // The inset is not doubled: 0.125 * 600 = 75. With a height of -600 the smaller side is
  // negative, and so is the inset.
  ASSERT_TRUE(GetAdjBevel(0, kBox, 1, &eighth, 0, 0, &inset));
  EXPECT_EQ(inset, 75u);
  ASSERT_TRUE(GetAdjBevel(0, {0, 0, 1000, -600}, 1, &eighth, 0, 0, &inset));
  EXPECT_EQ(int32_t(inset), -75);
}

// The ellipse takes the adjust value's share of the height, 0.25 * 600 = 150, and spans the full
// width; the other 450 is reported as the remaining height.
TEST(AdjCanTest, TopEllipseAndTheHeightBelowIt) {
  const struct {
    tagPDRect rect;
    float a0;
    tagAdjRect box;
    int32_t remaining;
  } cases[] = {
      {kBox, 0.25f, {0, 0, 150, 1000}, 450},
      // 32-bit boxes: 35000 is kept, and the height below it is 5000.
      {{0, 30000, 1000, 40000}, 0.5f, {30000, 0, 35000, 1000}, 5000},
  };
  for (const auto& c : cases) {
    tagAdjRect box = kUnsetRect;
    int32_t remaining = -7;
    ASSERT_TRUE(GetAdjCan(c.rect, 1, &c.a0, 1, 1, &box, &remaining));
    EXPECT_EQ(box, c.box);
    EXPECT_EQ(remaining, c.remaining);
  }
}

// The depth is 0.25 * 600 = 150, so the unflipped front face runs from y 150 to 600 and from x 0
// to 850. Flips move the face to the opposite edges, but dx and dy stay positive. With the size,
// 0.25 * 1000 = 250 stretches to 125 across and 150 down.
TEST(AdjCubeTest, FrontFaceInFourFlipStatesAndWithSize) {
  const float a0 = 0.25f;
  const tagSIZE ref{2000, 1000};
  const struct {
    uint8_t flipH, flipV;
    const tagSIZE* size;
    tagAdjRect front;
    int32_t dx, dy;
  } cases[] = {
      {0, 0, nullptr, {150, 0, 600, 850}, 150, 150},   {1, 0, nullptr, {150, 150, 600, 1000}, 150, 150},
      {0, 1, nullptr, {0, 0, 450, 850}, 150, 150},     {1, 1, nullptr, {0, 150, 450, 1000}, 150, 150},
      {0, 0, &ref, {150, 0, 600, 875}, 125, 150},
  };
  for (const auto& c : cases) {
    tagAdjRect front = kUnsetRect;
    int32_t dx = -7, dy = -7;
    ASSERT_TRUE(GetAdjCube(kBox, 1, &a0, c.flipH, c.flipV, &front, &dx, &dy, c.size));
    EXPECT_EQ(front, c.front) << int(c.flipH) << int(c.flipV);
    EXPECT_EQ(dx, c.dx);
    EXPECT_EQ(dy, c.dy);
  }
}

// The bounds ignore the flips; only the fold point moves. Its y is 0.875 * 100 = 87.5, rounded to
// 88, and under flipV it is 12.5, rounded to 13. Both halves round up, so the two values add up to
// 101, not 100.
TEST(AdjFoldedCornerTest, CurlCentreInFourFlipStates) {
  const float a0 = 0.875f;
  const struct {
    tagPDRect rect;
    uint8_t flipH, flipV;
    tagAdjRect bounds;
    tagPDPoint fold;
  } cases[] = {
      {{0, 0, 200, 100}, 0, 0, {0, 0, 100, 200}, {184, 88}},
      {{0, 0, 200, 100}, 1, 0, {0, 0, 100, 200}, {16, 88}},
      {{0, 0, 200, 100}, 0, 1, {0, 0, 100, 200}, {184, 13}},
      {{0, 0, 200, 100}, 1, 1, {0, 0, 100, 200}, {16, 13}},
      // Offsets from (L, T), not page coordinates.
      {{10, 20, 110, 120}, 0, 0, {20, 10, 120, 110}, {88, 88}},
      // No width: the x offset is 0 instead of a division by zero.
      {{10, 20, 10, 120}, 0, 0, {20, 10, 120, 10}, {0, 88}},
      {{10, 20, 10, 120}, 1, 0, {20, 10, 120, 10}, {0, 88}},
  };
  for (const auto& c : cases) {
    tagAdjRect bounds = kUnsetRect;
    tagPDPoint fold{-7, -7};
    ASSERT_TRUE(GetAdjFoldedCorner(c.rect, 1, &a0, c.flipH, c.flipV, &bounds, &fold));
    EXPECT_EQ(bounds, c.bounds);
    EXPECT_EQ(fold, c.fold) << int(c.flipH) << int(c.flipV);
  }
  // Sides whose squares pass 32 bits give finite offsets.
  tagAdjRect bounds;
  tagPDPoint fold;
  // 100000 squared is 10^10, beyond 32 bits. The flipped x is 100000 - 87500 = 12500.
  ASSERT_TRUE(GetAdjFoldedCorner({0, 0, 100000, 100000}, 1, &a0, 1, 0, &bounds, &fold));
  EXPECT_EQ(fold, (tagPDPoint{12500, 87500}));
}

struct Smiley {
  tagAdjRect face = kUnsetRect, left = kUnsetRect, right = kUnsetRect, mouth = kUnsetRect;
  tagPDPoint p1{-7, -7}, p2{-7, -7};
};

// Uses EXPECT_TRUE because a fatal ASSERT cannot be used in a function that returns a value. On a
// refusal the markers come back and the caller's comparisons fail as well.
Smiley Face(tagPDRect rect, float a0, uint8_t flipH = 0, uint8_t flipV = 0) {
  Smiley s;
  EXPECT_TRUE(GetAdjSmileyFace(rect, 1, &a0, flipH, flipV, &s.face, &s.left, &s.right, &s.mouth, &s.p1, &s.p2));
  return s;
}

// The mouth is an arc of the ellipse in its box, ending at p1 and p2. A smile runs from the left
// point to the right one, and a frown swaps them. flipV replaces y by 600 - y without reordering,
// so an eye's top of 170 becomes 430 and its box has top greater than bottom.
TEST(AdjSmileyFaceTest, SmileFrownFlatAndFlipped) {
  const tagPDRect sq{0, 0, 600, 600};
  Smiley s = Face(sq, 0.8f);
  EXPECT_EQ(s.face, (tagAdjRect{0, 0, 600, 600}));
  EXPECT_EQ(s.left, (tagAdjRect{170, 170, 230, 230}));
  EXPECT_EQ(s.right, (tagAdjRect{170, 370, 230, 430}));
  EXPECT_EQ(s.mouth, (tagAdjRect{120, 68, 480, 532}));
  EXPECT_EQ(s.p1, (tagPDPoint{150, 437}));
  EXPECT_EQ(s.p2, (tagPDPoint{450, 437}));

  s = Face(sq, 0.73f);  // a frown
  EXPECT_EQ(s.mouth, (tagAdjRect{437, 65, 795, 535}));
  EXPECT_EQ(s.p1, (tagPDPoint{450, 478}));
  EXPECT_EQ(s.p2, (tagPDPoint{150, 478}));

  s = Face(sq, 0.8f, 1, 1);  // flipV mirrors; flipH changes nothing
  EXPECT_EQ(s.left, (tagAdjRect{430, 170, 370, 230}));
  EXPECT_EQ(s.right, (tagAdjRect{430, 370, 370, 430}));
  EXPECT_EQ(s.mouth, (tagAdjRect{480, 68, 120, 532}));
  EXPECT_EQ(s.p1.y, 163);
  EXPECT_EQ(s.p2.y, 163);

  // Near the turning point the mouth is flat and its box is all zeros, while the end points are
  // still set and their order still tells frown from smile. At 0.772 the arc is so shallow that
  // its ellipse reaches past the face, from x -161 to 761.
  const struct {
    float a0;
    tagAdjRect mouth;
    tagPDPoint p1, p2;
  } thresholds[] = {
      {0.7628f, {0, 0, 0, 0}, {450, 458}, {150, 458}},
      {0.765f, {0, 0, 0, 0}, {150, 458}, {450, 458}},
      {0.772f, {137, -161, 463, 761}, {150, 454}, {450, 454}},
  };
  for (const auto& t : thresholds) {
    s = Face(sq, t.a0);
    EXPECT_EQ(s.mouth, t.mouth) << t.a0;
    EXPECT_EQ(s.p1, t.p1) << t.a0;
    EXPECT_EQ(s.p2, t.p2) << t.a0;
  }
  EXPECT_EQ(Face(sq, 0.758f).mouth, (tagAdjRect{0, 0, 0, 0}));

  s = Face({0, 0, -601, -601}, 0.8f);  // odd negative extents, truncated halves
  EXPECT_EQ(s.left, (tagAdjRect{-170, -170, -230, -230}));
  EXPECT_EQ(s.mouth, (tagAdjRect{-120, -67, -480, -533}));
  EXPECT_EQ(s.p1, (tagPDPoint{-150, -438}));
  EXPECT_EQ(s.p2, (tagPDPoint{-450, -438}));
}

// The smiley outputs need no separate setup, because a new Smiley already holds the markers.
TEST(AdjLayeredRefusalTest, MissingValuesWriteNothing) {
  tagAdjRect r = kUnsetRect;
  int32_t a = -7, b = -7;
  tagPDPoint p{-7, -7};
  EXPECT_FALSE(GetAdjCan(kBox, 0, nullptr, 0, 0, &r, &a));
  EXPECT_FALSE(GetAdjCube(kBox, 0, nullptr, 0, 0, &r, &a, &b, nullptr));
  EXPECT_FALSE(GetAdjFoldedCorner(kBox, 0, nullptr, 0, 0, &r, &p));
  Smiley s;
  EXPECT_FALSE(GetAdjSmileyFace(kBox, 0, nullptr, 0, 0, &s.face, &s.left, &s.right, &s.mouth, &s.p1, &s.p2));
  EXPECT_EQ(r, kUnsetRect);
  EXPECT_EQ(a, -7);
  EXPECT_EQ(p, (tagPDPoint{-7, -7}));
  EXPECT_EQ(s.mouth, kUnsetRect);
}

}  // namespace
