// Types shared by the encode controller and its helpers: the send filter's
// verdicts and window reports, camera formats and capture classes, and the
// face of the controller that the video source channel uses.
#pragma once

#include <cstdint>

struct video_frame_struct_;

// The send filter's verdict on one outgoing packet.
enum VlxFilterType : int32_t {
  VLX_PACKET_SEND = 0,
  VLX_PACKET_DROP = 1,
  VLX_PACKET_NOUSE = 2,
};

// 0 peer-to-peer call, 1 multi-party meeting, 2 shared video source.
enum VlxSourceType : int32_t {
  SourceType_Meeting_P2P = 0,
  SourceType_Meeting_SVC = 1,
  SourceType_Video_Sharing = 2,
};

// Size classes: 1 about 320 x 180, 2 about 640 x 360, 3 about 1280 x 720.
enum VlxCaptureType : int32_t {
  VlxCaptureType_None = 0,
  VlxCaptureType_Small = 1,
  VlxCaptureType_Medium = 2,
  VlxCaptureType_Large = 3,
};

// The uplink report a source channel hands its congestion policy and the
// encode controller, which reads the estimate and the congestion status.
struct tagUpLinkNetStat {
  uint32_t lossRate;    // 1/1000
  uint32_t rtt;         // ms
  uint32_t jitter;      // ms
  uint32_t recvRate;    // bit/s
  uint32_t rate;        // bit/s; 0 for none
  uint32_t congestion;  // bit 8: jump to what the network carries; bit 256: padding
};
static_assert(sizeof(tagUpLinkNetStat) == 24);

// The source channel's padding request; declared with the send controller,
// which pads up to its target.
struct tagPaddingStat;

// A shared video or screen source; nType is always 2.
struct tagVideoSourceInfo {
  int32_t nType;
  int32_t nWidth;
  int32_t nHeight;
  float fFrameRate;
};

// What one receiver asks of the local video.
struct video_subscription_struct_ {
  int32_t width;
  int32_t height;
  float frame_rate;
  uint32_t reserved;
};

// One window report or loss report of a send filter (filter 1) or of the
// peer's receiver (filter 0; only those carry the last two fields).
struct tagVlxFilterInfo {
  uint32_t dwTime;
  int32_t nLossFlag;
  uint32_t dwTotal;
  uint32_t dwPassed;
  uint32_t dwDownlinkBandwidth;
  uint32_t dwLossRate;
};
static_assert(sizeof(tagVlxFilterInfo) == 24);

// One format the open camera offers.
struct VlxCameraCapability {
  int32_t eVideoType;
  uint32_t dwWidth;
  uint32_t dwHeight;
  float fMinFps;
  float fMaxFps;
};
static_assert(sizeof(VlxCameraCapability) == 20);

// One mode set of the SVC encoder: up to four spatial layers.
struct tagSvcEncodeParam {
  int32_t nModeNum;
  int32_t nWidth[4];
  int32_t nHeight[4];
  float fFrameRate[4];
  int32_t nBitRate[4];
  int32_t nLayerFlag[4];
  int32_t nRateControlMode;
  int32_t nPadding;
  uint8_t bPeriodicIntra;
  int32_t nLongTermRef;
  uint8_t bMultipleSlices;
};
static_assert(sizeof(tagSvcEncodeParam) == 104);

// The current choice of the encode controller, as the encoder takes it.
struct tagVlxEncodeParam {
  int32_t nCodecType;  // always 1
  int32_t eCaptureVideoType;  // VlxVideoType of the camera format
  int32_t nDenoiseType;       // 1 for an HD camera format
  tagSvcEncodeParam svc;
};

// Asks the source channel to fetch the encode configuration again.
class IVlxEncodeUpdateParamSink {
 public:
  virtual int32_t OnEncodeParamModified() = 0;

 protected:
  ~IVlxEncodeUpdateParamSink() = default;
};

class IVlxEncodeControllerForEngine {
 public:
  virtual int32_t UpdateFilterInfo(long filterId, tagVlxFilterInfo* info) = 0;
  virtual int32_t SetFecRedunancy(float redundancy, bool padding, bool flag) = 0;
  virtual int32_t SetPaddingStat(tagPaddingStat* stat) = 0;
  virtual int32_t SetSourceBitrate(long bitsPerSecond) = 0;
  virtual int32_t SetEncodeUpdateParamSink(IVlxEncodeUpdateParamSink* sink) = 0;
  virtual int32_t SetSourceInfo(tagVideoSourceInfo* info) = 0;
  virtual int32_t IsReachMaxMode(bool& reached) = 0;
  virtual int32_t IsReachMinMode(bool& reached) = 0;
  virtual int32_t GetEncodeConfiguration(tagVlxEncodeParam* param) = 0;
  virtual int32_t GetMinMaxLevelBitrate(unsigned long& minBps, unsigned long& maxBps) = 0;
  virtual int32_t UpdateStat(unsigned long timeMs, VlxFilterType type, int length, unsigned char priority,
                             bool isFec) = 0;
  virtual int32_t SetActualCaptureSize(video_frame_struct_& format) = 0;
  virtual int32_t GetEncodedSptatial(unsigned char& mask, void* svcEncodingParam) = 0;

 protected:
  ~IVlxEncodeControllerForEngine() = default;
};
