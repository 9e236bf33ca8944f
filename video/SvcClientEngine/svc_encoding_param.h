// The outside encoder's packed parameter record (747 octets). The engine
// reads a few fields at fixed offsets and never overlays a struct on it;
// the record holds four spatial layers of 172 octets from offset 67.
#pragma once

#include <cstdint>
#include <cstring>

#include "outside/cadex/svc_codec_api.h"

namespace svc_encoding_param {

inline unsigned char* Bytes(SVCEncodingParam& p) { return reinterpret_cast<unsigned char*>(&p); }

constexpr int kSize = 747;
constexpr int kMaxSpatialLayers = 4;

inline int32_t ReadInt32(const void* record, int offset) {
  int32_t v;
  std::memcpy(&v, static_cast<const unsigned char*>(record) + offset, sizeof(v));
  return v;
}
inline float ReadFloat(const void* record, int offset) {
  float v;
  std::memcpy(&v, static_cast<const unsigned char*>(record) + offset, sizeof(v));
  return v;
}

// Temporal levels of a layer at the stream frame rate.
inline int32_t TemporalLevels(const void* r) { return ReadInt32(r, 16); }
inline int32_t SpatialLayers(const void* r) { return ReadInt32(r, 20); }
inline float StreamFrameRate(const void* r) { return ReadFloat(r, 28); }
inline uint8_t KeepSendStatistics(const void* r) { return static_cast<const unsigned char*>(r)[48]; }
// Layer i in 0..3.
inline float LayerFrameRate(const void* r, int i) { return ReadFloat(r, 67 + 172 * i); }
inline int32_t LayerBitRate(const void* r, int i) { return ReadInt32(r, 71 + 172 * i); }

}  // namespace svc_encoding_param
