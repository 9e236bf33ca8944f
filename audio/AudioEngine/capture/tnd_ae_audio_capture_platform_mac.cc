/*
 * Captures sound from an input unit of the sound backend and delivers it to a sink as mono 16-bit
 * pieces. The platform object builds its record channel when capture first starts; blocks then run
 * from InputProc through the ring and, if the rates differ, the resampler, back to the platform,
 * which converts and forwards them. Init has to come before a start, since it opens the unit and
 * sizes the buffers by the rate the device turned out to have. A change of device goes through
 * ReSetChannel, which tears the unit down and calls Init again with the remembered settings.
 */
#include "audio/AudioEngine/capture/tnd_ae_audio_capture_platform_mac.h"

#include <cmath>
#include <cstring>

#include "audio/AudioEngine/common/i_tnd_ae_audio_data_sink.h"
#include "audio/AudioEngine/common/tnd_ae_errors.h"
#include "audio/AudioEngine/device/tnd_ae_audio_backend.h"
#include "audio/AudioEngine/device/tnd_device_enumerator_mac.h"
#include "audio/codec/tnd_resample.h"
#include "platform/audio/audio_device.h"
#include "platform/base/run_loop.h"

CAudioUnitRecordChannel::CAudioUnitRecordChannel() : m_pSelf(std::make_shared<Cell>(Cell{this})) {}

CAudioUnitRecordChannel::~CAudioUnitRecordChannel() {
  // Emptied first, so that a rebuild task still waiting on the run loop finds no channel and
  // returns instead of touching a dying object.
  m_pSelf->channel = nullptr;
  RemoveDeviceListeners();
  ClearChannel();
}

int CAudioUnitRecordChannel::Init(unsigned long rate, unsigned long pieceMs, const std::string& uid,
                                  CAUCommandHandle* handle) {
  if (m_bInitialized) return 0;
  m_InputUid = uid;
  m_pHandle = handle;
  m_nRequestedRate = static_cast<uint32_t>(rate);
  m_nPieceMs = static_cast<uint32_t>(pieceMs);
  m_nFramesPerPiece = static_cast<uint32_t>(rate * pieceMs / 1000);

  platform::audio::Backend& backend = TndAeAudioBackend();
  platform::audio::UnitOptions options;
  options.format = {m_nRequestedRate, 1};
  options.block_frames = m_nFramesPerPiece != 0 ? m_nFramesPerPiece : 480;
  options.loop = TndAeAudioLoop();
  auto input = [this](const float* interleaved, size_t frames) { InputProc(interleaved, frames); };
  m_pInputUnit = backend.OpenInput(m_InputUid, options, input);
  // If the named device does not open, the default is used, but m_InputUid keeps the wanted name,
  // so a later rebuild tries the named one first again.
  if (!m_pInputUnit && !m_InputUid.empty()) m_pInputUnit = backend.OpenInput("", options, input);
  if (!m_pInputUnit) return -1;

  const platform::audio::StreamFormat device = m_pInputUnit->format();
  m_nDeviceRate = device.sample_rate;
  m_nDeviceChannels = device.channels != 0 ? device.channels : 1;
  // A requested rate of 0 cannot be a divisor. It also gives zero frames per piece, so the input
  // size below becomes 0 and the loop in InputProc never runs.
  m_fRateRatio = m_nRequestedRate == 0 ? 0.5f : static_cast<float>(m_nDeviceRate) / static_cast<float>(m_nRequestedRate);
  m_nMaxFrames = kMaxFrames;
  // Bytes that two pieces take at the device rate. For 10 ms at 16000 Hz from a 48000 Hz device:
  // 160 frames x 3 x 4 bytes x 2 = 3840.
  m_nConverterInputSize = static_cast<uint32_t>(static_cast<float>(m_nFramesPerPiece) * m_fRateRatio * 4.0f * 2);

  m_RenderList.assign(m_nMaxFrames, 0.0f);
  m_ConvertedList.assign(m_nFramesPerPiece + 1, 0.0f);
  m_pRing = std::make_unique<CAudioDataRingBuffer>(kRingSize);
  m_ConverterInput.assign(m_nConverterInputSize / 4 + 1, 0.0f);
  m_pConverter.reset();
  if (m_nDeviceRate != m_nRequestedRate && m_nRequestedRate != 0) {
    m_pConverter = std::make_unique<CtndResample>(static_cast<int>(m_nDeviceRate), static_cast<int>(m_nRequestedRate));
  }
  m_dInputDebt = 0;
  m_bInitialized = true;
  AddDeviceListeners();
  return 0;
}

int CAudioUnitRecordChannel::StartRecordChannel() {
  if (IsStarted()) return 0;
  if (!m_pInputUnit) return -1;
  // Raised before the unit starts, because InputProc discards blocks while the flag is down and
  // would lose those that arrive during Start. It is taken back if the unit fails.
  m_bStarted.store(true, std::memory_order_release);
  if (!m_pInputUnit->Start()) {
    m_bStarted.store(false, std::memory_order_release);
    return -1;
  }
  return 0;
}

int CAudioUnitRecordChannel::StopRecordChannel() {
  if (!IsStarted()) return 0;
  if (m_pInputUnit) m_pInputUnit->Stop();
  m_bStarted.store(false, std::memory_order_release);
  m_bPaused = false;
  return 0;
}

// On a channel that is not started only the flag changes; InputProc then discards input after a
// start until the pause is lifted.
int CAudioUnitRecordChannel::PauseRecordChannel(bool pause) {
  if (pause == m_bPaused.load()) return 0;
  m_bPaused = pause;
  if (IsStarted() && m_pInputUnit) {
    if (pause) {
      m_pInputUnit->Stop();
      // Without this, sound from before the pause would be sent as the first pieces after it.
      if (m_pRing) m_pRing->CleanBuffer();
    } else {
      m_pInputUnit->Start();
    }
  }
  return 0;
}

int CAudioUnitRecordChannel::ReSetDevice(const std::string& uid) {
  if (uid == m_InputUid) return 0;
  m_InputUid = uid;
  return ReSetChannel();
}

int CAudioUnitRecordChannel::ReSetChannel() {
  if (!m_bInitialized) return -1;
  // Both states are read before ClearChannel, which resets them on a running channel. A paused
  // channel is started and then paused again, so it comes back as it was.
  const bool started = IsStarted();
  const bool paused = m_bPaused.load();
  ClearChannel();
  const int rv = Init(m_nRequestedRate, m_nPieceMs, m_InputUid, m_pHandle);
  if (rv != 0) return rv;
  if (!started) return 0;
  const int start = StartRecordChannel();
  if (start == 0 && paused) PauseRecordChannel(true);
  return start;
}

// Leaves the device listener and the remembered rate, piece length, uid and handle alone, as
// ReSetChannel needs them right afterwards. The unit is closed before the converter and the ring
// go, because its callback uses both.
void CAudioUnitRecordChannel::ClearChannel() {
  if (IsStarted()) {
    if (m_pInputUnit) m_pInputUnit->Stop();
    m_bStarted.store(false, std::memory_order_release);
    m_bPaused = false;
  }
  if (m_pInputUnit) m_pInputUnit->Close();
  m_pInputUnit.reset();
  m_pConverter.reset();
  m_pRing.reset();
  m_bInitialized = false;
}

// Joins the uid and a presence digit. Following the default, a switch from A to B turns "A\n1"
// into "B\n1"; unplugging a named X turns "X\n1" into "X\n0". Changes to other devices leave the
// key equal, and so cause no rebuild.
std::string CAudioUnitRecordChannel::DeviceKey() {
  platform::audio::Backend& backend = TndAeAudioBackend();
  const std::string uid = m_InputUid.empty() ? backend.DefaultInputUid() : m_InputUid;
  for (const platform::audio::DeviceInfo& d : backend.Devices()) {
    if (d.uid == uid && d.has_input) return uid + "\n1";
  }
  return uid + "\n0";
}

void CAudioUnitRecordChannel::AddDeviceListeners() {
  // Init runs again on each rebuild; this keeps the channel at one registration.
  if (m_bListening) return;
  m_pLoop = &platform::RunLoop::Current();
  m_DeviceKey = DeviceKey();
  std::weak_ptr<Cell> cell = m_pSelf;
  platform::RunLoop* loop = m_pLoop;
  // Runs on the backend's thread, which must not be called back: the
  // rebuild happens on the loop of the thread that built the channel.
  m_nListener = TndAeAddDevicesListener([cell, loop] {
    loop->PostTask([cell] {
      std::shared_ptr<Cell> self = cell.lock();
      if (!self || !self->channel) return;
      const std::string key = self->channel->DeviceKey();
      if (key == self->channel->m_DeviceKey) return;
      // Stored before the rebuild, so a second notice about the same state compares equal and does
      // nothing.
      self->channel->m_DeviceKey = key;
      self->channel->ReSetChannel();
    });
  });
  m_bListening = true;
}

void CAudioUnitRecordChannel::RemoveDeviceListeners() {
  if (!m_bListening) return;
  TndAeRemoveDevicesListener(m_nListener);
  m_bListening = false;
}

int CAudioUnitRecordChannel::InputProc(const float* interleaved, size_t frames) {
  if (!m_pRing || m_bPaused.load() || !IsStarted() || !m_pHandle) return 0;
  // A block of more than 6144 frames is cut: of 7000 frames the last 856 are dropped.
  if (frames > m_nMaxFrames) {
    m_nMaxFrames = static_cast<uint32_t>(std::min<size_t>(frames, kMaxFrames));
    m_RenderList.assign(m_nMaxFrames, 0.0f);
  }
  frames = std::min<size_t>(frames, m_nMaxFrames);
  const uint32_t channels = m_nDeviceChannels;
  for (size_t i = 0; i < frames; ++i) {
    // Averages the channels, so the sum cannot exceed the input range: stereo 0.5 and -0.1 give
    // 0.2.
    float sum = 0;
    for (uint32_t c = 0; c < channels; ++c) sum += interleaved[i * channels + c];
    m_RenderList[i] = sum / static_cast<float>(channels);
  }
  // A ring too full drops this render.
  m_pRing->StoreAudioData(reinterpret_cast<const unsigned char*>(m_RenderList.data()), frames * sizeof(float));

  // Waits for two pieces but takes one per turn, so about one piece stays behind as a cushion.
  // With the 3840 bytes from above, each turn removes 1920.
  while (m_nConverterInputSize > 0 && m_pRing->GetDataLengthOfBuffer() >= m_nConverterInputSize) {
    unsigned long bytes = 0;
    if (m_pConverter) {
      // The fraction is carried over so that no drift builds up. From 22050 to 16000 Hz a piece
      // needs 220.5 samples: the first turn takes 220 and keeps 0.5, the next takes 221.
      m_dInputDebt += static_cast<double>(m_nFramesPerPiece) * m_nDeviceRate / m_nRequestedRate;
      const auto take = static_cast<unsigned long>(m_dInputDebt);
      m_dInputDebt -= static_cast<double>(take);
      bytes = take * sizeof(float);
      if (m_pRing->FetchAudioData(reinterpret_cast<unsigned char*>(m_ConverterInput.data()), bytes) != 0) return -1;
      m_pConverter->resample(m_ConverterInput.data(), static_cast<int>(bytes / sizeof(float)), m_ConvertedList.data(),
                             static_cast<int>(m_nFramesPerPiece));
    } else {
      bytes = static_cast<unsigned long>(m_nFramesPerPiece) * sizeof(float);
      if (m_pRing->FetchAudioData(reinterpret_cast<unsigned char*>(m_ConvertedList.data()), bytes) != 0) return -1;
    }
    m_pHandle->WriteRecordedAudioData(m_ConvertedList.data(), static_cast<unsigned long>(m_nFramesPerPiece) * 4);
  }
  return 0;
}

TndAeAudioCapturePlatformMac::~TndAeAudioCapturePlatformMac() {
  // The sink is detached before the stop, so a piece that arrives while the unit is stopping is
  // not forwarded.
  m_pSink = nullptr;
  if (m_pRecordChannel) m_pRecordChannel->StopRecordChannel();
}

int TndAeAudioCapturePlatformMac::GetDefaultFormat(TNDWAVEFORMAT* format) {
  if (format) *format = TNDWAVEFORMAT{20, 1, 1, 16000, 32000, 2, 16};
  return 0;
}

int TndAeAudioCapturePlatformMac::OpenDevice(const TNDWAVEFORMAT* format) {
  if (!format) return TNDAE_ERR_NULL_POINTER;
  // Opening only records the format. The old channel is dropped so that the next StartCapture
  // builds one at the new rate.
  m_pRecordChannel.reset();
  m_nChannels = format->nChannels;
  m_dSampleRate = format->nSamplesPerSec;
  m_Scratch.assign(static_cast<size_t>(static_cast<int>(m_dSampleRate * 10 / 1000 * 2)), 0);
  return 0;
}

int TndAeAudioCapturePlatformMac::CloseDevice() {
  StopCapture();
  return 0;
}

int TndAeAudioCapturePlatformMac::StartCapture() {
  // The channel survives StopCapture, so a restart reuses its unit and buffers.
  if (!m_pRecordChannel) {
    m_pRecordChannel = std::make_unique<CAudioUnitRecordChannel>();
    m_pRecordChannel->Init(static_cast<unsigned long>(m_dSampleRate), 10, m_DeviceUID, this);
  }
  m_pRecordChannel->StartRecordChannel();
  return 0;
}

int TndAeAudioCapturePlatformMac::StopCapture() {
  if (m_pRecordChannel) m_pRecordChannel->StopRecordChannel();
  return 0;
}

// Before the first start the uid is just kept for StartCapture. A null device changes nothing and
// passes on the uid already held.
int TndAeAudioCapturePlatformMac::SetDevice(const TndAEdeviceID* device) {
  if (device) {
    m_DeviceUID = TndAeDeviceUid(*device);
    m_bHasUID = true;
  }
  if (m_pRecordChannel) m_pRecordChannel->ReSetDevice(m_DeviceUID);
  return 0;
}

bool TndAeAudioCapturePlatformMac::IsDeviceSet(const TndAEdeviceID* device) {
  if (!device || !m_bHasUID) return false;
  return m_DeviceUID == TndAeDeviceUid(*device);
}

int TndAeAudioCapturePlatformMac::SetSink(ITndAeAudioDataSink* sink) {
  m_pSink = sink;
  return 0;
}

int TndAeAudioCapturePlatformMac::WriteRecordedAudioData(void* data, unsigned long bytes) {
  // The piece arrives as 4-byte floats and leaves as 2-byte samples: 640 bytes in are 160 samples,
  // 320 bytes out.
  const unsigned long count = bytes / 4;
  // A piece longer than two of the opened rate's does not overrun.
  if (count > m_Scratch.size()) m_Scratch.resize(count);
  Convert_Float32_Int16(static_cast<const float*>(data), m_Scratch.data(), count);
  if (m_pSink) m_pSink->OnData(reinterpret_cast<unsigned char*>(m_Scratch.data()), static_cast<int>(count * 2));
  return 0;
}

int TndAeAudioCapturePlatformMac::Convert_Float32_Int16(const float* in, short* out, unsigned long count) {
  for (unsigned long i = 0; i < count; ++i) {
    // 0.5 gives 16383.75 and becomes 16383; 1.0 gives 32767.5 and is limited to 32767; -1.0
    // becomes -32767. NaN and the limits are tested before the cast because converting a value
    // outside the range of short is undefined.
    const double x = static_cast<double>(in[i]) * 32767.5;
    if (std::isnan(x)) {
      out[i] = 0;
    } else if (x >= 32767.0) {
      out[i] = 32767;
    } else if (x <= -32768.0) {
      out[i] = -32768;
    } else {
      out[i] = static_cast<short>(std::trunc(x));
    }
  }
  return 0;
}

// The caller owns the object and gives it back through TndAeDestroyCapturePlatform.
int TndAeCreateCapturePlatform(ITndAeAudioCapturePlatform** out) {
  if (!out) return -1;
  *out = new TndAeAudioCapturePlatformMac;
  return 0;
}

int TndAeDestroyCapturePlatform(ITndAeAudioCapturePlatform* platform) {
  delete platform;
  return 0;
}
