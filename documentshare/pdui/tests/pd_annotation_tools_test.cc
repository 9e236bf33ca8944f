// The annotation tools on the offscreen backend, with the engine stand-in
// keeping the records they hand over.
#include "documentshare/pdui/pd_annotation_tools.h"

#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "documentshare/pdui/pd_annotation_objects.h"
#include "documentshare/pdui/tests/pdui_fixture.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_records.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/key_event.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/mouse_event.h"

// Draws a rectangle annotation given in twips onto the context, as the
// engine would (its own translation unit: the engine's headers).
void PDTestDrawRectAnnotation(const tagPDAnnotShape& twips, platform::gfx::Context& context);

namespace pdui_test {
namespace {

using GPoint = platform::gfx::Point;

// Holds one call to the engine's annotation hook, copied by value so that it can be checked after
// the tool's own buffers are gone. Only the parts that belong to the tool id are filled; the rest
// keep their zero or empty start values.
struct Sent {
  MACPDToolType tool;
  tagPDAnnotShape shape{};
  tagPDAnnotStroke stroke{};
  std::vector<GPoint> points;
  tagPDAnnotText text{};
  std::string string, family;
  tagPDPointer pointer{};
};

// Feeds mouse messages to the annotation manager and collects what the tools hand to the engine.
// Tools that make an annotation end up in sent_, while the eraser, laser and zoom tools show up as
// notifications in the engine's call log, read through Notes().
class AnnotationToolsTest : public PduiTest {
 protected:
  void SetUp() override {
    PduiTest::SetUp();
    PDResetAnnotationToolsForTesting();
    StartLive(&sink_);
    Container()->SetHidden(false);
    // 10000 is the factor at which text keeps its plain size: the text test gets size 20 here and
    // 30 at 15000.
    engine_->answers["GetRealZoomFactor"] = 10000;
    // The three untyped pointers mean something different for each group of tool ids, so the id
    // has to be tested before a cast. A new tool with its own record needs its own branch here.
    engine_->on_annotation = [this](MACPDToolType tool, void* a, void* b, void* c) {
      Sent s;
      s.tool = tool;
      if (tool >= 4 && tool <= 10) s.shape = *static_cast<tagPDAnnotShape*>(a);
      if (tool == 11 || tool == 12) {
        s.stroke = *static_cast<tagPDAnnotStroke*>(a);
        const auto* p = static_cast<const GPoint*>(b);
        // The point array carries no length of its own; pointCount in the stroke record is its
        // only bound, so the record is copied first.
        s.points.assign(p, p + s.stroke.pointCount);
      }
      if (tool == 3) {
        s.text = *static_cast<tagPDAnnotText*>(a);
        s.string = *static_cast<std::string*>(b);
        s.family = *static_cast<std::string*>(c);
      }
      if (tool == 1) s.pointer = *static_cast<tagPDPointer*>(a);
      sent_.push_back(s);
    };
  }
  void TearDown() override {
    // The current tool is ended before the base fixture takes the UI down, since a tool works on
    // that UI's canvas.
    Manager().OnSetCurrentTool(-1);
    PDResetAnnotationToolsForTesting();
    PduiTest::TearDown();
  }

  CPDAnnotationManage& Manager() { return Ui()->GetPDAnnoManage(); }
  void Pick(MACPDToolType id) { Ui()->PDSetCurrentTool(id); }
  // OnMessage takes no modifier keys, so they are set beforehand. Every press sets them again,
  // with 0 as the default, so Shift from one gesture does not carry over into the next; the drags
  // that follow use the flags of their press. The message codes are 0 for press, 2 for drag and 1
  // for release.
  void Down(long x, long y, unsigned flags = 0) {
    Manager().SetModifierFlags(flags);
    Manager().OnMessage(0, x, y, 0);
  }
  void Drag(long x, long y) { Manager().OnMessage(2, x, y, 0); }
  void Up(long x, long y) { Manager().OnMessage(1, x, y, 0); }
  std::vector<std::string> Notes() { return engine_->CallsNamed("OnAnnoControlNotify"); }
  // Pixels of the overlay that are not transparent.
  int OverlayInk() {
    auto* tool = dynamic_cast<CPD2PointDrawingTool*>(Manager().CurrentTool());
    // The -1 keeps "no overlay to look at" apart from "overlay is clear", so a test that expects 0
    // also proves that the bitmap exists.
    if (!tool || !tool->FeedbackWindow() || !tool->FeedbackWindow()->Bitmap()) return -1;
    const platform::gfx::Image image = tool->FeedbackWindow()->Bitmap()->ToImage();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) ink += image.PixelAt(x, y).a != 0;
    return ink;
  }

  SinkFake sink_;
  std::vector<Sent> sent_;
};

TEST_F(AnnotationToolsTest, EachIdMakesItsToolWithItsCursor) {
  struct Row {
    MACPDToolType id;
    const std::type_info& type;
    const char* cursor;
    GPoint hot;
  } rows[] = {
      {1, typeid(CPDPointerTool), "drawcursor_pointer.png", {15, 7}},
      {2, typeid(CPDLaserPointerTool), "drawcursor_laser.png", {7, 15}},
      {3, typeid(CPDTextTool), "drawcursor_text.png", {7, 13}},
      {4, typeid(CPDLineTool), "drawcursor_line.png", {3, 3}},
      {5, typeid(CPDArrowLineTool), "drawcursor_arrowline.png", {3, 3}},
      {6, typeid(CPDDoubleArrowLineTool), "drawcursor_doublearrow.png", {3, 3}},
      {7, typeid(CPDRectangleTool), "drawcursor_rect.png", {3, 4}},
      {8, typeid(CPDEllipseTool), "drawcursor_oval.png", {4, 4}},
      {9, typeid(CPDCheckMarkTool), "drawcursor_checkmark.png", {5, 12}},
      {10, typeid(CPDXMarkTool), "drawcursor_xmark.png", {8, 7}},
      {11, typeid(CPDHilightTool), "drawcursor_hilite.png", {0, 15}},
      {12, typeid(CPDPenTool), "drawcursor_pen.png", {0, 15}},
      {14, typeid(CPDEraserTool), "drawcursor_rubber.png", {7, 15}},
      {15, typeid(CPDZoomInTool), "drawcursor_zoom_in.png", {3, 4}},
      {16, typeid(CPDZoomOutTool), "drawcursor_zoom_out.png", {3, 4}},
  };
  CPdCanvasView* canvas = Ui()->GetWbCanvas();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    Pick(r.id);
    ASSERT_NE(Manager().CurrentTool(), nullptr);
    const CPDAnnotationTool& tool = *Manager().CurrentTool();
    // typeid on a reference gives the object's real class. The match is exact, where a
    // dynamic_cast would also accept a derived tool.
    EXPECT_EQ(typeid(tool), r.type);
    EXPECT_EQ(Manager().GetCurrentToolID(), r.id);
    ASSERT_TRUE(canvas->cursorImage().has_value());
    EXPECT_EQ(*canvas->cursorImage(), r.cursor);
    EXPECT_EQ(canvas->cursorHotSpot(), r.hot);
    EXPECT_EQ(Manager().AcceptsMouseMovedEvents(), r.id == 2);
    EXPECT_EQ(tool.GetToolKind(), r.id == 2 || r.id == 14 ? 3 : 2);
  }
  // 0 and 13 end the tool, make none, keep the cursor and stop mouse moves.
  for (MACPDToolType id : {0, 13}) {
    // Starting from the laser tool makes the change visible: it is the one tool that takes mouse
    // moves, and its cursor must still be there after the tool is gone.
    Pick(2);
    Pick(id);
    EXPECT_EQ(Manager().CurrentTool(), nullptr) << id;
    EXPECT_EQ(Manager().GetCurrentToolID(), id);
    EXPECT_EQ(*canvas->cursorImage(), "drawcursor_laser.png");
    EXPECT_FALSE(Manager().AcceptsMouseMovedEvents());
  }
  Pick(-1);
  EXPECT_FALSE(canvas->cursorImage().has_value());
  // The newer design line has no zoom tools, though the id stays current.
  Bundle()->SetRovantaForTesting(true);
  // The rectangle tool comes first so that its cursor can be seen to stay when id 15 makes no
  // tool.
  Pick(7);
  Pick(15);
  EXPECT_EQ(Manager().CurrentTool(), nullptr);
  EXPECT_EQ(Manager().GetCurrentToolID(), 15);
  EXPECT_EQ(*canvas->cursorImage(), "drawcursor_rect.png");
}

TEST_F(AnnotationToolsTest, ResetTwiceThenRestoreBringsBackTheFirstTool) {
  Pick(12);
  Manager().ResetCurrentTool();
  EXPECT_EQ(Manager().GetCurrentToolID(), -1);
  EXPECT_EQ(Manager().CurrentTool(), nullptr);
  // The first reset saved tool 12 and left -1 as the current id. The second must not overwrite the
  // saved 12 with that -1, or the restore would bring back nothing.
  Manager().ResetCurrentTool();
  Manager().RestoreCurrentTool();
  EXPECT_EQ(Manager().GetCurrentToolID(), 12);
  EXPECT_NE(dynamic_cast<CPDPenTool*>(Manager().CurrentTool()), nullptr);
  Pick(7);
  Manager().RestoreCurrentTool();  // nothing saved any more
  EXPECT_EQ(Manager().GetCurrentToolID(), 7);
}

TEST_F(AnnotationToolsTest, ColourReachesADrawingToolsPenButOnlyTheIndexOfAControlTool) {
  Pick(4);
  Manager().OnSetAnnotationColor(2);
  auto* line = dynamic_cast<CPDAnnotationDrawTool*>(Manager().CurrentTool());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->PenColor().blue, 255);
  Pick(2);
  // The laser has no pen to colour, so the manager just keeps index 15. The pen tool picked next
  // reads it when it is made, which gives red 28 and green 109.
  Manager().OnSetAnnotationColor(15);
  EXPECT_EQ(Manager().GetColorIndex(), 15);
  Pick(12);
  auto* pen = dynamic_cast<CPDAnnotationDrawTool*>(Manager().CurrentTool());
  EXPECT_EQ(pen->PenColor().red, 28);  // picked up when made
  // Past the palette the colour stays.
  Manager().OnSetAnnotationColor(16);
  // The highest index in use is 15. Index 16 is refused as a whole: neither the stored index nor
  // the live pen changes.
  EXPECT_EQ(Manager().GetColorIndex(), 15);
  EXPECT_EQ(pen->PenColor().green, 109);
}

TEST_F(AnnotationToolsTest, TwoPointToolsSendTheirRecordOnRelease) {
  Manager().OnSetAnnotationColor(6);  // yellow
  Pick(7);
  Down(50, 60);
  Up(50, 60);
  EXPECT_TRUE(sent_.empty());  // a click draws no rectangle
  // The drag runs up and to the left on purpose. The record must hold the sorted corners, so (200,
  // 150) to (120, 100) is sent as 120, 100, 200, 150.
  Down(200, 150);
  Drag(120, 100);
  // The shape is previewed on the overlay during the drag and wiped on release, when the engine
  // takes over the drawing.
  EXPECT_GT(OverlayInk(), 0);
  Up(999, 999);  // the release point is not used
  EXPECT_EQ(OverlayInk(), 0);
  ASSERT_EQ(sent_.size(), 1u);
  const tagPDAnnotShape& r = sent_[0].shape;
  EXPECT_EQ(sent_[0].tool, 7);
  EXPECT_EQ(r.kind, 1);
  EXPECT_EQ((std::vector<int>{r.x1, r.y1, r.x2, r.y2}), (std::vector<int>{120, 100, 200, 150}));
  EXPECT_EQ(r.penWidth, 28);
  EXPECT_EQ((std::vector<int>{r.red, r.green, r.blue}), (std::vector<int>{255, 255, 0}));

  // A check mark is sent even for a click.
  Pick(9);
  Down(30, 40);
  Up(30, 40);
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[1].tool, 9);
  EXPECT_EQ((std::vector<int>{sent_[1].shape.x1, sent_[1].shape.y1, sent_[1].shape.x2, sent_[1].shape.y2}),
            (std::vector<int>{30, 40, 30, 40}));

  // Lines keep their direction; the kind byte tells the heads.
  for (auto [id, kind] : {std::pair{4, 0}, {5, 1}, {6, 2}}) {
    Pick(id);
    Down(100, 100);
    Drag(60, 80);
    Up(60, 80);
    EXPECT_EQ(sent_.back().tool, id);
    EXPECT_EQ(sent_.back().shape.kind, kind);
    EXPECT_EQ(sent_.back().shape.x1, 100);
    EXPECT_EQ(sent_.back().shape.x2, 60);
  }
}

TEST_F(AnnotationToolsTest, ShiftConstrainsRectanglesAndLines) {
  constexpr unsigned kShift = 0x20000;
  // For rectangles and ellipses the horizontal extent sets the side and the vertical movement only
  // its direction: (40, -10) becomes (40, -40). For lines the ratio of vertical to horizontal
  // decides: below 0.5 is horizontal, from 0.5 to below 2 is diagonal, and 2 or more is vertical.
  struct Case {
    MACPDToolType id;
    long dx, dy;
    long ex, ey;  // the end, relative to the start
  } cases[] = {
      {7, 40, -10, 40, -40},  // a square that follows the horizontal extent
      {8, -30, -5, -30, -30},
      {4, 20, 9, 20, 0},     // flatter than 1 : 2 is horizontal
      {4, 20, 10, 20, 20},   // exactly 0.5 is diagonal
      {5, 10, -20, 0, -20},  // exactly 2 is vertical
      {6, 0, 15, 0, 15},     // no horizontal movement: vertical
      {9, 40, -10, 40, -10}, // no constraint
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " " << c.dx << "," << c.dy);
    Pick(c.id);
    // Starting at 300 keeps the negative offsets on positive coordinates. There is no release, so
    // the end point is read from the live tool before the next pick replaces it.
    Down(300, 300, kShift);
    Drag(300 + c.dx, 300 + c.dy);
    auto* tool = dynamic_cast<CPD2PointDrawingTool*>(Manager().CurrentTool());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->EndPoint(), (GPoint{double(300 + c.ex), double(300 + c.ey)}));
  }
}

TEST_F(AnnotationToolsTest, ADragBackOntoTheStartKeepsThePreviousEnd) {
  Pick(7);
  Down(100, 100);
  Drag(150, 130);
  // A drag position equal to the start is ignored, so the shape does not collapse to nothing. The
  // release does not set the end either, which leaves (150, 130) from the first drag.
  Drag(100, 100);
  Up(100, 100);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].shape.x2, 150);
  EXPECT_EQ(sent_[0].shape.y2, 130);
}

TEST_F(AnnotationToolsTest, ArrowHeadsAndTheCheckMarkTick) {
  GPoint head[3];
  ASSERT_TRUE(CPDArrowLineTool::CalcArrowPoints({0, 0}, {10, 0}, head, 8, 2));
  // A 10-pixel line: the head is 5 long, its base at x = 5; wings 2.5 to
  // either side, the tip just past the end.
  EXPECT_EQ(head[0], (GPoint{4.5, 2.5}));
  // The tip is the base plus 1.1 times the head length plus 0.5: 5 + 5.5 + 0.5 = 11. The 100-pixel
  // line below follows the same rule from its base at 92.
  EXPECT_EQ(head[1], (GPoint{11, 0.5}));
  EXPECT_EQ(head[2], (GPoint{5.5, -2.5}));
  ASSERT_TRUE(CPDArrowLineTool::CalcArrowPoints({0, 0}, {100, 0}, head, 8, 2));
  EXPECT_EQ(head[1], (GPoint{92 + 8 * 1.1 + 0.5, 0.5}));  // a long line keeps the full length
  // Two equal points give no direction for a head, so the function reports false and the caller
  // must not use the array.
  EXPECT_FALSE(CPDArrowLineTool::CalcArrowPoints({3, 3}, {3, 3}, head, 8, 2));
  GPoint tick[3];
  // In a box 30 wide and 60 high the tick starts at the left edge two thirds down (40), goes to
  // the middle of the bottom edge (15, 60) and ends at the top right corner.
  CPDCheckMarkTool::CalcCheckMarkPoints({0, 0}, {30, 60}, tick);
  EXPECT_EQ(tick[0], (GPoint{0, 40}));
  EXPECT_EQ(tick[1], (GPoint{15, 60}));
  EXPECT_EQ(tick[2], (GPoint{30, 0}));
  // The results 8 and 2 are the same head sizes that are passed to CalcArrowPoints above.
  EXPECT_EQ(CGConvertTwipToPixel(226, 56), (GPoint{8, 2}));
}

TEST_F(AnnotationToolsTest, PenKeepsAtMost5000PointsAndHighlighterCarriesTheMode) {
  Pick(12);
  Down(0, 0);
  // The press and 6000 drags offer 6001 points, and each differs from the one before, so none is
  // dropped as a repeat. Only the limit can bring the count down to 5000.
  for (int i = 1; i <= 6000; ++i) Drag(i % 600, i / 600 + 1);
  Up(0, 0);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].tool, 12);
  EXPECT_EQ(sent_[0].stroke.pointCount, 5000u);
  EXPECT_EQ(sent_[0].stroke.penWidth, 28);
  EXPECT_EQ(sent_[0].stroke.flag, 0);
  EXPECT_EQ(sent_[0].points.size(), 5000u);
  // Index 0 is the press, so index 4999 is drag number 4999, at (199, 9). This shows that the
  // first points are kept and the later ones dropped.
  EXPECT_EQ(sent_[0].points[4999], (GPoint{4999 % 600, 4999 / 600 + 1}));

  // The mode is carried in the stroke's flag. The pen stroke above was sent before this call and
  // has flag 0.
  Manager().OnSetAnnotOn(1);
  Pick(11);
  Down(10, 10);
  Drag(20, 10);
  Drag(20, 10);  // the same position is dropped
  Up(20, 10);
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[1].tool, 11);
  EXPECT_EQ(sent_[1].stroke.flag, 1);
  EXPECT_EQ(sent_[1].stroke.penWidth, 283);
  EXPECT_EQ(sent_[1].stroke.pointCount, 2u);

  // One point is no stroke.
  Down(5, 5);
  Up(5, 5);
  EXPECT_EQ(sent_.size(), 2u);
}

TEST_F(AnnotationToolsTest, EraserLaserZoomAndPanNotify) {
  Pick(14);
  // The log is cleared after the pick, so that only the calls made by the gesture itself are
  // compared.
  engine_->calls.clear();
  Down(33, 44);
  EXPECT_EQ(Notes(), std::vector<std::string>{"OnAnnoControlNotify 14 33 44 0 0 0"});

  Pick(2);
  engine_->calls.clear();
  Down(50, 50);
  Ui()->OnWbViewMouseMoved(50, 50);
  // The press and the move at the same place give a single note between them. Its y is 8 less than
  // the mouse position: 50 becomes 42.
  EXPECT_EQ(Notes(), std::vector<std::string>{"OnAnnoControlNotify 2 50 42 0 0 0"});
  Pick(7);
  engine_->calls.clear();
  Ui()->OnWbViewMouseMoved(60, 60);  // no longer asked for
  EXPECT_TRUE(Notes().empty());

  Pick(15);
  engine_->calls.clear();
  Down(80, 90);
  Up(80, 90);
  // The note holds the press point and then the release point. A plain click therefore repeats one
  // point, while the drag with tool 16 gives two corners.
  EXPECT_EQ(Notes(), std::vector<std::string>{"OnAnnoControlNotify 15 80 90 80 90 0"});
  Pick(16);
  engine_->calls.clear();
  Down(10, 20);
  Drag(110, 220);
  Up(110, 220);
  EXPECT_EQ(Notes(), std::vector<std::string>{"OnAnnoControlNotify 16 10 20 110 220 0"});
  // A step zoom: a fresh tool commits at once with two zero points.
  Pick(15);
  engine_->calls.clear();
  Manager().OnCreateObjectSelf();
  EXPECT_EQ(Notes(), std::vector<std::string>{"OnAnnoControlNotify 15 0 0 0 0 0"});

  // The new scroll position is the old one plus the press point minus the current point: 100 - 130
  // = -30 across and 100 - 90 = 10 down, so the page follows the hand.
  const Point to = PDPanScrollPoint(Point{0, 0}, GPoint{100, 100}, 130, 90);
  EXPECT_EQ(to.h, -30);
  EXPECT_EQ(to.v, 10);
}

TEST_F(AnnotationToolsTest, PointerToolLeavesAMarkAtTheClick) {
  Pick(1);
  // The mark is sent on the press; no release is needed.
  Down(70, 80);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].tool, 1);
  EXPECT_EQ(sent_[0].pointer.x, 70);
  EXPECT_EQ(sent_[0].pointer.y, 80);
}

TEST_F(AnnotationToolsTest, TextEntryOpensAtTheClickAndCommitsOnTheNextClick) {
  Pick(3);
  Down(100, 200);
  auto* tool = dynamic_cast<CPDTextTool*>(Manager().CurrentTool());
  ASSERT_NE(tool, nullptr);
  CPDTextToolView* entry = tool->TextView();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->superview(), Ui()->GetWbCanvas());
  // The entry is moved up by half the font size so that the text is centred on the click: 200 - 10
  // = 190. At size 30 the second click at 400 gives 385 in the same way.
  EXPECT_EQ(entry->frame().origin, (GPoint{100, 190}));
  EXPECT_EQ(entry->Font().size, 20);
  EXPECT_TRUE(entry->IsFirstResponder());
  // The key goes through the window, not straight to the entry, so it arrives only because the
  // entry has the focus.
  window_->DispatchKeyEvent(platform::ui::KeyEvent::Character("Hi"));
  EXPECT_EQ(entry->String(), "Hi");
  EXPECT_TRUE(sent_.empty());

  engine_->answers["GetRealZoomFactor"] = 15000;
  // One click does two jobs in order: it commits "Hi" with the old position and then opens an
  // empty entry at the new one.
  Down(300, 400);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].tool, 3);
  EXPECT_EQ(sent_[0].string, "Hi");
  EXPECT_EQ(sent_[0].family, "Times New Roman");
  // The text starts 4 to the right of the entry's edge: 100 + 4 = 104. The next position, 304 for
  // a click at 300, has the same offset.
  EXPECT_EQ(sent_[0].text.x, 104);
  EXPECT_EQ(sent_[0].text.y, 190);
  EXPECT_LT(sent_[0].text.descent, 0);
  // The descent is negative, so subtracting it adds its size to the line height.
  EXPECT_EQ(sent_[0].text.height, sent_[0].text.ascent + sent_[0].text.leading - sent_[0].text.descent);
  EXPECT_EQ(sent_[0].text.weight, 0);
  EXPECT_EQ(sent_[0].text.style, 0);
  // The new entry is empty, at the new place, in the zoomed size.
  EXPECT_EQ(tool->TextView()->String(), "");
  EXPECT_EQ(tool->TextView()->Font().size, 30);
  EXPECT_EQ(tool->TextPosition(), (GPoint{304, 385}));

  engine_->answers["GetRealZoomFactor"] = 3333;
  Down(10, 10);
  // The size is cut off, not rounded: 20 * 0.3333 is about 6.67 and becomes 6.
  EXPECT_EQ(tool->TextView()->Font().size, 6);
  EXPECT_EQ(sent_.size(), 1u);  // the empty entry committed nothing
}

TEST_F(AnnotationToolsTest, LosingTheFocusCommitsAndOpensNoEntry) {
  Pick(3);
  Down(100, 200);
  auto* tool = dynamic_cast<CPDTextTool*>(Manager().CurrentTool());
  window_->DispatchKeyEvent(platform::ui::KeyEvent::Character("note"));
  // Taking the focus away commits the text just as a click would, but there is no new click
  // position. The entry stays where it was, emptied and without focus.
  window_->MakeFirstResponder(Ui()->GetWbCanvas());
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].string, "note");
  EXPECT_EQ(tool->TextView()->String(), "");
  EXPECT_EQ(tool->TextPosition(), (GPoint{104, 190}));  // not moved to (0, 0)
  EXPECT_FALSE(tool->TextView()->IsFirstResponder());
}

TEST_F(AnnotationToolsTest, FontNamesGiveWeightAndStyle) {
  struct Case {
    const char* family;
    bool bold, italic;
    // Weight is 700 for bold and 0 otherwise. Style becomes 1 for an italic font, or when the
    // family name contains "oblique" in any mix of upper and lower case, even if the italic flag
    // is off.
    int weight, style;
  } cases[] = {
      {"Liberation Serif", false, false, 0, 0},
      {"DejaVu Sans oBlIqUe", false, false, 0, 1},
      {"Liberation Serif", true, true, 700, 1},
      {"Liberation Sans", true, false, 700, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    platform::gfx::Font font;
    font.family = c.family;
    font.size = 20;
    font.bold = c.bold;
    font.italic = c.italic;
    // The entry left by the previous case is removed before the font changes, so each case types
    // into a new entry with its own font.
    Ui()->ResetTextTool();
    Manager().OnChangedFont(&font);
    Pick(3);
    Down(50, 60);
    window_->DispatchKeyEvent(platform::ui::KeyEvent::Character("x"));
    // Records sent up to now are thrown away, so the one counted below comes from the commit that
    // the next click causes.
    sent_.clear();
    Down(0, 0);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].text.weight, c.weight);
    EXPECT_EQ(sent_[0].text.style, c.style);
    EXPECT_EQ(sent_[0].family, c.family);
  }
}

TEST_F(AnnotationToolsTest, ResettingTheTextToolCommitsAndRemovesTheEntry) {
  Pick(3);
  Down(40, 50);
  window_->DispatchKeyEvent(platform::ui::KeyEvent::Character("ok"));
  // The reset commits the text and removes its entry from the canvas, but the text tool stays
  // current, so the next press can open a new entry.
  Ui()->ResetTextTool();
  ASSERT_EQ(sent_.size(), 1u);
  auto* tool = dynamic_cast<CPDTextTool*>(Manager().CurrentTool());
  EXPECT_EQ(tool->TextView(), nullptr);
  for (platform::ui::View* sub : Ui()->GetWbCanvas()->subviews())
    EXPECT_EQ(dynamic_cast<CPDTextToolView*>(sub), nullptr);
  // Picking another tool drops uncommitted text.
  Down(40, 50);
  window_->DispatchKeyEvent(platform::ui::KeyEvent::Character("lost"));
  // Changing the tool directly on the manager skips the commit, so the count stays at 1 and "lost"
  // does not reach the engine.
  Manager().OnSetCurrentTool(7);
  EXPECT_EQ(sent_.size(), 1u);
}

TEST(AnnotationObjectsTest, TypeCodesAndNoHits) {
  const GPoint pts[2] = {{1, 1}, {5, 5}};
  const RGBColor c{65535, 0, 0};
  CHighLightObject hilite(pts, 2, c);
  CPolylineObject poly(pts, 2, c);
  CPenObject pen(pts, 2, c);
  CLineObject line({1, 1}, {9, 9}, c, 28);
  EXPECT_EQ(hilite.GetObjectType(), 2);
  EXPECT_EQ(poly.GetObjectType(), 2);
  EXPECT_EQ(pen.GetObjectType(), 1);
  EXPECT_EQ(line.GetObjectType(), 3);
  EXPECT_EQ(CEllipseObject({0, 0}, {1, 1}, c).GetObjectType(), 4);
  EXPECT_EQ(CRectObject({0, 0}, {1, 1}, c).GetObjectType(), 5);
  EXPECT_EQ(CArrowLineObject({0, 0}, {1, 1}, c, 1).GetObjectType(), 6);
  EXPECT_EQ(CDoubleArrowLineObject({0, 0}, {1, 1}, c, 1).GetObjectType(), 7);
  EXPECT_EQ(CCheckMarkObject({0, 0}, {1, 1}, c).GetObjectType(), 8);
  EXPECT_EQ(CPointerObject(0, 0, c, nullptr, 0).GetObjectType(), 9);
  EXPECT_EQ(CXMarkObject({0, 0}, {1, 1}, c).GetObjectType(), 10);
  // Even the line's own start point is not a hit.
  EXPECT_FALSE(line.HitTest(1, 1));
  Rect bound{1, 2, 3, 4};
  line.GetBound(&bound);
  // The rectangle goes in filled with 1 to 4; finding 3 still in bottom shows that GetBound left
  // the value alone.
  EXPECT_EQ(bound.bottom, 3);

  platform::gfx::RecordingContext rec;
  CPenObject one(pts, 1, c);
  // A single point has no segment to stroke, so nothing reaches the context. Two points become one
  // stroked path.
  one.Draw(&rec, 1);
  EXPECT_TRUE(rec.ops().empty());
  hilite.Draw(&rec, 1);
  EXPECT_EQ(rec.OpsOfKind(platform::gfx::RecordingContext::OpKind::kStrokePath).size(), 1u);
}

// A dragged rectangle reaches the engine, which makes the annotation and
// paints it on the page view.
TEST_F(AnnotationToolsTest, ADraggedRectangleIsDrawnOnThePageView) {
  std::vector<tagPDAnnotShape> made;
  // This hook replaces the fixture's recorder, so sent_ stays empty in this test. It converts each
  // rectangle and keeps it for the paint hook below.
  engine_->on_annotation = [&](MACPDToolType tool, void* a, void*, void*) {
    if (tool != 7) return;
    tagPDAnnotShape twips = *static_cast<tagPDAnnotShape*>(a);
    // One pixel is taken as 15 twips, so x 300 becomes 4500. The fields are 16 bits wide, which
    // limits this conversion to coordinates up to 2184 (32760).
    for (int16_t* v : {&twips.x1, &twips.y1, &twips.x2, &twips.y2}) *v = static_cast<int16_t>(*v * 15);
    made.push_back(twips);
  };
  engine_->paint = [&](platform::gfx::Context& ctx, Rect) {
    for (const tagPDAnnotShape& a : made) PDTestDrawRectAnnotation(a, ctx);
  };
  Manager().OnSetAnnotationColor(2);  // blue
  Pick(7);
  CPdCanvasView* canvas = Ui()->GetWbCanvas();
  // Mouse events carry window positions, while the checks below think in canvas positions, so the
  // corners are converted before they are dispatched.
  const GPoint a = canvas->ConvertToWindow({100, 80}), b = canvas->ConvertToWindow({300, 200});
  platform::ui::MouseEvent e;
  e.type = platform::ui::MouseEvent::Type::kDown;
  e.location = a;
  window_->DispatchMouseEvent(e);
  e.type = platform::ui::MouseEvent::Type::kDragged;
  e.location = b;
  window_->DispatchMouseEvent(e);
  e.type = platform::ui::MouseEvent::Type::kUp;
  // The release reuses the location of the drag. It is what sends the record, so made must hold
  // exactly one entry afterwards.
  window_->DispatchMouseEvent(e);
  ASSERT_EQ(made.size(), 1u);
  const platform::gfx::Image shot = window_->Snapshot();
  const auto blue = [&](GPoint p) {
    const GPoint w = canvas->ConvertToWindow(p);
    const auto px = shot.PixelAt(static_cast<int>(w.x), static_cast<int>(w.y));
    // The limits leave room for soft edges where the line colour mixes with the background, yet
    // still reject a white or grey pixel, whose red and green are as high as its blue.
    return px.b > 200 && px.r < 80 && px.g < 80;
  };
  EXPECT_TRUE(blue({200, 80}));   // top edge
  EXPECT_TRUE(blue({100, 140}));  // left edge
  EXPECT_TRUE(blue({300, 140}));  // right edge
  EXPECT_TRUE(blue({200, 200}));  // bottom edge
  // An unpainted centre tells an outline from a filled rectangle, and the point at x 60 shows that
  // nothing spills past the left edge.
  EXPECT_FALSE(blue({200, 140})); // inside
  EXPECT_FALSE(blue({60, 140}));  // outside
}

}  // namespace
}  // namespace pdui_test
