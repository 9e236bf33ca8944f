/*
 * Connects an input platform to the registered receivers and re-cuts its audio into fixed
 * intervals. SetDevice settles the format first; StartCapture then sizes the pending buffer from
 * it and opens the device. From there the platform's pushes arrive in OnData, which mixes them
 * down and passes whole intervals to Deliver, while StopCapture drops any partial interval. The
 * format, the interval length and the pending byte count tie these steps together.
 */
#include "audio/AudioEngine/capture/tnd_ae_audio_capture.h"

#include <algorithm>
#include <cstring>

#include "audio/AudioEngine/capture/i_tnd_ae_audio_capture_platform.h"
#include "audio/AudioEngine/common/i_capture_receiver.h"
#include "audio/AudioEngine/common/tnd_ae_globals.h"
#include "audio/AudioEngine/common/tnd_ae_media_block.h"
#include "audio/AudioEngine/common/tnd_ae_trace.h"
#include "outside/util/cm_mutex_guard_t.h"

namespace {
using Guard = CCmMutexGuardT<CCmMutexThread>;
}

CTndAeAudioCapture::CTndAeAudioCapture() {
  TNDAE_INFO_TRACE("CTndAeAudioCapture::CTndAeAudioCapture new instance");
  if (TndAeCreateCapturePlatform(&m_pPlatform) != 0) {
    TNDAE_ERROR_TRACE("CTndAeAudioCapture::CTndAeAudioCapture CreateCapturePlatform erro");
    m_pPlatform = nullptr;
  }
  if (m_pPlatform) m_pPlatform->SetSink(this);
}

CTndAeAudioCapture::CTndAeAudioCapture(ITndAeAudioCapturePlatform* platform) : m_pPlatform(platform) {
  TNDAE_INFO_TRACE("CTndAeAudioCapture::CTndAeAudioCapture new instance");
  if (m_pPlatform) m_pPlatform->SetSink(this);
}

CTndAeAudioCapture::~CTndAeAudioCapture() {
  TNDAE_INFO_TRACE("CTndAeAudioCapture::CTndAeAudioCapture delete instance");
  // Capture has to end first, because the platform holds this object as its sink and is destroyed
  // below.
  if (m_bStarted) StopCapture();
  m_Receivers.clear();
  // This also destroys a platform handed to the second constructor, so whoever passed it in must
  // not free it.
  if (m_pPlatform) TndAeDestroyCapturePlatform(m_pPlatform);
}

int CTndAeAudioCapture::AddCaptureReceiver(ICaptureReceiver* receiver) {
  TNDAE_INFO_TRACE("CTndAeAudioCapture::AddCaptureReceiver");
  if (!receiver) return TNDAE_ERR_CAPTURE_RECEIVER;
  // Kept as a bare pointer, so the receiver has to outlive its registration. Duplicates are not
  // filtered: a receiver added twice gets each block twice, and a single RemoveCaptureReceiver
  // drops both entries.
  m_Receivers.push_back(receiver);
  return 0;
}

int CTndAeAudioCapture::RemoveCaptureReceiver(ICaptureReceiver* receiver) {
  TNDAE_INFO_TRACE("CTndAeAudioCapture::RemoveCaptureReceiver");
  if (!receiver) return TNDAE_ERR_CAPTURE_RECEIVER;
  m_Receivers.erase(std::remove(m_Receivers.begin(), m_Receivers.end(), receiver), m_Receivers.end());
  return 0;
}

int CTndAeAudioCapture::GetCaptureDelay(long& ms) {
  // A fixed figure, not a measurement.
  ms = kCaptureDelayMs;
  return 0;
}

int CTndAeAudioCapture::GetCaptureStatus(CAPTUREPLAYBACKSTATUS& status) {
  // The values run opposite to a flag: 0 while capturing, 1 while stopped.
  status = m_bStarted ? 0 : 1;
  return 0;
}

int CTndAeAudioCapture::SetTimerInterval(unsigned long ms) {
  // StartCapture sizes the pending buffer from this value and OnData computes the block size from
  // it on each push, so set it before starting to keep the two in step. The return value is the
  // interval itself, not an error code.
  m_nInterval = static_cast<uint32_t>(ms);
  return static_cast<int>(ms);
}

int CTndAeAudioCapture::OnUnifiedTimer() {
  if (m_pPlatform && m_bStarted) {
    Guard guard(m_Mutex);
    m_pPlatform->OnUnifiedTimer();
  }
  return 0;
}

int CTndAeAudioCapture::StartCapture() {
  TNDAE_INFO_TRACE("CTndAeAudioCapture::StartCapture");
  Guard guard(m_Mutex);
  if (!m_bDeviceSet) {
    TNDAE_ERROR_TRACE("CTndAeAudioCapture::StartCapture m_bDeviceSet not set erro");
    return TNDAE_ERR_CAPTURE_NO_DEVICE;
  }
  if (!m_pPlatform) return TNDAE_ERR_CAPTURE_START;
  // Four intervals in the device format plus 32 bytes. For 48000 Hz, stereo, 16 bit and 20 ms this
  // gives 192000 * 20 * 4 / 1000 + 32 = 15392.
  const uint32_t size = m_format.nAvgBytesPerSec * m_nInterval * 4u / 1000u + 32u;
  m_Pending.assign(size, 0);
  // Set before the device runs, because OnData tests this flag rather than m_bStarted and a push
  // may come before StartCapture returns.
  m_bHasPending = true;
  m_nPendingLength = 0;
  if (m_pPlatform->OpenDevice(&m_format) != 0) {
    TNDAE_ERROR_TRACE("CTndAeAudioCapture::StartCapture OpenDevice erro m_format.samplesrate = "
                      << m_format.nSamplesPerSec);
    return TNDAE_ERR_CAPTURE_OPEN;
  }
  if (m_pPlatform->StartCapture() != 0) {
    TNDAE_ERROR_TRACE("CTndAeAudioCapture::StartCapture StartCapture erro");
    // The device is already open at this point, so a failed start has to close it again.
    m_pPlatform->CloseDevice();
    return TNDAE_ERR_CAPTURE_START;
  }
  m_bStarted = true;
  return 0;
}

int CTndAeAudioCapture::StopCapture() {
  TNDAE_INFO_TRACE("CTndAeAudioCapture::StopCapture");
  Guard guard(m_Mutex);
  // A second stop ends here with an error and leaves the platform untouched.
  if (!m_pPlatform || !m_bStarted) return TNDAE_ERR_CAPTURE_NOT_STARTED;
  m_bStarted = false;
  int rv = 0;
  if (m_pPlatform->StopCapture() != 0) {
    TNDAE_ERROR_TRACE("CTndAeAudioCapture::StopCapture StopCapture erro");
    rv = TNDAE_ERR_CAPTURE_STOP;
  } else if (m_pPlatform->CloseDevice() != 0) {
    TNDAE_ERROR_TRACE("CTndAeAudioCapture::StopCapture CloseDevice erro");
    rv = TNDAE_ERR_CAPTURE_CLOSE;
  }
  m_Pending.clear();
  m_Pending.shrink_to_fit();
  m_bHasPending = false;
  m_nPendingLength = 0;
  return rv;
}

// An unsupported format is overwritten with the platform's default, so the caller of SetDevice
// finds the substitute in its own struct. The platform must not be null here, which SetDevice
// checks beforehand.
int CTndAeAudioCapture::FormatCheck(TNDWAVEFORMAT* format) {
  if (!m_pPlatform->IsFormatSupport(*format)) {
    TNDAE_INFO_TRACE("CTndAeAudioCapture::SetDevice format not support");
    if (m_pPlatform->GetDefaultFormat(format) != 0) {
      m_bDeviceSet = false;
      TNDAE_ERROR_TRACE("CTndAeAudioCapture::SetDevice GetDefaultFormat erro");
      return TNDAE_ERR_CAPTURE_FORMAT;
    }
  }
  return 0;
}

int CTndAeAudioCapture::SetDevice(TndAEdeviceID* device, TNDWAVEFORMAT* format) {
  TNDAE_INFO_TRACE("CTndAeAudioCapture::SetDevice");
  if (!device || !format || !m_pPlatform) {
    TNDAE_ERROR_TRACE("CTndAeAudioCapture::SetDevice point erro");
    return TNDAE_ERR_CAPTURE_ARGUMENT;
  }
  // Choosing the current device again is refused only while capturing; the caller then gets the
  // format in use along with the error.
  if (m_pPlatform->IsDeviceSet(device) && m_bStarted) {
    TNDAE_ERROR_TRACE("CTndAeAudioCapture::SetDevice already set erro");
    *format = m_format;
    return TNDAE_ERR_CAPTURE_ARGUMENT;
  }
  const bool running = m_bStarted;
  // StopCapture and StartCapture each take the mutex themselves; this method does not hold it when
  // calling them.
  if (running) StopCapture();
  const int r = m_pPlatform->SetDevice(device);
  if (r != 0) {
    m_bDeviceSet = false;
    TNDAE_ERROR_TRACE("CTndAeAudioCapture::SetDevice platform setdevice error = " << r);
    return r;
  }
  if (const int rv = FormatCheck(format); rv != 0) return rv;
  if (running) {
    m_bDeviceSet = StartCapture() == 0;
  } else {
    m_bDeviceSet = true;
  }
  m_format = *format;
  TNDAE_INFO_TRACE("CTndAeAudioCapture::SetDevice format samplerate = "
                   << m_format.nSamplesPerSec << ", channels = " << static_cast<unsigned>(m_format.nChannels)
                   << ", averatgebytes = " << m_format.nAvgBytesPerSec << ", format tag = "
                   << static_cast<unsigned>(m_format.wFormatTag)
                   << ", wBitsPerSample = " << static_cast<unsigned>(m_format.wBitsPerSample));
  return 0;
}

void CTndAeAudioCapture::Deliver(const unsigned char* data, uint32_t frame, const TNDWAVEFORMAT& format) {
  auto* block = new CTndAeMediaBlock(frame + 32);
  // This reference keeps the block alive through the loop, and Release at the end gives it up. The
  // receivers share the one block instead of getting copies.
  block->AddRef();
  block->m_WaveFormat = format;
  const uint32_t pending = std::min(m_nPendingLength, frame);
  if (pending > 0) {
    std::memcpy(block->GetWritePtr(), m_Pending.data(), pending);
    block->AdvanceWritePtr(pending);
  }
  // The pending bytes count towards the frame, so data needs to hold only the remainder.
  std::memcpy(block->GetWritePtr(), data, frame - pending);
  block->AdvanceWritePtr(frame - pending);
  // The pending bytes are used up, so further blocks cut from the same push start directly with
  // its data.
  m_nPendingLength = 0;
  for (ICaptureReceiver* r : m_Receivers) {
    if (g_AETraceLevel >= 20) {
      TNDAE_INFO_TRACE("CTndAeAudioCapture::OnData call OnCaptureData size = " << block->GetLeftLength());
    }
    r->OnCaptureData(0, block);
  }
  block->Release();
}

int CTndAeAudioCapture::OnData(unsigned char* samples, int length) {
  if (!samples || length <= 0) return 0;
  auto* s = reinterpret_cast<int16_t*>(samples);
  const unsigned n = m_format.nChannels;
  uint32_t rate = m_format.nAvgBytesPerSec;
  uint32_t mono = static_cast<uint32_t>(length);
  TNDWAVEFORMAT format = m_format;
  // One channel, or more than eight, goes through unmixed and keeps the device format.
  if (n >= 2 && n <= 8) {
    // Rounds down to whole frames: 10 bytes of stereo give 2 frames, and the last 2 bytes are
    // dropped.
    const uint32_t frames = static_cast<uint32_t>(length) / 2 / n;
    for (uint32_t i = 0; i < frames; ++i) {
      int sum = 0;
      for (unsigned c = 0; c < n; ++c) sum += s[i * n + c];
      // Mixing in place works because i never exceeds i * n, so no sample still to be read is
      // overwritten. The average truncates toward zero: 100 and 201 give 150.
      s[i] = static_cast<int16_t>(sum / static_cast<int>(n));
    }
    mono = frames * 2;
    rate /= n;
    format.nChannels = 1;
    format.nAvgBytesPerSec = rate;
    format.nBlockAlign = static_cast<uint16_t>(format.nBlockAlign / n);
  }
  // Bytes in one interval after mixing, such as 96000 * 20 / 1000 = 1920. The product is taken in
  // 64 bits so that a high rate or long interval cannot overflow it.
  const auto frame = static_cast<int32_t>(static_cast<uint64_t>(rate) * m_nInterval / 1000);
  if (frame <= 0) return 0;
  // Without a pending buffer (not started) nothing is kept.
  if (!m_bHasPending) return 0;
  const uint32_t f = static_cast<uint32_t>(frame);
  if (m_nPendingLength + mono < f) {
    // The pending buffer holds four intervals; more than that is not kept.
    const uint32_t room = static_cast<uint32_t>(m_Pending.size()) - m_nPendingLength;
    const uint32_t keep = std::min(mono, room);
    std::memcpy(m_Pending.data() + m_nPendingLength, samples, keep);
    m_nPendingLength += keep;
    return 0;
  }
  // Must be worked out before Deliver, which resets m_nPendingLength. With 1160 bytes pending, f =
  // 1920 and a push of 5000 mono bytes, the first block takes 760, the loop cuts two more and ends
  // with used = 4600, and 400 bytes are left to wait.
  uint32_t used = f - m_nPendingLength;
  Deliver(samples, f, format);
  while (mono - used >= f) {
    Deliver(samples + used, f, format);
    used += f;
  }
  const uint32_t rest = mono - used;
  if (rest > 0) {
    const uint32_t keep = std::min<uint32_t>(rest, static_cast<uint32_t>(m_Pending.size()));
    // The loop leaves less than one interval, and it goes to the front of the buffer, which the
    // first Deliver has already emptied.
    std::memmove(m_Pending.data(), samples + used, keep);
    m_nPendingLength = keep;
  }
  return 0;
}
