// The play time of one play: where it stands, or where it started on the
// run loop's clock and how far that clock has moved since. It never runs
// past kQVXNoTime - 1. Main thread only.
#pragma once

#include <cstdint>

#include "platform/base/run_loop.h"

namespace qvxpfw {

class PlayClock {
 public:
  // kWaiting: playing, held until the plug-ins that wait for data are ready.
  enum class State { kStopped, kPlaying, kPaused, kWaiting, kEnded };

  explicit PlayClock(platform::RunLoop& loop) : loop_(loop) {}

  State state() const { return state_; }
  bool running() const { return state_ == State::kPlaying; }
  uint32_t Now() const;
  // Runs on from t.
  void Run(uint32_t t);
  // Stands at t in the given state.
  void Stand(uint32_t t, State state);
  // Stands where it is.
  void Stand(State state) { Stand(Now(), state); }
  // Moves to t and keeps its state.
  void MoveTo(uint32_t t);

 private:
  platform::RunLoop& loop_;
  State state_ = State::kStopped;
  uint32_t base_ms_ = 0;             // play time when it last started or stopped
  platform::Duration started_at_{};  // loop time when it last started
};

}  // namespace qvxpfw
