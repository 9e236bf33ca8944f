// A run of recorded records written back to back, as a data file range of
// the media and document channels holds them: each starts with its u16
// version and u32 size (its length less 2).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qvxpfw {

// Splits bytes into whole records of kind (raw 1004 or cache 1006), each
// checked by reading it as that record; false (out cleared or partial) when
// a record is cut, its size lies or it does not read as that kind.
bool SplitStoredRecords(uint32_t kind, std::span<const uint8_t> bytes, std::vector<std::span<const uint8_t>>& out);

}  // namespace qvxpfw
