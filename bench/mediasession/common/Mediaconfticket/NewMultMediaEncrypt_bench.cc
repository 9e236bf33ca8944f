// Decrypting a recorded media packet against bare EVP AES-128-CBC of the
// same bytes on a kept context: the decryptor should reach 0.8 of its
// speed and allocate nothing per packet once its caches and key schedule
// exist. Allocations are counted through operator new and OpenSSL's
// allocator and reported per packet.
#include <benchmark/benchmark.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <vector>

#include "bench/mediasession/alloc_count.h"
#include "mediasession/common/Mediaconfticket/NewMultMediaEncrypt.h"

namespace {

void* CountedMalloc(size_t n, const char*, int) {
  BenchCountAlloc();
  return std::malloc(n);
}
void* CountedRealloc(void* p, size_t n, const char*, int) {
  BenchCountAlloc();
  return std::realloc(p, n);
}
void CountedFree(void* p, const char*, int) { std::free(p); }

// Before OpenSSL allocates anything.
const bool g_counting_openssl = CRYPTO_set_mem_functions(CountedMalloc, CountedRealloc, CountedFree) == 1;

constexpr std::uint32_t kPacket = 1200;
constexpr std::uint32_t kClear = 12;  // an RTP header stays in the clear

std::vector<unsigned char> Key() { return std::vector<unsigned char>(16, 0x5A); }

// One encrypted packet from our own encryptor.
std::vector<unsigned char> MakePacket(CNewMultMediaEncrypt& e) {
  std::vector<unsigned char> plain(kPacket);
  for (std::uint32_t i = 0; i < kPacket; ++i) plain[i] = static_cast<unsigned char>(i * 7);
  unsigned char* out = nullptr;
  std::uint32_t out_len = 0;
  if (e.MultiMediaDataEncrypt(plain.data(), kPacket, out, out_len, kClear) != 0) std::abort();
  return std::vector<unsigned char>(out, out + out_len);
}

void BM_MultiMediaDataDecrypt(benchmark::State& state) {
  std::vector<unsigned char> key = Key();
  CNewMultMediaEncrypt e;
  if (e.InitialForE2E(key.data(), 16, 0, 2048, nullptr, 0) != 0) std::abort();
  std::vector<unsigned char> packet = MakePacket(e);
  unsigned char* out = nullptr;
  std::uint32_t out_len = 0;
  e.MultiMediaDataDecrypt(packet.data(), static_cast<std::uint32_t>(packet.size()), out, out_len, kClear);
  const long before = BenchAllocCount();
  for (auto _ : state) {
    e.MultiMediaDataDecrypt(packet.data(), static_cast<std::uint32_t>(packet.size()), out, out_len, kClear);
    benchmark::DoNotOptimize(out[kClear]);
  }
  state.counters["allocs_per_packet"] =
      benchmark::Counter(static_cast<double>(BenchAllocCount() - before) / static_cast<double>(state.iterations()));
  state.counters["openssl_counted"] = g_counting_openssl ? 1 : 0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(packet.size()));
}
BENCHMARK(BM_MultiMediaDataDecrypt);

// The same ciphertext bytes through EVP directly, context kept, IV reset
// per packet, then the clear prefix and payload copied out as the
// decryptor does.
void BM_BareEvpAes128Cbc(benchmark::State& state) {
  std::vector<unsigned char> key = Key();
  CNewMultMediaEncrypt e;
  if (e.InitialForE2E(key.data(), 16, 0, 2048, nullptr, 0) != 0) std::abort();
  std::vector<unsigned char> packet = MakePacket(e);
  const int body = static_cast<int>(packet.size() - kClear);
  std::vector<unsigned char> out(packet.size() + 16);
  const unsigned char iv[16] = {0x51, 0x76, 0x78, 0x4d, 0x65, 0x64, 0x69, 0x61,
                                0x53, 0x65, 0x73, 0x73, 0x49, 0x56, 0x30, 0x31};
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key.data(), iv);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  for (auto _ : state) {
    int n = 0, tail = 0;
    EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, iv);
    EVP_DecryptUpdate(ctx, out.data() + kClear, &n, packet.data() + kClear, body);
    EVP_DecryptFinal_ex(ctx, out.data() + kClear + n, &tail);
    __builtin_memcpy(out.data(), packet.data(), kClear);
    benchmark::DoNotOptimize(out[kClear]);
  }
  EVP_CIPHER_CTX_free(ctx);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(packet.size()));
}
BENCHMARK(BM_BareEvpAes128Cbc);

}  // namespace
