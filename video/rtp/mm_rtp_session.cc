/*
 * Runs the receive side of an RTP session and owns its packet lists. InputReceivedData checks the
 * raw bytes, wraps them in a packet object and passes ownership on by payload type. A media packet
 * is stored by sequence number, recorded under its time stamp, handed to the sink, and then lets
 * kept FEC packets be retried. An FEC packet is tried at once and stored only if it may help
 * later. The time-stamp entries decide when stored packets are purged, so they must stay in step
 * with the lists.
 */
#include "video/rtp/mm_rtp_session.h"

#include <algorithm>

#include "video/rtp/rs_fec.h"
#include "video/rtp/vlx_rtp_trace.h"

namespace {

VlxRandomSeeding g_sessionSeeding;

const void* Ptr(const void* p) { return p; }

// Both lengths count from the start of the packet and so include the fixed RTP header; the receive
// check takes that header off before comparing with the payload size.
constexpr int kXorFecHeader = 24;
constexpr int kRsFecHeader = 20;

}  // namespace

CMMRTPSessionBase::CMMRTPSessionBase(IVlxRTPSessionSink* sink, unsigned int ssrc)
    : m_pSink(sink), m_ssrc(ssrc), m_mediaSeq(0), m_fecSeq(0) {
  // The casts keep the low 16 bits, so media and FEC numbering start at separate random points.
  // RsMapRetain is paired with the destructor's RsMapRelease; the deleted copy operations keep
  // that pairing one to one.
  m_mediaSeq = static_cast<uint16_t>(random32());
  m_fecSeq = static_cast<uint16_t>(random32());
  RsMapRetain();
}

CMMRTPSessionBase::~CMMRTPSessionBase() {
  displayStatisticInfo();
  m_pSink = nullptr;  // nothing reaches the sink while the lists go
  clearAllList();
  RsMapRelease();
}

// The 16-bit difference lets the order survive wrap-around: for a = 2 and b = 65535 it is 3, so a
// is later, while the swapped call gets 65533 and gives -1.
int CMMRTPSessionBase::compareSeq(unsigned short a, unsigned short b) {
  if (a == b) return 0;
  return static_cast<uint16_t>(a - b) > 0x8000 ? -1 : 1;
}

int CMMRTPSessionBase::compareTS(unsigned int a, unsigned int b) {
  if (a == b) return 0;
  return static_cast<uint32_t>(a - b) > 0x80000000u ? -1 : 1;
}

bool CMMRTPSessionBase::updateReceivedTS(unsigned int ts) {
  if (compareTS(ts, m_newestTS) != 1) return false;
  m_newestTS = ts;
  return true;
}

int CMMRTPSessionBase::random32() { return vlx_rtp_random(g_sessionSeeding); }

extern "C" void vlx_rtp_seed_random(unsigned int seed) {
  vlx_rtp_seed_library_random(seed);
  g_sessionSeeding.Seed(seed);
}

void CMMRTPSessionBase::ResetRandomForTesting() { g_sessionSeeding.ResetForTesting(); }

void CMMRTPSessionBase::displayStatisticInfo() {
  if (m_stat.createdMedia != 0) {
    VLXRTP_INFO_TRACE("CMMRTPSessionBase::displayStatisticInfo SourceID = "
                      << m_ssrc << ", CreatedMediaPacketNumber = " << m_stat.createdMedia
                      << ", CreatedFECPacketNumber = " << m_stat.createdFec);
  }
  if (m_stat.received != 0) {
    const uint32_t span = m_lastRecvTime - m_firstRecvTime;
    VLXRTP_INFO_TRACE("CMMRTPSessionBase::displayStatisticInfo SourceID = "
                      << m_ssrc << ", ReceivedTime = " << span << " ms"
                      << ", ReceivedPacketNumber = " << m_stat.received
                      << ", ReceivedPacketBytes = " << m_stat.receivedBytes
                      << ", ReceivedMediaPacketNumber = " << m_stat.receivedMedia
                      << ", ReceivedValidMediaPacketNumber = " << m_stat.validMedia
                      << ", ReceivedFECPacketNumber = " << m_stat.receivedFec
                      << ", ReceivedValidFECPacketNumber = " << m_stat.validFec
                      << ", RecoveredMediaPacketNumber = " << m_stat.recoveredMedia
                      << ", DeliveredDataBytes = " << m_stat.deliveredBytes);
  }
}

void CMMRTPSessionBase::clearAllList() {
  m_tsList.clear();  // entries free their unit records and lists
  m_mediaList.clear();
  m_fecList.clear();
  m_recoverList.clear();
  m_arrived.clear();
}

// Receive entry.

int CMMRTPSessionBase::InputReceivedData(unsigned char* data, int len, unsigned long nowMs) {
  // Gives -1 for input that fails a check, 1 for a payload type that is neither FEC nor media, and
  // otherwise the result of the path taken. Times and received counters change before the checks,
  // so rejected input is counted too.
  const auto now = static_cast<uint32_t>(nowMs);
  if (m_bFirstInput) {
    m_firstRecvTime = now;
    m_bFirstInput = false;
  }
  m_lastRecvTime = now;
  ++m_stat.received;
  m_stat.receivedBytes += static_cast<uint32_t>(len);
  if (data == nullptr) {
    VLXRTP_ERROR_TRACE("CMMRTPSessionBase::InputReceivedData load data failed"
                       << ", data = " << Ptr(data) << ", dataLen = " << len);
    return -1;
  }
  // The payload type byte is read only once the fixed header is there.
  if (len < CVlxRtpPacket::kFixedHeader) {
    VLXRTP_ERROR_TRACE("CMMRTPSessionBase::InputReceivedData check data validate failed"
                       << ", data = " << Ptr(data) << ", dataLen = " << len);
    return -1;
  }
  // The top bit of this byte is the marker and is masked off: 0xE2 gives 98, the default media
  // type.
  const unsigned int pt = data[1] & 0x7F;
  std::unique_ptr<CVlxRtpPacket> packet;
  // FEC is tested first and so wins if both payload types are the same number. XOR parity must be
  // built as a CRTPFECPacket, because recovery reaches its fields through a dynamic_cast.
  const bool fec = isFECPacket(pt);
  const bool rsAligned = fec && m_fecType != 0;
  if (!fec)
    packet = std::make_unique<CVlxRtpPacket>(data, len);
  else if (!rsAligned)
    packet = std::make_unique<CRTPFECPacket>(data, len);
  else
    packet = std::make_unique<CVlxRtpPacket>(data, len, RTP_PACKET_FOR_DEC_RS_FEC);
  if (packet->get_buffer() == nullptr || !packet->validate()) {
    VLXRTP_ERROR_TRACE("CMMRTPSessionBase::InputReceivedData check data validate failed"
                       << ", data = " << Ptr(data) << ", dataLen = " << len);
    return -1;
  }
  if (fec) {
    ++m_stat.receivedFec;
    // The callee takes ownership and wraps the pointer in a unique_ptr at once, so its early
    // returns free the packet.
    const int rv = inputReceivedFECPacket(packet.release());
    if (!rsAligned) {
      VLXRTP_ERROR_TRACE(
          "CMMRTPSessionBase::InputReceivedData payload type is FEC, but memomy alligned according to DATA. "
          "pHeader->ph_pt = "
          << pt << ",  m_fecPayloadType  = " << m_fecPayloadType);
    }
    return rv;
  }
  if (pt == m_mediaPayloadType) {
    ++m_stat.receivedMedia;
    return inputReceivedMediaPacket(packet.release());
  }
  VLXRTP_INFO_TRACE("CMMRTPSessionBase::InputReceivedData payload type is unknown" << ", type  = " << pt);
  return 1;
}

int CMMRTPSessionBase::inputReceivedMediaPacket(CVlxRtpPacket* raw) {
  std::unique_ptr<CVlxRtpPacket> packet(raw);
  if (!packet) {
    VLXRTP_ERROR_TRACE("CMMRTPSessionBase::inputReceivedMediaPacket invalid parameter: packet = " << Ptr(raw));
    return -1;
  }
  const uint16_t seq = packet->get_sequence_number();
  if (m_mediaList.count(seq) != 0) return 0;  // a duplicate: dropped
  ++m_stat.validMedia;
  m_stat.validMediaBytes += static_cast<uint32_t>(packet->get_buffer_size());
  const unsigned int ts = packet->get_timestamp();
  m_mediaList[seq] = std::move(packet);
  m_arrived.push_back(seq);  // the pass below takes it
  // The unit record must exist before the hand-over, since deliverPacket marks it delivered;
  // without the mark ForceHandover would hand the same unit over again.
  updateMediaDataInfo(ts, seq);
  dealPacket(raw);
  recoverPacketWithFEC();
  checkAllLists();
  return 0;
}

int CMMRTPSessionBase::inputReceivedFECPacket(CVlxRtpPacket* raw) {
  std::unique_ptr<CVlxRtpPacket> packet(raw);
  if (!packet) {
    VLXRTP_ERROR_TRACE("CMMRTPSessionBase::inputReceivedFECPacket invalid parameter: fecPacket = " << Ptr(raw));
    return -1;
  }
  // FEC fields are read only from a packet that holds its whole FEC header.
  const int fecHeader = m_fecType == 0 ? kXorFecHeader : kRsFecHeader;
  if (packet->get_payload_size() < fecHeader - CVlxRtpPacket::kFixedHeader ||
      packet->get_packet_size() < fecHeader) {
    VLXRTP_WARNING_TRACE("CMMRTPSessionBase::inputReceivedFECPacket fec packet is shorter than its header"
                         << ", packetLen = " << packet->get_packet_size());
    return -1;
  }
  const uint16_t seq = packet->get_sequence_number();
  if (m_fecList.count(seq) != 0) return 0;
  ++m_stat.validFec;
  m_stat.validFecBytes += static_cast<uint32_t>(packet->get_buffer_size());
  bool keep = false;
  // Tried before it is stored, so a packet whose group is already whole, or that rebuilds what is
  // missing now, does not enter the list and is freed on return.
  recoverPacketWithFEC(packet.get(), keep);
  if (keep && m_fecList.size() >= kMaxFecList) {
    VLXRTP_WARNING_TRACE("CMMRTPSessionBase::inputReceivedFECPacket fec list is full, fecSeq = " << seq);
    keep = false;
  }
  if (keep) {
    const unsigned int ts = packet->get_timestamp();
    m_fecList[seq] = std::move(packet);
    updateFECListInfo(ts, seq);
  }
  dealRecoverPacketList();
  return 0;
}

CVlxRtpPacket* CMMRTPSessionBase::getMediaPacketBySeq(unsigned short seq) const {
  auto it = m_mediaList.find(seq);
  return it == m_mediaList.end() ? nullptr : it->second.get();
}

stVlxRtpTSInfo& CMMRTPSessionBase::TSEntry(unsigned int ts) {
  auto& entry = m_tsList[ts];
  if (!entry) {
    entry = std::make_unique<stVlxRtpTSInfo>();
    // Set only when the entry is made, so later packets of the same time stamp do not extend its
    // life.
    entry->firstSeen = m_lastRecvTime;
  }
  return *entry;
}

void CMMRTPSessionBase::updateFECListInfo(unsigned int ts, unsigned short seq) { TSEntry(ts).fecSeqs.push_back(seq); }

// Keeps the entry in step with m_fecList. A stale number left here would, at purge, erase whatever
// FEC packet is then stored under it, since sequence numbers come round again.
void CMMRTPSessionBase::removeFECInfoFromList(unsigned int ts, unsigned short seq) {
  auto it = m_tsList.find(ts);
  if (it == m_tsList.end()) return;
  auto& seqs = it->second->fecSeqs;
  auto at = std::find(seqs.begin(), seqs.end(), seq);
  if (at != seqs.end()) seqs.erase(at);
}

// Lists the packet for the purge first, even when its unit's start is unknown, then makes or
// extends the unit's record. A unit from 65534 to 1 has uint16(1 - 65534) + 1 = 4 packets.
void CMMRTPSessionBase::updateMediaDataInfo(unsigned int ts, unsigned short seq) {
  stVlxRtpTSInfo& entry = TSEntry(ts);
  entry.mediaSeqs.push_back(seq);
  unsigned short start = 0;
  if (!findStartSeq(seq, start)) return;  // the unit's start is not known yet
  auto& rec = entry.units[start];
  if (!rec) {
    rec = std::make_unique<stVlxRtpDataInfo>();
    rec->start = start;
  }
  if (rec->complete) return;
  unsigned short end = 0;
  const bool found = findEndSeq(start, end);
  const int n = static_cast<uint16_t>(end - start) + 1;
  // Equality must pass: a one-packet unit gives n = 1 against the default count of 1, and complete
  // is set only here.
  if (n >= rec->count) {
    rec->count = n;
    rec->complete = found;
  }
}

stVlxRtpDataInfo* CMMRTPSessionBase::getMediaDataInfo(unsigned int ts, unsigned short seq) {
  unsigned short start = 0;
  if (!findStartSeq(seq, start)) return nullptr;
  auto it = m_tsList.find(ts);
  if (it == m_tsList.end()) return nullptr;
  auto unit = it->second->units.find(start);
  return unit == it->second->units.end() ? nullptr : unit->second.get();
}

// Age runs from an entry's making to the last receive time, so nothing expires while no input
// comes. At 5000 ms the entry stays, at 5001 ms it goes. Its packets are erased first, because the
// entry holds the numbers that name them.
void CMMRTPSessionBase::checkAllLists() {
  for (auto it = m_tsList.begin(); it != m_tsList.end();) {
    stVlxRtpTSInfo& entry = *it->second;
    if (static_cast<uint32_t>(m_lastRecvTime - entry.firstSeen) <= kPurgeAgeMs) {
      ++it;
      continue;
    }
    for (uint16_t seq : entry.mediaSeqs) m_mediaList.erase(seq);
    for (uint16_t seq : entry.fecSeqs) m_fecList.erase(seq);
    it = m_tsList.erase(it);  // with its unit records
  }
}

// Without a sink the packet is neither counted nor marked delivered. The sink gets a reference,
// not ownership.
void CMMRTPSessionBase::deliverPacket(CVlxRtpPacket* packet) {
  if (m_pSink == nullptr || packet == nullptr) return;
  m_stat.deliveredBytes += static_cast<uint32_t>(packet->get_payload_size());
  stVlxRtpDataInfo* rec = getMediaDataInfo(packet->get_timestamp(), packet->get_sequence_number());
  if (rec != nullptr && !rec->delivered) rec->delivered = true;
  m_pSink->OnRTPReceivedIndication(*packet);
}

// Hands over the units still undelivered under one time stamp, each through its first packet.
// Gives 0 if it tried at least one, 1 if the time stamp is unknown or nothing was left.
int CMMRTPSessionBase::ForceHandover(unsigned long timestamp) {
  auto it = m_tsList.find(static_cast<uint32_t>(timestamp));
  if (it == m_tsList.end()) return 1;
  int handed = 0;
  for (auto& [start, rec] : it->second->units) {
    if (rec->delivered) continue;
    forceHandoverPacket(getMediaPacketBySeq(start));
    ++handed;
  }
  return handed > 0 ? 0 : 1;
}

// The common variant: every media packet is a unit of its own.

void CMMRTPSessionBase::dealPacket(CVlxRtpPacket* packet) {
  if (packet == nullptr) {
    VLXRTP_ERROR_TRACE("CMMRTPSessionBase::dealPacket invalid parameter: packet = " << Ptr(packet));
    return;
  }
  packet->set_packet_type(0);
  deliverPacket(packet);
}

void CMMRTPSessionBase::forceHandoverPacket(CVlxRtpPacket* packet) {
  if (packet == nullptr) {
    VLXRTP_ERROR_TRACE("CMMRTPSessionBase::forceHandoverPacket invalid parameter: packet = " << Ptr(packet));
    return;
  }
  packet->set_packet_type(0);
  deliverPacket(packet);
}

// Start and end both equal seq here, so packet 700 becomes a unit with start 700 and count 1,
// complete at once. An override may return false while the bound is not known.
bool CMMRTPSessionBase::findStartSeq(unsigned short seq, unsigned short& start) {
  start = seq;
  return true;
}

bool CMMRTPSessionBase::findEndSeq(unsigned short seq, unsigned short& end) {
  end = seq;
  return true;
}

bool CMMRTPSessionBase::isStartSeq(unsigned short) { return true; }
bool CMMRTPSessionBase::isEndSeq(unsigned short) { return true; }
