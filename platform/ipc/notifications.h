// Distributed notifications: a name with string values, posted to every
// process of the same user that observes it, over the D-Bus session bus.
// Without a bus, posts are dropped; stderr is told once, and only in a
// process that asked for the notice (SetMissingBusNotice): a run that needs
// no notifications (a help text, a headless play) stays quiet.
//
// A notification from another user's process is dropped, as is one whose
// sender has already left the bus by the time it is handled (its user can
// no longer be told). A process receives its own posts too. Use a centre
// from the thread of the loop it is attached to.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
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
  // Whether a missing bus is said on stderr (once per process); off until
  // turned on. Turned on after the bus was found missing, it says so then.
  static void SetMissingBusNotice(bool on);
  // The process-wide centre, attached to the main run loop on first use.
  static DistributedNotificationCenter& Default();
  // Drops the default centre and the "no bus" note, so the next use starts
  // afresh.
  static void ResetForTesting();

  using ObserverId = uint64_t;
  // Callbacks run on the run loop the centre is attached to.
  ObserverId AddObserver(const std::string& name, NotificationCallback callback);
  void RemoveObserver(ObserverId id);
  // True when the post was handed to the bus. Texts must be UTF-8 without
  // NUL bytes (the bus carries nothing else); others are refused.
  bool Post(const std::string& name, const NotificationValues& values = {});
  // Waits until the bus daemon has routed every earlier post of this centre,
  // and until this centre holds every notification routed to it before
  // then; their callbacks run on the loop's next pass. False without a bus.
  bool Synchronize();

  // Connects lazily, on the first observer or post (and again after the
  // bus went away).
  explicit DistributedNotificationCenter(RunLoop& loop);
  // Not from inside one of its own callbacks.
  ~DistributedNotificationCenter();
  DistributedNotificationCenter(const DistributedNotificationCenter&) = delete;
  DistributedNotificationCenter& operator=(const DistributedNotificationCenter&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::ipc
