// I420 to packed 8-bit RGB in BT.601 limited range, every channel within
// one step of the exact equations
//   R = 1.164383(Y-16) + 1.596027(V-128)
//   G = 1.164383(Y-16) - 0.391762(U-128) - 0.812968(V-128)
//   B = 1.164383(Y-16) + 2.017232(U-128)
// rounded and clamped to 0..255. libyuv's own routine holds the blue
// coefficient at 2.0, which puts strongly blue and strongly yellow chroma
// up to 3 off; this one keeps its speed by working in 16-bit lanes.
#pragma once

#include <cstdint>
#include <vector>

namespace cadexvp {

// Rows for one picture width, reused between calls.
struct RgbRowScratch {
  std::vector<uint16_t> chroma;  // the three chroma terms, one per pixel
  std::vector<uint8_t> planes;   // one row of R, G and B before interleaving
};

// Writes w x h pixels to dst, 3 bytes each, R,G,B in memory or, with bgr,
// B,G,R. A negative dst_stride with dst at the last row writes bottom up.
// Chroma sample (x/2, y/2) serves pixel (x, y). Throws std::bad_alloc when
// the scratch rows cannot grow.
void RgbFromI420(const uint8_t* y, int y_stride, const uint8_t* u, int u_stride, const uint8_t* v, int v_stride,
                 uint8_t* dst, int dst_stride, int w, int h, bool bgr, RgbRowScratch& scratch);

}  // namespace cadexvp
