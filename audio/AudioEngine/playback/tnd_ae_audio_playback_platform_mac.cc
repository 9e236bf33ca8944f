/*
 * Carries the front end's int16 samples to an output unit and keeps that unit on the wanted
 * device. The unit calls Render, which hands one mono buffer to OutputProc; that asks the platform
 * object through m_pHandle, and ReadInputAudioData pulls from the sink and converts in place for
 * the way back. The channel is built by the first StartPlayback from the stored rate and UID, so
 * OpenDevice and SetDevice come before it. Device changes arrive as run loop tasks that compare
 * DeviceKey and reopen the unit when it differs.
 */
#include "audio/AudioEngine/playback/tnd_ae_audio_playback_platform_mac.h"

#include <cstring>

#include "audio/AudioEngine/common/i_tnd_ae_audio_playback_data_sink.h"
#include "audio/AudioEngine/common/tnd_ae_errors.h"
#include "audio/AudioEngine/common/tnd_ae_trace.h"
#include "audio/AudioEngine/device/tnd_ae_audio_backend.h"
#include "audio/AudioEngine/device/tnd_device_enumerator_mac.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/playback_stream.h"
#include "platform/base/run_loop.h"

namespace {

bool HasOutputDevice(const std::string& uid) {
  for (const platform::audio::DeviceInfo& d : TndAeAudioBackend().Devices()) {
    if (d.uid == uid && d.has_output) return true;
  }
  return false;
}

}  // namespace

// The cell is a shared back pointer: posted tasks hold it weakly and so can tell that the channel
// is gone.
CAudioUnitPlayChannel::CAudioUnitPlayChannel() : m_pSelf(std::make_shared<Cell>(Cell{this})) {}

CAudioUnitPlayChannel::~CAudioUnitPlayChannel() {
  // The cell and the listener go first, so no device change reopens a unit during teardown. The
  // unit is then closed while the members its callback uses still exist.
  m_pSelf->channel = nullptr;
  if (m_nListener != 0) TndAeRemoveDevicesListener(m_nListener);
  StopPlayChannel();
  if (m_pUnit) m_pUnit->Close();
}

// Joins the UID in effect with whether it is present as an output. With no chosen UID the key
// follows the default device and changes when the default moves; with a chosen one it changes as
// that device comes or goes, its last character turning from 1 to 0 on removal.
std::string CAudioUnitPlayChannel::DeviceKey() {
  const std::string uid = m_DeviceUID.empty() ? TndAeAudioBackend().DefaultOutputUid() : m_DeviceUID;
  return uid + (HasOutputDevice(uid) ? "\n1" : "\n0");
}

void CAudioUnitPlayChannel::OnDevicesChanged() {
  const std::string key = DeviceKey();
  // Changes to unrelated devices leave the key equal, so playback is not interrupted.
  if (key == m_DeviceKey) return;
  m_DeviceKey = key;
  // Read before the stop, which clears the flag, so only a channel that was playing starts again.
  const bool started = IsStarted();
  StopPlayChannel();
  if (m_pUnit) m_pUnit->Close();
  m_pUnit.reset();
  m_bInitialized = OpenUnit() == 0;
  if (m_bInitialized && started) StartPlayChannel();
}

std::string CAudioUnitPlayChannel::GetUIDByDeviceID(unsigned long device) {
  for (const platform::audio::DeviceInfo& d : TndAeAudioBackend().Devices()) {
    if (d.has_output && d.index == device) return d.uid;
  }
  return {};
}

int CAudioUnitPlayChannel::Init(unsigned long, unsigned long rate, unsigned long device, const std::string& uid,
                                CAUCommandHandle* handle) {
  // A channel already initialised keeps its first device, rate and handle; the new arguments are
  // ignored.
  if (m_bInitialized) return 0;
  m_DeviceUID = device != 0 ? GetUIDByDeviceID(device) : uid;
  m_pHandle = handle;
  m_nRate = rate;
  // An empty UID is the default device; a UID that names no device fails.
  if (!m_DeviceUID.empty() && !HasOutputDevice(m_DeviceUID)) return -1;
  if (OpenUnit() != 0) return -1;
  m_bInitialized = true;
  // Registered once, after the first successful open. The run loop is the calling thread's and is
  // held as a raw pointer, so it must outlive the listener.
  if (m_nListener == 0) {
    m_DeviceKey = DeviceKey();
    std::weak_ptr<Cell> cell = m_pSelf;
    platform::RunLoop* loop = &platform::RunLoop::Current();
    m_nListener = TndAeAddDevicesListener([cell, loop] {
      // The reopening runs as a later task and not inside the notification.
      loop->PostTask([cell] {
        if (std::shared_ptr<Cell> self = cell.lock(); self && self->channel) self->channel->OnDevicesChanged();
      });
    });
  }
  return 0;
}

int CAudioUnitPlayChannel::OpenUnit() {
  platform::audio::Backend& backend = TndAeAudioBackend();
  platform::audio::UnitOptions options;
  options.format = {static_cast<uint32_t>(m_nRate), kChannels};
  options.block_frames = kBlockFrames;
  options.loop = TndAeAudioLoop();
  // Sized for the requested block, so Render allocates only for a longer cycle.
  m_Plane.assign(kBlockFrames, 0.0f);
  // The callback holds a raw this: the unit must be closed before the channel goes away.
  auto render = [this](float* interleaved, size_t frames) { Render(interleaved, frames); };
  m_pUnit = backend.OpenOutput(m_DeviceUID, options, render);
  // A device that does not open gives way to the default one.
  if (!m_pUnit && !m_DeviceUID.empty()) m_pUnit = backend.OpenOutput("", options, render);
  // m_DeviceUID keeps naming the wanted device after the fallback, so its return changes the key
  // and it is tried again.
  return m_pUnit ? 0 : -1;
}

void CAudioUnitPlayChannel::Render(float* interleaved, size_t frames) {
  // The heard-time report: what this cycle writes is heard once the unit's
  // latency has passed, so the sound now heard is the one written that
  // long ago. The unit measured it on its last write.
  if (m_pUnit) platform::audio::NotePlaybackLatencyUs(m_pUnit->OutputLatencyUs());
  if (m_Plane.size() < frames) m_Plane.resize(frames);
  // Every channel carries the same samples: one buffer is asked for and
  // spread over them, not copied per channel first.
  TndAeAudioBuffer buffer{1, static_cast<unsigned>(frames * sizeof(float)), m_Plane.data()};
  OutputProc(this, static_cast<unsigned>(frames), &buffer, 1);
  if (buffer.mDataByteSize == 0) return;  // silence, as the unit handed it over
  // The channel count comes from the unit, as it need not be the one asked for.
  const size_t channels = m_pUnit ? m_pUnit->format().channels : kChannels;
  const float* mono = m_Plane.data();
  if (channels == 2) {
    // The device's usual layout, in a loop the compiler vectorises.
    for (size_t i = 0; i < frames; ++i) {
      interleaved[2 * i] = mono[i];
      interleaved[2 * i + 1] = mono[i];
    }
    return;
  }
  for (size_t i = 0; i < frames; ++i) {
    for (size_t c = 0; c < channels; ++c) interleaved[i * channels + c] = mono[i];
  }
}

int CAudioUnitPlayChannel::OutputProc(void* refCon, unsigned frames, TndAeAudioBuffer* buffers, unsigned count) {
  // Cleared first, so each early return below reports silence.
  for (unsigned i = 0; i < count; ++i) buffers[i].mDataByteSize = 0;
  auto* self = static_cast<CAudioUnitPlayChannel*>(refCon);
  if (!self || !self->m_pHandle || !self->IsStarted() || count == 0) return 0;
  void* data = buffers[0].mData;
  // Four bytes per mono float: 512 frames ask for 2048 bytes.
  const int n = self->m_pHandle->ReadInputAudioData(data, static_cast<unsigned long>(frames) * 4);
  if (n <= 0) return 0;
  for (unsigned i = 0; i < count; ++i) {
    buffers[i].mDataByteSize = static_cast<unsigned>(n);
    if (i > 0) std::memcpy(buffers[i].mData, buffers[0].mData, static_cast<size_t>(n));
  }
  return 0;
}

int CAudioUnitPlayChannel::StartPlayChannel() {
  if (IsStarted()) return 0;
  if (!m_pUnit) return -1;
  // Started first, so the first cycle already finds the channel running.
  m_bStarted.store(true, std::memory_order_release);
  if (!m_pUnit->Start()) {
    // Taken back on failure, so a later start tries again instead of returning early.
    m_bStarted.store(false, std::memory_order_release);
    return -1;
  }
  return 0;
}

int CAudioUnitPlayChannel::StopPlayChannel() {
  if (!IsStarted()) return 0;
  if (m_pUnit) m_pUnit->Stop();
  m_bStarted.store(false, std::memory_order_release);
  // Nothing plays: nothing is on its way to be heard.
  platform::audio::NotePlaybackLatencyUs(0);
  return 0;
}

// Halts the unit but leaves IsStarted true, so resuming needs no StartPlayChannel. Repeating the
// current state does nothing.
int CAudioUnitPlayChannel::PausePlayChannel(bool pause) {
  if (pause == m_bPaused) return 0;
  m_bPaused = pause;
  if (IsStarted() && m_pUnit) {
    if (pause) {
      m_pUnit->Stop();
    } else {
      m_pUnit->Start();
    }
  }
  return 0;
}

int CAudioUnitPlayChannel::ResetOutputDevice(unsigned long device, const std::string& uid) {
  const std::string next = device != 0 ? GetUIDByDeviceID(device) : uid;
  if (next == m_DeviceUID) return 0;
  StopPlayChannel();
  if (m_pUnit) m_pUnit->Close();
  m_pUnit.reset();
  // Stays false if the new device fails, which lets a later Init run in full.
  m_bInitialized = false;
  m_DeviceUID = next;
  // Brought up to date here, so a device task still waiting does not reopen the unit without need.
  m_DeviceKey = DeviceKey();
  if (!m_DeviceUID.empty() && !HasOutputDevice(m_DeviceUID)) return -1;
  const int rv = OpenUnit();
  if (rv != 0) return rv;
  m_bInitialized = true;
  StartPlayChannel();
  return 0;
}

TndAeAudioPlaybackPlatformMac::TndAeAudioPlaybackPlatformMac() : m_Scratch(1024) {}

TndAeAudioPlaybackPlatformMac::~TndAeAudioPlaybackPlatformMac() {
  // With the sink cleared, a pull during the shutdown returns 0 and plays silence.
  m_pSink = nullptr;
  if (m_pPlayChannel) m_pPlayChannel->StopPlayChannel();
}

int TndAeAudioPlaybackPlatformMac::GetDefaultFormat(TNDWAVEFORMAT* format) {
  if (format) *format = TNDWAVEFORMAT{20, 1, 1, 16000, 32000, 2, 16};
  return 0;
}

// Only records the format and drops the old channel; the unit opens in StartPlayback, so a device
// failure shows up there.
int TndAeAudioPlaybackPlatformMac::OpenDevice(const TNDWAVEFORMAT* format) {
  if (!format) return TNDAE_ERR_NULL_POINTER;
  m_pPlayChannel.reset();
  m_nChannels = format->nChannels;
  m_dSampleRate = format->nSamplesPerSec;
  return 0;
}

int TndAeAudioPlaybackPlatformMac::CloseDevice() {
  StopPlayback();
  return 0;
}

int TndAeAudioPlaybackPlatformMac::StartPlayback() {
  if (!m_pPlayChannel) {
    m_pPlayChannel = std::make_unique<CAudioUnitPlayChannel>();
    // A failed Init leaves no unit, and the start below then returns -1.
    m_pPlayChannel->Init(m_nChannels, static_cast<unsigned long>(m_dSampleRate), m_DeviceID, m_DeviceUID, this);
  }
  return m_pPlayChannel->StartPlayChannel();
}

int TndAeAudioPlaybackPlatformMac::StopPlayback() {
  return m_pPlayChannel ? m_pPlayChannel->StopPlayChannel() : 0;
}

int TndAeAudioPlaybackPlatformMac::SetDevice(const TndAEdeviceID* device) {
  if (device) {
    m_DeviceUID = TndAeDeviceUid(*device);
    m_bHasUID = true;
  }
  // Without a channel the UID just waits for StartPlayback. A null device leaves the UID as it
  // was, and the reset then usually finds nothing to change.
  if (m_pPlayChannel) m_pPlayChannel->ResetOutputDevice(0, m_DeviceUID);
  return 0;
}

bool TndAeAudioPlaybackPlatformMac::IsDeviceSet(const TndAEdeviceID* device) {
  // Until a device has been given, the empty UID must not count as a match.
  if (!device || !m_bHasUID) return false;
  return m_DeviceUID == TndAeDeviceUid(*device);
}

int TndAeAudioPlaybackPlatformMac::SetSink(ITndAeAudioPlaybackDataSink* sink) {
  m_pSink = sink;
  return 0;
}

int TndAeAudioPlaybackPlatformMac::ReadInputAudioData(void*& buffer, unsigned long bytes) {
  if (!m_pSink) return 0;
  // An int16 sample is half a float: 2048 bytes asked for mean 1024 bytes, or 512 samples, from
  // the sink. That just fits the initial capacity.
  const unsigned long need = bytes / 2;
  if (need > m_nScratchCapacity) {
    m_nScratchCapacity = static_cast<unsigned>(need);
    m_Scratch.assign(need, 0);  // twice the request's bytes
  }
  const int got = m_pSink->OnNeedData(reinterpret_cast<unsigned char*>(m_Scratch.data()), static_cast<int>(need));
  // All or nothing: a short pull is not converted, and the whole cycle is silent.
  if (got != static_cast<int>(need)) return 0;
  Convert_Int16_Float32(m_Scratch.data(), static_cast<float*>(buffer), bytes / 4, 1.0f);
  return static_cast<int>(bytes);
}

int TndAeAudioPlaybackPlatformMac::Convert_Int16_Float32(const short* in, float* out, unsigned long count, float gain) {
  // At gain 1 this maps -32768 to -1.0, 16384 to 0.5 and 32767 to just under 1.0.
  const float scale = gain * (1.0f / 32768.0f);
  for (unsigned long i = 0; i < count; ++i) out[i] = scale * static_cast<float>(in[i]);
  return 0;
}

// The caller owns the new object and gives it back through TndAeDestroyPlaybackPlatform.
int TndAeCreatePlaybackPlatform(ITndAeAudioPlayPlatform** out) {
  if (!out) return -1;
  *out = new TndAeAudioPlaybackPlatformMac;
  return 0;
}

int TndAeDestroyPlaybackPlatform(ITndAeAudioPlayPlatform* platform) {
  TNDAE_INFO_TRACE("TndAeDestroyPlaybackPlatform");
  delete platform;
  return 0;
}
