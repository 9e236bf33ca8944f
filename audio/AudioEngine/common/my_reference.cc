#include "audio/AudioEngine/common/my_reference.h"

int CMyReference::AddRef() { return m_nRef.fetch_add(1, std::memory_order_relaxed) + 1; }

int CMyReference::Release() {
  // Acquire and release: what every holder did happens before the delete.
  const int left = m_nRef.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) {
    // A reference taken and given back during destruction then cannot
    // delete twice.
    m_nRef.store(1, std::memory_order_relaxed);
    delete this;
    return 0;
  }
  return left;
}
