// The counted base of the engine's shared objects (media blocks, QoE
// objects). The count starts at 0: the creator adds the first reference,
// every holder adds and releases its own, and the last Release deletes.
// AddRef and Release may be called from any thread.
#pragma once

#include <atomic>
#include <cstdint>

class CMyReference {
 public:
  CMyReference() = default;
  CMyReference(const CMyReference&) = delete;
  CMyReference& operator=(const CMyReference&) = delete;
  virtual ~CMyReference() = default;

  // Both answer the new count (Release 0 when it deleted the object).
  virtual int AddRef();
  virtual int Release();

 protected:
  std::atomic<int32_t> m_nRef{0};
};
