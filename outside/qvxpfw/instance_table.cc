/*
 * Keeps the process's framework instances in one map keyed by a running counter: Add takes
 * ownership and hands out the key, Find lends a pointer, and Remove gives ownership back.
 */
#include "outside/qvxpfw/instance_table.h"

namespace qvxpfw {

InstanceTable& InstanceTable::Get() {
  static InstanceTable table;
  return table;
}

void InstanceTable::ResetForTesting() {
  InstanceTable& t = Get();
  t.instances_.clear();
  t.next_ = 1;
}

uint32_t InstanceTable::Add(std::unique_ptr<Framework> framework) {
  // Skip 0 and any handle still in use after the counter wrapped.
  while (next_ == 0 || instances_.count(next_) != 0) ++next_;
  const uint32_t handle = next_++;
  instances_.emplace(handle, std::move(framework));
  return handle;
}

Framework* InstanceTable::Find(uint32_t handle) const {
  const auto it = instances_.find(handle);
  return it != instances_.end() ? it->second.get() : nullptr;
}

std::unique_ptr<Framework> InstanceTable::Remove(uint32_t handle) {
  const auto it = instances_.find(handle);
  if (it == instances_.end()) return nullptr;
  // Ownership moves out before the erase, so the instance outlives its entry and dies with the
  // returned pointer.
  std::unique_ptr<Framework> framework = std::move(it->second);
  instances_.erase(it);
  return framework;
}

}  // namespace qvxpfw
