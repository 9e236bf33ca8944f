/*
 * Holds the session's sources in a map by SSRC and turns their counters into RTCP report blocks.
 * The map owns its records through raw pointers, so an entry has to leave together with a destroy
 * call. One lock guards both the map and the records. A report uses up the reportable flags and
 * lowers the senders count shared with the session, while Update ages sources out. The sources
 * marked csrc form a ring, walked in SSRC order, that decides whose SDES comes next.
 */
#include "rtp/rtplib/rtp_src_db.h"

#include <algorithm>

#include "rtp/rtplib/rtp_bytes.h"

namespace {

using rtp_bytes::Put32;

// Seconds from 1900, where NTP time starts, to 1970.
constexpr unsigned int kNtpOffset = 2208988800u;
constexpr double kByeSilenceUs = 2000000;

}  // namespace

CRTPSrcDB::~CRTPSrcDB() {
  _auto_lock_t guard(m_lock);
  for (auto& entry : m_sources) CRTPSource::destroy(entry.second);
  m_sources.clear();
}

// Takes no lock, like Create and Remove: the caller must hold it.
_source_t* CRTPSrcDB::Find(unsigned int ssrc) {
  const auto it = m_sources.find(ssrc);
  return it == m_sources.end() ? nullptr : it->second;
}

// The caller must have found the SSRC absent: emplace keeps an existing entry, and the new record
// would then belong to nobody.
_source_t* CRTPSrcDB::Create(unsigned int ssrc, bool probation) {
  _source_t* s = nullptr;
  if (CRTPSource::create(ssrc, &s, probation) != 0 || s == nullptr) return nullptr;
  m_sources.emplace(ssrc, s);
  return s;
}

void CRTPSrcDB::Remove(std::map<unsigned int, _source_t*>::iterator it) {
  CRTPSource::destroy(it->second);
  m_sources.erase(it);
}

// A known SSRC gets its existing record back unchanged; probation and local matter only when a
// record is made.
_source_t* CRTPSrcDB::create_source(unsigned int ssrc, bool probation, bool local) {
  _auto_lock_t guard(m_lock);
  if (_source_t* s = Find(ssrc)) return s;
  _source_t* s = Create(ssrc, probation);
  if (s != nullptr && local) m_local_ssrc = ssrc;
  return s;
}

bool CRTPSrcDB::has_source(unsigned int ssrc) {
  _auto_lock_t guard(m_lock);
  return Find(ssrc) != nullptr;
}

int CRTPSrcDB::delete_source(unsigned int ssrc) {
  _auto_lock_t guard(m_lock);
  const auto it = m_sources.find(ssrc);
  // The session keeps a pointer to its own source for its whole life.
  if (it == m_sources.end() || ssrc == m_local_ssrc) return -1;
  Remove(it);
  return 0;
}

int CRTPSrcDB::set_sdes(unsigned int ssrc, int type, const char* text, int length) {
  _auto_lock_t guard(m_lock);
  _source_t* s = Find(ssrc);
  return s == nullptr ? 0 : CRTPSource::set_sdes(s, type, text, length);
}

std::string CRTPSrcDB::get_sdes(unsigned int ssrc, int type) {
  _auto_lock_t guard(m_lock);
  const char* text = CRTPSource::get_sdes(Find(ssrc), type);
  // Copied while the lock is held, since the stored text can be replaced or freed afterwards.
  return text == nullptr ? std::string() : std::string(text);
}

bool CRTPSrcDB::get_sr(unsigned int ssrc, _sender_info_t* out) {
  _auto_lock_t guard(m_lock);
  const _sender_info_t* sr = CRTPSource::get_sr(Find(ssrc));
  if (sr == nullptr || out == nullptr) return false;
  *out = *sr;
  return true;
}

void CRTPSrcDB::SetSender(bool flag, std::atomic<int32_t>* senders) {
  _auto_lock_t guard(m_lock);
  for (auto& entry : m_sources) entry.second->reportable = flag ? 1 : 0;
  if (senders != nullptr) *senders = 0;
}

// Writes one block per reportable remote source, in SSRC order, and returns the number written.
// Sources that no longer fit keep their flag and stay due for a later report. The buffer needs
// room for maxBlocks blocks, or for kMaxReportBlocks if that is smaller.
int CRTPSrcDB::ProcessRRBlocks(unsigned char* blocks, std::atomic<int32_t>* senders, int maxBlocks) {
  if (blocks == nullptr || senders == nullptr) return 0;
  maxBlocks = std::min(maxBlocks, kMaxReportBlocks);
  const _time_t now = _time_t::now();
  _auto_lock_t guard(m_lock);
  int n = 0;
  for (auto& entry : m_sources) {
    if (n >= maxBlocks || *senders <= 0) break;
    _source_t* s = entry.second;
    if (s->reportable == 0 || s->ssrc == m_local_ssrc) continue;
    // With base_seq 100, max_seq 199 and no wrap, extended is 199 and expected 100; 90 received
    // make 10 lost. With priors of 50 expected and 45 received, the interval has 50 expected, 45
    // received and 5 lost, so the fraction is 5 * 256 / 50 = 25.
    const uint32_t extended = s->max_seq + s->cycles;
    const int32_t expected = static_cast<int32_t>(extended - s->base_seq + 1);
    int32_t lost = expected - static_cast<int32_t>(s->received);
    const int32_t expectedInterval = expected - static_cast<int32_t>(s->expected_prior);
    const int32_t receivedInterval =
        static_cast<int32_t>(s->received) - static_cast<int32_t>(s->received_prior);
    int32_t lostInterval = expectedInterval - receivedInterval;
    // Stored only after both intervals are taken, as the next report measures from here.
    s->expected_prior = static_cast<uint32_t>(expected);
    s->received_prior = s->received;
    if (lost > 65534) lost = 0;
    if (lostInterval > 65534) lostInterval = 0;
    const uint8_t fraction =
        (expectedInterval == 0 || lostInterval <= 0)
            ? 0
            : static_cast<uint8_t>((static_cast<int64_t>(lostInterval) * 256) / expectedInterval);
    unsigned char* b = blocks + static_cast<size_t>(n) * kBlockSize;
    Put32(b, s->ssrc);
    b[4] = fraction;
    // Duplicates count as received, so lost can be negative; it then goes out as 24-bit two's
    // complement, -1 as FF FF FF.
    b[5] = static_cast<unsigned char>(static_cast<uint32_t>(lost) >> 16);
    b[6] = static_cast<unsigned char>(static_cast<uint32_t>(lost) >> 8);
    b[7] = static_cast<unsigned char>(static_cast<uint32_t>(lost));
    Put32(b + 8, extended);
    Put32(b + 12, s->jitter / 16);
    // The middle 32 bits of the sender report's NTP time: seconds 0x83AA7E80 and fraction
    // 0x40000000 give 0x7E804000.
    Put32(b + 16, (s->sr.ntp_sec << 16) | (s->sr.ntp_frac >> 16));
    // Microseconds become units of 1/65536 second, so 1.5 s gives 98304. The product needs 64
    // bits, and the floor of 0 keeps a clock set back from producing a negative value, which has
    // no defined unsigned conversion.
    const double since = std::max(0.0, now - s->sr_time);
    Put32(b + 20, static_cast<uint32_t>(static_cast<uint64_t>(since) * 65536 / 1000000));
    s->reportable = 0;
    --*senders;
    ++n;
  }
  return n;
}

int CRTPSrcDB::ProcessSR(unsigned char* buffer, std::atomic<int32_t>* senders, unsigned int ssrc,
                         unsigned int rtpTimestamp, const _time_t& now, unsigned int octets,
                         unsigned int packets, int maxBlocks) {
  if (buffer == nullptr) return 0;
  // The blocks come first because the header needs their number. The length field counts 32-bit
  // words less one: two blocks give 18, that is 19 * 4 = 76 bytes, or 28 + 2 * 24.
  const int blocks = ProcessRRBlocks(buffer + 28, senders, maxBlocks);
  rtp_bytes::PutRtcpHeader(buffer, blocks, 200, 6 + 6 * static_cast<unsigned int>(blocks), ssrc);
  Put32(buffer + 8, now.getsecond() + kNtpOffset);
  Put32(buffer + 12, now.getfraction());
  Put32(buffer + 16, rtpTimestamp);
  Put32(buffer + 20, packets);
  Put32(buffer + 24, octets);
  return 28 + kBlockSize * blocks;
}

int CRTPSrcDB::ProcessRR(unsigned char* buffer, std::atomic<int32_t>* senders, unsigned int ssrc,
                         int maxBlocks) {
  if (buffer == nullptr) return 0;
  // With no source to report, the packet is still a valid 8 bytes, with a length field of 1.
  const int blocks = ProcessRRBlocks(buffer + 8, senders, maxBlocks);
  rtp_bytes::PutRtcpHeader(buffer, blocks, 201, 1 + 6 * static_cast<unsigned int>(blocks), ssrc);
  return 8 + kBlockSize * blocks;
}

// The interval is in microseconds, like the time differences it is compared with. The local source
// is never removed, and remoteSsrc is exempt from the interval limits but not from removal after a
// BYE.
void CRTPSrcDB::Update(double interval, unsigned int remoteSsrc, unsigned int localSsrc,
                       std::atomic<int32_t>* senders) {
  const _time_t now = _time_t::now();
  _auto_lock_t guard(m_lock);
  for (auto it = m_sources.begin(); it != m_sources.end();) {
    _source_t* s = it->second;
    if (s->ssrc == localSsrc || s->ssrc == m_local_ssrc) {
      ++it;
      continue;
    }
    const double silence = now - s->last_heard;
    if (s->bye != 0 && silence > kByeSilenceUs) {
      it = m_sources.erase(it);
      CRTPSource::destroy(s);
      continue;
    }
    if (s->ssrc != remoteSsrc) {
      // This has to precede the removal below: a source past five intervals is also past two, so
      // its place in the senders count is given back before the record goes.
      if (silence > 2 * interval && s->reportable != 0) {
        s->reportable = 0;
        if (senders != nullptr) --*senders;
      }
      if (silence > 5 * interval) {
        it = m_sources.erase(it);
        CRTPSource::destroy(s);
        continue;
      }
    }
    ++it;
  }
}

int CRTPSrcDB::add_csrc(unsigned int ssrc) {
  _auto_lock_t guard(m_lock);
  _source_t* s = Find(ssrc);
  if (s == nullptr) s = Create(ssrc, false);
  if (s == nullptr) return 0;
  s->csrc = 1;
  ++m_csrc_count;
  return 1;
}

int CRTPSrcDB::del_csrc(unsigned int ssrc) {
  _auto_lock_t guard(m_lock);
  _source_t* s = Find(ssrc);
  if (s == nullptr) return 0;
  // Only a counted source counts down: the count divides the RTCP interval.
  if (s->csrc == 0) return 1;
  s->csrc = 0;
  // The position must stay below the new count. From three sources at position 2 it becomes 3 % 2
  // = 1; the last source is handled apart because the modulus would be 0.
  if (m_csrc_count == 1) {
    m_sdes_position = 0;
  } else if (m_csrc_count > 1) {
    m_sdes_position = (m_sdes_position + 1) % static_cast<uint32_t>(m_csrc_count - 1);
  }
  --m_csrc_count;
  return 1;
}

// Returns the csrc source at the current position and moves on by one, wrapping at the end: with
// 10, 20 and 30 at position 1 it gives 20, then 30, then 10. The result is 0 when there is none.
unsigned int CRTPSrcDB::next_need_send_sdes() {
  _auto_lock_t guard(m_lock);
  uint32_t place = 0;
  unsigned int found = 0;
  for (auto& entry : m_sources) {
    if (entry.second->csrc == 0) continue;
    if (place == m_sdes_position) {
      found = entry.first;
      break;
    }
    ++place;
  }
  m_sdes_position = m_csrc_count > 0 ? (m_sdes_position + 1) % static_cast<uint32_t>(m_csrc_count) : 0;
  return found;
}

int CRTPSrcDB::get_source_count() {
  _auto_lock_t guard(m_lock);
  return static_cast<int>(m_sources.size());
}

int CRTPSrcDB::get_csrc_count() {
  _auto_lock_t guard(m_lock);
  return m_csrc_count;
}

unsigned int CRTPSrcDB::get_local_ssrc() {
  _auto_lock_t guard(m_lock);
  return m_local_ssrc;
}
