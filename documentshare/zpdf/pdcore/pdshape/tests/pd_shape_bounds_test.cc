// Display bounds of shapes and groups.
#include <gtest/gtest.h>

#include <climits>

#include "documentshare/zpdf/pdcore/pdshape/tests/pd_shape_test_util.h"

// Found by argument-dependent lookup, so beside the rectangle's own namespace.
static bool operator==(const tagPDRect& a, const tagPDRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

static std::ostream& operator<<(std::ostream& os, const tagPDRect& r) {
  return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

using namespace pdshapetest;

class ShapeBoundsTest : public ShapeTest {
 protected:
  uint32_t AddShadow(const tagPDShadowFormat& rec) {
    auto* s = new CPDShadowFormat;
    s->SetShadowFormatStru(rec);
    return Add(s);
  }
  tagPDShadowFormat Classic(unsigned char kind, int16_t dx, int16_t dy) {
    tagPDShadowFormat r{};
    r.shadowType = kind;
    r.offsetX = dx;
    r.offsetY = dy;
    return r;
  }
};

TEST_F(ShapeBoundsTest, FrameWidenedByRotationLineAndShadow) {
  struct Case {
    const char* name;
    tagPDSize size;
    int16_t rotation;
    int lineWidth;  // -1: no line format
    bool shadow;
    tagPDShadowFormat rec;
    tagPDRect want;
  } cases[] = {
      {"rotation 900", {1000, 500}, 900, -1, false, {}, {250, -249, 750, 750}},
      {"rotation -900", {1000, 500}, -900, -1, false, {}, {250, -249, 750, 750}},
      {"no rotation", {1000, 500}, 0, -1, false, {}, {0, 0, 1000, 500}},
      {"line 15", {100, 100}, 0, 15, false, {}, {-15, -15, 122, 122}},
      {"line 1", {100, 100}, 0, 1, false, {}, {-1, -1, 101, 101}},
      {"shadow kind 11", {100, 100}, 0, -1, true, Classic(11, 30, 30), {-2370, -2370, 130, 130}},
      {"shadow kind 0", {100, 100}, 0, -1, true, Classic(0, 30, 30), {0, 0, 130, 130}},
      {"shadow kind 3", {100, 1000}, 0, -1, true, Classic(3, 0, 0), {-866, -866, 100, 1000}},
      {"shadow kind 20", {100, 100}, 0, -1, true, Classic(20, 0, 0), {0, -100, 100, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPDShape* s = AddShape(new CPDShape, CPDShape::kNoID, c.lineWidth >= 0 ? AddLine(1, static_cast<uint16_t>(c.lineWidth))
                                                                        : CPDShape::kNoID);
    s->SetShapeSize(c.size);
    s->SetShapeRotation(c.rotation);
    if (c.shadow) {
      s->SetShapeFlag(CPDShape::kFlagShadow);
      s->SetShapeShadowID(AddShadow(c.rec));
    }
    EXPECT_EQ(s->GetDisplayBoundRect(), c.want);
    EXPECT_EQ(s->GetShapeDisplayBoundRect(), c.want);
  }
}

// A frame at the ends of 32 bits widens up to them and no further.
TEST_F(ShapeBoundsTest, FramesAtTheEndsOf32BitsSaturate) {
  struct Case {
    const char* name;
    tagPDPoint at;
    unsigned char shadowKind;
    tagPDRect want;
  } cases[] = {
      {"line, far right", {INT32_MAX - 20, INT32_MAX - 20}, 0, {INT32_MAX - 50, INT32_MAX - 50, INT32_MAX, INT32_MAX}},
      {"line, far left", {INT32_MIN, INT32_MIN}, 0, {INT32_MIN, INT32_MIN, INT32_MIN + 145, INT32_MIN + 145}},
      {"shadow kind 12", {INT32_MAX - 20, 0}, 12, {INT32_MAX - 50, -30, INT32_MAX, 2545}},
      {"shadow kind 11", {INT32_MIN, 0}, 11, {INT32_MIN, -2430, INT32_MIN + 145, 145}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPDShape* s = AddShape(new CPDShape, CPDShape::kNoID, AddLine(1, 30));
    s->SetShapeSize(tagPDSize{100, 100});
    s->SetShapePosition(c.at);
    if (c.shadowKind != 0) {
      s->SetShapeFlag(CPDShape::kFlagShadow);
      s->SetShapeShadowID(AddShadow(Classic(c.shadowKind, 0, 0)));
    }
    EXPECT_EQ(s->GetDisplayBoundRect(), c.want);
  }
}

TEST_F(ShapeBoundsTest, CentroidAndCache) {
  CPDShape* s = AddShape(new CPDShape, CPDShape::kNoID, CPDShape::kNoID);
  s->SetShapeSize(tagPDSize{-5, 7});
  s->SetShapePosition(tagPDPoint{100, 100});
  s->GetDisplayBoundRect();
  EXPECT_EQ(s->GetShapeCentroid().x, 97);  // -5 >> 1 is -3
  EXPECT_EQ(s->GetShapeCentroid().y, 103);
  // Computed once: a later move does not change the bounds.
  s->SetShapePosition(tagPDPoint{0, 0});
  EXPECT_EQ(s->GetDisplayBoundRect(), (tagPDRect{100, 100, 95, 107}));
}

TEST_F(ShapeBoundsTest, OuterShadowFollowsTheShadowOutlineAndInnerAddsNothing) {
  tagPDShadowFormat outer{};
  outer.extendedFlag = 1;
  outer.extendedKind = CPDShadowFormat::kOuter;
  outer.extendedBytes[0] = 4;  // aligned on the centre
  outer.percent1 = outer.percent2 = 100;
  outer.length = 100;  // moved 100 along the x axis
  tagPDShadowFormat inner = outer;
  inner.extendedKind = CPDShadowFormat::kInner;
  struct Case {
    const tagPDShadowFormat* rec;
    bool line;
    tagPDRect want;
  } cases[] = {
      {&outer, false, {0, 0, 200, 100}},
      // The line counts once for the frame and once more around the shadow.
      {&outer, true, {-20, -20, 215, 130}},
      {&inner, false, {0, 0, 100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rec == &outer ? (c.line ? "outer with line" : "outer") : "inner");
    CPDShape* s = AddShape(new CPDShape, CPDShape::kNoID, c.line ? AddLine(1, 10) : CPDShape::kNoID);
    s->SetShapeSize(tagPDSize{100, 100});
    s->SetShapeFlag(CPDShape::kFlagShadow);
    s->SetShapeShadowID(AddShadow(*c.rec));
    EXPECT_EQ(s->GetDisplayBoundRect(), c.want);
  }
  // No outline to shadow (no points): the rectangle stays as it was.
  tagPDRect r{1, 2, 3, 4};
  CPDShape::ComputeBoundedRectByShadow(nullptr, 0, outer, tagGemIntPoint{0, 0}, 0, &r);
  EXPECT_EQ(r, (tagPDRect{1, 2, 3, 4}));
}

TEST_F(ShapeBoundsTest, TextBoxJoinsTheBoundsOnceItIsFound) {
  CPDShape* s = AddShape(new CPDShape, CPDShape::kNoID, CPDShape::kNoID, 0x00ABCDEFu);
  s->SetShapeSize(tagPDSize{100, 100});
  // The text box is not there: nothing is kept, and it is tried again.
  EXPECT_EQ(s->GetDisplayBoundRect(), (tagPDRect{0, 0, 0, 0}));
  // Its one text spans (56, -18)-(256, 62): the paragraph (50, -20)-(262, 64).
  const uint32_t box = AddTextBox(1, nullptr, {AddText(L"ab", 56, -18, 0, 0, 64)});
  s->SetTextBoxID(box);
  EXPECT_EQ(s->GetDisplayBoundRect(), (tagPDRect{0, -20, 262, 100}));
  EXPECT_EQ(s->GetShapeDisplayBoundRect(), (tagPDRect{0, 0, 100, 100}));
}

TEST_F(ShapeBoundsTest, GroupBoundsStartAtTheFirstShapeAndAreKept) {
  CPDShape* a = AddShape(new CPDShape, CPDShape::kNoID, CPDShape::kNoID);
  a->SetShapeSize(tagPDSize{100, 100});
  CPDShape* b = AddShape(new CPDShape, CPDShape::kNoID, CPDShape::kNoID);
  CPDShape* c = AddShape(new CPDShape, CPDShape::kNoID, CPDShape::kNoID);
  c->SetShapeSize(tagPDSize{40000, 10});
  auto* g = AddGroup({});
  g->AddShapeItem(new tagPDShapeItem{0, 0, nullptr});
  g->AddShapeItem(new tagPDShapeItem{500, 600, a});
  tagPDRect r{};
  g->GetDisplayBoundRect(&r, true);
  EXPECT_EQ(r, (tagPDRect{500, 600, 600, 700}));  // the page origin is not pulled in
  EXPECT_EQ(a->GetShapePosition().x, 500);

  // A stored rectangle is used as it is.
  auto* stored = AddGroup({b});
  stored->GetPDShapeGroupStru().bound[2] = 7;
  stored->GetDisplayBoundRect(&r, true);
  EXPECT_EQ(r, (tagPDRect{0, 0, 7, 0}));
  // A side beyond 16 bits keeps its low 16 bits.
  auto* wide = AddGroup({c});
  wide->GetDisplayBoundRect(&r, true);
  EXPECT_EQ(r.right, static_cast<int16_t>(40000));
}

TEST_F(ShapeBoundsTest, TheFrameStepOfATextBuildReportsTheFrameAlone) {
  // Paragraph bounds (7, 12)-(325, 42) and (14, 60)-(226, 90).
  const uint32_t box = AddTextBox(2, nullptr, {AddText(L"abc", 16, 12, 0, 0, 24), AddText(L"ab", 20, 60, 0, 0, 24)});
  CPDShape* s = AddShape(new CPDShape, AddFill(1, {1, 1, 1}), AddLine(1, 0), box);
  s->SetShapeSize(tagPDSize{100, 100});
  auto* g = AddGroup({s});
  auto* build = new CPDAnimationSettings;
  tagPDAnimationSettings rec{};
  rec.textAnimation = {1, 0, 0, 1};
  build->SetPDAnimationSettingsStru(rec);
  g->GetPDShapeGroupStru().animationSettingsID = Add(build);
  tagPDRect r{};
  g->GetDisplayBoundRect(&r, true);
  EXPECT_EQ(r, (tagPDRect{0, 0, 325, 100}));
  g->GotoAnimatingStepN(1);
  g->GotoAnimatingChildStepN(1);
  g->GetDisplayBoundRect(&r, false);
  EXPECT_EQ(r, (tagPDRect{0, 0, 100, 100}));
  // The text's first step: its first paragraph.
  g->GotoAnimatingStepN(2);
  g->GetDisplayBoundRect(&r, false);
  EXPECT_EQ(r, (tagPDRect{7, 12, 325, 42}));
}

TEST(ShapeBoundsUnits, AngleAndPercentConversions) {
  EXPECT_EQ(CPDShape::PDRotationToWindowsRotation(0), 0.0f);
  EXPECT_EQ(CPDShape::PDRotationToWindowsRotation(900), static_cast<float>(900 * 0.00174533));
  EXPECT_EQ(CPDShape::ConvertPDPercentToPPTPercent(150), 1.5f);
}

}  // namespace
