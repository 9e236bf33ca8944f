// Every trace line of the plug-in code posted while it lives.
#pragma once

#include <string>
#include <vector>

#include "gpc/common/gpc_trace.h"
#include "platform/base/notification_center.h"

// Substring search over the collected lines suits tests that know only part of a message.
class TraceLines {
 public:
  TraceLines()
      : observer_(platform::NotificationCenter::Default(), kGpcTraceNotificationName,
                  [this](const platform::Notification& n) {
                    lines_.push_back(n.Get<std::string>(kGpcTraceContentKey, ""));
                  }) {}
  bool Has(const std::string& text) const {
    for (const auto& line : lines_)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

 private:
  // Declared before observer_, so it exists before the callback can append to it and outlives the
  // observer on destruction.
  std::vector<std::string> lines_;
  platform::ScopedObserver observer_;
};
