// The acoustic echo canceller: 10 ms frames of microphone and far end are
// conditioned, split into subbands, aligned by the bulk delay, cleaned of
// the echo by the subband adaptive filters, post-filtered, mixed with the
// shell's share of the microphone, optionally limited and synthesised.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "audio/AudioEngine/aqe/aec/aecdata.h"
#include "audio/AudioEngine/aqe/aec/tnd_aec_delay.h"
#include "audio/AudioEngine/aqe/aec/tnd_aec_dtd.h"
#include "audio/AudioEngine/aqe/aec/tnd_aec_filter_bank.h"
#include "audio/AudioEngine/aqe/aec/tnd_aec_post_filter.h"
#include "audio/AudioEngine/aqe/aec/tnd_aec_shell.h"
#include "audio/AudioEngine/aqe/aec/tnd_aec_subband_adap.h"
#include "audio/AudioEngine/aqe/aec/tnd_aec_vad.h"
#include "audio/AudioEngine/aqe/pre_pos_ana.h"

enum AECONOFF : int32_t { AEC_OFF = 0, AEC_ON = 1 };

class CAEC {
 public:
  CAEC(int fs, float windowMs, float frameMs, float scale);
  ~CAEC();
  CAEC(const CAEC&) = delete;
  CAEC& operator=(const CAEC&) = delete;

  // 1; -3 when the frame counts differ by more than one, -1 more than ten
  // microphone frames, -2 more than ten far-end frames (nothing processed).
  // far may be null with farSamples 0. out takes micSamples samples (and a
  // far-only frame's output after them).
  int process(float* mic, float* far, float* out, int micSamples, int farSamples, unsigned micVolume);
  void Reset();
  void SetAEC_OnOff(AECONOFF on) { m_switches[0] = on != 0; }
  void SetNR_OnOff(AECONOFF on) { m_switches[1] = on != 0; }
  void SetOffset(float ms) { m_offset = 2 * int(16 * ms / 1000 + 0.5f); }
  void SetWriteDebugInfo(bool on);
  static int AntiZero(float* v, int n);

  // Results for the module, read after every call.
  int echoPresent() const { return m_echoPresent; }
  int echoIndicator() const { return m_echoIndicator; }
  float noiseDb() const { return m_noiseDb; }
  float speechLevel() const { return m_speechLevel; }
  float meanSnr() const { return m_meanSnr; }
  float gainFloorDb() const { return m_gainFloorDb; }

  // For tests: frames run by the regular step, by each extra step, and the averages.
  int frames() const { return m_frames; }
  int micOnlyFrames() const { return m_micOnly; }
  int farOnlyFrames() const { return m_farOnly; }
  float micAverage() const { return m_avg[0]; }
  float farAverage() const { return m_avg[1]; }
  float outAverage() const { return m_avg[2]; }
  float removedAverage() const { return m_avg[3]; }
  const aecdata& data() const { return m_data; }
  // The folder the dump files go to (the private temporary folder when empty).
  static void SetDumpFolderForTesting(const std::string& folder);

 private:
  void Frame(float* mic, float* far, float* out);
  void ProcessMicPlus(float* mic, float* out);
  void ProcessSpePlus(float* far, float* out);
  void MoveFilters();
  void UpdateAecInfo();
  void Normalise(float* frame);
  void ApplyGains();
  void RunAdaptiveAndPostFilter();
  void RunLimiter(float* out);
  void OpenDumps();
  void CloseDumps();

  int m_fs;
  int m_L;
  int m_N;
  float m_S;
  int m_offset = 2;
  std::vector<float> m_work;  // 4 x (L + N)
  float* m_micSpec;
  float* m_farSpec;
  float* m_micFrame;
  float* m_farFrame;
  float* m_errSpec;
  float* m_echoSpec;
  uint8_t m_switches[4] = {1, 1, 0, 1};
  int16_t m_farVad = 0;
  int m_delayChange = 0;
  float m_map[131];
  int m_shellBins;
  float m_sum[4] = {};
  float m_avg[4] = {};
  int m_frameCounter = 0;
  int m_echoPresent = 0, m_echoIndicator = 0;
  float m_noiseDb = 0, m_speechLevel = 0, m_meanSnr = 0, m_gainFloorDb = 0;
  bool m_dump = false;
  int m_dumpCounter = 0;
  FILE* m_dumpFar = nullptr;
  FILE* m_dumpNear = nullptr;
  FILE* m_dumpOut = nullptr;
  int m_frames = 0, m_micOnly = 0, m_farOnly = 0;
  std::vector<float> m_tapPeak;
  std::vector<float> m_scratch;
  std::vector<float> m_spareOut;
  aecdata m_data;

  CDelay m_delay;
  CDTDetector m_dtd1;
  CDTDetector m_dtd2;
  CPrePosAna m_micCond;
  CPrePosAna m_farCond;
  CAnalysis m_micAna;
  CAnalysis m_farAna;
  CSynthesis m_synth;
  CSubbandAdap m_adap;
  CLmtr m_lmtr;
  CAecVad m_vad;
  CTndAecQI m_qi;
  CPostFilter m_post;
  std::unique_ptr<CShell> m_shell;
};
