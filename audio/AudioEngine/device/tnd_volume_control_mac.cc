/*
 * Controls volume and mute of one device through the sound backend's per-side controls. The
 * constructor looks the UID up once and keeps up to two controls, input and output, which the
 * setters, getters and listeners share. Registering a sink records the present values as a
 * baseline and hooks the controls; a change then goes from the backend's callback through a posted
 * task to OnChanged, which reads the control again and reports what differs from the baseline.
 */
#include "audio/AudioEngine/device/tnd_volume_control_mac.h"

#include <cmath>
#include <cstring>

#include "audio/AudioEngine/device/tnd_ae_audio_backend.h"
#include "audio/AudioEngine/device/tnd_device_enumerator_mac.h"
#include "platform/base/run_loop.h"

namespace {

using platform::audio::VolumeSide;

// Truncates instead of rounding: 0.5 gives 32767.5 and so 32767, while 1.0 gives the full 65535.
int ToInterface(float scalar) { return static_cast<int>(std::trunc(static_cast<double>(scalar) * 65535.0)); }

}  // namespace

TNDVolumeControlMac::TNDVolumeControlMac(const TndAEdeviceID& id) : m_pSelf(std::make_shared<Cell>(Cell{this})) {
  m_Uid = TndAeDeviceUid(id);
  TndAeCopyDeviceUid(m_Device, m_Uid.data(), m_Uid.size());
  // Read back from the field so that the lookup below uses the UID as cut to fit, the same one the
  // sink is shown.
  m_Uid = m_Device.szDeviceUID;
  m_Device.cDeviceKind = id.cDeviceKind;

  platform::audio::Backend& backend = TndAeAudioBackend();
  // When no device matches, both sides stay off: the setters do nothing and GetVolume answers 0.
  for (const platform::audio::DeviceInfo& info : backend.Devices()) {
    if (info.uid != m_Uid) continue;
    if (id.cDeviceKind == 's') {
      m_bHasOutput = info.has_output;
    } else if (id.cDeviceKind == 'm') {
      m_bHasInput = info.has_input;
    } else {
      m_bHasInput = info.has_input;
      // An input-only device gets no output side; one that reports neither direction still gets an
      // output.
      m_bHasOutput = !(info.has_input && !info.has_output);
    }
    break;
  }
  if (m_bHasInput) m_pInput = backend.Volume(m_Uid, true);
  if (m_bHasOutput) m_pOutput = backend.Volume(m_Uid, false);
}

TNDVolumeControlMac::~TNDVolumeControlMac() {
  m_pSelf->control = nullptr;
  m_pSink = nullptr;
  if (m_bListening) RemoveDeviceListeners();
}

int TNDVolumeControlMac::SetVolume(unsigned int volume, TndAEVolumeCtrlType) {
  // 32768 becomes a float a little under 32768 / 65535, which ToInterface would turn back into
  // 32767.
  const float scalar = static_cast<float>(volume / 65535.0);
  for (platform::audio::VolumeControl* side : {m_pInput, m_pOutput}) {
    if (!side) continue;
    side->SetVolume(VolumeSide::kLeft, scalar);
    side->SetVolume(VolumeSide::kRight, scalar);
  }
  return 0;
}

int TNDVolumeControlMac::GetVolume(TndAEVolumeCtrlType) {
  // No side at all reads as 0; a side for which the backend gave no control reads as -2.
  if (!m_bHasInput && !m_bHasOutput) return 0;
  // The input side, when there is one, has the last word.
  if (m_bHasInput) return m_pInput ? ToInterface(m_pInput->Volume(VolumeSide::kLeft)) : -2;
  return m_pOutput ? ToInterface(m_pOutput->Volume(VolumeSide::kLeft)) : -2;
}

int TNDVolumeControlMac::Destroy() { return UnregisterNotification(m_pSink); }

int TNDVolumeControlMac::Mute(TndAEVolumeCtrlType) {
  if (m_pOutput) m_pOutput->SetMuted(true);
  return 0;
}

int TNDVolumeControlMac::UnMute(TndAEVolumeCtrlType) {
  if (m_pOutput) m_pOutput->SetMuted(false);
  return 0;
}

bool TNDVolumeControlMac::IsMute(TndAEVolumeCtrlType) { return m_pOutput ? m_pOutput->Muted() : false; }

int TNDVolumeControlMac::GetDeviceID(TndAEdeviceID& id) {
  std::memcpy(id.szDeviceUID, m_Device.szDeviceUID, sizeof(id.szDeviceUID) - 1);
  id.szDeviceUID[sizeof(id.szDeviceUID) - 1] = '\0';
  return 0;
}

int TNDVolumeControlMac::RegisterNotification(ITNDVolumeControlSink* sink) {
  // A different sink first unhooks the old one; the same sink again just takes a new baseline and
  // replaces the callbacks.
  if (m_pSink != sink && m_bListening) UnregisterNotification(m_pSink);
  m_pSink = sink;
  AddDeviceListeners();
  return 0;
}

// The argument is ignored: whichever sink is registered is dropped.
int TNDVolumeControlMac::UnregisterNotification(ITNDVolumeControlSink*) {
  m_pSink = nullptr;
  if (m_bListening) RemoveDeviceListeners();
  return 0;
}

void TNDVolumeControlMac::AddDeviceListeners() {
  m_pLoop = &platform::RunLoop::Current();
  if (m_pInput) m_nLastInputVolume = ToInterface(m_pInput->Volume(VolumeSide::kLeft));
  if (m_pOutput) {
    m_nLastOutputVolume = ToInterface(m_pOutput->Volume(VolumeSide::kLeft));
    m_nLastMute = m_pOutput->Muted() ? 1 : 0;
  }
  for (bool input : {true, false}) {
    platform::audio::VolumeControl* side = input ? m_pInput : m_pOutput;
    if (!side) continue;
    // Weak, so that a callback still held by the backend does not keep the cell alive.
    std::weak_ptr<Cell> cell = m_pSelf;
    platform::RunLoop* loop = m_pLoop;
    side->SetChangeCallback([cell, loop, input] {
      loop->PostTask([cell, input] {
        if (std::shared_ptr<Cell> self = cell.lock(); self && self->control) self->control->OnChanged(input);
      });
    });
  }
  m_bListening = true;
}

void TNDVolumeControlMac::RemoveDeviceListeners() {
  if (m_pInput) m_pInput->SetChangeCallback(nullptr);
  if (m_pOutput) m_pOutput->SetChangeCallback(nullptr);
  m_bListening = false;
}

void TNDVolumeControlMac::OnChanged(bool input) {
  if (!m_pSink) return;
  platform::audio::VolumeControl* side = input ? m_pInput : m_pOutput;
  if (!side) return;
  int& last = input ? m_nLastInputVolume : m_nLastOutputVolume;
  const int volume = ToInterface(side->Volume(VolumeSide::kLeft));
  if (volume != last) {
    last = volume;
    m_pSink->OnDeviceVolumeChanged(m_Device, volume, 1);
  }
  // The sink may have unregistered itself inside OnDeviceVolumeChanged, so it is checked again
  // before the mute report.
  if (input || !m_pSink) return;
  const int muted = side->Muted() ? 1 : 0;
  if (muted != m_nLastMute) {
    m_nLastMute = muted;
    m_pSink->OnDeviceMuteChanged(m_Device, muted != 0, 1);
  }
}
