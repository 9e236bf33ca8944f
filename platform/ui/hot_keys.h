// System-wide hot keys: a key with modifiers that reaches the application
// even while another one is active. Codes and modifiers are the system's
// virtual key codes and modifier masks as the callers hold them. A service
// registers them and hands each press, as an event carrying the hot key's
// id, to the one handler installed. Where the GTK backend runs on X11 the
// current service grabs the keys on the root window (a combination another
// client holds is refused as taken); elsewhere it is a stand-in where
// registrations succeed and no key is ever pressed. Tests install
// FakeHotKeyService, which also presses keys and refuses combinations on
// request. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace platform::ui {

struct HotKeyId {
  uint32_t signature = 0;
  uint32_t id = 0;
  friend bool operator==(const HotKeyId&, const HotKeyId&) = default;
};
using HotKeyRef = uint64_t;  // 0: none

// The status a combination already held elsewhere is refused with.
inline constexpr int32_t kHotKeyTakenStatus = -9878;
// The status of an event that carries no hot-key id.
inline constexpr int32_t kHotKeyNoIdStatus = -9870;

// A press as the handler gets it.
struct HotKeyEvent {
  std::optional<HotKeyId> id;
};

class HotKeyService {
 public:
  using Handler = std::function<int32_t(const HotKeyEvent&)>;
  virtual ~HotKeyService() = default;
  // 0 with *ref set, or a status.
  virtual int32_t Register(uint32_t code, uint32_t modifiers, HotKeyId id, HotKeyRef* ref) = 0;
  virtual void Unregister(HotKeyRef ref) = 0;
  // 0 once the handler is in place, or a status.
  virtual int32_t InstallHandler(Handler handler) = 0;

  static HotKeyService& Current();
  // The X11 service on the GTK backend's display; null without one.
  static HotKeyService* X11();
  // Borrowed; null restores the stand-in.
  static void SetCurrentForTesting(HotKeyService* service);
};

class FakeHotKeyService : public HotKeyService {
 public:
  int32_t Register(uint32_t code, uint32_t modifiers, HotKeyId id, HotKeyRef* ref) override;
  void Unregister(HotKeyRef ref) override;
  int32_t InstallHandler(Handler handler) override;

  // The next registration of this combination is refused as taken.
  void RefuseNext(uint32_t code, uint32_t modifiers) { refused_.insert({code, modifiers}); }
  // The user presses a registered combination; the handler's status, or
  // nothing when no handler is in place or nothing is registered so.
  std::optional<int32_t> Press(uint32_t code, uint32_t modifiers);
  // An event without an id reaches the handler.
  std::optional<int32_t> PressWithoutId();
  int registrations() const { return registrations_; }
  size_t registered() const { return keys_.size(); }

 private:
  struct Key {
    uint32_t code, modifiers;
    HotKeyId id;
  };
  std::set<std::pair<uint32_t, uint32_t>> refused_;
  std::map<HotKeyRef, Key> keys_;
  HotKeyRef next_ = 1;
  int registrations_ = 0;
  Handler handler_;
};

}  // namespace platform::ui
