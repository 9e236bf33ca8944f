// The RTP session's common half. Used by itself every media packet is a
// unit of its own, handed over as it is taken in; the SVC session
// overrides the unit tests and the hand-over.
//
// Receive state: media, FEC and recover lists by sequence number, and a
// time-stamp list whose entries record the sequence numbers of their
// packets and the units that start in them, so that purging an entry frees
// exactly its packets. Every map walk goes in plain numeric key order.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "video/rtp/vlx_rtp_session.h"
#include "video/rtp/vlx_rtp_util.h"

// One depacketising unit: a NAL unit carried whole, an aggregation packet
// or a run of fragments.
struct stVlxRtpDataInfo {
  uint16_t start = 0;
  int32_t count = 1;  // consecutive packets from the start known so far
  bool delivered = false;
  bool complete = false;
};

// One RTP time stamp seen on the receive side.
struct stVlxRtpTSInfo {
  uint32_t firstSeen = 0;  // the session's last receive time when made
  std::map<uint16_t, std::unique_ptr<stVlxRtpDataInfo>> units;
  std::list<uint16_t> mediaSeqs;
  std::list<uint16_t> fecSeqs;
};

class CMMRTPSessionBase : public IVlxRTPSession {
 public:
  static constexpr uint32_t kPurgeAgeMs = 5000;
  // Every media packet walks the FEC list, so it stays short.
  static constexpr size_t kMaxFecList = 512;

  CMMRTPSessionBase(IVlxRTPSessionSink* sink, unsigned int ssrc);
  ~CMMRTPSessionBase() override;
  CMMRTPSessionBase(const CMMRTPSessionBase&) = delete;
  CMMRTPSessionBase& operator=(const CMMRTPSessionBase&) = delete;

  // IVlxRTPSession.
  int SetPayloadType(unsigned long mediaType, unsigned long fecType) override;
  int SetFecType(unsigned long type) override;
  int CreateStapaPacket(unsigned long timestamp, int count, int* lengths, unsigned char** nals,
                        CVlxRtpPacket* packet) override;
  int CreateFuaPackets(unsigned long timestamp, int length, unsigned char* nal, int count,
                       CVlxRtpPacket* packets) override;
  int CreateSinglePacket(unsigned long timestamp, int length, unsigned char* nal, CVlxRtpPacket* packet) override;
  int CreateXorFecPackets(CVlxRtpPacket* packets, int count, unsigned int mask, CRTPFECPacket* fec) override;
  int CreateRsFecPackets(CVlxRtpPacket* packets, int k, CVlxRtpPacket* fecs, int m) override;
  int InputReceivedData(unsigned char* data, int len, unsigned long nowMs) override;
  int ForceHandover(unsigned long timestamp) override;

  // The variant's operations, in this slot order.
  virtual int setPacketHeader(unsigned long timestamp, CVlxRtpPacket* packet);
  virtual int setPacketPayload(int index, int count, int length, unsigned char* data, CVlxRtpPacket* packet);
  virtual CVlxRtpPacket* recoverPacket(unsigned short seq, CRTPFECPacket* fec);
  virtual void dealPacket(CVlxRtpPacket* packet);
  virtual void forceHandoverPacket(CVlxRtpPacket* packet);
  virtual bool findStartSeq(unsigned short seq, unsigned short& start);
  virtual bool findEndSeq(unsigned short seq, unsigned short& end);
  virtual bool isStartSeq(unsigned short seq);
  virtual bool isEndSeq(unsigned short seq);

  // 0 equal; -1 when a is earlier (its difference is above half the
  // range); 1 when later. Exactly half the range counts as later both ways.
  static int compareSeq(unsigned short a, unsigned short b);
  static int compareTS(unsigned int a, unsigned int b);
  bool updateReceivedTS(unsigned int ts);
  // Seeds once per process, apart from the library function.
  static int random32();
  static void ResetRandomForTesting();
  void displayStatisticInfo();
  void clearAllList();

  bool isFECPacket(unsigned int pt) const { return pt == m_fecPayloadType; }
  int inputReceivedMediaPacket(CVlxRtpPacket* packet);
  int inputReceivedFECPacket(CVlxRtpPacket* packet);
  CVlxRtpPacket* getMediaPacketBySeq(unsigned short seq) const;
  void updateMediaDataInfo(unsigned int ts, unsigned short seq);
  stVlxRtpDataInfo* getMediaDataInfo(unsigned int ts, unsigned short seq);
  void updateFECListInfo(unsigned int ts, unsigned short seq);
  void removeFECInfoFromList(unsigned int ts, unsigned short seq);
  void checkAllLists();
  void deliverPacket(CVlxRtpPacket* packet);

  // FEC recovery.
  void recoverPacketWithFEC();
  void recoverPacketWithFEC(CVlxRtpPacket* fec, bool& keep);
  void recoverPacketWithXORFEC(CRTPFECPacket* fec, bool& keep);
  void recoverPacketWithRSFEC(CVlxRtpPacket* fec, bool& keep);
  void dealRecoverPacketList();
  // Whether a media packet in `arrived` or the recover list lies in the
  // FEC packet's protected range.
  bool groupHasArrival(CVlxRtpPacket* fec, const std::vector<uint16_t>& arrived) const;
  CVlxRtpPacket* getFECPacketBySeq(unsigned short seq) const;
  CVlxRtpPacket* getRecoverPacketBySeq(unsigned short seq) const;
  // The media list's packet, else the recover list's, else null.
  CVlxRtpPacket* getPresentPacketBySeq(unsigned short seq) const;

  // Settings and statistics, for the owner and tests.
  unsigned int GetMediaPayloadType() const { return m_mediaPayloadType; }
  unsigned int GetFecPayloadType() const { return m_fecPayloadType; }
  unsigned int GetFecType() const { return m_fecType; }
  uint16_t GetMediaSequence() const { return m_mediaSeq; }
  uint16_t GetFecSequence() const { return m_fecSeq; }

  struct Statistics {
    uint32_t createdMedia = 0, createdFec = 0;
    uint32_t received = 0, receivedBytes = 0;
    uint32_t receivedMedia = 0, validMedia = 0, validMediaBytes = 0;
    uint32_t receivedFec = 0, validFec = 0, validFecBytes = 0;
    uint32_t recoveredMedia = 0, recoveredBytes = 0;
    uint32_t deliveredBytes = 0;
  };
  const Statistics& GetStatistics() const { return m_stat; }
  uint32_t GetFirstReceiveTime() const { return m_firstRecvTime; }
  uint32_t GetLastReceiveTime() const { return m_lastRecvTime; }

 protected:
  using PacketList = std::map<uint16_t, std::unique_ptr<CVlxRtpPacket>>;
  stVlxRtpTSInfo& TSEntry(unsigned int ts);

  IVlxRTPSessionSink* m_pSink;
  uint32_t m_ssrc;
  uint32_t m_mediaPayloadType = 98;
  uint32_t m_fecPayloadType = 111;
  uint32_t m_fecType = 1;
  uint16_t m_mediaSeq;
  uint16_t m_fecSeq;
  PacketList m_mediaList;
  PacketList m_fecList;
  PacketList m_recoverList;
  std::map<uint32_t, std::unique_ptr<stVlxRtpTSInfo>> m_tsList;
  // Media packets taken in (received or rebuilt) since the last recovery
  // pass, which follows each at once. A kept FEC packet can only come to
  // something when a media packet of its group arrives, so a pass retries
  // only those: removals never make a kept packet useful, and a new parity
  // packet of a group is tried with all the group's packets itself.
  std::vector<uint16_t> m_arrived;
  uint32_t m_newestTS = 0;
  uint32_t m_firstRecvTime = 0;
  uint32_t m_lastRecvTime = 0;
  bool m_bFirstInput = true;
  Statistics m_stat;
};
