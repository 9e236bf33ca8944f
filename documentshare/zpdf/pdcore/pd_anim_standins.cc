/*
 * Runs a scripted animation behavior through its life and logs each step as text. A timer check
 * starts it once its base time is reached, a second check ends a pass or asks for a repeat, and
 * Flush or Revert takes it off the effect's active list. Two flags, animating and animated, hold
 * the state: a finished behavior does not start again until it is reset. The last function builds
 * an effect with one such behavior for a sequence.
 */
#include "documentshare/zpdf/pdcore/pd_anim_standins.h"

#include <new>

#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_sequence.h"
#include "documentshare/zpdf/pdcore/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pd_wb_page.h"

CPDAnimationBehavior::CPDAnimationBehavior(CPDEffect* effect) : m_oTiming(m_rec.timing), m_pEffect(effect) {
  SetObjectType(kType);
  SetObjectID(0xFFFFFFFFu);
}

bool CPDAnimationBehavior::IntializeIDObject(CPDDocument& doc) {
  m_oTiming.SetPDDocument(&doc);
  return true;
}

// The early form holds no kind ID, so that field is reset to all ones. The other fields are read
// into locals first and stored only when all of them arrived.
bool CPDAnimationBehavior::Do_Read_Early(CPDArchive& ar) {
  m_rec.kindID = 0xFFFFFFFFu;
  unsigned char flags[2];
  tagPDTiming timing = m_rec.timing;
  unsigned char kind = 0;
  if (!ar.ReadExact(flags, 2) || !CPDTiming::ReadBody(ar, timing) || !ar.ReadExact(&kind, 1)) return false;
  m_rec.flag1 = flags[0];
  m_rec.flag2 = flags[1];
  m_rec.timing = timing;
  m_rec.kind = kind;
  return true;
}

bool CPDAnimationBehavior::Do_Write_Early(CPDArchive& ar) {
  ar << m_rec.flag1 << m_rec.flag2;
  CPDTiming::WriteBody(ar, m_rec.timing);
  ar << m_rec.kind;
  return true;
}

bool CPDAnimationBehavior::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage* page) {
  m_rec.kindID = 0xFFFFFFFFu;
  unsigned char flags[2];
  if (!ar.ReadExact(flags, 2)) return false;
  m_rec.flag1 = flags[0];
  m_rec.flag2 = flags[1];
  if (!m_oTiming.SerializeFromArchive(ar, PDSER_CURRENT, page)) return false;
  unsigned char tail[5];
  if (!ar.ReadExact(tail, sizeof tail)) return false;
  m_rec.kind = tail[0];
  // The ID is put together from the low byte up, which gives the same value on any host: bytes 01
  // 02 00 00 make 0x0201, or 513.
  m_rec.kindID = static_cast<uint32_t>(tail[1]) | static_cast<uint32_t>(tail[2]) << 8 |
                 static_cast<uint32_t>(tail[3]) << 16 | static_cast<uint32_t>(tail[4]) << 24;
  return true;
}

bool CPDAnimationBehavior::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 1);
  ar << m_rec.flag1 << m_rec.flag2;
  // The timing borrows the behavior's document when it has none of its own, and this must happen
  // before it is serialized.
  if (m_oTiming.GetPDDocument() == nullptr && m_pDocument != nullptr) m_oTiming.SetPDDocument(m_pDocument);
  if (!m_oTiming.SerializeToArchive(ar, PDSER_CURRENT)) return false;
  ar << m_rec.kind << static_cast<unsigned int>(m_rec.kindID);
  return true;
}

int CPDAnimationBehavior::InitializeObject(CPDDoc&) {
  Note("init");
  return 1;
}

// The copy carries over the record, document and log, but not the progress, the cached durations
// or the log name, so it starts as a new behavior. Returns null when memory runs out. The step is
// logged under the original.
CPDAnimationBehavior* CPDAnimationBehavior::Clone(int32_t unit) {
  auto* copy = new (std::nothrow) CPDAnimationBehavior(m_pEffect);
  if (copy == nullptr) return nullptr;
  copy->SetPDDocument(m_pDocument);
  copy->m_rec = m_rec;
  copy->m_rec.kindID = 0xFFFFFFFFu;
  copy->m_nAnimUnitIndex = unit;
  copy->m_pLog = m_pLog;
  Note("clone " + std::to_string(unit));
  return copy;
}

int32_t CPDAnimationBehavior::GetOneDuration() {
  // -10 marks a value not worked out yet. The result is kept, so the timing record should be final
  // before the first call.
  if (m_nOneDuration == -10) m_nOneDuration = CPDTimingHelper(m_rec.timing).GetOneDuration();
  return m_nOneDuration;
}

int32_t CPDAnimationBehavior::GetTotalDuration() {
  if (m_nTotalDuration == -10) m_nTotalDuration = CPDTimingHelper(m_rec.timing).GetTotalDuration(0);
  return m_nTotalDuration;
}

int32_t CPDAnimationBehavior::GetTotalRepeatCount() {
  if (m_nTotalRepeatCount == -10) {
    const int32_t one = GetOneDuration();
    const int32_t total = GetTotalDuration();
    // Rounds up so that a partial last pass counts: a total of 2500 with passes of 1000 gives 3. A
    // zero pass length gives 0 and avoids the division.
    m_nTotalRepeatCount = one == 0 ? 0 : total / one + (total % one != 0 ? 1 : 0);
  }
  return m_nTotalRepeatCount;
}

void CPDAnimationBehavior::DelayTriggerTick(uint32_t ms) {
  m_nTriggerTick += ms;
  Note("delay " + std::to_string(ms));
}

void CPDAnimationBehavior::SetReverse(unsigned char value, unsigned char toggle) {
  // When toggling, a value of 1 flips the direction and 0 leaves it; otherwise the value simply
  // replaces it.
  m_bReversing = toggle != 0 ? static_cast<uint8_t>(m_bReversing ^ value) : value;
}

int32_t CPDAnimationBehavior::Base() {
  const int32_t delay = static_cast<int32_t>(m_rec.timing.delay);
  if (m_pEffect != nullptr && m_pEffect->IsReversing()) {
    // Played backwards, the start is mirrored within the effect. With an effect of 1000, a delay
    // of 200 and a total of 300, the behavior runs from 200 to 500 forwards and from 500 to 800 in
    // reverse.
    return static_cast<int32_t>(int64_t{m_pEffect->GetOneDuration()} - GetTotalDuration() - delay);
  }
  return delay;
}

bool CPDAnimationBehavior::TimerTrigAnimation(int32_t elapsed) {
  // True is returned only by the call that starts the behavior; while it runs or after it has
  // finished, the answer is false.
  if (m_bInAnimating != 0 || m_bAnimated != 0) return false;
  m_bInAnimating = static_cast<uint32_t>(elapsed) >= static_cast<uint32_t>(Base()) ? 1 : 0;
  if (m_bInAnimating != 0) Note("start " + std::to_string(elapsed));
  return m_bInAnimating != 0;
}

bool CPDAnimationBehavior::TimerEndAnimation(int32_t elapsed, unsigned char& restart, unsigned char& reverse) {
  if (m_bAnimated != 0) return false;
  const int64_t base = Base();
  const int64_t t = elapsed;
  // Either the whole run or the current pass is over. With base 200, passes of 1000 and a total of
  // 2500, this holds at 1200, 2200 and 2700. The first two ask for a restart; the third does not,
  // since the index is then 2 of 3.
  const bool ended = t >= base + GetTotalDuration() || t >= base + (int64_t{m_nRepeatIndex} + 1) * GetOneDuration();
  if (ended && m_nRepeatIndex + 1 < GetTotalRepeatCount()) {
    restart = 1;
    ++m_nRepeatIndex;
    // Odd passes run backwards. Both outputs are only ever set to 1 here, so the caller must clear
    // them beforehand.
    if (m_rec.timing.autoReverse != 0 && (m_nRepeatIndex & 1) != 0) reverse = 1;
  }
  return ended;
}

void CPDAnimationBehavior::OnAnimateTimer(void*, uint32_t tick, tagPDRect*, CPDTimeLine* timeLine) {
  Note("animate " + std::to_string(tick));
  if (timeLine != nullptr && m_pEffect != nullptr) {
    const tagPDRect r = m_pEffect->GetCurDrawingRect();
    timeLine->AddOneDirtyRect(&r);
  }
}

void CPDAnimationBehavior::Flush(void*, tagPDRect* rect, CPDTimeLine* timeLine, int32_t) {
  Note("flush");
  if (m_pEffect != nullptr) m_pEffect->RemoveOneActiveBehavior(this);
  if (m_rec.timing.rewind != 0) Revert(nullptr, rect, timeLine);
  // Must come after Revert, which clears the animated flag; in the other order a rewound behavior
  // would count as not yet played and could start again.
  FinishAnimating();
}

void CPDAnimationBehavior::Revert(void*, tagPDRect*, CPDTimeLine*) {
  Note("revert");
  if (m_pEffect != nullptr) m_pEffect->RemoveOneActiveBehavior(this);
  ResetAnimating();
}

void CPDAnimationBehavior::ResetAnimating() {
  m_bInAnimating = 0;
  m_bAnimated = 0;
  m_nTriggerTick = 0;
  m_nRepeatIndex = 0;
  m_bReversing = 0;
}

// Unlike ResetAnimating, this keeps the repeat index and marks the behavior as played.
void CPDAnimationBehavior::FinishAnimating() {
  m_bInAnimating = 0;
  m_bAnimated = 1;
  m_nTriggerTick = 0;
  m_bReversing = 0;
}

void CPDAnimationBehavior::RestoreAnimContext(int32_t elapsed, uint32_t now) {
  m_bInAnimating = 1;
  // Moves the start back by the time already played: now 5000 and elapsed 1200 give 3800. Unsigned
  // wrap is harmless, as now minus the tick still yields the elapsed time.
  m_nTriggerTick = now - static_cast<uint32_t>(elapsed);
  Note("restore " + std::to_string(elapsed));
}

void CPDAnimationBehavior::InitializeVisibility(unsigned char visible, CPDTimeLine*) {
  Note("visibility " + std::to_string(visible));
  tagPDAnimObject* target = GetAnimObject();
  if (target != nullptr && target->group != nullptr) target->group->SetVisibility(visible, target);
}

tagPDAnimObject* CPDAnimationBehavior::GetAnimObject() {
  return m_pEffect != nullptr ? m_pEffect->GetAnimObject() : nullptr;
}

// Without a log nothing is recorded. A log name takes the place of the effect number, so a line
// reads "E2 flush" for effect 2 when no name is set.
void CPDAnimationBehavior::Note(const std::string& what) {
  if (m_pLog == nullptr) return;
  if (!m_sLogName.empty()) {
    m_pLog->push_back(m_sLogName + " " + what);
    return;
  }
  const std::string who = m_pEffect != nullptr ? std::to_string(m_pEffect->GetPDEffectStru().effectIndex) : "?";
  m_pLog->push_back("E" + who + " " + what);
}

CPDEffect* PDAddScriptedEffect(CPDSequence* sequence, const tagPDEffectTiming& timing, uint8_t afterEffect,
                               uint16_t preset, std::vector<std::string>* log) {
  if (sequence == nullptr) return nullptr;
  auto* e = new CPDEffect(sequence);
  e->SetPDDocument(sequence->GetPDDocument());
  tagPDEffect& r = e->GetPDEffectStru();
  // Taken before the effect is added, so the index equals the number of effects already there. A
  // third effect gets index 2, and the sequence record below is set to 3.
  r.effectIndex = static_cast<uint16_t>(sequence->GetEffectCount());
  r.timing.triggerType = timing.triggerType;
  r.timing.delay = timing.delay;
  r.timing.duration = timing.duration;
  r.timing.repeatCount = timing.repeatCount;
  r.timing.speed = 1000;
  r.information.afterEffect = afterEffect;
  r.presetID = preset;
  auto* b = new CPDAnimationBehavior(e);
  b->SetPDDocument(sequence->GetPDDocument());
  tagPDTiming& bt = b->GetPDAnimationBehaviorStru().timing;
  bt.duration = timing.duration;
  // The behavior plays a single pass; the requested repeat count and delay are put on the effect.
  bt.repeatCount = 1;
  bt.speed = 1000;
  b->SetLog(log);
  e->AddBehavior(b);
  r.behaviorCount = 1;
  sequence->AddEffect(e);
  sequence->SetPDSequenceStru(tagPDSequence{static_cast<uint16_t>(r.effectIndex + 1)});
  return e;
}
