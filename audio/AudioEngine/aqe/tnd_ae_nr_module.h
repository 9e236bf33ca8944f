// The noise reduction stage of the capture chain. Every block goes on to
// the successor as it came; only at a working rate of 8000 Hz is a
// converted copy run through the denoiser and shown to the output hook.
#pragma once

#include "audio/AudioEngine/aqe/tnd_ae_para_module.h"
#include "audio/AudioEngine/aqe/tnd_denoise.h"

class CNR_Module : public CParaModule<CNR_Para> {
 public:
  explicit CNR_Module(PlaceType place);
  ~CNR_Module() override;

  int OnInputData(CTndAeMediaBlock* pDataBlock, int len_ms) override;
  using CBaseModule::OnInputData;

  // len_ms of in, denoised, appended to out; in is advanced.
  int DoNRProcess(CTndAeMediaBlock* pDataBlock_in, CTndAeMediaBlock* pDataBlock_out, int len_ms);
  int GetLevel() const { return m_para.m_level; }
  int GetStatus() const { return m_para.m_status; }
  ITandorSSAmask* GetDenoiser() const { return m_pNR; }

 private:
  ITandorSSAmask* m_pNR = nullptr;
};
