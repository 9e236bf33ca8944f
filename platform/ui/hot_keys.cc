#include "platform/ui/hot_keys.h"

namespace platform::ui {

namespace {

// Where no system service is wired in: registrations succeed, and no key
// is ever pressed.
class QuietHotKeyService : public HotKeyService {
 public:
  int32_t Register(uint32_t, uint32_t, HotKeyId, HotKeyRef* ref) override {
    *ref = next_++;
    return 0;
  }
  void Unregister(HotKeyRef) override {}
  int32_t InstallHandler(Handler) override { return 0; }

 private:
  HotKeyRef next_ = 1;
};

HotKeyService* g_current = nullptr;

}  // namespace

HotKeyService& HotKeyService::Current() {
  static QuietHotKeyService* quiet = new QuietHotKeyService();
  if (g_current) return *g_current;
  if (HotKeyService* x = X11()) return *x;
  return *quiet;
}

void HotKeyService::SetCurrentForTesting(HotKeyService* service) { g_current = service; }

int32_t FakeHotKeyService::Register(uint32_t code, uint32_t modifiers, HotKeyId id, HotKeyRef* ref) {
  ++registrations_;
  if (refused_.erase({code, modifiers})) return kHotKeyTakenStatus;
  *ref = next_++;
  keys_[*ref] = {code, modifiers, id};
  return 0;
}

void FakeHotKeyService::Unregister(HotKeyRef ref) { keys_.erase(ref); }

int32_t FakeHotKeyService::InstallHandler(Handler handler) {
  handler_ = std::move(handler);
  return 0;
}

std::optional<int32_t> FakeHotKeyService::Press(uint32_t code, uint32_t modifiers) {
  if (!handler_) return std::nullopt;
  for (const auto& [ref, k] : keys_)
    if (k.code == code && k.modifiers == modifiers) return handler_(HotKeyEvent{k.id});
  return std::nullopt;
}

std::optional<int32_t> FakeHotKeyService::PressWithoutId() {
  if (!handler_) return std::nullopt;
  return handler_(HotKeyEvent{});
}

}  // namespace platform::ui
