/*
 * Turns the camera layer's list into the device, enumerator and notifier objects of the capture
 * interface, with camera ids as the link between them. The enumerator keeps ids rather than
 * cameras, and Next looks its id up afresh, so a camera unplugged since the snapshot makes Next
 * fail. A device answers from the copy that Init stored, so its getters fail until Init has
 * succeeded. The notifier keeps the last id list and reports differences through a sink it does
 * not own.
 */
#include "video/capture/vlx_av_video_cap_device.h"

#include <algorithm>
#include <cstring>

#include "video/common/vlx_result.h"

using platform::video::CameraInfo;
using platform::video::DefaultCameraSource;

const char* const kVlxAVVideoCapabilityFormatKey = "capabilityFormat";
const char* const kVlxAVVideoCapabilityWidthKey = "capabilityWidth";
const char* const kVlxAVVideoCapabilityHeightKey = "capabilityHeight";
const char* const kVlxAVVideoCapabilityMinFPSKey = "capabilityMinFPS";
const char* const kVlxAVVideoCapabilityMaxFPSKey = "capabilityMaxFPS";

namespace {

std::vector<std::string> CurrentIds() {
  std::vector<std::string> ids;
  for (const CameraInfo& c : DefaultCameraSource().List()) ids.push_back(c.id);
  return ids;
}

// At most length bytes of text, no terminator.
int32_t CopyText(const std::string& text, char* buffer, int& length) {
  if (buffer == nullptr || length < 1) return VLX_E_INVALIDARG;
  // length is the capacity on entry and the copied byte count on return: a 6-byte text with length
  // 4 copies 4 bytes and leaves length at 4, the same result as a text that just fits.
  size_t n = std::min(text.size(), size_t(length));
  std::memcpy(buffer, text.data(), n);
  length = int(n);
  return VLX_S_OK;
}

}  // namespace

// A single mode must cover both sides: 1280x720 covers 960x540, 640x480 does not. A camera without
// modes supports no preset.
bool CameraSupportsPreset(const CameraInfo& camera, const VlxCapturePreset& preset) {
  return std::any_of(camera.modes.begin(), camera.modes.end(), [&](const platform::video::CameraMode& m) {
    return m.width >= preset.width && m.height >= preset.height;
  });
}

// id may refer into *out, as startRun passes it: the move comes after the last comparison, and
// nothing reads id afterwards. When no camera matches, *out keeps its old contents.
bool FindCamera(const std::string& id, CameraInfo* out) {
  for (CameraInfo& c : DefaultCameraSource().List()) {
    if (c.id != id) continue;
    *out = std::move(c);
    return true;
  }
  return false;
}

int32_t CVlxAVVideoCapDevice::QueryInterface(const _YWUUID& iid, void** out) {
  if (iid == VLXIID_IVlxVideoCapDevice) return GetInterface(static_cast<IVlxVideoCapDevice*>(this), out);
  return CYwUnknown::QueryInterface(iid, out);
}

bool CVlxAVVideoCapDevice::Init(const std::string& uniqueID) {
  if (!FindCamera(uniqueID, &m_device)) return false;
  m_bHasDevice = true;
  m_capabilities.clear();
  // Three entries per supported preset, smallest preset first. A camera whose one mode is 640x480
  // passes the first three presets and gets 9 entries, each with the same fixed 1.0 and 30.0
  // rather than the mode's own rate.
  for (const VlxCapturePreset& preset : kVlxCapturePresets) {
    if (!CameraSupportsPreset(m_device, preset)) continue;
    for (int type : {VlxYUY2, VlxARGB32, VlxBGRA32})
      m_capabilities.push_back({type, preset.width, preset.height, 1.0f, 30.0f});
  }
  return true;
}

// Hands out a pointer into m_device, not a copy: it must not be freed or written, and it ends with
// this object or its next Init.
int32_t CVlxAVVideoCapDevice::GetUniqueName(void** out) {
  if (out == nullptr) return VLX_E_INVALIDARG;
  if (!m_bHasDevice) return VLX_E_POINTER;
  *out = const_cast<char*>(m_device.id.c_str());
  return VLX_S_OK;
}

int32_t CVlxAVVideoCapDevice::GetUniqueString(char* buffer, int& length) {
  if (buffer == nullptr || length < 1) return VLX_E_INVALIDARG;
  if (!m_bHasDevice) return VLX_E_POINTER;
  return CopyText(m_device.id, buffer, length);
}

int32_t CVlxAVVideoCapDevice::GetFriendlyName(char* buffer, int& length) {
  if (buffer == nullptr || length < 1) return VLX_E_INVALIDARG;
  if (!m_bHasDevice) return VLX_E_POINTER;
  return CopyText(m_device.name, buffer, length);
}

int32_t CVlxAVVideoCapDevice::GetCapCapabilities(int index, VlxCameraCapability* out) {
  if (out == nullptr || index < 0) return VLX_E_INVALIDARG;
  // An index past the end is the stop signal for a caller that counts up from 0.
  if (size_t(index) >= m_capabilities.size()) return VLX_E_FAIL;
  if (!m_bHasDevice) return VLX_E_POINTER;
  *out = m_capabilities[size_t(index)];
  return VLX_S_OK;
}

// identity is read as a zero-terminated id, the form GetUniqueName hands out.
int32_t CVlxAVVideoCapDevice::IsSameDevice(void* identity) {
  if (identity == nullptr) return VLX_E_INVALIDARG;
  if (!m_bHasDevice) return VLX_E_POINTER;
  return m_device.id == static_cast<const char*>(identity) ? VLX_S_OK : VLX_E_FAIL;
}

int32_t CVlxAVEnumVideoCapDevice::QueryInterface(const _YWUUID& iid, void** out) {
  if (iid == VLXIID_IVlxEnumVideoCapDevice) return GetInterface(static_cast<IVlxEnumVideoCapDevice*>(this), out);
  return CYwUnknown::QueryInterface(iid, out);
}

bool CVlxAVEnumVideoCapDevice::Init() {
  m_devices = CurrentIds();
  m_cursor = 0;
  return true;
}

int32_t CVlxAVEnumVideoCapDevice::Next(IVlxVideoCapDevice** out) {
  if (out == nullptr) return VLX_E_INVALIDARG;
  if (m_cursor >= m_devices.size()) return 1;
  auto* device = new CVlxAVVideoCapDevice;
  device->AddRef();
  if (!device->Init(m_devices[m_cursor])) {
    device->Release();
    return VLX_E_FAIL;
  }
  *out = device;
  ++m_cursor;
  return VLX_S_OK;
}

// position is an absolute index into the snapshot, not a distance from the cursor. With 3 cameras
// Skip(2) makes Next return the last one; Skip(3) returns 1 and leaves the cursor alone.
int32_t CVlxAVEnumVideoCapDevice::Skip(unsigned long position) {
  if (position >= m_devices.size()) return 1;
  m_cursor = position;
  return VLX_S_OK;
}

int32_t CVlxAVEnumVideoCapDevice::Reset() {
  m_cursor = 0;
  return VLX_S_OK;
}

CVlxAVVideoCapDevicesNotifier::CVlxAVVideoCapDevicesNotifier() {
  // The list is filled before the watch starts, so the first callback already has something to
  // compare with.
  m_capDevices = CurrentIds();
  m_watch = DefaultCameraSource().WatchChanges([this] { OnDevicesChanged(); });
}

CVlxAVVideoCapDevicesNotifier::~CVlxAVVideoCapDevicesNotifier() { m_watch.reset(); }

bool CVlxAVVideoCapDevicesNotifier::Init(IVlxVideoCapDeviceNotifierSink* sink) {
  m_sink = sink;
  return true;
}

void CVlxAVVideoCapDevicesNotifier::OnDevicesChanged() {
  std::vector<std::string> now = CurrentIds();
  auto missingFrom = [](const std::vector<std::string>& from, const std::vector<std::string>& in) {
    for (const std::string& id : from)
      if (std::find(in.begin(), in.end(), id) == in.end()) return id;
    return std::string();
  };
  // One change of the layer may carry an unplug and a plug together.
  std::string removed = missingFrom(m_capDevices, now);
  std::string added = missingFrom(now, m_capDevices);
  // The baseline moves on even without a sink, so changes seen before Init are not reported later.
  // Going from {A, B} to {A, C} reports B disconnected, then C connected; an empty string means no
  // difference that way.
  m_capDevices = std::move(now);
  if (m_sink == nullptr) return;
  if (!removed.empty()) m_sink->OnCapDeviceChange(const_cast<char*>(removed.c_str()), VlxDeviceDisconnected);
  if (!added.empty()) m_sink->OnCapDeviceChange(const_cast<char*>(added.c_str()), VlxDeviceConnected);
}
