/*
 * Computes play time on demand as a base plus the loop time elapsed since it was set, counted only
 * while playing.
 */
#include "outside/qvxpfw/play_clock.h"

#include <algorithm>
#include <chrono>

#include "outside/playercontract/qvx_cc_interface.h"

namespace qvxpfw {

uint32_t PlayClock::Now() const {
  if (state_ != State::kPlaying) return base_ms_;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(loop_.Now() - started_at_).count();
  const uint64_t t = uint64_t{base_ms_} + static_cast<uint64_t>(std::max<int64_t>(elapsed, 0));
  return static_cast<uint32_t>(std::min<uint64_t>(t, kQVXNoTime - 1));
}

void PlayClock::Run(uint32_t t) {
  base_ms_ = t;
  started_at_ = loop_.Now();
  state_ = State::kPlaying;
}

void PlayClock::Stand(uint32_t t, State state) {
  base_ms_ = t;
  // Player::Jump can pass kPlaying here; the clock then stands as kPaused until Run takes a fresh
  // start time.
  state_ = state == State::kPlaying ? State::kPaused : state;
}

void PlayClock::MoveTo(uint32_t t) {
  base_ms_ = t;
  started_at_ = loop_.Now();
}

}  // namespace qvxpfw
