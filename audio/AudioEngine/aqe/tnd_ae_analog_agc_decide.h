// The analog gain decision stage of the capture chain, as a stand-in until
// the decision module itself lands: it holds the stage's parameters
// (CAnaAGC_Para) and the shared record, and passes every block on
// unchanged. It runs no thread of its own and never changes the microphone
// volume.
#pragma once

#include "audio/AudioEngine/aqe/tnd_ae_para_module.h"

class CAnalogAGCDecide : public CParaModule<CAnaAGC_Para> {
 public:
  explicit CAnalogAGCDecide(PlaceType place);
  ~CAnalogAGCDecide() override;

  int OnInputData(CTndAeMediaBlock* pDataBlock, int len_ms) override;
  using CBaseModule::OnInputData;

  // The system microphone volume and the target, on the 0..65535 scale.
  int GetSysMicVolume() const { return m_sysMicVolume; }
  int GetTargetMicVolume() const { return m_targetMicVolume; }

 private:
  int m_sysMicVolume = 65535;
  int m_targetMicVolume = 65535;
};
