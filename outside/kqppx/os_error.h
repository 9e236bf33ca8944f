// The class library's error: a failed platform call, with its status, a
// message and where it happened.
#pragma once

#include <stdexcept>
#include <string>

#include "outside/kqppx/ppx_types.h"
#include "platform/base/export.h"

namespace PPx {

class QVX_EXPORT OSError : public std::runtime_error {
 public:
  OSError(OSStatus status, const std::string& message, const std::string& location);
  ~OSError() override;
  OSStatus GetOSErrorCode() const { return status_; }
  const std::string& GetErrorMessage() const { return message_; }
  const std::string& GetLocation() const { return location_; }

 private:
  OSStatus status_;
  std::string message_;
  std::string location_;
};

}  // namespace PPx
