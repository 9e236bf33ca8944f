// The E-model rating of one received voice: a network rating with a small
// equipment impairment and a listening rating with a larger one and a
// play-speed penalty, each with its mean opinion score.
#pragma once

#include "audio/AudioEngine/qoe/tnd_qoe_types.h"

class TndQoE_G107 {
 public:
  // The defaults, Ro and Id.
  void init();
  // Arguments not above 0 take the stored defaults; returns Ro.
  double GetRo(float SLR, float RLR, float Ps, float Pr);
  // Sets the delays and TELR (65 when not above 0); Id is not recomputed.
  int GetIs(float Tr, double TELR);
  double CalId();
  // Rates stat from its narrowband flag, drop rates and fastplay factor.
  void Calculate(TndQoESpkDataStat& stat);

  double Ro() const { return m_Ro; }
  double Id() const { return m_Id; }
  // The mean opinion score of a rating: 4.5 above 100, 1 below 0.
  double MosOf(double r) const;

 private:
  float m_Nc = -70, m_Nfor = -96, m_fPs = 35, m_fPr = 35, m_fSLR = 8, m_fRLR = 2, m_STMR = 15, m_Dr = 3, m_LSTR = 18,
        m_Ds = 3, m_fTr = 0, m_fTELR = 65, m_WEPL = 110, m_IeLis = 20, m_IeNet = 3, m_MosMax = 4.5f, m_A = 0;
  double m_No = 0, m_T = 0, m_Ta = 0, m_Tr = 0, m_TELR = 65, m_SLR = 8, m_RLR = 2, m_Ps = 35, m_Pr = 35, m_Ro = 0,
         m_Is = 0, m_Id = 0;
};
