// Blocks and trace capture for the quality pipeline's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/AudioEngine/aqe/tnd_ae_base_module.h"
#include "audio/AudioEngine/aqe/tnd_ae_media_block_ref.h"
#include "audio/AudioEngine/common/i_info_collector.h"
#include "audio/AudioEngine/common/i_tnd_ae_audio_capture_status.h"
#include "audio/AudioEngine/common/i_tnd_ae_audio_play_status.h"
#include "audio/AudioEngine/common/tnd_ae_globals.h"
#include "audio/AudioEngine/common/tnd_ae_media_block.h"
#include "outside/util/cm_assertion_report.h"
#include "outside/util/util_adapter_trace.h"
#include "outside/util/util_testing.h"

namespace aqe_test {

// The width alone picks the type tag: 4 means float and other widths are tagged 16-bit, so a test
// can pass 1 or 3 to describe a block the module must refuse. The rest is derived: 16000 Hz at
// width 2 gives 32000 bytes a second and 16 bits. Samples already in the block are not touched.
inline void SetFormat(CTndAeMediaBlock* b, int rate, int width) {
  b->m_WaveFormat = TNDWAVEFORMAT{20, 1, 1, static_cast<uint32_t>(rate), static_cast<uint32_t>(rate * width),
                                  static_cast<uint16_t>(width), static_cast<uint16_t>(8 * width)};
  b->GetProperty()->dwSize = 148;
  b->GetProperty()->dataType = width == 4 ? AE_FLOAT_32_TYPE : AE_SHORT_16_TYPE;
}

template <class T>
void Append(CTndAeMediaBlock* b, const std::vector<T>& samples) {
  const size_t bytes = samples.size() * sizeof(T);
  // A failed ASSERT leaves only Append, so MakeBlock would still return its block, without the
  // samples, and the test would go on while marked as failed.
  ASSERT_GE(b->GetWriteSpace(), bytes);
  std::memcpy(b->GetWritePtr(), samples.data(), bytes);
  b->AdvanceWritePtr(bytes);
}

// A new 16-bit or float block of rate Hz holding samples.
template <class T>
CTndAeMediaBlock* MakeBlock(int rate, const std::vector<T>& samples, unsigned capacity = 12000) {
  auto* b = new CTndAeMediaBlock(capacity);
  SetFormat(b, rate, sizeof(T));
  Append(b, samples);
  return b;
}

template <class T>
std::vector<T> Unread(CTndAeMediaBlock* b) {
  // The division drops a trailing partial sample. The read pointer is not advanced, so the block
  // can still be sent or read afterwards.
  std::vector<T> out(static_cast<size_t>(b->GetLeftLength()) / sizeof(T));
  std::memcpy(out.data(), b->GetReadPtr(), out.size() * sizeof(T));
  return out;
}

// A successor that keeps the unread float samples and the rate of every
// block it is given.
class FloatSink : public CBaseModule {
 public:
  int OnInputData(CTndAeMediaBlock* block, int) override {
    // The bytes are taken as floats without a look at the block's dataType, so a 16-bit block
    // would be recorded as half as many meaningless values.
    blocks.push_back(Unread<float>(block));
    rates.push_back(static_cast<int>(block->m_WaveFormat.nSamplesPerSec));
    return 0;
  }
  using CBaseModule::OnInputData;
  std::vector<std::vector<float>> blocks;
  std::vector<int> rates;
};

// An information collector that accepts everything.
struct NullCollector : IInfoCollector {
  int SetErrorMessage(int, const char*, int) override { return 0; }
  int SetQosInfo(TNDAE_QosType, void*) override { return 0; }
  int AdjustMicVolume(unsigned int) override { return 0; }
  int GetMicVolume(unsigned int&) override { return 0; }
  int AdjustDSpeakerVolume(int) override { return 0; }
};

// Front ends' status interfaces that report a set delay and result.
struct FakeCaptureStatus : ITndAeAudioCaptureStatus {
  int GetCaptureDelay(long& ms) override {
    // The delay is written even when result is an error code, so a caller that ignores the result
    // would pick it up.
    ms = delay;
    return result;
  }
  int GetCaptureStatus(CAPTUREPLAYBACKSTATUS&) override { return 0; }
  long delay = 0;
  int result = 0;
};

struct FakePlayStatus : ITndAeAudioPlayStatus {
  int GetPlaybackDelay(long& ms) override {
    ms = delay;
    return result;
  }
  int GetPlaybackStatus(CAPTUREPLAYBACKSTATUS&) override { return 0; }
  long delay = 0;
  int result = 0;
};

// Offsets count bytes from the start of the block's storage, not samples.
inline size_t ReadOffset(CTndAeMediaBlock* b) { return static_cast<size_t>(b->GetReadPtr() - b->GetBeginPtr()); }
inline size_t WriteOffset(CTndAeMediaBlock* b) { return static_cast<size_t>(b->GetWritePtr() - b->GetBeginPtr()); }

// Captures every trace line; the framework and the engine's globals are
// put back around each test.
class AqeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    TndAeResetGlobalsForTesting();
    // The lambda holds a pointer to this fixture, so it must not be called once the fixture is
    // destroyed. Each line is copied into a string because a string_view does not own its text.
    util_set_trace_capture_for_testing([this](int, std::string_view line) { lines.emplace_back(line); });
  }
  void TearDown() override {
    util_reset_for_testing();
    TndAeResetGlobalsForTesting();
  }
  bool HasLine(const std::string& part) const {
    // Lines are searched one at a time, so text split over two trace calls is not found.
    for (const std::string& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

}  // namespace aqe_test
