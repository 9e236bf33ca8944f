// Writers of the three nested framings of recorded share data: a packet
// run (TSDataPacket headers, each followed by its PDU record), a PDU block
// (u32 little-endian uncompressed size, 0 for a raw run, then the run or one
// gzip member of it) and a share record (u16 0, u16 version 1, big-endian,
// then either one block or the marker 0xFFFFFFFF and blocks each behind its
// big-endian length). They refuse what the reader refuses.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "appshare/tshapi/ts_mem_archive.h"
#include "appshare/tshapi/ts_value_records.h"

class TSPacketRunWriter {
 public:
  // One packet of the record's own type: its fixed part, then the variable
  // part as given.
  template <class R>
  bool Add(const R& record, std::span<const uint8_t> variable = {}) {
    std::vector<uint8_t> pdu(R::kSize);
    TSMemArchive archive(pdu.data(), R::kSize);
    record.SerializeTo(archive);
    pdu.insert(pdu.end(), variable.begin(), variable.end());
    return AddPacket(R::kType, pdu);
  }
  // A packet of any type around the given PDU bytes; false, with nothing
  // added, when its length does not fit the header's 32 bits.
  bool AddPacket(uint8_t type, std::span<const uint8_t> pdu);

  const std::vector<uint8_t>& Bytes() const { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

inline constexpr uint32_t kTSShareRecordVersion = 1;
inline constexpr uint32_t kTSBlockListMarker = 0xFFFFFFFF;
inline constexpr uint32_t kTSMinListedBlock = 8;

// Nullopt when the run cannot be framed: a compressed run needs a size
// below 0xFFFFFFFF (that size marks an invalid block).
std::optional<std::vector<uint8_t>> TSWritePduBlock(std::span<const uint8_t> packetRun,
                                                    bool compressed);

// One block is written on its own unless listed is set; several are always
// listed. Nullopt for no block, a listed block under 8 bytes, or a single
// block that would read as the marker.
std::optional<std::vector<uint8_t>> TSWriteShareRecord(
    std::span<const std::vector<uint8_t>> blocks, bool listed = false);
