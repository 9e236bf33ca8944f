/*
 * Host calls become numbered commands in a list, and one worker thread carries them out against
 * the audio engine, which it creates on its first tick and deletes in TearDown. A command's
 * arguments wait in members, not in the list. Received packets skip the list: Deliver hands them
 * to the engine on the caller's thread, along a cached route or, failing that, through the slot
 * tables. Outgoing packets come back from the engine through SendPacket, wait in queue 0 and are
 * fetched with GetRecordData. m_Lock guards the slot tables and the engine pointer, m_SendLock the
 * owner and the send counters; where both are held, m_Lock is taken first.
 */
#include "mediachannels/audio/enginechannel/threaded_audio_engine_channel.h"

#include <chrono>
#include <cstring>
#include <utility>

#include "audio/AudioEngine/device/tnd_ae_audio_backend.h"
#include "audio/AudioEngine/device/tnd_device_enumerator_mac.h"
#include "audio/AudioEngine/framework/tnd_audio_engine_impl.h"
#include "mediachannels/common/records/mc_trace.h"
#include "platform/audio/playback_stream.h"
#include "platform/base/process_clock.h"

// Command numbers.
namespace {
// A command is just a number, so two of the same kind queued before a tick both act on the latest
// stored values: volumes 0.5 and then 0.25 for one slot give two runs with 0.25.
enum : int {
  kInitialize = 0,
  kBindSlot = 1,
  kApplyOptions = 2,
  kStopAll = 3,
  kStartAll = 4,
  kStopSlots = 5,
  kStartSlots = 6,
  kStartRecord = 7,
  kStopRecord = 8,
  kSetDevices = 9,
  kSetCodec = 10,
  kSetVolumes = 11,
  kMicVolume = 12,
  kMicMuted = 13,
  kEnd = 14,
};

// OnRecvData drops packets up to this length, so 22 bytes is the shortest it delivers. Packets
// drained from the slot queues do not pass this test.
constexpr int kSilencePacketLen = 21;
// RunDelays also runs in the tick that took the command, so the count goes from 10 to 9 at once
// and the action comes nine ticks later.
constexpr int kDelayTicks = 10;
// The output level is read every 100 ms while voices arrive, and for a
// second after the last one.
constexpr int64_t kLevelReadUs = 100 * 1000;
constexpr int64_t kLevelAfterLastPacketUs = 1000 * 1000;
// The last packet's time is published when it moved on by this much: a
// packet costs a full barrier less while others came within it, and the
// level is read up to that much less long after the last.
constexpr int64_t kLastPacketStepUs = 1000;
// The least delay of the engine's jitter buffer.
constexpr uint32_t kEnginePlayoutLeadMs = 60;

// NewInstance and DeleteInstance change the pointer and the count without a lock, so calls to them
// must not overlap.
ThreadedAudioEngineChannel* m_pChannelInstance = nullptr;
int m_ThreadedAudioEngineChannel_RefCount = 0;
std::atomic<int> g_liveWorkers{0};

// Held while a hook runs, not just while it is looked up, so a hook must not call
// SetEngineFactoryForTesting itself.
std::mutex g_factoryMu;
ThreadedAudioEngineChannel::EngineFactory g_create;
ThreadedAudioEngineChannel::EngineDeleter g_destroy;

ITndAudioEngine* CreateEngine() {
  std::lock_guard<std::mutex> lock(g_factoryMu);
  if (g_create) return g_create();
  ITndAudioEngine* engine = nullptr;
  CreateAudioEngineInst(&engine);
  return engine;
}

void DeleteEngine(ITndAudioEngine* engine) {
  std::lock_guard<std::mutex> lock(g_factoryMu);
  if (g_destroy) {
    g_destroy(engine);
    return;
  }
  DeleteAudioEngineInst(engine);
}

int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(platform::ProcessClock().Now()).count();
}

// Moves the mark to now, so each log line tells how long its own batch of packets took. The
// division drops the fraction: 1,999,999 microseconds give 1.
int SecondsSince(int64_t& mark) {
  const int64_t now = NowUs();
  const int elapsed = static_cast<int>((now - mark) / 1000000);
  mark = now;
  return elapsed;
}

// Narrows a pointer for the %x in the log. On a 64-bit build the upper half is lost, so the number
// is of use for telling log lines apart and not as an address.
unsigned Hex(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

// A payload type of -1 marks an entry that SortCodecs has not filled from the engine's list.
void ClearCodec(tagTndAECodecInst& c) {
  c = tagTndAECodecInst{};
  c.pltype = -1;
}

}  // namespace

#define TAE_INFO(...) MacInfoTrace2(kQvxVoipModule, __VA_ARGS__)
#define TAE_WARN(...) MacWarnTrace2(kQvxVoipModule, __VA_ARGS__)
#define TAE_ERROR(...) MacErrorTrace2(kQvxVoipModule, __VA_ARGS__)

// ---------------------------------------------------------------- instance

ThreadedAudioEngineChannel* ThreadedAudioEngineChannel::NewInstance(CAUCommandHandle* owner) {
  // The first call builds the object, which starts the worker; later calls share it. Each call
  // raises the count and needs its own DeleteInstance. A null owner leaves the one set earlier in
  // place.
  if (!m_pChannelInstance) m_pChannelInstance = new ThreadedAudioEngineChannel();
  ++m_ThreadedAudioEngineChannel_RefCount;
  if (owner) {
    std::lock_guard<std::mutex> lock(m_pChannelInstance->m_SendLock);
    m_pChannelInstance->m_pOwner = owner;
  }
  TAE_INFO("ThreadedAudioEngineChannel::Instance == 0x%x", Hex(m_pChannelInstance));
  return m_pChannelInstance;
}

void ThreadedAudioEngineChannel::DeleteInstance(CAUCommandHandle* owner) {
  TAE_INFO("ThreadedAudioEngineChannel::DeleteInstance() begin");
  // The count before this release: 1 means it is the last one and the worker must end. With 3 the
  // count drops to 2 and everything runs on.
  const int before = m_ThreadedAudioEngineChannel_RefCount;
  // A release without a reference leaves the count at 0.
  if (m_ThreadedAudioEngineChannel_RefCount > 0) --m_ThreadedAudioEngineChannel_RefCount;
  ThreadedAudioEngineChannel* inst = m_pChannelInstance;
  if (owner && inst) {
    std::lock_guard<std::mutex> lock(inst->m_SendLock);
    inst->m_pOwner = nullptr;
  }
  if (before <= 1 && inst) {
    {
      std::lock_guard<std::mutex> lock(inst->m_Lock);
      inst->m_nSlotsRequested = 0;
    }
    // The flag ends the worker even when the list is full.
    inst->m_bEndRequested.store(true, std::memory_order_release);
    inst->QueueCommand(kEnd);
    // The worker runs its last tick now and ends; the engine is gone when
    // this returns, so a new instance never meets it.
    inst->m_Worker.RunOnceAndJoin();
    g_liveWorkers.fetch_sub(1);
    m_pChannelInstance = nullptr;
    // The worker's tick function captured this object, so it may be deleted only after the join
    // above.
    delete inst;
  }
  TAE_INFO("ThreadedAudioEngineChannel::DeleteInstance() end");
}

ThreadedAudioEngineChannel::ThreadedAudioEngineChannel() {
  // Slot 0 stands for the recording side: its queue holds outgoing packets and its volume is the
  // microphone's. Slots 1 to 9 are for playback, which is why the public playback calls refuse
  // other numbers.
  for (int i = 0; i < kSlots; ++i) {
    m_EngineChannel[i] = -1;
    m_Route[i].store(-1, std::memory_order_relaxed);
    m_Volume[i] = 1.0f;
    m_Countdown[i] = 1;
    m_Queues[i] = std::make_unique<MultiThreadedNonLockedFIFO>(kQueueEntries, kQueueEntrySize);
  }
  for (tagTndAECodecInst* c : {&m_Scratch, &m_G711, &m_iLBC, &m_Spare, &m_Opus, &m_Codec103}) ClearCodec(*c);
  // Queued before the worker starts and before a caller has the pointer, so it is first in the
  // list and no slot is bound ahead of the attempt to create the engine.
  QueueCommand(kInitialize);
  g_liveWorkers.fetch_add(1);
  m_Worker.Start(std::chrono::milliseconds(1), [this] { OnTick(); });
}

ThreadedAudioEngineChannel::~ThreadedAudioEngineChannel() = default;

// The hooks are looked up when an engine is created and again when it is deleted. Set both before
// the first NewInstance and keep them until the instance is gone, or an engine from one factory
// meets another's deleter.
void ThreadedAudioEngineChannel::SetEngineFactoryForTesting(EngineFactory create, EngineDeleter destroy) {
  std::lock_guard<std::mutex> lock(g_factoryMu);
  g_create = std::move(create);
  g_destroy = std::move(destroy);
}

ThreadedAudioEngineChannel* ThreadedAudioEngineChannel::InstanceForTesting() { return m_pChannelInstance; }
int ThreadedAudioEngineChannel::RefCountForTesting() { return m_ThreadedAudioEngineChannel_RefCount; }
int ThreadedAudioEngineChannel::LiveWorkersForTesting() { return g_liveWorkers.load(); }

// Slot 0 is counted too: an initialized channel with no bound playback slot reports 1, and after a
// teardown the answer is 0.
int ThreadedAudioEngineChannel::SlotsInUse() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_nSlotsInUse;
}
int ThreadedAudioEngineChannel::EngineChannelId(int slot) {
  std::lock_guard<std::mutex> lock(m_Lock);
  return slot >= 0 && slot < kSlots ? m_EngineChannel[slot] : -1;
}
bool ThreadedAudioEngineChannel::IsPlaying(int slot) {
  std::lock_guard<std::mutex> lock(m_Lock);
  return slot >= 0 && slot < kSlots && m_Playing[slot];
}
bool ThreadedAudioEngineChannel::IsActive(int slot) {
  std::lock_guard<std::mutex> lock(m_Lock);
  return slot >= 0 && slot < kSlots && m_Active[slot] != 0;
}
bool ThreadedAudioEngineChannel::HasEngine() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_pEngine != nullptr;
}
int ThreadedAudioEngineChannel::RefusedPackets() { return m_nRefused.load(); }

// ---------------------------------------------------------------- commands

void ThreadedAudioEngineChannel::QueueCommand(int command) {
  // Several host threads may append, so they share a lock of their own; the worker reads the list
  // without it. If the list is full the command is dropped, but the values its caller stored
  // remain and the next command of that kind applies them.
  int rv;
  {
    std::lock_guard<std::mutex> lock(m_AppendLock);
    rv = m_Commands.AppendFunctionIntoList(command);
  }
  // The end is carried by its flag as well.
  if (rv != 0 && command != kEnd) {
    TAE_WARN("ThreadedAudioEngineChannel::QueueCommand command %d refused: the command list is full", command);
  }
  // The worker may be sleeping until woken. A refused command wakes it as well, which empties the
  // list.
  m_Worker.Wake();
}

// Returns a slot number counted from 1: with two slots requested before, the answer is 3. The
// engine channel comes later, when BindSlot runs on the worker and fills slots in the same order.
// The slot stays unbound if the engine has no channel left to give.
int ThreadedAudioEngineChannel::CreatePlayChannel() {
  int n;
  bool bind = false;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    n = m_nSlotsRequested++;
    if (n >= m_nSlotsCreated) {
      ++m_nSlotsCreated;
      bind = true;
    }
  }
  if (bind) QueueCommand(kBindSlot);
  return n + 1;
}

// Replaces the whole stored set. Of two calls before a tick, only the second set reaches
// Real_ApplyOptions, which works out what changed.
int ThreadedAudioEngineChannel::SetGIPSOption(const AUDIO_OPTION& option) {
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Pending = option;
  }
  QueueCommand(kApplyOptions);
  return 0;
}

void ThreadedAudioEngineChannel::StopPlayBack() { QueueCommand(kStopAll); }
void ThreadedAudioEngineChannel::StartPlayBack() { QueueCommand(kStartAll); }

void ThreadedAudioEngineChannel::StopPlayBack(int slot) {
  if (slot < 1 || slot > 9) return;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    // With its route kept, the next packet would pass straight to the engine and never look at the
    // pending flags set below.
    ForgetRoutes();
    m_StartPending[slot] = false;
    m_StopPending[slot] = true;
  }
  QueueCommand(kStopSlots);
}

// A stop asked before the start still runs first: stop then start restarts
// the slot's engine channel.
int ThreadedAudioEngineChannel::StartPlayBack(int slot) {
  if (slot < 1 || slot > 9) return 1;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    ForgetRoutes();
    m_StartPending[slot] = true;
  }
  QueueCommand(kStartSlots);
  return 1;
}

// The 1 means the request was taken, not that recording runs. It starts after the countdown on the
// worker, and the engine's answer is just logged.
int ThreadedAudioEngineChannel::StartRecord() {
  QueueCommand(kStartRecord);
  return 1;
}

int ThreadedAudioEngineChannel::StopRecord() {
  QueueCommand(kStopRecord);
  return 1;
}

int ThreadedAudioEngineChannel::SetSoundDevices(int record, int playback) {
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    // Repeating the current request queues nothing, so the devices are not set anew.
    // Real_ApplyOptions writes the same two members, so a choice made through the options counts
    // here too.
    if (record == m_nRequestedRecordDevice && playback == m_nRequestedPlaybackDevice) return 0;
    m_nRequestedRecordDevice = record;
    m_nRequestedPlaybackDevice = playback;
  }
  QueueCommand(kSetDevices);
  return 0;
}

int ThreadedAudioEngineChannel::SetAudioCodec(int codec) {
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_nSelectedCodec = codec;
  }
  QueueCommand(kSetCodec);
  return 0;
}

int ThreadedAudioEngineChannel::SetPlaybackVolume(int slot, float volume) {
  if (slot < 1 || slot > 9) return 0;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Volume[slot] = volume;
  }
  QueueCommand(kSetVolumes);
  return 0;
}

int ThreadedAudioEngineChannel::SetMicrophoneVolume(int, float volume) {
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Volume[0] = volume;
  }
  QueueCommand(kMicVolume);
  return 0;
}

int ThreadedAudioEngineChannel::SetMicrophoneMuted(int, int muted) {
  {
    std::lock_guard<std::mutex> lock(m_SendLock);
    m_nMicMuted = muted;
    // Set on muting and unmuting alike: SendPacket drops the next 17 packets whatever the new
    // state is.
    m_nMuteSkip = 17;
  }
  QueueCommand(kMicMuted);
  return 0;
}

// The engine goes on the worker's tick, while the object itself lives on until its last
// DeleteInstance.
void ThreadedAudioEngineChannel::Destroy() { QueueCommand(kEnd); }

// ---------------------------------------------------------------- worker

void ThreadedAudioEngineChannel::OnTick() {
  // A tick can still come after the teardown, for example when DeleteInstance follows Destroy, and
  // must then find nothing to do. Otherwise commands run before the queues are drained, so a slot
  // bound in this tick takes its waiting packets at once.
  if (m_bEnded) return;
  int command = 0;
  while (m_Commands.GetFunctionFromList(command) == 0) {
    RunCommand(command);
    // The engine is gone, so commands queued behind the end stay in the list unread.
    if (m_bEnded) return;
  }
  if (m_bEndRequested.load(std::memory_order_acquire)) {
    TearDown();
    return;
  }
  DrainPlaybackQueues();
  RunDelays();
  ReadLevelIfDue(NowUs());
  ScheduleNextTick();
}

bool ThreadedAudioEngineChannel::ReadLevelIfDue(int64_t now) {
  int64_t last = m_LevelReadUs.load();
  // A clock that went back counts as due, or no reading would come until it caught up. With the
  // last reading at 500,000, a time of 550,000 is too early, while 600,000 and 400,000 both read.
  if (now - last < kLevelReadUs && now >= last) return false;
  // One reading however many threads find it due.
  if (!m_LevelReadUs.compare_exchange_strong(last, now)) return false;
  Real_GetPlaybackVolume();
  return true;
}

// A rider is a thread that calls RideLevelClock from its own ticks. While there is one, the worker
// schedules no level readings and packets do not wake it for them.
void ThreadedAudioEngineChannel::AddLevelRider() { m_nLevelRiders.fetch_add(1); }

void ThreadedAudioEngineChannel::RemoveLevelRider() {
  // The worker takes the readings still due back.
  if (m_nLevelRiders.fetch_sub(1) == 1) m_Worker.Wake();
}

// Reads the level if it is due and returns when the caller should come again: the last reading
// plus 100 ms, or INT64_MAX once no packet has come for a second. With the last reading at
// 2,000,000 and a packet at 2,050,000, a call at that moment returns 2,100,000.
int64_t ThreadedAudioEngineChannel::RideLevelClock(int64_t nowUs) {
  ReadLevelIfDue(nowUs);
  if (nowUs - m_LastPacketUs.load() >= kLevelAfterLastPacketUs) return INT64_MAX;
  return m_LevelReadUs.load() + kLevelReadUs;
}

// Chooses between three waits: keep the short tick while a countdown runs, since it counts ticks
// and not time; wake for the next level reading while packets are recent and no rider does it; or
// sleep until woken.
void ThreadedAudioEngineChannel::ScheduleNextTick() {
  bool countingDown;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    countingDown = ((m_bStartAllPending || m_bStopAllPending) && m_nAllCountdown > 0) ||
                   ((m_bRecordStartPending || m_bRecordStopPending) && m_nRecordCountdown > 0);
  }
  if (countingDown) return;  // the next 1 ms tick counts on
  // Published before the last packet's time is read: a packet delivered
  // meanwhile is either seen here or wakes the tick.
  m_bReadingLevel.store(false);
  const int64_t now = NowUs();
  if (m_nLevelRiders.load() == 0 && now - m_LastPacketUs.load() < kLevelAfterLastPacketUs) {
    // While this is true a delivery skips waking the worker, which comes back for the reading by
    // itself.
    m_bReadingLevel.store(true);
    // With the last reading at 5,000,000 and now at 5,030,000 the wait is 70,000. A reading
    // already overdue gives a negative value, which is raised to 0.
    const int64_t next = m_LevelReadUs.load() + kLevelReadUs - now;
    m_Worker.SetNextTick(std::chrono::microseconds(std::max<int64_t>(next, 0)));
    return;
  }
  m_Worker.SetNextTick(platform::TickThread::kUntilWoken);
}

void ThreadedAudioEngineChannel::RunCommand(int command) {
  switch (command) {
    case kInitialize:
      Real_Initialize();
      break;
    case kBindSlot:
      BindSlot();
      break;
    case kApplyOptions:
      Real_ApplyOptions();
      break;
    case kStopAll:
    case kStartAll: {
      // The latest request replaces an earlier one and restarts the countdown. A stop of all
      // followed by a start within the delay leaves just the start, and slots already playing go
      // on without a break, unlike a stop and start of a single slot.
      std::lock_guard<std::mutex> lock(m_Lock);
      m_bStopAllPending = command == kStopAll;
      m_bStartAllPending = command == kStartAll;
      m_nAllCountdown = kDelayTicks;
      break;
    }
    case kStopSlots:
    case kStartSlots: {
      std::lock_guard<std::mutex> lock(m_Lock);
      // The command carries no slot number, so the flags tell which slots to touch.
      for (int slot = 1; slot <= 9; ++slot) RunPendingStopStart(slot);
      break;
    }
    case kStartRecord:
    case kStopRecord: {
      std::lock_guard<std::mutex> lock(m_Lock);
      // As with the playback pair, the last of start and stop wins and the delay begins again.
      m_bRecordStartPending = command == kStartRecord;
      m_bRecordStopPending = command == kStopRecord;
      m_nRecordCountdown = kDelayTicks;
      break;
    }
    case kSetDevices:
      Real_SetSoundDevices();
      break;
    case kSetCodec:
      Real_SetAudioCodec();
      break;
    case kSetVolumes:
      Real_SetPlaybackVolume();
      break;
    case kEnd:
      TearDown();
      break;
    default:
      break;  // 12, 13 and unknown numbers do nothing
  }
}

// Sets the engine up through local variables and publishes it under m_Lock at the end, so other
// threads see either no engine or one fully configured.
void ThreadedAudioEngineChannel::Real_Initialize() {
  // The slot tables were set up at construction: what the host queued
  // before this first tick (a start, a volume) stays.
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_nCodecs = 0;
    m_nRecordChannel = -1;
  }
  // Opened before the engine exists. Until a slot is bound, Deliver finds it out of range or with
  // channel -1 and drops the packet.
  m_bAcceptPackets.store(true, std::memory_order_release);
  // A headless host's WAV files take the place of the sound device, paced
  // on this thread so they follow its clock (stepped or real). Packets come
  // when due and the engine holds each stream for its jitter buffer's least
  // delay before it sounds: the file leaves that lead out, so it follows
  // the play timeline.
  platform::audio::WavBackendOptions wav = platform::audio::ProcessWavOutput();
  wav.output_skip_ms = kEnginePlayoutLeadMs;
  if (!m_bOwnsBackend && (wav.HasOutput() || !wav.input_path.empty())) {
    TndAeSetAudioBackend(platform::audio::CreateWavBackend(wav), m_Worker.loop());
    // Remembered so that TearDown removes the audio backend only when this instance put it in
    // place.
    m_bOwnsBackend = true;
    m_bFileOutput.store(true, std::memory_order_release);
  }
  ITndAudioEngine* engine = CreateEngine();
  ITNDDeviceEnumerator* enumerator = nullptr;
  int recordChannel = -1;
  // With no engine created the code goes on and publishes null along with the reset tables; later
  // steps test the pointer before they use it.
  if (!engine) {
    TAE_ERROR("ThreadedAudioEngineChannel::Real_Initialize CreateAudioEngineInst(m_pEngine) m_pEngine=NULL");
  } else {
    if (engine->Init() != 0) {
      TAE_ERROR("ThreadedAudioEngineChannel::Real_Initialize m_pEngine->Init() failed");
      DeleteEngine(engine);
      return;  // no engine: no slot is ever bound
    }
    recordChannel = engine->CreateRecordChannel(0);
    engine->GetDeviceEnumeratorInst(enumerator);
    if (!enumerator) {
      TAE_ERROR("ThreadedAudioEngineChannel::Real_Initialize GetDeviceEnumeratorInst m_pTndDeviceEnumerator=NULL");
    } else {
      auto device = std::make_unique<TndAEdeviceID>();
      std::memset(device.get(), 0, sizeof(TndAEdeviceID));
      const int n = enumerator->GetNumOfMicrophones();
      for (int i = 0; i < n; ++i) enumerator->GetMicrophoneByIndex(i, *device);
      enumerator->GetSysDefaultMicrophone(*device, 1);
      engine->SetRecordDevice(device.get());
      enumerator->GetSysDefaultSpeaker(*device, 1);
      engine->SetPlaybackDevice(device.get());
    }
    // Makes this object the receiver of the record channel's outgoing packets, which arrive in
    // SendPacket. Nothing is sent until Real_StartRecord calls StartSend.
    engine->SetSendTransport(recordChannel, this);
    engine->SetECStatus(1, TND_ECmode(0));
    engine->SetNSStatus(1, TND_NSLevel(1));
    engine->SetMicAGCStatus(1, TND_AGCMode(2));
  }
  std::lock_guard<std::mutex> lock(m_Lock);
  ForgetRoutes();
  m_pEngine = engine;
  m_pTndDeviceEnumerator = enumerator;
  m_nRecordChannel = recordChannel;
  m_bSending.store(false);
  // Slot 0 counts as used from the start, so the first channel bound goes to slot 1.
  m_nSlotsInUse = 1;
  for (int slot = 1; slot < kSlots; ++slot) {
    m_EngineChannel[slot] = -1;
    m_Playing[slot] = false;
  }
  // The base that Real_ApplyOptions compares with: an option equal to its value here is not sent
  // to the engine. Gain control is noted as on because it was switched on above.
  m_Applied = AUDIO_OPTION{};
  m_Applied.bAGC = true;
  m_nRefused.store(0);
  for (tagTndAECodecInst* c : {&m_Scratch, &m_G711, &m_iLBC, &m_Spare, &m_Opus, &m_Codec103}) c->pltype = -1;
  // Taken inside m_Lock. Code that needs both must keep this order, or two threads could wait for
  // each other.
  std::lock_guard<std::mutex> send(m_SendLock);
  m_nSent = m_nSentBytes = 0;
  m_nMuteSkip = 0;
}

void ThreadedAudioEngineChannel::BindSlot() {
  std::lock_guard<std::mutex> lock(m_Lock);
  // The count includes slot 0, so an engine offering 4 channels gets slots 1 to 3 bound and the
  // fourth request is ignored. The limit of 9 keeps the index inside the tables however many the
  // engine offers.
  if (!m_pEngine || m_nSlotsInUse > 9 || m_nSlotsInUse >= m_pEngine->MaxNumOfPlaybackChannels()) return;
  const int id = m_pEngine->CreatePlaybackChannel();
  // The count has not moved, so a later bind command tries this same slot again.
  if (id < 0) return;
  ForgetRoutes();
  m_EngineChannel[m_nSlotsInUse] = id;
  m_Playing[m_nSlotsInUse] = false;
  ++m_nSlotsInUse;
}

// The caller holds m_Lock. True means the slot is bound and an engine is there, even if the engine
// refused to start; whoever needs to know that playback runs must look at m_Playing, as Deliver
// does.
bool ThreadedAudioEngineChannel::Real_StartPlayBack(int slot) {
  if (slot < 1 || slot >= m_nSlotsInUse || slot >= kSlots || !m_pEngine) return false;
  if (m_Playing[slot]) {
    if (m_Active[slot] == 0) m_Active[slot] = 1;
    m_ClearedOnStart[slot] = false;
    return true;
  }
  m_StartAttempted[slot] = true;
  if (m_pEngine->StartPlayback(m_EngineChannel[slot]) != 0) {
    TAE_INFO("ERROR:ThreadedAudioEngineChannel::StartPlayBack, start playout %d audio data unsuccessfully.", slot);
  } else {
    m_Playing[slot] = true;
    TAE_INFO("ThreadedAudioEngineChannel::StartPlayBack, start playout %d audio data successfully.", slot);
  }
  return true;
}

// A stop clears any start asked before it, so a stop and a start both
// pending were asked in that order.
void ThreadedAudioEngineChannel::RunPendingStopStart(int slot) {
  // The caller holds m_Lock. Each flag is cleared before its action, so work is done once however
  // many commands were queued: a stop and a start of slot 3 queue two commands, the first runs
  // both actions and the second finds nothing.
  if (m_StopPending[slot]) {
    m_StopPending[slot] = false;
    Real_StopPlayBack(slot, false);
  }
  if (m_StartPending[slot]) {
    m_StartPending[slot] = false;
    Real_StartPlayBack(slot);
  }
}

// The caller holds m_Lock. A slot that is not playing is left alone, so repeated stops do not
// reach the engine. The clear argument also resets m_Active; stopping all slots asks for that, a
// single stop and the teardown do not.
void ThreadedAudioEngineChannel::Real_StopPlayBack(int slot, bool clear) {
  if (slot < 1 || slot >= m_nSlotsInUse || slot > 9 || !m_pEngine) return;
  if (m_EngineChannel[slot] == m_nRecordChannel) {
    TAE_INFO("ThreadedAudioEngineChannel::StopPlayBack_Ex %d need not stop record channel playback %d", slot,
         m_EngineChannel[slot]);
    return;
  }
  if (!m_Playing[slot]) return;
  ForgetRoutes();
  if (clear) m_Active[slot] = 0;
  // Cleared before the engine is asked and kept so even if it fails, so the next start calls the
  // engine again.
  m_Playing[slot] = false;
  // Packets still waiting belong to the stopped stream and would otherwise be played after a
  // restart.
  m_Queues[slot]->ReSetBuffer();
  if (m_pEngine->StopPlayback(m_EngineChannel[slot]) != 0) {
    TAE_INFO("ERROR:ThreadedAudioEngineChannel::StopPlayBack_Ex, stop playout %d audio data unsuccessfully.", slot);
  } else {
    TAE_INFO("ThreadedAudioEngineChannel::StopPlayBack_Ex, stop playout %d audio data successfully.", slot);
  }
}

void ThreadedAudioEngineChannel::Real_SetPlaybackVolume() {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (!m_pEngine) return;
  m_pEngine->SetSpeakerAGCStatus(1);
  // One scale for the whole engine: the highest playing slot's wins.
  for (int slot = 1; slot < m_nSlotsInUse && slot <= 9; ++slot) {
    if (m_Playing[slot]) {
      // Highest means the slot number, not the volume: with slot 2 at 0.5 and slot 5 at 0.25 the
      // engine is given 50 and then 25, and 25 stays.
      m_pEngine->SetSpeakerDVolumeScale(static_cast<unsigned>(m_Volume[slot] * 100.0f));
    } else {
      ForgetRoutes();
      m_Active[slot] = 0;
    }
  }
}

// Copies the request under the lock and calls the engine after it. Just the options that differ
// from m_Applied are acted on, and m_Applied is used on the worker alone, so it needs no lock.
void ThreadedAudioEngineChannel::Real_ApplyOptions() {
  AUDIO_OPTION pending;
  ITndAudioEngine* engine;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    pending = m_Pending;
    engine = m_pEngine;
  }
  if (pending.nRecordDevice != m_Applied.nRecordDevice || pending.nPlaybackDevice != m_Applied.nPlaybackDevice) {
    m_Applied.nRecordDevice = pending.nRecordDevice;
    m_Applied.nPlaybackDevice = pending.nPlaybackDevice;
    {
      std::lock_guard<std::mutex> lock(m_Lock);
      // Real_SetSoundDevices takes its device numbers from these members, so they must be written
      // before the call below.
      m_nRequestedRecordDevice = pending.nRecordDevice;
      m_nRequestedPlaybackDevice = pending.nPlaybackDevice;
    }
    Real_SetSoundDevices();
  }
  if (pending.bSilenceDetect != m_Applied.bSilenceDetect) {
    m_Applied.bSilenceDetect = pending.bSilenceDetect;
    TAE_INFO("ThreadedAudioEngineChannel::SilenceDetect, bEnabled:%d", pending.bSilenceDetect);
  }
  if (pending.bNoiseSuppression != m_Applied.bNoiseSuppression) {
    m_Applied.bNoiseSuppression = pending.bNoiseSuppression;
    if (engine) engine->SetNSStatus(pending.bNoiseSuppression, TND_NSLevel(1));
  }
  if (pending.bAGC != m_Applied.bAGC) {
    m_Applied.bAGC = pending.bAGC;
    TAE_INFO("ThreadedAudioEngineChannel::SetAGCEnable, bEnabled:%d", pending.bAGC);
    if (engine) engine->SetMicAGCStatus(pending.bAGC, TND_AGCMode(2));
  }
  if (pending.bEchoCancellation != m_Applied.bEchoCancellation) {
    m_Applied.bEchoCancellation = pending.bEchoCancellation;
    TAE_INFO("ThreadedAudioEngineChannel::EchoCancellation, bEnabled:%d", pending.bEchoCancellation);
    if (engine) engine->SetECStatus(pending.bEchoCancellation, TND_ECmode(0));
  }
}

int ThreadedAudioEngineChannel::Real_SetSoundDevices() {
  ITndAudioEngine* engine;
  ITNDDeviceEnumerator* enumerator;
  int record, playback;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    // These copies may be used after the lock is released because a published engine is deleted
    // only in TearDown, which runs on this same thread.
    engine = m_pEngine;
    enumerator = m_pTndDeviceEnumerator;
    record = m_nRequestedRecordDevice;
    playback = m_nRequestedPlaybackDevice;
  }
  if (!engine) return -1;
  auto device = std::make_unique<TndAEdeviceID>();
  std::memset(device.get(), 0, sizeof(TndAEdeviceID));
  // A number that matches no device falls back to the system's default microphone; the speaker
  // below is handled the same way.
  if (!TNDDeviceEnumeratorMac::GetTNDAEDeviceIDByDeviceID(*device, static_cast<unsigned long>(record)) && enumerator)
    enumerator->GetSysDefaultMicrophone(*device, 1);
  device->cDeviceKind = 'm';
  engine->SetRecordDevice(device.get());
  // The same buffer serves both devices, so nothing of the microphone's entry may remain in it.
  std::memset(device.get(), 0, sizeof(TndAEdeviceID));
  if (!TNDDeviceEnumeratorMac::GetTNDAEDeviceIDByDeviceID(*device, static_cast<unsigned long>(playback)) &&
      enumerator)
    enumerator->GetSysDefaultSpeaker(*device, 1);
  device->cDeviceKind = 's';
  engine->SetPlaybackDevice(device.get());
  return 0;
}

// Copies the engine's codecs into one member per kind. The caller makes sure there is an engine,
// and m_nCodecs sets how many entries are read. PCMU and PCMA share a member, so whichever the
// engine lists later is kept. The flag forces the iLBC packet size to 160.
void ThreadedAudioEngineChannel::SortCodecs(bool ilbc160) {
  for (int i = 0; i < m_nCodecs; ++i) {
    tagTndAECodecInst c;
    if (m_pEngine->GetCodec(i, c) != 0) continue;
    switch (c.pltype) {
      case TNDAE_PT_PCMU:
      case TNDAE_PT_PCMA:
        m_G711 = c;
        break;
      case TNDAE_PT_OPUS:
        m_Opus = c;
        break;
      case TNDAE_PT_ILBC:
        m_iLBC = c;
        if (ilbc160) m_iLBC.pacsize = 160;
        break;
      case TNDAE_PT_103:
        m_Codec103 = c;
        break;
      default:
        break;
    }
  }
}

// Maps the host's codec number to a stored entry. A number not listed gives null, and the callers
// then leave the engine's send codec as it is.
static const tagTndAECodecInst* Selected(int selection, const tagTndAECodecInst& c103, const tagTndAECodecInst& ilbc,
                                         const tagTndAECodecInst& opus, const tagTndAECodecInst& g711) {
  switch (selection) {
    case 10:
      return &c103;
    case 11:
      return &ilbc;
    case 13:
      return &opus;
    case 14:
      return &g711;
    default:
      return nullptr;
  }
}

void ThreadedAudioEngineChannel::Real_SetAudioCodec() {
  int selection;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    selection = m_nSelectedCodec;
  }
  TAE_INFO("ThreadedAudioEngineChannel::SetAudioCodec(%d) ", selection);
  if (m_nRecordChannel < 0 || !m_pEngine) return;
  m_nCodecs = m_pEngine->GetNumberOfCodecs();
  SortCodecs(false);
  // If packets are being sent, the transport is taken off and sending stopped for the change, then
  // both are restored. If not, just the codec is set and recording stays off.
  const bool sending = m_bSending.load();
  if (sending) {
    m_Queues[0]->ReSetBuffer();
    m_pEngine->SetSendTransport(m_nRecordChannel, nullptr);
    m_pEngine->StopSend(m_nRecordChannel);
  }
  if (const tagTndAECodecInst* c = Selected(selection, m_Codec103, m_iLBC, m_Opus, m_G711))
    m_pEngine->SetSendCodec(m_nRecordChannel, *c);
  if (sending) {
    m_pEngine->SetSendTransport(m_nRecordChannel, this);
    m_pEngine->StartSend(m_nRecordChannel);
  }
}

// Leaves the entry in m_Scratch. True says only that there is an engine: after a search without a
// match m_Scratch holds something else, so compare its pltype with the type asked for.
bool ThreadedAudioEngineChannel::getCodecWithType(TNDAE_AUDIO_PAYLOAD_TYPE type) {
  TAE_INFO("ThreadedAudioEngineChannel::getCodecWithType(%d) enter", type);
  m_Scratch.pltype = -1;
  if (!m_pEngine) return false;
  m_nCodecs = m_pEngine->GetNumberOfCodecs();
  for (int i = 0; i < m_nCodecs; ++i) {
    if (m_pEngine->GetCodec(i, m_Scratch) == 0 && m_Scratch.pltype == type) break;
  }
  return true;
}

bool ThreadedAudioEngineChannel::InitCodec() {
  if (!m_pEngine) return false;
  SortCodecs(true);
  if (m_nRecordChannel < 0) return false;
  if (const tagTndAECodecInst* c = Selected(m_nSelectedCodec, m_Codec103, m_iLBC, m_Opus, m_G711))
    m_pEngine->SetSendCodec(m_nRecordChannel, *c);
  return true;
}

bool ThreadedAudioEngineChannel::Real_StartRecord() {
  m_MarkUs = NowUs();
  if (!m_pEngine) return false;
  if (m_bSending.load()) return true;
  if (m_nRecordChannel < 0) return false;
  m_pEngine->EnableDropSeconds(m_nRecordChannel, 2000, 1);
  m_pEngine->SetSendTransport(m_nRecordChannel, this);
  const int rv = m_pEngine->StartSend(m_nRecordChannel);
  TAE_INFO("ThreadedAudioEngineChannel::Real_StartRecord() m_gipsVoiceEngine->GIPSVE_StartSend %d ", rv);
  if (rv == 0) {
    m_bSending.store(true);
    std::lock_guard<std::mutex> lock(m_Lock);
    // Slot 0 takes the record channel's number only once sending has started.
    m_EngineChannel[0] = m_nRecordChannel;
    m_Playing[0] = true;
  }
  return rv == 0;
}

bool ThreadedAudioEngineChannel::Real_StopRecord() {
  if (!m_pEngine) return false;
  if (!m_bSending.load()) return true;
  m_Queues[0]->ReSetBuffer();
  if (m_nRecordChannel < 0) return false;
  m_pEngine->SetSendTransport(m_nRecordChannel, nullptr);
  const int rv = m_pEngine->StopSend(m_nRecordChannel);
  TAE_ERROR("ThreadedAudioEngineChannel::Real_StopRecord m_gipsVoiceEngine->GIPSVE_StopSend = %d ", rv);
  // Cleared whatever StopSend answered, so the next Real_StartRecord begins anew and does not
  // return early as already sending.
  m_bSending.store(false);
  std::lock_guard<std::mutex> lock(m_Lock);
  m_Playing[0] = false;
  return true;
}

unsigned ThreadedAudioEngineChannel::Real_GetPlaybackVolume() {
  ITndAudioEngine* engine;
  {
    std::lock_guard<std::mutex> lock(m_Lock);  // a rider's thread reads it too
    engine = m_pEngine;
  }
  // Without an engine the last stored level is returned unchanged.
  if (!engine) return m_nOutputLevel.load();
  unsigned level = 0;
  engine->GetOutputSpeechLevel(level);
  // Divides by 11 and rounds up, so any sound at all stays above 0: 0 gives 0, 1 and 11 give 1, 12
  // gives 2 and 100 gives 10.
  level = (level + 10) / 11;
  m_nOutputLevel.store(level);
  return level;
}

void ThreadedAudioEngineChannel::DrainPlaybackQueues() {
  uint8_t entry[255];
  for (int slot = 1; slot < kSlots; ++slot) {
    MultiThreadedNonLockedFIFO& q = *m_Queues[slot];
    bool first = true;
    for (;;) {
      // The length goes in as the room in the buffer and comes back as the entry's size, so it
      // must be set again for each read.
      int length = sizeof(entry), tag = 0;
      unsigned long time = 0;
      if (q.ReadAudioDataFromBuffer(entry, length, tag, time) != 0) {
        // Only a queue found empty at the first read is counted, so the counter tells on how many
        // ticks the slot had nothing waiting.
        if (first) {
          std::lock_guard<std::mutex> lock(m_Lock);
          ++m_EmptyReads[slot];
        }
        break;
      }
      first = false;
      Deliver(slot, entry, length, true);
    }
  }
}

void ThreadedAudioEngineChannel::RunDelays() {
  const int64_t now = NowUs();
  if (now - m_MarkUs >= 30000 || now < m_MarkUs) m_MarkUs = now;
  bool startRecord = false, stopRecord = false;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_bStartAllPending || m_bStopAllPending) {
      // The count reaches 0 in the tick that acts and then rests at -1, with both flags cleared,
      // until a new request sets it to 10.
      if (m_nAllCountdown > 0) --m_nAllCountdown;
      if (m_nAllCountdown == 0) {
        if (m_bStartAllPending) TAE_INFO("AE start playout");
        for (int slot = 1; slot < m_nSlotsInUse; ++slot) {
          if (m_bStartAllPending) {
            Real_StartPlayBack(slot);
          } else {
            Real_StopPlayBack(slot, true);
          }
        }
        m_bStartAllPending = m_bStopAllPending = false;
        m_nAllCountdown = -1;
      }
    }
    if (m_bRecordStartPending || m_bRecordStopPending) {
      if (m_nRecordCountdown > 0) --m_nRecordCountdown;
      if (m_nRecordCountdown == 0) {
        // The record requests are copied out and run after the lock is released, because
        // Real_StartRecord and Real_StopRecord take m_Lock themselves and would block forever
        // inside this block.
        startRecord = m_bRecordStartPending;
        stopRecord = m_bRecordStopPending;
        m_bRecordStartPending = m_bRecordStopPending = false;
        m_nRecordCountdown = -1;
      }
    }
    for (int slot = 1; slot <= 9; ++slot) {
      if (m_Playing[slot] && m_Countdown[slot] >= 0) --m_Countdown[slot];
    }
  }
  if (startRecord) Real_StartRecord();
  if (stopRecord) Real_StopRecord();
}

void ThreadedAudioEngineChannel::TearDown() {
  // Both the end command and the end flag lead here, and just the first arrival does the work.
  if (m_bEnded) return;
  m_bEnded = true;
  TAE_INFO("ThreadedAudioEngineChannel::~ThreadedAudioEngineChannel");
  // Closed first, so that new packets are turned away before the slots stop; otherwise one could
  // start a slot again.
  m_bAcceptPackets.store(false, std::memory_order_release);
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    for (int slot = 1; slot < m_nSlotsInUse; ++slot) Real_StopPlayBack(slot, false);
  }
  // Must stay outside the block above, since it takes m_Lock itself.
  Real_StopRecord();
  TAE_INFO("ThreadedAudioEngineChannel::CloseDevice");
  ITndAudioEngine* engine;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    ForgetRoutes();
    for (int& id : m_EngineChannel) id = -1;
    m_nRecordChannel = -1;
    m_nSlotsInUse = 0;
    // The pointer is cleared under the lock and the engine deleted after it, so a SendPacket call
    // that comes during the deletion can still take m_Lock and then finds no engine.
    engine = m_pEngine;
    m_pEngine = nullptr;
    m_pTndDeviceEnumerator = nullptr;
  }
  TAE_INFO("ThreadedAudioEngineChannel::close media Device");
  if (engine) DeleteEngine(engine);
  if (m_bOwnsBackend) {
    m_bFileOutput.store(false, std::memory_order_release);
    TndAeSetAudioBackend(nullptr, nullptr);  // finishes the WAV files
    m_bOwnsBackend = false;
  }
  m_Worker.Quit();
}

// ---------------------------------------------------------------- packets

bool ThreadedAudioEngineChannel::PlayoutHoldMs(int slot, uint32_t& ms) {
  // False with 0 means there is no delay to allow for. That includes output to a file, where the
  // lead was already left out by output_skip_ms in Real_Initialize.
  ms = 0;
  if (!m_bAcceptPackets.load(std::memory_order_acquire) || m_bFileOutput.load(std::memory_order_acquire)) return false;
  // Only a stream that is heard (it reports its latency) plays what the
  // engine holds that much late; a null output plays nothing.
  if (platform::audio::PlaybackLatencyUs() == 0) return false;
  ITndAudioEngine* engine;
  int id;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (slot >= m_nSlotsInUse || slot > 9 || slot < 0 || !m_Playing[slot]) return false;
    id = m_EngineChannel[slot];
    engine = m_pEngine;
  }
  // As a packet's delivery: the engine is called outside the slot lock.
  unsigned long held = 0;
  if (id < 0 || !engine || engine->GetPlayoutHold(id, held) != 0) return false;
  // Caps what the engine reports at ten seconds before narrowing it: 60 stays 60 and 12,000
  // becomes 10,000.
  ms = held > 10000 ? 10000u : static_cast<uint32_t>(held);
  return true;
}

void ThreadedAudioEngineChannel::OnRecvData(const void* bytes, int length, int slot) {
  if (length <= kSilencePacketLen) {
    TAE_WARN("ThreadedAudioEngineChannel::OnRecvData SILENCE_PACKET_LEN \n");
    return;
  }
  Deliver(slot, bytes, length, false);
}

// Callers hold m_Lock, the lock under which Deliver stores a route, so no route is stored while
// the tables change. All slots lose theirs, not just the changed one; the next packet of each
// takes the locked path once and stores it again.
void ThreadedAudioEngineChannel::ForgetRoutes() {
  for (auto& route : m_Route) route.store(-1, std::memory_order_relaxed);
  m_pRouteEngine.store(nullptr, std::memory_order_release);
}

void ThreadedAudioEngineChannel::Deliver(int slot, const void* bytes, int length, bool fromQueue) {
  if (!m_bAcceptPackets.load(std::memory_order_acquire)) return;
  // A packet that read its route before a change goes as one that took the
  // lock before it would: the engine is called after the lock in both.
  // After a teardown no route has an engine.
  ITndAudioEngine* engine = nullptr;
  // The short way needs both a cached channel number and a cached engine. If either is absent, the
  // packet takes the lock and goes through the slot tables, as the first packet after a change
  // does.
  int id = slot >= 1 && slot < kSlots ? m_Route[slot].load(std::memory_order_acquire) : -1;
  if (id >= 0) engine = m_pRouteEngine.load(std::memory_order_acquire);
  if (!engine) {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (slot >= m_nSlotsInUse || slot > 9 || slot < 0) {
      TAE_WARN("ThreadedAudioEngineChannel::OnRecvData index=%d error\n", slot);
      return;
    }
    id = m_EngineChannel[slot];
    if (id < 0) return;
    // A restart not yet carried out by the worker runs before the packet,
    // which its stop would otherwise clear; a lone stop is left to it.
    if (m_StopPending[slot] && m_StartPending[slot]) RunPendingStopStart(slot);
    // A packet starts its slot if it is not playing, so sound needs no explicit start, and a slot
    // that was stopped plays again with the next packet.
    Real_StartPlayBack(slot);
    if (!m_Playing[slot]) return;
    if (m_Active[slot] == 0) m_Active[slot] = 1;
    engine = m_pEngine;
    // While a stop or start is waiting no route is stored, so the next packet comes through here
    // again and sees the flags. Slot 0 never gets a route.
    if (slot >= 1 && !m_StopPending[slot] && !m_StartPending[slot]) {
      m_Route[slot].store(id, std::memory_order_relaxed);
      m_pRouteEngine.store(engine, std::memory_order_release);
    }
  }
  const int rv = engine->ReceivedRTPPacket(id, bytes, static_cast<unsigned>(length));
  const int64_t now = NowUs();
  const int64_t last = m_LastPacketUs.load(std::memory_order_relaxed);
  // After a packet stored at 1,000, one at 1,400 leaves the time alone and one at 2,100 moves it.
  // A clock that went back is stored at once, or the old time would stand until the clock passed
  // it.
  if (now < last || now - last >= kLastPacketStepUs) m_LastPacketUs.store(now);
  // A rider hands the packets over itself and sees this on its tick.
  if (m_nLevelRiders.load() == 0 && !m_bReadingLevel.load() && !m_bReadingLevel.exchange(true)) m_Worker.Wake();
  if (rv == -1) {
    const int refused = m_nRefused.fetch_add(1);
    // The counter's old value is tested, so the first refusal is logged and then the 301st, the
    // 601st and so on.
    if (refused % 300 == 0)
      TAE_WARN("ThreadedAudioEngineChannel::PushRecvDataToChannel AE received RTP packet can not be play %d", refused);
    return;
  }
  // Packets handed over directly and those drained from a queue are counted apart, with a log line
  // after 300 and 500 of them. Refused packets returned above and are in neither count.
  if (!fromQueue) {
    m_nDeliveredBytes += length;
    if (++m_nDelivered >= 300) {
      TAE_WARN("OnReceiveData testonly ThreadedAudioEngineChannel::PushRecvDataToChannel packets count = %d, length = "
           "%d, elapse %d second, playchannel_id %d",
           m_nDelivered, m_nDeliveredBytes, SecondsSince(m_DeliveredMark), slot);
      m_nDelivered = m_nDeliveredBytes = 0;
    }
  } else {
    m_nDrainedBytes += length;
    if (++m_nDrained >= 500) {
      TAE_WARN("ThreadedAudioEngineChannel::PushRecvDataToChannel packets count = %d, length = %d, elapse %d second",
           m_nDrained, m_nDrainedBytes, SecondsSince(m_DrainedMark));
      m_nDrained = m_nDrainedBytes = 0;
    }
  }
}

// Takes the level out, so each reading is handed over once: a second call before the next reading
// gives 0.
unsigned ThreadedAudioEngineChannel::GetPlaybackVolume() { return m_nOutputLevel.exchange(0); }

int ThreadedAudioEngineChannel::GetRecordDataCount() { return m_Queues[0]->GetRecordDataCount(); }

unsigned long ThreadedAudioEngineChannel::GetRecordData(void* buffer, int& length, unsigned long& level) {
  int tag = 0;
  unsigned long time = 0;
  if (m_Queues[0]->ReadAudioDataFromBuffer(buffer, length, tag, time) != 0) {
    // On an empty queue the level argument keeps its old value. A short packet also has level 0,
    // so the length, not the return value, tells the two apart.
    length = 0;
    return 0;
  }
  // SendPacket stores the input level in the entry's time field, so what is passed on here is a
  // level and not a time.
  level = time;
  return time;
}

void ThreadedAudioEngineChannel::SetEnableWriteDebugInfo(bool enable) {
  std::lock_guard<std::mutex> lock(m_Lock);
  // Runs on the caller's thread instead of through the list. m_Lock keeps TearDown from taking the
  // engine away during the call; with no engine the request is dropped.
  if (m_pEngine) m_pEngine->SetWriteDebugInfo(enable);
}

void ThreadedAudioEngineChannel::SetNREnable(bool enable, int) {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (m_pEngine) m_pEngine->SetNSStatus(enable, TND_NSLevel(1));
}

// ---------------------------------------------------------------- send side

int ThreadedAudioEngineChannel::SendPacket(int, const void* data, int length) {
  ITndAudioEngine* engine;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    engine = m_pEngine;
  }
  int level = 0;
  CAUCommandHandle* owner;
  {
    std::lock_guard<std::mutex> lock(m_SendLock);
    m_nSentBytes += length > 0 ? length : 0;
    if (++m_nSent >= 500) {
      TAE_WARN("ThreadedAudioEngineChannel::SendPacket packets count = %d, length = %d, elapse %d second", m_nSent,
           m_nSentBytes, SecondsSince(m_SentMark));
      m_nSent = m_nSentBytes = 0;
    }
    if (m_nMuteSkip > 0) {
      // Dropped packets still answer 0, so the engine sees them as sent, and they are in the sent
      // totals above.
      --m_nMuteSkip;
      return 0;
    }
    if (!engine) return -1;
    if (length < 0 || m_nMicMuted) return 0;
  }
  unsigned input = 0;
  // The engine is asked with neither lock held, which is why its pointer was copied first and the
  // counters are locked a second time below.
  engine->GetInputSpeechLevel(input);
  {
    std::lock_guard<std::mutex> lock(m_SendLock);
    if (length >= 13) {
      // Packets of 13 bytes or more count as voice and never get level 0, which is kept for
      // shorter ones. An input of 0 becomes 1 and adds to m_nLow; an input of 5 adds 5 to the sum
      // and 1 to m_nVoiced.
      level = input == 0 ? 1 : static_cast<int>(input);
      if (level < 2) {
        ++m_nLow;
      } else {
        m_nLevelSum += level;
        ++m_nVoiced;
      }
      ++m_nVoicedRun;
      if (level > m_nMaxLevel) m_nMaxLevel = level;
    } else {
      level = 0;
      ++m_nSilent;
      // The longest run is brought up to date only when a short packet ends a run, so one still
      // going on is not in it yet.
      if (m_nVoicedRun > m_nLongestRun) m_nLongestRun = m_nVoicedRun;
      m_nVoicedRun = 0;
    }
    owner = m_pOwner;
  }
  int stored = length;
  m_Queues[0]->WriteAudioDataToBuffer(data, stored, 0, static_cast<unsigned long>(level));
  // The call carries no data and is only a signal: the packet waits in queue 0 for GetRecordData.
  if (owner) owner->SendVOIPData(nullptr, 0, 0, 0);
  return 0;
}

int ThreadedAudioEngineChannel::SendRTCPPacket(int, const void*, int) { return 0; }

int ThreadedAudioEngineChannel::CheckInputeLowLeveL() {
  std::lock_guard<std::mutex> lock(m_SendLock);
  // SendPacket adds only levels of 2 or more to the sum, so the average is either 0 or at least 2.
  // One such packet since the last check is therefore enough for a verdict of 0.
  const int avg = m_nVoiced > 0 ? m_nLevelSum / m_nVoiced : 0;
  if (m_nLevelSum > 0) TAE_INFO("ThreadedAudioEngineChannel::m_VoiceLevelAll = %d", m_nLevelSum);
  TAE_INFO("ThreadedAudioEngineChannel::m_VoiceLevelAll = %d m_VoicePackNumAll = %d avgLevel = %f \n", m_nLevelSum,
       m_nVoiced, double(avg));
  // 0 means voice was heard, -1 that enough packets came without any, and 1 that there were too
  // few to tell. Each packet counts as 30 against the limit of 1701, so 56 packets (1680) are too
  // few and 57 (1710) suffice.
  int verdict;
  if (avg > 1) {
    TAE_WARN("ThreadedAudioEngineChannel::CheckInputeLowLeveL INPUT_OK avgLevel %f", double(avg));
    verdict = 0;
  } else if ((m_nLow + m_nVoiced + m_nSilent) * 30 >= 1701 && avg < 2) {
    TAE_WARN("ThreadedAudioEngineChannel::CheckInputeLowLeveL INPUT_LOWLEVEL countVoiceTime %d ,allVoiceTime %d avgLevel "
         "%f\t\t\t\t\t ",
         m_nLongestRun * 30, (m_nLow + m_nVoiced + m_nSilent) * 30, double(avg));
    verdict = -1;
  } else {
    TAE_WARN("ThreadedAudioEngineChannel::CheckInputeLowLeveL INPUT_NONE countVoiceTime %d ,allVoiceTime %d avgLevel "
         "%f\t\t\t\t m_VoiceLevelAll %d m_VoicePackNumAll %d",
         m_nLongestRun * 30, (m_nLow + m_nVoiced + m_nSilent) * 30, double(avg), 0, 0);
    verdict = 1;
  }
  // The current and the longest voice run are left out and go on across checks; ResetGipsPacket
  // clears them.
  m_nLow = m_nMaxLevel = m_nLevelSum = m_nSilent = m_nVoiced = 0;
  return verdict;
}

// Judges the input over several checks. One good check answers 0 and starts over; -1 comes only at
// the fifth counted check, if at least two were low; otherwise the answer is 1. Verdicts of -1, 1,
// 1, -1, 1 end in -1.
int ThreadedAudioEngineChannel::OnCheckVolume() {
  {
    std::lock_guard<std::mutex> lock(m_SendLock);
    ++m_nDetections;
  }
  // Called between the two locked parts because it takes m_SendLock itself.
  const int verdict = CheckInputeLowLeveL();
  std::lock_guard<std::mutex> lock(m_SendLock);
  int answer = 1;
  if (verdict == 0) {
    m_nLowDetections = m_nLaterInput = m_nSpare = m_nDetections = 0;
    TAE_WARN("ThreadedAudioEngineChannel::OnCheckVolume FINE Input");
    return 0;
  }
  if (verdict == -1) {
    TAE_WARN("ThreadedAudioEngineChannel::LOW input number = %d", m_nLowDetections);
    ++m_nLowDetections;
  } else if (m_nLowDetections > 0) {
    ++m_nLaterInput;
  } else {
    // An undecided check before the first low one is not counted, so the five checks begin with a
    // low one.
    m_nLowDetections = m_nLaterInput = m_nSpare = m_nDetections = 0;
  }
  if (m_nDetections >= 5) {
    if (m_nLowDetections >= 2) {
      TAE_WARN("ThreadedAudioEngineChannel::OnCheckVolume LOW input m_iLowInputNum %d, m_iAllDetectNum %d",
           m_nLowDetections, m_nDetections);
      answer = -1;
    }
    // The fifth check closes the round whatever it found, and counting starts anew.
    m_nLowDetections = m_nLaterInput = m_nSpare = m_nDetections = 0;
  }
  return answer;
}

void ThreadedAudioEngineChannel::ResetGipsPacket() {
  std::lock_guard<std::mutex> lock(m_SendLock);
  m_nLevelSum = m_nMaxLevel = m_nVoicedRun = m_nVoiced = m_nLow = m_nSilent = 0;
  m_nLongestRun = m_nLowDetections = m_nLaterInput = m_nSpare = m_nDetections = 0;
}
