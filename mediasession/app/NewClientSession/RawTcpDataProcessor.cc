/*
 * Splits stream data into length-prefixed frames and passes each one to the sink.
 * InputReceivedData first tops up the frame left over in m_pSavedMb, then delivers the frames that
 * lie whole in the new block, and finally saves the incomplete rest. At most one unfinished frame
 * is held between calls, and m_wDataLen is its full size once both prefix bytes are known.
 */
#include "mediasession/app/NewClientSession/RawTcpDataProcessor.h"

#include "mediasession/common/ms_trace.h"
#include "outside/util/cm_message_block.h"

namespace {

// The prefix counts up to 65535 bytes after itself.
constexpr std::uint32_t kMaxFrame = 0xFFFF + 2;

// Prefix bytes 0x01 0x2C give 300 + 2 = 302. The largest prefix is only traced; its frame still
// fits into kMaxFrame.
std::uint32_t FrameLength(const std::uint8_t* prefix) {
  const std::uint32_t l = static_cast<std::uint32_t>(prefix[0] << 8 | prefix[1]);
  if (l == 0xFFFF)
    MS_WARNING_TRACE("CRawTcpDataProcessor::InputReceivedData, the PDU is too large, length = " << l + 2);
  return l + 2;
}

}  // namespace

CRawTcpDataProcessor::CRawTcpDataProcessor() { MS_INFO_TRACE("CRawTcpDataProcessor::CRawTcpDataProcessor"); }

CRawTcpDataProcessor::~CRawTcpDataProcessor() {
  MS_INFO_TRACE("CRawTcpDataProcessor::CRawTcpDataProcessor begin m_pSavedMb=" << GetSavedLength());
  m_pSink = nullptr;
  m_pSavedMb.reset();
  m_wDataLen = 0;
  MS_INFO_TRACE("CRawTcpDataProcessor::CRawTcpDataProcessor end m_pSavedMb=" << GetSavedLength());
}

std::uint32_t CRawTcpDataProcessor::GetSavedLength() const {
  return m_pSavedMb ? m_pSavedMb->GetTopLevelLength() : 0;
}

void CRawTcpDataProcessor::NotifyDataReceived(CCmMessageBlock& message, ICmTransport* transport) {
  if (m_pSink != nullptr) m_pSink->OnDataReceivedIndication(message, transport);
}

// Narrows the block to one frame for the call, so the sink must be done with the bytes when it
// returns.
void CRawTcpDataProcessor::DeliverWithin(CCmMessageBlock& block, std::uint8_t* from, std::uint8_t* to,
                                         ICmTransport* transport) {
  std::uint8_t* const read = block.m_pReadPtr;
  std::uint8_t* const write = block.m_pWritePtr;
  block.m_pReadPtr = from;
  block.m_pWritePtr = to;
  NotifyDataReceived(block, transport);
  block.m_pReadPtr = read;
  block.m_pWritePtr = write;
}

CmResult CRawTcpDataProcessor::InputReceivedData(CCmMessageBlock& message, ICmTransport* transport) {
  std::uint8_t* p = message.m_pReadPtr;
  std::uint8_t* const end = message.m_pWritePtr;
  if (p == nullptr || p >= end) return CM_RESULT_OK;
  // First complete the frame that earlier blocks began.
  if (GetSavedLength() > 0) {
    CCmMessageBlock& saved = *m_pSavedMb;
    // Only the first prefix byte had arrived last time. A non-empty block supplies the second, and
    // the length can now be worked out.
    if (saved.GetTopLevelLength() < 2) saved.Write(p++, 1);
    if (m_wDataLen == 0 && saved.GetTopLevelLength() == 2) m_wDataLen = FrameLength(saved.m_pReadPtr);
    if (m_wDataLen != 0) {
      // With 302 wanted and 100 saved, a block of 500 gives up 202 bytes and the other 298 go on
      // to the loop below.
      const std::uint32_t want = m_wDataLen - saved.GetTopLevelLength();
      const std::uint32_t have = static_cast<std::uint32_t>(end - p);
      const std::uint32_t part = have < want ? have : want;
      saved.Write(p, part);
      p += part;
      if (saved.GetTopLevelLength() < m_wDataLen) {
        MS_WARNING_TRACE("CRawTcpDataProcessor::InputReceivedData, m_wDataLen="
                         << m_wDataLen << " m_pSavedMb->GetChainedLength()=" << saved.GetTopLevelLength());
        return CM_RESULT_OK;
      }
      m_wDataLen = 0;
      std::uint8_t* const start = saved.m_pReadPtr;
      DeliverWithin(saved, start, start + saved.GetTopLevelLength(), transport);
      // Empties the saved block but keeps its memory for the next split frame.
      saved.m_pReadPtr = saved.m_pWritePtr = start;
    }
  }
  // Frames wholly inside this block go up without a copy.
  while (end - p >= 2) {
    const std::uint32_t len = FrameLength(p);
    if (static_cast<std::uint32_t>(end - p) < len) break;
    DeliverWithin(message, p, p + len, transport);
    p += len;
  }
  if (p < end) {
    if (!m_pSavedMb) m_pSavedMb = std::make_unique<CCmMessageBlock>(kMaxFrame);
    m_pSavedMb->Write(p, static_cast<std::uint32_t>(end - p));
    // With a single byte left, m_wDataLen stays 0 until the next call brings the other half of the
    // prefix.
    if (end - p >= 2) m_wDataLen = FrameLength(m_pSavedMb->m_pReadPtr);
  }
  return CM_RESULT_OK;
}
