// The processing object over libyuv (the layouts of the colour codes are
// outside/cadex's). I420 to RGB is our own routine, for accurate blue.
#include "outside/cadexvp/cadexvp.h"

#include <libyuv.h>

#include <cstddef>
#include <new>
#include <vector>

#include "outside/cadex/cadex_picture.h"
#include "outside/cadex/svc_codec_api.h"
#include "outside/cadexvp/rgb_from_i420.h"
#include "platform/base/export.h"

namespace {

using cadex::Kind;
using cadex::Picture;
using cadex::Planar;
using cadex::Read;
using cadex::Rgb;
using cadex::ToI420;

// From I420 planes into the destination; a reversed destination is
// written bottom up. Throws std::bad_alloc when the RGB rows cannot grow.
int FromI420(const uint8_t* y, int sy, const uint8_t* u, int su, const uint8_t* v, int sv, const Picture& d, int w,
             int h, cadexvp::RgbRowScratch& rgbRows) {
  // The default case serves both planar codes: it takes plane[1] as U and plane[2] as V, so the
  // Picture must already hold them in that order for YV12.
  switch (d.kind) {
    case Kind::kRgb:
    case Kind::kBgr: {
      uint8_t* out = d.plane[0];
      int stride = d.stride[0];
      if (d.reversed) {
        // Start at the last row and step backwards: with h = 3 and a stride of 12 the rows go to
        // bytes 24, 12 and 0.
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

// The scratch buffers keep their capacity from one Process call to the next, so an object serves
// one call at a time.
class CadexVp final : public ICadexVp {
 public:
  int32_t Placeholder0() override { return kCadexVpBadMethod; }
  int32_t Placeholder1() override { return kCadexVpBadMethod; }
  int32_t Placeholder2() override { return kCadexVpBadMethod; }
  int32_t Placeholder3() override { return kCadexVpBadMethod; }
  int32_t Placeholder4() override { return kCadexVpBadMethod; }

  int32_t Process(int32_t method, VpPictureDesc* srcDesc, VpPictureDesc* dstDesc) override {
    // The order of these checks decides the result: a wrong method is reported even when the
    // descriptors are null, and a bad size before a bad colour code.
    if (method != 1) return kCadexVpBadMethod;
    if (srcDesc == nullptr || dstDesc == nullptr) return kCadexVpBadPicture;
    const int w = dstDesc->iWidth;
    const int h = dstDesc->iHeight;
    // The destination's size governs everything below; a larger source is cropped, not scaled.
    if (w <= 0 || h <= 0 || w > srcDesc->iWidth || h > srcDesc->iHeight) return kCadexVpBadPicture;
    const Picture s = Read(*srcDesc);
    const Picture d = Read(*dstDesc);
    if (s.kind == Kind::kBad || d.kind == Kind::kBad) return kCadexVpBadColorCode;
    // Only planes that will be used must be non-null, so a packed picture needs just the first.
    const int planes = Planar(s.kind) ? 3 : 1;
    for (int i = 0; i < planes; ++i) {
      if (s.plane[i] == nullptr) return kCadexVpBadPicture;
    }
    for (int i = 0; i < (Planar(d.kind) ? 3 : 1); ++i) {
      if (d.plane[i] == nullptr) return kCadexVpBadPicture;
    }

    int rv = 0;
    // libyuv takes a negative height as a request to flip. Two reversed sides already agree in
    // memory and are copied straight.
    if (Rgb(s.kind) && Rgb(d.kind)) {
      // Rows bottom up when exactly one side is reversed.
      const int rows = s.reversed != d.reversed ? -h : h;
      if (s.kind == d.kind) {
        // CopyPlane counts bytes, hence 3 * w; row padding stays untouched.
        libyuv::CopyPlane(s.plane[0], s.stride[0], d.plane[0], d.stride[0], 3 * w, rows);
      } else {
        // Either way round it is one swap of the first and third byte.
        rv = libyuv::RAWToRGB24(s.plane[0], s.stride[0], d.plane[0], d.stride[0], w, rows);
      }
    } else if (s.kind == Kind::kYuy2 && d.kind == Kind::kYuy2) {
      libyuv::CopyPlane(s.plane[0], s.stride[0], d.plane[0], d.stride[0], 2 * w, h);
    } else if (Planar(s.kind)) {
      // Planar to planar lands here too, as this branch is tested before the one for planar
      // destinations. Running out of memory becomes a result code, not an exception leaving the
      // interface.
      try {
        rv = FromI420(s.plane[0], s.stride[0], s.plane[1], s.stride[1], s.plane[2], s.stride[2], d, w, h, rgbRows_);
      } catch (const std::bad_alloc&) {
        return kCadexVpNoMemory;
      }
    } else if (Planar(d.kind)) {
      rv = ToI420(s, d.plane[0], d.stride[0], d.plane[1], d.stride[1], d.plane[2], d.stride[2], w, h);
    } else {
      // What remains is RGB on one side and YUY2 on the other. Chroma sizes round up, so 3 x 3
      // needs 9 + 4 + 4 = 17 bytes.
      const int cw = (w + 1) / 2;
      const int ch = (h + 1) / 2;
      const size_t luma = static_cast<size_t>(w) * h;
      const size_t chroma = static_cast<size_t>(cw) * ch;
      try {
        scratch_.resize(luma + 2 * chroma);
        // Take the pointers only after the resize, which may move the buffer.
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
  // The output is cleared before the version check, so a refused call leaves null there.
  if (out == nullptr) return kCadexVpBadPicture;
  *out = nullptr;
  if (version != kVpInterfaceVersion) return kCadexVpBadMethod;
  *out = static_cast<ICadexVp*>(new (std::nothrow) CadexVp());
  return *out != nullptr ? kCadexVpOk : kCadexVpNoMemory;
}

QVX_EXPORT int32_t DestroyVpInterface(void* vp, int32_t) {
  // Cast back through ICadexVp, the type whose address CreateVpInterface stored. A null pointer is
  // harmless here, since deleting null does nothing.
  delete static_cast<CadexVp*>(static_cast<ICadexVp*>(vp));
  return kCadexVpOk;
}

}  // extern "C"
