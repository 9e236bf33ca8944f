#include "video/common/vlx_unknown.h"

int32_t GetInterface(IYwUnknown* unknown, void** out) {
  if (out == nullptr) return VLX_E_POINTER;
  *out = unknown;
  unknown->AddRef();
  return VLX_S_OK;
}

int32_t CYwUnknown::AddRef() {
  m_mutex.Lock();
  // Read under the lock: another thread may change it the moment it opens.
  const int32_t now = ++m_lRef;
  m_mutex.UnLock();
  return now;
}

int32_t CYwUnknown::Release() {
  m_mutex.Lock();
  const int32_t before = m_lRef--;
  const int32_t now = m_lRef;
  if (before == 1) m_lRef = 1;  // 1 while the destructor runs
  m_mutex.UnLock();
  if (before != 1) return now;
  delete this;
  return 0;
}

int32_t CYwUnknown::QueryInterface(const _YWUUID& iid, void** out) {
  if (out == nullptr) return VLX_E_POINTER;
  if (iid == YWIID_IYwUnknown) return GetInterface(this, out);
  *out = nullptr;
  return VLX_E_NOINTERFACE;
}
