// Turns the NAL units of one encoded layer into RTP packets for the video
// source channel: cuts each unit into single or FU-A packets, protects
// them with Reed-Solomon FEC as the FEC state and the unit's layer ask,
// puts the Priority, FEC (FEC-for-FEC on FEC packets), GCC and
// Priority_Ext elements on every packet, and hands the layer's packets to
// the sink in two sets on OnFramePacked: media first, then FEC. The packet
// arrays start at 128 and only grow. One thread (the channel's).
#pragma once

#include <cstdint>

#include "video/SvcClientEngine/vlx_encode_control_types.h"
#include "video/rtp/vlx_rtp_packet.h"

class IVlxRTPSession;
class CVlxPriorityGenerator;


class IVlxRtpPackerSink {
 public:
  // The packets stay the packer's; valid until its next pack.
  virtual int OnRtpPacked(unsigned long timeStamp, CVlxRtpPacket* packets, int count) = 0;

 protected:
  ~IVlxRtpPackerSink() = default;
};

class IVlxRtpPacker {
 public:
  // data: one NAL unit after a 4-octet start code; timeStamp in ms; last
  // marks the last unit of an access unit.
  virtual void pack(unsigned long timeStamp, unsigned char* data, int len, bool last) = 0;
  virtual int SetSSRC(unsigned long ssrc) = 0;
  virtual int SetSink(IVlxRtpPackerSink* sink) = 0;
  virtual int SetFecLevel(int fecState) = 0;
  virtual int OnFramePacked(unsigned long timeStamp) = 0;
  virtual ~IVlxRtpPacker() = default;
};

class CVlxRtpPacker : public IVlxRtpPacker {
 public:
  static constexpr int kPacketBuffer = 1300;
  static constexpr int kInitialPackets = 128;
  // Data packets of one Reed-Solomon group; a longer unit is protected as
  // several consecutive groups.
  static constexpr int kMaxGroup = 64;

  CVlxRtpPacker(unsigned long ssrc, IVlxRtpPackerSink* sink);
  ~CVlxRtpPacker() override;
  CVlxRtpPacker(const CVlxRtpPacker&) = delete;
  CVlxRtpPacker& operator=(const CVlxRtpPacker&) = delete;

  void pack(unsigned long timeStamp, unsigned char* data, int len, bool last) override;
  int SetSSRC(unsigned long ssrc) override;
  int SetSink(IVlxRtpPackerSink* sink) override;
  int SetFecLevel(int fecState) override;
  int OnFramePacked(unsigned long timeStamp) override;

  int SetEncodeParam(void* svcEncodingParam);
  int SetAvailableSpatial(unsigned char mask);
  int SetSubscribeParamList(int count, video_subscription_struct_* list);
  void SetMaxMode(int mode) { m_nMaxMode = mode < 0 ? 0 : (mode > 3 ? 3 : mode); }
  void SetP2Pmode(bool p2p) { m_bP2P = p2p; }
  void SetPayloadType(int payloadType, int fecPayloadType);
  void SetCodecType(int type) { m_nCodecType = type; }

  // For the tests.
  int MediaCapacity() const { return m_nRtpBufferLen; }
  int FecCapacity() const { return m_nRtpFECBufferLen; }
  int PackedMedia() const { return m_nPackedRtpCount; }
  int PackedFec() const { return m_nPackedFECCount; }
  uint8_t AvailableSpatial() const { return m_nAvailableSpatial; }
  int FecState() const { return m_nFecState; }
  CVlxPriorityGenerator* PriorityGenerator() { return m_pPrioirtyGenerator; }

 private:
  bool EnsureArrays();
  bool GrowMedia(int needed);
  bool GrowFec(int needed);

  IVlxRtpPackerSink* m_pRtpPackerSink;
  IVlxRTPSession* m_pRtpSession = nullptr;
  CVlxRtpPacket* m_pRtpPacket = nullptr;
  CVlxRtpPacketForEncRsFEC* m_pRtpFECPacket = nullptr;
  int m_nRtpFECBufferLen = 0;
  int m_nPackedFECCount = 0;
  CVlxPriorityGenerator* m_pPrioirtyGenerator = nullptr;
  uint32_t m_dwSSRC;
  int m_nRtpBufferLen = 0;
  int m_nPackedRtpCount = 0;
  int m_nFecState = 0;
  int m_nMaxMode = 0;
  uint8_t m_nAvailableSpatial = 0;
  int m_nPayloadType = 98;
  int m_nFecPayloadType = 111;
  bool m_bP2P = false;
  int m_nCodecType = 1;
};
