// The audio plug-in's output path: one process-wide object that owns the
// audio engine, a worker thread with a 1 ms tick and a numbered command
// list. The tick runs each millisecond only while a delayed start or stop
// counts down; otherwise it sleeps until a command comes. While voices
// arrive the output level is read every 100 ms: by the worker, or, while a
// thread that wakes anyway for the packets has taken the level clock over
// (AddLevelRider), on that thread's ticks. Play channels hold playback
// slots 1 to 9 of it, each bound to one engine playback channel; slot 0 is
// the engine's record channel.
//
// Packets go to the engine synchronously on the caller's thread; creating,
// configuring, starting and stopping engine channels are queued commands
// that the worker carries out in order. The engine is created, used by the
// commands and destroyed on the worker thread. A packet for a slot that
// plays with nothing pending goes straight to its engine channel, taking no
// lock: whatever changes a slot's state forgets those routes first.
//
// Threads: the host thread creates and releases the instance (NewInstance,
// DeleteInstance) and queues commands; one controller thread delivers
// packets (OnRecvData); the worker runs the commands. The slot tables are
// guarded by one lock; the call into the engine's ReceivedRTPPacket is
// made outside it. Releasing the last reference ends and joins the worker
// before it returns, so the next instance never runs beside the old one.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "audio/AudioEngine/common/c_au_command_handle.h"
#include "audio/AudioEngine/common/i_tnd_ae_transport.h"
#include "audio/AudioEngine/common/i_tnd_audio_engine.h"
#include "audio/AudioEngine/common/i_tnd_device_enumerator.h"
#include "audio/codec/tnd_ae_codec_factory.h"
#include "mediachannels/audio/buffers/function_call_list.h"
#include "platform/base/tick_thread.h"

// The options the caller hands over in one piece (SetGIPSOption).
struct AUDIO_OPTION {
  bool bSilenceDetect = false;
  int nSilenceDetect = 0;
  bool bNoiseSuppression = false;
  int nNoiseSuppression = 0;
  bool bAGC = false;
  int nAGC = 0;
  bool bEchoCancellation = false;
  int nEchoCancellation = 0;
  int nRecordDevice = 0;
  int nPlaybackDevice = 0;
};

enum TNDAE_AUDIO_PAYLOAD_TYPE : int {
  TNDAE_PT_PCMU = 0,
  TNDAE_PT_PCMA = 8,
  TNDAE_PT_OPUS = 101,
  TNDAE_PT_ILBC = 102,
  TNDAE_PT_103 = 103,
};

class ThreadedAudioEngineChannel : public ITndAeTransport {
 public:
  static constexpr int kSlots = 10;
  static constexpr int kQueueEntries = 512;
  static constexpr int kQueueEntrySize = 256;

  // Reference-counted access to the one instance (host thread only).
  static ThreadedAudioEngineChannel* NewInstance(CAUCommandHandle* owner);
  static void DeleteInstance(CAUCommandHandle* owner);

  ~ThreadedAudioEngineChannel() override;
  int SendPacket(int channel, const void* data, int length) override;
  int SendRTCPPacket(int channel, const void* data, int length) override;

  // Queued operations (see the command numbers in the source).
  int CreatePlayChannel();
  int SetGIPSOption(const AUDIO_OPTION& option);
  void StopPlayBack();
  void StartPlayBack();
  void StopPlayBack(int slot);
  int StartPlayBack(int slot);
  int StartRecord();
  int StopRecord();
  int SetSoundDevices(int record, int playback);
  int SetAudioCodec(int codec);
  int SetPlaybackVolume(int slot, float volume);
  int SetMicrophoneVolume(int, float volume);
  int SetMicrophoneMuted(int, int muted);
  void Destroy();

  // Immediate operations.
  unsigned GetPlaybackVolume();
  void OnRecvData(const void* bytes, int length, int slot);
  int GetRecordDataCount();
  unsigned long GetRecordData(void* buffer, int& length, unsigned long& level);
  void SetEnableWriteDebugInfo(bool enable);
  void SetNREnable(bool enable, int);
  int OnCheckVolume();
  void ResetGipsPacket();
  int AdjustLevel(int, int, unsigned&) { return 0; }
  // How long the sound of the last packet handed to the slot waits in the
  // engine before the output takes it (ms). False, with 0, when the engine
  // cannot tell, while the output reports no latency (none is heard, as
  // from the null output), and for the process's WAV output, which leaves
  // the engine's lead out and so follows the play timeline. On the
  // packets' thread.
  bool PlayoutHoldMs(int slot, uint32_t& ms);
  bool getCodecWithType(TNDAE_AUDIO_PAYLOAD_TYPE type);
  bool InitCodec();

  // The level clock. While one or more riders are registered the worker
  // never wakes for the output level: a rider, the thread that hands the
  // packets over (OnRecvData), calls RideLevelClock on each of its ticks
  // and wakes by the time it answers.
  void AddLevelRider();
  void RemoveLevelRider();
  // On a rider's tick, at process clock time nowUs: reads the output level
  // if a reading is due; returns when the next one is (process clock, µs),
  // or INT64_MAX when none is wanted until packets come again.
  int64_t RideLevelClock(int64_t nowUs);
  // How late a reading may be to wait for a rider's tick that comes anyway.
  static constexpr int64_t kLevelRideUs = 40 * 1000;

  // The engine the worker makes: CreateAudioEngineInst and
  // DeleteAudioEngineInst unless a test installs others (empty: restore).
  using EngineFactory = std::function<ITndAudioEngine*()>;
  using EngineDeleter = std::function<void(ITndAudioEngine*)>;
  static void SetEngineFactoryForTesting(EngineFactory create, EngineDeleter destroy);

  // Inspection for tests.
  static ThreadedAudioEngineChannel* InstanceForTesting();
  static int RefCountForTesting();
  // Worker threads alive in the process (0 or 1 when the rules are kept).
  static int LiveWorkersForTesting();
  // The worker's run loop (for a device paced on it), null when none.
  platform::RunLoop* WorkerLoop() const { return m_Worker.loop(); }
  int SlotsInUse();
  int EngineChannelId(int slot);
  bool IsPlaying(int slot);
  bool IsActive(int slot);
  bool HasEngine();
  int RefusedPackets();

 private:
  ThreadedAudioEngineChannel();
  ThreadedAudioEngineChannel(const ThreadedAudioEngineChannel&) = delete;
  ThreadedAudioEngineChannel& operator=(const ThreadedAudioEngineChannel&) = delete;

  void QueueCommand(int command);
  void OnTick();
  void RunCommand(int command);
  void Real_Initialize();
  void BindSlot();
  bool Real_StartPlayBack(int slot);  // with m_Lock held
  void Real_StopPlayBack(int slot, bool clear);  // with m_Lock held
  // The slot's asked-for stop, then its asked-for start; with m_Lock held.
  void RunPendingStopStart(int slot);
  void Real_SetPlaybackVolume();
  void Real_ApplyOptions();
  int Real_SetSoundDevices();
  void Real_SetAudioCodec();
  bool Real_StartRecord();
  bool Real_StopRecord();
  unsigned Real_GetPlaybackVolume();
  // Reads the level if a reading is due at now (process clock, µs) and no
  // other thread has claimed it; whether it read.
  bool ReadLevelIfDue(int64_t now);
  void SortCodecs(bool ilbc160);
  void DrainPlaybackQueues();
  void RunDelays();
  // After a tick: when the next one must run.
  void ScheduleNextTick();
  void TearDown();
  int CheckInputeLowLeveL();
  void Deliver(int slot, const void* bytes, int length, bool fromQueue);
  // With m_Lock held, before a slot's state changes: every packet goes by
  // the slot tables again until its delivery finds the slot playing.
  void ForgetRoutes();

  // Owner notified after each sent packet; engine and its enumerator.
  CAUCommandHandle* m_pOwner = nullptr;
  ITndAudioEngine* m_pEngine = nullptr;  // written by the worker under m_Lock
  ITNDDeviceEnumerator* m_pTndDeviceEnumerator = nullptr;

  // Applied and pending audio options, requested devices, send codec.
  AUDIO_OPTION m_Applied;
  AUDIO_OPTION m_Pending;
  int m_nRequestedRecordDevice = 0;
  int m_nRequestedPlaybackDevice = 0;
  int m_nSelectedCodec = 13;
  tagTndAECodecInst m_Scratch, m_G711, m_iLBC, m_Spare, m_Opus, m_Codec103;
  int m_nCodecs = 0;

  // Volumes: [0] microphone, [1..9] the slots; the output level.
  float m_Volume[kSlots] = {};
  std::atomic<unsigned> m_nOutputLevel{0};

  // Slot tables, guarded by m_Lock.
  std::mutex m_Lock;
  int m_Active[kSlots] = {};
  bool m_bStartAllPending = false, m_bStopAllPending = false;
  int m_nAllCountdown = -1;
  bool m_bRecordStartPending = false, m_bRecordStopPending = false;
  int m_nRecordCountdown = -1;
  int m_nSlotsInUse = 0;
  int m_nSlotsRequested = 0;
  int m_nSlotsCreated = 0;
  int m_nRecordChannel = -1;
  int m_EngineChannel[kSlots];
  bool m_Playing[kSlots] = {};
  int m_EmptyReads[kSlots] = {};
  bool m_StartAttempted[kSlots] = {};
  int m_Countdown[kSlots] = {};
  bool m_ClearedOnStart[kSlots] = {};
  bool m_StartPending[kSlots] = {};
  bool m_StopPending[kSlots] = {};
  std::atomic<bool> m_bAcceptPackets{false};
  // The straight routes: the engine channel of each slot that plays with no
  // stop or start pending (-1: none), and the engine; written under m_Lock.
  std::atomic<int> m_Route[kSlots];
  std::atomic<ITndAudioEngine*> m_pRouteEngine{nullptr};
  bool m_bOwnsBackend = false;  // worker only: the process's WAV output installed
  std::atomic<bool> m_bFileOutput{false};  // m_bOwnsBackend, for the packets' thread

  // Delivery statistics (the caller's thread and the queue drain).
  std::atomic<int> m_nRefused{0};
  int m_nDelivered = 0, m_nDeliveredBytes = 0;
  int64_t m_DeliveredMark = 0;
  int m_nDrained = 0, m_nDrainedBytes = 0;
  int64_t m_DrainedMark = 0;

  // Send side, guarded by m_SendLock (never held around engine calls).
  std::mutex m_SendLock;
  int m_nMicMuted = 0;
  int m_nMuteSkip = 0;
  int m_nSent = 0, m_nSentBytes = 0;
  int64_t m_SentMark = 0;
  int m_nLevelSum = 0, m_nMaxLevel = 0, m_nVoicedRun = 0, m_nVoiced = 0, m_nLow = 0, m_nSilent = 0;
  int m_nLongestRun = 0, m_nLowDetections = 0, m_nLaterInput = 0, m_nSpare = 0, m_nDetections = 0;
  std::atomic<bool> m_bSending{false};

  // The command list (appends serialised by m_AppendLock), the ten queues,
  // the end request, the 30 ms mark and the worker.
  MultiThreadFunctionCallList m_Commands;
  std::mutex m_AppendLock;
  std::unique_ptr<MultiThreadedNonLockedFIFO> m_Queues[kSlots];
  std::atomic<bool> m_bEndRequested{false};
  bool m_bEnded = false;
  int64_t m_MarkUs = 0;
  // The last output level reading, the last packet handed to the engine
  // (process clock, µs), whether the tick wakes for the readings and how
  // many riders carry the level clock instead.
  std::atomic<int64_t> m_LevelReadUs{0};
  std::atomic<int64_t> m_LastPacketUs{INT64_MIN / 2};
  std::atomic<bool> m_bReadingLevel{false};
  std::atomic<int> m_nLevelRiders{0};
  platform::TickThread m_Worker;
};
