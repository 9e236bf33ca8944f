// The output device as the playback front end sees it. 0 means success;
// IsDeviceSet and IsFormatSupport answer true or false.
#pragma once

#include "audio/AudioEngine/common/tnd_ae_device_id.h"
#include "audio/AudioEngine/common/tnd_wave_format.h"

class ITndAeAudioPlaybackDataSink;
class IUnifiedTimer;

// An implementation must supply each method here except IsSupportCoreAudio, the two capture timer
// calls included, since they are pure virtual.
class ITndAeAudioPlayPlatform {
 public:
  virtual ~ITndAeAudioPlayPlatform() = default;
  virtual bool IsFormatSupport(const TNDWAVEFORMAT& format) = 0;
  virtual int GetDefaultFormat(TNDWAVEFORMAT* format) = 0;
  virtual int OpenDevice(const TNDWAVEFORMAT* format) = 0;
  virtual int CloseDevice() = 0;
  virtual int StartPlayback() = 0;
  virtual int StopPlayback() = 0;
  virtual int SetDevice(const TndAEdeviceID* device) = 0;
  virtual bool IsDeviceSet(const TndAEdeviceID* device) = 0;
  virtual int SetSink(ITndAeAudioPlaybackDataSink* sink) = 0;
  // Has a body, so a platform that doesn't override it reports no Core Audio support.
  virtual bool IsSupportCoreAudio() { return false; }
  virtual int AddCaptureTimer(IUnifiedTimer* timer) = 0;
  virtual int RmvCaptureTimer(IUnifiedTimer* timer) = 0;
};

// Hands the new platform back through out; the int result carries only the status. Pair it with
// TndAeDestroyPlaybackPlatform.
int TndAeCreatePlaybackPlatform(ITndAeAudioPlayPlatform** out);
int TndAeDestroyPlaybackPlatform(ITndAeAudioPlayPlatform* platform);
