#include "mediasession/app/NewClientSession/RawTcpDataProcessor.h"

#include "mediasession/common/ms_trace.h"
#include "outside/util/cm_message_block.h"

CRawTcpDataProcessor::CRawTcpDataProcessor() { MS_INFO_TRACE("CRawTcpDataProcessor::CRawTcpDataProcessor"); }

CRawTcpDataProcessor::~CRawTcpDataProcessor() {
  MS_INFO_TRACE("CRawTcpDataProcessor::CRawTcpDataProcessor begin m_pSavedMb=" << GetSavedLength());
  m_pSink = nullptr;
  m_saved.clear();
  m_wDataLen = 0;
  MS_INFO_TRACE("CRawTcpDataProcessor::CRawTcpDataProcessor end m_pSavedMb=" << GetSavedLength());
}

void CRawTcpDataProcessor::NotifyDataReceived(CCmMessageBlock& message, ICmTransport* transport) {
  if (m_pSink != nullptr) m_pSink->OnDataReceivedIndication(message, transport);
}

std::uint32_t CRawTcpDataProcessor::Deliver(const std::uint8_t* p, std::uint32_t n, ICmTransport* transport) {
  std::uint32_t used = 0;
  while (n - used >= 2) {
    if (m_wDataLen == 0) {
      const std::uint32_t l = static_cast<std::uint32_t>(p[used] << 8 | p[used + 1]);
      m_wDataLen = l + 2;
      if (l == 0xFFFF)
        MS_WARNING_TRACE("CRawTcpDataProcessor::InputReceivedData, the PDU is too large, length = " << m_wDataLen);
    }
    if (n - used < m_wDataLen) break;
    CCmMessageBlock frame(p + used, m_wDataLen);
    used += m_wDataLen;
    m_wDataLen = 0;
    NotifyDataReceived(frame, transport);
  }
  return used;
}

CmResult CRawTcpDataProcessor::InputReceivedData(CCmMessageBlock& message, ICmTransport* transport) {
  const std::uint8_t* in = message.m_pReadPtr;
  const std::uint32_t n = message.GetTopLevelLength();
  if (n == 0 || in == nullptr) return CM_RESULT_OK;
  if (m_saved.empty()) {
    // Nothing pending: frames are cut straight from the received block,
    // and only a partial tail is kept.
    const std::uint32_t used = Deliver(in, n, transport);
    m_saved.assign(in + used, in + n);
    return CM_RESULT_OK;
  }
  // Complete the pending frame (or its prefix) first.
  std::uint32_t taken = 0;
  if (m_saved.size() < 2) {
    m_saved.push_back(in[taken++]);
    if (taken == n) return CM_RESULT_OK;
  }
  if (m_wDataLen == 0) {
    m_wDataLen = static_cast<std::uint32_t>(m_saved[0] << 8 | m_saved[1]) + 2;
    if (m_wDataLen == 0xFFFF + 2)
      MS_WARNING_TRACE("CRawTcpDataProcessor::InputReceivedData, the PDU is too large, length = " << m_wDataLen);
  }
  const std::uint32_t want = m_wDataLen - static_cast<std::uint32_t>(m_saved.size());
  const std::uint32_t part = n - taken < want ? n - taken : want;
  m_saved.insert(m_saved.end(), in + taken, in + taken + part);
  taken += part;
  if (m_saved.size() < m_wDataLen) {
    MS_WARNING_TRACE("CRawTcpDataProcessor::InputReceivedData, m_wDataLen="
                     << m_wDataLen << " m_pSavedMb->GetChainedLength()=" << GetSavedLength());
    return CM_RESULT_OK;
  }
  {
    CCmMessageBlock frame(m_saved.data(), m_wDataLen);
    m_saved.clear();
    m_wDataLen = 0;
    NotifyDataReceived(frame, transport);
  }
  const std::uint32_t used = Deliver(in + taken, n - taken, transport);
  m_saved.assign(in + taken + used, in + n);
  return CM_RESULT_OK;
}
