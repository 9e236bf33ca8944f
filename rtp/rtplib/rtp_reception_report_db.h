// The session's store of received report blocks: the last block from each
// reporter about each SSRC, with the cumulative loss of the one before, so
// the losses since the previous report can be told. Ordered by reportee,
// then reporter. Every operation holds the store's lock; blocks leave it
// only as copies.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "platform/base/export.h"
#include "rtp/platform/rtp_time.h"
#include "rtp/rtplib/rtp_sync.h"

// One report block in host order.
struct QVX_EXPORT _rtcp_rr_t {
  uint32_t ssrc = 0;
  uint8_t fraction = 0;
  uint8_t lost[3] = {};  // cumulative lost, most significant byte first
  uint32_t last_seq = 0;
  uint32_t jitter = 0;
  uint32_t lsr = 0;
  uint32_t dlsr = 0;

  uint32_t cumulative_lost() const {
    return (static_cast<uint32_t>(lost[0]) << 16) | (static_cast<uint32_t>(lost[1]) << 8) | lost[2];
  }
  // From 24 bytes in network order.
  static _rtcp_rr_t parse(const unsigned char* p);
};

class QVX_EXPORT CRTPReceptionReportDB {
 public:
  CRTPReceptionReportDB() = default;
  CRTPReceptionReportDB(const CRTPReceptionReportDB&) = delete;
  CRTPReceptionReportDB& operator=(const CRTPReceptionReportDB&) = delete;
  virtual ~CRTPReceptionReportDB() = default;

  void insert_rr(unsigned int reporter, const _rtcp_rr_t& block, const _time_t& time);
  // The first block about reportee: false when there is none. previousLost
  // and receiptTime may be null.
  bool get_reportee_first_rr(unsigned int reportee, _rtcp_rr_t* block, uint32_t* previousLost,
                             _time_t* receiptTime);
  // Removes (reporter, most recent reportee): 0 when it existed, else -1.
  int remove_reporter_rr(unsigned int reporter);
  // The block of (reporter, reportee), the previous cumulative lost and the
  // microseconds between the previous and the last receipt.
  bool get_rr(unsigned int reporter, unsigned int reportee, _rtcp_rr_t* block,
              uint32_t* previousLost, double* elapsed);
  // Every entry whose reporter or reportee is ssrc.
  void remove_rr(unsigned int ssrc);
  void timeout_rr(const _time_t&) {}
  int get_count();

 private:
  struct Entry {
    _rtcp_rr_t block;
    _time_t previous_time;
    _time_t last_time;
    uint32_t previous_lost = 0;
  };
  // (reportee, reporter): the store's order.
  using Key = std::pair<uint32_t, uint32_t>;

  std::map<Key, Entry> m_reports;
  _lock_t m_lock;
  uint32_t m_recent_reportee = 0;
};
