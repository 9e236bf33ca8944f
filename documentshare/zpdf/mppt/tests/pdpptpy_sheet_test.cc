// The shape sheet: every painter member at one frame on a bitmap, one PNG
// per member beside the test's other temporary files, with coarse pixel
// checks (inside painted, outside clear).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "documentshare/zpdf/mppt/pdpptfl.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"

namespace pdpptwin {
namespace {

using platform::gfx::BitmapContext;

// The bitmap leaves 30 pixels free on each side of the frame, which gives room for the outside
// probes, the leader of the callouts and the copy of the shadow test.
constexpr int kSide = 160;
// The frame every member is drawn in.
constexpr int kL = 30, kT = 30, kR = 130, kB = 130;
// The same frame is given in two ways: as corner and size, here (30, 30) and 100 by 100, and as
// four sides in kRect. Many members take both, so the two must agree.
constexpr tagPOINT kOrigin{kL, kT};
constexpr tagSIZE kSize{kR - kL, kB - kT};
constexpr tagPOINT kCentre{(kL + kR) / 2, (kT + kB) / 2};

// One set of formats for one member. The sheet builds a new one each time, so a painter that
// writes to a format cannot change the next picture.
struct Formats {
  tagPDPptFillFormat fill;
  tagPDPptLineFormat line;
  tagPDPptLineFormatEx lineEx;
  tagPDPptShadowFormat shadow;
  Formats() {
    // Overwrites the whole object, so it has to come before the assignments, and the members must
    // stay plain structs with nothing of their own to lose.
    std::memset(this, 0, sizeof *this);
    fill.kind = 1;
    fill.color.color = 0x0000FF;  // red
    line.dashStyle = 1;
    line.lineStyle = 1;
    line.color = 0x000000;
    line.pattern = kPptNone;
    // A line of width 2 centred on the frame's edge covers one pixel to each side: at x 30 it
    // covers 29 to 31, and a probe at 32 already sees the fill.
    line.width = 2;
    line.startArrowStyle = line.endArrowStyle = kPptNone;
    // A copy, so it must follow the last change to line. A field set on line after this would not
    // reach the members that take lineEx.
    lineEx.line = line;
    shadow.type = kPptNone;
  }
};

// A bitmap pixel counted from the top left corner, as the frame is.
struct Probe {
  int x, y;
};
// kRed wants the plain fill colour and kDark a line close by. kClear wants no paint at all, and
// kPainted full cover in any colour, for faces whose shade is not pinned down.
enum class Expect { kRed, kDark, kClear, kPainted };

// One row of the sheet. The draw function hides the differing signatures and hands back the
// painter's answer. The name also becomes the PNG's file name, so it must be unique or a later
// picture replaces an earlier one.
struct Member {
  const char* name;
  std::function<int(GraphicContext*, Formats&)> draw;
  std::vector<std::pair<Probe, Expect>> probes;
};

// The corners run down the left side, along the bottom and up the right, without the first one
// repeated. The array is shared by several rows and is not const, so the rows rely on the painters
// leaving the points as they are.
tagPOINT gSquare[4] = {{kL, kT}, {kL, kB}, {kR, kB}, {kR, kT}};
// The top and right sides only. The line that would close them, from (130, 130) back to (30, 30),
// runs through the middle, so the clear probe at (80, 80) catches a closed path as well as a
// filled one.
tagPOINT gOpen[3] = {{kL, kT}, {kR, kT}, {kR, kB}};
// Read two at a time, these are the top and the bottom side. Joined into one line they would also
// give the diagonal from (130, 30) to (30, 130), which crosses the clear probe at (80, 80).
tagPOINT gPairs[4] = {{kL, kT}, {kR, kT}, {kL, kB}, {kR, kB}};
// The order is top, left, bottom, right. On this square frame top equals left and bottom equals
// right, so a mix-up of the two would not show in the pictures.
const Rect kRect{kT, kL, kB, kR};
// One entry for each corner of gSquare. With these the freeform rows must paint the same square as
// the polygon rows, and they share its probes.
const int32_t kVertices[4] = {0, 0, 0, 0};
// One stroked and filled sub-path of the newer layout around the frame.
tagPOINT gSubPath[9] = {{}, {}, {}, {}, {kL, kT}, {kL, kB}, {kR, kB}, {kR, kT}, {}};
// One entry for each slot of gSubPath, so the two arrays must keep the same length, and the 9
// passed with them must follow. The corners sit in slots 4 to 7.
const int32_t kSubPathTypes[9] = {7, 1, 0, 1, 2, 0, 0, 6, 8};


// The probe at (30, 80) lies on the outline and the one at (80, 80) well inside, so both the
// stroke and the fill are needed to pass.
const std::vector<std::pair<Probe, Expect>> kFilledFrame = {
    {{80, 80}, Expect::kRed}, {{kL, 80}, Expect::kDark}, {{10, 10}, Expect::kClear}, {{150, 150}, Expect::kClear}};
const std::vector<std::pair<Probe, Expect>> kOpenFrame = {
    {{80, kT}, Expect::kDark}, {{kR, 80}, Expect::kDark}, {{80, 80}, Expect::kClear}, {{kL, 80}, Expect::kClear}};
const std::vector<std::pair<Probe, Expect>> kTwoBars = {
    {{80, kT}, Expect::kDark}, {{80, kB}, Expect::kDark}, {{80, 80}, Expect::kClear}, {{kR, 80}, Expect::kClear}};

// Round shapes: the middle painted, the box's corners and the outside clear.
const std::vector<std::pair<Probe, Expect>> kRounded = {
    {{80, 80}, Expect::kRed}, {{kL + 2, kT + 2}, Expect::kClear}, {{kR - 2, kB - 2}, Expect::kClear},
    {{10, 10}, Expect::kClear}};
// The quarter from +x to +y: the lower right of the middle.
const std::vector<std::pair<Probe, Expect>> kWedge = {
    {{100, 100}, Expect::kRed}, {{60, 60}, Expect::kClear}, {{60, 100}, Expect::kClear},
    {{100, 60}, Expect::kClear}};
// Angles start at +x and run towards +y, which is down on the bitmap, so 0 to 180 is the half
// below y 80.
const std::vector<std::pair<Probe, Expect>> kLowerHalf = {
    {{80, 110}, Expect::kRed}, {{80, 50}, Expect::kClear}, {{10, 10}, Expect::kClear}};

// A leader from the lower right corner out of the frame.
tagPOINT gLeader[2] = {{kR, kB}, {150, 150}};
// The number of points in each leader. The 1 that the rows pass next is the number of leaders, so
// this array has one entry.
const uint32_t kLeaderCount[1] = {2};
// (140, 140) is the middle of the leader and outside the frame, so the dark pixel there can come
// from the leader alone.
const std::vector<std::pair<Probe, Expect>> kBoxAndLeader = {
    {{80, 80}, Expect::kRed}, {{kL, 80}, Expect::kDark}, {{140, 140}, Expect::kDark}, {{10, 10}, Expect::kClear}};

// On the frame's height of 100 the waves swing by 0.1 * 100 = 10, and 0.5 sets the lower edge
// straight below the upper one.
const float kWaveAdjust[2] = {0.1f, 0.5f};
const float kCurvedRibbon[3] = {0.25f, 0.5f, 0.25f}, kCurvedDownRibbon[3] = {0.25f, 0.5f, 0.75f};
// The down ribbons take the last value mirrored: 1 - 0.8 = 0.2 here, and 1 - 0.25 = 0.75 for the
// curved pair.
const float kRibbon[2] = {0.25f, 0.8f}, kDownRibbon[2] = {0.25f, 0.2f};
// Rows pass the address of one of these as an array of one value, with a count of 1.
const float kQuarter = 0.25f, kThreeQuarters = 0.75f;
const float kBent[2] = {0.75f, 0.25f};
const float kCurved[3] = {0.25f, 0.5f, 0.7f};
// Shaded faces: the middle of the frame is painted (in some shade), the
// outside clear.
const std::vector<std::pair<Probe, Expect>> kSolidFrame = {
    {{80, 90}, Expect::kPainted}, {{10, 10}, Expect::kClear}, {{150, 150}, Expect::kClear}, {{80, 145}, Expect::kClear}};

// Builds the table of rows, each with a name, a call and its probes. A new member needs a row here
// to be drawn, since the test walks this list and nothing else.
std::vector<Member> Members() {
  // Each function captures this by value. It has to, because the functions run after this one has
  // returned.
  const tagPOINT c = kCentre;
  return {
      {"WindowsPlayPolygon",
       [c](GraphicContext* gc, Formats& f) {
         // This row and the next two paint the same square, so they share their probes.
         return WindowsPlayPolygon(gc, 4, gSquare, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       kFilledFrame},
      {"WindowsPlayPolygonEx",
       [c](GraphicContext* gc, Formats& f) {
         // lineEx holds a copy of line, so the picture must match that of the plain member.
         return WindowsPlayPolygonEx(gc, 4, gSquare, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.lineEx, &f.shadow,
                                     nullptr);
       },
       kFilledFrame},
      {"WindowsPlayPolygon2Ex",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayPolygon2Ex(gc, 4, gSquare, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.lineEx, &f.shadow,
                                      nullptr);
       },
       kFilledFrame},
      {"WindowsPlayRectangle",
       [c](GraphicContext* gc, Formats& f) {
         // The sides come from kRect, while the origin and size repeat the same frame.
         return WindowsPlayRectangle(gc, kRect, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       kFilledFrame},
      {"WindowsPlayRectangleEx",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayRectangleEx(gc, kRect, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.lineEx, &f.shadow,
                                       nullptr);
       },
       kFilledFrame},
      {"WindowsPlayPolyline",
       [c](GraphicContext* gc, Formats& f) {
         // There is no fill format to pass here, which agrees with the clear middle in kOpenFrame.
         return WindowsPlayPolyline(gc, 3, gOpen, 0, c, kOrigin, kSize, 0, 0, &f.line, &f.shadow, nullptr);
       },
       kOpenFrame},
      {"WindowsPlayPolylineEx",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayPolylineEx(gc, 3, gOpen, 0, c, kOrigin, kSize, 0, 0, &f.lineEx, &f.shadow, nullptr);
       },
       kOpenFrame},
      {"WindowsPlayMeasure",
       [c](GraphicContext* gc, Formats& f) {
         // The 4 counts points, not lines: two points for each of the two bars.
         return WindowsPlayMeasure(gc, 4, gPairs, 0, c, kOrigin, kSize, 0, 0, &f.line, &f.shadow, nullptr);
       },
       kTwoBars},
      {"WindowsPlayMeasureEx",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayMeasureEx(gc, 4, gPairs, 0, c, kOrigin, kSize, 0, 0, &f.lineEx, &f.shadow, nullptr);
       },
       kTwoBars},
      {"WindowsPlayRoundRectangle",
       [c](GraphicContext* gc, Formats& f) {
         // Even if 40 is the full width of the corner ellipse, its radius is 20 and its centre
         // (50, 50). The probe at (32, 32) is about 25 from there, so it is clear.
         return WindowsPlayRoundRectangle(gc, kRect, 40, 40, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow,
                                          nullptr);
       },
       kRounded},
      {"WindowsPlayRoundRectangleEx",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayRoundRectangleEx(gc, kRect, 40, 40, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.lineEx,
                                            &f.shadow, nullptr);
       },
       kRounded},
      {"WindowsPlayEllipse",
       [c](GraphicContext* gc, Formats& f) {
         // A circle of radius 50 around (80, 80). The corner probe at (32, 32) is about 68 from
         // the centre.
         return WindowsPlayEllipse(gc, kRect, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       kRounded},
      {"WindowsPlayEllipseEx",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayEllipseEx(gc, kRect, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.lineEx, &f.shadow, nullptr);
       },
       kRounded},
      {"WindowsPlayArc",
       [c](GraphicContext* gc, Formats& f) {
         // The probe at (100, 100) also shows how the fill is closed. A fill cut off by the
         // straight line from (130, 80) to (80, 130) would begin where x + y is 210 and miss it,
         // so the fill must reach to the centre.
         return WindowsPlayArc(gc, kRect, 0, 90, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr, 1);
       },
       kWedge},
      {"WindowsPlayArcEx",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayArcEx(gc, kRect, 0, 90, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.lineEx, &f.shadow, nullptr);
       },
       kWedge},
      {"WindowsPlayPie",
       [c](GraphicContext* gc, Formats& f) {
         // The same quarter as the arc rows. The three clear probes lie one in each of the other
         // quarters.
         return WindowsPlayPie(gc, kRect, 0, 90, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       kWedge},
      {"WindowsPlayPieEx",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayPieEx(gc, kRect, 0, 90, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.lineEx, &f.shadow, nullptr);
       },
       kWedge},
      {"WindowsPlayChord",
       [c](GraphicContext* gc, Formats& f) {
         // The half is closed by the straight line along y 80, so (80, 110) is filled and (80, 50)
         // is not.
         return WindowsPlayChord(gc, kRect, 0, 180, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       kLowerHalf},
      {"WindowsPlayChordEx",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayChordEx(gc, kRect, 0, 180, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.lineEx, &f.shadow,
                                   nullptr);
       },
       kLowerHalf},
      {"WindowsPlayFreeform",
       [c](GraphicContext* gc, Formats& f) {
         // kVertices must have as many entries as the 4 points counted here.
         return WindowsPlayFreeform(gc, 4, gSquare, kVertices, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line,
                                    &f.shadow, nullptr);
       },
       kFilledFrame},
      {"WindowsPlayFreeformEx",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayFreeformEx(gc, 4, gSquare, kVertices, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.lineEx,
                                      &f.shadow, nullptr);
       },
       kFilledFrame},
      {"WindowsPlayFreeformV2",
       [c](GraphicContext* gc, Formats& f) {
         // All nine slots are counted, although four of them hold corners. The result must still
         // be the plain square.
         return WindowsPlayFreeformV2(gc, 9, gSubPath, kSubPathTypes, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line,
                                      &f.shadow, nullptr);
       },
       kFilledFrame},
      {"WindowsPlayFreeformExV2",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayFreeformExV2(gc, 9, gSubPath, kSubPathTypes, 0, c, kOrigin, kSize, 0, 0, &f.fill,
                                        &f.lineEx, &f.shadow, nullptr);
       },
       kFilledFrame},
      {"WindowsPlayCan",
       [c](GraphicContext* gc, Formats& f) {
         // From here on several rows use kSolidFrame, which accepts any shade, because the faces
         // of a solid are not all in the plain fill colour.
         return WindowsPlayCan(gc, 1, &kQuarter, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       kSolidFrame},
      {"WindowsPlayCube",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayCube(gc, kRect, 20, 20, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       kSolidFrame},
      {"WindowsPlayCubeXML",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayCubeXML(gc, kRect, 20, 20, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow,
                                   nullptr);
       },
       kSolidFrame},
      {"WindowsPlayBevel",
       [c](GraphicContext* gc, Formats& f) {
         // The 15 goes in as a plain value, without the count and array that other members take.
         return WindowsPlayBevel(gc, 15, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr, nullptr);
       },
       kSolidFrame},
      {"WindowsPlayFoldedCorner",
       [c](GraphicContext* gc, Formats& f) {
         // This row passes 0.75 and the XML row 0.25, which add up to 1. The probes look at the
         // middle and outside the frame, so they say nothing of the size of the fold: that has to
         // be judged from the PNG.
         return WindowsPlayFoldedCorner(gc, 1, &kThreeQuarters, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line,
                                        &f.shadow, nullptr);
       },
       kSolidFrame},
      {"WindowsPlayFoldedCornerXML",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayFoldedCornerXML(gc, 1, &kQuarter, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow,
                                           nullptr);
       },
       kSolidFrame},
      {"WindowsPlayCustom",
       [c](GraphicContext* gc, Formats& f) {
         // The twelve rows from here to WindowsPlayReturn have the same arguments and probes. The
         // probes see that the body is painted and stays in the frame; what is drawn on its face
         // can be checked in the PNG alone.
         return WindowsPlayCustom(gc, 10, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr, nullptr);
       },
       kSolidFrame},
      {"WindowsPlayBackorPrevious",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayBackorPrevious(gc, 10, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr, nullptr);
       },
       kSolidFrame},
      {"WindowsPlayForwardorNext",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayForwardorNext(gc, 10, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr, nullptr);
       },
       kSolidFrame},
      {"WindowsPlayBeginning",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayBeginning(gc, 10, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr, nullptr);
       },
       kSolidFrame},
      {"WindowsPlayEnd",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayEnd(gc, 10, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr, nullptr);
       },
       kSolidFrame},
      {"WindowsPlayHome",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayHome(gc, 10, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr, nullptr);
       },
       kSolidFrame},
      {"WindowsPlayDocument",
       [c](GraphicContext* gc, Formats& f) {
         // The value 10 and the second null at the end choose this overload. The shorter call
         // further down, under a name of its own, reaches the other one.
         return WindowsPlayDocument(gc, 10, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr, nullptr);
       },
       kSolidFrame},
      {"WindowsPlayInformation",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayInformation(gc, 10, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr, nullptr);
       },
       kSolidFrame},
      {"WindowsPlaySound",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlaySound(gc, 10, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr, nullptr);
       },
       kSolidFrame},
      {"WindowsPlayMovie",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayMovie(gc, 10, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr, nullptr);
       },
       kSolidFrame},
      {"WindowsPlayHelp",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayHelp(gc, 10, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr, nullptr);
       },
       kSolidFrame},
      {"WindowsPlayReturn",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayReturn(gc, 10, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr, nullptr);
       },
       kSolidFrame},
      {"WindowsPlaySmileyFace",
       [c](GraphicContext* gc, Formats& f) {
         // The first two rects are the eyes, mirrored about x 80: 50 to 65 and 95 to 110. The
         // third is empty, and the probe at (80, 105) looks for the line halfway between the two
         // mouth points.
         return WindowsPlaySmileyFace(gc, kRect, Rect{55, 50, 70, 65}, Rect{55, 95, 70, 110}, Rect{},
                                      tagPOINT{55, 105}, tagPOINT{105, 105}, 0, c, kOrigin, kSize, 0, 0, &f.fill,
                                      &f.line, &f.shadow, nullptr);
       },
       {{{80, 80}, Expect::kRed}, {{80, 105}, Expect::kDark}, {{kL + 2, kT + 2}, Expect::kClear}}},
      {"WindowsPlayDonut",
       [c](GraphicContext* gc, Formats& f) {
         // The inner rect is a hole of radius 25 in a disc of radius 50. (40, 80) is 40 from the
         // centre and so in the ring, while the centre is in the hole.
         return WindowsPlayDonut(gc, kRect, Rect{55, 55, 105, 105}, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line,
                                 &f.shadow, nullptr);
       },
       {{{40, 80}, Expect::kRed}, {{80, 80}, Expect::kClear}, {{kL + 2, kT + 2}, Expect::kClear}}},
      {"WindowsPlayNoSymbol",
       [c](GraphicContext* gc, Formats& f) {
         // The ring runs from radius 35 to 50, and 0.15 of the width 100 is that same 15. (37, 80)
         // is 43 out, in the ring. The bar covers the centre and slopes down to the right, so
         // (100, 60) and (60, 100), on the other diagonal, stay clear.
         return WindowsPlayNoSymbol(gc, kRect, Rect{45, 45, 115, 115}, 135, 0, c, kOrigin, kSize, 0, 0, &f.fill,
                                    &f.line, &f.shadow, nullptr, 0.15f);
       },
       {{{80, 80}, Expect::kRed}, {{37, 80}, Expect::kRed}, {{100, 60}, Expect::kClear}, {{60, 100}, Expect::kClear}}},
      {"WindowsPlayBlockArc",
       [c](GraphicContext* gc, Formats& f) {
         // The half ring lies above the centre. (80, 42) is 38 up, in the band, and (80, 70) is 10
         // up, in the hole. (80, 110) is 30 down, a distance that also falls in the band, so it
         // proves that the lower half is left out.
         const float adjust[2] = {180, 0.25f};
         return WindowsPlayBlockArc(gc, 2, adjust, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{80, 42}, Expect::kRed}, {{80, 70}, Expect::kClear}, {{80, 110}, Expect::kClear}}},
      {"WindowsPlayHeartPolygon",
       [c](GraphicContext* gc, Formats& f) {
         // (80, 33) is in the notch between the two lobes, 3 below the frame's top, and (32, 128)
         // is beside the lower tip.
         return WindowsPlayHeartPolygon(gc, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{80, 80}, Expect::kRed}, {{80, 33}, Expect::kClear}, {{kL + 2, kB - 2}, Expect::kClear}}},
      {"WindowsPlaySun",
       [c](GraphicContext* gc, Formats& f) {
         // (80, 36) is 44 above the centre and 6 below the frame's top, so it tests the upper ray
         // and not the disc.
         return WindowsPlaySun(gc, 1, &kQuarter, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{80, 80}, Expect::kRed}, {{80, 36}, Expect::kRed}, {{kL + 2, kT + 2}, Expect::kClear}}},
      {"WindowsPlayMoon",
       [c](GraphicContext* gc, Formats& f) {
         // The crescent lies on the left. The inner edge must cross the middle line between the
         // two probes, 20 and 70 in from the left side.
         return WindowsPlayMoon(gc, 50, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{50, 80}, Expect::kRed}, {{100, 80}, Expect::kClear}}},
      {"WindowsPlayDoubleBracket",
       [c](GraphicContext* gc, Formats& f) {
         // The area between the brackets is filled as well.
         return WindowsPlayDoubleBracket(gc, 20, 20, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{80, 80}, Expect::kRed}, {{kL, 80}, Expect::kDark}, {{10, 10}, Expect::kClear}}},
      {"WindowsPlayDoubleBrace",
       [c](GraphicContext* gc, Formats& f) {
         // The point of the left brace touches the frame halfway down, at (30, 80), while the
         // frame's corner stays clear because the arm ends further in.
         return WindowsPlayDoubleBrace(gc, 20, 20, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{80, 80}, Expect::kRed}, {{kL, 80}, Expect::kDark}, {{kL, kT}, Expect::kClear}}},
      {"WindowsPlayPlaque",
       [c](GraphicContext* gc, Formats& f) {
         // The corners are cut away, so a probe 3 in from each side of a corner finds nothing.
         return WindowsPlayPlaque(gc, 20, 20, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{80, 80}, Expect::kRed}, {{kL + 3, kT + 3}, Expect::kClear}, {{kR - 3, kB - 3}, Expect::kClear}}},
      {"WindowsPlaySingleBracket",
       [c](GraphicContext* gc, Formats& f) {
         // The line is on the left side and the fill to the right of it.
         return WindowsPlaySingleBracket(gc, 20, 20, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{80, 80}, Expect::kRed}, {{kL, 80}, Expect::kDark}, {{10, 10}, Expect::kClear}}},
      {"WindowsPlaySingleBraceXML",
       [c](GraphicContext* gc, Formats& f) {
         // The line runs down the middle of the frame, near x 80. The fill is to its right, at
         // (110, 80), and nothing is painted to its left, at (50, 50).
         return WindowsPlaySingleBraceXML(gc, 20, 20, 50, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow,
                                          nullptr);
       },
       {{{110, 80}, Expect::kRed}, {{80, 60}, Expect::kDark}, {{50, 50}, Expect::kClear}}},
      {"WindowsPlaySingleBrace",
       [c](GraphicContext* gc, Formats& f) {
         // The arguments are those of the XML row, but the line is looked for on the frame's right
         // side, at (130, 80).
         return WindowsPlaySingleBrace(gc, 20, 20, 50, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow,
                                       nullptr);
       },
       {{{110, 80}, Expect::kRed}, {{kR, 80}, Expect::kDark}, {{50, 50}, Expect::kClear}}},
      {"WindowsPlayBentArrow",
       [c](GraphicContext* gc, Formats& f) {
         // The stem rises at the left, seen at (33, 120), and turns right into the head, seen at
         // (115, 58). (110, 110) is the empty corner under the bend.
         return WindowsPlayBentArrow(gc, 2, kBent, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{33, 120}, Expect::kRed}, {{115, 58}, Expect::kRed}, {{110, 110}, Expect::kClear}}},
      {"WindowsPlayUTurnArrow",
       [c](GraphicContext* gc, Formats& f) {
         // With a count of 0 and no array, the proportions must come from the painter itself. The
         // probes take the left leg, the top of the bend and the gap below it.
         return WindowsPlayUTurnArrow(gc, 0, nullptr, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow,
                                      nullptr);
       },
       {{{40, 110}, Expect::kRed}, {{80, 40}, Expect::kRed}, {{80, 110}, Expect::kClear}}},
      {"WindowsPlayStripedRightArrow",
       [c](GraphicContext* gc, Formats& f) {
         // (39, 80) is in the striped tail, 9 in from the left. (80, 40) is above the shaft, and
         // (128, 35) is beside the narrow end of the head.
         return WindowsPlayStripedRightArrow(gc, 2, kBent, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow,
                                             nullptr, 0);
       },
       {{{39, 80}, Expect::kRed},
        {{80, 80}, Expect::kRed},
        {{80, 40}, Expect::kClear},
        {{kR - 2, kT + 5}, Expect::kClear}}},
      {"WindowsPlayCircularArrowCallout",
       [c](GraphicContext* gc, Formats& f) {
         // The angles from 180 to 360 pass over the top, because they run towards +y, which is
         // down. (80, 38) is 42 above the centre, in the band; (80, 120) is almost as far below
         // it, where no band is drawn.
         const float adjust[3] = {180, 360, 0.35f};
         return WindowsPlayCircularArrowCallout(gc, 3, adjust, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line,
                                                &f.shadow, nullptr);
       },
       {{{80, 38}, Expect::kRed}, {{80, 80}, Expect::kClear}, {{80, 120}, Expect::kClear}}},
      {"WindowsPlayCurvedRightArrow",
       [c](GraphicContext* gc, Formats& f) {
         // The four curved arrows share kCurved. Each has one probe in its body and one in a
         // corner that the bend leaves empty, here the upper left.
         return WindowsPlayCurvedRightArrow(gc, 3, kCurved, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow,
                                            nullptr);
       },
       {{{110, 92}, Expect::kRed}, {{kL + 3, kT + 3}, Expect::kClear}}},
      {"WindowsPlayCurvedLeftArrow",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayCurvedLeftArrow(gc, 3, kCurved, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow,
                                           nullptr);
       },
       {{{60, 92}, Expect::kRed}, {{kR - 2, kB - 2}, Expect::kClear}}},
      {"WindowsPlayCurvedUpArrow",
       [c](GraphicContext* gc, Formats& f) {
         // For this arrow and the left one the empty corner is the lower right; for the down arrow
         // it is the upper right.
         return WindowsPlayCurvedUpArrow(gc, 3, kCurved, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow,
                                         nullptr);
       },
       {{{92, 80}, Expect::kRed}, {{kR - 2, kB - 2}, Expect::kClear}}},
      {"WindowsPlayCurvedDownArrow",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayCurvedDownArrow(gc, 3, kCurved, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow,
                                           nullptr);
       },
       {{{92, 110}, Expect::kRed}, {{kR - 2, kT + 2}, Expect::kClear}}},
      {"WindowsPlayPredefinedProcess",
       [c](GraphicContext* gc, Formats& f) {
         // The inner line at the left is an eighth of the width in, at 30 + 12.5, which (42, 80)
         // meets within its one pixel of slack.
         return WindowsPlayPredefinedProcess(gc, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{60, 80}, Expect::kRed}, {{42, 80}, Expect::kDark}, {{10, 10}, Expect::kClear}}},
      {"WindowsPlayInternalStorage",
       [c](GraphicContext* gc, Formats& f) {
         // The inner lines are a fifth of the side in, at x 50 and y 50. Each is probed away from
         // the point where they cross, so one cannot stand in for the other.
         return WindowsPlayInternalStorage(gc, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{70, 90}, Expect::kRed}, {{50, 90}, Expect::kDark}, {{70, 50}, Expect::kDark}, {{10, 10}, Expect::kClear}}},
      {"WindowsPlayInternalStorageXML",
       [c](GraphicContext* gc, Formats& f) {
         // Here the inner lines are an eighth in, at 42.5, so the dark probes move from 50 to 43.
         return WindowsPlayInternalStorageXML(gc, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{70, 90}, Expect::kRed}, {{43, 90}, Expect::kDark}, {{70, 43}, Expect::kDark}, {{10, 10}, Expect::kClear}}},
      {"WindowsPlayDocument_flowchart",
       [c](GraphicContext* gc, Formats& f) {
         // The lower edge is wavy and lies higher at the right, which leaves (128, 128) clear.
         return WindowsPlayDocument(gc, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{80, 60}, Expect::kRed}, {{kR - 2, kB - 2}, Expect::kClear}, {{10, 10}, Expect::kClear}}},
      {"WindowsPlayMultidocument",
       [c](GraphicContext* gc, Formats& f) {
         // The sheets are stacked from the lower left to the upper right, so the other two corners
         // of the frame are empty.
         return WindowsPlayMultidocument(gc, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{70, 80}, Expect::kRed}, {{kL + 2, kT + 2}, Expect::kClear}, {{kR - 2, kB - 2}, Expect::kClear}}},
      {"WindowsPlayPunchedTape",
       [c](GraphicContext* gc, Formats& f) {
         // (55, 33) is a quarter of the way across, where the upper edge dips below the frame's
         // top.
         return WindowsPlayPunchedTape(gc, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{80, 80}, Expect::kRed}, {{55, 33}, Expect::kClear}, {{10, 10}, Expect::kClear}}},
      {"WindowsPlaySummingJunction",
       [c](GraphicContext* gc, Formats& f) {
         // The cross is diagonal: (70, 70) lies on one of its lines and (80, 60) between them.
         return WindowsPlaySummingJunction(gc, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{80, 60}, Expect::kRed},
        {{70, 70}, Expect::kDark},
        {{kL + 2, kT + 2}, Expect::kClear},
        {{kR - 2, kB - 2}, Expect::kClear}}},
      {"WindowsPlayOr",
       [c](GraphicContext* gc, Formats& f) {
         // The cross is upright here, so the probes swap roles: (80, 65) is on a line, and (65,
         // 65), on the diagonal, shows the fill.
         return WindowsPlayOr(gc, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{65, 65}, Expect::kRed}, {{80, 65}, Expect::kDark}, {{kL + 2, kT + 2}, Expect::kClear}}},
      {"WindowsPlaySort",
       [c](GraphicContext* gc, Formats& f) {
         // A diamond with a line across its middle. (60, 80) is on that line and (80, 70) just
         // above it.
         return WindowsPlaySort(gc, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{80, 70}, Expect::kRed}, {{60, 80}, Expect::kDark}, {{kL + 2, kT + 2}, Expect::kClear}}},
      {"WindowsPlayStoredData",
       [c](GraphicContext* gc, Formats& f) {
         // The right edge curves inwards, so even halfway down, at (128, 80), the frame's right
         // side is empty.
         return WindowsPlayStoredData(gc, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{80, 80}, Expect::kRed}, {{kL + 2, kT + 2}, Expect::kClear}, {{kR - 2, 80}, Expect::kClear}}},
      {"WindowsPlayDelay",
       [c](GraphicContext* gc, Formats& f) {
         // The left side is straight with square corners, so (32, 32) is filled, just past the
         // outline. The right side is round and leaves its corner clear.
         return WindowsPlayDelay(gc, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{60, 80}, Expect::kRed}, {{kL + 2, kT + 2}, Expect::kRed}, {{kR - 2, kT + 2}, Expect::kClear}}},
      {"WindowsPlaySequentialAccessStorage",
       [c](GraphicContext* gc, Formats& f) {
         // Both left corners are clear. The lower right is not probed, since the foot of the shape
         // runs into it.
         return WindowsPlaySequentialAccessStorage(gc, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow,
                                                   nullptr);
       },
       {{{80, 80}, Expect::kRed}, {{kL + 2, kT + 2}, Expect::kClear}, {{kL + 2, kB - 2}, Expect::kClear}}},
      {"WindowsPlayMagneticDisk",
       [c](GraphicContext* gc, Formats& f) {
         // The dark probe at (80, 62) is on the front rim of the lid, about a third of the way
         // down.
         return WindowsPlayMagneticDisk(gc, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{80, 80}, Expect::kRed}, {{80, 62}, Expect::kDark}, {{kL + 2, kT + 2}, Expect::kClear}}},
      {"WindowsPlayDirectAccessStorage",
       [c](GraphicContext* gc, Formats& f) {
         // The same drum on its side: the rim at (96, 80) is about a third of the width in from
         // the right.
         return WindowsPlayDirectAccessStorage(gc, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{70, 80}, Expect::kRed}, {{96, 80}, Expect::kDark}, {{kL + 2, kT + 2}, Expect::kClear}}},
      {"WindowsPlayDisplay",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayDisplay(gc, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{80, 80}, Expect::kRed}, {{kL + 2, kT + 2}, Expect::kClear}, {{kR - 2, kT + 2}, Expect::kClear}}},
      {"WindowsPlayBorderCallout",
       [c](GraphicContext* gc, Formats& f) {
         // The points of the leader lie outside the frame and come apart from the box, which is
         // taken from the origin and size.
         return WindowsPlayBorderCallout(gc, gLeader, kLeaderCount, 1, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line,
                                         &f.shadow, nullptr);
       },
       kBoxAndLeader},
      {"WindowsPlayNoBorderCallout",
       [c](GraphicContext* gc, Formats& f) {
         // The left side is probed 3 pixels outside the frame, not on it, while the leader must be
         // dark as in the bordered row.
         return WindowsPlayNoBorderCallout(gc, gLeader, kLeaderCount, 1, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line,
                                           &f.shadow, nullptr);
       },
       {{{80, 80}, Expect::kRed}, {{kL - 3, 80}, Expect::kClear}, {{140, 140}, Expect::kDark}}},
      {"WindowsPlayBorderCaption",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayBorderCaption(gc, gLeader, kLeaderCount, 1, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line,
                                         &f.shadow, nullptr);
       },
       kBoxAndLeader},
      {"WindowsPlayRoundedCaption",
       [c](GraphicContext* gc, Formats& f) {
         // With a corner ellipse of 30 the radius is at least 15. (31, 31) is about 20 from the
         // centre of that corner at (45, 45), so it is outside.
         return WindowsPlayRoundedCaption(gc, gLeader, kLeaderCount, 1, 30, 30, 0, c, kOrigin, kSize, 0, 0, &f.fill,
                                          &f.line, &f.shadow, nullptr);
       },
       {{{80, 80}, Expect::kRed}, {{kL + 1, kT + 1}, Expect::kClear}, {{140, 140}, Expect::kDark}}},
      {"WindowsPlayRoundCaption",
       [c](GraphicContext* gc, Formats& f) {
         // This member takes a rect in place of a leader, so the probes look at the box alone.
         return WindowsPlayRoundCaption(gc, kRect, 30, 30, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow,
                                        nullptr);
       },
       {{{80, 80}, Expect::kRed}, {{kL + 1, kT + 1}, Expect::kClear}, {{kL, 80}, Expect::kDark}}},
      {"WindowsPlayOvalCallout",
       [c](GraphicContext* gc, Formats& f) {
         // The answer is 1 although the middle of the frame stays clear. The rows for the rounded
         // rectangular callout, the cloud callout and the balloon expect the same.
         return WindowsPlayOvalCallout(gc, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{80, 80}, Expect::kClear}}},
      {"WindowsPlayWave",
       [c](GraphicContext* gc, Formats& f) {
         // The lower edge swings by 10 around y 120. At x 80, half a period along, it crosses that
         // line, so (80, 128) is below it and clear.
         return WindowsPlayWave(gc, 2, kWaveAdjust, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{80, 80}, Expect::kRed}, {{80, kB - 2}, Expect::kClear}, {{10, 10}, Expect::kClear}}},
      {"WindowsPlayDoubleWave",
       [c](GraphicContext* gc, Formats& f) {
         // At x 80 a whole period has passed and the lower edge is again at y 120, so the probes
         // of the single wave still hold.
         return WindowsPlayDoubleWave(gc, 2, kWaveAdjust, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow,
                                      nullptr);
       },
       {{{80, 80}, Expect::kRed}, {{80, kB - 2}, Expect::kClear}, {{10, 10}, Expect::kClear}}},
      {"WindowsPlayVerticalScroll",
       [c](GraphicContext* gc, Formats& f) {
         // The null reference makes the frame's short side set the roll, 0.25 * 100 = 25. The
         // sheet stops short of the right side, so the lower right corner is clear.
         return WindowsPlayVerticalScroll(gc, 1, &kQuarter, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow,
                                          nullptr, nullptr);
       },
       {{{80, 80}, Expect::kRed}, {{kR - 2, kB - 2}, Expect::kClear}, {{10, 10}, Expect::kClear}}},
      {"WindowsPlayHorizontalScroll",
       [c](GraphicContext* gc, Formats& f) {
         // The turned scroll leaves the lower left corner clear in its place.
         return WindowsPlayHorizontalScroll(gc, 1, &kQuarter, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow,
                                            nullptr, nullptr);
       },
       {{{80, 80}, Expect::kRed}, {{kL + 2, kB - 2}, Expect::kClear}, {{10, 10}, Expect::kClear}}},
      {"WindowsPlayUpRibbon",
       [c](GraphicContext* gc, Formats& f) {
         // The ends of the up ribbon hang lower than its middle, so the upper left corner is
         // empty; for the down ribbon it is the lower left.
         return WindowsPlayUpRibbon(gc, 2, kRibbon, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{80, 80}, Expect::kRed}, {{kL + 2, kT + 2}, Expect::kClear}, {{10, 10}, Expect::kClear}}},
      {"WindowsPlayDownRibbon",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayDownRibbon(gc, 2, kDownRibbon, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{80, 80}, Expect::kRed}, {{kL + 2, kB - 2}, Expect::kClear}, {{10, 10}, Expect::kClear}}},
      {"WindowsPlayCurvedUpRibbon",
       [c](GraphicContext* gc, Formats& f) {
         // The red probe is at y 50 here and at y 110 for the down ribbon, mirrored about the
         // centre at 80.
         return WindowsPlayCurvedUpRibbon(gc, 3, kCurvedRibbon, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow,
                                          nullptr);
       },
       {{{80, 50}, Expect::kRed}, {{10, 10}, Expect::kClear}, {{150, 150}, Expect::kClear}}},
      {"WindowsPlayCurvedDownRibbon",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayCurvedDownRibbon(gc, 3, kCurvedDownRibbon, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line,
                                            &f.shadow, nullptr);
       },
       {{{80, 110}, Expect::kRed}, {{10, 10}, Expect::kClear}, {{150, 150}, Expect::kClear}}},
      {"WindowsPlayBorderCalloutEx",
       [c](GraphicContext* gc, Formats& f) {
         // The five rows from here repeat the callout and caption rows with lineEx and keep their
         // probes.
         return WindowsPlayBorderCalloutEx(gc, gLeader, kLeaderCount, 1, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.lineEx,
                                           &f.shadow, nullptr);
       },
       kBoxAndLeader},
      {"WindowsPlayNoBorderCalloutEx",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayNoBorderCalloutEx(gc, gLeader, kLeaderCount, 1, 0, c, kOrigin, kSize, 0, 0, &f.fill,
                                             &f.lineEx, &f.shadow, nullptr);
       },
       {{{80, 80}, Expect::kRed}, {{kL - 3, 80}, Expect::kClear}, {{140, 140}, Expect::kDark}}},
      {"WindowsPlayBorderCaptionEx",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayBorderCaptionEx(gc, gLeader, kLeaderCount, 1, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.lineEx,
                                           &f.shadow, nullptr);
       },
       kBoxAndLeader},
      {"WindowsPlayRoundedCaptionEx",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayRoundedCaptionEx(gc, gLeader, kLeaderCount, 1, 30, 30, 0, c, kOrigin, kSize, 0, 0, &f.fill,
                                            &f.lineEx, &f.shadow, nullptr);
       },
       {{{80, 80}, Expect::kRed}, {{kL + 1, kT + 1}, Expect::kClear}, {{140, 140}, Expect::kDark}}},
      {"WindowsPlayRoundCaptionEx",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayRoundCaptionEx(gc, kRect, 30, 30, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.lineEx, &f.shadow,
                                          nullptr);
       },
       {{{80, 80}, Expect::kRed}, {{kL + 1, kT + 1}, Expect::kClear}, {{kL, 80}, Expect::kDark}}},
      {"WindowsPlayRoundedRectangularCallout",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayRoundedRectangularCallout(gc, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow,
                                                     nullptr);
       },
       {{{80, 80}, Expect::kClear}}},
      {"WindowsPlayCloudCallout",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayCloudCallout(gc, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{80, 80}, Expect::kClear}}},
      {"WindowsPlayBalloon",
       [c](GraphicContext* gc, Formats& f) {
         return WindowsPlayBalloon(gc, 0, c, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
       },
       {{{80, 80}, Expect::kClear}}},
  };
}

TEST(ShapeSheet, EveryMemberPaintsItsFrame) {
  // The pictures stay here after the run for a look by eye, and the next run writes over them.
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "pdpptpy_sheet";
  std::filesystem::create_directories(folder);
  for (const Member& m : Members()) {
    // All members share the checks below, so without the name a failure would not tell which one
    // it belongs to.
    SCOPED_TRACE(m.name);
    // A new bitmap for each member, or paint left by an earlier one would break the clear probes.
    BitmapContext bitmap(kSide, kSide, BitmapContext::Origin::kTopLeft);
    GraphicContext gc(&bitmap, PDFloatRect{0, 0, kSide, kSide}, 0);
    gc.SetMapMode(GraphicContext::kMapPixels);
    Formats formats;
    // A wrong answer does not stop the loop: the picture is still written and the other members
    // still run.
    EXPECT_EQ(m.draw(&gc, formats), 1);
    const platform::gfx::Image image = bitmap.ToImage();
    EXPECT_TRUE(image.WritePngFile((folder / (std::string(m.name) + ".png")).string()));
    for (const auto& [p, expect] : m.probes) {
      const auto px = image.PixelAt(p.x, p.y);
      const std::string at = std::to_string(p.x) + "," + std::to_string(p.y);
      switch (expect) {
        // The limits leave some room for the colour, but the pixel must be fully covered, so a
        // blended edge pixel does not pass.
        case Expect::kRed: EXPECT_TRUE(px.a == 255 && px.r > 200 && px.g < 50 && px.b < 50) << at; break;
        case Expect::kDark: {
          // A line lands within a pixel of where it was asked for.
          bool dark = false;
          // Looks at the 3 by 3 pixels around the probe. The dark probes go no further than 140,
          // so this stays inside the bitmap.
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              const auto q = image.PixelAt(p.x + dx, p.y + dy);
              // The alpha test is needed because an unpainted pixel may also read as black.
              dark = dark || (q.a > 128 && q.r < 100 && q.g < 100 && q.b < 100);
            }
          EXPECT_TRUE(dark) << at;
          break;
        }
        // Even a faint edge pixel fails here, so these probes are kept a little off the outlines.
        case Expect::kClear: EXPECT_EQ(px.a, 0) << at; break;
        case Expect::kPainted: EXPECT_EQ(px.a, 255) << at; break;
      }
    }
    // Done for each member, so that no line or fill state carries over. The current context is
    // dropped before gc goes out of scope at the end of this pass.
    ResetLineStateForTesting();
    ResetFillStateForTesting();
    DvSetCurrentGC(nullptr);
  }
}

// A preset shadow on the sheet: the copy lies right and below the shape,
// the shape itself over it.
TEST(ShapeSheet, PresetShadowLiesUnderTheShape) {
  BitmapContext bitmap(kSide, kSide, BitmapContext::Origin::kTopLeft);
  GraphicContext gc(&bitmap, PDFloatRect{0, 0, kSide, kSide}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);
  Formats f;
  f.shadow.type = 1;
  // The copy of the square then covers 42 to 142 each way, still inside the bitmap.
  f.shadow.offsetX = f.shadow.offsetY = 12;
  f.shadow.color = 0x00FF00;
  WindowsPlayPolygon(&gc, 4, gSquare, 0, kCentre, kOrigin, kSize, 0, 0, &f.fill, &f.line, &f.shadow, nullptr);
  const platform::gfx::Image image = bitmap.ToImage();
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "pdpptpy_sheet";
  // Repeated here so that this test also works when it is run alone; a folder that is already
  // there is no error.
  std::filesystem::create_directories(folder);
  image.WritePngFile((folder / "WindowsPlayPolygon_shadow.png").string());
  // (136, 136) is past the shape's edge at 130 and short of the shadow's at 142, so the shadow
  // alone can paint it.
  const auto shadow = image.PixelAt(kR + 6, kB + 6);
  EXPECT_TRUE(shadow.g > 200 && shadow.r < 50 && shadow.a == 255);
  // (124, 124) lies in both squares, and red there means that the shape was painted last.
  const auto shape = image.PixelAt(kR - 6, kB - 6);
  EXPECT_TRUE(shape.r > 200 && shape.g < 50);
  EXPECT_EQ(image.PixelAt(kL + 6, kB + 10).a, 0);  // left of the shadow: clear
  ResetLineStateForTesting();
  ResetFillStateForTesting();
  DvSetCurrentGC(nullptr);
}

}  // namespace
}  // namespace pdpptwin
