/*
 * Chooses the encoder level for one video source and hands out the matching encode parameters. A
 * level is stored per source type and mode; the mode follows from capture size, subscriptions,
 * performance profile and the HD flag, so a change in those can select another stored level.
 * Uplink reports, filter reports, probe results and options turn into level limits and a pending
 * step in m_nDeltaLevel, which is applied to the stored level. xUpdateEncoderParam then tells the
 * update sink that something changed, and GetEncodeConfiguration supplies the new values. The
 * shared state is guarded by m_mutex, which methods take again while already holding it, so it has
 * to be re-entrant.
 */
#include "video/SvcClientEngine/vlx_encode_controller.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>

#include "outside/cadex/svc_codec_api.h"
#include "video/SvcClientEngine/vlx_camera_list_analyzer.h"
#include "video/SvcClientEngine/vlx_encode_param_generator.h"
#include "video/SvcClientEngine/vlx_fec_control.h"
#include "video/SvcClientEngine/vlx_filter_stat.h"
#include "video/SvcClientEngine/vlx_send_controller.h"
#include "video/common/vlx_clock.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"

namespace {

constexpr const char* kModule = "client/SvcClientEngine/VlxEncodeController";
constexpr const char* kCls = "[Encode Control] CVlxEncodeController::";
using Guard = CVlxMutexGuardT<CVlxMutex>;

constexpr uint32_t kPassRateIntervalMs = 2000;
constexpr uint32_t kQualityIntervalMs = 15000;
constexpr uint32_t kProbeIntervalMs = 10000;
// Smallest rate step worth a probe. xNetworkProbe divides the step by 1024 before handing it to
// the sink, so the sink sees at least 100.
constexpr int64_t kMinProbeStep = 102400;

unsigned long Scale(uint32_t bandwidth, float factor) { return VlxScaleBandwidth(bandwidth, factor); }

// 3 about 1280 x 720, 2 about 640 x 360, 1 about 320 x 180, else 0: both
// dimensions must reach the size.
int CaptureClass(uint32_t width, uint32_t height) {
  if (width >= 1280 && height >= 720) return 3;
  if (width >= 640 && height >= 360) return 2;
  if (width >= 320 && height >= 180) return 1;
  return 0;
}

// A subscription's class: either dimension alone decides.
int SubscriptionClass(int32_t width, int32_t height) {
  // A 1280 x 600 subscription is class 3 here, while CaptureClass puts a 1280 x 600 capture in
  // class 2, because there the height must qualify too.
  if (width >= 1280 || height >= 720) return 3;
  if (width >= 640 || height >= 360) return 2;
  if (width >= 320 || height >= 180) return 1;
  return 0;
}

const char* OptionName(int option) {
  switch (option) {
    case ENCODECONTROL_SUBSCRIPTION: return ", ENCODECONTROL_SUBSCRIPTION";
    case ENCODECONTROL_STATIC_PERFORMANCE: return ", ENCODECONTROL_STATIC_PERFORMANCE";
    case ENCODECONTROL_DYNAMIC_PERFORMANCE: return ", ENCODECONTROL_DYNAMIC_PERFORMANCE";
    case ENCODECONTROL_MEETING_VIDEO_QUALITY: return ", ENCODECONTROL_MEETING_VIDEO_QUALITY";
    case ENCODECONTROL_HD_BY_APPLICATION: return ", ENCODECONTROL_HD_BY_APPLICATION";
    case ENCODECONTROL_CAMERA_PERFORMANCE: return ", ENCODECONTROL_CAMERA_PERFORMANCE";
    case ENCODECONTROL_P2P_MODE: return ", ENCODECONTROL_P2P_MODE ";
    default: return ", unknown option";
  }
}

void TraceCapabilities(const char* where, int count, const VlxCameraCapability* list) {
  for (int i = 0; i < count; ++i)
    VLX_INFO_TRACE(kCls << where << ", index = " << i << ", width = " << list[i].dwWidth
                        << ", height = " << list[i].dwHeight << ", nMaxFps = " << list[i].fMaxFps
                        << ", type = " << list[i].eVideoType);
}

}  // namespace

unsigned long VlxScaleBandwidth(uint32_t bandwidth, float factor) {
  const float v = static_cast<float>(bandwidth) * factor;
  // Written as a negated test so that NaN ends here together with zero and negative products.
  if (!(v > 0.0f)) return 0;
  // A float at or above this bound may not fit a 32-bit unsigned long, and such a conversion is
  // undefined, so the result saturates instead.
  if (v >= 4294967295.0f) return 0xFFFFFFFFul;
  return static_cast<unsigned long>(v);
}

CVlxEncodeController::CVlxEncodeController(VlxEncodeControllerType type) : m_eControllerType(type) {
  IVlxEncodeControllerForEngine* engine = this;
  m_pFilterStat = CVlxFilterStat::xCreate(engine);
  m_pCameraListAnalyzer = CVlxCameraListAnalyzer::xCreate(engine);
  // The generator index is the source type, which is why m_pGenerators[m_eSourceType] works
  // elsewhere. The generators must exist before Init, which reads their default levels.
  for (int s = 0; s < 3; ++s) m_pGenerators[s] = CVlxEncodeParamFactory::Create(s, type);
  Init(nullptr);
}

CVlxEncodeController::~CVlxEncodeController() {
  CVlxFilterStat::xDestroy(m_pFilterStat);
  CVlxCameraListAnalyzer::xDestroy(m_pCameraListAnalyzer);
  for (IVlxEncodeParamGenerator*& g : m_pGenerators) CVlxEncodeParamFactory::Destroy(g);
  // This pointer is an alias for one of the three generators destroyed above, so it is cleared and
  // not destroyed a second time.
  m_pParamGenerator = nullptr;
  delete m_pPassRateCalc;
}

int32_t CVlxEncodeController::QueryInterface(const _YWUUID& iid, void** out) {
  return CYwUnknown::QueryInterface(iid, out);
}

// The tick is cut to 32 bits and therefore wraps. Callers compare times as now minus last in
// unsigned arithmetic, which still gives the right distance across a wrap.
uint32_t CVlxEncodeController::xNowMs() { return static_cast<uint32_t>(vlx_tick_policy::now() / 1000); }

// Returns 0 when there is no generator or the level is negative, so callers that divide by the
// rate have to test for zero first.
uint32_t CVlxEncodeController::xRate(int level) {
  if (m_pParamGenerator == nullptr || level < 0) return 0;
  return m_pParamGenerator->GetLevelBitRate(static_cast<unsigned>(level), 255);
}

// With a source description the controller becomes a sharing source and loads the default levels
// for sharing. With null it keeps the present source type and resets the levels of both meeting
// types, so a later switch between those two finds valid entries.
int32_t CVlxEncodeController::Init(tagVideoSourceInfo* info) {
  Guard guard(m_mutex);
  m_nRCMode = 1;
  m_bPeriodicIntra = false;
  m_nCameraDenoise = 0;
  m_bPadding = false;
  m_dwPaddingBandwidth = 0;
  m_sActualCapture = video_frame_struct_{};
  if (info != nullptr) {
    m_eSourceType = SourceType_Video_Sharing;
    m_pParamGenerator = m_pGenerators[SourceType_Video_Sharing];
    if (m_pParamGenerator->SetSourceResolution(info->nWidth, info->nHeight, info->fFrameRate) != VLX_S_OK) {
      VLX_ASSERT_TRACE(kModule, "((VLX_S_OK == hr))");
      return VLX_E_FAIL;
    }
    VLX_INFO_TRACE(kCls << "Init()" << ", SourceType = " << m_eSourceType << ", width = " << info->nWidth
                        << ", height = " << info->nHeight << ", fps = " << info->fFrameRate);
    // Mode indexes run from 0 to 3, so at most four default levels are taken whatever the
    // generator reports.
    const uint32_t n = std::min<uint32_t>(m_pParamGenerator->GetModeNum(), 4);
    for (uint32_t i = 0; i < n; ++i)
      m_nLevel[SourceType_Video_Sharing][i] = static_cast<int>(m_pParamGenerator->GetDefaultLevel(i));
  } else {
    m_pParamGenerator = m_pGenerators[m_eSourceType];
    for (int s = SourceType_Meeting_P2P; s <= SourceType_Meeting_SVC; ++s) {
      const uint32_t n = std::min<uint32_t>(m_pGenerators[s]->GetModeNum(), 4);
      for (uint32_t i = 0; i < n; ++i) m_nLevel[s][i] = static_cast<int>(m_pGenerators[s]->GetDefaultLevel(i));
    }
  }
  // The calculator is created on the first Init and reused by later ones, which just give it the
  // current source type.
  if (m_pPassRateCalc == nullptr) m_pPassRateCalc = new CVlxPassRateCalc(100);
  m_pPassRateCalc->SetSourceType(m_eSourceType);
  VLX_INFO_TRACE(kCls << "Init(), Init success!");
  return VLX_S_OK;
}

// Accepts sharing sources alone and refuses a null description, since Init would take null as a
// request for the meeting setup. The two meeting types are switched through SetP2Pmode.
int32_t CVlxEncodeController::SetSourceInfo(tagVideoSourceInfo* info) {
  if (info == nullptr || info->nType != SourceType_Video_Sharing) {
    VLX_ASSERT_TRACE(kModule, "(pSourceInfo && pSourceInfo->nType == 2)");
    return VLX_E_INVALIDARG;
  }
  return Init(info);
}

// ---- Mode, level and capture class ------------------------------------

int CVlxEncodeController::xGetModeIdx() {
  Guard guard(m_mutex);
  int mode;
  // Sharing uses at most two modes. A profile of 2 or more picks mode 1 if the generator has it,
  // otherwise mode 0; with no modes the result is -1 and is caught by the range check below.
  if (m_eSourceType == SourceType_Video_Sharing) {
    const int n = m_pParamGenerator != nullptr ? static_cast<int>(m_pParamGenerator->GetModeNum()) : 0;
    if (m_nStaticPerformanceProfile >= 2)
      mode = n >= 2 ? 1 : n - 1;
    else
      mode = n >= 1 ? 0 : -1;
  } else {
    // For meetings the weakest input wins. With capture, profile and subscription all at 3 but the
    // HD flag off, s becomes 2 and so does the mode.
    int s = std::min(m_eSubscriptionStatus, m_eCaptureVideoType);
    if (!m_bHDByApplication) s = std::min(s, 2);
    mode = std::min({m_cActualCaptureType, m_nStaticPerformanceProfile, s});
  }
  // The result indexes m_nLevel directly, so a value outside 0 to 3 is traced and replaced by 0.
  if (mode < 0 || mode > 3) {
    VLX_ERROR_TRACE(kCls << "xGetModeIdx()" << ", SourceType = " << m_eSourceType << ", nModeIdx = " << mode
                         << " invalid nModeIdx");
    mode = 0;
  }
  return mode;
}

// Refers to the slot of the current source type and mode. When an option or a new capture class
// changes either of them, the reference must be fetched again, because the old one still points at
// the previous slot.
int& CVlxEncodeController::xLevelRef() { return m_nLevel[m_eSourceType][xGetModeIdx()]; }

int CVlxEncodeController::CurrentLevel() {
  Guard guard(m_mutex);
  return xLevelRef();
}

int CVlxEncodeController::xQueryCaptureRequirement() {
  Guard guard(m_mutex);
  // Class 2 is the starting point. Class 3 needs the profile, subscription, quality, generator,
  // camera type and HD flag to agree and, for meetings, enough bandwidth as well.
  int required = 2;
  if (m_nStaticPerformanceProfile == 3 && m_eSubscriptionStatus == 3 && m_nMeetingVideoQuality == 2) {
    const bool hd = m_pParamGenerator != nullptr && m_pParamGenerator->CheckPerformanceSupportHD();
    if (hd && (m_eCameraPeformanceType == 3 || m_eCameraPeformanceType == 4) && m_bHDByApplication) {
      // The tighter direction decides. With 800000 up and 2000000 down, a P2P meeting passes its
      // 700000 threshold and gets 3, while an SVC meeting misses 900000 and stays at 2.
      const uint32_t bw = std::min(m_nAvailableUpLinkBW, m_nDownlinkBandwidth);
      if (m_eSourceType == SourceType_Video_Sharing)
        required = 3;
      else if (m_eSourceType == SourceType_Meeting_P2P)
        required = bw > 700000 ? 3 : 2;
      else
        required = bw > 900000 ? 3 : 2;
    }
  }
  // This can lower only the default 2: a result of 3 already required profile 3 and camera type 3
  // or 4.
  if (m_eCameraPeformanceType == 1 || m_nStaticPerformanceProfile <= 1) required = 1;
  VLX_INFO_TRACE(kCls << "xQueryCaptureRequirement()" << ", SourceType = " << m_eSourceType
                      << ", m_nStaticPerformanceProfile = " << m_nStaticPerformanceProfile
                      << ", m_eSubscriptionStatus = " << m_eSubscriptionStatus
                      << ", m_nMeetingVideoQuality = " << m_nMeetingVideoQuality
                      << ", m_eCameraPeformanceType = " << m_eCameraPeformanceType
                      << ", m_nAvailableUpLinkBW = " << m_nAvailableUpLinkBW
                      << ", Required capture type = " << required);
  return required;
}

// ---- Camera and subscriptions -----------------------------------------

int32_t CVlxEncodeController::SetCaptureCameraCapability(int count, VlxCameraCapability* list,
                                                         VlxCameraPerformanceType perf) {
  // The list is read for count entries, so it must be there.
  if (count <= 0 || list == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(nCapNum>0)");
    return VLX_E_INVALIDARG;
  }
  Guard guard(m_mutex);
  TraceCapabilities("SetCaptureCameraCapability()", count, list);
  bool same = false;
  // A list that the analyzer rejects is traced, and the performance type below is applied all the
  // same.
  if (m_pCameraListAnalyzer == nullptr || m_pCameraListAnalyzer->SetCameraList(count, list, same) != VLX_S_OK)
    VLX_ERROR_TRACE("[Encode Control] CVlxEncodeController::SetCameraList()  failed!");
  // Goes through SetOption, so a changed camera type also re-evaluates the capture format and the
  // level.
  if (perf != m_eCameraPeformanceType) SetOption(ENCODECONTROL_CAMERA_PERFORMANCE, &perf);
  return VLX_S_OK;
}

int32_t CVlxEncodeController::GetCaptureCapability(int count, VlxCameraCapability* list,
                                                   VlxCameraPerformanceType perf, VlxCameraCapability* out) {
  if (count <= 0 || list == nullptr || out == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(nCapNum>0 && pParam)");
    return VLX_E_INVALIDARG;
  }
  Guard guard(m_mutex);
  if (m_eSourceType == SourceType_Video_Sharing) {
    VLX_ASSERT_TRACE(kModule, "(m_eSourceType != SourceType_Video_Sharing)");
    return VLX_E_INVALIDARG;
  }
  if (m_pCameraListAnalyzer == nullptr) return VLX_E_FAIL;
  TraceCapabilities("GetCaptureCapability()", count, list);
  // Stored directly and not through SetOption, because this method works out the capture format
  // itself. It must precede xQueryCaptureRequirement, which reads it.
  m_eCameraPeformanceType = perf;
  const int required = xQueryCaptureRequirement();
  if (m_pCameraListAnalyzer->SearchCameraParam(count, list, static_cast<VlxCaptureType>(required), out) !=
      VLX_S_OK) {
    VLX_ASSERT_TRACE(kModule, "((VLX_S_OK == hr))");
    return VLX_E_FAIL;
  }
  // Updated after a successful search, so a failed one leaves the class that xGetModeIdx uses as
  // it was.
  m_eCaptureVideoType = required;
  bool same = false;
  m_pCameraListAnalyzer->SetCameraList(count, list, same);
  // GetEncodeConfiguration later reads the video type of this capability from the analyzer.
  m_pCameraListAnalyzer->SetCurrentCapability(*out);
  VLX_INFO_TRACE(kCls << "GetCaptureCapability()" << ", eType = " << required << ", width = " << out->dwWidth
                      << ", height = " << out->dwHeight << ", nMaxFps = " << out->fMaxFps
                      << ", Format = " << out->eVideoType << ", m_eCameraPeformanceType = "
                      << m_eCameraPeformanceType << ", m_eCaptureVideoType = " << m_eCaptureVideoType);
  return VLX_S_OK;
}

int32_t CVlxEncodeController::SetSubscription(int count, video_subscription_struct_* list) {
  if (count == 0) {
    VLX_ASSERT_TRACE(kModule, "(nSubNum)");
    return VLX_E_INVALIDARG;
  }
  if (count < 0 || list == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(nSubNum>0 && pSubscription)");
    return VLX_E_INVALIDARG;
  }
  Guard guard(m_mutex);
  // The subscriptions shrink to one number, the largest class among them. For example 320 x 180
  // together with 1280 x 720 gives 3, and a list with nothing reaching 320 x 180 gives 0.
  int wanted = 0;
  for (int i = 0; i < count; ++i) {
    VLX_INFO_TRACE(kCls << "SetSubscription()" << ", index = " << i << ", width = " << list[i].width
                        << ", height = " << list[i].height << ", fps = " << list[i].frame_rate);
    wanted = std::max(wanted, SubscriptionClass(list[i].width, list[i].height));
  }
  // An unchanged class returns early, which spares the re-evaluation of capture and level that
  // SetOption would start.
  if (wanted == m_eSubscriptionStatus) return VLX_S_OK;
  return SetOption(ENCODECONTROL_SUBSCRIPTION, &wanted);
}

int32_t CVlxEncodeController::xUpdateCaptureParameter() {
  // Once the class is 3 there is nothing higher to ask for, and this method does not lower it
  // again. Sharing sources have no camera to reconfigure.
  if (m_eSourceType == SourceType_Video_Sharing || m_eCaptureVideoType == 3) return VLX_S_OK;
  if (m_pCameraListAnalyzer == nullptr) return VLX_E_FAIL;
  Guard guard(m_mutex);
  VlxCameraCapability cap{};
  bool changed = false;
  if (m_pCameraListAnalyzer->GetCameraCaptureParam(static_cast<VlxCaptureType>(xQueryCaptureRequirement()), &cap,
                                                   changed) != VLX_S_OK) {
    VLX_ERROR_TRACE("Encode Control] CVlxCameraListAnalyzer::GetCameraCaptureParam() failed");
    return VLX_E_FAIL;
  }
  // The analyzer reports whether the chosen capability differs from the current one; without a
  // change the sink is left alone and the camera is not reconfigured.
  if (!changed) return VLX_S_OK;
  m_nCameraDenoise = cap.dwWidth >= 1280 && cap.dwHeight >= 720 ? 1 : 0;
  // Both classes take the size requested from the camera. SetActualCaptureSize corrects
  // m_cActualCaptureType once the real frame size is known.
  m_eCaptureVideoType = m_cActualCaptureType = CaptureClass(cap.dwWidth, cap.dwHeight);
  // Clearing the remembered size makes the next SetActualCaptureSize call evaluate its frame
  // instead of returning early as unchanged.
  m_sActualCapture = video_frame_struct_{};
  if (m_pEncoderControllerSink != nullptr && m_pEncoderControllerSink->OnCaptureParamChanged(cap) != VLX_S_OK) {
    VLX_ASSERT_TRACE(kModule, "((VLX_S_OK == hr))");
    return VLX_E_FAIL;
  }
  VLX_INFO_TRACE(kCls << "xUpdateCaptureParameter()" << ", bCameraNeedDenoise = " << m_nCameraDenoise
                      << ", m_eCaptureVideoType = " << m_eCaptureVideoType
                      << ", m_cActualCaptureType = " << m_cActualCaptureType);
  return VLX_S_OK;
}

int32_t CVlxEncodeController::SetActualCaptureSize(video_frame_struct_& format) {
  Guard guard(m_mutex);
  if (m_eSourceType == SourceType_Video_Sharing) {
    VLX_ASSERT_TRACE(kModule, "(m_eSourceType != SourceType_Video_Sharing)");
    return VLX_E_INVALIDARG;
  }
  // Only width and height are compared, so a format that differs in other fields alone is not
  // stored.
  if (format.width == m_sActualCapture.width && format.height == m_sActualCapture.height) return VLX_S_OK;
  m_sActualCapture = format;
  m_cActualCaptureType = CaptureClass(format.width, format.height);
  VLX_INFO_TRACE(kCls << "SetActualCaptureSize()" << ", format.width = " << format.width
                      << ", format.height = " << format.height << ", m_cActualCaptureType = "
                      << m_cActualCaptureType);
  // Read after m_cActualCaptureType has changed, because the new class can select another mode and
  // with it another level slot.
  const int cur = xLevelRef();
  const int max = static_cast<int>(m_pParamGenerator->GetMaxLevel(static_cast<unsigned>(m_cActualCaptureType)));
  if (max < cur) {
    // The next adjustment brings the level down to the mode's maximum.
    m_nDeltaLevel = max - cur;
    xUpdateEncoderParam(false);
  }
  return VLX_S_OK;
}

// ---- Options -----------------------------------------------------------

int32_t CVlxEncodeController::SetOption(VlxEncodeControlOption option, void* value) {
  if (value == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pValue)");
    return VLX_E_POINTER;
  }
  Guard guard(m_mutex);
  // Saved before the option takes effect, since the option may move the mode to a different slot.
  // xUpdateDefaultLevel measures its step against this value.
  m_nBackupLevel = xLevelRef();
  bool reevaluate = false;
  // Option 6 is one byte; the others are ints.
  int v = 0;
  // Copies sizeof(int) bytes from the caller's variable, so the enums passed in by the setters
  // must be that wide. The P2P option is left out because its caller supplies a single byte.
  if (option != ENCODECONTROL_P2P_MODE) std::memcpy(&v, value, sizeof v);
  switch (option) {
    case ENCODECONTROL_SUBSCRIPTION:
      m_eSubscriptionStatus = v;
      VLX_INFO_TRACE(kCls << "SetOption()" << OptionName(option) << ", SourceType = " << m_eSourceType
                          << ", m_eSubscriptionStatus = " << v);
      reevaluate = true;
      break;
    case ENCODECONTROL_STATIC_PERFORMANCE:
      m_nStaticPerformanceProfile = v;
      VLX_INFO_TRACE(kCls << "SetOption()" << OptionName(option) << ", SourceType = " << m_eSourceType
                          << ", m_nStaticPerformanceProfile = " << v);
      reevaluate = true;
      break;
    case ENCODECONTROL_MEETING_VIDEO_QUALITY:
      m_nMeetingVideoQuality = v;
      VLX_INFO_TRACE(kCls << "SetOption()" << OptionName(option) << ", SourceType = " << m_eSourceType
                          << ", m_nMeetingVideoQuality = " << v);
      reevaluate = true;
      break;
    case ENCODECONTROL_HD_BY_APPLICATION:
      m_bHDByApplication = v != 0;
      VLX_INFO_TRACE(kCls << "SetOption()" << OptionName(option) << ", SourceType = " << m_eSourceType
                          << ", m_bHDByApplication = " << static_cast<int>(m_bHDByApplication));
      reevaluate = true;
      break;
    case ENCODECONTROL_CAMERA_PERFORMANCE:
      // Returning here skips the re-evaluation, as nothing that depends on the camera type has
      // changed.
      if (v == m_eCameraPeformanceType) return VLX_S_OK;
      m_eCameraPeformanceType = v;
      VLX_INFO_TRACE(kCls << "SetOption()" << OptionName(option) << ", SourceType = " << m_eSourceType
                          << ", m_eCameraPeformanceType = " << v);
      reevaluate = true;
      break;
    // The generator judges the status against the performance that belongs to the current level.
    // Capture and level are re-evaluated only when SetPerformanceStatus returns VLX_S_OK.
    case ENCODECONTROL_DYNAMIC_PERFORMANCE: {
      unsigned int perf = 0;
      const int level = xLevelRef();
      if (m_pParamGenerator->GetPerformanceFromEncodeLevel(perf, static_cast<unsigned>(level)) != VLX_S_OK) {
        VLX_ERROR_TRACE(kCls << "SetOption()" << ", ENCODECONTROL_DYNAMIC_PERFORMANCE" << ", Level = " << level);
        return VLX_E_FAIL;
      }
      const int32_t changed = m_pParamGenerator->SetPerformanceStatus(v, perf);
      VLX_INFO_TRACE(kCls << "SetOption()" << OptionName(option) << ", SourceType = " << m_eSourceType
                          << ", status = " << v);
      reevaluate = changed == VLX_S_OK;
      break;
    }
    case ENCODECONTROL_P2P_MODE: {
      const uint8_t p = *static_cast<uint8_t*>(value);
      // Uses the same 85 percent as the up limit in xCalculateLevelLimitation: 1000000 available
      // is matched as about 850000.
      const unsigned long b = Scale(m_nAvailableUpLinkBW, 0.85f);
      if (m_eSourceType == SourceType_Meeting_SVC && p != 0) {
        m_eSourceType = SourceType_Meeting_P2P;
      } else if (m_eSourceType == SourceType_Meeting_P2P && p != 1) {
        m_eSourceType = SourceType_Meeting_SVC;
        // SVC meetings take no downlink report, as UpdateFilterInfo refuses filter 0 for them. The
        // largest value keeps a stale peer figure from winning the minimum of uplink and downlink.
        m_nDownlinkBandwidth = 0xFFFFFFFFu;
      }
      m_pPassRateCalc->SetSourceType(m_eSourceType);
      // The generator has to follow the source type before any level is looked up, because level
      // numbers belong to one generator and its level table.
      m_pParamGenerator = m_pGenerators[m_eSourceType];
      const int mode = xGetModeIdx();
      int level = static_cast<int>(m_pParamGenerator->GetMatchLevel(b));
      // The bandwidth match is capped by what the current mode allows, then kept from going
      // negative before it is stored as the starting level for the new source type.
      level = std::min(level, static_cast<int>(m_pParamGenerator->GetMaxLevel(static_cast<unsigned>(mode))));
      level = std::max(level, 0);
      m_nLevel[m_eSourceType][mode] = level;
      // Replaces the level saved at the top, which belonged to the previous source type and would
      // give a meaningless step in xUpdateDefaultLevel.
      m_nBackupLevel = level;
      VLX_INFO_TRACE(kCls << "SetOption()" << OptionName(option) << ", bP2Pmode = " << static_cast<int>(p)
                          << ", nLevel = " << level);
      xUpdateEncoderParam(true);
      reevaluate = true;
      break;
    }
    default:
      return VLX_S_OK;
  }
  if (reevaluate) {
    // Capture goes first because it can change the capture classes and so the mode; the level is
    // then chosen for the mode that results.
    xUpdateCaptureParameter();
    xUpdateDefaultLevel();
  }
  return VLX_S_OK;
}

int32_t CVlxEncodeController::SetMeetingVideoQuality(VlxMeetingVideoQualityType quality) {
  Guard guard(m_mutex);
  // An unchanged quality ends here, so repeated calls cause no capture or level work.
  // SetStaticPerformanceProfile does the same for the profile.
  if (quality == m_nMeetingVideoQuality) return VLX_S_OK;
  return SetOption(ENCODECONTROL_MEETING_VIDEO_QUALITY, &quality);
}

int32_t CVlxEncodeController::SetStaticPerformanceProfile(VlxPerformanceProfileType profile) {
  Guard guard(m_mutex);
  if (profile == m_nStaticPerformanceProfile) return VLX_S_OK;
  return SetOption(ENCODECONTROL_STATIC_PERFORMANCE, &profile);
}

int32_t CVlxEncodeController::SetPerformanceStatus(int status) {
  // No check for an unchanged status is made here; the return value of the generator's
  // SetPerformanceStatus decides whether anything is re-evaluated.
  return SetOption(ENCODECONTROL_DYNAMIC_PERFORMANCE, &status);
}

int32_t CVlxEncodeController::SetHDVideoFlag(long flag) {
  if (flag != 0 && flag != 1) {
    VLX_ASSERT_TRACE(kModule, "(dwFlag==0 || dwFlag==1)");
    return 1;
  }
  Guard guard(m_mutex);
  if (m_eSourceType == SourceType_Video_Sharing) {
    VLX_ASSERT_TRACE(kModule, "(m_eSourceType!=SourceType_Video_Sharing)");
    return VLX_E_INVALIDARG;
  }
  // Compared as booleans, so setting the flag to its present state changes nothing.
  if ((flag != 0) == m_bHDByApplication) return VLX_S_OK;
  int value = static_cast<int>(flag);
  return SetOption(ENCODECONTROL_HD_BY_APPLICATION, &value);
}

int32_t CVlxEncodeController::SetP2Pmode(bool p2p) {
  Guard guard(m_mutex);
  if (m_eSourceType == SourceType_Video_Sharing) {
    VLX_ASSERT_TRACE(kModule, "(m_eSourceType != SourceType_Video_Sharing)");
    return VLX_E_INVALIDARG;
  }
  if (m_pParamGenerator == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pParamGenerator)");
    return VLX_E_INVALIDARG;
  }
  // Has to be one byte wide, because SetOption reads exactly one byte for this option.
  uint8_t value = p2p ? 1 : 0;
  return SetOption(ENCODECONTROL_P2P_MODE, &value);
}

int32_t CVlxEncodeController::SetSVSSourceID(unsigned long sourceId) {
  Guard guard(m_mutex);
  // Handed back to the controller sink with each probe request, so the receiver can tell which
  // source wants more bandwidth.
  m_dwSVSSourceID = sourceId;
  VLX_INFO_TRACE(kCls << "SetSVSSourceID()" << ", dwSourceID = " << sourceId);
  return VLX_S_OK;
}

int32_t CVlxEncodeController::SetEncodeControllerSink(IVlxEncodeControllerSink* sink) {
  Guard guard(m_mutex);
  // Null detaches the sink; the places that call it test for null first. The same holds for the
  // update sink below.
  m_pEncoderControllerSink = sink;
  VLX_INFO_TRACE(kCls << "SetEncodeControllerSink()" << ", pSink = " << static_cast<void*>(sink));
  return VLX_S_OK;
}

int32_t CVlxEncodeController::SetEncodeUpdateParamSink(IVlxEncodeUpdateParamSink* sink) {
  Guard guard(m_mutex);
  m_pUpdateParamSink = sink;
  VLX_INFO_TRACE(kCls << "SetEncodeUpdateParamSink()" << ", pSink = " << static_cast<void*>(sink));
  return VLX_S_OK;
}

int32_t CVlxEncodeController::SetSourceBitrate(long bitsPerSecond) {
  Guard guard(m_mutex);
  // In this code the value appears in traces and has no influence on the level.
  m_dwSourceBitrate = bitsPerSecond;
  return VLX_S_OK;
}

// ---- Hand-out of parameters --------------------------------------------

int32_t CVlxEncodeController::GetEncodeConfiguration(tagVlxEncodeParam* param) {
  if (param == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pParam)");
    return VLX_E_INVALIDARG;
  }
  Guard guard(m_mutex);
  const int mode = xGetModeIdx();
  const int level = m_nLevel[m_eSourceType][mode];
  // The sign is tested before the cast, since a negative level would turn into a huge unsigned
  // index.
  if (level < 0 || m_pParamGenerator->GetEncodeParam(&param->svc, static_cast<unsigned>(level)) != VLX_S_OK) {
    VLX_ERROR_TRACE("Encode Control] CVlxEncodeController::GetEncodeParam()  FAILED"
                    << ", SourceType = " << m_eSourceType << ", nlevel = " << level);
    return VLX_E_INVALIDARG;
  }
  // Sharing ignores the periodic intra flag and the camera denoise setting: intra is on and
  // denoise off whatever was set.
  if (m_eSourceType == SourceType_Video_Sharing) {
    param->svc.bPeriodicIntra = 1;
    param->nDenoiseType = 0;
    param->svc.nLongTermRef = 0;
    param->svc.bMultipleSlices = 0;
  } else {
    param->svc.bPeriodicIntra = m_bPeriodicIntra ? 1 : 0;
    param->nDenoiseType = m_nCameraDenoise;
    // Long-term reference is used for P2P meetings alone, and multiple slices for SVC meetings
    // whose parameters carry four modes. xTraceLevelInformation repeats both conditions, so keep
    // them in step.
    param->svc.nLongTermRef = m_eSourceType == SourceType_Meeting_P2P ? 1 : 0;
    param->svc.bMultipleSlices = m_eSourceType == SourceType_Meeting_SVC && param->svc.nModeNum == 4 ? 1 : 0;
  }
  // Normally 1. It becomes 0 in xTryChangeToQualityRCmode and returns to 1 with a level change or
  // a spatial switch.
  param->svc.nRateControlMode = m_nRCMode;
  param->nCodecType = 1;
  param->eCaptureVideoType =
      m_pCameraListAnalyzer != nullptr ? m_pCameraListAnalyzer->CurrentCapability().eVideoType : 0;
  VLX_INFO_TRACE(kCls << "GetEncodeConfiguration()" << ", SourceType = " << m_eSourceType
                      << ", nModeIdx = " << mode << ", nlevel= " << level << ", nDenoiseType = "
                      << param->nDenoiseType << ", mode_num = " << param->svc.nModeNum);
  return VLX_S_OK;
}

int32_t CVlxEncodeController::GetMinMaxLevelBitrate(unsigned long& minBps, unsigned long& maxBps) {
  Guard guard(m_mutex);
  if (m_pParamGenerator == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pParamGenerator)");
    return VLX_E_INVALIDARG;
  }
  const unsigned mode = static_cast<unsigned>(xGetModeIdx());
  // Dividing by 0.85 reverses the headroom used when matching levels: a level of 850000 needs
  // 1000000 of available uplink. The product is formed in 64 bits because a rate above about 42.9
  // million would overflow 32 bits when multiplied by 100.
  minBps = uint64_t{m_pParamGenerator->GetLevelBitRate(m_pParamGenerator->GetDefaultLevel(0), 255)} * 100 / 85;
  // The upper end depends on the current mode, so it moves with capture size, subscriptions and
  // profile, while the lower end comes from mode 0.
  maxBps = uint64_t{m_pParamGenerator->GetLevelBitRate(m_pParamGenerator->GetMaxLevel(mode), 255)} * 100 / 85;
  return VLX_S_OK;
}

int32_t CVlxEncodeController::IsReachMaxMode(bool& reached) {
  Guard guard(m_mutex);
  if (m_pParamGenerator == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pParamGenerator)");
    return VLX_E_INVALIDARG;
  }
  const int mode = xGetModeIdx();
  // The maximum is that of the current mode, not the end of the whole level table, so a later mode
  // change can turn the answer around.
  reached = m_nLevel[m_eSourceType][mode] ==
            static_cast<int>(m_pParamGenerator->GetMaxLevel(static_cast<unsigned>(mode)));
  return VLX_S_OK;
}

int32_t CVlxEncodeController::IsReachMinMode(bool& reached) {
  Guard guard(m_mutex);
  if (m_pParamGenerator == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pParamGenerator)");
    return VLX_E_INVALIDARG;
  }
  reached = xLevelRef() == 0;
  return VLX_S_OK;
}

int32_t CVlxEncodeController::GetEncodedSptatial(unsigned char& mask, void* svcEncodingParam) {
  if (svcEncodingParam == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pSvcEncodingParam)");
    return VLX_E_INVALIDARG;
  }
  Guard guard(m_mutex);
  // First the largest layer size of each mode's default level is collected, then each layer in the
  // caller's record is placed among those sizes. The limit of 4 matches the two arrays below.
  const int n = static_cast<int>(std::min<uint32_t>(m_pParamGenerator->GetModeNum(), 4));
  int32_t topWidth[4] = {};
  int32_t topHeight[4] = {};
  for (int i = 0; i < n; ++i) {
    tagSvcEncodeParam sp{};
    m_pParamGenerator->GetEncodeParam(&sp, m_pParamGenerator->GetDefaultLevel(static_cast<unsigned>(i)));
    // Guards the index nModeNum - 1 used next; since n is at most 4, it also stays inside the
    // layer arrays.
    if (!(sp.nModeNum > 0 && sp.nModeNum <= n)) {
      VLX_ASSERT_TRACE(kModule, "(svcparam.mode_num>0 && svcparam.mode_num<= (nMaxModeIdx+1))");
      return VLX_E_INVALIDARG;
    }
    topWidth[i] = sp.nWidth[sp.nModeNum - 1];
    topHeight[i] = sp.nHeight[sp.nModeNum - 1];
  }
  // The record holds four layer records; a larger count reads no further.
  const unsigned char* record = static_cast<const unsigned char*>(svcEncodingParam);
  int32_t layers = 0;
  // The record arrives as an untyped pointer, so fields are copied out bytewise and need no
  // particular alignment.
  std::memcpy(&layers, record + offsetof(SVCEncodingParam, spatial_num), sizeof layers);
  layers = std::clamp(layers, 0, 4);
  for (int l = 0; l < layers; ++l) {
    const unsigned char* layer = record + offsetof(SVCEncodingParam, sSpatialLayers) + l * sizeof(SVCSpatialLayerParam);
    int32_t width = 0;
    int32_t height = 0;
    std::memcpy(&width, layer + offsetof(SVCSpatialLayerParam, iWidth), sizeof width);
    std::memcpy(&height, layer + offsetof(SVCSpatialLayerParam, iHeight), sizeof height);
    int bit = 0;
    // Searches from the largest mode down and needs both dimensions strictly larger. With top
    // sizes 320 x 180, 640 x 360 and 1280 x 720, a 640 x 360 layer exceeds just the first and sets
    // bit 1, while a 320 x 180 layer sets bit 0.
    for (int j = n; j >= 1; --j) {
      if (width > topWidth[j - 1] && height > topHeight[j - 1]) {
        bit = j;
        break;
      }
    }
    // Bits are added to what the caller passed in, so the caller has to clear the mask beforehand
    // if it wants this record alone.
    mask |= static_cast<unsigned char>(1u << bit);
  }
  VLX_INFO_TRACE(kCls << "GetEncodedSptatial()" << ", SourceType = " << m_eSourceType
                      << ", spatial_num = " << layers << ", mask = " << static_cast<int>(mask));
  return VLX_S_OK;
}

int32_t CVlxEncodeController::UpdateStat(unsigned long timeMs, VlxFilterType type, int length,
                                         unsigned char priority, bool isFec) {
  if (m_pFilterStat == nullptr) return VLX_E_FAIL;
  return m_pFilterStat->xUpdateStat(timeMs, type, length, priority, isFec);
}

// ---- Network, limits and the level -------------------------------------

void CVlxEncodeController::xUpdateAvailableUplink() {
  // Takes the FEC share off the raw uplink: 1000000 with a share of 0.2 leaves about 800000 for
  // video. Padding has a share of its own, so the result depends on m_bPadding and must be
  // computed again after either input changes.
  const float share = m_bPadding ? m_fPaddingFec : m_fSmoothUplinkFEC;
  m_nAvailableUpLinkBW = static_cast<uint32_t>(Scale(m_nUplinkBandwidth, 1.0f - share));
}

int32_t CVlxEncodeController::SetFecRedunancy(float fec, bool reset, bool forPadding) {
  Guard guard(m_mutex);
  m_fUplinkFec = fec;
  // Without reset a new value counts for one fifth, which damps short peaks: from 0.1, a report of
  // 0.5 moves the average to 0.18.
  float smooth = reset ? fec : 0.8f * m_fSmoothUplinkFEC + 0.2f * fec;
  // The negated test sends NaN to zero as well as negative values; otherwise NaN would stay in the
  // average through later updates.
  if (!(smooth >= 0.0f)) smooth = 0.0f;
  // The cap keeps 1 - m_fSmoothUplinkFEC at about 0.3 or more, which xIsNeedProbe relies on as a
  // divisor.
  m_fSmoothUplinkFEC = std::min(smooth, 0.7f);
  if (forPadding) m_fPaddingFec = fec;
  xUpdateAvailableUplink();
  return VLX_S_OK;
}

int32_t CVlxEncodeController::SetPaddingStat(tagPaddingStat* stat) {
  if (stat == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pPaddingStat)");
    return VLX_E_POINTER;
  }
  Guard guard(m_mutex);
  // While this is set, the available uplink uses the padding share, and xCalcDeltaLevel does not
  // lower the level for exceeding the down limit.
  m_bPadding = stat->bPadding != 0;
  m_dwPaddingBandwidth = stat->dwTargetBandwidth;
  if (m_bPadding) xUpdateAvailableUplink();
  return VLX_S_OK;
}

int32_t CVlxEncodeController::UpdateUpLinkStat(tagUpLinkNetStat* stat, int) {
  if (stat == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pStat)");
    return VLX_E_INVALIDARG;
  }
  Guard guard(m_mutex);
  const uint32_t bandwidth = stat->rate;
  const uint32_t congestion = stat->congestion;
  // Nothing to do when the bandwidth is the same, bit 8 is clear and bit 256 agrees with the
  // padding flag. A report with bit 8 goes on even at an unchanged bandwidth.
  if (bandwidth == m_nUplinkBandwidth && (congestion & 8) == 0 && ((congestion & 256) != 0) == m_bPadding)
    return VLX_S_OK;
  m_nUplinkBandwidth = bandwidth;
  // The order matters: the level limits are computed from the available uplink, and the steps
  // below use both.
  xUpdateAvailableUplink();
  xCalculateLevelLimitation();
  // More bandwidth may now justify class 3 capture. The thresholds equal those in
  // xQueryCaptureRequirement and have to change together with them; otherwise the query would run
  // for nothing or not run when needed.
  if (m_eCaptureVideoType != 3) {
    const uint32_t bw = std::min(m_nAvailableUpLinkBW, m_nDownlinkBandwidth);
    const bool hd = m_eSourceType == SourceType_Video_Sharing ||
                    (m_eSourceType == SourceType_Meeting_P2P && bw > 700000) ||
                    (m_eSourceType == SourceType_Meeting_SVC && bw > 900000);
    if (hd) xUpdateCaptureParameter();
  }
  // For this value the level goes straight to the up limit, in either direction and in one step,
  // without waiting for a pass rate check.
  if (congestion == 8) {
    int& level = xLevelRef();
    m_nDeltaLevel = m_nLevelUpLimitation - level;
    level = m_nLevelUpLimitation;
    xUpdateEncoderParam(true);
  }
  VLX_INFO_TRACE(kCls << "UpdateUpLinkStat()" << ", SourceType = " << m_eSourceType
                      << ", m_nUplinkBandwidth = " << m_nUplinkBandwidth << ", nCongestStatus = " << congestion);
  // The first uplink report that gets this far during a probe also ends the probe. The bandwidth
  // is capped at INT_MAX because a larger value would turn negative as an int and be refused.
  if (m_bProbingFlag) SetProbingBandwidth(static_cast<int>(std::min<uint32_t>(bandwidth, INT_MAX)));
  return VLX_S_OK;
}

void CVlxEncodeController::xCalculateLevelLimitation() {
  IVlxEncodeParamGenerator* g = m_pParamGenerator;
  // Two limits leave a gap so the level does not swing. With 1000000 available, climbing is judged
  // at about 850000 and dropping at about 1050000, so a level that matches between the two is
  // neither climbed to nor dropped.
  const int upUp = static_cast<int>(g->GetMatchLevel(Scale(m_nAvailableUpLinkBW, 0.85f)));
  const int upDown = static_cast<int>(g->GetMatchLevel(Scale(m_nAvailableUpLinkBW, 1.05f)));
  int downUp;
  int downDown;
  if (m_eSourceType == SourceType_Meeting_P2P) {
    const float d = m_fDownlinkFEC;
    // The peer's downlink loses its FEC share first, then the same 85 and 105 percent apply. With
    // a share of 0.2 the factors become 0.68 and 0.84.
    downUp = static_cast<int>(g->GetMatchLevel(Scale(m_nDownlinkBandwidth, (1.0f - d) * 85.0f / 100.0f)));
    downDown = static_cast<int>(g->GetMatchLevel(Scale(m_nDownlinkBandwidth, (1.0f - d) * 105.0f / 100.0f)));
  } else {
    // There is no downlink report outside P2P, so the last level of the table stands for no
    // restriction.
    downUp = downDown = static_cast<int>(g->GetTotalLevelNum()) - 1;
  }
  const int m = static_cast<int>(g->GetMaxLevel(static_cast<unsigned>(xGetModeIdx())));
  // The lowest of uplink, downlink and mode maximum wins, so neither limit exceeds what the
  // current mode allows.
  const int up = std::min({upUp, downUp, m});
  const int down = std::min({upDown, downDown, m});
  if (upUp == m_nUplinkUpLimit && upDown == m_nUplinkDownLimit && downUp == m_nDownlinkUpLimit &&
      downDown == m_nDownlinkDownLimit && up == m_nLevelUpLimitation && down == m_nLevelDownLimitation)
    return;
  m_nUplinkUpLimit = upUp;
  m_nUplinkDownLimit = upDown;
  m_nDownlinkUpLimit = downUp;
  m_nDownlinkDownLimit = downDown;
  m_nLevelUpLimitation = up;
  m_nLevelDownLimitation = down;
  VLX_INFO_TRACE(kCls << "xCalculateLevelLimitation()" << ", m_eSourceType =  " << m_eSourceType
                      << ", m_nAvailableUpLinkBW = " << m_nAvailableUpLinkBW << ", m_nUplinkUpLimit = " << upUp
                      << ", m_nUplinkDownLimit = " << upDown << ", m_nDownlinkUpLimit = " << downUp
                      << ", m_nDownlinkDownLimit = " << downDown << ", m_nLevelUpLimitation = " << up
                      << ", m_nLevelDownLimitation = " << down);
}

void CVlxEncodeController::xUpdateDefaultLevel() {
  IVlxEncodeParamGenerator* g = m_pParamGenerator;
  const unsigned mode = static_cast<unsigned>(xGetModeIdx());
  int& level = m_nLevel[m_eSourceType][mode];
  // The target is at least the mode's default and at most its maximum. A stored level of 3 with
  // default 5 and maximum 8 gives 5.
  int target = std::max(level, static_cast<int>(g->GetDefaultLevel(mode)));
  target = std::min(target, static_cast<int>(g->GetMaxLevel(mode)));
  xCalculateLevelLimitation();
  // A target above the up limit is not applied on trust: the level stays, and a probe is sent if
  // xIsNeedProbe agrees. SetProbingBandwidth may raise the level later.
  if (target > m_nLevelUpLimitation) {
    uint32_t delta = 0;
    if (xIsNeedProbe(target, delta)) xNetworkProbe(target, delta);
  } else {
    if (m_eSourceType != SourceType_Meeting_P2P || m_bHDByApplication) {
      // The step is taken from the level in use before the option changed, not from the slot's old
      // content, which may belong to a mode left long ago.
      m_nDeltaLevel = target - m_nBackupLevel;
      level = target;
    } else {
      // In P2P without the HD flag, the level in use is carried into the new mode's slot. With no
      // step there is no announcement either.
      m_nDeltaLevel = 0;
      level = m_nBackupLevel;
    }
    if (m_nDeltaLevel != 0) xUpdateEncoderParam(true);
  }
  VLX_INFO_TRACE(kCls << "xUpdateDefaultLevel()" << ", SourceType = " << m_eSourceType << ", level = " << level);
}

int32_t CVlxEncodeController::UpdateFilterInfo(long filterId, tagVlxFilterInfo* info) {
  if (info == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pFilterInfo)");
    return VLX_E_INVALIDARG;
  }
  Guard guard(m_mutex);
  // Filter 1 reports drive the level: each one ends in xAdjustEncodeLevel. Filter 0 reports,
  // accepted in P2P alone, just store the peer's state for the next adjustment.
  if (filterId == 1) {
    if (info->nLossFlag == 0) m_pPassRateCalc->UpdateFilterInfo(1, info);
    // A loss flagged earlier by filter 0 is used up here. Both kinds end in m_bBaseLossFlag, which
    // xCalcDeltaLevel turns into one step down.
    if (info->nLossFlag == 1 || m_bPeerLossFlag) {
      m_bPeerLossFlag = false;
      m_bBaseLossFlag = true;
    }
    xAdjustEncodeLevel();
    return VLX_S_OK;
  }
  if (filterId == 0) {
    if (m_eSourceType != SourceType_Meeting_P2P) {
      VLX_ASSERT_TRACE(kModule, "(m_eSourceType == SourceType_Meeting_P2P)");
      return VLX_E_INVALIDARG;
    }
    // A zero keeps the previous figure. The multiplication by 8 is done in 64 bits and capped:
    // 600000000 would give 4800000000, which does not fit the 32-bit member.
    if (info->dwDownlinkBandwidth != 0)
      m_nDownlinkBandwidth = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{info->dwDownlinkBandwidth} * 8,
                                                                      0xFFFFFFFFu));
    // Comes after the bandwidth update because the ratio is worked out against the new downlink
    // value.
    m_fDownlinkFEC =
        info->dwLossRate != 0 ? xCalculateRedundancyRatio(info->dwLossRate, m_nDownlinkBandwidth) : 0.0f;
    if (info->nLossFlag == 1)
      m_bPeerLossFlag = true;
    else
      m_pPassRateCalc->UpdateFilterInfo(0, info);
    return VLX_S_OK;
  }
  VLX_ERROR_TRACE(kCls << "UpdateFilterInfo()" << ", SourceType = " << m_eSourceType << ", error filter ID");
  return 1;
}

void CVlxEncodeController::xAdjustEncodeLevel() {
  const uint32_t now = xNowMs();
  // The step must be known before the rate control check, which refuses to switch while a step is
  // pending.
  xCalcDeltaLevel(now);
  const bool switched = xTryChangeToQualityRCmode(now);
  if (m_nDeltaLevel == 0 && !switched) return;
  int& level = xLevelRef();
  // Applied before xUpdateEncoderParam, which recovers the previous level as the current level
  // minus m_nDeltaLevel.
  level += m_nDeltaLevel;
  VLX_INFO_TRACE(kCls << "xAdjustEncodeLevel()" << ", m_eSourceType =  " << m_eSourceType
                      << ", m_nDeltaLevel = " << m_nDeltaLevel << ", bSwitchRCmode = " << static_cast<int>(switched)
                      << ", nCurLevel = " << level);
  xUpdateEncoderParam(false);
}

void CVlxEncodeController::xCalcDeltaLevel(uint32_t now) {
  // The checks run by urgency: a level above the down limit, then a reported loss, then the timed
  // pass rate check. One branch is taken per call, and m_nDeltaLevel starts at zero because
  // xUpdateEncoderParam cleared it after the last step.
  const int cur = xLevelRef();
  const int mode = xGetModeIdx();
  xCalculateLevelLimitation();
  int path = -1;
  int passRate = 0;
  if (m_nLevelDownLimitation < cur && !m_bPadding) {
    // Drops to the limit in a single step, without the four-level cap that xAdjustLevelDown
    // applies.
    m_nDeltaLevel = m_nLevelDownLimitation - cur;
    path = 0;
  } else if (m_bBaseLossFlag) {
    VLX_INFO_TRACE(kCls << "xCalcDeltaLevel()" << ", m_eSourceType =  " << m_eSourceType
                        << ", bBaseLoss is true!");
    // Cleared at once so that one loss report costs one step down.
    m_bBaseLossFlag = false;
    // Stands in for a measured pass rate. At a level rate of 800000, xAdjustLevelDown then aims
    // for 800000 * 65 / 80 = 650000.
    passRate = 65;
    xAdjustLevelDown(passRate);
    path = 1;
  } else if (m_pPassRateCalc != nullptr && now - m_dwLastPassRateCheck > kPassRateIntervalMs) {
    // Stamped before the calculation, so a failed one also waits for the next interval.
    m_dwLastPassRateCheck = now;
    if (m_pPassRateCalc->CalcDataPassRate(&passRate, kPassRateIntervalMs) == VLX_S_OK) {
      // Level 0 has nothing below it, so a poor pass rate is not acted on there.
      if (cur > 0 && passRate < xCalculateLevelDownRatio(cur)) {
        xAdjustLevelDown(passRate);
        path = 2;
      } else if (passRate >= 98 && cur < static_cast<int>(m_pParamGenerator->GetMaxLevel(static_cast<unsigned>(mode)))) {
        // Climbing goes one level at a time. If the next level lacks proven bandwidth a probe is
        // sent and the level waits; otherwise it rises when the up limit allows.
        uint32_t delta = 0;
        if (xIsNeedProbe(cur + 1, delta)) {
          xNetworkProbe(cur + 1, delta);
        } else if (cur < m_nLevelUpLimitation) {
          m_nDeltaLevel = 1;
          // Restarts the quality interval, so the new level must hold for the full 15 seconds
          // before rate control may switch.
          m_dwLastQualityCheck = m_dwLastPassRateCheck;
          path = 3;
        }
      }
    }
  }
  if (m_nDeltaLevel != 0)
    VLX_INFO_TRACE(kCls << "xCalcDeltaLevel()" << ", m_nDeltaLevel = " << m_nDeltaLevel << ", nCurLevel = " << cur
                        << ", nTargetlevel = " << cur + m_nDeltaLevel << ", nDirection = "
                        << (m_nDeltaLevel > 0 ? 1 : -1) << ", nPassRate = " << passRate
                        << ", m_bBaseLossFlag = " << static_cast<int>(m_bBaseLossFlag) << ", nPath = " << path);
}

int CVlxEncodeController::xCalculateLevelDownRatio(int cur) {
  const uint32_t rate = xRate(cur);
  if (cur <= 0 || rate == 0) return 75;
  // The threshold sits 10 points below the ratio to the next lower level, capped at 75. With
  // 600000 below 800000 it is 75 - 10 = 65; with 720000 below 800000 it would be 80 and is cut to
  // 75.
  const int64_t ratio = int64_t{xRate(cur - 1)} * 100 / rate - 10;
  return static_cast<int>(std::min<int64_t>(75, ratio));
}

void CVlxEncodeController::xAdjustLevelDown(int passRate) {
  m_nRCMode = 1;
  const int cur = xLevelRef();
  // Aims a little above what got through: a pass rate of 60 at 1000000 gives 750000. The product
  // needs 64 bits.
  const uint64_t want = static_cast<uint64_t>(std::max(passRate, 0)) * xRate(cur) / 80;
  const int target = static_cast<int>(m_pParamGenerator->GetMatchLevel(static_cast<unsigned long>(want)));
  int delta = target - cur;
  // The result is at least one level and at most four. The last check has the final word so the
  // level cannot go below 0: at level 2 a step of -4 becomes -2, and at level 0 it becomes 0.
  if (delta >= 0) delta = -1;
  if (delta < -4) delta = -4;
  if (delta < -cur) delta = -cur;
  m_nDeltaLevel = delta;
}

bool CVlxEncodeController::xTryChangeToQualityRCmode(uint32_t now) {
  if (m_nRCMode != 1 || m_nDeltaLevel != 0 || m_pPassRateCalc == nullptr) return false;
  const unsigned mode = static_cast<unsigned>(xGetModeIdx());
  // The switch is considered only at the mode's maximum, where spare bandwidth can no longer be
  // spent on a higher level.
  if (xLevelRef() != static_cast<int>(m_pParamGenerator->GetMaxLevel(mode))) return false;
  if (now - m_dwLastQualityCheck <= kQualityIntervalMs) return false;
  int passRate = 0;
  // Set before the result is known, so a pass rate below 100 means waiting another full interval.
  m_dwLastQualityCheck = now;
  if (m_pPassRateCalc->CalcDataPassRate(&passRate, kQualityIntervalMs) != VLX_S_OK || passRate != 100) return false;
  m_nRCMode = 0;
  // Returning true makes xAdjustEncodeLevel announce the change even though the level itself
  // stays.
  return true;
}

bool CVlxEncodeController::xIsNeedProbe(int target, uint32_t& delta) {
  const uint32_t now = xNowMs();
  // Keeps probes at least 10 seconds apart; delta is left untouched on this and the other false
  // return.
  if (now - m_dwLastProbeTime < kProbeIntervalMs) return false;
  const int cur = xLevelRef();
  const int64_t targetRate = xRate(target);
  const int64_t need = targetRate * 100 / 85;
  // The missing bandwidth is enlarged by the FEC share, since part of what is gained goes to
  // redundancy. A target of 850000 needs 1000000; with 800000 available and a share of 0.2 the
  // step is 200000 / 0.8 = 250000.
  const float extra = static_cast<float>(need - int64_t{m_nAvailableUpLinkBW}) / (1.0f - m_fSmoothUplinkFEC);
  // Negative and oversized values are dealt with while still floating point, so the integer
  // conversion and the later cast to 32 bits stay in range.
  int64_t deltaRate = extra > 0.0f ? static_cast<int64_t>(std::min(extra, 4294967295.0f)) : 0;
  deltaRate = std::max(deltaRate, kMinProbeStep);
  // No probe for a gain below the minimum step, when the available uplink already covers the need,
  // or when the up limit already permits the target.
  if (targetRate - int64_t{xRate(cur)} < kMinProbeStep || need <= int64_t{m_nAvailableUpLinkBW} ||
      m_nLevelUpLimitation >= target)
    return false;
  delta = static_cast<uint32_t>(deltaRate);
  VLX_INFO_TRACE(kCls << "xIsNeedProbe()" << ", bNeedProbe = " << 1 << ", nDeltaBitrate = " << delta
                      << ", nTargetBitrate = " << static_cast<long>(need) << ", nCurrentBitrate = " << xRate(cur)
                      << ", nNexLevelBitrate = " << static_cast<long>(targetRate) << ", nTargetLevel = " << target
                      << ", nLevelLimitation = " << m_nLevelUpLimitation);
  return true;
}

void CVlxEncodeController::xNetworkProbe(int target, uint32_t delta) {
  m_dwLastProbeTime = xNowMs();
  // The probe state is set before the sink is called, so a sink that answers from within the call
  // with SetProbingBandwidth finds the target level recorded.
  m_bProbingFlag = true;
  m_nLastProbeLevel = target;
  if (m_pEncoderControllerSink != nullptr)
    m_pEncoderControllerSink->OnNetworkProbe(m_dwSVSSourceID, static_cast<int>(delta / 1024));
  VLX_INFO_TRACE(kCls << "xTraceProbeInformation" << ", SourceType = " << m_eSourceType << ", invoke probing"
                      << ", m_dwLastProbeTime = " << m_dwLastProbeTime << ", m_nLastProbeLevel = "
                      << m_nLastProbeLevel << ", nDeltaBitrate = " << delta);
}

int32_t CVlxEncodeController::SetProbingBandwidth(int bandwidth) {
  if (bandwidth < 0) {
    VLX_ASSERT_TRACE(kModule, "(bandwidth>=0)");
    return VLX_E_INVALIDARG;
  }
  Guard guard(m_mutex);
  int& level = xLevelRef();
  const int old = level;
  // The decision rests on this limit, which UpdateUpLinkStat recalculates before calling here. The
  // bandwidth argument is checked for its sign and traced.
  const int limit = m_nLevelUpLimitation;
  const int probed = m_nLastProbeLevel;
  bool announce = true;
  if (probed <= 0) {
    // No probe level recorded: the level stays.
  } else if (probed <= limit) {
    level = probed;
  } else if (old < limit - 4) {
    // The probe fell short of its target, so the level may rise to four below the limit. With
    // limit 6 and a probed level of 7, level 1 goes to 2, while level 3 stays and is not
    // announced.
    level = limit - 4;
  } else {
    announce = false;
  }
  m_nDeltaLevel = level - old;
  VLX_INFO_TRACE(kCls << "SetProbingBandwidth()" << ", NetProbe success  = " << bandwidth
                      << ", m_nDeltaLevel = " << m_nDeltaLevel << ", nCurLevel = " << level
                      << ", m_nLastProbeLevel = " << probed << ", m_nLevelUpLimitation = " << limit
                      << ", m_nUplinkUpLimit = " << m_nUplinkUpLimit << ", m_nDownlinkUpLimit = "
                      << m_nDownlinkUpLimit << ", m_dwLastProbeTime = " << m_dwLastProbeTime
                      << ", m_dwSourceBitrate = " << m_dwSourceBitrate << ", m_nUplinkBandwidth = "
                      << m_nUplinkBandwidth);
  // Ends the probe before the announcement, so later uplink reports are not taken for probe
  // results.
  m_nLastProbeLevel = -1;
  m_bProbingFlag = false;
  if (announce) xUpdateEncoderParam(true);
  m_nDeltaLevel = 0;
  return VLX_S_OK;
}

float CVlxEncodeController::xCalculateRedundancyRatio(unsigned int lossRate, uint32_t downlink) {
  Guard guard(m_mutex);
  const unsigned state = CVlxFecControl::GetFecState(lossRate);
  tagSvcEncodeParam sp{};
  const int level = xLevelRef();
  // With no usable level the ratio is 0, which leaves the downlink limits without any FEC
  // deduction.
  if (level < 0 || m_pParamGenerator->GetEncodeParam(&sp, static_cast<unsigned>(level)) != VLX_S_OK) return 0.0f;
  uint64_t source = 0;
  uint64_t fec = 0;
  uint64_t total = 0;
  const int layers = std::clamp(sp.nModeNum, 0, 4);
  for (int i = 0; i < layers; ++i) {
    const int32_t w = sp.nWidth[i];
    const int32_t h = sp.nHeight[i];
    // Smaller layers get relatively more redundancy. For state 2, a layer up to 240 x 135 adds 22
    // percent of its bitrate, one up to 480 x 270 adds 16 and a larger one 12.
    const float factor = (w <= 240 && h <= 135) ? 1.1f : (w <= 480 && h <= 270) ? 0.8f : 0.6f;
    const uint32_t r = static_cast<uint32_t>(std::max(sp.nBitRate[i], 0));
    source += r;
    fec += Scale(r, factor * static_cast<float>(state) * 10.0f / 100.0f);
    total += source + fec;
    // Layers beyond the one that exceeds the downlink are left out of the ratio.
    if (total > downlink) break;
  }
  uint64_t ratio = total == 0 ? 0 : fec * 100 / total;
  // Capped like the uplink share, so at least 30 percent of the downlink remains when
  // xCalculateLevelLimitation subtracts it.
  ratio = std::min<uint64_t>(ratio, 70);
  const float result = static_cast<float>(ratio) / 100.0f;
  VLX_INFO_TRACE(kCls << "xCalculateRedundancyRatio()" << ", fFecRatio = " << result << ", nLossRate = " << lossRate
                      << ", nBandwidth = " << downlink << ", nFecRate = " << static_cast<unsigned long>(fec)
                      << ", nTotalBitrate = " << static_cast<unsigned long>(total));
  return result;
}

int32_t CVlxEncodeController::xUpdateEncoderParam(bool forced) {
  if (m_pUpdateParamSink != nullptr) m_pUpdateParamSink->OnEncodeParamModified();
  const int cur = xLevelRef();
  // The slot already holds the new level, so the old one is rebuilt from the step. Callers must
  // therefore set both before calling; forced skips the comparison and treats the change as a
  // spatial switch.
  const bool spatialSwitch =
      forced || m_pParamGenerator->IsSpatialSwitch(static_cast<unsigned>(cur - m_nDeltaLevel),
                                                   static_cast<unsigned>(cur));
  if (spatialSwitch) {
    m_nRCMode = 1;
    // Pass rates gathered before a spatial switch say little about the new setup, so measuring
    // starts afresh.
    if (m_pPassRateCalc != nullptr) m_pPassRateCalc->ResetRassRateCalc();
  }
  if (m_nDeltaLevel != 0) m_nRCMode = 1;
  xTraceLevelInformation(cur);
  // Cleared after the trace has printed it. The next xCalcDeltaLevel depends on starting from
  // zero.
  m_nDeltaLevel = 0;
  return VLX_S_OK;
}

int32_t CVlxEncodeController::EnablePeriodicIntraCoding(unsigned long on) {
  Guard guard(m_mutex);
  if ((on != 0) == m_bPeriodicIntra) return VLX_S_OK;
  m_bPeriodicIntra = on != 0;
  // No level change is involved, so old and new level must come out equal in xUpdateEncoderParam.
  m_nDeltaLevel = 0;
  xUpdateEncoderParam(false);
  VLX_INFO_TRACE(kCls << "SetOption()" << ", ENCODECONTROL_PERIOD_IDR" << ", SourceType = " << m_eSourceType
                      << ", enable_periodic_IDR = " << static_cast<int>(m_bPeriodicIntra));
  return VLX_S_OK;
}

void CVlxEncodeController::xTraceLevelInformation(int level) {
  IVlxEncodeParamGenerator* g = m_pParamGenerator;
  // Checked while still signed, before the level is cast to unsigned for the generator.
  if (!(level >= 0 && level < static_cast<int>(g->GetTotalLevelNum()))) {
    VLX_ASSERT_TRACE(kModule, "(nLevel>=0 && nLevel<m_pParamGenerator->GetTotalLevelNum())");
    return;
  }
  tagSvcEncodeParam sp{};
  if (g->GetEncodeParam(&sp, static_cast<unsigned>(level)) != VLX_S_OK) {
    VLX_ASSERT_TRACE(kModule, "((VLX_S_OK == hr))");
    return;
  }
  VLX_INFO_TRACE(kCls << "xTraceLevelInformation" << ", SourceType = " << m_eSourceType
                      << ", meeting level = " << level << ", m_nDeltaLevel = " << m_nDeltaLevel
                      << ", mode_num = " << sp.nModeNum << ", rc = " << m_nRCMode
                      << ", enable_periodic_intra = " << static_cast<int>(m_bPeriodicIntra)
                      << ", enable_long_term_reference = " << (m_eSourceType == SourceType_Meeting_P2P ? 1 : 0)
                      << ", enable_multiple_slice = "
                      << (m_eSourceType == SourceType_Meeting_SVC && sp.nModeNum == 4 ? 1 : 0)
                      << ", m_nPerformanceLevel = " << g->GetPerformanceLevel()
                      << ", m_dwSourceBitrate = " << m_dwSourceBitrate << ", m_nUplinkBandwidth = "
                      << m_nUplinkBandwidth << ", m_fUplinkFec = " << m_fUplinkFec << ", m_fSmoothUplinkFEC = "
                      << m_fSmoothUplinkFEC << ", m_nDownlinkBandwidth = " << m_nDownlinkBandwidth
                      << ", m_fDownlinkFEC = " << m_fDownlinkFEC << ", m_nUplinkUpLimit = " << m_nUplinkUpLimit
                      << ", m_nDownlinkUpLimit = " << m_nDownlinkUpLimit << ", padding = "
                      << static_cast<int>(m_bPadding));
  // Bounded by 4 as well as by nModeNum, because the generator's count is not otherwise checked
  // here.
  for (int i = 0; i < sp.nModeNum && i < 4; ++i)
    VLX_INFO_TRACE(kCls << "xTraceLevelInformation" << ", layer = " << i << ", width = " << sp.nWidth[i]
                        << ", height = " << sp.nHeight[i] << ", bitrate = " << sp.nBitRate[i]
                        << ", fps = " << sp.fFrameRate[i]);
}

IVlxEncodeController* CreateEncodeController(VlxEncodeControllerType type) {
  CVlxEncodeController* controller = new CVlxEncodeController(type);
  // The reference taken here belongs to the caller, who has to release it.
  controller->AddRef();
  return controller;
}
