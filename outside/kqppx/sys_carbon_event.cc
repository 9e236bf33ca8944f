/*
 * Stores event parameters by name and dispatches events to handlers. Setting a name again replaces
 * its value and type, so each name occurs once. Send depends on Install appending rising
 * references and Remove keeping their order.
 */
#include "outside/kqppx/sys_carbon_event.h"

#include <algorithm>

namespace PPx {

const SysCarbonEvent::Param* SysCarbonEvent::Find(uint32_t name) const {
  for (const Param& p : params_)
    if (p.name == name) return &p;
  return nullptr;
}

void SysCarbonEvent::RemoveParameter(uint32_t name) {
  params_.erase(std::remove_if(params_.begin(), params_.end(),
                               [&](const Param& p) { return p.name == name; }),
                params_.end());
}

void SysCarbonEvent::SetParameter(uint32_t name, uint32_t type, const void* data, size_t size) {
  // A null pointer stores an empty parameter, which still counts as present.
  if (data == nullptr) size = 0;
  Param* p = const_cast<Param*>(Find(name));
  if (p == nullptr) {
    if (params_.empty()) params_.reserve(6);
    p = &params_.emplace_back();
    p->name = name;
  }
  p->type = type;
  p->size = size;
  // Must match the test in Param::data(): 16 bytes stay inline, 17 go to the heap.
  if (size <= sizeof p->inline_bytes) {
    p->heap.clear();
    if (size) std::memcpy(p->inline_bytes, data, size);
  } else {
    const auto* b = static_cast<const uint8_t*>(data);
    p->heap.assign(b, b + size);
  }
}

OSStatus SysCarbonEvent::GetParameter(uint32_t name, uint32_t type, size_t buffer_size,
                                      size_t* actual_size, void* out) const {
  const Param* p = Find(name);
  if (p == nullptr || p->type != type) return eventParameterNotFoundErr;
  if (actual_size) *actual_size = p->size;
  const size_t n = std::min(buffer_size, p->size);
  if (n != 0 && out != nullptr) std::memcpy(out, p->data(), n);
  return noErr;
}

EventHandlerRef EventTarget::Install(EventHandlerProcPtr handler,
                                     std::span<const EventTypeSpec> events, void* user_data) {
  if (handler == nullptr) return 0;
  // References are not reused after removal, so a stale one cannot match a newer handler.
  const EventHandlerRef ref = next_++;
  handlers_.push_back({ref, handler, {events.begin(), events.end()}, user_data});
  ++generation_;
  return ref;
}

bool EventTarget::Remove(EventHandlerRef ref) {
  const auto it = std::find_if(handlers_.begin(), handlers_.end(),
                               [&](const Entry& e) { return e.ref == ref; });
  if (it == handlers_.end()) return false;
  handlers_.erase(it);
  ++generation_;
  return true;
}

OSStatus EventTarget::Send(SysCarbonEvent& event) {
  // Latest first. A handler may install or remove handlers (its own view's)
  // while it runs; then the walk goes on below the one just called.
  size_t i = handlers_.size();
  while (i > 0) {
    const Entry& e = handlers_[--i];
    const bool wants = std::any_of(e.events.begin(), e.events.end(), [&](const EventTypeSpec& s) {
      return s.eventClass == event.GetClass() && s.eventKind == event.GetKind();
    });
    if (!wants) continue;
    // Copied before the call, because a handler that installs or removes can move the vector's
    // storage and leave e dangling.
    const EventHandlerRef called = e.ref;
    const uint64_t generation = generation_;
    const OSStatus st = e.handler(nullptr, &event, e.user_data);
    if (st != eventNotHandledErr) return st;
    if (generation != generation_) {
      // Finds where the called handler is, or would be if it removed itself. With 1, 2, 3
      // installed, if 3 removes 2 the search gives index 1 and the walk continues with 1. A
      // handler added meanwhile has a higher reference and misses this event.
      i = size_t(std::lower_bound(handlers_.begin(), handlers_.end(), called,
                                  [](const Entry& x, EventHandlerRef r) { return x.ref < r; }) -
                 handlers_.begin());
    }
  }
  return eventNotHandledErr;
}

}  // namespace PPx
