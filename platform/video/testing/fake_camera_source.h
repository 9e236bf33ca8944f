// A scripted camera source for tests: cameras are plugged and unplugged by
// the test, a watch hears of it on its run loop, and an open camera takes
// frames the test pushes (on the test's own thread, standing in for the
// capture thread).
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/video/camera_source.h"

namespace platform::video {

// Keeps a list of cameras that the test edits, and hands out streams whose frames the test pushes.
// Plug, Unplug and Poke post the watchers' callbacks to the run loop that was current when each
// was registered, so a test must run that loop to see the change. Open adds a record to opened_
// and remembers the newest stream, which is the one Push feeds. One non-recursive mutex guards the
// lists and the streams' callbacks, so callbacks are run with it released. Streams and watches
// point back to the source and must be destroyed before it.
class FakeCameraSource : public CameraSource {
 public:
  struct Opened {
    std::string id;
    bool streaming = false;
    CameraMode mode;
    float fps = 0;
    int starts = 0;
  };

  class Stream : public CameraStream {
   public:
    Stream(FakeCameraSource* owner, size_t index) : owner_(owner), index_(index) {}
    ~Stream() override {
      // Stop takes the same mutex and releases it before the lock below; taking the lock first
      // would deadlock. last_ is cleared only if a later Open has not already replaced it.
      Stop();
      std::lock_guard<std::mutex> lock(owner_->mutex_);
      if (owner_->last_ == this) owner_->last_ = nullptr;
    }
    bool Start(const CameraMode& mode, float fps, FrameFn on_frame, EndFn on_end) override {
      std::lock_guard<std::mutex> lock(owner_->mutex_);
      Opened& o = owner_->opened_[index_];
      o.streaming = true;
      o.mode = mode;
      o.fps = fps;
      ++o.starts;
      on_frame_ = std::move(on_frame);
      on_end_ = std::move(on_end);
      return true;
    }
    void Stop() override {
      std::lock_guard<std::mutex> lock(owner_->mutex_);
      owner_->opened_[index_].streaming = false;
      on_frame_ = nullptr;
      on_end_ = nullptr;
    }

   private:
    friend class FakeCameraSource;
    FakeCameraSource* owner_;
    size_t index_;
    FrameFn on_frame_;
    EndFn on_end_;
  };

  void Plug(CameraInfo info, size_t at = size_t(-1)) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The default position is clamped to the end: with two cameras, size_t(-1) becomes 2 and the
      // new one is appended. The lock's block ends before Notify, which takes the mutex again.
      at = std::min(at, cameras_.size());
      cameras_.insert(cameras_.begin() + ptrdiff_t(at), std::move(info));
    }
    Notify();
  }
  void Unplug(const std::string& id) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      std::erase_if(cameras_, [&](const CameraInfo& c) { return c.id == id; });
    }
    Notify();
  }
  // An event that changes nothing (another USB device, a repeat).
  void Poke() { Notify(); }
  void SetBusy(bool busy) { busy_ = busy; }

  // The last stream opened, for pushing frames.
  Stream* last() { return last_; }
  Opened opened(size_t i) {
    std::lock_guard<std::mutex> lock(mutex_);
    return opened_.at(i);
  }
  size_t opened_count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return opened_.size();
  }
  // Hands frame to the streaming camera; false when it is not streaming.
  bool Push(const CameraFrame& frame) {
    CameraStream::FrameFn fn;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (last_ == nullptr || !opened_[last_->index_].streaming) return false;
      // Copied under the lock and called after it, so the frame callback may itself call Stop or
      // List.
      fn = last_->on_frame_;
    }
    fn(frame);
    return true;
  }

  std::vector<CameraInfo> List() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return cameras_;
  }
  std::unique_ptr<Watch> WatchChanges(std::function<void()> changed) override {
    std::lock_guard<std::mutex> lock(mutex_);
    watchers_.push_back({&RunLoop::Current(), std::move(changed)});
    // The watch keeps an index, not a pointer, because a later push_back may move the entries.
    // Entries are never erased, only emptied, so an index stays good.
    return std::make_unique<FakeWatch>(this, watchers_.size() - 1);
  }
  std::unique_ptr<CameraStream> Open(const std::string& id, OpenError* error) override {
    std::lock_guard<std::mutex> lock(mutex_);
    bool present = std::any_of(cameras_.begin(), cameras_.end(), [&](const CameraInfo& c) { return c.id == id; });
    if (!present || busy_) {
      // An absent camera is kGone even while busy is set.
      if (error != nullptr) *error = present ? OpenError::kBusy : OpenError::kGone;
      return nullptr;
    }
    if (error != nullptr) *error = OpenError::kNone;
    Opened opened;
    opened.id = id;
    opened_.push_back(opened);
    auto stream = std::make_unique<Stream>(this, opened_.size() - 1);
    last_ = stream.get();
    return stream;
  }

 private:
  struct Watcher {
    RunLoop* loop;
    std::function<void()> changed;
  };
  class FakeWatch : public Watch {
   public:
    FakeWatch(FakeCameraSource* owner, size_t index) : owner_(owner), index_(index) {}
    ~FakeWatch() override {
      std::lock_guard<std::mutex> lock(owner_->mutex_);
      owner_->watchers_[index_].changed = nullptr;
    }

   private:
    FakeCameraSource* owner_;
    size_t index_;
  };

  void Notify() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < watchers_.size(); ++i) {
      if (!watchers_[i].changed) continue;
      // The callback is looked up again when the task runs: a watch destroyed after the post but
      // before the run leaves null there and is not called.
      watchers_[i].loop->PostTask([this, i] {
        std::function<void()> fn;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          fn = watchers_[i].changed;
        }
        if (fn) fn();
      });
    }
  }

  std::mutex mutex_;
  std::vector<CameraInfo> cameras_;
  std::vector<Watcher> watchers_;
  std::vector<Opened> opened_;
  Stream* last_ = nullptr;
  bool busy_ = false;
};

}  // namespace platform::video
