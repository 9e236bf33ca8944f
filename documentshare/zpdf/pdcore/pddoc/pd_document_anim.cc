// Build steps and animation contexts a document keeps per page for replay
// and for participants who join late, and the marks that say what of the
// document a running recording already holds.
#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "documentshare/include/hmf/kq/kq_util.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_context.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_board_view.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/model/pd_remote_endpoint.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"

namespace {

constexpr unsigned long kNotifyAnimationStep = 10045;
constexpr unsigned long kNotifyAnimContextEvent = 10046;
constexpr unsigned char kActionGoTo = 7;
constexpr unsigned char kActionNext = 5;
constexpr unsigned char kActionShowAll = 8;
constexpr unsigned char kActionMarker = 10;
constexpr unsigned char kActionMarkerEnd = 11;
constexpr unsigned char kSyncStatusItem = 12;
constexpr unsigned char kSyncPage = 13;
// Contexts go to views and time lines under kEventApplyContext and to the server under
// kEventSendContext. A received kEventDropContext makes the document drop the context it stores
// for that page.
constexpr unsigned char kEventApplyContext = 133;
constexpr unsigned char kEventSendContext = 134;
constexpr unsigned char kEventDropContext = 135;
// All 32 bits set. It stands for "no shape group" in HandleAnimationPDU and fills record fields
// that carry nothing.
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr unsigned long kEntrySize = 85;

// The low nibble says recorded (2) or not (1), the high one captured (32)
// or not (16); setting one keeps the other and clears every other bit.
uint32_t WithRecorded(uint32_t word, unsigned char on) { return (word & 0xF0u) | (on ? 2u : 1u); }
// For example, recording a page whose word is 0x21 gives 0x20 | 2 = 0x22, and clearing the capture
// then gives 0x02 | 0x10 = 0x12. A word of 0 gains a nibble only for the mark being set.
uint32_t WithCaptured(uint32_t word, unsigned char on) { return (word & 0x0Fu) | (on ? 32u : 16u); }

}  // namespace

// Returns a fresh list, so callers can walk it while the items themselves change. Null entries and
// numbers at or past the page count are left out: items 4, 1, null, 4, 9 in a six page document
// give 1, 4.
std::vector<unsigned long> CPDDocument::KnownPages() const {
  std::vector<unsigned long> pages;
  for (const tagPDPageOffsetItem* item : m_pageItems) {
    if (item != nullptr && item->wPageNo < GetPageCount()) pages.push_back(item->wPageNo);
  }
  std::sort(pages.begin(), pages.end());
  // std::unique drops only neighbouring duplicates, so it depends on the sort before it.
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  return pages;
}

// ---- build steps -----------------------------------------------------------------

void CPDDocument::SetAnimatingItem(unsigned long page, unsigned long group, long step, unsigned char action,
                                   unsigned char used, unsigned char kind) {
  // Both sync methods for newcomers send nothing while this is 0.
  m_bAnimSync = 1;
  const auto g = static_cast<uint32_t>(group);
  const auto s = static_cast<int32_t>(step);
  bool append = true;
  // Walks from the newest item to the oldest, so the page's latest matching item is the one
  // changed.
  for (size_t i = m_animItems.size(); append && i-- > 0;) {
    tagPDAnimatingItem* item = m_animItems[i].get();
    if (item == nullptr || item->dwPage != page) continue;
    if (kind == 1 && item->byKind == 1) {
      // A go-to of the same step stands until a next replaces it.
      if (item->dwShapeGroupID == g && item->nStep == s && item->byAction == kActionGoTo && action != kActionNext) {
        // The go-to is left as it is and older items are tried; if none of them takes the step, it
        // is appended behind the go-to.
        continue;
      }
      // A next makes the earlier steps of the page obsolete: with three kind 1 items held, all
      // three go and one is appended below. The deletion frees item and shortens the list, so the
      // walk has to stop here.
      if (action == kActionNext && GetAnimatingItemCount(page, 1) > 1) {
        DeleteAnimatingItem(page, 1, 1);
        break;
      }
      *item = tagPDAnimatingItem{kind, used, item->dwPage, g, s, action};
      return;
    }
    if (kind == 0 && item->byKind == 0) {
      // The same group and step sent again counts the item back by one: step 2 becomes 1, and step
      // 0 becomes -1, which removes the group's first kind 0 item. That removal may free item, so
      // nothing may read it afterwards.
      if (item->dwShapeGroupID == g && item->nStep == s) {
        item->nStep -= 1;
        item->byKind = kind;
        if (item->nStep < 0) DeleteAnimatingItemByID(page, group, 0);
        return;
      }
      // Otherwise the newest kind 0 item moves to the new step if the group is the same, or
      // whatever its group when the action is kActionMarkerEnd. Its action and used mark stay as
      // they were.
      if (action == kActionMarkerEnd || item->dwShapeGroupID == g) {
        item->dwShapeGroupID = g;
        item->nStep = s;
        item->byKind = kind;
        return;
      }
    }
  }
  // On failed allocation new (std::nothrow) gives null, which AddAnimatingItem refuses, so the
  // step is dropped without an exception from that new.
  AddAnimatingItem(new (std::nothrow) tagPDAnimatingItem{kind, used, static_cast<uint32_t>(page), g, s, action});
}

void CPDDocument::HandleAnimationPDU(unsigned long page, unsigned long group, long step, unsigned char action,
                                     unsigned char used, unsigned char kind) {
  // An item of either kind is enough to merge. The first item of a page goes straight into the
  // list, and only if it names a group; this path does not touch m_bAnimSync.
  if (IsExistAnimatingItem(page)) {
    SetAnimatingItem(page, group, step, action, used, kind);
  } else if (group != kNone) {
    AddAnimatingItem(new (std::nothrow) tagPDAnimatingItem{kind, used, static_cast<uint32_t>(page),
                                                           static_cast<uint32_t>(group),
                                                           static_cast<int32_t>(step), action});
  }
}

// Takes ownership: the item must come from new, and the caller must not delete it. List order is
// replay order, so a new item plays last.
bool CPDDocument::AddAnimatingItem(tagPDAnimatingItem* item) {
  if (item == nullptr) return false;
  m_animItems.emplace_back(item);
  return true;
}

// Puts the item in front, so it plays first, while the searches that run from the back reach it
// last. Ownership passes as in AddAnimatingItem.
bool CPDDocument::InsertAnimatingItem(tagPDAnimatingItem* item) {
  if (item == nullptr) return false;
  m_animItems.emplace(m_animItems.begin(), item);
  return true;
}

// The list keeps ownership; the pointer dies when the item is deleted. An index past the end gives
// null.
tagPDAnimatingItem* CPDDocument::GetAnimatingItemAt(unsigned short i) const {
  return i < m_animItems.size() ? m_animItems[i].get() : nullptr;
}

// Items already marked used are counted too.
unsigned short CPDDocument::GetAnimatingItemCount(unsigned long page, unsigned char kind) const {
  return static_cast<unsigned short>(std::count_if(m_animItems.begin(), m_animItems.end(), [&](const auto& item) {
    return item != nullptr && item->dwPage == page && item->byKind == kind;
  }));
}

bool CPDDocument::IsExistAnimatingItem(unsigned long page) const {
  return std::any_of(m_animItems.begin(), m_animItems.end(),
                     [&](const auto& item) { return item != nullptr && item->dwPage == page; });
}

bool CPDDocument::ExistNullAnimatingItem() const {
  return std::any_of(m_animItems.begin(), m_animItems.end(), [](const auto& item) { return item == nullptr; });
}

// With remove set, the matching items are erased and 0 is returned. Otherwise they are only marked
// used and 1 is returned: they will not play again but stay in the list, so
// SyncCurrentAnimationStausToRemote still sends them. The result does not tell whether anything
// matched.
int CPDDocument::DeleteAnimatingItem(unsigned long page, unsigned char remove, unsigned char kind) {
  auto matches = [&](const std::unique_ptr<tagPDAnimatingItem>& item) {
    return item != nullptr && item->dwPage == page && item->byKind == kind;
  };
  if (remove != 0) {
    m_animItems.erase(std::remove_if(m_animItems.begin(), m_animItems.end(), matches), m_animItems.end());
    return 0;
  }
  for (auto& item : m_animItems) {
    if (matches(item)) item->byUsed = 1;
  }
  return 1;
}

// Erases the first match only, and returns at once because the erase invalidates the iterator.
bool CPDDocument::DeleteAnimatingItemByID(unsigned long page, unsigned long group, unsigned char kind) {
  for (auto it = m_animItems.begin(); it != m_animItems.end(); ++it) {
    const tagPDAnimatingItem* item = it->get();
    if (item != nullptr && item->dwPage == page && item->dwShapeGroupID == group && item->byKind == kind) {
      m_animItems.erase(it);
      return true;
    }
  }
  return false;
}

void CPDDocument::ClearAllAnimatingItem() { m_animItems.clear(); }

void CPDDocument::SetAnimatingItemAction(unsigned long page, unsigned char action) {
  for (auto& item : m_animItems) {
    if (item != nullptr && item->dwPage == page) item->byAction = action;
  }
}

// Keeps a copy of the page's newest item, of either kind, so it outlives changes to the list. If
// the page has no item, the status saved before stays in place.
void CPDDocument::SaveCurrentPageAnimatingStatus(unsigned long page) {
  for (size_t i = m_animItems.size(); i-- > 0;) {
    if (m_animItems[i] != nullptr && m_animItems[i]->dwPage == page) {
      m_savedAnimStatus = *m_animItems[i];
      return;
    }
  }
}

// Only the page's first open item counts, meaning kind 1, unused and with a step other than -1. If
// its group and step equal the saved status, it is marked used and the answer is true; if not, the
// answer is false even when a later item would match. A second call therefore looks at the next
// open item.
bool CPDDocument::IsUsedAnimationSetp(unsigned long page) {
  for (auto& item : m_animItems) {
    if (item == nullptr || item->dwPage != page || item->byKind != 1 || item->byUsed != 0 || item->nStep == -1) continue;
    if (item->dwShapeGroupID != m_savedAnimStatus.dwShapeGroupID || item->nStep != m_savedAnimStatus.nStep) return false;
    item->byUsed = 1;
    return true;
  }
  return false;
}

void CPDDocument::SendAnimatingCommand(unsigned long page, unsigned long group, long step, unsigned char action) {
  PDDebugInfo(L"Send animating command=%d, page:%d, doc:%d, shape:%x, step:%d", static_cast<int>(action),
              static_cast<int>(page), static_cast<int>(GetDocID()), static_cast<unsigned int>(group),
              static_cast<int>(step));
  // Step is stored unsigned, so -1 travels as 0xFFFFFFFF. The record lives on this stack frame,
  // and views get its address as a plain integer that is valid only until this method returns.
  tagPDAnimationEventPDU record{action, static_cast<uint32_t>(page), static_cast<uint32_t>(GetDocID()),
                                static_cast<uint32_t>(group), static_cast<uint32_t>(step), kNone};
  NotifyViews(nullptr, kNotifyAnimationStep, reinterpret_cast<unsigned long>(&record));
}

int CPDDocument::PlayAllContentofNextSlide(unsigned char forward, CPDView* view) {
  m_dwTriggerType = kNone;
  if (view != nullptr) view->HandleCommand(forward ? 10105 : 10106, 0);
  // Read after the view has handled the command, so the rest works on whichever page is current by
  // then.
  CPDWbPage* page = GetCurrentPage();
  if (page == nullptr) return 0;
  // A page with a time line finishes through it, and no build steps are stored or sent for it.
  if (page->GetPageTimeLine() != nullptr) {
    page->FlushAllAnimation();
    return 0;
  }
  page->ShowAllShape();
  CPDShapeGroup* last = IsPresenter() ? page->GetLastAnimatingShapeGroup() : nullptr;
  if (last == nullptr) return 0;
  const unsigned long no = page->GetPageNo();
  const unsigned long id = last->GetObjectID();
  // Steps count from 0, so a group with 4 steps ends on step 3.
  const long step = static_cast<long>(last->GetAnimatingSteps()) - 1;
  PDDebugInfo(L"Last Animating ShapeGroup ID = %x, Total Animating Setp = %d, Current Animating Step = %d",
              static_cast<unsigned int>(id), static_cast<int>(last->GetAnimatingSteps()), static_cast<int>(step));
  // Both items are passed as used, since the shapes are already shown here: HandleAnimatingStep
  // must not play the kind 1 item again. The views are then told in the same order, first the
  // show-all and then the marker.
  SetAnimatingItem(no, id, step, kActionNext, 1, 1);
  SetAnimatingItem(no, id, step, kActionMarker, 1, 0);
  SendAnimatingCommand(no, id, step, kActionShowAll);
  tagPDAnimationEventPDU record{kActionMarker, static_cast<uint32_t>(no), static_cast<uint32_t>(GetDocID()),
                                static_cast<uint32_t>(id), static_cast<uint32_t>(step), kNone};
  NotifyViews(nullptr, kNotifyAnimationStep, reinterpret_cast<unsigned long>(&record));
  return 0;
}

void CPDDocument::HandleAnimatingStep(long page) {
  // GetPage takes 16 bits; without this check page 65536 would turn into page 0.
  if (page < 0 || page > 0xFFFF) return;
  const auto p = static_cast<uint32_t>(page);
  CPDWbPage* pageObject = GetPage(static_cast<unsigned short>(page), 0);
  if (pageObject == nullptr) return;
  CPDView* view = GetCurrentView();
  bool performed = false;
  if (view != nullptr) {
    // Plays the open items in list order. The loop holds iterators into m_animItems, so
    // OnAnimationAction must not add or remove items while it runs.
    for (const auto& item : m_animItems) {
      if (item == nullptr || item->dwPage != p || item->byKind != 1 || item->byUsed != 0 || item->nStep == -1) continue;
      pageObject->OnAnimationAction(view, item->byAction, item->dwShapeGroupID, item->nStep);
      performed = true;
    }
  }
  // Marks the page's kind 1 items used, without erasing them, so the next call does not play them
  // again. This waits until the loop is over and is skipped when there was no view to play on.
  if (performed) DeleteAnimatingItem(p, 0, 1);
  // Without a view, a pending context stays pending for a later call. A false result has several
  // causes; the search below singles out the page that is still marked, which is the one lacking a
  // time line.
  if (view == nullptr || ApplyPendingAnimContext(p, pageObject)) return;
  // Without a time line yet the page stays pending: it is applied when the
  // page is first drawn.
  if (std::find(m_pendingAnimPages.begin(), m_pendingAnimPages.end(), p) == m_pendingAnimPages.end()) return;
  CPDAnimContext* context = GetAnimContext(p);
  if (auto* wb = dynamic_cast<PDBoardView*>(view); wb != nullptr && context != nullptr) {
    wb->OnAnimEventReceive(p, kEventApplyContext, context, 1);
  }
}

bool CPDDocument::ApplyPendingAnimContext(CPDWbPage* page) {
  return page != nullptr && ApplyPendingAnimContext(static_cast<uint32_t>(page->GetPageNo()), page);
}

// Returns true only when the stored context was handed to the page's time line. A missing time
// line leaves the page marked for another try, while a dropped context clears the mark.
bool CPDDocument::ApplyPendingAnimContext(uint32_t p, CPDWbPage* page) {
  auto pending = std::find(m_pendingAnimPages.begin(), m_pendingAnimPages.end(), p);
  if (pending == m_pendingAnimPages.end()) return false;
  const CPDAnimContext* stored = GetAnimContext(p);
  if (stored == nullptr) {
    m_pendingAnimPages.erase(pending);  // dropped since
    return false;
  }
  CPDTimeLine* timeLine = page != nullptr ? page->GetPageTimeLine() : nullptr;
  if (timeLine == nullptr) return false;
  // The mark goes before the time line runs: a nested call for this page then finds nothing to
  // apply, and the iterator is not used after code that may change the list.
  m_pendingAnimPages.erase(pending);
  // Restoring stores the page's context anew, which frees the one held
  // here: the time line is given a copy.
  std::unique_ptr<CPDAnimContext> context = stored->Clone();
  if (context == nullptr) return false;
  tagPDRect rect = page->GetPageRect();
  timeLine->OnAnimEventReceive(kEventApplyContext, context.get(), &rect, 1);
  return true;
}

// Keeps one record per page: a second call for the same page overwrites the first.
void CPDDocument::SetAnimatingStatus(unsigned long page, unsigned long group, long step) {
  PDDebugInfo(L"SetAnimatingStatus(page=%d, ShapeGroupID=%x, Step=%d)", static_cast<int>(page),
              static_cast<unsigned int>(group), static_cast<int>(step));
  const tagPDAnimatingStatus record{static_cast<uint32_t>(page), static_cast<uint32_t>(group), static_cast<int32_t>(step)};
  if (tagPDAnimatingStatus* held = GetAnimatingStatus(page)) {
    *held = record;
  } else {
    m_animStatus.push_back(record);
  }
}

// Points into the vector, so the next SetAnimatingStatus for a new page may invalidate it. Null
// means the page has no record.
tagPDAnimatingStatus* CPDDocument::GetAnimatingStatus(unsigned long page) {
  for (tagPDAnimatingStatus& s : m_animStatus) {
    if (s.dwPage == page) return &s;
  }
  return nullptr;
}

// Both the remote view and the document must have animation on; with no remote view the document
// decides alone.
bool CPDDocument::IsShowAnimationNow() {
  PDRemoteEndpoint* remote = GetRemoteView();
  return (remote == nullptr || remote->IsShowAnimation()) && IsShowAnimation() != 0;
}

// ---- animation contexts ----------------------------------------------------------

void CPDDocument::SetAnimContext(const CPDAnimContext* context, unsigned long page) {
  if (page >= GetPageCount()) return;
  std::unique_ptr<CPDAnimContext> copy;
  copy = context != nullptr ? context->Clone() : std::make_unique<CPDAnimContext>();
  if (copy == nullptr) return;
  copy->SetPageNumber(static_cast<long>(page));
  auto held = std::find_if(m_animContexts.begin(), m_animContexts.end(), [&](const auto& c) {
    return static_cast<unsigned long>(c->GetPageNumber()) == page;
  });
  // Frees the page's old context, so pointers from GetAnimContext die here. The clone was made
  // first: the held context itself may be passed in, and a failed clone leaves it in place.
  if (held != m_animContexts.end()) m_animContexts.erase(held);
  m_animContexts.push_back(std::move(copy));
}

CPDAnimContext* CPDDocument::GetAnimContext(unsigned long page) const {
  for (const auto& c : m_animContexts) {
    if (static_cast<unsigned long>(c->GetPageNumber()) == page) return c.get();
  }
  return nullptr;
}

// Removes the page's stored context, not its build steps in m_animItems. A mark in
// m_pendingAnimPages may remain; ApplyPendingAnimContext clears it when it finds no context.
void CPDDocument::ClearAllAnimatingItems(unsigned long page) {
  if (CPDWbPage* held = HeldFocusPage(); held != nullptr && static_cast<unsigned long>(held->GetPageNo()) == page)
    held->DropDatedAnimEvents();
  m_animContexts.erase(std::remove_if(m_animContexts.begin(), m_animContexts.end(),
                                      [&](const auto& c) { return static_cast<unsigned long>(c->GetPageNumber()) == page; }),
                       m_animContexts.end());
}

void CPDDocument::ClearAnimContexts() { m_animContexts.clear(); }

// Resets the page after the focus page, not the focus page itself. The last page wraps round: from
// page 4 of 5 (counting from 0) the next is 0.
void CPDDocument::ClearAnimationContext() {
  CPDWbPage* focus = GetFocusPage();
  if (focus == nullptr) return;
  const unsigned long count = GetPageCount();
  const unsigned long no = focus->GetPageNo();
  const unsigned long next = count == 0 || no + 1 >= count ? 0 : no + 1;
  // The focus page decides the form of the reset: an empty context if it has a time line,
  // otherwise a status of group 0, step 0.
  if (focus->GetPageTimeLine() != nullptr) {
    SetAnimContext(nullptr, next);
  } else {
    SetAnimatingStatus(next, 0, 0);
  }
}

// Tells the views only; the document stores nothing. The PDU is a local, so its address is valid
// only during the notification. The result is always null.
void* CPDDocument::OnAnimEventSend(unsigned long page, unsigned char eventType, const CPDAnimContext* context,
                                   unsigned long length) {
  PDDebugInfo(L">>> - CPDDocument 0x%x::OnAnimEventSend(nPageNo=%d, nEventType=%d)",
              static_cast<unsigned int>(reinterpret_cast<uintptr_t>(this)), static_cast<int>(page),
              static_cast<int>(eventType));
  CPDAnimEventPDU pdu;
  pdu.SetPDAnimEventPDUStru(tagPDAnimEventPDU{eventType, static_cast<uint32_t>(page),
                                              static_cast<uint32_t>(GetDocID()), static_cast<uint32_t>(length), 0});
  pdu.SetAnimContext(context);
  NotifyViews(nullptr, kNotifyAnimContextEvent, reinterpret_cast<unsigned long>(&pdu));
  return nullptr;
}

void CPDDocument::OnAnimEventReceive(unsigned long page, unsigned char eventType, const CPDAnimContext* context,
                                     unsigned long length, unsigned char noView) {
  PDDebugInfo(L"<<< - CPDDocument 0x%x::OnAnimEventreceive(nPageNo=%d, nEventType=%d)",
              static_cast<unsigned int>(reinterpret_cast<uintptr_t>(this)), static_cast<int>(page),
              static_cast<int>(eventType));
  const auto p = static_cast<uint32_t>(page);
  // Taken and cleared before any return, so a date belongs to exactly one event, even one that is
  // dropped or arrives without a view.
  const std::optional<uint32_t> dated = std::exchange(m_nextAnimEventTick, std::nullopt);
  if (eventType == kEventDropContext) {
    ClearAllAnimatingItems(page);
    return;
  }
  if (context != nullptr) {
    SetAnimContext(context, page);
    // The page is marked once, however many contexts arrive, and each new context replaces the
    // stored one. The newest is therefore what gets applied later.
    if (std::find(m_pendingAnimPages.begin(), m_pendingAnimPages.end(), p) == m_pendingAnimPages.end()) {
      m_pendingAnimPages.push_back(p);
    }
  }
  // The context stays stored and pending, for HandleAnimatingStep or ApplyPendingAnimContext to
  // apply.
  if (noView != 0) return;
  CPDView* view = GetCurrentView();
  if (view == nullptr || view->GetMasterDoc() != this) return;
  // The current page gets the event directly below. Leaving it marked would have the same context
  // applied a second time.
  if (GetCurrentPage() != nullptr && GetCurrentPageNo() == static_cast<long>(page)) {
    m_pendingAnimPages.erase(std::remove(m_pendingAnimPages.begin(), m_pendingAnimPages.end(), p),
                             m_pendingAnimPages.end());
  }
  auto* wb = dynamic_cast<PDBoardView*>(view);
  if (wb == nullptr) return;
  // The date is readable through this member only while the view handles the event, and is reset
  // right after so that it cannot stick to a later one.
  m_receivedAnimEventTick = dated;
  wb->OnAnimEventReceive(page, eventType, context, length);
  m_receivedAnimEventTick.reset();
}

// Must come just before the OnAnimEventReceive it is meant for, as the next event takes the date
// whatever its page. At tick 5000 an event 1200 ms old is dated 3800. The subtraction is unsigned
// and wraps: tick 100 less 300 gives 4294967096, and tick differences still come out right.
void CPDDocument::DateNextAnimEvent(unsigned long agoMs) {
  m_nextAnimEventTick = GetTickCount() - static_cast<uint32_t>(agoMs);
}

// ---- newcomer synchronisation ----------------------------------------------------

void CPDDocument::SendAnimationEvent(const tagPDAnimationEventPDU& record) {
  PDRemoteEndpoint* remote = GetRemoteView();
  if (remote == nullptr) return;
  CPDAnimationEventPDU pdu(record);
  CPDMemArchive ar;
  if (!pdu.SerializeToArchive(ar, this, PDSER_CURRENT)) return;
  remote->SendPdu(ar.GetBuffer(), static_cast<unsigned long>(ar.GetArchiveSize()), 2, 0, 1);
}

void CPDDocument::SendSyncFlageToServer() {
  SendAnimationEvent({kSyncPage, static_cast<uint32_t>(m_nCurrentPagePos), static_cast<uint32_t>(GetDocID()), kNone, 0,
                      kSyncPage});
}

// Sends the items in list order, used ones included, so a newcomer gets the steps already played.
// The last field carries the item's own action for kind 1, such as 5 for a next, and 12 for the
// rest.
void CPDDocument::SyncCurrentAnimationStausToRemote() {
  if (GetRemoteView() == nullptr || m_bAnimSync == 0) return;
  for (const auto& item : m_animItems) {
    if (item == nullptr) continue;
    SendAnimationEvent({kSyncStatusItem, item->dwPage, static_cast<uint32_t>(GetDocID()), item->dwShapeGroupID,
                        static_cast<uint32_t>(item->nStep), item->byKind == 1 ? item->byAction : kSyncStatusItem});
  }
}

// Differs from SendSyncFlageToServer only in the last field, which is 0 here and kSyncPage there.
void CPDDocument::SendSyncCurrentPduToRemote() {
  SendAnimationEvent({kSyncPage, static_cast<uint32_t>(m_nCurrentPagePos), static_cast<uint32_t>(GetDocID()), kNone, 0, 0});
}

void CPDDocument::SyncCurrentXPAnimationToRemote() {
  PDRemoteEndpoint* remote = GetRemoteView();
  if (remote == nullptr || m_bAnimSync == 0) return;
  // Each context goes out twice, to the local views and to the server, under different event
  // types. Neither call may store or drop a context, since that would invalidate the loop over
  // m_animContexts.
  for (const auto& c : m_animContexts) {
    const auto page = static_cast<unsigned long>(c->GetPageNumber());
    OnAnimEventSend(page, kEventApplyContext, c.get(), 1);
    remote->OnAnimEventSendToServer(GetDocID(), page, kEventSendContext, c.get(), 0);
  }
}

// ---- recording marks -------------------------------------------------------------

void CPDDocument::QvxSetDocHeaderRecordedFlag(unsigned char on) { m_dwRecordFlags = WithRecorded(m_dwRecordFlags, on); }

void CPDDocument::QvxSetDocHeaderCapturedFlag(unsigned char on) { m_dwRecordFlags = WithCaptured(m_dwRecordFlags, on); }

// A page without an offset item counts as not recorded.
bool CPDDocument::QvxIsPageRecorded(unsigned long page) const {
  const tagPDPageOffsetItem* item = GetPageOffsetItem(static_cast<long>(page));
  return item != nullptr && (item->dwRecordFlags & 0x02) != 0;
}

bool CPDDocument::QvxIsPageCaptured(unsigned long page) const {
  const tagPDPageOffsetItem* item = GetPageOffsetItem(static_cast<long>(page));
  return item != nullptr && (item->dwRecordFlags & 0x20) != 0;
}

void CPDDocument::QvxSetPageRecordedFlag(unsigned long page, unsigned char on) {
  tagPDPageOffsetItem* item = GetPageOffsetItem(static_cast<long>(page));
  if (item == nullptr) return;
  item->dwRecordFlags = WithRecorded(item->dwRecordFlags, on);
  PDLog::DebugInfo(L"CPDDocument::QvxSetPageRecordedFlag(DocID=%d, nPageNo=%d, bRecorded=%d)",
                   static_cast<int>(GetDocID()), static_cast<int>(page), static_cast<int>(on));
}

bool CPDDocument::QvxSetPageCapturedFlag(unsigned long page, unsigned char on) {
  tagPDPageOffsetItem* item = GetPageOffsetItem(static_cast<long>(page));
  if (item == nullptr) return false;
  item->dwRecordFlags = WithCaptured(item->dwRecordFlags, on);
  return true;
}

// The header and every page entry must be marked. Null entries do not count against it, so a
// document with no page items is recorded as soon as its header is.
bool CPDDocument::QvxIsDocRecorded() const {
  return QvxIsDocHeaderRecorded() && std::all_of(m_pageItems.begin(), m_pageItems.end(), [](const tagPDPageOffsetItem* item) {
           return item == nullptr || (item->dwRecordFlags & 0x02) != 0;
         });
}

bool CPDDocument::QvxIsDocCaptured() const {
  return QvxIsDocHeaderCaptured() && std::all_of(m_pageItems.begin(), m_pageItems.end(), [](const tagPDPageOffsetItem* item) {
           return item == nullptr || (item->dwRecordFlags & 0x20) != 0;
         });
}

void CPDDocument::QvxSetDocRecordedFlag(unsigned char on) {
  QvxSetDocHeaderRecordedFlag(on);
  for (tagPDPageOffsetItem* item : m_pageItems) {
    if (item != nullptr) item->dwRecordFlags = WithRecorded(item->dwRecordFlags, on);
  }
}

void CPDDocument::QvxSetDocCapturedFlag(unsigned char on) {
  QvxSetDocHeaderCapturedFlag(on);
  for (tagPDPageOffsetItem* item : m_pageItems) {
    if (item != nullptr) item->dwRecordFlags = WithCaptured(item->dwRecordFlags, on);
  }
}

// The document is announced before its large object, and the mark is set last. Once marked, the
// call returns true even with a null endpoint and announces nothing again.
bool CPDDocument::QvxRecordDocHeader(unsigned long /*docID*/, PDRemoteEndpoint* endpoint, unsigned char flag) {
  if (QvxIsDocHeaderRecorded()) return true;
  if (endpoint == nullptr) return false;
  endpoint->QVX2OnNewDocument(this, flag);
  QvxRecordLargeObject(endpoint);
  QvxSetDocHeaderRecordedFlag(1);
  return true;
}

bool CPDDocument::QvxRecordLargeObject(PDRemoteEndpoint* /*endpoint*/) {
  // Published to the session, which the recording takes in with it.
  return SetLargeObjectInfo();
}

// pageRef must hold two values, the document ID and then the page. A true result does not mean the
// page was recorded: a failed QVX2OnNewPage shows only in the page's mark.
bool CPDDocument::QvxRecordPage(const uint32_t* pageRef, PDRemoteEndpoint* endpoint, unsigned char flag) {
  if (pageRef == nullptr) return true;
  const unsigned long page = pageRef[1];
  if (QvxIsPageRecorded(page)) return true;
  if (endpoint == nullptr) return false;
  const bool ok = endpoint->QVX2OnNewPage(this, page, flag);
  // The capture mark is separate from the recorded one, so the node records its content once. If
  // announcing the page failed, a later call announces it again but skips the node.
  if (!QvxIsPageCaptured(page)) {
    if (CPDNodeBase* node = FindChildNode(page)) {
      node->OnQVX2RecordHMF();
      QvxSetPageCapturedFlag(page, 1);
    }
  }
  // On failure the page is marked not recorded, which lets the next call try again.
  QvxSetPageRecordedFlag(page, ok ? 1 : 0);
  return true;
}

bool CPDDocument::QvxRecordDocument(PDRemoteEndpoint* endpoint, unsigned char flag) {
  if (QvxIsDocRecorded()) return true;
  if (!QvxIsDocHeaderRecorded()) QvxRecordDocHeader(GetDocID(), endpoint, flag);
  // Only pages the document knows can be recorded; the page count alone
  // comes from outside.
  for (unsigned long page : KnownPages()) {
    const uint32_t ref[2] = {static_cast<uint32_t>(GetDocID()), static_cast<uint32_t>(page)};
    // Pages already recorded return early, so a repeated call only works on those still missing.
    QvxRecordPage(ref, endpoint, flag);
  }
  return true;
}

// Records the header and one page; the whole document counts as recorded only when its other pages
// are marked too.
bool CPDDocument::QvxRecordDocument(PDRemoteEndpoint* endpoint, unsigned long page, unsigned char flag) {
  if (QvxIsDocRecorded()) return true;
  if (!QvxIsDocHeaderRecorded()) QvxRecordDocHeader(GetDocID(), endpoint, flag);
  const uint32_t ref[2] = {static_cast<uint32_t>(GetDocID()), static_cast<uint32_t>(page)};
  QvxRecordPage(ref, endpoint, flag);
  return true;
}

// Applies a word of flag bits and returns how many page entries were marked. Only the low 16 bits
// count, and 0 changes nothing.
unsigned long CPDDocument::QvxApplyRecordFlagWord(unsigned long word, unsigned long page, unsigned long from,
                                                  unsigned long to) {
  word &= 0xFFFF;
  if (word == 0) return 0;
  // Bit 0x0002 switches on, and 0x0001 switches off only when it stands alone: 0x2002, 0x2003 and
  // 0x2000 all set the mark, while 0x2001 clears it.
  const unsigned char on = (word & 0x0002) != 0 || (word & 0x0001) == 0 ? 1 : 0;
  // Covers the header and all pages, so the narrower bits are not looked at. The count returned
  // includes null entries.
  if (word & 0x2000) {
    QvxSetDocRecordedFlag(on);
    return m_pageItems.size();
  }
  unsigned long marked = 0;
  // The bits below can be combined. The header is not counted, and a page hit by both 0x0200 and
  // 0x1000 is counted twice.
  if (word & 0x0100) QvxSetDocHeaderRecordedFlag(on);
  if ((word & 0x0200) && GetPageOffsetItem(static_cast<long>(page)) != nullptr) {
    QvxSetPageRecordedFlag(page, on);
    ++marked;
  }
  if (word & 0x1000) {
    // Both ends come from outside: the walk covers the pages there, not
    // the numbers between them.
    const unsigned long end = std::min<unsigned long>(to, GetPageCount());
    // The upper end is exclusive: from 2 to 5 marks pages 2, 3 and 4.
    for (tagPDPageOffsetItem* item : m_pageItems) {
      if (item == nullptr || item->wPageNo < from || item->wPageNo >= end) continue;
      QvxSetPageRecordedFlag(item->wPageNo, on);
      ++marked;
    }
  }
  return marked;
}

// Adds one entry for the document and, for each page whose header loads, its size plus one entry.
// Pages of 1000 and 500 give 85 + 1085 + 585 = 1755. KnownPages lists each page once, so
// duplicates do not inflate the sum.
unsigned long CPDDocument::GetDocumentTotalSize() {
  unsigned long total = kEntrySize;
  for (unsigned long page : KnownPages()) {
    std::unique_ptr<CPDWbPageHeader> header(LoadPageHeader(static_cast<long>(page)));
    if (header != nullptr) total += header->GetRealPageSize() + kEntrySize;
  }
  return total;
}
