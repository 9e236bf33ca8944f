// A windowed-sinc sample-rate converter for one mono stream and one pair of
// rates. It carries the last input samples and a fractional time position
// from block to block, so consecutive blocks join without a seam; with
// blocks that match the rate ratio the output runs N/2 input samples late.
// Another pair of rates needs another converter. One thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/export.h"

class QVX_EXPORT CtndResample {
 public:
  // Unconfigured: the float form answers 0, the 16-bit form writes silence.
  CtndResample();
  // Configured when both rates are above 0, else unconfigured (rates 0).
  CtndResample(int inRate, int outRate);
  virtual ~CtndResample();

  CtndResample(const CtndResample&) = delete;
  CtndResample& operator=(const CtndResample&) = delete;

  void init(int inRate, int outRate);

  // Writes exactly outCount samples (zeros in front while the stream starts);
  // 0 when unconfigured. Blocks shorter than the filter read only the block
  // and the history.
  int resample(float* in, int inCount, float* out, int outCount);
  // Insists on inCount * outRate == outCount * inRate; 0 (output untouched)
  // when refused. Clips and truncates toward zero.
  int resample(short* in, int inCount, short* out, int outCount);

  int getInputSampRate() const { return m_inRate; }
  int getOutputSampRate() const { return m_outRate; }
  int getFilterOrder() const { return m_order; }
  int getPhaseTableCount() const { return m_phaseTables ? static_cast<int>(m_phaseTables->size()) : 0; }

  static float SinFilterInit(float x, float cutoff, int N);
  // Drops the phase tables kept for the converters made next.
  static void ResetTablesForTesting();

  // False: every block's walk through its input is worked out afresh.
  void setPlannedForTesting(bool planned);

  // How the sums are worked out: one output at a time, or outputs that
  // share a filter side by side, on the build's baseline vectors or on AVX.
  // Each gives the same bits. AVX where the processor has it by default.
  enum class Sums { kOneByOne, kSideBySide, kSideBySideAvx };
  static bool HasAvx();
  // kSideBySideAvx without AVX falls back to kSideBySide.
  void setSumsForTesting(Sums sums);
  // Outputs summed side by side since the converter was configured.
  int64_t summedSideBySideForTesting() const { return m_sideBySide; }

 private:
  // A block's walk through its input, which depends only on the time offset
  // it starts from and the block's sizes: for each sample computed, where
  // its window starts in the block and the phase table it takes. Blocks of
  // the same sizes bring the same few offsets back, so a walk is worked out
  // once and replayed.
  struct Walk {
    uint32_t offsetBits = 0;
    int inCount = -1;  // none yet
    int outCount = 0;
    int endA = 0;
    std::vector<int> starts;
    std::vector<const float*> filters;
    // Outputs summed side by side: each entry is the first of kLanes
    // outputs, step apart, that share a filter and whose windows start one
    // sample apart. The rest are summed one by one.
    int step = 0;
    std::vector<int> groups;
    std::vector<int> singles;
  };
  static constexpr int kWalks = 4;
  static constexpr int kLanes = 8;

  using PhaseTables = std::vector<std::vector<float>>;

  bool configured() const { return !m_history.empty(); }
  static std::shared_ptr<const PhaseTables> Tables(int halfPhases, int order, float cutoff);
  const Walk& WalkFor(int inCount, int outCount);
  void Group(Walk& w, int step);

  int m_inRate = 8000;
  int m_outRate = 8000;
  int m_order = 31;
  float m_ratio = 1.0f;
  std::vector<float> m_history;
  // Shared by every converter of the same filter: working them out takes
  // some twenty thousand windowed sines, and a codec makes its converters
  // afresh each time a stream switches to it.
  std::shared_ptr<const PhaseTables> m_phaseTables;
  float m_timeOffset = 0.0f;
  int m_taps = 32;
  int m_halfPhases = 0;
  // Float form: where samples beyond outCount are computed and dropped.
  std::vector<float> m_work;
  std::array<Walk, kWalks> m_walks;
  int m_nextWalk = 0;
  std::vector<char> m_grouped;  // Group's marks, kept to spare the render thread an allocation
  bool m_planned = true;
  Sums m_sums = HasAvx() ? Sums::kSideBySideAvx : Sums::kSideBySide;
  int64_t m_sideBySide = 0;
  // 16-bit form: the block as floats, in and out.
  std::vector<float> m_inScratch;
  std::vector<float> m_outScratch;
};
