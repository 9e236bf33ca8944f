// The noise reduction stage of the capture chain. Every block goes on to
// the successor as it came; only at a working rate of 8000 Hz is a
// converted copy run through the denoiser and shown to the output hook.
#pragma once

#include "audio/AudioEngine/aqe/tnd_ae_base_module.h"
#include "audio/AudioEngine/aqe/tnd_denoise.h"

class CNR_Module : public CBaseModule {
 public:
  explicit CNR_Module(PlaceType place);
  ~CNR_Module() override;

  int OnInputData(CTndAeMediaBlock* pDataBlock, int len_ms) override;
  using CBaseModule::OnInputData;
  int InitPara() override;
  int SetPara(ParaType type, void* lpValue) override;
  int SetPara(InfoType type, void* lpValue) override;
  int GetPara(ParaType type, void*& out) override;
  int GetPara(InfoType type, void*& out) override;
  void ParaTrace() override;
  int GetSupportSampRate() override;

  // len_ms of in, denoised, appended to out; in is advanced.
  int DoNRProcess(CTndAeMediaBlock* pDataBlock_in, CTndAeMediaBlock* pDataBlock_out, int len_ms);
  int GetLevel() const { return m_nrPara.m_level; }
  int GetStatus() const { return m_nrPara.m_status; }
  ITandorSSAmask* GetDenoiser() const { return m_pNR; }

 private:
  CNR_Para m_nrPara;
  ITandorSSAmask* m_pNR = nullptr;
};
