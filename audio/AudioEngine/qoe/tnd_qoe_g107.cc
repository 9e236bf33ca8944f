/*
 * Turns the loss rates of one received voice into two R ratings and their opinion scores. init()
 * prepares the terms that do not depend on the stream: GetRo sums the noise into m_No and m_Ro,
 * then CalId derives m_Id from them. Calculate takes those terms and an equipment impairment that
 * grows with loss, so init() has to come first. After GetRo or GetIs, m_Id keeps its old value
 * until CalId runs again.
 */
#include "audio/AudioEngine/qoe/tnd_qoe_g107.h"

#include <cmath>

#include "audio/AudioEngine/common/tnd_ae_globals.h"
#include "audio/AudioEngine/common/tnd_ae_trace.h"

void TndQoE_G107::init() {
  m_Nc = -70, m_Nfor = -96, m_fPs = 35, m_fPr = 35, m_fSLR = 8, m_fRLR = 2, m_STMR = 15, m_Dr = 3;
  m_LSTR = m_STMR + m_Dr;
  m_Ds = 3, m_fTr = 0, m_fTELR = 65, m_WEPL = 110, m_IeLis = 20, m_IeNet = 3, m_MosMax = 4.5f, m_A = 0;
  // Has to precede CalId, which reads m_Ro, m_No and m_RLR.
  GetRo(8, 2, 35, 35);
  m_T = m_Ta = m_fTr * 0.5;
  m_Tr = m_fTr;
  m_TELR = m_fTELR;
  m_Is = 0;
  CalId();
}

double TndQoE_G107::GetRo(float SLR, float RLR, float Ps, float Pr) {
  if (!(SLR > 0)) SLR = m_fSLR;
  if (!(RLR > 0)) RLR = m_fRLR;
  if (!(Ps > 0)) Ps = m_fPs;
  if (!(Pr > 0)) Pr = m_fPr;
  m_SLR = SLR, m_RLR = RLR, m_Ps = Ps, m_Pr = Pr;
  m_LSTR = m_STMR + m_Dr;
  const double lstr = m_LSTR;
  const double nos = m_Ps - m_SLR - m_Ds - 97;
  const double pre = m_Pr + 10 * std::log10(1 + std::pow(10.0, (10 - lstr) / 10));
  const double nor = m_RLR - 121 + pre + 0.008 * (pre - 35) * (pre - 35);
  const double nfo = m_Nfor + m_RLR;
  // Noise powers add linearly, so the decibel levels are converted, summed and converted back. The
  // defaults -70, -73, -83.4 and -94 give about -68.1, and Ro = 20 - 1.5 x (8 - 68.1), about
  // 110.1.
  m_No = 10 * std::log10(std::pow(10.0, m_Nc / 10.0) + std::pow(10.0, nos / 10) + std::pow(10.0, nor / 10) +
                         std::pow(10.0, nfo / 10));
  m_Ro = 20 - 1.5 * (m_SLR + m_No);
  return m_Ro;
}

int TndQoE_G107::GetIs(float Tr, double TELR) {
  m_T = m_Ta = Tr * 0.5;
  m_Tr = Tr;
  m_TELR = TELR > 0 ? TELR : m_fTELR;
  m_Is = 0;
  return 0;
}

double TndQoE_G107::CalId() {
  // Zero has no logarithm; the substitute has no effect, as idd is 0 up to a delay of 100.
  const double x = m_Ta == 0 ? 0 : std::log10(m_Ta / 100) / std::log10(2.0);
  const double idd =
      m_Ta <= 100 ? 0
                  : 25 * (std::pow(1 + std::pow(x, 6), 1.0 / 6) - 3 * std::pow(1 + std::pow(x / 3, 6), 1.0 / 6) + 2);
  const double rle = 10.5 * (m_WEPL + 7) * std::pow(m_Tr + 1, -0.25);
  const double idle = (m_Ro - rle) / 2 + std::sqrt((m_Ro - rle) * (m_Ro - rle) / 4 + 169);
  const double k = m_T < 100 ? 10 + 0.08 * m_T : 18;
  const double terv =
      m_TELR - 40 * std::log10((1 + m_T / 10) / (1 + m_T / 150)) + 6 * std::exp(-0.3 * m_T * m_T) + k;
  const double re = 80 + 3 * (terv - 14);
  const double roe = -1.5 * (m_No - m_RLR);
  const double idte =
      ((roe - re) / 2 + std::sqrt((roe - re) * (roe - re) / 4 + 100) - 1) * (1 - std::exp(-m_T));
  m_Id = idd + idle + idte;
  return m_Id;
}

double TndQoE_G107::MosOf(double r) const {
  if (r > 100) return m_MosMax;
  if (r < 0) return 1;
  return 1 + 0.035 * r + r * (r - 60) * (100 - r) * 7e-6;
}

void TndQoE_G107::Calculate(TndQoESpkDataStat& stat) {
  double ieLis = m_IeLis, ieNet = m_IeNet;
  if (stat.narrowband == 1) ieLis = 23, ieNet = 15;
  const double ppl = stat.effectiveDropRate;
  const double c = stat.singlePlcRate > 0 ? stat.singlePlcRate : 1;
  // A single-loss rate of 0 counts as 1, which keeps the division defined. Rates of 1 and 1 give
  // burstR 2; with ppl 10, m is then 10 / (10 / 2 + 20) = 0.4, against 0.33 without bursts.
  const double burstR = (stat.multiLossRate + c) / c;
  const double bpl = 20;
  const double f = stat.fastplayFactor;
  if (g_AETraceLevel >= 30) {
    TNDAE_INFO_TRACE("QoE: " << (stat.narrowband == 1 ? "NarrowBand" : "wideBand") << " ppl=" << float(ppl)
                             << " bpl=" << float(bpl) << " BurstR=" << float(burstR) << " plcPacketRate=" << float(c - 1)
                             << " fastplay=" << float(f));
  }
  const double m = ppl / (ppl / burstR + bpl);
  const double ieEffLis = ieLis + (95 - ieLis) * m;
  const double ieEffNet = ieNet + (95 - ieNet) * m;
  const double base = m_Ro - m_Is - m_Id;
  const double rNet = (base - ieEffNet + m_A) / 1.29;
  // Slow play costs as much as fast play: 0.8 and 1.2 both take 15 x 0.2 / 1.29 = 2.33 off this
  // rating, while rNet is unaffected.
  const double r = (base - ieEffLis + m_A) / 1.29 - 15 * std::fabs(f - 1) / 1.29;
  stat.networkMos = float(MosOf(rNet));
  stat.mos = float(MosOf(r));
  stat.networkR = int(rNet);
  stat.r = int(r);
  if (g_AETraceLevel >= 30) {
    TNDAE_INFO_TRACE("Network MOS:" << stat.networkMos << " and R factor:" << stat.networkR << " MOS:" << stat.mos
                                    << " and R factor:" << stat.r);
  }
}
