// The capture engine: one camera, opened through the camera layer at each
// start, its frames shaped to the requested size preset (aspect fill: a
// centred crop to the preset's shape, then a shrink) and pixel layout, each
// copied into one pooled sample and handed to the deliverers on the
// capture thread. The session keeps the camera side; the engine the
// interface, the deliverer list and the deferred start.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/video/camera_source.h"
#include "video/capture/vlx_capture.h"

class CVlxAVVideoCapEngine;

class CVlxAVVideoCapSession {
 public:
  // Null when the camera is gone.
  static std::unique_ptr<CVlxAVVideoCapSession> initWithDeviceName(const std::string& uniqueID);
  ~CVlxAVVideoCapSession();

  void setSink(CVlxAVVideoCapEngine* sink);
  int setVideoFormat(const video_frame_struct_* format);
  int getVideoFormat(video_frame_struct_* out);
  int updateVideoFormat();
  int createVideoInputAndOutput();
  int destroyVideoInputAndOutput();
  bool isRunning() const { return m_running; }
  int startRun();
  int stopRun();
  // The capture thread's frame handler.
  void captureOutput(const platform::video::CameraFrame& frame);
  void runtimeError(const std::string& why);

 private:
  CVlxAVVideoCapSession() = default;

  // What the output is set to deliver.
  struct Output {
    int presetIndex = -1;  // into the preset table; -1 the camera's largest size
    uint32_t fourcc;       // the delivered layout
    float fps = 0;         // 0: the camera's own rate
  };
  bool Shape(const platform::video::CameraFrame& frame, IVlxVideoSample* sample, uint32_t width, uint32_t height);

  bool m_captureSession = false;
  platform::video::CameraInfo m_videoDevice;
  std::unique_ptr<platform::video::CameraStream> m_videoInput;
  std::unique_ptr<Output> m_videoOutput;
  video_frame_struct_ m_videoFormat = {};
  std::atomic<CVlxAVVideoCapEngine*> m_sink{nullptr};
  std::atomic<bool> m_running{false};
  // The delivered layout and size, fixed while running.
  uint32_t m_outFourcc = 0;
  uint32_t m_outWidth = 0;
  uint32_t m_outHeight = 0;
  // Conversion scratch of the capture thread, grown only.
  std::vector<uint8_t> m_crop;
  std::vector<uint8_t> m_scaled;
};

class CVlxAVVideoCapEngine : public CYwUnknown, public CDelivererMgr, public IVlxVideoCapEngine {
 public:
  CVlxAVVideoCapEngine() = default;
  ~CVlxAVVideoCapEngine() override;

  int32_t AddRef() override { return CYwUnknown::AddRef(); }
  int32_t Release() override { return CYwUnknown::Release(); }
  int32_t QueryInterface(const _YWUUID& iid, void** out) override;

  int32_t SetSink(IVlxVideoCapEngineSink* sink) override;
  int32_t Start(bool synchronous) override;
  int32_t Stop() override;
  int32_t GetOutputVideoFormat(video_frame_struct_* out) override;
  int32_t AppendVideoDeliverer(IVlxVideoDeliverer* deliverer) override;
  int32_t RemoveVideoDeliverer(IVlxVideoDeliverer* deliverer) override;
  int32_t EnumVideoDeliverer(VlxEnumDelivererCallback callback, void* user) override;
  int32_t IsCurrentDevice(void* identity) override;
  int32_t CanShowProperties() override;
  int32_t ShowProperties(char* text, int length, void* context) override;

  // 1 on success, 0 on failure.
  int Init(IVlxVideoCapDevice* device, video_frame_struct_* format, IVlxVideoSampleAllocator* allocator);
  int32_t DeliverVideoData(IVlxVideoSample* sample);
  int32_t GetVideoSample(size_t size, IVlxVideoSample** out);

 private:
  std::unique_ptr<CVlxAVVideoCapSession> m_session;
  IVlxVideoCapDevice* m_device = nullptr;
  video_frame_struct_ m_format = {};
  IVlxVideoSampleAllocator* m_allocator = nullptr;
  IVlxVideoCapEngineSink* m_sink = nullptr;
  platform::RunLoop* m_startLoop = nullptr;
  platform::RunLoop::TimerId m_startTimer = 0;
};
