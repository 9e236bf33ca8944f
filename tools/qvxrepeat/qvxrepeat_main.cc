// qvxrepeat IN OUT COUNT: OUT plays IN COUNT times, one copy after the
// other: every channel's records again COUNT times, each copy later by IN's
// length (its last record's time, rounded up to a whole second). The data
// files are shared by the copies; a raw or cache record that carries its
// own play time (bytes 10-13) carries its copy's. Nothing is written when it
// does not fit.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "outside/qvxpfw/recording.h"

namespace {

// A raw (1004) or cache (1009) record's own play time, as the reader reads
// it: a fixed part whose last u32 is the length of the rest.
uint32_t* CarriedTime(qvxpfw::RecordedRecord& record, uint32_t* value) {
  const size_t fixed = record.kind == 1004 ? 20 : record.kind == 1009 ? 33 : 0;
  const std::vector<uint8_t>& b = record.bytes;
  const auto u32 = [&b](size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
  };
  if (fixed == 0 || b.size() < fixed || u32(fixed - 4) != b.size() - fixed) return nullptr;
  *value = u32(10);
  return value;
}

void SetCarriedTime(qvxpfw::RecordedRecord& record, uint32_t t) {
  for (int i = 0; i < 4; ++i) record.bytes[10 + i] = static_cast<uint8_t>(t >> (8 * i));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: qvxrepeat IN OUT COUNT (1 to 100)\n");
    return 2;
  }
  char* end = nullptr;
  const unsigned long count = std::strtoul(argv[3], &end, 10);
  if (end == argv[3] || *end != '\0' || argv[3][0] == '-' || count < 1 || count > 100) {
    std::fprintf(stderr, "usage: qvxrepeat IN OUT COUNT (1 to 100)\n");
    return 2;
  }
  qvxpfw::Recording recording;
  std::string error;
  if (!recording.Load(argv[1], &error)) {
    std::fprintf(stderr, "qvxrepeat: %s\n", error.c_str());
    return 1;
  }
  const uint64_t length = (uint64_t{recording.LastRecordTime()} / 1000 + 1) * 1000;
  if (length * count >= qvxpfw::Recording::kNoTime) {
    std::fprintf(stderr, "qvxrepeat: %lu copies run past the last play time\n", count);
    return 1;
  }
  for (qvxpfw::RecordedChannel& channel : recording.channels()) {
    const std::vector<qvxpfw::RecordedRecord> once = channel.records;
    channel.records.reserve(once.size() * count);
    for (unsigned long k = 1; k < count; ++k) {
      for (qvxpfw::RecordedRecord record : once) {
        uint32_t carried = 0;
        const bool carries = CarriedTime(record, &carried) && carried == record.time;
        record.time += static_cast<uint32_t>(length * k);
        if (carries) SetCarriedTime(record, record.time);
        channel.records.push_back(std::move(record));
      }
    }
  }
  if (!recording.Save(argv[2], &error)) {
    std::fprintf(stderr, "qvxrepeat: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
