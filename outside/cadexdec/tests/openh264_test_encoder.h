// OpenH264's encoder set up for small I420 test pictures: the other hand
// that writes the streams our readers are tried on.
#pragma once

#include <wels/codec_api.h>

#include <cstdint>
#include <vector>

namespace cadex_testing {

class TestEncoder {
 public:
  TestEncoder(int width, int height, int bitrate, float fps) : width_(width), height_(height) {
    if (WelsCreateSVCEncoder(&encoder_) != 0) return;
    SEncParamBase param{};
    param.iUsageType = CAMERA_VIDEO_REAL_TIME;
    param.iPicWidth = width;
    param.iPicHeight = height;
    param.iTargetBitrate = bitrate;
    param.fMaxFrameRate = fps;
    ok_ = encoder_->Initialize(&param) == 0;
  }
  // Two spatial layers (the lower one half the size) over two temporal
  // layers: a scalable stream.
  TestEncoder(int width, int height, int bitrate) : width_(width), height_(height) {
    if (WelsCreateSVCEncoder(&encoder_) != 0) return;
    SEncParamExt param{};
    encoder_->GetDefaultParams(&param);
    param.iUsageType = CAMERA_VIDEO_REAL_TIME;
    param.iPicWidth = width;
    param.iPicHeight = height;
    param.iTargetBitrate = bitrate;
    param.iRCMode = RC_BITRATE_MODE;
    param.fMaxFrameRate = 30;
    param.iTemporalLayerNum = 2;
    param.iSpatialLayerNum = 2;
    for (int i = 0; i < 2; ++i) {
      SSpatialLayerConfig& layer = param.sSpatialLayers[i];
      layer.iVideoWidth = i == 0 ? width / 2 : width;
      layer.iVideoHeight = i == 0 ? height / 2 : height;
      layer.fFrameRate = 30;
      layer.iSpatialBitrate = i == 0 ? bitrate / 3 : bitrate * 2 / 3;
      layer.iMaxSpatialBitrate = UNSPECIFIED_BIT_RATE;
    }
    ok_ = encoder_->InitializeExt(&param) == 0;
  }
  ~TestEncoder() {
    if (encoder_ == nullptr) return;
    if (ok_) encoder_->Uninitialize();
    WelsDestroySVCEncoder(encoder_);
  }
  TestEncoder(const TestEncoder&) = delete;
  TestEncoder& operator=(const TestEncoder&) = delete;

  bool ok() const { return ok_; }
  // frame: an I420 picture of the encoder's size. False when it failed.
  bool Encode(std::vector<uint8_t>& frame, long long timeStamp, SFrameBSInfo& info, bool intra = false) {
    SSourcePicture picture{};
    picture.iColorFormat = videoFormatI420;
    picture.iPicWidth = width_;
    picture.iPicHeight = height_;
    picture.iStride[0] = width_;
    picture.iStride[1] = picture.iStride[2] = width_ / 2;
    picture.pData[0] = frame.data();
    picture.pData[1] = frame.data() + width_ * height_;
    picture.pData[2] = frame.data() + width_ * height_ * 5 / 4;
    picture.uiTimeStamp = timeStamp;
    info = SFrameBSInfo{};
    if (intra) encoder_->ForceIntraFrame(true);
    return ok_ && encoder_->EncodeFrame(&picture, &info) == 0;
  }

 private:
  ISVCEncoder* encoder_ = nullptr;
  int width_, height_;
  bool ok_ = false;
};

// One coded picture as one access unit: every layer's units in order, with
// their start codes.
inline std::vector<uint8_t> AccessUnit(const SFrameBSInfo& info) {
  std::vector<uint8_t> unit;
  for (int l = 0; l < info.iLayerNum; ++l) {
    const SLayerBSInfo& layer = info.sLayerInfo[l];
    int length = 0;
    for (int n = 0; n < layer.iNalCount; ++n) length += layer.pNalLengthInByte[n];
    unit.insert(unit.end(), layer.pBsBuf, layer.pBsBuf + length);
  }
  return unit;
}

}  // namespace cadex_testing
