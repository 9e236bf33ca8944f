// What the multiple data transport hands back to the data connection owner
// it fronts: sends, commands, options and link reports.
#pragma once

#include <cstdint>

#include "mediasession/common/cm_result.h"

class CCmMessageBlock;

namespace _NEWCS_ {

// Up-link feedback of a data connection, passed on as it came.
struct UpLinkNetFeedBackInfo {
  std::uint32_t dwValue1 = 0;
  std::uint32_t dwValue2 = 0;
};

class IDataTransportProxy {
 public:
  virtual ~IDataTransportProxy() = default;
  virtual CmResult SetOption(std::uint32_t aId, void* aValue) = 0;
  virtual CmResult GetOption(std::uint32_t aId, void* aValue) = 0;
  virtual CmResult DispatchData(CCmMessageBlock* aData) = 0;
  virtual CmResult DispatchCommand(CCmMessageBlock* aData) = 0;
  virtual void OnMcsUplinkNetFeedBack(const UpLinkNetFeedBackInfo& aInfo) = 0;
  virtual void OnMcsDownLinkStatus(std::uint32_t aFirst, std::uint32_t aSecond, std::uint32_t aThird) = 0;
};

}  // namespace _NEWCS_
