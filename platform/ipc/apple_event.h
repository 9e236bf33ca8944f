// Apple-event-like messages between processes of the same user, over the
// D-Bus session bus. An application registers under its name and installs
// handlers for (event class, event id); another process sends it an event
// and gets the handler's result back. Peers of another user are refused.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class RunLoop;
}

namespace platform::ipc {

using FourCC = uint32_t;
// 'aevt' -> 0x61657674: first character in the most significant byte.
constexpr FourCC MakeFourCC(const char (&s)[5]) {
  return (FourCC(uint8_t(s[0])) << 24) | (FourCC(uint8_t(s[1])) << 16) |
         (FourCC(uint8_t(s[2])) << 8) | FourCC(uint8_t(s[3]));
}

constexpr FourCC kTypeFileSpec = MakeFourCC("fss ");
constexpr FourCC kTypeText = MakeFourCC("TEXT");
constexpr FourCC kTypeBoolean = MakeFourCC("bool");
constexpr FourCC kTypeList = MakeFourCC("list");
constexpr FourCC kKeyDirectObject = MakeFourCC("----");

// Result codes, as the system's handlers expect them.
constexpr int32_t kNoErr = 0;
constexpr int32_t kErrCoercionFail = -1700;   // item cannot be read as the asked type
constexpr int32_t kErrDescNotFound = -1701;   // no such parameter or item
constexpr int32_t kErrEventNotHandled = -1708;
constexpr int32_t kErrNoSuchApplication = -600;
constexpr int32_t kErrTimeout = -1712;
constexpr int32_t kErrNotAllowed = -5000;      // peer of another user
constexpr int32_t kErrParam = -50;             // the event cannot be sent as given

// One typed item: a file path, a text, or a boolean (one byte).
struct Descriptor {
  FourCC type = 0;
  std::string data;
  static Descriptor FilePath(std::string path);
  static Descriptor Text(std::string text);
  static Descriptor Boolean(bool value);
  // Reads the item as the asked type; nullopt when it cannot be coerced.
  // File spec and text read each other's bytes (a path with a NUL byte is
  // refused: no file has that name); a boolean is one byte (non-zero is
  // true), or the text "true" or "false".
  std::optional<std::string> AsText() const;
  std::optional<std::string> AsFilePath() const;
  std::optional<bool> AsBoolean() const;
};

struct AppleEvent {
  FourCC event_class = 0;
  FourCC event_id = 0;
  bool has_direct_object = false;
  std::vector<Descriptor> direct_object;  // the direct object as a list
  uid_t sender_uid = 0;                   // filled in on receipt
};

using Handler = std::function<int32_t(const AppleEvent& event)>;

// Receives events for one application name on a run loop; use it from that
// loop's thread. Handlers run on the loop. An event without a handler is
// answered kErrEventNotHandled; one from another user's process is refused
// with kErrNotAllowed before any handler sees it.
class EventServer {
 public:
  EventServer();
  // Not from inside one of its own handlers (Stop() is fine there).
  ~EventServer();
  EventServer(const EventServer&) = delete;
  EventServer& operator=(const EventServer&) = delete;

  // Claims the bus name for the application and attaches to the loop.
  // False when there is no session bus, the name is taken or invalid, or
  // when called from inside a handler.
  bool Start(const std::string& application_name, RunLoop& loop);
  // Releases the name. From inside a handler it takes effect once the
  // handler's reply is sent.
  void Stop();
  bool IsRunning() const;
  void InstallHandler(FourCC event_class, FourCC event_id, Handler handler);
  void RemoveHandler(FourCC event_class, FourCC event_id);
  // Calls the handler directly, as a delivery from the bus would.
  int32_t Dispatch(const AppleEvent& event);

  struct Impl;  // named here so the implementation's helpers can see it

 private:
  std::unique_ptr<Impl> impl_;
};

// Sends an event and waits for the handler's result (timeout in ms; 0 or
// less means the bus default). Returns the handler's result, or one of the
// error codes above. The receiver must be a process of AcceptedPeerUid().
// An application served on the calling thread itself is dispatched to
// directly, as waiting on the bus would block its own loop.
int32_t SendEvent(const std::string& application_name, const AppleEvent& event,
                  int timeout_ms = 5000);

// Sends an event to the application that process pid serves, without
// waiting for its handler. The process is found by the application bus
// name it owns, as the bus daemon vouches for it, and must be of
// AcceptedPeerUid(). kNoErr once the bus took the event; an application
// served on the calling thread gets it dispatched directly.
int32_t SendEventToProcess(pid_t pid, const AppleEvent& event);

// The bus name an application is reached at: "org.qvxplayer.App." and the
// name with every byte outside [A-Za-z0-9] (and a leading digit) written as
// _xx in hex, so distinct names never collide. Empty when too long.
std::string BusNameForApplication(const std::string& application_name);

// The user whose peers are accepted; the current effective uid unless a test
// injects another. ResetForTesting() restores it.
uid_t AcceptedPeerUid();
void SetAcceptedPeerUidForTesting(uid_t uid);
void ResetForTesting();

}  // namespace platform::ipc
