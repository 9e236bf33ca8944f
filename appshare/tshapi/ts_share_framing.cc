/*
 * Builds recorded share data from the inside out: PDUs become a packet run, a run becomes a block,
 * and blocks become a share record. The packet header and a block's size are little-endian, while
 * the record's own fields are big-endian. Each step reports input it cannot frame through its
 * return value.
 */
#include "appshare/tshapi/ts_share_framing.h"

#include <limits>

#include "appshare/tshapi/ts_byte_order.h"
#include "documentshare/include/hmf/kq/pd_compress.h"

namespace {

void PutBigEndian16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void PutBigEndian32(std::vector<uint8_t>& out, uint32_t v) {
  PutBigEndian16(out, static_cast<uint16_t>(v >> 16));
  PutBigEndian16(out, static_cast<uint16_t>(v));
}

void PutLittleEndian32(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t bytes[4];
  TSWriteDWORD(bytes, v);
  out.insert(out.end(), bytes, bytes + 4);
}

}  // namespace

bool TSPacketRunWriter::AddPacket(uint8_t type, std::span<const uint8_t> pdu) {
  // Tested before anything is appended, and written as a subtraction so that the sum cannot
  // overflow. An 8-byte PDU gets length 13.
  if (pdu.size() > std::numeric_limits<uint32_t>::max() - TSDataPacket::kSize) return false;
  TSDataPacket header;
  header.type = type;
  header.length = static_cast<uint32_t>(pdu.size() + TSDataPacket::kSize);
  size_t at = m_bytes.size();
  m_bytes.resize(at + TSDataPacket::kSize);
  // The pointer is taken after the resize, which may have moved the buffer.
  header.WriteTo(std::span<uint8_t, TSDataPacket::kSize>(m_bytes.data() + at, TSDataPacket::kSize));
  m_bytes.insert(m_bytes.end(), pdu.begin(), pdu.end());
  return true;
}

std::optional<std::vector<uint8_t>> TSWritePduBlock(std::span<const uint8_t> packetRun,
                                                    bool compressed) {
  std::vector<uint8_t> block;
  // An empty run is written raw even when compression is asked for, since its size of 0 already
  // means raw.
  if (!compressed || packetRun.empty()) {
    PutLittleEndian32(block, 0);
    block.insert(block.end(), packetRun.begin(), packetRun.end());
    return block;
  }
  if (packetRun.size() >= kTSBlockListMarker) return std::nullopt;
  // Deflate's worst case stays well inside an eighth more plus the frame.
  unsigned long room = packetRun.size() + packetRun.size() / 8 + 64 + kPDFrameOverhead;
  std::vector<uint8_t> member(room);
  // On input room is the buffer's capacity, afterwards the member's length, so only that many
  // bytes are copied below.
  if (GZIP_Compress(packetRun.data(), member.data(), packetRun.size(), &room) != 0) {
    return std::nullopt;
  }
  PutLittleEndian32(block, static_cast<uint32_t>(packetRun.size()));
  block.insert(block.end(), member.begin(), member.begin() + room);
  return block;
}

std::optional<std::vector<uint8_t>> TSWriteShareRecord(
    std::span<const std::vector<uint8_t>> blocks, bool listed) {
  if (blocks.empty()) return std::nullopt;
  std::vector<uint8_t> record;
  PutBigEndian16(record, 0);
  PutBigEndian16(record, kTSShareRecordVersion);
  if (blocks.size() == 1 && !listed) {
    const std::vector<uint8_t>& block = blocks.front();
    // A lone block follows the version directly, where a reader would take these four bytes for
    // the list marker.
    if (block.size() >= 4 && block[0] == 0xFF && block[1] == 0xFF && block[2] == 0xFF &&
        block[3] == 0xFF) {
      return std::nullopt;
    }
    record.insert(record.end(), block.begin(), block.end());
    return record;
  }
  PutBigEndian32(record, kTSBlockListMarker);
  for (const std::vector<uint8_t>& block : blocks) {
    // The block of an empty run is only 4 bytes, so it can stand alone but not in a list. One bad
    // block drops the whole record.
    if (block.size() < kTSMinListedBlock || block.size() > std::numeric_limits<uint32_t>::max()) {
      return std::nullopt;
    }
    // Blocks of 13 and 9 bytes give a record of 4 + 4 + 17 + 13 = 38 bytes.
    PutBigEndian32(record, static_cast<uint32_t>(block.size()));
    record.insert(record.end(), block.begin(), block.end());
  }
  return record;
}
