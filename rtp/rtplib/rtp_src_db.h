// The session's source store: one record per SSRC heard of (the local one
// included), ordered by SSRC. It builds the report blocks of outgoing
// sender and receiver reports and drops sources that went silent.
//
// Every operation holds the store's lock for its own work. Records are
// worked on only inside with_source (under that lock) or through copies, so
// the timeout pass and source removal on another thread never free a record
// in use. Calls must not re-enter the store from inside with_source.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include "platform/base/export.h"
#include "rtp/rtplib/rtp_source.h"
#include "rtp/rtplib/rtp_sync.h"

class QVX_EXPORT CRTPSrcDB {
 public:
  static constexpr int kMaxReportBlocks = 31;
  static constexpr int kBlockSize = 24;

  CRTPSrcDB() = default;
  CRTPSrcDB(const CRTPSrcDB&) = delete;
  CRTPSrcDB& operator=(const CRTPSrcDB&) = delete;
  virtual ~CRTPSrcDB();

  // The existing source, or a new one; `local` makes it the store's local
  // SSRC only when it is created. Null only when creation fails. The record
  // stays the store's: use it only while it cannot be removed (the local
  // source is never removed).
  _source_t* create_source(unsigned int ssrc, bool probation, bool local);
  bool has_source(unsigned int ssrc);
  // 0 when it existed, else -1. The local source stays.
  int delete_source(unsigned int ssrc);

  // Runs fn(source, created) under the store's lock on the source of ssrc,
  // created first when missing and `create` is set. False when there is
  // none (fn not run).
  template <class F>
  bool with_source(unsigned int ssrc, bool create, F&& fn) {
    _auto_lock_t guard(m_lock);
    bool created = false;
    _source_t* s = Find(ssrc);
    if (s == nullptr && create) {
      s = Create(ssrc, false);
      created = s != nullptr;
    }
    if (s == nullptr) return false;
    fn(*s, created);
    return true;
  }

  int set_sdes(unsigned int ssrc, int type, const char* text, int length);
  // A copy of the item; empty for an unknown SSRC or an unset item.
  std::string get_sdes(unsigned int ssrc, int type);
  // Copies the sender information; false for an unknown SSRC.
  bool get_sr(unsigned int ssrc, _sender_info_t* out);

  // Every source's reportable flag; with senders given, *senders becomes 0
  // under the same lock.
  void SetSender(bool flag, std::atomic<int32_t>* senders = nullptr);

  // Writes one 24-byte block per reportable remote source in SSRC order, at
  // most maxBlocks (and 31); each clears the flag and counts *senders down,
  // stopping at 0. Answers the blocks written.
  int ProcessRRBlocks(unsigned char* blocks, std::atomic<int32_t>* senders, int maxBlocks = kMaxReportBlocks);
  // Sender and receiver reports with their blocks; the size in bytes, 0 for
  // a null buffer. The buffer holds 28 (8) + 24 x maxBlocks bytes.
  int ProcessSR(unsigned char* buffer, std::atomic<int32_t>* senders, unsigned int ssrc,
                unsigned int rtpTimestamp, const _time_t& now, unsigned int octets,
                unsigned int packets, int maxBlocks = kMaxReportBlocks);
  int ProcessRR(unsigned char* buffer, std::atomic<int32_t>* senders, unsigned int ssrc,
                int maxBlocks = kMaxReportBlocks);

  // The timeout pass; interval in microseconds.
  void Update(double interval, unsigned int remoteSsrc, unsigned int localSsrc, std::atomic<int32_t>* senders);
  int Check() { return 1; }

  int add_csrc(unsigned int ssrc);
  int del_csrc(unsigned int ssrc);
  unsigned int next_need_send_sdes();

  int get_source_count();
  int get_csrc_count();
  unsigned int get_local_ssrc();

 private:
  _source_t* Find(unsigned int ssrc);
  _source_t* Create(unsigned int ssrc, bool probation);
  void Remove(std::map<unsigned int, _source_t*>::iterator it);

  std::map<unsigned int, _source_t*> m_sources;
  uint32_t m_sdes_position = 0;
  int32_t m_csrc_count = 0;
  _lock_t m_lock;
  uint32_t m_local_ssrc = 0;
};
