// The source channel's congestion policies: each takes the uplink reports
// and answers with the rate to send at and whether the encoder may move
// to a lower or higher spatial mode. The QoS-based policy follows the rate
// and status an outer QoS layer put in the report; the engine-based one
// estimates the bandwidth itself (CVlxNewQoS) from the round-trip time,
// jitter, loss and receive rate. No lock: the channel calls them under its
// mutex.
#pragma once

#include <cstdint>
#include <deque>

#include "video/SvcClientEngine/vlx_encode_control_types.h"

class VlxSimpleCongestPolicySink {
 public:
  virtual ~VlxSimpleCongestPolicySink() = default;
  virtual void NotifyRate(int) {}
  virtual void EnableSwitchMode(bool) {}
  virtual void EnableModeDown(bool) {}
  virtual void EnableModeUp(bool) {}
};

class IVlxCongestPolicy {
 public:
  virtual ~IVlxCongestPolicy() = default;
  virtual int SetConnectType(bool tcp) = 0;
  virtual int SetCurRate(int rate, int minRate, int maxRate) = 0;
  virtual int GetCongestStatus() = 0;
  virtual int UpdateNetStat(tagUpLinkNetStat const& stat, VlxSimpleCongestPolicySink* sink,
                            bool bandwidthEnough) = 0;
  virtual int GetNetworkBandwidth() = 0;
};

class CVlxQosBasedCongestPolicy : public IVlxCongestPolicy {
 public:
  int SetConnectType(bool) override { return 0; }
  int SetCurRate(int rate, int, int) override;
  int GetCongestStatus() override { return static_cast<int>(m_dwCongestStatus); }
  int UpdateNetStat(tagUpLinkNetStat const& stat, VlxSimpleCongestPolicySink* sink, bool bandwidthEnough) override;
  int GetNetworkBandwidth() override { return static_cast<int>(m_dwRate); }

 private:
  uint32_t m_dwCongestStatus = 0;
  uint32_t m_dwRate = 0;
};

// The bandwidth estimate from uplink reports.
class CVlxNewQoS {
 public:
  CVlxNewQoS();
  virtual ~CVlxNewQoS() = default;
  void SetUpdateInterval(unsigned long interval);
  void UpdateQoSReport(unsigned long rtt, unsigned long jitter, unsigned long loss, unsigned long receiveRate,
                       unsigned long now);

  struct Report {
    uint32_t time, rtt, jitter, loss, receiveRate;
    bool valid;
  };

  std::deque<Report> m_Cache;  // newest first
  uint32_t smooth_rtt = 0, stored_rtt = 0;
  uint32_t m_dwCurRtt = 0, min_rtt = 0, m_dwPrevRtt = 0;
  uint32_t m_dwLastLoss = 0, smooth_loss = 0;
  int32_t rtt_cnt = 0, loss_cnt = 0;
  float m_fLtAvgLoss = 0;
  uint32_t m_dwSmoothJitter = 0;
  bool m_bFirst = true;
  uint8_t net_stat = 1;
  uint32_t m_dwLastCongestTime = 0;
  uint32_t est_bw = 0x80000;
  bool m_bRttIncBeforCongestion = false;
  uint32_t m_dwDelayThreshold1 = 0, m_dwDelayThreshold2 = 0;
  uint32_t m_dwLastLossCongestTime = 0;
  uint32_t congest_bw = 0;
  uint32_t m_dwMaxRate = 0, m_dwMinRate = 0;
  uint32_t m_dwInterval = 0;
  int32_t m_nTotalCacheCount = 0, m_nCountForCalcRate = 0, m_nLossWindowCount = 0;
  float m_fLtLossCof = 0;
  int32_t m_nCountForContinueLoss = 0;
  bool m_bAppLimited = false;
  uint32_t m_dwLastIncreaseTime = 0;

  // For the tests: the last report's averages.
  uint32_t m_dwAvgReceiveRate = 0;
  uint32_t m_dwWindowLoss = 0;

 private:
  void InvalidateOlder();
};

class CVlxEngineBasedCongestPolicy : public IVlxCongestPolicy {
 public:
  int SetConnectType(bool tcp) override {
    m_bTcp = tcp;
    return 0;
  }
  int SetCurRate(int rate, int minRate, int maxRate) override;
  int GetCongestStatus() override { return 1; }
  int UpdateNetStat(tagUpLinkNetStat const& stat, VlxSimpleCongestPolicySink* sink, bool bandwidthEnough) override;
  int GetNetworkBandwidth() override { return static_cast<int>(m_QoS.est_bw); }

  CVlxNewQoS& QoS() { return m_QoS; }

 private:
  bool m_bTcp = true;
  CVlxNewQoS m_QoS;
};
