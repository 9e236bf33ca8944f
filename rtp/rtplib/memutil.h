// The process-wide packet memory of the jitter buffers: 500 blocks of 512
// bytes, each 510 data bytes and a 16-bit little-endian trailer (bit 0: in
// use, bits 1-15: data bytes held). Buffering never allocates payload
// memory, and at most 255000 payload bytes wait in the whole process.
//
// mem_alloc takes all the blocks a payload needs or none, under the pool's
// lock, so a record is never stored with part of its payload.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/export.h"
#include "rtp/rtplib/rtp_sync.h"

struct _mem_block_t {
  static constexpr int kDataSize = 510;
  unsigned char data[kDataSize];
  unsigned char trailer[2];
};
static_assert(sizeof(_mem_block_t) == 512);

// One buffered packet (a whole frame once its fragments are merged).
struct _mem_packet_struct_t {
  std::vector<_mem_block_t*> blocks;  // the pool's
  uint32_t timestamp = 0;
  uint8_t payload_type = 0;
  uint32_t sequence = 0;  // extended
  uint8_t first_fragment = 0;
  uint8_t last_fragment = 0;
  uint8_t fragment_count = 0;
  uint8_t incomplete = 0;
  uint32_t extension = 0;  // the profile-0 extension bytes as received
};

class QVX_EXPORT memutil {
 public:
  static constexpr int kBlocks = 500;
  static constexpr int kCapacity = kBlocks * _mem_block_t::kDataSize;

  static memutil* get_instance();

  memutil();
  memutil(const memutil&) = delete;
  memutil& operator=(const memutil&) = delete;
  virtual ~memutil();

  int mem_remain_size();
  // All ceil(bytes / 510) blocks or none: false for a null packet, a size of
  // 0 or less, or too few free blocks.
  bool mem_alloc(_mem_packet_struct_t* packet, int bytes);
  bool mem_free(_mem_packet_struct_t* packet);
  int mem_size(const _mem_packet_struct_t* packet);
  // Bytes written or read; -1 for bad arguments.
  int mem_write(_mem_packet_struct_t* packet, const unsigned char* data, int length);
  int mem_read(const _mem_packet_struct_t* packet, unsigned char* buffer, int length);
  // Moves second's blocks behind first's when second continues first's
  // fragments of the same frame: 1 when moved (or second is null), else 0.
  int mem_append(_mem_packet_struct_t* first, _mem_packet_struct_t* second);

  int blocks_in_use();
  // Frees every block (for tests whose buffers are gone).
  void reset_for_testing();

 private:
  static bool InUse(const _mem_block_t& b) { return (b.trailer[0] & 1) != 0; }
  static int Length(const _mem_block_t& b) { return (b.trailer[0] | (b.trailer[1] << 8)) >> 1; }
  static void SetTrailer(_mem_block_t& b, bool inUse, int length);

  _lock_t m_lock;
  _mem_block_t* m_pool;
  int32_t m_in_use = 0;
};
