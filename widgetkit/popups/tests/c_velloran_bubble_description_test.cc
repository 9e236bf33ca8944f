/*
 * Checks the description that holds a bubble's settings and works out its geometry: sizes, arrow
 * points, outline, text and image rectangles. Setters store the input and reCaculateLayoutInfo
 * turns it into a layout, so the layout tests set, recalculate and then read. Arrow and fade
 * settings travel as packed byte records with a type string. The expected numbers have y pointing
 * up, a 1-point border and an outline half a point inside the client area. A recalculation also
 * tells the attached bubble to resize and redraw.
 */
#include "widgetkit/popups/c_velloran_bubble_description.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/screen.h"

namespace {

using platform::gfx::Path;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::Size;
using Desc = CVelloranBubbleDescription;

class BubbleDescriptionTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::gfx::TextMeasurer::SetCurrent(&fixed_); }
  void TearDown() override { platform::gfx::TextMeasurer::SetCurrent(nullptr); }
  // 11-point text is 5.5 points a character and 11 high here.
  platform::gfx::FixedTextMeasurer fixed_;
};

void ExpectPoint(Point p, double x, double y) {
  EXPECT_DOUBLE_EQ(p.x, x);
  EXPECT_DOUBLE_EQ(p.y, y);
}

// Builds a description with an arrow, ready to read. The external client flag makes the given
// client size count as it is, instead of being worked out from the text. The recalculation comes
// last because the sizes and points depend on the values set before it.
Desc::Ptr WithArrow(VelloranArrowDescription_ a, Size client, float radius = 0) {
  auto d = Desc::defaultDescription();
  d->setBHasArrow(true);
  d->setBExternalClientView(true);
  d->setClientSize(client);
  d->setFCornerRadius(radius);
  d->setArrowDescription(Desc::packArrowDescription(a));
  d->reCaculateLayoutInfo();
  return d;
}

TEST_F(BubbleDescriptionTest, InitValues) {
  platform::ui::Screen::SetVisibleFrameForTesting(Rect(0, 0, 1440, 870));
  Desc d;
  // The frame is reset before the first check, so 1440 must have been read while the description
  // was constructed.
  platform::ui::Screen::SetVisibleFrameForTesting(Rect());
  EXPECT_FLOAT_EQ(d.fSingleLineMaxWidth(), 1440);
  EXPECT_EQ(d.clientSize(), (Size{300, 200}));
  EXPECT_EQ(d.contentSize(), (Size{302, 202}));
  EXPECT_FALSE(d.bHasArrow() || d.bInfoImage() || d.bClosable() || d.bFade());
  // Four unsigned fields and a signed last one: the tip position may be negative.
  EXPECT_EQ(d.arrowDescription()->objCType(), "{VelloranArrowDescription_=IIIIi}");
  EXPECT_EQ(d.fadeDescription(), nullptr);
  EXPECT_FLOAT_EQ(VelloranBubbleBorderWidth, 1.0f);
}

TEST_F(BubbleDescriptionTest, DefaultDescriptionWithArrowAndExternalClient) {
  auto d = Desc::defaultDescription();
  EXPECT_DOUBLE_EQ(d->bgColor().a, 0.9);
  EXPECT_DOUBLE_EQ(d->borderColor().r, 212 / 255.0);
  d->setBHasArrow(true);
  d->setBExternalClientView(true);
  d->reCaculateLayoutInfo();
  EXPECT_EQ(d->contentSize(), (Size{302, 212}));
  ExpectPoint(d->clientOrigin(), 1, 1);
  // The client area (1, 1, 300, 200) inset by 0.5 has its left edge at 1.5 and its top at 200.5.
  // Base centre and tip are both 38 along, at 39.5; the tip is 10 higher, and the base reaches 20
  // / 2 = 10 to each side.
  ExpectPoint(d->popPosition(), 39.5, 210.5);
  ExpectPoint(d->arrowBaseA(), 49.5, 200.5);
  ExpectPoint(d->arrowBaseB(), 29.5, 200.5);

  // Square corners: each arc is a line to its corner; the arrow edge is last.
  const Path path = d->caculateBorderPath();
  const std::vector<Point> expected = {{1.5, 200.5},  {1.5, 200.5},   {1.5, 1.5},    {1.5, 1.5},
                                       {300.5, 1.5},  {300.5, 1.5},   {300.5, 200.5}, {300.5, 200.5},
                                       {49.5, 200.5}, {39.5, 210.5},  {29.5, 200.5}};
  const auto& e = path.elements();
  ASSERT_EQ(e.size(), expected.size() + 1);
  EXPECT_EQ(e[0].op, Path::Op::kMove);
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    if (i > 0) {
      EXPECT_EQ(e[i].op, Path::Op::kLine);
    }
    ExpectPoint(e[i].p[0], expected[i].x, expected[i].y);
  }
  EXPECT_EQ(e.back().op, Path::Op::kClose);
}

TEST_F(BubbleDescriptionTest, RoundedOutlineStartsByDirectionAndArcsEndOnTangentPoints) {
  struct Case {
    uint32_t direction;
    Point start;  // R = (1.5, 1.5, 299, 199) with no arrow, r = 8
  };
  const double x = 1.5, y = 1.5, X = 300.5, T = 200.5, r = 8;
  // Directions 4 to 7 start where 0 to 3 do, and 9, which is not a valid direction, starts like 0.
  const std::vector<Case> cases = {
      {0, {x, y + r}}, {1, {X, T - r}}, {2, {x + r, T}}, {3, {X - r, y}}, {4, {x, y + r}},
      {5, {X, T - r}}, {6, {x + r, T}}, {7, {X - r, y}}, {9, {x, y + r}},
  };
  // Three points per corner in the order the outline runs: tangent point, corner, tangent point,
  // from the bottom left by way of the right to the top left.
  const Point pts[12] = {{x, y + r}, {x, y},     {x + r, y}, {X - r, y}, {X, y},     {X, y + r},
                         {X, T - r}, {X, T},     {X - r, T}, {x + r, T}, {x, T},     {x, T - r}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    Desc d;
    d.setFCornerRadius(8);
    d.setArrowDescription(Desc::packArrowDescription({c.direction, 20, 10, 38, 38}));
    const Path path = d.caculateBorderPath();
    const auto& e = path.elements();
    ASSERT_FALSE(e.empty());
    ExpectPoint(e[0].p[0], c.start.x, c.start.y);
    std::vector<Point> curve_ends;
    for (const auto& el : e)
      if (el.op == Path::Op::kCurve) curve_ends.push_back(el.p[2]);
    const int k = int(std::find_if(std::begin(pts), std::end(pts), [&](Point p) { return p == c.start; }) - pts);
    ASSERT_EQ(curve_ends.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      // The start points sit at multiples of 3 in this list, and an arc ends on the second tangent
      // point of its corner. Direction 2 starts at index 9, so its arcs end at 11, 2, 5 and 8.
      const Point want = pts[(k + 3 * i + 2) % 12];
      EXPECT_NEAR(curve_ends[i].x, want.x, 1e-9);
      EXPECT_NEAR(curve_ends[i].y, want.y, 1e-9);
    }
    EXPECT_EQ(e.back().op, Path::Op::kClose);
  }
}

TEST_F(BubbleDescriptionTest, ArrowGeometryCases) {
  // Base kept off a corner on a bottom arrow (built-in client area).
  {
    auto d = Desc::defaultDescription();
    d->setBHasArrow(true);
    d->setFCornerRadius(8);
    d->setArrowDescription(Desc::packArrowDescription({3, 20, 10, 0, 30}));
    d->reCaculateLayoutInfo();
    // The base centre is kept at least the radius plus half the base width from the end: 8 + 20 /
    // 2 = 18. The recalculation writes the corrected value back to the packed record.
    EXPECT_EQ(d->unpackArrowDescription().basePosition, 18u);
  }
  // Positions measured from the right end of the top edge.
  {
    Desc d;
    d.setArrowDescription(Desc::packArrowDescription({6, 20, 10, 38, 38}));
    const VelloranArrowDescription_ t = d.translateArrowDescriptionWithClientSize({300, 200});
    EXPECT_EQ(t.direction, 2u);
    // 300 - 38 = 262, so the position now counts from the left end, as direction 2 expects.
    EXPECT_EQ(t.basePosition, 262u);
    EXPECT_EQ(t.tipPosition, 262);
    EXPECT_EQ(t.baseWidth, 20u);
    EXPECT_EQ(t.length, 10u);
  }
  // A tip before the start of the bottom edge widens the bubble to its left.
  {
    auto d = WithArrow({3, 20, 10, 38, -15}, {300, 200});
    EXPECT_EQ(d->contentSize(), (Size{315, 212}));
    // The origin moves right by the tip's 15 and up by the arrow's 10, from (1, 1) to (16, 11),
    // which makes room for the tip at the lower left.
    ExpectPoint(d->clientOrigin(), 16, 11);
    ExpectPoint(d->popPosition(), 1.5, 1.5);
    EXPECT_DOUBLE_EQ(d->clientRect().Inset(0.5, 0.5).x() - d->popPosition().x, 15);
  }
  // A tip past the end of an edge: that dimension is the tip position itself.
  {
    EXPECT_EQ(WithArrow({2, 20, 10, 38, 340}, {300, 200})->contentSize(), (Size{340, 212}));
    EXPECT_EQ(WithArrow({1, 20, 10, 38, 250}, {300, 200})->contentSize(), (Size{312, 250}));
  }
  // Left and right arrows.
  {
    auto d = WithArrow({0, 20, 10, 50, 60}, {300, 200});
    ExpectPoint(d->clientOrigin(), 11, 1);
    ExpectPoint(d->popPosition(), 1.5, 61.5);
    // The base ends lie 10 to either side of 1.5 + 50 = 51.5. The first is the one the outline
    // reaches first: it runs down the left edge and up the right one, so the order swaps for
    // direction 1.
    ExpectPoint(d->arrowBaseA(), 11.5, 61.5);
    ExpectPoint(d->arrowBaseB(), 11.5, 41.5);
    auto e = WithArrow({1, 20, 10, 50, 60}, {300, 200});
    ExpectPoint(e->clientOrigin(), 1, 1);
    ExpectPoint(e->popPosition(), 310.5, 61.5);
    ExpectPoint(e->arrowBaseA(), 300.5, 41.5);
    ExpectPoint(e->arrowBaseB(), 300.5, 61.5);
  }
}

TEST_F(BubbleDescriptionTest, InvalidDirection) {
  // Found by the validation: the arrow goes off and is zeroed.
  Desc d;
  d.setBHasArrow(true);
  d.setArrowDescription(Desc::packArrowDescription({9, 20, 10, 38, 38}));
  // Validation is a call of its own here; it clears both the flag and the stored record.
  d.processWrongInput();
  EXPECT_FALSE(d.bHasArrow());
  const VelloranArrowDescription_ a = d.unpackArrowDescription();
  EXPECT_EQ(a.direction + a.baseWidth + a.length + a.basePosition, 0u);
  EXPECT_EQ(a.tipPosition, 0);

  // Set afterwards: no arrow for sizes and points, outline from index 0.
  auto e = WithArrow({9, 20, 10, 38, 38}, {300, 200});
  EXPECT_EQ(e->contentSize(), (Size{302, 202}));
  ExpectPoint(e->clientOrigin(), 1, 1);
  ExpectPoint(e->popPosition(), 1.5, 1.5);
  ExpectPoint(e->arrowBaseA(), 1.5, 1.5);
  ExpectPoint(e->arrowBaseB(), 1.5, 1.5);
  ExpectPoint(e->caculateBorderPath().elements()[0].p[0], 1.5, 1.5);
}

TEST_F(BubbleDescriptionTest, LayoutStyles) {
  struct Case {
    bool closable, info;
    unsigned style;
    double text_width;    // multi-line, client width 300
    double client_height;
    Point text_origin, info_origin, close_origin;
    Size single_client;   // text "ab" is 11 × 11
  };
  // The style is 1 for a close button plus 2 for an info image. With both, the image starts at 6 +
  // 12 + 10 = 28 and the text at 28 + 20 + 10 = 58, leaving 300 - 58 - 10 = 232. The height is the
  // taller of text and image plus 20, with the text centred: (40 - 11) / 2 = 14.5. The close
  // button stays 6 below the top: 40 - 6 - 12 = 22.
  const std::vector<Case> cases = {
      {false, false, 0, 280, 31, {10, 10}, {0, 0}, {0, 0}, {31, 31}},
      {true, false, 1, 262, 31, {28, 10}, {0, 0}, {6, 13}, {49, 31}},
      {false, true, 2, 250, 40, {40, 14.5}, {10, 10}, {0, 0}, {61, 40}},
      {true, true, 3, 232, 40, {58, 14.5}, {28, 10}, {6, 22}, {79, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    Desc d;
    d.setBClosable(c.closable);
    d.setBInfoImage(c.info);
    d.setText("ab");
    EXPECT_EQ(d.caculateBubbleStyle(), c.style);
    d.reCaculateLayoutInfo();
    EXPECT_EQ(d.clientSize(), (Size{300, c.client_height}));
    EXPECT_EQ(d.textRect(), (Rect{c.text_origin, {c.text_width, 11}}));
    // A part that is not shown keeps its default size, with its origin at (0, 0).
    EXPECT_EQ(d.infoImageRect(), (Rect{c.info_origin, {20, 20}}));
    EXPECT_EQ(d.closeImageRect(), (Rect{c.close_origin, {12, 12}}));
    EXPECT_EQ(d.contentSize(), (Size{302, c.client_height + 2}));

    d.setBSingleLine(true);
    d.setFSingleLineMaxWidth(1000);
    d.reCaculateLayoutInfo();
    // On a single line the width follows the text instead: 58 + 11 + 10 = 79 for style 3.
    EXPECT_EQ(d.clientSize(), c.single_client);
    EXPECT_EQ(d.textRect().size, (Size{11, 11}));
  }
}

TEST_F(BubbleDescriptionTest, TextSizes) {
  // Multi-line: wraps at the available width; no text is 0 high.
  Desc d;
  d.reCaculateLayoutInfo();
  EXPECT_EQ(d.textRect(), (Rect{10, 10, 280, 0}));
  EXPECT_EQ(d.clientSize(), (Size{300, 20}));
  // The recalculation stored its own height of 20 in the client size, so the size is set anew for
  // the next case.
  d.setClientSize({300, 200});
  d.setText(std::string(60, 'w'));  // 330 points: two lines at 280
  d.reCaculateLayoutInfo();
  EXPECT_EQ(d.textRect(), (Rect{10, 10, 280, 22}));
  EXPECT_EQ(d.clientSize(), (Size{300, 42}));

  // Single line capped at the widest allowed.
  d.setBSingleLine(true);
  d.setFSingleLineMaxWidth(200);
  d.reCaculateLayoutInfo();
  // The text needs 330 points, but its rectangle is held to 200 and stays one line high; 10 on
  // each side gives 220 × 31.
  EXPECT_EQ(d.textRect(), (Rect{10, 10, 200, 11}));
  EXPECT_EQ(d.clientSize(), (Size{220, 31}));

  // Images set give their own sizes.
  d.setCloseNormal(platform::ui::ViewImage::WithSize({16, 14}));
  d.setBClosable(true);
  d.reCaculateLayoutInfo();
  EXPECT_EQ(d.closeImageRect(), (Rect{6, 31 - 6 - 14, 16, 14}));
}

TEST_F(BubbleDescriptionTest, TextAttributes) {
  auto t = Desc::parseStringAttribute("hi");
  ASSERT_EQ(t->runs().size(), 1u);
  EXPECT_DOUBLE_EQ(t->runs()[0].attributes.size, 11);
  EXPECT_NEAR(t->runs()[0].attributes.color.r, 0x66 / 255.0, 1e-6);

  struct Bold : Desc {
    Text textWithDefaultAttributes(const std::string& utf8) const override {
      auto s = std::make_shared<platform::ui::StyledText>();
      platform::ui::TextAttributes a;
      a.bold = true;
      s->AppendUtf8(utf8, a);
      return s;
    }
  } bold;
  // setText builds its styled text through the virtual textWithDefaultAttributes, so a subclass
  // can change the look without replacing the setter.
  bold.setText("x");
  EXPECT_TRUE(bold.attributedText()->runs()[0].attributes.bold);
}

TEST_F(BubbleDescriptionTest, RecordsPackFromHandWrittenBytes) {
  // direction 2, base width 20, length 10, base 38, tip -15; little-endian.
  const unsigned char arrow_bytes[] = {0x02, 0, 0, 0, 0x14, 0, 0, 0, 0x0a, 0, 0,    0,
                                       0x26, 0, 0, 0, 0xf1, 0xff, 0xff, 0xff};
  VelloranArrowDescription_ a;
  static_assert(sizeof a == sizeof arrow_bytes);
  std::memcpy(&a, arrow_bytes, sizeof a);
  EXPECT_EQ(a.baseWidth, 20u);
  EXPECT_EQ(a.tipPosition, -15);
  Desc d;
  d.setArrowDescription(Desc::packArrowDescription(a));
  EXPECT_EQ(d.arrowDescription()->bytes(), std::vector<unsigned char>(std::begin(arrow_bytes), std::end(arrow_bytes)));
  const VelloranArrowDescription_ back = d.unpackArrowDescription();
  EXPECT_EQ(std::memcmp(&back, arrow_bytes, sizeof back), 0);

  // 0.3, 2.0, 0.5 as IEEE doubles.
  const unsigned char fade_bytes[] = {0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0xd3, 0x3f, 0, 0, 0, 0,
                                      0,    0,    0,    0x40, 0,    0,    0,    0,    0, 0, 0xe0, 0x3f};
  VelloranBubbleFadeDescription_ f;
  static_assert(sizeof f == sizeof fade_bytes);
  std::memcpy(&f, fade_bytes, sizeof f);
  d.setFadeDescription(Desc::packFadeDescription(f));
  EXPECT_EQ(d.fadeDescription()->objCType(), "{VelloranBubbleFadeDescription_=ddd}");
  const VelloranBubbleFadeDescription_ g = d.unpackFadeDescription();
  EXPECT_DOUBLE_EQ(g.fadeInDuration, 0.3);
  EXPECT_DOUBLE_EQ(g.showDuration, 2.0);
  EXPECT_DOUBLE_EQ(g.fadeOutDuration, 0.5);

  // A fade record in the arrow field is not read as an arrow.
  d.setArrowDescription(d.fadeDescription());
  // In memory baseWidth would lie over the second half of fadeInDuration, which is not zero for
  // 0.3, so a plain copy of the bytes would show here.
  EXPECT_EQ(d.unpackArrowDescription().baseWidth, 0u);
}

// Counts the two calls a recalculation makes. The size is noted during the sync, which shows that
// the new content size is ready by then.
class FakeBubble : public VelloranDescribedBubble {
 public:
  ~FakeBubble() override = default;
  void syncSizeWithDescription(CVelloranBubbleDescription& d) override {
    ++syncs;
    size = d.contentSize();
  }
  void contentNeedsDisplay() override { ++redraws; }
  int syncs = 0, redraws = 0;
  Size size;
};

TEST_F(BubbleDescriptionTest, RefreshReachesOnlyALiveBubble) {
  auto d = Desc::defaultDescription();
  d->setBExternalClientView(true);
  {
    FakeBubble bubble;
    d->setDescribedBubble(&bubble);
    d->reCaculateLayoutInfo();
    EXPECT_EQ(bubble.syncs, 1);
    EXPECT_EQ(bubble.redraws, 1);
    EXPECT_EQ(bubble.size, (Size{302, 202}));
  }
  // The bubble's end cleared the description's pointer, so the next recalculation has no dead
  // object to call.
  EXPECT_EQ(d->describedBubble(), nullptr);
  d->reCaculateLayoutInfo();  // the bubble is gone: nothing reached

  // A description that goes first leaves the bubble nothing to clear.
  auto bubble = std::make_unique<FakeBubble>();
  {
    Desc other;
    other.setDescribedBubble(bubble.get());
    // The bubble passes to the outer description while the inner one still exists, and the inner
    // one then dies at the brace. Destroying the bubble afterwards must clear the outer pointer
    // without reaching into the dead description.
    d->setDescribedBubble(bubble.get());
  }
  bubble.reset();
  EXPECT_EQ(d->describedBubble(), nullptr);
}

}  // namespace
