// Play times for a listen channel's frames that keep the sender's frame
// spacing while absorbing network delay variation. The base pair is the
// frame that came with the least delay; the maximum delay covers the last
// two 3-second windows of sender time. Times are unsigned 32-bit
// milliseconds compared modulo 2^32. No lock: the caller serialises.
#pragma once

#include <cstdint>

class IVlxPlayControl {
 public:
  virtual int Process(unsigned long timestamp, unsigned long& playTime) = 0;
  virtual ~IVlxPlayControl() = default;
};

class CVlxSmoothPlayControl : public IVlxPlayControl {
 public:
  // CalcPlayTime at the engine clock's millisecond.
  int Process(unsigned long timestamp, unsigned long& playTime) override;
  // tx: the sender's time of the frame, rx: when it came. 0.
  int CalcPlayTime(unsigned long tx, unsigned long rx, unsigned long& playTime, unsigned long& delay);

  uint32_t TxBaseTime() const { return m_dwTxBaseTime; }
  uint32_t RxBaseTime() const { return m_dwRxBaseTime; }
  uint32_t MaxDelay() const { return m_dwMaxDelay; }
  uint32_t Margin() const { return m_dwMargin; }

 private:
  uint32_t m_dwLastTxTime = 0;
  uint32_t m_dwLastRxTime = 0;
  uint32_t m_dwTxBaseTime = 0xFFFFFFFFu;
  uint32_t m_dwRxBaseTime = 0xFFFFFFFFu;
  uint32_t m_dwMaxDelay = 0;
  uint32_t m_dwMargin = 0;
  uint32_t m_dwLastPlayTime = 0;
  uint32_t m_dwWindowStart = 0xFFFFFFFFu;
  uint32_t m_dwWindowMaxDelay = 0;
  uint32_t m_dwLastWindowMaxDelay = 0;
};
