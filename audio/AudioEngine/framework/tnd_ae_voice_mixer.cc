/*
 * Mixes one frame from each playing voice into a single 16-bit block and passes it on. A timer
 * call enters at OnTimer, which asks the mixer source for frames of m_nFrameLength bytes. DoMix
 * then forwards a lone block as it is or sums the frames through MixStream, shows the result to
 * the optional media process and gives it to the receiver. SetTimerInterval must have derived the
 * frame length from the wave format first. The limiter's countdown, process_count, is shared by
 * all mixers in the process.
 */
#include "audio/AudioEngine/framework/tnd_ae_voice_mixer.h"

#include <cstdlib>
#include <cstring>

#include "audio/AudioEngine/common/i_mixer_source.h"
#include "audio/AudioEngine/common/i_playback_receiver.h"
#include "audio/AudioEngine/common/i_tnd_media_process.h"
#include "audio/AudioEngine/common/tnd_ae_media_block.h"
#include "audio/AudioEngine/common/tnd_ae_media_snoop.h"
#include "audio/AudioEngine/common/tnd_ae_trace.h"

namespace {
constexpr const char* kSource = "AudioEngine/src/framework/TndAeVoiceMixer";
constexpr int kRsh[5] = {3, 6, 9, 12, 15};
constexpr int kBand[5] = {0, 28672, 32256, 32704, 32760};
constexpr int kLoud = 30001;
constexpr int kRelease = 100;

// Compresses a magnitude in bands 32768 wide, each flatter than the one before and starting where
// that one ended: 32767 gives 229369 >> 3 = 28671, 32768 gives 28672, and 40000 gives (7232 * 7 >>
// 6) + 28672 = 29463. The result is at most 32766, so it fits a short with either sign.
int Limit(int mag) {
  int k = mag >> 15;
  // Ten full-scale streams can reach 327680, which is band 10, so everything from band 4 up shares
  // the last table entry.
  if (k > 4) k = 4;
  return (((mag & 0x7FFF) * 7) >> kRsh[k]) + kBand[k];
}

// One or two streams whose every sum stays below the limiter's threshold
// mix to their plain sum: checked, then written, in loops the compiler
// vectorises. False, with out untouched, when a sum is loud.
bool MixQuiet(short* out, short* const* in, int samples, int streams) {
  const short* a = in[0];
  const short* b = streams == 2 ? in[1] : nullptr;
  int loud = 0;
  if (b) {
    for (int i = 0; i < samples; ++i) {
      const int sum = a[i] + b[i];
      loud |= (sum >= kLoud) | (sum <= -kLoud);
    }
    if (loud) return false;
    for (int i = 0; i < samples; ++i) out[i] = static_cast<short>(a[i] + b[i]);
    return true;
  }
  for (int i = 0; i < samples; ++i) loud |= (a[i] >= kLoud) | (a[i] <= -kLoud);
  if (loud) return false;
  std::memmove(out, a, sizeof(short) * static_cast<size_t>(samples));
  return true;
}
}  // namespace

// Starting at kRelease means the first 100 samples that reach MixStream's slow loop are limited
// even when they are quiet.
std::atomic<int32_t> CTndAeVoiceMixer::process_count{kRelease};

CTndAeVoiceMixer::CTndAeVoiceMixer(IMixerSource* source, const TNDWAVEFORMAT& format) : m_pMixerSrc(source) {
  SetWaveFormat(format);
  TNDAE_INFO_TRACE("CTndAeVoiceMixer::CTndAeVoiceMixer, pMixerSrc = " << static_cast<void*>(source) << ", this = "
                                                                      << static_cast<void*>(this));
}

CTndAeVoiceMixer::~CTndAeVoiceMixer() {
  TNDAE_INFO_TRACE("CTndAeVoiceMixer::~CTndAeVoiceMixer");
  m_pMediaProcess = nullptr;
  m_pReceiver = nullptr;
  m_pMixerSrc = nullptr;
  if (m_pOutBlock) m_pOutBlock->Release();
  if (m_pMediaSnoop) {
    m_pMediaSnoop->Release();
    m_pMediaSnoop = nullptr;
  }
}

// Leaves m_nFrameLength as it was, so SetTimerInterval has to be called again after a format
// change.
void CTndAeVoiceMixer::SetWaveFormat(const TNDWAVEFORMAT& format) {
  m_WaveFormat = format;
  TNDAE_INFO_TRACE("CTndAeVoiceMixer::SetWaveFormat, SampleRate = " << format.nSamplesPerSec);
}

void CTndAeVoiceMixer::SetMediaProcess(signed char enable, ITndMediaProcess* process) {
  m_bMediaProcessEnabled = enable;
  m_pMediaProcess = process;
  TNDAE_INFO_TRACE("CTndAeVoiceMixer::SetMediaProcess,enable = " << static_cast<int>(enable) << ",process ="
                                                                 << static_cast<void*>(process));
}

void CTndAeVoiceMixer::AddReceiver(IPlaybackReceiver* receiver) {
  TNDAE_INFO_TRACE("CTndAeVoiceMixer::AddReceiver, Receiver = " << static_cast<void*>(receiver));
  m_pReceiver = receiver;
}

void CTndAeVoiceMixer::RemoveReceiver(IPlaybackReceiver* receiver) {
  TNDAE_INFO_TRACE("CTndAeVoiceMixer::RemoveReceiver, Receiver = " << static_cast<void*>(receiver));
  if (receiver == m_pReceiver) m_pReceiver = nullptr;
}

int CTndAeVoiceMixer::Start() {
  TNDAE_INFO_TRACE("CTndAeVoiceMixer::Start()");
  return 0;
}

// Bytes in one frame: 20 ms of 16 kHz mono 16-bit sound is 20 * 2 * 16000 / 1000 = 640, or 320
// samples.
int CTndAeVoiceMixer::SetTimerInterval(unsigned long ms) {
  m_nFrameLength = static_cast<uint32_t>(static_cast<uint32_t>(ms) * m_WaveFormat.nBlockAlign *
                                         m_WaveFormat.nSamplesPerSec / 1000u);
  return 0;
}

int CTndAeVoiceMixer::OnUnifiedTimer() {
  OnTimer(&m_Timer);
  return 0;
}

void CTndAeVoiceMixer::OnTimer(CCmTimerWrapperID* timer) {
  if (timer != &m_Timer || !m_pMixerSrc) return;
  unsigned count = 0;
  const int rv = m_pMixerSrc->GetSource(m_pSrcData, m_nFrameLength, m_pSrcBlock, count);
  if (rv != 0) {
    TndAeAssertFailed(kSource, __LINE__, "rv == TNDAE_SUCCESS");
    return;
  }
  if (count == 0) return;
  DoMix(count > kMaxSources ? kMaxSources : count);
}

void CTndAeVoiceMixer::DoMix(unsigned count) {
  CTndAeMediaBlock* out = nullptr;
  // A lone block whose data starts at its read pointer goes on without a copy and without the
  // limiter. Clearing the entries moves the source's reference to out, and the Release at the end
  // of the pass drops it.
  if (count == 1 && m_pSrcBlock[0] && m_pSrcData[0] == m_pSrcBlock[0]->GetReadPtr()) {
    out = m_pSrcBlock[0];
    m_pSrcBlock[0] = nullptr;
    m_pSrcData[0] = nullptr;
  } else {
    out = CTndAeMediaBlock::Reuse(m_pOutBlock, m_nFrameLength);
    // This pass holds its own reference, so the closing Release does not use up the one kept
    // through m_pOutBlock.
    out->AddRef();
    const bool ok = out->GetBeginPtr() != nullptr;
    if (ok) {
      if (count == 1 && CTndAeMediaBlock::IsSilentFrame(m_pSrcData[0])) {
        // What a lone block of zeros passes through as: nothing limited.
        std::memset(out->GetWritePtr(), 0, m_nFrameLength);
      } else {
        // Silent frames add nothing to the sum, but the limiter's hold still
        // counts down over an all-silent frame when several streams counted.
        short* streams[kMaxSources];
        int n = 0;
        for (unsigned i = 0; i < count; ++i)
          if (!CTndAeMediaBlock::IsSilentFrame(m_pSrcData[i])) streams[n++] = reinterpret_cast<short*>(m_pSrcData[i]);
        if (n == 0) streams[n++] = reinterpret_cast<short*>(m_pSrcData[0]);
        MixStream(reinterpret_cast<short*>(out->GetWritePtr()), streams, static_cast<int>(m_nFrameLength / 2), n);
      }
      out->AdvanceWritePtr(m_nFrameLength);
    }
    // The source references are dropped before ok is tested, so a pass that got no output memory
    // still leaves the arrays empty.
    for (unsigned i = 0; i < count; ++i) {
      if (m_pSrcBlock[i]) m_pSrcBlock[i]->Release();
      m_pSrcBlock[i] = nullptr;
      m_pSrcData[i] = nullptr;
    }
    if (!ok) {
      out->Release();
      return;
    }
  }
  if (m_pMediaProcess && m_bMediaProcessEnabled)
    m_pMediaProcess->OnMediaData(-1, out->GetReadPtr(), static_cast<int>(m_nFrameLength), m_WaveFormat);
  out->m_WaveFormat = m_WaveFormat;
  if (m_pReceiver) m_pReceiver->OnPlaybackData(out);
  out->Release();
}

// Sums in 32 bits, then limits by sample. Samples are limited when loud or while the countdown
// runs, so the gain does not jump back between the peaks of one loud passage.
void CTndAeVoiceMixer::MixStream(short* out, short** in, int samples, int streams) {
  if (!out || !in || streams < 1 || streams > static_cast<int>(kMaxSources)) return;
  // Nothing held and nothing loud: no sample is limited.
  if (streams <= 2 && samples > 0 && process_count.load() <= 0 && MixQuiet(out, in, samples, streams)) return;
  for (int i = 0; i < samples; ++i) {
    int32_t sum = 0;
    for (int s = 0; s < streams; ++s) sum += in[s][i];
    const int sign = sum < 0 ? -1 : 1;
    const int mag = std::abs(sum);
    if (mag >= kLoud) {
      // The loud sample is the first of 100 limited ones, so 99 remain. During them a quiet 8000
      // leaves as 8000 * 7 >> 3 = 7000, and another loud sample restarts the count.
      process_count.store(kRelease - 1);
      out[i] = static_cast<short>(sign * Limit(mag));
    } else if (process_count.load() > 0) {
      process_count.fetch_sub(1);
      out[i] = static_cast<short>(sign * Limit(mag));
    } else {
      out[i] = static_cast<short>(sum);
    }
  }
}
