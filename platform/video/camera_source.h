// Cameras: the list of devices, their capture modes, hot-plug and
// streaming. The V4L2 source (v4l2_camera.h) is the default; tests install a
// scripted one with SetCameraSourceForTesting. No camera means an empty list,
// never a failure.
//
// A stream delivers frames on a capture thread of its own; the frame's bytes
// are valid only during the call. Stop() returns once no call is running.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::video {

constexpr uint32_t FourCc(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}
// Packed 4:2:2, bytes Y0 Cb Y1 Cr.
inline constexpr uint32_t kFourCcYuyv = FourCc('Y', 'U', 'Y', 'V');
// Planar 4:2:0, Y then Cb then Cr, rows packed.
inline constexpr uint32_t kFourCcI420 = FourCc('Y', 'U', '1', '2');

struct CameraMode {
  uint32_t fourcc = 0;  // what the stream delivers: kFourCcYuyv or kFourCcI420
  uint32_t width = 0;
  uint32_t height = 0;
  float min_fps = 0;
  float max_fps = 0;
};

struct CameraInfo {
  std::string id;    // stable across plugs: udev's ID_PATH, else bus info and card name
  std::string name;  // the card name
  std::vector<CameraMode> modes;
};

struct CameraFrame {
  const uint8_t* data = nullptr;
  size_t used = 0;  // bytes the driver filled
  uint32_t fourcc = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bytes_per_row = 0;  // of the first plane
};

enum class OpenError { kNone, kGone, kBusy, kFailed };

class CameraStream {
 public:
  using FrameFn = std::function<void(const CameraFrame&)>;
  // Called once on the capture thread when the device stops on its own
  // (unplugged, a driver error), with a line saying why, for the log.
  using EndFn = std::function<void(const std::string& why)>;

  virtual ~CameraStream() = default;
  // Starts streaming mode (one of the camera's) at fps; false when the
  // device refuses. A running stream is stopped first.
  virtual bool Start(const CameraMode& mode, float fps, FrameFn on_frame, EndFn on_end) = 0;
  virtual void Stop() = 0;
};

class CameraSource {
 public:
  // Ends the watch it was returned by.
  class Watch {
   public:
    virtual ~Watch() = default;
  };

  virtual ~CameraSource() = default;
  virtual std::vector<CameraInfo> List() = 0;
  // changed runs on the calling thread's run loop whenever the set of
  // devices may have changed (the caller compares lists). Null when hot-plug
  // cannot be watched.
  virtual std::unique_ptr<Watch> WatchChanges(std::function<void()> changed) = 0;
  // The device, open and ready to stream, or null with the reason.
  virtual std::unique_ptr<CameraStream> Open(const std::string& id, OpenError* error) = 0;
};

// The installed source, else the process's V4L2 source.
CameraSource& DefaultCameraSource();
// Borrowed; null restores the V4L2 source.
void SetCameraSourceForTesting(CameraSource* source);

}  // namespace platform::video
