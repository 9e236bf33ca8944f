// The polygon member with any shadow record, fill and line kind and
// outline, on the recording backend: it must end and stay in bounds.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "documentshare/zpdf/mppt/pdpptfl.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "fuzz/documentshare/zpdf/mppt/pdpptpy/shadow_fuzz_input.h"
#include "platform/gfx/recording_context.h"

// Turns one decoded input into shadow, fill and line records, then plays the same outline as a
// polygon, as a polygon with the extended line format, and as an open polyline without a fill. The
// three calls share the shadow record and geometry; the 3-D record goes to the first alone. Line,
// fill and current-context state is cleared last, before the local context goes away.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pdpptpyfuzz::Input in;
  if (!pdpptpyfuzz::Decode(data, size, in)) return 0;
  platform::gfx::RecordingContext rec;
  GraphicContext gc(&rec, PDFloatRect{0, 0, 1000, 1000}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);

  tagPDPptShadowFormat s;
  std::memset(&s, 0, sizeof s);
  s.type = in.type;
  s.offsetX = in.offsetX;
  s.offsetY = in.offsetY;
  s.color = 0x336699;
  s.transparency = in.transparency;
  s.outlineOption = in.flags & 1;
  // Flags 0x0E turn on the effect shadow, its colour option and the 3-D effect, and leave the
  // outline option off.
  s.xml.present = (in.flags & 2) != 0 ? 1 : 0;
  s.xml.kind = in.effectKind;
  s.xml.alignment = in.alignment;
  s.xml.distance = in.distance;
  s.xml.direction = in.direction;
  s.xml.xScale = in.xScale;
  s.xml.yScale = in.yScale;
  s.xml.xSkew = in.xSkew;
  s.xml.ySkew = in.ySkew;
  s.xml.color = 0x00FF00;
  s.xml.transparency = in.effectTransparency;
  s.xml.colorOption = (in.flags & 4) != 0 ? 1 : 0;

  tagPDPptFillFormat fill;
  std::memset(&fill, 0, sizeof fill);
  // The kind comes from a fixed list whose records hold no pointers, so the zeroed record needs no
  // buffers behind it.
  fill.kind = in.fillKind;
  fill.pattern.pattern = in.pattern;
  // One byte feeds three fields: 13 gives pattern 13, style 5 and gradient kind 1.
  fill.gradient.style = in.pattern % 8;
  fill.gradient.gradientKind = in.pattern % 4;
  tagPDPptLineFormat line{};
  line.dashStyle = in.dash;
  line.lineStyle = 1;
  line.pattern = in.linePattern;
  line.width = 2;
  line.startArrowStyle = line.endArrowStyle = kPptNone;
  tagPDPptLineFormatEx lineEx{};
  // Copied before the style is replaced below, so line keeps dash style 9 for the plain polygon
  // and polyline calls.
  lineEx.line = line;
  // The custom dash (style 9) has its own target; here it would only cut
  // the wide outlines into millions of recorded dashes.
  if (lineEx.line.dashStyle == 9) lineEx.line.dashStyle = 1;
  tagPDPptThreeDFormat threeD{};
  threeD.kind = (in.flags & 8) != 0 ? 1 : 0;

  tagPOINT* points = in.points.empty() ? nullptr : in.points.data();
  const unsigned long n = in.points.size();
  const tagPOINT origin = n > 0 ? in.points[0] : tagPOINT{0, 0};
  const tagSIZE box{100, 80};
  // Half the 100 x 80 box from the origin: a first point of (10, 20) puts the centre at (60, 60).
  // Scaled coordinates stay below 2^27 in size or equal to it, so the sums fit in 32 bits.
  const tagPOINT centre{origin.x + 50, origin.y + 40};
  pdpptwin::WindowsPlayPolygon(&gc, n, points, in.rotation, centre, origin, box, 0, 0, &fill, &line, &s, &threeD);
  pdpptwin::WindowsPlayPolygonEx(&gc, n, points, in.rotation, centre, origin, box, 0, 0, &fill, &lineEx, &s,
                                 nullptr);
  pdpptwin::WindowsPlayPolyline(&gc, n, points, in.rotation, centre, origin, box, 0, 0, &line, &s, nullptr);
  pdpptwin::ResetLineStateForTesting();
  pdpptwin::ResetFillStateForTesting();
  DvSetCurrentGC(nullptr);
  return 0;
}
