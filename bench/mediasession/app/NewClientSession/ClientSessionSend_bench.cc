// One media packet through a ready client session's send path (the PDU it
// builds, the proxy, the data connection with or without the CRC trailer)
// down to a transport that drops it, beside one copy of the packet and one
// AES block. The "allocs" counter is allocations per packet.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstring>
#include <vector>

#include "bench/mediasession/alloc_count.h"
#include "bench/mediasession/app/NewClientSession/null_transport.h"
#include "bench/mediasession/app/NewClientSession/ready_session.h"
#include "mediasession/app/NewClientSession/MmClientSession.h"
#include "mediasession/app/NewClientSession/tests/session_test_support.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_adapter_trace.h"

namespace {

using bench_testing::NullTransport;

// Args: packet bytes, CRC trailer on.
void BM_SessionSendDataNew(benchmark::State& state) {
  const auto size = static_cast<unsigned int>(state.range(0));
  const bool crc = state.range(1) != 0;
  set_external_trace_mask(-1);
  CmAttachCurrentThread();
  session_testing::Sink sink;
  NullTransport wire;
  {
    bench_testing::ReadyManager manager;
    IMmClientSession* out = nullptr;
    manager.AddSession(4, &sink, out);
    auto* s = static_cast<_NEWCS_::CMmClientSession*>(out);
    if (!bench_testing::MakeReady(manager, s, &wire, crc)) state.SkipWithError("not ready");
    std::vector<std::uint8_t> packet(size, 0x80);
    const long before = BenchAllocCount();
    for (auto _ : state) {
      if (s->SendDataNew(CMmSID(5), 1, 200, 0, 0, size, packet.data(), 0, 0, 0) != 0)
        state.SkipWithError("send failed");
    }
    state.counters["allocs"] =
        static_cast<double>(BenchAllocCount() - before) / static_cast<double>(state.iterations());
    manager.Clear();
  }
  CmDetachCurrentThread();
}
BENCHMARK(BM_SessionSendDataNew)->Args({200, 0})->Args({200, 1})->Args({1200, 0})->Args({1200, 1});

// The floor a send is measured against: one copy of the packet and one AES
// block, as the CRC trailer costs: of the cipher the session above was
// given, a 24-byte key (AES-192).
void BM_MemcpyAndAesBlock(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  std::vector<std::uint8_t> packet(size, 0x80), copy(size + 64);
  unsigned char key[24] = {1}, iv[16] = {2}, block[16] = {3}, sealed[32];
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, EVP_aes_192_cbc(), nullptr, key, iv);
  for (auto _ : state) {
    std::memcpy(copy.data(), packet.data(), size);
    benchmark::DoNotOptimize(copy.data());
    int n = 0;
    EVP_EncryptUpdate(ctx, sealed, &n, block, sizeof block);
    benchmark::DoNotOptimize(sealed);
  }
  EVP_CIPHER_CTX_free(ctx);
}
BENCHMARK(BM_MemcpyAndAesBlock)->Arg(200)->Arg(1200);

}  // namespace
