// The extended line stroker with a custom dash over any dash values and
// point list: it must end and stay in bounds.
#include <cstddef>
#include <cstdint>

#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "fuzz/documentshare/zpdf/mppt/pdpptln/dash_line_fuzz_input.h"
#include "platform/gfx/bitmap_context.h"

// Strokes one decoded point list twice with the same dash values: first through a line format that
// also carries arrowheads, then by calling the dash routine directly. Input under 27 bytes is
// dropped, and the decoder keeps coordinates within -2048 to 2047.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pdpptlnfuzz::Input in;
  if (!pdpptlnfuzz::Decode(data, size, in)) return 0;
  platform::gfx::BitmapContext bitmap(8, 8);
  GraphicContext gc(&bitmap, PDFloatRect{0, 0, 8, 8}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);

  tagPDPptLineFormatEx format{};
  format.line.dashStyle = 9;
  format.line.lineStyle = 6;
  format.line.pattern = kPptNone;
  format.line.width = 1;
  format.line.startArrowStyle = in.arrows[0];
  format.line.startLengthClass = in.arrows[1];
  format.line.startWidthClass = in.arrows[2];
  format.line.endArrowStyle = in.arrows[3];
  format.line.endLengthClass = in.arrows[4];
  format.line.endWidthClass = in.arrows[5];
  // Values go through unclamped, including zero and negative ones. Dashes {2, 10, 1, 30, 5} mean
  // two of length 10, one of length 30 and a gap of 5, so the gap lands in dashLength3.
  format.dashValue1 = in.dash[0];
  format.dashLength1 = in.dash[1];
  format.dashValue2 = in.dash[2];
  format.dashLength2 = in.dash[3];
  format.dashLength3 = in.dash[4];
  tagPOINT* points = in.points.empty() ? nullptr : in.points.data();
  pdpptwin::StrokeWindowsLineEx(&gc, points, in.points.size(), &format, in.closed ? 1 : 0);
  pdpptwin::DashLineEx(&gc, points, in.points.size(), in.closed ? 1 : 0, 0, in.dash[0], in.dash[1],
                       in.dash[2], in.dash[3], in.dash[4]);
  // Clears state held by the line code, so this input cannot affect the next.
  pdpptwin::ResetLineStateForTesting();
  return 0;
}
