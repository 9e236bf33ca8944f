// A scripted V4L2 device behind V4l2Io: it answers the capability, format,
// size and interval queries from its script, hands out mmap buffers of its
// own, and fills one per queued frame. A frame's used size may be set short;
// Vanish() makes every later call fail as an unplugged device does.
#pragma once

#include <linux/videodev2.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/video/v4l2_camera.h"

namespace platform::video {

// Plays the driver's side of the V4L2 calls from memory. The public fields are the script; the
// calls read them directly, so set them before another thread uses the device. S_FMT records the
// picture size, REQBUFS makes buffers of that size, QUERYBUF and Mmap hand them out, and QBUF puts
// their indices in a queue. WaitReadable and DQBUF then pair the oldest queued buffer with the
// oldest frame from QueueFrame. One mutex guards the private state, and the condition variable
// wakes a waiting reader when a frame arrives or the device vanishes.
class ScriptedV4l2Device : public V4l2Io {
 public:
  struct Size {
    uint32_t width, height;
    std::vector<uint32_t> fps;  // discrete rates
  };
  struct Format {
    uint32_t pixelformat;
    std::vector<Size> sizes;
  };
  std::string devnode = "/dev/video0";
  std::string card = "Scripted Camera";
  std::string bus_info = "usb-0000:00:14.0-1";
  uint32_t caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
  std::vector<Format> formats;
  uint32_t extra_row_bytes = 0;  // padding the driver adds to each row
  bool busy = false;             // REQBUFS answers EBUSY

  // Queues one frame: its bytes and the used size the driver reports.
  void QueueFrame(std::vector<uint8_t> bytes, size_t used) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Frames wait here until a buffer is queued too, so a test may add them before streaming
    // starts.
    frames_.push_back({std::move(bytes), used});
    cv_.notify_all();
  }
  void Vanish() {
    std::lock_guard<std::mutex> lock(mutex_);
    gone_ = true;
    cv_.notify_all();
  }
  bool streaming() {
    std::lock_guard<std::mutex> lock(mutex_);
    return streaming_;
  }
  int open_count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return opens_;
  }
  // The last frame interval asked for; 0/0 when none was.
  v4l2_fract timeperframe() {
    std::lock_guard<std::mutex> lock(mutex_);
    return timeperframe_;
  }
  v4l2_pix_format set_format() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pix_;
  }

  int Open(const char* path, int) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (devnode != path || gone_) return Fail(ENOENT);
    // Counts opens over the device's whole life; Close does not lower it.
    ++opens_;
    return kFd;
  }
  int Close(int) override { return 0; }
  // Nothing to release: buffers_ owns the memory that Mmap hands out.
  int Munmap(void*, size_t) override { return 0; }
  void* Mmap(size_t length, int fd, off_t offset) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Undoes the offset QUERYBUF gave: buffer 2 has offset 2 * 2^24 = 33554432, and dividing by
    // kStride gives 2 again. The pointer returned stays good until the next REQBUFS replaces the
    // buffers.
    size_t index = size_t(offset) / kStride;
    if (fd != kFd || index >= buffers_.size() || length > buffers_[index].size()) {
      errno = EINVAL;
      return MAP_FAILED;
    }
    return buffers_[index].data();
  }
  int WaitReadable(int, int timeout_ms) override {
    std::unique_lock<std::mutex> lock(mutex_);
    // Readable needs both a frame and a queued buffer, the same test DQBUF makes. The result is 1
    // when both are there, 0 on a timeout, and -1 once the device is gone, without waiting out the
    // timeout.
    cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                 [&] { return gone_ || (!frames_.empty() && !queued_.empty()); });
    if (gone_) return -1;
    return !frames_.empty() && !queued_.empty() ? 1 : 0;
  }

  int Ioctl(int fd, unsigned long request, void* arg) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd != kFd) return Fail(EBADF);
    if (gone_) return Fail(ENODEV);
    switch (request) {
      case VIDIOC_QUERYCAP: {
        auto* c = static_cast<v4l2_capability*>(arg);
        *c = {};
        // Unterminated when the text fills the field, as drivers may do.
        std::memcpy(c->card, card.data(), std::min(card.size(), sizeof c->card));
        std::memcpy(c->bus_info, bus_info.data(), std::min(bus_info.size(), sizeof c->bus_info));
        c->capabilities = caps;
        return 0;
      }
      case VIDIOC_ENUM_FMT: {
        auto* d = static_cast<v4l2_fmtdesc*>(arg);
        // An index past the end answers EINVAL, which is how V4L2 enumerations end; the size and
        // interval queries do the same.
        if (d->index >= formats.size()) return Fail(EINVAL);
        d->pixelformat = formats[d->index].pixelformat;
        return 0;
      }
      case VIDIOC_ENUM_FRAMESIZES: {
        auto* s = static_cast<v4l2_frmsizeenum*>(arg);
        const Format* f = Find(s->pixel_format);
        if (f == nullptr || s->index >= f->sizes.size()) return Fail(EINVAL);
        s->type = V4L2_FRMSIZE_TYPE_DISCRETE;
        s->discrete.width = f->sizes[s->index].width;
        s->discrete.height = f->sizes[s->index].height;
        return 0;
      }
      case VIDIOC_ENUM_FRAMEINTERVALS: {
        auto* i = static_cast<v4l2_frmivalenum*>(arg);
        const Size* s = FindSize(i->pixel_format, i->width, i->height);
        if (s == nullptr || i->index >= s->fps.size()) return Fail(EINVAL);
        i->type = V4L2_FRMIVAL_TYPE_DISCRETE;
        i->discrete = {1, s->fps[i->index]};
        return 0;
      }
      case VIDIOC_S_FMT: {
        auto* f = static_cast<v4l2_format*>(arg);
        if (FindSize(f->fmt.pix.pixelformat, f->fmt.pix.width, f->fmt.pix.height) == nullptr) return Fail(EINVAL);
        const bool yuyv = f->fmt.pix.pixelformat == V4L2_PIX_FMT_YUYV;
        // YUYV at 640 x 480 with 16 extra bytes gives rows of 640 * 2 + 16 = 1296 and a picture of
        // 1296 * 480 = 622080. Other formats count one byte per pixel in a row and reserve twice
        // row times height: 640 and 614400 without padding.
        f->fmt.pix.bytesperline = f->fmt.pix.width * (yuyv ? 2 : 1) + extra_row_bytes;
        f->fmt.pix.sizeimage = f->fmt.pix.bytesperline * f->fmt.pix.height * (yuyv ? 1 : 2);
        pix_ = f->fmt.pix;
        return 0;
      }
      case VIDIOC_S_PARM:
        timeperframe_ = static_cast<v4l2_streamparm*>(arg)->parm.capture.timeperframe;
        return 0;
      case VIDIOC_REQBUFS: {
        auto* r = static_cast<v4l2_requestbuffers*>(arg);
        if (busy) return Fail(EBUSY);
        // Sized by the last S_FMT, so that must come first; before it sizeimage is 0 and the
        // buffers are empty. Indices queued for the old buffers are dropped, while frames not yet
        // delivered stay.
        buffers_.assign(r->count, std::vector<uint8_t>(pix_.sizeimage));
        queued_.clear();
        return 0;
      }
      case VIDIOC_QUERYBUF: {
        auto* b = static_cast<v4l2_buffer*>(arg);
        if (b->index >= buffers_.size()) return Fail(EINVAL);
        b->length = uint32_t(buffers_[b->index].size());
        b->m.offset = uint32_t(b->index * kStride);
        return 0;
      }
      case VIDIOC_QBUF: {
        auto* b = static_cast<v4l2_buffer*>(arg);
        if (b->index >= buffers_.size()) return Fail(EINVAL);
        queued_.push_back(b->index);
        return 0;
      }
      case VIDIOC_DQBUF: {
        auto* b = static_cast<v4l2_buffer*>(arg);
        if (frames_.empty() || queued_.empty()) return Fail(EAGAIN);
        uint32_t index = queued_.front();
        queued_.pop_front();
        Frame frame = std::move(frames_.front());
        frames_.pop_front();
        std::vector<uint8_t>& buffer = buffers_[index];
        // Copies no more than the buffer holds, and a shorter frame leaves the rest of the buffer
        // as it was. bytesused below is the scripted number whatever was copied, so a frame can be
        // reported short with all its bytes present.
        std::memcpy(buffer.data(), frame.bytes.data(), std::min(buffer.size(), frame.bytes.size()));
        b->index = index;
        b->bytesused = uint32_t(frame.used);
        b->flags = 0;
        return 0;
      }
      // Only a flag for streaming() to report; DQBUF does not look at it.
      case VIDIOC_STREAMON: streaming_ = true; return 0;
      case VIDIOC_STREAMOFF: streaming_ = false; return 0;
      default: return Fail(ENOTTY);
    }
  }

 private:
  static constexpr int kFd = 42;
  static constexpr size_t kStride = 1 << 24;
  struct Frame {
    std::vector<uint8_t> bytes;
    size_t used;
  };
  static int Fail(int e) {
    errno = e;
    return -1;
  }
  const Format* Find(uint32_t pixelformat) const {
    for (const Format& f : formats)
      if (f.pixelformat == pixelformat) return &f;
    return nullptr;
  }
  const Size* FindSize(uint32_t pixelformat, uint32_t w, uint32_t h) const {
    const Format* f = Find(pixelformat);
    if (f == nullptr) return nullptr;
    for (const Size& s : f->sizes)
      if (s.width == w && s.height == h) return &s;
    return nullptr;
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Frame> frames_;
  std::deque<uint32_t> queued_;
  std::vector<std::vector<uint8_t>> buffers_;
  v4l2_pix_format pix_{};
  v4l2_fract timeperframe_{};
  bool gone_ = false;
  bool streaming_ = false;
  int opens_ = 0;
};

}  // namespace platform::video
