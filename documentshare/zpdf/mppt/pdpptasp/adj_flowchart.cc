// Flowchart symbols: corners on the sides, the centre lines, or a fifth and
// four fifths of the way along. A flip picks another list; its fractions
// are written out, not mirrored from rounded points.
#include "documentshare/zpdf/mppt/pdpptasp/adj_outline_rules.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_outlines.h"

using namespace pdpptasp;

namespace {

// On a width of 200 starting at 0 these two fall at 40 and 160.
constexpr Coord kFifth = At(0.2f);
constexpr Coord kFourFifths = At(0.8f);

// Index of a list kept for every flip state: none, flipH, flipV, both.
int FlipState(uint8_t flipH, uint8_t flipV) {
  // Any nonzero byte counts as one set flip, so the index stays within 0 to 3 and inside the
  // four-row tables. Adding the raw bytes could run past them.
  return (flipH != 0 ? 1 : 0) + (flipV != 0 ? 2 : 0);
}

// Top and bottom apexes shared by the extract and the merge.
constexpr VertexRule kApexUp[] = {{Mid(), Lo()}, {Hi(), Hi()}, {Lo(), Hi()}};
// The upside-down form of kApexUp. Both lists have three vertices, which the conditionals in the
// extract and the merge rely on.
constexpr VertexRule kApexDown[] = {{Lo(), Lo()}, {Hi(), Lo()}, {Mid(), Hi()}};

}  // namespace

// The diamond is symmetric about both centre lines, so neither flip needs another list.
tagPDPoint* GetAdjDecision(tagPDRect rect, uint8_t /*adjustCount*/, const float* /*adjust*/,
                           uint8_t /*flipH*/, uint8_t /*flipV*/, uint32_t* pointCount) {
  static constexpr VertexRule kDecision[] = {{Mid(), Lo()}, {Hi(), Mid()}, {Mid(), Hi()},
                                             {Lo(), Mid()}};
  return OutlineFromRules(rect, kDecision, pointCount);
}

tagPDPoint* GetAdjData(tagPDRect rect, uint8_t /*adjustCount*/, const float* /*adjust*/,
                       uint8_t flipH, uint8_t flipV, uint32_t* pointCount) {
  static constexpr VertexRule kRight[] = {{kFifth, Lo()}, {Hi(), Lo()}, {kFourFifths, Hi()},
                                          {Lo(), Hi()}};
  static constexpr VertexRule kLeft[] = {{Lo(), Lo()}, {kFourFifths, Lo()}, {Hi(), Hi()},
                                         {kFifth, Hi()}};
  // A half turn maps this parallelogram onto itself, so two flips cancel and only a single one
  // makes it lean the other way. The flips are compared as truth values, since two different
  // nonzero bytes both mean set.
  if ((flipH != 0) == (flipV != 0)) return OutlineFromRules(rect, kRight, pointCount);
  return OutlineFromRules(rect, kLeft, pointCount);
}

// The hexagon has the same symmetry as the diamond, so the flips are ignored here too.
tagPDPoint* GetAdjPreparation(tagPDRect rect, uint8_t /*adjustCount*/, const float* /*adjust*/,
                              uint8_t /*flipH*/, uint8_t /*flipV*/, uint32_t* pointCount) {
  static constexpr VertexRule kPreparation[] = {
      {kFifth, Lo()},      {kFourFifths, Lo()}, {Hi(), Mid()},
      {kFourFifths, Hi()}, {kFifth, Hi()},      {Lo(), Mid()}};
  return OutlineFromRules(rect, kPreparation, pointCount);
}

tagPDPoint* GetAdjManualInput(tagPDRect rect, uint8_t /*adjustCount*/, const float* /*adjust*/,
                              uint8_t flipH, uint8_t flipV, uint32_t* pointCount) {
  // Rows follow FlipState. The slanted side is on top in the first two rows and at the bottom in
  // the last two, and its inset end is on the left in rows 0 and 2, on the right in rows 1 and 3.
  // Each row is written clockwise, so a flip does not reverse the winding.
  static constexpr VertexRule kLists[4][4] = {
      {{Lo(), kFifth}, {Hi(), Lo()}, {Hi(), Hi()}, {Lo(), Hi()}},
      {{Lo(), Lo()}, {Hi(), kFifth}, {Hi(), Hi()}, {Lo(), Hi()}},
      {{Lo(), Lo()}, {Hi(), Lo()}, {Hi(), Hi()}, {Lo(), kFourFifths}},
      {{Lo(), Lo()}, {Hi(), Lo()}, {Hi(), kFourFifths}, {Lo(), Hi()}},
  };
  return OutlineFromRules(rect, kLists[FlipState(flipH, flipV)], pointCount);
}

tagPDPoint* GetAdjManualOperation(tagPDRect rect, uint8_t /*adjustCount*/,
                                  const float* /*adjust*/, uint8_t /*flipH*/, uint8_t flipV,
                                  uint32_t* pointCount) {
  static constexpr VertexRule kWideTop[] = {{Lo(), Lo()}, {Hi(), Lo()}, {kFourFifths, Hi()},
                                            {kFifth, Hi()}};
  static constexpr VertexRule kWideBottom[] = {{kFifth, Lo()}, {kFourFifths, Lo()},
                                               {Hi(), Hi()}, {Lo(), Hi()}};
  // Both lists need the same number of vertices: a conditional between arrays of different lengths
  // decays to a pointer and loses the count. flipH is ignored because the trapezoid is symmetric
  // about its vertical centre line.
  return OutlineFromRules(rect, flipV == 0 ? kWideTop : kWideBottom, pointCount);
}

tagPDPoint* GetAdjOffpageConnector(tagPDRect rect, uint8_t /*adjustCount*/,
                                   const float* /*adjust*/, uint8_t /*flipH*/, uint8_t flipV,
                                   uint32_t* pointCount) {
  // The sides run straight down to four fifths of the height, then meet at the middle of the
  // bottom edge. On a 100 x 100 rectangle at the origin the shoulders are at y = 80; in kPointUp
  // they are at y = 20.
  static constexpr VertexRule kPointDown[] = {
      {Lo(), Lo()}, {Hi(), Lo()}, {Hi(), kFourFifths}, {Mid(), Hi()}, {Lo(), kFourFifths}};
  static constexpr VertexRule kPointUp[] = {
      {Mid(), Lo()}, {Hi(), kFifth}, {Hi(), Hi()}, {Lo(), Hi()}, {Lo(), kFifth}};
  return OutlineFromRules(rect, flipV == 0 ? kPointDown : kPointUp, pointCount);
}

tagPDPoint* GetAdjCard(tagPDRect rect, uint8_t /*adjustCount*/, const float* /*adjust*/,
                       uint8_t flipH, uint8_t flipV, uint32_t* pointCount) {
  // The cut corner moves with the flips: upper left, upper right for flipH, lower left for flipV,
  // lower right for both. The cut always takes two vertices, so every row has five and the rows
  // fit one array.
  static constexpr VertexRule kLists[4][5] = {
      {{kFifth, Lo()}, {Hi(), Lo()}, {Hi(), Hi()}, {Lo(), Hi()}, {Lo(), kFifth}},
      {{Lo(), Lo()}, {kFourFifths, Lo()}, {Hi(), kFifth}, {Hi(), Hi()}, {Lo(), Hi()}},
      {{Lo(), Lo()}, {Hi(), Lo()}, {Hi(), Hi()}, {kFifth, Hi()}, {Lo(), kFourFifths}},
      {{Lo(), Lo()}, {Hi(), Lo()}, {Hi(), kFourFifths}, {kFourFifths, Hi()}, {Lo(), Hi()}},
  };
  return OutlineFromRules(rect, kLists[FlipState(flipH, flipV)], pointCount);
}

tagPDPoint* GetAdjCollate(tagPDRect rect, uint8_t /*adjustCount*/, const float* /*adjust*/,
                          uint8_t /*flipH*/, uint8_t /*flipV*/, uint32_t* pointCount) {
  // The centre has to appear twice, once on the way down the right side and once on the way back
  // up the left. Without the last entry the left side would run straight between the corners and
  // the waist would be lost.
  static constexpr VertexRule kCollate[] = {{Lo(), Lo()}, {Hi(), Lo()}, {Mid(), Mid()},
                                            {Hi(), Hi()}, {Lo(), Hi()}, {Mid(), Mid()}};
  return OutlineFromRules(rect, kCollate, pointCount);
}

tagPDPoint* GetAdjExtract(tagPDRect rect, uint8_t /*adjustCount*/, const float* /*adjust*/,
                          uint8_t /*flipH*/, uint8_t flipV, uint32_t* pointCount) {
  return OutlineFromRules(rect, flipV == 0 ? kApexUp : kApexDown, pointCount);
}

// The merge is the extract turned upside down, so it picks from the same two lists with the test
// reversed.
tagPDPoint* GetAdjMerge(tagPDRect rect, uint8_t /*adjustCount*/, const float* /*adjust*/,
                        uint8_t /*flipH*/, uint8_t flipV, uint32_t* pointCount) {
  return OutlineFromRules(rect, flipV == 0 ? kApexDown : kApexUp, pointCount);
}
