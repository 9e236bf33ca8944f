// The page view as the document and page tests see it: it notes the
// deleted objects, the animation events and the time line's timer requests
// it is handed, and reacts to no notification, so what those tests check
// stays the documents' and pages' own doing.
#pragma once

#include <utility>
#include <vector>

#include "documentshare/zpdf/pdcore/pdpage/pd_board_view.h"
#include "documentshare/zpdf/pdcore/model/pd_view.h"

class WbViewLog : public CPDView, public PDBoardView {
 public:
  WbViewLog() { SetViewType(1); }
  virtual ~WbViewLog() = default;
  int OnDocNotify(unsigned long code, unsigned long param) override { return CPDView::OnDocNotify(code, param); }
  void OnObjectDelete(void* /*record*/) override { ++m_nDeletes; }
  // (page, event type, length, whether a context came).
  long OnAnimEventReceive(unsigned long page, unsigned char type, const void* context,
                          unsigned long length) override {
    m_animEvents.push_back({page, type, length, context != nullptr ? 1ul : 0ul});
    return 0;
  }
  int GetDeleteCount() const { return m_nDeletes; }
  const std::vector<std::vector<unsigned long>>& GetAnimEvents() const { return m_animEvents; }

  // The handle given back is the one set (1 unless a test chooses), so the
  // time line asks for the timer to be deleted again.
  unsigned long CreateTimer(unsigned long id, unsigned long periodMs, void* /*data*/) override {
    m_timers.push_back({id, periodMs});
    return m_nTimerHandle;
  }
  unsigned long DeleteTimer(unsigned long handle) override {
    m_deletedTimers.push_back(handle);
    return 0;
  }
  void SetTimerHandle(unsigned long handle) { m_nTimerHandle = handle; }
  const std::vector<std::pair<unsigned long, unsigned long>>& GetTimerRequests() const { return m_timers; }
  const std::vector<unsigned long>& GetDeletedTimers() const { return m_deletedTimers; }

 private:
  int m_nDeletes = 0;
  std::vector<std::vector<unsigned long>> m_animEvents;
  unsigned long m_nTimerHandle = 1;
  std::vector<std::pair<unsigned long, unsigned long>> m_timers;
  std::vector<unsigned long> m_deletedTimers;
};
