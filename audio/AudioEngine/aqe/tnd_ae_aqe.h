// The audio quality enhancement pipeline: owns the twelve processing
// modules, links them into the capture chain (microphone to record
// channel) and the playback chain (voice mixer to speaker), routes
// parameters and measurements to them, registers the objects at both ends
// and lets blocks into the chains. It transforms no samples itself.
//
// Threads: configuration, sinks, start and stop come from the engine's API
// thread; OnCaptureData from the capture thread; OnPlaybackData and
// RequestData from whichever thread ticks the voice mixer. Lock order:
// m_sinkMutex, then m_moduleMutex; m_statusMutex, then m_moduleMutex. The
// started, linked and mute flags, the interval, the counters and the timer
// slots are atomic; a start or stop takes effect with the next block.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>

#include "audio/AudioEngine/aqe/tnd_ae_aqe_types.h"
#include "audio/AudioEngine/aqe/tnd_ae_base_module.h"
#include "audio/AudioEngine/common/i_capture_receiver.h"
#include "audio/AudioEngine/common/i_playback_receiver.h"
#include "audio/AudioEngine/common/i_tnd_ae_aqe_base.h"
#include "outside/util/cm_mutex_thread_recursive.h"

class CTndAeMediaBlock;
class IInfoCollector;
class ITndAeAudioCaptureStatus;
class ITndAeAudioPlayStatus;
class ITndMediaProcess;
class IUnifiedTimer;
struct TNDAEAudioProperty;

// Results of the pipeline object.
constexpr int TNDAE_AQE_ERR_DUPLICATE_SINK = 20005;
constexpr int TNDAE_AQE_ERR_UNKNOWN_MODULE = 20006;
constexpr int TNDAE_AQE_ERR_LOAD = 20008;
constexpr int TNDAE_AQE_ERR_NO_MODULE = 20009;
constexpr int TNDAE_AQE_ERR_DEFAULTS = 20011;
constexpr int TNDAE_AQE_ERR_UNKNOWN_PARA = 20013;
constexpr int TNDAE_AQE_ERR_LINK = 20015;
constexpr int TNDAE_AQE_ERR_UNLINK = 20016;
constexpr int TNDAE_AQE_ERR_SET_COLLECTOR = 20017;
constexpr int TNDAE_AQE_ERR_SET_PROCESS = 20018;
constexpr int TNDAE_AQE_ERR_NOT_LINKED = 20022;
constexpr int TNDAE_AQE_ERR_STARTED = 20023;
constexpr int TNDAE_AQE_ERR_SA_RECEIVER = 20024;
constexpr int TNDAE_AQE_ERR_START_MODULES = 20025;
constexpr int TNDAE_AQE_ERR_PLAYBACK_REFUSED = 20031;
constexpr int TNDAE_AQE_ERR_CAPTURE_REFUSED = 20032;
constexpr int TNDAE_AQE_ERR_GET_PARA = 20033;
constexpr int TNDAE_AQE_ERR_GET_INFO = 20034;
constexpr int TNDAE_AQE_ERR_NOT_STARTED = 20036;
constexpr int TNDAE_AQE_ERR_STOP_MODULES = 20038;
constexpr int TNDAE_AQE_ERR_CLEAR_BUFFERS = 20039;
constexpr int TNDAE_AQE_ERR_RMV_COLLECTOR = 20043;
constexpr int TNDAE_AQE_ERR_RMV_PROCESS_ALL = 20047;
constexpr int TNDAE_AQE_ERR_RMV_PROCESS = 20048;
constexpr int TNDAE_AQE_ERR_OTHER_SINK = 20049;
constexpr int TNDAE_AQE_ERR_UNLOAD = 20051;
constexpr int TNDAE_AQE_ERR_UNLOAD_STARTED = 20052;

// One entry of the module table; deleting it drops its reference.
struct Module_struct {
  Module_struct() = default;
  ~Module_struct();
  Module_struct(const Module_struct&) = delete;
  Module_struct& operator=(const Module_struct&) = delete;

  CBaseModulePtr pModule;
  int32_t moduleType = -1;
  int32_t placeType = -1;
};

class CTNDAE_AQE : public ICaptureReceiver, public IPlaybackReceiver, public ITndAeAQEBase {
 public:
  CTNDAE_AQE();
  ~CTNDAE_AQE() override;

  // Entry points.
  int OnCaptureData(int device, CTndAeMediaBlock* pDataBlock) override;
  int OnPlaybackData(CTndAeMediaBlock* pDataBlock) override;
  // One mixer tick per 10 ms of len_ms (at most 100).
  int RequestData(long len_ms) override;

  // Module graph.
  int Initial();
  int Unload();
  int LoadAllBasicModules();
  int LoadOneModule(ModuleType type, PlaceType place);
  int InitialBasicModulesDefault();
  int InitialOneModule(ModuleType type, PlaceType place);
  int LinkModulesInAQE();
  int UnlinkModulesInAQE();
  int UnloadAllBasicModules();
  int UnloadOneModule(ModuleType type, PlaceType place);
  void OutputModuleStatus();
  static int GetLocTime();

  // The module of the last matching entry, or null; a caller that keeps it
  // takes its own reference.
  CBaseModule* Get_Module(ModuleType type, PlaceType place);
  Module_struct* Get_Module_s(ModuleType type, PlaceType place);

  // Parameters and measurements.
  int SetModulePara(ModuleType type, ParaType para, PlaceType place, void* lpValue);
  int GetModulePara(ModuleType type, ParaType para, PlaceType place, void*& out);
  int SetAQEPara(ParaType para, void* lpValue);
  int GetAQEPara(ParaType para, void*& out);
  int SetAQEIntervalTime(void* lpValue);
  int GetAQEIntervalTime(void*& out);
  int SetModuleInfo(ModuleType type, InfoType info, PlaceType place, void* lpValue);
  int GetModuleInfo(ModuleType type, InfoType info, PlaceType place, void*& out);

  // Sinks and hooks.
  int SetSinkCaptureData(ICaptureReceiver* pReceiver);
  int RemoveSinkCaptureData(ICaptureReceiver* pReceiver);
  int SetSinkPlaybackData(IPlaybackReceiver* pReceiver);
  int RemoveSinkPlaybackData(IPlaybackReceiver* pReceiver);
  int SetSinkCaptureStatus(ITndAeAudioCaptureStatus* pCaptureStatus);
  int RemoveSinkCaptureStatus(ITndAeAudioCaptureStatus* pCaptureStatus);
  int SetSinkPlaybackStatus(ITndAeAudioPlayStatus* pPlaybackStatus);
  int RemoveSinkPlaybackStatus(ITndAeAudioPlayStatus* pPlaybackStatus);
  int SetSinkInfoCollector(IInfoCollector* pCollector);
  int RemoveSinkInfoCollector(IInfoCollector* pCollector);
  int SetSinkMediaProcess(int channelID, ITndMediaProcess* pProcess, ModuleType type, PlaceType place,
                          signed char bIsInput);
  int RemoveMediaProcess(ITndMediaProcess* pProcess, ModuleType type, PlaceType place, signed char bIsInput);
  int RemoveMediaProcessAll();
  void AddCaptureTimer(IUnifiedTimer* pTimer);
  void AddPlaybackTimer(IUnifiedTimer* pTimer);
  void RmvCaptureTimer(IUnifiedTimer* pTimer);
  void RmvPlaybackTimer(IUnifiedTimer* pTimer);
  int SetReceiverForSA(signed char bCapture);
  int RmvReceiverForSA(signed char bCapture);
  int SetCapturePlayStatus(signed char bCapture);
  int RemoveCapturePlayStatus(signed char bCapture);

  // Running.
  int StartWork();
  int StopWork();
  int StartAllModules();
  int StopAllModules();
  int ClearBuffer(PlaceType place);
  void SetPlaybackMuteStatus(signed char mute);
  void SetCaputreMuteStatus(signed char mute);
  // 0..100; 0 while stopped.
  int GetInputLevel();
  int GetOutputLevel();
  // The 0..100 scale of a level in dB; 20001 above 0 dB or for NaN.
  static int ChangeDbToInt(float db);
  int GetPlaybackDelay();
  int GetCaptureDelay();
  static int InitProperty(TNDAEAudioProperty* pProperty_set);
  bool SetWriteDebugInfo(signed char enabled);

  bool IsStarted() const { return m_IsAQEStarted.load(std::memory_order_acquire); }
  bool IsLinked() const { return m_IsLinked.load(std::memory_order_acquire); }
  bool GetPlaybackMuteStatus() const { return m_PlaybackMuteStatus.load(std::memory_order_acquire); }
  bool GetCaptureMuteStatus() const { return m_CaptureMuteStatus.load(std::memory_order_acquire); }
  bool GetWriteDebugInfo() const { return m_bWriteDebugInfo.load(std::memory_order_acquire); }
  int GetCaptureCount() const { return m_count_capt.load(std::memory_order_relaxed); }
  int GetPlaybackCount() const { return m_count_play.load(std::memory_order_relaxed); }
  size_t GetModuleCount();
  const ModuleInfoShared& GetInfoShared() const { return m_infoShared; }

  // Replaces the construction of modules (null: the built-in classes). A
  // factory answering null for a type leaves that module unloaded.
  using ModuleFactory = CBaseModule* (*)(ModuleType type, PlaceType place);
  void SetModuleFactoryForTesting(ModuleFactory factory) { m_factory = factory; }

 private:
  struct ChainModules;
  bool FetchAllModules(ChainModules& m);
  int WalkLinks(ChainModules& c, bool undo);
  // The module with a reference taken under the table's lock.
  CBaseModulePtr Hold(ModuleType type, PlaceType place);
  // Hold of a chain's first module, whose table entry is looked up again
  // only after the table changed: a walk of the table per block costs the
  // render thread a cache miss per entry.
  CBaseModulePtr HoldChainHead(bool capture);
  CBaseModule* NewModule(ModuleType type, PlaceType place);
  int EnterChain(CTndAeMediaBlock* pDataBlock, bool capture);
  int HandStatus(bool capture, bool remove);
  template <class Status>
  int RegisterStatus(Status*& slot, Status* status, bool capture);
  template <class Status>
  int UnregisterStatus(Status*& slot, Status* status, bool capture);
  int LevelOf(const CBaseModulePtr& cached, PlaceType place);
  int32_t IntervalTime() const;
  template <class Op>
  int ForEachModule(Op op);

  std::list<std::unique_ptr<Module_struct>> m_moduleList;
  // Changes of m_moduleList, and the chain heads' entries as of one of them;
  // all under m_moduleMutex.
  uint64_t m_moduleListChanges = 0;
  struct ChainHead {
    uint64_t asOf = ~uint64_t{0};
    Module_struct* entry = nullptr;
  };
  ChainHead m_chainHeads[2];  // playback, capture
  CCmMutexThreadRecursive m_sinkMutex;
  CCmMutexThreadRecursive m_moduleMutex;
  CCmMutexThreadRecursive m_statusMutex;
  ICaptureReceiver* m_pCaptureReceiver = nullptr;
  IPlaybackReceiver* m_pPlaybackReceiver = nullptr;
  ITndAeAudioPlayStatus* m_pPlaybackStatus = nullptr;
  ITndAeAudioCaptureStatus* m_pCaptureStatus = nullptr;
  CBaseModulePtr m_pNetOutSA;
  CBaseModulePtr m_pSpkOutSA;
  CBaseModulePtr m_pNetBuffer;
  CBaseModulePtr m_pMicBuffer;
  CBaseModulePtr m_pAECModule;
  std::atomic<bool> m_IsAQEStarted{false};
  std::atomic<bool> m_IsLinked{false};
  std::atomic<IUnifiedTimer*> m_pCaptureTimer{nullptr};
  std::atomic<IUnifiedTimer*> m_pPlaybackTimer{nullptr};
  std::atomic<int> m_count_capt{0};
  std::atomic<int> m_count_play{0};
  std::atomic<bool> m_PlaybackMuteStatus{false};
  std::atomic<bool> m_CaptureMuteStatus{false};
  // Read and written through std::atomic_ref; GetAQEPara hands out its address.
  alignas(std::atomic_ref<int32_t>::required_alignment) int32_t m_intervalTime = 10;
  std::atomic<bool> m_bWriteDebugInfo{false};
  ModuleInfoShared m_infoShared{8, 65535};
  bool m_bNeedClearBuffer = true;
  ModuleFactory m_factory = nullptr;
};
