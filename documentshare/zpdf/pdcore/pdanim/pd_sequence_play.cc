// A sequence on the ticks: effects start, repeat and end; after-previous
// steps and end-of-slide effects follow by themselves; automatic playing;
// the sequence's state in the animation context; resets.
#include <algorithm>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_context.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/model/pd_remote_endpoint.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_sequence.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

// Moves the running step forward by one tick: each effect not yet played is ended, restarted or
// started by the time since m_nTriggerTick, then the active ones get the tick themselves. Once the
// finished count reaches the list size nothing more happens, not even for active effects.
void CPDSequence::OnMonitorTimer(void* context, uint32_t tick, tagPDRect* rect, CPDTimeLine* timeLine) {
  const size_t n = m_aTriggerEffects.size();
  if (m_nFinishedCount >= n) return;
  // Signed on purpose: a trigger tick that lies ahead gives a negative time, so trigger 1500 at
  // tick 1000 reads as -500 and not as a huge delay.
  const auto elapsed = static_cast<int32_t>(tick - m_nTriggerTick);
  const long count = static_cast<long>(GetEffectCount());
  // Walked as it was: what an effect's start or end calls may change the
  // lists.
  const std::vector<CPDEffect*> step = m_aTriggerEffects;
  for (CPDEffect* e : step) {
    if (e == nullptr || e->IsAnimated()) continue;
    unsigned char restart = 0, reverse = 0;
    if (e->TimerEndAnimation(elapsed, restart, reverse)) {
      if (restart != 0) {
        // The active list doesn't check for duplicates, so an effect that is still running must
        // not be added again. The restart gives the effect a trigger tick of its own; the step's
        // tick stays as it was.
        if (!e->IsInAnimating()) AddOneActiveEffect(e);
        e->SetReverse(reverse, 0);
        e->SetTriggerTick(tick);
      } else {
        // An effect can reach its end without having been started on an earlier tick. The
        // after-effect actions that its start would have applied are then made up for here.
        if (!e->IsInAnimating() && !e->IsAnimated()) AfterEffect(e, 1);
        e->Flush(context, rect, timeLine, 1);
        RemoveOneActiveEffect(e);
        ++m_nFinishedCount;
        if (IndexOf(e) + 1 == count) FinishAllAnimating();
      }
    } else if (e->TimerTrigAnimation(elapsed)) {
      AfterEffect(e, 1);
      AddOneActiveEffect(e);
      e->SetReverse(0, 1);
      e->SetTriggerTick(tick);
    }
  }
  // Copied only now, so that effects started in the loop above get this same tick too.
  const std::vector<CPDEffect*> active = m_aActiveEffects;
  for (CPDEffect* e : active) {
    if (e != nullptr) e->OnMonitorTimer(context, tick, rect, timeLine);
  }
}

// Follows the order of the trigger list, not of the active list. An effect that isn't active only
// adds its current rectangle to the dirty area.
void CPDSequence::OnAnimateTimer(void* context, uint32_t tick, tagPDRect* rect, CPDTimeLine* timeLine) {
  const auto isActive = [&](const CPDEffect* e) {
    return std::find(m_aActiveEffects.begin(), m_aActiveEffects.end(), e) != m_aActiveEffects.end();
  };
  for (CPDEffect* e : m_aTriggerEffects) {
    if (e == nullptr) continue;
    if (isActive(e)) {
      e->OnAnimateTimer(context, tick, rect, timeLine);
    } else if (timeLine != nullptr) {
      const tagPDRect r = e->GetCurDrawingRect();
      timeLine->AddOneDirtyRect(&r);
    }
  }
}

void CPDSequence::AddOneActiveEffect(CPDEffect* effect) {
  if (effect == nullptr) return;
  m_aActiveEffects.push_back(effect);
  if (m_pTimeLine != nullptr) m_pTimeLine->RecordEffectStatus(effect, this, 1, 0);
}

void CPDSequence::RemoveOneActiveEffect(CPDEffect* effect) {
  m_aActiveEffects.erase(std::remove(m_aActiveEffects.begin(), m_aActiveEffects.end(), effect),
                         m_aActiveEffects.end());
}

// Appends the end-of-slide effects in first..last that haven't finished to the tail of the trigger
// list and counts them. Other methods rely on this layout: the step's own effects come first, the
// last m_nEndOfSlideCount entries are the repeating ones. A last below first adds nothing and
// leaves the count at 0.
void CPDSequence::RepeatUntilEndOfSlide(long first, long last, CPDTimeLine*) {
  last = std::min(last, static_cast<long>(GetEffectCount()) - 1);
  m_nEndOfSlideCount = 0;
  for (long i = std::max(first, 0l); i <= last; ++i) {
    CPDEffect* e = GetEffectAt(static_cast<uint16_t>(i));
    if (e == nullptr || e->IsAnimated() || !IsEndOfSlide(e)) continue;
    m_aTriggerEffects.push_back(e);
    e->ResetAnimating(1);
    ++m_nEndOfSlideCount;
  }
}

// Takes them off the active list only. They stay in the trigger list, where OnMonitorTimer can
// start them again from the new trigger tick.
void CPDSequence::StopEndOfSlideEffectsRunning() {
  for (CPDEffect* e : m_aTriggerEffects) {
    if (IsEndOfSlide(e)) RemoveOneActiveEffect(e);
  }
}

// Decides whether the current step is over and what follows it: an after-previous step, the
// end-of-slide effects alone, or rest. Returns true when the step was over. With 5 entries of
// which 2 are end-of-slide, it is over at a finished count of 3.
bool CPDSequence::Determine() {
  const size_t n = m_aTriggerEffects.size();
  // FinishAnimating and ResetAnimating empty the list but leave m_nEndOfSlideCount, so the cap
  // keeps n - k from wrapping below zero.
  const size_t k = std::min<size_t>(m_nEndOfSlideCount, n);
  if (!((m_nFinishedCount > 0 && m_nFinishedCount == n - k) || StartAfterPreviousEffect())) return false;
  CPDEffect* lastOwn = n - k >= 1 ? m_aTriggerEffects[n - k - 1] : nullptr;
  CPDEffect* next = GetNextEffect(lastOwn);
  if (next != nullptr && next->IsTriggeredAfterPrevious()) {
    RemoveAnimObjects(0);
    BuildInTriggerEffects(next);
    // End-of-slide effects of earlier steps go on beside the new one: if next has index 4, effects
    // 0 to 3 are looked through.
    RepeatUntilEndOfSlide(0, IndexOf(next) - 1, m_pTimeLine);
    if (!m_aTriggerEffects.empty()) {
      AddAnimObjects(1);
      SetTriggerTick(Now());
      StopEndOfSlideEffectsRunning();
    }
    return true;
  }
  // Only end-of-slide effects are left to run. The rebuilt list has no own effects, so n - k is 0
  // and neither condition at the top can hold until another step is built.
  if (k > 0) {
    RemoveAnimObjects(0);
    m_aTriggerEffects.clear();
    if (lastOwn != nullptr) RepeatUntilEndOfSlide(0, IndexOf(lastOwn), m_pTimeLine);
    if (!m_aTriggerEffects.empty()) {
      AddAnimObjects(1);
      SetTriggerTick(Now());
      m_nFinishedCount = 0;
      StopEndOfSlideEffectsRunning();
    }
  } else {
    RemoveAnimObjects(1);
    FinishAnimating(0);
  }
  // Reached only when no after-previous step takes over, so the wait for the next automatic click
  // starts at the real end of the chain.
  if (m_bAutoAnimation) EnableAutoAnimationTimer(1, Now());
  return true;
}

// Covers steps that can't reach the full finished count because an own effect repeats indefinitely
// or until the end of the slide. Each remaining own effect must have finished, and the longest
// end-of-slide effect must have run once: with durations 500 and 800, elapsed 800 is still false
// and 801 is true. A step with indefinite effects alone lets the next one start at once.
bool CPDSequence::StartAfterPreviousEffect() const {
  const size_t n = m_aTriggerEffects.size();
  const size_t k = std::min<size_t>(m_nEndOfSlideCount, n);
  if (n == 0 || n - k == 0) return false;
  CPDEffect* next = GetNextEffect(m_aTriggerEffects[n - k - 1]);
  if (next == nullptr || !next->IsTriggeredAfterPrevious()) return false;
  const uint32_t elapsed = Now() - m_nTriggerTick;
  bool indefinite = false, endless = false, done = false;
  uint32_t maxDuration = 0;
  for (size_t i = 0; i < n - k; ++i) {
    const CPDEffect* e = m_aTriggerEffects[i];
    if (e == nullptr) continue;
    const uint32_t duration = e->GetPDEffectStru().timing.duration;
    if (IsIndefinite(e)) {
      indefinite = true;
    } else if (IsEndOfSlide(e)) {
      endless = true;
      maxDuration = std::max(maxDuration, duration);
    } else if (e->IsAnimated() && duration <= elapsed) {
      done = true;
    } else {
      return false;
    }
  }
  if (!endless && !indefinite) return false;
  if (done || endless) return static_cast<int32_t>(elapsed) > static_cast<int32_t>(maxDuration);
  return true;
}

// Acts only in automatic playing and when no click step is left, that is, when the next click
// index equals the effect count.
void CPDSequence::FinishAllAnimating() {
  if (m_bAutoAnimation && m_nNextToClickEffectIndex == static_cast<long>(GetEffectCount()) &&
      m_pTimeLine != nullptr) {
    m_pTimeLine->AdjustAdvanceRemaining(5);
  }
}

// ---- automatic playing ----------------------------------------------------

bool CPDSequence::StartAutoAnimation(void* context, tagPDRect* rect, uint32_t) {
  m_bAutoAnimation = true;
  const long count = static_cast<long>(GetEffectCount());
  if (count == 0) return true;
  const long i = std::max<long>(m_nNextToClickEffectIndex, 0);
  CPDEffect* e = i < count ? GetEffectAt(static_cast<uint16_t>(i)) : nullptr;
  // Clicks at once only if the next effect waits for a click. The timer stays off while that step
  // runs; Determine turns it on when the step ends.
  if (e != nullptr && e->IsTriggeredOnClick()) {
    if (m_pTimeLine != nullptr) {
      m_pTimeLine->OnAnimEventSend(129, m_pTimeLine->GetAnimContect(), 0);
      OnForwardOne(context, rect, m_pTimeLine);
    }
    EnableAutoAnimationTimer(0, 0);
  }
  return true;
}

void CPDSequence::EnableAutoAnimationTimer(unsigned char on, uint32_t tick) {
  if (!m_bAutoAnimation) return;
  m_bAutoTimerOn = on != 0;
  m_nAutoTimerTick = tick;
}

void CPDSequence::OnAutoAnimationTimer(void* context, tagPDRect* rect, uint32_t tick) {
  // The unsigned difference also holds when the tick counter wraps. Armed at 10000, it fires from
  // 12000 on, once, and must be armed again.
  if (!m_bAutoTimerOn || tick - m_nAutoTimerTick < kAutoClickMs) return;
  if (m_nNextToClickEffectIndex < static_cast<long>(GetEffectCount()) && m_pTimeLine != nullptr) {
    m_pTimeLine->OnAnimEventSend(129, m_pTimeLine->GetAnimContect(), 0);
    OnForwardOne(context, rect, m_pTimeLine);
  }
  EnableAutoAnimationTimer(0, 0);
}

void CPDSequence::StopAutoAnimation() {
  // Must come before the flag is cleared, since EnableAutoAnimationTimer does nothing when
  // automatic playing is off.
  EnableAutoAnimationTimer(0, 0);
  m_bAutoAnimation = false;
}

// Estimates the playing time from the start or from the next click. Trigger types 1 and 3 add
// their delay and duration; others add no time of their own. Type 1 then type 3, with 0 + 500 and
// 100 + 400, gives 500 + 500 + 6000 = 7000; were the second also type 1, the click wait would make
// it 9000.
uint32_t CPDSequence::GetAutoAnimationDuration(unsigned char fromCurrent) const {
  const long count = static_cast<long>(GetEffectCount());
  long start = fromCurrent != 0 ? std::max<long>(m_nNextToClickEffectIndex, 0) : 0;
  // Summed in 64 bits and capped at the end, so a long sequence can't wrap to a short time.
  uint64_t total = 0;
  for (long i = start; i < count; ++i) {
    CPDEffect* e = GetEffectAt(static_cast<uint16_t>(i));
    if (e == nullptr) continue;
    const uint8_t trigger = e->GetPDEffectStru().timing.triggerType;
    if (trigger == 1 || trigger == 3) total += uint64_t{e->GetPDEffectStru().timing.delay} + e->GetTotalDuration(1);
    const CPDEffect* next = i + 1 < count ? GetEffectAt(static_cast<uint16_t>(i + 1)) : nullptr;
    if (i + 1 < count) {
      if (next != nullptr && next->GetPDEffectStru().timing.triggerType == 1) total += kAutoClickMs;
    } else {
      total += 6000;
    }
  }
  return total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
}

// ---- the animation context ------------------------------------------------

namespace {

// Never returns 0, because a saved elapsed of 0 means that no step is running. Equal ticks give 1.
uint32_t ElapsedSince(uint32_t trigger, uint32_t tick) { return trigger < tick ? tick - trigger : 1; }

}  // namespace

void CPDSequence::RecordPendEffects(uint32_t tick) {
  if (m_pTimeLine == nullptr) return;
  for (CPDEffect* e : m_aTriggerEffects) {
    if (e == nullptr || e->IsAnimated() || IsEndOfSlide(e)) continue;
    m_pTimeLine->RecordEffectStatus(e, this, 2, ElapsedSince(m_nTriggerTick, tick));
  }
}

// Saves one of two forms: the next click index with elapsed 0, or, during a step, the index of its
// first own effect with an elapsed of at least 1. RestoreAnimContext tells them apart by the
// elapsed value.
std::unique_ptr<CPDSequenceStatus> CPDSequence::SaveSequenceStatus(uint32_t tick) const {
  tagSequenceStatus rec{};
  const long id = m_pTimeLine != nullptr ? m_pTimeLine->GetGlobalIDBySequence(this) : -1;
  rec.sequenceId = static_cast<uint16_t>(id);
  rec.currentEffect = m_nNextToClickEffectIndex;
  rec.elapsed = 0;
  for (const CPDEffect* e : m_aTriggerEffects) {
    if (e == nullptr || IsEndOfSlide(e)) continue;
    rec.currentEffect = static_cast<int32_t>(IndexOf(e));
    rec.elapsed = ElapsedSince(m_nTriggerTick, tick);
    break;
  }
  return std::make_unique<CPDSequenceStatus>(rec);
}

void CPDSequence::RestoreAnimContext(void* context, tagPDRect* rect, CPDAnimContext*, const CPDSequenceStatus* status,
                                     uint32_t) {
  if (status == nullptr) return;
  const long count = static_cast<long>(GetEffectCount());
  // The index comes from a received context or a recording: kept within
  // -1 .. the effect count.
  m_nNextToClickEffectIndex = std::clamp<int32_t>(status->GetPDSequenceStatusStru().currentEffect, -1,
                                                  static_cast<int32_t>(count));
  m_aTriggerEffects.clear();
  // The elapsed time is only tested, not used to resume midway: the saved step is rebuilt and
  // completed at once.
  if (status->GetPDSequenceStatusStru().elapsed != 0) {
    if (m_nNextToClickEffectIndex >= 0 && m_nNextToClickEffectIndex < count) {
      if (CPDEffect* e = GetEffectAt(static_cast<uint16_t>(m_nNextToClickEffectIndex))) {
        BuildInTriggerEffects(e);
        SetNextToClickEffectIndex();
      }
    }
    for (CPDEffect* e : std::vector<CPDEffect*>(m_aTriggerEffects)) {
      if (e == nullptr || e->IsAnimated()) continue;
      AfterEffect(e, 0);
      e->Flush(context, rect, m_pTimeLine, 0);
    }
    CPDEffect* after = m_aTriggerEffects.empty() ? nullptr : GetNextEffect(m_aTriggerEffects.back());
    // An after-previous step that follows is not completed but left in the list, to play from the
    // present tick.
    if (after != nullptr && after->IsTriggeredAfterPrevious()) {
      BuildInTriggerEffects(after);
    } else {
      m_nFinishedCount = 0;
      m_aTriggerEffects.clear();
    }
  }
  RepeatUntilEndOfSlide(0, m_nNextToClickEffectIndex - 1, m_pTimeLine);
  if (!m_aTriggerEffects.empty()) {
    AddAnimObjects(0);
    SetTriggerTick(Now());
  }
}

// ---- resets ---------------------------------------------------------------

void CPDSequence::ResetAnimating(unsigned char bResetChild) {
  m_aTriggerEffects.clear();
  m_aActiveEffects.clear();
  m_nTriggerTick = 0;
  m_nFinishedCount = 0;
  CPDWbPage* page = GetOwnPage();
  CPDDocument* doc = page != nullptr ? page->GetPDDocument() : m_pDocument;
  PDRemoteEndpoint* remote = doc != nullptr ? doc->GetRemoteView() : nullptr;
  // In playing mode the sequence also goes back before its first click; otherwise the position is
  // kept.
  if (remote != nullptr && remote->QvxGetPlayingMode()) m_nNextToClickEffectIndex = -1;
  if (bResetChild != 0) {
    for (CPDEffect* e : m_aEffects) {
      if (e != nullptr) e->ResetAnimating(bResetChild);
    }
  }
}

// Ends the step but keeps the next click index, so the following click goes on from there.
void CPDSequence::FinishAnimating(unsigned char bResetChild) {
  m_aTriggerEffects.clear();
  m_aActiveEffects.clear();
  m_nTriggerTick = 0;
  m_nFinishedCount = 0;
  m_bInAnimating = false;
  if (bResetChild != 0) {
    for (CPDEffect* e : m_aEffects) {
      if (e != nullptr) e->ResetAnimating(bResetChild);
    }
  }
}

// Shifts the step's tick and those of its effects together, as a restarted effect counts from its
// own. With trigger 1000 and a delay of 300, tick 1500 reads as 200 elapsed instead of 500.
void CPDSequence::DelayTriggerTick(uint32_t ms) {
  m_nTriggerTick += ms;
  for (CPDEffect* e : m_aTriggerEffects) {
    if (e != nullptr) e->DelayTriggerTick(ms);
  }
}
