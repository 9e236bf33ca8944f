// The companion frameworks' error object: a domain, an integer code and
// the text the user or a log sees.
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
