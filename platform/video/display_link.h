// A 60 Hz tick for the render views. In use it runs on a thread of its own
// (a TickThread, so it keeps the platform clock's time and is stepped with
// the other tick threads when headless); tests run it as a repeating timer
// on their own loop with a ManualClock. Stop returns only once no callback
// is running, and none runs after it; it may be called from inside the
// callback too.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/base/run_loop.h"
#include "platform/base/tick_thread.h"

namespace platform::video {

class DisplayLink {
 public:
  // 1/60 s, rounded down to the nanosecond.
  static constexpr Duration kInterval = Duration(1'000'000'000 / 60);

  explicit DisplayLink(std::function<void()> callback);
  ~DisplayLink();  // stops
  DisplayLink(const DisplayLink&) = delete;
  DisplayLink& operator=(const DisplayLink&) = delete;

  // On a thread of its own. Nothing when already running.
  void Start();
  // On loop instead, from that loop's thread; Stop then comes from that
  // thread too.
  void StartOn(RunLoop& loop);
  void Stop();
  bool running() const;

 private:
  struct State {
    std::recursive_mutex mutex;  // held while the callback runs
    bool stopped = false;
    std::function<void()> callback;
    void Tick();
  };

  std::shared_ptr<State> state_;
  std::unique_ptr<TickThread> thread_;
  RunLoop* loop_ = nullptr;
  RunLoop::TimerId timer_ = 0;
};

}  // namespace platform::video
