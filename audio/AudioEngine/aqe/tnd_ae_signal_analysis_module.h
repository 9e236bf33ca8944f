// The signal analysis module opens and closes both chains: it converts each
// block to float samples at its working rate, measures it (a full analysis
// with DC removal and high-pass at the microphone input, a quick smoothed
// level elsewhere), stamps the figures into the block's property record and
// keeps the latest in its CSA_Info. At places 0, 2 and 4 it forwards the
// block; at 1 and 3 it converts it back to 16-bit samples, trims it to the
// duration and hands it to the playback or capture receiver.
//
// The receivers are set, removed and called under the module's lock, so a
// receiver is never removed while a block is handed to it. The core and its
// record are used by the chain's thread only. The measured values are
// written and copied out (ReadInfo) under a lock of their own: the level
// is read by threads that are not the chain's.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "audio/AudioEngine/aqe/tnd_ae_base_module.h"
#include "audio/AudioEngine/aqe/tnd_signal_analysis.h"

class CTndAeMediaBlock;
class ICaptureReceiver;
class IPlaybackReceiver;

class CSignalAnalysis_Module : public CBaseModule {
 public:
  explicit CSignalAnalysis_Module(PlaceType place);
  ~CSignalAnalysis_Module() override;

  int OnInputData(CTndAeMediaBlock* pDataBlock, int len_ms) override;
  using CBaseModule::OnInputData;
  int InitPara() override;
  int SetPara(ParaType type, void* lpValue) override;
  int SetPara(InfoType type, void* lpValue) override;
  int GetPara(ParaType type, void*& out) override;
  int GetPara(InfoType type, void*& out) override;
  void ParaTrace() override;
  int GetSupportSampRate() override;
  int ReadInfo(InfoType type, void* out, size_t width) override;

  // Measures len_ms of the float input and writes them to the output.
  int DoSignalAnalysis(CTndAeMediaBlock* pDataBlock_in, CTndAeMediaBlock* pDataBlock_out, int len_ms);
  int GetStatus() const { return m_saInfo.m_status; }
  int GetPlace() const { return m_saInfo.m_place; }
  int SetCaptReceiver(ICaptureReceiver* pCaptureReceiver);
  int SetPlayReceiver(IPlaybackReceiver* pPlaybackReceiver);
  int RmvCaptReceiver(ICaptureReceiver* pCaptureReceiver);
  int RmvPlayReceiver(IPlaybackReceiver* pPlaybackReceiver);

  const CTNDSignalAnalysisstruct& GetAnalysisRecord() const { return m_saStruct; }

 private:
  // Capacity of a block made for one of rate Hz.
  static unsigned BlockCapacity(int rate);
  int HandOut(CTndAeMediaBlock* output, int len_ms, unsigned capacity);
  template <class Receiver>
  int SetReceiver(Receiver*& held, Receiver* receiver, const char* prefixBefore, const char* prefixAfter,
                  const char* argName);
  template <class Receiver>
  int RemoveReceiver(Receiver*& held, Receiver* receiver);

  CSA_Info m_saInfo;
  std::mutex m_infoLock;  // its measured values
  CTNDSignalAnalysisstruct m_saStruct;
  CCmMutexThreadRecursive m_lock;
  ICaptureReceiver* m_pCaptureReceiver = nullptr;
  IPlaybackReceiver* m_pPlaybackReceiver = nullptr;
  std::unique_ptr<CTNDSignalAnalysis> m_pSA;
  PlaceType m_constructPlace;
  CTndAeMediaBlock* m_pKept[2] = {};  // the resampled and the analysed block, for Reuse
  uint32_t m_playCount_out = 0;
  uint32_t m_captCoun_out = 0;
};
