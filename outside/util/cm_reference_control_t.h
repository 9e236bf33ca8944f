// Base of intrusively counted objects. The count starts at 0; each holder
// adds one and releases one, and the release that brings it to 0 calls
// OnReferenceDestory, which deletes the object. The count is atomic, so the
// lock type only names the threading model and is not used.
#pragma once

#include <atomic>
#include <cstdint>

template <class MutexType>
class CCmReferenceControlT {
 public:
  CCmReferenceControlT() = default;
  CCmReferenceControlT(const CCmReferenceControlT&) = delete;
  CCmReferenceControlT& operator=(const CCmReferenceControlT&) = delete;
  virtual ~CCmReferenceControlT() = default;

  // Both return the new count.
  int32_t AddReference() { return referNum.fetch_add(1, std::memory_order_relaxed) + 1; }
  int32_t ReleaseReference() {
    const int32_t left = referNum.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) OnReferenceDestory();
    return left;
  }

  virtual void OnReferenceDestory() { delete this; }

  std::atomic<int32_t> referNum{0};
};
