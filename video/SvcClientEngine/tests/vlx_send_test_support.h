// What the send-side packing tests share: hex octets, an encoder
// parameter record written at its byte offsets, and NAL headers.
#pragma once

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "video/SvcClientEngine/svc_encoding_param.h"

namespace vlx_send_test {

using Bytes = std::vector<unsigned char>;

inline Bytes Hex(const std::string& text) {
  Bytes out;
  std::istringstream in(text);
  std::string byte;
  while (in >> byte) out.push_back(static_cast<unsigned char>(std::stoul(byte, nullptr, 16)));
  return out;
}

// The 747-octet record: temporal levels at 16, spatial layers at 20, the
// stream frame rate at 28, layer i's frame rate at 67 + 172 i.
inline SVCEncodingParam EncodingParam(int temporalLevels, const std::vector<float>& layerRates, float streamRate,
                                      int layerCount = -1) {
  SVCEncodingParam p{};
  const int layers = layerCount < 0 ? static_cast<int>(layerRates.size()) : layerCount;
  std::memcpy(svc_encoding_param::Bytes(p) + 16, &temporalLevels, 4);
  std::memcpy(svc_encoding_param::Bytes(p) + 20, &layers, 4);
  std::memcpy(svc_encoding_param::Bytes(p) + 28, &streamRate, 4);
  for (size_t i = 0; i < layerRates.size() && i < 4; ++i) std::memcpy(svc_encoding_param::Bytes(p) + 67 + 172 * i, &layerRates[i], 4);
  return p;
}

// A coded slice extension header (type 20) of ids D, Q, T.
inline Bytes Slice20(int d, int q, int t) {
  return {0x74, 0x80, static_cast<unsigned char>((d << 4) | q), static_cast<unsigned char>(t << 5)};
}

}  // namespace vlx_send_test
