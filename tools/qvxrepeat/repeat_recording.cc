/*
 * Lengthens a recording in place by appending time-shifted copies of each channel's records, after
 * checking that the last copy still fits.
 */
#include "tools/qvxrepeat/repeat_recording.h"

#include <vector>

namespace qvxrepeat {
namespace {

// A raw or cache record carries its play time at byte 10.
void SetCarriedTime(qvxpfw::RecordedRecord& record, uint32_t t) {
  for (int i = 0; i < 4; ++i) record.bytes[10 + i] = static_cast<uint8_t>(t >> (8 * i));
}

}  // namespace

bool RepeatRecording(qvxpfw::Recording& recording, uint32_t count, std::string* error) {
  if (count == 0) {
    *error = "no copy asked for";
    return false;
  }
  // Even an exact second moves on to the next: 2800 gives 3000, and 3000 gives 4000.
  const uint64_t length = (uint64_t{recording.LastRecordTime()} / 1000 + 1) * 1000;
  if (length * count >= qvxpfw::Recording::kNoTime) {
    *error = std::to_string(count) + " copies run past the last play time";
    return false;
  }
  for (qvxpfw::RecordedChannel& channel : recording.channels()) {
    // Fixed before anything is appended, so the inner loop reads the original records and not
    // their copies.
    const size_t once = channel.records.size();
    channel.records.reserve(once * count);
    for (uint32_t k = 1; k < count; ++k) {
      for (size_t i = 0; i < once; ++i) {
        qvxpfw::RecordedRecord record = channel.records[i];
        // Asked before the time moves, while header and carried time can still agree.
        const bool carries = qvxpfw::CarriesItsTime(record);
        record.time += static_cast<uint32_t>(length * k);
        if (carries) SetCarriedTime(record, record.time);
        channel.records.push_back(std::move(record));
      }
    }
  }
  return true;
}

}  // namespace qvxrepeat
