/*
 * Runs the RTP half of a session on the state shared through __session_data. The unit-level
 * ProcessSendData overloads feed the packet-level one, which numbers a packet, passes it to the
 * sink and counts it. Received bytes pass the sequence check and reach HandOff, which feeds either
 * the extension processor or the jitter buffer; do_process later takes frames out of that buffer.
 * The receive path changes m_held without a lock, so receive calls must not overlap. SetDone has
 * to run before the session data goes away, because do_process reads it.
 */
#include "rtp/rtplib/rtp_processor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "rtp/rtplib/i_mm_rtp_session.h"
#include "rtp/rtplib/rtcp_processor.h"

namespace {

constexpr uint32_t kUnsetSsrc = 0xFFFFFFFF;

long long Micros(const _time_t& t) {
  return static_cast<long long>(t.getsecond()) * 1000000 + t.getusecond();
}

}  // namespace

CRTPProcessor::CRTPProcessor(__session_data& session, RTPMediaType mediaType)
    : m_media_type(mediaType), m_session(session), m_last_send_us(Micros(_time_t::now())) {
  if (session.timestamp_increment != 0) m_jitter.set_timestamp_inc(session.timestamp_increment);
}

CRTPProcessor::~CRTPProcessor() = default;

// The time is kept as one atomic count of microseconds, so a reader cannot pair the seconds of one
// send with the microseconds of another. Before the first send it is the construction time.
_time_t CRTPProcessor::GetLastSendTime() const {
  const long long us = m_last_send_us.load();
  return _time_t(static_cast<unsigned int>(us / 1000000), static_cast<unsigned int>(us % 1000000));
}

int CRTPProcessor::OnRecvData(unsigned char* data, int length) {
  if (length <= 0) return -1;
  return OnProcessRecvData(data, static_cast<unsigned int>(length), _time_t::now(), false, 0);
}

int CRTPProcessor::OnProcessRecvData(const unsigned char* data, unsigned int length,
                                     const _time_t& arrival, bool mcsMode,
                                     unsigned int ssrcOverride) {
  if (data == nullptr || length == 0 || length > kMaxPacketSize) {
    ++m_session.invalid_rtp;
    return -1;
  }
  CRTPPacket packet(const_cast<unsigned char*>(data), static_cast<int>(length));
  if (packet.validate() == 0) {
    ++m_session.invalid_rtp;
    return -1;
  }
  const uint32_t packetSsrc = packet.get_sync_source();
  // The session follows the most recent sender.
  if (m_session.remote_ssrc == kUnsetSsrc || m_session.remote_ssrc != packetSsrc) {
    m_session.remote_ssrc = ssrcOverride != 0 ? ssrcOverride : packetSsrc;
  }
  const uint32_t remote = m_session.remote_ssrc;
  const uint16_t seq = packet.get_sequence_number();
  const bool fixedIncrement = m_session.timestamp_increment != 0;

  // The source's state is read and changed under the store's lock, so the
  // timeout pass cannot free it meanwhile; what the hand-off needs is
  // copied out.
  struct {
    bool valid = false;
    bool created = false;
    uint32_t received = 0, base = 0, bad = 0, cycles = 0;
  } st;
  const bool found = m_session.sources.with_source(remote, true, [&](_source_t& s, bool created) {
    st.created = created;
    if (s.base_seq == 0 && s.cycles == 0) CRTPSource::init_seq(&s, seq);
    st.valid = CRTPSource::update_seq(&s, seq) == 1;
    if (st.valid) {
      if (s.reportable == 0) {
        s.reportable = 1;
        ++m_session.senders;
      }
      double d;
      if (fixedIncrement) {
        // Whole milliseconds become 8 kHz ticks: 20.7 ms is floored to 20 and gives 160.
        const double x = std::floor((arrival - s.reference_time) / 1000.0) * 8;
        d = x - s.previous_arrival;
        s.previous_arrival = x;
      } else {
        _time_t transit = arrival;
        transit - static_cast<double>(packet.get_timestamp()) * 1000.0;
        d = s.received <= 1 ? 0 : std::trunc((transit - s.last_transit) / 1000.0);
        s.last_transit = transit;
      }
      const uint32_t ad = static_cast<uint32_t>(static_cast<int64_t>(std::fabs(d)));
      // The estimate is held at 16 times its value, which makes the 1/16 gain of RFC 3550 an
      // integer step. With 160 stored and a difference of 20 it becomes 160 + 20 - 10 = 170, that
      // is about 10.6.
      s.jitter = s.jitter + ad - ((s.jitter + 8) >> 4);
    }
    st.received = s.received;
    st.base = s.base_seq;
    st.bad = s.bad_seq;
    st.cycles = s.cycles;
  });
  if (!found) return -1;
  // A newly created entry has no history, so a packet held under the same SSRC for an earlier
  // entry must not be delivered with it.
  if (st.created) m_held.erase(remote);

  const bool voip = m_session.voip_mode != 0;
  if (!st.valid) {
    // A refused packet directly before bad_seq is the one a restarted sender would continue from.
    // The cast wraps the sum: 65535 + 1 becomes 0, where the plain int 65536 would match no 16-bit
    // number.
    if (!mcsMode && !voip && static_cast<uint16_t>(seq + 1) == st.bad) {
      m_held[remote] = std::make_unique<CRTPPacket>(packet);  // may start a restart
    }
    return 0;
  }
  for (int i = 0; i < packet.get_contrib_src_count(); ++i) {
    m_session.sources.create_source(packet.get_contrib_source(i), false, false);
  }
  if (mcsMode) {
    if (++m_since_report > m_report_count) {
      SendReceiverReport();
      m_since_report = 0;
    }
    return 0;
  }
  // In VoIP mode a packet only updates source state; nothing reaches the jitter buffer, and the
  // session puts no RTP processor in the pool.
  if (voip) return 0;
  const auto held = m_held.find(remote);
  if (held != m_held.end()) {
    std::unique_ptr<CRTPPacket> first = std::move(held->second);
    m_held.erase(held);
    // A count of 1 with this packet as base means the sequence was just started afresh here, so
    // the held packet belongs to the new run and goes first. With 5000 held and 5001 as the new
    // base, both are delivered; otherwise the held one is dropped.
    if (st.received == 1 && seq == st.base) HandOff(*first, st.cycles);
  }
  HandOff(packet, st.cycles);
  return 0;
}

void CRTPProcessor::SendReceiverReport() {
  if (m_session.rtcp_processor == nullptr) return;
  unsigned char buffer[CRTCPProcessor::kReportBufferSize] = {};
  const int n = m_session.rtcp_processor->ProcessRR(buffer);
  if (m_session.sink != nullptr) {
    m_session.sink->OnRtcpSendIndicate(buffer, n, RTCP_RR, m_session.local_source->ssrc);
  }
}

int CRTPProcessor::OnProcessRecvData(CRTPPacket& packet) {
  uint32_t cycles = 0;
  if (!m_session.sources.with_source(m_session.remote_ssrc, false,
                                     [&](_source_t& s, bool) { cycles = s.cycles; })) {
    return -1;
  }
  HandOff(packet, cycles);
  return 0;
}

// Takes the profile-0 extension apart: two caller bytes, fragment index, fragment count. A packet
// without one counts as fragment 0 of 1, a whole frame in itself.
void CRTPProcessor::HandOff(CRTPPacket& packet, uint32_t cycles) {
  unsigned char ext[4] = {};
  int extLength = 4;
  const bool hasExt = packet.get_extension(0, ext, &extLength) == 1;
  if (!hasExt) extLength = 0;
  if (m_ext != nullptr) {
    // Payload and extension point into the packet and the local array, so an extension processor
    // that needs them after onDataReceived returns has to copy them.
    RtpData d;
    d.m_payload_type = static_cast<uint8_t>(packet.get_payload_type());
    d.m_marker = packet.get_marker_flag();
    d.m_ssrc = packet.get_sync_source();
    d.m_sequence = packet.get_sequence_number();
    d.m_timestamp = packet.get_timestamp();
    d.m_extension = hasExt ? ext : nullptr;
    d.m_ext_length = static_cast<uint16_t>(extLength);
    d.m_payload = packet.get_payload_ptr();
    d.m_payload_size = static_cast<uint32_t>(packet.get_payload_size());
    m_ext->onDataReceived(d);
    return;
  }
  uint32_t word = 0;
  std::memcpy(&word, ext, sizeof word);
  const unsigned char index = extLength >= 3 ? ext[2] : 0;
  const unsigned char count = extLength >= 4 ? ext[3] : 1;
  // Adding the cycles keeps the order across a wrap: after one wrap of 65536, sequence 3 is stored
  // as 65539 and sorts behind 65535.
  m_jitter.push_back(packet.get_payload_ptr(), packet.get_payload_size(), m_session.remote_ssrc,
                     static_cast<unsigned char>(packet.get_payload_type()), packet.get_timestamp(),
                     packet.get_sequence_number() + cycles, word, index, count);
}

int CRTPProcessor::do_process() {
  _auto_lock_t guard(m_lock);
  // Once done, the session it served may already be gone: a held processor
  // outlives it until its task lets it go.
  if (m_done != 0) return 1;
  const uint32_t remote = m_session.remote_ssrc;
  if (m_session.ready == 0 || m_session.sink == nullptr || remote == kUnsetSsrc) return 1;
  const int size = m_jitter.get_size(remote);
  if (size <= 0) return 1;
  std::vector<unsigned char> buffer(static_cast<size_t>(size));
  int length = size;
  unsigned char payloadType = 0, incomplete = 0;
  unsigned int timestamp = 0, sequence = 0, extension = 0;
  if (m_jitter.get_front(remote, buffer.data(), &length, &payloadType, &timestamp, &sequence,
                         &extension, &incomplete) == 0) {
    return 1;
  }
  // Room for the payload, the 12-byte fixed header and, with an extension, 4 bytes of its header
  // and 4 of its body: 500 payload bytes then need 520. The extension goes in before the payload
  // is copied, because it moves get_payload_ptr by 8 bytes.
  CRTPPacket packet(length + CRTPPacket::kFixedHeaderSize + (extension != 0 ? 8 : 0));
  packet.set_payload_type(payloadType);
  packet.set_sequence_number(static_cast<unsigned short>(sequence));
  packet.set_sync_source(remote);
  packet.set_timestamp(timestamp);
  packet.set_version(2);
  if (extension != 0) {
    packet.set_extension(0, reinterpret_cast<const unsigned char*>(&extension), 4);
  }
  if (length > 0) std::memcpy(packet.get_payload_ptr(), buffer.data(), static_cast<size_t>(length));
  packet.set_payload_size(length);
  packet.set_packet_type(incomplete);
  // Called with the lock held, so SetDone on another thread waits for the sink to return. The
  // packet is a local whose buffer is freed after the call.
  m_session.sink->OnRTPFrameRecvIndicate(packet, m_media_type);
  return 1;
}

void CRTPProcessor::SetDone() {
  _auto_lock_t guard(m_lock);
  if (m_session.remote_ssrc != kUnsetSsrc) m_jitter.clear_buffer(m_session.remote_ssrc);
  m_done = 1;
}

int CRTPProcessor::ProcessSendData(const unsigned char* data, unsigned int length,
                                   unsigned char payloadType, const unsigned char* extension,
                                   unsigned int extensionLength, unsigned short profile) {
  unsigned int timestamp;
  if (m_session.timestamp_increment != 0) {
    // An 8 kHz clock advanced by the fixed milliseconds.
    m_session.running_timestamp += m_session.timestamp_increment * 8;
    timestamp = m_session.running_timestamp;
  } else {
    const double elapsedMs = (_time_t::now() - m_session.creation_time) / 1000.0;
    timestamp = static_cast<unsigned int>(static_cast<long long>(elapsedMs)) + m_session.timestamp_base;
  }
  return ProcessSendData(data, length, timestamp, payloadType, false, 0, nullptr, extension,
                         extensionLength, profile);
}

int CRTPProcessor::ProcessSendData(const unsigned char* data, unsigned int length,
                                   unsigned int timestamp, unsigned char payloadType, bool marker,
                                   int csrcCount, const unsigned int* csrcs,
                                   const unsigned char* extension, unsigned int extensionLength,
                                   unsigned short profile) {
  if (length == 0 || data == nullptr) return 0;
  // Rounds up: 2500 bytes give 3503 / 1004 = 3 packets of 1004, 1004 and 492 bytes.
  const unsigned int count = (length + kFragmentSize - 1) / kFragmentSize;
  const int csrcTotal = csrcs != nullptr ? std::min(csrcCount, 15) : 0;
  for (unsigned int i = 0; i < count; ++i) {
    const unsigned int at = i * kFragmentSize;
    const unsigned int n = std::min<unsigned int>(kFragmentSize, length - at);
    // The buffer holds the fullest case: 12 header bytes, 60 of CSRCs, 8 of extension and 1004 of
    // payload make 1084 of 1248. The parts must be written in that order, as each sits behind the
    // one before.
    CRTPPacket packet(CRTPPacket::kRecvBufferSize);
    packet.set_version(2);
    packet.set_payload_type(payloadType & 0x7F);
    packet.set_sync_source(m_session.local_source->ssrc);
    packet.set_timestamp(timestamp);
    packet.set_marker_flag(marker);
    for (int c = 0; c < csrcTotal; ++c) packet.set_contrib_source(c, csrcs[c]);
    if (extension != nullptr && extensionLength > 1) {
      const unsigned char body[4] = {extension[0], extension[1], static_cast<unsigned char>(i),
                                     static_cast<unsigned char>(count)};
      packet.set_extension(profile, body, 4);
    }
    std::memcpy(packet.get_payload_ptr(), data + at, n);
    packet.set_payload_size(static_cast<int>(n));
    ProcessSendData(packet, false, true);
  }
  return 0;
}

int CRTPProcessor::ProcessSendData(CRTPPacket& packet, bool restamp, bool notify) {
  const _time_t now = _time_t::now();
  const uint32_t local = m_session.local_source->ssrc;
  if (restamp) {
    packet.set_sync_source(local);
    if (!m_first_ts_taken) {
      m_session.timestamp_base = static_cast<uint16_t>(packet.get_timestamp());
      m_first_ts_taken = true;
    }
    const long long elapsedMs = static_cast<long long>((now - m_session.creation_time) / 1000.0);
    // Rounds to the nearest 30 ms step, with the midpoint going down: 45 gives 30 and 46 gives 60.
    const long long rounded = (elapsedMs + 14) / 30 * 30;
    packet.set_timestamp(m_session.timestamp_base +
                         static_cast<unsigned int>(static_cast<long long>(
                             rounded * m_jitter.get_ts_trans_factor())));
  }
  // Fragments and ready-made packets are both numbered here, so they share one consecutive
  // sequence. It must precede the sink call, which receives the finished packet.
  packet.set_sequence_number(m_session.next_sequence++);
  packet.set_version(2);
  if (notify && m_session.sink != nullptr) m_session.sink->OnRTPFrameSendIndicate(packet);
  m_last_send_us = Micros(now);
  m_session.we_sent = 1;
  const int payload = packet.get_payload_size();
  m_session.sources.with_source(local, false, [&](_source_t& s, bool) {
    ++s.sr.packets;
    s.sr.octets += static_cast<uint32_t>(std::max(payload, 0));
  });
  return 0;
}

int CRTPProcessor::RTPInterval(int bytes) {
  if (m_media_type == 0) return 0;
  if (m_session.session_bandwidth <= 0) return 30;
  // At 300000 bit/s, 1000 bytes take 8000 / 300000 * 1000 = 26.7 ms, returned as 26; 100 bytes
  // would take 2.7 and are raised to 5.
  const double ms = bytes * 8 / m_session.session_bandwidth * 1000;
  return static_cast<int>(std::clamp(ms, 5.0, 100.0));
}
