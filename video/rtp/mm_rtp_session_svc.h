// The SVC session: RTP payloads of H.264 (single NAL unit packets, STAP-A,
// FU-A) back into NAL units in byte-stream form. The sink gets one packet
// per NAL unit (per aggregation packet on a forced hand-over) carrying the
// RTP header of the unit's first packet and, as payload, 00 00 00 01 and
// the NAL unit; kind tag 0 for a complete unit, 1 for a cut one.
#pragma once

#include "video/rtp/mm_rtp_session.h"

class CMMRTPSession4SVC : public CMMRTPSessionBase {
 public:
  CMMRTPSession4SVC(IVlxRTPSessionSink* sink, unsigned int ssrc);

  // Overrides, in slot order.
  ~CMMRTPSession4SVC() override;
  int setPacketPayload(int index, int count, int length, unsigned char* data, CVlxRtpPacket* packet) override;
  void dealPacket(CVlxRtpPacket* packet) override;
  void forceHandoverPacket(CVlxRtpPacket* packet) override;
  bool findStartSeq(unsigned short seq, unsigned short& start) override;
  bool findEndSeq(unsigned short seq, unsigned short& end) override;
  bool isStartSeq(unsigned short seq) override;
  bool isEndSeq(unsigned short seq) override;

  // The send half's payload writers: a single NAL unit packet, one unit of
  // a STAP-A packet, one FU-A fragment.
  int setSinglePayload(int length, unsigned char* data, CVlxRtpPacket* packet);
  int setAUPayload(int index, int length, unsigned char* data, CVlxRtpPacket* packet);
  int setFUPayload(int index, int count, int length, unsigned char* data, CVlxRtpPacket* packet);

  void deliveSinglePacket(CVlxRtpPacket* packet);
  void splitAUPacketEx(CVlxRtpPacket* packet);
  void splitAUPacket(CVlxRtpPacket* packet);
  void combineFUPacket(CVlxRtpPacket* packet);
  void forceHandoverFUPacket(CVlxRtpPacket* packet);
  int getFUPacketsInfoBySeq(unsigned short seq, bool& complete, unsigned short& start, unsigned short& end);
  void deliveFUPacket(unsigned short start, unsigned short end, bool complete);
  int getFUPacketsPayloadSize(unsigned short start, unsigned short end);

 protected:
  uint8_t m_nalHeader = 0;  // the send half's, while one STAP-A or FU-A run is built

 private:
  // The unit boundary test of one media-list packet: S for start, E for end.
  bool BoundaryTest(unsigned short seq, unsigned char fuBit);
};
