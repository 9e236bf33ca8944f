// A sender-side rate controller driven by receiver reports: from the
// trends of the delay and the loss it decreases, holds or increases the
// sending rate, remembers the rate at which the delay began to build (the
// critical rate) and approaches it carefully, and tells its sink the new
// rate and every change of delay or loss. Delays in ms, loss in 1/1000,
// rates in bit/s. No lock: one caller at a time. Exported; nothing in the
// player creates one.
#pragma once

#include <cstdint>

#include "platform/base/export.h"
#include "video/common/vlx_mutex.h"
#include "video/common/vlx_net_stat.h"

struct StNetworkSetting {
  uint32_t dwMaxBw;
  uint32_t dwMinBw;
  uint32_t dwDefBw;
  int32_t nConnType;
};

class IVlxCongestControlSink {
 public:
  virtual void OnCongestChange(unsigned long bandwidth) = 0;
  virtual void OnDelayChange(unsigned long delay) = 0;
  virtual void OnLossrateChange(unsigned long lossRate) = 0;
  virtual ~IVlxCongestControlSink() = default;
};

class IVlxCongestControl {
 public:
  virtual int Initalize(int connType, IVlxCongestControlSink* sink) = 0;
  virtual int SetOption(int option, void* value) = 0;
  virtual int SetNetwork(StNetworkSetting& setting) = 0;
  virtual int SetSink(IVlxCongestControlSink* sink) = 0;
  virtual int UpdateNetStatus(tagNetStat& report) = 0;
  virtual int UnInitalize() = 0;
  virtual ~IVlxCongestControl() = default;
};

class QVX_EXPORT IVlxCongestControlManger {
 public:
  static int CreateInstance(IVlxCongestControl*& out, IVlxCongestControlSink* sink, unsigned long maxBw,
                            unsigned long minBw, unsigned long defBw);
  static void DestroyInstance(IVlxCongestControl*& p);
};

// A CPU usage that nothing sets.
class CVlxCpuTrack {
 public:
  int GetUsage();

 private:
  CVlxMutex m_Mutex;
  int m_nUsage = 0;
};

class CVlxCongestControlEx : public IVlxCongestControl {
 public:
  CVlxCongestControlEx(unsigned long maxBw, unsigned long minBw, unsigned long defBw);
  ~CVlxCongestControlEx() override;

  int Initalize(int connType, IVlxCongestControlSink* sink) override;
  int SetOption(int option, void* value) override;
  int SetNetwork(StNetworkSetting& setting) override;
  int SetSink(IVlxCongestControlSink* sink) override;
  int UpdateNetStatus(tagNetStat& report) override;
  int UnInitalize() override;

  void UpdateBandWidth(unsigned long bandwidth);

  // For the tests.
  uint32_t Rate() const { return m_dwCurRate; }
  uint32_t CriticalRate() const { return m_dwCriticalRate; }
  uint32_t Resolution() const { return m_dwDelayResultion; }
  // The delay scale of the current minimum delay, in quanta.
  uint32_t HighDelay() const;
  uint32_t CriticalDelay() const;
  uint32_t WarningDelay() const;

 private:
  uint32_t D(uint64_t ms) const { return static_cast<uint32_t>(ms / m_dwDelayResultion); }
  bool LossLow() const;
  void NotifyNetworkChange();
  void NotifyUpper();
  int DoDec();
  void CorrCaled(bool decrease, double s, double fs, uint32_t minStep);
  void DecAccDelay(uint32_t cur, uint32_t dc);
  void DecAccLossRate();
  void IncAccDelay(uint32_t cur, uint32_t unused, uint32_t dh);
  bool DownCriticalSection(int n, double& step) const;
  bool UpCriticalSection(double& step) const;
  void CriticalSave(uint32_t cur, uint32_t dh, uint32_t dc);
  void AdjustCriticalRate(bool increase);

  IVlxCongestControlSink* m_pSink = nullptr;
  bool m_bStarted = false;
  uint32_t m_dwCurDelay = 0, m_dwPrevDelay = 0, m_dwMinDelay = 0;
  uint32_t m_dwCurJitter = 0, m_dwPrevJitter = 0;
  uint32_t m_dwCurLoss = 0, m_dwPrevLoss = 0;
  uint32_t m_dwCriticalLoss = 400;
  int32_t m_nConnType = 0;
  uint32_t m_dwCriticalRate = 0;
  uint32_t m_dwMaxBw, m_dwMinBw;
  uint32_t m_dwCurRate, m_dwNotifiedRate;
  uint32_t m_dwRecvBw = 0;
  int32_t m_nRise = 0, m_nFall = 0;
  int32_t m_nLossUp = 0, m_nLossDown = 0;
  int32_t m_nHighDelay = 0;
  int32_t m_nCalm = 0;
  uint32_t m_dwDelayResultion = 20;
  bool m_bMinDelayKnown = false;
  int32_t m_nDecCount = 0;
  uint32_t m_dwOption7 = 0;
};
