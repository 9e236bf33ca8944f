// Classic builds of a page: the build state machine over the build-order
// list, after-build effects, the animating commands that keep attendees in
// step, replayed commands, view-timer ticks and automatic playing.
#include <algorithm>

#include "documentshare/include/hmf/kq/kq_util.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_animation_settings.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_viewer.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

// Stands in for the object ID when no group is current. SendAnimatingCommand and
// SaveCurrentAnimatingStatus pair it with step 0.
constexpr unsigned long kNoGroup = 0xFFFFFFFFul;
constexpr uint32_t kAutoBuildWait = 2000;  // ms after the previous build step ended

// Null until SetPlayers runs. StartOneAnimating then skips the playing but still does its
// bookkeeping. One pointer serves every page.
CPDWbPage::StepPlayer g_stepPlayer = nullptr;

// A null group counts as not delayed, so callers may pass a neighbour that does not exist.
bool Delayed(CPDShapeGroup* group) { return group != nullptr && group->IsAnimationTriggedByTimer(); }

// Back into a build from its end: a delayed build then waits for a click,
// any other stands before its last step.
void Reenter(CPDShapeGroup* group, CPDWbPage* page) {
  group->ResetAnimating(page);
  if (Delayed(group)) {
    group->OverrideTimerTigger();
  } else {
    group->GotoBeforeLastStepAnimating(page);
  }
}

// A group without settings reports 0, which none of the effect switches act on.
unsigned char AfterEffect(CPDShapeGroup* group, CPDWbPage* page) {
  CPDAnimationSettings* settings = group->GetPDAnimationSettings(page);
  return settings != nullptr ? settings->GetPDAnimationSettingsStru().afterEffect : 0;
}

// Effect 2 dims, 3 hides; true when the group has one of them.
bool ApplyAfterEffect(CPDShapeGroup* group, CPDWbPage* page) {
  switch (AfterEffect(group, page)) {
    case 2: group->Dim(); return true;
    case 3: group->Hide(nullptr); return true;
    default: return false;
  }
}

// Mirror of ApplyAfterEffect: an effect added there needs its reverse here, or going back leaves
// the shape altered. Effect 1 belongs to HideCurrentShapeGroup and is not undone here.
void UndoAfterEffect(CPDShapeGroup* group, CPDWbPage* page) {
  switch (AfterEffect(group, page)) {
    case 2: group->UnDim(nullptr); break;
    case 3: group->UnHide(nullptr); break;
    default: break;
  }
}

}  // namespace

namespace pdpageplay {
// Has external linkage, unlike g_stepPlayer, so other sources can declare and use it.
CPDWbPage::TransitionPlayer g_transitionPlayer = nullptr;
}

void CPDWbPage::SetPlayers(StepPlayer step, TransitionPlayer transition) {
  g_stepPlayer = step;
  pdpageplay::g_transitionPlayer = transition;
}

// Replaces the transition player alone; the step player set earlier stays.
void CPDWbPage::SetTransitionPlayer(TransitionPlayer transition) { pdpageplay::g_transitionPlayer = transition; }

bool CPDWbPage::IsShowAnimation() const {
  if (m_pDocument == nullptr) return false;
  const CPDDocumentHeader* header = m_pDocument->GetPDDocumentHeader();
  // A document without a header does not forbid animation; the document's current state must still
  // allow it.
  return (header == nullptr || header->IsShowAnimation()) && m_pDocument->IsShowAnimationNow();
}

// Returns null both for the last group and for one that is not in the list, so a caller cannot
// tell the two apart by the result.
CPDShapeGroup* CPDWbPage::GetNextAnimatingShapeGroup(CPDShapeGroup* group) const {
  for (size_t i = m_animatingGroups.size(); i-- > 0;) {
    if (m_animatingGroups[i] == group) return i + 1 < m_animatingGroups.size() ? m_animatingGroups[i + 1] : nullptr;
  }
  return nullptr;
}

CPDShapeGroup* CPDWbPage::GetPreviousAnimatingShapeGroup(CPDShapeGroup* group) const {
  // Starts at 1 because the first group has nothing before it; it gives null, as does an unknown
  // group.
  for (size_t i = 1; i < m_animatingGroups.size(); ++i) {
    if (m_animatingGroups[i] == group) return m_animatingGroups[i - 1];
  }
  return nullptr;
}

// ---- commands and status ---------------------------------------------------------

void CPDWbPage::SendAnimatingCommand(CPDShapeGroup* group, unsigned char code) {
  if (m_pDocument == nullptr) return;
  const unsigned long no = GetPageNo();
  const unsigned long id = group != nullptr ? group->GetObjectID() : kNoGroup;
  const long step = group != nullptr ? static_cast<long>(group->GetCurAnimatingStep()) : 0;
  // A step back (code 6) from step 0 of the first group has nowhere to go. It is logged rather
  // than recorded as the document's animating item.
  const bool beforeFirst = code == 6 && group != nullptr && group == GetFirstAnimatingShapeGroup() &&
                           group->GetAnimatingSteps() > 0 && group->GetCurAnimatingStep() == 0;
  if (beforeFirst) {
    PDDebugInfo(L"cann't do this step");
  } else {
    // Codes 10 and 11 pass 0 as the last argument, every other code passes 1.
    m_pDocument->SetAnimatingItem(no, id, step, code, 1, (code == 10 || code == 11) ? 0 : 1);
  }
  // Only the presenter sends. Other attendees run the same code but stop at the local record.
  if (m_pDocument->IsPresenter()) m_pDocument->SendAnimatingCommand(no, id, step, code);
}

void CPDWbPage::SaveCurrentAnimatingStatus() {
  if (m_pDocument == nullptr) return;
  CPDShapeGroup* group = m_pCurAnimatingGroup;
  m_pDocument->SetAnimatingStatus(GetPageNo(), group != nullptr ? group->GetObjectID() : kNoGroup,
                                  group != nullptr ? static_cast<long>(group->GetCurAnimatingStep()) : 0);
}

void CPDWbPage::AdjustAdvanceRemaining(unsigned long value) {
  if (!IsShowAnimation()) return;
  if (PDViewer* app = PDGetViewer()) app->AdjustAdvanceRemaining(m_pDocument, value);
}

long CPDWbPage::OnAnimationAction(void* view, unsigned char type, unsigned long groupId, unsigned long step) {
  // The presenter's own page makes its steps from its keys; a command
  // reaching it comes from someone else.
  if (m_pDocument == nullptr || m_pDocument->IsPresenter()) return 0;
  // The id must name a shape group of this page's build-order list.
  auto found = std::find_if(m_animatingGroups.begin(), m_animatingGroups.end(), [groupId](CPDShapeGroup* g) {
    return g != nullptr && g->GetObjectID() == groupId;
  });
  // This check comes before the switch, so even the commands that ignore the group (1, 2 and 8)
  // are dropped when the ID is not found.
  if (found == m_animatingGroups.end()) return 0;
  CPDShapeGroup* group = *found;
  // With animation off the command still counts as handled, and the page stays as it is.
  if (!IsShowAnimation()) return 1;
  switch (type) {
    case 1: GotoFirstAnimating(view); break;
    case 2: GotoLastAnimating(view); break;
    case 5: GotoNextAnimatingStep(view, group, step); break;
    case 6: GotoPreviousAnimatingStep(view, group, step); break;
    case 7: GotoAnimatingShape(view, group, step); break;
    case 8: ShowAllShape(view); break;
    default: break;
  }
  return 1;
}

// ---- after-build effects ---------------------------------------------------------

bool CPDWbPage::DimOrHidePreviousShapeGroup(CPDShapeGroup* group, unsigned char all) {
  if (group == nullptr) return false;
  const long i = GetIndexOfAnimatingShapeGroup(group);
  CPDShapeGroup* target = group;
  // A group that has played no step yet, or a call with all set, puts the effect on the build
  // before it. Otherwise the group itself takes it. The first build has no predecessor, hence the
  // early return.
  if (all != 0 || group->GetCurAnimatingStep() == 0) {
    if (i <= 0) return false;
    target = GetAnimatingShapeGroupByIndex(static_cast<unsigned long>(i - 1));
    // An after-build effect belongs to a finished build, so a predecessor still at step 0 is first
    // moved to its end.
    if (target != nullptr && target->GetCurAnimatingStep() == 0) target->GotoAnimatingStepN(target->GetAnimatingSteps());
  }
  if (target == nullptr) return false;
  bool changed = ApplyAfterEffect(target, this);
  if (Delayed(target)) {
    // A chain of delayed builds takes its effects with the build that
    // started it.
    for (long k = i - 2; k >= 0; --k) {
      CPDShapeGroup* c = GetAnimatingShapeGroupByIndex(static_cast<unsigned long>(k));
      if (c == nullptr) break;
      // The call stands left of the || on purpose: the other way round, an earlier true would
      // short-circuit and the remaining builds would miss their effect.
      changed = ApplyAfterEffect(c, this) || changed;
      // The build that started the chain is included before the loop stops. With build 0 on click,
      // 1 and 2 on timer, and group 3 at step 0, the target is 2, then 1 and 0 follow.
      if (!Delayed(c)) break;
    }
  }
  return changed;
}

void CPDWbPage::RestorePreviousShapeGroup(CPDShapeGroup* group) {
  if (group == nullptr) return;
  const long i = GetIndexOfAnimatingShapeGroup(group);
  CPDShapeGroup* target = group;
  // Picks the target by the same step test as DimOrHidePreviousShapeGroup, so the group's step
  // must already be moved back when this is called.
  if (group->GetCurAnimatingStep() == 0) {
    if (i <= 0) return;
    target = GetAnimatingShapeGroupByIndex(static_cast<unsigned long>(i - 1));
  }
  if (target == nullptr) return;
  UndoAfterEffect(target, this);
  if (!Delayed(target)) return;
  for (long k = i - 2; k >= 0; --k) {
    CPDShapeGroup* c = GetAnimatingShapeGroupByIndex(static_cast<unsigned long>(k));
    if (c == nullptr) break;
    UndoAfterEffect(c, this);
    if (!Delayed(c)) break;
  }
}

void CPDWbPage::HideCurrentShapeGroup(CPDShapeGroup* group) {
  // Effect 1 hides the group itself once its own build is over, while effects 2 and 3 are applied
  // through DimOrHidePreviousShapeGroup.
  if (group != nullptr && AfterEffect(group, this) == 1) group->Hide(nullptr);
}

// ---- playing and navigation ------------------------------------------------------

void CPDWbPage::StartOneAnimating(void* view, unsigned char announce) {
  CPDShapeGroup* group = m_pCurAnimatingGroup;
  if (group == nullptr) return;
  // Sent before playing, so it carries the step the group stands at now. GotoNextAnimatingStep on
  // the receiving side moves to that step and then plays one.
  if (announce != 0) SendAnimatingCommand(group, 5);
  PrepareAnimatingShapeGroup(view, group);
  if (group->HasCompletedAllAnimatingSteps()) {
    // Put at its last step by a command: no step is left to play, and one
    // more would take the group past its steps.
    group->DisableAnimating();
  } else if (g_stepPlayer != nullptr) {
    g_stepPlayer(group, &m_pWorkGC, this, view);
  }
  if (PDViewer* app = PDGetViewer()) {
    app->PrepareGC(view, m_pScreenGC);
    app->DrawAnnotation(view, m_pScreenGC);
  }
  // The page moves on only when the group has played its last step; until then the same group
  // stays current and the next call plays its next step.
  if (group->IsAnimatingOver()) {
    CPDShapeGroup* next = GetNextAnimatingShapeGroup(group);
    m_pCurAnimatingGroup = next;
    AdjustAdvanceRemaining(5);
    // A null current group is how the page records that every build has been shown;
    // BackOneAnimating and HasAnimationExist rely on it.
    if (next == nullptr) {
      DisableAnimating();
    } else if (!next->IsAnimationTriggedByTimer()) {
      // Starts the wait for the next click build, and has effect only while automatic playing is
      // on. A timer build is left to OnTimer instead.
      EnableAutoAnimationTimer(1, GetTickCount());
    }
  }
  SaveLastAnimatingOverTime();
  SaveCurrentAnimatingStatus();
  // Unlike code 5 above, this names the group that is current after the step, which may be the
  // next one or none.
  if (announce != 0) SendAnimatingCommand(m_pCurAnimatingGroup, 10);
  FinishAnimatingShapeGroup(view);
}

bool CPDWbPage::BackOneAnimating(void* view, unsigned char announce) {
  CPDShapeGroup* group = m_pCurAnimatingGroup;
  if (group != nullptr) {
    // Sent before the move, so it carries the step being taken back; GotoPreviousAnimatingStep
    // subtracts one from it.
    if (announce != 0) SendAnimatingCommand(group, 6);
    const long i = GetIndexOfAnimatingShapeGroup(group);
    if (i < 0) return false;
    CPDShapeGroup* handled = group;
    if (Delayed(group)) {
      group->ResetAnimating(this);
      group->OverrideTimerTigger();
    } else if (!group->BackOneStep(this)) {
      if (i == 0) return false;
      CPDShapeGroup* previous = GetAnimatingShapeGroupByIndex(static_cast<unsigned long>(i - 1));
      if (previous == nullptr) return false;
      Reenter(previous, this);
      m_pCurAnimatingGroup = previous;
      handled = previous;
    }
    if (announce != 0) {
      CPDShapeGroup* before = i > 0 ? GetAnimatingShapeGroupByIndex(static_cast<unsigned long>(i - 1)) : nullptr;
      // When the build before the current one is delayed, the code 10 command names that build
      // instead of the current one.
      SendAnimatingCommand(Delayed(before) ? before : m_pCurAnimatingGroup, 10);
    }
    RestorePreviousShapeGroup(handled);
  } else {
    // Every build shown: back into the last click-triggered build.
    if (m_animatingGroups.empty()) return false;
    CPDShapeGroup* start = nullptr;
    // Resets the delayed builds at the end of the list until it meets a click build. With click,
    // timer, timer, builds 2 and 1 are reset and build 0 becomes the start.
    for (long k = static_cast<long>(m_animatingGroups.size()) - 1; k >= 0; --k) {
      CPDShapeGroup* c = m_animatingGroups[static_cast<size_t>(k)];
      if (c == nullptr) return false;
      start = c;
      if (!Delayed(c)) break;
      c->ResetAnimating(this);
    }
    Reenter(start, this);  // a delayed start: every build is delayed
    if (announce != 0) {
      // Comes after Reenter so that the command carries the step the start group now stands at.
      SendAnimatingCommand(start, 7);
      CPDShapeGroup* last = m_animatingGroups.back();
      SendAnimatingCommand(Delayed(last) ? last : start, 10);
    }
    m_pCurAnimatingGroup = start;
    RestorePreviousShapeGroup(start);
    SaveCurrentAnimatingStatus();
  }
  if (view != nullptr) DrawView(view, 1);
  SaveCurrentAnimatingStatus();
  return true;
}

bool CPDWbPage::GotoFirstAnimating(void* view) {
  PDDebugInfo(L"Goto the first animating shapegroup");
  if (m_animatingGroups.empty()) return false;
  // Every build is reset, not just the first, since later ones may already be shown.
  for (CPDShapeGroup* g : m_animatingGroups) {
    if (g != nullptr) g->ResetAnimating(this);
  }
  m_pCurAnimatingGroup = m_animatingGroups.front();
  SaveCurrentAnimatingStatus();
  if (view != nullptr) DrawView(view, 1);
  return true;
}

CPDShapeGroup* CPDWbPage::GotoLastAnimating(void* view) {
  CPDShapeGroup* last = GetLastAnimatingShapeGroup();
  if (last == nullptr) return nullptr;
  // Only the last group is touched; the earlier ones keep whatever state they have.
  Reenter(last, this);
  m_pCurAnimatingGroup = last;
  SaveCurrentAnimatingStatus();
  if (view != nullptr) DrawView(view, 1);
  return m_pCurAnimatingGroup;
}

void CPDWbPage::GotoNextAnimatingStep(void* view, CPDShapeGroup* group, unsigned long step) {
  if (group == nullptr) return;
  // A replayed command may name another group than the current one, for instance after a lost or
  // late command. The whole list is then put in the state it would have had: builds before the
  // group finished, those after it not started.
  if (m_pCurAnimatingGroup == nullptr || m_pCurAnimatingGroup->GetObjectID() != group->GetObjectID()) {
    if (m_pCurAnimatingGroup != nullptr)
      PDDebugInfo(L"Current animating shapegroup ID=%x, new ID=%x",
                  static_cast<unsigned int>(m_pCurAnimatingGroup->GetObjectID()),
                  static_cast<unsigned int>(group->GetObjectID()));
    bool before = true;
    for (CPDShapeGroup* c : m_animatingGroups) {
      if (c == nullptr) continue;
      if (c == group) {
        before = false;
        continue;
      }
      if (before) {
        // The effects come before DisableAnimating, and in list order, as each build's effect can
        // fall on the one before it.
        HideCurrentShapeGroup(c);
        DimOrHidePreviousShapeGroup(c, 0);
        c->DisableAnimating();
      } else {
        c->ResetAnimating(this);
      }
    }
    group->ResetAnimating(this);
    group->GotoAnimatingStepN(step);
    m_pCurAnimatingGroup = group;
    if (view != nullptr) DrawView(view, 1);
  } else if (step != group->GetCurAnimatingStep()) {
    group->GotoAnimatingStepN(step);
    if (view != nullptr) DrawView(view, 1);
  }
  // Announces nothing, because this plays a command that was itself received.
  StartOneAnimating(view, 0);
}

void CPDWbPage::GotoPreviousAnimatingStep(void* view, CPDShapeGroup* group, unsigned long step) {
  if (group == nullptr) return;
  CPDShapeGroup* current = m_pCurAnimatingGroup;
  if (current == nullptr || current->GetObjectID() != group->GetObjectID()) {
    if (current != nullptr)
      PDDebugInfo(L"Current animating shapegroup ID=%x, new ID=%x", static_cast<unsigned int>(current->GetObjectID()),
                  static_cast<unsigned int>(group->GetObjectID()));
    bool before = true;
    for (CPDShapeGroup* c : m_animatingGroups) {
      if (c == nullptr) continue;
      // Cleared before the test below, so the group itself is reset along with those after it.
      if (c == group) before = false;
      if (before) {
        c->DisableAnimating();
      } else {
        c->ResetAnimating(this);
      }
    }
    // The step in the command is the one being left: 3 puts the group at 2. Step 0 means the
    // sender was at the start of the group, so the page goes into the previous build before its
    // last step, or stays with this group if it is the first.
    if (step != 0) {
      group->GotoAnimatingStepN(step - 1);
      m_pCurAnimatingGroup = group;
    } else {
      CPDShapeGroup* previous = GetPreviousAnimatingShapeGroup(group);
      if (previous == nullptr) previous = group;
      previous->GotoBeforeLastStepAnimating(this);
      m_pCurAnimatingGroup = previous;
    }
  } else if (step == 0 || Delayed(current)) {
    const long at = GetIndexOfAnimatingShapeGroup(current);
    CPDShapeGroup* start = nullptr;
    // Walks back over delayed builds, resetting each, to the click build that leads them. That can
    // be the current group itself when it is not delayed.
    for (long k = at; k >= 0; --k) {
      CPDShapeGroup* c = GetAnimatingShapeGroupByIndex(static_cast<unsigned long>(k));
      if (c == nullptr) return;
      if (!Delayed(c)) {
        start = c;
        break;
      }
      c->ResetAnimating(this);
    }
    // Each build from here to the front is delayed, so the first one is made to wait for a click.
    if (start == nullptr) {
      CPDShapeGroup* first = GetFirstAnimatingShapeGroup();
      if (first == nullptr) return;
      first->ResetAnimating(this);
      first->OverrideTimerTigger();
      m_pCurAnimatingGroup = first;
    } else if (!start->BackOneStep(this)) {
      if (at <= 0) return;
      CPDShapeGroup* stop = nullptr;
      for (long k = at - 1; k >= 0; --k) {
        stop = GetAnimatingShapeGroupByIndex(static_cast<unsigned long>(k));
        if (stop == nullptr) return;
        // Stops at a click build or at the front of the list. From a click build at index 3 with
        // step 0, a timer build at 2 is reset and a click build at 1 is re-entered.
        if (!Delayed(stop) || k == 0) break;
        stop->ResetAnimating(this);
      }
      Reenter(stop, this);
      m_pCurAnimatingGroup = stop;
    }
  } else {
    group->ResetAnimating(this);
    group->GotoAnimatingStepN(step - 1);
    m_pCurAnimatingGroup = group;
  }
  // Runs after the steps are settled, because the group's own step decides which build gets its
  // effect undone.
  RestorePreviousShapeGroup(group);
  if (view != nullptr) DrawView(view, 1);
  SaveCurrentAnimatingStatus();
}

void CPDWbPage::GotoAnimatingShape(void* view, CPDShapeGroup* group, unsigned long step) {
  if (group == nullptr) return;
  const long i = GetIndexOfAnimatingShapeGroup(group);
  if (i < 0) return;
  // The target and everything after it return to the start before the earlier builds are finished.
  for (size_t k = static_cast<size_t>(i); k < m_animatingGroups.size(); ++k) {
    if (m_animatingGroups[k] != nullptr) m_animatingGroups[k]->ResetAnimating(this);
  }
  for (long k = 0; k < i; ++k) {
    CPDShapeGroup* c = m_animatingGroups[static_cast<size_t>(k)];
    if (c == nullptr) continue;
    // Finished first, so that the effects below see a build at its end.
    c->GotoAnimatingStepN(c->GetAnimatingSteps());
    HideCurrentShapeGroup(c);
    // With all set, the effect falls on the build before c. The one just before the target is
    // therefore still untouched after this loop and is handled below.
    DimOrHidePreviousShapeGroup(c, 1);
    c->DisableAnimating();
  }
  if (step != 0) {
    // Places the group one step short to bring out the effects of the steps before. For step 3 it
    // stands at 2: the first call affects the previous build, the second the group itself. For
    // step 1 it stands at 0 and both calls reach the previous build.
    group->GotoAnimatingStepN(step - 1);
    DimOrHidePreviousShapeGroup(group, 1);
    DimOrHidePreviousShapeGroup(group, 0);
  } else if (i > 0) {
    CPDShapeGroup* previous = m_animatingGroups[static_cast<size_t>(i - 1)];
    if (previous != nullptr && previous->GetAnimatingSteps() > 0) {
      // The previous build is put one step short just for the effect call. With 3 steps it stands
      // at 2 and takes the effect itself; with 1 step it stands at 0 and the build before it does.
      // It then returns to its end.
      previous->GotoAnimatingStepN(previous->GetAnimatingSteps() - 1);
      DimOrHidePreviousShapeGroup(previous, 0);
      previous->GotoAnimatingStepN(previous->GetAnimatingSteps());
    }
  }
  // Set last, since the effect calls above read the step and needed the temporary one.
  group->GotoAnimatingStepN(step);
  m_pCurAnimatingGroup = group;
  SaveCurrentAnimatingStatus();
  if (view != nullptr) DrawView(view, 1);
}

void CPDWbPage::ShowAllShape(void* view) {
  PDDebugInfo(L"Show all animating shapegroups");
  for (size_t k = 0; k < m_animatingGroups.size(); ++k) {
    CPDShapeGroup* c = m_animatingGroups[k];
    if (c == nullptr) continue;
    const unsigned long steps = c->GetAnimatingSteps();
    c->GotoAnimatingStepN(steps);
    HideCurrentShapeGroup(c);
    DimOrHidePreviousShapeGroup(c, 1);
    if (k + 1 < m_animatingGroups.size()) {
      c->DisableAnimating();
    } else if (steps > 0) {
      // The last build has no successor to trigger its effect, so it is put one step short for the
      // call and then back to its end.
      c->GotoAnimatingStepN(steps - 1);
      DimOrHidePreviousShapeGroup(c, 0);
      c->GotoAnimatingStepN(steps);
      c->DisableAnimating();
    }
  }
  // Null means that nothing is left to play, so a later step back starts from the end of the list.
  m_pCurAnimatingGroup = nullptr;
  SaveCurrentAnimatingStatus();
  if (view != nullptr) DrawView(view, 1);
}

// ---- timers and automatic playing ------------------------------------------------

unsigned long CPDWbPage::OnTimer(void* view, unsigned long, unsigned long) {
  if (m_bAutoAnimation != 0) OnAutoAnimationTimer(view, GetTickCount());
  // Read after the automatic timer has run, because that may have played a step and changed the
  // current group.
  CPDShapeGroup* group = m_pCurAnimatingGroup;
  if (group != nullptr && !group->IsAnimating() && group->TimerTrigAnimation(m_dwLastAnimatingOver, GetTickCount())) {
    SendAnimatingCommand(group, 5);
    // The timer build announces itself with 5 and 11 before playing, and StartOneAnimating is told
    // not to announce again.
    SendAnimatingCommand(group, 11);
    StartOneAnimating(view, 0);
  }
  return 1;
}

void CPDWbPage::OnAutoAnimationTimer(void* view, unsigned long now) {
  if (m_bAutoAnimationTimer == 0) return;
  // Unsigned 32-bit subtraction keeps the wait right when the tick count wraps: start 0xFFFFFF00
  // and now 0x800 give 2304, which is over 2000. A wait of exactly 2000 goes on.
  if (static_cast<uint32_t>(static_cast<uint32_t>(now) - m_dwAutoAnimationTimerStart) <= kAutoBuildWait) return;
  // Cleared before the build is played, because StartOneAnimating may start the wait for the next
  // one; clearing it afterwards would stop automatic playing there.
  m_bAutoAnimationTimer = 0;
  SendAnimatingCommand(m_pCurAnimatingGroup, 5);
  SendAnimatingCommand(m_pCurAnimatingGroup, 10);
  StartOneAnimating(view, 0);
}

void CPDWbPage::EnableAutoAnimationTimer(unsigned char on, unsigned long tick) {
  // Outside automatic playing the request is dropped, so StartOneAnimating can call this after any
  // build.
  if (m_bAutoAnimation == 0) return;
  m_bAutoAnimationTimer = on;
  m_dwAutoAnimationTimerStart = static_cast<uint32_t>(tick);
}

// Time-line pages play, stop and time their automatic animations on their
// time line; the rest below is the classic builds'.
void CPDWbPage::StartAutoAnimation(void* view, unsigned long value, unsigned char announceOnly) {
  if (m_pDocument == nullptr || !IsShowAnimation()) return;
  if (m_pCPDTimeLine != nullptr) {
    tagPDRect rect = GetPageRect();
    m_pCPDTimeLine->StartAutoAnimation(&rect, value);
    return;
  }
  // Must be set before the timer calls, which do nothing without it. It also stays on when the
  // function returns just below, so builds after a delayed one still play automatically.
  m_bAutoAnimation = 1;
  CPDShapeGroup* group = m_pCurAnimatingGroup;
  if (group == nullptr || Delayed(group)) return;
  // Drops a wait already running, or the timer could start a further step soon after the one
  // played here.
  if (announceOnly == 0) EnableAutoAnimationTimer(0, m_dwAutoAnimationTimerStart);
  SendAnimatingCommand(group, 5);
  SendAnimatingCommand(group, 10);
  // With announceOnly set, the commands go out but nothing is played and a running wait is left
  // alone.
  if (announceOnly == 0) StartOneAnimating(view, 0);
}

void CPDWbPage::StopAutoAnimation() {
  if (IsTimeLineShown()) {
    m_pCPDTimeLine->StopAutoAnimation();
    return;
  }
  // Clears the wait and the mode; a build already started is not cut short.
  m_bAutoAnimationTimer = 0;
  m_bAutoAnimation = 0;
}

unsigned long CPDWbPage::GetAutoAnimationDuration(unsigned char fromCurrent) {
  if (m_pDocument == nullptr || !IsShowAnimation()) return 0;
  if (m_pCPDTimeLine != nullptr) return m_pCPDTimeLine->GetAutoAnimationDuration(fromCurrent);
  if (m_animatingGroups.empty()) return 0;
  unsigned long total = 0;
  const size_t n = m_animatingGroups.size();
  for (size_t i = 0; i < n; ++i) {
    // Counts each click build once, whatever its number of steps. Click, timer, click gives 1000,
    // then 2000 for the wait before the third, then 1000 and the closing 4000: 8000 in all.
    if (!Delayed(m_animatingGroups[i])) total += 1000;
    if (i + 1 < n) {
      if (!Delayed(m_animatingGroups[i + 1])) total += 2000;
    } else {
      total += 4000;
    }
  }
  return total;
}

bool CPDWbPage::HasAnimationExist(unsigned char forward) const {
  if (m_pDocument != nullptr && m_pDocument->IsPresentation() && !IsShowAnimation()) return false;
  // Forward, something is left as long as a group is current, since null stands for all builds
  // shown.
  if (forward != 0) return m_pCurAnimatingGroup != nullptr;
  CPDShapeGroup* first = GetFirstAnimatingShapeGroup();
  // Backward, there is something to undo once the page has left the first group or that group has
  // played a step. A null current group also passes, as it differs from the first.
  return first != nullptr && (first != m_pCurAnimatingGroup || first->GetCurAnimatingStep() > 0);
}
