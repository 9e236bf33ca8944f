// Distributed notifications: a name with string values, posted to every
// process of the same user that observes it, over the D-Bus session bus.
// Without a bus, posts are dropped (and logged to stderr once).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace platform {
class RunLoop;
}

namespace platform::ipc {

using NotificationValues = std::map<std::string, std::string>;
using NotificationCallback =
    std::function<void(const std::string& name, const NotificationValues& values)>;

class DistributedNotificationCenter {
 public:
  // The process-wide centre, attached to the main run loop on first use.
  static DistributedNotificationCenter& Default();
  static void ResetForTesting();

  using ObserverId = uint64_t;
  // Callbacks run on the run loop the centre is attached to.
  ObserverId AddObserver(const std::string& name, NotificationCallback callback);
  void RemoveObserver(ObserverId id);
  // True when the post was handed to the bus.
  bool Post(const std::string& name, const NotificationValues& values = {});

  DistributedNotificationCenter(RunLoop& loop);
  ~DistributedNotificationCenter();

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace platform::ipc
