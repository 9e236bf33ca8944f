/*
 * Turns an engine parameter record and raw pictures into an H.264 stream through OpenH264. Build
 * checks the record and translates it into a Setup, which is kept once the codec has accepted it.
 * From then on each picture goes through Encode, which converts it to I420, scales it if needed
 * and runs the codec, and then through Hand, which fills the caller's layer table. Encoding and
 * options need a successful Initialize first; until then, and after Uninitialize, they answer with
 * an error code.
 */
#include "outside/cadexenc/cadexenc.h"

#include <libyuv.h>
#include <wels/codec_api.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "outside/cadex/cadex_picture.h"
#include "outside/cadex/svc_codec_api.h"
#include "platform/base/export.h"

namespace {

// Limits both the capture size and every layer. At 4096 x 4096 an I420 picture takes 16777216 + 2
// * 4194304 = 25165824 bytes, and an RGB row 12288, so strides and sizes stay far inside an int.
constexpr int kMaxSide = 4096;

// What one configuration asks of the input and of OpenH264.
struct Setup {
  SEncParamExt param{};
  int captureWidth = 0;
  int captureHeight = 0;
  int32_t colorCode = 0;
  float frameRate = 0.0f;
};

// Returns false on the first value out of range, which can leave s half filled. Callers therefore
// pass a local Setup and copy it to setup_ only after the codec has taken it too.
bool Build(ISVCEncoder* encoder, const SVCEncodingParam* record, Setup& s) {
  if (record == nullptr) return false;
  SVCEncodingParam r;
  // Works on a copy, so the caller's record needs no particular alignment and is not changed.
  std::memcpy(&r, record, sizeof r);
  const int spatial = r.spatial_num;
  const int temporal = r.t_layer_num;
  if (spatial < 1 || spatial > 4 || temporal < 1 || temporal > 4) return false;
  if (r.iPicWidth <= 0 || r.iPicHeight <= 0 || r.iPicWidth > kMaxSide || r.iPicHeight > kMaxSide) return false;
  // The rate control's clock runs at the frame rate: at least one a second.
  if (!(r.frame_rate >= 1.0f && r.frame_rate <= 60.0f)) return false;
  // Only the colour code is set: this asks for the layout it stands for, before there is a
  // picture.
  VpPictureDesc probe{};
  probe.iColorFormat = r.iColorFormat;
  const cadex::Kind kind = cadex::Read(probe).kind;
  if (kind == cadex::Kind::kBad) return false;
  // 4:2:0 and 4:2:2 pictures come in whole chroma samples.
  if (!cadex::Rgb(kind) && (r.iPicWidth % 2 != 0 || (cadex::Planar(kind) && r.iPicHeight % 2 != 0))) return false;

  SEncParamExt& p = s.param;
  // The defaults must come first: they fill the whole structure, and the assignments below
  // override single fields.
  encoder->GetDefaultParams(&p);
  p.iUsageType = CAMERA_VIDEO_REAL_TIME;
  p.iTargetBitrate = r.bit_rate;
  p.iMaxBitrate = UNSPECIFIED_BIT_RATE;
  p.iRCMode = r.rc_mode == 0 ? RC_QUALITY_MODE : RC_BITRATE_MODE;
  p.fMaxFrameRate = r.frame_rate;
  p.iTemporalLayerNum = temporal;
  p.iSpatialLayerNum = spatial;
  const int32_t intra = r.iIntraPeriod;
  const int32_t markPeriod = r.ltr_mark_period;
  // A negative period would wrap when made unsigned, -1 becoming 4294967295, so it is taken as 0.
  p.uiIntraPeriod = static_cast<unsigned>(std::max(intra, 0));
  p.iPaddingFlag = r.padding != 0 ? 1 : 0;
  p.bEnableDenoise = r.denoise != 0;
  p.bEnableBackgroundDetection = r.background_detection != 0;
  p.bEnableAdaptiveQuant = r.adaptive_quant != 0;
  p.bEnableLongTermReference = r.enable_long_term_reference != 0;
  p.iLtrMarkPeriod = static_cast<unsigned>(std::max(markPeriod, 0));
  p.bEnableFrameSkip = false;  // one access unit for every picture
  p.iMultipleThreadIdc = 1;
  for (int i = 0; i < spatial; ++i) {
    const SVCSpatialLayerParam& in = r.sSpatialLayers[i];
    const int w = in.iWidth;
    const int h = in.iHeight;
    const float fps = in.fFrameRate;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || in.iBitRate <= 0) return false;
    // Written as a negated comparison so that a NaN rate is refused as well.
    if (!(fps >= 0.1f) || fps > r.frame_rate) return false;
    SSpatialLayerConfig& out = p.sSpatialLayers[i];
    out.iVideoWidth = w;
    out.iVideoHeight = h;
    out.fFrameRate = fps;
    out.iSpatialBitrate = in.iBitRate;
    out.iMaxSpatialBitrate = UNSPECIFIED_BIT_RATE;
    if (in.iSliceMode == 1) {
      out.sSliceArgument.uiSliceMode = SM_FIXEDSLCNUM_SLICE;
      const int32_t slices = in.iSliceCount;
      // A count out of range is adjusted, not refused: 0 gives 1 slice and 40 gives 32.
      out.sSliceArgument.uiSliceNum = static_cast<unsigned>(std::clamp(slices, 1, 32));
    } else {
      out.sSliceArgument.uiSliceMode = SM_SINGLE_SLICE;
    }
  }
  // The last layer is the top one, and its size is what the codec gets as input. The capture size
  // is kept apart because Encode scales from one to the other.
  p.iPicWidth = p.sSpatialLayers[spatial - 1].iVideoWidth;
  p.iPicHeight = p.sSpatialLayers[spatial - 1].iVideoHeight;
  s.captureWidth = r.iPicWidth;
  s.captureHeight = r.iPicHeight;
  s.colorCode = r.iColorFormat;
  s.frameRate = r.frame_rate;
  return true;
}

// One codec object serves any number of Initialize and Uninitialize rounds; open_ tells whether it
// is configured at the moment.
class CadexEncoder final : public ICadexEncoder {
 public:
  ~CadexEncoder() {
    Close();
    if (encoder_ != nullptr) WelsDestroySVCEncoder(encoder_);
  }

  // Closes a running stream before looking at the new record, so a refused record leaves the
  // encoder closed, not on its old settings.
  int32_t Initialize(SVCEncodingParam* record, int32_t) override {
    Close();
    if (encoder_ == nullptr && WelsCreateSVCEncoder(&encoder_) != 0) {
      encoder_ = nullptr;
      return kCadexEncFailed;
    }
    Setup s;
    if (!Build(encoder_, record, s)) return kCadexEncBadParam;
    if (encoder_->InitializeExt(&s.param) != 0) return kCadexEncBadParam;
    setup_ = s;
    open_ = true;
    frames_ = 0;
    return kCadexEncOk;
  }
  int32_t Placeholder1() override { return kCadexEncFailed; }
  int32_t Uninitialize() override {
    if (!open_) return kCadexEncNotReady;
    Close();
    return kCadexEncOk;
  }

  // Returns the codec's own frame type value. On failure out is left untouched.
  int32_t EncodeFrame(const unsigned char* picture, FrameBSInfo* out) override {
    if (!open_ || picture == nullptr || out == nullptr) return videoFrameTypeInvalid;
    SFrameBSInfo info{};
    if (!Encode(picture, info)) return videoFrameTypeInvalid;
    Hand(info, *out);
    return info.eFrameType;
  }
  int32_t Placeholder4() override { return kCadexEncFailed; }
  int32_t Placeholder5() override { return kCadexEncFailed; }

  // Asks for an intra picture and then checks that an IDR really came out; any other type is a
  // failure and out is not filled. The picture still counts in frames_.
  int32_t PauseFrame(const unsigned char* picture, FrameBSInfo* out) override {
    if (!open_ || picture == nullptr || out == nullptr) return kCadexEncNotReady;
    encoder_->ForceIntraFrame(true);
    SFrameBSInfo info{};
    if (!Encode(picture, info) || info.eFrameType != videoFrameTypeIDR) return kCadexEncFailed;
    Hand(info, *out);
    return kCadexEncOk;
  }

  int32_t ForceIntraFrame(int32_t enable) override {
    if (!open_) return kCadexEncNotReady;
    return encoder_->ForceIntraFrame(enable != 0) == 0 ? kCadexEncOk : kCadexEncFailed;
  }

  // A null value gets the same answer as a closed encoder. Option 2 passes the same checks as
  // Initialize, but a refused record leaves setup_ as it was and the encoder open, and frames_ is
  // not reset.
  int32_t SetOption(int32_t id, void* value) override {
    if (!open_ || value == nullptr) return kCadexEncNotReady;
    switch (id) {
      case 2: {
        Setup s;
        if (!Build(encoder_, static_cast<SVCEncodingParam*>(value), s)) return kCadexEncBadParam;
        if (encoder_->SetOption(ENCODER_OPTION_SVC_ENCODE_PARAM_EXT, &s.param) != 0) return kCadexEncBadParam;
        setup_ = s;
        return kCadexEncOk;
      }
      case 8:
        return encoder_->SetOption(ENCODER_LTR_RECOVERY_REQUEST, value) == 0 ? kCadexEncOk : kCadexEncFailed;
      case 9:
        return encoder_->SetOption(ENCODER_LTR_MARKING_FEEDBACK, value) == 0 ? kCadexEncOk : kCadexEncFailed;
      default:
        return kCadexEncBadParam;
    }
  }

 private:
  // Can be called at any time, since open_ guards the codec call. The codec object itself stays
  // for the next Initialize.
  void Close() {
    if (open_) encoder_->Uninitialize();
    open_ = false;
  }

  // The picture in its colour code at capture size, as I420 at the top
  // layer's size.
  bool Encode(const unsigned char* picture, SFrameBSInfo& info) {
    const int cw = setup_.captureWidth;
    const int ch = setup_.captureHeight;
    const int tw = setup_.param.iPicWidth;
    const int th = setup_.param.iPicHeight;
    VpPictureDesc d{};
    d.iColorFormat = setup_.colorCode;
    uint8_t* base = const_cast<uint8_t*>(picture);
    cadex::Picture src = cadex::Read(d);
    // Rounds up, because RGB captures may have odd sides: 63 pixels need 32 chroma samples.
    const int cuv = (cw + 1) / 2;
    if (cadex::Planar(src.kind)) {
      const size_t luma = static_cast<size_t>(cw) * ch;
      const size_t chroma = static_cast<size_t>(cuv) * ((ch + 1) / 2);
      src.plane[0] = base;
      src.plane[1] = base + luma;
      src.plane[2] = base + luma + chroma;
      // YV12 stores V before U; after the swap plane 1 is U for both planar layouts.
      if (src.kind == cadex::Kind::kYv12) std::swap(src.plane[1], src.plane[2]);
      src.stride[0] = cw;
      src.stride[1] = src.stride[2] = cuv;
    } else {
      src.plane[0] = src.plane[1] = src.plane[2] = base;
      // Packed pixels share one plane without row padding: 64 pixels take 192 bytes as RGB and 128
      // as YUY2.
      src.stride[0] = src.stride[1] = src.stride[2] = cadex::Rgb(src.kind) ? 3 * cw : 2 * cw;
    }
    // Running out of memory becomes a failed picture, so the exception does not leave the bundle.
    try {
      Resize(capture_, cw, ch);
      Resize(scaled_, tw, th);
    } catch (const std::bad_alloc&) {
      return false;
    }
    // Y, U and V lie one after another in the buffer. For 64 x 36, U starts at 2304 and V at 2304
    // + 32 * 18 = 2880.
    uint8_t* y = capture_.data();
    uint8_t* u = y + static_cast<size_t>(cw) * ch;
    uint8_t* v = u + static_cast<size_t>(cuv) * ((ch + 1) / 2);
    if (cadex::ToI420(src, y, cw, u, cuv, v, cuv, cw, ch) != 0) return false;
    const int tuv = (tw + 1) / 2;
    // Without scaling the codec reads straight from the capture buffer.
    uint8_t* sy = y;
    uint8_t* su = u;
    uint8_t* sv = v;
    if (tw != cw || th != ch) {
      sy = scaled_.data();
      su = sy + static_cast<size_t>(tw) * th;
      sv = su + static_cast<size_t>(tuv) * ((th + 1) / 2);
      if (libyuv::I420Scale(y, cw, u, cuv, v, cuv, cw, ch, sy, tw, su, tuv, sv, tuv, tw, th, libyuv::kFilterBox) != 0)
        return false;
    }
    SSourcePicture pic{};
    pic.iColorFormat = videoFormatI420;
    pic.iPicWidth = tw;
    pic.iPicHeight = th;
    pic.iStride[0] = tw;
    pic.iStride[1] = pic.iStride[2] = tuv;
    pic.pData[0] = sy;
    pic.pData[1] = su;
    pic.pData[2] = sv;
    // Time in ms at the configured rate: the rate control's clock.
    pic.uiTimeStamp = static_cast<long long>(static_cast<double>(frames_++) * 1000.0 / setup_.frameRate);
    return encoder_->EncodeFrame(&pic, &info) == cmResultSuccess;
  }

  // Only grows the buffer. A smaller picture uses its start, as plane offsets come from the
  // picture size and not from the buffer's.
  static void Resize(std::vector<uint8_t>& buffer, int w, int h) {
    const size_t need = static_cast<size_t>(w) * h + 2 * static_cast<size_t>((w + 1) / 2) * ((h + 1) / 2);
    if (buffer.size() < need) buffer.resize(need);
  }

  // Copies counts and NAL lengths, but not the stream bytes: pBsBuf points into the codec's
  // memory, so the caller has to use them before the next picture is encoded.
  static void Hand(const SFrameBSInfo& info, FrameBSInfo& out) {
    out.iLayerNum = std::min(info.iLayerNum, MAX_LAYER_NUM_OF_FRAME);
    for (int i = 0; i < out.iLayerNum; ++i) {
      const SLayerBSInfo& in = info.sLayerInfo[i];
      FrameBSLayerInfo& layer = out.sLayerInfo[i];
      layer.uiReserved0 = 0;
      layer.uiLayerKind = in.uiLayerType == VIDEO_CODING_LAYER ? 1 : 0;
      layer.iNalCount = std::min(in.iNalCount, MAX_NAL_UNITS_IN_LAYER);
      for (int n = 0; n < layer.iNalCount; ++n) layer.iNalLengthInByte[n] = in.pNalLengthInByte[n];
      layer.pBsBuf = in.pBsBuf;
    }
  }

  // Made by the first Initialize and owned until the destructor.
  ISVCEncoder* encoder_ = nullptr;
  bool open_ = false;
  Setup setup_;
  long long frames_ = 0;
  std::vector<uint8_t> capture_;
  std::vector<uint8_t> scaled_;
};

}  // namespace

extern "C" {

// Makes only the wrapper; the codec object waits for Initialize. The pointer is stored as an
// ICadexEncoder, and DestroySVCEncoder casts back by the same steps.
QVX_EXPORT int32_t CreateSVCEncoder(void** out) {
  if (out == nullptr) return kCadexEncBadParam;
  *out = static_cast<ICadexEncoder*>(new (std::nothrow) CadexEncoder());
  return *out != nullptr ? kCadexEncOk : kCadexEncFailed;
}

// Deletes through the concrete class, so its destructor closes and frees the codec. Null is
// accepted and does nothing.
QVX_EXPORT int32_t DestroySVCEncoder(void* encoder) {
  delete static_cast<CadexEncoder*>(static_cast<ICadexEncoder*>(encoder));
  return kCadexEncOk;
}

}  // extern "C"
