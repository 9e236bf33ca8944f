#include "platform/ipc/bus_connection.h"

#include <poll.h>
#include <systemd/sd-bus.h>
#include <time.h>

#include <cstdint>
#include <utility>

namespace platform::ipc {

namespace {

uint64_t MonotonicMicros() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}

}  // namespace

sd_bus* OpenSessionBus() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user_with_description(&bus, "qvx-ipc") < 0) return nullptr;
  // Connecting only starts the handshake; asking for our unique name waits
  // for it, so a bus that accepts the socket but never answers counts as
  // no bus.
  const char* unique = nullptr;
  if (sd_bus_get_unique_name(bus, &unique) < 0) {
    sd_bus_flush_close_unref(bus);
    return nullptr;
  }
  return bus;
}

bool PeerCredentials(sd_bus* bus, const std::string& name, uid_t* euid,
                     std::string* unique_name) {
  sd_bus_creds* creds = nullptr;
  // Only what the bus daemon vouches for: no augmenting from /proc, whose
  // pid may already belong to another process.
  if (sd_bus_get_name_creds(bus, name.c_str(), SD_BUS_CREDS_EUID | SD_BUS_CREDS_UNIQUE_NAME,
                            &creds) < 0) {
    return false;
  }
  uid_t uid = 0;
  const char* unique = nullptr;
  bool ok = sd_bus_creds_get_euid(creds, &uid) >= 0 &&
            sd_bus_creds_get_unique_name(creds, &unique) >= 0 && unique != nullptr;
  if (ok) {
    *euid = uid;
    if (unique_name) *unique_name = unique;
  }
  sd_bus_creds_unref(creds);
  return ok;
}

BusConnection::BusConnection(sd_bus* bus, RunLoop& loop)
    : bus_(bus), loop_(loop), alive_(std::make_shared<bool>(true)) {
  const char* unique = nullptr;
  if (sd_bus_get_unique_name(bus_, &unique) >= 0 && unique) unique_name_ = unique;
  Rearm();
}

BusConnection::~BusConnection() {
  *alive_ = false;
  Detach();
  // Flushing sends what is still queued (a last post before exit).
  sd_bus_flush_close_unref(bus_);
}

void BusConnection::Detach() {
  if (source_) loop_.RemoveFdSource(source_);
  if (timer_) loop_.CancelTimer(timer_);
  source_ = 0;
  timer_ = 0;
  watched_fd_ = -1;
  watched_events_ = 0;
}

void BusConnection::Rearm() {
  // Process() re-arms when it is done.
  if (processing_ || !connected_) return;
  int fd = sd_bus_get_fd(bus_);
  int events = sd_bus_get_events(bus_);
  uint64_t deadline = UINT64_MAX;
  if (fd < 0 || events < 0 || sd_bus_get_timeout(bus_, &deadline) < 0) {
    // Closed underneath us; tell the owner from a clean stack.
    Detach();
    connected_ = false;
    loop_.PostTask([this, alive = alive_] {
      if (*alive && on_disconnect_) std::exchange(on_disconnect_, nullptr)();
    });
    return;
  }
  int want = ((events & POLLIN) ? RunLoop::kReadable : 0) |
             ((events & POLLOUT) ? RunLoop::kWritable : 0);
  if (source_ == 0 || fd != watched_fd_ || want != watched_events_) {
    if (source_) loop_.RemoveFdSource(source_);
    source_ = loop_.AddFdSource(fd, want, [this](int) { Process(); });
    watched_fd_ = fd;
    watched_events_ = want;
  }
  if (timer_) loop_.CancelTimer(timer_);
  timer_ = 0;
  if (deadline != UINT64_MAX) {
    // sd-bus gives an absolute CLOCK_MONOTONIC time; 0 means "now" (it
    // already holds messages it has read).
    uint64_t now = MonotonicMicros();
    Duration delay = deadline > now ? Duration(std::chrono::microseconds(deadline - now))
                                    : Duration(0);
    timer_ = loop_.AddTimer(delay, Duration(0), [this] {
      timer_ = 0;
      Process();
    });
  }
}

void BusConnection::Process() {
  if (processing_ || !connected_) return;
  processing_ = true;
  // Unwatched while callbacks run, so a nested run loop inside one does not
  // spin on a readable fd it cannot serve.
  Detach();
  std::shared_ptr<bool> alive = alive_;
  sd_bus* bus = sd_bus_ref(bus_);
  int r;
  do {
    r = sd_bus_process(bus, nullptr);
  } while (r > 0 && *alive);
  sd_bus_unref(bus);
  if (!*alive) return;  // a callback destroyed us
  processing_ = false;
  if (r < 0) {
    connected_ = false;
    // Last statement: the handler may destroy this object.
    if (on_disconnect_) std::exchange(on_disconnect_, nullptr)();
    return;
  }
  Rearm();
}

}  // namespace platform::ipc
