// The server's first tunnel message in pieces: its answer is the third byte
// of the bytes that came, given once three have come and never before.
#include <algorithm>
#include <cstdint>
#include <string>

#include "mediasession/app/SessionDll/CWSSConnector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string pending, seen;
  size_t i = 0;
  while (i < size) {
    const size_t piece = std::min<size_t>(data[i] % 5, size - i - 1);  // first byte of a piece: its length
    ++i;
    std::uint8_t answer = 0xEE;
    const bool done = CWSSConnector::TakeTunnelAnswer(pending, data + i, static_cast<std::uint32_t>(piece), answer);
    seen.append(reinterpret_cast<const char*>(data + i), piece);
    i += piece;
    if (done != (seen.size() >= 3)) __builtin_trap();
    if (done) {
      if (answer != static_cast<std::uint8_t>(seen[2]) || !pending.empty()) __builtin_trap();
      return 0;
    }
    if (pending != seen) __builtin_trap();
  }
  return 0;
}
