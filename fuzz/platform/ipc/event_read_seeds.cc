// Seeds for the event reader: events as the senders write them (no direct
// object; two items; an empty item), the long list, and messages that are
// not events (a short signature, bytes where items belong).
#include <string>
#include <vector>

#include "fuzz/platform/ipc/event_message.h"
#include "fuzz/seed_writer.h"

namespace {

void U32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

std::vector<uint8_t> Event(bool direct, const std::vector<std::string>& items, uint8_t count) {
  std::vector<uint8_t> v;
  U32(v, 0x61657674);  // 'aevt'
  U32(v, 0x6f646f63);  // 'odoc'
  v.push_back(direct ? 1 : 0);
  v.push_back(count);
  for (const std::string& item : items) {
    U32(v, 0x66757266);  // 'furl'
    v.push_back(uint8_t(item.size()));
    v.insert(v.end(), item.begin(), item.end());
  }
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::vector<std::vector<uint8_t>> seeds = {
      eventfuzz::Encode("uuba(uay)", Event(false, {}, 0)),
      eventfuzz::Encode("uuba(uay)", Event(true, {"/tmp/a.qvxrec", "file:///b"}, 2)),
      eventfuzz::Encode("uuba(uay)", Event(true, {""}, 1)),
      eventfuzz::Encode("uuba(uay)", Event(true, {"x"}, 255)),
      eventfuzz::Encode("uub", Event(true, {}, 0)),
      eventfuzz::Encode("uubay", Event(true, {"abc"}, 3)),
      eventfuzz::Encode("uuba(uy)", Event(true, {}, 1)),
  };
  int n = 0;
  for (const auto& seed : seeds)
    if (!fuzzseeds::WriteSeed(argv[1], n++, seed)) return 1;
  return 0;
}
