// One sd-bus connection to the session bus, driven by a platform::RunLoop.
// Internal to platform/ipc: the event server and the notification centre
// each own one.
//
// The connection's fd is watched for what sd_bus_get_events asks, and its
// timeout becomes a one-shot timer; on activity sd_bus_process runs until
// it has nothing left, then both are re-armed. Use it from the loop's thread.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/base/run_loop.h"

typedef struct sd_bus sd_bus;

namespace platform::ipc {

// Opens a private connection to the session bus and waits until it is
// ready. Null when there is no bus (the environment names none, or nobody
// answers there). The caller owns the reference.
sd_bus* OpenSessionBus();

// Effective uid of the bus peer with that (unique or well-known) name; the
// peer's unique name is returned too. False when it cannot be told (no such
// name, the peer has left).
bool PeerCredentials(sd_bus* bus, const std::string& name, uid_t* euid,
                     std::string* unique_name = nullptr);

class BusConnection {
 public:
  // Takes over the reference to bus and attaches it to the loop.
  BusConnection(sd_bus* bus, RunLoop& loop);
  // Detaches from the loop, flushes what is queued and closes. Safe from
  // inside a callback of this connection.
  ~BusConnection();
  BusConnection(const BusConnection&) = delete;
  BusConnection& operator=(const BusConnection&) = delete;

  sd_bus* bus() const { return bus_; }
  RunLoop& loop() const { return loop_; }
  const std::string& unique_name() const { return unique_name_; }
  bool connected() const { return connected_; }

  // Called once when the bus goes away; the connection stays unusable.
  void SetDisconnectHandler(std::function<void()> fn) { on_disconnect_ = std::move(fn); }

  // Call after queueing outgoing messages or after a synchronous call, so
  // the loop waits for the right events and handles what is already read.
  void Rearm();

 private:
  void Process();
  void Detach();

  sd_bus* bus_;
  RunLoop& loop_;
  std::string unique_name_;
  bool connected_ = true;
  bool processing_ = false;
  int watched_fd_ = -1;
  int watched_events_ = 0;
  RunLoop::SourceId source_ = 0;
  RunLoop::TimerId timer_ = 0;
  std::function<void()> on_disconnect_;
  // Cleared by the destructor; lets Process() notice it was destroyed by
  // one of the callbacks it ran.
  std::shared_ptr<bool> alive_;
};

}  // namespace platform::ipc
