/*
 * Runs one camera for the capture interface: the engine holds the device, allocator and sink, and
 * its session opens the stream and converts frames. The requested format is stored first and takes
 * effect in startRun, because the output settings it is written to exist only once the camera is
 * open. On the capture thread a frame goes through captureOutput, which checks it, takes a sample
 * through the engine, has Shape fill it and passes it back to the engine for the deliverers.
 * Stopping clears m_running, waits for the stream and then destroys input and output, so the next
 * start builds them again.
 */
#include "video/capture/vlx_av_video_cap_engine.h"

#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>
#include <libyuv/convert_from.h>
#include <libyuv/scale.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <sstream>

#include "video/capture/vlx_av_video_cap_device.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"

using platform::video::CameraFrame;
using platform::video::CameraInfo;
using platform::video::CameraMode;
using platform::video::DefaultCameraSource;
using platform::video::FourCc;
using platform::video::kFourCcI420;
using platform::video::kFourCcYuyv;
using platform::video::OpenError;

namespace {

constexpr uint32_t kFourCcBgra = FourCc('B', 'G', 'R', 'A');  // bytes B G R A
constexpr uint32_t kFourCcArgb = 32;                          // bytes A R G B
constexpr int64_t kTimeScale = 10000;

// Maps the interface's pixel types to layout codes; 0 marks an unsupported type, which
// updateVideoFormat rejects. PixelTypeOf is the inverse, so a new layout needs an entry in both,
// in BytesPerPixel if it is not 4 bytes wide, and in the last switch of Shape.
uint32_t PixelFormatOf(int type) {
  switch (type) {
    case VlxYUY2: return kFourCcYuyv;
    case VlxBGRA32: return kFourCcBgra;
    case VlxARGB32: return kFourCcArgb;
    default: return 0;
  }
}

int PixelTypeOf(uint32_t fourcc) {
  if (fourcc == kFourCcYuyv) return VlxYUY2;
  if (fourcc == kFourCcBgra) return VlxBGRA32;
  if (fourcc == kFourCcArgb) return VlxARGB32;
  return 0;
}

// Meant for the delivered layouts only: planar I420 would wrongly count as 4 here.
uint32_t BytesPerPixel(uint32_t fourcc) { return fourcc == kFourCcYuyv ? 2 : 4; }

// The first preset whose limits both hold; -1 for the camera's own largest.
int PresetFor(uint32_t width, uint32_t height) {
  // The presets must stay in ascending order for the first match to be the tightest. 500x300 gives
  // index 2 (640x480), 300x500 gives index 3 (960x540) because 500 exceeds 480, and 1920x1080
  // gives -1.
  for (int i = 0; i < int(std::size(kVlxCapturePresets)); ++i)
    if (width <= kVlxCapturePresets[i].width && height <= kVlxCapturePresets[i].height) return i;
  return -1;
}

// The smallest mode that covers the size (YUYV first on a tie), else the
// largest mode.
const CameraMode* ModeFor(const CameraInfo& camera, uint32_t width, uint32_t height) {
  const CameraMode* best = nullptr;
  const CameraMode* largest = nullptr;
  // Widened to 64 bits before multiplying, so large modes cannot overflow the comparison.
  auto area = [](const CameraMode* m) { return uint64_t(m->width) * m->height; };
  for (const CameraMode& m : camera.modes) {
    if (largest == nullptr || area(&m) > area(largest)) largest = &m;
    if (m.width < width || m.height < height) continue;
    if (best == nullptr || area(&m) < area(best) ||
        (area(&m) == area(best) && m.fourcc == kFourCcYuyv && best->fourcc != kFourCcYuyv))
      best = &m;
  }
  // For 640x480 and the modes 800x600 and 1280x720 this is 800x600. The fallback can be smaller
  // than the request, and the result is null only when the camera lists no modes.
  return best != nullptr ? best : largest;
}

std::string Address(const void* p) {
  std::ostringstream s;
  s << p;
  return s.str();
}

}  // namespace

// ---- session ----

std::unique_ptr<CVlxAVVideoCapSession> CVlxAVVideoCapSession::initWithDeviceName(const std::string& uniqueID) {
  // The constructor is private, so each session starts here with m_captureSession set and the
  // camera's details copied. The camera itself is not opened until startRun.
  std::unique_ptr<CVlxAVVideoCapSession> self(new CVlxAVVideoCapSession);
  self->m_captureSession = true;
  if (!FindCamera(uniqueID, &self->m_videoDevice)) return nullptr;
  std::stringstream s;
  s << "[CVlxAVVideoCapSession initWithDeviceName] init device, deviceName = " << self->m_videoDevice.name
    << ", capture session = " << Address(self.get()) << ", self = " << Address(self.get());
  VlxMacInfoTrace(s);
  return self;
}

CVlxAVVideoCapSession::~CVlxAVVideoCapSession() {
  // The sink goes first, so a frame still arriving during the stop finds none and is dropped
  // instead of reaching the engine.
  m_sink = nullptr;
  if (m_running) stopRun();
  destroyVideoInputAndOutput();
}

void CVlxAVVideoCapSession::setSink(CVlxAVVideoCapEngine* sink) { m_sink = sink; }

int CVlxAVVideoCapSession::setVideoFormat(const video_frame_struct_* format) {
  std::stringstream s;
  s << "[CVlxAVVideoCapSession setVideoFormat] video_type = " << format->type << ", width = " << format->width
    << ", height = " << format->height << ", frame_rate = " << format->frame_rate;
  VlxMacInfoTrace(s);
  m_videoFormat = *format;
  // Before the first start there is no output yet, so this returns 1 although the format has been
  // stored; startRun applies it later.
  return updateVideoFormat() == 0 ? 0 : 1;
}

int CVlxAVVideoCapSession::updateVideoFormat() {
  const video_frame_struct_& f = m_videoFormat;
  std::stringstream s;
  s << "[CVlxAVVideoCapSession updateVideoFormat] video_type = " << f.type << ", width = " << f.width
    << ", height = " << f.height << ", frame_rate = " << f.frame_rate;
  VlxMacInfoTrace(s);
  // The negated comparison also turns away a NaN rate, which a plain test for <= 0 would let
  // through.
  if (PixelFormatOf(f.type) == 0 || f.width == 0 || f.height == 0 || !(f.frame_rate > 0)) return VLX_E_INVALIDARG;
  if (!m_captureSession || !m_videoOutput) return VLX_E_POINTER;
  // Only the settings change here. A running stream keeps its mode, rate and delivered size,
  // because startRun has already copied them.
  m_videoOutput->fps = f.frame_rate;
  m_videoOutput->presetIndex = PresetFor(f.width, f.height);
  m_videoOutput->fourcc = PixelFormatOf(f.type);
  return 0;
}

int CVlxAVVideoCapSession::getVideoFormat(video_frame_struct_* out) {
  *out = m_videoFormat;
  // Without an output, before a start or after a stop, the caller gets 1 but *out already holds
  // the requested format.
  if (!m_captureSession || !m_videoOutput) {
    std::stringstream s;
    s << "[CVlxAVVideoCapSession getVideoFormat] get actual format fail, capture session = " << Address(this)
      << ", video output = " << Address(m_videoOutput.get());
    VlxMacWarnTrace(s);
    return 1;
  }
  const Output& o = *m_videoOutput;
  if (o.fps > 0) {
    // The frame duration in ticks of the time scale, and back: rounded both
    // ways, so 15 stays 15 where 10000 / 667 would truncate to 14.
    const int64_t value = std::llround(double(kTimeScale) / double(o.fps));
    // Rates come back whole: 29.97 becomes 334 ticks and reads back as 30. A rate above 20000
    // rounds to 0 ticks, and the test keeps that from dividing by zero.
    out->frame_rate = value > 0 ? float(std::llround(double(kTimeScale) / double(value))) : 0.f;
  }
  out->type = PixelTypeOf(o.fourcc);
  if (o.presetIndex >= 0) {
    out->width = kVlxCapturePresets[o.presetIndex].width;
    out->height = kVlxCapturePresets[o.presetIndex].height;
  } else {
    // A zero size tells the caller that the camera's largest mode is used, whose dimensions are
    // not known here.
    out->width = 0;
    out->height = 0;
  }
  std::stringstream s;
  s << "[CVlxAVVideoCapSession getVideoFormat] video_type = " << out->type << ", width = " << out->width
    << ", height = " << out->height << ", frame_rate = " << out->frame_rate;
  VlxMacInfoTrace(s);
  return 0;
}

int CVlxAVVideoCapSession::createVideoInputAndOutput() {
  if (!m_captureSession) return VLX_E_POINTER;
  // An earlier stream is let go before Open, so the session does not compete with its own handle
  // for the camera.
  m_videoInput.reset();
  OpenError error = OpenError::kNone;
  m_videoInput = DefaultCameraSource().Open(m_videoDevice.id, &error);
  if (!m_videoInput) {
    const char* why = error == OpenError::kBusy ? "the camera is in use" : error == OpenError::kGone
                                                                              ? "the camera is gone"
                                                                              : "the camera could not be opened";
    std::stringstream s;
    s << "[CVlxAVVideoCapSession createVideoInputAndOutput] open device fail, deviceName = " << m_videoDevice.name
      << ", inUsed = " << (error == OpenError::kBusy ? "YES" : "NO") << ", error = " << why
      << ", capture session = " << Address(this) << ", self = " << Address(this);
    VlxMacWarnTrace(s);
    return VLX_E_POINTER;
  }
  std::stringstream s;
  s << "[CVlxAVVideoCapSession createVideoInputAndOutput] open device success, deviceName = " << m_videoDevice.name
    << ", capture session = " << Address(this) << ", self = " << Address(this);
  VlxMacInfoTrace(s);
  // These defaults mean largest size, YUYV and the camera's own rate. They stay in force if
  // updateVideoFormat then rejects the stored format.
  if (!m_videoOutput) m_videoOutput = std::make_unique<Output>(Output{-1, kFourCcYuyv, 0});
  return 0;
}

int CVlxAVVideoCapSession::destroyVideoInputAndOutput() {
  m_videoInput.reset();
  m_videoOutput.reset();
  return 0;
}

int CVlxAVVideoCapSession::startRun() {
  if (m_running) return 1;
  if (int r = createVideoInputAndOutput(); r != 0) return r;
  // Must follow createVideoInputAndOutput, which makes the output this writes to. The result is
  // not checked: a rejected format leaves the output's defaults.
  updateVideoFormat();
  // The camera's current modes: it may have changed since the session was made.
  FindCamera(m_videoDevice.id, &m_videoDevice);
  const Output& o = *m_videoOutput;
  uint32_t w = 0, h = 0;
  if (o.presetIndex >= 0) {
    w = kVlxCapturePresets[o.presetIndex].width;
    h = kVlxCapturePresets[o.presetIndex].height;
  }
  // The high preset takes the camera's largest mode.
  const CameraMode* mode = o.presetIndex >= 0 ? ModeFor(m_videoDevice, w, h) : ModeFor(m_videoDevice, UINT32_MAX, UINT32_MAX);
  if (mode == nullptr) {
    runtimeError("the camera offers no capture mode");
    destroyVideoInputAndOutput();
    return VLX_E_POINTER;
  }
  // Layout and size are set before m_running and the stream start, because the capture thread
  // reads them without a lock.
  m_outFourcc = o.fourcc;
  m_outWidth = o.presetIndex >= 0 ? w : mode->width;
  m_outHeight = o.presetIndex >= 0 ? h : mode->height;
  // The request is capped by the mode: 60 on a 30 fps mode gives 30. A mode with max_fps 0 sets no
  // cap, and a request of 0 takes the mode's own rate.
  float fps = o.fps > 0 ? std::min(o.fps, mode->max_fps > 0 ? mode->max_fps : o.fps) : mode->max_fps;
  // Set before Start, since captureOutput drops frames while this is false and the first one may
  // come before Start returns.
  m_running = true;
  bool started = m_videoInput->Start(
      *mode, fps, [this](const CameraFrame& frame) { captureOutput(frame); },
      [this](const std::string& why) { runtimeError(why); });
  if (!started) {
    m_running = false;
    runtimeError("the camera refused its capture mode");
    destroyVideoInputAndOutput();
    return VLX_E_POINTER;
  }
  return 0;
}

int CVlxAVVideoCapSession::stopRun() {
  if (!m_running) return 1;
  // Cleared before the stream stops, so frames that begin from here on are dropped early. The
  // input may be destroyed only after Stop has returned.
  m_running = false;
  if (m_videoInput) m_videoInput->Stop();  // returns once no frame is in flight
  destroyVideoInputAndOutput();
  return 0;
}

// Only traces; no state changes, so startRun does its own cleanup after calling it.
void CVlxAVVideoCapSession::runtimeError(const std::string& why) {
  std::stringstream s;
  s << "[CVlxAVVideoCapSession runtimeError] capture session start run fail, deviceName = " << m_videoDevice.name
    << ", notify object = " << Address(m_videoInput.get()) << ", capture session = " << Address(this)
    << ", self = " << Address(this) << ", error = " << why;
  VlxMacWarnTrace(s);
}

// Fills the sample with tightly packed rows of the delivered layout. YUYV of the right size is
// copied straight over; everything else goes through I420: crop into m_crop, scale into m_scaled
// if the size differs, then convert into the sample. False means the sample must not be delivered.
bool CVlxAVVideoCapSession::Shape(const CameraFrame& frame, IVlxVideoSample* sample, uint32_t width,
                                  uint32_t height) {
  unsigned char* dst = nullptr;
  sample->GetDataPointer(&dst);
  const int dstStride = int(width * BytesPerPixel(m_outFourcc));
  const int sw = int(frame.width), sh = int(frame.height);
  const int stride = int(frame.bytes_per_row);

  if (frame.fourcc == kFourCcYuyv && m_outFourcc == kFourCcYuyv && frame.width == width && frame.height == height) {
    // With equal strides one copy does for the whole image; otherwise the row loop drops the
    // source's padding.
    if (stride == dstStride) {
      std::memcpy(dst, frame.data, size_t(dstStride) * height);
    } else {
      for (uint32_t y = 0; y < height; ++y)
        std::memcpy(dst + size_t(y) * size_t(dstStride), frame.data + size_t(y) * size_t(stride), size_t(dstStride));
    }
    return true;
  }

  // Aspect fill: the largest centred piece of the preset's shape, on even
  // coordinates so the chroma stays whole.
  int cw = sw, ch = sh;
  // Compares the aspect ratios by cross-multiplying in 64 bits, with no rounding. 640x480 to
  // 352x288: 184320 > 168960, so the frame is too wide and cw = 480 * 352 / 288 = 586, while ch
  // stays 480.
  if (uint64_t(sw) * height > uint64_t(sh) * width)
    cw = int(uint64_t(sh) * width / height);
  else
    ch = int(uint64_t(sw) * height / width);
  // Rounding down to even could reach 0, hence the floor of 2; the two min calls then keep a
  // one-pixel side from growing past the source.
  cw = std::max(2, cw & ~1);
  ch = std::max(2, ch & ~1);
  cw = std::min(cw, sw);
  ch = std::min(ch, sh);
  // For the 586-wide piece the margin is (640 - 586) / 2 = 27, rounded down to 26.
  const int cx = ((sw - cw) / 2) & ~1, cy = ((sh - ch) / 2) & ~1;

  const int ccw = (cw + 1) / 2, cch = (ch + 1) / 2;
  // One full-size luma plane and two quarter-size chroma planes, with halves rounded up: 586x480
  // needs 281280 + 2 * 293 * 240 = 421920 bytes.
  const size_t cropSize = size_t(cw) * ch + 2 * size_t(ccw) * cch;
  if (m_crop.size() < cropSize) m_crop.resize(cropSize);
  uint8_t* y = m_crop.data();
  uint8_t* u = y + size_t(cw) * ch;
  uint8_t* v = u + size_t(ccw) * cch;
  if (frame.fourcc == kFourCcYuyv) {
    // YUYV stores two pixels in four bytes. An even cx starts on such a pair; an odd one would
    // swap U and V.
    const uint8_t* src = frame.data + size_t(cy) * stride + size_t(cx) * 2;
    if (libyuv::YUY2ToI420(src, stride, y, cw, u, ccw, v, ccw, cw, ch) != 0) return false;
  } else {
    // The chroma planes follow the luma directly, with rows of half the width rounded up, whatever
    // padding the luma rows have. The size check in captureOutput assumes the same layout.
    const int scs = (sw + 1) / 2;
    const uint8_t* sy = frame.data;
    const uint8_t* su = sy + size_t(stride) * sh;
    const uint8_t* sv = su + size_t(scs) * ((sh + 1) / 2);
    if (libyuv::I420Copy(sy + size_t(cy) * stride + cx, stride, su + size_t(cy / 2) * scs + cx / 2, scs,
                         sv + size_t(cy / 2) * scs + cx / 2, scs, y, cw, u, ccw, v, ccw, cw, ch) != 0)
      return false;
  }
  const int ow = int(width), oh = int(height), ocw = (ow + 1) / 2, och = (oh + 1) / 2;
  // When no scaling is needed, cw equals ow and ccw equals ocw, so the strides passed to the final
  // conversion fit either buffer.
  if (cw != ow || ch != oh) {
    const size_t scaledSize = size_t(ow) * oh + 2 * size_t(ocw) * och;
    if (m_scaled.size() < scaledSize) m_scaled.resize(scaledSize);
    uint8_t* y2 = m_scaled.data();
    uint8_t* u2 = y2 + size_t(ow) * oh;
    uint8_t* v2 = u2 + size_t(ocw) * och;
    // Normally shrinks; it enlarges when even the camera's largest mode is smaller than the
    // preset.
    if (libyuv::I420Scale(y, cw, u, ccw, v, ccw, cw, ch, y2, ow, u2, ocw, v2, ocw, ow, oh, libyuv::kFilterBox) != 0)
      return false;
    y = y2;
    u = u2;
    v = v2;
  }
  switch (m_outFourcc) {
    case kFourCcYuyv: return libyuv::I420ToYUY2(y, ow, u, ocw, v, ocw, dst, dstStride, ow, oh) == 0;
    // libyuv names words: its ARGB is B,G,R,A in memory, its BGRA A,R,G,B.
    case kFourCcBgra: return libyuv::I420ToARGB(y, ow, u, ocw, v, ocw, dst, dstStride, ow, oh) == 0;
    case kFourCcArgb: return libyuv::I420ToBGRA(y, ow, u, ocw, v, ocw, dst, dstStride, ow, oh) == 0;
    default: return false;
  }
}

void CVlxAVVideoCapSession::captureOutput(const CameraFrame& frame) {
  if (!m_running) {
    std::stringstream s;
    s << "[CVlxAVVideoCapSession captureOutput] capture session has stopped, capture session = " << Address(this)
      << ", self = " << Address(this);
    VlxMacWarnTrace(s);
    return;
  }
  // The atomic is read once into a local, so a setSink(nullptr) in between cannot turn the pointer
  // null after the check.
  CVlxAVVideoCapEngine* sink = m_sink;
  if (sink == nullptr) {
    VlxMacWarnTrace(std::stringstream("[CVlxAVVideoCapSession captureOutput] m_sink is zero point"));
    return;
  }
  // A frame shorter than its own format is dropped, never read past.
  if (frame.data == nullptr || frame.width == 0 || frame.height == 0) return;
  // For I420 bytes_per_row describes the luma rows, one byte per pixel; YUYV takes two.
  const size_t minRow = frame.fourcc == kFourCcYuyv ? size_t(frame.width) * 2 : size_t(frame.width);
  if (frame.bytes_per_row < minRow) return;
  size_t needed = size_t(frame.bytes_per_row) * frame.height;
  // 640x480 without padding needs 307200 + 153600 = 460800 bytes as I420 and 614400 as YUYV. Any
  // other layout is dropped, as Shape reads only these two.
  if (frame.fourcc == kFourCcI420)
    needed += 2 * ((size_t(frame.width) + 1) / 2) * ((size_t(frame.height) + 1) / 2);
  else if (frame.fourcc != kFourCcYuyv)
    return;
  if (frame.used < needed) return;

  const uint32_t w = m_outWidth, h = m_outHeight;
  const size_t length = size_t(w) * h * BytesPerPixel(m_outFourcc);
  if (length == 0) return;
  IVlxVideoSample* sample = nullptr;
  if (sink->GetVideoSample(length, &sample) != VLX_S_OK || sample == nullptr) return;
  if (Shape(frame, sample, w, h)) {
    video_frame_struct_ format = {PixelTypeOf(m_outFourcc), w, h, 0.f, 0};
    // Length and format must be set before delivery, since the deliverers read the sample during
    // the call below.
    sample->SetDataLength(length);
    sample->SetVideoFormat(&format);
    sink->DeliverVideoData(sample);
  }
  // Gives back the reference from GetVideoSample whether or not shaping worked; without it, each
  // failed frame would keep a sample from the pool.
  sample->Release();
}

// ---- engine ----

CVlxAVVideoCapEngine::~CVlxAVVideoCapEngine() {
  // Stop comes first: it cancels a pending start, whose callback uses this object, and waits for
  // frames in flight, which still use the allocator released below.
  Stop();
  if (m_session) m_session->setSink(nullptr);
  m_session.reset();
  if (m_device != nullptr) m_device->Release();
  if (m_allocator != nullptr) m_allocator->Release();
  ClearAll();
}

int32_t CVlxAVVideoCapEngine::QueryInterface(const _YWUUID& iid, void** out) {
  // Both ids are answered with the same IVlxVideoCapEngine pointer.
  if (iid == VLXIID_IVlxVideoCapEngine || iid == VLXIID_IVlxVideoProvider)
    return GetInterface(static_cast<IVlxVideoCapEngine*>(this), out);
  return CYwUnknown::QueryInterface(iid, out);
}

int CVlxAVVideoCapEngine::Init(IVlxVideoCapDevice* device, video_frame_struct_* format,
                               IVlxVideoSampleAllocator* allocator) {
  if (device == nullptr || format == nullptr || allocator == nullptr) return 0;
  void* id = nullptr;
  if (device->GetUniqueName(&id) != VLX_S_OK || id == nullptr) return 0;
  if (!m_session) m_session = CVlxAVVideoCapSession::initWithDeviceName(static_cast<const char*>(id));
  if (!m_session) return 0;
  m_session->setSink(this);
  m_format = *format;
  // Before the first start this returns 1 because there is no output yet, so the result is not
  // taken as a failure.
  m_session->setVideoFormat(&m_format);
  // The new references are taken before the old ones are dropped, so passing the same device or
  // allocator again cannot destroy it in between.
  device->AddRef();
  allocator->AddRef();
  if (m_device != nullptr) m_device->Release();
  if (m_allocator != nullptr) m_allocator->Release();
  m_device = device;
  m_allocator = allocator;
  return 1;
}

int32_t CVlxAVVideoCapEngine::SetSink(IVlxVideoCapEngineSink* sink) {
  // Kept without a reference: the sink must outlive its use here or be replaced with null.
  m_sink = sink;
  return VLX_S_OK;
}

// A synchronous start returns the real outcome. A deferred one returns 0 once it is queued on the
// caller's run loop, and the outcome reaches the sink later as 0 for success or 1 for failure.
int32_t CVlxAVVideoCapEngine::Start(bool synchronous) {
  if (!m_session || m_session->isRunning()) return 1;
  if (synchronous) return m_session->startRun() == 0 ? 0 : 1;
  if (m_startTimer != 0) return 0;  // one deferred start at a time
  // Remembered so that Stop cancels on the loop that owns the timer, even when called from another
  // one.
  m_startLoop = &platform::RunLoop::Current();
  m_startTimer = m_startLoop->AddTimer(std::chrono::milliseconds(0), std::chrono::milliseconds(0), [this] {
    // Cleared before the sink is told, so a Stop or Start made from its callback does not act on a
    // timer that has already fired.
    m_startTimer = 0;
    m_startLoop = nullptr;
    int failed = m_session->startRun() == 0 ? 0 : 1;
    if (m_sink != nullptr) m_sink->OnStartCaptureResult(m_device, failed);
  });
  if (m_startTimer == 0) {
    m_startLoop = nullptr;
    return 1;
  }
  return 0;
}

// Returns 1 when no capture was running, even if it has just cancelled a deferred start.
int32_t CVlxAVVideoCapEngine::Stop() {
  if (m_startTimer != 0) {
    m_startLoop->CancelTimer(m_startTimer);
    m_startTimer = 0;
    m_startLoop = nullptr;
  }
  if (!m_session) return 1;
  return m_session->stopRun() == 0 ? 0 : 1;
}

int32_t CVlxAVVideoCapEngine::GetOutputVideoFormat(video_frame_struct_* out) {
  if (out == nullptr) return VLX_E_POINTER;
  if (!m_session) return 1;
  return m_session->getVideoFormat(out);
}

int32_t CVlxAVVideoCapEngine::AppendVideoDeliverer(IVlxVideoDeliverer* deliverer) {
  if (deliverer == nullptr) return VLX_E_INVALIDARG;
  // The qualified name is needed: a plain call would find this method again and recurse without
  // end.
  CDelivererMgr::AppendVideoDeliverer(deliverer);
  return VLX_S_OK;
}

int32_t CVlxAVVideoCapEngine::RemoveVideoDeliverer(IVlxVideoDeliverer* deliverer) {
  if (deliverer == nullptr) return VLX_E_INVALIDARG;
  CDelivererMgr::RemoveVideoDeliverer(deliverer);
  return VLX_S_OK;
}

int32_t CVlxAVVideoCapEngine::EnumVideoDeliverer(VlxEnumDelivererCallback callback, void* user) {
  if (callback == nullptr) return VLX_E_INVALIDARG;
  CDelivererMgr::EnumVideoDeliverer(callback, user);
  return VLX_S_OK;
}

int32_t CVlxAVVideoCapEngine::IsCurrentDevice(void* identity) {
  if (m_device == nullptr) return 1;
  return m_device->IsSameDevice(identity);
}

int32_t CVlxAVVideoCapEngine::CanShowProperties() { return 1; }

int32_t CVlxAVVideoCapEngine::ShowProperties(char*, int, void*) { return VLX_E_NOTIMPL; }

// Called by captureOutput on the capture thread, which waits for the deliverers to return. The
// sample is borrowed and is released by captureOutput afterwards.
int32_t CVlxAVVideoCapEngine::DeliverVideoData(IVlxVideoSample* sample) {
  if (sample == nullptr) return VLX_E_INVALIDARG;
  if (!HasDeliverer()) return VLX_E_FAIL;
  DoDeliverImage(sample);
  return VLX_S_OK;
}

// The reference to the sample passes to the caller, who must release it.
int32_t CVlxAVVideoCapEngine::GetVideoSample(size_t size, IVlxVideoSample** out) {
  if (size == 0 || out == nullptr) return VLX_E_INVALIDARG;
  if (m_allocator == nullptr) return VLX_E_POINTER;
  return m_allocator->GetSample(size, out);
}

// ---- factories ----

int CreateEnumVideoCapDevice(IVlxEnumVideoCapDevice** out) {
  if (out == nullptr) return VLX_E_INVALIDARG;
  auto* e = new CVlxAVEnumVideoCapDevice;
  // This reference goes to the caller with *out; on failure Release gives it back and *out stays
  // untouched.
  e->AddRef();
  if (!e->Init()) {
    e->Release();
    return VLX_E_FAIL;
  }
  *out = e;
  return VLX_S_OK;
}

int CreateVideoCapDevicesNotifier(IVlxVideoCapDeviceNotifierSink* sink, IYwUnknown** out) {
  if (out == nullptr) return VLX_E_INVALIDARG;
  auto* n = new CVlxAVVideoCapDevicesNotifier;
  n->AddRef();
  // The watch already runs from the constructor on; until this line a change only updates the
  // stored list. A null sink is accepted and keeps the notifier silent.
  n->Init(sink);
  *out = n;
  return VLX_S_OK;
}

int CreateVideoCapEngine(IVlxVideoCapDevice* device, video_frame_struct_* format, IVlxVideoSampleAllocator* allocator,
                         IVlxVideoCapEngine** out) {
  if (out == nullptr) return VLX_E_INVALIDARG;
  auto* e = new CVlxAVVideoCapEngine;
  e->AddRef();
  // A null device, format or allocator and a vanished camera all come back as VLX_E_FAIL, since
  // Init reports just 0. The camera is not opened yet, so one in use shows up only at Start.
  if (e->Init(device, format, allocator) == 0) {
    e->Release();
    return VLX_E_FAIL;
  }
  *out = e;
  return VLX_S_OK;
}
