// The polygon dispatcher: autoshape type code to outline function.
#include <array>

#include "documentshare/zpdf/mppt/pdpptasp/adj_outlines.h"

namespace {

using Outline = tagPDPoint* (*)(tagPDRect, uint8_t, const float*, uint8_t, uint8_t, uint32_t*,
                                const tagSIZE*);
using PlainOutline = tagPDPoint* (*)(tagPDRect, uint8_t, const float*, uint8_t, uint8_t,
                                     uint32_t*);

// Fn is a template argument, so each instantiation is a separate plain function with the Outline
// signature and can sit in the table without captured state. The size argument is dropped here;
// outlines that use it (codes 6, 11 and 91) go into the table unwrapped.
template <PlainOutline Fn>
tagPDPoint* WithoutSize(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t flipH,
                        uint8_t flipV, uint32_t* pointCount, const tagSIZE* /*size*/) {
  return Fn(rect, adjustCount, adjust, flipH, flipV, pointCount);
}

// These two bounds fix the table length at 105 - 2 + 1 = 104 slots. A code beyond kLastCode needs
// the bound raised first, or its set() call writes outside the array and the compile-time build
// fails.
constexpr uint8_t kFirstCode = 2;
constexpr uint8_t kLastCode = 105;

constexpr std::array<Outline, kLastCode - kFirstCode + 1> MakeTable() {
  // The empty braces null every slot, so a code that is not set below, such as 5 or 9, stays null
  // and is recognised as having no outline.
  std::array<Outline, kLastCode - kFirstCode + 1> t{};
  // Slots are offset by the first code: code 33 lands in slot 31. The lookup in GetAdjPolygon must
  // subtract the same offset.
  auto set = [&t](uint8_t code, Outline fn) { t[code - kFirstCode] = fn; };
  set(2, WithoutSize<GetAdjParallelogram>);
  set(3, WithoutSize<GetAdjTrapezoid>);
  set(4, WithoutSize<GetAdjDiamond>);
  set(6, GetAdjOctagon);
  set(7, WithoutSize<GetAdjIsoscelesTriangle>);
  set(8, WithoutSize<GetAdjRightTriangle>);
  set(10, WithoutSize<GetAdjHexagon>);
  set(11, GetAdjCross);
  set(12, WithoutSize<GetAdjRegularPentagon>);
  set(22, WithoutSize<GetAdjLightingBoltPolygon>);
  set(33, WithoutSize<GetAdjRightArrow>);
  set(34, WithoutSize<GetAdjLeftArrow>);
  set(35, WithoutSize<GetAdjUpArrow>);
  set(36, WithoutSize<GetAdjDownArrow>);
  set(37, WithoutSize<GetAdjLeftRightArrow>);
  set(38, WithoutSize<GetAdjUpDownArrow>);
  set(39, WithoutSize<GetAdjQuadArrow>);
  set(40, WithoutSize<GetAdjLeftRightUpArrow>);
  set(43, WithoutSize<GetAdjLeftUpArrow>);
  set(44, WithoutSize<GetAdjBentUpArrow>);
  set(50, WithoutSize<GetAdjNotchedRightArrow>);
  set(51, WithoutSize<GetAdjPentagon>);
  set(52, WithoutSize<GetAdjChevron>);
  set(53, WithoutSize<GetAdjRightArrowCallout>);
  set(54, WithoutSize<GetAdjLeftArrowCallout>);
  set(55, WithoutSize<GetAdjUpArrowCallout>);
  set(56, WithoutSize<GetAdjDownArrowCallout>);
  set(57, WithoutSize<GetAdjLeftRightArrowCallout>);
  set(58, WithoutSize<GetAdjUpDownArrowCallout>);
  set(59, WithoutSize<GetAdjQuadArrowCallout>);
  set(63, WithoutSize<GetAdjDecision>);
  set(64, WithoutSize<GetAdjData>);
  set(70, WithoutSize<GetAdjPreparation>);
  set(71, WithoutSize<GetAdjManualInput>);
  set(72, WithoutSize<GetAdjManualOperation>);
  set(74, WithoutSize<GetAdjOffpageConnector>);
  set(75, WithoutSize<GetAdjCard>);
  set(79, WithoutSize<GetAdjCollate>);
  set(81, WithoutSize<GetAdjExtract>);
  set(82, WithoutSize<GetAdjMerge>);
  set(89, WithoutSize<GetAdjExplosion1>);
  set(90, WithoutSize<GetAdjExplosion2>);
  set(91, GetAdj4PointStar);
  set(92, WithoutSize<GetAdj5PointStar>);
  set(93, WithoutSize<GetAdj8PointStar>);
  set(94, WithoutSize<GetAdj16PointStar>);
  set(95, WithoutSize<GetAdj24PointStar>);
  set(96, WithoutSize<GetAdj32PointStar>);
  set(105, WithoutSize<GetAdjRectangularCallout>);
  return t;
}

// Evaluated at compile time, so lookups need no start-up initialisation or locking.
constexpr auto kTable = MakeTable();

}  // namespace

// Null can mean an unknown code or a refusal by the chosen outline function, for example too few
// adjust values. On an unknown code pointCount is left untouched, so test the pointer before
// reading the count.
tagPDPoint* GetAdjPolygon(uint8_t shapeType, tagPDRect rect, uint8_t adjustCount,
                          const float* adjust, uint8_t flipH, uint8_t flipV, uint32_t* pointCount,
                          const tagSIZE* size) {
  const unsigned index = unsigned(shapeType) - kFirstCode;
  if (index >= kTable.size()) return nullptr;  // codes 0, 1 and above the table wrap high
  const Outline fn = kTable[index];
  // Gap codes pass the range test: code 5 gives index 3, whose slot is null and must not be
  // called.
  if (fn == nullptr) return nullptr;
  return fn(rect, adjustCount, adjust, flipH, flipV, pointCount, size);
}
