// Access units decoded by OpenH264 on its own (every layer, no error
// concealment), each picture's luma as a grey image, for the tests that
// read the frame code back.
#pragma once

#include <wels/codec_api.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/gfx/image.h"
#include "tools/qvxcams/camera_scene.h"

namespace qvxcams_test {

// One entry per unit: its picture's luma, or nullopt for a unit that gave none.
inline std::vector<std::optional<platform::gfx::Image>> DecodeLuma(const std::vector<std::vector<uint8_t>>& units) {
  std::vector<std::optional<platform::gfx::Image>> out;
  ISVCDecoder* decoder = nullptr;
  if (WelsCreateDecoder(&decoder) != 0 || decoder == nullptr) return out;
  SDecodingParam param{};
  param.uiTargetDqLayer = 0xFF;
  param.eEcActiveIdc = ERROR_CON_DISABLE;
  param.sVideoProperty.size = sizeof param.sVideoProperty;
  param.sVideoProperty.eVideoBsType = VIDEO_BITSTREAM_SVC;
  decoder->Initialize(&param);
  for (const auto& unit : units) {
    unsigned char* planes[3] = {};
    SBufferInfo info{};
    decoder->DecodeFrameNoDelay(unit.data(), int(unit.size()), planes, &info);
    if (info.iBufferStatus != 1) {
      out.emplace_back();
      continue;
    }
    const auto& b = info.UsrData.sSystemBuffer;
    std::vector<uint8_t> luma(size_t(b.iWidth) * b.iHeight);
    for (int y = 0; y < b.iHeight; ++y) std::memcpy(&luma[size_t(y) * b.iWidth], planes[0] + y * b.iStride[0], b.iWidth);
    out.push_back(qvxcams::LumaImage(luma, b.iWidth, b.iHeight));
  }
  decoder->Uninitialize();
  WelsDestroyDecoder(decoder);
  return out;
}

}  // namespace qvxcams_test
