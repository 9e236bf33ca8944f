// Random marked point lists through the freeform painter with random fill,
// line and shadow records, drawn on a small bitmap context.
#include <cstdint>
#include <vector>

#include "documentshare/zpdf/mppt/GdiplusRender/gp_freeform.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "fuzz/documentshare/zpdf/mppt/pdppt/gp_freeform_fuzz_input.h"
#include "platform/gfx/bitmap_context.h"

// The 32 header bytes are folded into fill, line and shadow records, mostly by remainder or
// scaling, and the marked points are then drawn through CFreeform with those records. Nothing is
// compared afterwards; a run fails only by crashing or tripping a sanitizer. The records and the
// freeform are given pointers into local vectors, which have to stay alive and unresized until
// Draw returns.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gpfreeformfuzz::Input in;
  if (!gpfreeformfuzz::Decode(data, size, in)) return 0;
  const uint8_t* h = in.header;
  auto s8 = [](uint8_t v) { return static_cast<int8_t>(v); };
  tagPDPptFillFormat fill{};
  std::vector<tagPDPptgs> stops = {{0x0000FF, 0, 0}, {0xFF0000, h[4] / 255.0f, h[5] % 101}};
  // Red sits in the low byte: 200, 0, 40 gives 0x2800C8.
  const uint32_t colour = h[1] | h[2] << 8 | uint32_t{h[3]} << 16;
  // Header bytes 4 to 7 are shared by the fill cases, so one byte can steer several fields; in
  // case 3, h[7] picks both the kind (1 to 3) and the preset (0 to 25).
  switch (h[0] % 6) {
    case 0: fill.kind = kPptNone; break;
    case 1: fill.kind = 1; fill.color = {colour, h[4] / 255.0f}; break;
    case 2: fill.kind = 7; fill.hatch.style = h[5]; fill.hatch.foreColor = colour; break;
    case 3:
      fill.kind = 9;
      fill.gradientEx.gradientKind = 1 + h[7] % 3;
      fill.gradientEx.style = h[5];
      fill.gradientEx.variant = h[6] % 5;
      fill.gradientEx.preset = h[7] % 26;
      fill.gradientEx.color1 = colour;
      fill.gradientEx.color2 = ~colour & 0xFFFFFF;
      fill.gradientEx.rotateWithShape = h[6] & 1;
      break;
    case 4:
      fill.kind = 13;
      fill.xmlGrad.pathKind = 17 + h[7] % 7;
      fill.xmlGrad.linear.angle = s8(h[6]) * 10;
      fill.xmlGrad.tileRect = {s8(h[5]), s8(h[6]), s8(h[7]), s8(h[4])};
      // Must match the length of the stops vector above.
      fill.xmlGrad.stopCount = 2;
      fill.xmlGrad.stops = stops.data();
      break;
    default: fill.kind = 5; break;
  }
  tagPDPptLineFormat line{};
  // Remainder 9 means no dash style. The same byte's top bit turns on a pattern: 0x81 (129) gives
  // no dash style and pattern 34.
  line.dashStyle = h[8] % 10 == 9 ? kPptNone : h[8] % 10;
  line.lineStyle = 1;
  line.pattern = h[8] & 0x80 ? 1 + h[8] % 48 : kPptNone;
  line.width = h[9] / 8.0f;
  line.startArrowStyle = h[10] % 8;
  // The remainder keeps its sign, so the classes run from -4 to 4 and negative ones are covered
  // too.
  line.startLengthClass = s8(h[11]) % 5;
  line.startWidthClass = s8(h[12]) % 5;
  line.endArrowStyle = h[13] % 8;
  line.endLengthClass = s8(h[14]) % 5;
  line.endWidthClass = s8(h[15]) % 5;
  line.transparency = h[16] / 255.0f;
  tagPDPptShadowFormat shadow{};
  shadow.type = h[17] == 0xFF ? kPptNone : h[17] % 26;
  shadow.xml.present = h[18] & 1;
  // The field holds a character, not a number.
  shadow.xml.kind = h[19] & 1 ? '1' : '0';
  shadow.xml.alignment = h[20] % 10;
  shadow.xml.distance = s8(h[21]);
  shadow.xml.direction = h[22] / 40.0f;
  // A byte of 64 is scale 1; negative bytes give negative scales.
  shadow.xml.xScale = s8(h[23]) / 64.0f;
  shadow.xml.yScale = s8(h[24]) / 64.0f;
  shadow.xml.xSkew = s8(h[25]) / 100.0f;
  shadow.xml.ySkew = s8(h[26]) / 100.0f;
  shadow.xml.color = colour;
  shadow.offsetX = s8(h[27]);
  shadow.offsetY = s8(h[28]);
  shadow.color = colour;
  shadow.outlineOption = h[29] & 1;
  shadow.xml.colorOption = h[30] & 1;
  tagPDPptThreeDFormat threeD{};
  platform::gfx::BitmapContext ctx(48, 48, platform::gfx::BitmapContext::Origin::kTopLeft);
  GraphicContext gc(&ctx, nullptr, 0);
  tagPOINT position{4, 4}, centre{24, 24};
  tagSIZE box{40, 40};
  // h[31] serves three arguments. Its top bit is also the sign, so the second flag is 1 exactly
  // when the rotation is negative.
  GdiplusRender::tagShapeDrawingProperty property(&gc, position, box, centre, s8(h[31]) / 20.0f, h[31] & 1,
                                                  h[31] >> 7, nullptr, 0, fill, line, shadow, threeD, nullptr);
  // Points and marks are parallel arrays under one count, which is zero when the input is just the
  // header.
  GdiplusRender::CFreeform freeform(property, in.points.size(), in.points.data(), in.marks.data());
  freeform.Draw();
  return 0;
}
