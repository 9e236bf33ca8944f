// Cuts a stream connection's bytes into its frames: each frame is a 16-bit
// big-endian count of the bytes that follow, then those bytes. Pieces of
// any size go in; every complete frame, prefix included, goes to the sink
// once, whole and in order, in one contiguous block that lives for the
// call. There is no resynchronisation: a wrong prefix misplaces every later
// boundary of that connection.
#pragma once

#include <cstdint>
#include <memory>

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

  // Bytes held of the frame being collected.
  std::uint32_t GetSavedLength() const;

 private:
  // Hands the sink [from, to) of the block, then gives the block its
  // readable bytes back.
  void DeliverWithin(CCmMessageBlock& block, std::uint8_t* from, std::uint8_t* to, ICmTransport* transport);

  IRawTcpDataProcessorSink* m_pSink = nullptr;
  // The frame that spans received blocks, collected in one block with room
  // for the largest frame; made on first need.
  std::unique_ptr<CCmMessageBlock> m_pSavedMb;
  std::uint32_t m_wDataLen = 0;  // frame being collected, prefix included; 0 before its prefix
};
