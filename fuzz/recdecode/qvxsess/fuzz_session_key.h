// The session key the reader's fuzz target sets and its seeds are
// encrypted under.
#pragma once

#include <cstdint>

namespace qvxsess_fuzz {

constexpr std::uint32_t kConfId = 31337;
constexpr std::uint32_t kSiteId = 12;
constexpr std::uint32_t kMeetingKey = 24680;
constexpr char kRandom[] = "fuzz-session-random";

}  // namespace qvxsess_fuzz
