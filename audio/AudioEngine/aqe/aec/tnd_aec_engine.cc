/*
 * Runs each call as a series of frames: paired frames go through Frame, and one surplus frame on
 * either side goes through ProcessMicPlus or ProcessSpePlus. The stages share m_data, whose
 * pointers lead into m_work and the post filter, so a stage sees what earlier ones left there.
 * Within Frame the far-end spectrum is aligned and the filters moved before adaptation, and the
 * double-talk weight is set before the adaptive and post filters read it. Samples are divided by
 * the scale on the way in and multiplied by it at the end of process.
 */
#include "audio/AudioEngine/aqe/aec/tnd_aec_engine.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/base/paths.h"

namespace {

// The components are built from these constants while m_L and m_N come from the constructor
// arguments, so those must also be 10 and 16 ms for the buffer sizes to agree.
constexpr float kFrameMs = 10.0f, kWindowMs = 16.0f;

std::mutex g_dumpFolderMutex;
std::string g_dumpFolder;

float MeanSquare(const float* x, int n) {
  double s = 0;
  for (int i = 0; i < n; ++i) s += double(x[i]) * x[i];
  return n > 0 ? float(s / n) : 0.0f;
}

// A new dump file in the private temporary folder: created exclusively,
// 0600, never through a link.
FILE* OpenDump(const char* pattern, const void* self, int counter) {
  std::string folder;
  {
    // The lock covers only the copy, so no file work happens while it is held.
    std::lock_guard<std::mutex> l(g_dumpFolderMutex);
    folder = g_dumpFolder;
  }
  if (folder.empty()) folder = platform::paths::TemporaryItemsFolder();
  if (folder.empty()) return nullptr;
  char name[128];
  std::snprintf(name, sizeof name, pattern, static_cast<unsigned>(reinterpret_cast<uintptr_t>(self)), counter);
  const std::string path = folder + "/" + name;
  // An existing name makes the open fail instead of overwriting an earlier dump. The pointer stays
  // null and OpenDumps tries again on the next call.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, "wb");
  // The stream owns the descriptor only if fdopen succeeds; otherwise it has to be closed here.
  if (f == nullptr) ::close(fd);
  return f;
}

void Append(FILE* f, const float* v, int n) {
  if (f != nullptr && n > 0) std::fwrite(v, sizeof(float), size_t(n), f);
}

}  // namespace

void CAEC::SetDumpFolderForTesting(const std::string& folder) {
  std::lock_guard<std::mutex> l(g_dumpFolderMutex);
  g_dumpFolder = folder;
}

CAEC::CAEC(int fs, float windowMs, float frameMs, float scale)
    : m_fs(fs),
      m_L(int(frameMs * float(fs) / 1000)),
      m_N(int(float(fs) * windowMs / 1000)),
      m_S(scale),
      m_shellBins(fs == 48000 ? 320 : 120),
      m_delay(fs, kWindowMs, 50, 20, 0, 0),
      m_dtd1(fs, 15, 4, 32, 10, 10.0f),
      m_dtd2(fs, 15, 33, 60, 10, 10.0f),
      m_micCond(fs, kFrameMs, 1),
      m_farCond(fs, kFrameMs, 1),
      m_micAna(fs, kFrameMs, kWindowMs),
      m_farAna(fs, kFrameMs, kWindowMs),
      m_synth(fs, kFrameMs, kWindowMs),
      m_adap(fs),
      m_lmtr(fs, int(kFrameMs)),
      m_vad(int(float(fs) * kWindowMs / 1000)),
      m_post(fs, int(float(fs) * kWindowMs / 1000)) {
  // Four spectra of N floats and two frames of 2L fill this exactly: at 16 kHz 4 x (160 + 256) =
  // 1664 floats. The vector must not be resized later, because the pointers below and those in
  // m_data lead into it.
  m_work.assign(size_t(4) * size_t(m_L + m_N), 0.0f);
  float* p = m_work.data();
  m_micSpec = p, p += m_N;
  m_farSpec = p, p += m_N;
  m_micFrame = p, p += 2 * m_L;
  m_farFrame = p, p += 2 * m_L;
  m_errSpec = p, p += m_N;
  m_echoSpec = p;
  m_tapPeak.assign(size_t(m_adap.subbands()), 0.0f);
  m_scratch.assign(size_t(m_N), 0.0f);
  m_spareOut.assign(size_t(m_L), 0.0f);
  m_data.pMicSpec = m_micSpec;
  m_data.nFFT = m_N;
  m_data.pEchoSpec = m_echoSpec;
  m_data.pErrSpec = m_errSpec;
  m_data.pFarSpec = m_farSpec;
  m_data.pTapPeak = m_tapPeak.data();
  m_data.nSubbands = uint32_t(m_adap.subbands());
  m_data.pGain = m_post.GetGain();
  m_data.nBins = m_N / 2;
  m_data.binOffset = m_offset;
  m_data.pSwitches = m_switches;
  m_data.pNoisePerBin = m_post.NoiseRedu().GetNoisePerBin();
  m_data.pMicPowSmooth = m_post.GetMicPowSmooth();
  m_data.pErrPowSmooth = m_post.GetErrPowSmooth();
  Reset();
}

CAEC::~CAEC() { CloseDumps(); }

// Also switches echo cancellation and noise reduction back on, so earlier calls to SetAEC_OnOff
// and SetNR_OnOff have to be repeated afterwards. The work buffer is zeroed in place, which keeps
// the pointers into it valid.
void CAEC::Reset() {
  m_switches[0] = 1, m_switches[1] = 1, m_switches[2] = 0, m_switches[3] = 1;
  m_farVad = 0;
  m_echoPresent = m_echoIndicator = 0;
  m_noiseDb = m_speechLevel = m_meanSnr = m_gainFloorDb = 0;
  std::fill(std::begin(m_sum), std::end(m_sum), 0.0f);
  std::fill(std::begin(m_avg), std::end(m_avg), 0.0f);
  std::fill(m_work.begin(), m_work.end(), 0.0f);
  if (m_fs == 16000) {
    m_shell = std::make_unique<CShell>(16, 116, m_N);
  } else if (m_fs == 48000) {
    m_shell = std::make_unique<CShell>(48, 116, m_N);
  } else {
    m_shell = std::make_unique<CShell>(m_fs / 1000, 60, m_N);
  }
  // Entries 0 to 128 are a raised cosine from 0 to 1 with 0.5 at entry 64. The last two entries
  // are the upper and lower level limits between which Frame uses the curve.
  for (int i = 0; i <= 128; ++i) m_map[i] = float(0.5 - 0.5 * std::cos(i * M_PI / 128));
  m_map[129] = 0.49f;
  m_map[130] = 0.1f;
}

// Takes effect at the next process call, which opens or closes the files. The counter goes into
// the file names, so switching off and on again starts new files.
void CAEC::SetWriteDebugInfo(bool on) {
  m_dump = on;
  ++m_dumpCounter;
}

int CAEC::AntiZero(float* v, int n) {
  if (v == nullptr || n <= 0) return 0;
  for (int i = 0; i < n; ++i) {
    // 1e-19 squared is 1e-38, just below the smallest normal float, so anything smaller would give
    // subnormal squares.
    if (std::fabs(v[i]) < 1e-19f) v[i] = 0;
  }
  return n;
}

void CAEC::OpenDumps() {
  if (m_dumpFar == nullptr) m_dumpFar = OpenDump("aecfarin_%x_%d.bin", this, m_dumpCounter);
  if (m_dumpNear == nullptr) m_dumpNear = OpenDump("nearin_%x_%d.bin", this, m_dumpCounter);
  if (m_dumpOut == nullptr) m_dumpOut = OpenDump("aecout_%x_%d.bin", this, m_dumpCounter);
}

void CAEC::CloseDumps() {
  for (FILE** f : {&m_dumpFar, &m_dumpNear, &m_dumpOut}) {
    if (*f != nullptr) std::fclose(*f);
    *f = nullptr;
  }
}

// Equals frame / S + 1.5259e-5, so a zero sample becomes a small positive value. The scale must
// not be zero.
void CAEC::Normalise(float* frame) {
  for (int i = 0; i < m_L; ++i) frame[i] = (frame[i] + m_S * 1.5259e-5f) / m_S;
}

void CAEC::ApplyGains() {
  const float* g = m_post.GetGain();
  for (int i = 0; i < m_N / 2; ++i) {
    m_errSpec[2 * i] *= g[i];
    m_errSpec[2 * i + 1] *= g[i];
  }
}

int CAEC::process(float* mic, float* far, float* out, int micSamples, int farSamples, unsigned) {
  if (m_dump) {
    OpenDumps();
  } else {
    CloseDumps();
  }
  // These checks come before any frame runs, so a rejected call leaves the filters as they were.
  if (mic == nullptr || out == nullptr || micSamples < 0 || farSamples < 0) return -3;
  // Without a far end one microphone frame can still run; two differ by more than one from zero
  // and give -3.
  if (far == nullptr) farSamples = 0;
  // Sample counts should be whole frames, as the division drops a remainder. At 16 kHz, 320
  // microphone and 160 far-end samples give one paired and one microphone-only frame.
  const int c = micSamples / m_L, a = farSamples / m_L;
  if (std::abs(a - c) > 1) return -3;
  if (c > 10) return -1;
  if (a > 10) return -2;
  const int both = std::min(a, c);
  for (int k = 0; k < both; ++k) Frame(mic + k * m_L, far + k * m_L, out + k * m_L);
  if (a == c - 1) ProcessMicPlus(mic + both * m_L, out + both * m_L);
  // A far-end frame without its microphone frame makes output nobody reads:
  // it goes to scratch, not past the caller's micSamples.
  if (a == c + 1) ProcessSpePlus(far + both * m_L, m_spareOut.data());
  for (int i = 0; i < micSamples; ++i) out[i] *= m_S;
  if (m_dump) Append(m_dumpOut, out, micSamples);
  return 1;
}

void CAEC::Frame(float* mic, float* far, float* out) {
  ++m_frames;
  m_micCond.preprocess(mic, m_micFrame, 0);
  m_farCond.preprocess(far, m_farFrame, 0);
  if (m_dump) {
    Append(m_dumpFar, m_farFrame, m_L);
    Append(m_dumpNear, m_micFrame, m_L);
  }
  Normalise(m_micFrame);
  Normalise(m_farFrame);
  m_sum[0] += MeanSquare(m_micFrame, m_L);
  m_sum[1] += MeanSquare(m_farFrame, m_L);
  m_shell->shell_input(m_micFrame);
  // The eighth frame completes an average, hence the factor 0.125. The counter moves on only near
  // the end of Frame, so the output averages finish on the same frame as these.
  if (m_frameCounter == 7) {
    m_avg[0] = 0.125f * m_sum[0], m_avg[1] = 0.125f * m_sum[1];
    m_sum[0] = m_sum[1] = 0;
  }
  m_micAna.analyse_process(m_micFrame, m_micSpec);
  m_farAna.analyse_process(m_farFrame, m_farSpec);
  if (m_switches[0] != 0) {
    // Replaces m_farSpec by the delayed spectrum, so everything after this works on the aligned
    // far end. A changed delay must move the filters now, before they run on that spectrum.
    m_delayChange = m_delay.DelayEstimation(m_micSpec, m_farSpec);
    if (m_delayChange != 0) MoveFilters();
    m_farVad = m_vad.Aec_vad(m_farFrame, m_farSpec);
    m_data.farVad = m_farVad;
    // With a 16 ms window bins are 62.5 Hz apart, so the two bands span 250 to 2000 Hz and about
    // 2060 to 3750 Hz. The more coherent band decides.
    m_data.dtdLevel = std::max(m_dtd1.process(m_farSpec, m_micSpec, m_data.farVad),
                               m_dtd2.process(m_farSpec, m_micSpec, m_data.farVad));
    const float lvl = m_data.dtdLevel;
    if (lvl >= m_map[129]) {
      m_data.dtdWeight = 1;
    } else if (lvl <= m_map[130]) {
      m_data.dtdWeight = 0;
    } else {
      // A level of 0.3 gives 0.2 / 0.39 x 128 = 65.6, so entry 65 and a weight of about 0.51.
      m_data.dtdWeight = m_map[std::clamp(int((lvl - m_map[130]) / (m_map[129] - m_map[130]) * 128), 0, 128)];
    }
  }
  RunAdaptiveAndPostFilter();
  const float g = m_shell->shell_process(&m_data, m_farSpec);
  if (g > 1e-26f) {
    // The offset counts floats, not bins: its default of 2 clears the real and imaginary part of
    // bin 0.
    std::fill(m_errSpec, m_errSpec + m_offset, 0.0f);
    for (int i = m_offset; i < m_N; ++i) m_errSpec[i] -= g * m_micSpec[i];
  }
  m_synth.Synth_process(m_errSpec, out);
  m_shell->shell_output(out);
  m_farCond.postpoecess(out);
  float removed = 0;
  // Measured before the limiter and the final scaling, so both signals are on the normalised scale
  // and limiting does not count as removed echo.
  for (int i = 0; i < m_L; ++i) removed += (out[i] - m_micFrame[i]) * (out[i] - m_micFrame[i]);
  m_sum[2] += MeanSquare(out, m_L);
  m_sum[3] += removed / float(m_L);
  if (m_frameCounter == 7) {
    m_avg[2] = 0.125f * m_sum[2], m_avg[3] = 0.125f * m_sum[3];
    m_sum[2] = m_sum[3] = 0;
    m_frameCounter = 0;
  } else {
    ++m_frameCounter;
  }
  if (m_switches[0] != 0 && m_switches[1] != 0 && m_switches[3] != 0) {
    m_echoIndicator = m_qi.DoAecQI(m_avg[3], m_avg[2], m_avg[1]);
  }
  RunLimiter(out);
  UpdateAecInfo();
}

// The adaptive filters (or, with echo cancellation off, the microphone
// spectrum as the error), then the post filter's gains.
void CAEC::RunAdaptiveAndPostFilter() {
  if (m_switches[0] != 0) {
    std::fill(m_errSpec, m_errSpec + m_N, 0.0f);
    std::fill(m_echoSpec, m_echoSpec + m_N, 0.0f);
    m_adap.process(m_farSpec, m_micSpec, m_errSpec, m_echoSpec, m_offset, m_data);
  } else {
    std::copy(m_micSpec, m_micSpec + m_N, m_errSpec);
  }
  // With this switch off the error spectrum goes on without gains.
  if (m_switches[1] != 0) {
    m_post.Process(&m_data);
    ApplyGains();
  }
}

void CAEC::RunLimiter(float* out) {
  if (m_switches[0] == 0 || m_switches[2] == 0) return;
  m_lmtr.lslimiter(m_farFrame, out, m_data);
  m_lmtr.InvAerl(m_adap.maxTap(), m_farVad);
}

// Any one of three signs is enough, but the result is the far-end activity, so a silent far end
// reports no echo. Runs after the limiter, whose InvAerl value it reads.
void CAEC::UpdateAecInfo() {
  const bool echo = m_switches[0] != 0 &&
                    ((m_lmtr.GetInvAerl() > 0.7f && m_avg[1] > 3.1623e-6f) || m_avg[3] > 2 * m_avg[2] ||
                     m_data.dtdWeight > 0.3f);
  m_echoPresent = echo ? m_farVad : 0;
  m_post.UpdateAECinfo(&m_meanSnr, &m_noiseDb, &m_speechLevel, &m_gainFloorDb);
  // The post filter has already run, so the new floor can first act on the next frame.
  m_data.gainFloorDb = m_gainFloorDb;
}

void CAEC::MoveFilters() {
  const int d = m_delayChange;
  if (d > 0) {
    // Fills the gap oldest first. If the delay drops from 5 to 3, the last frame used a spectrum
    // now 6 back; this adds those 5 and 4 back, and the regular step continues with 3.
    for (int i = 0; i < d; ++i) {
      m_delay.ReturnIntermediaLsBuf(m_scratch.data(), d, i);
      m_adap.moveDelay_UpdatedelylineForward(m_scratch.data(), m_offset);
    }
    m_adap.moveDelay_UpdateTapsForward(d);
  } else if (d < 0) {
    // The delay grew, so each subband line steps back and regains older spectra at its far end.
    // Line lengths differ by subband, so each takes its bin from a different stored spectrum.
    for (int i = 0; i < -d; ++i) {
      m_delay.ReturnHisLsBufFiltBank(m_scratch.data(), tndaec::FILTLEN_TAPS48, d, i, m_adap.subbands(), m_offset);
      m_adap.moveDelay_UpdatedelylineBackward(m_scratch.data(), 0);
    }
    m_adap.moveDelay_UpdateTapsBackward(-d);
  }
}

// No new far-end spectrum arrives, so the filters run again on the last m_farSpec; their delay
// lines are first stepped back by one. The delay, activity and double-talk weight stay as the
// previous frame left them.
void CAEC::ProcessMicPlus(float* mic, float* out) {
  ++m_micOnly;
  m_delay.ReturnHisLsBufFiltBank(m_scratch.data(), tndaec::FILTLEN_TAPS48, 0, 0, m_adap.subbands(), m_offset);
  m_adap.moveDelay_UpdatedelylineBackward(m_scratch.data(), 0);
  m_micCond.preprocess(mic, m_micFrame, 1);
  Normalise(m_micFrame);
  m_shell->shell_input(m_micFrame);
  m_micAna.analyse_process(m_micFrame, m_micSpec);
  RunAdaptiveAndPostFilter();
  const float g = m_shell->shell_process(&m_data, m_farSpec);
  std::fill(m_errSpec, m_errSpec + m_offset, 0.0f);
  for (int i = m_offset; i < m_N; ++i) m_errSpec[i] -= g * m_micSpec[i];
  m_synth.Synth_process(m_errSpec, out);
  m_shell->shell_output(out);
  m_farCond.postpoecess(out);
  RunLimiter(out);
}

void CAEC::ProcessSpePlus(float* far, float* out) {
  ++m_farOnly;
  m_farCond.preprocess(far, m_farFrame, 0);
  Normalise(m_farFrame);
  m_farAna.analyse_process(m_farFrame, m_farSpec);
  m_farVad = m_vad.Aec_vad(m_farFrame, m_farSpec);
  m_data.farVad = m_farVad;
  // Must precede the filters, which need the delayed spectrum. Storing the frame also keeps the
  // far-end history free of gaps.
  if (m_switches[0] != 0) m_delay.Process4SpeExtra(m_farSpec);
  RunAdaptiveAndPostFilter();
  m_synth.Synth_process(m_errSpec, out);
  m_farCond.postpoecess(out);
  RunLimiter(out);
}
