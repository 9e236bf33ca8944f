#include "audio/AudioEngine/playback/tnd_ae_rtp_sample.h"

#include <cstring>

CTndAERTPSample::CTndAERTPSample(const unsigned char* data, unsigned long length, uint16_t sequence,
                                 uint32_t timestamp, uint8_t payloadType, bool rtpHead,
                                 uint32_t receivedTime, uint32_t estimatedPlayTime,
                                 uint32_t sampleSequence, bool primary)
    : m_usSequence(sequence),
      m_ulTimestamp(timestamp),
      m_ulReceivedTime(receivedTime),
      m_ulEstimatedPlayTime(estimatedPlayTime),
      m_ulSampleSequence(sampleSequence),
      m_ucPayloadType(payloadType),
      m_bRTPHead(rtpHead),
      m_bPrimary(primary) {
  if (data == nullptr || length == 0 || length > UINT32_MAX - 1) return;
  if (length + 1 <= kInlineBytes) {
    m_pData = m_Inline;
    m_pData[length] = 0;  // the spare byte
  } else {
    m_pReceivedData = std::make_unique<unsigned char[]>(length + 1);  // zeroed, with the spare byte
    m_pData = m_pReceivedData.get();
  }
  std::memcpy(m_pData, data, length);
  m_ulReceivedDataLen = static_cast<uint32_t>(length);
}

CTndAERTPSample::~CTndAERTPSample() = default;
