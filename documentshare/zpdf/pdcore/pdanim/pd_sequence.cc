/*
 * Plays a list of effects in steps, each normally begun by a click, and loads and stores that
 * list. Effects come either as whole records that the sequence owns or as ids of objects owned by
 * the page; m_bHasIDs tells which, and registering owned effects with the page switches from one
 * to the other. m_nNextToClickEffectIndex is the cursor: -1 before the start, the effect count
 * once no click effect is left. A step fills m_aTriggerEffects, moves the cursor, adds the
 * animation objects and then sets the trigger time. Going forward during a step finishes it, and
 * going backward reverts the effects between the new and the old cursor.
 */
#include "documentshare/zpdf/pdcore/pdanim/pd_sequence.h"

#include <algorithm>
#include <new>

#include "documentshare/include/hmf/kq/kq_util.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

CPDSequence::CPDSequence(CPDTimeLine* timeLine) : m_pTimeLine(timeLine) {
  SetObjectType(kType);
  SetObjectID(0xFFFFFFFFu);
}

CPDSequence::~CPDSequence() {
  // These two lists only borrow their pointers, so they are emptied before the effects are
  // deleted.
  m_aActiveEffects.clear();
  m_aTriggerEffects.clear();
  ClearEffects();
}

void CPDSequence::ClearEffects() {
  // With ids the effects are the page's objects and are just forgotten here; deleting them would
  // leave the page with dangling pointers.
  if (!m_bHasIDs) {
    for (CPDEffect* e : m_aEffects) delete e;
  }
  m_aEffects.clear();
  m_aActiveEffects.clear();
  m_aTriggerEffects.clear();
}

// Uses the time line's clock when there is one, so that trigger times and the time line share one
// time base.
uint32_t CPDSequence::Now() const { return m_pTimeLine != nullptr ? m_pTimeLine->Now() : GetTickCount(); }

bool CPDSequence::IsIndefinite(const CPDEffect* e) const {
  return e != nullptr && e->GetPDEffectStru().timing.duration == tagPDTiming::kIndefinite;
}

bool CPDSequence::IsEndOfSlide(const CPDEffect* e) const {
  return e != nullptr && e->GetPDEffectStru().timing.repeatCount == -2;
}

// Gives the index stored in the effect's record, not its position in the list. AfterEffectEnd and
// OnFlushAll use it as a position, so the two have to agree.
long CPDSequence::IndexOf(const CPDEffect* e) const {
  return e != nullptr ? static_cast<long>(e->GetPDEffectStru().effectIndex) : -1;
}

// Falls back to the document's current page when the time line has none. The result may still be
// null.
CPDWbPage* CPDSequence::GetOwnPage() const {
  CPDWbPage* page = m_pTimeLine != nullptr ? m_pTimeLine->GetOwnPage() : nullptr;
  if (page == nullptr && m_pDocument != nullptr) page = m_pDocument->GetCurrentPage();
  return page;
}

bool CPDSequence::IsMainSequence() const {
  return m_pTimeLine != nullptr && m_pTimeLine->GetMainSequence() == this;
}

CPDEffect* CPDSequence::GetEffectAt(uint16_t i) const {
  if (m_aEffects.empty() || m_aEffects.front() == nullptr) return nullptr;
  return i < m_aEffects.size() ? m_aEffects[i] : nullptr;
}

// Searches by pointer. Null means the end of the list, an unknown effect or an empty slot, and
// ends the chains in BuildInTriggerEffects.
CPDEffect* CPDSequence::GetNextEffect(const CPDEffect* effect) const {
  if (effect == nullptr) return nullptr;
  auto it = std::find(m_aEffects.begin(), m_aEffects.end(), effect);
  if (it == m_aEffects.end() || it + 1 == m_aEffects.end()) return nullptr;
  return *(it + 1);
}

void CPDSequence::AddEffect(CPDEffect* effect) {
  if (effect != nullptr) m_aEffects.push_back(effect);
}

// Copies the ids, so the caller keeps its array. The record's effectCount is left as it is, and
// InitializeObject loads no more than the smaller of the two counts.
bool CPDSequence::SetEffectIDs(const uint32_t* ids, unsigned long count) {
  if (ids == nullptr) return false;
  m_pEffectIDs.assign(ids, ids + count);
  m_bHasIDs = true;
  return true;
}

// ---- stored forms ---------------------------------------------------------

unsigned long CPDSequence::GetSerializeSize() {
  unsigned long size = 14;
  for (CPDEffect* e : m_aEffects) {
    if (e != nullptr) size += e->GetSerializeSize();
  }
  return size;
}

bool CPDSequence::Do_Read_Early(CPDArchive& ar) {
  // Has to run before m_bHasIDs is reset, since it reads the flag to decide on ownership; the
  // other order would delete the page's objects.
  ClearEffects();
  m_bHasIDs = false;
  m_pEffectIDs.clear();
  unsigned char head[2];
  if (!ar.ReadExact(head, sizeof head)) return false;
  m_rec.effectCount = static_cast<uint16_t>(head[0] | head[1] << 8);
  for (unsigned i = 0; i < m_rec.effectCount; ++i) {
    auto* e = new (std::nothrow) CPDEffect(this);
    if (e == nullptr) return false;
    e->SetPDDocument(m_pDocument);
    if (!e->Do_Read_Early(ar)) {
      // Not in the list yet, so nothing else would free it. The effects read before it stay in the
      // list and remain owned.
      delete e;
      return false;
    }
    m_aEffects.push_back(e);
  }
  return true;
}

bool CPDSequence::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) {
  ClearEffects();
  m_bHasIDs = false;
  m_pEffectIDs.clear();
  unsigned char head[2];
  if (!ar.ReadExact(head, sizeof head)) return false;
  const unsigned n = head[0] | head[1] << 8;
  // Held at 0 until the ids have been read, so a failed read leaves an empty sequence.
  m_rec.effectCount = 0;
  if (n == 0) return true;
  // The ids must all be in the record; a short one keeps none.
  std::vector<unsigned char> raw(4ul * n);
  if (!ar.ReadExact(raw.data(), raw.size())) return false;
  m_pEffectIDs.resize(n);
  for (unsigned i = 0; i < n; ++i) {
    const unsigned char* p = raw.data() + 4ul * i;
    m_pEffectIDs[i] = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                      static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  }
  m_bHasIDs = true;
  m_rec.effectCount = static_cast<uint16_t>(n);
  return true;
}

// Empty slots don't count, and the result is capped at 65535 because it is stored in 16 bits.
unsigned long CPDSequence::GetEarlyEffectCount() const {
  const auto n = static_cast<unsigned long>(std::count_if(m_aEffects.begin(), m_aEffects.end(),
                                                          [](const CPDEffect* e) { return e != nullptr; }));
  return std::min<unsigned long>(n, 0xFFFF);
}

bool CPDSequence::Do_Write_Early(CPDArchive& ar) {
  // The count says how many records follow.
  const unsigned long n = GetEarlyEffectCount();
  ar << static_cast<unsigned short>(n);
  unsigned long written = 0;
  for (CPDEffect* e : m_aEffects) {
    // Skips and stops by the same rules as the count, so that the number of records matches what
    // was announced.
    if (e == nullptr || written == n) continue;
    if (!e->Do_Write_Early(ar)) return false;
    ++written;
  }
  return true;
}

bool CPDSequence::Do_Write(CPDArchive& ar, CPDDoc&) {
  CPDWbPage* page = GetOwnPage();
  // The current form stores ids, so effects still owned here are first handed to the page to get
  // them. Without a page there are no ids and a count of 0 is written.
  if (!m_bHasIDs && page != nullptr && !m_aEffects.empty()) RegisterEffects(page, nullptr);
  SeekObjectHeader(ar, 4);
  const size_t n = m_bHasIDs ? std::min<size_t>(m_pEffectIDs.size(), 0xFFFF) : 0;
  ar << static_cast<unsigned short>(n);
  for (size_t i = 0; i < n; ++i) ar << static_cast<unsigned int>(m_pEffectIDs[i]);
  return true;
}

// Resolves stored ids to the page's effects, or hands owned effects over to the page. The result
// is 1 in every case, so it doesn't tell whether effects were found.
int CPDSequence::InitializeObject(CPDDoc& doc) {
  CPDWbPage* page = GetOwnPage();
  if (m_bHasIDs) {
    // A filled list means the ids were resolved before; a second pass would add each effect twice.
    if (page == nullptr || !m_aEffects.empty()) return 1;
    for (size_t i = 0; i < m_rec.effectCount && i < m_pEffectIDs.size(); ++i) {
      auto* e = dynamic_cast<CPDEffect*>(page->GetObjectByIDandType(m_pEffectIDs[i], CPDEffect::kType));
      // Ids that name nothing on the page, or an object of another type, are passed over.
      if (e == nullptr || e->GetObjectType() != CPDEffect::kType) continue;
      AddEffect(e);
      e->SetPDSequence(this);
      e->InitializeObject(doc);
    }
    return 1;
  }
  if (page == nullptr || m_aEffects.empty() || m_aEffects.front() == nullptr) return 1;
  RegisterEffects(page, &doc);
  return 1;
}

// Moves ownership of the effects to the page and records the ids it assigns. With a null doc, as
// when saving, the effects are not initialized.
void CPDSequence::RegisterEffects(CPDWbPage* page, CPDDoc* doc) {
  // One id per slot, so ids and effects keep the same positions; empty or refused slots keep
  // 0xFFFFFFFF.
  std::vector<uint32_t> ids(m_aEffects.size(), 0xFFFFFFFFu);
  for (size_t i = 0; i < m_aEffects.size(); ++i) {
    CPDEffect* e = m_aEffects[i];
    if (e == nullptr) continue;
    if (doc != nullptr) e->InitializeObject(*doc);
    const unsigned long id = page->AddObject(e, kAnimationSet, 0);
    if (id == 0) {
      // Not the page's, and no longer ours once the ids exist.
      delete e;
      m_aEffects[i] = nullptr;
      continue;
    }
    ids[i] = static_cast<uint32_t>(id);
  }
  m_pEffectIDs = ids;
  // From here on ClearEffects no longer deletes the effects.
  m_bHasIDs = true;
}

// ---- steps ----------------------------------------------------------------

void CPDSequence::BuildInTriggerEffects(CPDEffect* first) {
  // Collects the effects that start together. For A on click without end, B after previous, C with
  // previous and D after previous, the list becomes A, B, C when B has an end: B joins since A
  // never finishes, C joins B, and D stops the chain.
  m_aTriggerEffects.clear();
  m_nFinishedCount = 0;
  if (first == nullptr) return;
  m_aTriggerEffects.push_back(first);
  CPDEffect* last = first;
  for (CPDEffect* next = GetNextEffect(last); next != nullptr && next->IsTriggeredAfterPrevious() &&
                                              IsIndefinite(last);
       next = GetNextEffect(last)) {
    m_aTriggerEffects.push_back(next);
    last = next;
  }
  for (CPDEffect* next = GetNextEffect(last); next != nullptr && next->IsTriggeredWithPrevious();
       next = GetNextEffect(last)) {
    m_aTriggerEffects.push_back(next);
    last = next;
  }
  m_bInAnimating = true;
}

// Moves the cursor and reports it to the time line. Places that assign the member directly skip
// that report.
void CPDSequence::SetNextToClickEffectIndex(long index) {
  m_nNextToClickEffectIndex = static_cast<int32_t>(index);
  if (m_pTimeLine != nullptr) m_pTimeLine->RecordSequenceStatus(this, index, 0);
}

// Looks beyond the cursor for the next click effect. With click effects at 0 and 3 of 5, the
// cursor goes from -1 to 0, then 3, then 5, the count, when none is left.
void CPDSequence::SetNextToClickEffectIndex() {
  const long count = static_cast<long>(GetEffectCount());
  long n = count;
  for (long i = m_nNextToClickEffectIndex + 1; i < count; ++i) {
    CPDEffect* e = GetEffectAt(static_cast<uint16_t>(i));
    if (e != nullptr && e->IsTriggeredOnClick()) {
      n = i;
      break;
    }
  }
  SetNextToClickEffectIndex(n);
}

// The reverse search: with click effects at 0 and 3 of 5, it goes from 5 to 3, then 0, then -1.
void CPDSequence::SetPreviousToClickEffectIndex() {
  long n = -2;
  const long count = static_cast<long>(GetEffectCount());
  for (long i = std::min<long>(m_nNextToClickEffectIndex, count) - 1; i >= 0; --i) {
    CPDEffect* e = GetEffectAt(static_cast<uint16_t>(i));
    if (e != nullptr && e->IsTriggeredOnClick()) {
      n = i;
      break;
    }
  }
  // No earlier click effect: effects that ran before the first click still form a step starting at
  // 0, otherwise the sequence is back before its start.
  if (n == -2) n = m_nNextToClickEffectIndex > 0 ? 0 : -1;
  SetNextToClickEffectIndex(n);
}

void CPDSequence::InitializeVisibility(CPDTimeLine* timeLine) {
  // Goes from last to first, so the earliest effect is applied last.
  for (auto it = m_aEffects.rbegin(); it != m_aEffects.rend(); ++it) {
    if (*it != nullptr) (*it)->InitializeVisibility(timeLine);
  }
}

// Starts the sequence without a click when its first effect doesn't wait for one. It acts only on
// a sequence that hasn't started, and outside the main sequence just for one preset.
void CPDSequence::InitializeTrigger(CPDTimeLine*, unsigned char isMain) {
  if (m_nNextToClickEffectIndex != -1 || GetEffectCount() == 0) return;
  CPDEffect* first = GetEffectAt(0);
  if (first == nullptr || first->IsTriggeredOnClick()) return;
  if (isMain == 0 && first->GetPDEffectStru().presetID != 30001) return;
  BuildInTriggerEffects(first);
  SetNextToClickEffectIndex();
  AddAnimObjects(1);
  const long count = static_cast<long>(GetEffectCount());
  long n = count;
  for (long i = 0; i < count; ++i) {
    CPDEffect* e = GetEffectAt(static_cast<uint16_t>(i));
    if (e != nullptr && e->IsTriggeredOnClick()) {
      n = i;
      break;
    }
  }
  m_nNextToClickEffectIndex = static_cast<int32_t>(n);
  // Read after the objects were added, so the time spent on that isn't counted as part of the run.
  SetTriggerTick(Now());
}

void CPDSequence::AddAnimObjects(unsigned char rebuild) {
  for (CPDEffect* e : m_aTriggerEffects) {
    if (e != nullptr) e->AddAnimObjects(m_pTimeLine);
  }
  if (rebuild != 0 && !m_aTriggerEffects.empty() && m_pTimeLine != nullptr) m_pTimeLine->RebuildBackground();
}

void CPDSequence::RemoveAnimObjects(unsigned char rebuild) {
  for (CPDEffect* e : m_aTriggerEffects) {
    if (e != nullptr) e->RemoveAnimObjects(m_pTimeLine);
  }
  if (rebuild != 0 && !m_aTriggerEffects.empty() && m_pTimeLine != nullptr) m_pTimeLine->RebuildBackground();
}

// Begins the step led by e. The cursor must still stand at e, since the search for the next click
// effect starts right after it.
void CPDSequence::StartStep(CPDEffect* e) {
  BuildInTriggerEffects(e);
  SetNextToClickEffectIndex();
  AddAnimObjects(1);
  SetTriggerTick(Now());
}

bool CPDSequence::OnForwardOne(void* context, tagPDRect* rect, CPDTimeLine* timeLine) {
  const long count = static_cast<long>(GetEffectCount());
  if (count == 0) return false;
  // A step is still running, so this click completes it instead of simply starting another.
  if (!m_aTriggerEffects.empty()) {
    if (Flush(context, rect, timeLine)) return true;
    return AfterEffect(nullptr, 1);
  }
  m_aActiveEffects.clear();
  if (m_nNextToClickEffectIndex >= -1 && m_nNextToClickEffectIndex < count) {
    // The first click starts effect 0 whatever its trigger type is.
    if (m_nNextToClickEffectIndex == -1) m_nNextToClickEffectIndex = 0;
    CPDEffect* e = GetEffectAt(static_cast<uint16_t>(m_nNextToClickEffectIndex));
    if (e == nullptr) return true;
    // Comes before StartStep, which moves the cursor; the revert looks only at effects in front of
    // it.
    RevertEffectforFadedZoom(context, rect, timeLine, e);
    StartStep(e);
    return true;
  }
  return AfterEffect(nullptr, 1);
}

// Jumps the running step to its end and, if a click effect follows, begins that one in the same
// call. True means something was finished or started.
bool CPDSequence::Flush(void* context, tagPDRect* rect, CPDTimeLine* timeLine) {
  const long count = static_cast<long>(GetEffectCount());
  // The step ends just before the cursor and begins at the nearest click effect going back. With
  // click effects at 0 and 3 and the cursor at 3, it covers 0 to 2.
  long last = m_nNextToClickEffectIndex == count ? count - 1 : m_nNextToClickEffectIndex - 1;
  last = std::min(last, count - 1);
  long first = 0;
  for (long i = last; i >= 0; --i) {
    CPDEffect* e = GetEffectAt(static_cast<uint16_t>(i));
    if (e != nullptr && e->IsTriggeredOnClick()) {
      first = i;
      break;
    }
  }
  bool done = false;
  for (long i = first; i <= last; ++i) {
    CPDEffect* e = GetEffectAt(static_cast<uint16_t>(i));
    if (e == nullptr || e->IsAnimated()) continue;
    if (IsEndOfSlide(e) && !IsIndefinite(e)) continue;  // goes on running
    // Carries out the dimming or hiding due on the effects before e, then finishes e itself.
    AfterEffect(e, 0);
    e->Flush(context, rect, timeLine, 1);
    done = true;
  }
  // Takes down the objects of the old step, and so must come before BuildInTriggerEffects replaces
  // the list.
  EndStep();
  if (m_nNextToClickEffectIndex >= 0 && m_nNextToClickEffectIndex < count) {
    if (CPDEffect* e = GetEffectAt(static_cast<uint16_t>(m_nNextToClickEffectIndex))) {
      BuildInTriggerEffects(e);
      SetNextToClickEffectIndex();
      done = true;
    }
  }
  KeepEndOfSlideEffects(last, timeLine);
  return done;
}

// The objects are removed first, while the trigger list still names them. The background isn't
// rebuilt here; the dirty area is updated instead.
void CPDSequence::EndStep() {
  RemoveAnimObjects(0);
  if (m_pTimeLine != nullptr) m_pTimeLine->UpdateDirty();
  FinishAnimating(0);
}

void CPDSequence::KeepEndOfSlideEffects(long last, CPDTimeLine* timeLine) {
  RepeatUntilEndOfSlide(0, last, timeLine);
  // Also covers a new step that Flush has just put in the list, whose objects and trigger time are
  // not set there.
  if (!m_aTriggerEffects.empty()) {
    AddAnimObjects(1);
    SetTriggerTick(Now());
  }
}

bool CPDSequence::OnBackwardOne(void* context, tagPDRect* rect, CPDTimeLine* timeLine) {
  const long count = static_cast<long>(GetEffectCount());
  if (count == 0 || m_nNextToClickEffectIndex <= 0) return false;
  // At the very end, a first backward call may only undo the dimming or hiding that followed the
  // last step; the effects themselves are reverted by the next call.
  if (m_nNextToClickEffectIndex == count && BeforeEffect(nullptr, 1)) return true;
  const long old = m_nNextToClickEffectIndex;
  SetPreviousToClickEffectIndex();
  // Undoes the step from last to first. Moving the cursor from 5 to 3 reverts effects 4 and 3; the
  // test against 0 is for a new cursor of -1.
  for (long i = old - 1; i >= m_nNextToClickEffectIndex && i >= 0; --i) {
    if (i >= count) continue;
    CPDEffect* e = GetEffectAt(static_cast<uint16_t>(i));
    if (e == nullptr || !(e->IsInAnimating() || e->IsAnimated())) continue;
    // Mirrors Flush: the effect is undone first, then the dimming or hiding its start had caused.
    e->Revert(context, rect, timeLine, 1);
    BeforeEffect(e, 0);
  }
  EndStep();
  KeepEndOfSlideEffects(m_nNextToClickEffectIndex - 1, timeLine);
  return true;
}

bool CPDSequence::OnShapeTrigger(void* context, tagPDRect* rect, CPDTimeLine* timeLine) {
  const long count = static_cast<long>(GetEffectCount());
  if (count == 0) return false;
  if (!m_aTriggerEffects.empty()) {
    // A trigger during a step only finishes it, and the result is false because this call is not
    // reported as a start.
    Flush(context, rect, timeLine);
    m_bInAnimating = false;
    return false;
  }
  if (m_nNextToClickEffectIndex < -1 || m_nNextToClickEffectIndex >= count) {
    // Past the end, the pending dimming or hiding is carried out first. If that changed nothing,
    // the sequence is put back and played again from effect 0.
    if (AfterEffect(nullptr, 1)) return false;
    Restore(context, rect, timeLine);
    ResetAnimating(1);
    SetNextToClickEffectIndex(0);
  } else if (m_nNextToClickEffectIndex == -1) {
    m_nNextToClickEffectIndex = 0;
  }
  CPDEffect* e = GetEffectAt(static_cast<uint16_t>(m_nNextToClickEffectIndex));
  if (e == nullptr) return false;
  StartStep(e);
  return true;
}

bool CPDSequence::OnFlushAll(void* context, tagPDRect* rect, CPDTimeLine* timeLine) {
  const long count = static_cast<long>(GetEffectCount());
  for (CPDEffect* e : m_aEffects) {
    if (e == nullptr) continue;
    e->Flush(context, rect, timeLine, 0);
    AfterEffect(e, 0);
    // The last group has no following effect to set off its after-effects, so null stands for the
    // end of the sequence.
    if (IndexOf(e) + 1 == count) AfterEffect(nullptr, 0);
  }
  SetNextToClickEffectIndex(count);
  return true;
}

void CPDSequence::Restore(void* context, tagPDRect* rect, CPDTimeLine* timeLine) {
  // Null addresses the group at the end of the list, whose after-effects no later effect in the
  // loop would undo.
  BeforeEffect(nullptr, 0);
  for (auto it = m_aEffects.rbegin(); it != m_aEffects.rend(); ++it) {
    if (*it == nullptr) continue;
    BeforeEffect(*it, 0);
    (*it)->Revert(context, rect, timeLine, 1);
  }
  if (m_pTimeLine != nullptr) m_pTimeLine->RestoreDisplay();
}

// ---- after-effect actions -------------------------------------------------

long CPDSequence::AfterEffectEnd(const CPDEffect* effect) const {
  const long count = static_cast<long>(GetEffectCount());
  long end;
  if (effect == nullptr) {
    end = count - 1;
  } else if (effect->IsTriggeredWithPrevious()) {
    end = -1;
  } else {
    end = IndexOf(effect) - 1;
  }
  return std::min(end, count - 1);
}

// Applies the after-effects of the group that has just ended. With a click effect at 0, a
// with-previous one at 1 and effect 2 starting on click, the group is 0 and 1.
bool CPDSequence::AfterEffect(CPDEffect* effect, unsigned char update) {
  const long end = AfterEffectEnd(effect);
  if (end < 0) return false;
  long start = 0;
  for (long i = end; i >= 0; --i) {
    CPDEffect* e = GetEffectAt(static_cast<uint16_t>(i));
    if (e == nullptr || e->IsTriggeredWithPrevious()) continue;
    start = i;
    break;
  }
  bool changed = false;
  for (long i = start; i <= end; ++i) {
    CPDEffect* e = GetEffectAt(static_cast<uint16_t>(i));
    if (e == nullptr) continue;
    const uint8_t action = e->GetPDEffectStru().information.afterEffect;
    // Action 1 dims and action 3 hides; other values leave the object as it is.
    if (action == 1) changed = e->Dim(m_pTimeLine);
    if (action == 3) changed = e->Hide(m_pTimeLine);
  }
  if (changed && update != 0 && m_pTimeLine != nullptr) m_pTimeLine->UpdateDirty();
  return changed;
}

bool CPDSequence::BeforeEffect(CPDEffect* effect, unsigned char update) {
  const long end = AfterEffectEnd(effect);
  bool changed = false;
  for (long i = end; i >= 0; --i) {
    CPDEffect* e = GetEffectAt(static_cast<uint16_t>(i));
    if (e == nullptr) continue;
    const uint8_t action = e->GetPDEffectStru().information.afterEffect;
    if (action == 1) changed = e->UnDim(m_pTimeLine);
    if (action == 3) changed = e->UnHide(m_pTimeLine);
    // Tested after the undo, so the effect leading the group is included before the walk stops.
    if (!e->IsTriggeredWithPrevious()) break;
  }
  if (changed && update != 0 && m_pTimeLine != nullptr) m_pTimeLine->UpdateDirty();
  return changed;
}

// Before an effect of one particular preset starts, reverts finished effects on the same target
// whose preset is in the table. True means the check was made, not that something was reverted.
bool CPDSequence::RevertEffectforFadedZoom(void* context, tagPDRect* rect, CPDTimeLine* timeLine,
                                           CPDEffect* effect) {
  if (effect == nullptr || m_nNextToClickEffectIndex < 1 || effect->GetPDEffectStru().presetID != 48) return false;
  static constexpr uint16_t kZooms[] = {7, 12, 15, 25, 26, 28, 29, 30, 31, 32, 39, 40, 42, 43, 44, 49, 51, 53};
  for (long i = 0; i < m_nNextToClickEffectIndex; ++i) {
    CPDEffect* e = GetEffectAt(static_cast<uint16_t>(i));
    if (e == nullptr || !e->IsAnimated() || e->GetPDEffectStru().targetID != effect->GetPDEffectStru().targetID) {
      continue;
    }
    const uint16_t preset = e->GetPDEffectStru().presetID;
    if (std::find(std::begin(kZooms), std::end(kZooms), preset) != std::end(kZooms)) {
      e->Revert(context, rect, timeLine, 1);
    }
  }
  return true;
}

// Compares the cursor with the ends: at the effect count nothing is left forward, and at 0 or -1
// nothing is left to go back to.
bool CPDSequence::HasAnimationExist(unsigned char forward) const {
  if (forward != 0) return m_nNextToClickEffectIndex < static_cast<long>(GetEffectCount());
  return m_nNextToClickEffectIndex > 0;
}
