// Device naming and volume controls as the engine's caller sees them.
// Volumes are integers 0..65535. Return values and kinds as the
// implementations document them; the type arguments are not used.
#pragma once

#include <cstdint>

#include "audio/AudioEngine/common/tnd_ae_device_id.h"

// The fixed underlying type keeps this argument at 4 bytes on both sides of the library boundary,
// and any int32_t value can be cast to it even without enumerators.
enum TndAEVolumeCtrlType : int32_t {};
// Not filled on this platform.
struct TndAEOSCapability;
struct TndAEMixerInfo;
class ITNDDeviceEnumeratorSink;

class ITNDVolumeControlSink {
 public:
  virtual ~ITNDVolumeControlSink() = default;
  virtual void OnDeviceVolumeChanged(const TndAEdeviceID& device, int volume, int reserved) = 0;
  virtual void OnDeviceMuteChanged(const TndAEdeviceID& device, bool muted, int reserved) = 0;
};

class ITNDVolumeControl {
 public:
  virtual ~ITNDVolumeControl() = default;
  virtual int SetVolume(unsigned int volume, TndAEVolumeCtrlType type) = 0;
  // With no out parameter, a level from 0 to 65535 and any failure code have to share the one
  // return value.
  virtual int GetVolume(TndAEVolumeCtrlType type) = 0;
  virtual int Destroy() = 0;
  virtual int Mute(TndAEVolumeCtrlType type) = 0;
  virtual int UnMute(TndAEVolumeCtrlType type) = 0;
  virtual bool IsMute(TndAEVolumeCtrlType type) = 0;
  // TndAEMixerInfo is only declared here, so code with just this header can pass a reference on
  // but cannot create or read one.
  virtual int GetLineInfo(TndAEMixerInfo& info) = 0;
  virtual int GetDeviceID(TndAEdeviceID& id) = 0;
  virtual int RegisterNotification(ITNDVolumeControlSink* sink) = 0;
  virtual int UnregisterNotification(ITNDVolumeControlSink* sink) = 0;
};

// The engine hands this interface out through GetDeviceEnumeratorInst to callers built separately,
// so the order of its functions is as binding as the engine's own.
class ITNDDeviceEnumerator {
 public:
  virtual ~ITNDDeviceEnumerator() = default;
  virtual int GetNumOfSpeakers() = 0;
  virtual int GetNumOfMicrophones() = 0;
  virtual int GetSpeakerByIndex(int index, TndAEdeviceID& id) = 0;
  virtual int GetMicrophoneByIndex(int index, TndAEdeviceID& id) = 0;
  // wave comes without a size, so its length has to be agreed between caller and implementation.
  virtual int GetWaveIDByDeviceID(const TndAEdeviceID& id, signed char* wave, TndAEdeviceID* out) = 0;
  virtual int GetSysDefaultSpeaker(TndAEdeviceID& id, int reserved) = 0;
  virtual int GetSysDefaultMicrophone(TndAEdeviceID& id, int reserved) = 0;
  virtual int RegisterNotification(ITNDDeviceEnumeratorSink* sink) = 0;
  virtual int UnregisterNotification(ITNDDeviceEnumeratorSink* sink) = 0;
  virtual int CreateVolumeControl(const TndAEdeviceID& id, ITNDVolumeControl*& out, signed char reserved) = 0;
  virtual int GetOSCapability(TndAEOSCapability* capability) = 0;
  virtual int GetFirstUSBPair(TndAEdeviceID& speaker, TndAEdeviceID& microphone) = 0;
};
