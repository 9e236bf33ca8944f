// What the host learnt from one channel during a play.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qvxpfw {

// What the host learnt from one channel.
struct ChannelStatus {
  uint32_t id = 0;
  std::string bundle;
  int ready_calls = 0;  // host control slot 3
  int wait_calls = 0;   // host control slot 5
  bool waiting = false;
  std::optional<std::pair<uint32_t, uint32_t>> session_range;  // from the notice
  uint32_t telephony_sessions = 0;                             // entries of the last table
  int channel_state_calls = 0;                                 // host control slot 8
  int refused_requests = 0;
  std::string failure;  // empty while it plays
  // The records it said it could not read and played on without, each once.
  std::vector<std::string> lost;
  // One of them it named by one of its failure codes: it plays on, but the
  // play is not a whole one.
  bool lost_fails_run = false;
};

}  // namespace qvxpfw
