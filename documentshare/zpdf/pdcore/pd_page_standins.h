// Stand-ins for what the page uses of neighbours that are not written yet:
// the page view. Each keeps exactly what the page's
// bookkeeping, record reading and lists need, and is replaced by the real
// class when its component is written. PDPageRegisterStandins() registers
// the time line, the sequence, the effect, the behaviour with its kinds and
// the shape group with the object factory.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "documentshare/zpdf/pdcore/pd_object.h"
#include "documentshare/zpdf/pdcore/pd_shape_group.h"
#include "documentshare/zpdf/pdmac/pd_view.h"
#include "documentshare/zpdf/pddata/pd_type.h"
#include "documentshare/zpdf/pdcore/pd_timeline.h"
#include "documentshare/dvsrc/dv_remote_view.h"

class CPDWbPage;
class CPDDocument;

// The page view as the document sees it (view type 1): it is told of
// deleted objects and of animation-context events, and records both.
class CDvWbView : public CPDView {
 public:
  CDvWbView() { SetViewType(1); }
  virtual void OnObjectDelete(void* record) {
    (void)record;
    ++m_nDeletes;
  }
  // (page, event type, length, whether a context came).
  virtual void OnAnimEventReceive(unsigned long page, unsigned char type, const void* context,
                                  unsigned long length) {
    m_animEvents.push_back({page, type, length, context != nullptr ? 1ul : 0ul});
  }
  int GetDeleteCount() const { return m_nDeletes; }
  const std::vector<std::vector<unsigned long>>& GetAnimEvents() const { return m_animEvents; }

  // Timer requests are recorded only: the page container's repeating
  // timer delivers the ticks. The handle given back is the one set (1
  // unless a test chooses).
  unsigned long CreateTimer(unsigned long id, unsigned long periodMs, void* callback) {
    (void)callback;
    m_timers.push_back({id, periodMs});
    return m_nTimerHandle;
  }
  void DeleteTimer(unsigned long handle) { m_deletedTimers.push_back(handle); }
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

// Registers the time line, the sequence, the effect, the behaviour with
// its kinds and the shape group with the factory.
void PDPageRegisterStandins();
