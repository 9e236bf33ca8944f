// The base of every processing module of the quality pipeline: counted
// lifetime, the links of the module graph and the forwarding of blocks
// along them, default parameters over a plain CComPara, block-duration
// arithmetic, sample-rate conversion to the module's working rate and
// conversion between 16-bit and float samples.
//
// Blocks are mono: nBlockAlign is the sample width (2 or 4 bytes). Every
// duration is 10, 20 or 30 ms; anything else is an assertion and 20003.
// Links and parameters are changed by the pipeline's control calls, blocks
// arrive on the chain's thread; the pipeline orders the two. The started
// and mute flags and the attachment pointers are atomic, so a chain thread
// may read them while the control thread writes. SendToNext holds a count
// on each successor for the length of its call, so a successor unlinked
// meanwhile is not destroyed under it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/AudioEngine/aqe/tnd_ae_aqe_types.h"
#include "audio/AudioEngine/aqe/tnd_ae_parameter_class.h"
#include "audio/AudioEngine/common/tnd_ae_audio_property.h"
#include "audio/AudioEngine/common/tnd_wave_format.h"
#include "outside/util/cm_com_auto_ptr.h"
#include "outside/util/cm_mutex_thread.h"
#include "outside/util/cm_mutex_thread_recursive.h"
#include "outside/util/cm_reference_control_t.h"

class CTndAeMediaBlock;
class CtndResample;
class IInfoCollector;
class ITndMediaProcess;

class CBaseModule : public CCmReferenceControlT<CCmMutexThread> {
 public:
  CBaseModule();
  ~CBaseModule() override;

  // Virtual operations, in slot order after OnReferenceDestory.
  virtual int OnInputData(CTndAeMediaBlock* pDataBlock, int intervalTime);
  // The far-end (net) block and the near-end (microphone) block.
  virtual int OnInputData(CTndAeMediaBlock* pPostDataBlock, int netLen_ms, CTndAeMediaBlock* pPreDataBlock,
                          int micLen_ms);
  virtual int InitPara();
  virtual int SetPara(ParaType type, void* lpValue);
  virtual int SetPara(InfoType type, void* lpValue);
  virtual int GetPara(ParaType type, void*& out);
  virtual int GetPara(InfoType type, void*& out);
  virtual void ParaTrace();
  virtual int GetSupportSampRate();
  virtual int SetWriteDebugInfo(signed char enabled);
  // Copies width bytes of a measured value into out. The address GetPara
  // hands out is only for the chain's own thread; another thread reads a
  // value through this, which a module measuring on the chain's thread
  // orders against its writes.
  virtual int ReadInfo(InfoType type, void* out, size_t width);

  // Links. Successor links and the buffer pair are removed only while
  // stopped; the single buffer at any time, and removing it when none is
  // held succeeds.
  int Connect(CBaseModule* pNextModule);
  int Connect(CBaseModule* pExtraNextModule, CBaseModule* pNextModule);
  int UnConnect(CBaseModule* pNextModule);
  int UnConnect(CBaseModule* pExtraNextModule, CBaseModule* pNextModule);
  int ConnectBuffer(CBaseModule* pNetBuffer, CBaseModule* pMicBuffer);
  int UnConnectBuffer(CBaseModule* pNetBuffer, CBaseModule* pMicBuffer);
  int ConnectSingleBuffer(CBaseModule* pBuffer);
  int UnConnectSingleBuffer(CBaseModule* pBuffer);
  signed char IsConnected() const { return m_bConnected; }
  CBaseModule* GetNextModule() const { return m_pNextModule.Get(); }
  CBaseModule* GetExtraNextModule() const { return m_pExtraNextModule.Get(); }
  CBaseModule* GetSingleBuffer() const { return m_pSingleBuffer.Get(); }

  void Start();
  void Stop();
  bool IsStarted() const { return m_bStarted.load(std::memory_order_acquire) != 0; }
  void SetChannelID(int nChannelID);
  int GetChannelID() const { return m_nChannelID; }

  // Data path. The main successor gets the block itself, the extra one a
  // copy; the extra branch's result wins. 20001 when no successor ran.
  int SendToNext(CTndAeMediaBlock* pDataBlock, int len_ms);
  // Appends the source's unread bytes (the source is not consumed) and
  // copies its format and property; 20001 and nothing copied when the
  // destination lacks the room.
  int CopyMediaBlock(CTndAeMediaBlock* pDstDataBlock, CTndAeMediaBlock* pSrcDataBlock);
  int CopyMediaBlockInfo(CTndAeMediaBlock* pDstBlock, CTndAeMediaBlock* pSrcBlock);
  // Shows exactly len_ms of unread samples to the hook; positions unchanged.
  int OutputProcessData(ITndMediaProcess* pProcess, CTndAeMediaBlock* pDataBlock, int len_ms);

  // Units, in integer arithmetic on the block's format. They answer the
  // error number in place of the count; callers check first.
  int GetSampRate(CTndAeMediaBlock* pBlock);
  int GetBytesPerSamp(CTndAeMediaBlock* pBlock);
  unsigned ChangeMsLenToSamples(CTndAeMediaBlock* pBlock, int len_ms);
  unsigned ChangeMsLenToBytes(CTndAeMediaBlock* pBlock, int len_ms);
  int GetMeidiaBlockTime(CTndAeMediaBlock* pBlock);

  // Conversions.
  signed char DecideResample(CTndAeMediaBlock* pSrcBlock);
  // len_ms of the source, from its read position, to the module's rate,
  // appended to the destination; the converter is kept while the pair of
  // rates stays.
  int ResampleEx(CTndAeMediaBlock* pSrcBlock, CTndAeMediaBlock* pDstBlock, int len_ms);
  // Moves no position when it refuses (20045): too little input or room,
  // a rate of 0, a sample width other than 2 or 4 bytes.
  int Resample(CTndAeMediaBlock* pSrcBlock, TNDAE_SAMPLE_RATE inRate, CTndAeMediaBlock* pDstBlock,
               TNDAE_SAMPLE_RATE outRate, int len_ms);
  // In place between 16-bit and float samples, the whole written part with
  // the part already read; exact both ways (s becomes the float s, floats
  // truncate toward zero and clip).
  int ChangeDataType(CTndAeMediaBlock* block, TNDAE_DATA_TYPE type);

  int SetWaveFormat(TNDWAVEFORMAT* pWaveFormat_set, uint32_t dwSize, uint16_t wFormatTag, uint16_t nChannels,
                    uint32_t nSamplesPerSec, uint32_t nAvgBytesPerSec, uint16_t nBlockAlign,
                    uint16_t wBitsPerSample);
  int SetProperty(TNDAEAudioProperty* pProperty_set, uint32_t dwSize, float dwEnerge, signed char bZero, float fSnr,
                  signed char bAnalysisFlag, float fNoiseLevel, float fAnalysisLevel, signed char bVAD,
                  signed char bCapture, TNDAE_DATA_TYPE dataType, int32_t nEchoPresent, int32_t nEchoIndicator,
                  float fSpeechLevel, float fGainFloorDb);

  // Attachments, set by the pipeline and used by the modules.
  int SetInfoCollect(IInfoCollector* pCollector);
  int RmvInfoCollect(IInfoCollector* pCollector);
  // bIsInput 1: the input hook, 0: the output hook.
  int SetTndMediaProc(ITndMediaProcess* pProcess, signed char bIsInput);
  // bIsInput 1 addresses the input hook, any other value the output hook.
  int RmvTndMediaProc(ITndMediaProcess* pProcess, signed char bIsInput);
  void RmvTndMediaProcAll();
  void SetPlaybackMuteStatus(signed char mute) { m_bPlaybackMute.store(mute, std::memory_order_release); }
  void SetCaputreMuteStatus(signed char mute) { m_bCaptureMute.store(mute, std::memory_order_release); }
  signed char GetPlaybackMuteStatus() const { return m_bPlaybackMute.load(std::memory_order_acquire); }
  signed char GetCaptureMuteStatus() const { return m_bCaptureMute.load(std::memory_order_acquire); }
  void SetModuleInfoShared(ModuleInfoShared* pShared);
  void RmvModuleInfoShared(ModuleInfoShared* pShared);
  ModuleInfoShared* GetModuleInfoShared() const { return m_pModuleInfoShared.load(std::memory_order_acquire); }
  IInfoCollector* GetInfoCollect() const { return m_pCollector.load(std::memory_order_acquire); }
  ITndMediaProcess* GetProcessIn() const { return m_pProcessIn.load(std::memory_order_acquire); }
  ITndMediaProcess* GetProcessOut() const { return m_pProcessOut.load(std::memory_order_acquire); }

 protected:
  CComPara m_comPara;
  CCmMutexThreadRecursive m_infoCol_mutex;
  CCmMutexThreadRecursive m_process_mutex;
  std::atomic<IInfoCollector*> m_pCollector{nullptr};
  std::atomic<ITndMediaProcess*> m_pProcessIn{nullptr};
  std::atomic<ITndMediaProcess*> m_pProcessOut{nullptr};
  std::unique_ptr<CtndResample> m_resampler;
  std::atomic<signed char> m_bStarted{0};
  CCmComAutoPtr<CBaseModule> m_pNextModule;
  CCmComAutoPtr<CBaseModule> m_pExtraNextModule;
  CCmComAutoPtr<CBaseModule> m_pNetBuffer;
  CCmComAutoPtr<CBaseModule> m_pMicBuffer;
  CCmComAutoPtr<CBaseModule> m_pSingleBuffer;
  std::atomic<signed char> m_bPlaybackMute{0};
  std::atomic<signed char> m_bCaptureMute{0};
  std::atomic<ModuleInfoShared*> m_pModuleInfoShared{nullptr};
  signed char m_bConnected = 0;
  signed char m_bBufferConnected = 0;
  int m_nChannelID = -1;
  std::vector<unsigned char> m_pConvertBuf;
  int m_nConvertBufSize = 0;

 private:
  bool EnsureConvertBuf(size_t bytes);
  // Aligned 16-bit samples for the converter, kept between blocks.
  std::vector<short> m_shortIn;
  std::vector<short> m_shortOut;
};

using CBaseModulePtr = CCmComAutoPtr<CBaseModule>;
