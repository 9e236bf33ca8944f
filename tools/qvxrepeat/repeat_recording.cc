#include "tools/qvxrepeat/repeat_recording.h"

#include <vector>

namespace qvxrepeat {
namespace {

constexpr uint32_t kRawRecord = 1004, kCacheRecord = 1009;

// Where a raw or cache record carries its own play time, as the reader
// finds it: a fixed part whose last u32 is the length of the rest.
bool CarriedTime(const qvxpfw::RecordedRecord& record, uint32_t* value) {
  const size_t fixed = record.kind == kRawRecord ? 20 : record.kind == kCacheRecord ? 33 : 0;
  const std::vector<uint8_t>& b = record.bytes;
  const auto u32 = [&b](size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
  };
  if (fixed == 0 || b.size() < fixed || u32(fixed - 4) != b.size() - fixed) return false;
  *value = u32(10);
  return true;
}

void SetCarriedTime(qvxpfw::RecordedRecord& record, uint32_t t) {
  for (int i = 0; i < 4; ++i) record.bytes[10 + i] = static_cast<uint8_t>(t >> (8 * i));
}

}  // namespace

bool RepeatRecording(qvxpfw::Recording& recording, uint32_t count, std::string* error) {
  if (count == 0) {
    *error = "no copy asked for";
    return false;
  }
  const uint64_t length = (uint64_t{recording.LastRecordTime()} / 1000 + 1) * 1000;
  if (length * count >= qvxpfw::Recording::kNoTime) {
    *error = std::to_string(count) + " copies run past the last play time";
    return false;
  }
  for (qvxpfw::RecordedChannel& channel : recording.channels()) {
    const size_t once = channel.records.size();
    channel.records.reserve(once * count);
    for (uint32_t k = 1; k < count; ++k) {
      for (size_t i = 0; i < once; ++i) {
        qvxpfw::RecordedRecord record = channel.records[i];
        uint32_t carried = 0;
        const bool carries = CarriedTime(record, &carried) && carried == record.time;
        record.time += static_cast<uint32_t>(length * k);
        if (carries) SetCarriedTime(record, record.time);
        channel.records.push_back(std::move(record));
      }
    }
  }
  return true;
}

}  // namespace qvxrepeat
