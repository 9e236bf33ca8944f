// Time-line playback: the view timer, the steps of one tick, the user
// steps, automatic playing, freezing and resets; the animation events it
// sends and receives and the animation context; the repair of old effect
// records.
#include <algorithm>
#include <utility>

#include "documentshare/include/hmf/kq/kq_util.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_board_view.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/model/pd_remote_endpoint.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

// Plays a page's animation from a view timer: a tick hands one time value to the sequences,
// composes the frame from the rectangles they left dirty, and then lets them settle. A user step
// is announced as an event before it runs, and a received event aligns the local context where it
// needs to and runs the same sequence step without announcing it. Both ways share the local
// animation context, the view timer and the off-screen context, and a forward step does not run
// until PrepareAnimation has made that last one. These codes name the events on both sides.
constexpr unsigned char kForwardOne = 129;
constexpr unsigned char kBackwardOne = 130;
constexpr unsigned char kShapeTrigger = 131;
constexpr unsigned char kClearAnimContext = 132;
constexpr unsigned char kRestoreAnimContext = 133;
constexpr unsigned char kSaveAnimContext = 134;
constexpr unsigned char kFlushAll = 136;

// The page's document wins; the timeline's own one serves a timeline without a page or whose page
// has no document. Both can be null, so callers check the result.
CPDDocument* DocumentOf(const CPDTimeLine& tl) {
  CPDWbPage* page = tl.GetOwnPage();
  if (page != nullptr && page->GetPDDocument() != nullptr) return page->GetPDDocument();
  return tl.GetPDDocument();
}

const wchar_t* EventName(unsigned char type) {
  switch (type) {
    case kForwardOne: return L"PD_ANIMEVENTPDU_FORWARDONE";
    case kBackwardOne: return L"PD_ANIMEVENTPDU_BACKWARDONE";
    case kShapeTrigger: return L"PD_ANIMEVENTPDU_SHAPETRIGGER";
    case kClearAnimContext: return L"PD_ANIMEVENTPDU_CLEARANIMCONTEXT";
    case kRestoreAnimContext: return L"PD_ANIMEVENTPDU_RESTOREANIMCONTEXT";
    case kSaveAnimContext: return L"PD_ANIMEVENTPDU_SAVEANIMCONTEXT";
    case kFlushAll: return L"PD_ANIMEVENTPDU_FLUSHALL";
    default: return L"unknown";
  }
}

bool IsReplaying(CPDDocument* doc) {
  PDRemoteEndpoint* remote = doc != nullptr ? doc->GetRemoteView() : nullptr;
  return remote != nullptr && remote->QvxGetPlayingMode();
}

}  // namespace

// ---- page side of the events --------------------------------------------------

void CPDWbPage::OnAnimEventSend(unsigned char type, const CPDAnimContext* context, unsigned long value) {
  CPDDocument* doc = GetPDDocument();
  // Receivers restore contexts and record statuses with the same code as the presenter, and the
  // sends this causes end here. The document header and the document must both allow animation
  // before anything goes out.
  if (doc == nullptr || !doc->IsPresenter()) return;
  CPDDocumentHeader* header = doc->GetPDDocumentHeader();
  if (header == nullptr || !header->IsShowAnimation() || doc->IsShowAnimation() == 0) return;
  doc->OnAnimEventSend(static_cast<uint16_t>(GetPageNo()), type, context, value);
}

void CPDWbPage::SetAnimContext(const CPDAnimContext* context) {
  if (CPDDocument* doc = GetPDDocument()) doc->SetAnimContext(context, static_cast<uint16_t>(GetPageNo()));
}

// ---- timer ----------------------------------------------------------------------

CPDView* CPDTimeLine::GetDvWbView() const {
  CPDDocument* doc = DocumentOf(*this);
  CPDView* view = doc != nullptr ? doc->GetCurrentView() : nullptr;
  // A current view of another kind counts as no view. CreateTimer relies on this: it casts a
  // non-null result again and uses it without a check.
  return dynamic_cast<PDBoardView*>(view) != nullptr ? view : nullptr;
}

unsigned char CPDTimeLine::CreateTimer() {
  CPDView* view = GetDvWbView();
  // The timer belongs to the view it was made on, so one left on an earlier view is deleted before
  // m_pTimerView is overwritten, after which it could no longer be reached. This also happens when
  // there is no board view now.
  if (view != m_pTimerView) DestroyTimer();
  if (view == nullptr) return 0;
  const unsigned long answer = dynamic_cast<PDBoardView*>(view)->CreateTimer(kTimerID, kTimerPeriodMs, nullptr);
  m_nTimerID = answer;
  m_pTimerView = view;
  return static_cast<unsigned char>(answer & 0xFF);
}

void CPDTimeLine::DestroyTimer() {
  // A zero id or a null view means that no timer is held, so repeated calls do nothing.
  if (m_nTimerID == 0 || m_pTimerView == nullptr) return;
  if (auto* board = dynamic_cast<PDBoardView*>(m_pTimerView)) board->DeleteTimer(m_nTimerID);
  m_nTimerID = 0;
  m_pTimerView = nullptr;
}

// The main sequence comes first, then the interactive ones in their stored order. Null entries are
// left out, so loops over the result need no check.
std::vector<CPDSequence*> CPDTimeLine::AllSequences() const {
  std::vector<CPDSequence*> all;
  if (m_pMainSequence != nullptr) all.push_back(m_pMainSequence);
  for (CPDSequence* s : m_aInteractiveSequences) {
    if (s != nullptr) all.push_back(s);
  }
  return all;
}

// The lag moves the clock back while dated events are replayed. With a lag of 600 and a tick count
// of 10005 this gives 9405, so time still runs on during the replay instead of standing at the
// replayed tick.
uint32_t CPDTimeLine::Now() const { return GetTickCount() - m_nClockLag; }

// Replays events at the ticks they carry, running the timer ticks that fall between them so that
// effects advance as they would have live. The answer is true only when the last replayed tick
// fell exactly on the present.
bool CPDTimeLine::PlayDatedEvents(const std::vector<PDDatedAnimEvent>& events, tagPDRect* rect, TickGrid grid) {
  if (events.empty()) return false;
  const uint32_t now = GetTickCount();
  // The signed difference keeps the order right when the tick count wraps: 0xFFFFFFF0 against 0x10
  // gives -32, so the first is earlier. This holds while the two are less than 2^31 ms apart.
  const auto before = [](uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; };
  // At least 1, because the remainder below divides by it.
  const int64_t period = std::max<uint32_t>(grid.period, 1);
  // The grid's first tick after t.
  const auto nextTick = [&](uint32_t t) {
    // grid.tick may lie after t, so a negative remainder is brought into 0 to period - 1. With a
    // grid through 1000 and a period of 50, 980 gives 30 and the next tick 1000, 1120 gives 20 and
    // 1150, and 1100 gives 0 and 1150: the result always lies after t.
    const int64_t into = ((static_cast<int64_t>(static_cast<int32_t>(t - grid.tick)) % period) + period) % period;
    return t + static_cast<uint32_t>(period - into);
  };
  uint32_t last = 0;
  bool ticked = false;
  // Only the last tick before an event or now is drawn: its frame repaints
  // every rectangle the ticks before it left dirty.
  const auto tickAt = [&](uint32_t t, bool draw) {
    // With this lag Now() inside Tick starts from t instead of the present.
    m_nClockLag = now - t;
    Tick(rect, draw);
    last = t;
    ticked = true;
  };
  // Ticks after at up to until. Nothing runs while the page is idle; an
  // effect still running after many ticks (one repeating to the end of the
  // slide) takes one step to the last of them.
  const auto tickUntil = [&](uint32_t& at, uint32_t until) {
    int count = 0;
    // With a grid through 1000, a period of 50, at 1000 and until 1120, the tick at 1050 runs
    // undrawn because 1100 still follows it, the one at 1100 is drawn, and 1150 ends the loop.
    for (uint32_t next = nextTick(at); !before(until, next); next = nextTick(at)) {
      // The page may go idle right after an undrawn tick; the rectangles that tick left are
      // painted after the loop.
      if (IsIdle()) break;
      if (++count > kMaxCatchUpTicks) {
        // The last grid tick not after until: for until 1120 on the grid above, 1150 - 50 = 1100.
        // The ticks skipped before it are never run, so the effects must cope with one long step.
        const uint32_t lastTick = nextTick(until) - static_cast<uint32_t>(period);
        if (before(at, lastTick)) tickAt(lastTick, true);
        break;
      }
      tickAt(next, before(until, nextTick(next)));
      at = next;
    }
    // What the last ticks left to draw.
    if (!m_aDirtyRects.empty()) Animate();
    at = until;
  };
  // A first event dated in the future starts the replay at the present, which keeps the clock lag
  // from going negative.
  uint32_t at = before(now, events.front().tick) ? now : events.front().tick;
  for (const PDDatedAnimEvent& e : events) {
    // In order, and none after now.
    uint32_t due = before(e.tick, at) ? at : e.tick;
    // With now at 500, events dated 100, 90 and 9999 are played at 100, 100 and 500.
    if (before(now, due)) due = now;
    tickUntil(at, due);
    // tickUntil leaves the lag at its last tick, which may lie before the event. It is set again
    // so that what the event starts through Now() counts from its due time.
    m_nClockLag = now - due;
    OnAnimEventReceive(e.type, e.context.get(), rect, e.value);
  }
  tickUntil(at, now);
  // Live ticks read the same clock, and a lag left here would keep them running in the past.
  m_nClockLag = 0;
  return ticked && last == now;
}

int CPDTimeLine::OnTimer(tagPDRect* rect) {
  Tick(rect, true);
  return 1;
}

void CPDTimeLine::Tick(tagPDRect* rect, bool draw) {
  // Read once, so that the three passes agree on the time even if the clock moves between them.
  // Animate follows them because it paints the rectangles they add; with draw false these stay
  // queued for a later frame.
  const uint32_t t = Now();
  OnAutoAnimationTimer(rect, t);
  OnMonitorTimer(rect, t);
  OnAnimateTimer(rect, t);
  if (draw) Animate();
  Determine();
}

void CPDTimeLine::OnAutoAnimationTimer(tagPDRect* rect, uint32_t tick) {
  // A negative state means automatic playing is off; StopAutoAnimation writes -10 for this.
  if (m_nAutoAnimationState >= 0 && m_pMainSequence != nullptr) {
    m_pMainSequence->OnAutoAnimationTimer(OffscreenHandle(), rect, tick);
  }
}

int CPDTimeLine::OnMonitorTimer(tagPDRect* rect, uint32_t tick) {
  // After FinishAnimation there is no off-screen context, and a timer still running then advances
  // nothing here.
  if (m_hOffscreenGC == nullptr) return 0;
  for (CPDSequence* s : AllSequences()) s->OnMonitorTimer(OffscreenHandle(), tick, rect, this);
  return 1;
}

int CPDTimeLine::OnAnimateTimer(tagPDRect* rect, uint32_t tick) {
  if (m_hOffscreenGC == nullptr) return 0;
  for (CPDSequence* s : AllSequences()) s->OnAnimateTimer(OffscreenHandle(), tick, rect, this);
  return 1;
}

int CPDTimeLine::Determine() {
  for (CPDSequence* s : AllSequences()) s->Determine();
  return 1;
}

void CPDTimeLine::InitializeTrigger() {
  if (m_pMainSequence != nullptr) m_pMainSequence->InitializeTrigger(this, 1);
  for (CPDSequence* s : m_aInteractiveSequences) {
    if (s != nullptr) s->InitializeTrigger(this, 0);
  }
}

// ---- user steps -----------------------------------------------------------------

bool CPDTimeLine::OnForwardOne(tagPDRect* rect) {
  if (m_pMainSequence == nullptr) return false;
  // Sent before the step, so the context in it is the state the step starts from. The receiver
  // aligns to that state and then takes the same step itself.
  OnAnimEventSend(kForwardOne, m_pAnimContext.get(), 0);
  if (m_hOffscreenGC != nullptr && m_pMainSequence->OnForwardOne(OffscreenHandle(), rect, this)) {
    CreateTimer();
    return true;
  }
  CPDWbPage* page = GetOwnPage();
  CPDDocument* doc = DocumentOf(*this);
  // Page numbers count from zero: in a document of 10 pages, page 9 gives 10 == 9 + 1, so the last
  // page keeps its timer and contexts. On other pages they are released, and false tells the
  // caller that nothing was left to play here.
  if (page != nullptr && doc != nullptr && doc->GetPageCount() != static_cast<unsigned long>(page->GetPageNo()) + 1) {
    // The next page starts from its beginning.
    OnAnimEventSend(kClearAnimContext, nullptr, static_cast<unsigned long>(page->GetPageNo()) + 1);
    DestroyTimer();
    FinishAnimation();
  }
  return false;
}

bool CPDTimeLine::OnBackwardOne(tagPDRect* rect) {
  if (m_pMainSequence == nullptr) return false;
  OnAnimEventSend(kBackwardOne, m_pAnimContext.get(), 0);
  if (m_pMainSequence->OnBackwardOne(OffscreenHandle(), rect, this)) return true;
  CPDWbPage* page = GetOwnPage();
  // Off the first page the step leads away from this page, so its timer and contexts go. On the
  // first page the contexts stay, and the timer stops only when no object is being animated.
  if (page != nullptr && page->GetPageNo() != 0) {
    DestroyTimer();
    FinishAnimation();
  } else if (m_aAnimObjects.empty()) {
    DestroyTimer();
  }
  return false;
}

bool CPDTimeLine::OnShapeTrigger(tagPDRect* rect, CPDSequence* interactive) {
  if (interactive == nullptr) return false;
  // The sequence travels as its global id, which the receiver turns back into a sequence with
  // GetSequenceByGlobalID.
  OnAnimEventSend(kShapeTrigger, m_pAnimContext.get(), static_cast<unsigned long>(GetGlobalIDBySequence(interactive)));
  if (interactive->OnShapeTrigger(OffscreenHandle(), rect, this)) {
    CreateTimer();
    return true;
  }
  return false;
}

bool CPDTimeLine::OnFlushAll(tagPDRect* rect) {
  OnAnimEventSend(kFlushAll, nullptr, 0);
  if (m_pMainSequence != nullptr) m_pMainSequence->OnFlushAll(OffscreenHandle(), rect, this);
  // The flush event carries no context, since the receiver flushes without aligning. The context
  // is sent afterwards, when it can hold what the flush recorded.
  OnAnimEventSend(kSaveAnimContext, m_pAnimContext.get(), 0);
  return true;
}

// ---- automatic playing, freezing, resets -----------------------------------------

bool CPDTimeLine::StartAutoAnimation(tagPDRect* rect, unsigned long value) {
  PrepareAnimation();
  // Cut to 32 bits and read as signed: 0xFFFFFFFF becomes -1, and OnAutoAnimationTimer then leaves
  // the main sequence alone.
  m_nAutoAnimationState = static_cast<int32_t>(static_cast<uint32_t>(value));
  const uint32_t t = Now();
  // Interactive sequences are flushed at once, without waiting for their triggers; the main
  // sequence alone is played over time.
  for (CPDSequence* s : m_aInteractiveSequences) {
    if (s != nullptr) s->OnFlushAll(OffscreenHandle(), rect, this);
  }
  return m_pMainSequence == nullptr || m_pMainSequence->StartAutoAnimation(OffscreenHandle(), rect, t);
}

void CPDTimeLine::StopAutoAnimation() {
  m_nAutoAnimationState = -10;
  if (m_pMainSequence != nullptr) m_pMainSequence->StopAutoAnimation();
}

uint32_t CPDTimeLine::GetAutoAnimationDuration(unsigned char fromCurrent) const {
  return m_pMainSequence != nullptr ? m_pMainSequence->GetAutoAnimationDuration(fromCurrent) : 0;
}

void CPDTimeLine::FreezeAnimation(unsigned char bReleaseAnimationResource) {
  // MeltAnimation measures the pause from this mark, so a second freeze before the melt would
  // shorten it.
  m_dwFrozenTick = Now();
  DestroyTimer();
  if (bReleaseAnimationResource != 0) FinishAnimation();
}

void CPDTimeLine::MeltAnimation(unsigned char bRebuildAnimationResource) {
  CreateTimer();
  if (bRebuildAnimationResource != 0) PrepareAnimation();
  // Frozen at 5000 and melted at 8000, the sequences' trigger ticks are delayed by 3000 ms, so the
  // pause does not use up their waiting time. The unsigned difference stays right when the tick
  // count wraps.
  DelayTriggerTick(Now() - m_dwFrozenTick);
}

void CPDTimeLine::DelayTriggerTick(uint32_t ms) {
  for (CPDSequence* s : AllSequences()) s->DelayTriggerTick(ms);
}

void CPDTimeLine::ResetAnimating(unsigned char bResetChild) {
  // The objects and their reference counts are cleared together. With the dirty rectangles gone as
  // well, Animate returns at once until something is dirty again.
  m_aAnimObjects.clear();
  m_aAnimObjectRefCounts.clear();
  FreeDirtyRects();
  if (bResetChild != 0) {
    for (CPDSequence* s : AllSequences()) s->ResetAnimating(bResetChild);
  }
}

void CPDTimeLine::FinishAnimating(unsigned char bFinishChild) {
  if (bFinishChild == 0) return;
  for (CPDSequence* s : AllSequences()) s->FinishAnimating(bFinishChild);
}

bool CPDTimeLine::IsInAnimating() const { return m_pMainSequence != nullptr && m_pMainSequence->IsInAnimating(); }

bool CPDTimeLine::IsInteractiveSequenceAnimating() const {
  return std::any_of(m_aInteractiveSequences.begin(), m_aInteractiveSequences.end(),
                     [](const CPDSequence* s) { return s != nullptr && s->IsInAnimating(); });
}

bool CPDTimeLine::HasAnimationExist(unsigned char kind) const {
  return m_pMainSequence != nullptr && m_pMainSequence->HasAnimationExist(kind);
}

// ---- events ---------------------------------------------------------------------

int CPDTimeLine::OnAnimEventSend(unsigned char type, const CPDAnimContext* context, unsigned long value) {
  CPDWbPage* page = GetOwnPage();
  if (page == nullptr) return 0;
  CPDDocument* doc = page->GetPDDocument();
  if (doc != nullptr && doc->IsPresenter()) {
    PDDebugInfo(L"CPDTimeLine::OnAnimEventSend(%ls, value=%d, sequences=%d, effects=%d)", EventName(type),
                static_cast<int>(value), context != nullptr ? static_cast<int>(context->GetSequenceStatusCount()) : -1,
                context != nullptr ? static_cast<int>(context->GetEffectStatusCount()) : -1);
  }
  page->OnAnimEventSend(type, context, value);
  return 0;
}

int CPDTimeLine::OnAnimEventReceive(unsigned char type, const CPDAnimContext* context, tagPDRect* rect,
                                    unsigned long value) {
  switch (type) {
    case kForwardOne: OnAnimEventForwardOne(context, rect); break;
    case kBackwardOne: OnAnimEventBackwardOne(context, rect); break;
    // The detour through 32 bits restores the sign: 0xFFFFFFFF arrives as -1 and is refused by the
    // range check of the handler.
    case kShapeTrigger: OnAnimEventShapeTrigger(context, rect, static_cast<int32_t>(static_cast<uint32_t>(value))); break;
    case kClearAnimContext: OnAnimEventClearAnimContext(value); break;
    case kRestoreAnimContext: OnAnimEventRestoreAnimContext(context, rect, static_cast<unsigned char>(value)); break;
    case kFlushAll: OnAnimEventFlushAll(context, rect); break;
    default: PDDebugInfo(L"CPDTimeLine::OnAnimEventReceive: error, event %d not handled", static_cast<int>(type));
  }
  return 0;
}

bool CPDTimeLine::ContextDiffers(const CPDAnimContext* received) const {
  // Without a local context there is nothing to align, so even a received one counts as equal. A
  // missing received context does differ from a local one, but RestoreAnimContext ignores null, so
  // Align then just renews the snapshot.
  if (m_pAnimContext == nullptr) return false;
  if (received == nullptr) return true;
  return !(*received == *m_pAnimContext);
}

void CPDTimeLine::Align(const CPDAnimContext* received, tagPDRect* rect) {
  // Restoring reverts and flushes effects, so it is skipped when both sides already agree.
  if (!ContextDiffers(received)) return;
  RestoreAnimContext(received, rect);
  UpdateSnapshot();
}

void CPDTimeLine::OnAnimEventForwardOne(const CPDAnimContext* context, tagPDRect* rect) {
  if (m_pMainSequence == nullptr) return;
  Align(context, rect);
  if (m_hOffscreenGC != nullptr && m_pMainSequence->OnForwardOne(OffscreenHandle(), rect, this)) CreateTimer();
}

void CPDTimeLine::OnAnimEventBackwardOne(const CPDAnimContext* context, tagPDRect* rect) {
  if (m_pMainSequence == nullptr) return;
  Align(context, rect);
  m_pMainSequence->OnBackwardOne(OffscreenHandle(), rect, this);
}

void CPDTimeLine::OnAnimEventShapeTrigger(const CPDAnimContext* context, tagPDRect* rect, long globalId) {
  // Id 0 names the main sequence when there is one; without one it is the
  // first interactive sequence, as the sender numbers it.
  if (globalId < 0 || globalId > 0xFFFF || (globalId == 0 && m_pMainSequence != nullptr)) return;
  // The range check makes this cast lossless; 65536 would otherwise turn into 0 and name another
  // sequence. The lookup comes before Align, so an unknown id leaves the display as it is.
  CPDSequence* sequence = GetSequenceByGlobalID(static_cast<unsigned short>(globalId));
  if (sequence == nullptr) return;
  Align(context, rect);
  if (sequence->OnShapeTrigger(OffscreenHandle(), rect, this)) CreateTimer();
}

void CPDTimeLine::OnAnimEventFlushAll(const CPDAnimContext*, tagPDRect* rect) {
  if (m_pMainSequence != nullptr) m_pMainSequence->OnFlushAll(OffscreenHandle(), rect, this);
}

void CPDTimeLine::OnAnimEventClearAnimContext(unsigned long pageNumber) {
  // The page is the one named in the event, not necessarily this one: OnForwardOne sends the
  // number of the page that follows.
  if (CPDDocument* doc = DocumentOf(*this)) doc->SetAnimContext(nullptr, pageNumber);
}

void CPDTimeLine::OnAnimEventRestoreAnimContext(const CPDAnimContext* context, tagPDRect* rect, unsigned char) {
  if (IsReplaying(DocumentOf(*this))) {
    // When both contexts are null ones there is nothing to revert or flush, and only the triggers
    // are set up again.
    if (context != nullptr && m_pAnimContext != nullptr && context->IsNull() && m_pAnimContext->IsNull()) {
      InitializeTrigger();
      return;
    }
    if (!ContextDiffers(context)) return;
    RestoreAnimContext(context, rect);
    // A null context puts the page back at its start: the restore has reverted the recorded
    // effects, and what is still animating is dropped before the triggers are set up afresh.
    if (context != nullptr && context->IsNull()) {
      ResetAnimating(1);
      InitializeTrigger();
    }
    UpdateSnapshot();
    return;
  }
  Align(context, rect);
}

// ---- the animation context ------------------------------------------------------

void CPDTimeLine::SetAnimContext(const CPDAnimContext* context) {
  if (CPDWbPage* page = GetOwnPage()) page->SetAnimContext(context);
}

void CPDTimeLine::RecordEffectStatus(CPDEffect* effect, CPDSequence* sequence, unsigned char kind,
                                     unsigned long elapsed) {
  if (effect == nullptr || sequence == nullptr || m_pAnimContext == nullptr) return;
  tagPDEffectStatus rec{};
  rec.sequenceId = static_cast<uint16_t>(GetGlobalIDBySequence(sequence));
  rec.effectId = effect->GetPDEffectStru().effectIndex;
  const int seq = rec.sequenceId, eff = rec.effectId;
  // Kind 1 adds a status with state and time zero, 2 stores the elapsed time, 3 marks the effect
  // ended with state 1, and 4 takes the status out again. Each refreshes the document's copy for
  // this page; ending and removing also send the context.
  switch (kind) {
    case 1:
      PDDebugInfo(L"EFFECT_RECORD_ADD: sequence=%d, effect=%d", seq, eff);
      m_pAnimContext->AddOneEffectStatus(new CPDEffectStatus(rec));
      SetAnimContext(m_pAnimContext.get());
      break;
    case 2:
      PDDebugInfo(L"EFFECT_RECORD_PEND: sequence=%d, effect=%d", seq, eff);
      rec.time = static_cast<uint32_t>(elapsed);
      m_pAnimContext->ResetOneEffectStatus(new CPDEffectStatus(rec));
      SetAnimContext(m_pAnimContext.get());
      break;
    case 3:
      PDDebugInfo(L"EFFECT_RECORD_END: sequence=%d, effect=%d", seq, eff);
      rec.state = 1;
      m_pAnimContext->ResetOneEffectStatus(new CPDEffectStatus(rec));
      SetAnimContext(m_pAnimContext.get());
      OnAnimEventSend(kSaveAnimContext, m_pAnimContext.get(), 0);
      break;
    case 4:
      PDDebugInfo(L"EFFECT_RECORD_REMOVE: sequence=%d, effect=%d", seq, eff);
      m_pAnimContext->RemoveOneEffectStatus(new CPDEffectStatus(rec));
      SetAnimContext(m_pAnimContext.get());
      OnAnimEventSend(kSaveAnimContext, m_pAnimContext.get(), 0);
      break;
    default:
      break;
  }
}

void CPDTimeLine::RecordSequenceStatus(CPDSequence* sequence, long nextIndex, unsigned long elapsed) {
  if (sequence == nullptr || m_pAnimContext == nullptr) return;
  tagSequenceStatus rec{};
  rec.sequenceId = static_cast<uint16_t>(GetGlobalIDBySequence(sequence));
  rec.currentEffect = static_cast<int32_t>(nextIndex);
  rec.elapsed = static_cast<uint32_t>(elapsed);
  m_pAnimContext->AddOneSequenceStatus(new CPDSequenceStatus(rec));
  SetAnimContext(m_pAnimContext.get());
}

CPDAnimContext* CPDTimeLine::SaveAnimContext() {
  const uint32_t t = Now();
  const std::vector<CPDSequence*> all = AllSequences();
  // Effects still pending are recorded before the sequences, and both passes use the same t, so
  // their times fit together.
  for (CPDSequence* s : all) s->RecordPendEffects(t);
  for (CPDSequence* s : all) {
    if (std::unique_ptr<CPDSequenceStatus> status = s->SaveSequenceStatus(t)) {
      m_pAnimContext->AddOneSequenceStatus(status.release());
    }
  }
  // The timeline keeps ownership. The pointer is good until RestoreAnimContext replaces the local
  // context.
  return m_pAnimContext.get();
}

void CPDTimeLine::RestoreAnimContext(const CPDAnimContext* context, tagPDRect* rect) {
  if (context == nullptr) return;
  const uint32_t t = Now();
  // The given context may be the document's copy for this page, which the
  // reverts below replace: both copies are taken first. The one walked
  // stays as received while the local one changes as the effects and
  // sequences record what they do.
  std::unique_ptr<CPDAnimContext> clone = context->Clone();
  std::unique_ptr<CPDAnimContext> received = context->Clone();
  // Checked before anything is reverted, so a failed copy leaves the page and its local context
  // untouched.
  if (clone == nullptr || received == nullptr) return;
  if (m_pAnimContext != nullptr) {
    // The reverts take their statuses out of the old local context, so it must live until they are
    // done.
    RevertEffectsStatus(m_pAnimContext.get(), rect);
    m_pAnimContext.reset();
  }
  // The new context has to be in place before the flush and the sequences below, because
  // RecordEffectStatus and RecordSequenceStatus write into it and record nothing without one.
  m_pAnimContext = std::move(clone);
  PrepareAnimation();
  OnAnimEventSend(kRestoreAnimContext, m_pAnimContext.get(), 0);
  // Ended effects get their final state first; the sequences then pick up from their own statuses
  // with the common time t.
  FlushEffectsStatus(received.get(), rect);
  for (unsigned long i = 0; i < received->GetSequenceStatusCount(); ++i) {
    const CPDSequenceStatus* status = received->GetSequenceStatusAt(i);
    if (status == nullptr) continue;
    CPDSequence* s = GetSequenceByGlobalID(status->GetPDSequenceStatusStru().sequenceId);
    if (s != nullptr) s->RestoreAnimContext(OffscreenHandle(), rect, m_pAnimContext.get(), status, t);
  }
  // The rectangles collected on the way are dropped unpainted. The event handlers call
  // UpdateSnapshot afterwards to show the result, and another caller must likewise repaint the
  // page.
  FreeDirtyRects();
  CreateTimer();
}

void CPDTimeLine::RevertEffectsStatus(CPDAnimContext* context, tagPDRect* rect) {
  if (context == nullptr) return;
  // Every revert removes its own status from the local context: walk the
  // pairs as they were before the first one.
  std::vector<std::pair<uint16_t, uint16_t>> pairs;
  for (unsigned long i = 0; i < context->GetEffectStatusCount(); ++i) {
    if (const CPDEffectStatus* st = context->GetEffectStatusAt(i)) {
      pairs.emplace_back(st->GetPDEffectStatusStru().sequenceId, st->GetPDEffectStatusStru().effectId);
    }
  }
  // Backwards, so that an effect is undone before the ones recorded ahead of it, whose result it
  // may have built on.
  for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
    CPDSequence* s = GetSequenceByGlobalID(it->first);
    CPDEffect* e = s != nullptr ? s->GetEffectAt(it->second) : nullptr;
    if (e == nullptr) continue;
    e->Revert(OffscreenHandle(), rect, this, 0);
    // Mirrors FlushEffectsStatus, where the call with a null effect closes the sequence after its
    // last effect. Going back, that closing call is undone before the last effect's own.
    if (static_cast<unsigned long>(it->second) + 1 == s->GetEffectCount()) s->BeforeEffect(nullptr, 0);
    s->BeforeEffect(e, 0);
  }
}

void CPDTimeLine::FlushEffectsStatus(CPDAnimContext* context, tagPDRect* rect) {
  if (context == nullptr) return;
  for (unsigned long i = 0; i < context->GetEffectStatusCount(); ++i) {
    const CPDEffectStatus* st = context->GetEffectStatusAt(i);
    // State 0 marks an effect not recorded as ended, which must not jump to its final state here.
    if (st == nullptr || st->GetPDEffectStatusStru().state == 0) continue;
    CPDSequence* s = GetSequenceByGlobalID(st->GetPDEffectStatusStru().sequenceId);
    CPDEffect* e = s != nullptr ? s->GetEffectAt(st->GetPDEffectStatusStru().effectId) : nullptr;
    if (e == nullptr) continue;
    e->Flush(OffscreenHandle(), rect, this, 0);
    s->AfterEffect(e, 0);
    // In a sequence of 5 effects, id 4 is the last, as 4 + 1 == 5, and the sequence gets its
    // closing call.
    if (static_cast<unsigned long>(st->GetPDEffectStatusStru().effectId) + 1 == s->GetEffectCount()) {
      s->AfterEffect(nullptr, 0);
    }
  }
}

// ---- repair of old effect records -----------------------------------------------

namespace {

// Null entries are skipped but still counted, so the index passed to f is the effect's true
// position in the sequence.
template <typename F>
void ForEachEffect(const CPDSequence* s, F f) {
  if (s == nullptr) return;
  for (unsigned long i = 0; i < s->GetEffectCount(); ++i) {
    if (CPDEffect* e = s->GetEffectAt(static_cast<uint16_t>(i))) f(e, static_cast<long>(i));
  }
}

}  // namespace

// Searches every sequence, and counts just those effects on the same target that animate a
// paragraph numbered 1 or more; a second effect on the whole shape does not count.
bool CPDTimeLine::HasAnotherEffectWithSameID(const CPDEffect* effect) const {
  if (effect == nullptr) return false;
  bool found = false;
  for (const CPDSequence* s : AllSequences()) {
    ForEachEffect(s, [&](CPDEffect* e, long) {
      if (e != effect && e->GetPDEffectStru().targetID == effect->GetPDEffectStru().targetID &&
          e->GetPDEffectStru().paragraph >= 1) {
        found = true;
      }
    });
  }
  return found;
}

bool CPDTimeLine::NeedToRepairAnimateBackGround(const CPDEffect* effect, long index) const {
  if (m_pMainSequence == nullptr || effect == nullptr) return false;
  const tagPDEffect& r = effect->GetPDEffectStru();
  // Only effects ahead of index matter: one with the same target and preset that already plays the
  // text by paragraph without the shape.
  for (long i = 0; i < index; ++i) {
    const CPDEffect* e = m_pMainSequence->GetEffectAt(static_cast<uint16_t>(i));
    if (e == nullptr || e == effect) continue;
    const tagPDEffect& o = e->GetPDEffectStru();
    if (o.targetID == r.targetID && o.paragraph >= 1 && o.presetID == r.presetID && o.information.paragraphLevel == 1 &&
        o.information.shapeIncluded == 0) {
      return true;
    }
  }
  return false;
}

// Fills in missing paragraph levels and settles whether a shape effect includes the shape. It
// changes just records whose level is still 0, and a second run finds nothing more to change.
void CPDTimeLine::RepairEffectsInformation() {
  ForEachEffect(m_pMainSequence, [&](CPDEffect* e, long i) {
    tagPDEffect& r = e->GetPDEffectStru();
    if (r.paragraph >= 1) {
      // The forward walk matters: NeedToRepairAnimateBackGround looks for level 1 on earlier
      // effects, which this line may just have set.
      if (r.information.paragraphLevel == 0) r.information.paragraphLevel = 1;
    } else if (r.paragraph == 0 && r.information.shapeIncluded != 0 && r.information.paragraphLevel == 0) {
      if (HasAnotherEffectWithSameID(e)) r.information.paragraphLevel = 1;
      // Overrides the line above. Take paragraph 1 of a target at index 0 and its whole shape at
      // index 1, with the same preset: the paragraph gets level 1, the shape first gets level 1
      // too, and then both its fields go back to 0.
      if (NeedToRepairAnimateBackGround(e, i)) {
        r.information.shapeIncluded = 0;
        r.information.paragraphLevel = 0;
      }
    }
  });
  // Interactive effects get no background check, since that one searches the main sequence alone,
  // and a shape effect is changed only when its iterateType is 0.
  for (const CPDSequence* s : m_aInteractiveSequences) {
    ForEachEffect(s, [&](CPDEffect* e, long) {
      tagPDEffect& r = e->GetPDEffectStru();
      if (r.paragraph >= 1) {
        if (r.information.paragraphLevel == 0) r.information.paragraphLevel = 1;
      } else if (r.paragraph == 0 && r.information.shapeIncluded != 0 && r.information.paragraphLevel == 0 && r.information.iterateType == 0 &&
                 HasAnotherEffectWithSameID(e)) {
        r.information.paragraphLevel = 1;
      }
    });
  }
}

void CPDTimeLine::IntializeExtraBehaviors() {
  ForEachEffect(m_pMainSequence, [](CPDEffect* e, long) {
    if (e->GetAnimUnitCount() >= 1) e->CreateExtraBehaviors();
  });
  for (const CPDSequence* s : m_aInteractiveSequences) {
    // Stricter than for the main sequence: here an effect must also animate a paragraph, so
    // whole-shape effects get no extra behaviors.
    ForEachEffect(s, [](CPDEffect* e, long) {
      if (e->GetPDEffectStru().paragraph >= 1 && e->GetAnimUnitCount() >= 1) e->CreateExtraBehaviors();
    });
  }
}
