// Writes the V4L2 fuzz target's seeds: the replies of the scripted test
// device, recorded call by call while the shared driver run probes and
// streams it.
#include <string>
#include <vector>

#include "fuzz/platform/video/v4l2_reply_tape.h"
#include "platform/base/file_io.h"
#include "platform/video/testing/scripted_v4l2_device.h"

namespace {

using platform::video::ScriptedV4l2Device;

// Passes every call to the scripted device and writes its answers as tape.
class Recorder : public platform::video::V4l2Io {
 public:
  explicit Recorder(ScriptedV4l2Device& device) : device_(device) {}
  int Open(const char* path, int flags) override { return device_.Open(path, flags); }
  int Close(int fd) override { return device_.Close(fd); }
  void* Mmap(size_t length, int fd, off_t offset) override { return device_.Mmap(length, fd, offset); }
  int Munmap(void* address, size_t length) override { return device_.Munmap(address, length); }
  int WaitReadable(int fd, int timeout_ms) override {
    if (frames_out_ > 0) device_.Vanish();  // one frame, then unplugged: the run ends
    int r = device_.WaitReadable(fd, timeout_ms);
    tape.push_back(r == 1 ? 0 : r == 0 ? 1 : 2);
    return r;
  }
  int Ioctl(int fd, unsigned long request, void* arg) override {
    int r = device_.Ioctl(fd, request, arg);
    if (r != 0) {
      tape.push_back(errno == EAGAIN ? 1 : errno == ENODEV ? 2 : 4);
      return r;
    }
    tape.push_back(0);
    if (request == VIDIOC_DQBUF) ++frames_out_;
    const auto* bytes = static_cast<const uint8_t*>(arg);
    tape.insert(tape.end(), bytes, bytes + _IOC_SIZE(request));
    return r;
  }
  std::vector<uint8_t> tape;

 private:
  ScriptedV4l2Device& device_;
  int frames_out_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  struct Seed {
    uint32_t pixelformat, width, height;
    size_t used;  // of the one frame
  };
  const Seed seeds[] = {{V4L2_PIX_FMT_YUYV, 4, 2, 16}, {V4L2_PIX_FMT_YUYV, 4, 2, 9}, {V4L2_PIX_FMT_YUV420, 4, 4, 24}};
  int n = 0;
  for (const Seed& s : seeds) {
    ScriptedV4l2Device device;
    device.formats = {{s.pixelformat, {{s.width, s.height, {30, 15}}}}};
    device.QueueFrame(std::vector<uint8_t>(s.used, 0x33), s.used);
    Recorder recorder(device);
    v4l2_fuzz::Drive(recorder);
    if (!platform::WriteFileAtomically(dir + "/seed" + std::to_string(n++), recorder.tape, 0644)) return 1;
  }
  return 0;
}
