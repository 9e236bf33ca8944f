/*
 * Plays sound by alternating two buffers on a sound channel, and records from a sound input
 * device. Starting playback primes both buffers from the queued records, enters the playback in a
 * locked table keyed by channel and installs a callback. Each callback then refills the buffer
 * just played and queues a buffer command followed by a callback command, which keeps the chain
 * going. Quiet, flush or a last buffer ends the playback, and its record waits on a free list for
 * NMResponseProc. Recording opens and sets up a device first, then fills a wave's block
 * asynchronously, or synchronously with thinning.
 */
#include "mediachannels/audio/soundmanager/sound_manager_channels.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "mediachannels/common/records/mc_trace.h"

using namespace platform::sound;

namespace {

// One double-buffered playback on a channel.
struct DoubleBufferPlay {
  // Queued buffer commands carry this header's address, so the record must outlive them. That is
  // why ending a playback does not delete it.
  SoundHeader header;
  SoundInfo* info = nullptr;
  SndCallBackProcPtr own = nullptr;  // the channel's callback before
  int current = 0;
  DoubleBufferPlay* next = nullptr;  // on the free list
};

// The playbacks, and the records waiting to be freed. Callbacks look their
// playback up here under the lock, so an ended one is never touched again.
struct Plays {
  std::mutex mu;
  std::map<SndChannel*, DoubleBufferPlay*> active;
  DoubleBufferPlay* freeList = nullptr;
  std::atomic<bool> notificationBusy{false};
  bool made = false;
  uint8_t silence8[2048];
  int16_t silence16[1024];
};

// The object is never deleted, so the mutex and table stay usable for late callbacks.
Plays& ThePlays() {
  static Plays* p = new Plays;  // callbacks may run during exit
  return *p;
}

SndDoubleBuffer* Buffer(SoundInfo* info, int i) { return static_cast<SndDoubleBuffer*>(info->doubleBuffers[i & 1]); }

// With the lock held: the playback is over; its record is freed later.
void EndPlay(Plays& p, SndChannel* chan) {
  // A channel without a playback is left alone, so ending one twice does no harm.
  auto it = p.active.find(chan);
  if (it == p.active.end()) return;
  DoubleBufferPlay* play = it->second;
  p.active.erase(it);
  chan->callBack = play->own;
  play->next = p.freeList;
  p.freeList = play;
}

void QueueHeader(SndChannel* chan, DoubleBufferPlay* play) {
  // The buffer command goes first, so the callback command behind it is reached only once that
  // buffer has played.
  SndCommand buffer{bufferCmd, 0, reinterpret_cast<intptr_t>(&play->header)};
  SndCommand callback{callBackCmd, 0, 0};
  // Called from the channel's callback, the queue is empty: these two are
  // at its front.
  SndDoCommand(chan, &buffer, false);
  SndDoCommand(chan, &callback, false);
}

void PointAt(DoubleBufferPlay* play, SndDoubleBuffer* db) {
  play->header.samplePtr = db->dbSoundData();
  // The length counts frames, not bytes, and a negative frame count becomes 0.
  play->header.length = static_cast<uint32_t>(std::max(0, db->dbNumFrames));
}

}  // namespace

OSErr CarbonSndPlayDoubleBuffer(SndChannel* chan, SoundInfo* info) {
  if (const int e = CheckDoubleBufferArgs(chan, info)) return e;
  if (!Buffer(info, 0) || !Buffer(info, 1)) return kSoundParamErr;
  // This takes the same non-recursive mutex, so it has to run before the lock below or the thread
  // would block itself.
  NMResponseProc();
  Plays& p = ThePlays();
  std::lock_guard<std::mutex> lock(p.mu);
  if (!p.made) {
    // Unsigned 8-bit samples are centred on 128, so zero bytes would not be silence there as they
    // are for signed 16-bit samples.
    std::memset(p.silence8, 128, sizeof p.silence8);
    std::memset(p.silence16, 0, sizeof p.silence16);
    p.made = true;
  }
  // An earlier playback on this channel must end first. That restores the channel's own callback,
  // so the one saved below is not our own procedure.
  EndPlay(p, chan);
  auto* play = new DoubleBufferPlay;
  play->info = info;
  play->header.numChannels = static_cast<uint16_t>(info->channels);
  play->header.sampleSize = static_cast<uint16_t>(info->sampleSize);
  play->header.sampleRate = info->sampleRate;
  play->header.format = info->compression ? info->compression : kSoundNotCompressed;
  PointAt(play, Buffer(info, 0));
  play->own = chan->callBack;
  p.active[chan] = play;
  chan->callBack = CarbonSndPlayDoubleBufferCallBackProc;
  SndCommand buffer{bufferCmd, 0, reinterpret_cast<intptr_t>(&play->header)};
  SndCommand callback{callBackCmd, 0, 0};
  OSErr e = SndDoCommand(chan, &buffer, false);
  if (e == noErr) e = SndDoCommand(chan, &callback, false);
  // On failure the channel gets its former callback back, and the record is freed by a later
  // NMResponseProc.
  if (e != noErr) EndPlay(p, chan);
  return e;
}

// Runs after each queued buffer and decides what the channel plays next. The lock is held
// throughout, including the refill, so FillBuffer must not call anything here that takes the same
// lock.
void CarbonSndPlayDoubleBufferCallBackProc(SndChannel* chan, SndCommand*) {
  Plays& p = ThePlays();
  std::lock_guard<std::mutex> lock(p.mu);
  auto it = p.active.find(chan);
  if (it == p.active.end()) return;  // the playback is done
  DoubleBufferPlay* play = it->second;
  SoundInfo* info = play->info;
  DoubleBufferState state;
  for (int i = 0; i < 2; ++i) {
    state.ready[i] = Buffer(info, i)->dbFlags & dbBufferReady;
    state.last[i] = Buffer(info, i)->dbFlags & dbLastBuffer;
  }
  state.current = play->current;
  // The index is kept before the state is written back, because the refill needs the buffer that
  // has just played and not the next one.
  const int played = play->current;
  const DoubleBufferAction action = OnDoubleBufferPlayed(state);
  for (int i = 0; i < 2; ++i) {
    SndDoubleBuffer* db = Buffer(info, i);
    // Only the ready bit is written back; the last-buffer bit and the others stay. This has to
    // come before the refill, which sets the ready bit itself.
    db->dbFlags = state.ready[i] ? (db->dbFlags | dbBufferReady) : (db->dbFlags & ~dbBufferReady);
  }
  play->current = state.current;
  switch (action) {
    case DoubleBufferAction::kNothing:
      return;
    case DoubleBufferAction::kCleanUp:
      // The final buffer is still queued below. With the callback swapped, the clean-up procedure
      // runs after it and ends the playback.
      PointAt(play, Buffer(info, play->current));
      chan->callBack = CarbonSndPlayDoubleBufferCleanUpProc;
      break;
    case DoubleBufferAction::kRefillPlayed:
      PointAt(play, Buffer(info, play->current));
      ASoundDoubleBackProc(chan, Buffer(info, played));
      break;
    case DoubleBufferAction::kSilenceAndRefill:
      // Silence fills the gap while the played buffer is refilled. The 2048 bytes last 512 frames
      // in 16-bit stereo and 2048 frames in 8-bit mono; a channel count of 0 is treated as 1.
      ASoundDoubleBackProc(chan, Buffer(info, played));
      if (info->sampleSize == 8) {
        play->header.samplePtr = p.silence8;
        play->header.length = sizeof p.silence8 / std::max(1, info->channels);
      } else {
        play->header.samplePtr = p.silence16;
        play->header.length = sizeof p.silence16 / 2 / std::max(1, info->channels);
      }
      break;
  }
  QueueHeader(chan, play);
}

void CarbonSndPlayDoubleBufferCleanUpProc(SndChannel* chan, SndCommand*) {
  Plays& p = ThePlays();
  {
    std::lock_guard<std::mutex> lock(p.mu);
    EndPlay(p, chan);
  }
  // The records are freed by the response procedure, off the sound thread.
  p.notificationBusy.store(true);
}

void NMResponseProc() {
  Plays& p = ThePlays();
  std::lock_guard<std::mutex> lock(p.mu);
  p.notificationBusy.store(false);
  while (DoubleBufferPlay* play = p.freeList) {
    p.freeList = play->next;
    delete play;
  }
}

bool IsDoubleBuffering(SndChannel* chan) {
  Plays& p = ThePlays();
  std::lock_guard<std::mutex> lock(p.mu);
  return p.active.count(chan) != 0;
}

OSErr MySndDoImmediate(SndChannel* chan, SndCommand* cmd) {
  if (!chan || !cmd) return kSoundParamErr;
  Plays& p = ThePlays();
  std::lock_guard<std::mutex> lock(p.mu);
  // The lock covers both the lookup and the command, so a callback cannot queue another pair
  // between them.
  if ((cmd->cmd == quietCmd || cmd->cmd == flushCmd) && p.active.count(chan)) {
    EndPlay(p, chan);
    // A quiet or flush in double-buffer mode ends what was queued too.
    SndCommand quiet{quietCmd, 0, 0};
    return SndDoImmediate(chan, &quiet);
  }
  return SndDoImmediate(chan, cmd);
}

void ASoundDoubleBackProc(SndChannel*, SndDoubleBuffer* buffer) {
  if (!buffer) return;
  // ASoundStartPlay stores the SoundInfo here; it is the only way from a bare buffer back to the
  // channel object.
  auto* info = reinterpret_cast<SoundInfo*>(buffer->dbUserInfo[0]);
  if (!IsValid(info) || info->stopping || !info->owner) return;
  static_cast<CKQAudioPlayChannel*>(info->owner)->FillBuffer(buffer);
}

void ASoundDoneCallBack(SoundInfo* info) {
  if (!info) return;
  info->done = true;
  info->playing = false;
}

// Buffer waves.

CKQBufferWave::CKQBufferWave()
    : m_play(new uint8_t[kPlayBlockBytes]()),
      m_second(new uint8_t[kSecondBlockBytes]()),
      m_record(new uint8_t[kRecordBufferBytes]()) {}

// Resets only the parameter block. Data pointers, channel and device reference survive, which lets
// two Prepare calls be combined.
void CKQBufferWave::InitBuffer() { m_params = SPB{}; }

void CKQBufferWave::Prepare(uint8_t* data, int& length) {
  InitBuffer();
  // The length is also an output: a caller's 600 comes back as 480 and -5 as 0.
  length = std::clamp(length, 0, kMaxLength);
  m_playData = data;
  m_playLength = length;
}

void CKQBufferWave::Prepare(uint8_t* data) {
  InitBuffer();
  m_recordData = data;
}

void CKQBufferWave::Prepare(SndChannel* channel, int& length) {
  InitBuffer();
  length = std::clamp(length, 0, kMaxLength);
  m_channel = channel;
}

void CKQBufferWave::Prepare(long deviceRef) {
  InitBuffer();
  m_deviceRef = deviceRef;
}

void CKQBufferWave::Release() {
  InitBuffer();
  m_playData = m_recordData = nullptr;
  m_playLength = 0;
}

// The index starts at 0 and flips on each call, so the waves come out as 0, 1, 0, 1.
CKQBufferWave* CKQChannel::GetNextBuffer() {
  CKQBufferWave* wave = &m_buffers[m_current];
  m_current ^= 1;
  return wave;
}

// The play channel.

CKQAudioPlayChannel::CKQAudioPlayChannel() = default;

// Closing in the destructor body keeps the SoundInfo and the record list alive until the sound
// channel is gone.
CKQAudioPlayChannel::~CKQAudioPlayChannel() { Close(); }

void CKQAudioPlayChannel::Init(int channels, int rate, int bits) { m_format.SetFormat(channels, rate, bits); }

bool CKQAudioPlayChannel::OpenDevice(unsigned) {
  // The old SoundInfo holds the pointers to the sound channel and both buffers, so they must be
  // released before it is replaced.
  Close();
  m_info = std::make_unique<SoundInfo>();
  m_info->doneCallback = ASoundDoneCallBack;
  m_info->owner = this;
  m_info->channels = m_format.channels;
  return false;
}

void CKQAudioPlayChannel::ReceiveData(const uint8_t* bytes, int length, unsigned time) {
  if (!bytes || length <= 0) return;
  m_list.InsertAtTail(new ACBufInfo(bytes, length, 0, m_version21 ? time : 0u));
}

// Starts or restarts playback; a call while playing answers 0 and changes nothing. The sound
// channel and buffers are made on the first start and kept over ASoundStop, so a restart reuses
// them.
int CKQAudioPlayChannel::ASoundStartPlay() {
  if (!IsValid(m_info.get())) return kSoundInfoInvalid;
  SoundInfo& info = *m_info;
  if (info.playing) return 0;
  if (!info.soundChannel) {
    SndChannel* chan = nullptr;
    const OSErr e = SndNewChannel(&chan, sampledSynth, 0, nullptr);
    if (e != noErr) return e;
    info.soundChannel = chan;
    info.sampleSize = 16;
    info.compression = kSoundNotCompressed;
    info.channels = std::max<int>(1, m_format.channels);
    info.bytesPerFrame = info.channels * 2;
    // The rate is 16.16 fixed point: 16000 Hz becomes 0x3E800000.
    info.sampleRate = static_cast<uint32_t>(PlaySampleRate(m_pcmMode, m_pcmType)) << 16;
    if (info.bufferSize <= 0) info.bufferSize = kDefaultSoundBufferSize;
    if (!StrictIsValid(&info)) {
      SndDisposeChannel(chan, true);
      // Clearing the pointer makes the next start build the channel again instead of using the
      // disposed one.
      info.soundChannel = nullptr;
      return kSoundInfoInvalid;
    }
  }
  auto* chan = static_cast<SndChannel*>(info.soundChannel);
  for (int i = 0; i < 2; ++i) {
    if (!info.doubleBuffers[i]) {
      int bytes = 0;
      if (const int e = DoubleBufferBytes(&info, bytes)) return e;
      // The header and its samples share one block, since dbSoundData points just past the header.
      // Hence the placement new here and the matching manual release in FreeDoubleBuffers.
      void* room = ::operator new(sizeof(SndDoubleBuffer) + size_t(bytes), std::nothrow);
      if (!room) return kSoundMemFull;
      info.doubleBuffers[i] = new (room) SndDoubleBuffer;
    }
    SndDoubleBuffer* db = static_cast<SndDoubleBuffer*>(info.doubleBuffers[i]);
    *db = SndDoubleBuffer{};
    // This follows the reset, which zeroes the field, and precedes the fill, which finds its owner
    // through it.
    db->dbUserInfo[0] = reinterpret_cast<intptr_t>(&info);
    ASoundDoubleBackProc(chan, db);
  }
  const OSErr e = CarbonSndPlayDoubleBuffer(chan, &info);
  if (e != noErr) return e;
  info.playing = true;
  info.paused = info.stopping = info.done = false;
  m_state = kRunning;
  return 0;
}

// Turns the first queued record into one buffer of samples. The buffer starts out empty and not
// ready, so each early return leaves it that way.
void CKQAudioPlayChannel::FillBuffer(SndDoubleBuffer* db) {
  SoundInfo& info = *m_info;
  db->dbNumFrames = 0;
  db->dbFlags &= ~dbBufferReady;
  ACBufInfo* rec = m_list.GetFirst();
  if (!rec) return;
  // An empty record is dropped and uses up this call; the record behind it waits for the next one.
  if (!rec->data || rec->length <= 0) {
    rec->valid = 0;
    m_list.CleanInvalidBuf();
    return;
  }
  // Timing applies only in this mode and with a play time attached. With m_timeStamp on, the
  // record sets the play time; otherwise a record later than the play time stays queued.
  if (m_version21 && m_playTime) {
    if (m_timeStamp) {
      // Records that came with one time play 30 ms apart from it.
      CVoIPScopedLock<CVoIPCriticalSection> lock(m_list.lock());
      // The step grows with each match: three records stamped 1000 become 1000, 1030 and 1060.
      unsigned step = 0;
      for (ACBufInfo* r = rec->next; r; r = r->next)
        if (r->valid && r->time == rec->time) r->time += (step += 30);
      *m_playTime = rec->time;
    } else if (rec->time > *m_playTime) {
      return;  // not due yet
    }
  }
  const int take = std::min(rec->length, DecodeChunkLimit(m_version21));
  std::memset(m_decode, 0, sizeof m_decode);
  // Without a codec nothing is decoded, the buffer stays not ready and the record is still used
  // up.
  int decoded = m_codec ? m_codec->Decode(rec->data, take, m_decode, kDecodeBufferBytes) : 0;
  // Bounds the codec's answer, so a negative count copies nothing and a large one cannot run past
  // m_decode or the configured buffer size.
  decoded = std::clamp(decoded, 0, std::min(kDecodeBufferBytes, info.bufferSize));
  std::memcpy(db->dbSoundData(), m_decode, size_t(decoded));
  // 640 decoded bytes make 320 frames in 16-bit mono or 160 in stereo; a partial frame at the end
  // is not counted.
  db->dbNumFrames = info.bytesPerFrame > 0 ? decoded / info.bytesPerFrame : 0;
  if (db->dbNumFrames > 0) db->dbFlags |= dbBufferReady;
  m_volumeFlag = true;
  // Clearing valid lets CleanInvalidBuf remove the record, so rec must not be used after that
  // call.
  rec->valid = 0;
  m_list.CleanInvalidBuf();
}

int CKQAudioPlayChannel::ASoundStop() {
  if (!m_info || !m_info->soundChannel) return 0;
  // Ending the double buffering first means no fill runs after this.
  SndCommand quiet{quietCmd, 0, 0};
  const OSErr e = MySndDoImmediate(static_cast<SndChannel*>(m_info->soundChannel), &quiet);
  m_list.CleanAllBuf();
  m_info->playing = false;
  return e;
}

// Pauses by flushing, which ends the double buffering but leaves playing set. ResumeSound relies
// on that mark to start again.
int CKQAudioPlayChannel::APauseSound() {
  if (!m_info || !m_info->soundChannel) return 0;
  SndCommand flush{flushCmd, 0, 0};
  return MySndDoImmediate(static_cast<SndChannel*>(m_info->soundChannel), &flush);
}

int CKQAudioPlayChannel::ASoundPause() {
  if (!m_info || !m_info->soundChannel) return 0;
  // A rate multiplier of 0 halts the channel in place, so the double buffering stays registered
  // and can simply go on.
  const uint32_t stop = 0;
  m_info->paused = true;
  return SndSetInfo(static_cast<SndChannel*>(m_info->soundChannel), siRateMultiplier, &stop);
}

int CKQAudioPlayChannel::ResumeSound() {
  if (!m_info || !m_info->soundChannel) return 0;
  auto* chan = static_cast<SndChannel*>(m_info->soundChannel);
  // This is 1.0 in 16.16 fixed point, normal speed.
  const uint32_t one = 0x10000;
  m_info->paused = false;
  if (const OSErr e = SndSetInfo(chan, siRateMultiplier, &one)) return e;
  // A flush ended the double buffering: start it again.
  if (m_info->playing && !IsDoubleBuffering(chan)) {
    // ASoundStartPlay returns at once while playing is set, so it is cleared first.
    m_info->playing = false;
    return ASoundStartPlay();
  }
  return 0;
}

int CKQAudioPlayChannel::ASetPlayVolume(SoundInfo* info, int volume) {
  if (!IsValid(info) || !info->soundChannel) return kSoundInfoInvalid;
  const intptr_t v = volume & 0xFFFF;
  // The volume goes into both halves of the parameter, one for each stereo side: 256 becomes
  // 0x01000100.
  SndCommand cmd{volumeCmd, 0, (v << 16) | v};
  return SndDoImmediate(static_cast<SndChannel*>(info->soundChannel), &cmd);
}

int16_t CKQAudioPlayChannel::GetLatestSample() {
  // GetNextBuffer flips the index after answering, so the other index is the wave it handed out
  // last.
  const CKQBufferWave& idle = m_buffers[m_current ^ 1];
  if (!idle.playData() || idle.playLength() < 2) return 0;
  int16_t s = 0;
  // Copying avoids a misaligned 16-bit read, as the data is a plain byte pointer.
  std::memcpy(&s, idle.playData(), 2);
  return s;
}

void CKQAudioPlayChannel::FreeDoubleBuffers() {
  if (!m_info) return;
  for (void*& b : m_info->doubleBuffers) {
    if (b) {
      // The buffer was built by placement new in raw storage, so the destructor and the release
      // are separate steps.
      static_cast<SndDoubleBuffer*>(b)->~SndDoubleBuffer();
      ::operator delete(b);
    }
    b = nullptr;
  }
}

void CKQAudioPlayChannel::Close() {
  if (m_info && m_info->soundChannel) {
    auto* chan = static_cast<SndChannel*>(m_info->soundChannel);
    SndCommand quiet{quietCmd, 0, 0};
    MySndDoImmediate(chan, &quiet);
    SndDisposeChannel(chan, true);  // no callback runs after this
    m_info->soundChannel = nullptr;
    // The playback records are freed only after the channel is disposed, because its queued
    // commands may still point at their headers. The sample buffers follow for the same reason.
    NMResponseProc();
  }
  FreeDoubleBuffers();
  m_list.CleanAllBuf();
  if (m_info) m_info->playing = false;
  if (m_state != kClosed) m_state = kOpen;
}

// The record channel.

CKQAudioRecordChannel::CKQAudioRecordChannel() = default;

// The base class's waves, into which an asynchronous recording writes, are still alive here, so
// the device is stopped in time.
CKQAudioRecordChannel::~CKQAudioRecordChannel() { Close(); }

bool CKQAudioRecordChannel::OpenDevice(unsigned) {
  Close();
  m_mode = 9;
  std::string name, remembered;
  bool chosen = false;
  for (;;) {
    // The index is a member and is not reset here, so another open continues after the last device
    // looked at.
    const OSErr e = SPBGetIndexedDevice(static_cast<short>(m_deviceIndex++), &name);
    if (e == siBadSoundInDevice) {
      // The name left from the last device looked at counts too.
      if (!name.empty() && name != kBuiltIn) remembered = name;
      break;
    }
    if (e != noErr) break;
    // Takes the first device that is neither the built-in one nor DV Audio. Given Built-in audio,
    // DV Audio and a USB microphone, the microphone is chosen.
    if (name == "iSight" || (name != kBuiltIn && name != "DV Audio")) {
      chosen = true;
      break;
    }
    if (name != kBuiltIn) remembered = name;
  }
  if (!chosen) {
    // With only Built-in audio and DV Audio present, DV Audio was remembered and is opened. With
    // the built-in device alone nothing was remembered, and the open fails.
    if (remembered.empty()) return true;
    name = remembered;
  }
  long ref = 0;
  if (SPBOpenDevice(name, siWritePermission, &ref) != noErr) return true;
  // Stored before the later steps can fail, so Close still finds and closes the device.
  m_deviceRef = ref;
  m_deviceName = name;
  m_notBuiltIn = name != kBuiltIn;

  uint32_t rate = 0;
  if (SPBGetDeviceInfo(ref, siSampleRate, &rate) != noErr) {
    MacDebugTrace2(kQvxVoipModule, "GetDeviceInfo SampleRate Error");
    rate = 44100u << 16;
  }
  // Converts from 16.16 fixed point: 0xAC440000 gives 44100.
  m_rate = rate / 65536.0;
  int16_t channels = 0;
  bool knownChannels = true;
  if (SPBGetDeviceInfo(ref, siNumberChannels, &channels) != noErr) {
    MacDebugTrace2(kQvxVoipModule, " GetDeviceInfo nChannelNums Error");
    channels = 2;
    knownChannels = false;
  }
  m_channels = channels;
  // An unknown channel count is passed as 0, although m_channels falls back to 2 for the setup.
  m_mode = RecordMode(knownChannels ? channels : 0, m_rate, m_mode);
  if (SetupDevice() != noErr) return true;
  RecordBufferLength(m_mode, m_bufferLength);
  m_state = kOpen;
  return false;
}

// Applies the settings in order and stops at the first error, which is returned. OpenDevice must
// have set m_rate and m_channels beforehand.
OSErr CKQAudioRecordChannel::SetupDevice() {
  const uint32_t rate = static_cast<uint32_t>(m_rate * 65536.0);
  const int16_t size = 16, littleEndian = 1, channels = static_cast<int16_t>(m_channels), on = 1;
  const OSType none = kSoundNotCompressed;
  OSErr e = SPBSetDeviceInfo(m_deviceRef, siSampleRate, &rate);
  if (e == noErr) e = SPBSetDeviceInfo(m_deviceRef, siSampleSize, &size);
  if (e == noErr) e = SPBSetDeviceInfo(m_deviceRef, siLittleEndian, &littleEndian);
  if (e == noErr) e = SPBSetDeviceInfo(m_deviceRef, siNumberChannels, &channels);
  if (e == noErr) e = SPBSetDeviceInfo(m_deviceRef, siCompressionType, &none);
  if (e == noErr) e = SPBSetDeviceInfo(m_deviceRef, siContinuous, &on);
  long deviceBuffer = 0;
  if (e == noErr) e = SPBGetDeviceInfo(m_deviceRef, siDeviceBufferInfo, &deviceBuffer);
  return e;
}

int CKQAudioRecordChannel::StartRecording() {
  m_state = kRunning;
  return StartToRecord();
}

void MyRecCompToSend(SPB*) {}

// Returns once the recording has begun. The parameter block and the samples live in the first
// wave, so that wave must not be prepared again while the recording runs, as preparing clears the
// block.
int CKQAudioRecordChannel::StartToRecord() {
  if (m_deviceRef < 0) return kRecordFailed;
  CKQBufferWave& wave = m_buffers[0];
  wave.Prepare(m_deviceRef);
  SPB& block = wave.params();
  block.inRefNum = m_deviceRef;
  block.count = static_cast<uint32_t>(m_bufferLength);
  block.bufferLength = CKQBufferWave::kPlayBlockBytes;
  block.bufferPtr = wave.playBlock();
  block.completionRoutine = MyRecCompToSend;
  return SPBRecord(&block, true) == noErr ? 0 : kRecordFailed;
}

int CKQAudioRecordChannel::WaitForRecordBufferFull() { return 0; }

int CKQAudioRecordChannel::RecordWaveBuffer(CKQBufferWave* wave) {
  if (!wave || m_deviceRef < 0) return kRecordFailed;
  uint8_t* out = wave->recordData();
  if (!out) return kRecordFailed;
  // Both Prepare calls clear the parameter block, so its fields are filled in only after them.
  wave->Prepare(m_deviceRef);
  wave->Prepare(out);
  SPB& block = wave->params();
  block.inRefNum = m_deviceRef;
  block.count = 11 * CKQBufferWave::kMaxLength;
  // The record buffer holds 3840 bytes: what would not fit is never asked
  // for, and the 320 bytes written below come from the first 3520.
  block.bufferLength = CKQBufferWave::kRecordBufferBytes;
  uint8_t* buf = wave->recordBuffer();
  block.bufferPtr = buf;
  if (SPBRecord(&block, false) != noErr) return kRecordFailed;
  // The first channel of 16-bit stereo.
  const uint32_t got = block.count & ~3u;
  // Works in place: the write position 2i never passes the read position 4i, so going upwards
  // overwrites no unread frame. A full 3840 bytes hold 960 frames and leave 1920 bytes of one
  // channel.
  for (uint32_t i = 0; i < got / 4; ++i) std::memmove(buf + 2 * i, buf + 4 * i, 2);
  const uint32_t half = got / 2;
  // Of every 22 samples, those at byte offsets 0, 6, …, 42: into 320 bytes.
  int written = 0;
  // Each 44-byte group yields 8 samples, or 16 bytes, so 20 groups (880 bytes) fill the 320. At
  // 44100 Hz, keeping 8 of 22 samples gives about 16036 per second.
  for (uint32_t g = 0; g + 44 <= half && written < kThinnedBytes; g += 44)
    for (uint32_t off = 0; off <= 42 && written < kThinnedBytes; off += 6, written += 2)
      std::memcpy(out + written, buf + g + off, 2);
  // A short recording is padded with zeros, so the caller gets 320 defined bytes on success.
  std::memset(out + written, 0, size_t(kThinnedBytes - written));
  std::memset(buf, 0, 2880);
  return 0;
}

int CKQAudioRecordChannel::SetDeviceGain(long fixed) {
  if (m_deviceRef < 0) return -1;
  const uint32_t gain = static_cast<uint32_t>(fixed);
  return SPBSetDeviceInfo(m_deviceRef, siInputGain, &gain);
}

int CKQAudioRecordChannel::SetDeviceGainA(long percent) {
  if (m_deviceRef < 0) return -1;
  // The conversion depends on whether the device is the built-in one, so a device should be open
  // before a percentage is set.
  return SetDeviceGain(DeviceGainFixed(static_cast<int>(percent), !m_notBuiltIn));
}

long CKQAudioRecordChannel::GetDeviceGain() {
  // 0x8000 is 0.5 in 16.16 fixed point. It also stands in when the gain cannot be read, so a
  // caller cannot tell that case from a real 0.5.
  if (m_deviceRef < 0) return 0x8000;
  uint32_t gain = 0;
  if (SPBGetDeviceInfo(m_deviceRef, siInputGain, &gain) != noErr) return 0x8000;
  return static_cast<long>(gain);
}

void CKQAudioRecordChannel::Close() {
  // The negative reference marks a closed device, so the destructor can call this again after an
  // explicit Close. Recording is stopped before the device is closed.
  if (m_deviceRef >= 0) {
    SPBStopRecording(m_deviceRef);
    SPBCloseDevice(m_deviceRef);
  }
  m_deviceRef = -1;
  m_state = kClosed;
}
