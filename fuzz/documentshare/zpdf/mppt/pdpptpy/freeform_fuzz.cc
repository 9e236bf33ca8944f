// Both whole-freeform members of the newer layout over any entry types,
// counts and points, on the recording backend: they must end, stay in
// bounds and leave the caller's records as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "documentshare/zpdf/mppt/pdpptfl.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "fuzz/documentshare/zpdf/mppt/pdpptpy/freeform_fuzz_input.h"
#include "platform/gfx/recording_context.h"

// Plays one decoded freeform through both members, sharing the fill, line, shadow and 3-D records
// between the calls. The flag byte picks which effects are on; the rest of each record is fixed.
// Copies of fill and line taken beforehand are compared after both calls, and a difference aborts
// the run so that the fuzzer reports it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pdpptpyfuzz::FreeformInput in;
  if (!pdpptpyfuzz::DecodeFreeform(data, size, in)) return 0;
  platform::gfx::RecordingContext rec;
  GraphicContext gc(&rec, PDFloatRect{0, 0, 1000, 1000}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);

  tagPDPptFillFormat fill;
  std::memset(&fill, 0, sizeof fill);
  fill.kind = (in.flags & 8) != 0 ? kPptNone : 1;
  fill.color.color = 0x0000FF;
  tagPDPptLineFormatEx line{};
  line.line.dashStyle = 1;
  line.line.lineStyle = 1;
  line.line.pattern = kPptNone;
  line.line.width = 1;
  line.line.startArrowStyle = line.line.endArrowStyle = kPptNone;
  tagPDPptShadowFormat shadow;
  std::memset(&shadow, 0, sizeof shadow);
  shadow.type = 1;
  shadow.offsetX = shadow.offsetY = 3;
  shadow.xml.present = (in.flags & 3) != 0 ? 1 : 0;
  // Bit 0 wins when both shadow bits are set: flags 1 and 3 give 48, flags 2 gives 49. With
  // neither set the kind is 49 but present is 0.
  shadow.xml.kind = (in.flags & 1) != 0 ? 48 : 49;
  shadow.xml.xScale = shadow.xml.yScale = 1;
  shadow.xml.distance = 4;
  tagPDPptThreeDFormat threeD{};
  threeD.kind = (in.flags & 4) != 0 ? 1 : 0;
  // Must follow the last write to fill and line above, or the comparison below would abort on this
  // function's own change.
  const tagPDPptFillFormat fillBefore = fill;
  const tagPDPptLineFormatEx lineBefore = line;

  // The decoder appends types and points in pairs, so one count serves both arrays; it is at most
  // 2048.
  const unsigned long n = in.types.size();
  const tagPOINT* points = n > 0 ? in.points.data() : nullptr;
  const int32_t* types = n > 0 ? in.types.data() : nullptr;
  const tagSIZE box{200, 200};
  // This call takes the plain line format inside the extended one, while the next takes the whole
  // extended record.
  pdpptwin::WindowsPlayFreeformV2(&gc, n, points, types, 0.3f, tagPOINT{100, 100}, tagPOINT{0, 0}, box, 0, 0, &fill,
                                  &line.line, &shadow, &threeD);
  pdpptwin::WindowsPlayFreeformExV2(&gc, n, points, types, 0, tagPOINT{100, 100}, tagPOINT{0, 0}, box, 1, 0, &fill,
                                    &line, &shadow, &threeD);
  // Compares raw bytes, so the drawing code may not leave even a temporary adjustment behind in
  // either record.
  if (std::memcmp(&fill, &fillBefore, sizeof fill) != 0 || std::memcmp(&line, &lineBefore, sizeof line) != 0)
    std::abort();
  pdpptwin::ResetLineStateForTesting();
  pdpptwin::ResetFillStateForTesting();
  DvSetCurrentGC(nullptr);
  return 0;
}
