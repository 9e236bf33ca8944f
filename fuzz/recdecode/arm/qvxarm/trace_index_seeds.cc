// Writes the trace index fuzz target's seeds with our own record writers:
// a header alone, entries old and new, names of ours and others.
#include <cstdio>
#include <string>
#include <vector>

#include "recdecode/arm/qvxarm/TraceRecords.h"

namespace {

// Has to equal the fixed clock in the trace index target, because the entries' ages are counted
// back from it.
constexpr uint32_t kNow = 0x5F5E1000;

void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Builds a whole index in memory: the header at its fixed size, then the entries in the order
// given. An empty list gives a header alone.
std::vector<uint8_t> Index(const std::vector<INDEX_ITEM>& entries) {
  TraceIndexHeader header;
  header.time = kNow;
  uint8_t head[TraceIndexHeader::kSize];
  header.Write(head);
  std::vector<uint8_t> out(head, head + sizeof head);
  for (const INDEX_ITEM& e : entries) e.Write(out);
  return out;
}

// The age is in seconds and must not exceed kNow, as the subtraction is unsigned.
INDEX_ITEM Entry(uint8_t module, uint32_t age, const char* name) {
  INDEX_ITEM e;
  e.module = module;
  e.time = kNow - age;
  e.name = name;
  return e;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  Save(dir + "/header", Index({}));
  // The ages are 7, 6.5 and 1 hours, on both sides of the 6 the target first passes to
  // checkExpire.
  Save(dir + "/expired", Index({Entry(1, 7 * 3600, "ARM_00000001_20200101000000_0.log"),
                                Entry(0, 6 * 3600 + 1800, "QUORVAN_00000001_20200101000000_0.log"),
                                Entry(1, 3600, "ARM_00000001_20200101000000_1.log")}));
  // The two odd entries come first, so an ordinary old one is still waiting behind them.
  Save(dir + "/foreign", Index({Entry(1, 9 * 3600, "../x"), Entry(255, 9 * 3600, "x"),
                                Entry(1, 9 * 3600, "ARM_00000001_20200101000000_2.log")}));
  std::vector<uint8_t> cut = Index({Entry(1, 9 * 3600, "ARM_00000001_20200101000000_3.log")});
  // Dropping five bytes leaves the header whole and breaks off the only entry.
  cut.resize(cut.size() - 5);
  Save(dir + "/cut", cut);
  std::vector<uint8_t> wrong = Index({Entry(1, 9 * 3600, "ARM_00000001_20200101000000_4.log")});
  // One flipped bit in the first byte; everything after it is still well formed.
  wrong[0] ^= 1;
  Save(dir + "/wrong_magic", wrong);
  return 0;
}
