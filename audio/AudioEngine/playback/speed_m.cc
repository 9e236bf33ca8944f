/*
 * Moves samples from an input region to an output region, either copied unchanged or time-scaled
 * by the CTSM engine, and fills gaps by repeating the end of the output. Process appends a block
 * and advances both counts; GetData takes finished samples from behind the history. PLC first uses
 * up real input, then loops a saved period, and the next block passes through PLC_Mix, which joins
 * it on and ends the concealment. These paths share the counts, m_nPending and m_bNeedInit, so a
 * path that bypasses the engine must set m_bNeedInit again.
 */
#include "audio/AudioEngine/playback/speed_m.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// memmove, because DropInput shifts samples within one region; a zero or negative count does
// nothing.
void Copy(short* dst, const short* src, int n) {
  if (n > 0) std::memmove(dst, src, sizeof(short) * static_cast<size_t>(n));
}

}  // namespace

CSpeedM::CSpeedM(int sampleRate) : m_nSampleRate(sampleRate) {
  Allocate();
  Reset();
}

CSpeedM::~CSpeedM() = default;

void CSpeedM::Allocate() {
  const int in = std::max(Ms(120), m_nInBufLenWanted);
  const int out = std::max(Ms(240), m_nOutBufLenWanted);
  const int plc = Ms(50);
  m_nOutSpan = 2 * out;
  // Input, output and concealment regions lie in this order without gaps, and Reset clears them
  // with a single fill. At 16000 Hz with no larger sizes asked for: 1920 + 7680 + 800 samples.
  m_pRegions = std::make_unique<short[]>(static_cast<size_t>(in) + m_nOutSpan + plc);
  m_pInBuf = m_pRegions.get();
  m_pOutBase = m_pOutBuf = m_pInBuf + in;
  m_pPlcBuf = m_pOutBase + m_nOutSpan;
  m_pTSM = std::make_unique<CTSM>(10.0, 5.0, m_nSampleRate);
}

int CSpeedM::Reset() {
  m_nInBufLen = Ms(120);
  m_nOutBufLen = Ms(240);
  m_nPlcBufLen = Ms(50);
  m_nHistory = Ms(120);
  m_nTailGuard = Ms(5);
  m_nOutCount = m_nHistory + m_nTailGuard;  // the first 5 ms handed out are silence
  m_nInCount = 0;
  m_nPending = 0;
  m_pOutBuf = m_pOutBase;
  std::fill(m_pInBuf, m_pPlcBuf + m_nPlcBufLen, short{0});
  m_nReserve = Ms(5);
  m_nFrameLen = Ms(10);
  m_fMaxSpeed = 1.5f;
  m_bNeedInit = true;
  m_nVad = m_nPrevVad = 0;
  m_bInsideVAD = false;
  PLC_reset();
  m_sPlcAtten = 0;
  return m_pTSM->Reset();
}

int CSpeedM::ResetTSM(int sampleRate) {
  if (!SupportedRate(sampleRate)) {
    Reset();
    return -1;
  }
  // Only a changed rate reallocates, so wanted buffer lengths take effect here. The rate must be
  // set before Allocate, which sizes everything through Ms.
  if (sampleRate != m_nSampleRate) {
    m_pTSM.reset();
    m_pRegions.reset();
    m_nSampleRate = sampleRate;
    Allocate();
  }
  Reset();
  return 0;
}

void CSpeedM::DropInput(int n) {
  n = std::min(n, m_nInCount);
  Copy(m_pInBuf, m_pInBuf + n, m_nInCount - n);
  m_nInCount -= n;
}

void CSpeedM::UpdateVad(int vad) {
  if (m_bInsideVAD) return;
  m_nPrevVad = m_nVad;
  m_nVad = vad;
}

int CSpeedM::Process(short* samples, int count, float speed, int vad) {
  // Both tests are needed: PLC may have delivered only leftover real input, which raises m_nPlcOut
  // but leaves m_bPlcFirst true.
  if (!m_bPlcFirst || m_nPlcOut > 0) {
    PLC_Mix(samples, count, vad, 1);
    return 1;
  }
  UpdateVad(vad);
  // Speed applies only to blocks flagged 1: a request of 2.0 becomes 1.5 with the flag and 1.0
  // without it.
  float s = m_nVad == 1 ? std::min(m_fMaxSpeed, speed) : 1.0f;
  if (!(s > 0.0f)) s = 1.0f;  // a speed at or below zero plays through
  const bool passThrough = std::fabs(s - 1.0f) < 0.01f;
  if (samples == nullptr || count <= 0 || count >= m_nInBufLen - m_nInCount) return 3;
  // Pass-through writes count samples at once; refuse rather than overrun
  // an output region the caller has stopped pulling.
  if (passThrough && m_nOutCount + count > m_nOutBufLen) return 3;
  Copy(m_pInBuf + m_nInCount, samples, count);
  m_nInCount += count;

  if (passThrough) {
    // The first m_nPending input samples are already in the output, so copying starts behind them.
    // They are dropped together with the copied ones.
    Copy(m_pOutBuf + m_nOutCount, m_pInBuf + m_nPending, count);
    m_nOutCount += count;
    DropInput(m_nPending + count);
    m_nPending = 0;
    m_bNeedInit = true;
  } else {
    if (m_bNeedInit) {
      if (m_nInCount <= m_nReserve) return 0;
      const int L = m_pTSM->Overlap();
      if (m_nOutCount + L <= m_nOutBufLen &&
          m_pTSM->TSMinit(m_pInBuf, m_pOutBuf + m_nOutCount, m_nInBufLen, m_nOutBufLen, s))
        m_nOutCount += L;
      m_bNeedInit = false;
    }
    int used = 0;
    const int h = m_pTSM->SpeedModify(m_pInBuf, m_nInCount, m_pOutBuf, m_nOutCount, s, used);
    if (h == -1) return 0;
    m_nPending = h - used;
    m_nOutCount = m_pTSM->SynthesisPos();
    DropInput(used);
  }
  // Reports 2 once 15 ms or less of input room is left: at 8000 Hz, from 840 of 960 samples.
  return m_nInCount < m_nInBufLen - 3 * m_nReserve ? 1 : 2;
}

int CSpeedM::GetData(short* out, int ms) {
  int available = m_nOutCount - m_nHistory - m_nTailGuard;
  if (!m_bNeedInit) available -= m_nReserve;
  if (available < m_nFrameLen || out == nullptr || ms <= 0) return 0;
  // Rounds down to whole granules: at 8000 Hz with 200 samples available, a request for 100 ms
  // yields 160 and leaves 40.
  const int n = std::min(Ms(std::min(ms, 100000)), available - available % m_nFrameLen);
  if (n <= 0) return 0;
  Copy(out, m_pOutBuf + m_nHistory, n);
  // Nothing reads the region beyond its count: it slides on instead of
  // moving what stays.
  m_pOutBuf += n;
  m_nOutCount -= n;
  // Writers rely on m_nOutBufLen samples fitting behind m_pOutBuf. Once sliding would break that,
  // the remaining samples, history included, move back to the base.
  if (m_pOutBuf + m_nOutBufLen > m_pOutBase + m_nOutSpan) {
    Copy(m_pOutBase, m_pOutBuf, m_nOutCount);
    m_pOutBuf = m_pOutBase;
  }
  return n;
}

int CSpeedM::GetOutDataLen() {
  // Counts unsynthesised input too, but not the pending part, which the output already holds.
  // GetOutDataLen_Byte covers output alone.
  return (m_nOutCount + m_nInCount - m_nHistory - m_nTailGuard - m_nPending) * 1000 / m_nSampleRate;
}

int CSpeedM::GetOutDataLen_Byte() {
  return 2 * (m_nOutCount - m_nHistory - m_nTailGuard - (m_bNeedInit ? 0 : m_nReserve));
}

int CSpeedM::GetOutPLCLen() { return static_cast<int>(static_cast<long long>(m_nPlcOut) * 1000 / m_nSampleRate); }

int CSpeedM::PLC(int ms) {
  if (ms <= 0) return 0;
  int want = Ms(std::min(ms, 1000));
  const int L = m_pTSM->Overlap();
  int e = Ms(3);
  if (m_bPlcFirst) m_sPlcAtten = 153;
  int produced = 0;

  const int unprocessed = m_nInCount - m_nPending;
  if (unprocessed > 0) {
    const int moved = std::min({want, unprocessed, m_nOutBufLen - m_nOutCount});
    Copy(m_pOutBuf + m_nOutCount, m_pInBuf + m_nPending, moved);
    m_nOutCount += moved;
    DropInput(m_nPending + moved);
    m_nPending = 0;
    m_bNeedInit = true;
    want -= moved;
    produced += moved;
  }

  int concealed = 0;
  for (int pass = 0; pass < 100 && concealed < want; ++pass) {
    if (m_bPlcFirst) {
      short* end = m_pOutBuf + m_nOutCount;
      const int km = m_pTSM->PLC_TSM_init(end - (L + e), end, m_nOutBufLen, m_nOutBufLen);
      if (km > 0) return 0;
      // The engine's result is zero or negative here, so the period is e plus its size: at 8000
      // Hz, e = 24 and km = -40 give P = 64. Unless the region caps it, each pass then adds 64
      // samples, and a want of 160 takes three passes, 192 samples.
      const int P = e - km;
      m_nPlcLen = std::min(L + P, m_nPlcBufLen);
      Copy(m_pPlcBuf, end - m_nPlcLen, m_nPlcLen);
      m_nPlcPos = -km;
      m_nPlcStep = m_nPlcLen - L;
      m_bPlcFirst = false;
    }
    if (m_nPlcStep <= 0 || m_nOutCount + m_nPlcStep > m_nOutBufLen) break;  // no room: the caller pulls first
    m_pTSM->Overlap_PLC(m_pOutBuf + m_nOutCount, m_pPlcBuf);
    Copy(m_pOutBuf + m_nOutCount, m_pPlcBuf + L, m_nPlcStep);
    m_nOutCount += m_nPlcStep;
    concealed += m_nPlcStep;
  }
  produced += concealed;
  m_nPlcOut += produced;
  if (m_nPlcOut > Ms(60) && m_nPlcStep > 0) AttenuatePlc();
  return produced;
}

// Fades the saved period in place from full gain towards m_sPlcAtten / 256, so each further PLC
// call beyond 60 ms starts from already quieter samples. With 153 and c = 64, per is 1648 and the
// last sample is scaled by 155 / 256.
void CSpeedM::AttenuatePlc() {
  const int c = m_nPlcLen - m_nPlcPos;
  if (c <= 0) return;
  const int per = ((256 - m_sPlcAtten) << 10) / c;
  for (int i = 0; i < c; ++i) {
    short& s = m_pPlcBuf[m_nPlcPos + i];
    const int h = i * per;
    s = static_cast<short>((s * (256 - (h >> 10))) >> 8);
  }
}

int CSpeedM::PLC_Link(int count, int mode) {
  if (mode == 1) {
    Copy(m_pOutBuf + m_nOutCount, m_pInBuf, count);
    m_nOutCount += count;
    return count;
  }
  if (mode != 0) return -2;
  // Aligned: in[lag..lag + L) best matches the output tail, so the tail's
  // last samples fade into their counterparts and in[lag + L] follows.
  const int L = m_pTSM->Overlap();
  const int N = m_pTSM->FrameLen();
  if (m_nInCount < N + L) return -1;
  const int lag = m_pTSM->LinkSearch(m_pInBuf, m_nInCount, m_pOutBuf + m_nOutCount);
  const int m = m_pTSM->PlcWinLen();
  m_pTSM->CrossFadePlc(m_pOutBuf + m_nOutCount - m, m_pInBuf + lag + L - m);
  const int rest = std::max(0, std::min(m_nInCount - lag - L, m_nOutBufLen - m_nOutCount));
  Copy(m_pOutBuf + m_nOutCount, m_pInBuf + lag + L, rest);
  m_nOutCount += rest;
  // The L matched samples count as used though not appended, since the output tail already stands
  // for them.
  return lag + L + rest;
}

int CSpeedM::PLC_Mix(short* samples, int count, int vad, int mode) {
  UpdateVad(vad);
  // Must come before PLC_Link, whose -2 would otherwise reach DropInput as a negative count.
  if (mode != 0 && mode != 1) return -2;
  if (samples == nullptr || count <= 0 || count >= m_nInBufLen - m_nInCount) return 3;
  if (mode == 1 && m_nOutCount + count > m_nOutBufLen) return 3;
  Copy(m_pInBuf + m_nInCount, samples, count);
  m_nInCount += count;
  const int used = PLC_Link(count, mode);
  // Too little input to align: the block stays buffered and concealment stays active, so a later
  // call can try again with more.
  if (used == -1) return 0;
  DropInput(used);
  m_nPending = 0;
  PLC_reset();
  return 1;
}

int CSpeedM::PLC_reset() {
  m_bPlcFirst = true;
  m_nPlcOut = m_nPlcPos = m_nPlcLen = m_nPlcStep = 0;
  std::fill(m_pPlcBuf, m_pPlcBuf + m_nPlcBufLen, short{0});
  // The engine forgets its run, so the next synthesised frame starts one.
  m_bNeedInit = true;
  return m_pTSM->Reset();
}

ISpeedM* CreateISpeedMInst(int sampleRate) {
  if (!CSpeedM::SupportedRate(sampleRate)) return nullptr;
  return new (std::nothrow) CSpeedM(sampleRate);
}

int DeleteISpeedMInst(ISpeedM* speed) {
  delete speed;
  return 0;
}
