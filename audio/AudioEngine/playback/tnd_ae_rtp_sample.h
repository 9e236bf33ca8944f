// One buffered packet of a jitter buffer: a copy of the received bytes (plus
// one zeroed spare byte; held inside the sample when they fit in
// kInlineBytes, so buffering a voice frame takes one allocation) with its
// RTP fields, receive and play times and the
// extended sequence number it is buffered under. A sample handed out by the
// buffer belongs to the caller.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/export.h"

class QVX_EXPORT CTndAERTPSample {
 public:
  // No bytes are copied when data is null or length 0.
  CTndAERTPSample(const unsigned char* data, unsigned long length, uint16_t sequence, uint32_t timestamp,
                  uint8_t payloadType, bool rtpHead, uint32_t receivedTime, uint32_t estimatedPlayTime,
                  uint32_t sampleSequence, bool primary);
  CTndAERTPSample(const CTndAERTPSample&) = delete;
  CTndAERTPSample& operator=(const CTndAERTPSample&) = delete;
  ~CTndAERTPSample();

  int SetEstimatedPlaybackTime(uint32_t t) { m_ulEstimatedPlayTime = t; return 1; }
  uint32_t GetEstimatedPlaybackTime() const { return m_ulEstimatedPlayTime; }
  int SetReceivedTime(uint32_t t) { m_ulReceivedTime = t; return 1; }
  uint32_t GetReceivedTime() const { return m_ulReceivedTime; }
  unsigned char* GetDataPtr() const { return m_pData; }
  uint32_t GetDataLen() const { return m_ulReceivedDataLen; }
  int SetRTPSequence(uint16_t s) { m_usSequence = s; return 1; }
  uint16_t GetRTPSequence() const { return m_usSequence; }
  int SetSampleSequence(uint32_t s) { m_ulSampleSequence = s; return 1; }
  uint32_t GetSampleSequence() const { return m_ulSampleSequence; }
  int SetRTPHeadFlag(bool b) { m_bRTPHead = b; return 1; }
  bool GetRTPHeadFlag() const { return m_bRTPHead; }
  int SetPrimarydataFlag(bool b) { m_bPrimary = b; return 1; }
  bool GetPrimarydataFlag() const { return m_bPrimary; }
  int SetRTPTimestamp(uint32_t t) { m_ulTimestamp = t; return 0; }
  int GetRTPTimestamp(unsigned long& t) const { t = m_ulTimestamp; return 0; }
  int SetPayloadType(uint8_t pt) { m_ucPayloadType = pt; return 0; }
  uint8_t GetPayloadType() const { return m_ucPayloadType; }

  // The timestamp without the out-parameter form.
  uint32_t RTPTimestamp() const { return m_ulTimestamp; }

  static constexpr unsigned long kInlineBytes = 256;

 private:
  std::unique_ptr<unsigned char[]> m_pReceivedData;  // longer copies
  unsigned char* m_pData = nullptr;                  // the copy, or null
  unsigned char m_Inline[kInlineBytes];
  uint32_t m_ulReceivedDataLen = 0;
  uint16_t m_usSequence;
  uint32_t m_ulTimestamp;
  uint32_t m_ulReceivedTime;
  uint32_t m_ulEstimatedPlayTime;
  uint32_t m_ulSampleSequence;
  uint8_t m_ucPayloadType;
  bool m_bRTPHead;
  bool m_bPrimary;
};
