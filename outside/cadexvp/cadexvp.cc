// The processing object over libyuv. Mind libyuv's names: its "RAW" is
// R,G,B in memory (our code 1) and its "RGB24" is B,G,R (our code 5).
// I420 to RGB is our own routine, for accurate blue.
#include "outside/cadexvp/cadexvp.h"

#include <libyuv.h>

#include <cstddef>
#include <new>
#include <vector>

#include "outside/cadex/svc_codec_api.h"
#include "outside/cadexvp/rgb_from_i420.h"
#include "platform/base/export.h"

namespace {

constexpr uint32_t kReversedRows = 0x80000000u;

enum class Kind { kRgb, kBgr, kYuy2, kI420, kYv12, kBad };

struct Picture {
  Kind kind = Kind::kBad;
  bool reversed = false;
  uint8_t* plane[3] = {};
  int stride[3] = {};
};

Picture Read(const VpPictureDesc& d) {
  Picture p;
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
    std::swap(p.stride[1], p.stride[2]);
  }
  return p;
}

bool Planar(Kind k) { return k == Kind::kI420 || k == Kind::kYv12; }
bool Rgb(Kind k) { return k == Kind::kRgb || k == Kind::kBgr; }

// Into I420 planes (y, u, v) from a packed picture; a reversed source is
// read bottom up.
int ToI420(const Picture& s, uint8_t* y, int sy, uint8_t* u, int su, uint8_t* v, int sv, int w, int h) {
  const int rows = s.reversed ? -h : h;
  switch (s.kind) {
    case Kind::kRgb:
      return libyuv::RAWToI420(s.plane[0], s.stride[0], y, sy, u, su, v, sv, w, rows);
    case Kind::kBgr:
      return libyuv::RGB24ToI420(s.plane[0], s.stride[0], y, sy, u, su, v, sv, w, rows);
    case Kind::kYuy2:
      return libyuv::YUY2ToI420(s.plane[0], s.stride[0], y, sy, u, su, v, sv, w, h);
    default:
      return libyuv::I420Copy(s.plane[0], s.stride[0], s.plane[1], s.stride[1], s.plane[2], s.stride[2], y, sy, u,
                              su, v, sv, w, h);
  }
}

// From I420 planes into the destination; a reversed destination is
// written bottom up. Throws std::bad_alloc when the RGB rows cannot grow.
int FromI420(const uint8_t* y, int sy, const uint8_t* u, int su, const uint8_t* v, int sv, const Picture& d, int w,
             int h, cadexvp::RgbRowScratch& rgbRows) {
  switch (d.kind) {
    case Kind::kRgb:
    case Kind::kBgr: {
      uint8_t* out = d.plane[0];
      int stride = d.stride[0];
      if (d.reversed) {
        out += static_cast<ptrdiff_t>(h - 1) * stride;
        stride = -stride;
      }
      cadexvp::RgbFromI420(y, sy, u, su, v, sv, out, stride, w, h, d.kind == Kind::kBgr, rgbRows);
      return 0;
    }
    case Kind::kYuy2:
      return libyuv::I420ToYUY2(y, sy, u, su, v, sv, d.plane[0], d.stride[0], w, h);
    default:
      return libyuv::I420Copy(y, sy, u, su, v, sv, d.plane[0], d.stride[0], d.plane[1], d.stride[1], d.plane[2],
                              d.stride[2], w, h);
  }
}

class CadexVp final : public ICadexVp {
 public:
  int32_t Placeholder0() override { return kCadexVpBadMethod; }
  int32_t Placeholder1() override { return kCadexVpBadMethod; }
  int32_t Placeholder2() override { return kCadexVpBadMethod; }
  int32_t Placeholder3() override { return kCadexVpBadMethod; }
  int32_t Placeholder4() override { return kCadexVpBadMethod; }

  int32_t Process(int32_t method, VpPictureDesc* srcDesc, VpPictureDesc* dstDesc) override {
    if (method != 1) return kCadexVpBadMethod;
    if (srcDesc == nullptr || dstDesc == nullptr) return kCadexVpBadPicture;
    const int w = dstDesc->iWidth;
    const int h = dstDesc->iHeight;
    if (w <= 0 || h <= 0 || w > srcDesc->iWidth || h > srcDesc->iHeight) return kCadexVpBadPicture;
    const Picture s = Read(*srcDesc);
    const Picture d = Read(*dstDesc);
    if (s.kind == Kind::kBad || d.kind == Kind::kBad) return kCadexVpBadColorCode;
    const int planes = Planar(s.kind) ? 3 : 1;
    for (int i = 0; i < planes; ++i) {
      if (s.plane[i] == nullptr) return kCadexVpBadPicture;
    }
    for (int i = 0; i < (Planar(d.kind) ? 3 : 1); ++i) {
      if (d.plane[i] == nullptr) return kCadexVpBadPicture;
    }

    int rv = 0;
    if (Rgb(s.kind) && Rgb(d.kind)) {
      // Rows bottom up when exactly one side is reversed.
      const int rows = s.reversed != d.reversed ? -h : h;
      if (s.kind == d.kind) {
        libyuv::CopyPlane(s.plane[0], s.stride[0], d.plane[0], d.stride[0], 3 * w, rows);
      } else {
        // Either way round it is one swap of the first and third byte.
        rv = libyuv::RAWToRGB24(s.plane[0], s.stride[0], d.plane[0], d.stride[0], w, rows);
      }
    } else if (s.kind == Kind::kYuy2 && d.kind == Kind::kYuy2) {
      libyuv::CopyPlane(s.plane[0], s.stride[0], d.plane[0], d.stride[0], 2 * w, h);
    } else if (Planar(s.kind)) {
      try {
        rv = FromI420(s.plane[0], s.stride[0], s.plane[1], s.stride[1], s.plane[2], s.stride[2], d, w, h, rgbRows_);
      } catch (const std::bad_alloc&) {
        return kCadexVpNoMemory;
      }
    } else if (Planar(d.kind)) {
      rv = ToI420(s, d.plane[0], d.stride[0], d.plane[1], d.stride[1], d.plane[2], d.stride[2], w, h);
    } else {
      const int cw = (w + 1) / 2;
      const int ch = (h + 1) / 2;
      const size_t luma = static_cast<size_t>(w) * h;
      const size_t chroma = static_cast<size_t>(cw) * ch;
      try {
        scratch_.resize(luma + 2 * chroma);
        uint8_t* y = scratch_.data();
        uint8_t* u = y + luma;
        uint8_t* v = u + chroma;
        rv = ToI420(s, y, w, u, cw, v, cw, w, h);
        if (rv == 0) rv = FromI420(y, w, u, cw, v, cw, d, w, h, rgbRows_);
      } catch (const std::bad_alloc&) {
        return kCadexVpNoMemory;
      }
    }
    return rv == 0 ? kCadexVpOk : kCadexVpConvertFailed;
  }

 private:
  std::vector<uint8_t> scratch_;
  cadexvp::RgbRowScratch rgbRows_;
};

}  // namespace

extern "C" {

QVX_EXPORT int32_t CreateVpInterface(void** out, int32_t version) {
  if (out == nullptr) return kCadexVpBadPicture;
  *out = nullptr;
  if (version != kVpInterfaceVersion) return kCadexVpBadMethod;
  *out = static_cast<ICadexVp*>(new (std::nothrow) CadexVp());
  return *out != nullptr ? kCadexVpOk : kCadexVpNoMemory;
}

QVX_EXPORT int32_t DestroyVpInterface(void* vp, int32_t) {
  delete static_cast<CadexVp*>(static_cast<ICadexVp*>(vp));
  return kCadexVpOk;
}

}  // extern "C"
