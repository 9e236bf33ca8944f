// The framework instances behind the exported handles. Handles are small
// numbers, never pointers, so a stale or forged handle finds nothing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "outside/qvxpfw/framework.h"

namespace qvxpfw {

class InstanceTable {
 public:
  static InstanceTable& Get();
  // Deletes every instance and starts handles at 1 again.
  static void ResetForTesting();

  uint32_t Add(std::unique_ptr<Framework> framework);  // its handle, never 0
  Framework* Find(uint32_t handle) const;              // null when unknown
  std::unique_ptr<Framework> Remove(uint32_t handle);  // null when unknown
  size_t size() const { return instances_.size(); }

 private:
  std::map<uint32_t, std::unique_ptr<Framework>> instances_;
  uint32_t next_ = 1;
};

}  // namespace qvxpfw
