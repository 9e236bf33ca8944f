// Apple-event-like messages between processes of the same user, over the
// D-Bus session bus. An application registers under its name and installs
// handlers for (event class, event id); another process sends it an event
// and gets the handler's result back. Peers of another user are refused.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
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

// One typed item: a file path, a text, or a boolean (one byte).
struct Descriptor {
  FourCC type = 0;
  std::string data;
  static Descriptor FilePath(std::string path);
  static Descriptor Text(std::string text);
  static Descriptor Boolean(bool value);
  // Reads the item as the asked type (file spec and text read each other's
  // bytes as a path); nullopt when it cannot be coerced.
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

// Receives events for one application name on the calling thread's run loop.
class EventServer {
 public:
  EventServer();
  ~EventServer();
  // Claims the bus name for the application and attaches to the loop.
  // False when there is no session bus or the name is taken.
  bool Start(const std::string& application_name, RunLoop& loop);
  void Stop();
  void InstallHandler(FourCC event_class, FourCC event_id, Handler handler);
  void RemoveHandler(FourCC event_class, FourCC event_id);
  // Calls the handler directly, as a delivery from the bus would.
  int32_t Dispatch(const AppleEvent& event);

 private:
  struct Impl;
  Impl* impl_;
};

// Sends an event and waits for the handler's result (timeout in ms).
// Returns the handler's result, or one of the error codes above.
int32_t SendEvent(const std::string& application_name, const AppleEvent& event,
                  int timeout_ms = 5000);

// The user whose peers are accepted; the current effective uid unless a test
// injects another. ResetForTesting() restores it.
uid_t AcceptedPeerUid();
void SetAcceptedPeerUidForTesting(uid_t uid);
void ResetForTesting();

}  // namespace platform::ipc
