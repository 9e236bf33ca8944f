// The volume of one device: 0..65535 on the interface, the backend's
// scalar 0..1 underneath (value / 65535 in, trunc(scalar x 65535) out),
// both sides of a channel pair set together. A speaker ('s') has only an
// output side, a microphone ('m') only an input side; mute works on the
// output side only.
//
// Change reports: the backend's change callback runs on its own thread,
// where the backend must not be called, so it posts to the run loop of the
// thread that registered the sink; there the new value is read and handed
// to the sink. A report that arrives after the control is gone finds an
// empty cell and does nothing.
#pragma once

#include <memory>
#include <string>

#include "audio/AudioEngine/common/i_tnd_device_enumerator.h"

namespace platform {
class RunLoop;
}
namespace platform::audio {
class VolumeControl;
}

class TNDVolumeControlMac : public ITNDVolumeControl {
 public:
  explicit TNDVolumeControlMac(const TndAEdeviceID& id);
  ~TNDVolumeControlMac() override;

  int SetVolume(unsigned int volume, TndAEVolumeCtrlType type) override;
  int GetVolume(TndAEVolumeCtrlType type) override;
  int Destroy() override;
  int Mute(TndAEVolumeCtrlType type) override;
  int UnMute(TndAEVolumeCtrlType type) override;
  bool IsMute(TndAEVolumeCtrlType type) override;
  int GetLineInfo(TndAEMixerInfo&) override { return 0; }
  int GetDeviceID(TndAEdeviceID& id) override;
  int RegisterNotification(ITNDVolumeControlSink* sink) override;
  int UnregisterNotification(ITNDVolumeControlSink* sink) override;

  bool HasInput() const { return m_bHasInput; }
  bool HasOutput() const { return m_bHasOutput; }

 private:
  struct Cell {
    TNDVolumeControlMac* control;
  };

  void AddDeviceListeners();
  void RemoveDeviceListeners();
  // On the registering thread's loop after a change of one side.
  void OnChanged(bool input);

  std::shared_ptr<Cell> m_pSelf;
  ITNDVolumeControlSink* m_pSink = nullptr;
  TndAEdeviceID m_Device{};
  std::string m_Uid;
  bool m_bHasInput = false;
  bool m_bHasOutput = false;
  platform::audio::VolumeControl* m_pInput = nullptr;
  platform::audio::VolumeControl* m_pOutput = nullptr;
  bool m_bListening = false;
  platform::RunLoop* m_pLoop = nullptr;
  int m_nLastInputVolume = -1;
  int m_nLastOutputVolume = -1;
  int m_nLastMute = -1;
};
