// Drawing, bounds and hit tests of the annotation kinds, on the recording
// backend (what was asked of the context) and on bitmaps (what it paints).
#include <gtest/gtest.h>

#include <cstdint>

#include <cmath>

#include "documentshare/zpdf/pdcore/annotation/pd_annot_shapes.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_stroke.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_text.h"
#include "documentshare/zpdf/pdcore/annotation/pd_pointer.h"
#include "documentshare/zpdf/pdcore/annotation/tests/pd_annot_test_util.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/recording_context.h"

namespace {

using namespace pdannottest;
using platform::gfx::Point;
using platform::gfx::RecordingContext;
using Kind = RecordingContext::OpKind;

// Fixture that draws through a GraphicContext wrapped round a recorder, so a test can ask which
// operations were issued and with what coordinates. The recorder keeps adding operations across
// draws, so a test that draws several objects clears it in between. rec is declared before gc
// because gc is built on its address, and members are destroyed in reverse order.
class PDAnnotDrawTest : public AnnotTest {
 protected:
  void SetUp() override {
    AnnotTest::SetUp();
    gc.SetCurrentGC();
  }
  void TearDown() override {
    // The derived fixtures install a measurer that is their own member and leave its removal to
    // this method. Without it the global pointer would outlive the object it points to.
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
    AnnotTest::TearDown();
  }
  void DrawOn(CPDObject& obj) {
    GraphicContext* target = &gc;
    // Draw takes a void pointer that stands for the address of a GraphicContext pointer, not for
    // the context itself. Passing &gc would compile just as well, so the extra variable matters.
    obj.Draw(&target, nullptr);
  }
  size_t Count(Kind kind) const { return rec.OpsOfKind(kind).size(); }

  RecordingContext rec;
  GraphicContext gc{&rec, PDFloatRect{0, 0, 1000, 1000}, 0};
};

// Twips of n pixels at zoom 1.
constexpr int16_t Px(int n) { return static_cast<int16_t>(15 * n); }

TEST_F(PDAnnotDrawTest, PensThinnerThanAPixelStrokeOnePixelWide) {
  CPDAnnotLine line;
  // The fields are kind, x1, y1, x2, y2, pen width and colour, in twips. A width of 1 twip is a
  // fifteenth of a pixel and converts to 0 pixels, yet the stroke comes out 1 wide.
  line.SetPDAnnotLineStru({0, 0, 0, Px(100), 0, 1, 0, 0, 0});
  DrawOn(line);
  const auto strokes = rec.OpsOfKind(Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].line_width, 1);
  // Hit tolerances of a pen that converts to 0 pixels: T1 0, T2 10, T3 0.
  EXPECT_EQ(pdannot::ToleranceT1(1), 0);
  EXPECT_EQ(pdannot::ToleranceT2(1), 10);
  EXPECT_EQ(pdannot::ToleranceT3(1), 0);
}

TEST_F(PDAnnotDrawTest, ArrowheadsFollowTheKindByte) {
  const struct {
    unsigned char kind;
    int16_t length;  // pixels
    size_t heads;
  } cases[] = {{0, 100, 0}, {1, 100, 1}, {2, 100, 2}, {3, 100, 2}, {2, 2, 0}};
  // The last case is a line only 2 pixels long: kind 2 asks for two heads, but a line that short
  // gets none.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " length " << c.length);
    rec.Clear();
    CPDAnnotLine line;
    line.SetPDAnnotLineStru({c.kind, Px(10), Px(10), Px(10 + c.length), Px(10), 28, 0, 0, 0});
    DrawOn(line);
    // An arrowhead is one filled path while the shaft is stroked, so counting fills counts heads.
    EXPECT_EQ(Count(Kind::kFillPath), c.heads);
  }
  // One arrowhead: its tip beyond the second point.
  rec.Clear();
  CPDAnnotLine line;
  line.SetPDAnnotLineStru({1, Px(10), Px(10), Px(110), Px(10), 28, 0, 0, 0});
  DrawOn(line);
  double maxX = 0;
  // The line itself ends at x = 110, so a larger x among the recorded points can only come from
  // the head.
  for (const auto& op : rec.OpsOfKind(Kind::kLineTo)) maxX = std::max(maxX, op.points[0].x);
  EXPECT_GT(maxX, 110);
}

TEST_F(PDAnnotDrawTest, SwappedCornersDrawAndBoundAlike) {
  // Takes a factory because the two classes have setters of different names. Both objects get the
  // same two corners, once as (10,20)-(50,80) and once the other way round, and the whole logs are
  // compared, so order, coordinates and colours must all agree.
  auto check = [&](auto make) {
    auto a = make(tagPDAnnotShape{1, Px(10), Px(20), Px(50), Px(80), 28, 1, 2, 3});
    auto b = make(tagPDAnnotShape{1, Px(50), Px(80), Px(10), Px(20), 28, 1, 2, 3});
    rec.Clear();
    DrawOn(*a);
    const std::string first = rec.Log();
    rec.Clear();
    DrawOn(*b);
    EXPECT_EQ(rec.Log(), first);
    tagPDRect ra{}, rb{};
    a->GetBound(ra);
    b->GetBound(rb);
    EXPECT_EQ(ra.left, rb.left);
    EXPECT_EQ(ra.top, rb.top);
    EXPECT_EQ(ra.right, rb.right);
    EXPECT_EQ(ra.bottom, rb.bottom);
  };
  check([](tagPDAnnotShape r) {
    auto o = std::make_unique<CPDAnnotRect>();
    o->SetPDAnnotRectStru(r);
    return o;
  });
  check([](tagPDAnnotShape r) {
    auto o = std::make_unique<CPDAnnotEllipse>();
    o->SetPDAnnotEllipseStru(r);
    return o;
  });
  // A flat rectangle is drawn one pixel high.
  rec.Clear();
  CPDAnnotRect flat;
  // Both corners have y = 20, so the height is 0 before it is raised to 1. The width stays 50 - 10
  // = 40.
  flat.SetPDAnnotRectStru({1, Px(10), Px(20), Px(50), Px(20), 28, 0, 0, 0});
  DrawOn(flat);
  const auto rects = rec.OpsOfKind(Kind::kAddRect);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].rect.size.height, 1);
  EXPECT_EQ(rects[0].rect.size.width, 40);
}

TEST_F(PDAnnotDrawTest, CheckMarkOrientationsBeyondThreeDrawAsZero) {
  // Returns the log but leaves the operations in the recorder, so a plain draw(0) can be followed
  // by queries on single points.
  auto draw = [&](unsigned char orientation) {
    rec.Clear();
    CPDAnnotCheckMark mark;
    mark.SetPDAnnotCheckMarkStru({orientation, Px(0), Px(0), Px(90), Px(60), 28, 0, 0, 0});
    DrawOn(mark);
    return rec.Log();
  };
  const std::string zero = draw(0);
  EXPECT_EQ(draw(4), zero);
  EXPECT_EQ(draw(7), zero);
  // Shows that the orientation does change the drawing. Without this the two equalities above
  // would also hold if the byte were ignored.
  EXPECT_NE(draw(1), zero);
  // Orientation 0: from the left edge two thirds down, to the middle of the
  // bottom, to the top-right corner.
  draw(0);
  const auto moves = rec.OpsOfKind(Kind::kMoveTo);
  const auto lines = rec.OpsOfKind(Kind::kLineTo);
  ASSERT_EQ(moves.size(), 1u);
  ASSERT_EQ(lines.size(), 2u);
  // The box is 90 by 60 pixels at the origin: two thirds of 60 is 40, half of 90 is 45.
  EXPECT_EQ(moves[0].points[0], (Point{0, 40}));
  EXPECT_EQ(lines[0].points[0], (Point{45, 60}));
  EXPECT_EQ(lines[1].points[0], (Point{90, 0}));
  CPDAnnotCheckMark seven;
  seven.SetPDAnnotCheckMarkStru({7, Px(0), Px(0), Px(90), Px(60), 28, 0, 0, 0});
  // The hit test has to fall back to orientation 0 just as the drawing does: (45,60) is the lower
  // corner of the mark drawn for 0.
  EXPECT_TRUE(seven.HitTest(45, 60, 0));
}

// A view at another zoom: the marks are drawn at its scale and hit where
// they are drawn.
TEST_F(PDAnnotDrawTest, MarksFollowTheViewsZoom) {
  // The zoom factor is global. The destructor puts it back to 1 even when an ASSERT leaves the
  // test early, so that later tests do not run at zoom 2.
  struct Restore {
    ~Restore() { DvSetZoomFactor(1); }
  } restore;
  DvSetZoomFactor(2);
  CPDAnnotCheckMark mark;
  mark.SetPDAnnotCheckMarkStru({0, Px(0), Px(0), Px(90), Px(60), 28, 0, 0, 0});
  DrawOn(mark);
  const auto moves = rec.OpsOfKind(Kind::kMoveTo);
  const auto lines = rec.OpsOfKind(Kind::kLineTo);
  ASSERT_EQ(moves.size(), 1u);
  ASSERT_EQ(lines.size(), 2u);
  // The same mark as in the orientation test, with each coordinate doubled: (0,40) becomes (0,80)
  // and (45,60) becomes (90,120).
  EXPECT_EQ(moves[0].points[0], (Point{0, 80}));
  EXPECT_EQ(lines[0].points[0], (Point{90, 120}));
  EXPECT_EQ(lines[1].points[0], (Point{180, 0}));
  EXPECT_TRUE(mark.HitTest(90, 120, 0));
  // Pixels of the view back to page twips.
  const tagPOINT twips = pdannot::ConvertPixelToTwip(90, 120);
  // 90 view pixels at zoom 2 are 45 page pixels, or 675 twips; 120 become 60, or 900 twips.
  EXPECT_EQ(twips.x, Px(45));
  EXPECT_EQ(twips.y, Px(60));
}

TEST_F(PDAnnotDrawTest, HitTolerances) {
  // 28 twips are 2 pixels: a line hits within 10, a rectangle's side
  // within 20; a 10-pixel highlighter within 5, an 8-pixel one within 4.
  CPDAnnotLine line;
  // Records are in twips, hit points in view pixels. The line runs level at y = 100 and is probed
  // at x = 200, far from both ends, so only the vertical distance decides.
  line.SetPDAnnotLineStru({0, Px(100), Px(100), Px(300), Px(100), 28, 0, 0, 0});
  CPDAnnotRect rect;
  // The rectangle and the ellipse get the same record, yet the centre (200,200) hits only the
  // ellipse. The rectangle answers for its sides, which are 100 pixels away from there.
  rect.SetPDAnnotRectStru({1, Px(100), Px(100), Px(300), Px(300), 28, 0, 0, 0});
  CPDAnnotEllipse ellipse;
  ellipse.SetPDAnnotEllipseStru({1, Px(100), Px(100), Px(300), Px(300), 28, 0, 0, 0});
  PDPointArray pts;
  pts.Add({Px(100), Px(100)}, 0);
  pts.Add({Px(300), Px(100)}, 0);
  CPDAnnotFreeHand pen;
  // The last field is the number of points and matches the array handed over next.
  pen.SetPDAnnotFreeHandStru({0, 28, 0, 0, 0, 2});
  pen.SetPDAnnotFreeHandData(pts);
  CPDAnnotHilight wide, narrow;
  wide.SetPDAnnotHilightStru({0, Px(10), 0, 0, 0, 2});
  wide.SetPDAnnotHilightData(pts);
  narrow.SetPDAnnotHilightStru({0, Px(8), 0, 0, 0, 2});
  narrow.SetPDAnnotHilightData(pts);
  const struct {
    const char* name;
    CPDIDObject* obj;
    long x, y;
    bool hit;
  } cases[] = {
      {"line at 10", &line, 200, 110, true},   {"line at 11", &line, 200, 111, false},
      {"rect at 20", &rect, 200, 120, true},   {"rect at 21", &rect, 200, 121, false},
      {"rect inside", &rect, 200, 200, false}, {"ellipse inside", &ellipse, 200, 200, true},
      {"pen at 20", &pen, 200, 120, true},     {"pen at 21", &pen, 200, 121, false},
      {"10 px at 5", &wide, 200, 105, true},   {"8 px at 5", &narrow, 200, 105, false},
      {"8 px at 4", &narrow, 200, 104, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.obj->HitTest(c.x, c.y, 0), c.hit);
  }
  // A stroke of one point never hits.
  CPDAnnotFreeHand dot;
  PDPointArray one;
  one.Add({Px(200), Px(100)}, 0);
  dot.SetPDAnnotFreeHandStru({0, 28, 0, 0, 0, 1});
  dot.SetPDAnnotFreeHandData(one);
  // The probe lies exactly on the single point, so the miss comes from the point count and not
  // from distance.
  EXPECT_FALSE(dot.HitTest(200, 100, 0));
}

TEST_F(PDAnnotDrawTest, Bounds) {
  CPDAnnotLine line;
  // The y values are given as 200 then 50. Bounds sort them before widening: a line by five pen
  // widths (5 * 28 = 140), a rectangle and a pen stroke by one (28).
  line.SetPDAnnotLineStru({0, 100, 200, 1000, 50, 28, 0, 0, 0});
  CPDAnnotRect rect;
  rect.SetPDAnnotRectStru({0, 100, 200, 1000, 50, 28, 0, 0, 0});
  CPDAnnotFreeHand pen;
  PDPointArray pts;
  pts.Add({0, 0}, 0);
  pts.Add({100, 0}, 0);
  pts.Add({100, 100}, 0);
  pen.SetPDAnnotFreeHandStru({0, 28, 0, 0, 0, 3});
  pen.SetPDAnnotFreeHandData(pts);
  // A pen stroke at the far edges of the page space: its bound is held to
  // the 32-bit range instead of overflowing.
  CPDAnnotFreeHand edge;
  PDPointArray far;
  // Widening by 28 would push these corners past both ends of the 32-bit range. Wrapping round
  // would turn the box inside out, so the expected result is the limits themselves.
  far.Add({INT32_MIN, INT32_MIN}, 0);
  far.Add({INT32_MAX, INT32_MAX}, 0);
  edge.SetPDAnnotFreeHandStru({0, 28, 0, 0, 0, 2});
  edge.SetPDAnnotFreeHandData(far);
  // Neither this text nor the pointer is given a record or drawn, so their bounds are an empty box
  // at 0 plus a margin. One millimetre is 1440 / 25.4 = 56.69 twips, cut to 56; four are 226.77,
  // cut to 226.
  CPDAnnotText text;
  CPDPointer pointer;
  const struct {
    const char* name;
    CPDObject* obj;
    tagPDRect want;
  } cases[] = {
      {"line", &line, {100 - 140, 50 - 140, 1000 + 140, 200 + 140}},
      {"rect", &rect, {100 - 28, 50 - 28, 1000 + 28, 200 + 28}},
      {"pen", &pen, {-28, -28, 128, 128}},
      {"pen at the edges", &edge, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
      {"fresh text", &text, {-56, -56, 56, 56}},
      {"fresh pointer", &pointer, {-226, -226, 226, 226}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tagPDRect r{};
    c.obj->GetBound(r);
    EXPECT_EQ(r.left, c.want.left);
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.right, c.want.right);
    EXPECT_EQ(r.bottom, c.want.bottom);
  }
}

TEST_F(PDAnnotDrawTest, StrokesOfFewerThanTwoPointsDrawNothing) {
  CPDAnnotFreeHand pen;
  PDPointArray one;
  one.Add({Px(1), Px(1)}, 0);
  pen.SetPDAnnotFreeHandStru({0, 28, 0, 0, 0, 1});
  pen.SetPDAnnotFreeHandData(one);
  DrawOn(pen);
  // Nothing at all may be recorded, not even a change of pen or colour.
  EXPECT_TRUE(rec.ops().empty());
}

// A 20-pixel font whose every character is 1.2 em wide: four characters
// are 96 pixels (1440 twips), a line 20 pixels (300 twips) high.
class PDAnnotTextDrawTest : public PDAnnotDrawTest {
 protected:
  void SetUp() override {
    PDAnnotDrawTest::SetUp();
    platform::gfx::TextMeasurer::SetCurrent(&measurer);
  }
  // Advance, ascent and descent in em. At 20 pixels the ascent is 15 and the descent 5, which
  // together make the 20-pixel line.
  platform::gfx::FixedTextMeasurer measurer{1.2, 0.75, 0.25};
};

TEST_F(PDAnnotTextDrawTest, LinesOneLineHeightApartAndTheDrawnBox) {
  CPDAnnotText text;
  // The height gives a 20-pixel font (300 / 15) whether it is negative, as here, or positive, as
  // in the second text below.
  text.SetPDAnnotTextStru({.x = 1000, .y = 2000, .height = -300});
  text.SetPDAnnotTextFontName(Units(u"Segoe UI"), 8);
  // The count is one more than the seven units of the literal, and the extra unit does not show in
  // the drawn "EF". The carriage return splits the lines and is not drawn either.
  text.SetPDAnnotTextExtraData(Units(u"ABCD\rEF"), 8);
  DrawOn(text);
  const auto texts = rec.OpsOfKind(Kind::kDrawText);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "ABCD");
  EXPECT_EQ(texts[1].text, "EF");
  // The family asked for is replaced by another one when the text is drawn.
  EXPECT_EQ(texts[0].font.family, "Avenir");
  EXPECT_EQ(texts[0].font.size, 20);
  const Point first = texts[0].DeviceOrigin(), second = texts[1].DeviceOrigin();
  EXPECT_DOUBLE_EQ(first.x, 67);  // 1000 / 15 rounded
  EXPECT_DOUBLE_EQ(first.y, 133 + 15);  // anchor + ascent
  EXPECT_DOUBLE_EQ(second.y - first.y, 20);
  EXPECT_DOUBLE_EQ(second.x, first.x);

  CPDAnnotText one;
  one.SetPDAnnotTextStru({.x = 1000, .y = 2000, .height = 300});
  one.SetPDAnnotTextFontName(Units(u"Arial"), 5);
  one.SetPDAnnotTextExtraData(Units(u"ABCD"), 5);
  DrawOn(one);
  tagPDRect b{};
  // The bound is asked for after the draw, which is where the text gets measured. The drawn box is
  // (1000, 2000, 2440, 2300), four characters of 360 twips by one line of 300. A margin of 56.69
  // twips on each side, cut toward 0, gives 943, 1943, 2496 and 2356.
  one.GetBound(b);
  EXPECT_EQ(b.left, 943);
  EXPECT_EQ(b.top, 1943);
  EXPECT_EQ(b.right, 2496);
  EXPECT_EQ(b.bottom, 2356);
  EXPECT_TRUE(one.HitTest(1000 / 15, 2000 / 15, 0));
  // 2496 / 15 + 1 is 167 in whole numbers, or 2505 twips, just past the right side of the bound.
  EXPECT_FALSE(one.HitTest(2496 / 15 + 1, 2000 / 15, 0));
}

TEST_F(PDAnnotTextDrawTest, RotationsAndEmptyLines) {
  // Rotations are in tenths of a degree and turn the text about its anchor, which stays a corner
  // of the box. At 900 the 1440 twips of width run upward, so top is 2000 - 1440 = 560 and the
  // line height reaches right to 1300.
  const struct {
    int16_t rotation;
    tagPDRect box;  // drawn box of a one-line "ABCD" at (1000, 2000)
  } cases[] = {
      {0, {1000, 2000, 2440, 2300}},   {900, {1000, 560, 1300, 2000}},
      {1800, {-440, 1700, 1000, 2000}}, {2700, {700, 2000, 1000, 3440}},
      {450, {1000, 2000, 2440, 2300}},  // other rotations draw as 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotation);
    rec.Clear();
    CPDAnnotText text;
    text.SetPDAnnotTextStru({.x = 1000, .y = 2000, .height = 300, .rotation = c.rotation});
    text.SetPDAnnotTextExtraData(Units(u"ABCD"), 4);
    DrawOn(text);
    EXPECT_EQ(text.GetDrawnBox().left, c.box.left);
    EXPECT_EQ(text.GetDrawnBox().top, c.box.top);
    EXPECT_EQ(text.GetDrawnBox().right, c.box.right);
    EXPECT_EQ(text.GetDrawnBox().bottom, c.box.bottom);
  }
  // An empty line is not drawn but still moves the next line on.
  rec.Clear();
  CPDAnnotText gap;
  // Three lines, the middle one empty: B sits two line heights (40 pixels) below A, and the box is
  // three lines, 900 twips, high.
  gap.SetPDAnnotTextStru({.x = 0, .y = 0, .height = 300});
  gap.SetPDAnnotTextExtraData(Units(u"A\r\rB"), 4);
  DrawOn(gap);
  const auto texts = rec.OpsOfKind(Kind::kDrawText);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_DOUBLE_EQ(texts[1].DeviceOrigin().y - texts[0].DeviceOrigin().y, 40);
  EXPECT_EQ(gap.GetDrawnBox().bottom, 3 * 300);
}

// Label font size 12 at 0.5 em: 6 pixels a character.
class PDAnnotPointerDrawTest : public PDAnnotDrawTest {
 protected:
  // The measurer goes in after the base set-up and is taken out again by the base TearDown.
  void SetUp() override {
    PDAnnotDrawTest::SetUp();
    platform::gfx::TextMeasurer::SetCurrent(&measurer);
  }
  platform::gfx::FixedTextMeasurer measurer{0.5, 0.75, 0.25};
};

TEST_F(PDAnnotPointerDrawTest, UnlabelledArrowIs36By25WithItsTipAtThePosition) {
  CPDPointer pointer;
  // The last field is the shape id; 0 is the arrow. The position is the arrow's tip, not a corner
  // of its image.
  pointer.SetPDPointerStru({255, 0, 0, 0, Px(200), Px(100), 0});
  DrawOn(pointer);
  const auto images = rec.OpsOfKind(Kind::kDrawImage);
  ASSERT_EQ(images.size(), 1u);
  // The image ends at the tip's x and is centred on its y: half of 25, rounded down, is 12.
  EXPECT_EQ(images[0].rect, (platform::gfx::Rect(200 - 36, 100 - 12, 36, 25)));
  // The point lies within the arrow's image, but a pointer cannot be hit.
  EXPECT_FALSE(pointer.HitTest(190, 100, 0));
  // The image reaches 36 pixels, or 540 twips, left of the tip at 3000, and 12.5 pixels, or 187.5
  // twips, above and below 1500. That gives the box of the next comment, with halves rounded up.
  tagPDRect b{};
  pointer.GetBound(b);
  // The drawn box (2460, 1313, 3000, 1688) widened by 4 mm, cut toward 0.
  EXPECT_EQ(b.left, 2233);
  EXPECT_EQ(b.top, 1086);
  EXPECT_EQ(b.right, 3226);
  EXPECT_EQ(b.bottom, 1914);
  // The arrow's tip on the image is the middle of its right edge.
  ASSERT_NE(pointer.GetPointerImage(), nullptr);
  const platform::gfx::Image px = pointer.GetPointerImage()->ToImage();
  // Near the right edge the middle row is painted and the row close to the top is still clear, so
  // the arrow narrows toward the right.
  EXPECT_GT(px.PixelAt(34, 12).a, 0);
  EXPECT_EQ(px.PixelAt(34, 2).a, 0);
}

TEST_F(PDAnnotPointerDrawTest, LabelsAreCutAfterTwelveUnits) {
  // Twelve units are shown whole and take 72 pixels. Thirteen become twelve plus three dots, 15
  // characters or 90 pixels, so a cut label is wider than a full one. 40 pixels are added to
  // either width.
  const struct {
    std::u16string label;
    std::string shown;
    double width;
  } cases[] = {
      {u"ABCDEFGHIJKL", "ABCDEFGHIJKL", 12 * 6 + 40},
      {u"ABCDEFGHIJKLM", "ABCDEFGHIJKL...", 15 * 6 + 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    rec.Clear();
    CPDPointer pointer;
    pointer.SetPDPointerStru({255, 0, 0, 0, Px(200), Px(100), 0});
    // The pointer takes over the buffer from Units, so each case needs a new one and the test must
    // not free it.
    pointer.SetPDPointerTextData(Units(c.label), c.label.size());
    EXPECT_EQ(pointer.LabelText(), c.shown);
    DrawOn(pointer);
    const auto images = rec.OpsOfKind(Kind::kDrawImage);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].rect.size.width, c.width);
    EXPECT_EQ(images[0].rect.size.height, 27);  // a 12-pixel line is below 25
  }
}

TEST_F(PDAnnotPointerDrawTest, LabelColourByPaletteIndex) {
  using platform::gfx::Color;
  // The colour is looked up by exact palette entry and not by brightness: the nearly black (1,2,3)
  // is not listed and falls back to white.
  const struct {
    unsigned char r, g, b;
    Color want;
  } cases[] = {
      {255, 0, 0, Color::White()},      // red, index 0
      {255, 255, 0, Color::Black()},    // yellow, index 6
      {0, 255, 0, Color::Black()},      // green, index 1
      {192, 192, 192, Color::Black()},  // silver, index 13
      {1, 2, 3, Color::White()},        // not in the palette
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CPDPointer::LabelColor(c.r, c.g, c.b), c.want);
  }
  CPDPointer pointer;
  // The low byte of the packed colour is red and the third byte is blue, so 0xC0FFEE reads as
  // blue, green, red.
  pointer.SetPointerColor(0x00C0FFEE);
  EXPECT_EQ(pointer.GetRecord().red, 0xEE);
  EXPECT_EQ(pointer.GetRecord().green, 0xFF);
  EXPECT_EQ(pointer.GetRecord().blue, 0xC0);
}

TEST_F(PDAnnotPointerDrawTest, ShapeIdsAndTurnedPages) {
  CPDPointer other;
  // A shape id other than 0 in the low six bits, here 1, paints no image.
  other.SetPDPointerStru({255, 0, 0, 0, Px(200), Px(100), 1});
  DrawOn(other);
  EXPECT_EQ(Count(Kind::kDrawImage), 0u);
  CPDPointer high;  // the two high bits are ignored
  high.SetPDPointerStru({255, 0, 0, 0, Px(200), Px(100), 64});
  DrawOn(high);
  // The recorder is not cleared after the first pointer, which added nothing, so one image in
  // total is this one. 64 is 0x40; without the two high bits it is 0, the arrow.
  EXPECT_EQ(Count(Kind::kDrawImage), 1u);

  // The tip stays at (200,100) while the image turns round it. At 90 and 270 the sides swap to 25
  // by 36 and the tip is the middle of the top or bottom edge; at 180 it is the middle of the left
  // edge.
  const struct {
    int page;
    platform::gfx::Rect rect;
  } cases[] = {
      {90, platform::gfx::Rect(200 - 12, 100, 25, 36)},   // turned by 270
      {180, platform::gfx::Rect(200, 100 - 12, 36, 25)},
      {270, platform::gfx::Rect(200 - 12, 100 - 36, 25, 36)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    pdannot::SetCurrentPageRotationForTesting(c.page);
    rec.Clear();
    // A pointer keeps its images, so each rotation gets a new one and cannot show a picture turned
    // for the case before.
    CPDPointer pointer;
    pointer.SetPDPointerStru({255, 0, 0, 0, Px(200), Px(100), 0});
    DrawOn(pointer);
    const auto images = rec.OpsOfKind(Kind::kDrawImage);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].rect, c.rect);
    ASSERT_NE(pointer.GetTurnedImage(), nullptr);
  }
}

// The highlighter over dark page content, on a bitmap.
TEST(PDAnnotHighlighterPaint, MultiplyDarkensAndFlagOneCovers) {
  // Flag 0 multiplies the colours: yellow (255,255,0) over grey 64 leaves red and green at 64 and
  // takes blue to 0. Flag 1 puts the yellow itself on top.
  for (unsigned char flag : {0, 1}) {
    SCOPED_TRACE(int(flag));
    platform::gfx::BitmapContext bitmap(40, 40);
    bitmap.SetFillColor(platform::gfx::Color::FromRgba8(64, 64, 64));
    bitmap.FillRect(platform::gfx::Rect(0, 0, 40, 40));
    GraphicContext gc(&bitmap, PDFloatRect{0, 0, 40, 40}, 0);
    gc.SetCurrentGC();
    CPDAnnotHilight h;
    PDPointArray pts;
    pts.Add({0, Px(20)}, 0);
    pts.Add({Px(40), Px(20)}, 0);
    h.SetPDAnnotHilightStru({flag, Px(10), 255, 255, 0, 2});
    h.SetPDAnnotHilightData(pts);
    GraphicContext* target = &gc;
    h.Draw(&target, nullptr);
    const platform::gfx::Image image = bitmap.ToImage();
    // The stroke runs along y = 20 and is 10 pixels wide, so this pixel lies in its middle, away
    // from softened edges. The tolerance of 2 allows for rounding.
    const auto p = image.PixelAt(20, 20);
    if (flag == 0) {
      EXPECT_NEAR(p.r, 64, 2);
      EXPECT_NEAR(p.g, 64, 2);
      EXPECT_NEAR(p.b, 0, 2);
    } else {
      EXPECT_NEAR(p.r, 255, 2);
      EXPECT_NEAR(p.g, 255, 2);
      EXPECT_NEAR(p.b, 0, 2);
    }
  }
}

}  // namespace
