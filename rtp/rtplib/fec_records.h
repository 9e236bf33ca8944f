// The records of the video FEC scheme: the frame description a caller
// hands PackData, the sender's profile, packs (a packet with its 8-byte FEC
// extension info), FEC packs with their 8-byte header and the recovery of a
// lost packet, the frame description the sender works from, the 200-slot
// pack array and the exceptions of the receiver.
//
// FEC extension info, 8 bytes: 0 SPS flag (bit 7), QVX flag (6), width/16;
// 1 large-video flag (7), IDR flag (6), height/16; 2 packet index in the NAL
// unit; 3 packet count of the NAL unit; 4 slice index (high nibble), slice
// count (low); 5 frame index (255: parameter sets); 6 NRI (bits 7-6),
// packetisation (19 whole unit, 24 parameter sets, 28 fragment); 7 zero.
// Bytes 0-3 travel as a one-word profile-0 header extension, bytes 4-7 open
// the payload. FEC header: SN base (2), length recovery (2), payload-type
// recovery (1), 24-bit mask (bit i: SN base + i protected).
#pragma once

#include <bitset>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/base/export.h"
#include "rtp/rtplib/fec_trace.h"
#include "rtp/rtplib/rtp_data.h"

class CRTPPacket;

struct SliceInformation {
  unsigned char* data = nullptr;  // the frame's NAL units back to back
  uint32_t nal_count = 0;         // low 8 bits used
  uint32_t* nal_lengths = nullptr;
  int32_t fec_type = 0;           // 0 none, 32 pairs, 64 chain
  uint8_t first_slice_index = 0;
  uint8_t slice_count = 0;
  uint8_t frame_index = 0;  // 255: the parameter-set frame
  uint8_t nri = 0;
  uint8_t nal_type = 0;
};

struct FecProfile {
  uint32_t ssrc = 0;
  uint8_t payload_type = 0;
  unsigned char* extension = nullptr;  // the caller's bytes 0 and 1 of the FEC extension info
  uint32_t extension_length = 0;       // 4: data packets carry a header extension
};

constexpr int RTP_EXTEN_SIZE = 4;
constexpr int PAYLOAD_SIZE_MAX = 1148;
constexpr int kFecInfoSize = 8;
constexpr int kFecHeaderSize = 8;
constexpr uint8_t kFecPayloadType = 110;

struct QVX_EXPORT e_nullpointer : std::exception {
  const char* what() const noexcept override { return "null pointer!"; }
};
struct QVX_EXPORT e_uninitialized : std::exception {
  const char* what() const noexcept override { return "space uninitialized!"; }
};
struct QVX_EXPORT e_overwrite : std::exception {
  const char* what() const noexcept override { return "space already in use!"; }
};

// The 8-byte FEC extension info of a pack, held by value: its bytes come
// from two places of a packet (the extension and the payload's start).
struct PackExtInfo {
  unsigned char m_buf[kFecInfoSize] = {};
  uint32_t m_size = kFecInfoSize;
};

class QVX_EXPORT DataPack : public RtpData {
 public:
  // A received data packet: info = its 4 extension bytes and its first 4
  // payload bytes. False (nothing set) without them.
  bool fromRtpData(const RtpData& d);
  bool operator<(const DataPack& o) const { return m_sequence < o.m_sequence; }
  // One info line with the fields of the FEC extension info.
  void dump(const char* prefix) const;
  std::string describe(const char* prefix) const;
  // Version 2, marker, SSRC, timestamp, sequence number, the extension as
  // stored, the payload without its first 4 bytes.
  void packToRtp(CRTPPacket& packet) const;

  PackExtInfo m_info;
};

class QVX_EXPORT FecPack : public DataPack {
 public:
  // A received FEC packet (memory borrowed); the info is the first 8
  // protected bytes. False for a payload shorter than header and info.
  bool fromRtpData(const RtpData& d);
  size_t protected_size() const { return m_payload_size - kFecHeaderSize; }
  const unsigned char* protected_data() const { return m_payload + kFecHeaderSize; }
  // The one protected packet; false (out untouched) when the length
  // recovery is below 8 or beyond the protected data.
  bool recoverFromSelf(DataPack& out) const;
  // The missing one of two, from the one that arrived; false (out
  // untouched) when the recovered length is below 8 or beyond the
  // protected data.
  bool recover(const DataPack& have, DataPack& out) const;

  uint16_t m_sn_base = 0;
  uint16_t m_length_recovery = 0;
  uint8_t m_pt_recovery = 0;
  uint32_t m_mask = 0;  // bit i: SN base + i
};

class QVX_EXPORT FrameData : public RtpData {
 public:
  void getValueFrom(const SliceInformation& info, const FecProfile& profile);

  unsigned char* m_nal_data = nullptr;
  uint8_t m_nal_count = 0;
  uint32_t* m_nal_lengths = nullptr;
  uint8_t m_frame_index = 0;
  int32_t m_fec_type = 0;
  uint8_t m_first_slice = 0;
  uint8_t m_slice_count = 0;
  uint8_t m_nri = 0;
  uint8_t m_nal_type = 0;
};

// L slots of packs. Index i (|i| < L) maps to slot (i + L) mod L, so
// packets before a frame's first one wrap to the top slots.
template <class T, int L>
class CRecycleArray {
 public:
  ~CRecycleArray() { clear(); }

  // Takes the pack's memory. Throws out_of_range for |i| >= L and
  // e_overwrite for a used slot.
  void put(int i, T& pack) {
    if (i > L - 1 || i < -(L - 1)) {
      Trace(0, "CRecycleArray::put, idx=" + std::to_string(i) + ", m_ele_count=" +
                   std::to_string(m_ele_count) + Self());
      Trace(20, pack.describe("..element contents:\n"));
      throw std::out_of_range("in CRecycleArray<T, L>::put()");
    }
    const int slot = Slot(i);
    if (m_used[static_cast<size_t>(slot)]) {
      Trace(10, "CRecycleArray::put, pack in pos idx=" + std::to_string(slot) +
                    ", already exist, new value ignored! m_ele_count=" +
                    std::to_string(m_ele_count) + Self());
      throw e_overwrite();
    }
    m_slots[slot].takeFrom(pack);
    m_slots[slot].m_info = pack.m_info;
    m_used[static_cast<size_t>(slot)] = true;
    if (m_ele_count == 0 || pack.m_sequence < m_slots[m_low].m_sequence) m_low = slot;
    if (m_ele_count == 0 || pack.m_sequence > m_slots[m_high].m_sequence) m_high = slot;
    ++m_ele_count;
  }
  bool exist(int i) const {
    if (i >= L || i <= -L) {
      Trace(0, "CRecycleArray::exist, idx=" + std::to_string(i) + ", m_ele_count=" +
                   std::to_string(m_ele_count));
      throw std::out_of_range("in CRecycleArray<T, L>::exist()");
    }
    return m_used[static_cast<size_t>(Slot(i))];
  }
  T& at(int i) {
    if (i >= L || i <= -L) {
      Trace(0, "CRecycleArray::at, idx=" + std::to_string(i) + ", m_ele_count=" +
                   std::to_string(m_ele_count) + Self());
      throw std::out_of_range("in CRecycleArray<T, L>::at()");
    }
    const int slot = Slot(i);
    if (!m_used[static_cast<size_t>(slot)]) {
      Trace(0, "CRecycleArray::at, idx=" + std::to_string(slot) + ", m_ele_count=" +
                   std::to_string(m_ele_count) + Self());
      throw e_uninitialized();
    }
    return m_slots[slot];
  }
  // Frees every stored pack's memory.
  void clear() {
    for (int s = 0; s < L; ++s) {
      if (m_used[static_cast<size_t>(s)]) m_slots[s].freeMemory();
    }
    m_used.reset();
    m_ele_count = 0;
    m_low = 0;
    m_high = 0;
  }
  int count() const { return m_ele_count; }

 private:
  static int Slot(int i) { return (i + L) % L; }
  std::string Self() const { return fec_trace::This(this); }
  static void Trace(int category, const std::string& text) { fec_trace::Line(category, text); }

  T m_slots[L];
  std::bitset<L> m_used;
  int m_low = 0;
  int m_high = 0;
  int m_ele_count = 0;
};
