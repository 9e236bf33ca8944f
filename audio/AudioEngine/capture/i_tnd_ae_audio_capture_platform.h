// The input device as the capture front end sees it. 0 means success;
// IsDeviceSet and IsFormatSupport answer true or false.
#pragma once

#include "audio/AudioEngine/common/tnd_ae_device_id.h"
#include "audio/AudioEngine/common/tnd_wave_format.h"

class ITndAeAudioDataSink;

class ITndAeAudioCapturePlatform {
 public:
  virtual ~ITndAeAudioCapturePlatform() = default;
  virtual bool IsFormatSupport(const TNDWAVEFORMAT& format) = 0;
  virtual int GetDefaultFormat(TNDWAVEFORMAT* format) = 0;
  virtual int OpenDevice(const TNDWAVEFORMAT* format) = 0;
  virtual int CloseDevice() = 0;
  virtual int StartCapture() = 0;
  virtual int StopCapture() = 0;
  virtual int SetDevice(const TndAEdeviceID* device) = 0;
  virtual bool IsDeviceSet(const TndAEdeviceID* device) = 0;
  virtual int SetSink(ITndAeAudioDataSink* sink) = 0;
  virtual int OnUnifiedTimer() = 0;
  virtual bool IsSupportCoreAudio() { return false; }
};

int TndAeCreateCapturePlatform(ITndAeAudioCapturePlatform** out);
int TndAeDestroyCapturePlatform(ITndAeAudioCapturePlatform* platform);
