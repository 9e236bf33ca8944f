/*
 * Supplies byte swapping, XOR, random numbers and aligned memory as free functions. The library's
 * random calls share one seeding object, whose flag decides whether the next draw first seeds
 * std::rand from the clock. The allocators keep the malloc address just below the pointer they
 * return, so a block must go back through vlx_free, not std::free.
 */
#include "video/rtp/vlx_rtp_util.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "rtp/platform/rtp_time.h"

namespace {

const int g_byte_order_probe = 1;

bool LittleEndianHost() { return *reinterpret_cast<const unsigned char*>(&g_byte_order_probe) != 0; }

VlxRandomSeeding g_seeding;

// In front of every block: the block's own address and the length asked
// for. A full pointer needs 8 bytes, so the block carries 16 bytes of
// bookkeeping plus up to 15 of alignment slack.
constexpr size_t kHead = 16;
constexpr size_t kSlack = kHead + 15;

// With 8-byte pointers the malloc address fills r - 8 to r - 1 and the length r - 16 to r - 9, so
// r must lie at least 16 bytes into the block.
void* Finish(unsigned char* block, unsigned char* r, unsigned int len) {
  std::memcpy(r - sizeof(void*), &block, sizeof(void*));
  const uint64_t length = len;
  std::memcpy(r - kHead, &length, sizeof(length));
  return r;
}

}  // namespace

void vlx_swap(void* p, int size) {
  if (!LittleEndianHost() || p == nullptr || size <= 0) return;
  auto* b = static_cast<unsigned char*>(p);
  for (int i = 0; i < size / 2; ++i) {
    const unsigned char t = b[i];
    b[i] = b[size - 1 - i];
    b[size - 1 - i] = t;
  }
}

unsigned int vlx_host_to_net_long(unsigned int value) {
  vlx_swap(&value, 4);
  return value;
}
unsigned int vlx_net_to_host_long(unsigned int value) { return vlx_host_to_net_long(value); }

unsigned short vlx_host_to_net_short(unsigned short value) {
  vlx_swap(&value, 2);
  return value;
}
unsigned short vlx_net_to_host_short(unsigned short value) { return vlx_host_to_net_short(value); }

void deployXorProcess(unsigned char* dst, unsigned char* a, unsigned char* b, int len) {
  if (len <= 0) return;
  const int blocks = len / 8;
  for (int i = 0; i < blocks; ++i) {
    uint32_t wa[2], wb[2];
    // Both operands are loaded before the store, which lets dst be a or b, and memcpy puts no
    // alignment demand on the pointers. For len 20 this loop covers bytes 0 to 15 and the next one
    // 16 to 19.
    std::memcpy(wa, a + 8 * i, 8);
    std::memcpy(wb, b + 8 * i, 8);
    wa[0] ^= wb[0];
    wa[1] ^= wb[1];
    std::memcpy(dst + 8 * i, wa, 8);
  }
  for (int i = blocks * 8; i < len; ++i) dst[i] = a[i] ^ b[i];
}

int vlx_rtp_random(VlxRandomSeeding& seeding) {
  if (!seeding.seeded.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(seeding.mu);
    // Checked again under the lock: a thread that waited here while another one seeded must not
    // restart the sequence.
    if (!seeding.seeded.load(std::memory_order_relaxed)) {
      const _time_t t = _time_t::now();
      std::srand(t.getsecond() | t.getfraction());
      seeding.seeds.fetch_add(1);
      seeding.seeded.store(true, std::memory_order_release);
    }
  }
  int v;
  do {
    v = std::rand();
  } while (v == 0);
  return v;
}

// Setting the flag makes the next vlx_rtp_random skip its clock seeding, which would replace this
// seed.
void VlxRandomSeeding::Seed(unsigned int seed) {
  std::lock_guard<std::mutex> lock(mu);
  std::srand(seed);
  seeds.fetch_add(1);
  seeded.store(true, std::memory_order_release);
}

void VlxRandomSeeding::ResetForTesting() {
  std::lock_guard<std::mutex> lock(mu);
  seeded.store(false);
  seeds.store(0);
}

int random32() { return vlx_rtp_random(g_seeding); }

void vlx_rtp_seed_library_random(unsigned int seed) { g_seeding.Seed(seed); }

void vlx_rtp_reset_random_for_testing() { g_seeding.ResetForTesting(); }

int vlx_rtp_random_seeds_for_testing() { return g_seeding.seeds.load(); }

void* vlx_malloc(unsigned int len) {
  auto* block = static_cast<unsigned char*>(std::malloc(size_t{len} + kSlack));
  if (block == nullptr) return nullptr;
  // Rounding down from block + 31 puts r 16 to 31 bytes in: a block at 0x1008 gives 0x1020, which
  // is block + 24.
  const uintptr_t at = (reinterpret_cast<uintptr_t>(block) + kSlack) & ~uintptr_t{15};
  return Finish(block, block + (at - reinterpret_cast<uintptr_t>(block)), len);
}

void* vlx_malloc1(unsigned int len, unsigned int offset) {
  auto* block = static_cast<unsigned char*>(std::malloc(size_t{len} + kSlack));
  if (block == nullptr) return nullptr;
  // r = block + 31 - ((block + offset + 15) mod 16) puts r + offset on a
  // 16-byte boundary with r 16 to 31 bytes into the block.
  const uintptr_t miss = (reinterpret_cast<uintptr_t>(block) + offset + 15) & 15;
  return Finish(block, block + kSlack - miss, len);
}

void vlx_free(void* p) {
  if (p == nullptr) return;
  void* block;
  std::memcpy(&block, static_cast<unsigned char*>(p) - sizeof(void*), sizeof(void*));
  std::free(block);
}
