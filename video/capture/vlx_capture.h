// The capture boundary of the engine library: cameras, their hot-plug
// notifications and the engine that captures one of them. A camera's
// identity is its stable unique id, a C string owned by the device object.
#pragma once

#include <cstdint>

#include "platform/base/export.h"
#include "video/SvcClientEngine/vlx_deliverer.h"
#include "video/SvcClientEngine/vlx_encode_control_types.h"
#include "video/SvcClientEngine/vlx_video_sample.h"
#include "video/common/vlx_unknown.h"

typedef int VlxDeviceChangeType;
enum : int { VlxDeviceConnected = 0, VlxDeviceDisconnected = 1 };

// Keys of one capability record.
QVX_EXPORT extern const char* const kVlxAVVideoCapabilityFormatKey;
QVX_EXPORT extern const char* const kVlxAVVideoCapabilityWidthKey;
QVX_EXPORT extern const char* const kVlxAVVideoCapabilityHeightKey;
QVX_EXPORT extern const char* const kVlxAVVideoCapabilityMinFPSKey;
QVX_EXPORT extern const char* const kVlxAVVideoCapabilityMaxFPSKey;

class IVlxVideoCapDevice : public IYwUnknown {
 public:
  // The unique id (const char*), valid while the device lives.
  virtual int32_t GetUniqueName(void** out) = 0;
  // Bytes of the text, at most length, no terminator; length = bytes written.
  virtual int32_t GetUniqueString(char* buffer, int& length) = 0;
  virtual int32_t GetFriendlyName(char* buffer, int& length) = 0;
  virtual int32_t GetCapCapabilities(int index, VlxCameraCapability* out) = 0;
  // 0 when identity (a unique id) names this camera, else VLX_E_FAIL.
  virtual int32_t IsSameDevice(void* identity) = 0;

 protected:
  ~IVlxVideoCapDevice() = default;
};

class IVlxEnumVideoCapDevice : public IYwUnknown {
 public:
  virtual int32_t Next(IVlxVideoCapDevice** out) = 0;  // 1 at the end
  virtual int32_t Skip(unsigned long position) = 0;    // an absolute position
  virtual int32_t Reset() = 0;

 protected:
  ~IVlxEnumVideoCapDevice() = default;
};

// The host's; identity is the camera's unique id, valid during the call.
class IVlxVideoCapDeviceNotifierSink {
 public:
  virtual void OnCapDeviceChange(void* identity, VlxDeviceChangeType change) = 0;

 protected:
  ~IVlxVideoCapDeviceNotifierSink() = default;
};

// The host's; called on the run loop that asked for a deferred start.
class IVlxVideoCapEngineSink {
 public:
  virtual void OnStartCaptureResult(IVlxVideoCapDevice* device, int failed) = 0;

 protected:
  ~IVlxVideoCapEngineSink() = default;
};

class IVlxVideoCapEngine : public IVlxVideoProvider {
 public:
  virtual int32_t SetSink(IVlxVideoCapEngineSink* sink) = 0;
  virtual int32_t Start(bool synchronous) = 0;
  virtual int32_t Stop() = 0;
  virtual int32_t GetOutputVideoFormat(video_frame_struct_* out) = 0;
  virtual int32_t IsCurrentDevice(void* identity) = 0;
  virtual int32_t CanShowProperties() = 0;
  virtual int32_t ShowProperties(char* text, int length, void* context) = 0;

 protected:
  ~IVlxVideoCapEngine() = default;
};

// The factories behind the library's exports.
int CreateEnumVideoCapDevice(IVlxEnumVideoCapDevice** out);
int CreateVideoCapDevicesNotifier(IVlxVideoCapDeviceNotifierSink* sink, IYwUnknown** out);
int CreateVideoCapEngine(IVlxVideoCapDevice* device, video_frame_struct_* format, IVlxVideoSampleAllocator* allocator,
                         IVlxVideoCapEngine** out);
