/*
 * Lists video capture nodes, probes what each can stream, and delivers their frames from
 * memory-mapped buffers. V4l2CameraSource gets nodes from its lister and runs ProbeV4l2Node on
 * them; Open probes again to find the id, then hands a fresh descriptor to a V4l2Stream. Start
 * negotiates the format, maps and queues the buffers and launches a thread running Pump, which
 * dequeues, checks, delivers and requeues until Stop or an error. Stop joins that thread before
 * Release undoes the setup. Hot-plug events travel separately, through UdevWatch on the run loop
 * of the thread that created it.
 */
#include "platform/video/v4l2_camera.h"

#include <fcntl.h>
#include <libudev.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/base/run_loop.h"

namespace platform::video {

namespace {

// Also keeps Start's fraction in range: at most 1000 * 1000 = 1,000,000 goes into the 32-bit
// denominator.
constexpr float kMaxFps = 1000;

class LibV4l2 : public V4l2Io {
 public:
  int Open(const char* path, int flags) override { return v4l2_open(path, flags); }
  int Close(int fd) override { return v4l2_close(fd); }
  int Ioctl(int fd, unsigned long request, void* arg) override {
    int r;
    // A signal can interrupt the call, so it is repeated here and callers need not handle EINTR
    // themselves.
    do {
      r = v4l2_ioctl(fd, request, arg);
    } while (r == -1 && errno == EINTR);
    return r;
  }
  void* Mmap(size_t length, int fd, off_t offset) override {
    return v4l2_mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
  }
  int Munmap(void* address, size_t length) override { return v4l2_munmap(address, length); }
  int WaitReadable(int fd, int timeout_ms) override {
    pollfd p{fd, POLLIN, 0};
    int r = poll(&p, 1, timeout_ms);
    // An interrupted wait counts as a timeout, so Pump goes round its loop and looks at running_
    // again.
    if (r < 0) return errno == EINTR ? 0 : -1;
    if (r == 0) return 0;
    return (p.revents & (POLLERR | POLLNVAL)) != 0 ? -1 : 1;
  }
};

std::string Text(const uint8_t* bytes, size_t size) {
  // The driver's text fields have a fixed size, and strnlen keeps the read inside the field even
  // when no zero byte ends it.
  return std::string(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), size));
}

// The rates a size is offered at; 1 to 30 when the driver does not say.
void FrameRates(V4l2Io& io, int fd, uint32_t pixelformat, uint32_t w, uint32_t h, float* lo, float* hi) {
  *lo = 0;
  *hi = 0;
  // The driver normally ends the list by failing the call; the limit ends it for a driver that
  // never does.
  for (uint32_t i = 0; i < 64; ++i) {
    v4l2_frmivalenum ival{};
    ival.index = i;
    ival.pixel_format = pixelformat;
    ival.width = w;
    ival.height = h;
    if (io.Ioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &ival) != 0) break;
    // V4L2 gives seconds per frame, so the rate is the inverse: 1/30 gives 30 and 1001/30000 about
    // 29.97. A zero numerator gives 0, which is skipped below when it is the upper rate.
    auto fps = [](const v4l2_fract& f) { return f.numerator == 0 ? 0.f : float(f.denominator) / float(f.numerator); };
    float a, b;
    if (ival.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
      a = b = fps(ival.discrete);
    } else {
      a = fps(ival.stepwise.max);  // the longest interval is the lowest rate
      b = fps(ival.stepwise.min);
    }
    if (!(b > 0)) continue;
    // A *hi of 0 marks that nothing has been accepted yet. With 1/30 and then 1/15, the first sets
    // both ends to 30 and the second lowers *lo to 15.
    if (*hi == 0 || a < *lo) *lo = a;
    if (b > *hi) *hi = b;
    // A stepwise or continuous entry describes the whole range, so there is no further one to
    // read.
    if (ival.type != V4L2_FRMIVAL_TYPE_DISCRETE) break;
  }
  if (*hi == 0) {
    *lo = 1;
    *hi = 30;
  }
}

// A repeated format and size is ignored, so the rates found first are kept.
void AddMode(CameraInfo* info, const CameraMode& mode) {
  for (const CameraMode& m : info->modes)
    if (m.fourcc == mode.fourcc && m.width == mode.width && m.height == mode.height) return;
  info->modes.push_back(mode);
}

// The bytes a frame of mode needs, from its first plane's row length.
size_t NeededBytes(uint32_t fourcc, uint32_t width, uint32_t height, uint32_t bytes_per_row) {
  if (fourcc == kFourCcYuyv) return size_t(bytes_per_row) * height;
  // I420 halves the chroma planes in both directions, rounding up. For 5x3 with rows of 5 bytes
  // that is 15 + 2 * 3 * 2 = 27. Widening to size_t first keeps the sums from wrapping at 32 bits.
  size_t cw = (size_t(width) + 1) / 2, ch = (size_t(height) + 1) / 2;
  return size_t(bytes_per_row) * height + 2 * cw * ch;
}

// Owns the descriptor and borrows io, which must outlive it. Start and Stop belong to the owner's
// side; both callbacks run on the capture thread and must not call Stop, which would join the
// thread it is running on.
class V4l2Stream : public CameraStream {
 public:
  V4l2Stream(V4l2Io& io, int fd, std::string devnode) : io_(io), fd_(fd), devnode_(std::move(devnode)) {}
  ~V4l2Stream() override {
    // The thread and the mappings still use the descriptor, so they go before it is closed.
    Stop();
    io_.Close(fd_);
  }

  bool Start(const CameraMode& mode, float fps, FrameFn on_frame, EndFn on_end) override {
    // Allows a restart: drivers refuse a new format while buffers from the last run are still
    // allocated.
    Stop();
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = mode.width;
    fmt.fmt.pix.height = mode.height;
    fmt.fmt.pix.pixelformat = mode.fourcc == kFourCcI420 ? V4L2_PIX_FMT_YUV420 : V4L2_PIX_FMT_YUYV;
    fmt.fmt.pix.field = V4L2_FIELD_NONE;
    // On success the driver overwrites fmt with what it actually chose, which the checks below
    // compare with the request.
    if (io_.Ioctl(fd_, VIDIOC_S_FMT, &fmt) != 0) return false;
    const uint32_t want = mode.fourcc == kFourCcI420 ? V4L2_PIX_FMT_YUV420 : V4L2_PIX_FMT_YUYV;
    const uint32_t min_row = mode.fourcc == kFourCcI420 ? mode.width : mode.width * 2;
    // The driver may round the size: stream only what was asked for.
    if (fmt.fmt.pix.pixelformat != want || fmt.fmt.pix.width != mode.width || fmt.fmt.pix.height != mode.height)
      return false;
    frame_.fourcc = mode.fourcc;
    frame_.width = mode.width;
    frame_.height = mode.height;
    // Drivers may pad rows, so the larger value wins: for YUYV at width 4, a reported 12 stays 12,
    // while a reported 0 becomes 4 * 2 = 8.
    frame_.bytes_per_row = std::max(fmt.fmt.pix.bytesperline, min_row);
    needed_ = NeededBytes(mode.fourcc, mode.width, mode.height, frame_.bytes_per_row);

    // Rates come from the driver's own answers: bound them before they
    // become a fraction.
    if (fps > 0 && fps <= kMaxFps) {
      v4l2_streamparm parm{};
      parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      parm.parm.capture.timeperframe.numerator = 1000;
      // Thousandths keep fractional rates, and the added half rounds to the nearest: 29.97 becomes
      // 29970 over 1000.
      parm.parm.capture.timeperframe.denominator = uint32_t(double(fps) * 1000.0 + 0.5);
      io_.Ioctl(fd_, VIDIOC_S_PARM, &parm);  // a fixed-rate camera keeps its own
    }

    v4l2_requestbuffers req{};
    req.count = 4;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    // The driver may grant a different number than four, and req.count then holds it.
    if (io_.Ioctl(fd_, VIDIOC_REQBUFS, &req) != 0 || req.count == 0) return false;
    // Set before the loop so that a failure in it makes Release give the driver's buffers back.
    requested_ = true;
    for (uint32_t i = 0; i < std::min<uint32_t>(req.count, 32); ++i) {
      v4l2_buffer buf{};
      buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buf.memory = V4L2_MEMORY_MMAP;
      buf.index = i;
      if (io_.Ioctl(fd_, VIDIOC_QUERYBUF, &buf) != 0 || buf.length == 0) return Fail();
      void* p = io_.Mmap(buf.length, fd_, off_t(buf.m.offset));
      if (p == MAP_FAILED) return Fail();
      // Stored before it is queued, so a failing VIDIOC_QBUF still gets the mapping undone. The
      // position equals the driver's index, which Pump relies on for its lookup.
      buffers_.push_back({static_cast<uint8_t*>(p), buf.length});
      if (io_.Ioctl(fd_, VIDIOC_QBUF, &buf) != 0) return Fail();
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (io_.Ioctl(fd_, VIDIOC_STREAMON, &type) != 0) return Fail();
    streaming_ = true;
    // Must come before the thread starts, or Pump could see false and return at once.
    running_ = true;
    thread_ = std::thread([this, on_frame = std::move(on_frame), on_end = std::move(on_end)] {
      Pump(on_frame, on_end);
    });
    return true;
  }

  // The order matters: Pump reads buffers_ until it is joined, so Release may only run afterwards.
  // With no callback running, the wait lasts about one 100 ms poll. Calling it again, or before
  // any Start, does no harm.
  void Stop() override {
    running_ = false;
    if (thread_.joinable()) thread_.join();
    Release();
  }

 private:
  struct Buffer {
    uint8_t* data;
    size_t length;
  };

  bool Fail() {
    Release();
    return false;
  }

  // Undoes Start in reverse, and only the steps that were reached: stream off, unmap, then free.
  // The capture thread must not be running.
  void Release() {
    if (streaming_) {
      int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      io_.Ioctl(fd_, VIDIOC_STREAMOFF, &type);
      streaming_ = false;
    }
    for (const Buffer& b : buffers_) io_.Munmap(b.data, b.length);
    buffers_.clear();
    if (requested_) {
      // A count left at zero asks the driver to free its buffers.
      v4l2_requestbuffers req{};
      req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      req.memory = V4L2_MEMORY_MMAP;
      io_.Ioctl(fd_, VIDIOC_REQBUFS, &req);
      requested_ = false;
    }
  }

  void Pump(const FrameFn& on_frame, const EndFn& on_end) {
    std::string why;
    while (running_) {
      // The timeout bounds how long a cleared running_ goes unnoticed when no frames arrive.
      int ready = io_.WaitReadable(fd_, 100);
      if (ready == 0) continue;
      if (ready < 0) {
        why = devnode_ + ": the device stopped answering";
        break;
      }
      v4l2_buffer buf{};
      buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buf.memory = V4L2_MEMORY_MMAP;
      if (io_.Ioctl(fd_, VIDIOC_DQBUF, &buf) != 0) {
        // The descriptor is non-blocking, so a wakeup without a finished buffer is no error.
        if (errno == EAGAIN || errno == EINTR) continue;
        why = devnode_ + ": " + (errno == ENODEV ? "the device is gone" : std::strerror(errno));
        break;
      }
      // The index comes from the driver and must be checked before it is used on buffers_.
      if (buf.index >= buffers_.size()) {
        why = devnode_ + ": the driver returned an unknown buffer";
        break;
      }
      const Buffer& b = buffers_[buf.index];
      // More bytes than the mapping holds would lead a reader past its end, and fewer than needed_
      // would leave rows missing. YUYV at 640x480 without padding needs 1280 * 480 = 614400.
      const bool whole = (buf.flags & V4L2_BUF_FLAG_ERROR) == 0 && buf.bytesused <= b.length && buf.bytesused >= needed_;
      if (whole && on_frame) {
        CameraFrame frame = frame_;
        // Points straight into the mapping, so the callback must copy what it wants to keep: the
        // buffer returns to the driver right after it.
        frame.data = b.data;
        frame.used = buf.bytesused;
        on_frame(frame);
      }
      // Dropped frames are queued again too; otherwise the driver would run out of buffers to
      // fill.
      if (io_.Ioctl(fd_, VIDIOC_QBUF, &buf) != 0) {
        why = devnode_ + ": a buffer could not be queued again";
        break;
      }
    }
    // Every break above sets a reason, while a loop ended by Stop leaves it empty. Buffers and
    // streaming state stay in place until Stop is called.
    if (!why.empty() && on_end) on_end(why);
  }

  V4l2Io& io_;
  const int fd_;
  const std::string devnode_;
  std::vector<Buffer> buffers_;
  // Start fills in format and size before the thread exists; Pump copies it for each frame and
  // adds data and used.
  CameraFrame frame_;
  size_t needed_ = 0;
  bool requested_ = false;
  bool streaming_ = false;
  // The one member both threads touch while one of them may write it.
  std::atomic<bool> running_{false};
  std::thread thread_;
};

std::vector<V4l2Node> UdevNodes() {
  std::vector<V4l2Node> out;
  udev* u = udev_new();
  if (u == nullptr) return out;
  udev_enumerate* e = udev_enumerate_new(u);
  if (e != nullptr) {
    udev_enumerate_add_match_subsystem(e, "video4linux");
    udev_enumerate_scan_devices(e);
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
      udev_device* d = udev_device_new_from_syspath(u, udev_list_entry_get_name(entry));
      // The device may have gone since the scan.
      if (d == nullptr) continue;
      const char* node = udev_device_get_devnode(d);
      const char* path = udev_device_get_property_value(d, "ID_PATH");
      // Both strings belong to d, so they are copied into the node before d is released.
      if (node != nullptr) out.push_back({node, path != nullptr ? path : ""});
      udev_device_unref(d);
    }
    udev_enumerate_unref(e);
  }
  udev_unref(u);
  // Sorted as text, so /dev/video10 comes before /dev/video2. A fixed order keeps List's choice
  // between nodes with the same id steady.
  std::sort(out.begin(), out.end(), [](const V4l2Node& a, const V4l2Node& b) { return a.devnode < b.devnode; });
  return out;
}

// Takes over the caller's references to u and m. It must be created on the thread whose run loop
// is to deliver the changes.
class UdevWatch : public CameraSource::Watch {
 public:
  UdevWatch(udev* u, udev_monitor* m, std::function<void()> changed) : udev_(u), monitor_(m) {
    loop_ = &RunLoop::Current();
    source_ = loop_->AddFdSource(udev_monitor_get_fd(m), RunLoop::kReadable, [this, changed](int) {
      bool any = false;
      // Takes everything that is waiting, so a burst of events causes one call to changed.
      while (udev_device* d = udev_monitor_receive_device(monitor_)) {
        udev_device_unref(d);
        any = true;
      }
      if (any) changed();
    });
  }
  ~UdevWatch() override {
    // The loop must stop watching the descriptor before the monitor that owns it is released.
    loop_->RemoveFdSource(source_);
    udev_monitor_unref(monitor_);
    udev_unref(udev_);
  }

 private:
  udev* udev_;
  udev_monitor* monitor_;
  RunLoop* loop_;
  RunLoop::SourceId source_ = 0;
};

std::mutex g_source_mutex;
// Borrowed, guarded by g_source_mutex; null selects the real source.
CameraSource* g_test_source = nullptr;

}  // namespace

V4l2Io& LibV4l2Io() {
  static LibV4l2 io;
  return io;
}

bool ProbeV4l2Node(V4l2Io& io, const V4l2Node& node, CameraInfo* info) {
  int fd = io.Open(node.devnode.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  v4l2_capability cap{};
  bool ok = io.Ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0;
  // The capabilities field covers the whole device and device_caps just this node, so a camera's
  // metadata node is told apart only by the latter, when the driver supplies it.
  const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? cap.device_caps : cap.capabilities;
  ok = ok && (caps & V4L2_CAP_VIDEO_CAPTURE) != 0 && (caps & V4L2_CAP_STREAMING) != 0;
  if (ok) {
    info->name = Text(cap.card, sizeof cap.card);
    info->id = !node.id_path.empty() ? node.id_path : Text(cap.bus_info, sizeof cap.bus_info) + ":" + info->name;
    info->modes.clear();
    for (uint32_t f = 0; f < 64; ++f) {
      v4l2_fmtdesc desc{};
      desc.index = f;
      desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      if (io.Ioctl(fd, VIDIOC_ENUM_FMT, &desc) != 0) break;
      uint32_t fourcc;
      if (desc.pixelformat == V4L2_PIX_FMT_YUYV)
        fourcc = kFourCcYuyv;
      else if (desc.pixelformat == V4L2_PIX_FMT_YUV420)
        fourcc = kFourCcI420;
      else
        continue;  // libv4l2 offers compressed cameras as I420 too
      for (uint32_t s = 0; s < 256; ++s) {
        v4l2_frmsizeenum size{};
        size.index = s;
        size.pixel_format = desc.pixelformat;
        if (io.Ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) != 0) break;
        uint32_t w, h;
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
          w = size.discrete.width;
          h = size.discrete.height;
        } else {
          // A size range is offered as a single mode, its largest size.
          w = size.stepwise.max_width;
          h = size.stepwise.max_height;
        }
        if (w == 0 || h == 0 || w > 16384 || h > 16384) continue;
        CameraMode mode{fourcc, w, h, 0, 0};
        FrameRates(io, fd, desc.pixelformat, w, h, &mode.min_fps, &mode.max_fps);
        AddMode(info, mode);
        if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE) break;
      }
    }
  }
  // The probe keeps nothing open; V4l2CameraSource::Open opens the node anew.
  io.Close(fd);
  return ok;
}

V4l2CameraSource::V4l2CameraSource() : io_(LibV4l2Io()), nodes_(UdevNodes), udev_(true) {}

V4l2CameraSource::V4l2CameraSource(V4l2Io& io, NodeLister nodes) : io_(io), nodes_(std::move(nodes)) {}

std::vector<CameraInfo> V4l2CameraSource::List() {
  std::vector<CameraInfo> out;
  for (const V4l2Node& node : nodes_()) {
    CameraInfo info;
    if (!ProbeV4l2Node(io_, node, &info)) continue;
    // Two nodes of one camera (metadata, a second stream) keep the first.
    bool seen = std::any_of(out.begin(), out.end(), [&](const CameraInfo& c) { return c.id == info.id; });
    if (!seen) out.push_back(std::move(info));
  }
  return out;
}

std::unique_ptr<CameraSource::Watch> V4l2CameraSource::WatchChanges(std::function<void()> changed) {
  if (!udev_ || !changed) return nullptr;
  udev* u = udev_new();
  if (u == nullptr) return nullptr;
  udev_monitor* m = udev_monitor_new_from_netlink(u, "udev");
  // From here failure must release both objects, while success passes them to UdevWatch.
  if (m == nullptr || udev_monitor_filter_add_match_subsystem_devtype(m, "video4linux", nullptr) < 0 ||
      udev_monitor_enable_receiving(m) < 0) {
    if (m != nullptr) udev_monitor_unref(m);
    udev_unref(u);
    return nullptr;
  }
  return std::make_unique<UdevWatch>(u, m, std::move(changed));
}

std::unique_ptr<CameraStream> V4l2CameraSource::Open(const std::string& id, OpenError* error) {
  OpenError reason = OpenError::kGone;
  for (const V4l2Node& node : nodes_()) {
    CameraInfo info;
    // Probes afresh instead of trusting an earlier List, since a camera can return under another
    // device node. Until an id matches, the reason remains kGone.
    if (!ProbeV4l2Node(io_, node, &info) || info.id != id) continue;
    int fd = io_.Open(node.devnode.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      if (error != nullptr) *error = OpenError::kNone;
      return MakeV4l2Stream(io_, fd, node.devnode);
    }
    reason = errno == EBUSY ? OpenError::kBusy : OpenError::kFailed;
    break;
  }
  if (error != nullptr) *error = reason;
  return nullptr;
}

std::unique_ptr<CameraStream> MakeV4l2Stream(V4l2Io& io, int fd, std::string devnode) {
  return std::make_unique<V4l2Stream>(io, fd, std::move(devnode));
}

CameraSource& DefaultCameraSource() {
  std::lock_guard<std::mutex> lock(g_source_mutex);
  if (g_test_source != nullptr) return *g_test_source;
  // Built on the first call that finds no test source, so tests that set one beforehand never
  // create it.
  static V4l2CameraSource source;
  return source;
}

void SetCameraSourceForTesting(CameraSource* source) {
  std::lock_guard<std::mutex> lock(g_source_mutex);
  g_test_source = source;
}

}  // namespace platform::video
