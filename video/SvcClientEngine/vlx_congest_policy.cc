/*
 * Turns uplink reports into a send rate, either by passing on the rate a report carries or by
 * estimating one. The estimating path stores each report, updates the averages and trend counters,
 * and then settles on one outcome: cut the estimate, treat the network as clear and perhaps raise
 * it, or leave it. The counters have to be current before that choice, which starts from the
 * est_bw the previous report left.
 */
#include "video/SvcClientEngine/vlx_congest_policy.h"

#include <algorithm>
#include <cmath>

#include "video/common/vlx_clock.h"
#include "video/common/vlx_trace.h"

// QoS-based policy.

int CVlxQosBasedCongestPolicy::SetCurRate(int rate, int, int) {
  m_dwRate = static_cast<uint32_t>(rate);
  return 0;
}

int CVlxQosBasedCongestPolicy::UpdateNetStat(tagUpLinkNetStat const& stat, VlxSimpleCongestPolicySink* sink, bool) {
  // A report without a rate ("none") keeps the current one: a 0 would
  // stop the sender.
  if (stat.rate != 0) m_dwRate = stat.rate;
  // Both flags go to the sink on each report, so a status outside the list withdraws permissions
  // given earlier; 8 allows both directions.
  bool up = false, down = false;
  switch (stat.congestion) {
    case 2:
    case 4:
    case 64:
      down = true;
      break;
    case 8:
      up = down = true;
      break;
    case 16:
      up = true;
      break;
    default:
      break;
  }
  if (sink != nullptr) {
    if (m_dwRate != 0) sink->NotifyRate(static_cast<int>(m_dwRate));
    sink->EnableModeUp(up);
    sink->EnableModeDown(down);
  }
  m_dwCongestStatus = stat.congestion;
  return 0;
}

// Engine-based policy.

int CVlxEngineBasedCongestPolicy::SetCurRate(int rate, int minRate, int maxRate) {
  // Replaces the estimate but keeps the report history and counters. The new limits are first
  // applied at the end of the next report.
  m_QoS.est_bw = static_cast<uint32_t>(rate);
  m_QoS.m_dwMinRate = static_cast<uint32_t>(minRate);
  m_QoS.m_dwMaxRate = static_cast<uint32_t>(maxRate);
  return 0;
}

int CVlxEngineBasedCongestPolicy::UpdateNetStat(tagUpLinkNetStat const& stat, VlxSimpleCongestPolicySink* sink,
                                                bool bandwidthEnough) {
  m_QoS.m_bAppLimited = bandwidthEnough;
  m_QoS.UpdateQoSReport(stat.rtt, stat.jitter, stat.lossRate, stat.recvRate,
                        static_cast<unsigned long>(static_cast<uint32_t>(vlx_tick_policy::now() / 1000)));
  if (sink != nullptr) sink->NotifyRate(static_cast<int>(m_QoS.est_bw));
  return 0;
}

// The estimator.

CVlxNewQoS::CVlxNewQoS() { SetUpdateInterval(200); }

void CVlxNewQoS::SetUpdateInterval(unsigned long interval) {
  if (interval > 1000) {
    VLX_WARNING_TRACE("QoS: report interval " << interval << " ms is too long for efficient congestion control");
    interval = 1000;
  } else if (interval < 100) {
    VLX_WARNING_TRACE("QoS: report interval " << interval << " ms is too short for efficient congestion control");
    interval = 100;
  }
  m_dwInterval = static_cast<uint32_t>(interval);
  // The counts turn time spans into numbers of reports: at 200 ms the cache holds 175, the rate
  // average spans 5 and the loss window 150. The cache's 35 s exceed the window's 30 s, so
  // trimming never shortens the window.
  m_nTotalCacheCount = std::max(2, static_cast<int>(35000 / interval));
  m_nCountForCalcRate = static_cast<int>(1000 / interval);
  m_nLossWindowCount = static_cast<int>(30000 / interval);
  m_fLtLossCof = std::min(0.5f, static_cast<float>(interval) / 20000.0f);
  m_nCountForContinueLoss = std::max(5, static_cast<int>(3000 / interval));
  VLX_INFO_TRACE("QoS: m_nCountForContinueLoss=" << m_nCountForContinueLoss << ", m_nCountForCalcRate="
                                                  << m_nCountForCalcRate << ", m_nTotalCacheCount=" << m_nTotalCacheCount
                                                  << ", m_fLtLossCof=" << m_fLtLossCof);
}

// Restarts the loss window after a cut. The newest report stays valid, and the others are marked
// rather than removed because the receive-rate average still uses them.
void CVlxNewQoS::InvalidateOlder() {
  const size_t end = std::min(m_Cache.size(), static_cast<size_t>(std::max(0, m_nLossWindowCount)));
  for (size_t i = 1; i < end; ++i) m_Cache[i].valid = false;
}

void CVlxNewQoS::UpdateQoSReport(unsigned long rttIn, unsigned long jitterIn, unsigned long lossIn,
                                 unsigned long rateIn, unsigned long nowIn) {
  const auto rtt = static_cast<uint32_t>(rttIn), jitter = static_cast<uint32_t>(jitterIn),
             loss = static_cast<uint32_t>(lossIn), rate = static_cast<uint32_t>(rateIn),
             now = static_cast<uint32_t>(nowIn);
  while (!m_Cache.empty() && static_cast<int>(m_Cache.size()) >= m_nTotalCacheCount) m_Cache.pop_back();
  m_Cache.push_front({now, rtt, jitter, loss, rate, true});

  uint64_t sum = 0;
  int n = 0;
  for (int i = 0; i < m_nCountForCalcRate && i < static_cast<int>(m_Cache.size()); ++i) {
    // Zero rates are left out of the mean: 0, 100 and 200 give 150, not 100.
    if (m_Cache[static_cast<size_t>(i)].receiveRate == 0) continue;
    sum += m_Cache[static_cast<size_t>(i)].receiveRate;
    ++n;
  }
  const uint32_t avgRate = n > 0 ? static_cast<uint32_t>(sum / static_cast<uint64_t>(n)) : rate;
  sum = 0;
  n = 0;
  for (int i = 0; i < m_nLossWindowCount && i < static_cast<int>(m_Cache.size()); ++i) {
    if (!m_Cache[static_cast<size_t>(i)].valid) continue;
    sum += m_Cache[static_cast<size_t>(i)].loss;
    ++n;
  }
  const uint32_t windowLoss = n > 0 ? static_cast<uint32_t>(sum / static_cast<uint64_t>(n)) : loss;
  m_dwAvgReceiveRate = avgRate;
  m_dwWindowLoss = windowLoss;

  m_dwPrevRtt = m_dwCurRtt;
  // The floor of 50 keeps min_rtt, and the thresholds built from it, from shrinking on very short
  // paths.
  m_dwCurRtt = std::max<uint32_t>(50, rtt);
  if (m_bFirst) {
    min_rtt = m_dwCurRtt;
    smooth_rtt = stored_rtt = rtt;
    rtt_cnt = 0;
    m_dwSmoothJitter = jitter;
    m_bRttIncBeforCongestion = false;
    m_dwDelayThreshold1 = m_dwDelayThreshold2 = std::max(4 * m_dwCurRtt, m_dwCurRtt + 550);
    m_bFirst = false;
  } else {
    smooth_rtt = static_cast<uint32_t>(0.75 * smooth_rtt + 0.25 * static_cast<float>(m_dwCurRtt));
    min_rtt = std::min(min_rtt, m_dwCurRtt);
    m_dwSmoothJitter = static_cast<uint32_t>(0.9 * m_dwSmoothJitter + 0.1 * jitter);
  }

  const double t = smooth_rtt, s = stored_rtt;
  // rtt_cnt counts climbs of over 10%, each measured from the last one. From a stored_rtt of 100,
  // a smooth_rtt of 111 counts and becomes the base, so the next must pass 122.1, while a fall
  // below 88.8 restarts the count.
  if (t > 1.1 * s) {
    ++rtt_cnt;
    stored_rtt = smooth_rtt;
  } else if (t < 0.8 * s) {
    rtt_cnt = 0;
    stored_rtt = smooth_rtt;
  } else if (rtt_cnt == 0 && t < s) {
    stored_rtt = smooth_rtt;
  }

  m_dwLastLoss = loss;
  smooth_loss = static_cast<uint32_t>(0.9 * smooth_loss + 0.1 * loss);
  // The smoothed loss must exceed the window mean by both 10 and 20%: a mean of 20 needs over 30,
  // a mean of 100 over 120. Between the two tests the count holds its value.
  if (smooth_loss > std::max(windowLoss + 10.0, 1.2 * windowLoss))
    ++loss_cnt;
  else if (std::max(smooth_loss, loss) <= windowLoss)
    loss_cnt = 0;

  const uint32_t m = min_rtt;
  const double R = avgRate;
  double E = est_bw;
  bool decided = false;
  if (rtt_cnt >= 4 && m_dwCurRtt >= m_dwPrevRtt) {
    // With min_rtt 100, the strong cut needs a round trip over 650 and jitter over 300. A repeat
    // within 1000 ms falls through to the milder test below.
    if (m_dwCurRtt > std::min(m_dwDelayThreshold1, std::max(4 * m, m + 550)) &&
        jitter > std::min(m_dwDelayThreshold2, std::max(2 * m, m + 200)) && now - m_dwLastCongestTime > 1000) {
      net_stat = 2;
      m_dwLastCongestTime = now;
      congest_bw = est_bw;
      // With E at 1000000, an average receive rate of 800000 gives 720000 and one of 400000 gives
      // 500000: at most half is lost, and the estimate never rises here.
      E = std::trunc(std::min(E, std::max(0.5 * E, 0.9 * R)));
      m_bRttIncBeforCongestion = true;
      InvalidateOlder();
      decided = true;
    } else if (m_dwCurRtt > std::max(2 * m, m + 200) && jitter > m + 100) {
      net_stat = 2;
      congest_bw = est_bw;
      E = std::trunc(std::min(E, std::max(0.9 * E, 0.95 * R)));
      m_bRttIncBeforCongestion = true;
      InvalidateOlder();
      decided = true;
    }
  }
  if (!decided && loss_cnt > m_nCountForContinueLoss && now - m_dwLastLossCongestTime > 15000) {
    net_stat = 2;
    m_dwLastCongestTime = m_dwLastLossCongestTime = now;
    loss_cnt = 0;
    congest_bw = est_bw;
    // No floor relative to E: a low receive rate can pull the estimate down to m_dwMinRate.
    E = std::trunc(std::min(E, 0.9 * R));
    InvalidateOlder();
    decided = true;
  }
  // Either a settled round trip or low jitter is enough, so low jitter can outweigh climbs already
  // counted. After a loss cut this stays closed for 20 s.
  if (!decided && loss_cnt == 0 && windowLoss >= loss &&
      ((rtt_cnt == 0 && t < 1.2 * m && m_dwCurRtt <= smooth_rtt) ||
       (m_dwSmoothJitter <= m / 4 && jitter <= m / 4)) &&
      now - m_dwLastLossCongestTime > 20000) {
    net_stat = 0;
    decided = true;
    if (!m_bAppLimited && now - m_dwLastIncreaseTime > 1000) {
      m_dwLastIncreaseTime = now;
      // Steps shrink near congest_bw, the estimate before the last cut. With 1000000 there, 500000
      // grows by 25000, 850000 by 17000 and 950000 by 2375. Before any cut congest_bw is 0 and the
      // largest step applies.
      const double cb = congest_bw;
      if (0.9 * cb < E && E < cb)
        E = std::trunc(E + std::max(1.0, 0.0025 * E));
      else if (0.8 * cb < E && E < 1.2 * cb)
        E = std::trunc(E + std::max(1024.0, 0.02 * E));
      else
        E = std::trunc(E + std::max(4096.0, 0.05 * E));
    }
  }
  if (!decided) net_stat = 1;
  E = std::max(E, static_cast<double>(m_dwMinRate));
  // A maximum of 0 was never set: it does not cap the estimate.
  if (m_dwMaxRate != 0) E = std::min(E, static_cast<double>(m_dwMaxRate));
  // Converting a double beyond the 32-bit range is undefined, hence the cap.
  est_bw = static_cast<uint32_t>(std::min(E, 4294967295.0));

  VLX_INFO_TRACE("QoS: rtt=" << rtt << ", jitter=" << jitter << ", loss=" << loss << ", recv=" << (rate >> 10)
                             << ", avg_recv=" << (avgRate >> 10) << ", net_stat=" << static_cast<int>(net_stat)
                             << ", est_bw=" << (est_bw >> 10) << ", congest_bw=" << (congest_bw >> 10)
                             << ", smooth_rtt=" << smooth_rtt << ", stored_rtt=" << stored_rtt
                             << ", rtt_cnt=" << rtt_cnt << ", smooth_loss=" << smooth_loss << ", loss_cnt=" << loss_cnt
                             << ", lt_loss=" << m_fLtAvgLoss << ", win_loss=" << windowLoss << ", min_rtt=" << min_rtt
                             << ", rtt_inc=" << (m_bRttIncBeforCongestion ? 1 : 0));
}
