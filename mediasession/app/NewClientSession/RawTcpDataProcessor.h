// Cuts a stream connection's bytes into its frames: each frame is a 16-bit
// big-endian count of the bytes that follow, then those bytes. Pieces of
// any size go in; every complete frame, prefix included, goes to the sink
// once, whole and in order, in one contiguous block that lives for the
// call. There is no resynchronisation: a wrong prefix misplaces every later
// boundary of that connection.
#pragma once

#include <cstdint>
#include <vector>

#include "mediasession/common/cm_result.h"
#include "platform/base/export.h"

class CCmMessageBlock;
class ICmTransport;

class IRawTcpDataProcessorSink {
 public:
  virtual void OnDataReceivedIndication(CCmMessageBlock& aData, ICmTransport* aTrpt) = 0;

 protected:
  virtual ~IRawTcpDataProcessorSink() = default;
};

class QVX_EXPORT CRawTcpDataProcessor {
 public:
  CRawTcpDataProcessor();
  virtual ~CRawTcpDataProcessor();
  CRawTcpDataProcessor(const CRawTcpDataProcessor&) = delete;
  CRawTcpDataProcessor& operator=(const CRawTcpDataProcessor&) = delete;

  void SetSink(IRawTcpDataProcessorSink* sink) { m_pSink = sink; }
  // Always 0.
  CmResult InputReceivedData(CCmMessageBlock& message, ICmTransport* transport);
  void NotifyDataReceived(CCmMessageBlock& message, ICmTransport* transport);

  // Bytes held for the frame being collected and any after it.
  std::uint32_t GetSavedLength() const { return static_cast<std::uint32_t>(m_saved.size()); }

 private:
  // Delivers the complete frames at the start of [p, p + n); answers how
  // many bytes they took.
  std::uint32_t Deliver(const std::uint8_t* p, std::uint32_t n, ICmTransport* transport);

  IRawTcpDataProcessorSink* m_pSink = nullptr;
  std::vector<std::uint8_t> m_saved;
  std::uint32_t m_wDataLen = 0;  // frame being collected, prefix included; 0 before its prefix
};
