/*
 * Checks how an animation target's level picks parts of a shape group, first for one target, then
 * for a list of running targets, then as a route to the group, its first shape or that shape's
 * text box. The level rules are written as tables of input and expected answers. The remaining
 * tests cover the status bits, the size limits of the drawing mask holder, and the text box hook,
 * which falls back to neutral answers when nothing is installed.
 */
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_object.h"

#include <gtest/gtest.h>

#include <cstring>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"

namespace {

tagPDAnimObject At(int32_t level) {
  tagPDAnimObject t;
  t.level = level;
  return t;
}

TEST(AnimTargetTest, LevelsReachTheirParts) {
  struct Row {
    bool null;
    int32_t level;
    bool shape, text, allParagraphs;
  };
  const Row rows[] = {
      {true, 0, true, true, true},      // no target: the whole object
      {false, -1, true, true, true},    // shape and text
      {false, -2, true, false, false},  // shape only
      {false, -3, false, true, true},   // all text
      {false, -4, false, false, false}, // nothing
      {false, 0, false, true, false},   // first paragraph
      {false, 7, false, true, false},   // a later paragraph
      {false, -5, false, false, false}, // no such level: nothing
      {false, PDANIM_UNSET, false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.null ? std::string("null") : std::to_string(r.level));
    tagPDAnimObject t = At(r.level);
    const tagPDAnimObject* p = r.null ? nullptr : &t;
    EXPECT_EQ(PDIsAnimShape(p), r.shape);
    EXPECT_EQ(PDIsAnimText(p), r.text);
    EXPECT_EQ(PDIsAnimAllParagraph(p), r.allParagraphs);
  }
}

// For a list the sense turns round: true means no listed target claims that part, so it may be
// drawn statically. Level -2 claims the shape, -3 the text and its paragraphs, -1 everything. A
// single paragraph, or -4, takes away just the right to draw all paragraphs in one go.
TEST(AnimTargetTest, ListsTellWhatMayBeDrawnStatically) {
  tagPDAnimObject whole = At(-1), shape = At(-2), text = At(-3), none = At(-4), p0 = At(0), p3 = At(3);
  struct Row {
    PDAnimObjectList list;
    bool shape, text, allParagraphs;
  };
  const Row rows[] = {
      {{}, true, true, true},
      {{&p0, &p3}, true, true, false},  // single paragraphs are drawn one by one
      {{nullptr, &p0, nullptr}, true, true, false},
      {{&shape}, false, true, true},
      {{&text}, true, false, false},
      {{&whole}, false, false, false},
      {{&none, nullptr}, true, true, false},
      {{&p0, &shape}, false, true, false},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(PDIsAnimShape(rows[i].list), rows[i].shape);
    EXPECT_EQ(PDIsAnimText(rows[i].list), rows[i].text);
    EXPECT_EQ(PDIsAnimAllParagraph(rows[i].list), rows[i].allParagraphs);
  }
}

// A text level needs the first shape as well as the box, because the box is reached through the
// shape; with either one absent the route is kNone. The group route asks for neither.
TEST(AnimTargetTest, RouteFromGroupToFirstShapeOrTextBox) {
  struct Row {
    bool null;
    int32_t level;
    bool hasShape, hasBox;
    PDAnimRoute route;
  };
  const Row rows[] = {
      {true, 0, false, false, PDAnimRoute::kGroup},
      {false, -1, false, false, PDAnimRoute::kGroup},
      {false, -2, true, true, PDAnimRoute::kShape},
      {false, -2, false, true, PDAnimRoute::kNone},
      {false, -3, true, true, PDAnimRoute::kTextBox},
      {false, -3, true, false, PDAnimRoute::kNone},
      {false, 2, true, true, PDAnimRoute::kTextBox},
      {false, 2, false, true, PDAnimRoute::kNone},
      {false, -4, true, true, PDAnimRoute::kNone},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.level);
    tagPDAnimObject t = At(r.level);
    EXPECT_EQ(PDRouteAnimTarget(r.null ? nullptr : &t, r.hasShape, r.hasBox), r.route);
  }
}

TEST(AnimTargetTest, StatusBitsGoInAndOut) {
  uint8_t s = 0;
  // Each call changes just the bits it is given: 0x02 and 0x04 go in, taking 0x02 out leaves 0x04,
  // and adding 0x01 makes 0x05.
  s = PDApplyAnimStatus(s, PDANIM_STATUS_OPACITY | PDANIM_STATUS_SKEW, true);
  EXPECT_EQ(s, 0x06);
  s = PDApplyAnimStatus(s, PDANIM_STATUS_OPACITY, false);
  EXPECT_EQ(s, 0x04);
  s = PDApplyAnimStatus(s, PDANIM_STATUS_MASK, true);
  EXPECT_EQ(s, 0x05);
}

TEST(DrawingMaskTest, RowsArePaddedToWordsWithSlackRows) {
  struct Row {
    uint32_t width, row;
  };
  // One bit per pixel, rounded up to whole 16-bit words: 17 pixels need two words, so 4 bytes, and
  // 100 need seven, so 14.
  for (const Row& r : {Row{1, 2}, Row{16, 2}, Row{17, 4}, Row{33, 6}, Row{100, 14}}) {
    EXPECT_EQ(PDMaskRowBytes(r.width), r.row) << r.width;
  }
  CPDDrawingMaskHolder m;
  ASSERT_TRUE(m.Initialize(33, 10, true));
  // A width of 33 gives 6-byte rows; 10 rows and 1024 slack rows make 60 + 6144 = 6204 bytes.
  EXPECT_EQ(m.AllocatedBytes(), 6u * 10 + 6u * 1024);
  const tagPDDrawingMask rec = m.Get();
  EXPECT_EQ(rec.width, 33);
  EXPECT_EQ(rec.height, 10);
  EXPECT_EQ(rec.flags, PDMASK_INVERT);
  ASSERT_NE(rec.bits, nullptr);
  for (size_t i = 0; i < m.AllocatedBytes(); ++i) ASSERT_EQ(rec.bits[i], 0) << i;
  // Bits exist: a second initialisation is refused and keeps them.
  EXPECT_FALSE(m.Initialize(50, 50, false));
  EXPECT_EQ(m.Get().bits, rec.bits);
  m.Uninitialize();
  EXPECT_EQ(m.Get().bits, nullptr);
  EXPECT_EQ(m.Get().width, 0);
  EXPECT_EQ(m.Get().flags, 0u);
  EXPECT_FALSE(m.Initialize(0, 10, false));
}

TEST(DrawingMaskTest, NewRecordsStayInsideTheAllocatedBits) {
  CPDDrawingMaskHolder m;
  tagPDDrawingMask none{};
  EXPECT_FALSE(m.Set(none));  // nothing allocated
  ASSERT_TRUE(m.Initialize(40, 20, false));
  uint8_t* bits = m.Get().bits;
  struct Row {
    uint16_t width, height;
    bool accepted;
  };
  // The limits come from the allocation, not from the record set last. Row length and row count
  // are checked separately: 49 x 20 would take 8 * 20 = 160 bytes, far below the total, yet is
  // refused because its rows are longer than the allocated 6 bytes. The height limit is 20 + 1024
  // = 1044.
  const Row rows[] = {
      {40, 20, true},
      {48, 20, true},     // same six-byte rows
      {49, 20, false},    // rows of eight bytes
      {40, 1044, true},   // the slack rows
      {40, 1045, false},
      {10, 5, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.width << "x" << r.height);
    tagPDDrawingMask rec{r.width, r.height, PDMASK_INVERT, bits};
    EXPECT_EQ(m.Set(rec), r.accepted);
    if (r.accepted) {
      EXPECT_EQ(m.Get().width, r.width);
      EXPECT_EQ(m.Get().height, r.height);
    }
  }
  // Bits the holder did not allocate cannot be checked.
  uint8_t other[64] = {};
  tagPDDrawingMask foreign{8, 8, 0, other};
  EXPECT_FALSE(m.Set(foreign));
  EXPECT_EQ(m.Get().bits, bits);
  // Null bits keep the held ones.
  tagPDDrawingMask sides{16, 16, 0, nullptr};
  EXPECT_TRUE(m.Set(sides));
  EXPECT_EQ(m.Get().bits, bits);
}

TEST(DrawingMaskTest, FailedAllocationLeavesNoMask) {
  CPDDrawingMaskHolder m;
  PDAllocMemSetFailing(true);
  EXPECT_FALSE(m.Initialize(10, 10, true));
  // The failure switch belongs to the allocator and not to this holder, so it would outlast the
  // test if it were left on.
  PDAllocMemSetFailing(false);
  EXPECT_FALSE(m.HasBits());
  EXPECT_EQ(m.Get().width, 0);
}

// Answers 0.25 where the neutral side answers 1, so the test can tell which of the two was asked.
class CountingOps : public CPDTextBoxAnimOps {
 public:
  float GetOpacity(CPDTextBox&, tagPDAnimObject*) override { return 0.25f; }
};

TEST(TextBoxAnimOpsTest, NeutralUntilInstalledAndBackOnNull) {
  CountingOps ops;
  CPDTextBox box;
  auto& neutral = PDTextBoxAnimOps();
  EXPECT_EQ(neutral.GetOpacity(box, nullptr), 1.0f);
  EXPECT_EQ(neutral.GetVisibility(box, nullptr), 1);
  PDSetTextBoxAnimOps(&ops);
  EXPECT_EQ(PDTextBoxAnimOps().GetOpacity(box, nullptr), 0.25f);
  // The hook keeps a plain pointer to the local ops, so it has to be taken away before ops goes
  // out of scope.
  PDSetTextBoxAnimOps(nullptr);
  EXPECT_EQ(PDTextBoxAnimOps().GetOpacity(box, nullptr), 1.0f);
}

}  // namespace
