/*
 * Feeds captured pictures to the H.264 SVC codec and hands the coded layers to a sink. Init loads
 * the codec bundle, which all wrappers share and count, and builds default parameters;
 * xUpdateEncodeParam derives the codec's parameter record from the mode set, the capture size and
 * the capture frame rate, and creates or reconfigures the codec. EncodeFrame looks for changes in
 * the incoming pictures, rebuilds when needed, thins them to the target rate and then encodes;
 * GetPauseFrame instead returns one coded picture as a single block. m_mutex guards the codec
 * object, and the last UnInit frees the bundle.
 */
#include "video/SvcClientEngine/vlx_h264_svc_encoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "video/common/vlx_clock.h"
#include "video/common/vlx_module.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"

namespace {

constexpr const char* kModule = "client/SvcClientEngine/VlxH264SvcEncoder";
using Guard = CVlxMutexGuardT<CVlxMutex>;

// Limits that xCheckCodedLayers holds the codec's layer and NAL counts to before a loop uses them
// as bounds.
constexpr int kMaxLayers = 128;
constexpr int kMaxNals = 128;
constexpr uint32_t kBitRateWindowMs = 2000;

// The bundle and its entry points, shared by every wrapper.
struct EncoderBundle {
  // Covers the fields below. Where a wrapper's m_mutex is needed too, that one is taken first, in
  // UnInit as in xUpdateEncodeParam; the opposite order could deadlock.
  CVlxMutex mutex;
  platform::Bundle* bundle = nullptr;
  PFN_CreateSVCEncoder create = nullptr;
  PFN_DestroySVCEncoder destroy = nullptr;
  int live = 0;
};

EncoderBundle& Shared() {
  static EncoderBundle* shared = new EncoderBundle();  // kept to process end
  return *shared;
}

uint32_t NowMs() { return static_cast<uint32_t>(vlx_tick_policy::now() / 1000); }

}  // namespace

int32_t CVlxH264SvcEncoder::EncoderColorCode(int videoType) {
  static constexpr int32_t kCodes[16] = {0,
                                         static_cast<int32_t>(0x80000001u),
                                         23,
                                         20,
                                         static_cast<int32_t>(0x80000005u),
                                         24,
                                         1,
                                         5,
                                         static_cast<int32_t>(0x80000002u),
                                         static_cast<int32_t>(0x80000006u),
                                         static_cast<int32_t>(0x80000008u),
                                         static_cast<int32_t>(0x80000007u),
                                         2,
                                         6,
                                         8,
                                         7};
  return videoType >= 1 && videoType <= 15 ? kCodes[videoType] : 0;
}

// Gives the least number of bytes a picture of the type may have, checked by EncodeFrame and
// GetPauseFrame before the codec reads it. The arithmetic is 64-bit so that a product past 32 bits
// keeps its value. I420 at 1280 by 720 needs 921600 + 2 * 640 * 360 = 1382400 bytes.
uint64_t CVlxH264SvcEncoder::PictureBytes(int videoType, uint32_t width, uint32_t height) {
  const uint64_t w = width;
  const uint64_t h = height;
  switch (videoType) {
    case VlxRGB24:
    case VlxBGR24:
    case VlxRGB24Flip:
    case VlxBGR24Flip:
      return 3 * w * h;
    case VlxI420:
    case VlxYV12:
      return w * h + 2 * (w / 2) * (h / 2);
    case VlxYUY2:
      return 2 * w * h;
    case VlxBGRA32:
    case VlxARGB32:
      return 4 * w * h;
    default:
      return w * h;
  }
}

CVlxH264SvcEncoder::CVlxH264SvcEncoder() = default;

CVlxH264SvcEncoder::~CVlxH264SvcEncoder() {
  if (m_bInitialized) UnInit();
}

int32_t CVlxH264SvcEncoder::Init(tagVlxEncodeParam* param, IVlxEncoderSink* sink) {
  if (m_bInitialized) return VLX_S_OK;
  if (sink == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pSink)");
    return VLX_E_INVALIDARG;
  }
  if (param == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pParam)");
    return VLX_E_POINTER;
  }
  m_pSink = sink;
  {
    EncoderBundle& shared = Shared();
    Guard guard(shared.mutex);
    if (shared.bundle == nullptr) {
      char path[512] = {};
      GetCurrentModulePath(path, sizeof path);
      std::strncat(path, "cadexenc.bundle", sizeof path - 1 - std::strlen(path));
      shared.bundle = LoadBundle(path);
      if (shared.bundle == nullptr) {
        VLX_ASSERT_TRACE(kModule, "(s_hEncodeModule)");
        return VLX_E_ENCODER_BUNDLE;
      }
      shared.create = reinterpret_cast<PFN_CreateSVCEncoder>(GetProcessAddress(shared.bundle, "CreateSVCEncoder"));
      shared.destroy =
          reinterpret_cast<PFN_DestroySVCEncoder>(GetProcessAddress(shared.bundle, "DestroySVCEncoder"));
    }
    if (shared.create == nullptr || shared.destroy == nullptr) {
      VLX_ASSERT_TRACE(kModule, "(spfuncCreate && spfuncDestroy)");
      // With no wrapper live the bundle is dropped, so the next Init loads it afresh instead of
      // finding one without entry points.
      if (shared.live == 0) {
        FreeBundle(shared.bundle);
        shared.bundle = nullptr;
        shared.create = nullptr;
        shared.destroy = nullptr;
      }
      return VLX_E_ENCODER_ENTRY_POINT;
    }
    // Counted from here, so the bundle goes with the last UnInit.
    ++shared.live;
  }

  m_pCaptureFpsMonitor = std::make_unique<CFrameRateMonitor>();
  m_pEncodeInputFpsMonitor = std::make_unique<CFrameRateMonitor>();
  m_pSvcEncodingParam = std::make_unique<SVCEncodingParam>();
  std::memset(m_pSvcEncodingParam.get(), 0, sizeof(SVCEncodingParam));
  // A copy, so the caller's record may go after Init. Rate control mode and padding are fixed here
  // whatever the caller passed; SetEncodeParam later takes both as given.
  m_pModeSet = std::make_unique<tagSvcEncodeParam>(param->svc);
  m_pModeSet->nRateControlMode = 1;
  m_pModeSet->nPadding = 0;
  // A starting format until the first picture: EncodeFrame compares size and type with these and
  // rebuilds on a difference.
  m_eVideoType = VlxBGR24;
  m_nWidth = 1280;
  m_nHeight = 720;
  m_fCaptureFps = 24.0f;

  SVCEncodingParam* r = m_pSvcEncodingParam.get();
  r->uFlag41 = 1;
  r->uFlag42 = 1;
  r->denoise = 0;
  r->background_detection = 1;
  r->adaptive_quant = 1;
  r->enable_long_term_reference = 1;
  r->ltr_mark_period = 30;
  m_FrameRateFilter.Reset(24.0f);
  xRestartBitRateWindow();
  xUpdateEncodeParam();
  // Set whatever xUpdateEncodeParam returned: the live count is already taken, and UnInit gives it
  // back only when this flag is up.
  m_bInitialized = true;
  return VLX_S_OK;
}

void CVlxH264SvcEncoder::UnInit() {
  if (!m_bInitialized) return;
  {
    Guard guard(m_mutex);
    EncoderBundle& shared = Shared();
    Guard bundleGuard(shared.mutex);
    // The codec object goes before the bundle, because its code lives there and the bundle may be
    // freed below.
    if (m_pEncoder != nullptr) {
      const int32_t rv = m_pEncoder->Uninitialize();
      if (rv != 0) VLX_ERROR_TRACE("CVlxH264SvcEncoder::UnInit(), Unintialize failed, lret=" << rv);
      if (shared.destroy != nullptr)
        shared.destroy(m_pEncoder);
      else
        VLX_ERROR_TRACE("CVlxH264SvcEncoder::UnInit(), spfuncDestroy=" << reinterpret_cast<void*>(shared.destroy));
      m_pEncoder = nullptr;
      m_bEncoderInitialized = false;
    }
    m_pFrameInfo.reset();
    m_pPauseInfo.reset();
    if (--shared.live == 0) {
      FreeBundle(shared.bundle);
      shared.bundle = nullptr;
      shared.create = nullptr;
      shared.destroy = nullptr;
    }
  }
  m_pCaptureFpsMonitor.reset();
  m_pEncodeInputFpsMonitor.reset();
  m_pSvcEncodingParam.reset();
  m_pModeSet.reset();
  m_bInitialized = false;
}

void CVlxH264SvcEncoder::xRestartBitRateWindow() {
  m_dwBitRateWindowStart = 0;
  m_nBitRateWindowBytes = 0;
}

int32_t CVlxH264SvcEncoder::xUpdateEncodeParam() {
  m_bRebuildDue = false;
  SVCEncodingParam* r = m_pSvcEncodingParam.get();
  const tagSvcEncodeParam& modes = *m_pModeSet;
  const int32_t color = EncoderColorCode(m_eVideoType);
  if (color == 0) {
    VLX_ERROR_TRACE("UNSUPPORTED VIDEO FORMAT " << m_eVideoType);
    return VLX_E_FAIL;
  }
  r->iColorFormat = color;
  r->uReserved49 = 0;
  r->iReserved55 = 0;
  r->uCrop = m_bCrop ? 1 : 0;
  r->iPicWidth = m_nWidth;
  r->iPicHeight = m_nHeight;
  r->bit_rate = 0;
  r->spatial_num = 0;

  // Spatial layers, lowest first, as far as the capture is large enough.
  const int modeNum = std::clamp(modes.nModeNum, 0, 4);
  int kept = 0;
  for (int i = 0; i < modeNum; ++i) {
    // With cropping on, a layer may exceed the capture by up to 32 in width and height; the first
    // to exceed it by more ends the list, as larger ones follow. For a 640 by 480 capture a 672 by
    // 480 mode stays and one 673 wide goes. Without cropping no mode is dropped.
    if (m_bCrop && (modes.nWidth[i] > m_nWidth + 32 || modes.nHeight[i] > m_nHeight + 32)) break;
    SVCSpatialLayerParam& layer = r->sSpatialLayers[i];
    layer.iWidth = modes.nWidth[i];
    layer.iHeight = modes.nHeight[i];
    layer.iBitRate = modes.nBitRate[i];
    r->bit_rate += modes.nBitRate[i];
    ++kept;
  }
  if (kept == 0 && modeNum > 0) {
    SVCSpatialLayerParam& layer = r->sSpatialLayers[0];
    layer.iWidth = m_nWidth;
    layer.iHeight = m_nHeight;
    layer.iBitRate = modes.nBitRate[0];
    r->bit_rate = modes.nBitRate[0];
    kept = 1;
    VLX_WARNING_TRACE("CVlxH264SvcEncoder::UpdateEncodeParam, capture width is "
                      << m_nWidth << "capture height is " << m_nHeight << ",  the lowest spatial layer width is "
                      << modes.nWidth[0] << ", height is " << modes.nHeight[0]);
  } else if (kept < modeNum) {
    // The top kept layer takes a third more for the detail it now carries.
    const int32_t extra = r->sSpatialLayers[kept - 1].iBitRate / 3;
    // With layers of 300000 and 900000 kept and a third dropped, extra is 300000: the upper layer
    // goes to 1200000 and the total from 1200000 to 1500000.
    r->sSpatialLayers[kept - 1].iBitRate += extra;
    r->bit_rate += extra;
  }
  r->spatial_num = kept;

  float top = 0.0f;
  // The target is the fastest kept layer's rate, held to what the capture delivers: modes of 15
  // and 30 with a 24 fps capture give 24. The filter gets the same number, so surplus pictures are
  // dropped before they reach the codec.
  for (int i = 0; i < kept; ++i) top = std::max(top, modes.fFrameRate[i]);
  const float f = std::min(m_fCaptureFps, top);
  m_FrameRateFilter.Reset(f);
  r->frame_rate = f;

  int temporal = f > 18.0f ? 3 : 2;
  if (m_lSpecialType == 1) temporal = 1;
  r->t_layer_num = temporal;
  r->uReserved40 = 0;
  // The period doubles with each temporal layer past the first: 160, 320 or 640 for one, two or
  // three layers, and 0 without periodic intra pictures.
  r->iIntraPeriod = modes.bPeriodicIntra != 0 ? 160 << (temporal - 1) : 0;

  // Each layer runs at f or at the halving of f nearest its own rate.
  for (int i = 0; i < kept; ++i) {
    float m = modes.fFrameRate[i];
    if (m <= 0.1f) m = 1.0f;
    float rate = f;
    if (m < f) {
      float upper = f;
      bool found = false;
      // A stream of n temporal layers can be halved n - 1 times, so three layers at 30 offer 30,
      // 15 and 7.5. A rate below the last step takes that step: 5 gives 7.5.
      for (int s = 0; s < temporal - 1; ++s) {
        const float lower = upper / 2.0f;
        if (lower <= m) {
          // The lower step is taken only when m lies in the bottom third of the gap. Between 7.5
          // and 15 that means below 10: 9 gives 7.5 since 3 > 1.5, while 11 gives 15 since 2 is
          // not above 3.5.
          rate = (upper - m) / 2.0f > m - lower ? lower : upper;
          found = true;
          break;
        }
        upper = lower;
      }
      if (!found) rate = upper;
    }
    r->sSpatialLayers[i].fFrameRate = rate;
  }
  // Runs from the top down so that a borrowed rate can pass on through several layers. At f = 1.5
  // a mode of 0.8 is halved to 0.75 and then takes the rate of the layer above.
  for (int i = kept - 2; i >= 0; --i)
    if (r->sSpatialLayers[i].fFrameRate < 1.0f) r->sSpatialLayers[i].fFrameRate = r->sSpatialLayers[i + 1].fFrameRate;

  r->padding = static_cast<uint8_t>(modes.nPadding);
  r->rc_mode = static_cast<uint8_t>(modes.nRateControlMode);
  r->enable_long_term_reference = static_cast<uint8_t>(modes.nLongTermRef);
  for (int i = 0; i < modeNum; ++i) r->sSpatialLayers[i].iSliceMode = 0;
  if (modes.bMultipleSlices != 0 && modeNum > 0) {
    r->sSpatialLayers[modeNum - 1].iSliceMode = 1;
    r->sSpatialLayers[modeNum - 1].iSliceCount = 4;
  }

  VLX_INFO_TRACE("CVlxH264SvcEncoder::UpdateEncodeParam, capture type = "
                 << m_eVideoType << ", width = " << m_nWidth << ", height = " << m_nHeight
                 << ", fps = " << m_fCaptureFps << ", mode_num = " << modes.nModeNum << ", bit_rate = "
                 << r->bit_rate << ", t_layer_num = " << r->t_layer_num << ", spatial_num = " << r->spatial_num
                 << ", frame_rate = " << r->frame_rate << ", denoise = " << static_cast<int>(r->denoise)
                 << ", background_detection = " << static_cast<int>(r->background_detection)
                 << ", adaptive_quant = " << static_cast<int>(r->adaptive_quant)
                 << ", rc_mode = " << static_cast<int>(r->rc_mode) << ", padding = " << static_cast<int>(r->padding)
                 << ", enable_long_term_reference = " << static_cast<int>(r->enable_long_term_reference)
                 << ", ltr_mark_period = " << r->ltr_mark_period);

  {
    Guard guard(m_mutex);
    if (m_pEncoder == nullptr) {
      void* object = nullptr;
      PFN_CreateSVCEncoder create = nullptr;
      {
        // The pointer is copied under the bundle's lock and called after that is let go, so
        // creating a codec does not hold up another wrapper's Init. This wrapper's live count
        // keeps the bundle loaded meanwhile.
        Guard bundleGuard(Shared().mutex);
        create = Shared().create;
      }
      if (create != nullptr) create(&object);
      m_pEncoder = static_cast<ICadexEncoder*>(object);
      if (m_pEncoder == nullptr) {
        VLX_ASSERT_TRACE(kModule, "(m_pEncoder)");
        return VLX_E_FAIL;
      }
    }
    if (!m_bEncoderInitialized) {
      // A codec that refused its parameters is asked to initialise again,
      // not reconfigured.
      const int32_t rv = m_pEncoder->Initialize(r, 0);
      if (m_pCaptureFpsMonitor) m_pCaptureFpsMonitor->SetCurrentFps(m_fCaptureFps);
      if (rv != 0) {
        VLX_ERROR_TRACE("CVlxH264SvcEncoder::UpdateEncodeParam, Initialize m_pEncoder failed m_pSvcEncodingParam="
                        << static_cast<void*>(r));
        return -1;
      }
      m_bEncoderInitialized = true;
    } else if (m_pEncoder->SetOption(2, r) != 0) {
      VLX_ERROR_TRACE("CVlxH264SvcEncoder::UpdateEncodeParam, setoption failed m_pSvcEncodingParam="
                      << static_cast<void*>(r));
      return -1;
    }
  }
  if (m_pSink == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pSink)");
    return VLX_E_POINTER;
  }
  // Called after m_mutex is released. The sink gets the wrapper's own record, which later updates
  // rewrite and UnInit frees, so it has to copy what it wants to keep.
  m_pSink->OnEncodeParamChanged(r);
  return VLX_S_OK;
}

int32_t CVlxH264SvcEncoder::xCheckCodedLayers(const FrameBSInfo& info) const {
  // Counts are bounded before they index the record's arrays; EncodeFrame and GetPauseFrame rely
  // on that in their own loops.
  if (info.iLayerNum < 0 || info.iLayerNum > kMaxLayers) return VLX_E_FAIL;
  uint64_t total = 0;
  for (int i = 0; i < info.iLayerNum; ++i) {
    const FrameBSLayerInfo& layer = info.sLayerInfo[i];
    if (layer.iNalCount < 0 || layer.iNalCount > kMaxNals) return VLX_E_FAIL;
    for (int n = 0; n < layer.iNalCount; ++n) {
      if (layer.iNalLengthInByte[n] < 0) return VLX_E_FAIL;
      // 128 layers of 128 lengths, each below 2^31, stay under 2^45, so the 64-bit sum can't wrap
      // before it is compared.
      total += static_cast<uint64_t>(layer.iNalLengthInByte[n]);
    }
  }
  return total > (uint64_t{1} << 31) ? VLX_E_FAIL : VLX_S_OK;
}

int32_t CVlxH264SvcEncoder::EncodeFrame(video_frame_struct_& format, unsigned char* data, int len) {
  if (m_pSink == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pSink)");
    return VLX_E_POINTER;
  }
  if (data == nullptr || len <= 0) {
    VLX_ASSERT_TRACE(kModule, "(pFrame && len>0)");
    return VLX_E_INVALIDARG;
  }
  if (!m_pCaptureFpsMonitor) {
    VLX_ASSERT_TRACE(kModule, "(m_pCaptureFpsMonitor)");
    return VLX_E_FAIL;
  }
  // The codec reads a whole picture of the format.
  if (static_cast<uint64_t>(len) < PictureBytes(format.type, format.width, format.height)) {
    VLX_ASSERT_TRACE(kModule, "(len >= picture size)");
    return VLX_E_INVALIDARG;
  }
  // format is the caller's record, so the caller sees the raised rate. The target rate comes from
  // m_fCaptureFps, not from this field.
  if (format.frame_rate < 6.0f) format.frame_rate = 6.0f;

  // Changes are gathered first, so that a new size, type and rate together cost one rebuild, and
  // it comes before the codec reads a picture of the new format.
  bool rebuild = m_bRebuildDue;
  if (static_cast<int>(format.width) != m_nWidth || static_cast<int>(format.height) != m_nHeight) {
    VLX_INFO_TRACE("CVlxH264SvcEncoder::EncodeFrame Input video size is changed from "
                   << m_nWidth << "x" << m_nHeight << " to " << format.width << "x" << format.height);
    m_nWidth = static_cast<int>(format.width);
    m_nHeight = static_cast<int>(format.height);
    rebuild = true;
  }
  if (format.type != m_eVideoType) {
    VLX_WARNING_TRACE("CVlxH264SvcEncoder::EncodeFrame Input video type is changed from " << m_eVideoType << " to "
                                                                                         << format.type);
    m_eVideoType = format.type;
    rebuild = true;
  }

  const uint32_t now = NowMs();
  if (m_dwBitRateWindowStart == 0) {
    m_dwBitRateWindowStart = now;
  } else if (now - m_dwBitRateWindowStart > kBitRateWindowMs) {
    // Bytes times 8 over milliseconds is kbit/s: 625000 bytes in 2500 ms give 2000. The window
    // closes with the first picture more than 2000 ms after its start.
    const uint64_t kbps = uint64_t{static_cast<uint32_t>(m_nBitRateWindowBytes)} * 8 / (now - m_dwBitRateWindowStart);
    VLX_INFO_TRACE("bit rate of encoded bit stream is: " << static_cast<unsigned long>(kbps) << "kbps");
    m_dwBitRateWindowStart = now;
    m_nBitRateWindowBytes = 0;
  }

  bool changed = false;
  const float old = m_fCaptureFps;
  const float measured = m_pCaptureFpsMonitor->CalcFps(now, changed);
  if (changed) {
    VLX_WARNING_TRACE("CVlxH264SvcEncoder::EncodeFrame The capturing frame rate is changed from" << old << " to "
                                                                                                << measured);
    m_fCaptureFps = measured;
    rebuild = true;
  }
  m_pSink->OnInputFrameRateChanged(m_pCaptureFpsMonitor->CurrentFps());
  if (rebuild) xUpdateEncodeParam();

  // The filter is asked even when a picture is forced, so its timing takes in every picture that
  // gets here. One that is turned down returns VLX_S_OK without a call to OnFrameEncoded.
  const bool admitted = m_FrameRateFilter.IsTimeToDeliver(now);
  if (!admitted && !m_bForceNextFrame.load()) return VLX_S_OK;
  m_bForceNextFrame.store(false);
  bool inputChanged = false;
  const float input = m_pEncodeInputFpsMonitor->CalcFps(now, inputChanged);
  if (inputChanged)
    VLX_INFO_TRACE("After filter frame,fTargetFps=" << m_FrameRateFilter.TargetFps() << ",fActualFps="
                                                   << m_fCaptureFps << ",fEncodeInputFps=" << input);

  // From here on the sink is called with m_mutex held, unlike for the notifications above.
  Guard guard(m_mutex);
  if (m_pEncoder == nullptr) return VLX_E_FAIL;
  if (!m_pFrameInfo) {
    m_pFrameInfo.reset(new (std::nothrow) FrameBSInfo());
    if (!m_pFrameInfo) return VLX_E_CREATE;
  }
  FrameBSInfo& info = *m_pFrameInfo;
  const int32_t type = m_pEncoder->EncodeFrame(data, &info);
  // 0 is a failure; 4 is a picture the codec skipped, which is no error and yields no output.
  // Other types go on to the layer loop.
  if (type == 0) {
    VLX_ERROR_TRACE("CVlxH264SvcEncoder::EncodeFrame failed, type=" << type);
    return VLX_E_FAIL;
  }
  if (type == 4) {
    VLX_STATE_TRACE("CVlxH264SvcEncoder::EncodeFrame skip a frame");
    return VLX_S_OK;
  }
  if (xCheckCodedLayers(info) != VLX_S_OK) {
    VLX_ERROR_TRACE("CVlxH264SvcEncoder::EncodeFrame failed, bad layer record, layer_num=" << info.iLayerNum);
    return VLX_E_FAIL;
  }
  for (int i = 0; i < info.iLayerNum; ++i) {
    FrameBSLayerInfo& layer = info.sLayerInfo[i];
    if (layer.pBsBuf == nullptr) {
      VLX_ERROR_TRACE("CVlxH264SvcEncoder::EncodeFrame failed,pInfo->bs_buf=" << static_cast<void*>(layer.pBsBuf));
      continue;
    }
    // The record is packed: the sink gets the lengths as aligned ints.
    int bytes = 0;
    for (int n = 0; n < layer.iNalCount; ++n) {
      m_nNalLengths[n] = layer.iNalLengthInByte[n];
      bytes += m_nNalLengths[n];
    }
    // A coded layer opens with a start code, whose first byte is 0. A mismatch is logged here and
    // the layer still sent, whereas GetPauseFrame leaves such a layer out.
    if (bytes > 0 && layer.pBsBuf[0] != 0) VLX_ERROR_TRACE("WRONG BIT STREAM");
    // One call per layer, all with the picture's time stamp. The next layer overwrites
    // m_nNalLengths, so a sink that needs the lengths later has to copy them.
    m_pSink->OnFrameEncoded(format.time_stamp, layer.pBsBuf, m_nNalLengths, layer.iNalCount, layer.uiLayerKind == 1);
    m_nBitRateWindowBytes += bytes;
  }
  return VLX_S_OK;
}

int32_t CVlxH264SvcEncoder::GetPauseFrame(video_frame_struct_& format, unsigned char* data, int len,
                                          unsigned char** out, unsigned int& outLen) {
  if (data == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pFrame)");
    return VLX_E_INVALIDARG;
  }
  if (len <= 0) {
    VLX_ASSERT_TRACE(kModule, "(len>0)");
    return VLX_E_INVALIDARG;
  }
  if (out == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(ppEncodedFrame)");
    return VLX_E_INVALIDARG;
  }
  if (static_cast<uint64_t>(len) < PictureBytes(format.type, format.width, format.height)) {
    VLX_ASSERT_TRACE(kModule, "(len >= picture size)");
    return VLX_E_INVALIDARG;
  }
  if (!m_bInitialized) return VLX_E_FAIL;
  if (m_bRebuildDue || static_cast<int>(format.width) != m_nWidth || static_cast<int>(format.height) != m_nHeight ||
      format.type != m_eVideoType) {
    VLX_INFO_TRACE("CVlxH264SvcEncoder::GetPauseFrame Input video size is changed from "
                   << m_nWidth << "x" << m_nHeight << " to " << format.width << "x" << format.height
                   << ",video type=" << format.type);
    m_nWidth = static_cast<int>(format.width);
    m_nHeight = static_cast<int>(format.height);
    m_eVideoType = format.type;
    xUpdateEncodeParam();
  }

  Guard guard(m_mutex);
  if (m_pEncoder == nullptr) return VLX_E_FAIL;
  if (!m_pPauseInfo) {
    m_pPauseInfo.reset(new (std::nothrow) FrameBSInfo());
    if (!m_pPauseInfo) return VLX_E_CREATE;
  }
  FrameBSInfo& info = *m_pPauseInfo;
  if (m_pEncoder->PauseFrame(data, &info) != 0) {
    VLX_ASSERT_TRACE(kModule, "((VLX_S_OK == hr))");
    return VLX_E_FAIL;
  }
  if (xCheckCodedLayers(info) != VLX_S_OK) {
    VLX_ERROR_TRACE("CVlxH264SvcEncoder::GetPauseFrame failed, bad layer record, layer_num=" << info.iLayerNum);
    return VLX_E_FAIL;
  }
  uint32_t size = 0;
  for (int i = 0; i < info.iLayerNum; ++i)
    for (int n = 0; n < info.sLayerInfo[i].iNalCount; ++n)
      size += static_cast<uint32_t>(info.sLayerInfo[i].iNalLengthInByte[n]);
  // The block only grows. It stays owned by this object; the next call overwrites it, or frees it
  // when more room is needed. After a failed allocation the capacity is 0, so the next call tries
  // again.
  if (m_dwPauseFrameCapacity < size) {
    m_pPauseFrame.reset(new (std::nothrow) unsigned char[size]());
    m_dwPauseFrameCapacity = m_pPauseFrame ? size : 0;
    if (!m_pPauseFrame) return VLX_E_CREATE;
  }
  *out = m_pPauseFrame.get();
  outLen = size;
  // No layers is not reported as a failure: outLen is 0 by now, and the caller has to test it
  // before reading *out, which may be null.
  if (info.iLayerNum <= 0) {
    VLX_ASSERT_TRACE(kModule, "(layer_num > 0)");
    return VLX_S_OK;
  }
  // Layers are packed without gaps. With lengths 100, 50 and 30 and the second skipped, 130 bytes
  // are copied and the last 50 are zeroed, while outLen stays 180.
  uint32_t at = 0;
  for (int i = 0; i < info.iLayerNum; ++i) {
    const FrameBSLayerInfo& layer = info.sLayerInfo[i];
    int bytes = 0;
    for (int n = 0; n < layer.iNalCount; ++n) bytes += layer.iNalLengthInByte[n];
    if (bytes == 0) {
      VLX_ERROR_TRACE("CVlxH264SvcEncoder::GetPauseFrame failed,iLayerLen=" << bytes << ",i=" << i);
      continue;
    }
    if (layer.pBsBuf == nullptr) {
      VLX_ERROR_TRACE("CVlxH264SvcEncoder::GetPauseFrame failed,pLayerBuffer=" << static_cast<void*>(layer.pBsBuf));
      continue;
    }
    if (layer.pBsBuf[0] != 0) {
      VLX_ASSERT_TRACE(kModule, "0 == pLayerBuffer[0]");
      VLX_ERROR_TRACE("CVlxH264SvcEncoder::GetPauseFrame failed, WRONG BIT STREAM");
      continue;
    }
    std::memcpy(m_pPauseFrame.get() + at, layer.pBsBuf, static_cast<size_t>(bytes));
    at += static_cast<uint32_t>(bytes);
  }
  // A skipped layer leaves its share of the block; it holds no stale bytes.
  if (at < size) std::memset(m_pPauseFrame.get() + at, 0, size - at);
  return VLX_S_OK;
}

int32_t CVlxH264SvcEncoder::EncodeKeyFrame() {
  Guard guard(m_mutex);
  if (m_pEncoder == nullptr) return VLX_E_FAIL;
  const int32_t rv = m_pEncoder->ForceIntraFrame(1);
  // Without the flag the rate filter could drop the next picture and so put off the key frame.
  m_bForceNextFrame.store(true);
  return rv;
}

int32_t CVlxH264SvcEncoder::SetEncodeParam(tagVlxEncodeParam* param) {
  if (param == nullptr || !m_bInitialized) {
    VLX_ASSERT_TRACE(kModule, "(pParam && m_pSvcEncodingParam)");
    return VLX_E_POINTER;
  }
  *m_pModeSet = param->svc;
  // xUpdateEncodeParam fills in sizes and rates only for the layers it keeps, so going from three
  // modes to one would leave the other two's numbers in the record.
  for (SVCSpatialLayerParam& layer : m_pSvcEncodingParam->sSpatialLayers) std::memset(&layer, 0, sizeof layer);
  m_pSvcEncodingParam->denoise = static_cast<uint8_t>(param->nDenoiseType);
  xRestartBitRateWindow();
  return xUpdateEncodeParam();
}

int32_t CVlxH264SvcEncoder::SetVideoFormat(video_frame_struct_* format) {
  if (format == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pFormat)");
    return VLX_E_POINTER;
  }
  m_eVideoType = format->type;
  m_nWidth = static_cast<int>(format->width);
  m_nHeight = static_cast<int>(format->height);
  m_fCaptureFps = format->frame_rate;
  // The codec still reads pictures of the format it was given: the next
  // picture rebuilds, so it never reads past a picture of the new size.
  m_bRebuildDue = true;
  return VLX_S_OK;
}

int32_t CVlxH264SvcEncoder::SetEncodeSink(IVlxEncoderSink* sink) {
  if (sink == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pSink)");
    return VLX_E_INVALIDARG;
  }
  m_pSink = sink;
  return VLX_S_OK;
}

int32_t CVlxH264SvcEncoder::SetP2Pmode(bool p2p) {
  m_bP2PMode = p2p;
  // Before Init there is no parameter record and only the flag is stored. Afterwards the call
  // sends the parameters to the codec again and returns that result.
  return m_pSvcEncodingParam ? xUpdateEncodeParam() : VLX_S_OK;
}

void CVlxH264SvcEncoder::SetOption(int32_t option, void* value) {
  Guard guard(m_mutex);
  if (m_pEncoder == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pEncoder)");
    return;
  }
  if (value == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(value)");
    return;
  }
  m_pEncoder->SetOption(option, value);
  VLX_INFO_TRACE("CVlxH264SvcEncoder::SetOption iOption=" << option << ",value=" << value);
}

int32_t CVlxH264SvcEncoder::SetLTRRecoverRequest(void* request) {
  if (request == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pRequest)");
    return VLX_E_INVALIDARG;
  }
  // SetOption returns nothing, so VLX_S_OK from this method and the next means only that the
  // pointer was not null.
  SetOption(8, request);
  return VLX_S_OK;
}

int32_t CVlxH264SvcEncoder::SetLTRMarkingFeedback(void* feedback) {
  if (feedback == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pFeedback)");
    return VLX_E_INVALIDARG;
  }
  SetOption(9, feedback);
  return VLX_S_OK;
}

int32_t CVlxH264SvcEncoder::SetSpecialType(long type) {
  // Read by xUpdateEncodeParam, so it takes effect with the next update; 1 cuts the stream to one
  // temporal layer. UnInit leaves it set, as it does the crop flag below.
  m_lSpecialType = type;
  return VLX_S_OK;
}

int32_t CVlxH264SvcEncoder::EnableCrop(bool crop) {
  m_bCrop = crop;
  return VLX_S_OK;
}

int32_t CVlxH264SvcEncoder::SetInitCaptureFrameRate(float fps) {
  // Before Init there is no monitor and the call does nothing. m_fCaptureFps, on which the target
  // rate rests, stays as it is.
  if (m_pCaptureFpsMonitor) m_pCaptureFpsMonitor->SetCurrentFps(fps);
  return VLX_S_OK;
}
