/*
 * Hands out fixed blocks from one array and keeps each block's state in its trailer, with m_in_use
 * as the running total. A payload goes through mem_alloc, mem_write, mem_read and mem_free, while
 * mem_append moves blocks between records without copying. The methods that touch blocks take
 * m_lock themselves, so callers need no lock for the pool.
 */
#include "rtp/rtplib/memutil.h"

#include <algorithm>
#include <cstring>

memutil* memutil::get_instance() {
  // Never destroyed: the task sets' threads and processors, which go at
  // exit too, may still free blocks.
  static memutil* instance = new memutil;
  return instance;
}

memutil::memutil() : m_pool(new _mem_block_t[kBlocks]) {
  // A zero trailer means free and empty, so clearing the memory makes the whole pool available.
  std::memset(m_pool, 0, sizeof(_mem_block_t) * kBlocks);
}

memutil::~memutil() { delete[] m_pool; }

void memutil::SetTrailer(_mem_block_t& b, bool inUse, int length) {
  // A full block in use gives 510 * 2 + 1 = 1021, stored as the bytes 0xFD and 0x03.
  const unsigned v = (static_cast<unsigned>(length) << 1) | (inUse ? 1u : 0u);
  b.trailer[0] = static_cast<unsigned char>(v);
  b.trailer[1] = static_cast<unsigned char>(v >> 8);
}

int memutil::mem_remain_size() {
  _auto_lock_t guard(m_lock);
  return kCapacity - _mem_block_t::kDataSize * m_in_use;
}

int memutil::blocks_in_use() {
  _auto_lock_t guard(m_lock);
  return m_in_use;
}

bool memutil::mem_alloc(_mem_packet_struct_t* packet, int bytes) {
  if (packet == nullptr || bytes <= 0) return false;
  // Rounds up: 510 bytes need one block, 511 need two.
  const int need = (bytes + _mem_block_t::kDataSize - 1) / _mem_block_t::kDataSize;
  _auto_lock_t guard(m_lock);
  if (kBlocks - m_in_use < need) return false;
  int taken = 0;
  for (int i = 0; i < kBlocks && taken < need; ++i) {
    _mem_block_t& b = m_pool[i];
    if (InUse(b)) continue;
    // The length stays 0 until mem_write sets it, so mem_size reports nothing for a record that
    // was only allocated.
    SetTrailer(b, true, 0);
    packet->blocks.push_back(&b);
    ++taken;
  }
  m_in_use += taken;
  return true;
}

bool memutil::mem_free(_mem_packet_struct_t* packet) {
  if (packet == nullptr) return false;
  _auto_lock_t guard(m_lock);
  for (_mem_block_t* b : packet->blocks) {
    // A block that is already free is passed over, so m_in_use isn't lowered twice for it.
    if (!InUse(*b)) continue;
    SetTrailer(*b, false, 0);
    --m_in_use;
  }
  packet->blocks.clear();
  return true;
}

int memutil::mem_size(const _mem_packet_struct_t* packet) {
  if (packet == nullptr) return 0;
  _auto_lock_t guard(m_lock);
  int n = 0;
  for (const _mem_block_t* b : packet->blocks) n += Length(*b);
  return n;
}

int memutil::mem_write(_mem_packet_struct_t* packet, const unsigned char* data, int length) {
  if (packet == nullptr || data == nullptr || length <= 0) return -1;
  _auto_lock_t guard(m_lock);
  int written = 0;
  for (_mem_block_t* b : packet->blocks) {
    if (written >= length) break;
    // The last block takes the remainder: 600 bytes are stored as 510 and 90.
    const int n = std::min(length - written, _mem_block_t::kDataSize);
    std::memcpy(b->data, data + written, static_cast<size_t>(n));
    SetTrailer(*b, true, n);
    written += n;
  }
  return written;
}

int memutil::mem_read(const _mem_packet_struct_t* packet, unsigned char* buffer, int length) {
  if (packet == nullptr || buffer == nullptr || length <= 0) return -1;
  _auto_lock_t guard(m_lock);
  int read = 0;
  for (const _mem_block_t* b : packet->blocks) {
    if (read >= length) break;
    // Each block's own length counts, because after a merge a partly filled block can sit in the
    // middle of the chain.
    const int n = std::min(length - read, Length(*b));
    std::memcpy(buffer + read, b->data, static_cast<size_t>(n));
    read += n;
  }
  return read;
}

int memutil::mem_append(_mem_packet_struct_t* first, _mem_packet_struct_t* second) {
  if (first == nullptr) return 0;
  if (second == nullptr) return 1;
  _auto_lock_t guard(m_lock);
  if (first->last_fragment + 1 != second->first_fragment ||
      second->last_fragment >= second->fragment_count ||
      first->fragment_count != second->fragment_count || first->timestamp != second->timestamp) {
    return 0;
  }
  first->blocks.insert(first->blocks.end(), second->blocks.begin(), second->blocks.end());
  // Emptying second gives each block one owner, so freeing second can't release what first now
  // holds. m_in_use stays as it was.
  second->blocks.clear();
  first->last_fragment = second->last_fragment;
  return 1;
}

void memutil::reset_for_testing() {
  _auto_lock_t guard(m_lock);
  std::memset(m_pool, 0, sizeof(_mem_block_t) * kBlocks);
  m_in_use = 0;
}
