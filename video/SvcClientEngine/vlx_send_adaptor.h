// Whether a packet set may be sent, by priority: the link is a leaky
// bucket of bytes draining at the configured rate, and priority p (0 most
// important .. 14; 15 unknown) may fill it only up to its own threshold,
// which reserves room for more important traffic in proportion to its
// share of the bytes: from the encoder's layer configuration, or from a
// running count of the bytes offered per priority. Once a priority-0 set
// was dropped every less important set is dropped until one fits again.
// No lock: the send controller serialises every call.
#pragma once

#include <cstdint>

#include "video/SvcClientEngine/svc_encoding_param.h"
#include "video/SvcClientEngine/vlx_encode_control_types.h"

enum TUPDATE_DATA_TYPE : int32_t {
  TUPDATE_DATA_MEASURED = 0,
  TUPDATE_DATA_ENCODER = 1,
};

class IVlxSendBpsStatSink {
 public:
  // 15 cumulative shares in percent and 15 presence flags.
  virtual int OnUpdateSendBpsStat(int* shares, int* present, TUPDATE_DATA_TYPE type) = 0;

 protected:
  ~IVlxSendBpsStatSink() = default;
};

// Bytes offered per priority, turned every 501 ms or more into smoothed
// cumulative shares for the sink.
class CVlxSendBpsStat {
 public:
  explicit CVlxSendBpsStat(IVlxSendBpsStatSink* sink) : m_pSink(sink) {}
  virtual ~CVlxSendBpsStat() = default;
  void UpdateInput(unsigned long time, int bytes, unsigned char priority);
  void SetSink(IVlxSendBpsStatSink* sink) { m_pSink = sink; }
  void Reset();

 private:
  int32_t m_nBytes[15] = {};
  int32_t m_nShares[15] = {};
  uint32_t m_dwWindowStart = 0;
  IVlxSendBpsStatSink* m_pSink;
};

class CVlxSendAdaptor : public IVlxSendBpsStatSink {
 public:
  CVlxSendAdaptor();
  int OnUpdateSendBpsStat(int* shares, int* present, TUPDATE_DATA_TYPE type) override;
  virtual void SetEncoderParameter(SVCEncodingParam param);
  virtual ~CVlxSendAdaptor() = default;

  void SetBandwidth(int rate);
  void ResetLevelThreshold(unsigned long rate);
  void SetMaxMode(int mode);
  void EnableDropP0(bool enable);
  void SetCongestStatus(unsigned long status);
  // 0 send, 1 drop, 2 not handled (no Priority element); data and length
  // are the set's first packet, setLength its cost.
  VlxFilterType adaptFrame(unsigned char* data, int length, unsigned long setLength, unsigned long time,
                           unsigned char& priority);
  void LinearConversion(int* shares, int* present, int* out);
  int GenerateBitrateRatio();

  int32_t m_nMaxMode = 3;
  int32_t m_nCongestMode = 2;

  // For the tests.
  int32_t Threshold(int p) const { return m_nLevelThreshold[p]; }
  int32_t BufferTime() const { return m_nBufferTime; }
  int32_t Occupancy() const { return m_lPreOcc; }
  bool DroppingP0() const { return m_bP0Drop; }

 private:
  int64_t Bucket() const { return static_cast<int64_t>(m_dwRate / 8000) * m_nBufferTime; }

  int64_t m_llStartTime;
  uint32_t m_dwRate = 0;
  int32_t m_lPreOcc = 0;
  int64_t m_llAccounted = 0;
  int32_t m_nLevelThreshold[15] = {};
  bool m_bEnableDropP0 = false;
  uint8_t m_ucLastPriority = 0xFF;
  uint32_t m_dwLastTimestamp = 0;
  VlxFilterType m_eLastResult = VLX_PACKET_SEND;
  CVlxSendBpsStat m_Stat;
  SVCEncodingParam m_Param{};
  bool m_bParamSet = false;
  bool m_bP0Drop = false;
  int32_t m_nBufferTime = 600;
};
