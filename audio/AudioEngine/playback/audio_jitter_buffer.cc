/*
 * Turns incoming audio packets into a steady sequence of pulls, each answered with a packet or
 * with a frame type telling the caller what to play instead. Primary packets set the stream,
 * payload type, key base and delay; redundant packets only fill holes around them. Input stores
 * samples in a map ordered by extended sequence number, and output takes from its front once
 * playout has started, by fill level or by play time. The map and playout state have no lock, so
 * calls that touch them must not overlap; only the report figures shared with the timer are
 * guarded.
 */
#include "audio/AudioEngine/playback/audio_jitter_buffer.h"

#include <climits>
#include <cstring>
#include <iterator>
#include <new>

#include "audio/AudioEngine/common/rtp_frame.h"
#include "audio/AudioEngine/common/tnd_ae_globals.h"
#include "audio/AudioEngine/common/tnd_ae_trace.h"
#include "outside/util/wall_clock_policy.h"

namespace {

// Signed distance that survives the 32-bit wrap: 5 against 0xFFFFFFFB gives 10, not a huge
// negative number. It is meaningful while the two values lie less than half the range apart.
int32_t Diff32(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }
// The subtraction is done in int, so it is cut back to 16 bits before the sign is taken: 2 against
// 65534 gives 4.
int16_t Diff16(uint16_t a, uint16_t b) { return static_cast<int16_t>(static_cast<uint16_t>(a - b)); }

// The RTP fields the buffer reads, from a packet whose header is known to fit.
struct RtpFields {
  uint16_t seq = 0;
  uint32_t ts = 0;
  uint8_t pt = 0;
  uint32_t ssrc = 0;
  bool marker = false;
  unsigned long payloadLen = 0;
};

// False when the packet is shorter than its own header (CSRCs, extension)
// or not of RTP version 2.
bool ReadRtp(const unsigned char* data, unsigned long length, RtpFields& f) {
  if (data == nullptr) return false;
  // The header parser takes an int, so the length is capped for that call only; payloadLen below
  // still uses the full length.
  const int clipped = length > static_cast<unsigned long>(INT_MAX) ? INT_MAX : static_cast<int>(length);
  const int h = RTP_Frame::get_header_size(data, clipped);
  // The size check comes first, so data[0] is not read from a packet too short to hold a header.
  if (h < RTP_Frame::kFixedHeaderSize || (data[0] >> 6) != 2) return false;
  f.seq = RTP_Frame::get_sequence_number(data);
  f.ts = RTP_Frame::get_timestamp(data);
  f.pt = static_cast<uint8_t>(RTP_Frame::get_payload_type(data));
  f.ssrc = RTP_Frame::get_ssrc(data);
  f.marker = (data[1] & 0x80) != 0;
  f.payloadLen = length - static_cast<unsigned long>(h);
  return true;
}

// samplesPer10ms is in RTP timestamp units (80 means 8000 per second) and frameInterval is in
// milliseconds.
struct PayloadRow {
  uint8_t pt;
  uint32_t samplesPer10ms;
  uint32_t frameInterval;
};

// Frame interval for a known payload type; false for any other type.
bool LookUpPayload(uint8_t pt, unsigned long payloadLen, PayloadRow& row) {
  static constexpr PayloadRow kRows[] = {
      {0, 80, 20}, {8, 80, 20}, {101, 480, 20}, {102, 80, 20}, {103, 160, 30}, {104, 320, 30},
  };
  for (const PayloadRow& r : kRows) {
    if (r.pt != pt) continue;
    row = r;
    // The row is already a copy, so the table stays untouched. A 49-byte payload keeps 20 ms, a
    // 50-byte one gets 30 ms.
    if (pt == 102 && payloadLen > 49) row.frameInterval = 30;  // 30 ms frames are the longer ones
    return true;
  }
  return false;
}

}  // namespace

// The smart pointer carries the policy's own destroy function, so the policy is not released with
// plain delete. If creation fails the pointer stays null, and the other methods fall back to the
// minimum delay or an external policy.
CAudioJitterBuffer::CAudioJitterBuffer() : m_pPolicy(nullptr, &DestoryITndJitterPolicy) {
  ITndJitterPolicy* policy = nullptr;
  if (CreateITndJitterPolicy(&policy) == 0 && policy != nullptr)
    m_pPolicy.reset(policy);
  else
    TNDAE_ERROR_TRACE("[AJB buffer]:CAudioJitterBuffer::CAudioJitterBuffer, can't create jitter buffer policy!");
  m_reportTimer.Schedule(this, CCmTimeValue(1.0), 0);
}

// The external policy is borrowed: its pointer is dropped here, not destroyed. The timer is
// cancelled before the members that OnTimer uses go away.
CAudioJitterBuffer::~CAudioJitterBuffer() {
  m_reportTimer.Cancel();
  m_pExternalPolicy = nullptr;
}

// Cutting to 32 bits makes the value wrap after about 49.7 days, so two times must be compared
// with Diff32, not with < or >. A negative clock reading becomes 0.
uint32_t CAudioJitterBuffer::GetCurrentMs() {
  const long long us = wall_clock_policy::now();
  if (us < 0) return 0;
  return static_cast<uint32_t>(static_cast<unsigned long long>(us / 1000));
}

// The external policy needs both a pointer and the enable flag to win. The result can be null when
// neither policy is available, so callers must check it.
ITndJitterPolicy* CAudioJitterBuffer::ActivePolicy() const {
  if (m_pExternalPolicy != nullptr && m_bUseExternalPolicy) return m_pExternalPolicy;
  return m_pPolicy.get();
}

int CAudioJitterBuffer::InitialJitterBuffer(tagTndAEPlayloadInfoPara* table, unsigned long count) {
  if (table == nullptr || count == 0) {
    TNDAE_ERROR_TRACE("[AJB buffer]:CAudioJitterBuffer::InitialJitterBuffer, pPayloadInfoPara:"
                      << static_cast<const void*>(table) << ", ulPayloadInfoParaNum:" << count);
    return TNDAE_AJB_ERR_NO_TABLE;
  }
  m_payloadTable.assign(table, table + count);
  m_ulLastResetTC = GetCurrentMs();
  return 0;
}

// The caller keeps ownership, so the policy has to outlive its use here or be replaced first. Even
// with enable false, a non-null pointer still receives Reset on a new stream and SetDelay when
// losses raise the minimum delay.
int CAudioJitterBuffer::SetExternalJitterPolicy(ITndJitterPolicy* policy, bool enable) {
  m_pExternalPolicy = policy;
  m_bUseExternalPolicy = enable;
  return 0;
}

int CAudioJitterBuffer::InputPacket(unsigned char* data, unsigned long length, bool hasRtpHeader, bool primary) {
  const int result =
      primary ? InputPrimaryPacket(data, length, hasRtpHeader) : InputRedPacket(data, length, hasRtpHeader);
  // Playout can start by fill level as well as by time. With an average delay of 60 ms and 20 ms
  // frames, 2 * 60 / 20 = 6 held packets start it before the front packet is due.
  if (!m_bHasPlayed && m_pPolicy) {
    const unsigned long avg = static_cast<unsigned long>(m_pPolicy->GetAverageDelay());
    if (m_ulFrameInterVal != 0 && m_sampleMap.size() >= (2 * avg) / m_ulFrameInterVal) m_bHasPlayed = true;
  }
  return result;
}

// Turns a 16-bit number into a signed step from the last primary key, with the timestamp deciding
// the direction. From 65535 to 1 with a newer timestamp the step is 1 - 65535 + 65536 = 2; from 1
// to 65535 with an older one it is -2.
int32_t CAudioJitterBuffer::SequenceStep(uint16_t seq, uint32_t timestamp) const {
  const uint16_t low = static_cast<uint16_t>(m_ulInsertMapSeq);
  // Newer or older by the signed distance, so the timestamp's own wrap
  // counts as moving forward.
  if (Diff32(timestamp, m_ulPreRecvFrameTimestamp) >= 0)
    return seq >= low ? seq - low : seq - low + 65536;  // forward, across the wrap when below
  return seq < low ? seq - low : -static_cast<int32_t>(static_cast<uint16_t>(low - seq));
}

int CAudioJitterBuffer::InputPrimaryPacket(unsigned char* data, unsigned long length, bool hasRtpHeader) {
  const uint32_t now = GetCurrentMs();
  unsigned long est = now + static_cast<uint32_t>(m_nMinDelay);
  RtpFields f;

  if (!hasRtpHeader) {
    // Without a header the key simply counts up, and f keeps its defaults, so such a sample is
    // stored with sequence number and timestamp 0.
    m_ulInsertMapSeq += 1;
  } else {
    if (!ReadRtp(data, length, f)) {
      TNDAE_ERROR_TRACE("[AJB buffer]:CAudioJitterBuffer::InputPrimaryPacket, not RTP 2 or cut short, len:"
                        << length);
      return TNDAE_AJB_ERR_UNKNOWN_PAYLOAD;
    }

    // The jump that counts as a restart grows with the delay: 400 ms average at 20 ms frames gives
    // 20 * 6 = 120 packets, while shorter delays keep the floor of 100.
    unsigned long threshold = 100;
    if (m_ulFrameInterVal != 0 && (m_ulAverageDelay / m_ulFrameInterVal) * 6 > threshold)
      threshold = (m_ulAverageDelay / m_ulFrameInterVal) * 6;
    // Held as int so that negating the extreme distance -32768 cannot overflow.
    const int jump = Diff16(f.seq, m_usPreRecvFrameSeq);
    if (static_cast<unsigned long>(jump < 0 ? -jump : jump) >= threshold && !m_sampleMap.empty()) {
      TNDAE_WARNING_TRACE("[AJB buffer]:CAudioJitterBuffer::InputPrimaryPacket, reset jitter buffer!  ssrc:"
                          << f.ssrc << ", payload:" << static_cast<int>(f.pt) << ", now:" << now
                          << ", preRecvTC:" << m_ulPreRecvFrameTC << ", seq:" << f.seq
                          << ", preRecvSeq:" << m_usPreRecvFrameSeq);
      // Sequence tracking stays on here, unlike in the two resets below, so new keys still
      // continue from the previous one.
      Empty();
      m_ulLastResetTC = now;
      // The emptied gap is not concealed: the next packet handed out
      // restarts the sequence.
      m_bFirstPlayed = false;
    }

    // Taken for the first packet, after ForgetStream, and when the SSRC changes. The policies are
    // reset before this packet reaches them, so old timing does not mix with the new stream's.
    if (!m_bStreamKnown || f.ssrc != m_ulLastSSRCid) {
      m_bSeqTracking = false;
      if (m_pExternalPolicy != nullptr) m_pExternalPolicy->Reset();
      if (m_pPolicy) m_pPolicy->Reset();
      TNDAE_WARNING_TRACE("[AJB buffer]:CAudioJitterBuffer::InputPrimaryPacket, rtpSSRC:"
                          << f.ssrc << ", m_ulLastSSRCid: " << m_ulLastSSRCid << ", so reset!");
      m_nAdjustPlayTime = 0;
      Empty();
      m_bHasPlayed = false;
      m_bFirstPlayed = false;  // a new stream is not measured against the old one's numbers
      m_usLastPlaySeq = 0;
      m_ulLastResetTC = now;
      m_ulLastSSRCid = f.ssrc;
      m_bStreamKnown = true;
    }

    // m_nPayloadType outlives a change of stream, so a new source with the same type skips this
    // block. An unknown type returns before the policy, the keys or the map see the packet.
    if (static_cast<int>(f.pt) != m_nPayloadType) {
      PayloadRow row;
      if (!LookUpPayload(f.pt, f.payloadLen, row)) {
        TNDAE_ERROR_TRACE("[AJB buffer]:CAudioJitterBuffer::InputPrimaryPacke, input, *ssrc:"
                          << f.ssrc << " unkonw rtp packet:" << static_cast<int>(f.pt));
        return TNDAE_AJB_ERR_UNKNOWN_PAYLOAD;
      }
      m_ulSamplesPer10ms = row.samplesPer10ms;
      m_ulFrameInterVal = row.frameInterval;
      m_nPayloadType = f.pt;
      m_nAdjustPlayTime = 0;
      m_bSeqTracking = false;
      m_ulLastResetTC = now;
      // Held packets were timed with the old type's frame interval and sample rate, so they go,
      // and playout has to buffer again.
      Empty();
      m_bHasPlayed = false;
      m_bFirstPlayed = false;
      m_usLastPlaySeq = 0;
      TNDAE_WARNING_TRACE("[AJB buffer]:CAudioJitterBuffer::InputPrimaryPacket, payload:" << static_cast<int>(f.pt)
                                                                                       << " changed");
      // The range check also keeps the division away from zero. A 5000 ms maximum at 20 ms frames
      // allows 250 packets.
      if (m_ulFrameInterVal >= 1 && m_ulFrameInterVal <= 100)
        m_nMaxPacketCount = m_nMaxDelay / static_cast<int>(m_ulFrameInterVal);
    }

    // The policy is fed before the duplicate and lateness checks below, so it also measures
    // packets that are then not stored.
    if (ITndJitterPolicy* policy = ActivePolicy())
      policy->JitterPolicy(f.ssrc, m_ulSamplesPer10ms, now, f.seq, f.ts, f.marker ? 1 : 0, est);
    else
      est = now + static_cast<uint32_t>(m_nMinDelay);

    int32_t step = 0;
    // The first packet's own 16-bit number becomes the base of the extended keys, and its step
    // stays 0, which keeps the loss handling below from running.
    if (!m_bSeqTracking) {
      m_ulInsertMapSeq = f.seq;
      m_bSeqTracking = true;
      m_ulLastSSRCid = f.ssrc;
    } else {
      step = SequenceStep(f.seq, f.ts);
      // A negative step becomes a large unsigned value whose addition wraps, which moves the key
      // back. After 10 and 12, a late 11 gives -1, and 13 is then measured from 11 as +2.
      m_ulInsertMapSeq += static_cast<uint32_t>(step);
    }

    // Only a stream that has been offered redundant packets gets a longer minimum delay, so that
    // copies have time to arrive. The minimum only rises here; SetDelay is what can lower it.
    if (m_bRedOffered && ((step >= 2 && step <= 10) || step < 0)) {
      // For late packets the multiple is one more than the distance, capped at 4. At 20 ms frames
      // a step of -1 asks for 40 * 2 = 80 ms, and -3 or further back for 160 ms.
      const int multiple = step > 0 ? step : (1 - step < 4 ? 1 - step : 4);
      const int twice = 2 * static_cast<int>(m_ulFrameInterVal);
      if (step < 0) {
        if (m_nMinDelay < twice * multiple) m_nMinDelay = twice * multiple;
      } else if (m_nMinDelay < twice && multiple >= 7) {
        m_nMinDelay = twice;
      }
      TNDAE_WARNING_TRACE("[AJB buffer]:CAudioJitterBuffer::InputPrimaryPacket, it has packet lost, twoFrameSeDiff:"
                          << step << ", m_nMinDelay:" << m_nMinDelay << ", bufferMultiple:" << multiple);
      if (m_pPolicy) m_pPolicy->SetDelay(m_nMinDelay, m_nMaxDelay);
      if (m_pExternalPolicy != nullptr) m_pExternalPolicy->SetDelay(m_nMinDelay, m_nMaxDelay);
    }

    // A copy under the same timestamp (a redundant frame that came first)
    // gives way to the primary. Packets without a header carry no
    // timestamp to match, so they never replace one another.
    unsigned long found = 0;
    FindSameTimestamp(f.ts, found, true);
  }

  const uint32_t estPlay = static_cast<uint32_t>(est);
  // The 16-bit distance is 65527 or more when the packet is one to nine numbers behind the last
  // played one: 95 after 100 gives 65531, so its turn has passed.
  const bool behind = m_bHasPlayed && static_cast<uint16_t>(f.seq - m_usLastPlaySeq) >= 65527;
  if (m_sampleMap.count(m_ulInsertMapSeq) != 0 || behind) {
    TNDAE_WARNING_TRACE("[AJB buffer]:CAudioJitterBuffer::InputPrimaryPacket, not input this packet, rtpSequence:"
                        << f.seq << ", m_usLastPlaySeq:" << m_usLastPlaySeq << ", m_bHasPlayed:"
                        << static_cast<int>(m_bHasPlayed) << ", bufferszie:" << Size()
                        << ", m_ulAverageDelay:" << m_ulAverageDelay);
  } else {
    uint32_t play = estPlay;
    if (!m_sampleMap.empty()) {
      if (m_ulFrameInterVal == 0) m_ulFrameInterVal = 20;
      // At the maximum delay the oldest fifth plus one is dropped in one go: 250 packets of 20 ms
      // reach 5000 ms, and 250 / 5 + 1 = 51 are removed. This keeps the buffer from sitting at its
      // limit and dropping on every input.
      if (static_cast<unsigned long>(m_sampleMap.size()) * m_ulFrameInterVal >=
          static_cast<unsigned long>(m_nMaxDelay)) {
        for (int i = 0; i < m_nMaxPacketCount / 5 + 1; ++i) RemoveFirstPacket();
      }
    } else if (Diff32(play, now) < m_nMinDelay) {
      play = now + static_cast<uint32_t>(m_nMinDelay);
    }
    m_sampleMap.emplace(m_ulInsertMapSeq,
                        std::make_unique<CTndAERTPSample>(data, length, f.seq, f.ts, f.pt, hasRtpHeader, now, play,
                                                          m_ulInsertMapSeq, true));
    if (g_AETraceLevel >= 30)
      TNDAE_INFO_TRACE("[AJB buffer]:CAudioJitterBuffer::InputPrimaryPacket, seq:"
                       << f.seq << ", key:" << m_ulInsertMapSeq << ", now:" << now << ", play:" << play);
  }

  // From here on the code also runs for packets that were not stored, so the next sequence step is
  // measured from the last primary received. The average comes from the built-in policy even while
  // an external one sets the play times.
  if (m_pPolicy) m_ulAverageDelay = static_cast<unsigned long>(m_pPolicy->GetAverageDelay());
  m_ulPreRecvFrameTC = now;
  m_ulPreRecvFrameTimestamp = f.ts;
  m_usPreRecvFrameSeq = f.seq;
  m_ulMapLastEstPlayTime = estPlay;
  CountReport();
  return 0;
}

int CAudioJitterBuffer::InputRedPacket(unsigned char* data, unsigned long length, bool hasRtpHeader) {
  // Set even when the packet is then refused: being offered redundancy is enough to enable the
  // delay increase in InputPrimaryPacket.
  m_bRedOffered = true;
  RtpFields f;
  // A redundant packet cannot start or change a stream; it must match one that a primary has set
  // up and that still has packets waiting. ReadRtp has to stay ahead of the comparisons that use
  // f.
  if (m_sampleMap.empty() || !hasRtpHeader || !ReadRtp(data, length, f) || !m_bStreamKnown ||
      f.ssrc != m_ulLastSSRCid || static_cast<int>(f.pt) != m_nPayloadType || !m_bSeqTracking) {
    if (g_AETraceLevel >= 30)
      TNDAE_INFO_TRACE("[AJB buffer]:CAudioJitterBuffer::InputRedPacket, refused, len:" << length);
    return TNDAE_AJB_ERR_RED_REFUSED;
  }
  const uint32_t now = GetCurrentMs();
  // The play time uses an average delay, because redundant arrivals are not fed to the policies
  // and would distort their timing. An external policy is asked only when there is no built-in
  // one.
  int delay = m_nMinDelay;
  if (m_pPolicy)
    delay = m_pPolicy->GetAverageDelay();
  else if (m_pExternalPolicy != nullptr)
    delay = m_pExternalPolicy->GetAverageDelay();
  const uint32_t est = now + static_cast<uint32_t>(delay);

  unsigned long found = 0;
  // A frame already held wins over its redundant copy, and the caller still sees success.
  if (FindSameTimestamp(f.ts, found, false)) return 0;

  // The key is worked out from the last primary without moving m_ulInsertMapSeq: with that at
  // 70000 (low bits 4464), sequence 4462 gives -2 and key 69998.
  const uint32_t key = m_ulInsertMapSeq + static_cast<uint32_t>(SequenceStep(f.seq, f.ts));
  // Numbers at or before the last one played are left out, since their slot has already been
  // filled or concealed.
  if (m_sampleMap.count(key) == 0 && Diff16(f.seq, m_usLastPlaySeq) > 0) {
    if (m_ulFrameInterVal == 0) m_ulFrameInterVal = 20;
    m_sampleMap.emplace(key, std::make_unique<CTndAERTPSample>(data, length, f.seq, f.ts, f.pt, true, now, est,
                                                               key, false));
    if (g_AETraceLevel >= 30)
      TNDAE_INFO_TRACE("[AJB buffer]:CAudioJitterBuffer::InputRedPacket, seq:" << f.seq << ", key:" << key);
  }
  CountReport();
  return 0;
}

// Scans in key order and stops at the first match, so it removes at most one sample. Returning
// right after the erase matters, because the iterator is no longer valid.
bool CAudioJitterBuffer::FindSameTimestamp(uint32_t timestamp, unsigned long& sampleSeq, bool remove) {
  sampleSeq = 0;
  for (auto it = m_sampleMap.begin(); it != m_sampleMap.end(); ++it) {
    if (it->second->RTPTimestamp() != timestamp) continue;
    sampleSeq = it->second->GetSampleSequence();
    if (remove) m_sampleMap.erase(it);
    return true;
  }
  return false;
}

// Each pull gives at most one packet, and the caller then owns it. The pointer is non-null only
// with the NORMAL type; otherwise the type alone says what to play.
CTndAERTPSample* CAudioJitterBuffer::GetOutputPacket(TNDAE_AJB_GET_FRAME_TYPE& type) {
  type = TNDAE_AJB_FRAME_ZERO;
  if (!m_bStreamKnown) return nullptr;
  // The clock is read only when a packet waits (or for the trace): an idle
  // voice's pull reads none.
  const bool tracing = g_AETraceLevel > 0;
  const uint32_t now = !m_sampleMap.empty() || tracing ? GetCurrentMs() : 0;
  CTndAERTPSample* handed = nullptr;

  if (!m_sampleMap.empty()) {
    auto front = m_sampleMap.begin();
    CTndAERTPSample& s = *front->second;
    // Zero or more means the front is due. A positive adjustment makes packets due earlier: with
    // 50, a packet is due 50 ms before its estimated time.
    const int32_t late = Diff32(now + static_cast<uint32_t>(m_nAdjustPlayTime), s.GetEstimatedPlaybackTime());
    // A marker bit on the front packet begins a talk spurt, so playout stops until that packet's
    // own play time, even if the fill level had started it. Clearing m_bFirstPlayed also keeps the
    // number gap before the spurt from being reported as loss.
    if (s.GetDataPtr() != nullptr && s.GetDataLen() >= 2 && (s.GetDataPtr()[1] & 0x80) != 0) {
      m_bHasPlayed = false;
      m_bFirstPlayed = false;
      if (g_AETraceLevel > 0)
        TNDAE_INFO_TRACE("[AJB buffer]:CAudioJitterBuffer::GetOutputPacket, seq:"
                         << s.GetRTPSequence() << ", receive a speech start,  set m_bHasPlayed to " << 0);
    }
    if (late >= 0) m_bHasPlayed = true;
    if (m_bHasPlayed) {
      // A gap is played out one number per pull. With 10 played last and 13 in front, two pulls
      // report 11 and 12 as lost, and the third hands out 13. From the third pull in a row without
      // a packet the type becomes CONCEAL.
      if (Diff16(s.GetRTPSequence(), m_usLastPlaySeq) > 1 && m_bFirstPlayed) {
        type = TNDAE_AJB_FRAME_LOST;
        ++m_usLastPlaySeq;
        if (++m_ulConcealCount >= 3) type = TNDAE_AJB_FRAME_CONCEAL;
      } else {
        type = TNDAE_AJB_FRAME_NORMAL;
        m_bFirstPlayed = true;
        m_usLastPlaySeq = s.GetRTPSequence();
        // Ownership is released before the erase; otherwise erasing the entry would destroy the
        // packet being handed out.
        handed = front->second.release();
        m_sampleMap.erase(front);
        m_ulConcealCount = 0;
      }
    } else {
      ++m_ulConcealCount;
    }
  }
  if (type == TNDAE_AJB_FRAME_ZERO) {
    type = TNDAE_AJB_FRAME_CONCEAL;
    ++m_ulConcealCount;
  }
  // Before a first packet has been played there is nothing to conceal from, so silence replaces
  // whatever type was chosen above.
  if (!m_bFirstPlayed) type = TNDAE_AJB_FRAME_ZERO;
  // Once the buffer has run dry for three pulls, playout has to buffer again before it resumes. As
  // this follows the check above, the third pull still reports CONCEAL and the next one ZERO.
  if (m_sampleMap.empty() && m_ulConcealCount >= 3) {
    m_bHasPlayed = false;
    m_bFirstPlayed = false;
  }
  if (tracing)
    TNDAE_INFO_TRACE("[AJB buffer]:CAudioJitterBuffer::GetOutputPacket, rType(0:N, 1: P, 2: Z,3 :C):"
                     << static_cast<int>(type) << ", lastPlaySeq:" << m_usLastPlaySeq << ", bs:" << Size()
                     << ", now:" << now);
  return handed;
}

// Record i receives the payload of sequence firstSeq + i, wrapping at 16 bits. Each pData must be
// null or come from new[] on entry, because it is freed first; the new copies belong to the
// caller, to be freed with delete[].
int CAudioJitterBuffer::GetPacketDataCopy(unsigned short firstSeq, tagTndAEFecRecoveStruct* records,
                                          unsigned long count) {
  if (records == nullptr || count == 0) {
    TNDAE_ERROR_TRACE("[AJB buffer]:CAudioJitterBuffer::GetPacketDataCopy, pFecRecove:"
                      << static_cast<const void*>(records) << ", num:" << count);
    return TNDAE_AJB_ERR_NO_RECORDS;
  }
  for (unsigned long i = 0; i < count; ++i) {
    tagTndAEFecRecoveStruct& r = records[i];
    delete[] r.pData;
    // Clearing the record means a number that is not held comes back with null data and zero
    // length.
    std::memset(&r, 0, sizeof r);
    if (m_sampleMap.empty()) continue;
    const uint16_t seq = static_cast<uint16_t>(firstSeq + i);
    for (const auto& [key, sample] : m_sampleMap) {
      if (!sample->GetRTPHeadFlag() || sample->GetDataPtr() == nullptr || sample->GetRTPSequence() != seq) continue;
      const uint32_t len = sample->GetDataLen();
      const int clipped = len > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(len);
      const int h = RTP_Frame::get_header_size(sample->GetDataPtr(), clipped);
      // A packet that is all header has no payload to copy, so it takes the error branch and
      // leaves the record empty.
      if (h >= RTP_Frame::kFixedHeaderSize && static_cast<uint32_t>(h) < len) {
        r.ulDataLen = len - static_cast<uint32_t>(h);
        auto* copy = new unsigned char[r.ulDataLen];
        std::memcpy(copy, sample->GetDataPtr() + h, r.ulDataLen);
        r.pData = copy;
        r.bHasRtpHeader = 0;
        r.seq = seq;
      } else {
        TNDAE_ERROR_TRACE("[AJB buffer]:CAudioJitterBuffer::GetPacketDataCopy, nRTPHeaderSize:"
                          << h << ", len:" << len);
      }
      break;
    }
  }
  return 0;
}

int CAudioJitterBuffer::RemoveFirstPacket() {
  if (m_sampleMap.empty()) return 0;
  auto front = m_sampleMap.begin();
  // Moving the last played number along keeps GetOutputPacket from reporting the dropped packet as
  // lost.
  m_usLastPlaySeq = front->second->GetRTPSequence();
  TNDAE_WARNING_TRACE("[AJB buffer]:CAudioJitterBuffer::RemoveFirstPacket, remove seq:" << m_usLastPlaySeq);
  m_sampleMap.erase(front);
  return 0;
}

// The value replaces the earlier adjustment rather than adding to it, and lasts until the next
// call, Reset, or a change of stream or payload type.
int CAudioJitterBuffer::AdjustPlaytime(int ms) {
  if (ms < -200 || ms > 200) {
    TNDAE_ERROR_TRACE("[AJB buffer]:CAudioJitterBuffer::AdjustPlaytime, nAdjustTime[-200, 200]:" << ms);
    return TNDAE_AJB_ERR_INVALID_PARAM;
  }
  m_nAdjustPlayTime = ms;
  if (g_AETraceLevel > 0)
    TNDAE_INFO_TRACE("[AJB buffer]:CAudioJitterBuffer::AdjustPlaytime, m_nAdjustPlayTime change to " << ms);
  return 0;
}

int CAudioJitterBuffer::SetDelay(int minMs, int maxMs) {
  // Out-of-range values are clamped, not rejected: 10 and 12000 become 30 and 10000, and a maximum
  // of 3000 becomes 5000. They are stored even when no policy is there to take them and an error
  // is returned.
  m_nMinDelay = minMs < 30 ? 30 : minMs;
  m_nMaxDelay = maxMs < 5000 ? 5000 : (maxMs > 10000 ? 10000 : maxMs);
  if (m_pPolicy)
    m_pPolicy->SetDelay(m_nMinDelay, m_nMaxDelay);
  else if (m_pExternalPolicy != nullptr && m_bUseExternalPolicy)
    m_pExternalPolicy->SetDelay(m_nMinDelay, m_nMaxDelay);
  else
    return TNDAE_AJB_ERR_NO_POLICY;
  if (m_ulFrameInterVal >= 1 && m_ulFrameInterVal <= 100)
    m_nMaxPacketCount = m_nMaxDelay / static_cast<int>(m_ulFrameInterVal);
  return 0;
}

// Drops only the held packets. Key tracking and playout flags stay, so callers that start afresh
// must reset those themselves.
int CAudioJitterBuffer::Empty() {
  if (g_AETraceLevel > 0) TNDAE_INFO_TRACE("[AJB buffer]:CAudioJitterBuffer::Empty, begine bs:" << Size());
  m_sampleMap.clear();
  if (g_AETraceLevel > 0) TNDAE_INFO_TRACE("[AJB buffer]:CAudioJitterBuffer::Empty, end bs:" << Size());
  return 0;
}

int CAudioJitterBuffer::GetStatus(TNDAE_AJB_BUFFER_STATUS& status) {
  if (m_sampleMap.empty())
    status = TNDAE_AJB_STATUS_EMPTY;
  else
    status = m_bHasPlayed ? TNDAE_AJB_STATUS_PLAYING : TNDAE_AJB_STATUS_BUFFERING;
  return 0;
}

int CAudioJitterBuffer::GetStatistics(tagTndAEAJBStatistics& statistics) {
  if (m_pExternalPolicy != nullptr && m_bUseExternalPolicy) return m_pExternalPolicy->GetJitterInformation(statistics);
  if (m_pPolicy) return m_pPolicy->GetJitterInformation(statistics);
  return TNDAE_AJB_ERR_NO_POLICY;
}

// Takes the larger of two measures of the held sound and adds the time until the front is due.
// Four 20 ms packets span 80 ms; if the last estimate lies 100 ms after a front due in 30 ms, the
// result is 130.
int CAudioJitterBuffer::GetEstimationDelay() {
  if (m_sampleMap.empty()) return static_cast<int>(m_ulAverageDelay);
  const uint32_t now = GetCurrentMs();
  const uint32_t frontPlay = m_sampleMap.begin()->second->GetEstimatedPlaybackTime();
  const int32_t lead = Diff32(frontPlay, now);
  const int32_t spread = Diff32(m_ulMapLastEstPlayTime, frontPlay);
  const int32_t span = static_cast<int32_t>(m_ulFrameInterVal) * Size();
  int result = spread > span ? spread : span;
  if (lead > 0) result += lead;
  if (g_AETraceLevel >= 100)
    TNDAE_INFO_TRACE("[AJB buffer]:CAudioJitterBuffer::GetEstimationDelay, lead:"
                     << lead << ", spread:" << spread << ", span:" << span << ", delay:" << result);
  return result;
}

int CAudioJitterBuffer::GetNewestWaitMs(int* playTimeWait) {
  if (playTimeWait) *playTimeWait = 0;
  // m_ulInsertMapSeq is the key of the last primary packet, so redundant frames do not count as
  // newest, though those ahead of it do count in the distance.
  const auto newest = m_sampleMap.find(m_ulInsertMapSeq);
  if (newest == m_sampleMap.end()) return -1;
  const CTndAERTPSample& front = *m_sampleMap.begin()->second;
  // The sound ahead of it: by the stream's own clock where its packets
  // carry one (frames need not be as long as the payload type's usual
  // interval), else an interval per packet.
  const int ahead = static_cast<int>(std::distance(m_sampleMap.begin(), newest));
  int wait = ahead * static_cast<int>(m_ulFrameInterVal);
  const int32_t span = Diff32(newest->second->RTPTimestamp(), front.RTPTimestamp());
  // The 64-bit product avoids overflow on long spans. At 80 units per 10 ms, a span of 480 gives
  // 60 ms.
  if (front.GetRTPHeadFlag() && newest->second->GetRTPHeadFlag() && m_ulSamplesPer10ms != 0 && span >= 0)
    wait = static_cast<int>(int64_t{span} * 10 / m_ulSamplesPer10ms);
  const bool spurtStart = front.GetDataPtr() != nullptr && front.GetDataLen() >= 2 && (front.GetDataPtr()[1] & 0x80) != 0;
  // Mirrors the start conditions in GetOutputPacket, including the play-time adjustment; the two
  // must change together or the reported wait will not match what playout does.
  if (!m_bHasPlayed || spurtStart) {
    const int32_t lead =
        Diff32(front.GetEstimatedPlaybackTime(), GetCurrentMs() + static_cast<uint32_t>(m_nAdjustPlayTime));
    if (lead > 0) {
      wait += lead;
      if (playTimeWait) *playTimeWait = lead;
    }
  }
  return wait;
}

// Keeps the held packets, the stream and the policies. The next primary with a header sets a new
// key base, and redundant packets are refused until then.
int CAudioJitterBuffer::Reset() {
  m_bRedOffered = false;
  m_bSeqTracking = false;
  m_nAdjustPlayTime = 0;
  m_bFirstPlayed = false;
  return 0;
}

void CAudioJitterBuffer::CountReport() {
  // The size is read before locking because the map belongs to the packet side; the lock covers
  // only the figures that OnTimer reads.
  const int n = Size();
  std::lock_guard<std::mutex> lock(m_ReportLock);
  m_bReportStreamKnown = m_bStreamKnown;
  m_ulReportSSRC = m_ulLastSSRCid;
  m_ulReportAverageDelay = m_ulAverageDelay;
  if (n > m_nReportMax) m_nReportMax = n;
  if (n < m_nReportMin) m_nReportMin = n;
  m_nReportCurrent = n;
}

void CAudioJitterBuffer::OnTimer(CCmTimerWrapperID* timer) {
  if (timer != &m_reportTimer) return;
  std::lock_guard<std::mutex> lock(m_ReportLock);
  ++m_ulReportTicks;
  m_ulReportSum += static_cast<uint64_t>(m_nReportCurrent);
  // A report needs a fifth tick, a known stream and a packet since the last report. Otherwise the
  // ticks and the sum carry on, so a later report averages over the longer period.
  if (m_ulReportTicks % 5 != 0 || !m_bReportStreamKnown || m_nReportMin == 5555) return;
  if (g_AETraceLevel >= 30)
    TNDAE_INFO_TRACE("[AJB buffer]:CAudioJitterBuffer::OnTimer, BuffIno, ssrc :"
                     << m_ulReportSSRC << ", max BS:" << m_nReportMax << ", min BS:" << m_nReportMin
                     << ", Average BS:" << static_cast<unsigned long>(m_ulReportSum / m_ulReportTicks)
                     << ", Policy, m_ulAverageDelay:" << m_ulReportAverageDelay);
  // The period restarts even when the trace level kept the line from being written. Five ticks
  // with sizes 3, 4, 5, 4 and 4 would have averaged 20 / 5 = 4.
  m_ulReportTicks = 0;
  m_ulReportSum = 0;
  m_nReportMin = 5555;
  m_nReportMax = 0;
  m_nReportCurrent = 0;
}

// Failed allocation of the object leaves *out null and returns an error instead of throwing. The
// caller releases the buffer with DestroyITndAdaptiveJitterBuffer.
int CreateITndAdaptiveJitterBuffer(ITndAdaptiveJitterBuffer** out) {
  if (out == nullptr) return TNDAE_AJB_ERR_NULL_POINTER;
  *out = new (std::nothrow) CAudioJitterBuffer();
  return *out != nullptr ? 0 : TNDAE_AJB_ERR_NULL_POINTER;
}

int DestroyITndAdaptiveJitterBuffer(ITndAdaptiveJitterBuffer* buffer) {
  if (buffer == nullptr) return TNDAE_AJB_ERR_NULL_POINTER;
  delete buffer;
  return 0;
}
