// Cameras over V4L2. libudev lists the capture nodes and watches them come
// and go; libv4l2 opens them, so compressed cameras are offered as I420.
// Every device call goes through V4l2Io, which tests replace with a scripted
// device. Streaming uses mmap buffers on a capture thread; a buffer whose
// reported size does not fit the buffer or falls short of the format is
// dropped.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/video/camera_source.h"

namespace platform::video {

// The device calls, each as its libv4l2 namesake: -1 and errno on failure.
class V4l2Io {
 public:
  virtual ~V4l2Io() = default;
  virtual int Open(const char* path, int flags) = 0;
  virtual int Close(int fd) = 0;
  virtual int Ioctl(int fd, unsigned long request, void* arg) = 0;
  virtual void* Mmap(size_t length, int fd, off_t offset) = 0;  // MAP_FAILED on failure
  virtual int Munmap(void* address, size_t length) = 0;
  // 1 when a buffer can be dequeued, 0 after timeout_ms, -1 on error.
  virtual int WaitReadable(int fd, int timeout_ms) = 0;
};

// libv4l2 over the real devices.
V4l2Io& LibV4l2Io();

struct V4l2Node {
  std::string devnode;  // /dev/videoN
  std::string id_path;  // udev's ID_PATH; may be empty
};

// What a node answers: its identity and the modes it streams as YUYV or
// I420; false for a node that is no capture device.
bool ProbeV4l2Node(V4l2Io& io, const V4l2Node& node, CameraInfo* info);

class V4l2CameraSource : public CameraSource {
 public:
  using NodeLister = std::function<std::vector<V4l2Node>()>;
  // The udev lister and hot-plug monitor over libv4l2.
  V4l2CameraSource();
  // Tests: borrowed io and a lister of their own; no hot-plug.
  V4l2CameraSource(V4l2Io& io, NodeLister nodes);

  std::vector<CameraInfo> List() override;
  std::unique_ptr<Watch> WatchChanges(std::function<void()> changed) override;
  std::unique_ptr<CameraStream> Open(const std::string& id, OpenError* error) override;

 private:
  V4l2Io& io_;
  NodeLister nodes_;
  bool udev_ = false;
};

// A device already open: streams through io, closes fd when destroyed.
std::unique_ptr<CameraStream> MakeV4l2Stream(V4l2Io& io, int fd, std::string devnode);

}  // namespace platform::video
