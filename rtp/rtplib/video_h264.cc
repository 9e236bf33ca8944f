/*
 * Sorts incoming H.264 packets into pending frames by timestamp and hands each frame to the
 * session's sink as one start-code packet. onDataReceived stores a copy by sequence number,
 * updateDataInfo ties it to a frame and a NAL unit, and deliverData then sends whole frames from
 * the front of the pending list. The list holds only sequence offsets, while the payloads stay in
 * m_packets until deleteTSInfo erases them, so a frame must be sent before that call. The
 * delivered list serves both to reject late packets and to check that the next frame follows on.
 * One frame buffer and one set of flag bytes are reused for each delivery.
 */
#include "rtp/rtplib/video_h264.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "rtp/rtplib/fec_trace.h"
#include "rtp/rtplib/rtp_processor.h"

namespace {

using fec_trace::kWarning;
constexpr unsigned char kStartCode[4] = {0, 0, 0, 1};
// The 8 bytes are a 4-byte extension header and 4 bytes of extension data, which receive m_flags
// on delivery.
constexpr int kFrameHeader = CRTPPacket::kFixedHeaderSize + 8;  // with the extension

// An empty payload gives type 0, which neither starts nor ends a unit.
int NalType(const RtpData& p) { return p.m_payload_size >= 1 ? p.m_payload[0] & 0x1F : 0; }

// Types 1 to 24 fill one packet and so both start and end there. An FU-A fragment (28) starts a
// unit only with the top bit of its second byte set; Ends tests the next bit.
bool Starts(const RtpData& p) {
  const int t = NalType(p);
  if (t >= 1 && t <= 24) return true;
  return t == 28 && p.m_payload_size >= 2 && (p.m_payload[1] & 0x80) != 0;
}

bool Ends(const RtpData& p) {
  const int t = NalType(p);
  if (t >= 1 && t <= 24) return true;
  return t == 28 && p.m_payload_size >= 2 && (p.m_payload[1] & 0x40) != 0;
}

// Signed distance that survives the 16-bit wrap: seq 2 against base 65534 gives 4, and seq 65533
// gives -1. It holds while the two are less than 32768 apart.
int Offset(uint16_t seq, uint16_t base) { return static_cast<int16_t>(static_cast<uint16_t>(seq - base)); }

void Warn(const char* what, const RtpData& d) {
  const std::string text = std::string("[MmRTP]: CVideoH264::onDataReceived ") + what +
                           ", ssrc = " + std::to_string(d.m_ssrc) + ", ts = " +
                           std::to_string(d.m_timestamp) + ", seq = " +
                           std::to_string(d.m_sequence) + ", payload_len = " +
                           std::to_string(d.m_payload_size);
  fec_trace::Line(kWarning, text);
}

// Copies at most what is left of room; answers the bytes written.
int Put(unsigned char*& dst, int& room, const unsigned char* src, size_t n) {
  const int k = static_cast<int>(std::min<size_t>(n, static_cast<size_t>(std::max(room, 0))));
  if (k > 0) {
    std::memcpy(dst, src, static_cast<size_t>(k));
    dst += k;
    room -= k;
  }
  return k;
}

}  // namespace

CVideoH264::CVideoH264(IMmRtpSessionSinkPlc* sink, __session_data& session)
    : m_sink(sink), m_session(session),
      m_frame(std::make_unique<CRTPPacket>(kFrameHeader + kFrameRoom)) {
  m_frame->set_version(2);
  const unsigned char zeros[4] = {};
  m_frame->set_extension(0, zeros, 4);
}

CVideoH264::~CVideoH264() { clearAllList(); }

// Forgetting the delivered frames also drops the continuity check, so the next frame may begin at
// any sequence number.
void CVideoH264::clearAllList() {
  m_pending.clear();
  m_packets.clear();
  m_delivered.clear();
}

void CVideoH264::onDataReceived(RtpData& d) {
  // Without this a late packet would open a second entry for a frame that has already gone out.
  if (getDeliverInfo(d.m_timestamp) != nullptr) {
    Warn("frame have been delived, so drop rtp packet", d);
    return;
  }
  if (m_packets.count(d.m_sequence) != 0) {
    Warn("seq have been received, so drop rtp packet", d);
    return;
  }
  if (d.m_payload == nullptr) return;  // nothing to hold
  auto copy = std::make_unique<RtpData>(d);
  copy->copyMemory();
  // Stored before updateDataInfo runs, because its searches for a unit's start and end look this
  // packet up in m_packets.
  m_packets[d.m_sequence] = std::move(copy);
  updateDataInfo(d.m_timestamp, d.m_sequence);
  deliverData();
}

// Keeps the list ordered by timestamp, searching from the newest end. The signed difference
// handles the wrap: 0x10 sorts after 0xFFFFFFF0, since the difference is 0x20.
stTSInfo* CVideoH264::insertTSInfo(uint32_t timestamp, uint16_t seq) {
  auto entry = std::make_unique<stTSInfo>();
  entry->timestamp = timestamp;
  entry->base_seq = seq;
  stTSInfo* raw = entry.get();
  auto at = m_pending.end();
  while (at != m_pending.begin()) {
    auto before = std::prev(at);
    if (static_cast<int32_t>(timestamp - (*before)->timestamp) >= 0) break;
    at = before;
  }
  m_pending.insert(at, std::move(entry));
  return raw;
}

// Walks back through consecutive held packets to one that starts a unit; a gap on the way means
// the start is not known yet. The step limit is the size of the sequence space.
bool CVideoH264::findStartSeq(uint16_t seq, uint16_t* first) const {
  uint16_t s = seq;
  for (int steps = 0; steps < 65536; ++steps, --s) {
    const auto it = m_packets.find(s);
    if (it == m_packets.end()) return false;
    if (Starts(*it->second)) {
      *first = s;
      return true;
    }
  }
  return false;
}

// On failure *end is still the last packet before the gap, which updateDataInfo uses to count the
// part held so far.
bool CVideoH264::findEndSeq(uint16_t first, uint16_t* end) const {
  uint16_t s = first;
  *end = first;
  for (int steps = 0; steps < 65536; ++steps, ++s) {
    const auto it = m_packets.find(s);
    if (it == m_packets.end()) return false;
    *end = s;
    if (Ends(*it->second)) return true;
  }
  return false;
}

void CVideoH264::updateDataInfo(uint32_t timestamp, uint16_t seq) {
  stTSInfo* entry = nullptr;
  for (auto it = m_pending.rbegin(); it != m_pending.rend(); ++it) {
    if ((*it)->timestamp == timestamp) {
      entry = it->get();
      break;
    }
  }
  if (entry == nullptr) {
    // Room is made before inserting, so the list never grows past kMaxPending and the new entry
    // cannot be the one forced out.
    if (m_pending.size() > kMaxPending - 1) forceHandoverData();
    entry = insertTSInfo(timestamp, seq);
  }
  const int offset = Offset(seq, entry->base_seq);
  entry->offsets.insert(std::upper_bound(entry->offsets.begin(), entry->offsets.end(), offset),
                        offset);
  uint16_t first = 0;
  // A fragment that arrives ahead of its predecessors is recorded only by offset. With FU-A
  // packets 100 to 102 arriving as 100, 102, 101, the second returns here, and the third finds
  // start 100 and end 102, completing the unit with count 3.
  if (!findStartSeq(seq, &first)) return;
  const auto [slot, created] = entry->units.try_emplace(Offset(first, entry->base_seq));
  stDataInfo& unit = slot->second;
  if (created) unit.first_seq = first;
  if (unit.complete) return;
  uint16_t end = 0;
  const bool found = findEndSeq(first, &end);
  const int n = static_cast<uint16_t>(end - first) + 1;
  if (n >= unit.count) {
    unit.count = n;
    unit.complete = found;
  }
}

bool CVideoH264::checkTSIntegrated(stTSInfo& entry) {
  entry.integrated = false;
  if (entry.offsets.empty()) return false;
  const int lo = entry.offsets.front(), hi = entry.offsets.back();
  // The highest packet held must carry the marker bit, otherwise more of the frame may still
  // follow.
  const auto last = m_packets.find(static_cast<uint16_t>(entry.base_seq + hi));
  if (last == m_packets.end() || !last->second->m_marker) return false;
  // Offsets are distinct and sorted, so a hole shows as a size mismatch: 0, 1, 3 are three packets
  // over a span of four.
  if (static_cast<int>(entry.offsets.size()) != hi - lo + 1) return false;
  size_t packets = 0;
  for (const auto& unit : entry.units) {
    if (!unit.second.complete) return false;
    packets += static_cast<size_t>(unit.second.count);
  }
  // Equal totals mean that no held packet lies outside a complete unit.
  if (packets != entry.offsets.size()) return false;
  if (!m_delivered.empty()) {
    const DeliverInfo& previous = m_delivered.back();
    // A previous frame that ended without a marker is taken to lack one more packet: after
    // last_seq 100 the next frame must begin at 101 with the marker, at 102 without.
    const uint16_t expected =
        static_cast<uint16_t>(previous.last_seq + 1 + (previous.marker ? 0 : 1));
    if (expected != static_cast<uint16_t>(entry.base_seq + lo)) return false;
  }
  entry.integrated = true;
  return true;
}

void CVideoH264::deliverData() {
  while (!m_pending.empty()) {
    stTSInfo& oldest = *m_pending.front();
    // Stops at the first frame that is not whole, even if later ones are, which keeps delivery in
    // timestamp order.
    if (!checkTSIntegrated(oldest)) break;
    deliverData(oldest);
    deleteTSInfo(oldest);
    m_pending.pop_front();
  }
}

void CVideoH264::forceHandoverData() {
  while (m_pending.size() >= kMaxPending) {
    stTSInfo& oldest = *m_pending.front();
    // The check also sets entry.integrated, which deliverData turns into the packet type, so it
    // has to run before delivery.
    if (!checkTSIntegrated(oldest)) {
      const std::string text =
          "[MmRTP]: CVideoH264::forceHandoverData rtp data isn't intagrated, ssrc = " +
          std::to_string(m_session.remote_ssrc) + ", ts = " + std::to_string(oldest.timestamp) +
          ", base_seq = " + std::to_string(oldest.base_seq);
      fec_trace::Line(kWarning, text);
    }
    deliverData(oldest);
    deleteTSInfo(oldest);
    m_pending.pop_front();
  }
}

void CVideoH264::updateDeliverList(const DeliverInfo& info) {
  if (m_delivered.size() >= kMaxDelivered) m_delivered.pop_front();
  m_delivered.push_back(info);
}

// Without a processor or a sink the frame is dropped silently. The sink receives the shared
// buffer, which the next delivery overwrites.
void CVideoH264::Send(CRTPPacket& packet) {
  if (m_session.rtp_processor != nullptr && m_session.sink != nullptr) {
    m_session.sink->OnRTPFrameRecvIndicate(packet, m_session.rtp_processor->GetMediaType());
  }
}

void CVideoH264::deliverData(stTSInfo& entry) {
  const uint16_t firstSeq = static_cast<uint16_t>(entry.base_seq + entry.offsets.front());
  const auto first = m_packets.find(firstSeq);
  if (first == m_packets.end()) return;
  // Cleared once per frame, because copyData adds each unit's bits and packet count to what is
  // there.
  std::memset(m_flags, 0, sizeof m_flags);
  DeliverInfo info;
  info.timestamp = entry.timestamp;
  info.integrated = entry.integrated;
  info.last_seq = static_cast<uint16_t>(entry.base_seq + entry.offsets.back());
  const auto last = m_packets.find(info.last_seq);
  info.marker = last != m_packets.end() && last->second->m_marker;
  updateDeliverList(info);

  unsigned char* payload = m_frame->get_payload_ptr();
  int length = 0;
  uint16_t expected = firstSeq;
  for (const auto& unit : entry.units) {
    // Only the unbroken run of complete units from the front is sent. With units at 10 (one
    // packet), 11 (three) and 15, the last is left out because 14 was expected.
    if (!unit.second.complete || unit.second.first_seq != expected) break;
    // Goes in as the space left and comes back as the bytes written.
    int room = kFrameRoom - length;
    copyData(unit.second.first_seq, unit.second.count, payload + length, &room);
    length += room;
    expected = static_cast<uint16_t>(expected + unit.second.count);
  }
  const RtpData& p = *first->second;
  m_frame->set_sync_source(p.m_ssrc);
  m_frame->set_payload_type(p.m_payload_type & 0x7F);
  m_frame->set_sequence_number(p.m_sequence);
  m_frame->set_timestamp(p.m_timestamp);
  std::memcpy(m_frame->get_buffer() + CRTPPacket::kFixedHeaderSize + 4, m_flags, 4);
  m_frame->set_payload_size(length);
  m_frame->set_packet_type(entry.integrated ? 0 : 1);
  Send(*m_frame);
  entry.delivered = true;
}

void CVideoH264::copyData(uint16_t seq, int count, unsigned char* dst, int* room) {
  if (room == nullptr) return;
  const int available = *room;
  *room = 0;
  const auto found = m_packets.find(seq);
  if (dst == nullptr || available <= 0 || found == m_packets.end()) return;
  const RtpData& p = *found->second;
  unsigned char* at = dst;
  int left = available;
  bool idr = false, sps = false, pps = false;
  // In H.264, type 5 is an IDR slice, 7 a sequence parameter set and 8 a picture parameter set.
  const auto mark = [&](int type) {
    idr = idr || type == 5;
    sps = sps || type == 7;
    pps = pps || type == 8;
  };
  const int type = NalType(p);
  const size_t size = p.m_payload_size;
  if (type >= 1 && type <= 23) {
    Put(at, left, kStartCode, 4);
    Put(at, left, p.m_payload, size);
    mark(type);
  } else if (type == 28) {
    if (size >= 2) {  // an FU-A shorter than its two header bytes carries nothing
      // Rebuilds the NAL header from the top three bits of the first byte and the type in the
      // second: 0x7C 0x85 gives 0x65.
      const unsigned char header = static_cast<unsigned char>((p.m_payload[0] & 0xE0) |
                                                              (p.m_payload[1] & 0x1F));
      Put(at, left, kStartCode, 4);
      Put(at, left, &header, 1);
      Put(at, left, p.m_payload + 2, size - 2);
      mark(p.m_payload[1] & 0x1F);
      for (int i = 1; i < count; ++i) {
        const auto next = m_packets.find(static_cast<uint16_t>(seq + i));
        if (next == m_packets.end()) break;
        if (next->second->m_payload_size >= 2) {
          Put(at, left, next->second->m_payload + 2, next->second->m_payload_size - 2);
        }
      }
    }
  } else if (type == 24) {
    // Units: a 16-bit size, then the unit; one that claims more than the
    // packet holds ends the packet's units.
    size_t off = 1;
    // The size test comes first because size is unsigned and size - 4 would wrap for a shorter
    // packet.
    while (size >= 4 && off <= size - 4) {
      const size_t unit = static_cast<size_t>(p.m_payload[off]) << 8 | p.m_payload[off + 1];
      // For a 10-byte packet with off at 1, a unit may claim at most 7 bytes.
      if (unit > size - off - 2) break;
      Put(at, left, kStartCode, 4);
      Put(at, left, p.m_payload + off + 2, unit);
      if (unit > 0) mark(p.m_payload[off + 2] & 0x1F);
      off += 2 + unit;
    }
  }
  if (sps) m_flags[0] |= 0x80;
  m_flags[1] |= 0x80;
  if (idr) m_flags[1] |= 0x40;
  if (pps) m_flags[2] |= 0x80;
  // Sums packets over the frame's units modulo 256, so 300 packets read as 44.
  m_flags[3] = static_cast<unsigned char>(m_flags[3] + count);
  *room = available - left;
}

// Leaves the packets stored and the delivered list untouched, so getFrameInfo does not learn of
// this delivery.
void CVideoH264::deliverData(uint16_t seq, int count, int flag) {
  const auto first = m_packets.find(seq);
  if (first == m_packets.end()) return;
  std::memset(m_flags, 0, sizeof m_flags);
  int room = kFrameRoom;
  copyData(seq, count, m_frame->get_payload_ptr(), &room);
  const RtpData& p = *first->second;
  m_frame->set_sync_source(p.m_ssrc);
  m_frame->set_payload_type(p.m_payload_type & 0x7F);
  m_frame->set_sequence_number(p.m_sequence);
  m_frame->set_timestamp(p.m_timestamp);
  m_flags[3] = static_cast<unsigned char>(count);
  std::memcpy(m_frame->get_buffer() + CRTPPacket::kFixedHeaderSize + 4, m_flags, 4);
  m_frame->set_payload_size(room);
  m_frame->set_packet_type(flag == 0 ? 0 : 1);
  Send(*m_frame);
}

// The emptied entry must then leave m_pending, since deliverData reads offsets.front().
void CVideoH264::deleteTSInfo(stTSInfo& entry) {
  for (int offset : entry.offsets) m_packets.erase(static_cast<uint16_t>(entry.base_seq + offset));
  entry.units.clear();
  entry.offsets.clear();
}

const CVideoH264::DeliverInfo* CVideoH264::getDeliverInfo(uint32_t timestamp) const {
  for (const DeliverInfo& d : m_delivered) {
    if (d.timestamp == timestamp) return &d;
  }
  return nullptr;
}

int CVideoH264::getFrameInfo(unsigned long timestamp, unsigned char& nri, int& frameIndex,
                             bool& integrated) {
  const DeliverInfo* d = getDeliverInfo(static_cast<uint32_t>(timestamp));
  if (d == nullptr) return 0;
  nri = 3;
  frameIndex = 0;
  integrated = d->integrated;
  return 1;
}

const RtpData* CVideoH264::getPacketBySeq(uint16_t seq) const {
  const auto it = m_packets.find(seq);
  return it == m_packets.end() ? nullptr : it->second.get();
}

stTSInfo* CVideoH264::findTSInfo(uint32_t timestamp) {
  for (auto& e : m_pending) {
    if (e->timestamp == timestamp) return e.get();
  }
  return nullptr;
}

// Returns the entry just before this timestamp; null means either that it is the oldest or that it
// is not pending.
stTSInfo* CVideoH264::findLastTSInfo(uint32_t timestamp) {
  stTSInfo* before = nullptr;
  for (auto& e : m_pending) {
    if (e->timestamp == timestamp) return before;
    before = e.get();
  }
  return nullptr;
}

stTSInfo* CVideoH264::findNextTSInfo(uint32_t timestamp) {
  for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
    if ((*it)->timestamp == timestamp) {
      const auto next = std::next(it);
      return next == m_pending.end() ? nullptr : next->get();
    }
  }
  return nullptr;
}

// Discards a frame without recording it as delivered, so a later packet with this timestamp opens
// a new entry.
void CVideoH264::removeTSInfo(uint32_t timestamp) {
  for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
    if ((*it)->timestamp == timestamp) {
      deleteTSInfo(**it);
      m_pending.erase(it);
      return;
    }
  }
}
