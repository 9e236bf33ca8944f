// Gradient fills of the older autoshape painter: colour ramps from the
// gradient records and the 24 preset gradients, the banded fills (parallel
// lines, or nested outlines toward a corner, the centre or along the
// shape's own outline), the extended-record entries with their smooth
// styles, and the raster helpers of path gradients.
//
// Bands are stroked on the platform context behind the GraphicContext in
// device units, each in one ramp colour, opaque. Device coordinates stay
// 32-bit. Results are 1 for success (also with nothing to draw) and 0 for
// a refusal. The painters set the process-wide current context, so they run
// on the page's drawing thread only.
#pragma once

#include <cstdint>

#include "documentshare/include/hmf/kq/pd_rect.h"
#include "documentshare/zpdf/mppt/pdpptrn.h"

class GraphicContext;
struct PDMutablePath;

namespace pdpptwin {

// ---- colour ramps ----------------------------------------------------------

// One linear colour segment: start colour, change of each channel over the
// segment and the share of the ramp it covers.
struct tagPDPresetFillData {
  tagPDColor color;
  int32_t deltaRed;
  int32_t deltaGreen;
  int32_t deltaBlue;
  float fraction;
};

// The segments expanded into count colours (count below 1 counts as 1) and
// a transparency ramp from start in steps of (end - start) / count. Entries
// the segments do not reach take the last colour written (the first
// segment's start colour when none is). 0 with nothing written when an
// array is null.
int RepairPresetData(tagPDColor* colors, float* ramp, long count, float start, float end,
                     const tagPDPresetFillData* segments, long segmentCount);
// Preset gradient 1..24; 0 with nothing written for any other number.
int RepairPresetFillData(tagPDColor* colors, float* ramp, unsigned long count, float start,
                         float end, unsigned long preset);
// Kind 3 preset, kinds 1 and 2 from color1 to color2, with the record's two
// transparencies; 0 for any other kind.
int RepairGradientData(tagPDColor* colors, float* ramp, unsigned long count,
                       const tagPDPptGradientFillEx* fill);
// The old record: kind 1 shades color1 toward black (degree below 0.5) or
// white; the transparency ramp is all 0.
int RepairOldVersonGradientData(tagPDColor* colors, float* ramp, unsigned long count,
                                const tagPDPptGradientFill* fill);

// ---- linear banded fills -------------------------------------------------

// Band painters: every second ramp entry strokes one band across the box,
// then a closing line at the far edge. An empty ramp draws nothing.
int FillHorizontalEx(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                     float angle, tagPOINT centre, const tagPDColor* colors, unsigned long count,
                     unsigned char forward);
int FillVerticalEx(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                   float angle, tagPOINT centre, const tagPDColor* colors, unsigned long count,
                   unsigned char forward);
int FillDiaUpEx(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size, float angle,
                tagPOINT centre, long offset, const tagPDColor* colors, unsigned long count,
                unsigned char forward);
int FillDiaDownEx(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                  float angle, tagPOINT centre, long offset, const tagPDColor* colors,
                  unsigned long count, unsigned char forward);

// Variant 1..4 as one or two painter calls over the normalised box; the
// transparencies are not read. 0 without colours or for another variant.
int FillWithHorizontalGradientEx(GraphicContext* gc, PDMutablePath* region, tagPOINT origin,
                                 tagSIZE size, float angle, tagPOINT centre, unsigned long variant,
                                 const tagPDColor* colors, const float* transparencies,
                                 unsigned long count);
int FillWithVerticalGradientEx(GraphicContext* gc, PDMutablePath* region, tagPOINT origin,
                               tagSIZE size, float angle, tagPOINT centre, unsigned long variant,
                               const tagPDColor* colors, const float* transparencies,
                               unsigned long count);
int FillWithDiaUpGradientEx(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                            float angle, tagPOINT centre, unsigned long variant,
                            const tagPDColor* colors, const float* transparencies,
                            unsigned long count);
int FillWithDiaDownGradientEx(GraphicContext* gc, PDMutablePath* region, tagPOINT origin,
                              tagSIZE size, float angle, tagPOINT centre, unsigned long variant,
                              const tagPDColor* colors, const float* transparencies,
                              unsigned long count);

// ---- corner and centre banded fills --------------------------------------

// Corner 1 origin corner, 2 across the width, 3 across the height, any
// other the far corner, of the box as given.
int FillCorneEx(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size, float angle,
                tagPOINT centre, const tagPDColor* colors, unsigned long count, unsigned char forward,
                unsigned char corner);
int FillCenterEx(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                 float angle, tagPOINT centre, const tagPDColor* colors, unsigned long count,
                 unsigned char forward);
// Rings of the outline shrunk toward the centre; the box sizes the ring
// table. Fewer than two colours or two rings, or a table above
// platform::gfx::Image::kMaxPixels points, draw nothing.
int FillCustomCenterEx(GraphicContext* gc, PDMutablePath* region, const tagPOINT* outline,
                       unsigned long outlineCount, tagPOINT origin, tagSIZE size, float angle,
                       tagPOINT centre, const tagPDColor* colors, unsigned long count,
                       unsigned char forward);
// Corner from the variant's low byte, ramp reversed.
int FillWithCorneGradientEx(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                            float angle, tagPOINT centre, unsigned long variant,
                            const tagPDColor* colors, const float* transparencies,
                            unsigned long count);
// Variant 1 reversed, 2 forward; 0 for another variant.
int FillWithCenterGradientEx(GraphicContext* gc, PDMutablePath* region, tagPOINT origin,
                             tagSIZE size, float angle, tagPOINT centre, unsigned long variant,
                             const tagPDColor* colors, const float* transparencies,
                             unsigned long count);
int FillWithCustomCenterGradientEx(GraphicContext* gc, PDMutablePath* region, tagPOINT origin,
                                   tagSIZE size, float angle, tagPOINT centre,
                                   unsigned long variant, const tagPDColor* colors,
                                   const float* transparencies, unsigned long count,
                                   const tagPOINT* outline, unsigned long outlineCount);

// ---- extended gradient fills ---------------------------------------------

// Styles 1..7 and 9 banded, 17..22 smooth; 0 for any other style.
int GradientWindowsRegionEx(GraphicContext* gc, PDMutablePath* region, tagPOINT point, tagSIZE size,
                            float rotation, tagPOINT center, const tagPDPptGradientFillEx* fill,
                            const tagPOINT* points, unsigned long pointCount);
// Ramps of the larger box side, the region clipped, the banded fill of the
// style. A box of zero size answers 1 before anything is prepared.
int GradientWindowsRegionExPPT(GraphicContext* gc, PDMutablePath* region, tagPOINT point,
                               tagSIZE size, float rotation, tagPOINT center,
                               const tagPDPptGradientFillEx* fill, const tagPOINT* points,
                               unsigned long pointCount);
// Clips to the region; with smooth drawing switched on, fills the
// background colour and strokes the smooth style band by band (1), else 0.
int GradientWindowsRegionExSO(GraphicContext* gc, PDMutablePath* region, tagPOINT point,
                              tagSIZE size, float rotation, tagPOINT center,
                              const tagPDPptGradientFillEx* fill);
// Smooth drawing is off unless switched on.
void SetSmoothGradientsEnabled(bool on);
bool SmoothGradientsEnabled();

// The smooth styles over a normalised box; they neither clip nor read the
// region. 1.
int GradientExLinearAxial(GraphicContext* gc, PDMutablePath* region, tagPOINT point, tagSIZE size,
                          const tagPDPptGradientFillEx* fill, int linear);
int GradientExRadial(GraphicContext* gc, PDMutablePath* region, tagPOINT point, tagSIZE size,
                     const tagPDPptGradientFillEx* fill);
int GradientExEllipsoid(GraphicContext* gc, PDMutablePath* region, tagPOINT point, tagSIZE size,
                        const tagPDPptGradientFillEx* fill);
int GradientExSquare(GraphicContext* gc, PDMutablePath* region, tagPOINT point, tagSIZE size,
                     const tagPDPptGradientFillEx* fill);
int GradientExRectangular(GraphicContext* gc, PDMutablePath* region, tagPOINT point, tagSIZE size,
                          const tagPDPptGradientFillEx* fill);

// The band colour k of m steps from color1 to color2 (m of 1: color1), as
// 0x00BBGGRR.
uint32_t SmoothBandColor(uint32_t color1, uint32_t color2, long k, long m);
// The point count of an ellipsoid ring of radii ra and rb.
unsigned EllipsoidRingPoints(long ra, long rb);

// ---- path-gradient raster helpers ----------------------------------------

// Each byte (x byte * a + y byte * b) / 256, for a + b = 256.
unsigned long INTERPOLATE_PIXEL_256(unsigned long x, unsigned long a, unsigned long y,
                                    unsigned long b);
// Distance from point to the line through a and b, truncated; the foot of
// the perpendicular goes to foot.
int DistancePointLine(tagPOINT point, const tagPOINT* a, const tagPOINT* b, tagPOINT* foot);
// The 1024-entry colour table from stops in ascending position (0 or 1);
// colorSum becomes the last stop's index. No stops leave an empty table.
void RepaireXmlColors(const unsigned long* colors, const int* positions, unsigned short count);
// The walk over the rings between centre and every outline edge; paints
// nothing. The point count.
unsigned DrawXMLPathGradient(GraphicContext* gc, tagPOINT origin, tagSIZE size, tagPOINT centre,
                             const tagPOINT* points, unsigned long count, float angle);

constexpr int kXmlColorTableSize = 1024;
// The process-wide table and its sum.
const uint32_t* XmlColorTable();
int32_t XmlColorSum();
// Zeroes the table and the sum and switches smooth drawing off.
void ResetFillStateForTesting();

}  // namespace pdpptwin
