// Answers the plug-ins' data requests (host control slot 2, kind 1100) from
// the recording's data files. A request names ranges (file id, offset,
// length; length 0 runs to the end of the file). Every range must lie in a
// data file, and in the answer form of the plug-in's policy, or the whole
// request is refused (result 1) and nothing is answered. Answers go out on
// the next loop pass, never inside the plug-in's call.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "outside/qvxpfw/plugin_set.h"
#include "outside/qvxpfw/recording.h"
#include "outside/qvxpfw/stored_records.h"
#include "platform/base/run_loop.h"

namespace qvxpfw {

class DataRequests {
 public:
  DataRequests(const Recording& recording, PluginSet& plugins, platform::RunLoop& loop);

  // The plug-in's call; 0 accepted (or nothing asked), 1 refused.
  int Request(size_t index, uint32_t kind, uint32_t length, const unsigned char* bytes);
  // Answers not handed over yet are dropped (a clear forgets the requests).
  void DropPending();
  // Answers for the plug-in not handed over yet.
  bool HasAnswersFor(size_t index) const;
  // On the next pass the plug-in learns that the data of its jump is all
  // there: its last answer of that pass carries sub code 2002, or, with
  // none, an empty record with sub code 2002 follows.
  void EndJumpAfterAnswers(size_t index);

  // The requests the plug-in makes from now on (a jump's fetch) answer none
  // of the records its policy's dropped_by_jump names stamped after until:
  // those reach it from the recording at their times. nullopt: all again.
  void LeaveOutAfter(size_t index, std::optional<uint32_t> until);

  // Told of every answer record as it is handed over (plug-in, kind, bytes).
  std::function<void(size_t index, uint32_t kind, std::span<const uint8_t> bytes)> on_answer;
  // Around each pass that hands answers over.
  std::function<void()> before_pass, after_pass;

 private:
  struct Answer {
    size_t index;
    uint32_t channel;
    uint32_t kind;
    std::vector<uint8_t> bytes;
  };
  void DeliverAnswers();
  bool LeftOut(size_t index, std::span<const uint8_t> record) const;
  void SchedulePass();

  const Recording& recording_;
  PluginSet& plugins_;
  platform::RunLoop& loop_;
  std::deque<Answer> answers_;
  std::set<size_t> jump_ends_;
  std::map<size_t, uint32_t> leave_out_after_;
  platform::ScopedTimer timer_;
};

}  // namespace qvxpfw
