// An HTTP answer from any server: read whole and in pieces whose sizes come
// from the first byte, with small limits so that each one is reached. Both
// readings must agree on the outcome, and on the status and body of a
// complete answer.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "outside/quorvan/cm_http_response_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 65536) return 0;
  const std::size_t step = 1 + data[0] % 16;
  ++data;
  --size;
  CCmHttpResponseReader::Limits limits;
  limits.statusLine = 64;
  limits.headerBytes = 512;
  limits.headerCount = 8;
  limits.body = 1024;
  CCmHttpResponseReader whole(limits), pieces(limits);
  std::string a, b;
  whole.Feed(data, size, a);
  for (std::size_t at = 0; at < size; at += step) pieces.Feed(data + at, std::min(step, size - at), b);
  const auto sa = whole.Finish();
  const auto sb = pieces.Finish();
  // A refused answer may have handed on some body first; a complete one
  // must be the same however it arrived.
  if (sa != sb || a.size() > limits.body || b.size() > limits.body) std::abort();
  if (sa == CCmHttpResponseReader::State::kDone && (a != b || whole.GetStatus() != pieces.GetStatus())) std::abort();
  return 0;
}
