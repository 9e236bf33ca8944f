// Rebuilds H.264 frames from RTP packets without the FEC extension (single
// NAL unit packets, STAP-A, FU-A) for one source. Each frame leaves once,
// oldest first, as one frame packet in start-code form: when it is whole
// and follows the previous frame, or forced out (kind 1) when 20 frames
// wait. Every copy is bounded by the bytes in its source packet and by the
// 65536 payload bytes of the frame packet. Runs on the thread that feeds
// the session; no locks.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "platform/base/export.h"
#include "rtp/rtplib/i_mm_rtp_session.h"
#include "rtp/rtplib/rtp_packet.h"
#include "rtp/rtplib/rtp_proc_ext.h"
#include "rtp/rtplib/rtp_session_data.h"

// One NAL unit of a pending frame.
struct stDataInfo {
  uint16_t first_seq = 0;
  int count = 1;
  bool complete = false;
};

// One pending frame.
struct stTSInfo {
  uint32_t timestamp = 0;
  uint16_t base_seq = 0;
  bool integrated = false;
  bool delivered = false;
  std::map<int, stDataInfo> units;  // by offset of the unit's first packet
  std::vector<int> offsets;         // of every packet held, ascending
};

class QVX_EXPORT CVideoH264 : public IRtpProcExt {
 public:
  static constexpr size_t kMaxPending = 20;
  static constexpr size_t kMaxDelivered = 20;
  static constexpr int kFrameRoom = 65536;

  struct DeliverInfo {
    uint32_t timestamp = 0;
    bool integrated = false;
    bool marker = false;
    uint16_t last_seq = 0;
  };

  CVideoH264(IMmRtpSessionSinkPlc* sink, __session_data& session);
  CVideoH264(const CVideoH264&) = delete;
  CVideoH264& operator=(const CVideoH264&) = delete;
  ~CVideoH264() override;

  int onDataForSending(void*, unsigned, RTPEXT_PROFILE_ID, void*, unsigned, unsigned) override {
    return -1;
  }
  void onDataReceived(RtpData& d) override;

  // 1 with nri 3, frame index 0 and the integrated flag of a recent
  // delivery of that timestamp; else 0, outputs untouched.
  int getFrameInfo(unsigned long timestamp, unsigned char& nri, int& frameIndex, bool& integrated);
  const DeliverInfo* getDeliverInfo(uint32_t timestamp) const;
  const RtpData* getPacketBySeq(uint16_t seq) const;
  stTSInfo* findTSInfo(uint32_t timestamp);
  stTSInfo* findLastTSInfo(uint32_t timestamp);
  stTSInfo* findNextTSInfo(uint32_t timestamp);
  void removeTSInfo(uint32_t timestamp);
  // Delivers one NAL unit as a packet of its own.
  void deliverData(uint16_t seq, int count, int flag);
  void clearAllList();
  size_t pending_count() const { return m_pending.size(); }

 private:
  using Pending = std::list<std::unique_ptr<stTSInfo>>;

  void updateDataInfo(uint32_t timestamp, uint16_t seq);
  stTSInfo* insertTSInfo(uint32_t timestamp, uint16_t seq);
  bool findStartSeq(uint16_t seq, uint16_t* first) const;
  bool findEndSeq(uint16_t first, uint16_t* end) const;
  bool checkTSIntegrated(stTSInfo& entry);
  void deliverData();
  void forceHandoverData();
  void deliverData(stTSInfo& entry);
  void updateDeliverList(const DeliverInfo& info);
  // Writes one NAL unit in start-code form at dst, at most *room bytes;
  // *room becomes the bytes written.
  void copyData(uint16_t seq, int count, unsigned char* dst, int* room);
  void deleteTSInfo(stTSInfo& entry);
  void Send(CRTPPacket& packet);

  [[maybe_unused]] IMmRtpSessionSinkPlc* m_sink;  // frames go to the session's sink
  __session_data& m_session;
  std::map<uint16_t, std::unique_ptr<RtpData>> m_packets;
  Pending m_pending;
  std::deque<DeliverInfo> m_delivered;
  std::unique_ptr<CRTPPacket> m_frame;
  unsigned char m_flags[4] = {};
};
