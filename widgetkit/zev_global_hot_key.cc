#include "widgetkit/zev_global_hot_key.h"

#include <algorithm>

namespace {

ZEVGlobalHotKeyManager* theGlobalHotKeyManager = nullptr;

void Fail(ZEVHotKeyError* error, int32_t status) {
  if (error) *error = {"NSOSStatusErrorDomain", status};
}

}  // namespace

ZEVGlobalHotKey::~ZEVGlobalHotKey() {
  if (ref_) platform::ui::HotKeyService::Current().Unregister(ref_);
}

bool ZEVGlobalHotKey::registerWithHotKeyCode_hotKeyModifiers_hotKeyID_error(uint32_t code, uint32_t modifiers,
                                                                          platform::ui::HotKeyId id,
                                                                          ZEVHotKeyError* error) {
  if (ref_) return true;
  platform::ui::HotKeyRef ref = 0;
  const int32_t status = platform::ui::HotKeyService::Current().Register(code, modifiers, id, &ref);
  if (status != 0) {
    Fail(error, status);
    return false;
  }
  ref_ = ref;
  code_ = code;
  modifiers_ = modifiers;
  id_ = id;
  return true;
}

ZEVGlobalHotKeyManager* ZEVGlobalHotKeyManager::sharedManager() {
  if (!theGlobalHotKeyManager) theGlobalHotKeyManager = new ZEVGlobalHotKeyManager();
  return theGlobalHotKeyManager;
}

void ZEVGlobalHotKeyManager::ResetForTesting() {
  if (theGlobalHotKeyManager && theGlobalHotKeyManager->handler_)
    platform::ui::HotKeyService::Current().InstallHandler(nullptr);
  delete theGlobalHotKeyManager;
  theGlobalHotKeyManager = nullptr;
}

bool ZEVGlobalHotKeyManager::startHandlerAndReturnError(ZEVHotKeyError* error) {
  if (handler_) return true;
  const int32_t status = platform::ui::HotKeyService::Current().InstallHandler(
      [this](const platform::ui::HotKeyEvent& e) { return GlobalHotKeyEventHandler(e); });
  if (status != 0) {
    Fail(error, status);
    return false;
  }
  handler_ = true;
  return true;
}

ZEVGlobalHotKeyManager::Key ZEVGlobalHotKeyManager::addGlobalHotKeyWithHotKeyCode_hotKeyModifiers_error(
    uint32_t code, uint32_t modifiers, ZEVHotKeyError* error) {
  auto key = std::make_shared<ZEVGlobalHotKey>();
  const platform::ui::HotKeyId id{kSignature, next_id_++};  // used up either way
  if (!key->registerWithHotKeyCode_hotKeyModifiers_hotKeyID_error(code, modifiers, id, error)) return nullptr;
  addGlobalHotKey(key);
  return key;
}

void ZEVGlobalHotKeyManager::addGlobalHotKey(Key key) {
  if (key && std::find(keys_.begin(), keys_.end(), key) == keys_.end()) keys_.push_back(std::move(key));
}

void ZEVGlobalHotKeyManager::removeGlobalHotKey(const Key& key) {
  auto it = std::find(keys_.begin(), keys_.end(), key);
  if (it != keys_.end()) keys_.erase(it);
}

int32_t ZEVGlobalHotKeyManager::GlobalHotKeyEventHandler(const platform::ui::HotKeyEvent& event) {
  if (!event.id) return platform::ui::kHotKeyNoIdStatus;
  // A copy: an action may add or remove hot keys.
  const std::vector<Key> keys = keys_;
  for (const Key& k : keys) {
    if (k->hotKeyID() == *event.id) {
      if (k->target() && k->action()) k->action()(k->target(), *k);
      break;
    }
  }
  return 0;
}
