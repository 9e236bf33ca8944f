#include "outside/kqppx/sys_carbon_event.h"

#include <algorithm>

namespace PPx {

void SysCarbonEvent::SetParameter(uint32_t name, uint32_t type, const void* data, size_t size) {
  Param p{type, {}};
  if (size != 0 && data != nullptr) {
    const auto* b = static_cast<const uint8_t*>(data);
    p.bytes.assign(b, b + size);
  }
  params_[name] = std::move(p);
}

OSStatus SysCarbonEvent::GetParameter(uint32_t name, uint32_t type, size_t buffer_size,
                                      size_t* actual_size, void* out) const {
  const auto it = params_.find(name);
  if (it == params_.end() || it->second.type != type) return eventParameterNotFoundErr;
  const auto& bytes = it->second.bytes;
  if (actual_size) *actual_size = bytes.size();
  const size_t n = std::min(buffer_size, bytes.size());
  if (n != 0 && out != nullptr) std::memcpy(out, bytes.data(), n);
  return noErr;
}

EventHandlerRef EventTarget::Install(EventHandlerProcPtr handler,
                                     std::span<const EventTypeSpec> events, void* user_data) {
  if (handler == nullptr) return 0;
  const EventHandlerRef ref = next_++;
  handlers_.push_back({ref, handler, {events.begin(), events.end()}, user_data});
  return ref;
}

bool EventTarget::Remove(EventHandlerRef ref) {
  const auto it = std::find_if(handlers_.begin(), handlers_.end(),
                               [&](const Entry& e) { return e.ref == ref; });
  if (it == handlers_.end()) return false;
  handlers_.erase(it);
  return true;
}

OSStatus EventTarget::Send(SysCarbonEvent& event) {
  // A copy: a handler may remove handlers (its own view's) while it runs.
  const std::vector<Entry> snapshot = handlers_;
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    const bool wants = std::any_of(it->events.begin(), it->events.end(), [&](const EventTypeSpec& s) {
      return s.eventClass == event.GetClass() && s.eventKind == event.GetKind();
    });
    if (!wants) continue;
    const bool still_installed = std::any_of(handlers_.begin(), handlers_.end(),
                                             [&](const Entry& e) { return e.ref == it->ref; });
    if (!still_installed) continue;
    const OSStatus st = it->handler(nullptr, &event, it->user_data);
    if (st != eventNotHandledErr) return st;
  }
  return eventNotHandledErr;
}

}  // namespace PPx
