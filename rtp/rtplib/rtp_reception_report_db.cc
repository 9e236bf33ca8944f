/*
 * Keeps the newest report block for each pair of reportee and reporter, together with the loss and
 * receipt time of the block before it. insert_rr fills the map and notes the reportee, which
 * remove_reporter_rr later relies on; the getters copy entries out.
 */
#include "rtp/rtplib/rtp_reception_report_db.h"

#include "rtp/rtplib/rtp_bytes.h"

using rtp_bytes::Get32;

_rtcp_rr_t _rtcp_rr_t::parse(const unsigned char* p) {
  _rtcp_rr_t b;
  b.ssrc = Get32(p);
  b.fraction = p[4];
  b.lost[0] = p[5];
  b.lost[1] = p[6];
  b.lost[2] = p[7];
  b.last_seq = Get32(p + 8);
  b.jitter = Get32(p + 12);
  b.lsr = Get32(p + 16);
  b.dlsr = Get32(p + 20);
  return b;
}

void CRTPReceptionReportDB::insert_rr(unsigned int reporter, const _rtcp_rr_t& block,
                                      const _time_t& time) {
  _auto_lock_t guard(m_lock);
  m_recent_reportee = block.ssrc;
  const Key key(block.ssrc, reporter);
  auto it = m_reports.find(key);
  if (it == m_reports.end()) {
    Entry e;
    e.previous_time = time;
    it = m_reports.emplace(key, e).first;
  } else {
    // These two lines must run before the block is overwritten. Cumulative losses of 5 and then 9
    // leave previous_lost at 5, so 4 are new; a first report leaves it at 0 and both times equal.
    it->second.previous_lost = it->second.block.cumulative_lost();
    it->second.previous_time = it->second.last_time;
  }
  it->second.block = block;
  it->second.last_time = time;
}

bool CRTPReceptionReportDB::get_reportee_first_rr(unsigned int reportee, _rtcp_rr_t* block,
                                                  uint32_t* previousLost, _time_t* receiptTime) {
  _auto_lock_t guard(m_lock);
  // Keys sort by reportee first, so this lands on the lowest reporter number for it, not on the
  // earliest report.
  const auto it = m_reports.lower_bound(Key(reportee, 0));
  if (it == m_reports.end() || it->first.first != reportee) return false;
  if (block != nullptr) *block = it->second.block;
  if (previousLost != nullptr) *previousLost = it->second.previous_lost;
  if (receiptTime != nullptr) *receiptTime = it->second.last_time;
  return true;
}

int CRTPReceptionReportDB::remove_reporter_rr(unsigned int reporter) {
  _auto_lock_t guard(m_lock);
  // Erases just the pair with the reportee of the latest insert_rr; this reporter's blocks about
  // other SSRCs stay.
  return m_reports.erase(Key(m_recent_reportee, reporter)) != 0 ? 0 : -1;
}

bool CRTPReceptionReportDB::get_rr(unsigned int reporter, unsigned int reportee,
                                   _rtcp_rr_t* block, uint32_t* previousLost, double* elapsed) {
  _auto_lock_t guard(m_lock);
  const auto it = m_reports.find(Key(reportee, reporter));
  if (it == m_reports.end()) return false;
  if (block != nullptr) *block = it->second.block;
  if (previousLost != nullptr) *previousLost = it->second.previous_lost;
  if (elapsed != nullptr) *elapsed = it->second.last_time - it->second.previous_time;
  return true;
}

void CRTPReceptionReportDB::remove_rr(unsigned int ssrc) {
  _auto_lock_t guard(m_lock);
  for (auto it = m_reports.begin(); it != m_reports.end();) {
    if (it->first.first == ssrc || it->first.second == ssrc) {
      // Erasing invalidates the iterator, so the loop goes on from the one returned.
      it = m_reports.erase(it);
    } else {
      ++it;
    }
  }
}

int CRTPReceptionReportDB::get_count() {
  _auto_lock_t guard(m_lock);
  return static_cast<int>(m_reports.size());
}
