// qvxpatch IN OUT CHANNEL KIND OFFSET HEX: OUT is IN with the bytes HEX
// written over the first record of KIND on CHANNEL, from byte OFFSET of
// the record on (a negative OFFSET counts from the record's end). Nothing
// is written when any of it does not apply.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "outside/qvxpfw/recording.h"

namespace {

bool Number(const char* text, unsigned long* out) {
  char* end = nullptr;
  *out = std::strtoul(text, &end, 10);
  // An empty text fails because strtoul stops where it began, and trailing characters fail because
  // the end is not reached. The minus sign is refused by hand, since strtoul would take "-1" and
  // wrap it to a huge value.
  return end != text && *end == '\0' && text[0] != '-';
}

bool Signed(const char* text, long* out) {
  char* end = nullptr;
  *out = std::strtol(text, &end, 10);
  return end != text && *end == '\0';
}

// Bytes are appended as they are read, so after a failure the vector may hold the pairs before the
// bad one; main() then stops without using it.
bool HexBytes(const std::string& text, std::vector<uint8_t>* out) {
  if (text.empty() || text.size() % 2 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = text.substr(i, 2);
    const unsigned long v = std::strtoul(pair.c_str(), &end, 16);
    if (*end != '\0') return false;
    out->push_back(static_cast<uint8_t>(v));
  }
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: qvxpatch IN OUT CHANNEL KIND OFFSET HEX\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) return Usage();
  unsigned long channel = 0, kind = 0;
  long offset = 0;
  std::vector<uint8_t> bytes;
  // All the numbers and the hex are read before IN is opened, so a malformed argument ends with
  // status 2 and no file touched.
  if (!Number(argv[3], &channel) || !Number(argv[4], &kind) || !Signed(argv[5], &offset) ||
      !HexBytes(argv[6], &bytes))
    return Usage();
  qvxpfw::Recording recording;
  std::string error;
  if (!recording.Load(argv[1], &error)) {
    std::fprintf(stderr, "qvxpatch: %s\n", error.c_str());
    return 1;
  }
  qvxpfw::RecordedChannel* ch = recording.FindChannel(static_cast<uint32_t>(channel));
  if (ch == nullptr) {
    std::fprintf(stderr, "qvxpatch: no channel %lu\n", channel);
    return 1;
  }
  for (qvxpfw::RecordedRecord& record : ch->records) {
    // Every path below this test returns, so later records of the same kind are left as they are.
    if (record.kind != kind) continue;
    const size_t size = record.bytes.size();
    const size_t magnitude = static_cast<size_t>(offset < 0 ? -offset : offset);
    if (magnitude > size || (offset < 0 && magnitude == 0)) {
      std::fprintf(stderr, "qvxpatch: the record holds %zu bytes\n", size);
      return 1;
    }
    // In a record of 10 bytes, offset -4 gives 6 and leaves room for 4 bytes. The test above keeps
    // the subtraction from wrapping.
    const size_t at = offset < 0 ? size - magnitude : magnitude;
    // The patch may not lengthen the record. An offset equal to the size passes the first test but
    // fails here, as HexBytes() never yields an empty patch.
    if (bytes.size() > size - at) {
      std::fprintf(stderr, "qvxpatch: the record holds %zu bytes\n", size);
      return 1;
    }
    // This changes only the copy in memory; OUT is first written by Save() below.
    for (size_t i = 0; i < bytes.size(); ++i) record.bytes[at + i] = bytes[i];
    if (!recording.Save(argv[2], &error)) {
      std::fprintf(stderr, "qvxpatch: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "qvxpatch: no record of kind %lu on channel %lu\n", kind, channel);
  return 1;
}
