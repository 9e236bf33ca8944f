/*
 * Carries Apple events between processes as D-Bus method calls through sd-bus. A server claims a
 * bus name derived from its application's name, checks each sender's uid, decodes the message and
 * runs the handler registered for the event's class and id, whose result goes back as the reply.
 * Senders look up the receiver's owner and uid before writing the event to it. A registry of this
 * process's servers, guarded by a mutex, lets a send to a server on the calling thread run the
 * handler directly, where waiting on the bus for itself would block.
 */
#include "platform/ipc/apple_event.h"

#include <errno.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/base/run_loop.h"
#include "platform/ipc/apple_event_wire.h"
#include "platform/ipc/bus_connection.h"

namespace platform::ipc {

namespace {

// Wire form: one method on one object; the direct object travels as a list
// of (type, bytes) so paths that are not UTF-8 survive.
constexpr char kBusNamePrefix[] = "org.qvxplayer.App.";
constexpr char kObjectPath[] = "/org/qvxplayer/AppleEvent";
constexpr char kInterface[] = "org.qvxplayer.AppleEvent";
constexpr char kMethod[] = "HandleEvent";
constexpr char kErrorNotAllowed[] = "org.qvxplayer.AppleEvent.Error.NotAllowed";
constexpr char kErrorInvalid[] = "org.qvxplayer.AppleEvent.Error.InvalidEvent";
constexpr char kErrorStopped[] = "org.qvxplayer.AppleEvent.Error.Stopped";
// More items than any sender of ours writes; a message beyond it is refused
// whole rather than grown into memory.
constexpr size_t kMaxItems = 65536;
// The longest bus name that D-Bus allows.
constexpr size_t kMaxBusNameLength = 255;

std::atomic<bool> g_uid_overridden{false};
std::atomic<uid_t> g_accepted_uid{0};

}  // namespace

uid_t AcceptedPeerUid() {
  return g_uid_overridden.load() ? g_accepted_uid.load() : geteuid();
}

// The uid is stored before the flag, so a thread that sees the flag set also sees the uid that
// belongs to it.
void SetAcceptedPeerUidForTesting(uid_t uid) {
  g_accepted_uid.store(uid);
  g_uid_overridden.store(true);
}

void ResetForTesting() { g_uid_overridden.store(false); }

// ---- Descriptors ----

Descriptor Descriptor::FilePath(std::string path) { return {kTypeFileSpec, std::move(path)}; }
Descriptor Descriptor::Text(std::string text) { return {kTypeText, std::move(text)}; }
Descriptor Descriptor::Boolean(bool value) {
  return {kTypeBoolean, std::string(1, value ? '\1' : '\0')};
}

std::optional<std::string> Descriptor::AsText() const {
  if (type == kTypeText || type == kTypeFileSpec) return data;
  return std::nullopt;
}

// Text is accepted as a path too. A path with a NUL inside is refused, because a C string made
// from it would end early and name another file.
std::optional<std::string> Descriptor::AsFilePath() const {
  if (type != kTypeText && type != kTypeFileSpec) return std::nullopt;
  if (data.find('\0') != std::string::npos) return std::nullopt;
  return data;
}

// A boolean must be exactly one byte, and non-zero is true. Text counts only as the exact
// lower-case words; anything else gives no value rather than false.
std::optional<bool> Descriptor::AsBoolean() const {
  if (type == kTypeBoolean) {
    if (data.size() != 1) return std::nullopt;
    return data[0] != 0;
  }
  if (type == kTypeText) {
    if (data == "true") return true;
    if (data == "false") return false;
  }
  return std::nullopt;
}

// Letters and later digits stay, and every other byte becomes an underscore and two hex digits:
// "My App 2" ends in "My_20App_202", and "2Go" in "_32Go". The underscore itself is escaped as
// "_5f", so two different names never share a bus name. Empty when the name is empty or the result
// is too long.
std::string BusNameForApplication(const std::string& application_name) {
  if (application_name.empty()) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name = kBusNamePrefix;
  for (size_t i = 0; i < application_name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(application_name[i]);
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    bool digit = c >= '0' && c <= '9';
    // A name element must not start with a digit.
    if (letter || (digit && i > 0)) {
      name += char(c);
    } else {
      name += '_';
      name += kHex[c >> 4];
      name += kHex[c & 15];
    }
    if (name.size() > kMaxBusNameLength) return {};
  }
  return name;
}

// ---- Server ----

struct EventServer::Impl {
  RunLoop* loop = nullptr;
  std::unique_ptr<BusConnection> conn;
  sd_bus_slot* object_slot = nullptr;
  std::string bus_name;
  // The thread that called Start(). Direct sends compare against it, so handlers are not run that
  // way on another thread.
  std::thread::id thread;
  std::map<std::pair<FourCC, FourCC>, Handler> handlers;
  // Handlers now on the stack, counting nested ones. Above zero, Start() refuses and Stop() only
  // marks the server.
  int dispatch_depth = 0;
  bool stop_pending = false;
  // Cleared on destruction; guards the task that finishes a Stop() made
  // from inside a handler.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  ~Impl() { *alive = false; }
  void Teardown();
  int32_t Dispatch(const AppleEvent& event);
  static int OnHandleEvent(sd_bus_message* m, void* userdata, sd_bus_error* error);
};

namespace {

// Servers of this process by bus name, so a send to one of them on its own
// thread is dispatched directly.
std::mutex g_registry_mutex;
// Never freed, so servers destroyed late in process exit still find a valid map.
std::map<std::string, EventServer::Impl*>& Registry() {
  static auto* registry = new std::map<std::string, EventServer::Impl*>;
  return *registry;
}

// The signature is class, id, the direct-object flag, then an array of (type, bytes); the reply is
// one int32. ReadEvent and AppendEvent must follow the same order.
const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("HandleEvent", "uuba(uay)", "i", &EventServer::Impl::OnHandleEvent, 0),
    SD_BUS_VTABLE_END,
};

}  // namespace

// Returns 0, or a negative errno. The event is filled in only after the whole message was read, so
// a failure leaves it as it was.
int ReadEvent(sd_bus_message* m, AppleEvent* event) {
  uint32_t event_class = 0, event_id = 0;
  // sd-bus reads a D-Bus boolean into an int; a bool here would be overrun.
  int has_direct_object = 0;
  int r = sd_bus_message_read(m, "uub", &event_class, &event_id, &has_direct_object);
  if (r < 0) return r;
  r = sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "(uay)");
  if (r < 0) return r;
  std::vector<Descriptor> items;
  for (;;) {
    r = sd_bus_message_enter_container(m, SD_BUS_TYPE_STRUCT, "uay");
    if (r < 0) return r;
    // Zero means the end of the array, not an error.
    if (r == 0) break;
    if (items.size() >= kMaxItems) return -E2BIG;
    uint32_t type = 0;
    const void* bytes = nullptr;
    size_t size = 0;
    if ((r = sd_bus_message_read(m, "u", &type)) < 0) return r;
    if ((r = sd_bus_message_read_array(m, 'y', &bytes, &size)) < 0) return r;
    if ((r = sd_bus_message_exit_container(m)) < 0) return r;
    Descriptor item;
    item.type = type;
    // The bytes belong to the message, so they are copied. An empty item skips the copy, as its
    // pointer may be null.
    if (size > 0) item.data.assign(static_cast<const char*>(bytes), size);
    items.push_back(std::move(item));
  }
  if ((r = sd_bus_message_exit_container(m)) < 0) return r;
  event->event_class = event_class;
  event->event_id = event_id;
  event->has_direct_object = has_direct_object != 0;
  // Items sent without the flag are read through and dropped.
  if (event->has_direct_object) event->direct_object = std::move(items);
  return 0;
}

// May be called when nothing is running. Handlers are kept, so a later Start() serves the same
// ones.
void EventServer::Impl::Teardown() {
  {
    std::lock_guard<std::mutex> lock(g_registry_mutex);
    // Erases only an entry that points here: a server started later under the same name may have
    // replaced it.
    auto it = Registry().find(bus_name);
    if (it != Registry().end() && it->second == this) Registry().erase(it);
  }
  // The slot is released before the connection that its object is registered on.
  if (object_slot) sd_bus_slot_unref(object_slot);
  object_slot = nullptr;
  conn.reset();  // closing the connection releases the name
  bus_name.clear();
  stop_pending = false;
}

int EventServer::Impl::OnHandleEvent(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  auto* impl = static_cast<Impl*>(userdata);
  // Between a Stop() made in a handler and the teardown on the loop the name is still held, so
  // calls arriving then are refused here.
  if (impl->stop_pending) return sd_bus_error_set(error, kErrorStopped, "the application stopped");

  // Only processes of our own user may drive us. The daemon tells the
  // sender's uid; the sender waits for our reply, so it is still there.
  sd_bus_creds* creds = nullptr;
  uid_t euid = 0;
  bool known = sd_bus_query_sender_creds(m, SD_BUS_CREDS_EUID, &creds) >= 0 &&
               sd_bus_creds_get_euid(creds, &euid) >= 0;
  sd_bus_creds_unref(creds);
  // A sender whose uid cannot be found is refused like one of another user.
  if (!known || euid != AcceptedPeerUid()) {
    return sd_bus_error_set(error, kErrorNotAllowed, "the sender is not of this user");
  }

  AppleEvent event;
  int r = ReadEvent(m, &event);
  if (r < 0) return sd_bus_error_set(error, kErrorInvalid, "malformed event");
  event.sender_uid = euid;

  int32_t result = impl->Dispatch(event);
  r = sd_bus_reply_method_return(m, "i", result);
  // A positive value tells sd-bus that the call has been handled.
  return r < 0 ? r : 1;
}

int32_t EventServer::Impl::Dispatch(const AppleEvent& event) {
  auto it = handlers.find({event.event_class, event.event_id});
  if (it == handlers.end()) return kErrEventNotHandled;
  // A copy: the handler may remove or replace itself.
  Handler handler = it->second;
  ++dispatch_depth;
  int32_t result = handler(event);
  --dispatch_depth;
  // Only the outermost handler schedules the teardown. With a stop made at depth 2, the inner
  // return leaves depth 1 and posts nothing; the outer one reaches 0 and posts. The task holds its
  // own reference to the alive flag, so it can read it after the server is gone, and it checks the
  // state again in case that changed meanwhile.
  if (stop_pending && dispatch_depth == 0) {
    // Stopped from inside the handler: finish on the loop, once the reply
    // is out and sd-bus is done with this call.
    loop->PostTask([this, token = alive] {
      if (*token && stop_pending && dispatch_depth == 0) Teardown();
    });
  }
  return result;
}

EventServer::EventServer() : impl_(std::make_unique<Impl>()) {}

EventServer::~EventServer() { impl_->Teardown(); }

// Ends any earlier run first, so a failed start leaves the server stopped. The calling thread
// becomes the one on which direct sends are dispatched.
bool EventServer::Start(const std::string& application_name, RunLoop& loop) {
  if (impl_->dispatch_depth > 0) return false;
  impl_->Teardown();
  std::string bus_name = BusNameForApplication(application_name);
  if (bus_name.empty()) return false;
  sd_bus* bus = OpenSessionBus();
  if (!bus) return false;
  // The object first, so whoever sees the name can call it at once.
  sd_bus_slot* slot = nullptr;
  // With no flags the name is not queued for: if another connection holds it, the request fails
  // and so does the start.
  if (sd_bus_add_object_vtable(bus, &slot, kObjectPath, kInterface, kVtable, impl_.get()) < 0 ||
      sd_bus_request_name(bus, bus_name.c_str(), 0) < 0) {
    sd_bus_slot_unref(slot);
    sd_bus_flush_close_unref(bus);
    return false;
  }
  impl_->loop = &loop;
  impl_->object_slot = slot;
  impl_->bus_name = bus_name;
  impl_->thread = std::this_thread::get_id();
  impl_->conn = std::make_unique<BusConnection>(bus, loop);
  // A lost connection takes the server out of the registry, so that direct sends no longer find
  // it. The rest stays until Teardown().
  impl_->conn->SetDisconnectHandler([impl = impl_.get()] {
    std::lock_guard<std::mutex> lock(g_registry_mutex);
    auto it = Registry().find(impl->bus_name);
    if (it != Registry().end() && it->second == impl) Registry().erase(it);
  });
  std::lock_guard<std::mutex> lock(g_registry_mutex);
  Registry()[bus_name] = impl_.get();
  return true;
}

void EventServer::Stop() {
  if (impl_->dispatch_depth > 0) {
    // Without a connection there is nothing to tear down, so no stop is left pending.
    if (impl_->conn) impl_->stop_pending = true;
    return;
  }
  impl_->Teardown();
}

bool EventServer::IsRunning() const {
  return impl_->conn && impl_->conn->connected() && !impl_->stop_pending;
}

// Replaces an earlier handler for the same class and id. A handler may do this to itself while
// running, since Dispatch calls a copy.
void EventServer::InstallHandler(FourCC event_class, FourCC event_id, Handler handler) {
  impl_->handlers[{event_class, event_id}] = std::move(handler);
}

void EventServer::RemoveHandler(FourCC event_class, FourCC event_id) {
  impl_->handlers.erase({event_class, event_id});
}

// Runs the handler at once on the calling thread; sender_uid is whatever the caller put in the
// event.
int32_t EventServer::Dispatch(const AppleEvent& event) { return impl_->Dispatch(event); }

// ---- Sender ----

namespace {

// The order is from specific to general: whatever matches no earlier group, including the error of
// a stopping server, counts as no such application.
int32_t ResultForError(int r, const sd_bus_error& error) {
  if (r == -ETIMEDOUT || sd_bus_error_has_name(&error, SD_BUS_ERROR_NO_REPLY) ||
      sd_bus_error_has_name(&error, SD_BUS_ERROR_TIMEOUT)) {
    return kErrTimeout;
  }
  if (sd_bus_error_has_name(&error, kErrorNotAllowed) ||
      sd_bus_error_has_name(&error, SD_BUS_ERROR_ACCESS_DENIED)) {
    return kErrNotAllowed;
  }
  if (sd_bus_error_has_name(&error, SD_BUS_ERROR_UNKNOWN_METHOD) ||
      sd_bus_error_has_name(&error, SD_BUS_ERROR_UNKNOWN_OBJECT) ||
      sd_bus_error_has_name(&error, SD_BUS_ERROR_UNKNOWN_INTERFACE) ||
      sd_bus_error_has_name(&error, kErrorInvalid)) {
    // Someone holds the name but does not take our events.
    return kErrEventNotHandled;
  }
  // Gone, stopped, or never there.
  return kErrNoSuchApplication;
}

// Writes what ReadEvent reads. The array is opened and closed even without a direct object,
// because the signature requires it; an empty list with the flag set therefore stays distinct from
// no object.
int AppendEvent(sd_bus_message* m, const AppleEvent& event) {
  int r = sd_bus_message_append(m, "uub", event.event_class, event.event_id,
                                int(event.has_direct_object));
  if (r < 0) return r;
  if ((r = sd_bus_message_open_container(m, SD_BUS_TYPE_ARRAY, "(uay)")) < 0) return r;
  if (event.has_direct_object) {
    for (const Descriptor& item : event.direct_object) {
      if ((r = sd_bus_message_open_container(m, SD_BUS_TYPE_STRUCT, "uay")) < 0) return r;
      if ((r = sd_bus_message_append(m, "u", item.type)) < 0) return r;
      if ((r = sd_bus_message_append_array(m, 'y', item.data.data(), item.data.size())) < 0) {
        return r;
      }
      if ((r = sd_bus_message_close_container(m)) < 0) return r;
    }
  }
  return sd_bus_message_close_container(m);
}

}  // namespace

// Waits for the receiver and returns its handler's result, or an error code of this module when
// the event could not be delivered or answered.
int32_t SendEvent(const std::string& application_name, const AppleEvent& event,
                  int timeout_ms) {
  std::string bus_name = BusNameForApplication(application_name);
  if (bus_name.empty()) return kErrParam;
  if (event.has_direct_object && event.direct_object.size() > kMaxItems) return kErrParam;

  {
    std::unique_lock<std::mutex> lock(g_registry_mutex);
    auto it = Registry().find(bus_name);
    if (it != Registry().end() && it->second->thread == std::this_thread::get_id()) {
      EventServer::Impl* impl = it->second;
      // Released before the handler runs: it may start or stop a server, which takes this same
      // non-recursive mutex. The event is copied so the sender's uid can be filled in.
      lock.unlock();
      AppleEvent local = event;
      local.sender_uid = geteuid();
      return impl->Dispatch(local);
    }
  }

  sd_bus* bus = OpenSessionBus();
  if (!bus) return kErrNoSuchApplication;
  // 250 ms becomes 250000 µs. Zero or a negative value gives 0, which leaves sd-bus its default
  // timeout.
  uint64_t timeout_us = timeout_ms > 0 ? uint64_t(timeout_ms) * 1000u : 0;
  if (timeout_us) sd_bus_set_method_call_timeout(bus, timeout_us);

  int32_t result = kErrNoSuchApplication;
  sd_bus_message* call = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  uid_t owner_uid = 0;
  std::string owner;
  // The receiver must be of our user too: a name squatted by someone else
  // gets no document paths. Sending to the owner's unique name keeps the
  // check and the call on the same process.
  if (!PeerCredentials(bus, bus_name, &owner_uid, &owner)) {
    result = kErrNoSuchApplication;
  } else if (owner_uid != AcceptedPeerUid()) {
    result = kErrNotAllowed;
  } else if (sd_bus_message_new_method_call(bus, &call, owner.c_str(), kObjectPath, kInterface,
                                            kMethod) < 0 ||
             sd_bus_message_set_auto_start(call, 0) < 0 || AppendEvent(call, event) < 0) {
    result = kErrParam;
  } else {
    int r = sd_bus_call(bus, call, timeout_us, &error, &reply);
    int32_t value = 0;
    if (r < 0) {
      result = ResultForError(r, error);
    } else if (sd_bus_message_read(reply, "i", &value) < 0) {
      // The receiver answered, but not with an int32, so it does not speak this protocol.
      result = kErrEventNotHandled;
    } else {
      result = value;
    }
  }
  // Every branch above comes through here; the unref calls accept the pointers that were never
  // set.
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  sd_bus_message_unref(call);
  sd_bus_flush_close_unref(bus);
  return result;
}

// Does not wait for an answer: kNoErr says the event was sent or dispatched, and the handler's own
// result is dropped even within this process.
int32_t SendEventToProcess(pid_t pid, const AppleEvent& event) {
  if (pid <= 0) return kErrNoSuchApplication;
  if (event.has_direct_object && event.direct_object.size() > kMaxItems) return kErrParam;

  if (pid == getpid()) {
    std::unique_lock<std::mutex> lock(g_registry_mutex);
    for (auto& [name, impl] : Registry()) {
      // Takes the first server, in order of bus name, that was started on this thread. If there is
      // none, the event goes over the bus like one for another process.
      if (impl->thread != std::this_thread::get_id()) continue;
      lock.unlock();
      AppleEvent local = event;
      local.sender_uid = geteuid();
      impl->Dispatch(local);
      return kNoErr;
    }
  }

  // The receiver asks the bus daemon who sent the event once it reads it,
  // so the sending connection must outlive the send: one is kept for the
  // process (a child after fork opens its own).
  static std::mutex no_reply_mutex;
  static sd_bus* no_reply_bus = nullptr;
  static pid_t no_reply_pid = 0;
  std::lock_guard<std::mutex> bus_lock(no_reply_mutex);
  // After a fork the inherited connection is the parent's, so the child just forgets the pointer.
  // A connection of this process that has closed is released and replaced.
  if (no_reply_bus && (no_reply_pid != getpid() || sd_bus_is_open(no_reply_bus) <= 0)) {
    if (no_reply_pid == getpid()) sd_bus_flush_close_unref(no_reply_bus);
    no_reply_bus = nullptr;
  }
  if (!no_reply_bus) {
    no_reply_bus = OpenSessionBus();
    no_reply_pid = getpid();
  }
  sd_bus* bus = no_reply_bus;
  if (!bus) return kErrNoSuchApplication;
  // Drop what arrived meanwhile (the daemon's greeting and signals).
  while (sd_bus_process(bus, nullptr) > 0) {
  }
  char** names = nullptr;
  std::string owner;
  bool other_user = false;
  if (sd_bus_list_names(bus, &names, nullptr) >= 0 && names) {
    // Looks for an application name whose owner has the wanted pid and keeps the first match of an
    // accepted uid. The loop runs on after that, because each string of the list has to be freed.
    for (char** n = names; *n; ++n) {
      if (owner.empty() && std::string_view(*n).rfind(kBusNamePrefix, 0) == 0) {
        sd_bus_creds* creds = nullptr;
        if (sd_bus_get_name_creds(bus, *n, SD_BUS_CREDS_PID | SD_BUS_CREDS_EUID | SD_BUS_CREDS_UNIQUE_NAME,
                                  &creds) >= 0) {
          pid_t owner_pid = 0;
          uid_t uid = 0;
          const char* unique = nullptr;
          if (sd_bus_creds_get_pid(creds, &owner_pid) >= 0 && owner_pid == pid &&
              sd_bus_creds_get_euid(creds, &uid) >= 0 && sd_bus_creds_get_unique_name(creds, &unique) >= 0 &&
              unique) {
            if (uid == AcceptedPeerUid())
              owner = unique;
            else
              other_user = true;
          }
          sd_bus_creds_unref(creds);
        }
      }
      free(*n);
    }
    free(names);
  }

  // The other-user answer stands only if no acceptable owner was found; otherwise the send below
  // decides.
  int32_t result = other_user ? kErrNotAllowed : kErrNoSuchApplication;
  sd_bus_message* call = nullptr;
  if (!owner.empty()) {
    if (sd_bus_message_new_method_call(bus, &call, owner.c_str(), kObjectPath, kInterface, kMethod) < 0 ||
        sd_bus_message_set_auto_start(call, 0) < 0 || sd_bus_message_set_expect_reply(call, 0) < 0 ||
        AppendEvent(call, event) < 0) {
      result = kErrParam;
    } else {
      // The flush pushes the message out of sd-bus's queue, as nothing else here would wait for it
      // to be written.
      result = sd_bus_send(bus, call, nullptr) < 0 || sd_bus_flush(bus) < 0 ? kErrNoSuchApplication : kNoErr;
    }
  }
  sd_bus_message_unref(call);
  return result;
}

}  // namespace platform::ipc
