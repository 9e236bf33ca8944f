/*
 * Plays 16-bit audio on a pull model. The renderer queues incoming frames in a buffer manager; the
 * output device's render callback asks the play channel for bytes, and that drains the manager
 * frame by frame, converts to float at the current volume and passes the data through a ring.
 * Control runs the other way, from renderer to play channel to output unit. What the controlling
 * side changes during playback reaches the pull through atomics, and the ring is cleared by
 * request because the pull is its user. A unit must be stopped before anything its callback reads
 * is destroyed.
 */
#include "video/SvcClientEngine/vlx_mac_audio_player.h"

#include <algorithm>
#include <cstring>

#include "platform/base/run_loop.h"
#include "video/SvcClientEngine/vlx_audio_device.h"
#include "video/common/vlx_trace.h"

namespace pa = platform::audio;

// ---- ring -------------------------------------------------------------

CVlxMacAudioDataRingBuffer::CVlxMacAudioDataRingBuffer(unsigned long capacity)
    : m_uCapacity(std::min(capacity, kMaxCapacity)) {
  // A capacity of zero allocates nothing; store and fetch refuse to work without a base.
  if (m_uCapacity > 0) m_pBase = new unsigned char[m_uCapacity];
  m_pWrite = m_pRead = m_pBase;
}

CVlxMacAudioDataRingBuffer::~CVlxMacAudioDataRingBuffer() { delete[] m_pBase; }

// Takes the whole block or none of it: 0 when stored, 1 when there is no room, -1 without data or
// memory.
int CVlxMacAudioDataRingBuffer::StoreAudioData(const void* data, unsigned long length) {
  if (data == nullptr || m_pBase == nullptr) return -1;
  // An exact fit is refused too, so at least one byte stays free and equal pointers can only mean
  // an empty ring. With a capacity of 16 and 8 bytes stored, 7 more fit and 8 do not.
  if (length + m_uStored >= m_uCapacity) return 1;
  // An empty ring starts again at its base, so a steady pull keeps to its
  // first bytes instead of walking the whole ring through the cache.
  if (m_uStored == 0) m_pWrite = m_pRead = m_pBase;
  const auto* src = static_cast<const unsigned char*>(data);
  // The copy is split at the end of the memory. With capacity 10, write offset 7 and length 5,
  // three bytes go to the tail, two to the base, and the write offset becomes 2. A block that just
  // fills the tail puts the pointer back at the base, never at the end.
  const unsigned long tail = static_cast<unsigned long>(m_pBase + m_uCapacity - m_pWrite);
  const unsigned long first = std::min(length, tail);
  std::memcpy(m_pWrite, src, first);
  std::memcpy(m_pBase, src + first, length - first);
  m_pWrite = length < tail ? m_pWrite + length : m_pBase + (length - first);
  m_uStored += length;
  return 0;
}

// length is the wish on entry and the number of bytes taken on return, which may be smaller. A
// null dest discards the bytes but still advances the ring.
int CVlxMacAudioDataRingBuffer::FetchAudioData(void* dest, unsigned long& length) {
  if (m_pBase == nullptr || m_uStored == 0) {
    length = 0;
    return -1;
  }
  const unsigned long n = std::min(length, m_uStored);
  const unsigned long tail = static_cast<unsigned long>(m_pBase + m_uCapacity - m_pRead);
  const unsigned long first = std::min(n, tail);
  if (dest != nullptr) {
    auto* out = static_cast<unsigned char*>(dest);
    std::memcpy(out, m_pRead, first);
    std::memcpy(out + first, m_pBase, n - first);
  }
  m_pRead = n < tail ? m_pRead + n : m_pBase + (n - first);
  m_uStored -= n;
  length = n;
  return 0;
}

// Also the ring's self-check: if the pointers and the count disagree, the contents are dropped and
// the ring is rebuilt empty.
unsigned long CVlxMacAudioDataRingBuffer::GetDataLengthOfBuffer() {
  if (CheckBufferValid()) return m_uStored;
  if (m_pBase != nullptr) ResetBuffer();
  return 0;
}

bool CVlxMacAudioDataRingBuffer::CheckBufferValid() const {
  if (m_pBase == nullptr || m_pRead == nullptr || m_pWrite == nullptr) return false;
  const unsigned char* end = m_pBase + m_uCapacity;
  if (m_pRead < m_pBase || m_pRead > end || m_pWrite < m_pBase || m_pWrite > end) return false;
  // Equal pointers mean empty, since StoreAudioData never fills the ring completely.
  if (m_pWrite == m_pRead) return m_uStored == 0;
  if (m_pWrite > m_pRead) return m_pWrite == m_pRead + m_uStored;
  // The data wraps here. With capacity 10, read offset 7, write offset 2 and 5 bytes stored, both
  // sides come to 12.
  return m_pWrite + m_uCapacity == m_pRead + m_uStored;
}

void CVlxMacAudioDataRingBuffer::CleanBuffer() {
  m_uStored = 0;
  m_pWrite = m_pRead = m_pBase;
}

// The new ring has kMaxCapacity bytes, whatever size the constructor was given, and the stored
// data is lost.
void CVlxMacAudioDataRingBuffer::ResetBuffer() {
  delete[] m_pBase;
  m_uCapacity = kMaxCapacity;
  m_pBase = new unsigned char[m_uCapacity];
  CleanBuffer();
}

// ---- output unit ------------------------------------------------------

CVlxAudioUnitPlayChannel::CVlxAudioUnitPlayChannel() = default;

// The render callback holds a bare pointer to this object, so the device is stopped and closed
// before the members go.
CVlxAudioUnitPlayChannel::~CVlxAudioUnitPlayChannel() {
  StopPlayChannel();
  if (m_pUnit) m_pUnit->Close();
}

// Mono is described as two separate float planes of 4 bytes per frame, which OutputProc later
// fills with the same samples. Two or more channels are interleaved: stereo has 8 bytes per frame.
// Either way mChannelsPerFrame is at least 2.
void CVlxAudioUnitPlayChannel::SetASBDFormatCanonical(int channels, double sampleRate) {
  m_Format = {};
  m_Format.mSampleRate = sampleRate;
  m_Format.mFormatID = pa::kAudioFormatLinearPCM;
  m_Format.mFormatFlags = channels < 2
                              ? pa::kAudioFormatFlagIsFloat | pa::kAudioFormatFlagIsPacked |
                                    pa::kAudioFormatFlagIsNonInterleaved
                              : pa::kAudioFormatFlagIsFloat | pa::kAudioFormatFlagIsPacked;
  m_Format.mFramesPerPacket = 1;
  m_Format.mChannelsPerFrame = static_cast<uint32_t>(std::max(channels, 2));
  m_Format.mBitsPerChannel = 32;
  m_Format.mBytesPerFrame = channels <= 1 ? 4 : 4 * m_Format.mChannelsPerFrame;
  m_Format.mBytesPerPacket = m_Format.mBytesPerFrame;
}

// An empty result stands for the default output, which device id 0 asks for directly.
std::string CVlxAudioUnitPlayChannel::UidOf(unsigned int deviceId) {
  if (deviceId == 0) return {};
  for (const pa::DeviceInfo& d : VlxAudioBackend().Devices()) {
    if (d.has_output && d.index == deviceId) return d.uid;
  }
  return {};  // no such output: the default one
}

int CVlxAudioUnitPlayChannel::OpenUnit() {
  pa::Backend& backend = VlxAudioBackend();
  pa::UnitOptions options;
  options.format = {static_cast<uint32_t>(m_nSampleRate > 0 ? m_nSampleRate : 0), m_Format.mChannelsPerFrame};
  options.block_frames = 512;
  options.loop = VlxAudioLoop();
  // Without an audio loop of its own, the unit is tied to the run loop of the calling thread.
  if (options.loop == nullptr) options.loop = &platform::RunLoop::Current();
  auto render = [this](float* interleaved, size_t frames) { Render(interleaved, frames); };
  m_pUnit = backend.OpenOutput(m_DeviceUid, options, render);
  // A named device that will not open is given up for the default one, and the stored uid is
  // cleared to match.
  if (!m_pUnit && !m_DeviceUid.empty()) {
    m_DeviceUid.clear();
    m_pUnit = backend.OpenOutput("", options, render);
  }
  return m_pUnit ? 0 : -1;
}

// A second call after success changes nothing, whatever its arguments. After a failed open the
// flag stays false, so Init can be tried again.
int CVlxAudioUnitPlayChannel::Init(int channels, int sampleRate, unsigned int deviceId, CVlxAUCommandHandle* handle) {
  if (m_bInitialized) return 0;
  m_uDeviceID = deviceId;
  m_pHandle = handle;
  m_nSampleRate = sampleRate;
  SetASBDFormatCanonical(channels, sampleRate);
  m_uChannels = m_Format.mChannelsPerFrame;
  // Sized before the unit is opened, so that Render has its space ready and need not allocate. In
  // the planar case each channel owns one run of kChunkFrames samples.
  m_Scratch.assign(kChunkFrames * m_Format.mChannelsPerFrame, 0.0f);
  m_DeviceUid = UidOf(deviceId);
  if (m_DeviceUid.empty()) m_uDeviceID = 0;
  if (OpenUnit() != 0) return -1;
  m_bInitialized = true;
  return 0;
}

// Cuts the device's request into chunks that fit the scratch space, pulls each through OutputProc
// and spreads it over the device's channels. Frames that were not delivered are not written here.
void CVlxAudioUnitPlayChannel::Render(float* interleaved, size_t frames) {
  const size_t out_channels = m_pUnit ? std::max<size_t>(m_pUnit->format().channels, 1) : m_uChannels;
  const bool planar = (m_Format.mFormatFlags & pa::kAudioFormatFlagIsNonInterleaved) != 0;
  const size_t chpf = m_Format.mChannelsPerFrame;
  for (size_t done = 0; done < frames;) {
    const size_t n = std::min(frames - done, kChunkFrames);
    pa::AudioBufferList list;
    if (planar) {
      list.mNumberBuffers = 2;
      for (uint32_t c = 0; c < 2; ++c) {
        list.mBuffers[c] = {1, static_cast<uint32_t>(n * sizeof(float)), m_Scratch.data() + c * kChunkFrames};
      }
    } else {
      // The device's own buffer when it has the unit's layout.
      float* target = out_channels == chpf ? interleaved + done * out_channels : m_Scratch.data();
      list.mNumberBuffers = 1;
      list.mBuffers[0] = {static_cast<uint32_t>(chpf), static_cast<uint32_t>(n * chpf * sizeof(float)), target};
    }
    // The byte sizes in the list work both ways: going in they state the room, coming out they
    // state what was delivered.
    OutputProc(this, static_cast<unsigned int>(n), &list);
    float* out = interleaved + done * out_channels;
    if (planar && out_channels == 2) {
      const size_t got = list.mBuffers[0].mDataByteSize / sizeof(float);
      const float* left = m_Scratch.data();
      const float* right = left + kChunkFrames;
      for (size_t i = 0; i < got; ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
      }
    } else if (!planar && out_channels == chpf) {
      // Pulled in place; what was not delivered stays silent.
    } else if (planar) {
      const size_t got = list.mBuffers[0].mDataByteSize / sizeof(float);
      for (size_t i = 0; i < got; ++i) {
        // Further device channels repeat the pair: three channels get left, right, left.
        for (size_t c = 0; c < out_channels; ++c) out[i * out_channels + c] = m_Scratch[(c % 2) * kChunkFrames + i];
      }
    } else {
      const size_t got = list.mBuffers[0].mDataByteSize / (chpf * sizeof(float));
      for (size_t i = 0; i < got; ++i) {
        // The modulo repeats the unit's channels on a wider device; a narrower one gets just the
        // first ones. Two channels on four outputs play as 0, 1, 0, 1.
        for (size_t c = 0; c < out_channels; ++c) out[i * out_channels + c] = m_Scratch[i * chpf + c % chpf];
      }
    }
    done += n;
  }
}

// The answer is 0 in every case; a lack of data shows only in the byte sizes.
int CVlxAudioUnitPlayChannel::OutputProc(void* refCon, unsigned int frames, pa::AudioBufferList* list) {
  if (list == nullptr || list->mNumberBuffers == 0) return 0;
  const uint32_t count = std::min(list->mNumberBuffers, pa::kMaxListBuffers);
  // What the first buffer holds; the pull never asks for more.
  const unsigned long room = list->mBuffers[0].mDataByteSize;
  // Cleared before any check, so each early return below reads as nothing delivered.
  for (uint32_t i = 0; i < count; ++i) list->mBuffers[i].mDataByteSize = 0;
  auto* self = static_cast<CVlxAudioUnitPlayChannel*>(refCon);
  if (self == nullptr || self->m_pHandle == nullptr || !self->IsStarted()) return 0;
  void* data = list->mBuffers[0].mData;
  // The room decides for mono. 512 frames ask for 512 x 2 x 4 = 4096 bytes, but a plane holds
  // 2048, which is exactly 512 mono samples. For stereo the single interleaved buffer has room for
  // all 4096.
  const unsigned long want = std::min(static_cast<unsigned long>(frames) * self->m_uChannels * 4, room);
  const long n = self->m_pHandle->ReadInputAudioData(data, want);
  if (n <= 0) return 0;
  for (uint32_t i = 0; i < count; ++i) {
    // The source is one channel when there are two planes, so the second plane gets a copy.
    if (i > 0) std::memcpy(list->mBuffers[i].mData, list->mBuffers[0].mData, static_cast<size_t>(n));
    list->mBuffers[i].mDataByteSize = static_cast<uint32_t>(n);
  }
  return 0;
}

int CVlxAudioUnitPlayChannel::StartPlayChannel() {
  if (IsStarted()) return 0;
  if (!m_pUnit) return -1;
  // Marked first, so that the first pull already finds the unit started.
  m_bStarted.store(true, std::memory_order_release);
  // While paused the unit only counts as started; PausePlayChannel(false) starts the device later.
  if (m_bPaused.load(std::memory_order_relaxed)) return 0;
  if (!m_pUnit->Start()) {
    m_bStarted.store(false, std::memory_order_release);
    return -1;
  }
  return 0;
}

// The pause flag survives a stop, so a later start while paused again leaves the device still.
int CVlxAudioUnitPlayChannel::StopPlayChannel() {
  if (!IsStarted()) return 0;
  if (m_pUnit) m_pUnit->Stop();
  m_bStarted.store(false, std::memory_order_release);
  return 0;
}

// Before the start only the flag is stored, and StartPlayChannel honours it. Repeating the current
// state does nothing.
int CVlxAudioUnitPlayChannel::PausePlayChannel(bool pause) {
  if (m_bPaused.load(std::memory_order_relaxed) == pause) return 0;
  m_bPaused.store(pause, std::memory_order_relaxed);
  if (IsStarted() && m_pUnit) {
    if (pause) {
      m_pUnit->Stop();
    } else {
      m_pUnit->Start();
    }
  }
  return 0;
}

// The old unit is closed before the new one opens. Playback resumes only if it was running, and a
// pause set earlier still holds because StartPlayChannel checks it.
int CVlxAudioUnitPlayChannel::ResetOutputDevice(unsigned int deviceId) {
  const bool started = IsStarted();
  StopPlayChannel();
  if (m_pUnit) m_pUnit->Close();
  m_pUnit.reset();
  m_uDeviceID = deviceId;
  m_DeviceUid = UidOf(deviceId);
  if (m_DeviceUid.empty()) m_uDeviceID = 0;
  if (OpenUnit() != 0) return -1;
  return started ? StartPlayChannel() : 0;
}

// ---- play channel -----------------------------------------------------

VlxAudioPlayChannel::VlxAudioPlayChannel() = default;

VlxAudioPlayChannel::~VlxAudioPlayChannel() {
  // The units go first: no pull runs once they are stopped.
  if (m_pUnit) m_pUnit->StopPlayChannel();
  m_pUnit.reset();
  m_OldUnits.clear();
}

int VlxAudioPlayChannel::Init(unsigned int deviceId, int channels, int sampleRate, unsigned int frameBytes,
                              unsigned int sourceId) {
  m_uDeviceID = deviceId;
  m_nChannels = channels;
  m_dSampleRate = sampleRate;
  m_uFrameBytes = frameBytes;
  m_uSourceId = sourceId;
  // Rounded up to whole 16-bit samples, so an odd byte count still fits: 5 bytes get 3 samples.
  m_Pcm.assign((frameBytes + 1) / 2, 0);
  m_Float.assign(frameBytes, 0.0f);  // 4 x frameBytes bytes
  // 16 bytes per sample period: at 48000 Hz that is 768000 bytes, or 4 seconds of mono float and 2
  // of stereo, unless the ring's own cap is lower. A rate of zero or less gives a ring without
  // memory.
  const unsigned long ring = sampleRate > 0 ? static_cast<unsigned long>(sampleRate) * 16 : 0;
  m_pRing = std::make_unique<CVlxMacAudioDataRingBuffer>(ring);
  m_bInitialized = true;
  return 0;
}

// Each start builds a fresh unit. The previous one is stopped and parked in m_OldUnits, where it
// stays until the channel is destroyed.
int VlxAudioPlayChannel::StartPlay() {
  if (m_pUnit) {
    // Two units must never pull from one ring.
    m_pUnit->StopPlayChannel();
    m_OldUnits.push_back(std::move(m_pUnit));
  }
  m_pUnit = std::make_unique<CVlxAudioUnitPlayChannel>();
  const int rv = m_pUnit->Init(m_nChannels, static_cast<int>(m_dSampleRate), m_uDeviceID, this);
  if (rv != 0) return rv;
  return m_pUnit->StartPlayChannel();
}

int VlxAudioPlayChannel::StopPlay() {
  if (!m_pUnit) return 0;
  const int rv = m_pUnit->StopPlayChannel();
  m_pUnit.reset();
  return rv;
}

// Without a unit the request is not recorded. Pausing also asks for the ring to be emptied, so
// that resuming does not play sound from before the pause.
int VlxAudioPlayChannel::PausePlay(bool pause) {
  if (m_bInitialized && m_pUnit) {
    m_pUnit->PausePlayChannel(pause);
    m_bPaused.store(pause, std::memory_order_relaxed);
    if (pause) CleanBufferedData();
  }
  return 0;
}

// The ring has no lock and may be in use by a pull, so this only raises a flag; the next
// ReadInputAudioData empties the ring.
void VlxAudioPlayChannel::CleanBufferedData() { m_bClearRequest.store(true, std::memory_order_release); }

int VlxAudioPlayChannel::ResetOutputDevice(unsigned int deviceId) {
  if (deviceId == m_uDeviceID) return 0;
  m_uDeviceID = deviceId;
  // With no unit yet the new id is merely remembered, and StartPlay opens that device.
  if (!m_pUnit) return 0;
  m_pUnit->StopPlayChannel();
  const int rv = StartPlay();
  // StartPlay made a new unit that knows nothing of the pause, so it is passed on here.
  if (m_bPaused.load(std::memory_order_relaxed) && m_pUnit) m_pUnit->PausePlayChannel(true);
  return rv;
}

void VlxAudioPlayChannel::SetVolume(float volume) {
  m_fVolume.store(std::clamp(volume, 0.0f, 1.0f), std::memory_order_relaxed);
}

// The pull calls through this pointer, so the controller must outlive its use. Null turns the sync
// reports off.
void VlxAudioPlayChannel::SetAVSyncListenController(IAVSyncListenController* controller) {
  m_pSync.store(controller, std::memory_order_release);
}

void VlxAudioPlayChannel::Convert_Int16_Float32(const int16_t* in, float* out, unsigned long count, float volume) {
  // Maps the 16-bit range to -1.0 up to just below 1.0 before volume. A sample of 16384 at volume
  // 0.5 becomes 0.25.
  const float scale = volume * (1.0f / 32768.0f);
  for (unsigned long i = 0; i < count; ++i) out[i] = scale * static_cast<float>(in[i]);
}

// Tops the ring up with whole frames until it holds want bytes, then hands out what is there; the
// result may be shorter than want, and 0 means nothing. With want at 2048 and frames of 640 bytes,
// each frame becomes 1280 float bytes, so two are taken and 512 bytes remain for the next pull.
long VlxAudioPlayChannel::ReadInputAudioData(void*& buffer, unsigned long want) {
  if (!m_pRing || m_Pcm.empty() || m_Float.empty() || m_pBufferMgr == nullptr) return 0;
  // The exchange takes the request and lowers the flag in one step, so a request raised meanwhile
  // is kept for the next pull.
  if (m_bClearRequest.exchange(false, std::memory_order_acq_rel)) m_pRing->CleanBuffer();
  const unsigned long samples = m_uFrameBytes / 2;
  while (m_pRing->GetDataLengthOfBuffer() < want) {
    unsigned int ts = 0;
    int noData = 0;
    if (m_pBufferMgr->GetDataFrombuf(m_uSourceId, m_Pcm.data(), static_cast<int>(m_uFrameBytes), ts, noData) != 0)
      break;
    // Reported before the noData test, so the manager hears of the play time even when the frame
    // brings no sound.
    if (IAVSyncListenController* sync = m_pSync.load(std::memory_order_acquire)) {
      sync->SetPlayTimeStamp(AV_SYNC_MEDIA_TYPE_AUDIO, AV_SYNC_ID_TYPE_SOURCE, m_uSourceId, ts);
      unsigned long videoTs = 0;
      sync->GetPlayTimeStamp(AV_SYNC_MEDIA_TYPE_AUDIO, AV_SYNC_ID_TYPE_SOURCE, m_uSourceId, AV_SYNC_MEDIA_TYPE_VIDEO,
                             videoTs);
      m_pBufferMgr->OnPlayTimeStamp(m_uSourceId, ts, static_cast<unsigned int>(videoTs), noData != 0);
    }
    if (noData != 0) break;
    // Volume is applied on the way into the ring, so a change is heard only after the samples
    // already stored there have played.
    Convert_Int16_Float32(m_Pcm.data(), m_Float.data(), samples, m_fVolume.load(std::memory_order_relaxed));
    m_pRing->StoreAudioData(m_Float.data(), samples * sizeof(float));  // a full ring refuses
  }
  unsigned long got = want;
  if (m_pRing->FetchAudioData(buffer, got) != 0) return 0;
  m_bDelivered.store(true, std::memory_order_release);
  return static_cast<long>(got);
}

// ---- renderer ---------------------------------------------------------

CVlxMacAudioPlayer::CVlxMacAudioPlayer() : m_pBufferManager(std::make_unique<CBufferManager>()) {}

CVlxMacAudioPlayer::~CVlxMacAudioPlayer() {
  // The channel goes first because its pull reads from the buffer manager through a plain pointer.
  m_pPlayChannel.reset();
  m_pBufferManager.reset();
}

// Only queues the data; the sample description is ignored, and playback uses the format given to
// StartRender.
int CVlxMacAudioPlayer::RenderFrame(unsigned int sourceId, unsigned char* data, int length, audio_sample_struct_*,
                                    unsigned long timestamp) {
  m_pBufferManager->OnReceiveAudioData(sourceId, data, length, static_cast<unsigned int>(timestamp));
  return 0;
}

// The queued frames are dropped both when silence begins and when it ends.
int CVlxMacAudioPlayer::SetPlaySilence(bool silence) {
  if (m_pPlayChannel) m_pPlayChannel->PausePlay(silence);
  return m_pBufferManager->ClearBuffer();
}

int CVlxMacAudioPlayer::SetAVSyncListenController(IAVSyncListenController* controller) {
  if (m_pPlayChannel) m_pPlayChannel->SetAVSyncListenController(controller);
  return 0;
}

int CVlxMacAudioPlayer::SetStatusNotifySink(IVlxAudioNotifySink* sink) {
  // Kept as well as passed on, because StartRender hands it to the manager again.
  m_pSink = sink;
  return m_pBufferManager->SetStatusNotifySink(sink);
}

// Sound waits in two places, converted in the channel's ring and as frames in the manager, and
// both must be emptied.
int CVlxMacAudioPlayer::ClearOldData() {
  if (m_pPlayChannel) m_pPlayChannel->CleanBufferedData();
  return m_pBufferManager->ClearBuffer();
}

int CVlxMacAudioPlayer::SetBufferSize(unsigned int sourceId, unsigned int minFrames, unsigned int maxFrames) {
  // Remembered so that StartRender can apply the limits again for the source it starts.
  m_uMinBufSize = minFrames;
  m_uMaxBufSize = maxFrames;
  m_bBufSizeSet = true;
  return m_pBufferManager->SetBufSize(sourceId, minFrames, maxFrames);
}

int CVlxMacAudioPlayer::StartRender(int sampleRate, int channels, unsigned int sourceId, int deviceId,
                                    unsigned int frameBytes, unsigned int msPerFrame) {
  if (!m_pBufferManager) return 1;
  if (!m_bBufferManagerInitialized) {
    m_pBufferManager->Initialize(sourceId, static_cast<int>(frameBytes), msPerFrame);
    m_bBufferManagerInitialized = true;
  }
  m_pBufferManager->ClearBuffer();
  m_pBufferManager->SetStatusNotifySink(m_pSink);
  if (m_bBufSizeSet) m_pBufferManager->SetBufSize(sourceId, m_uMinBufSize, m_uMaxBufSize);
  // The old channel is destroyed before the new one exists, so two channels never pull from the
  // manager at once.
  m_pPlayChannel.reset();
  m_pPlayChannel = std::make_unique<VlxAudioPlayChannel>();
  // Negative device ids become 0, the default output.
  m_pPlayChannel->Init(static_cast<unsigned int>(std::max(deviceId, 0)), channels, sampleRate, frameBytes, sourceId);
  // Must come before StartPlay: the first pull may follow at once, and without a manager it
  // delivers nothing.
  m_pPlayChannel->SetBufferManager(m_pBufferManager.get());
  m_pPlayChannel->StartPlay();  // a renderer without a working output plays nothing
  m_pPlayChannel->SetVolume(static_cast<float>(m_nVolume / 100.0));
  m_pBufferManager->OnAudioPlayerOpened(sourceId, sampleRate, channels);
  return 0;
}

int CVlxMacAudioPlayer::StopRender() {
  if (m_pPlayChannel) {
    m_pPlayChannel->StopPlay();
    m_pPlayChannel.reset();
  }
  m_pBufferManager->ClearBuffer();
  return 0;
}

int CVlxMacAudioPlayer::PauseRender(bool pause) {
  if (m_pPlayChannel) m_pPlayChannel->PausePlay(pause);
  return 0;
}

int CVlxMacAudioPlayer::SetVolume(int volume) {
  // Stored even without a channel, for the next StartRender to apply. The channel clamps its gain
  // but this number stays as given: 150 plays at 1.0, and Getvolume still answers 150.
  m_nVolume = volume;
  if (m_pPlayChannel) m_pPlayChannel->SetVolume(static_cast<float>(volume / 100.0));
  return 0;
}

int CVlxMacAudioPlayer::Getvolume(int& volume) {
  volume = m_nVolume;
  return 0;
}
