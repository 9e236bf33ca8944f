// Parameter records for the encoder bundle's tests and fuzz seeds, filled
// as the encoder wrapper fills them: layers halving down to the lowest.
#pragma once

#include <cstdint>
#include <cstring>

#include "outside/cadex/svc_codec_api.h"

namespace cadexenc_testing {

inline SVCEncodingParam Record(int width, int height, int32_t code, int layers) {
  SVCEncodingParam r;
  std::memset(&r, 0, sizeof r);
  r.iPicWidth = width;
  r.iPicHeight = height;
  r.t_layer_num = 2;
  r.spatial_num = layers;
  r.frame_rate = 15.0f;
  r.iColorFormat = code;
  r.uFlag41 = r.uFlag42 = 1;
  r.background_detection = r.adaptive_quant = 1;
  r.uCrop = 1;
  r.rc_mode = 1;
  r.enable_long_term_reference = 1;
  r.ltr_mark_period = 30;
  int32_t total = 0;
  for (int i = 0; i < layers; ++i) {
    const int shift = layers - 1 - i;
    r.sSpatialLayers[i].iWidth = width >> shift;
    r.sSpatialLayers[i].iHeight = height >> shift;
    r.sSpatialLayers[i].fFrameRate = 15.0f;
    r.sSpatialLayers[i].iBitRate = 50000 << i;
    total += 50000 << i;
  }
  r.bit_rate = total;
  return r;
}

}  // namespace cadexenc_testing
