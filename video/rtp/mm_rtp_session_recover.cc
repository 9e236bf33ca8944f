// The session's FEC recovery: XOR parity rebuilds one missing packet of its
// protected set, a Reed-Solomon group rebuilds all of its missing packets
// once k of its k + m packets are there. Rebuilt packets go through the
// recover list into the media list and are handed over like received ones,
// and each batch may let kept FEC packets rebuild more.
//
// A rebuilt packet is built from outside bytes, so it is kept only when its
// sizes agree with its buffer and it passes the packet check.
#include <algorithm>
#include <vector>

#include "video/rtp/mm_rtp_session.h"
#include "video/rtp/rs_fec.h"
#include "video/rtp/rs_fec_fields.h"
#include "video/rtp/vlx_rtp_trace.h"

namespace {

constexpr int kHeader = CVlxRtpPacket::kFixedHeader;
constexpr int kMaxGroup = 256;
constexpr int kMaskBits = 24;

const void* Ptr(const void* p) { return p; }

// One output buffer of the Reed-Solomon decode.
struct AlignedBlock {
  // p may be null when the allocation fails; recoverPacketWithRSFEC tests for that before it
  // decodes.
  explicit AlignedBlock(int n) : p(static_cast<unsigned char*>(vlx_malloc(static_cast<unsigned>(n)))) {}
  ~AlignedBlock() { vlx_free(p); }
  AlignedBlock(const AlignedBlock&) = delete;
  AlignedBlock& operator=(const AlignedBlock&) = delete;
  unsigned char* p;
};

}  // namespace

CVlxRtpPacket* CMMRTPSessionBase::getFECPacketBySeq(unsigned short seq) const {
  auto it = m_fecList.find(seq);
  return it == m_fecList.end() ? nullptr : it->second.get();
}

CVlxRtpPacket* CMMRTPSessionBase::getRecoverPacketBySeq(unsigned short seq) const {
  auto it = m_recoverList.find(seq);
  return it == m_recoverList.end() ? nullptr : it->second.get();
}

// Counting the recover list lets a packet rebuilt early in a walk help a later FEC packet before
// the rebuilt ones reach the media list.
CVlxRtpPacket* CMMRTPSessionBase::getPresentPacketBySeq(unsigned short seq) const {
  CVlxRtpPacket* p = getMediaPacketBySeq(seq);
  return p != nullptr ? p : getRecoverPacketBySeq(seq);
}

// For XOR the range is the full 24 numbers, whether set in the mask or not, so a retry may be
// needless but none is missed.
bool CMMRTPSessionBase::groupHasArrival(CVlxRtpPacket* fec, const std::vector<uint16_t>& arrived) const {
  uint16_t base = 0;
  int span = kMaskBits;
  if (m_fecType == 0) {
    auto* x = dynamic_cast<CRTPFECPacket*>(fec);
    if (x == nullptr) return true;  // tried, and dropped, as it stands
    base = x->get_fec_sequence_number_base();
  } else {
    base = rs_fec_fields::Base(*fec);
    span = rs_fec_fields::Mask(*fec);
  }
  // The 16-bit difference handles wrap-around: with base 65534, number 1 is at distance 3 and
  // inside, while 65533 is at 65535 and outside.
  auto inGroup = [&](uint16_t s) { return static_cast<uint16_t>(s - base) < span; };
  for (uint16_t s : arrived)
    if (inGroup(s)) return true;
  // Packets rebuilt earlier in the same walk count as arrivals too.
  for (const auto& entry : m_recoverList)
    if (inGroup(entry.first)) return true;
  return false;
}

// Makes one pass over the kept FEC packets, then merges what it rebuilt. The swap empties
// m_arrived, so the merge can note new arrivals for the next pass.
void CMMRTPSessionBase::recoverPacketWithFEC() {
  std::vector<uint16_t> arrived;
  arrived.swap(m_arrived);
  for (auto it = m_fecList.begin(); it != m_fecList.end();) {
    auto cur = it++;
    CVlxRtpPacket* fec = cur->second.get();
    if (fec == nullptr) continue;
    if (!groupHasArrival(fec, arrived)) continue;  // its group is as it was: still kept
    bool keep = false;
    recoverPacketWithFEC(fec, keep);
    if (!keep) {
      // The time-stamp entry is cleaned before the erase, because erasing frees fec, whose fields
      // are read here. The loop has already stepped past cur, so its iterator stays valid.
      removeFECInfoFromList(fec->get_timestamp(), fec->get_sequence_number());
      m_fecList.erase(cur);
    }
  }
  dealRecoverPacketList();
}

// On return keep tells the caller whether the packet may still help later. A FEC type other than 0
// or 1 leaves it false, so the packet is dropped.
void CMMRTPSessionBase::recoverPacketWithFEC(CVlxRtpPacket* fec, bool& keep) {
  keep = false;
  if (fec == nullptr) {
    VLXRTP_ERROR_TRACE("CMMRTPSessionBase::recoverPacketWithFEC invalid parameter: fecPacket = " << Ptr(fec));
    return;
  }
  if (m_fecType == 0)
    recoverPacketWithXORFEC(dynamic_cast<CRTPFECPacket*>(fec), keep);
  else if (m_fecType == 1)
    recoverPacketWithRSFEC(fec, keep);
}

// Counts which of the packets named by the mask are present. With base 100 and mask 0xE00000 these
// are 100, 101 and 102; if only 101 is absent, lost is 1 and it is rebuilt. With none lost the
// parity has no further use, and with two or more it is kept.
void CMMRTPSessionBase::recoverPacketWithXORFEC(CRTPFECPacket* fec, bool& keep) {
  keep = false;
  if (fec == nullptr) {
    VLXRTP_ERROR_TRACE("CMMRTPSessionBase::recoverPacketWithXORFEC invalid parameter: fecPacket = " << Ptr(fec));
    return;
  }
  const uint16_t base = fec->get_fec_sequence_number_base();
  const unsigned int mask = fec->get_fec_mask();
  int protectedCount = 0, present = 0;
  uint16_t missing = 0;
  for (int d = 0; d < kMaskBits; ++d) {
    if (((mask >> (23 - d)) & 1u) == 0) continue;
    const auto s = static_cast<uint16_t>(base + d);
    ++protectedCount;
    if (getPresentPacketBySeq(s) != nullptr)
      ++present;
    else
      missing = s;
  }
  const int lost = protectedCount - present;
  if (lost == 0) return;
  if (lost >= 2) {
    keep = true;
    return;
  }
  std::unique_ptr<CVlxRtpPacket> p(recoverPacket(missing, fec));
  // keep is still false here, so a failed rebuild drops the FEC packet as well.
  if (!p) return;
  VLXRTP_INFO_TRACE("CMMRTPSessionBase::recoverPacketWithXORFEC recoveredSeq = "
                    << p->get_sequence_number() << ", recoveredTS = " << p->get_timestamp()
                    << ", sourceID = " << m_ssrc);
  m_recoverList[missing] = std::move(p);
}

// Needs exactly one absent packet in the protected set: parity XOR the present packets then leaves
// that packet. For lengths 100, 60 and 80 the parity is 8, and 8 ^ 100 ^ 80 gives back 60. The
// caller owns the result; null means the rebuild failed.
CVlxRtpPacket* CMMRTPSessionBase::recoverPacket(unsigned short seq, CRTPFECPacket* fec) {
  if (fec == nullptr) {
    VLXRTP_ERROR_TRACE("CMMRTPSessionBase::recoverPacket invalid parameter: fecPacket = " << Ptr(fec));
    return nullptr;
  }
  const uint16_t base = fec->get_fec_sequence_number_base();
  const unsigned int mask = fec->get_fec_mask();
  std::vector<CVlxRtpPacket*> present;
  for (int d = 0; d < kMaskBits; ++d) {
    if (((mask >> (23 - d)) & 1u) == 0) continue;
    if (CVlxRtpPacket* q = getPresentPacketBySeq(static_cast<uint16_t>(base + d))) present.push_back(q);
  }
  // Taking one fixed header off the FEC packet leaves room for a fixed header and the parity
  // bytes: 1224 bytes give 1212, which is 12 for the header and 1200 of parity.
  const int capacity = fec->get_packet_size() - kHeader;
  auto p = std::make_unique<CVlxRtpPacket>(std::max(capacity, 0));
  if (p->get_buffer() == nullptr || capacity < kHeader) {
    VLXRTP_ERROR_TRACE("CMMRTPSessionBase::recoverPacket create packet failed"
                       << ", recoverSeq = " << seq << ", packetLen = " << capacity);
    return nullptr;
  }
  p->reset();
  bool pad = fec->get_fec_recover_pad_flag();
  bool ext = fec->get_fec_recover_extension_flag();
  int cc = fec->get_fec_recover_contrib_src_count();
  bool marker = fec->get_fec_recover_marker_flag();
  unsigned int pt = fec->get_fec_recover_payload_type();
  unsigned int ts = fec->get_fec_recover_timestamp();
  unsigned int length = fec->get_fec_recover_length();

  unsigned char* out = p->get_buffer() + kHeader;
  const int outLen = capacity - kHeader;
  // out is both input and output, so successive calls accumulate the XOR. Input beyond outLen is
  // cut off after a warning.
  auto fold = [&](unsigned char* bytes, int len) {
    if (len > outLen) {
      VLXRTP_WARNING_TRACE("CMMRTPSessionBase::recoverPacket recovered packet size is too small, recoveredSeq = "
                           << seq << ", recoveredLen = " << outLen << ", recoverLen = " << len);
    }
    deployXorProcess(out, out, bytes, std::min(len, outLen));
  };
  fold(fec->get_payload_ptr() + kHeader, fec->get_payload_size() - kHeader);
  for (CVlxRtpPacket* q : present) {
    pad ^= q->get_pad_flag();
    ext ^= q->get_extension_flag();
    cc ^= q->get_contrib_src_count();
    marker ^= q->get_marker_flag();
    pt ^= q->get_payload_type();
    ts ^= q->get_timestamp();
    length ^= static_cast<unsigned int>(q->get_packet_size() - kHeader);
    fold(q->get_buffer() + kHeader, q->get_packet_size() - kHeader);
  }
  length &= 0xFFFF;

  p->set_version(2);
  p->set_pad_flag(pad);
  p->set_extension_flag(ext);
  p->set_contrib_src_count(cc);
  p->set_marker_flag(marker);
  p->set_payload_type(pt & 0x7F);
  p->set_sequence_number(seq);
  p->set_timestamp(ts);
  p->set_sync_source(fec->get_sync_source());
  // The rebuilt size and header come from parity: both must lie inside the
  // buffer, and the packet must pass the check a received one does.
  const int size = static_cast<int>(length) + kHeader;
  // A size above capacity skips get_header_size, which would otherwise be given more bytes than
  // the buffer holds, and shares the zero result that means failure.
  const int header = size <= capacity ? CVlxRtpPacket::get_header_size(p->get_buffer(), size) : 0;
  if (header == 0) {
    VLXRTP_WARNING_TRACE("CMMRTPSessionBase::recoverPacket recovered packet is dropped, its sizes do not fit"
                         << ", recoveredSeq = " << seq << ", recoveredLen = " << size << ", bufferLen = " << capacity);
    return nullptr;
  }
  p->set_payload_size(size - header);
  if (!p->validate()) return nullptr;
  p->set_packet_type(1);
  return p.release();
}

// Decodes once k of the k + m packets are present. Media packets take positions 0 to k - 1, parity
// packets k to k + m - 1. With k = 4, m = 2 and media position 1 lost, received becomes 0, 2, 3, 4
// and missing holds 1. Too few packets keep the FEC packet; a whole group or sizes that disagree
// drop it.
void CMMRTPSessionBase::recoverPacketWithRSFEC(CVlxRtpPacket* fec, bool& keep) {
  keep = false;
  if (fec == nullptr) {
    VLXRTP_ERROR_TRACE("CMMRTPSessionBase::recoverPacketWithRSFEC invalid parameter: fecPacket = " << Ptr(fec));
    return;
  }
  const int k = rs_fec_fields::Mask(*fec);
  const int m = rs_fec_fields::Count(*fec);
  if (k + m > kMaxGroup) {
    VLXRTP_WARNING_TRACE("CMMRTPSessionBase::recoverPacketWithRSFEC total number of packet and fec is over 256.");
    return;
  }
  const uint16_t mediaBase = rs_fec_fields::Base(*fec);
  const uint16_t fecSeq = fec->get_sequence_number();
  const int fecIndex = rs_fec_fields::Index(*fec);
  // The index is this packet's place among the group's parity packets, so fecSeq 1 with index 3
  // gives a first parity number of 65534.
  const auto fecBase = static_cast<uint16_t>(fecSeq - fecIndex);

  std::vector<int> received, missing;
  std::vector<CVlxRtpPacket*> packets;  // per received position
  received.reserve(static_cast<size_t>(k));
  packets.reserve(static_cast<size_t>(k));
  for (int x = 0; x < k; ++x) {
    if (CVlxRtpPacket* q = getPresentPacketBySeq(static_cast<uint16_t>(mediaBase + x))) {
      received.push_back(x);
      packets.push_back(q);
    } else {
      missing.push_back(x);
      // More missing than parity packets: the group cannot be decoded yet,
      // whatever the rest holds.
      if (static_cast<int>(missing.size()) > m) {
        keep = true;
        return;
      }
    }
  }
  if (missing.empty()) return;
  // Stops at k entries, as the arrays and the decode below use exactly k. This packet is taken
  // from the argument because a newly received one is tried before it enters m_fecList.
  for (int x = 0; x < m && static_cast<int>(received.size()) < k; ++x) {
    const auto s = static_cast<uint16_t>(fecBase + x);
    CVlxRtpPacket* q = s == fecSeq ? fec : getFECPacketBySeq(s);
    if (q == nullptr) continue;
    received.push_back(k + x);
    packets.push_back(q);
  }
  if (static_cast<int>(received.size()) < k) {
    keep = true;
    return;
  }

  // Two decodes share the same positions, one over packet bytes and one over four-octet lengths.
  // The lengths are needed because packets of a group may differ in size while each output block
  // has F bytes.
  std::vector<unsigned char*> strings(k), lengthStrings(k), outs(missing.size()), lengthOuts(missing.size());
  std::vector<int> sizes(k);
  std::vector<uint32_t> lengthSymbols(k), decodedLengths(missing.size(), 0);
  int maxPacketLen = 0, maxFecPayloadLen = 0;
  for (int j = 0; j < k; ++j) {
    CVlxRtpPacket* q = packets[j];
    uint32_t symbol;
    if (received[j] < k) {
      // Media is coded from its first header byte, so a decoded block carries its own sequence
      // number, which is checked below. Parity bytes start after the FEC header in the payload.
      strings[j] = q->get_buffer();
      sizes[j] = q->get_packet_size();
      symbol = static_cast<uint32_t>(sizes[j]);
      maxPacketLen = std::max(maxPacketLen, sizes[j]);
    } else {
      strings[j] = q->get_payload_ptr() + rs_fec_fields::kHeader;
      sizes[j] = std::max(q->get_payload_size() - rs_fec_fields::kHeader, 0);
      symbol = rs_fec_fields::RecoverLength(*q);
      maxFecPayloadLen = std::max(maxFecPayloadLen, sizes[j]);
    }
    // Low octet first, as the coder works on each octet position alone.
    unsigned char* b = reinterpret_cast<unsigned char*>(&lengthSymbols[j]);
    // Writing the octets by shifts gives the same bytes on any host: 1200 becomes B0 04 00 00.
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(symbol >> (8 * i));
    lengthStrings[j] = b;
  }
  const int F = fec->get_payload_size() - rs_fec_fields::kHeader;
  // F must cover the longest media packet and equal the longest parity used. With media of 900 and
  // 1200 bytes, a parity length of 1200 passes and 1100 drops the FEC packet.
  if (F < maxPacketLen || F != maxFecPayloadLen) {
    VLXRTP_WARNING_TRACE("CMMRTPSessionBase::recoverPacketWithRSFEC fec payoad size is dubitable, fecPayloadSize = "
                         << F << ", maxPacketLen = " << maxPacketLen << ", maxFecPayloadLen = " << maxFecPayloadLen);
    return;
  }
  std::vector<std::unique_ptr<AlignedBlock>> blocks;
  for (size_t r = 0; r < missing.size(); ++r) {
    blocks.push_back(std::make_unique<AlignedBlock>(F));
    outs[r] = blocks.back()->p;
    lengthOuts[r] = reinterpret_cast<unsigned char*>(&decodedLengths[r]);
  }
  rs_param_* model = GetRsModel(k, k + m);
  if (model == nullptr) {
    VLXRTP_ERROR_TRACE("CMMRTPSessionBase::recoverPacketWithRSFEC get rs model failed"
                       << ", k = " << k << ", n = " << k + m);
    // A missing model keeps the packet, unlike the size failure above, so the decode can be tried
    // again when another packet of the group arrives.
    keep = true;
    return;
  }
  bool allocated = true;
  for (unsigned char* o : outs) allocated = allocated && o != nullptr;
  const int count = static_cast<int>(missing.size());
  // A failed decode gives no packet; it counts with the mismatches.
  bool decoded =
      allocated &&
      CRsFec::Decode(model, strings.data(), sizes.data(), received.data(), outs.data(), missing.data(), count) == 0 &&
      CRsFec::Decode(model, lengthStrings.data(), 4, received.data(), lengthOuts.data(), missing.data(), count) == 0;
  bool mismatch = !decoded;
  for (int r = 0; decoded && r < count; ++r) {
    const unsigned char* lb = lengthOuts[r];
    const uint32_t len = lb[0] | (lb[1] << 8) | (lb[2] << 16) | (static_cast<uint32_t>(lb[3]) << 24);
    const auto expected = static_cast<uint16_t>(mediaBase + missing[r]);
    std::unique_ptr<CVlxRtpPacket> p;
    // The decoded length is bounded before use: at least a fixed header, at most the F bytes of
    // the block. A bad one drops this packet only, and the loop goes on with the others.
    if (len >= static_cast<uint32_t>(kHeader) && len <= static_cast<uint32_t>(F))
      p = std::make_unique<CVlxRtpPacket>(outs[r], static_cast<int>(len));
    if (!p || p->get_buffer() == nullptr || !p->validate()) {
      VLXRTP_WARNING_TRACE("CMMRTPSessionBase::recoverPacketWithRSFEC recovered packet is dropped"
                           << ", recoveredLen = " << len << ", requestSeq = " << expected);
      mismatch = true;
      continue;
    }
    // m_recoverList is keyed by expected, so a packet that names another number must not be filed
    // there.
    if (p->get_sequence_number() != expected) {
      VLXRTP_WARNING_TRACE("CMMRTPSessionBase::recoverPacketWithRSFEC recover seq number is differ with request"
                           << ", recoveredSeq = " << p->get_sequence_number() << ", requestSeq = " << expected);
      mismatch = true;
      continue;
    }
    VLXRTP_INFO_TRACE("CMMRTPSessionBase::recoverPacketWithRSFEC recoveredSeq = "
                      << expected << ", recoveredTS = " << p->get_timestamp() << ", sourceID = " << m_ssrc);
    m_recoverList[expected] = std::move(p);
  }
  if (mismatch) {
    VLXRTP_WARNING_TRACE("CMMRTPSessionBase::recoverPacketWithRSFEC recover seq number is differ with request"
                         << ", fecSeq = " << fecSeq << ", fecIndex = " << fecIndex << ", fecBaseSeq = " << fecBase
                         << ", fecNum = " << m << ", packetBaseSeq = " << mediaBase << ", packetNum = " << k);
  }
}

// Moves rebuilt packets into the media list by the same steps as received ones. It and
// recoverPacketWithFEC call each other until a round adds nothing; this ends because an FEC packet
// that rebuilt something is not kept.
void CMMRTPSessionBase::dealRecoverPacketList() {
  PacketList batch;
  // Swapped out first, because the pass below can fill m_recoverList again.
  batch.swap(m_recoverList);
  int taken = 0;
  for (auto& [seq, packet] : batch) {
    if (!packet) continue;
    // A packet that arrived since the rebuild stays; the rebuilt one goes.
    if (m_mediaList.count(seq) != 0) continue;
    ++m_stat.recoveredMedia;
    m_stat.recoveredBytes += static_cast<uint32_t>(packet->get_buffer_size());
    CVlxRtpPacket* raw = packet.get();
    const unsigned int ts = raw->get_timestamp();
    m_mediaList[seq] = std::move(packet);
    m_arrived.push_back(seq);  // the pass after the batch takes it
    updateMediaDataInfo(ts, seq);
    dealPacket(raw);
    ++taken;
  }
  // One pass serves the whole batch instead of one per packet, and with nothing taken the mutual
  // calls stop here.
  if (taken > 0) {
    recoverPacketWithFEC();
    checkAllLists();
  }
}
