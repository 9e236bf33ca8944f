// A time-line page: its drawable groups, the timer, keys, pointer, ticks
// and the presenter's animation events handed to the time line, the
// animated drawing of the page, its real background and its animation
// context.
#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/model/pd_active_doc.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_behavior.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_context.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/model/pd_remote_endpoint.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_sequence.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_shape_effect.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_viewer.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "platform/gfx/bitmap_context.h"

namespace {

namespace gfx = platform::gfx;

// Connects the page to its time line: keys and timer calls advance the animation, presses start
// triggered sequences, and a presenter's events are applied on an attendee's page.
// InitializeShapeGroupXP has to fill m_shapeGroups first, because drawing, pointer search and
// background painting all walk that list. Its order is the stacking order, so drawing goes
// forwards through it and the pointer search backwards. Presenter events either take effect at
// once or wait in m_datedAnimEvents until PlayDatedAnimEvents hands them over.
constexpr unsigned short kKindMove = 4;
constexpr unsigned short kKindPress = 2;
constexpr unsigned long kDefaultCursorMessage = 65281;
constexpr int kViewerCallbackGroup = 7;
constexpr unsigned long kRectangleShape = 1;
// Group kinds drawn as the page's background.
constexpr uint32_t kBackgroundKinds[] = {4, 2};

// A handle is the address of a GraphicContext pointer, not the context itself; DrawXP passes
// &handle to the groups in the same form.
GraphicContext* Held(void* handle) { return handle != nullptr ? *static_cast<GraphicContext**>(handle) : nullptr; }

// The viewer's own quick-start document.
bool IsQsDocument(CPDDocument* doc) { return doc != nullptr && doc->GetDocID() == 0xFFE0000ul; }

// Kinds a presenter's page sends and an attendee's time line applies, and
// whether each carries the presenter's context.
bool IsReceivedKind(unsigned char kind, bool& carriesContext) {
  // carriesContext is written only when the answer is true, so callers set it beforehand.
  switch (kind) {
    case 129: case 130: case 131: case 134:
      carriesContext = true;
      return true;
    case 136:
      carriesContext = false;
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- header -----------------------------------------------------------------------

unsigned char CPDWbPage::GetImportPPTVersion() const {
  const CPDDocumentHeader* header = m_pDocument != nullptr ? m_pDocument->GetPDDocumentHeader() : nullptr;
  return header != nullptr ? header->GetOriginalDocVersion() : 0;
}

unsigned char CPDWbPage::GetTimeLineFlag() const {
  return m_pHeader != nullptr && m_pHeader->GetTimeLineFlag() ? 1 : 0;
}

// True implies that the time line exists, so callers use m_pCPDTimeLine after this test without
// checking it again.
bool CPDWbPage::IsTimeLineShown() const { return m_pCPDTimeLine != nullptr && IsShowAnimation(); }

bool CPDWbPage::IsInAnimating() const { return m_pCPDTimeLine != nullptr && m_pCPDTimeLine->IsInAnimating(); }

int CPDWbPage::SetBaseBmpOfAnimSnapshot(unsigned long image) {
  if (m_pCPDTimeLine != nullptr) m_pCPDTimeLine->BuildSnapshot(image);
  return 1;
}

// ---- drawable groups, preparing and timing ---------------------------------------

void CPDWbPage::InitializeShapeGroupXP() {
  // The list is rebuilt from the object tables; without the clear a second call would enter each
  // group twice.
  m_shapeGroups.clear();
  for (CPDObjectTable* table : m_tables) {
    if (table == nullptr || table->GetObjectSet() != PDOBJSET_SHAPE_GROUP) continue;
    for (unsigned long i = 0; i < table->GetItemCount(); ++i) {
      CPDIDObject* object = table->GetItemAt(i)->pObject;
      if (object == nullptr || object->GetObjectType() != CPDShapeGroup::kType) continue;
      if (auto* group = dynamic_cast<CPDShapeGroup*>(object)) m_shapeGroups.push_back(group);
    }
  }
  // Sorted before the time line receives the list, so that it sees the groups in the order in
  // which they are drawn.
  AscendSortShapeGroup(m_shapeGroups, 0);
  if (IsTimeLineShown()) m_pCPDTimeLine->InitializeDrawingObjects(m_shapeGroups);
}

void CPDWbPage::InitializeAnimationXP() {
  if (IsTimeLineShown()) m_pCPDTimeLine->InitializeAnimation();
}

void CPDWbPage::StartTimer() {
  if (!IsTimeLineShown()) return;
  m_pCPDTimeLine->CreateTimer();
  m_pCPDTimeLine->InitializeTrigger();
}

void CPDWbPage::FullScreenNotify(unsigned char) {
  if (m_pCPDTimeLine != nullptr) m_pCPDTimeLine->CreateTimer();
}

// ---- keys -------------------------------------------------------------------------

unsigned char CPDWbPage::OnKeyEventXP(void*, unsigned short key, unsigned char, unsigned long) {
  // Returns 1 when the key was used and 0 when it was not. The quick-start document takes no keys
  // here.
  if (m_pCPDTimeLine == nullptr || m_pDocument == nullptr || IsQsDocument(m_pDocument)) return 0;
  m_pDocument->SetSyncFlag(1);
  const bool shown = IsShowAnimation();
  tagPDRect rect = GetPageRect();
  switch (key) {
    case 32: case 34: case 39: case 40:
      // A step within the page is tried first; the page turns only when animation is not shown or
      // OnForwardOne reports that it took no step.
      if (!shown || !m_pCPDTimeLine->OnForwardOne(&rect)) {
        // The next page starts from its first step.
        m_pDocument->SetAnimContext(nullptr, static_cast<unsigned long>(GetPageNo()) + 1);
        AsyncNextPage();
      }
      return 1;
    case 33: case 37: case 38: case 53:
      // Stepping back follows the same pattern, but the animation context of the page being
      // entered is left as it is.
      if (!shown || !m_pCPDTimeLine->OnBackwardOne(&rect)) AsyncPreviousPage();
      return 1;
    case 35:
      // Keys 35 and 36 finish the animation before asking for the switch, whether or not animation
      // is shown.
      m_pCPDTimeLine->FinishAnimation();
      AsyncSwitchPage(-1);
      return 1;
    case 36:
      m_pCPDTimeLine->FinishAnimation();
      AsyncSwitchPage(0);
      return 1;
    default:
      return 0;
  }
}

// ---- pointer ----------------------------------------------------------------------

unsigned char CPDShapeGroup::GetVisibleForXP() {
  // One shape that can be seen is enough to make the group visible.
  for (unsigned short i = 0; i < GetShapeItemCount(); ++i) {
    tagPDShapeItem* item = GetShapeItemAt(i);
    CPDShape* shape = item != nullptr ? item->shape : nullptr;
    if (shape == nullptr || shape->GetVisibility(nullptr) == 0) continue;
    // A rectangle with a text box and no visible frame is judged by its text alone. If that text
    // is not visible either, the shape does not count, and the pointer search can pass on to a
    // group below.
    if (shape->GetAutoShapeType() != kRectangleShape || shape->IsVisibleFrame() || !shape->HasTextBox()) return 1;
    CPDTextBox* box = shape->GetCPDTextBox(nullptr);
    if (box != nullptr && box->GetVisibleForXP() != 0) return 1;
  }
  return 0;
}

// An interactive sequence is started by the object named in its first effect. The first sequence
// naming this group is returned, null if there is none.
CPDSequence* CPDShapeGroup::IsInteractiveSequenceTrigger(CPDWbPage* page) {
  CPDTimeLine* timeLine = page != nullptr ? page->GetPageTimeLine() : nullptr;
  if (timeLine == nullptr) return nullptr;
  // Reduced to the low byte so that the unsigned char index can reach it and the loop ends; at
  // most 255 sequences are looked at.
  const auto count = static_cast<unsigned char>(timeLine->GetPDTimeLineStru().interactiveCount & 0xFF);
  for (unsigned char i = 0; i < count; ++i) {
    CPDSequence* sequence = timeLine->GetInteractiveSequenceAt(i);
    CPDEffect* first = sequence != nullptr ? sequence->GetEffectAt(0) : nullptr;
    if (first != nullptr && first->GetPDEffectStru().timing.triggerObjectID == GetObjectID()) return sequence;
  }
  return nullptr;
}

CPDShapeGroup* CPDWbPage::GetShapeGroupFromMousePosForXP(tagPDPoint point) const {
  // Searched from the back of the list, so that of two overlapping groups the one drawn later, and
  // therefore on top, is found.
  for (auto it = m_shapeGroups.rbegin(); it != m_shapeGroups.rend(); ++it) {
    CPDShapeGroup* group = *it;
    if (group == nullptr || group->GetVisibleForXP() == 0) continue;
    tagPDRect r{};
    group->GetNormalBoundRect(&r);
    // This tests the bounding rectangle, not the outline, and the edges count as inside: with
    // bounds 10 to 20, both 10 and 20 hit.
    if (point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom) return group;
  }
  return nullptr;
}

// The caller supplies the group under the pointer; no search is made here. With a time line
// present, moves and presses return 1 even when nothing reacted to them, and other kinds return 0.
unsigned char CPDWbPage::OnMouseEventXP(void* view, unsigned short kind, unsigned short, tagPDPoint, unsigned long,
                                        CPDShapeGroup* group) {
  if (m_pCPDTimeLine == nullptr) return 0;
  if (kind == kKindMove) {
    if (group != nullptr && group->IsInteractiveSequenceTrigger(this) != nullptr) {
      m_nCursorID = kTriggerCursor;
      if (PDGlobal::GetApp() != nullptr) PDRequestCursor(kTriggerCursor);
    } else if (m_nCursorID == kTriggerCursor) {
      // Sent only if this page had put up the trigger cursor. Resetting m_nCursorID afterwards
      // means that leaving a trigger sends one message, not one for every further move.
      CPDDoc::SendGlobalCallbackMessage(kViewerCallbackGroup, kDefaultCursorMessage, 0, 0, nullptr);
      m_nCursorID = 0;
    }
    return 1;
  }
  if (kind == kKindPress) {
    // A click action on the shape wins over the sequence it may trigger.
    if (group != nullptr && group->DoesNeedMouseClick() &&
        group->OnMouseClickAboveShape(this, static_cast<CPDView*>(view))) {
      return 1;
    }
    CPDSequence* sequence = group != nullptr ? group->IsInteractiveSequenceTrigger(this) : nullptr;
    if (sequence != nullptr) {
      tagPDRect rect = GetPageRect();
      // The press counts as handled even when animation is not shown and the sequence is not
      // started.
      if (IsShowAnimation()) m_pCPDTimeLine->OnShapeTrigger(&rect, sequence);
    }
    return 1;
  }
  return 0;
}

unsigned char CPDWbPage::OnUpdateEvent(void*, unsigned short kind, unsigned long) {
  // Kinds 1 and 2 form a pair, one freezing the animation and the other melting it; other kinds
  // are reported as not handled.
  if (!IsTimeLineShown()) return 0;
  if (kind == 1) {
    m_pCPDTimeLine->FreezeAnimation(1);
    return 1;
  }
  if (kind == 2) {
    m_pCPDTimeLine->MeltAnimation(1);
    return 1;
  }
  return 0;
}

unsigned long CPDWbPage::OnTimerXP(void*, unsigned long, unsigned long) {
  if (m_pCPDTimeLine == nullptr) return 0;
  tagPDRect rect = GetPageRect();
  return static_cast<unsigned long>(m_pCPDTimeLine->OnTimer(&rect));
}

void CPDWbPage::FlushAllAnimation() {
  // With no time line there are no steps to run through, so the shapes are simply shown. A time
  // line that is not being shown is left untouched.
  if (m_pCPDTimeLine == nullptr) {
    ShowAllShape();
    return;
  }
  if (!IsShowAnimation()) return;
  tagPDRect rect = GetPageRect();
  m_pCPDTimeLine->OnFlushAll(&rect);
}

// ---- animated drawing ---------------------------------------------------------------

void CPDWbPage::DrawXP(void* gc, unsigned char original, unsigned char plain, CPDWbPage* page) {
  if (m_pCPDTimeLine != nullptr) InitializeAnimationXP();
  std::vector<tagPDAnimObject*> running;
  if (m_pCPDTimeLine != nullptr) running = m_pCPDTimeLine->GetAnimObjects();
  if (m_pShapeEffect != nullptr && m_pShapeEffect->GetTimeLine() != nullptr) {
    // The shape effect's objects replace the page's own list; the two are not merged.
    running = m_pShapeEffect->GetTimeLine()->GetAnimObjects();
  }
  // Running objects count only when the original look is not asked for; otherwise the groups are
  // drawn without them.
  const bool still = !running.empty() && original == 0;
  GraphicContext* target = Held(gc);
  PDViewer* app = PDGetViewer();
  if (m_shapeGroups.empty() || target == nullptr || app == nullptr) return;
  GraphicContext temporary(nullptr, target->GetRect(), 0);
  // The groups are drawn into the viewer's cache image, so gc receives the page only once all of
  // them are in it. The early returns stand before this lock, and nothing between here and the
  // unlock leaves the method.
  temporary.SetContext(app->WbCacheImageLock(&temporary));
  GraphicContext* handle = &temporary;
  for (CPDShapeGroup* group : m_shapeGroups) {
    if (group == nullptr) continue;
    if (still) {
      group->DrawXP(&handle, 0, nullptr, running, page);
    } else {
      group->DrawXP(&handle, original, plain, nullptr, page);
    }
  }
  // Unlocking yields an image handle that this method shows and then deletes; 0 means there is
  // nothing to show. The delete has to follow DisplayBitmap, which still needs the image.
  const unsigned long image = app->WbCacheImageUnlock(&temporary);
  temporary.SetContext(nullptr);
  if (image != 0) DisplayBitmap(gc, nullptr, image, nullptr, 0, nullptr, 1);
  DeleteGCObject(image);
}

// ---- real background --------------------------------------------------------------

void CPDWbPage::DrawRealBackground(void* gc, unsigned char all) {
  // Holds for the case where just the first group is background; the loop below overwrites it when
  // it meets a foreground group.
  m_nFirstForegroundIndex = 1;
  // With a time line or a shape effect the group goes through its animated drawing, asked for its
  // original look and given no running objects; otherwise the ordinary Draw is used.
  auto drawAsBackground = [this, gc](CPDShapeGroup* group) {
    if (m_pCPDTimeLine != nullptr || m_pShapeEffect != nullptr) {
      group->DrawXP(gc, 1, 1, nullptr, nullptr);
    } else {
      group->Draw(gc, static_cast<unsigned char>(1), nullptr);
    }
  };
  // Here the first group is taken as the background whatever its kind.
  if (all == 0) {
    if (!m_shapeGroups.empty() && m_shapeGroups.front() != nullptr) drawAsBackground(m_shapeGroups.front());
    return;
  }
  for (size_t i = 0; i < m_shapeGroups.size(); ++i) {
    CPDShapeGroup* group = m_shapeGroups[i];
    if (group == nullptr) continue;
    const uint32_t kind = group->GetPDShapeGroupStru().kind;
    if (std::find(std::begin(kBackgroundKinds), std::end(kBackgroundKinds), kind) == std::end(kBackgroundKinds)) {
      // The background is the unbroken run of background kinds at the front, so a later one does
      // not count. Kinds 4, 2, 7, 4 draw the first two groups and set the index to 2.
      m_nFirstForegroundIndex = static_cast<int32_t>(i);
      return;
    }
    drawAsBackground(group);
  }
}

void CPDWbPage::SetRealBackgroundBitmap(GraphicContext* gc) {
  // Frees the context and bitmap held so far, which would be lost once the members are
  // overwritten. The page owns gc from here on, and a later invalidation deletes it.
  InvalidRealBackgroundBitmap();
  m_pRealBackgroundGC = gc;
  auto* bitmap = gc != nullptr ? dynamic_cast<gfx::BitmapContext*>(gc->GetCurrentGC()) : nullptr;
  // The handle refers to a snapshot of the bitmap and is 0 when gc is null or does not draw into a
  // bitmap. The time line and the shape effect share this one handle.
  m_hRealBackgroundBitmap = bitmap != nullptr ? PDNewImageHandle(bitmap->Snapshot()) : 0;
  if (m_pCPDTimeLine != nullptr) m_pCPDTimeLine->SetRealBackgroundBitmap(m_hRealBackgroundBitmap);
  if (m_pShapeEffect != nullptr) m_pShapeEffect->SetRealBackgroundBitmap(m_hRealBackgroundBitmap);
}

void CPDWbPage::InvalidRealBackgroundBitmap() {
  // Context and bitmap are released together, and both members are reset so that a second call
  // does not free them again.
  if (m_pRealBackgroundGC != nullptr) {
    PDDebugInfo(L"Real background bitmap has been cleaned:%d\n", static_cast<int>(GetPageNo()));
    DeleteGC(&m_pRealBackgroundGC);
    m_pRealBackgroundGC = nullptr;
    DeleteGCObject(m_hRealBackgroundBitmap);
    m_hRealBackgroundBitmap = 0;
  }
  // Told even when nothing was held, so that the time line does not keep a handle whose image has
  // been deleted.
  if (m_pCPDTimeLine != nullptr) m_pCPDTimeLine->SetRealBackgroundBitmap(0);
}

// ---- animation context --------------------------------------------------------------

CPDAnimContext* CPDWbPage::GetAnimContext() const {
  return m_pDocument != nullptr ? m_pDocument->GetAnimContext(GetPageNo()) : nullptr;
}

void CPDWbPage::SaveAnimContext() {
  if (m_pCPDTimeLine != nullptr) SetAnimContext(m_pCPDTimeLine->SaveAnimContext());
}

void CPDWbPage::RestoreAnimContext() {
  if (!IsTimeLineShown()) return;
  tagPDRect rect = GetPageRect();
  m_pCPDTimeLine->RestoreAnimContext(GetAnimContext(), &rect);
}

// ---- events from the presenter --------------------------------------------------------

bool CPDWbPage::OnAnimEventReceive(unsigned char kind, const CPDAnimContext* data, unsigned long length,
                                   unsigned long sender) {
  // Only an attendee's page that shows its animation accepts events; a presenter's own page and
  // the quick-start document refuse them.
  CPDDocument* doc = m_pDocument;
  if (doc == nullptr || m_pCPDTimeLine == nullptr || IsQsDocument(doc) || doc->IsPresenter() ||
      !IsShowAnimation()) {
    return false;
  }
  // Only the node presenting now drives the page.
  PDRemoteEndpoint* remote = doc->GetRemoteView();
  // A missing remote view counts as presenter 0, which is refused, so a sender of 0 cannot match
  // by chance.
  const unsigned long presenter = remote != nullptr ? remote->GetPresenterID() : 0;
  if (presenter == 0 || sender != presenter) return false;
  bool carriesContext = false;
  if (!IsReceivedKind(kind, carriesContext)) return false;
  if (carriesContext && data == nullptr) return false;
  // With a tick the event is queued to be played later; without one it is applied before this
  // method returns.
  if (std::optional<uint32_t> tick = doc->DateOfAnimEventReceived()) {
    PDDatedAnimEvent e;
    e.tick = *tick;
    e.type = kind;
    // The queued event outlives this call, while data may not: OnAnimEventReceiveRecord destroys
    // its context on return. The queue therefore holds its own clone.
    e.context = carriesContext ? data->Clone() : nullptr;
    e.value = length;
    m_datedAnimEvents.push_back(std::move(e));
    return true;
  }
  tagPDRect rect = GetPageRect();
  m_pCPDTimeLine->OnAnimEventReceive(kind, carriesContext ? data : nullptr, &rect, length);
  return true;
}

bool CPDWbPage::PlayDatedAnimEvents(uint32_t timerTick, uint32_t timerPeriod) {
  // Until the time line has its offscreen context, the queue is left as it is and the events wait
  // for a later call.
  if (m_datedAnimEvents.empty() || m_pCPDTimeLine == nullptr || !m_pCPDTimeLine->HasOffscreenGC()) return false;
  const std::vector<PDDatedAnimEvent> events = std::move(m_datedAnimEvents);
  // A moved-from vector has unspecified contents, so the clear makes it empty for certain. Events
  // arriving during playback join this queue and not the list being played.
  m_datedAnimEvents.clear();
  tagPDRect rect = GetPageRect();
  return m_pCPDTimeLine->PlayDatedEvents(events, &rect, CPDTimeLine::TickGrid{timerTick, timerPeriod});
}

bool CPDWbPage::OnAnimEventReceiveRecord(unsigned char kind, const unsigned char* payload, unsigned long size,
                                         unsigned long length, unsigned long sender) {
  bool carriesContext = false;
  if (!IsReceivedKind(kind, carriesContext)) return false;
  // A kind without a context must come with an empty payload; any bytes at all make the record
  // invalid.
  if (!carriesContext) return size == 0 && OnAnimEventReceive(kind, nullptr, length, sender);
  if (payload == nullptr || size == 0) return false;
  // A record shorter than its counts say, or followed by more bytes, is
  // not the context that was sent.
  CPDMemArchive ar(const_cast<unsigned char*>(payload), size, 0);
  auto context = std::make_unique<CPDAnimContext>();
  if (!context->SerializeFromArchive(ar) || ar.HasReadError() ||
      static_cast<unsigned long>(ar.GetPosition()) != size) {
    return false;
  }
  // Decoding checks only the form of the record; the sender and the state of the page are checked
  // in this call.
  return OnAnimEventReceive(kind, context.get(), length, sender);
}

// ---- quick-start effects -----------------------------------------------------------------

unsigned long CPDWbPage::OnShapeEffect(void* group, unsigned long code, unsigned long a, unsigned long b) {
  tagPDShapeEfectType type{};
  // An unknown code returns 1, as a handled one does; 0 is kept for an effect object that could
  // not be created or started.
  if (!CPDShapeEffect::TypeOfCode(code, type)) return 1;
  if (m_pShapeEffect == nullptr) {
    // Created on first use and stored only after Startup succeeds, so a failure leaves the member
    // null and the next call tries again. With nothrow, a failed allocation takes the same path as
    // a failed start.
    auto* effect = new (std::nothrow) CPDShapeEffect;
    if (effect == nullptr || effect->Startup(this) == 0) {
      delete effect;
      return 0;
    }
    m_pShapeEffect = effect;
  }
  m_pShapeEffect->OnShapeEffect(group, type, a, b);
  return 1;
}
