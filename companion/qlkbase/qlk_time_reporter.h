// Time stamps of the launch steps, one set per meeting, in "Info.plist" of
// the product-version folder. Nothing is written until the start
// application has set the product version and the meeting id.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "companion/qlkbase/qlk_value.h"
#include "platform/base/export.h"

class QVX_EXPORT QLKTimeReporter {
 public:
  static QLKTimeReporter& sharedInstance();

  // The key with the given value, or the current absolute time (seconds
  // since 2001-01-01 UTC) when there is none. True when it was written.
  static bool recordKey(const std::string& key, std::optional<double> value = std::nullopt);
  static bool recordKey(const std::string& key, std::optional<double> value, const std::string& productVersion,
                        const std::string& meetingID);

  std::string productVersion() const;
  void setProductVersion(std::string version);
  std::string meetingID() const;
  void setMeetingID(std::string id);

  bool isAfterSelfUpdate() const;
  QLKValue getValueFromJMTDict(const std::string& key) const;
  QLKValue getNumberValueFromJMTDict(const std::string& key) const;
  // "JMTRoot" of the file; absent without a product version and meeting id.
  QLKValue getJMTDict() const;

 private:
  QLKTimeReporter() = default;
  mutable std::mutex mu_;
  std::string productVersion_;
  std::string meetingID_;
};
