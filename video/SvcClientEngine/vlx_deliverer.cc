/*
 * Holds one reference on each listed receiver from append until remove or clear, and calls the
 * receivers with the mutex held, so no other thread can take one off the list in mid-walk.
 */
#include "video/SvcClientEngine/vlx_deliverer.h"

#include <algorithm>
#include <utility>

CDelivererMgr::~CDelivererMgr() { ClearAll(); }

void CDelivererMgr::AppendVideoDeliverer(IVlxVideoDeliverer* deliverer) {
  if (deliverer == nullptr) return;
  CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
  // A duplicate takes no second reference, so one remove undoes repeated appends.
  if (std::find(m_Deliverers.begin(), m_Deliverers.end(), deliverer) != m_Deliverers.end()) return;
  deliverer->AddRef();
  m_Deliverers.push_back(deliverer);
}

void CDelivererMgr::RemoveVideoDeliverer(IVlxVideoDeliverer* deliverer) {
  CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
  auto it = std::find(m_Deliverers.begin(), m_Deliverers.end(), deliverer);
  if (it == m_Deliverers.end()) return;
  // Erased before Release, which may destroy the receiver, so the list never holds a dead pointer.
  m_Deliverers.erase(it);
  deliverer->Release();
}

void CDelivererMgr::EnumVideoDeliverer(VlxEnumDelivererCallback callback, void* user) {
  if (callback == nullptr) return;
  CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
  for (IVlxVideoDeliverer* deliverer : m_Deliverers) {
    deliverer->AddRef();
    const unsigned long stop = callback(deliverer, user);
    deliverer->Release();
    if (stop != 0) break;
  }
}

bool CDelivererMgr::HasDeliverer() {
  // The answer can be out of date once the lock is released.
  CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
  return !m_Deliverers.empty();
}

void CDelivererMgr::DoDeliverImage(IVlxVideoSample* sample) {
  CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
  for (IVlxVideoDeliverer* deliverer : m_Deliverers) deliverer->DeliverImage(sample);
}

void CDelivererMgr::ClearAll() {
  CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
  // Emptied first: a receiver's last release may reach back into the list.
  std::vector<IVlxVideoDeliverer*> entries = std::move(m_Deliverers);
  // A moved-from vector has unspecified contents; the clear makes it surely empty.
  m_Deliverers.clear();
  for (IVlxVideoDeliverer* deliverer : entries) deliverer->Release();
}
