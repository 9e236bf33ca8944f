// The video RTP library's free helpers, exported under plain names: byte
// order, the XOR of two byte strings, a non-zero random number and an
// aligned allocator that keeps its bookkeeping in front of the block.
#pragma once

#include <atomic>
#include <mutex>

#include "platform/base/export.h"

extern "C" {

// Reverses the size bytes at p in place on a little-endian host; nothing on
// a big-endian one. size must be positive.
QVX_EXPORT void vlx_swap(void* p, int size);
QVX_EXPORT unsigned int vlx_host_to_net_long(unsigned int value);
QVX_EXPORT unsigned int vlx_net_to_host_long(unsigned int value);
QVX_EXPORT unsigned short vlx_host_to_net_short(unsigned short value);
QVX_EXPORT unsigned short vlx_net_to_host_short(unsigned short value);

// dst[i] = a[i] ^ b[i] for i < len; dst may be a or b. Nothing for len <= 0.
QVX_EXPORT void deployXorProcess(unsigned char* dst, unsigned char* a, unsigned char* b, int len);

// A pseudo-random non-zero int. The generator is seeded from the wall clock
// on the process's first call, once, whichever threads make it.
QVX_EXPORT int random32();
// Seeds this function's generator and the RTP sessions' (their sequence
// starts) from seed instead of the wall clock, before their first draws: a
// writer whose packets must be the same bytes on every run.
QVX_EXPORT void vlx_rtp_seed_random(unsigned int seed);

// len bytes at a multiple of 16; null when memory runs out.
QVX_EXPORT void* vlx_malloc(unsigned int len);
// len bytes whose address plus offset is a multiple of 16; null when memory
// runs out.
QVX_EXPORT void* vlx_malloc1(unsigned int len, unsigned int offset);
// Releases a block of either allocator; null is ignored.
QVX_EXPORT void vlx_free(void* p);
}

// A generator seeding of its own: the library function has one, the RTP
// session another, and each seeds the system's generator once per process.
struct VlxRandomSeeding {
  std::mutex mu;
  std::atomic<bool> seeded{false};
  std::atomic<int> seeds{0};  // for tests
  // Seeds the system's generator with seed instead of the time, once.
  void Seed(unsigned int seed);
  void ResetForTesting();
};
int vlx_rtp_random(VlxRandomSeeding& seeding);
// The library function's seeding alone from seed.
void vlx_rtp_seed_library_random(unsigned int seed);

// Test hooks (not exported): forget the library function's seeding, and
// count it.
void vlx_rtp_reset_random_for_testing();
int vlx_rtp_random_seeds_for_testing();
