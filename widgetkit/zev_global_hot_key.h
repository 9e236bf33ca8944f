// Application-wide hot keys: a process-wide manager installs one handler
// for hot-key presses, registers hot keys (signature "ghkm", ids counted
// from 0 and used up even by refused registrations) and sends a pressed
// hot key's action to its target. A hot key unregisters itself when it
// goes. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/export.h"
#include "platform/ui/hot_keys.h"

// A refusal: the system's status in the domain "NSOSStatusErrorDomain".
struct ZEVHotKeyError {
  std::string domain;
  int32_t code = 0;
};

class QVX_EXPORT ZEVGlobalHotKey {
 public:
  using Action = std::function<void(void* target, ZEVGlobalHotKey& key)>;
  ZEVGlobalHotKey() = default;
  ~ZEVGlobalHotKey();
  ZEVGlobalHotKey(const ZEVGlobalHotKey&) = delete;
  ZEVGlobalHotKey& operator=(const ZEVGlobalHotKey&) = delete;

  // Once only: later calls answer true and change nothing.
  bool registerWithHotKeyCode_hotKeyModifiers_hotKeyID_error(uint32_t code, uint32_t modifiers,
                                                            platform::ui::HotKeyId id, ZEVHotKeyError* error);
  uint32_t hotKeyCode() const { return code_; }
  void setHotKeyCode(uint32_t code) { code_ = code; }
  uint32_t hotKeyModifiers() const { return modifiers_; }
  void setHotKeyModifiers(uint32_t m) { modifiers_ = m; }
  platform::ui::HotKeyId hotKeyID() const { return id_; }
  void setHotKeyID(platform::ui::HotKeyId id) { id_ = id; }
  // Not owned; the action is sent only with both set.
  void* target() const { return target_; }
  void setTarget(void* target) { target_ = target; }
  const Action& action() const { return action_; }
  void setAction(Action action) { action_ = std::move(action); }
  bool registered() const { return ref_ != 0; }

 private:
  platform::ui::HotKeyRef ref_ = 0;
  uint32_t code_ = 0, modifiers_ = 0;
  platform::ui::HotKeyId id_;
  void* target_ = nullptr;
  Action action_;
};

class QVX_EXPORT ZEVGlobalHotKeyManager {
 public:
  using Key = std::shared_ptr<ZEVGlobalHotKey>;
  static ZEVGlobalHotKeyManager* sharedManager();
  // Forgets the shared manager and its hot keys (tests).
  static void ResetForTesting();

  bool startHandlerAndReturnError(ZEVHotKeyError* error);
  // A registered hot key, or null (with the error) when it is refused.
  Key addGlobalHotKeyWithHotKeyCode_hotKeyModifiers_error(uint32_t code, uint32_t modifiers, ZEVHotKeyError* error);
  void addGlobalHotKey(Key key);
  void removeGlobalHotKey(const Key& key);
  const std::vector<Key>& globalHotKeys() const { return keys_; }
  void setGlobalHotKeys(std::vector<Key> keys) { keys_ = std::move(keys); }
  uint32_t nextId() const { return next_id_; }
  void setNextId(uint32_t id) { next_id_ = id; }

  // The handler of presses: sends the first matching hot key's action.
  int32_t GlobalHotKeyEventHandler(const platform::ui::HotKeyEvent& event);

  static constexpr uint32_t kSignature = uint32_t('g') << 24 | uint32_t('h') << 16 | uint32_t('k') << 8 | 'm';

 private:
  ZEVGlobalHotKeyManager() = default;
  bool handler_ = false;
  std::vector<Key> keys_;
  uint32_t next_id_ = 0;
};
