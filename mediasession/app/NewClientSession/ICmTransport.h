// What the session code uses of one connection of the outside transport
// framework: sending a message and reading or setting its options.
#pragma once

#include <cstdint>

#include "mediasession/common/cm_result.h"

class CCmMessageBlock;

// Option ids of GetOption and SetOption.
enum : std::uint32_t {
  CM_OPT_TRANSPORT_PEER_ADDR = 105,  // CCmInetAddr
  CM_OPT_TRANSPORT_TCP_KEEPALIVE = 106,
  CM_OPT_TRANSPORT_TRAN_TYPE = 107,  // std::uint32_t
};

class ICmTransport {
 public:
  // 0 when taken; the caller keeps its message.
  virtual CmResult SendData(CCmMessageBlock& aData, void* aPara) = 0;
  virtual CmResult GetOption(std::uint32_t aCommand, void* aArg) = 0;
  virtual CmResult SetOption(std::uint32_t aCommand, void* aArg) = 0;
  virtual CmResult Disconnect(CmResult aReason) = 0;

 protected:
  virtual ~ICmTransport() = default;
};
