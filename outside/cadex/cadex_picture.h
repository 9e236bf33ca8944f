// The picture layouts of the codec colour codes, shared by the codec
// bundles: which layout a code names, and the conversion of any of them
// into I420 planes through libyuv. Mind libyuv's names: its "RAW" is
// R,G,B in memory (our code 1) and its "RGB24" is B,G,R (our code 5).
#pragma once

#include <cstdint>

#include "outside/cadex/svc_codec_api.h"

namespace cadex {

enum class Kind { kRgb, kBgr, kYuy2, kI420, kYv12, kBad };

// One picture as a layout and its planes (single-plane layouts use the
// first); I420 order (Y, U, V) whatever the code's own order.
struct Picture {
  Kind kind = Kind::kBad;
  bool reversed = false;  // rows bottom up (RGB layouts only)
  uint8_t* plane[3] = {};
  int stride[3] = {};
};

// Kind::kBad for a code the bundles do not convert.
Picture Read(const VpPictureDesc& d);

inline bool Planar(Kind k) { return k == Kind::kI420 || k == Kind::kYv12; }
inline bool Rgb(Kind k) { return k == Kind::kRgb || k == Kind::kBgr; }

// Into I420 planes (y, u, v); a reversed source is read bottom up. 0 on
// success, as libyuv answers.
int ToI420(const Picture& s, uint8_t* y, int sy, uint8_t* u, int su, uint8_t* v, int sv, int w, int h);

}  // namespace cadex
