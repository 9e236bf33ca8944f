// The engine's audio receive side for one source: RTP audio packets put
// back in sequence order in a small reorder buffer, single losses repaired
// from the XOR FEC packets, optionally decrypted, decoded and handed to an
// audio renderer with a 160-sample delay that lets a missing frame be
// concealed. A 30 ms timer on the creating thread's run loop plays out what
// waits when packets stop. InputPacket and the timer hold the channel's
// lock throughout, including the calls into the renderer.
#pragma once

#include <cstdint>
#include <vector>

#include "mediasession/app/NewClientSession/IMmAVSyncController.h"
#include "video/SvcClientEngine/vlx_audio_pack.h"
#include "video/SvcClientEngine/vlx_audio_render.h"
#include "video/SvcClientEngine/vlx_engine.h"
#include "video/SvcClientEngine/vlx_g722_codec.h"
#include "video/SvcClientEngine/vlx_video_listen_channel.h"
#include "video/common/vlx_mutex.h"
#include "video/common/vlx_timer.h"

class IVlxAudioListenChannel {
 public:
  virtual ~IVlxAudioListenChannel() = default;
  virtual unsigned long GetSourceID() = 0;
  virtual int SetAVSyncListenController(IAVSyncListenController* controller) = 0;
  virtual int SetStatusNotifySink(IVlxAudioNotifySink* sink) = 0;
  virtual int InputPacket(unsigned char* data, int length, unsigned long, unsigned long) = 0;
  virtual int EnableEncrypt(bool enable) = 0;
  virtual int SetExternalEncrypt(IVlxEncryptSink* cipher) = 0;
  virtual int SetExternalRender(IVlxAudioRender* render) = 0;
  virtual int ClearOldData() = 0;
  virtual int SetBufferSize(unsigned int minFrames, unsigned int maxFrames) = 0;
  virtual int SetDeviceID(int device) = 0;
  virtual int GetPayloadType(unsigned long& media, unsigned long& fec) = 0;
  virtual int SetPayloadType(unsigned long media, unsigned long fec) = 0;
};

class CAudioListenChannel : public IVlxAudioListenChannel, public CVlxTimerSink {
 public:
  static constexpr int kSlots = 100;
  static constexpr int kTail = 160;
  static constexpr int kMaxFrameBytes = 1920;

  CAudioListenChannel(IVlxEngine* engine, unsigned long ssrc);
  ~CAudioListenChannel() override;
  CAudioListenChannel(const CAudioListenChannel&) = delete;
  CAudioListenChannel& operator=(const CAudioListenChannel&) = delete;

  unsigned long GetSourceID() override { return m_uSourceId; }
  int SetAVSyncListenController(IAVSyncListenController* controller) override;
  int SetStatusNotifySink(IVlxAudioNotifySink* sink) override;
  // 0; the unpacker's error; -203 for a payload type it cannot decode;
  // -201 when the renderer does not start; the decoder's or the cipher's
  // failure. A packet that fails is dropped.
  int InputPacket(unsigned char* data, int length, unsigned long, unsigned long) override;
  int EnableEncrypt(bool enable) override;
  int SetExternalEncrypt(IVlxEncryptSink* cipher) override;
  int SetExternalRender(IVlxAudioRender* render) override;
  int ClearOldData() override;
  int SetBufferSize(unsigned int minFrames, unsigned int maxFrames) override;
  int SetDeviceID(int device) override;
  int GetPayloadType(unsigned long& media, unsigned long& fec) override;
  int SetPayloadType(unsigned long media, unsigned long fec) override;
  void OnTimer(CVlxTimer* timer) override;

  IVlxEngine* Engine() const { return m_pEngine; }
  unsigned long Ssrc() const { return m_uSourceId; }
  int GetReorderSize();
  bool IsPlayerStarted();

  static bool IsOlder(uint32_t a, uint32_t b);

 private:
  struct Slot {
    tagVlxPacketParam param = {};
    bool filled = false;
    std::vector<uint8_t> data;
    int length = 0;
  };

  int StartPlayer();
  void StopPlayer();
  int SelectOldest(int& filled) const;
  // Repairs with an FEC packet of s or s + 1; the slot to play now.
  int Repair(int selected, const char* trace);
  int Play(int slot, bool fromTimer);
  void Conceal(const int16_t* current, int currentBytes, uint32_t ts);
  void Output(const int16_t* pcm, int bytes, uint32_t ts);
  bool IsFec(const Slot& s) const { return static_cast<unsigned long>(s.param.nPayloadType) == m_ulFecType; }

  unsigned int m_uSourceId;
  IVlxEngine* m_pEngine;
  CG722Codec m_Codec;
  CVlxAudioPack m_Unpack;
  IVlxAudioRender* m_pRender = nullptr;
  IVlxAudioNotifySink* m_pSink = nullptr;
  IAVSyncListenController* m_pSync = nullptr;
  IVlxEncryptSink* m_pCipher = nullptr;
  bool m_bEncrypt = false;
  bool m_bStarted = false;
  audio_sample_struct_ m_Format = {1, 16000, 1, 16};
  int m_nFrameBytes = 0;
  unsigned int m_uMsPerFrame = 30;
  int m_nDevice = -1;
  unsigned int m_uMinBuf = 49;
  unsigned int m_uMaxBuf = 198;
  Slot m_Slots[kSlots];
  int m_nSlotBuffer = 0;
  int m_nReorder = 4;
  uint32_t m_uLastSeq = 0;
  uint32_t m_uLastTs = 0;
  unsigned long m_ulFecType = 108;
  int m_History[128];
  int m_nHistoryAt = 0;
  int m_nStall = 0;
  int16_t m_Tail[kTail] = {};
  bool m_bPrevious = false;
  int16_t m_Recent[2][480] = {};  // the frame before last, then the last
  int m_nDurationMs = 30;
  float m_FadeIn[kTail];
  float m_FadeOut[kTail];
  int16_t m_Out[kMaxFrameBytes / 2];
  CVlxMutex m_Mutex;
  CVlxTimer m_Timer;
};
