// The two ways RgbFromI420 works, for the tests that hold one against the
// other. Both write the same bytes.
#pragma once

#include <cstdint>

#include "outside/cadexvp/rgb_from_i420.h"

namespace cadexvp::internal {

// Any machine: chroma terms and planar rows in scratch, then interleaved.
void RgbFromI420Portable(const uint8_t* y, int y_stride, const uint8_t* u, int u_stride, const uint8_t* v, int v_stride,
                         uint8_t* dst, int dst_stride, int w, int h, bool bgr, RgbRowScratch& scratch);

// 32 pixels at a time straight into the destination, two rows per chroma
// row. Returns false, having written nothing, on a machine without AVX2.
bool RgbFromI420Avx2(const uint8_t* y, int y_stride, const uint8_t* u, int u_stride, const uint8_t* v, int v_stride,
                     uint8_t* dst, int dst_stride, int w, int h, bool bgr);

}  // namespace cadexvp::internal
