// The RTP form of the engine's audio packets: version 2, no padding, one
// header extension (profile-defined field 1, one word: channel count and
// sample rate, both 16-bit big-endian), then the coded frame or an FEC
// payload. The packer numbers media packets from 1; an FEC packet carries
// the number of the media packet before it. Received packets whose header
// does not fit their bytes, that are not version 2 or carry no payload are
// refused.
#pragma once

#include <cstdint>
#include <memory>

#include "video/rtp/vlx_rtp_packet.h"

struct tagVlxPacketParam {
  int32_t nSampleRate;
  int32_t nChannels;
  uint32_t dwTimestamp;
  int32_t nPayloadType;
  uint32_t dwSSRC;
  int32_t nSequence;  // 16-bit value
  int32_t bFec;       // low byte
};

class IVlxAudioPack {
 public:
  virtual int DoPack(void* payload, int length, tagVlxPacketParam* param, void** packet, int& packetLength) = 0;
  virtual int DoUnPack(void* packet, int length, tagVlxPacketParam* param, void** payload, int& payloadLength) = 0;
  virtual ~IVlxAudioPack() = default;
};

class CVlxAudioPack : public IVlxAudioPack {
 public:
  static constexpr int kHeaderBytes = 20;

  CVlxAudioPack();
  ~CVlxAudioPack() override;
  CVlxAudioPack(const CVlxAudioPack&) = delete;
  CVlxAudioPack& operator=(const CVlxAudioPack&) = delete;

  // The packet is the packer's buffer, valid until the next call. 0; -2 for
  // null arguments or a negative length.
  int DoPack(void* payload, int length, tagVlxPacketParam* param, void** packet, int& packetLength) override;
  // The payload is the unpacker's copy. 0; -2 for null arguments; -1 for a
  // packet shorter than its header, not version 2, or without payload.
  int DoUnPack(void* packet, int length, tagVlxPacketParam* param, void** payload, int& payloadLength) override;
  void UpdatePadding(tagVlxPacketParam* param);

 private:
  std::unique_ptr<CVlxRtpPacket> m_pPack;
  int m_nPackPayload = -1;  // payload length the packet was made for
  int m_nChannels = 2;
  int m_nSampleRate = 16000;
  uint16_t m_wSequence = 0;
  std::unique_ptr<CVlxRtpPacket> m_pUnpack;
};
