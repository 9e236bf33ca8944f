// Every round-shape, bracket, arrow, ribbon, scroll and wave member over any adjust counts and
// values (NaN, infinities, huge, negative) and frame sizes, on the
// recording backend: they must end, stay in bounds and leave the caller's
// records as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "documentshare/zpdf/mppt/pdpptfl.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "fuzz/documentshare/zpdf/mppt/pdpptpy/shape_fuzz_input.h"
#include "platform/gfx/recording_context.h"

using namespace pdpptwin;

namespace {

// Member bytes wrap at this count: 53 % 31 gives 22, the one remainder without a case label, so it
// runs the default branch. A new case needs this modulus raised, or the switch cannot reach it.
constexpr int kMembers = 31;

// Each rectangle takes four signed 16-bit halves, two adjust words, so starts 0, 4, 8 and 12 share
// no bytes. Nothing orders the values, so sides may be negative or crossed. Halves come after the
// float clamp: bytes that read as 2048.0f become 1000.0f, whose halves are 0 and 17530.
Rect RectAt(const pdpptpyfuzz::ShapeInput& in, size_t half) {
  return Rect{in.Half(half), in.Half(half + 1), in.Half(half + 2), in.Half(half + 3)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pdpptpyfuzz::ShapeInput in;
  // Only an input shorter than the seven-byte head is refused. A cut-off value list still runs,
  // with the remaining adjust values at 0.
  if (!pdpptpyfuzz::DecodeShape(data, size, in)) return 0;
  platform::gfx::RecordingContext rec;
  // The context draws through rec, so rec is declared first and destroyed last.
  GraphicContext gc(&rec, PDFloatRect{-2000, -2000, 4000, 4000}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);

  // Cleared as raw bytes, padding included, because the check at the end compares the whole record
  // with memcmp.
  tagPDPptFillFormat fill;
  std::memset(&fill, 0, sizeof fill);
  fill.kind = (in.flags & 8) != 0 ? 5 : 1;
  fill.color.color = 0x0000FF;
  tagPDPptLineFormat line{};
  line.dashStyle = (in.flags & 16) != 0 ? kPptNone : 1;
  line.lineStyle = 1;
  line.pattern = kPptNone;
  line.width = 1;
  line.startArrowStyle = line.endArrowStyle = kPptNone;
  tagPDPptShadowFormat shadow;
  std::memset(&shadow, 0, sizeof shadow);
  shadow.type = (in.flags & 32) != 0 ? 1 : kPptNone;
  shadow.offsetX = shadow.offsetY = 3;
  tagPDPptThreeDFormat threeD{};
  threeD.kind = (in.flags & 4) != 0 ? 1 : 0;
  // Copied after the last assignment to either record; a field set below this point would count as
  // a change and abort the run.
  const tagPDPptFillFormat fillBefore = fill;
  const tagPDPptLineFormat lineBefore = line;

  const int h = in.flags & 1, v = (in.flags >> 1) & 1;
  const float r = (in.flags & 64) != 0 ? 0.4f : 0.0f;
  const tagSIZE box{in.cx, in.cy};
  // The centre is halved with integer division, which truncates toward zero: a width of -300 gives
  // -150, and -5 gives -2. Frame sides may be zero or negative.
  const tagPOINT o{0, 0}, c{in.cx / 2, in.cy / 2};
  // The claimed count goes up to 255 while a points at eight floats, so a member that indexed by n
  // alone would read past the array.
  const unsigned char n = in.count;
  const float* a = in.adjust;
  switch (in.member % kMembers) {
    case 0:
      // The two points reuse the first four halves, the same bytes as the first rectangle.
      WindowsPlaySmileyFace(&gc, RectAt(in, 0), RectAt(in, 4), RectAt(in, 8), RectAt(in, 12),
                            tagPOINT{in.Half(0), in.Half(1)}, tagPOINT{in.Half(2), in.Half(3)}, r, c, o, box, h, v,
                            &fill, &line, &shadow, &threeD);
      break;
    case 1:
      WindowsPlayDonut(&gc, RectAt(in, 0), RectAt(in, 4), r, c, o, box, h, v, &fill, &line, &shadow, &threeD);
      break;
    case 2:
      // The rectangles use up words 0 to 3, so the two scalars come from words 4 and 5 and can
      // vary on their own, NaN included.
      WindowsPlayNoSymbol(&gc, RectAt(in, 0), RectAt(in, 4), a[4], r, c, o, box, h, v, &fill, &line, &shadow, &threeD,
                          a[5]);
      break;
    case 3: WindowsPlayBlockArc(&gc, n, a, r, c, o, box, h, v, &fill, &line, &shadow, &threeD); break;
    case 4: WindowsPlayHeartPolygon(&gc, r, c, o, box, h, v, &fill, &line, &shadow, &threeD); break;
    case 5: WindowsPlaySun(&gc, n, a, r, c, o, box, h, v, &fill, &line, &shadow, &threeD); break;
    // Extents are the low 20 bits of a float's pattern, not its value: 0.25f and 0.5f both give 0,
    // while 0.7f (0x3F333333) gives 209715.
    case 6: WindowsPlayMoon(&gc, in.Extent(0), r, c, o, box, h, v, &fill, &line, &shadow, &threeD); break;
    case 7:
      WindowsPlayDoubleBracket(&gc, in.Extent(0), in.Extent(1), r, c, o, box, h, v, &fill, &line, &shadow, &threeD);
      break;
    case 8:
      WindowsPlayDoubleBrace(&gc, in.Extent(0), in.Extent(1), r, c, o, box, h, v, &fill, &line, &shadow, &threeD);
      break;
    case 9: WindowsPlayPlaque(&gc, in.Extent(0), in.Extent(1), r, c, o, box, h, v, &fill, &line, &shadow, &threeD); break;
    case 10:
      WindowsPlaySingleBracket(&gc, in.Extent(0), in.Extent(1), r, c, o, box, h, v, &fill, &line, &shadow, &threeD);
      break;
    case 11:
      WindowsPlaySingleBraceXML(&gc, in.Extent(0), in.Extent(1), in.Extent(2), r, c, o, box, h, v, &fill, &line, &shadow,
                                &threeD);
      break;
    case 12:
      WindowsPlaySingleBrace(&gc, in.Extent(0), in.Extent(1), in.Extent(2), r, c, o, box, h, v, &fill, &line, &shadow,
                             &threeD);
      break;
    case 13: WindowsPlayBentArrow(&gc, n, a, r, c, o, box, h, v, &fill, &line, &shadow, &threeD); break;
    case 14: WindowsPlayUTurnArrow(&gc, n, a, r, c, o, box, h, v, &fill, &line, &shadow, &threeD); break;
    case 15: WindowsPlayStripedRightArrow(&gc, n, a, r, c, o, box, h, v, &fill, &line, &shadow, &threeD, 0); break;
    case 16: WindowsPlayCircularArrowCallout(&gc, n, a, r, c, o, box, h, v, &fill, &line, &shadow, &threeD); break;
    case 17: WindowsPlayCurvedRightArrow(&gc, n, a, r, c, o, box, h, v, &fill, &line, &shadow, &threeD); break;
    case 18: WindowsPlayCurvedLeftArrow(&gc, n, a, r, c, o, box, h, v, &fill, &line, &shadow, &threeD); break;
    case 19: WindowsPlayCurvedUpArrow(&gc, n, a, r, c, o, box, h, v, &fill, &line, &shadow, &threeD); break;
    case 20: WindowsPlayCurvedDownArrow(&gc, n, a, r, c, o, box, h, v, &fill, &line, &shadow, &threeD); break;
    // Unlike case 2, both scalars are constants here, so this form is reached whatever words 4 and
    // 5 hold.
    case 21:  // the no-symbol's thick form
      WindowsPlayNoSymbol(&gc, RectAt(in, 0), RectAt(in, 4), 135, r, c, o, box, h, v, &fill, &line, &shadow, &threeD,
                          0.5f);
      break;
    case 23: WindowsPlayUpRibbon(&gc, n, a, r, c, o, box, h, v, &fill, &line, &shadow, &threeD); break;
    case 24: WindowsPlayDownRibbon(&gc, n, a, r, c, o, box, h, v, &fill, &line, &shadow, &threeD); break;
    case 25: WindowsPlayCurvedUpRibbon(&gc, n, a, r, c, o, box, h, v, &fill, &line, &shadow, &threeD); break;
    case 26: WindowsPlayCurvedDownRibbon(&gc, n, a, r, c, o, box, h, v, &fill, &line, &shadow, &threeD); break;
    // The reference is read from the same four bytes as a[0], so the two change together: 0.1f
    // there also means a reference of -13107 by 15820. With bit 7 clear the member gets a null
    // reference instead.
    case 27: {  // a reference size from the input, zero sides included
      const tagSIZE reference{in.Half(0), in.Half(1)};
      WindowsPlayVerticalScroll(&gc, n, a, r, c, o, box, h, v, &fill, &line, &shadow, &threeD,
                                (in.flags & 128) != 0 ? &reference : nullptr);
      break;
    }
    case 28: {
      const tagSIZE reference{in.Half(0), in.Half(1)};
      WindowsPlayHorizontalScroll(&gc, n, a, r, c, o, box, h, v, &fill, &line, &shadow, &threeD,
                                  (in.flags & 128) != 0 ? &reference : nullptr);
      break;
    }
    case 29: WindowsPlayWave(&gc, n, a, r, c, o, box, h, v, &fill, &line, &shadow, &threeD); break;
    case 30: WindowsPlayDoubleWave(&gc, n, a, r, c, o, box, h, v, &fill, &line, &shadow, &threeD); break;
    // Reached only by remainder 22. The frame sides come from words 6 and 7, each 0 to 1048575,
    // well past the int16 range of the other cases, while the centre c is still half of the
    // decoded frame.
    default:  // the sun's disc from huge frames
      WindowsPlaySun(&gc, n, a, r, c, o, tagSIZE{int32_t(in.Extent(6)), int32_t(in.Extent(7))}, h, v, &fill, &line,
                     &shadow, &threeD);
      break;
  }
  // Comparing bytes covers fields added later without listing them here.
  if (std::memcmp(&fill, &fillBefore, sizeof fill) != 0 || std::memcmp(&line, &lineBefore, sizeof line) != 0)
    std::abort();
  // A fuzzing process runs many inputs in turn, so state kept between calls is reset to stop one
  // input from affecting the next. The current context is cleared because gc is a local that ends
  // with this call.
  ResetLineStateForTesting();
  ResetFillStateForTesting();
  DvSetCurrentGC(nullptr);
  return 0;
}
