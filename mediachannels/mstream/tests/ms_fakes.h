// Engine stand-ins for the players' tests: an engine whose channels and
// renderers write what they are told into one log.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mediachannels/mstream/media_stream_play.h"
#include "video/SvcClientEngine/vlx_audio_listen_channel.h"
#include "video/SvcClientEngine/vlx_engine.h"
#include "video/SvcClientEngine/vlx_video_listen_channel.h"
#include "video/common/vlx_result.h"
#include "video/render/vlx_video_renderer.h"

namespace msfake {

inline std::vector<std::string>* g_log = nullptr;
inline void Say(const std::string& s) {
  if (g_log != nullptr) g_log->push_back(s);
}

struct VideoChannel : IVlxVideoListenChannel {
  explicit VideoChannel(unsigned long id) : id(id) {}
  unsigned long id;
  std::vector<IVlxVideoDeliverer*> deliverers;
  std::vector<std::vector<uint8_t>> packets;
  std::vector<unsigned long> flags;
  IAVSyncListenController* sync = nullptr;
  IVlxEncryptSink* cipher = nullptr;
  unsigned long media = 0, fec = 0;
  int forced = 0;
  std::string Tag() const { return id == 0 ? "pause" : "live" + std::to_string(id); }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  int32_t QueryInterface(const _YWUUID&, void**) override { return VLX_E_NOINTERFACE; }
  int32_t AppendVideoDeliverer(IVlxVideoDeliverer* d) override {
    deliverers.push_back(d);
    Say(Tag() + ".append");
    return 0;
  }
  int32_t RemoveVideoDeliverer(IVlxVideoDeliverer* d) override {
    for (auto it = deliverers.begin(); it != deliverers.end(); ++it) {
      if (*it == d) {
        deliverers.erase(it);
        Say(Tag() + ".remove");
        break;
      }
    }
    return 0;
  }
  int32_t EnumVideoDeliverer(VlxEnumDelivererCallback, void*) override { return 0; }
  unsigned long GetSourceID() override { return id; }
  int SetSourceID(unsigned long) override { return 0; }
  int GetPayloadType(unsigned long&, unsigned long&) override { return 0; }
  int SetPayloadType(unsigned long m, unsigned long f) override {
    media = m;
    fec = f;
    return 0;
  }
  int Initialize(VlxVideoType, VlxVideoCodecType, VlxListenChannelThreadMode) override { return 0; }
  int Uninitialize() override { return 0; }
  int SetNotifySink(IVlxVideoListenChannelNotifySink*) override { return 0; }
  int SetRenderFormat(VlxVideoType) override { return 0; }
  int InputPacket(unsigned char* d, int n, unsigned long, unsigned long kind) override {
    packets.emplace_back(d, d + n);
    flags.push_back(kind);
    return 0;
  }
  int EnableEncrypt(bool) override { return 0; }
  int SetExternalEncrypt(IVlxEncryptSink* c) override {
    cipher = c;
    return 0;
  }
  int EnableDecode(bool) override { return 0; }
  int ClearOldData() override { return 0; }
  unsigned long GetRenderFrameCount() override { return 0; }
  unsigned long Now() override { return 1; }
  int SetMaxRtpBufferSize(unsigned long) override { return 0; }
  int SetTransMode(unsigned long) override { return 0; }
  int SetAVSyncListenController(IAVSyncListenController* c, unsigned long) override {
    sync = c;
    return 0;
  }
  int EnableSmoothPlay(bool) override { return 0; }
  int ResetBlockStatus() override { return 0; }
  int SetRenderAspectRatio(int, int) override { return 0; }
  int SetBlockThreshold(unsigned long) override { return 0; }
  unsigned long GetBlockThreshold() override { return 0; }
  unsigned long GetCurrentRenderFrameTimeStamp() override { return 0; }
  int ForceProcessPendingData() override {
    ++forced;
    return 0;
  }
  int SetP2Pmode(bool) override { return 0; }
  bool GetP2Pmode() override { return false; }
  int SetDecoderMode(VlxDecodeMode) override { return 0; }
};

struct AudioChannel : IVlxAudioListenChannel {
  explicit AudioChannel(unsigned long id) : id(id) {}
  unsigned long id;
  IVlxAudioRender* render = nullptr;
  IVlxAudioNotifySink* sink = nullptr;
  IAVSyncListenController* sync = nullptr;
  IVlxEncryptSink* cipher = nullptr;
  int packets = 0;
  unsigned long GetSourceID() override { return id; }
  int SetAVSyncListenController(IAVSyncListenController* c) override {
    sync = c;
    return 0;
  }
  int SetStatusNotifySink(IVlxAudioNotifySink* s) override {
    sink = s;
    return 0;
  }
  int InputPacket(unsigned char*, int, unsigned long, unsigned long) override {
    ++packets;
    return 0;
  }
  int EnableEncrypt(bool) override { return 0; }
  int SetExternalEncrypt(IVlxEncryptSink* c) override {
    cipher = c;
    return 0;
  }
  int SetExternalRender(IVlxAudioRender* r) override {
    render = r;
    return 0;
  }
  int ClearOldData() override { return 0; }
  int SetBufferSize(unsigned int, unsigned int) override { return 0; }
  int SetDeviceID(int) override { return 0; }
  int GetPayloadType(unsigned long&, unsigned long&) override { return 0; }
  int SetPayloadType(unsigned long, unsigned long) override { return 0; }
};

struct Engine : IVlxEngine {
  std::map<unsigned long, std::unique_ptr<VideoChannel>> video;
  std::vector<std::unique_ptr<AudioChannel>> audio;
  int refs = 1;
  int32_t AddRef() override { return ++refs; }
  int32_t Release() override { return --refs; }
  int32_t QueryInterface(const _YWUUID&, void**) override { return VLX_E_NOINTERFACE; }
  const char* GetVersion() override { return nullptr; }
  int SetRtcpTransportSink(IVlxTransportSink*) override { return 0; }
  IVlxTransportSink* GetRtcpTransportSink() override { return nullptr; }
  int SetEngineStatusSink(IVlxEngineStatusSink*) override { return 0; }
  int EnableRTCP(bool) override { return 0; }
  bool IsRTCPEnabled() override { return false; }
  int InputRTCPPacket(unsigned char*, int, unsigned long) override { return 0; }
  int CreateVideoListenChannel(unsigned long ssrc, VlxListenChannelThreadMode, VlxVideoType type, VlxVideoCodecType,
                               IVlxVideoSampleAllocator*, IVlxVideoListenChannel** out) override {
    if (video.count(ssrc) != 0) return VLX_E_FAIL;
    video[ssrc] = std::make_unique<VideoChannel>(ssrc);
    Say("create video " + std::to_string(ssrc) + " type " + std::to_string(type));
    *out = video[ssrc].get();
    return 0;
  }
  int DestroyVideoListenChannel(unsigned long ssrc) override {
    Say("destroy video " + std::to_string(ssrc));
    video.erase(ssrc);
    return 0;
  }
  int CreateVideoSourceChannel(unsigned long, VlxVideoCodecType, IVlxTransportSink*, IVlxVideoSourceChannel**) override {
    return VLX_E_FAIL;
  }
  int DestroyVideoSourceChannel(unsigned long) override { return 0; }
  IVlxAudioListenChannel* CreateAudioListenChannel(unsigned long ssrc) override {
    audio.push_back(std::make_unique<AudioChannel>(ssrc));
    Say("create audio " + std::to_string(ssrc));
    return audio.back().get();
  }
  int DestroyAudioListenChannel(IVlxAudioListenChannel* c) override {
    for (auto it = audio.begin(); it != audio.end(); ++it) {
      if (it->get() == c) {
        Say("destroy audio " + std::to_string((*it)->id));
        audio.erase(it);
        break;
      }
    }
    return 0;
  }
  IVlxAudioSourceChannel* CreateAudioSourceChannel(unsigned long) override { return nullptr; }
  int DestroyAudioSourceChannel(IVlxAudioSourceChannel*) override { return 0; }
  int UpdateNetStat(unsigned long, tagNetStat&) override { return 0; }
  int KeyFrameLostIndication(unsigned long) override { return 0; }
  int LTRRecoveryRequestIndication(unsigned long, void*) override { return 0; }
  int LTRMarkingFeedbackIndication(unsigned long, void*) override { return 0; }
};

struct VideoRenderer : IVlxVideoRenderer {
  explicit VideoRenderer(void* view) : view(view) {}
  void* view;
  int pictures = 0;
  int cleared = 0;
  int mode = -1;
  bool released = false;
  int32_t AddRef() override { return 1; }
  int32_t Release() override {
    released = true;
    return 0;
  }
  int32_t QueryInterface(const _YWUUID&, void**) override { return VLX_E_NOINTERFACE; }
  int32_t DeliverImage(IVlxVideoSample*) override {
    ++pictures;
    return 0;
  }
  int32_t AddRenderPicture(unsigned, MMD_BMP_RENDER_STRUCT*) override { return 0; }
  int32_t RemovePicture(unsigned) override { return 0; }
  int32_t GetRenderPictureDesc(unsigned, MMD_BMP_RENDER_STRUCT*) override { return 0; }
  int32_t SetBKColor(void*) override { return 0; }
  int32_t ClearStream() override {
    ++cleared;
    return 0;
  }
  int32_t LockDraw() override { return 0; }
  int32_t UnlockDraw() override { return 0; }
  int32_t ReDraw() override { return 0; }
  int32_t SetAspectRatioMode(VlxRendererAspectRatioMode m) override {
    mode = m;
    return 0;
  }
  int32_t GetAspectRatioMode(VlxRendererAspectRatioMode* m) override {
    *m = mode;
    return 0;
  }
};

struct AudioRender : IVlxAudioRender {
  int volume = -1;
  bool paused = false;
  int RenderFrame(unsigned int, unsigned char*, int, audio_sample_struct_*, unsigned long) override { return 0; }
  int SetPlaySilence(bool) override { return 0; }
  int SetAVSyncListenController(IAVSyncListenController*) override { return 0; }
  int SetStatusNotifySink(IVlxAudioNotifySink*) override { return 0; }
  int ClearOldData() override { return 0; }
  int SetBufferSize(unsigned int, unsigned int, unsigned int) override { return 0; }
  int StartRender(int, int, unsigned int, int, unsigned int, unsigned int) override { return 0; }
  int StopRender() override { return 0; }
  int PauseRender(bool p) override {
    paused = p;
    return 0;
  }
  int SetVolume(int v) override {
    volume = v;
    return 0;
  }
  int Getvolume(int& v) override {
    v = volume;
    return 0;
  }
};

// One world per test: the engine and every renderer made, kept until the
// world ends so that tests can look at released ones.
struct World {
  Engine engine;
  std::vector<std::unique_ptr<VideoRenderer>> videoRenderers;
  std::vector<std::unique_ptr<AudioRender>> audioRenders;
  int destroyedAudio = 0;
};
inline World* g_world = nullptr;

inline MsEngineFunctions Functions() {
  return {[](IVlxEngine** out) -> int32_t {
            *out = &g_world->engine;
            return 0;
          },
          [](void* view, IVlxVideoRenderer** out) -> int32_t {
            g_world->videoRenderers.push_back(std::make_unique<VideoRenderer>(view));
            *out = g_world->videoRenderers.back().get();
            return 0;
          },
          [](IVlxAudioRender** out) -> int32_t {
            g_world->audioRenders.push_back(std::make_unique<AudioRender>());
            *out = g_world->audioRenders.back().get();
            return 0;
          },
          [](IVlxAudioRender*) -> int32_t {
            ++g_world->destroyedAudio;
            return 0;
          }};
}

}  // namespace msfake
