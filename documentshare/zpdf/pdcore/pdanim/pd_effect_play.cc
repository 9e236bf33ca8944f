// How an effect plays: its durations, start visibility, the starts, repeats
// and ends of its behaviours on its own easing curve, completing and
// undoing, and the dim and hide actions after it.
#include <algorithm>
#include <limits>
#include <new>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_behavior.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_sequence.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"

namespace {

// Adds in 64 bits and caps the sum at the largest int32, so an endless duration with 500 more
// stays the largest value instead of turning negative. There is no lower bound.
int32_t AddSaturated(int64_t a, int64_t b) {
  return static_cast<int32_t>(std::min<int64_t>(a + b, std::numeric_limits<int32_t>::max()));
}

}  // namespace

// ---- durations --------------------------------------------------------------

int32_t CPDEffect::GetOneDuration() {
  // -10 means not computed yet. Timing, build settings and target must be final before the first
  // call, because later changes do not reach the cached value.
  if (m_nOneDuration != -10) return m_nOneDuration;
  const CPDTimingHelper helper(m_rec.timing, static_cast<uint32_t>(GetAnimUnitCount()),
                               m_rec.information.iterateDelay);
  int32_t one = helper.GetOneDuration();
  if (HasExtraIteration()) one = AddSaturated(one, PlainOneDuration());
  m_nOneDuration = one;
  return m_nOneDuration;
}

int32_t CPDEffect::GetTotalDuration(unsigned char finite) {
  if (m_nTotalDuration != -10) return m_nTotalDuration;
  const CPDTimingHelper helper(m_rec.timing, static_cast<uint32_t>(GetAnimUnitCount()),
                               m_rec.information.iterateDelay);
  // A negative length from the helper counts as 0, so the extra iteration is added to a sane base.
  int32_t total = std::max<int32_t>(helper.GetTotalDuration(finite), 0);
  if (HasExtraIteration()) total = AddSaturated(total, PlainOneDuration());
  m_nTotalDuration = total;
  return m_nTotalDuration;
}

int32_t CPDEffect::GetTotalRepeatCount() {
  if (m_nTotalRepeatCount != -10) return m_nTotalRepeatCount;
  const int32_t one = GetOneDuration();
  // An iteration without length has no repeats to count, and the division below needs a divisor
  // other than 0.
  if (one == 0) {
    m_nTotalRepeatCount = 0;
  } else {
    const int64_t total = GetTotalDuration(0);
    // Rounds up, so a part of an iteration counts as a repeat: a total of 2500 with iterations of
    // 1000 gives 3499 / 1000, which is 3. The 64-bit total leaves room for the addition when the
    // duration is at its cap.
    m_nTotalRepeatCount = static_cast<int32_t>((total + one - 1) / one);
  }
  return m_nTotalRepeatCount;
}

// ---- start visibility -------------------------------------------------------

bool CPDEffect::IsMotionEffect() const {
  const uint16_t preset = m_rec.presetID;
  if (preset >= 86 && preset <= 149) return true;
  return preset == 0 && m_aBehaviors.size() == 1 && m_aBehaviors.front() != nullptr &&
         m_aBehaviors.front()->GetPDAnimationBehaviorStru().kind == 1;
}

bool CPDEffect::IsInitialVisible() const {
  const uint16_t preset = m_rec.presetID;
  // An exit needs its target on the slide before it can take it away: preset 10 with the exit flag
  // starts visible, without the flag hidden. Presets above 53, preset 52 and motion effects start
  // visible whatever the flag says.
  return (preset <= 53 && m_rec.exitEffect != 0) || preset > 53 || IsMotionEffect() || preset == 52 ||
         preset == 30001;
}

bool CPDEffect::IsInInitialTrigger() const {
  if (!IsTriggeredWithPrevious() && !IsTriggeredAfterPrevious()) return false;
  if (!IsBelongtoMainSequence()) return false;
  // Goes from the effect's own index down to 0; i is signed, so the loop can end at -1. In a
  // sequence of with-previous, after-previous, click, with-previous, the effect at index 1 plays
  // at the start and the one at index 3 does not. Empty slots are passed over.
  for (long i = m_rec.effectIndex; i >= 0; --i) {
    const CPDEffect* e = m_pSequence->GetEffectAt(static_cast<unsigned short>(i));
    if (e != nullptr && e->IsTriggeredOnClick()) return false;
  }
  return true;
}

void CPDEffect::InitializeVisibility(CPDTimeLine* timeLine) {
  const unsigned char visible = IsInitialVisible() ? 1 : 0;
  for (CPDAnimationBehavior* b : AllBehaviors()) {
    if (b != nullptr) b->InitializeVisibility(visible, timeLine);
  }
  InitializePosition(timeLine);
}

// ---- starting and ending ----------------------------------------------------

bool CPDEffect::TimerTrigAnimation(int32_t elapsed) {
  // An effect that is running or done cannot be started again until ResetAnimating clears both
  // flags.
  if (m_bInAnimating != 0 || m_bAnimated != 0) return false;
  // The delay itself is the first moment that counts: with a delay of 500, an elapsed time of 499
  // does not start the effect and 500 does.
  m_bInAnimating = static_cast<uint32_t>(elapsed) >= m_rec.timing.delay ? 1 : 0;
  return m_bInAnimating != 0;
}

// True means that an iteration is over, not that the effect is: restart tells the two apart. Both
// flags are only ever set here, so the caller clears them first.
bool CPDEffect::TimerEndAnimation(int32_t elapsed, unsigned char& restart, unsigned char& reverse) {
  if (m_bAnimated != 0) return false;
  const int32_t repeat = m_rec.timing.repeatCount;
  const bool endless = repeat == -1 || repeat == -2;
  const int64_t delay = m_rec.timing.delay;
  // End of the current iteration: with a delay of 200 and a length of 1000 the first ends at 1200
  // and the second at 2200. The bound grows with the repeat index, so elapsed is counted from one
  // fixed start through all repeats.
  const int64_t iteration = delay + (int64_t{m_nRepeatIndex} + 1) * GetOneDuration();
  // Endless effects have no total to compare with, so only the iteration's own end counts.
  const bool ended = endless ? elapsed >= iteration
                             : elapsed >= delay + int64_t{GetTotalDuration(0)} || elapsed >= iteration;
  if (!ended) return false;
  if (m_nRepeatIndex + 1 < GetTotalRepeatCount() || endless) {
    restart = 1;
    ++m_nRepeatIndex;
    // The index has just gone up, so the first restart has index 1 and runs backwards, the second
    // has index 2 and runs forwards again.
    if (m_rec.timing.autoReverse != 0 && (m_nRepeatIndex & 1) != 0) reverse = 1;
  }
  return true;
}

// Begins a run from a clean state: each behaviour is reset and can start anew. The repeat index is
// left alone, so TimerEndAnimation keeps counting across restarts; ResetAnimating is what sets it
// back to 0.
void CPDEffect::SetTriggerTick(uint32_t tick) {
  m_nTriggerTick = tick;
  for (CPDAnimationBehavior* b : AllBehaviors()) {
    if (b != nullptr) b->ResetAnimating();
  }
  m_aActiveBehaviors.clear();
  m_nFinishedBehaviors = 0;
  m_bInAnimating = 1;
  m_bAnimated = 0;
}

// The effect and its behaviours move by the same amount, so the time between their starts is kept.
void CPDEffect::DelayTriggerTick(uint32_t ms) {
  m_nTriggerTick += ms;
  for (CPDAnimationBehavior* b : AllBehaviors()) {
    if (b != nullptr) b->DelayTriggerTick(ms);
  }
}

void CPDEffect::SetReverse(unsigned char value, unsigned char toggle) {
  // With toggle the value is combined with the present direction: reversing and 1 gives forwards,
  // while 0 changes nothing. Without toggle it replaces the direction.
  m_bReversing = toggle != 0 ? static_cast<uint8_t>(m_bReversing ^ value) : value;
}

// ---- per tick ---------------------------------------------------------------

void CPDEffect::AddOneActiveBehavior(CPDAnimationBehavior* behavior) {
  if (behavior == nullptr) return;
  // Kept free of duplicates, since a behaviour listed twice would be stepped twice on each tick.
  if (std::find(m_aActiveBehaviors.begin(), m_aActiveBehaviors.end(), behavior) == m_aActiveBehaviors.end()) {
    m_aActiveBehaviors.push_back(behavior);
  }
}

void CPDEffect::RemoveOneActiveBehavior(CPDAnimationBehavior* behavior) {
  auto it = std::find(m_aActiveBehaviors.begin(), m_aActiveBehaviors.end(), behavior);
  if (it != m_aActiveBehaviors.end()) m_aActiveBehaviors.erase(it);
}

// Decides which behaviours start, repeat or end at this tick; OnAnimateTimer then steps those left
// in the active list.
void CPDEffect::OnMonitorTimer(void* context, uint32_t tick, tagPDRect* rect, CPDTimeLine* timeLine) {
  const std::vector<CPDAnimationBehavior*> all = AllBehaviors();
  if (m_nFinishedBehaviors >= all.size()) return;
  const CPDTimingHelper helper(m_rec.timing, static_cast<uint32_t>(GetAnimUnitCount()),
                               m_rec.information.iterateDelay);
  // Unsigned subtraction stays right when the tick counter wraps: a start at 0xFFFFFFF0 and a tick
  // of 0x10 give 32.
  int32_t t = static_cast<int32_t>(tick - m_nTriggerTick);
  helper.Celerate(t, m_bReversing);
  // Eased time turned back into a tick. Behaviours start on this clock, so the effect's curve also
  // shapes when they begin and not only how they move.
  const uint32_t at = m_nTriggerTick + static_cast<uint32_t>(t);
  for (CPDAnimationBehavior* b : all) {
    if (b == nullptr || b->IsAnimated()) continue;
    unsigned char restart = 0, reverse = 0;
    // The end is tested before the start, and a behaviour takes at most one of the two branches
    // per tick.
    if (b->TimerEndAnimation(t, restart, reverse)) {
      if (restart != 0) {
        AddOneActiveBehavior(b);
        // Two reversals cancel out: a backward leg within an effect that itself runs backwards
        // plays forwards.
        b->SetReverse(static_cast<unsigned char>(m_bReversing ^ reverse), 0);
        b->SetTriggerTick(at);
      } else {
        b->Flush(context, rect, timeLine, GetTotalDuration(0));
        // Counts only behaviours that are finished for good; one that restarts stays open, and the
        // early return above must not be reached because of it.
        ++m_nFinishedBehaviors;
      }
    } else if (b->TimerTrigAnimation(t)) {
      AddOneActiveBehavior(b);
      b->SetReverse(m_bReversing, 1);
      b->SetTriggerTick(at);
    }
  }
}

void CPDEffect::OnAnimateTimer(void* context, uint32_t tick, tagPDRect* rect, CPDTimeLine* timeLine) {
  if (m_aActiveBehaviors.empty()) return;
  const CPDTimingHelper helper(m_rec.timing, static_cast<uint32_t>(GetAnimUnitCount()),
                               m_rec.information.iterateDelay);
  // The behaviours' start ticks lie on the eased clock, so the current tick is corrected by the
  // same curve before they are stepped.
  helper.TickCorrection(m_nTriggerTick, tick, m_bReversing);
  // A behaviour that ends during its step leaves the list.
  const std::vector<CPDAnimationBehavior*> active = m_aActiveBehaviors;
  // No null test is needed, as AddOneActiveBehavior refuses null.
  for (CPDAnimationBehavior* b : active) b->OnAnimateTimer(context, tick, rect, timeLine);
}

void CPDEffect::AddAnimObjects(CPDTimeLine* timeLine) {
  if (timeLine == nullptr || m_aBehaviors.empty()) return;
  const std::vector<CPDAnimationBehavior*> all = AllBehaviors();
  // Takes the first behaviour of each text unit, as those of one unit share a target: two
  // behaviours and three units make six entries, and 0, 2 and 4 are used. The empty test above
  // also keeps the step from being 0.
  for (size_t i = 0; i < all.size(); i += m_aBehaviors.size()) {
    if (all[i] != nullptr) timeLine->AddOneAnimObject(all[i]->GetAnimObject());
  }
}

void CPDEffect::RemoveAnimObjects(CPDTimeLine* timeLine) {
  if (timeLine == nullptr || m_aBehaviors.empty()) return;
  const std::vector<CPDAnimationBehavior*> all = AllBehaviors();
  // Same stride as in AddAnimObjects, so what was added there is what is taken off here.
  for (size_t i = 0; i < all.size(); i += m_aBehaviors.size()) {
    if (all[i] != nullptr) timeLine->RemoveOneAnimObject(all[i]->GetAnimObject());
  }
}

// ---- completing and undoing -------------------------------------------------

void CPDEffect::Flush(void* context, tagPDRect* rect, CPDTimeLine* timeLine, unsigned char) {
  const int32_t total = GetTotalDuration(0);
  const std::vector<CPDAnimationBehavior*> all = AllBehaviors();
  // With rewind the effect finishes by going back to its start, so even behaviours that are
  // already done are reverted.
  if (m_rec.timing.rewind != 0) {
    for (CPDAnimationBehavior* b : all) {
      if (b != nullptr) b->Revert(context, rect, timeLine);
    }
  } else {
    for (CPDAnimationBehavior* b : all) {
      if (b == nullptr || b->IsAnimated()) continue;
      // Auto-reverse of the effect and of the behaviour cancel out: if both or neither is set the
      // final step is the forward one, if just one is set it is the reversed one.
      b->SetReverse(static_cast<unsigned char>(m_rec.timing.autoReverse ^
                                               b->GetPDAnimationBehaviorStru().timing.autoReverse),
                    0);
      b->Flush(context, rect, timeLine, total);
    }
  }
  if (m_rec.information.afterEffect == 2) Hide(timeLine);
  // 0 leaves the behaviours alone, since each has been brought to its end or its start by the
  // loops above.
  FinishAnimating(0);
  if (timeLine != nullptr) timeLine->RecordEffectStatus(this, m_pSequence, 3, 0);
}

void CPDEffect::Revert(void* context, tagPDRect* rect, CPDTimeLine* timeLine, unsigned char) {
  // The target is brought back before the behaviours undo their changes, the opposite of the order
  // in Flush. If nothing was hidden this does nothing.
  if (m_rec.information.afterEffect == 2) UnHide(timeLine);
  std::vector<CPDAnimationBehavior*> all = AllBehaviors();
  if (m_rec.exitEffect != 0) {
    PDLog::DebugInfo(L"CPDEffect::Revert() exit %d, preset %d", static_cast<int>(m_rec.exitEffect),
                     static_cast<int>(m_rec.presetID));
    // The parts that left last come back first.
    std::stable_sort(all.begin(), all.end(), [](CPDAnimationBehavior* a, CPDAnimationBehavior* b) {
      // Sorted by rising delay and walked from the back below, so delays of 0, 300 and 100 are
      // undone as 300, 100, 0. Only the local list is sorted; m_aBehaviors keeps the order its ids
      // and copies depend on.
      const uint32_t da = a != nullptr ? a->GetPDAnimationBehaviorStru().timing.delay : 0;
      const uint32_t db = b != nullptr ? b->GetPDAnimationBehaviorStru().timing.delay : 0;
      return da < db;
    });
  }
  // Later changes are undone first, as they may have been made on top of earlier ones. A behaviour
  // that never started has nothing to undo and is passed over.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    CPDAnimationBehavior* b = *it;
    if (b != nullptr && (b->IsInAnimating() || b->IsAnimated())) b->Revert(context, rect, timeLine);
  }
  ResetAnimating(0);
  if (timeLine != nullptr) timeLine->RecordEffectStatus(this, m_pSequence, 4, 0);
}

// Back to the state before the first start, including the repeat index. Cached durations and the
// dim or hide state are not part of this and stay.
void CPDEffect::ResetAnimating(unsigned char bResetChild) {
  m_aActiveBehaviors.clear();
  m_bInAnimating = 0;
  m_bAnimated = 0;
  m_nFinishedBehaviors = 0;
  m_nTriggerTick = 0;
  m_nRepeatIndex = 0;
  m_bReversing = 0;
  if (bResetChild == 0) return;
  for (CPDAnimationBehavior* b : AllBehaviors()) {
    if (b != nullptr) b->ResetAnimating();
  }
}

void CPDEffect::FinishAnimating(unsigned char bResetChild) {
  m_aActiveBehaviors.clear();
  m_bInAnimating = 0;
  // Marks the effect as done, which makes both timer tests refuse it until ResetAnimating or
  // SetTriggerTick clears the flag.
  m_bAnimated = 1;
  m_bReversing = 0;
  m_nFinishedBehaviors = 0;
  if (bResetChild == 0) return;
  for (CPDAnimationBehavior* b : AllBehaviors()) {
    if (b != nullptr) b->FinishAnimating();
  }
}

void CPDEffect::RestoreAnimContext(void*, tagPDRect*, int32_t elapsed, uint32_t tick) {
  // Time past the end is cut to the total, so a restored effect stands at its end at most.
  elapsed = std::min(elapsed, GetTotalDuration(0));
  m_bInAnimating = 1;
  // The start is dated back so that ordinary tick arithmetic goes on from here: tick 10000 with
  // 3000 elapsed gives a start at 7000.
  m_nTriggerTick = tick - static_cast<uint32_t>(elapsed);
  for (CPDAnimationBehavior* b : m_aActiveBehaviors) {
    const auto delay = static_cast<int64_t>(b->GetPDAnimationBehaviorStru().timing.delay);
    // Each active behaviour gets its own share of the time: 3000 elapsed with a delay of 1000
    // gives 2000. One whose delay has not passed gets 1, so the value is never 0 or negative.
    const int32_t d = delay < elapsed ? static_cast<int32_t>(elapsed - delay) : 1;
    b->RestoreAnimContext(d, tick);
  }
}

// ---- after-effect actions ---------------------------------------------------

void CPDEffect::FreeSavedColors() {
  // The colours come from PDAllocMem, so they go back through PDFreeMem and not through delete.
  // Clearing the pointer lets UnDim and the destructor both call this.
  if (m_pSavedColors != nullptr) PDFreeMem(m_pSavedColors);
  m_pSavedColors = nullptr;
  m_nSavedColorCount = 0;
}

void CPDEffect::AddTargetRect(CPDTimeLine* timeLine) {
  tagPDAnimObject* target = GetAnimObject();
  if (timeLine == nullptr || target == nullptr || target->group == nullptr) return;
  const tagPDRect r = target->group->GetCurDrawingRectXP(target, 1);
  timeLine->AddOneDirtyRect(&r);
}

bool CPDEffect::Dim(CPDTimeLine* timeLine) {
  // Dim and Hide share this flag, so only one of them can be in force, and a second call is
  // refused before it can save already dimmed colours as the originals.
  if (m_bDimmedOrHidden != 0) return false;
  m_bDimmedOrHidden = 1;
  FreeSavedColors();
  tagPDAnimObject* target = GetAnimObject();
  if (target != nullptr && target->group != nullptr) {
    uint32_t count = 0;
    m_pSavedColors = target->group->GetCurColor(count, 63, target);
    m_nSavedColorCount = m_pSavedColors != nullptr ? count : 0;
    // One colour is applied to the whole target, but only when the old ones were saved; otherwise
    // UnDim would have nothing to restore. Reading, dimming and restoring all pass the same 63, so
    // they cover the same colours.
    if (m_pSavedColors != nullptr) target->group->ResetColor(&m_rec.information.dimColor, 1, 63, target);
    AddTargetRect(timeLine);
  }
  return true;
}

bool CPDEffect::UnDim(CPDTimeLine* timeLine) {
  if (m_bDimmedOrHidden == 0) return false;
  m_bDimmedOrHidden = 0;
  tagPDAnimObject* target = GetAnimObject();
  if (m_pSavedColors != nullptr && target != nullptr && target->group != nullptr) {
    // The saved colours go back with the count GetCurColor gave, and before FreeSavedColors
    // releases them.
    target->group->ResetColor(m_pSavedColors, m_nSavedColorCount, 63, target);
  }
  FreeSavedColors();
  AddTargetRect(timeLine);
  return true;
}

bool CPDEffect::Hide(CPDTimeLine* timeLine) {
  if (m_bDimmedOrHidden != 0) return false;
  m_bDimmedOrHidden = 1;
  tagPDAnimObject* target = GetAnimObject();
  if (target != nullptr && target->group != nullptr) {
    // Read before the two calls below change the group, or UnHide would find the hidden state as
    // the one to restore.
    m_bVisibleBeforeHide = target->group->GetAnimVisibility();
    target->group->SetVisibilityGate(0);
    target->group->SetVisibility(0, target);
    AddTargetRect(timeLine);
  }
  return true;
}

bool CPDEffect::UnHide(CPDTimeLine* timeLine) {
  // Refuses when nothing is in force. As the flag does not say which action set it, Hide is to be
  // undone here and Dim in UnDim.
  if (m_bDimmedOrHidden == 0) return false;
  m_bDimmedOrHidden = 0;
  tagPDAnimObject* target = GetAnimObject();
  if (target != nullptr && target->group != nullptr) {
    target->group->SetVisibilityGate(1);
    // Hiding a whole group cleared its own visible flag; what it was before
    // decides, or an undone hide would stay hidden.
    target->group->SetVisibility(m_bVisibleBeforeHide != 0 ? 1 : 0, target);
    // Added after the change, so the time line repaints the area where the target shows again.
    AddTargetRect(timeLine);
  }
  return true;
}
