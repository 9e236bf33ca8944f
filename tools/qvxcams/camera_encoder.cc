#include "tools/qvxcams/camera_encoder.h"

#include <chrono>

#include "platform/base/process_clock.h"
#include "tools/qvxcams/camera_scene.h"
#include "video/SvcClientEngine/vlx_h264_svc_encoder.h"
#include "video/common/vlx_module.h"

namespace qvxcams {

// The clock starts well after 0: the encoder takes a time of 0 for "not yet".
constexpr std::chrono::milliseconds kClockStart{10000};

class CameraEncoder::Sink : public IVlxEncoderSink {
 public:
  int32_t OnFrameEncoded(unsigned long, unsigned char* bits, int* nalLengths, int nalCount, bool picture_layer) override {
    CodedLayer layer;
    layer.picture = picture_layer;
    for (int n = 0; n < nalCount; ++n) {
      const unsigned char* unit = bits;
      const int length = nalLengths[n];
      layer.units.emplace_back(unit, unit + length);
      picture.access_unit.insert(picture.access_unit.end(), unit, unit + length);
      // The unit's type follows its start code.
      int skip = 0;
      while (skip < length && unit[skip] == 0) ++skip;
      if (skip + 1 < length && unit[skip] == 1 && (unit[skip + 1] & 0x1F) == 5) picture.key = true;
      bits += length;
    }
    picture.layers.push_back(std::move(layer));
    return 0;
  }
  int32_t OnEncodeParamChanged(SVCEncodingParam*) override { return 0; }
  int32_t OnInputFrameRateChanged(float) override { return 0; }
  int32_t OnFramePacked(unsigned long) override { return 0; }

  EncodedPicture picture;
};

std::vector<CameraLayer> TwoSpatialLayers() { return {{320, 180, 160000}, {640, 360, 480000}}; }
std::vector<CameraLayer> OneLayer() { return {{640, 360, 500000}}; }

CameraEncoder::CameraEncoder(const std::string& app_dir, std::vector<CameraLayer> layers)
    : layers_(std::move(layers)), sink_(std::make_unique<Sink>()) {
  if (layers_.empty() || layers_.size() > 4) return;
  clock_.Set(kClockStart);
  platform::SetProcessClock(&clock_);
  // The wrapper finds its bundle beside the engine library.
  const std::string image = app_dir + "/libvlxclientorvik.so";
  vlx_set_module_image_for_testing(image.c_str());
  tagVlxEncodeParam param{};
  param.nCodecType = 1;
  param.eCaptureVideoType = VlxI420;
  param.svc.nModeNum = int32_t(layers_.size());
  for (size_t i = 0; i < layers_.size(); ++i) {
    param.svc.nWidth[i] = layers_[i].width;
    param.svc.nHeight[i] = layers_[i].height;
    param.svc.fFrameRate[i] = float(kCameraFps);
    param.svc.nBitRate[i] = layers_[i].bitrate;
    param.svc.nLayerFlag[i] = 1;
  }
  encoder_ = new CVlxH264SvcEncoder();
  encoder_->AddRef();
  if (encoder_->Init(&param, sink_.get()) != VLX_S_OK) return;
  const CameraLayer& top = layers_.back();
  video_frame_struct_ camera{VlxI420, uint32_t(top.width), uint32_t(top.height), float(kCameraFps), 0};
  encoder_->SetVideoFormat(&camera);
  ok_ = true;
}

CameraEncoder::~CameraEncoder() {
  if (encoder_ != nullptr) encoder_->Release();
  vlx_set_module_image_for_testing(nullptr);
  platform::SetProcessClock(nullptr);
}

std::optional<EncodedPicture> CameraEncoder::Encode(std::vector<uint8_t>& i420, uint32_t ms) {
  if (!ok_) return std::nullopt;
  clock_.Set(kClockStart + std::chrono::milliseconds(ms));
  const CameraLayer& top = layers_.back();
  video_frame_struct_ format{VlxI420, uint32_t(top.width), uint32_t(top.height), float(kCameraFps), ms};
  sink_->picture = EncodedPicture{};
  sink_->picture.ms = ms;
  if (encoder_->EncodeFrame(format, i420.data(), int(i420.size())) != VLX_S_OK) return std::nullopt;
  return std::move(sink_->picture);
}

void CameraEncoder::ForceKeyFrame() {
  if (ok_) encoder_->EncodeKeyFrame();
}

}  // namespace qvxcams
