/*
 * Stands between the engine, which delivers decoded blocks, and the platform device, which pulls
 * bytes. OnPlaybackData converts the channel count if needed and queues the block; OnNeedData asks
 * the AQE object for more audio when the queue is short, then copies from the queue or plays
 * silence. m_lDelay holds the number of unread bytes in the queue and drives both sides, so it has
 * to change together with the queue under m_Mutex. SetDevice must succeed before StartRender will
 * open the device.
 */
#include "audio/AudioEngine/playback/tnd_ae_audio_playback.h"

#include <cstring>

#include "audio/AudioEngine/common/i_tnd_ae_aqe_base.h"
#include "audio/AudioEngine/common/i_tnd_media_process.h"
#include "audio/AudioEngine/common/tnd_ae_globals.h"
#include "audio/AudioEngine/common/tnd_ae_media_block.h"
#include "audio/AudioEngine/common/tnd_ae_trace.h"
#include "audio/AudioEngine/playback/i_tnd_ae_audio_play_platform.h"
#include "outside/util/cm_mutex_guard_t.h"
#include "outside/util/wall_clock_policy.h"

namespace {

using Guard = CCmMutexGuardT<CCmMutexThread>;

void LogFormat(const char* what, const TNDWAVEFORMAT& f) {
  TNDAE_INFO_TRACE(what << f.nSamplesPerSec << ", channels = " << static_cast<unsigned>(f.nChannels)
                        << ", averatgebytes = " << f.nAvgBytesPerSec << ", format tag = "
                        << static_cast<unsigned>(f.wFormatTag) << ", wBitsPerSample = "
                        << static_cast<unsigned>(f.wBitsPerSample));
}

// A new block of the samples of in converted to n channels, or null when n
// is not one the front end converts to.
CTndAeMediaBlock* ConvertChannels(CTndAeMediaBlock* in, unsigned n) {
  const auto* src = reinterpret_cast<const int16_t*>(in->GetReadPtr());
  const size_t bytes = static_cast<size_t>(in->GetLeftLength());
  const size_t samples = bytes / 2;
  size_t outBytes = 0;
  if (n == 1) {
    // The input is taken as interleaved pairs of 16-bit samples, and an odd last sample is
    // dropped: 5 samples give 2, so 4 bytes.
    outBytes = (samples / 2) * 2;
  } else if (n >= 2 && n <= 8) {
    // Here the input is taken as mono and copied to the n channels: 160 samples for stereo give
    // 160 x 2 x 2 = 640 bytes.
    outBytes = samples * 2 * n;
  } else {
    return nullptr;
  }
  auto* out = new CTndAeMediaBlock(static_cast<unsigned>(outBytes));
  // This reference passes to the queue, which gives it up once the block is used or cleared.
  out->AddRef();
  auto* dst = reinterpret_cast<int16_t*>(out->GetWritePtr());
  if (n == 1) {
    for (size_t i = 0; i + 1 < samples; i += 2) {
      // The sum is formed as int because two loud samples overflow 16 bits: 30000 + 30000 = 60000,
      // halved to 30000.
      dst[i / 2] = static_cast<int16_t>((static_cast<int>(src[i]) + src[i + 1]) / 2);
    }
  } else {
    for (size_t i = 0; i < samples; ++i) {
      for (unsigned c = 0; c < n; ++c) dst[i * n + c] = src[i];
    }
  }
  out->AdvanceWritePtr(outBytes);
  return out;
}

}  // namespace

CTndAeAudioPlayback::CTndAeAudioPlayback() : m_Queue(16) {
  TNDAE_INFO_TRACE("CTndAeAudioPlayback::CTndAeAudioPlayback new instance");
  if (TndAeCreatePlaybackPlatform(&m_pPlatform) != 0) {
    TNDAE_ERROR_TRACE("CTndAeAudioPlayback::CTndAeAudioPlayback TndAeCreatePlaybackPlatform erro");
    m_pPlatform = nullptr;
  }
  if (m_pPlatform) m_pPlatform->SetSink(this);
}

CTndAeAudioPlayback::CTndAeAudioPlayback(ITndAeAudioPlayPlatform* platform) : m_pPlatform(platform), m_Queue(16) {
  TNDAE_INFO_TRACE("CTndAeAudioPlayback::CTndAeAudioPlayback new instance");
  // The platform given here is also destroyed by the destructor, so the caller hands over
  // ownership.
  if (m_pPlatform) m_pPlatform->SetSink(this);
}

CTndAeAudioPlayback::~CTndAeAudioPlayback() {
  TNDAE_INFO_TRACE("CTndAeAudioPlayback::~CTndAeAudioPlayback delete instance");
  // Stops the device before the queue and the platform go away, as its callbacks use both.
  if (m_bStarted) StopRender();
  TNDAE_INFO_TRACE("CTndAeAudioPlayback::~CTndAeAudioPlayback release media list");
  {
    Guard guard(m_Mutex);
    ClearQueue();
  }
  if (m_pPlatform) TndAeDestroyPlaybackPlatform(m_pPlatform);
}

// Adds to a ring and takes over the caller's reference; the caller holds m_Mutex. With 16 slots,
// head 14 and 3 blocks queued, the new one lands in slot (14 + 3) % 16 = 1.
void CTndAeAudioPlayback::Push(CTndAeMediaBlock* block) {
  if (m_nCount == m_Queue.size()) {
    std::vector<CTndAeMediaBlock*> grown(m_Queue.size() * 2);
    // Copies in playing order from the head, because the modulus changes with the size and wrapped
    // blocks would otherwise be found in the wrong slots.
    for (size_t i = 0; i < m_nCount; ++i) grown[i] = m_Queue[(m_nHead + i) % m_Queue.size()];
    m_Queue.swap(grown);
    m_nHead = 0;
  }
  m_Queue[(m_nHead + m_nCount) % m_Queue.size()] = block;
  ++m_nCount;
}

// Does not release the block: callers do that first, while Front still returns it. The queue must
// not be empty.
void CTndAeAudioPlayback::PopFront() {
  m_Queue[m_nHead] = nullptr;
  m_nHead = (m_nHead + 1) % m_Queue.size();
  --m_nCount;
}

void CTndAeAudioPlayback::ClearQueue() {
  while (m_nCount > 0) {
    Front()->Release();
    PopFront();
  }
}

size_t CTndAeAudioPlayback::GetQueuedBlocks() {
  Guard guard(m_Mutex);
  return m_nCount;
}

int CTndAeAudioPlayback::SetAQE(ITndAeAQEBase* aqe) {
  m_pAQE = aqe;
  return 0;
}

int CTndAeAudioPlayback::SetExternalMediaProcess(TNDAE_ProcessingTypes type, bool enable, ITndMediaProcess* hook) {
  TNDAE_INFO_TRACE("CTndAeAudioPlayback::SetExternalMediaProcessing,type = " << static_cast<int>(type)
                                                                           << ",enable = " << (enable ? 1 : 0));
  Guard guard(m_Mutex);
  // Disabling drops the current hook whatever pointer is passed. The type is logged but selects
  // nothing.
  m_pHook = enable ? hook : nullptr;
  return 0;
}

int CTndAeAudioPlayback::GetPlaybackDelay(long& ms) {
  Guard guard(m_Mutex);
  const int32_t delay = m_lDelay.load();
  // Turns queued bytes into time: 6400 bytes at 32000 bytes per second are 200 ms. The test for
  // zero covers the time before a format is known.
  ms = (m_format.nAvgBytesPerSec == 0 || delay <= 0)
           ? 0
           : static_cast<long>(static_cast<uint32_t>(delay) * 1000u / m_format.nAvgBytesPerSec);
  return 0;
}

int CTndAeAudioPlayback::GetPlaybackStatus(CAPTUREPLAYBACKSTATUS& status) {
  status = m_bStarted ? 0 : 1;
  TNDAE_INFO_TRACE("CTndAeAudioPlayback::GetPlaybackStatus status = " << static_cast<int>(status));
  return 0;
}

int CTndAeAudioPlayback::StartRender() {
  TNDAE_INFO_TRACE("CTndAeAudioPlayback::StartRender");
  if (!m_bDeviceSet) {
    TNDAE_ERROR_TRACE("CTndAeAudioPlayback::StartRender m_bDeviceSet not set erro");
    return TNDAE_ERR_PLAYBACK_NO_DEVICE;
  }
  if (!m_pPlatform) return TNDAE_ERR_PLAYBACK_START;
  // Opening comes before starting, and a failed start below closes the device again, so a later
  // attempt begins from the same point.
  if (m_pPlatform->OpenDevice(&m_format) != 0) {
    TNDAE_ERROR_TRACE("CTndAeAudioPlayback::StartRender OpenDevice erro");
    return TNDAE_ERR_PLAYBACK_OPEN;
  }
  // Started before the device runs, so its first pull is answered.
  m_bStarted = true;
  if (m_pPlatform->StartPlayback() != 0) {
    m_bStarted = false;
    TNDAE_ERROR_TRACE("CTndAeAudioPlayback::StartRender StartPlayback erro");
    m_pPlatform->CloseDevice();
    return TNDAE_ERR_PLAYBACK_START;
  }
  return 0;
}

int CTndAeAudioPlayback::StopRender() {
  TNDAE_INFO_TRACE("CTndAeAudioPlayback::StopRender");
  if (!m_pPlatform || !m_bStarted) return TNDAE_ERR_PLAYBACK_NOT_STARTED;
  // Cleared first so that OnPlaybackData turns new blocks away while the queue is emptied.
  m_bStarted = false;
  {
    Guard guard(m_Mutex);
    // The mutex covers just the clearing. OnNeedData needs it too, so holding it during
    // StopPlayback could block a platform that waits for its last callback.
    ClearQueue();
    m_lDelay = 0;
  }
  if (m_pPlatform->StopPlayback() != 0) {
    TNDAE_ERROR_TRACE("CTndAeAudioPlayback::StopRender StopPlayback erro");
    return TNDAE_ERR_PLAYBACK_STOP;
  }
  if (m_pPlatform->CloseDevice() != 0) {
    TNDAE_ERROR_TRACE("CTndAeAudioPlayback::StopRender CloseDevice erro");
    return TNDAE_ERR_PLAYBACK_START;
  }
  return 0;
}

int CTndAeAudioPlayback::FormatCheck(TNDWAVEFORMAT* format) {
  // Replaces the wanted format in place by the device's default when it is not supported. The
  // caller therefore has to read the format back after SetDevice.
  if (!m_pPlatform->IsFormatSupport(*format)) {
    TNDAE_INFO_TRACE("CTndAeAudioPlayback::SetDevice format not support");
    if (m_pPlatform->GetDefaultFormat(format) != 0) {
      m_bDeviceSet = false;
      TNDAE_ERROR_TRACE("CTndAeAudioPlayback::SetDevice GetDefaultFormat erro");
      return TNDAE_ERR_PLAYBACK_FORMAT;
    }
  }
  return 0;
}

int CTndAeAudioPlayback::SetDevice(TndAEdeviceID* device, TNDWAVEFORMAT* format) {
  if (format) LogFormat("CTndAeAudioPlayback::SetDevice want format samplerate = ", *format);
  if (!device || !format || !m_pPlatform) {
    TNDAE_ERROR_TRACE("CTndAeAudioPlayback::SetDevice point erro");
    return TNDAE_ERR_PLAYBACK_ARGUMENT;
  }
  // Choosing the device that is already playing is refused without interrupting it, and the caller
  // gets the format in use.
  if (m_pPlatform->IsDeviceSet(device) && m_bStarted) {
    TNDAE_ERROR_TRACE("CTndAeAudioPlayback::SetDevice already set erro");
    *format = m_format;
    return TNDAE_ERR_PLAYBACK_ARGUMENT;
  }
  if (m_bStarted) {
    StopRender();
    const int r = m_pPlatform->SetDevice(device);
    if (r != 0) {
      m_bDeviceSet = false;
      TNDAE_ERROR_TRACE("CTndAeAudioPlayback::SetDevice platform setdevice error = " << r);
      return r;
    }
    if (const int rv = FormatCheck(format); rv != 0) return rv;
    m_bDeviceSet = StartRender() == 0;
  } else {
    m_pPlatform->SetDevice(device);
    if (const int rv = FormatCheck(format); rv != 0) return rv;
    m_bDeviceSet = true;
  }
  m_format = *format;
  LogFormat("CTndAeAudioPlayback::SetDevice the result format samplerate = ", m_format);
  return 0;
}

int CTndAeAudioPlayback::OnPlaybackData(CTndAeMediaBlock* block) {
  if (!block || !m_bStarted) {
    if (g_AETraceLevel > 99) {
      TNDAE_INFO_TRACE("CTndAeAudioPlayback::OnPlaybackData not started or  pMediaBlock null");
      if (block) TNDAE_INFO_TRACE("CTndAeAudioPlayback::OnPlaybackData not started datalength = " << block->GetLeftLength());
    }
    return -1;
  }
  const int32_t delay = m_lDelay.load();
  const int32_t last = m_nLastRequest.load();
  // The limits scale with the device's last request. If that was 640 bytes, blocks are dropped
  // once more than 3200 bytes wait, and quiet ones from 2560 on, which shortens the delay where it
  // is least heard.
  const bool overflow = delay > 5 * last;
  const bool quiet = delay >= 4 * last && block->GetProperty()->dwEnerge / 100 < -60;
  if (overflow || quiet) {
    if (quiet && !overflow) {
      TNDAE_INFO_TRACE("CTndAeAudioPlayback::OnPlaybackData receive length =  "
                       << block->GetLeftLength() << "droped" << "m_lDelay = " << delay
                       << "pMediaBlock->GetProperty()->dwEnerge = " << block->GetProperty()->dwEnerge);
    } else {
      TNDAE_INFO_TRACE("CTndAeAudioPlayback::OnPlaybackData receive length =  " << block->GetLeftLength() << "droped"
                                                                                << "m_lDelay = " << delay);
    }
    // A dropped block still reports 0; -1 is kept for a null block or a stopped playback.
    return 0;
  }
  CTndAeMediaBlock* queued = nullptr;
  const unsigned n = m_format.nChannels;
  if (n == block->m_WaveFormat.nChannels) {
    // The same block is queued without a copy, so it needs its own reference, and OnNeedData will
    // move its read position.
    block->AddRef();
    queued = block;
  } else {
    queued = ConvertChannels(block, n);
    if (!queued) return 0;
  }
  // Taken after the conversion, so a device callback does not wait for that work.
  Guard guard(m_Mutex);
  Push(queued);
  // Counts the converted length, since that is what the device will read: 320 mono bytes become
  // 640 for stereo.
  m_lDelay += queued->GetLeftLength();
  return 0;
}

int CTndAeAudioPlayback::OnNeedData(unsigned char* buffer, int length) {
  m_LastTakeUs.store(wall_clock_policy::now(), std::memory_order_relaxed);
  uint32_t pulls = 1;
  const uint32_t per10ms = m_format.nAvgBytesPerSec * 10u;
  if (per10ms != 0) {
    const uint32_t total = static_cast<uint32_t>(length) * m_format.nChannels * 1000u;
    // Rounds up to whole 10 ms requests. For 16-bit mono at 16 kHz, 32000 bytes per second, 640
    // bytes give 2 and 700 bytes give 3. Without a byte rate a single request is made.
    pulls = (total + per10ms - 1) / per10ms;
  }
  if (g_AETraceLevel > 29) {
    TNDAE_INFO_TRACE("CTndAeAudioPlayback::OnNeedData times = " << pulls << ", nLen = " << length
                                                                << ", m_format.nAvgBytesPerSec = "
                                                                << m_format.nAvgBytesPerSec);
  }
  if (pulls > 200) TNDAE_INFO_TRACE("CTndAeAudioPlayback::OnNeedData times = " << pulls);
  for (uint32_t i = 0; i < pulls; ++i) {
    // Asked before the mutex is taken, because OnPlaybackData locks it to queue a block. The level
    // is read again in each round, so the requests end as soon as enough is queued.
    if (m_lDelay.load() < length && m_pAQE) m_pAQE->RequestData(10);
  }

  Guard guard(m_Mutex);
  // A tiny request would shrink the drop limits in OnPlaybackData: 80 bytes would allow just 400
  // to wait. Below 81 bytes the initial value is used instead.
  if (length != m_nLastRequest.load()) m_nLastRequest = length >= 81 ? length : kInitialRequest;
  // A pull is served in full or not at all. What is queued stays for the next pull, and this one
  // plays silence and returns 0.
  if (m_lDelay.load() < length) {
    guard.UnLock();
    if (g_AETraceLevel > 29) {
      TNDAE_INFO_TRACE("CTndAeAudioPlayback::OnNeedData no data, m_lDelay" << m_lDelay.load() << ", nLen:" << length);
    }
    std::memset(buffer, 0, static_cast<size_t>(length));
    // The hook is read once the mutex is given back; it may go meanwhile only
    // through SetExternalMediaProcess, on the engine's thread.
    if (ITndMediaProcess* hook = m_pHook) hook->OnMediaData(0, buffer, length, m_format);
    return 0;
  }
  int copied = 0;
  while (copied < length) {
    if (m_nCount == 0) {
      TNDAE_ERROR_TRACE("CTndAeAudioPlayback::OnNeedData size zero ");
      return copied;
    }
    CTndAeMediaBlock* front = Front();
    const int left = front->GetLeftLength();
    const int rest = length - copied;
    // If the front block holds exactly the rest, it stays queued with nothing left, and the next
    // pull releases it. For 640 bytes from blocks of 320 and 640, the first is used up and the
    // second keeps 320.
    if (left >= rest) {
      std::memcpy(buffer + copied, front->GetReadPtr(), static_cast<size_t>(rest));
      front->AdvanceReadPtr(static_cast<unsigned long>(rest));
      copied += rest;
      m_lDelay -= rest;
      break;
    }
    if (left > 0) {
      std::memcpy(buffer + copied, front->GetReadPtr(), static_cast<size_t>(left));
      front->AdvanceReadPtr(static_cast<unsigned long>(left));
    }
    copied += left;
    m_lDelay -= left;
    // The bytes are copied by now, so the queue's reference can go; the slot is emptied right
    // after.
    front->Release();
    PopFront();
  }
  // Unlike on the silent path, the hook runs here with the mutex held, so a slow one delays
  // OnPlaybackData.
  if (m_pHook) m_pHook->OnMediaData(0, buffer, length, m_format);
  return length;
}
