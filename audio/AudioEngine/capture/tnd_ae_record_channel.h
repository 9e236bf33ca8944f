// The send side of a voice: processed capture blocks are queued to an encode
// thread of the channel's own, cut into codec frames, encoded (optionally
// with the previous frame as a RED block), stamped with an RTP header and
// handed to the caller's transport.
//
// m_Lock guards the codec, the transport, the hook, the RED history and
// flags and the VAD setting; a send runs under it, so SetTranport(null)
// returns only once a send in progress has finished. The RTP and drop
// counters belong to the encode thread (and to Start and the setters the
// engine calls while no capture flows).
#pragma once

#include <cstdint>
#include <vector>

#include "audio/AudioEngine/common/i_capture_receiver.h"
#include "audio/AudioEngine/common/tag_tnd_ae_red_struct.h"
#include "audio/AudioEngine/common/tnd_ae_qos_network_param.h"
#include "audio/AudioEngine/playback/tnd_ae_audio_channel.h"
#include "outside/util/cm_mutex_thread_recursive.h"

class ACmThread;
class ITndAeTransport;
class ITndMediaProcess;
class TndAeMediaSnoop;

struct tagTndAERedHistory {
  uint8_t data[TNDAE_RED_MAX_BLOCK];
  uint32_t length;
  uint8_t pl;
  uint32_t timestamp;
};

class CTndAeRecordChannel : public CTndAeAudioChannel, public ICaptureReceiver {
 public:
  static constexpr unsigned kEncodeBufferSize = 5120;
  static constexpr unsigned kRtpHeaderSize = 12;
  static constexpr uint8_t kRedPayloadType = 127;
  // From this many frames in a row that encoded to nothing on, none is sent.
  static constexpr int kSilentPacketsSent = 4;

  // ssrc 0: one is derived from the object's address and the tick count.
  CTndAeRecordChannel(int id, const TNDWAVEFORMAT& format, unsigned ssrc);
  ~CTndAeRecordChannel() override;

  int Start() override;
  int GetType() override { return 2; }
  int OnCaptureData(int channel, CTndAeMediaBlock* block) override;

  int CreateEncodethread();
  int DestroyEncodeThread();
  int SetSendCodec(const tagTndAECodecInst& codec);
  int GetSendCodec(tagTndAECodecInst& codec);
  void SetTranport(ITndAeTransport* transport);
  int SetSenderNetWorkSatus(const TNDAE_QOS_NETWORK_PARAM* param);
  int EnableDropSeconds(int ms, signed char enable);
  int GetDropSeconds(int& ms, signed char& enable);
  int EnableRedFeature(signed char enable);
  int SetVadStatus(signed char enable, int level);
  int GetVadStatus(signed char& enable, int& level);
  int SetExternalMediaProcess(signed char enable, ITndMediaProcess* hook);
  // The snoop is not owned and never called by this channel.
  void SetMediaSnoop(TndAeMediaSnoop* snoop, int kind) {
    m_pMediaSnoop = snoop;
    m_nSnoopKind = kind;
  }
  TndAeMediaSnoop* GetMediaSnoop() const { return m_pMediaSnoop; }

  // On the encode thread: queues the block and encodes and sends the next
  // frame once the queue holds one.
  int BufferAndEncode(CTndAeMediaBlock* block);

  uint32_t GetSSRC() const { return m_dwRTPSSRC; }
  uint16_t GetNextSeq() const { return m_usRtpSeq; }
  uint32_t GetRtpTimestamp() const { return m_dwRtpTimestamp; }
  int GetFrameBytes() const { return m_nFrameBytes; }

 protected:
  int InitializeCodec() override;

 private:
  friend struct CTndAeRecordChannelPeer;

  // Milliseconds since 1970 from the wall clock, cut to 32 bits.
  static uint32_t ClientTime();
  void ResetRtpState();
  int DoEnccode(const unsigned char* in, unsigned inLength, unsigned char* out, unsigned room,
                uint32_t& outLength);
  // The packet: 12 header bytes (sequence, timestamp, SSRC stamped, the
  // sequence number advanced), then the payload copied behind them.
  std::vector<unsigned char> BuildRtpHead(const unsigned char* payload, unsigned length);
  // Builds the packet around an encrypted copy of the payload; empty when
  // the encryptor refuses it.
  std::vector<unsigned char> BuildEncryptedPacket(ITndAe_Encryptor* encryptor, const unsigned char* payload,
                                                  unsigned length);
  // Payload type 127 under RED, the marker when due, then the transport.
  int SendPacket(std::vector<unsigned char>& packet);
  // The frame as primary block, the previous one as redundant block.
  int EncodeRed(const unsigned char* frame, ITndAe_Encryptor* encryptor);

  TndAeMediaSnoop* m_pMediaSnoop = nullptr;
  int32_t m_nSnoopKind = 0;
  ACmThread* m_pThread = nullptr;
  ITndAeTransport* m_pTransport = nullptr;
  CCmMutexThreadRecursive m_Lock;
  int m_nFrameBytes = 20;
  unsigned char m_EncodeBuffer[kEncodeBufferSize];
  uint32_t m_dwEncodeLen = 0;
  uint16_t m_usRtpSeq = 0;
  uint32_t m_dwRtpTimestamp = 0;
  uint32_t m_dwRTPSSRC = 0;
  uint32_t m_dwCurTime = 0;
  int m_nSilenceCount = 0;
  uint32_t m_dwLastSendTime = 0;
  int m_nSendPacketMs = 20;
  uint32_t m_dwLastSendTimestamp = 0;
  uint32_t m_dwTimestampBase = 0;
  uint32_t m_nFrameCount = 0;
  int m_iStartPacket = 0;
  signed char m_bEnableDrop = 0;
  int m_nDropMillionSeconds = 0;
  int m_nDropPacketCount = 0;
  signed char m_bRedFeatureEnabled = 0;
  signed char m_bRedRestart = 0;
  signed char m_bSetMarker = 1;
  tagTndAERedStruct m_RedStruct{};
  tagTndAERedHistory m_RedHistory{};
  signed char m_bVadEnabled = 1;
  int m_nVadLevel = 0;
  signed char m_bMediaProcessEnabled = 0;
  ITndMediaProcess* m_pMediaProcess = nullptr;
};
