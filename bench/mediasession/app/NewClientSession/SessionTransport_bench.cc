// The per-message costs of the session transports, each beside the bare
// work it is measured against in the same run.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "bench/mediasession/alloc_count.h"
#include "bench/mediasession/app/NewClientSession/null_transport.h"
#include "mediasession/app/NewClientSession/MmCrcModule.h"
#include "mediasession/app/NewClientSession/MmDataTransport.h"
#include "mediasession/app/NewClientSession/MmStunBindOperator.h"
#include "mediasession/app/NewClientSession/RawTcpDataProcessor.h"
#include "mediasession/app/NewClientSession/StunLib.h"
#include "mediasession/platform/crypto/evp/evp_wrapper.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/util_adapter_trace.h"

namespace {

// The array holds the literal's terminating zero as well, so the key length is passed as sizeof
// kKey - 1: 13 of its 14 bytes.
const std::uint8_t kKey[] = "peer-password";

StunMessage BindRequest() {
  // Static storage is zeroed before use, so the copy starts from zeros and the fields not set
  // below do not hold stack garbage.
  static StunMessage zero;
  StunMessage m = zero;
  m.msgHdr.msgType = STUN_MSG_BindRequestMsg;
  stunlib_createId(m.msgHdr.id, 1, 2);
  stunlib_addUserName(&m, "peer:own", 0);
  m.hasPriority = m.hasControlled = m.hasUseCandidate = true;
  m.priority = kStunBindPriority;
  m.controlled = kStunBindTieBreaker;
  return m;
}

void BM_EncodeBindRequest(benchmark::State& state) {
  StunMessage m = BindRequest();
  std::uint8_t buf[kStunBindBufferSize];
  // Read once the message is built, so the building's own allocations stay out of the figure.
  const long before = BenchAllocCount();
  for (auto _ : state) {
    benchmark::DoNotOptimize(stunlib_encodeMessage(&m, buf, sizeof buf, kKey, sizeof kKey - 1, nullptr));
    benchmark::ClobberMemory();
  }
  state.counters["allocs_per_op"] =
      static_cast<double>(BenchAllocCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EncodeBindRequest);

// One HMAC-SHA1 over the signed part and one CRC-32 over the message.
void BM_HmacSha1PlusCrc32(benchmark::State& state) {
  StunMessage m = BindRequest();
  std::uint8_t buf[kStunBindBufferSize];
  // Encoded once, outside the timing, for real bytes to hash and for the length n that the two
  // ranges below are cut from.
  const std::uint32_t n = stunlib_encodeMessage(&m, buf, sizeof buf, kKey, sizeof kKey - 1, nullptr);
  std::uint8_t hash[20];
  for (auto _ : state) {
    // A STUN message signed this way ends in a 24-byte MESSAGE-INTEGRITY (4 of header, 20 of HMAC)
    // and an 8-byte FINGERPRINT. The HMAC stops before both and the CRC before the second: for n =
    // 100 they would cover 68 and 92 bytes.
    evpwrap::HmacSha1(kKey, sizeof kKey - 1, buf, n - 32, hash);
    benchmark::DoNotOptimize(hash);
    benchmark::DoNotOptimize(crc32(0, buf, n - 8));
  }
}
BENCHMARK(BM_HmacSha1PlusCrc32);

// Adds up the lengths of the messages handed to it and keeps none of them, so the deframing is
// timed without a consumer's work.
struct Drop : IRawTcpDataProcessorSink {
  void OnDataReceivedIndication(CCmMessageBlock& m, ICmTransport*) override { bytes += m.GetTopLevelLength(); }
  std::size_t bytes = 0;
};

// 1,200-byte frames arriving in 1,460-byte pieces.
std::vector<std::uint8_t> Stream() {
  std::vector<std::uint8_t> s;
  for (int i = 0; i < 200; ++i) {
    // A frame is 1,202 bytes, the 1,200 of payload and two for the framing, so the whole stream is
    // 200 * 1,202 = 240,400 bytes.
    std::vector<std::uint8_t> f(1202, static_cast<std::uint8_t>(i));
    CMmStunBindOperator::RtpOverTcpFormat(f.data(), 1202);
    s.insert(s.end(), f.begin(), f.end());
  }
  return s;
}

void BM_Deframe(benchmark::State& state) {
  set_external_trace_mask(-1);
  const std::vector<std::uint8_t> s = Stream();
  std::vector<CCmMessageBlock*> pieces;
  // The cuts ignore frame boundaries, so the processor has to join frames across pieces: the first
  // piece ends 258 bytes into the second frame. There are 165 pieces, the last of 240,400 - 164 *
  // 1,460 = 960 bytes.
  for (std::size_t at = 0; at < s.size(); at += 1460)
    pieces.push_back(new CCmMessageBlock(s.data() + at, static_cast<std::uint32_t>(std::min<std::size_t>(1460, s.size() - at))));
  // One processor serves all the turns. The stream ends on a frame boundary, so a pass leaves no
  // partial frame to run into the next one's first piece.
  CRawTcpDataProcessor p;
  Drop sink;
  p.SetSink(&sink);
  for (auto _ : state)
    for (CCmMessageBlock* b : pieces) p.InputReceivedData(*b, nullptr);
  // Framing bytes are included, as in BM_MemcpyStream, so the two rates can be compared directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.size()));
  for (CCmMessageBlock* b : pieces) delete b;
}
BENCHMARK(BM_Deframe);

void BM_MemcpyStream(benchmark::State& state) {
  const std::vector<std::uint8_t> s = Stream();
  std::vector<std::uint8_t> d(s.size());
  for (auto _ : state) {
    std::memcpy(d.data(), s.data(), s.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.size()));
}
BENCHMARK(BM_MemcpyStream);

void BM_CrcTrailer1200(benchmark::State& state) {
  set_external_trace_mask(-1);
  CMmCrcModule m(CrcModuleParam{1, 2, 4});
  // Both directions get the same key and vector, because this one module verifies the trailer it
  // has just made.
  m.SetEncryptKey(CCmString(24, 'k'), CCmString(16, 'v'));
  m.SetDecryptKey(CCmString(24, 'k'), CCmString(16, 'v'));
  // Leaves 16 bytes, one AES block, free after the 1,200 written below.
  auto* block = new CCmMessageBlock(1200 + 16);
  std::vector<std::uint8_t> p(1200, 0x80);
  block->Write(p.data(), 1200);
  for (auto _ : state) {
    m.GenerateCrcCipher(block);
    if (m.VerifyCrcCipher(*block) != 0) state.SkipWithError("verify failed");
  }
  block->DestroyChained();
}
BENCHMARK(BM_CrcTrailer1200);

void BM_TwoAesBlocks(benchmark::State& state) {
  evpwrap::AesCipher enc, dec;
  const std::uint8_t key[24] = {1}, iv[16] = {2};
  enc.Init(evpwrap::AesMode::kCbc, true, key, 24);
  dec.Init(evpwrap::AesMode::kCbc, false, key, 24);
  std::uint8_t a[16] = {3}, b[16];
  for (auto _ : state) {
    // Decrypting b with the same key and vector restores a, so every turn works on the same input.
    // One block each way stands beside the generate and verify of BM_CrcTrailer1200.
    enc.Run(iv, a, 16, b);
    dec.Run(iv, b, 16, a);
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_TwoAesBlocks);

// A 1,200-byte packet through a framed data connection.
void BM_DataSendFramed1200(benchmark::State& state) {
  set_external_trace_mask(-1);
  // The kind is passed because NullTransport otherwise reports TLS, and the framed path is the one
  // to time.
  bench_testing::NullTransport transport(CM_TRANSPORT_KIND_TCP);
  _NEWCS_::CMmDataTransport tpt(nullptr, nullptr, 8, 2, 0);
  tpt.OnConnectIndication(0, &transport, nullptr);
  std::vector<std::uint8_t> p(1200, 0x80);
  CCmMessageBlock block(p.data(), 1200);
  for (auto _ : state) {
    if (tpt.Send(&block) != 0) state.SkipWithError("send failed");
  }
}
BENCHMARK(BM_DataSendFramed1200);

void BM_TwoMemcpy1200(benchmark::State& state) {
  std::vector<std::uint8_t> p(1200, 0x80), a(1200), b(1202);
  for (auto _ : state) {
    std::memcpy(a.data(), p.data(), 1200);
    // Exposes the first copy's result between the two, so that they are not folded into a single
    // copy from p.
    benchmark::DoNotOptimize(a.data());
    std::memcpy(b.data() + 2, a.data(), 1200);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TwoMemcpy1200);

}  // namespace
