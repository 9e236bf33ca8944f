/*
 * Turns held media packets back into units with start codes and passes them to deliverPacket. Both
 * entry points branch on the type in the first payload octet: dealPacket hands over fragmented
 * units only once their record says they are complete, while forceHandoverPacket hands over what
 * is there. Fragments are looked up by sequence number in the packets and records that the base
 * session keeps, so a fragment must be stored before it is dealt. Each handed-over packet is a
 * temporary with a copy of the source's RTP header, and it is freed when the method returns.
 */
#include "video/rtp/mm_rtp_session_svc.h"

#include <cstring>

#include "video/rtp/vlx_rtp_trace.h"

namespace {

constexpr unsigned char kStartCode[4] = {0, 0, 0, 1};
constexpr int kStapA = 24;
constexpr int kFuA = 28;
constexpr unsigned char kFuStart = 0x80;
constexpr unsigned char kFuEnd = 0x40;
// A walk over sequence numbers visits each at most once.
constexpr int kSeqSpace = 65536;

const void* Ptr(const void* p) { return p; }

// The NAL type, or -1 for a packet without a payload octet.
int NalType(const CVlxRtpPacket& p) { return p.get_payload_size() >= 1 ? p.get_payload_ptr()[0] & 0x1F : -1; }

// A temporary packet carrying src's whole RTP header.
std::unique_ptr<CVlxRtpPacket> WithHeaderOf(const CVlxRtpPacket& src, int capacity) {
  // A buffer that could not be had shows as a null get_buffer(). The packet is returned all the
  // same, so callers test for that before writing.
  auto out = std::make_unique<CVlxRtpPacket>(capacity);
  if (out->get_buffer() != nullptr)
    std::memcpy(out->get_buffer(), src.get_buffer(), static_cast<size_t>(src.get_header_size()));
  return out;
}

// High octet first, as setAUPayload stores it: 0x01 0x2C reads as 300.
unsigned short Size16(const unsigned char* p) { return static_cast<unsigned short>((p[0] << 8) | p[1]); }

}  // namespace

CMMRTPSession4SVC::CMMRTPSession4SVC(IVlxRTPSessionSink* sink, unsigned int ssrc) : CMMRTPSessionBase(sink, ssrc) {}

CMMRTPSession4SVC::~CMMRTPSession4SVC() = default;

// Unit boundaries.

bool CMMRTPSession4SVC::BoundaryTest(unsigned short seq, unsigned char fuBit) {
  // Types 1 to 24 carry whole units, so such a packet is a start and an end at once; a fragment
  // answers by its start or end bit. An absent packet, an empty one or another type is no
  // boundary.
  CVlxRtpPacket* p = getMediaPacketBySeq(seq);
  if (p == nullptr) return false;
  const int t = NalType(*p);
  if (t >= 1 && t <= kStapA) return true;
  // An FU-A packet needs its FU header.
  if (t == kFuA && p->get_payload_size() >= 2) return (p->get_payload_ptr()[1] & fuBit) != 0;
  return false;
}

bool CMMRTPSession4SVC::isStartSeq(unsigned short seq) { return BoundaryTest(seq, kFuStart); }
bool CMMRTPSession4SVC::isEndSeq(unsigned short seq) { return BoundaryTest(seq, kFuEnd); }

// Walks back from seq and gives up at the first absent packet, leaving start untouched. The
// unsigned counter steps from 0 to 65535 by itself, and kSeqSpace stops the walk if every number
// is held.
bool CMMRTPSession4SVC::findStartSeq(unsigned short seq, unsigned short& start) {
  unsigned short cur = seq;
  for (int step = 0; step < kSeqSpace && getMediaPacketBySeq(cur) != nullptr; ++step, --cur) {
    if (isStartSeq(cur)) {
      start = cur;
      return true;
    }
  }
  return false;
}

bool CMMRTPSession4SVC::findEndSeq(unsigned short seq, unsigned short& end) {
  unsigned short cur = seq;
  for (int step = 0; step < kSeqSpace && getMediaPacketBySeq(cur) != nullptr; ++step, ++cur) {
    // Written at every step, so after a false result end names the last packet before the gap. It
    // stays untouched only when seq itself is absent.
    end = cur;
    if (isEndSeq(cur)) return true;
  }
  return false;
}

// Hand-over on arrival and when forced.

void CMMRTPSession4SVC::dealPacket(CVlxRtpPacket* packet) {
  if (packet == nullptr) {
    VLXRTP_ERROR_TRACE("CMMRTPSession4SVC::dealPacket invalid parameter: packet = " << Ptr(packet));
    return;
  }
  const int t = NalType(*packet);
  // Only this path drops an empty packet silently; forceHandoverPacket traces it as type -1.
  if (t < 0) return;  // no payload octet: no unit
  if (t >= 1 && t <= 23)
    deliveSinglePacket(packet);
  else if (t == kStapA)
    splitAUPacketEx(packet);
  else if (t == kFuA)
    combineFUPacket(packet);
  else
    VLXRTP_WARNING_TRACE("CMMRTPSession4SVC::dealPacket payload type is unknown, type = " << t);
}

void CMMRTPSession4SVC::forceHandoverPacket(CVlxRtpPacket* packet) {
  if (packet == nullptr) {
    VLXRTP_ERROR_TRACE("CMMRTPSession4SVC::forceHandoverPacket invalid parameter: packet = " << Ptr(packet));
    return;
  }
  const int t = NalType(*packet);
  if (t >= 1 && t <= 23)
    deliveSinglePacket(packet);
  else if (t == kStapA)
    splitAUPacket(packet);
  else if (t == kFuA)
    forceHandoverFUPacket(packet);
  else
    VLXRTP_WARNING_TRACE("CMMRTPSession4SVC::forceHandoverPacket payload type is unknown, type = " << t);
}

void CMMRTPSession4SVC::deliveSinglePacket(CVlxRtpPacket* packet) {
  if (packet == nullptr) {
    VLXRTP_ERROR_TRACE("CMMRTPSession4SVC::deliveSinglePacket invalid parameter: packet = " << Ptr(packet));
    return;
  }
  const int payload = packet->get_payload_size();
  // Four octets more than the source packet, for the start code in front of the unit.
  auto out = WithHeaderOf(*packet, packet->get_packet_size() + 4);
  if (out->get_buffer() == nullptr) return;
  out->set_payload_size(payload + 4);
  unsigned char* dst = out->get_payload_ptr();
  std::memcpy(dst, kStartCode, 4);
  std::memcpy(dst + 4, packet->get_payload_ptr(), static_cast<size_t>(payload));
  out->set_packet_type(0);
  deliverPacket(out.get());
}

// Hands over each unit of an aggregate as a packet of its own. One output packet serves all units,
// so its payload is overwritten as soon as deliverPacket returns and the next unit is copied.
void CMMRTPSession4SVC::splitAUPacketEx(CVlxRtpPacket* packet) {
  if (packet == nullptr) {
    VLXRTP_ERROR_TRACE("CMMRTPSession4SVC::splitAUPacketEx invalid parameter: packet = " << Ptr(packet));
    return;
  }
  int r = packet->get_payload_size() - 1;
  const unsigned char* src = packet->get_payload_ptr() + 1;
  // Room for a start code in place of each 2-byte size, even with
  // one-byte units.
  auto out = WithHeaderOf(*packet, packet->get_header_size() + r + 2 * (r / 3));
  if (out->get_buffer() == nullptr) return;
  int unitCount = 0;
  while (r > 0) {
    ++unitCount;
    bool whole = true;
    // A size field and at least one octet must remain. Units already handed over stay handed over.
    if (r < 3) {
      VLXRTP_WARNING_TRACE("CMMRTPSession4SVC::splitAUPacketEx payload size is smaller than unit min bytes"
                           << ", Seq = " << packet->get_sequence_number() << ", unitCount = " << unitCount
                           << ", payloadSize = " << r);
      return;
    }
    // A size of 0 is accepted and hands over a bare start code. The size field still uses up 2
    // octets, so the loop always moves on.
    int size = Size16(src);
    r -= 2;
    src += 2;
    if (r < size) {
      VLXRTP_WARNING_TRACE("CMMRTPSession4SVC::splitAUPacketEx payload size is smaller than unit size"
                           << ", Seq = " << packet->get_sequence_number() << ", unitCount = " << unitCount
                           << ", unitSize = " << size << ", payloadSize = " << r);
      // A unit that claims more than is left is cut to what there is and marked with type 1. It is
      // necessarily the last, since r then falls to 0.
      size = r;
      whole = false;
    }
    unsigned char* dst = out->get_payload_ptr();
    std::memcpy(dst, kStartCode, 4);
    std::memcpy(dst + 4, src, static_cast<size_t>(size));
    r -= size;
    src += size;
    out->set_payload_size(4 + size);
    out->set_packet_type(whole ? 0 : 1);
    deliverPacket(out.get());
  }
}

// Hands over all units of an aggregate in one packet, each behind its own start code, where
// splitAUPacketEx makes one packet per unit. An aggregate without units still yields a packet,
// with an empty payload.
void CMMRTPSession4SVC::splitAUPacket(CVlxRtpPacket* packet) {
  if (packet == nullptr) {
    VLXRTP_ERROR_TRACE("CMMRTPSession4SVC::splitAUPacket invalid parameter: packet = " << Ptr(packet));
    return;
  }
  const int all = packet->get_payload_size() - 1;
  const unsigned char* first = packet->get_payload_ptr() + 1;
  // One walk over the units: the first sizes the packet and warns, the
  // second copies.
  auto walk = [&](unsigned char* out, bool warn, bool& whole) {
    int r = all, total = 0, unitCount = 0;
    const unsigned char* src = first;
    whole = true;
    while (r > 0) {
      ++unitCount;
      if (r < 3) {
        if (warn)
          VLXRTP_WARNING_TRACE("CMMRTPSession4SVC::splitAUPacket payload size is smaller than unit min bytes"
                               << ", Seq = " << packet->get_sequence_number() << ", unitCount = " << unitCount
                               << ", payloadSize = " << r);
        break;
      }
      int size = Size16(src);
      r -= 2;
      src += 2;
      if (r < size) {
        if (warn)
          VLXRTP_WARNING_TRACE("CMMRTPSession4SVC::splitAUPacket payload size is smaller than unit size"
                               << ", Seq = " << packet->get_sequence_number() << ", unitCount = " << unitCount
                               << ", unitSize = " << size << ", payloadSize = " << r);
        size = r;
        whole = false;
      }
      if (out != nullptr) {
        std::memcpy(out + total, kStartCode, 4);
        std::memcpy(out + total + 4, src, static_cast<size_t>(size));
      }
      // Each 2-octet size becomes a 4-octet start code: units of 3 and 2 octets take 9 octets in
      // and 13 out.
      total += 4 + size;
      r -= size;
      src += size;
    }
    return total;
  };
  // The packet is sized from its units: units of size 0 need more room
  // than the payload they came in.
  bool whole = true;
  const int total = walk(nullptr, true, whole);
  auto out = WithHeaderOf(*packet, packet->get_header_size() + total);
  if (out->get_buffer() == nullptr) return;
  walk(out->get_payload_ptr(), false, whole);
  out->set_payload_size(total);
  out->set_packet_type(whole ? 0 : 1);
  deliverPacket(out.get());
}

// Fragmented units.

void CMMRTPSession4SVC::combineFUPacket(CVlxRtpPacket* packet) {
  if (packet == nullptr) {
    VLXRTP_ERROR_TRACE("CMMRTPSession4SVC::combineFUPacket invalid parameter: packet = " << Ptr(packet));
    return;
  }
  bool complete = false;
  unsigned short start = 0, end = 0;
  if (getFUPacketsInfoBySeq(packet->get_sequence_number(), complete, start, end) == 0 && complete)
    deliveFUPacket(start, end, true);
}

// Hands over the run of fragments around this one even if the unit is unfinished, passing the
// complete flag on so that the output can be told apart.
void CMMRTPSession4SVC::forceHandoverFUPacket(CVlxRtpPacket* packet) {
  if (packet == nullptr) {
    VLXRTP_ERROR_TRACE("CMMRTPSession4SVC::forceHandoverFUPacket invalid parameter: packet = " << Ptr(packet));
    return;
  }
  bool complete = false;
  unsigned short start = 0, end = 0;
  if (getFUPacketsInfoBySeq(packet->get_sequence_number(), complete, start, end) == 0)
    deliveFUPacket(start, end, complete);
}

// Finds the record that covers seq through the packet's own timestamp. Answers 1 with a range of 0
// to 0 if the packet or its record is absent, so callers must check the result before using start
// and end.
int CMMRTPSession4SVC::getFUPacketsInfoBySeq(unsigned short seq, bool& complete, unsigned short& start,
                                             unsigned short& end) {
  complete = false;
  start = end = 0;
  CVlxRtpPacket* p = getMediaPacketBySeq(seq);
  if (p == nullptr) {
    VLXRTP_WARNING_TRACE("CMMRTPSession4SVC::getFUPacketsInfoBySeq can't find packet, seq = " << seq);
    return 1;
  }
  stVlxRtpDataInfo* rec = getMediaDataInfo(p->get_timestamp(), seq);
  if (rec == nullptr) return 1;
  start = rec->start;
  // The cast wraps the range: start 65534 with a count of 4 ends at 1.
  end = static_cast<unsigned short>(start + rec->count - 1);
  complete = rec->complete;
  return 0;
}

int CMMRTPSession4SVC::getFUPacketsPayloadSize(unsigned short start, unsigned short end) {
  const int n = static_cast<uint16_t>(end - start) + 1;
  int total = 0;
  for (int i = 0; i < n; ++i) {
    const auto seq = static_cast<unsigned short>(start + i);
    CVlxRtpPacket* p = getMediaPacketBySeq(seq);
    if (p == nullptr) {
      VLXRTP_WARNING_TRACE("CMMRTPSession4SVC::getFUPacketsPayloadSize can't find packet, seq = " << seq);
      // Stops at the gap instead of skipping it, exactly as the copy loop in deliverFUPacket does.
      // The two must agree, because this total sizes the buffer that loop fills.
      break;
    }
    // A fragment without bytes after its FU header adds nothing.
    if (p->get_payload_size() > 2) total += p->get_payload_size() - 2;
  }
  return total;
}

void CMMRTPSession4SVC::deliveFUPacket(unsigned short start, unsigned short end, bool complete) {
  CVlxRtpPacket* first = getMediaPacketBySeq(start);
  if (first == nullptr) {
    VLXRTP_WARNING_TRACE("CMMRTPSession4SVC::deliveFUPacket can't find start packet, start seq = " << start);
    return;
  }
  const int total = getFUPacketsPayloadSize(start, end);
  // The 5 octets are the start code and the rebuilt unit header; the two header octets of each
  // fragment are not counted in total.
  auto out = WithHeaderOf(*first, first->get_header_size() + total + 5);
  if (out->get_buffer() == nullptr) return;
  // Both header octets are read below, so a first fragment without data behind them ends the
  // hand-over with nothing delivered.
  if (first->get_payload_size() <= 2) {
    VLXRTP_WARNING_TRACE("CMMRTPSession4SVC::deliveFUPacket Payload size less than header size");
    return;
  }
  out->set_payload_size(total + 5);
  unsigned char* dst = out->get_payload_ptr();
  const unsigned char* fu = first->get_payload_ptr();
  std::memcpy(dst, kStartCode, 4);
  // Undoes the split made by setFUPayload: 0x7C and 0x85 give back 0x65. Every fragment carries
  // these bits, so this also works when the run begins with a middle fragment.
  dst[4] = static_cast<unsigned char>((fu[0] & 0xE0) | (fu[1] & 0x1F));
  dst += 5;
  std::memcpy(dst, fu + 2, static_cast<size_t>(first->get_payload_size() - 2));
  dst += first->get_payload_size() - 2;
  // No plus 1 here, unlike in getFUPacketsPayloadSize, since the first fragment is already copied:
  // start 65534 and end 1 leave 3 more.
  const int n = static_cast<uint16_t>(end - start);
  for (int i = 1; i <= n; ++i) {
    const auto seq = static_cast<unsigned short>(start + i);
    CVlxRtpPacket* p = getMediaPacketBySeq(seq);
    if (p == nullptr) {
      VLXRTP_WARNING_TRACE("CMMRTPSession4SVC::deliveFUPacket can't find packet, seq = " << seq);
      break;
    }
    if (p->get_payload_size() > 2) {
      std::memcpy(dst, p->get_payload_ptr() + 2, static_cast<size_t>(p->get_payload_size() - 2));
      dst += p->get_payload_size() - 2;
    }
  }
  // An unfinished unit keeps whatever type a new packet starts with.
  if (complete) out->set_packet_type(0);
  deliverPacket(out.get());
}
