// Stand-ins for the engine's video source channel until its own
// code exists: the engine constructs, initialises, feeds and releases them
// through these classes. Each keeps what it was given and counts the handler calls; a
// test can make the next Initialize fail.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "video/SvcClientEngine/vlx_audio_listen_channel.h"
#include "video/SvcClientEngine/vlx_audio_source_channel.h"
#include "video/SvcClientEngine/vlx_encode_control_types.h"
#include "video/SvcClientEngine/vlx_engine.h"
#include "video/SvcClientEngine/vlx_video_listen_channel.h"
#include "video/common/vlx_mutex.h"
#include "video/common/vlx_sample.h"
#include "video/common/vlx_unknown.h"

// The operations the engine calls on its source channels.
class IVlxVideoSourceChannel : public IYwUnknown {
 public:
  virtual int SetRtpTransportSink(IVlxTransportSink* sink) = 0;
  virtual int UpdateUpLinkNetStat(tagUpLinkNetStat& stat) = 0;
  virtual int HandleKeyFrameLost() = 0;
  virtual int HandleLTRrecoveryRequest(void* request) = 0;
  virtual int HandleLTRMarking(void* feedback) = 0;

 protected:
  ~IVlxVideoSourceChannel() = default;
};

class CVlxVideoSourceChannel : public IVlxVideoSourceChannel, private CYwUnknown {
 public:
  CVlxVideoSourceChannel(unsigned long ssrc, IVlxEngine* engine);
  ~CVlxVideoSourceChannel() override;

  int32_t AddRef() override { return CYwUnknown::AddRef(); }
  int32_t Release() override { return CYwUnknown::Release(); }
  int32_t QueryInterface(const _YWUUID& iid, void** out) override;

  int Initialize(VlxVideoCodecType codecType);
  int SetRtpTransportSink(IVlxTransportSink* sink) override;
  int UpdateUpLinkNetStat(tagUpLinkNetStat& stat) override;
  int HandleKeyFrameLost() override;
  int HandleLTRrecoveryRequest(void* request) override;
  int HandleLTRMarking(void* feedback) override;

  struct Calls {
    int keyFrameLost = 0;
    int ltrRequests = 0;
    int ltrMarkings = 0;
    std::vector<tagUpLinkNetStat> upLink;
  };
  Calls GetCalls();
  IVlxTransportSink* TransportSink() const { return m_pRtpTransportSink; }
  IVlxEngine* Engine() const { return m_pEngine; }
  unsigned long Ssrc() const { return m_uSourceId; }

  // Tests: the result of the next Initialize and of the handlers, and the
  // live count.
  static std::atomic<int> s_nextInitializeResult;
  static std::atomic<int> s_handlerResult;
  static std::atomic<int> s_live;

 private:
  unsigned long m_uSourceId;
  IVlxEngine* m_pEngine;  // kept for the channel's own code
  IVlxTransportSink* m_pRtpTransportSink = nullptr;
  CVlxMutex m_mutex;
  Calls m_calls;
};


