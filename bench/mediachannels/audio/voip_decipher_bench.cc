// One hour of 50-packet-per-second VoIP (form-0 records of two 36-byte
// packets), enciphered with a session key: deciphered and unpacked as the
// audio plug-in does it, against the decryptor alone on the same packets.
// Goal: deciphering and unpacking within 1.5x of the decryptor alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "mediachannels/audio/voip/voip_decipher.h"
#include "mediachannels/audio/voip/voip_packets.h"
#include "mediachannels/audio/voip/voip_writer.h"
#include "mediasession/common/Mediaconfticket/NewMultMediaEncrypt.h"
#include "outside/util/util_adapter_trace.h"

namespace {

// Runs two timed loops over one shared list of enciphered packets, one through CVoipDecipher and
// UnPack2VoipData, the other through CNewMultMediaEncrypt alone. The list is built on first use
// and fetched before each timed loop, so enciphering is not counted. Both sides are keyed once,
// also outside the loop, and keep that one object for all five iterations.
constexpr size_t kPackets = 3600 * 50;

tagEncrypt_key Key() {
  tagEncrypt_key key;
  key.bEncryption = 1;
  key.dwMeetingKey = 0x11223344;
  key.dwSiteID = 7;
  key.dwConfID = 9;
  key.dwRandomNumLen = 4;
  const uint8_t random[4] = {0xde, 0xad, 0xbe, 0xef};
  std::memcpy(key.byRandomNum, random, 4);
  key.byKeyVersion = 1;
  return key;
}

const std::vector<std::vector<uint8_t>>& Enciphered() {
  static const std::vector<std::vector<uint8_t>> packets = [] {
    std::vector<std::vector<uint8_t>> out;
    CNewMultMediaEncrypt sender;
    uint8_t random[4] = {0xde, 0xad, 0xbe, 0xef};
    // The same values as in Key(), in another order: dwConfID 9 comes before dwSiteID 7 here.
    // Change them together, in the decryptor's InitialEx below as well, or the packets no longer
    // match the key.
    sender.InitialEx(random, 4, 9, 7, 0x11223344, 0, 0x40000, nullptr, 0, 1);
    for (size_t i = 0; i < kPackets; ++i) {
      // The first argument wraps at 16 bits, so packet 65536 carries 0 again and 180000 packets
      // wrap it twice. The second reaches 160 * 179999 = 28799840, which fits in 32 bits.
      std::vector<uint8_t> record = voipwriter::Form0(uint16_t(i), uint32_t(160 * i), 7, 13,
                                                      std::vector<uint8_t>(24, uint8_t(i)),
                                                      std::vector<uint8_t>(24, uint8_t(i + 1)));
      unsigned char* o = nullptr;
      uint32_t n = 0;
      sender.MultiMediaDataEncrypt(record.data(), uint32_t(record.size()), o, n, 0);
      // Copies the bytes, as the sender is destroyed when the lambda returns.
      out.emplace_back(o, o + n);
    }
    return out;
  }();
  return packets;
}

void BM_DecipherAndUnpack(benchmark::State& state) {
  set_external_trace_mask(-1);
  const auto& packets = Enciphered();
  CVoipDecipher decipher;
  decipher.Init(Key());
  size_t played = 0;
  VoipRtpPair pair;
  for (auto _ : state) {
    for (const auto& p : packets) {
      const std::span<const uint8_t> clear = decipher.Decipher(p);
      if (clear.empty()) continue;
      if (UnPack2VoipData(clear, pair)) ++played;
    }
  }
  benchmark::DoNotOptimize(played);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPackets));
}
BENCHMARK(BM_DecipherAndUnpack)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_DecryptorAlone(benchmark::State& state) {
  set_external_trace_mask(-1);
  const auto& packets = Enciphered();
  CNewMultMediaEncrypt decryptor;
  uint8_t random[4] = {0xde, 0xad, 0xbe, 0xef};
  decryptor.InitialEx(random, 4, 9, 7, 0x11223344, 0, 0x40000, nullptr, 0, 1);
  size_t bytes = 0;
  for (auto _ : state) {
    for (const auto& p : packets) {
      unsigned char* o = nullptr;
      uint32_t n = 0;
      // The list is const and is read again in every iteration and by the other benchmark, so the
      // call must leave its input as it found it.
      decryptor.MultiMediaDataDecrypt(const_cast<unsigned char*>(p.data()), uint32_t(p.size()), o, n, 0);
      bytes += n;
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPackets));
}
BENCHMARK(BM_DecryptorAlone)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
