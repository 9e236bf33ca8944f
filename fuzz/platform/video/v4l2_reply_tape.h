// A V4L2 device that plays its replies from a tape, and the driver run the
// fuzz target and its seed tool share. Per ioctl the tape holds a status
// byte (0 success, else a failure) and, on success, the reply's bytes, as
// many as the request's argument has; per wait a byte (0 ready, 1 timeout,
// else an error). An empty tape fails every call.
#pragma once

#include <linux/videodev2.h>
#include <sys/mman.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <span>
#include <vector>

#include "platform/video/v4l2_camera.h"

namespace v4l2_fuzz {

using platform::video::V4l2Io;

class TapeDevice : public V4l2Io {
 public:
  explicit TapeDevice(std::span<const uint8_t> tape) : tape_(tape) {}

  int Open(const char*, int) override { return 7; }
  int Close(int) override { return 0; }
  int Munmap(void*, size_t) override { return 0; }
  void* Mmap(size_t length, int, off_t) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (length == 0 || length > (1u << 22) || buffers_.size() >= 32) {
      errno = EINVAL;
      return MAP_FAILED;
    }
    buffers_.emplace_back(length, uint8_t(0x5A));
    return buffers_.back().data();
  }
  int WaitReadable(int, int) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (at_ >= tape_.size()) return -1;
    uint8_t b = tape_[at_++];
    return b == 0 ? 1 : b == 1 ? 0 : -1;
  }
  int Ioctl(int, unsigned long request, void* arg) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (at_ >= tape_.size()) return Fail(EINVAL);
    uint8_t status = tape_[at_++];
    if (status != 0) return Fail(status == 1 ? EAGAIN : status == 2 ? ENODEV : status == 3 ? EBUSY : EINVAL);
    size_t n = _IOC_SIZE(request);
    if (tape_.size() - at_ < n) {
      at_ = tape_.size();
      return Fail(EINVAL);
    }
    std::memcpy(arg, tape_.data() + at_, n);
    at_ += n;
    return 0;
  }

 private:
  static int Fail(int e) {
    errno = e;
    return -1;
  }
  std::mutex mutex_;
  std::span<const uint8_t> tape_;
  size_t at_ = 0;
  std::vector<std::vector<uint8_t>> buffers_;
};

// Probes the node, then streams its first mode until the device ends the
// stream, touching every byte of every frame handed over.
inline void Drive(V4l2Io& io) {
  platform::video::CameraInfo info;
  if (!platform::video::ProbeV4l2Node(io, {"/dev/video0", ""}, &info) || info.modes.empty()) return;
  int fd = io.Open("/dev/video0", 0);
  auto stream = platform::video::MakeV4l2Stream(io, fd, "/dev/video0");
  std::mutex mutex;
  std::condition_variable cv;
  bool ended = false;
  unsigned sum = 0;
  bool started = stream->Start(
      info.modes[0], info.modes[0].max_fps,
      [&](const platform::video::CameraFrame& f) {
        for (size_t i = 0; i < f.used; ++i) sum += f.data[i];
      },
      [&](const std::string&) {
        std::lock_guard<std::mutex> lock(mutex);
        ended = true;
        cv.notify_all();
      });
  if (started) {
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait(lock, [&] { return ended; });
  }
  stream->Stop();
  (void)sum;
}

}  // namespace v4l2_fuzz
