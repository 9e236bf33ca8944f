// Base of intrusively counted objects. The count starts at 0; each holder
// adds one and releases one, and the release that brings it to 0 calls
// OnReferenceDestory, which deletes the object. With a thread lock type the
// count is atomic (the lock itself is not used); with
// CCmMutexNullSingleThread it is a plain int, and every change first checks
// that it happens on the object's own thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "outside/util/cm_ensure_single_thread.h"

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
  int32_t GetReference() const { return referNum.load(std::memory_order_relaxed); }

  virtual void OnReferenceDestory() { delete this; }

  std::atomic<int32_t> referNum{0};
};

template <>
class CCmReferenceControlT<CCmMutexNullSingleThread> {
 public:
  CCmReferenceControlT() = default;
  CCmReferenceControlT(const CCmReferenceControlT&) = delete;
  CCmReferenceControlT& operator=(const CCmReferenceControlT&) = delete;
  virtual ~CCmReferenceControlT() = default;

  int32_t AddReference() {
    m_Est.EnsureSingleThread();
    return ++referNum;
  }
  int32_t ReleaseReference() {
    m_Est.EnsureSingleThread();
    const int32_t left = --referNum;
    if (left == 0) OnReferenceDestory();
    return left;
  }
  int32_t GetReference() const { return referNum; }

  virtual void OnReferenceDestory() { delete this; }

  CCmEnsureSingleThread m_Est;
  int32_t referNum = 0;
};
