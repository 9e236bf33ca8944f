#include "audio/AudioEngine/playback/tsm.h"

#include <cmath>
#include <cstring>

CTSM::CTSM(double frameMs, double overlapMs, int sampleRate) : m_nSampleRate(sampleRate) {
  m_nFrameLen = static_cast<int>(static_cast<float>(frameMs * sampleRate / 1000.0));
  m_nOverlap = static_cast<int>(static_cast<float>(sampleRate * overlapMs / 1000.0));
  if (m_nOverlap < 2) m_nOverlap = 2;  // rates far below speech ones still get a window
  if (m_nFrameLen <= m_nOverlap) m_nFrameLen = m_nOverlap + 2;
  m_nShift = static_cast<int>(std::log10(static_cast<double>(m_nOverlap)) / 0.3010299956639812 + 0.5);
  m_nSs = m_nFrameLen - m_nOverlap;
  m_nCorrLen = m_nOverlap;
  m_nPlcWinLen = sampleRate * 3 / 1000;
  if (m_nPlcWinLen < 1) m_nPlcWinLen = 1;
  if (m_nPlcWinLen > m_nOverlap) m_nPlcWinLen = m_nOverlap;  // the window reads the L samples before
  const int L = m_nOverlap;
  const int m = m_nPlcWinLen;
  const int step = 4096 / L;
  m_pWindow = std::make_unique<short[]>(static_cast<size_t>(L + m));
  for (int k = 0; k < L; ++k) m_pWindow[k] = static_cast<short>(4096 - (L - 1 - k) * step);
  short* p = m_pWindow.get() + L;
  for (int j = 0; j < m; ++j) p[m - 1 - j] = static_cast<short>(4096 - (j * L * step) / m);
  Reset();
}

int CTSM::Reset() {
  m_pIn = m_pOut = nullptr;
  m_nInLen = m_nOutCap = 0;
  m_nInPos = m_nOutPos = 0;
  m_nCorr = m_nEnergy = 0;
  m_nKm = 0;
  m_nSa = 0;
  m_nCorrStep = m_nLagStep = 0;
  m_nMaxLag = 0;
  m_fSpeed = 1.0f;
  m_nCorrLen = m_nOverlap;
  m_nPlcWinLen = m_nSampleRate * 3 / 1000;
  if (m_nPlcWinLen < 1) m_nPlcWinLen = 1;
  if (m_nPlcWinLen > m_nOverlap) m_nPlcWinLen = m_nOverlap;
  return 1;
}

void CTSM::SetSpeed(float speed) {
  m_fSpeed = speed;
  m_nSa = static_cast<int>(static_cast<float>(m_nSs) * speed);
  if (m_nSa < 1) m_nSa = 1;  // the analysis position always moves on
}

bool CTSM::CapacityFits() const {
  const int e = static_cast<int>(static_cast<float>(m_nInLen - m_nInPos - m_nOverlap) / m_fSpeed);
  return m_nInPos + m_nOverlap + e - (e % m_nSs) <= m_nOutCap;
}

bool CTSM::TSMinit(short* in, short* out, int inLen, int outCap, float speed) {
  m_nOutCap = outCap;
  m_nCorr = m_nEnergy = 0;
  if (in != nullptr && out != nullptr) {
    m_pIn = in;
    m_pOut = out;
    m_nInLen = inLen;
  }
  SetSpeed(speed);
  m_nCorrStep = 2;
  m_nLagStep = 2;
  m_nMaxLag = 2 * m_nFrameLen;
  if (m_pIn == nullptr || m_pOut == nullptr || !CapacityFits()) return false;
  std::memcpy(m_pOut, m_pIn, sizeof(short) * static_cast<size_t>(m_nOverlap));
  m_nOutPos = m_nOverlap;
  m_nInPos = 0;
  return true;
}

float CTSM::Score(int corr, int energy) const {
  if (energy <= 0 || corr < 0) return 0.0f;
  const float c = static_cast<float>(corr);
  return c * c / static_cast<float>(energy);
}

void CTSM::Get_km() {
  const int L = m_nCorrLen;
  const int cs = m_nCorrStep > 0 ? m_nCorrStep : 2;
  const short* tail = m_pOut + m_nOutPos - L;
  const short* base = m_pIn + m_nInPos;
  auto square = [this](short s) {
    return static_cast<int>(static_cast<unsigned>(s * s) >> m_nShift);
  };
  auto corrAt = [&](int lag) {
    int c = 0;
    for (int k = 0; k < L; k += cs) c += (tail[k] * base[lag + k]) >> m_nShift;
    return c;
  };
  int energy = 0;
  for (int k = 0; k < L; k += cs) energy += square(base[k]);
  int corr = corrAt(0);
  int best = 0;
  float bestScore = Score(corr, energy);
  // A forward search stays inside the valid input.
  const int limit = m_nInLen - m_nInPos - (L - cs) - 1;
  const int step = m_nLagStep;
  if (step != 0) {
    for (int lag = step; std::abs(lag) < m_nMaxLag; lag += step) {
      if (step > 0 && lag > limit) break;
      const int prev = lag - step;
      if (step > 0) {
        energy -= square(base[prev]);
        energy += square(base[prev + L - cs + step]);
      } else {
        energy -= square(base[prev + L - cs]);
        energy += square(base[lag]);
      }
      corr = corrAt(lag);
      const float score = Score(corr, energy);
      if (score > bestScore) {
        bestScore = score;
        best = lag;
        m_nCorr = corr;
      }
    }
  }
  m_nEnergy = energy;
  m_nKm = best;
}

void CTSM::OverlapFrame() {
  const int L = m_nOverlap;
  const short* src = m_pIn + m_nInPos + m_nKm;
  short* dst = m_pOut + m_nOutPos - L;
  const short* w = m_pWindow.get();
  for (int k = 0; k < L; ++k)
    dst[k] = static_cast<short>((src[k] * w[k] + dst[k] * (4096 - w[k])) >> 12);
  std::memcpy(dst + L, src + L, sizeof(short) * static_cast<size_t>(m_nFrameLen - L));
  m_nOutPos += m_nSs;
  m_nInPos += m_nSa;
}

int CTSM::SpeedModify(short* in, int inLen, short* out, int outPos, float speed, int& used) {
  used = 0;
  m_pIn = in;
  m_pOut = out;
  m_nInLen = inLen;
  m_nInPos = 0;
  m_nOutPos = outPos;
  if (m_nMaxLag <= 0 || inLen < m_nFrameLen + m_nMaxLag) return -1;
  SetSpeed(speed);
  const int N = m_nFrameLen;
  while (inLen > N + m_nMaxLag && m_nOutPos + 2 * m_nSs < m_nOutCap) {
    Get_km();
    OverlapFrame();
    if (m_nMaxLag + m_nInPos + N >= inLen) break;
  }
  const int kept = m_nKm;
  Get_km();
  if (m_nInPos + m_nKm + N < inLen && m_nOutPos + 2 * m_nSs < m_nOutCap)
    OverlapFrame();
  else
    m_nKm = kept;
  used = m_nInPos;
  if (m_nInPos == 0) return 0;
  return m_nInPos - m_nSa + m_nKm + N;
}

int CTSM::SearchLag(short* in, int inLen, short* out, int step, int range) {
  m_pIn = in;
  m_pOut = out;
  m_nInLen = inLen;
  m_nInPos = 0;
  m_nOutPos = 0;
  m_nCorrStep = 2;
  m_nLagStep = step;
  m_nMaxLag = range;
  Get_km();
  return m_nKm;
}

int CTSM::PLC_TSM_init(short* in, short* out, int inLen, int outCap) {
  m_nOutCap = outCap;
  m_nInLen = inLen;
  m_nInPos = 0;
  if (!CapacityFits()) return 1;
  return SearchLag(in, inLen, out, -2, m_nFrameLen);
}

int CTSM::LinkSearch(short* in, int inLen, short* out) { return SearchLag(in, inLen, out, 2, m_nFrameLen); }

void CTSM::Overlap_PLC(short* out, const short* region) const {
  CrossFadePlc(out - m_nPlcWinLen, region + m_nOverlap - m_nPlcWinLen);
}

void CTSM::CrossFadePlc(short* dst, const short* src) const {
  const short* p = PlcWindow();
  for (int j = 0; j < m_nPlcWinLen; ++j)
    dst[j] = static_cast<short>((src[j] * p[j] + dst[j] * (4096 - p[j])) >> 12);
}
