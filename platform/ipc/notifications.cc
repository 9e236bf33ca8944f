#include "platform/ipc/notifications.h"

#include <systemd/sd-bus.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/ipc/apple_event.h"
#include "platform/ipc/bus_connection.h"

namespace platform::ipc {

namespace {

// Every notification is one signal (name, values) on one path and
// interface; each centre with observers has one match for it and picks
// observers by name itself.
constexpr char kPath[] = "/org/qvxplayer/DistributedNotification";
constexpr char kInterface[] = "org.qvxplayer.DistributedNotification";
constexpr char kMember[] = "Posted";
// Far more values than any notification of ours has; beyond it the whole
// notification is dropped.
constexpr size_t kMaxValues = 4096;
// Senders whose user we know; unique names are never reused on one bus.
constexpr size_t kMaxKnownSenders = 1024;

std::atomic<bool> g_no_bus_logged{false};
std::atomic<bool> g_bus_missing{false};
std::atomic<bool> g_notice_wanted{false};

void SayNoBusOnce() {
  if (!g_no_bus_logged.exchange(true)) {
    std::fputs("platform/ipc: no session bus; distributed notifications are dropped\n", stderr);
  }
}

void LogNoBusOnce() {
  g_bus_missing.store(true);
  if (g_notice_wanted.load()) SayNoBusOnce();
}

bool HasNul(const std::string& s) { return s.find('\0') != std::string::npos; }

std::mutex g_default_mutex;
std::unique_ptr<DistributedNotificationCenter>& DefaultSlot() {
  static auto* slot = new std::unique_ptr<DistributedNotificationCenter>;
  return *slot;
}

}  // namespace

struct DistributedNotificationCenter::Impl {
  struct Observer {
    std::string name;
    NotificationCallback callback;
  };

  explicit Impl(RunLoop& l) : loop(l) {}
  ~Impl() { Disconnect(); }

  bool Connect();
  void Disconnect();
  bool InstallMatch();
  bool SenderAccepted(const char* sender);
  void Deliver(sd_bus_message* m);
  static int OnSignal(sd_bus_message* m, void* userdata, sd_bus_error* error);

  RunLoop& loop;
  std::unique_ptr<BusConnection> conn;
  sd_bus_slot* match = nullptr;
  std::map<ObserverId, Observer> observers;
  ObserverId next_id = 1;
  std::unordered_map<std::string, uid_t> sender_uids;
};

bool DistributedNotificationCenter::Impl::Connect() {
  if (conn && conn->connected()) return true;
  Disconnect();
  sd_bus* bus = OpenSessionBus();
  if (!bus) {
    LogNoBusOnce();
    return false;
  }
  conn = std::make_unique<BusConnection>(bus, loop);
  if (!observers.empty()) InstallMatch();
  return true;
}

void DistributedNotificationCenter::Impl::Disconnect() {
  if (match) sd_bus_slot_unref(match);
  match = nullptr;
  conn.reset();
  sender_uids.clear();
}

bool DistributedNotificationCenter::Impl::InstallMatch() {
  if (match) return true;
  if (sd_bus_match_signal(conn->bus(), &match, nullptr, kPath, kInterface, kMember, &OnSignal,
                          this) < 0) {
    match = nullptr;
    return false;
  }
  // The call may have read signals already; have them handled.
  conn->Rearm();
  return true;
}

bool DistributedNotificationCenter::Impl::SenderAccepted(const char* sender) {
  if (!sender) return false;
  if (conn->unique_name() == sender) return true;  // our own post
  auto it = sender_uids.find(sender);
  uid_t uid = 0;
  if (it != sender_uids.end()) {
    uid = it->second;
  } else {
    // A sender that has already left cannot be checked: it is dropped.
    if (!PeerCredentials(conn->bus(), sender, &uid)) return false;
    if (sender_uids.size() >= kMaxKnownSenders) sender_uids.clear();
    sender_uids.emplace(sender, uid);
  }
  return uid == AcceptedPeerUid();
}

void DistributedNotificationCenter::Impl::Deliver(sd_bus_message* m) {
  if (!SenderAccepted(sd_bus_message_get_sender(m))) return;
  const char* name = nullptr;
  if (sd_bus_message_read(m, "s", &name) < 0 || !name) return;
  if (sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "{ss}") < 0) return;
  NotificationValues values;
  size_t count = 0;
  for (;;) {
    const char* key = nullptr;
    const char* value = nullptr;
    int r = sd_bus_message_read(m, "{ss}", &key, &value);
    if (r < 0) return;
    if (r == 0) break;
    if (++count > kMaxValues) return;
    values.emplace(key, value);
  }
  if (sd_bus_message_exit_container(m) < 0) return;

  // Observers may add or remove observers (themselves included) while
  // being called: call those present now and still present when reached.
  std::string posted(name);
  std::vector<ObserverId> ids;
  for (const auto& [id, observer] : observers) {
    if (observer.name == posted) ids.push_back(id);
  }
  for (ObserverId id : ids) {
    auto it = observers.find(id);
    if (it == observers.end()) continue;
    NotificationCallback callback = it->second.callback;
    callback(posted, values);
  }
}

int DistributedNotificationCenter::Impl::OnSignal(sd_bus_message* m, void* userdata,
                                                  sd_bus_error*) {
  static_cast<Impl*>(userdata)->Deliver(m);
  return 0;
}

DistributedNotificationCenter::DistributedNotificationCenter(RunLoop& loop)
    : impl_(std::make_unique<Impl>(loop)) {}

DistributedNotificationCenter::~DistributedNotificationCenter() = default;

DistributedNotificationCenter& DistributedNotificationCenter::Default() {
  std::lock_guard<std::mutex> lock(g_default_mutex);
  auto& slot = DefaultSlot();
  if (!slot) slot = std::make_unique<DistributedNotificationCenter>(RunLoop::Main());
  return *slot;
}

void DistributedNotificationCenter::SetMissingBusNotice(bool on) {
  g_notice_wanted.store(on);
  if (on && g_bus_missing.load()) SayNoBusOnce();
}

void DistributedNotificationCenter::ResetForTesting() {
  std::unique_ptr<DistributedNotificationCenter> old;
  {
    std::lock_guard<std::mutex> lock(g_default_mutex);
    old = std::move(DefaultSlot());
  }
  g_no_bus_logged.store(false);
  g_bus_missing.store(false);
}

DistributedNotificationCenter::ObserverId DistributedNotificationCenter::AddObserver(
    const std::string& name, NotificationCallback callback) {
  ObserverId id = impl_->next_id++;
  impl_->observers[id] = {name, std::move(callback)};
  // Without a bus the observer waits; it is matched once a connection is made.
  if (impl_->Connect()) impl_->InstallMatch();
  return id;
}

void DistributedNotificationCenter::RemoveObserver(ObserverId id) { impl_->observers.erase(id); }

bool DistributedNotificationCenter::Post(const std::string& name,
                                         const NotificationValues& values) {
  // sd-bus takes C strings: a NUL would cut a text short without a word.
  if (HasNul(name)) return false;
  for (const auto& [key, value] : values) {
    if (HasNul(key) || HasNul(value)) return false;
  }
  if (!impl_->Connect()) return false;
  sd_bus* bus = impl_->conn->bus();
  sd_bus_message* m = nullptr;
  int r = sd_bus_message_new_signal(bus, &m, kPath, kInterface, kMember);
  if (r >= 0) r = sd_bus_message_append(m, "s", name.c_str());
  if (r >= 0) r = sd_bus_message_open_container(m, SD_BUS_TYPE_ARRAY, "{ss}");
  for (auto it = values.begin(); r >= 0 && it != values.end(); ++it) {
    r = sd_bus_message_append(m, "{ss}", it->first.c_str(), it->second.c_str());
  }
  if (r >= 0) r = sd_bus_message_close_container(m);
  if (r >= 0) r = sd_bus_send(bus, m, nullptr);
  sd_bus_message_unref(m);
  impl_->conn->Rearm();
  return r >= 0;
}

bool DistributedNotificationCenter::Synchronize() {
  if (!impl_->Connect()) return false;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  // The daemon answers in order: once its reply is here, it has routed our
  // earlier posts, and what it routed to us before is queued ahead of it.
  int r = sd_bus_call_method(impl_->conn->bus(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus", "GetId", &error, nullptr, "");
  sd_bus_error_free(&error);
  impl_->conn->Rearm();
  return r >= 0;
}

}  // namespace platform::ipc
