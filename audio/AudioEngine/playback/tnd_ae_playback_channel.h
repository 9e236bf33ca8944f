// One received RTP voice stream turned into PCM at the channel's rate: RED
// packets split into their frames, every frame into the adaptive jitter
// buffer, and per mixer frame a pull that decodes, conceals or inserts
// silence through the play-speed processor. No lock of its own: the engine
// serialises the packet feeder and the render pull.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/AudioEngine/common/tag_tnd_ae_red_struct.h"
#include "audio/AudioEngine/playback/i_tnd_adaptive_jitter_buffer.h"
#include "audio/AudioEngine/playback/tnd_ae_audio_channel.h"

class CAudioJitterBuffer;
class CTndAeMediaBlock;
class ITndMediaProcess;
class TndAeMediaSnoop;

class CTndAePlaybackChannel : public CTndAeAudioChannel {
 public:
  static constexpr unsigned kBlockSize = 12000;
  static constexpr uint8_t kRedPayloadType = 127;
  static constexpr uint8_t kComfortNoisePayloadType = 13;
  // Pulls of the jitter buffer per PrepareRawData beyond what it holds.
  static constexpr int kExtraPulls = 4;

  CTndAePlaybackChannel(int id, const TNDWAVEFORMAT& format);
  ~CTndAePlaybackChannel() override;

  int GetType() override { return 1; }

  int InputRtpData(const void* packet, unsigned length);
  int PrepareRawData(unsigned bytes);
  int GetRawData(unsigned char*& data, unsigned bytes, CTndAeMediaBlock*& block);
  // As GetRawData, but a frame of zeros comes as CTndAeMediaBlock::SilentFrame()
  // with no block (unless a media process is hooked). For the mixer.
  int GetMixFrame(unsigned char*& data, unsigned bytes, CTndAeMediaBlock*& block);
  int SetCodecByPayload(unsigned payloadType);
  void SetMediaProcess(signed char enable, ITndMediaProcess* hook);
  int GetChannelDelay();
  // How long the last packet put in waits before the mixer takes its first
  // sound: its wait in the jitter buffer and the decoded sound ahead of it;
  // -1 when the jitter buffer no longer holds it. The part that is a wait
  // for a play time (playout not begun) goes to playTimeWait.
  int GetNewestPacketHoldMs(int* playTimeWait = nullptr);
  int ClearBufferedData();
  int DestroyAudioCodec();
  int AlignSrcList();
  float PlaySpeedCal(unsigned current, unsigned optimal);

  // The snoop is not owned: the engine holds its reference.
  void SetMediaSnoop(TndAeMediaSnoop* snoop, int kind) {
    m_pMediaSnoop = snoop;
    m_nSnoopKind = kind;
  }
  TndAeMediaSnoop* GetMediaSnoop() const { return m_pMediaSnoop; }
  ITndAdaptiveJitterBuffer* GetJitterBuffer();
  unsigned GetAverageBufferMs() const { return m_nAverageBufferMs; }
  uint16_t GetLastSeq() const { return m_usLastSeq; }
  // Packets dropped for an RTP version other than 2 (the first is traced).
  unsigned GetBadVersionPackets() const { return m_nBadVersionPackets; }

 protected:
  int InitializeCodec() override;
  // Hands one frame (with its RTP header) to the jitter buffer.
  virtual void InputFrame(unsigned char* data, unsigned length, bool primary);

 private:
  friend struct CTndAePlaybackChannelPeer;

  int DoDecode(CTndAERTPSample* sample, CTndAeMediaBlock*& block);
  // With silence given, a frame of zeros is told there instead of made.
  void DoDecodePlc(CTndAeMediaBlock*& block, bool continuing, bool* silence = nullptr);
  void DoZero(CTndAeMediaBlock*& block);
  // DoZero's length at the channel's rate.
  unsigned ZeroBytes() const;
  // DoZero's silence into the play-speed processor, without a block.
  int ProcessSilence(float speed, int vad);

  TndAeMediaSnoop* m_pMediaSnoop = nullptr;
  int32_t m_nSnoopKind = 0;
  bool m_bMediaProcessEnabled = false;
  ITndMediaProcess* m_pMediaProcess = nullptr;
  CAudioJitterBuffer* m_pJitterBuffer = nullptr;
  uint16_t m_usLastSeq = 0;
  tagTndAEFecRecoveStruct m_FecRecover{};
  tagTndAERedStruct m_RedStruct{};
  // A redundant packet's frame rebuilt with its own header, reused from
  // packet to packet (the jitter buffer keeps a copy of what it takes).
  std::vector<unsigned char> m_RedFrame;
  unsigned m_nAverageBufferMs = 120;
  unsigned m_nBadVersionPackets = 0;
  std::unique_ptr<short[]> m_pFrame;  // GetMixFrame's pull, kBlockSize bytes
};
