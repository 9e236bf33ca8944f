/*
 * Sets the sending rate from receiver reports. UpdateNetStatus stores the new delay, jitter and
 * loss beside the previous ones, tells the sink what changed and runs DoDec, which counts trends,
 * compares the delay with limits derived from the lowest delay seen, and cuts, raises or holds the
 * rate. Near a remembered critical rate the steps are sized differently, and some holds under high
 * delay teach that rate. No decision is made until the connection type is 1 or 2 and a first
 * report has set the baseline.
 */
#include "video/common/vlx_congest_control.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "video/common/vlx_trace.h"

namespace {

constexpr const char* kModule = "common/VlxCongestControl";

// The step and factor of the last rate change, for the decision trace.
double g_s = 0;
double g_fs = 0;

}  // namespace

// On failure out is left as it was. The sink is not owned: the control keeps only the pointer, so
// the sink must live until it is replaced or the control is gone.
int IVlxCongestControlManger::CreateInstance(IVlxCongestControl*& out, IVlxCongestControlSink* sink,
                                             unsigned long maxBw, unsigned long minBw, unsigned long defBw) {
  if (sink == nullptr) {
    VLX_ERROR_TRACE("IVlxCongestControlManger::CreateInstance, Sink: Null");
    return -1;
  }
  VLX_INFO_TRACE("IVlxCongestControlManger::CreateInstance, Sink: " << static_cast<const void*>(sink));
  auto* c = new (std::nothrow) CVlxCongestControlEx(maxBw, minBw, defBw);
  if (c == nullptr) return -1;
  c->SetSink(sink);
  out = c;
  return 0;
}

void IVlxCongestControlManger::DestroyInstance(IVlxCongestControl*& p) {
  VLX_INFO_TRACE("IVlxCongestControlManger::DestroyInstance");
  delete p;
  p = nullptr;
}

int CVlxCpuTrack::GetUsage() {
  CVlxMutexGuardT<CVlxMutex> guard(m_Mutex);
  return m_nUsage;
}

CVlxCongestControlEx::CVlxCongestControlEx(unsigned long maxBw, unsigned long minBw, unsigned long defBw)
    : m_dwMaxBw(static_cast<uint32_t>(maxBw)),
      m_dwMinBw(static_cast<uint32_t>(minBw)),
      m_dwCurRate(static_cast<uint32_t>(defBw)),
      m_dwNotifiedRate(static_cast<uint32_t>(defBw)) {
  VLX_INFO_TRACE("CVlxCongestControlEx::CVlxCongestControlEx, this: " << static_cast<const void*>(this));
}

CVlxCongestControlEx::~CVlxCongestControlEx() {
  VLX_INFO_TRACE("CVlxCongestControlEx::~CVlxCongestControlEx, this: " << static_cast<const void*>(this));
  m_pSink = nullptr;
}

int CVlxCongestControlEx::Initalize(int connType, IVlxCongestControlSink* sink) {
  if (sink == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(_sink)");
    return -1;
  }
  VLX_INFO_TRACE("CVlxCongestControlEx::Initalize: conn_type: " << connType << ", Sink: "
                                                                << static_cast<const void*>(sink)
                                                                << ", this: " << static_cast<const void*>(this));
  m_nConnType = connType;
  m_pSink = sink;
  return 0;
}

// Clearing the started flag makes the next report a new baseline; the lowest delay and the rate
// are kept.
int CVlxCongestControlEx::UnInitalize() {
  VLX_INFO_TRACE("CVlxCongestControlEx::UnInitalize, this: " << static_cast<const void*>(this));
  m_bStarted = false;
  m_pSink = nullptr;
  return 0;
}

int CVlxCongestControlEx::SetSink(IVlxCongestControlSink* sink) {
  VLX_INFO_TRACE("CVlxCongestControlEx::SetSink, " << static_cast<const void*>(sink)
                                                   << ", this: " << static_cast<const void*>(this));
  m_pSink = sink;
  return 0;
}

int CVlxCongestControlEx::SetNetwork(StNetworkSetting& s) {
  m_dwMaxBw = s.dwMaxBw;
  m_dwMinBw = s.dwMinBw;
  m_dwCurRate = s.dwDefBw;
  m_nConnType = s.nConnType;
  VLX_INFO_TRACE("CVlxCongestControlEx::SetNetwork, MinBw: " << s.dwMinBw << ", MaxBw: " << s.dwMaxBw << ", DefBw: "
                                                             << s.dwDefBw << ", ConnType: " << s.nConnType
                                                             << ", this: " << static_cast<const void*>(this));
  return 0;
}

int CVlxCongestControlEx::SetOption(int option, void* value) {
  if (value == nullptr) return -1;
  // This is read before the option is checked, so value must point to 32 bits even for an option
  // that is refused.
  const uint32_t v = *static_cast<uint32_t*>(value);
  switch (option) {
    case 1:
      m_nConnType = static_cast<int32_t>(v);
      VLX_INFO_TRACE("CVlxCongestControlEx::SetOption, ConnType: " << v);
      return 0;
    case 2:
      m_dwMaxBw = v;
      VLX_INFO_TRACE("CVlxCongestControlEx::SetOption, MaxBw: " << v);
      return 0;
    case 3:
      m_dwMinBw = v;
      VLX_INFO_TRACE("CVlxCongestControlEx::SetOption, MinBw: " << v);
      return 0;
    case 4:
      VLX_INFO_TRACE("CVlxCongestControlEx::SetOption, Bw: " << m_dwCurRate << " " << v);
      UpdateBandWidth(v);
      return 0;
    case 5:
      m_dwCriticalLoss = v;
      VLX_INFO_TRACE("CVlxCongestControlEx::SetOption, CritiLR: " << v);
      return 0;
    case 6:
      m_dwRecvBw = v;
      VLX_INFO_TRACE("CVlxCongestControlEx::SetOption, RecvedBw: " << v);
      return 0;
    case 7:
      m_dwOption7 = v;
      return 0;
    default:
      VLX_INFO_TRACE("CVlxCongestControlEx::SetOption, Error");
      return -1;
  }
}

void CVlxCongestControlEx::UpdateBandWidth(unsigned long b) {
  const uint32_t t = std::max(m_dwMinBw, std::min(m_dwMaxBw, static_cast<uint32_t>(b)));
  // The caller already knows this rate, so it counts as notified. If 500000 is asked for during a
  // run of cuts at 300000, the rate stays and NotifyUpper sends 300000 back; otherwise the request
  // is adopted silently.
  m_dwNotifiedRate = t;
  if (m_dwCurRate != 0 && m_dwCurRate < t && m_nDecCount != 0)
    NotifyUpper();
  else
    m_dwCurRate = t;
}

// A lowest delay of 30 gives D(100), 80 gives D(160) and 1200 gives D(2200).
uint32_t CVlxCongestControlEx::HighDelay() const {
  const uint64_t m = m_dwMinDelay;
  return m > 999 ? D(m + 1000) : D(std::max<uint64_t>(100, 2 * m));
}

// A lowest delay of 50 gives D(250), 100 gives D(400), 400 is capped at D(1500), 600 gives D(1800)
// and 1200 gives D(3200).
uint32_t CVlxCongestControlEx::CriticalDelay() const {
  const uint64_t m = m_dwMinDelay;
  if (m <= 499) return D(std::min<uint64_t>(1500, std::max<uint64_t>(250, 4 * m)));
  if (m <= 999) return D(3 * m);
  return D(m + 2000);
}

uint32_t CVlxCongestControlEx::WarningDelay() const {
  return m_dwMinDelay > 999 ? D(static_cast<uint64_t>(m_dwMinDelay) + 500) : 3 * HighDelay() / 4;
}

bool CVlxCongestControlEx::LossLow() const {
  if (m_nConnType == 2) return m_dwCurLoss < m_dwCriticalLoss;
  return m_dwCurLoss <= 19;
}

int CVlxCongestControlEx::UpdateNetStatus(tagNetStat& report) {
  const auto loss = static_cast<uint32_t>(report.loss), delay = static_cast<uint32_t>(report.rtt),
             jitter = static_cast<uint32_t>(report.jitter);
  m_dwRecvBw = static_cast<uint32_t>(report.recvRate);
  // The first lowest delay is taken only from a report with jitter below 60, because the delay
  // limits all rest on it. After that any smaller delay replaces it, and a larger one does not.
  if ((!m_bMinDelayKnown && jitter < 60) || (m_bMinDelayKnown && delay < m_dwMinDelay)) {
    m_dwMinDelay = delay;
    // A delay of 40 gives 20, 300 gives 60 and 800 gives 100.
    m_dwDelayResultion = std::clamp<uint32_t>(delay < 51 ? 10 : delay / 5, 20, 100);
    m_bMinDelayKnown = true;
  }
  // The first report only sets the baseline, as there is no earlier one to compare it with.
  if (!m_bStarted) {
    m_dwCurDelay = delay;
    m_dwCurJitter = jitter;
    m_dwCurLoss = loss;
    NotifyNetworkChange();
    m_bStarted = true;
    return 0;
  }
  m_dwPrevDelay = m_dwCurDelay;
  m_dwPrevJitter = m_dwCurJitter;
  m_dwPrevLoss = m_dwCurLoss;
  m_dwCurDelay = delay;
  m_dwCurJitter = jitter;
  m_dwCurLoss = loss;
  NotifyNetworkChange();
  DoDec();
  return 0;
}

void CVlxCongestControlEx::NotifyNetworkChange() {
  if (m_pSink == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pSink)");
    return;
  }
  if (m_dwCurDelay != m_dwPrevDelay) m_pSink->OnDelayChange(m_dwCurDelay);
  if (m_dwCurLoss != m_dwPrevLoss) m_pSink->OnLossrateChange(m_dwCurLoss);
}

void CVlxCongestControlEx::NotifyUpper() {
  if (m_dwCurRate == m_dwNotifiedRate) return;
  if (m_pSink != nullptr)
    m_pSink->OnCongestChange(m_dwCurRate);
  else
    VLX_WARNING_TRACE("congest, sink 0, th " << static_cast<const void*>(this));
  m_dwNotifiedRate = m_dwCurRate;
}

int CVlxCongestControlEx::DoDec() {
  if ((m_nConnType != 1 && m_nConnType != 2) || !m_bStarted) {
    VLX_ERROR_TRACE("CVlxCongestControlEx::Dodec, ConnType: " << m_nConnType << ", bStarted: " << (m_bStarted ? 1 : 0)
                                                              << ", this: " << static_cast<const void*>(this));
    return 0;
  }
  const uint32_t cur = D(m_dwCurDelay), prev = D(m_dwPrevDelay);
  const uint32_t j = m_dwCurJitter, L = m_dwCurLoss;
  const uint32_t dh = HighDelay(), dc = CriticalDelay(), dw = WarningDelay();
  // An unchanged delay above zero leaves both counts alone; zero twice in a row counts as falling,
  // since it can go no lower.
  if (cur > prev) {
    ++m_nRise;
    m_nFall = 0;
  } else if (cur < prev || (cur == 0 && prev == 0)) {
    m_nRise = 0;
    ++m_nFall;
  }
  // One report over the warning limit cuts a long calm to 2, so 15 goes to 2, 1 and 0, and raising
  // on calm alone stops at once.
  if (cur <= dw)
    ++m_nCalm;
  else if (m_nCalm >= 3)
    m_nCalm = 2;
  else if (m_nCalm > 0)
    --m_nCalm;
  m_nHighDelay = cur > dw + 1 ? m_nHighDelay + 1 : 0;
  // Loss is compared in tens: 18 to 21 is a rise, 21 to 29 is no change, and 9 or less counts as
  // falling.
  if (L / 10 > m_dwPrevLoss / 10) {
    ++m_nLossUp;
    m_nLossDown = 0;
  } else if (L / 10 < m_dwPrevLoss / 10 || L <= 9) {
    m_nLossUp = 0;
    ++m_nLossDown;
  }
  const bool mayIncrease =
      m_dwCurRate < m_dwMaxBw && j <= 299 && cur < dh && (m_nFall > 2 || (m_nRise <= 2 && m_nCalm > 2));

  enum { kHold, kDecrease, kIncrease, kIncreaseNoStep, kLossDecrease } action = kHold;
  // Delay goes before loss: past the critical limit, not falling and with jitter of 100 or more,
  // it cuts the rate whatever the loss. DecAccDelay makes the cut here, so the kDecrease case
  // below only follows it up.
  if (!mayIncrease && m_dwCurRate > m_dwMinBw && cur > dc && j >= 100 && cur >= prev) {
    DecAccDelay(cur, dc);
    action = kDecrease;
  } else if (m_nConnType == 2) {
    // Type 2 tolerates loss below the critical value. At or above it, the rate is cut until six
    // cuts have followed each other; further cuts need loss that has been falling, so steady loss
    // that cuts do not cure stops driving the rate down. The hold or raise that comes instead
    // clears the count, and cutting can start again.
    if (L < m_dwCriticalLoss) {
      if (L > 199 || m_nLossUp > 2)
        action = kHold;
      else
        action = mayIncrease ? kIncrease : kHold;
    } else if (m_nDecCount < 6 || m_nLossDown >= 2) {
      action = kLossDecrease;
    } else {
      action = mayIncrease ? kIncreaseNoStep : kHold;
    }
  } else {
    // Type 1 raises only at zero loss, holds from 1 to 20 and cuts above that.
    if (L == 0)
      action = mayIncrease ? kIncrease : kHold;
    else if (L <= 20)
      action = kHold;
    else
      action = kLossDecrease;
  }
  int result = 0;
  switch (action) {
    case kLossDecrease:
      DecAccLossRate();
      [[fallthrough]];
    case kDecrease:
      ++m_nDecCount;
      AdjustCriticalRate(false);
      NotifyUpper();
      result = 1;
      break;
    case kIncrease:
      IncAccDelay(cur, 0, dh);
      [[fallthrough]];
    case kIncreaseNoStep:
      m_nDecCount = 0;
      AdjustCriticalRate(true);
      NotifyUpper();
      result = 2;
      break;
    case kHold:
      m_nDecCount = 0;
      CriticalSave(cur, dh, dc);
      result = 0;
      break;
  }
  VLX_INFO_TRACE("Congest " << result << " bw " << m_dwCurRate << " " << m_dwRecvBw << " " << m_dwCriticalRate
                            << " curde " << cur << " " << m_dwCurDelay << " " << m_dwMinDelay << " [" << dh << " " << dw
                            << " " << dc << "]" << " jit " << j << " s " << g_s << " fs " << g_fs << " loss " << L << " "
                            << m_dwCriticalLoss << " resut " << m_dwDelayResultion << " [" << m_dwMinBw << " "
                            << m_dwMaxBw << "]" << " conn " << m_nConnType << " " << m_nDecCount << " " << m_nLossUp
                            << " " << m_nCalm << " " << m_nHighDelay << " sink " << static_cast<const void*>(m_pSink)
                            << " th " << static_cast<const void*>(this));
  g_s = g_fs = 0;
  return result;
}

void CVlxCongestControlEx::CorrCaled(bool decrease, double s, double fs, uint32_t minStep) {
  const double rate = m_dwCurRate;
  // In a cut, fs of the received rate acts as a floor, but never lifts the rate above its present
  // value: 400000 cut by 0.5 would be 200000, yet with 350000 received and fs 0.8 it becomes
  // 280000.
  const double rf = m_dwRecvBw != 0 ? std::trunc(m_dwRecvBw * fs) : 0;
  if (decrease) {
    double t = std::trunc(rate * (1 - s));
    if (rf != 0 && t <= rf) t = std::min(rate, rf);
    m_dwCurRate = static_cast<uint32_t>(std::max<double>(m_dwMinBw, t));
    g_s = -s;
  } else {
    double step = std::trunc(rate * s);
    if (minStep != 0) step = std::max<double>(step, minStep);
    m_dwCurRate = static_cast<uint32_t>(std::min<double>(m_dwMaxBw, rate + step));
    g_s = s;
  }
  g_fs = fs;
}

// A critical rate of zero means none is known. Within 10 percent of it the cut grows with the
// square of the distance: d 0.1 and n 1 give 2 * 4 * 0.01 = 0.08. From n 4 on it is at least 0.4.
bool CVlxCongestControlEx::DownCriticalSection(int n, double& step) const {
  const double rc = m_dwCriticalRate;
  if (rc == 0) return false;
  const double d = std::fabs(rc - m_dwCurRate) / rc;
  if (d > 0.1) return false;
  double e = (n + 1) * 4 * d * d;
  if (n >= 4) e = std::max(e, 0.4);
  step = std::clamp(e, 0.02, 0.5);
  return true;
}

void CVlxCongestControlEx::DecAccDelay(uint32_t cur, uint32_t dc) {
  const uint64_t m = m_dwMinDelay;
  const uint32_t j = m_dwCurJitter;
  bool severity = true;
  int n = 0;
  if (cur > dc && dc != 0) {
    if (m <= 499) {
      n = static_cast<int>(cur / dc);
    } else if (m <= 999) {
      const uint32_t dm = std::max<uint32_t>(1, D(m));
      n = static_cast<int>((static_cast<int64_t>(cur) - 2 * static_cast<int64_t>(D(m))) / dm);
    } else {
      n = static_cast<int>((static_cast<int64_t>(cur) - D(m + 1000)) / 10);
    }
  } else if (j >= 601) {
    n = static_cast<int>(j / 600);
  } else {
    severity = false;
  }
  double fs = 0.8;
  if (severity) {
    fs = std::max(0.65, 1 - 0.1 * n);
  } else {
    VLX_ERROR_TRACE("congest dec_acc_delay, " << cur << " " << dc << " " << j << " th "
                                              << static_cast<const void*>(this));
    n = 0;
  }
  double s = 0;
  // Away from the critical rate, n 2 cuts by 0.16 with fs 0.8, and n 7 or more by 0.5 with fs
  // 0.65.
  if (!DownCriticalSection(n, s)) s = severity ? std::min(0.5, 0.08 * n) : 0.05;
  CorrCaled(true, s, fs, 0);
}

void CVlxCongestControlEx::DecAccLossRate() {
  const double L = m_dwCurLoss;
  double s = 0.1, fs = 0.8;
  if (m_nConnType == 2 && m_dwCurLoss >= m_dwCriticalLoss && m_dwCriticalLoss != 0) {
    // Critical loss 100 and loss 250 give s 0.25 and fs 0.75; five times the critical loss reaches
    // the cap.
    s = std::min(0.5, L / m_dwCriticalLoss * 0.1);
    fs = std::min(0.85, 1 - s);
  } else if (m_nConnType == 1 && m_dwCurLoss > 0) {
    // Loss 200 gives s 0.1 and fs 0.85; loss 1000 reaches the cap.
    s = std::min(0.5, L / 1000 * 0.5);
    fs = std::min(0.85, 1 - s);
  } else if (m_nConnType != 1 && m_nConnType != 2) {
    VLX_ERROR_TRACE("congest, dec_acc_loss, th " << static_cast<const void*>(this));
  }
  CorrCaled(true, s, fs, 0);
}

bool CVlxCongestControlEx::UpCriticalSection(double& step) const {
  const double rc = m_dwCriticalRate, rate = m_dwCurRate;
  if (rc != 0) {
    const double d = std::fabs(rc - rate) / rc;
    if (d <= 0.1) {
      // With a critical rate of 500000, a rate of 480000 gets 0.02 and 520000 gets 0.0048, so
      // growth slows near the critical rate and picks up again beyond it.
      step = rate < rc ? 0.5 * d : 3 * d * d;
      return true;
    }
  }
  if (rate != 0 && rate < rc && rc - rate < 30720) {
    // From further below, a gap under 30720 is closed in about one step: 175000 towards 200000
    // gets roughly 0.143.
    step = (rc - rate) / rate;
    return true;
  }
  return false;
}

void CVlxCongestControlEx::IncAccDelay(uint32_t cur, uint32_t, uint32_t) {
  double step = 0;
  if (UpCriticalSection(step)) {
    CorrCaled(false, std::max(step, 0.003), 0.85, 512);
    return;
  }
  const uint32_t dw = WarningDelay();
  // The minimum step governs low rates: below the warning limit 100000 rises by 10240 rather than
  // by 5 percent, while 400000 rises by 3 percent, 12000.
  const uint32_t minStep = dw > cur ? 10240 : 5120;
  const double s = m_dwCurRate <= 307200 ? (cur < dw ? 0.05 : 0.02) : (cur < dw ? 0.03 : 0.02);
  CorrCaled(false, std::max(s, 0.003), 0.85, minStep);
}

void CVlxCongestControlEx::CriticalSave(uint32_t cur, uint32_t, uint32_t dc) {
  const uint32_t dw = WarningDelay();
  // Learns only when delay is past the warning limit but below twice the critical one, calm is
  // short, loss is low and the received rate is within 30 percent of the current one. The zero
  // test also protects the division below.
  if (m_nCalm > 1 || !(dw < cur && cur < 2 * dc) || !LossLow() || m_dwCurRate == 0) return;
  const double rate = m_dwCurRate;
  if (std::fabs(static_cast<double>(m_dwRecvBw) - rate) / rate >= 0.3) return;
  // A critical rate of 500000 and a current rate of 400000 give 450000 + 40000 = 490000; dividing
  // first keeps the products within 32 bits.
  m_dwCriticalRate = m_dwCriticalRate == 0 ? m_dwCurRate : m_dwCriticalRate / 10 * 9 + m_dwCurRate / 10;
}

void CVlxCongestControlEx::AdjustCriticalRate(bool increase) {
  if (!LossLow() || m_dwCriticalRate == 0) return;
  const uint32_t rate = m_dwCurRate;
  if (increase) {
    if (m_dwRecvBw != 0 && rate > m_dwRecvBw) {
      const uint32_t over = rate - m_dwRecvBw;
      // A rate this far above what the receiver gets does not show that the critical rate is
      // outdated, so it is kept.
      if (over > 102400 || (over >= 40961 && over >= rate / 2)) return;
    }
    // At a rate of 500000, a long calm drops a critical rate below 400000.
    if (m_nCalm >= 12 && m_dwCriticalRate < rate - rate / 5) m_dwCriticalRate = 0;
  } else if (m_nDecCount >= 4 && static_cast<uint64_t>(m_dwCriticalRate) > rate + rate / 3ull) {
    // After four cuts in a row down to 300000, a critical rate above 400000 is dropped; the 64-bit
    // sum cannot wrap.
    m_dwCriticalRate = 0;
  }
}
