// Random fill records of every kind through the fill dispatcher on the
// recording backend: they must stay in bounds and end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "documentshare/zpdf/mppt/pdpptfl.h"
#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdmac/pd_region.h"
#include "fuzz/documentshare/zpdf/mppt/pdpptfill/fill_fuzz_input.h"
#include "platform/gfx/recording_context.h"

// Decodes one input into a fill record, points that form the outline, and a tail, then draws the
// same record through the region, polygon and ellipse entry points on one context. The fill format
// and the calls borrow the buffers held by in, so it must outlive the draws. State kept between
// calls is reset at the end, so that a result depends on its own input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pdpptfillfuzz::Fill in;
  if (!pdpptfillfuzz::DecodeFill(data, size, in)) return 0;
  // The device is the 64-pixel page, as a window's would be: what lies
  // beyond it is never drawn.
  platform::gfx::RecordingContext rec(platform::gfx::Rect(0, 0, 64, 64));
  GraphicContext gc(&rec, PDFloatRect{0, 0, 64, 64}, 0);
  gc.SetMapMode(in.kind & 0x80 ? GraphicContext::kMapTwips : GraphicContext::kMapPixels);

  tagPDPptFillFormat fill{};
  // The low seven bits less 2 give kinds -2 to 125; the top bit has already chosen the map mode.
  // Byte 0x90 is kind 14 in twips.
  fill.kind = static_cast<int8_t>(in.kind & 0x7F) - 2;
  static_assert(sizeof(fill) - sizeof(fill.kind) >= pdpptfillfuzz::kRecord);
  // Raw input bytes now lie where some kinds keep pointers, so the switch below must run before
  // the first draw.
  std::memcpy(reinterpret_cast<unsigned char*>(&fill.color), in.record, pdpptfillfuzz::kRecord);
  unsigned char* tail = in.tail.empty() ? nullptr : in.tail.data();
  const auto tailSize = static_cast<uint32_t>(in.tail.size());
  auto own = [&](tagPDPptPicture& p) {
    p.data = tail;
    p.dataSize = tailSize;
  };
  switch (fill.kind) {
    case 4: own(fill.texture.picture); break;
    case 6: own(fill.picture); break;
    case 10: own(fill.textureEx.picture); break;
    case 12: own(fill.pictureEx.picture); break;
    case 14: own(fill.xmlPic.picture); break;
    case 13:
      fill.xmlGrad.stops = reinterpret_cast<tagPDPptgs*>(tail);
      // The division drops a partial last stop: two and a half stops' worth of bytes counts as
      // two.
      fill.xmlGrad.stopCount = static_cast<int32_t>(in.tail.size() / sizeof(tagPDPptgs));
      if (fill.xmlGrad.stopCount == 0) fill.xmlGrad.stops = nullptr;
      break;
    default: break;
  }
  // Keep boxes small so banded gradients stay quick.
  const tagPOINT origin{static_cast<int8_t>(in.record[0]), static_cast<int8_t>(in.record[1])};
  const tagSIZE box{static_cast<int8_t>(in.record[2]), static_cast<int8_t>(in.record[3])};
  // The leading record bytes serve twice, as fill data and as geometry. A signed byte over 16
  // spans -8 to 7.9375, so byte 8 gives 0.5.
  const float angle = static_cast<int8_t>(in.record[4]) / 16.0f;
  tagPOINT* points = in.points.empty() ? nullptr : in.points.data();
  const unsigned long count = in.points.size();
  std::unique_ptr<PDMutablePath> region(CreatePolygonRgn(points, static_cast<int>(count), 1));
  pdpptwin::FillWindowsRegion(&gc, region.get(), origin, box, angle, {0, 0}, &fill, points, count, 0, 0);
  pdpptwin::FillWindowsPolygon(&gc, points, count, origin, box, &fill, angle, nullptr, 0, 0);
  // The order is top, left, bottom, right: origin (2, 3) with box 20 x 16 gives {3, 2, 19, 22}.
  pdpptwin::FillWindowsEllipse(&gc, Rect{int16_t(origin.y), int16_t(origin.x), int16_t(origin.y + box.cy), int16_t(origin.x + box.cx)},
                               origin, box, &fill, angle, nullptr, 0, 0);
  pdpptwin::ResetFillStateForTesting();
  DvSetCurrentGC(nullptr);
  return 0;
}
