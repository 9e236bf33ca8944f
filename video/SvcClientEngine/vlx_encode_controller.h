// The encode controller: picks the camera format (capture class), the mode
// (how many spatial layers) and the level of the encode-parameter ladder for
// the local video, from the camera's formats, the receivers' subscriptions,
// the host profile, the meeting quality and the measured network, and moves
// the level while the call runs.
//
// One object, two views: the application drives IVlxEncodeController, the
// video source channel IVlxEncodeControllerForEngine. Every operation runs
// under one recursive lock, and the sinks are called with it held. Times are
// the engine clock in milliseconds (vlx_tick_policy::now() / 1000).
//
// UpdateStat goes to the send filter statistic without the controller's
// lock: the statistic reports back into UpdateFilterInfo while holding its
// own lock, so the order is always statistic first, then controller.
#pragma once

#include <cstdint>

#include "video/SvcClientEngine/vlx_encode_control_types.h"
#include "video/SvcClientEngine/vlx_video_sample.h"
#include "video/common/vlx_mutex.h"
#include "video/common/vlx_unknown.h"

class CVlxPassRateCalc;
class CVlxFilterStat;
class CVlxCameraListAnalyzer;
class IVlxEncodeParamGenerator;

typedef int32_t VlxEncodeControllerType;       // 4 selects the 15-to-30-fps ladders
typedef int32_t VlxCameraPerformanceType;      // 1 limits to class 1; 3 and 4 allow HD
typedef int32_t VlxMeetingVideoQualityType;    // 2 allows HD
typedef int32_t VlxPerformanceProfileType;

enum VlxEncodeControlOption : int32_t {
  ENCODECONTROL_SUBSCRIPTION = 0,
  ENCODECONTROL_STATIC_PERFORMANCE = 1,
  ENCODECONTROL_DYNAMIC_PERFORMANCE = 2,
  ENCODECONTROL_MEETING_VIDEO_QUALITY = 3,
  ENCODECONTROL_HD_BY_APPLICATION = 4,
  ENCODECONTROL_CAMERA_PERFORMANCE = 5,
  ENCODECONTROL_P2P_MODE = 6,
};

// Implemented by the application.
class IVlxEncodeControllerSink {
 public:
  // The camera format to capture next; 0 on success.
  virtual int32_t OnCaptureParamChanged(VlxCameraCapability capability) = 0;
  // Asks for a network probe of kbps more; the result is not used.
  virtual int32_t OnNetworkProbe(unsigned long sourceId, int kbps) = 0;

 protected:
  ~IVlxEncodeControllerSink() = default;
};

class IVlxEncodeController : public IYwUnknown {
 public:
  virtual int32_t SetCaptureCameraCapability(int count, VlxCameraCapability* list,
                                             VlxCameraPerformanceType perf) = 0;
  virtual int32_t GetCaptureCapability(int count, VlxCameraCapability* list, VlxCameraPerformanceType perf,
                                       VlxCameraCapability* out) = 0;
  virtual int32_t SetSubscription(int count, video_subscription_struct_* list) = 0;
  virtual int32_t SetMeetingVideoQuality(VlxMeetingVideoQualityType quality) = 0;
  virtual int32_t SetP2Pmode(bool p2p) = 0;
  virtual int32_t SetProbingBandwidth(int bandwidth) = 0;
  virtual int32_t SetStaticPerformanceProfile(VlxPerformanceProfileType profile) = 0;
  virtual int32_t SetPerformanceStatus(int status) = 0;
  virtual int32_t SetEncodeControllerSink(IVlxEncodeControllerSink* sink) = 0;
  virtual int32_t UpdateUpLinkStat(tagUpLinkNetStat* stat, int unused) = 0;
  virtual int32_t EnablePeriodicIntraCoding(unsigned long on) = 0;
  virtual int32_t GetEncodeConfiguration(tagVlxEncodeParam* param) = 0;
  virtual int32_t UpdateFilterInfo(long filterId, tagVlxFilterInfo* info) = 0;
  virtual int32_t SetHDVideoFlag(long flag) = 0;
  virtual int32_t SetSVSSourceID(unsigned long sourceId) = 0;

 protected:
  ~IVlxEncodeController() = default;
};

class CVlxEncodeController : public CYwUnknown, public IVlxEncodeController, public IVlxEncodeControllerForEngine {
 public:
  explicit CVlxEncodeController(VlxEncodeControllerType type);
  ~CVlxEncodeController() override;
  CVlxEncodeController(const CVlxEncodeController&) = delete;
  CVlxEncodeController& operator=(const CVlxEncodeController&) = delete;

  int32_t AddRef() override { return CYwUnknown::AddRef(); }
  int32_t Release() override { return CYwUnknown::Release(); }
  int32_t QueryInterface(const _YWUUID& iid, void** out) override;

  // Camera, subscriptions and options.
  int32_t SetCaptureCameraCapability(int count, VlxCameraCapability* list, VlxCameraPerformanceType perf) override;
  int32_t GetCaptureCapability(int count, VlxCameraCapability* list, VlxCameraPerformanceType perf,
                               VlxCameraCapability* out) override;
  int32_t SetSubscription(int count, video_subscription_struct_* list) override;
  int32_t SetMeetingVideoQuality(VlxMeetingVideoQualityType quality) override;
  int32_t SetStaticPerformanceProfile(VlxPerformanceProfileType profile) override;
  int32_t SetPerformanceStatus(int status) override;
  int32_t SetHDVideoFlag(long flag) override;
  int32_t SetP2Pmode(bool p2p) override;
  int32_t SetSVSSourceID(unsigned long sourceId) override;
  int32_t SetEncodeControllerSink(IVlxEncodeControllerSink* sink) override;

  // The network and the level.
  int32_t SetProbingBandwidth(int bandwidth) override;
  int32_t UpdateUpLinkStat(tagUpLinkNetStat* stat, int unused) override;
  int32_t EnablePeriodicIntraCoding(unsigned long on) override;
  int32_t UpdateFilterInfo(long filterId, tagVlxFilterInfo* info) override;
  int32_t SetFecRedunancy(float fec, bool reset, bool forPadding) override;
  int32_t SetPaddingStat(tagPaddingStat* stat) override;
  int32_t SetSourceBitrate(long bitsPerSecond) override;

  // The source channel's side.
  int32_t SetEncodeUpdateParamSink(IVlxEncodeUpdateParamSink* sink) override;
  int32_t SetSourceInfo(tagVideoSourceInfo* info) override;
  int32_t IsReachMaxMode(bool& reached) override;
  int32_t IsReachMinMode(bool& reached) override;
  int32_t GetEncodeConfiguration(tagVlxEncodeParam* param) override;
  int32_t GetMinMaxLevelBitrate(unsigned long& minBps, unsigned long& maxBps) override;
  int32_t UpdateStat(unsigned long timeMs, VlxFilterType type, int length, unsigned char priority,
                     bool isFec) override;
  int32_t SetActualCaptureSize(video_frame_struct_& format) override;
  // svcEncodingParam: the SVCEncodingParam the encoder reported.
  int32_t GetEncodedSptatial(unsigned char& mask, void* svcEncodingParam) override;

  int32_t Init(tagVideoSourceInfo* info);
  int32_t SetOption(VlxEncodeControlOption option, void* value);
  int xGetModeIdx();
  int xQueryCaptureRequirement();
  int32_t xUpdateCaptureParameter();
  int32_t xUpdateEncoderParam(bool forced);
  float xCalculateRedundancyRatio(unsigned int lossRate, uint32_t downlink);

  // Read-only views for tests and traces.
  int CurrentLevel();
  int SourceType() const { return m_eSourceType; }
  int RateControlMode() const { return m_nRCMode; }
  uint32_t AvailableUpLinkBW() const { return m_nAvailableUpLinkBW; }
  int LevelUpLimitation() const { return m_nLevelUpLimitation; }
  int LevelDownLimitation() const { return m_nLevelDownLimitation; }
  int CaptureVideoType() const { return m_eCaptureVideoType; }
  int SubscriptionStatus() const { return m_eSubscriptionStatus; }
  uint32_t DownlinkBandwidth() const { return m_nDownlinkBandwidth; }
  bool HDByApplication() const { return m_bHDByApplication; }
  bool IsProbing() const { return m_bProbingFlag; }
  IVlxEncodeParamGenerator* Generator() const { return m_pParamGenerator; }

 private:
  int& xLevelRef();
  void xCalculateLevelLimitation();
  void xUpdateDefaultLevel();
  void xAdjustEncodeLevel();
  void xCalcDeltaLevel(uint32_t now);
  int xCalculateLevelDownRatio(int cur);
  void xAdjustLevelDown(int passRate);
  bool xTryChangeToQualityRCmode(uint32_t now);
  bool xIsNeedProbe(int target, uint32_t& delta);
  void xNetworkProbe(int target, uint32_t delta);
  void xUpdateAvailableUplink();
  void xTraceLevelInformation(int level);
  uint32_t xRate(int level);
  static uint32_t xNowMs();

  IVlxEncodeControllerSink* m_pEncoderControllerSink = nullptr;
  IVlxEncodeUpdateParamSink* m_pUpdateParamSink = nullptr;
  CVlxPassRateCalc* m_pPassRateCalc = nullptr;
  CVlxFilterStat* m_pFilterStat = nullptr;
  CVlxCameraListAnalyzer* m_pCameraListAnalyzer = nullptr;
  VlxEncodeControllerType m_eControllerType;

  int m_nStaticPerformanceProfile = 2;
  int m_eSubscriptionStatus = 2;
  int m_nMeetingVideoQuality = 1;
  VlxCameraPerformanceType m_eCameraPeformanceType = 0;
  int m_eCaptureVideoType = 2;
  uint32_t m_nUplinkBandwidth = 600000;
  uint32_t m_nAvailableUpLinkBW = 600000;
  int m_eSourceType = SourceType_Meeting_SVC;
  IVlxEncodeParamGenerator* m_pParamGenerator = nullptr;
  IVlxEncodeParamGenerator* m_pGenerators[3] = {};
  int m_nLevel[3][4] = {};
  bool m_bPeerLossFlag = false;
  bool m_bBaseLossFlag = false;
  float m_fUplinkFec = 0.0f;
  float m_fSmoothUplinkFEC = 0.0f;
  float m_fPaddingFec = 0.0f;
  uint32_t m_nDownlinkBandwidth = 0xFFFFFFFFu;
  float m_fDownlinkFEC = 0.0f;
  uint32_t m_dwLastPassRateCheck = 0;
  uint32_t m_dwLastQualityCheck = 0;
  int m_nDeltaLevel = 0;
  bool m_bPadding = false;
  uint32_t m_dwPaddingBandwidth = 0;
  int m_nUplinkUpLimit = 0;
  int m_nUplinkDownLimit = 0;
  int m_nDownlinkUpLimit = 0;
  int m_nDownlinkDownLimit = 0;
  int m_nLevelUpLimitation = 0;
  int m_nLevelDownLimitation = 0;
  int m_nBackupLevel = 0;
  long m_dwSourceBitrate = 600000;
  uint32_t m_dwLastProbeTime = 0;
  int m_nLastProbeLevel = -1;
  bool m_bProbingFlag = false;
  bool m_bHDByApplication = true;
  int m_cActualCaptureType = 3;
  video_frame_struct_ m_sActualCapture{};
  unsigned long m_dwSVSSourceID = 0;
  int m_nCameraDenoise = 0;
  int m_nRCMode = 1;
  bool m_bPeriodicIntra = false;
  CVlxMutex m_mutex;
};

// bandwidth x factor in single precision, truncated toward zero (0 and
// 0xFFFFFFFF bound it).
unsigned long VlxScaleBandwidth(uint32_t bandwidth, float factor);

// The controller with one reference, as its application view.
IVlxEncodeController* CreateEncodeController(VlxEncodeControllerType type);
