// The analog gain decision stage of the capture chain: runs the analog gain
// algorithm on every captured block (at the stage's working rate) with the
// signal analysis results the block carries, keeps the microphone volume the
// algorithm asks for, and passes the block on. The capture thread never sets
// the volume: a changed decision posts an event to the stage's own thread
// "quellin_agcdecide", which sets it through the engine's information
// collector and reads it back. The system volume is also read every 30th
// block, so a volume the user changed becomes the algorithm's level.
//
// Volumes are on the 0..65535 scale of the engine's volume control. The
// three volumes are written by both threads, each as one atomic store.
// Destruction sends an end event behind the queued adjustments and waits
// for it before the thread stops, so no adjustment outlives the stage.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "audio/AudioEngine/aqe/tnd_ae_para_module.h"
#include "audio/AudioEngine/aqe/tnd_signal_analysis.h"
#include "outside/util/cm_event.h"

class ACmThread;
class CTNDAnalogAGC;
class CAnalogAGCDecide;

// Event types of the stage's thread.
constexpr unsigned kDoAnalogAGCEventType = 20063;
constexpr unsigned kDoAnalogAGCEndEventType = 20064;

// Sets the decided volume on the stage's thread.
class CDoAnalogAGCEvent : public ICmEvent {
 public:
  explicit CDoAnalogAGCEvent(CAnalogAGCDecide* module) : ICmEvent(kDoAnalogAGCEventType), m_pModule(module) {}
  ~CDoAnalogAGCEvent() override { m_pModule = nullptr; }
  int OnEventFire() override;

 private:
  CAnalogAGCDecide* m_pModule;
};

// Marks the end of the queued adjustments; does nothing itself.
class CDoAnalogAGCEndEvent : public ICmEvent {
 public:
  explicit CDoAnalogAGCEndEvent(CAnalogAGCDecide* module)
      : ICmEvent(kDoAnalogAGCEndEventType), m_pModule(module) {}
  ~CDoAnalogAGCEndEvent() override { m_pModule = nullptr; }
  int OnEventFire() override { return 0; }

 private:
  [[maybe_unused]] CAnalogAGCDecide* m_pModule;
};

class CAnalogAGCDecide : public CParaModule<CAnaAGC_Para> {
 public:
  explicit CAnalogAGCDecide(PlaceType place);
  ~CAnalogAGCDecide() override;

  int OnInputData(CTndAeMediaBlock* pDataBlock, int len_ms) override;
  using CBaseModule::OnInputData;

  // The decision on one block at the working rate.
  int DoAnalogAGC(CTndAeMediaBlock* pDataBlock, int len_ms);
  // Reads the system volume through the collector (20010 without one).
  int UpdateSystemVolume();
  // On the stage's thread: sets a changed decision, then reads back.
  void AdjustVolume();
  int CreateAAGCthread();
  int DestroyAAGCThread();

  signed char GetStatus() const { return m_para.m_status; }
  uint32_t GetAdjustedMicroVolume() const { return m_dwAdjustedMicroVolume.load(std::memory_order_acquire); }
  uint32_t GetPreviousAdjustedMicroVolume() const {
    return m_dwPreviousAdjustedMicroVolume.load(std::memory_order_acquire);
  }
  uint32_t GetMicroVolume() const { return m_dwGetMicroVolume.load(std::memory_order_acquire); }
  ACmThread* GetThread() const { return m_pThread; }
  int GetDecisionCount() const { return m_blockCount; }

 private:
  ACmThread* m_pThread = nullptr;
  CTNDSignalAnalysisstruct m_record{};
  std::unique_ptr<CTNDAnalogAGC> m_pAnalogAGC;
  int m_blockCount = 0;
  std::atomic<uint32_t> m_dwPreviousAdjustedMicroVolume{65535};
  std::atomic<uint32_t> m_dwAdjustedMicroVolume{65535};
  std::atomic<uint32_t> m_dwGetMicroVolume{65535};
  uint32_t m_levelGiven = 0;
  signed char m_enableCopy = 0;
  std::atomic<int> m_traceCounter{0};
};
