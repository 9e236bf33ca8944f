// Calls a function once per block of audio time on a run loop, keeping to
// the exact frame count (a 512-frame block at 48 kHz is 10.666… ms): each
// fire is scheduled from the start time and the frames played so far. When
// it falls more than a block behind it starts again from now instead of
// calling in a burst.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/base/run_loop.h"

namespace platform::audio {

class BlockPacer {
 public:
  // With loop null the pacer runs on a thread of its own; otherwise Start
  // and Stop are for that loop's thread.
  BlockPacer(RunLoop* loop, uint32_t sample_rate, size_t block_frames, std::function<void()> tick);
  ~BlockPacer();
  BlockPacer(const BlockPacer&) = delete;
  BlockPacer& operator=(const BlockPacer&) = delete;

  void Start();
  // No tick runs once it returns (called from inside a tick on an outside
  // loop, the current tick is the last).
  void Stop();
  bool running() const { return running_; }
  // Held, a running pacer keeps no timer (nothing to play while paused
  // should not wake anyone); let go, it starts its count again from then.
  // Any thread: the change happens on the pacer's loop.
  void SetHeld(bool held);

 private:
  // What a change from another thread reaches the pacer through: it may be
  // gone, or its own thread ended, by the time the change runs.
  struct Gate {
    std::mutex mu;
    BlockPacer* pacer = nullptr;
    RunLoop* loop = nullptr;  // where changes run; null while none runs
    bool held = false;
  };
  void ApplyHeld(bool held);
  Duration TimeOf(uint64_t blocks) const;
  void Arm(RunLoop& loop);
  void Fire(RunLoop& loop);

  RunLoop* outside_loop_;
  uint32_t rate_;
  size_t block_frames_;
  std::function<void()> tick_;
  bool running_ = false;
  RunLoop::TimerId timer_ = 0;
  Duration start_{0};
  uint64_t blocks_ = 0;
  RunLoop* thread_loop_ = nullptr;
  std::thread thread_;
  std::promise<void> stop_posted_;
  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

}  // namespace platform::audio
