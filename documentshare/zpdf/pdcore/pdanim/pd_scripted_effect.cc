/*
 * Wraps the calls an effect makes on its behaviour so that each also leaves a line in a caller's
 * log, and builds ready-to-run effects around such a behaviour. The overrides pass the work on to
 * CPDAnimationBehavior; whether the line is written before or after that call fixes where it
 * stands among lines logged during the call. PDAddScriptedEffect ties effect, behaviour and log
 * together and appends the result to a sequence.
 */
#include "documentshare/zpdf/pdcore/pdanim/pd_scripted_effect.h"

#include <new>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_sequence.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"

int CPDScriptedBehavior::InitializeObject(CPDDocument& doc) {
  Note("init");
  return CPDAnimationBehavior::InitializeObject(doc);
}

CPDAnimationBehavior* CPDScriptedBehavior::Clone(int32_t unit) {
  auto* copy = new (std::nothrow) CPDScriptedBehavior(GetPDEffect());
  if (copy == nullptr) return nullptr;
  copy->SetPDDocument(m_pDocument);
  tagPDAnimationBehavior rec = GetPDAnimationBehaviorStru();
  // The copy must not name a kind object, whatever the source record held.
  rec.kindObjectID = kNoID;
  copy->SetPDAnimationBehaviorStru(rec);
  copy->SetAnimUnitIndex(unit);
  copy->m_pLog = m_pLog;
  // Logged by the source, so the line carries the source's effect index and not that of the copy.
  Note("clone " + std::to_string(unit));
  return copy;
}

void CPDScriptedBehavior::DelayTriggerTick(uint32_t ms) {
  CPDAnimationBehavior::DelayTriggerTick(ms);
  Note("delay " + std::to_string(ms));
}

bool CPDScriptedBehavior::TimerTrigAnimation(int32_t elapsed) {
  const bool started = CPDAnimationBehavior::TimerTrigAnimation(elapsed);
  // Polls that don't start the behaviour leave no line, so the log shows the one moment it began.
  if (started) Note("start " + std::to_string(elapsed));
  return started;
}

int CPDScriptedBehavior::OnAnimateTimer(void* context, uint32_t tick, tagPDRect* rect, CPDTimeLine* timeLine) {
  // Written before the base call, so it precedes whatever the step itself logs.
  Note("animate " + std::to_string(tick));
  const int result = CPDAnimationBehavior::OnAnimateTimer(context, tick, rect, timeLine);
  CPDEffect* effect = GetPDEffect();
  if (timeLine != nullptr && effect != nullptr) {
    // Read after the base step, so the rectangle reflects what the step changed.
    const tagPDRect r = effect->GetCurDrawingRect();
    timeLine->AddOneDirtyRect(&r);
  }
  return result;
}

void CPDScriptedBehavior::Flush(void* context, tagPDRect* rect, CPDTimeLine* timeLine, int32_t total) {
  Note("flush");
  CPDAnimationBehavior::Flush(context, rect, timeLine, total);
}

void CPDScriptedBehavior::Revert(void* context, tagPDRect* rect, CPDTimeLine* timeLine) {
  Note("revert");
  CPDAnimationBehavior::Revert(context, rect, timeLine);
}

void CPDScriptedBehavior::RestoreAnimContext(int32_t elapsed, uint32_t now) {
  CPDAnimationBehavior::RestoreAnimContext(elapsed, now);
  Note("restore " + std::to_string(elapsed));
}

void CPDScriptedBehavior::InitializeVisibility(unsigned char visible, CPDTimeLine* timeLine) {
  Note("visibility " + std::to_string(visible));
  CPDAnimationBehavior::InitializeVisibility(visible, timeLine);
}

// Without a log this does nothing, so the overrides may call it freely. A behaviour without an
// effect is logged as "E?".
void CPDScriptedBehavior::Note(const std::string& what) {
  if (m_pLog == nullptr) return;
  if (!m_sLogName.empty()) {
    m_pLog->push_back(m_sLogName + " " + what);
    return;
  }
  const CPDEffect* effect = GetPDEffect();
  const std::string who = effect != nullptr ? std::to_string(effect->GetPDEffectStru().effectIndex) : "?";
  m_pLog->push_back("E" + who + " " + what);
}

CPDEffect* PDAddScriptedEffect(CPDSequence* sequence, const tagPDEffectTiming& timing, uint8_t afterEffect,
                               uint16_t preset, std::vector<std::string>* log) {
  if (sequence == nullptr) return nullptr;
  auto* e = new CPDEffect(sequence);
  e->SetPDDocument(sequence->GetPDDocument());
  tagPDEffect& r = e->GetPDEffectStru();
  // Taken before the effect is added, so it equals the position the effect will get: the third one
  // gets index 2.
  r.effectIndex = static_cast<uint16_t>(sequence->GetEffectCount());
  r.timing.triggerType = timing.triggerType;
  r.timing.delay = timing.delay;
  r.timing.duration = timing.duration;
  r.timing.repeatCount = timing.repeatCount;
  r.timing.speed = 1000;
  r.information.afterEffect = afterEffect;
  r.presetID = preset;
  auto* b = new CPDScriptedBehavior(e);
  b->SetPDDocument(sequence->GetPDDocument());
  tagPDTiming& bt = b->GetPDAnimationBehaviorStru().timing;
  bt.duration = timing.duration;
  // Repeats are left to the effect; the behaviour covers a single iteration of the same duration.
  bt.repeatCount = 1;
  bt.speed = 1000;
  b->SetLog(log);
  e->AddBehavior(b);
  r.behaviorCount = 1;
  sequence->AddEffect(e);
  // Keeps the record's count in step with the list: index 2 makes it 3. The effect now belongs to
  // the sequence, and the returned pointer is for access, not for deletion.
  sequence->SetPDSequenceStru(tagPDSequence{static_cast<uint16_t>(r.effectIndex + 1)});
  return e;
}
