// Cameras as the engine library shows them: an enumerator over a snapshot
// of the camera list taken at its creation, one device object per camera,
// and the hot-plug notifier, which compares the list before and after each
// change the camera layer reports and names the camera that came or went.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/video/camera_source.h"
#include "video/capture/vlx_capture.h"

// The sizes a camera is asked for; a camera supports one when it has that
// size or a larger one.
struct VlxCapturePreset {
  uint32_t width;
  uint32_t height;
};
inline constexpr VlxCapturePreset kVlxCapturePresets[] = {
    {320, 240}, {352, 288}, {640, 480}, {960, 540}, {1280, 720}};
bool CameraSupportsPreset(const platform::video::CameraInfo& camera, const VlxCapturePreset& preset);
// The camera with that id in the current list; false when it is gone.
bool FindCamera(const std::string& id, platform::video::CameraInfo* out);

class CVlxAVVideoCapDevice : public CYwUnknown, public IVlxVideoCapDevice {
 public:
  int32_t AddRef() override { return CYwUnknown::AddRef(); }
  int32_t Release() override { return CYwUnknown::Release(); }
  int32_t QueryInterface(const _YWUUID& iid, void** out) override;

  int32_t GetUniqueName(void** out) override;
  int32_t GetUniqueString(char* buffer, int& length) override;
  int32_t GetFriendlyName(char* buffer, int& length) override;
  int32_t GetCapCapabilities(int index, VlxCameraCapability* out) override;
  int32_t IsSameDevice(void* identity) override;

  // Finds the camera by id and builds its capability list; false when it
  // is gone.
  bool Init(const std::string& uniqueID);

 private:
  bool m_bHasDevice = false;
  platform::video::CameraInfo m_device;
  std::vector<VlxCameraCapability> m_capabilities;
};

class CVlxAVEnumVideoCapDevice : public CYwUnknown, public IVlxEnumVideoCapDevice {
 public:
  int32_t AddRef() override { return CYwUnknown::AddRef(); }
  int32_t Release() override { return CYwUnknown::Release(); }
  int32_t QueryInterface(const _YWUUID& iid, void** out) override;

  int32_t Next(IVlxVideoCapDevice** out) override;
  int32_t Skip(unsigned long position) override;
  int32_t Reset() override;

  bool Init();  // always succeeds, with no camera as well

 private:
  std::vector<std::string> m_devices;
  unsigned long m_cursor = 0;
};

class CVlxAVVideoCapDevicesNotifier : public CYwUnknown {
 public:
  CVlxAVVideoCapDevicesNotifier();  // watches from here on
  ~CVlxAVVideoCapDevicesNotifier() override;
  bool Init(IVlxVideoCapDeviceNotifierSink* sink);

 private:
  void OnDevicesChanged();

  IVlxVideoCapDeviceNotifierSink* m_sink = nullptr;
  std::vector<std::string> m_capDevices;  // the last seen list
  std::unique_ptr<platform::video::CameraSource::Watch> m_watch;
};
