// Seeds for the application-sharing fuzz targets, by the records' own
// writers: session tables with index entries of every type, and the
// shared-desktop script's share records in the controller's framing.
#include <cstdio>
#include <string>
#include <vector>

#include "mediachannels/appshare/as_index_entry.h"
#include "tools/qvxrec/rec_script.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The file is closed even after a short write, because fclose stands first in the expression. Its
// result counts too, as buffered bytes may fail only when flushed.
bool Write(const std::string& path, const Bytes& b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

// Appends the value lowest byte first, so 1000 becomes E8 03 00 00.
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

Bytes Entry(uint32_t type, uint32_t offset, uint32_t time, uint32_t value, Bytes data) {
  AsIndexEntry e;
  e.type = type;
  e.offset = offset;
  e.time = time;
  e.value = value;
  e.data = std::move(data);
  return e.Write();
}

// Builds an input for the session index target: the count byte 2, two 8-byte sessions (1000, 9000
// and 10000, 20000), then the index payload from byte 17 on. With legacy set, two entries of type
// 16 come ahead of the others.
Bytes IndexSeed(bool legacy) {
  Bytes b{2};
  Put32(b, 1000), Put32(b, 9000), Put32(b, 10000), Put32(b, 20000);
  std::vector<Bytes> entries;
  if (legacy) entries.push_back(Entry(16, 72, 1000, 0, {})), entries.push_back(Entry(16, 500, 1500, 0, {}));
  entries.push_back(Entry(23, 100, 2000, 0, WriteASPDataIds(100, {})));
  entries.push_back(Entry(19, 300, 2100, 200, WriteASPKeyFrameIds({100, 201})));
  entries.push_back(Entry(20, 400, 2200, 0, WriteASPDataIds(201, {100})));
  // Time 11000 lies past the second session's first value, 10000, while the other entries stay
  // near the first session's start. The next entry goes back to 2300, so the times are not in
  // ascending order.
  entries.push_back(Entry(20, 600, 11000, 0, WriteASPDataIds(300, {100})));
  entries.push_back(Entry(24, 0, 2300, 4, {}));
  for (const auto& e : entries) b.insert(b.end(), e.begin(), e.end());
  Put32(b, 4);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
#ifdef AS_SEED_SHARE_SCRIPT
  qvxpfw::Recording recording;
  std::string error, script;
  if (FILE* f = std::fopen(AS_SEED_SHARE_SCRIPT, "rb")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) script.append(buf, n);
    std::fclose(f);
  }
  if (!qvxrec::ParseRecScript(script, qvxrec::RecordBuilderTable::Default(), recording, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  Bytes all;
  int n = 0;
  for (const auto& channel : recording.channels()) {
    for (const auto& r : channel.records) {
      // The frame header read by the share records target: kind 0 (raw data), sub code 0, then the
      // length, low byte first. A record of 300 bytes starts 00 00 2C 01.
      Bytes one{0, 0, uint8_t(r.bytes.size()), uint8_t(r.bytes.size() >> 8)};
      one.insert(one.end(), r.bytes.begin(), r.bytes.end());
      // The number runs on across channels, so no record overwrites another's file.
      if (!Write(folder + "/record-" + std::to_string(n++), one)) return 1;
      all.insert(all.end(), one.begin(), one.end());
    }
  }
  // All frames joined, channel after channel, let one controller receive the whole script in a
  // single input, where later records can build on earlier ones.
  return Write(folder + "/desktop", all) ? 0 : 1;
#else
  return Write(folder + "/asp", IndexSeed(false)) && Write(folder + "/mixed", IndexSeed(true)) ? 0 : 1;
#endif
}
