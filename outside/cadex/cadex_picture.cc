/*
 * Read turns a codec picture descriptor into a layout with planes in Y, U, V order, and ToI420
 * picks the libyuv call for that layout.
 */
#include "outside/cadex/cadex_picture.h"

#include <libyuv.h>

#include <utility>

namespace cadex {

namespace {
constexpr uint32_t kReversedRows = 0x80000000u;
}  // namespace

Picture Read(const VpPictureDesc& d) {
  Picture p;
  // Made unsigned so the top bit can be split off as a flag: 0x80000005 gives base 5 with reversed
  // rows.
  const auto code = static_cast<uint32_t>(d.iColorFormat);
  const uint32_t base = code & ~kReversedRows;
  p.reversed = (code & kReversedRows) != 0;
  switch (base) {
    case 1:
      p.kind = Kind::kRgb;
      break;
    case 5:
      p.kind = Kind::kBgr;
      break;
    case 20:
      p.kind = Kind::kYuy2;
      break;
    case 23:
      p.kind = Kind::kI420;
      break;
    case 24:
      p.kind = Kind::kYv12;
      break;
    default:
      // The planes stay null and the kind stays kBad.
      return p;
  }
  // Only the RGB layouts have a reversed form.
  if (p.reversed && p.kind != Kind::kRgb && p.kind != Kind::kBgr) p.kind = Kind::kBad;
  for (int i = 0; i < 3; ++i) {
    p.plane[i] = d.pPlane[i];
    p.stride[i] = d.iStride[i];
  }
  // I420 order: Y, U, V.
  if (p.kind == Kind::kYv12) {
    std::swap(p.plane[1], p.plane[2]);
    // Strides move with their planes, or U would be read with V's row length.
    std::swap(p.stride[1], p.stride[2]);
  }
  return p;
}

int ToI420(const Picture& s, uint8_t* y, int sy, uint8_t* u, int su, uint8_t* v, int sv, int w, int h) {
  // libyuv reads a source bottom up when its height is negative, so 480 reversed rows are passed
  // as -480.
  const int rows = s.reversed ? -h : h;
  switch (s.kind) {
    case Kind::kRgb:
      return libyuv::RAWToI420(s.plane[0], s.stride[0], y, sy, u, su, v, sv, w, rows);
    case Kind::kBgr:
      return libyuv::RGB24ToI420(s.plane[0], s.stride[0], y, sy, u, su, v, sv, w, rows);
    case Kind::kYuy2:
      return libyuv::YUY2ToI420(s.plane[0], s.stride[0], y, sy, u, su, v, sv, w, h);
    default:
      // Serves I420 and YV12 alike, since Read has already reordered the planes. Callers rule out
      // kBad beforehand, as it has no branch of its own.
      return libyuv::I420Copy(s.plane[0], s.stride[0], s.plane[1], s.stride[1], s.plane[2], s.stride[2], y, sy, u,
                              su, v, sv, w, h);
  }
}

}  // namespace cadex
