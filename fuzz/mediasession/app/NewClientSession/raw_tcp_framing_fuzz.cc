// Stream bytes in random pieces: the framer delivers exactly the frames it
// delivers when fed the same bytes in one piece. The first byte picks the
// piece sizes.
#include <cstdint>
#include <vector>

#include "mediasession/app/NewClientSession/RawTcpDataProcessor.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/util_adapter_trace.h"

namespace {

struct Collect : IRawTcpDataProcessorSink {
  void OnDataReceivedIndication(CCmMessageBlock& m, ICmTransport*) override {
    frames.emplace_back(m.m_pReadPtr, m.m_pWritePtr);
  }
  std::vector<std::vector<std::uint8_t>> frames;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 200000) return 0;
  set_external_trace_mask(-1);
  std::uint32_t seed = data[0];
  ++data;
  --size;
  Collect whole, pieces;
  CRawTcpDataProcessor a, b;
  a.SetSink(&whole);
  b.SetSink(&pieces);
  if (size) {
    CCmMessageBlock all(data, static_cast<std::uint32_t>(size));
    a.InputReceivedData(all, nullptr);
  }
  for (size_t at = 0; at < size;) {
    seed = seed * 1103515245u + 12345u;
    size_t n = 1 + (seed >> 16) % 97;
    if (n > size - at) n = size - at;
    CCmMessageBlock piece(data + at, static_cast<std::uint32_t>(n));
    b.InputReceivedData(piece, nullptr);
    at += n;
  }
  if (whole.frames != pieces.frames || a.GetSavedLength() != b.GetSavedLength()) __builtin_trap();
  for (const auto& f : whole.frames)
    if (f.size() < 2 || f.size() != static_cast<size_t>((f[0] << 8 | f[1]) + 2)) __builtin_trap();
  return 0;
}
