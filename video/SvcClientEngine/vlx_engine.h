// The video engine object's interface, as hosts and the engine's own parts
// see it, and the host interfaces it calls: the transport sink that carries
// every RTP and RTCP packet out, and the status sink it keeps.
#pragma once

#include <cstdint>

#include "video/SvcClientEngine/vlx_video_sample.h"
#include "video/common/vlx_net_stat.h"
#include "video/common/vlx_unknown.h"

typedef int VlxVideoCodecType;           // 0 or 1
typedef int VlxListenChannelThreadMode;  // 0 in the player

class IVlxVideoListenChannel;
class IVlxVideoSourceChannel;
class IVlxAudioListenChannel;
class IVlxAudioSourceChannel;

// Implemented by the host. The packet is valid only during the call; the
// result goes back to whoever sent.
class IVlxTransportSink {
 public:
  virtual int SendRtpPacket(int packetType, unsigned char* data, int len) = 0;
  virtual int SendRtcpPacket(unsigned char* data, int len, bool flag) = 0;

 protected:
  ~IVlxTransportSink() = default;
};

// Implemented by the host; stored, never called.
class IVlxEngineStatusSink {
 protected:
  ~IVlxEngineStatusSink() = default;
};


class IVlxEngine : public IYwUnknown {
 public:
  virtual const char* GetVersion() = 0;  // a new array; the caller deletes it
  virtual int SetRtcpTransportSink(IVlxTransportSink* sink) = 0;
  virtual IVlxTransportSink* GetRtcpTransportSink() = 0;
  virtual int SetEngineStatusSink(IVlxEngineStatusSink* sink) = 0;
  virtual int EnableRTCP(bool enable) = 0;
  virtual bool IsRTCPEnabled() = 0;
  virtual int InputRTCPPacket(unsigned char* data, int len, unsigned long time) = 0;
  virtual int CreateVideoListenChannel(unsigned long ssrc, VlxListenChannelThreadMode threadMode,
                                       VlxVideoType videoType, VlxVideoCodecType codecType,
                                       IVlxVideoSampleAllocator* allocator, IVlxVideoListenChannel** out) = 0;
  virtual int DestroyVideoListenChannel(unsigned long ssrc) = 0;
  virtual int CreateVideoSourceChannel(unsigned long ssrc, VlxVideoCodecType codecType, IVlxTransportSink* sink,
                                       IVlxVideoSourceChannel** out) = 0;
  virtual int DestroyVideoSourceChannel(unsigned long ssrc) = 0;
  virtual IVlxAudioListenChannel* CreateAudioListenChannel(unsigned long ssrc) = 0;
  virtual int DestroyAudioListenChannel(IVlxAudioListenChannel* channel) = 0;
  virtual IVlxAudioSourceChannel* CreateAudioSourceChannel(unsigned long ssrc) = 0;
  virtual int DestroyAudioSourceChannel(IVlxAudioSourceChannel* channel) = 0;
  // Feedback from received RTCP, for the source channel of ssrc.
  virtual int UpdateNetStat(unsigned long ssrc, tagNetStat& stat) = 0;
  virtual int KeyFrameLostIndication(unsigned long ssrc) = 0;
  // The records are the RTCP controller's, valid during the call.
  virtual int LTRRecoveryRequestIndication(unsigned long ssrc, void* request) = 0;
  virtual int LTRMarkingFeedbackIndication(unsigned long ssrc, void* feedback) = 0;

 protected:
  ~IVlxEngine() = default;
};
