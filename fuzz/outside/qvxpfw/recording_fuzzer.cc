// The recording reader on arbitrary bytes: it must refuse or accept without
// reading past the input, and what it accepts must write back to the same
// bytes. Records out of time order are dropped and named: then what is
// written back reads again undamaged and writes the same bytes once more.
// Taken as damaged, what it keeps writes back and reads again.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "outside/qvxpfw/recording.h"

namespace {

// Taken as the player takes it (damage and cuts kept as far as they read):
// what it keeps is a recording the writer accepts and a plain read takes.
void TakeDamaged(const uint8_t* data, size_t size) {
  qvxpfw::Recording r;
  std::string error, cut;
  if (!r.Parse(std::span(data, size), &error, &cut)) {
    if (error.empty() || !r.channels().empty()) std::abort();
    return;
  }
  std::vector<uint8_t> out;
  if (!r.Serialize(out, &error)) std::abort();
  qvxpfw::Recording again;
  if (!again.Parse(std::span<const uint8_t>(out), &error)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TakeDamaged(data, size);
  qvxpfw::Recording r;
  std::string error;
  if (!r.Parse(std::span(data, size), &error)) {
    if (error.empty() || !r.channels().empty()) std::abort();
    return 0;
  }
  std::vector<uint8_t> out;
  if (!r.Serialize(out, &error)) std::abort();
  bool dropped = false;
  for (const qvxpfw::RecordedChannel& ch : r.channels()) dropped |= !ch.damage.empty();
  if (!dropped) {
    if (out != std::vector<uint8_t>(data, data + size)) std::abort();
    return 0;
  }
  qvxpfw::Recording again;
  if (!again.Parse(std::span<const uint8_t>(out), &error)) std::abort();
  for (const qvxpfw::RecordedChannel& ch : again.channels())
    if (!ch.damage.empty()) std::abort();
  std::vector<uint8_t> twice;
  if (!again.Serialize(twice, &error) || twice != out) std::abort();
  return 0;
}
