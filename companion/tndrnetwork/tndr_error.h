// The companion's error object: a domain, an integer code and the text the
// user or a log sees.
#pragma once

#include <memory>
#include <string>

#include "platform/base/export.h"

struct QVX_EXPORT TNDRError {
  std::string domain;
  long code = 0;
  std::string localizedDescription;
  // The error this one reports, when there is one.
  std::shared_ptr<const TNDRError> underlying;
};

QVX_EXPORT extern const char* const kTNDRNetworkErrorDomain;
QVX_EXPORT extern const char* const kTNDRNetworkSecurityErrorDomain;
QVX_EXPORT extern const char* const kTNDRNetworkUserActionErrorDomain;
// The platform's own connection failures; the code is platform/net's.
QVX_EXPORT extern const char* const kTNDRPlatformNetErrorDomain;
