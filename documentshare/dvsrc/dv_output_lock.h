// Holds a view's output lock for a scope: while the count is above 0 the
// view ignores document notifications, so changes that a received PDU
// makes are not sent back to the session.
#pragma once

#include "documentshare/zpdf/pdcore/model/pd_view.h"

class COutputLock {
 public:
  explicit COutputLock(CPDView* view) : m_pView(view) {
    if (m_pView != nullptr) m_pView->LockOutput();
  }
  ~COutputLock() { Release(); }
  COutputLock(const COutputLock&) = delete;
  COutputLock& operator=(const COutputLock&) = delete;

  // Lowers the count now instead of at the end of the scope (once).
  void Release() {
    if (m_pView != nullptr) m_pView->UnlockOutput();
    m_pView = nullptr;
  }

 private:
  CPDView* m_pView;
};
