// A checked stream from any peer, fed whole and in pieces whose size comes
// from the first byte; the key is in the input too, so that frames can
// pass. Both readings must deliver the same frames, every delivered frame
// must carry a tag that holds, and a broken stream delivers nothing after.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "outside/quorvan/cm_data_check.h"

namespace {

struct Reading {
  std::vector<std::string> frames;
  bool broken = false;
};

Reading Read(const CCmDataCheck& check, const std::uint8_t* data, std::size_t size, std::size_t step) {
  CCmDataCheckReader reader;
  Reading r;
  for (std::size_t at = 0; at < size && !r.broken; at += step) {
    const auto result = reader.Feed(check, data + at, std::min(step, size - at),
                                    [&](const std::uint8_t* p, std::size_t n) {
                                      if (!check.Verify(p, n, p + n)) std::abort();
                                      r.frames.emplace_back(reinterpret_cast<const char*>(p), n);
                                      return true;
                                    });
    r.broken = result == CCmDataCheckReader::Result::kBroken;
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 65536) return 0;
  const std::size_t step = 1 + data[0] % 32;
  const std::size_t keyLen = std::min<std::size_t>(data[1], size - 2);
  CCmDataCheck check;
  check.SetKey(1, std::string(reinterpret_cast<const char*>(data + 2), keyLen));
  check.SetOn(true);
  data += 2 + keyLen;
  size -= 2 + keyLen;
  const Reading whole = Read(check, data, size, size ? size : 1);
  const Reading pieces = Read(check, data, size, step);
  if (whole.broken != pieces.broken || whole.frames != pieces.frames) std::abort();
  return 0;
}
