/*
 * Turns outgoing frames into data packets plus XOR repair packets, and rebuilds incoming frames
 * from whichever of both arrive. On the sending side the data packets go through doSendPacket
 * first, and the repair packets are then computed from those same pooled packets, so the pool is
 * reset last. On the receiving side a data pack finds or opens a Frame, StartFrame prepares it,
 * onReceiveData files the pack by sequence offset, and kept FEC packs are tried again. Pending
 * frames sit in m_frames in timestamp order and leave from the front; emptied ones go to
 * m_freeFrames for reuse. The two history lists keep late packs from reopening a frame that has
 * left.
 */
#include "rtp/rtplib/video_fec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "rtp/rtplib/fec_trace.h"
#include "rtp/platform/rtp_assert.h"
#include "rtp/platform/rtp_config.h"
#include "rtp/rtplib/rtp_processor.h"
#include "rtp/rtplib/rtp_source.h"

namespace {

using fec_trace::kError;
using fec_trace::kInfo;
using fec_trace::kWarning;
constexpr int kBadArgument = 10008;
// Frame index that marks a frame of parameter sets instead of a picture. m_prevFrameIndex also
// starts at this value.
constexpr uint8_t kParameterSets = 255;

void Trace(int category, const std::string& text) { fec_trace::Line(category, text); }
std::string Self(const void* p) { return fec_trace::This(p); }

// Signed distance from base to seq that survives the 16-bit wrap: seq 2 with base 65534 gives 4,
// and seq 65534 with base 2 gives -4. The result is meaningful only while the two numbers are less
// than 32768 apart.
int Offset(uint16_t seq, uint16_t base) {
  return static_cast<int16_t>(static_cast<uint16_t>(seq - base));
}

// Moves a record and its memory ownership.
template <class T>
void MoveInto(T& to, T& from) {
  // The flag is handed over explicitly after the assignment, so at most one of the two records is
  // marked as owner of the memory.
  to = from;
  to.m_ownMem = from.m_ownMem;
  from.m_ownMem = false;
}

// The 4 extension bytes of a packet (zeros without an extension).
void ExtensionBytes(const CRTPPacket& p, unsigned char out[4]) {
  // The buffer is cleared first so that it holds defined bytes even if get_extension writes
  // nothing; the XOR in processFecPacket reads all four.
  std::memset(out, 0, 4);
  int length = 4;
  p.get_extension(0, out, &length);
}

}  // namespace

// ---------------------------------------------------------------- frames

CVideoFec::Frame::Frame(CVideoFec& owner) : m_owner(owner) {
  reset();
  Trace(kInfo, "CVideoFec::Frame::Frame()" + Self(this));
}

CVideoFec::Frame::~Frame() {
  reset();
  Trace(kInfo, "CVideoFec::Frame::~Frame()" + Self(this));
}

// m_base_seq is left alone because onReceiveData sets it again when the first pack enters an empty
// m_packs. Clearing m_in_use is what makes OnDataPacket run StartFrame before it files a pack
// here.
void CVideoFec::Frame::reset() {
  m_timestamp = 0;
  m_frame_index = 0;
  m_in_use = false;
  m_first_slice_complete = false;
  m_integrated = false;
  m_packs.clear();
  m_slices.clear();
  m_kept_fec.clear();
}

void CVideoFec::Frame::onReceiveData(DataPack& pack, bool /*recovered*/) {
  // The first pack to arrive defines index 0, whatever its place in the frame. Packs sent before
  // it get negative indexes: with base 100, sequence 98 is filed at -2.
  if (m_packs.count() == 0) {
    m_base_seq = pack.m_sequence;
  } else if (m_frame_index == kParameterSets) {
    return;  // the parameter-set frame holds one pack
  }
  // The frame keeps the pack after this call returns, so a pack that only borrows its bytes must
  // get its own copy first.
  if (!pack.m_ownMem) pack.copyMemory();
  const int index = Offset(pack.m_sequence, m_base_seq);
  const PackExtInfo info = pack.m_info;
  const uint16_t seq = pack.m_sequence;
  // put() comes before the slice counters are touched, so a pack that makes it throw is not
  // counted as received.
  m_packs.put(index, pack);
  // The high four bits of byte 4 are the slice index and the low four the number of slices, which
  // StartFrame used to size m_slices.
  const size_t s = info.m_buf[4] >> 4;
  if (s >= m_slices.size()) {
    Trace(kError, "CVideoFec::Frame::onReceiveData(), sidx>=m_slices.size(), sidx=" +
                      std::to_string(s) + " size =" + std::to_string(m_slices.size()) + Self(this));
    RTP_ASSERT(s < m_slices.size());
    return;
  }
  Slice& slice = m_slices[s];
  if (!slice.initialised) {
    slice.initialised = true;
    slice.count = info.m_buf[3];
    // Bytes 2 and 3 are the packet's position in its slice and the slice's packet count. The slice
    // start follows from whichever packet comes first: index 5 at position 2 puts packet 0 at
    // index 3.
    slice.first = index - info.m_buf[2];
    slice.received = 0;
  } else if (slice.count != 0 && slice.count == slice.received) {
    Trace(kInfo, "CVideoFec::Frame::onReceiveData, slice already integrated! drop pack! ts=" +
                     std::to_string(m_timestamp) + ", seq=" + std::to_string(seq) + Self(this));
    return;
  }
  if (++slice.received == slice.count && s == 0) m_first_slice_complete = true;
}

// Complete means that slice 0 is complete and every slice has a known count that equals its
// received packs. A positive answer is latched in m_integrated until reset().
bool CVideoFec::Frame::integrated() {
  if (m_integrated) return true;
  if (!m_in_use || !m_first_slice_complete) return false;
  for (const Slice& s : m_slices) {
    if (s.count <= 0 || s.count != s.received) return false;
  }
  m_integrated = true;
  return true;
}

// Measures the unbroken run of packs from the start of the slice and stops at the first gap, since
// bytes behind a gap could not be joined correctly. With packets 0, 1 and 3 of 4 present, *packs
// becomes 2. The 4 info bytes in front of each payload are not counted.
size_t CVideoFec::Frame::LeadingBytes(const Slice& s, int* packs) {
  size_t bytes = 0;
  int n = 0;
  for (; n < s.count; ++n) {
    const int index = s.first + n;
    if (index >= kMaxPacks || index <= -kMaxPacks || !m_packs.exist(index)) break;
    const DataPack& p = m_packs.at(index);
    bytes += p.m_payload_size > 4 ? p.m_payload_size - 4 : 0;
  }
  *packs = n;
  return bytes;
}

// Joins the leading runs of all slices into one packet. The first slice whose packet 0 is present
// supplies the header fields; without such a slice, or without any bytes, nothing is handed over.
void CVideoFec::Frame::frameHandover() {
  size_t start = m_slices.size();
  for (size_t i = 0; i < m_slices.size(); ++i) {
    const Slice& s = m_slices[i];
    if (s.initialised && s.first < kMaxPacks && s.first > -kMaxPacks && m_packs.exist(s.first)) {
      start = i;
      break;
    }
  }
  if (start == m_slices.size()) return;
  int total = 0;
  size_t bytes = 0;
  std::vector<int> runs(m_slices.size(), 0);
  // This pass measures and the later one copies. Both use runs[], so the bytes written match the
  // size the packet was created with.
  for (size_t i = 0; i < m_slices.size(); ++i) {
    if (i >= start) total += m_slices[i].count;
    if (m_slices[i].initialised) bytes += LeadingBytes(m_slices[i], &runs[i]);
  }
  if (bytes == 0) return;
  const DataPack& head = m_packs.at(m_slices[start].first);
  CRTPPacket packet(static_cast<int>(bytes) + 20);
  packet.set_version(2);
  packet.set_marker_flag(head.m_marker);
  packet.set_sync_source(head.m_ssrc);
  packet.set_timestamp(head.m_timestamp);
  packet.set_sequence_number(head.m_sequence);
  const unsigned char ext[4] = {head.m_info.m_buf[0], head.m_info.m_buf[1], 0,
                                static_cast<unsigned char>(total)};
  packet.set_extension(head.m_ext_profile, ext, 4);
  unsigned char* out = packet.get_payload_ptr();
  for (size_t i = 0; i < m_slices.size(); ++i) {
    Slice& s = m_slices[i];
    for (int n = 0; n < runs[i]; ++n) {
      const DataPack& p = m_packs.at(s.first + n);
      if (p.m_payload_size > 4) {
        std::memcpy(out, p.m_payload + 4, p.m_payload_size - 4);
        out += p.m_payload_size - 4;
      }
    }
    if (s.count > 0 && runs[i] == s.count) s.delivered = true;
  }
  packet.set_payload_size(static_cast<int>(bytes));
  // Type 0 tells the sink that the frame is complete, type 1 that parts are missing.
  packet.set_packet_type(integrated() ? 0 : 1);
  __session_data& session = m_owner.m_session;
  if (session.rtp_processor != nullptr && session.sink != nullptr) {
    session.sink->OnRTPFrameRecvIndicate(packet, session.rtp_processor->GetMediaType());
  }
}

// Last step in a frame's life: records the outcome, delivers what is there and empties the frame.
// An exception derived from std::exception is logged and the delivery lost, but reset() still
// runs, so the object can be reused.
void CVideoFec::Frame::forceHandover() {
  try {
    // Parameter sets may share a timestamp with their picture. If they entered a history list,
    // allocFrame would drop every later pack of that picture, because it checks the histories by
    // timestamp alone.
    if (m_frame_index != kParameterSets) {
      const bool whole = integrated();
      m_owner.m_frameStates[m_timestamp].integrated = whole;
      (whole ? m_owner.m_integratedHistory : m_owner.m_forcedHistory).push_back(m_timestamp);
    }
    frameHandover();
  } catch (const std::exception& e) {
    Trace(kError, std::string("dirty data read in CVideoFec::Frame::forceHandover, the frame will "
                              "be drop! original error msg: ") +
                      e.what() + Self(this));
  }
  reset();
}

// Returns 1 when a pack was rebuilt and filed, 0 when nothing was repaired, and -3 for an empty
// mask. With keep set, a pack that cannot help yet is stored in m_kept_fec.
int CVideoFec::Frame::onFecPackReceived(FecPack& fec, bool keep) {
  uint16_t numbers[8];
  int related = 0;
  for (int i = 0; i < 24 && related < 8; ++i) {
    // The top bit of the 24-bit mask stands for m_sn_base and each lower bit for the next number.
    // Mask 0xC00000 with base 100 names packets 100 and 101.
    if ((fec.m_mask >> (23 - i)) & 1u) numbers[related++] = static_cast<uint16_t>(fec.m_sn_base + i);
  }
  if (!RTP_ASSERT(related > 0)) return -3;
  int present = 0, missing = 0, lastPresent = -1;
  for (int k = 0; k < related; ++k) {
    if (m_packs.exist(Offset(numbers[k], m_base_seq))) {
      ++present;
      lastPresent = k;
    } else {
      ++missing;
    }
  }
  if (missing == 0) return 0;
  // XOR can restore one unknown from one known packet, so repair needs a single loss among at most
  // two packets. If the mask names just one, the FEC pack carries that packet's bytes directly.
  if (missing == 1 && related <= 2) {
    DataPack out;
    bool ok;
    if (related == 1) {
      ok = fec.recoverFromSelf(out);
      out.m_sequence = fec.m_sn_base;
    } else {
      const DataPack& have = m_packs.at(Offset(numbers[lastPresent], m_base_seq));
      ok = fec.recover(have, out);
      // Picks the other entry of the pair: if entry 0 is present the lost one is 1, and if 1 is
      // present it is 0.
      out.m_sequence = numbers[(lastPresent + 1) % 2];
    }
    if (!ok) return 0;  // the length recovery does not fit what arrived
    onReceiveData(out, true);
    return 1;
  }
  // OnDataPacket passes false for packs that already sit in m_kept_fec; storing them again would
  // grow the list it is walking.
  if (keep) {
    m_kept_fec.emplace_back();
    if (!fec.m_ownMem) fec.copyMemory();
    MoveInto(m_kept_fec.back(), fec);
  }
  return 0;
}

// ---------------------------------------------------------------- CVideoFec

CVideoFec::CVideoFec(IMmRtpSessionSinkPlc* sink, __session_data& session)
    : m_sink(sink), m_session(session),
      m_sendTimestamp(static_cast<uint32_t>(CRTPSource::rand())) {
  const int limit = session.config != nullptr
                        ? session.config->getInt("ReceiveFrameBufferMaxLen", 3)
                        : 3;
  // At least one frame must be pending for a new one to start.
  m_receiveFrameLimit = limit < 1 ? 1u : static_cast<uint32_t>(limit);
  Trace(kInfo, "CVideoFec::CVideoFec, m_receiveFrameLimit=" + std::to_string(m_receiveFrameLimit) +
                   Self(this));
}

CVideoFec::~CVideoFec() {
  // Frames move between the two lists and are in one at a time, so each is deleted once. Frames
  // still pending are freed without being handed over.
  for (Frame* f : m_frames) delete f;
  for (Frame* f : m_freeFrames) delete f;
}

// Returns 0 and leaves the outputs untouched for an unknown timestamp, otherwise 1. An entry
// exists from StartFrame until updateHistoryList drops its timestamp, so a frame still pending is
// reported as not integrated.
int CVideoFec::getFrameInfo(unsigned long timestamp, unsigned char& nri, int& frameIndex,
                            bool& integrated) {
  const auto it = m_frameStates.find(static_cast<uint32_t>(timestamp));
  if (it == m_frameStates.end()) return 0;
  nri = it->second.nri;
  frameIndex = it->second.frame_index == kParameterSets ? -1 : it->second.frame_index;
  integrated = it->second.integrated;
  return 1;
}

bool CVideoFec::InHistory(const std::deque<uint32_t>& history, uint32_t ts) const {
  return std::find(history.begin(), history.end(), ts) != history.end();
}

void CVideoFec::onDataReceived(RtpData& d) {
  // Nothing thrown while filing may leave the library.
  try {
    if (d.m_payload_type == kFecPayloadType) {
      OnFecPacket(d);
    } else {
      OnDataPacket(d);
    }
  } catch (const std::exception& e) {
    Trace(kError, std::string("CVideoFec::onDataReceived: ") + e.what() + Self(this));
  } catch (...) {
    Trace(kError, "CVideoFec::onDataReceived: unknown exception" + Self(this));
  }
}

void CVideoFec::OnFecPacket(RtpData& d) {
  FecPack pack;
  if (!pack.fromRtpData(d)) {
    Trace(kWarning, "CVideoFec::onDataReceived FEC pack shorter than its header, dropped" + Self(this));
    return;
  }
  Frame* frame = allocFrameForFecPack(pack);
  if (frame == nullptr) return;
  try {
    frame->onFecPackReceived(pack, true);
  } catch (const e_overwrite&) {
    pack.freeMemory();
  } catch (const std::exception& e) {
    Trace(kError, std::string("CVideoFec::onDataReceived FEC pack: ") + e.what() + Self(this));
    // The frame could not take the repair, so it is given up: what it holds is delivered and it
    // leaves the pending list.
    cleanFrame(frame);
  }
}

void CVideoFec::OnDataPacket(RtpData& d) {
  if (!RTP_ASSERT(d.m_extension && d.m_ext_length == RTP_EXTEN_SIZE)) return;
  DataPack pack;
  if (!pack.fromRtpData(d)) {
    Trace(kWarning, "CVideoFec::onDataReceived DATA pack without its 4 info bytes, dropped" +
                        Self(this));
    return;
  }
  Frame* frame = allocFrame(pack);
  if (frame == nullptr) return;
  // A frame fresh from pumpAndFill is still blank. StartFrame has to run before onReceiveData,
  // which needs m_slices sized, and it also collects the FEC packs that were waiting for this
  // timestamp.
  if (!frame->m_in_use) StartFrame(*frame, pack);
  try {
    frame->onReceiveData(pack, false);
    // FEC packs that came before this pack may repair something now.
    for (bool again = true; again;) {
      again = false;
      // The scan restarts after each repair, because erase ends the iterator and a rebuilt pack
      // can make an earlier entry usable. With FEC (2,3) and (1,2) kept and pack 1 arriving, the
      // first scan restores 2 and the second restores 3.
      for (auto it = frame->m_kept_fec.begin(); it != frame->m_kept_fec.end(); ++it) {
        if (frame->onFecPackReceived(*it, false) == 1) {
          frame->m_kept_fec.erase(it);
          again = true;
          break;
        }
      }
    }
  } catch (const e_overwrite&) {
    // Frees the copy that onReceiveData may have made. The frame itself stays pending with what it
    // already holds.
    pack.freeMemory();
    return;
  } catch (const std::exception& e) {
    Trace(kError, std::string("CVideoFec::onDataReceived DATA pack: ") + e.what() + Self(this));
    cleanFrame(frame);
    return;
  }
  // Only the oldest pending frame may start a handover, which keeps delivery in timestamp order. A
  // newer frame that completes early waits behind it.
  if (!m_frames.empty() && m_frames.front() == frame && frame->integrated()) HandOverReady();
}

CVideoFec::Frame* CVideoFec::allocFrameForFecPack(FecPack& pack) {
  if (InHistory(m_integratedHistory, pack.m_timestamp)) return nullptr;
  if (InHistory(m_forcedHistory, pack.m_timestamp)) {
    Trace(kWarning, "CVideoFec::allocFrameForFecPack: The frame with ts=" +
                        std::to_string(pack.m_timestamp) +
                        " has been force delivered, drop the fec pack!" + Self(this));
    return nullptr;
  }
  for (Frame* f : m_frames) {
    // A FEC pack is matched by timestamp alone, so the parameter-set frame must be skipped here:
    // the sender makes no FEC for it, and it can share the picture's timestamp.
    if (f->m_timestamp == pack.m_timestamp && f->m_frame_index != kParameterSets) return f;
  }
  m_waitingFecPacks.emplace_back();
  // No data pack of this frame has opened it yet. The pack is parked with its own copy of the
  // bytes until StartFrame sees the same timestamp.
  pack.copyMemory();
  MoveInto(m_waitingFecPacks.back(), pack);
  return nullptr;
}

CVideoFec::Frame* CVideoFec::allocFrame(DataPack& pack) {
  if (InHistory(m_integratedHistory, pack.m_timestamp)) {
    Trace(kInfo, "CVideoFec::allocFrame: The frame with ts=" + std::to_string(pack.m_timestamp) +
                     " has integrated, drop the redundant pack!" + Self(this));
    return nullptr;
  }
  if (InHistory(m_forcedHistory, pack.m_timestamp)) {
    Trace(kWarning, "CVideoFec::allocFrame: The frame with ts=" +
                        std::to_string(pack.m_timestamp) +
                        " has been force delivered, drop the pack!" + Self(this));
    return nullptr;
  }
  // Timestamp and frame index must both match, since parameter sets and a picture can be pending
  // under one timestamp.
  for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it) {
    if ((*it)->m_timestamp == pack.m_timestamp && (*it)->m_frame_index == pack.m_info.m_buf[5]) {
      return *it;
    }
  }
  updateHistoryList();
  return pumpAndFill(pack);
}

// Trims both histories to the newest kHistory timestamps and erases the matching frame states,
// which would otherwise pile up. A pack whose timestamp has been trimmed is no longer recognised
// as late and opens a new frame.
void CVideoFec::updateHistoryList() {
  while (m_integratedHistory.size() > kHistory) {
    m_frameStates.erase(m_integratedHistory.front());
    m_integratedHistory.pop_front();
  }
  while (m_forcedHistory.size() > kHistory) {
    m_frameStates.erase(m_forcedHistory.front());
    m_forcedHistory.pop_front();
  }
}

void CVideoFec::Retire(Frame* frame) {
  // The handover must come first, because it needs the frame's packs and leaves the object empty
  // for the free list.
  frame->forceHandover();
  m_frames.remove(frame);
  m_freeFrames.push_back(frame);
}

void CVideoFec::HandOverReady() {
  while (!m_frames.empty() && m_frames.front()->integrated()) Retire(m_frames.front());
}

CVideoFec::Frame* CVideoFec::requisitionFrame() {
  Frame* f;
  if (!m_freeFrames.empty()) {
    f = m_freeFrames.front();
    m_freeFrames.pop_front();
  } else {
    f = new Frame(*this);
    ++m_made_frames;
  }
  f->reset();
  return f;
}

CVideoFec::Frame* CVideoFec::pumpAndFill(const DataPack& pack) {
  // Complete frames at the front leave first; if the window is still full, the oldest are forced
  // out incomplete. With a limit of 3 and three incomplete frames pending, one is retired to make
  // room.
  HandOverReady();
  while (!m_frames.empty() && m_frames.size() >= m_receiveFrameLimit) Retire(m_frames.front());
  Frame* f = requisitionFrame();
  const bool parameterSets = pack.m_info.m_buf[5] == kParameterSets;
  auto at = m_frames.end();
  while (at != m_frames.begin()) {
    Frame* before = *std::prev(at);
    // The signed difference keeps the order across the 32-bit wrap: timestamp 5 against 4294967290
    // gives 11, so the new frame goes behind.
    const int32_t diff = static_cast<int32_t>(pack.m_timestamp - before->m_timestamp);
    // Parameter sets step in front of a picture with the same timestamp, so that they are
    // delivered before it.
    const bool passOver = parameterSets && diff == 0 && before->m_frame_index != kParameterSets;
    if (diff >= 0 && !passOver) break;
    --at;
  }
  m_frames.insert(at, f);
  return f;
}

void CVideoFec::StartFrame(Frame& frame, const DataPack& pack) {
  frame.reset();
  frame.m_in_use = true;
  frame.m_timestamp = pack.m_timestamp;
  frame.m_frame_index = pack.m_info.m_buf[5];
  frame.m_slices.assign(pack.m_info.m_buf[4] & 15u, Slice());
  // The state map is keyed by timestamp, so writing an entry for parameter sets would overwrite
  // that of a picture sharing it.
  if (frame.m_frame_index != kParameterSets) {
    FrameState& state = m_frameStates[pack.m_timestamp];
    state.integrated = false;
    state.nri = static_cast<uint8_t>(pack.m_info.m_buf[6] >> 6);
    state.frame_index = frame.m_frame_index;
  }
  for (auto it = m_waitingFecPacks.begin(); it != m_waitingFecPacks.end();) {
    if (it->m_timestamp == pack.m_timestamp) {
      frame.m_kept_fec.emplace_back();
      MoveInto(frame.m_kept_fec.back(), *it);
      it = m_waitingFecPacks.erase(it);
    } else {
      ++it;
    }
  }
}

void CVideoFec::cleanFrame(Frame* frame) {
  frame->forceHandover();
  const auto it = std::find(m_frames.begin(), m_frames.end(), frame);
  // A frame that is not pending must not be pushed to the free list; it could then be listed twice
  // and deleted twice.
  if (!RTP_ASSERT(it != m_frames.end())) return;
  m_frames.erase(it);
  m_freeFrames.push_back(frame);
}

// ---------------------------------------------------------------- sending

unsigned char CVideoFec::genPacketPriority(bool fec, bool parameterSets, int nalType, int nri) {
  // Data for parameter sets and IDR slices (NAL types 7, 8 and 5) ranks highest. FEC with nri 3
  // ranks one below the data it protects: 12 against 13 for type 5, and 10 against 11 for type 1.
  if (parameterSets) return 13;
  if (!fec) {
    if (nalType == 5 || nalType == 7 || nalType == 8) return 13;
    if (nalType == 1) return nri == 3 ? 11 : nri == 0 ? 9 : 0;
    return 0;
  }
  if (nri == 3 && nalType == 5) return 12;
  if (nri == 3 && nalType == 1) return 10;
  return 0;
}

int CVideoFec::onDataForSending(void* data, unsigned, RTPEXT_PROFILE_ID profileId, void* profile,
                                unsigned, unsigned timestamp) {
  if (!RTP_ASSERT(data && profile && (profileId == RTPEXT_PROFILE_FEC))) return kBadArgument;
  const auto& info = *static_cast<const SliceInformation*>(data);
  const auto& prof = *static_cast<const FecProfile*>(profile);
  const uint8_t sliceNum = static_cast<uint8_t>(info.nal_count);
  const uint32_t* nalLen = info.nal_lengths;
  const int32_t fecType = info.fec_type;
  if (!RTP_ASSERT((sliceNum > 0) && (nalLen) && (fecType >= 0))) return kBadArgument;
  const uint8_t frmIdx = info.frame_index;
  uint32_t ts = timestamp;
  // Without a caller timestamp, the frame index decides. After index 7, another 7 keeps the
  // timestamp, 8 adds 5 and 9 is refused; 0 and 255 are accepted as well. After parameter sets
  // (255) the next picture keeps their timestamp.
  if (ts == 0) {
    if (frmIdx == m_prevFrameIndex || m_prevFrameIndex == kParameterSets) {
      ts = m_sendTimestamp;
    } else if (RTP_ASSERT((frmIdx == m_prevFrameIndex + 1) || (frmIdx == (unsigned char)-1) ||
                          (frmIdx == 0))) {
      ts = m_sendTimestamp + 5;
    } else {
      return kBadArgument;
    }
  }
  m_sendTimestamp = ts;
  m_prevFrameIndex = frmIdx;

  FrameData frame;
  frame.getValueFrom(info, prof);
  frame.m_timestamp = ts;
  if (frmIdx == kParameterSets) {
    processStaPacket(frame);
    return 0;
  }
  if (m_sendPackets.empty()) nextPacket(kSendPackets - 1);
  int n = 0;
  processFuaPackets(frame, &n);
  const int t = frame.m_fec_type;
  if (t != 0 && n != 0) {
    const auto pairs = [&](int step) {
      // Step 1 gives overlapping pairs (0,1), (1,2), (2,3); step 2 gives separate pairs (0,1),
      // (2,3) and leaves the last packet of an odd count uncovered.
      for (int k = 0; k < n - 1; k += step) {
        processFecPacket(nextPacket(static_cast<size_t>(k)), nextPacket(static_cast<size_t>(k + 1)),
                         frame);
      }
    };
    CRTPPacket* first = nextPacket(0);
    if (t == 64) {
      // First and last close the chain into a ring, so each packet is covered twice: n = 3 yields
      // (0,2), (0,1), (1,2). With n = 2 that pair would repeat (0,1), and above 24 the last packet
      // lies outside the 24-bit mask, so the first packet is protected alone instead.
      if (n >= 3 && n <= 24) {
        processFecPacket(first, nextPacket(static_cast<size_t>(n - 1)), frame);
      } else {
        processFecPacket(first, nullptr, frame);
      }
      if (n > 1) pairs(1);
    } else if (t == 32 && n % 2 == 1 && n <= 24) {
      if (n == 1) {
        processFecPacket(first, nullptr, frame);
      } else {
        // Covers the packet that step 2 leaves over: for n = 5 the pairs are (0,4), (0,1) and
        // (2,3).
        processFecPacket(first, nextPacket(static_cast<size_t>(n - 1)), frame);
        pairs(2);
      }
    } else if (n > 1) {
      pairs((t & 32) != 0 ? 2 : 1);
    }
  }
  // Reset has to wait until here, because processFecPacket reads the payloads and sequence numbers
  // of these packets.
  for (int i = 0; i < n; ++i) m_sendPackets[static_cast<size_t>(i)]->reset();
  return 0;
}

// Grows the pool on demand. The packets are held through unique_ptr, so pointers returned earlier
// stay valid when the vector reallocates.
CRTPPacket* CVideoFec::nextPacket(size_t i) {
  while (m_sendPackets.size() <= i) {
    m_sendPackets.push_back(std::make_unique<CRTPPacket>(CRTPPacket::kRecvBufferSize));
  }
  return m_sendPackets[i].get();
}

// The info block is 8 bytes: the first 4 travel in the header extension, while the callers write
// the last 4 in front of the payload. The receiving code reads the same positions in m_info.m_buf.
void CVideoFec::constructRtpPacket(FrameData& frame, const unsigned char* info,
                                   CRTPPacket& packet) {
  packet.set_version(2);
  packet.set_marker_flag(frame.m_marker);
  packet.set_payload_type(frame.m_payload_type & 0x7F);
  packet.set_sync_source(frame.m_ssrc);
  packet.set_timestamp(frame.m_timestamp);
  if (frame.m_ext_length == RTP_EXTEN_SIZE) packet.set_extension(0, info, 4);
}

int CVideoFec::processStaPacket(FrameData& frame) {
  uint64_t payloadSize = 0;
  // The sum is 64 bits wide, so large NAL lengths cannot wrap around and slip under the limit
  // check.
  for (int k = 0; k < frame.m_nal_count; ++k) payloadSize += frame.m_nal_lengths[k];
  if (!RTP_ASSERT(payloadSize <= PAYLOAD_SIZE_MAX)) return kBadArgument;
  const unsigned char* caller = frame.m_extension;
  const unsigned char info[8] = {caller != nullptr ? caller[0] : uint8_t{0},
                                 caller != nullptr ? caller[1] : uint8_t{0},
                                 0,
                                 1,
                                 static_cast<unsigned char>(frame.m_slice_count & 15),
                                 kParameterSets,
                                 static_cast<unsigned char>(frame.m_nri << 6 | 24),
                                 0};
  CRTPPacket packet(CRTPPacket::kRecvBufferSize);
  constructRtpPacket(frame, info, packet);
  unsigned char* out = packet.get_payload_ptr();
  std::memcpy(out, info + 4, 4);
  if (payloadSize > 0 && frame.m_nal_data != nullptr) {
    std::memcpy(out + 4, frame.m_nal_data, payloadSize);
  }
  packet.set_payload_size(static_cast<int>(payloadSize) + 4);
  doSendPacket(packet, genPacketPriority(false, true, frame.m_nal_type, frame.m_nri), false);
  return 0;
}

int CVideoFec::processFuaPackets(FrameData& frame, int* n) {
  const unsigned char* caller = frame.m_extension;
  unsigned char info[8] = {caller != nullptr ? caller[0] : uint8_t{0},
                           caller != nullptr ? caller[1] : uint8_t{0},
                           0, 0, 0, frame.m_frame_index,
                           static_cast<unsigned char>(frame.m_nri << 6), 0};
  const unsigned char priority = genPacketPriority(false, false, frame.m_nal_type, frame.m_nri);
  const unsigned char* data = frame.m_nal_data;
  for (int k = 0; k < frame.m_nal_count; ++k) {
    const uint32_t length = frame.m_nal_lengths[k];
    info[4] = static_cast<unsigned char>(((frame.m_first_slice + k) << 4) | (frame.m_slice_count & 15));
    uint32_t count = 1, size = length;
    if (length > PAYLOAD_SIZE_MAX) {
      count = (length + PAYLOAD_SIZE_MAX - 1) / PAYLOAD_SIZE_MAX;
      // Splits evenly instead of filling packets to the limit, rounding up to a multiple of 4.
      // With a limit of 1148, 2500 bytes need 3 packets: 2500 / 3 = 833 becomes 836, and the last
      // part carries the remaining 828.
      size = (length / count + 3) / 4 * 4;
      info[6] = static_cast<unsigned char>(frame.m_nri << 6 | 28);
    } else {
      info[6] = static_cast<unsigned char>(frame.m_nri << 6 | 19);
    }
    info[3] = static_cast<unsigned char>(count);
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t part = i + 1 == count ? length - (count - 1) * size : size;
      info[2] = static_cast<unsigned char>(i);
      // *n runs on across all NAL units, so the packets of the whole call fill consecutive pool
      // slots, which the FEC pairing relies on.
      CRTPPacket& packet = *nextPacket(static_cast<size_t>(*n));
      packet.reset();
      constructRtpPacket(frame, info, packet);
      unsigned char* out = packet.get_payload_ptr();
      std::memcpy(out, info + 4, 4);
      if (part > 0 && data != nullptr) std::memcpy(out + 4, data + i * size, part);
      packet.set_payload_size(static_cast<int>(part) + 4);
      doSendPacket(packet, priority, false);
      ++*n;
    }
    if (data != nullptr) data += length;
  }
  return 0;
}

int CVideoFec::processFecPacket(CRTPPacket* p1, CRTPPacket* p2, FrameData& frame) {
  if (!RTP_ASSERT(p1)) return kBadArgument;
  const int size = std::max(p1->get_packet_size(), p2 != nullptr ? p2->get_packet_size() : 0) + 8;
  CRTPPacket fec(size);
  fec.set_version(2);
  fec.set_payload_type(kFecPayloadType);
  fec.set_sync_source(frame.m_ssrc);
  fec.set_marker_flag(frame.m_marker);
  fec.set_timestamp(p1->get_timestamp());
  unsigned char* out = fec.get_payload_ptr();
  const uint16_t base = p1->get_sequence_number();
  out[0] = static_cast<unsigned char>(base >> 8);
  out[1] = static_cast<unsigned char>(base);
  // Bit 23 stands for p1, whose number is the base. A p2 that lies 3 further on adds bit 20,
  // giving 0x900000. The 16-bit subtraction below keeps the offset right when the numbers wrap.
  uint32_t mask = 1u << 23;
  unsigned char ext1[4], ext2[4];
  ExtensionBytes(*p1, ext1);
  const size_t length1 = static_cast<size_t>(p1->get_payload_size()) + 4;
  unsigned char* prot = out + kFecHeaderSize;
  size_t protectedSize;
  uint16_t lengthRecovery;
  if (p2 != nullptr) {
    const uint16_t offset = static_cast<uint16_t>(p2->get_sequence_number() - base);
    if (!RTP_ASSERT(offset < 24)) return -1;
    mask |= 1u << (23 - offset);
    ExtensionBytes(*p2, ext2);
    const size_t length2 = static_cast<size_t>(p2->get_payload_size()) + 4;
    // Both lengths include the 4 extension bytes. XOR with the surviving length returns the lost
    // one: 1000 ^ 836 = 172, and 172 ^ 836 = 1000.
    lengthRecovery = static_cast<uint16_t>(length1 ^ length2);
    out[4] = 0;
    protectedSize = std::max(length1, length2);
    for (size_t k = 0; k < protectedSize; ++k) {
      // The protected bytes are the extension followed by the payload, hence k - 4. The shorter
      // packet counts as zero-padded up to the longer one.
      const unsigned char a = k < 4 ? ext1[k] : k < length1 ? p1->get_payload_ptr()[k - 4] : 0;
      const unsigned char b = k < 4 ? ext2[k] : k < length2 ? p2->get_payload_ptr()[k - 4] : 0;
      prot[k] = a ^ b;
    }
  } else {
    // With a single packet there is nothing to XOR, so length, payload type and bytes are stored
    // as they are.
    lengthRecovery = static_cast<uint16_t>(length1);
    out[4] = static_cast<unsigned char>(p1->get_payload_type() & 0x7F);
    protectedSize = length1;
    std::memcpy(prot, ext1, 4);
    std::memcpy(prot + 4, p1->get_payload_ptr(), length1 - 4);
  }
  out[2] = static_cast<unsigned char>(lengthRecovery >> 8);
  out[3] = static_cast<unsigned char>(lengthRecovery);
  out[5] = static_cast<unsigned char>(mask >> 16);
  out[6] = static_cast<unsigned char>(mask >> 8);
  out[7] = static_cast<unsigned char>(mask);
  fec.set_payload_size(static_cast<int>(kFecHeaderSize + protectedSize));
  doSendPacket(fec, genPacketPriority(true, false, frame.m_nal_type, frame.m_nri), false);
  return 0;
}

void CVideoFec::doSendPacket(CRTPPacket& packet, unsigned char priority, bool flag) {
  if (packet.get_payload_type() == kFecPayloadType) {
    // The number of the last data packet; the counter does not move.
    packet.set_sequence_number(static_cast<unsigned short>(m_session.next_sequence - 1));
    packet.set_version(2);
  } else if (m_session.rtp_processor != nullptr) {
    m_session.rtp_processor->ProcessSendData(packet, flag, false);
  }
  // The sink is called last, after the sequence number or the processor's changes are in the
  // packet. Without a sink the packet goes nowhere, yet data packets have still passed through
  // ProcessSendData.
  if (m_sink != nullptr) m_sink->OnRTPFrameSendIndicate(packet, priority);
}
