/*
 * Answers the engine's device questions from the shared backend and turns its UID strings into
 * fixed-size descriptors. Lookups empty the UID first and fill it only when they find something.
 * The default-device calls return 0 either way, so a caller learns from the UID, not from the
 * result, whether there is a device.
 */
#include "audio/AudioEngine/device/tnd_device_enumerator_mac.h"

#include <cstring>
#include <string>

#include "audio/AudioEngine/device/tnd_ae_audio_backend.h"
#include "audio/AudioEngine/device/tnd_volume_control_mac.h"

void TndAeCopyDeviceUid(TndAEdeviceID& id, const char* uid, size_t length) {
  const size_t n = std::min(length, sizeof(id.szDeviceUID) - 1);
  std::memcpy(id.szDeviceUID, uid, n);
  id.szDeviceUID[n] = '\0';
}

std::string TndAeDeviceUid(const TndAEdeviceID& id) {
  // strnlen keeps the read inside the field even if a descriptor arrives without a terminator.
  return std::string(id.szDeviceUID, strnlen(id.szDeviceUID, sizeof(id.szDeviceUID)));
}

namespace {

int DefaultDevice(TndAEdeviceID& id, const std::string& uid, char kind) {
  id.szDeviceUID[0] = '\0';
  // Having no default is not an error: the UID stays empty and the kind keeps its old value.
  if (uid.empty()) return 0;
  TndAeCopyDeviceUid(id, uid.data(), uid.size());
  id.cDeviceKind = kind;
  return 0;
}

}  // namespace

bool TNDDeviceEnumeratorMac::GetTNDAEDeviceIDByDeviceID(TndAEdeviceID& id, unsigned long device) {
  id.szDeviceUID[0] = '\0';
  for (const platform::audio::DeviceInfo& info : TndAeAudioBackend().Devices()) {
    // Input-only devices are passed over even when their index matches.
    if (!info.has_output || info.index != device) continue;
    if (info.uid.empty()) return false;
    TndAeCopyDeviceUid(id, info.uid.data(), info.uid.size());
    return true;
  }
  return false;
}

int TNDDeviceEnumeratorMac::GetSpeakerByIndex(int, TndAEdeviceID& id) {
  id.szDeviceUID[0] = '\0';
  return 0;
}

int TNDDeviceEnumeratorMac::GetMicrophoneByIndex(int, TndAEdeviceID& id) {
  id.szDeviceUID[0] = '\0';
  return 0;
}

int TNDDeviceEnumeratorMac::GetSysDefaultSpeaker(TndAEdeviceID& id, int) {
  return DefaultDevice(id, TndAeAudioBackend().DefaultOutputUid(), 's');
}

int TNDDeviceEnumeratorMac::GetSysDefaultMicrophone(TndAEdeviceID& id, int) {
  return DefaultDevice(id, TndAeAudioBackend().DefaultInputUid(), 'm');
}

int TNDDeviceEnumeratorMac::CreateVolumeControl(const TndAEdeviceID& id, ITNDVolumeControl*& out, signed char) {
  // The caller owns the control and deletes it.
  out = new TNDVolumeControlMac(id);
  return 0;
}

int CreateDeviceEnumerator(ITNDDeviceEnumerator** out) {
  if (!out) return -1;
  *out = new TNDDeviceEnumeratorMac;
  return 0;
}

int DestroyDeviceEnumerator(ITNDDeviceEnumerator* enumerator) {
  delete enumerator;
  return 0;
}
