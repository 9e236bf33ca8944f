// Devices named by the sound backend's UIDs (a sound server's sink and
// source names); a device id is the backend's index of an output device.
// The enumerator has no state.
#pragma once

#include <cstddef>
#include <string>

#include "audio/AudioEngine/common/i_tnd_device_enumerator.h"
#include "platform/base/export.h"

class TNDDeviceEnumeratorMac : public ITNDDeviceEnumerator {
 public:
  // Empties the UID, then fills it with the UID of the output device whose
  // index is device; false when there is none or its UID is empty. The
  // kind is not touched.
  QVX_EXPORT static bool GetTNDAEDeviceIDByDeviceID(TndAEdeviceID& id, unsigned long device);

  int GetNumOfSpeakers() override { return 1; }
  int GetNumOfMicrophones() override { return 1; }
  int GetSpeakerByIndex(int index, TndAEdeviceID& id) override;
  int GetMicrophoneByIndex(int index, TndAEdeviceID& id) override;
  int GetWaveIDByDeviceID(const TndAEdeviceID&, signed char*, TndAEdeviceID*) override { return 0; }
  int GetSysDefaultSpeaker(TndAEdeviceID& id, int reserved) override;
  int GetSysDefaultMicrophone(TndAEdeviceID& id, int reserved) override;
  int RegisterNotification(ITNDDeviceEnumeratorSink*) override { return 0; }
  int UnregisterNotification(ITNDDeviceEnumeratorSink*) override { return 0; }
  int CreateVolumeControl(const TndAEdeviceID& id, ITNDVolumeControl*& out, signed char reserved) override;
  int GetOSCapability(TndAEOSCapability*) override { return 0; }
  int GetFirstUSBPair(TndAEdeviceID&, TndAEdeviceID&) override { return 1; }
};

extern "C" {
QVX_EXPORT int CreateDeviceEnumerator(ITNDDeviceEnumerator** out);
QVX_EXPORT int DestroyDeviceEnumerator(ITNDDeviceEnumerator* enumerator);
}

// Copies a UID into the descriptor's UID field, cut to fit with its
// terminator.
void TndAeCopyDeviceUid(TndAEdeviceID& id, const char* uid, size_t length);
// The descriptor's UID, read no further than its field.
std::string TndAeDeviceUid(const TndAEdeviceID& id);
