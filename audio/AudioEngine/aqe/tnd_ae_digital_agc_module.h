// Digital gain of float blocks. At the playback-side place 0 it scales by
// the volume percentage the engine sets (LEVEL) and clips to +-32000;
// anywhere else it runs the automatic gain core, which it creates at the
// working rate of its first block. The successor gets the gained block at
// the working rate; a block is forwarded even when a step fails.
#pragma once

#include "audio/AudioEngine/aqe/tnd_ae_para_module.h"
#include "audio/AudioEngine/aqe/tnd_tandor_agc.h"

class CDigitalAGC_Module : public CParaModule<CDigAGC_Para> {
 public:
  explicit CDigitalAGC_Module(PlaceType place);
  ~CDigitalAGC_Module() override;

  int OnInputData(CTndAeMediaBlock* pDataBlock, int len_ms) override;
  using CBaseModule::OnInputData;

  // len_ms of in, gained, appended to out; in is advanced.
  int DoDAGCProcess(CTndAeMediaBlock* pDataBlock_in, CTndAeMediaBlock* pDataBlock_out, int len_ms);
  int GetPlace() const { return m_para.m_place; }
  short GetLevel() const { return static_cast<short>(m_para.m_level); }
  int GetStatus() const { return m_para.m_status; }
  IClientTandorAgc* GetCore() const { return m_pDAGC; }

 private:
  tagAGCParameters m_agcParams{48000, 10, 480};
  IClientTandorAgc* m_pDAGC = nullptr;
};
