#include "documentshare/zpdf/pdcore/pd_anim_standins.h"

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_sequence.h"
#include "documentshare/zpdf/pdcore/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pd_wb_page.h"

namespace {

uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

CPDEffect::~CPDEffect() { FreeSavedColors(); }

void CPDEffect::FreeSavedColors() {
  if (m_pSavedColors != nullptr) PDFreeMem(m_pSavedColors);
  m_pSavedColors = nullptr;
  m_nSavedColorCount = 0;
}

tagPDAnimObject* CPDEffect::GetAnimObject() {
  if (m_pAnimObject != nullptr) return m_pAnimObject.get();
  if (m_rec.targetID == 0xFFFFFFFFu) return nullptr;
  auto target = std::make_unique<tagPDAnimObject>();
  // Object ids are per page: the target is looked up on the page whose
  // time line plays the effect, whichever page is current.
  CPDTimeLine* timeLine = m_pSequence != nullptr ? m_pSequence->GetPDTimeLine() : nullptr;
  CPDWbPage* page = timeLine != nullptr ? timeLine->GetPDWbPage() : nullptr;
  if (page == nullptr) {
    CPDDocument* doc = timeLine != nullptr && timeLine->GetPDDocument() != nullptr ? timeLine->GetPDDocument()
                                                                                    : GetPDDocument();
    page = doc != nullptr ? doc->GetCurrentPage() : nullptr;
  }
  if (page != nullptr) target->group = dynamic_cast<CPDShapeGroup*>(page->GetObjectByID(m_rec.targetID));
  if (m_rec.shapeIncluded != 0) {
    target->level = m_rec.paragraphLevel == 0 ? PDANIM_LEVEL_WHOLE
                                              : (m_rec.paragraph == 0 ? PDANIM_LEVEL_SHAPE : m_rec.paragraph - 1);
  } else {
    target->level = m_rec.paragraphLevel == 0 ? PDANIM_LEVEL_ALL_TEXT : m_rec.paragraph - 1;
  }
  if (target->group != nullptr &&
      (static_cast<unsigned char>(target->group->GetShapeNum()) > 1 || !target->group->HasTextBox())) {
    target->level = PDANIM_LEVEL_WHOLE;
  }
  m_pAnimObject = std::move(target);
  return m_pAnimObject.get();
}

bool CPDEffect::IsInitialVisible() const {
  const uint16_t preset = m_rec.presetID;
  return (preset <= 53 && m_rec.exitEffect != 0) || preset > 53 || IsMotionEffect() || preset == 52 ||
         preset == 30001;
}

bool CPDEffect::IsBelongtoMainSequence() const {
  return m_pSequence != nullptr && m_pSequence->GetPDTimeLine() != nullptr &&
         m_pSequence->GetPDTimeLine()->GetMainSequence() == m_pSequence;
}

bool CPDEffect::IsInInitialTrigger() const {
  if (!IsTriggeredWithPrevious() && !IsTriggeredAfterPrevious()) return false;
  if (!IsBelongtoMainSequence()) return false;
  for (long i = m_rec.effectIndex; i >= 0; --i) {
    const CPDEffect* e = m_pSequence->GetEffectAt(static_cast<unsigned short>(i));
    if (e != nullptr && e->IsTriggeredOnClick()) return false;
  }
  return true;
}

tagPDRect CPDEffect::GetCurDrawingRect() {
  tagPDAnimObject* target = GetAnimObject();
  if (target == nullptr || target->group == nullptr) return m_drawingRect;
  return target->group->GetCurDrawingRectXP(target, 1);
}

void CPDEffect::AddTargetRect(CPDTimeLine* timeLine) {
  tagPDAnimObject* target = GetAnimObject();
  if (timeLine == nullptr || target == nullptr || target->group == nullptr) return;
  const tagPDRect r = target->group->GetCurDrawingRectXP(target, 1);
  timeLine->AddOneDirtyRect(&r);
}

bool CPDEffect::ReadBody(CPDArchive& ar) {
  unsigned char b[kBodySize];
  if (!ar.ReadExact(b, kBodySize)) return false;
  m_rec.timing.triggerType = b[0];
  m_rec.timing.delay = U32(b + 1);
  m_rec.timing.duration = U32(b + 5);
  m_rec.timing.repeatCount = static_cast<int16_t>(U16(b + 9));
  m_rec.effectIndex = U16(b + 11);
  m_rec.presetID = U16(b + 13);
  m_rec.targetID = U32(b + 15);
  m_rec.paragraph = static_cast<int16_t>(U16(b + 19));
  m_rec.shapeIncluded = b[21];
  m_rec.paragraphLevel = b[22];
  m_rec.iterateType = b[23];
  m_rec.afterEffect = b[24];
  m_rec.unitCount = U16(b + 25);
  return true;
}

void CPDEffect::WriteBody(CPDArchive& ar) {
  ar << m_rec.timing.triggerType << static_cast<unsigned int>(m_rec.timing.delay)
     << static_cast<unsigned int>(m_rec.timing.duration) << static_cast<short>(m_rec.timing.repeatCount)
     << m_rec.effectIndex << m_rec.presetID << static_cast<unsigned int>(m_rec.targetID)
     << static_cast<short>(m_rec.paragraph) << m_rec.shapeIncluded << m_rec.paragraphLevel << m_rec.iterateType
     << m_rec.afterEffect << m_rec.unitCount;
}

bool CPDEffect::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) { return ReadBody(ar); }

bool CPDEffect::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 4);
  WriteBody(ar);
  return true;
}

bool CPDEffect::Do_Read_Early(CPDArchive& ar) { return ReadBody(ar); }

bool CPDEffect::Do_Write_Early(CPDArchive& ar) {
  WriteBody(ar);
  return true;
}

void CPDEffect::Note(const std::string& what) {
  if (m_pLog != nullptr) m_pLog->push_back("E" + std::to_string(m_rec.effectIndex) + " " + what);
}

uint32_t CPDEffect::GetTotalDuration(unsigned char) const {
  const int16_t repeat = m_rec.timing.repeatCount;
  const uint64_t total = repeat > 1 ? uint64_t{m_rec.timing.duration} * static_cast<uint64_t>(repeat)
                                    : m_rec.timing.duration;
  return total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
}

int CPDEffect::InitializeObject(CPDDoc&) {
  Note("init");
  return 1;
}

void CPDEffect::InitializeVisibility(CPDTimeLine*) { Note("visibility"); }

bool CPDEffect::TimerTrigAnimation(int32_t elapsed) {
  if (m_bInAnimating || m_bAnimated) return false;
  m_bInAnimating = static_cast<uint32_t>(elapsed) >= m_rec.timing.delay;
  return m_bInAnimating;
}

bool CPDEffect::TimerEndAnimation(int32_t elapsed, unsigned char& restart, unsigned char& reverse) {
  if (m_bAnimated) return false;
  const int16_t repeat = m_rec.timing.repeatCount;
  const bool endless = repeat == -1 || repeat == -2;
  const int64_t delay = m_rec.timing.delay;
  const int64_t iteration = delay + (int64_t{m_nRepeatIndex} + 1) * m_rec.timing.duration;
  const bool ended = endless ? elapsed >= iteration
                             : elapsed >= delay + int64_t{GetTotalDuration(0)} || elapsed >= iteration;
  if (!ended) return false;
  const uint32_t repeats = repeat > 1 ? static_cast<uint32_t>(repeat) : 1;
  if (endless || m_nRepeatIndex + 1 < repeats) {
    restart = 1;
    ++m_nRepeatIndex;
  }
  (void)reverse;
  return true;
}

void CPDEffect::SetTriggerTick(uint32_t tick) {
  m_nTriggerTick = tick;
  m_bInAnimating = true;
  m_bAnimated = false;
}

void CPDEffect::DelayTriggerTick(uint32_t ms) {
  m_nTriggerTick += ms;
  Note("delay " + std::to_string(ms));
}

void CPDEffect::SetReverse(unsigned char value, unsigned char toggle) {
  m_bReversing = toggle != 0 ? (m_bReversing != (value != 0)) : value != 0;
}

void CPDEffect::OnMonitorTimer(void*, uint32_t tick, tagPDRect*, CPDTimeLine*) {
  Note("monitor " + std::to_string(tick));
}

void CPDEffect::OnAnimateTimer(void*, uint32_t tick, tagPDRect*, CPDTimeLine* timeLine) {
  Note("animate " + std::to_string(tick));
  if (timeLine != nullptr) timeLine->AddOneDirtyRect(&m_drawingRect);
}

void CPDEffect::Flush(void*, tagPDRect*, CPDTimeLine* timeLine, unsigned char) {
  Note("flush");
  if (m_rec.afterEffect == 2) Hide(timeLine);
  m_bInAnimating = false;
  m_bAnimated = true;
  if (timeLine != nullptr) timeLine->RecordEffectStatus(this, m_pSequence, 3, 0);
}

void CPDEffect::Revert(void*, tagPDRect*, CPDTimeLine* timeLine, unsigned char) {
  Note("revert");
  if (m_rec.afterEffect == 2) UnHide(timeLine);
  ResetAnimating(0);
  if (timeLine != nullptr) timeLine->RecordEffectStatus(this, m_pSequence, 4, 0);
}

void CPDEffect::ResetAnimating(unsigned char) {
  m_bInAnimating = false;
  m_bAnimated = false;
  m_bReversing = false;
  m_nTriggerTick = 0;
  m_nRepeatIndex = 0;
}

bool CPDEffect::Dim(CPDTimeLine* timeLine) {
  if (m_bDimmedOrHidden) return false;
  m_bDimmedOrHidden = true;
  Note("dim");
  FreeSavedColors();
  tagPDAnimObject* target = GetAnimObject();
  if (target != nullptr && target->group != nullptr) {
    uint32_t count = 0;
    m_pSavedColors = target->group->GetCurColor(count, 63, target);
    m_nSavedColorCount = m_pSavedColors != nullptr ? count : 0;
    if (m_pSavedColors != nullptr) target->group->ResetColor(&m_rec.dimColor, 1, 63, target);
    AddTargetRect(timeLine);
  }
  return true;
}

bool CPDEffect::UnDim(CPDTimeLine* timeLine) {
  if (!m_bDimmedOrHidden) return false;
  m_bDimmedOrHidden = false;
  Note("undim");
  tagPDAnimObject* target = GetAnimObject();
  if (m_pSavedColors != nullptr && target != nullptr && target->group != nullptr) {
    target->group->ResetColor(m_pSavedColors, m_nSavedColorCount, 63, target);
  }
  FreeSavedColors();
  if (target != nullptr && target->group != nullptr) AddTargetRect(timeLine);
  return true;
}

bool CPDEffect::Hide(CPDTimeLine*) {
  if (m_bDimmedOrHidden) return false;
  m_bDimmedOrHidden = true;
  Note("hide");
  return true;
}

bool CPDEffect::UnHide(CPDTimeLine*) {
  if (!m_bDimmedOrHidden) return false;
  m_bDimmedOrHidden = false;
  Note("unhide");
  return true;
}

void CPDEffect::AddAnimObjects(CPDTimeLine* timeLine) {
  if (timeLine != nullptr) timeLine->AddOneAnimObject(&m_object);
}

void CPDEffect::RemoveAnimObjects(CPDTimeLine* timeLine) {
  if (timeLine != nullptr) timeLine->RemoveOneAnimObject(&m_object);
}

CPDEffect* PDAddScriptedEffect(CPDSequence* sequence, const tagPDEffectTiming& timing, uint8_t afterEffect,
                               uint16_t preset, std::vector<std::string>* log) {
  if (sequence == nullptr) return nullptr;
  auto* e = new CPDEffect(sequence);
  e->SetPDDocument(sequence->GetPDDocument());
  tagPDEffect& r = e->GetPDEffectStru();
  r.effectIndex = static_cast<uint16_t>(sequence->GetEffectCount());
  r.timing = timing;
  r.afterEffect = afterEffect;
  r.presetID = preset;
  e->SetLog(log);
  sequence->AddEffect(e);
  sequence->SetPDSequenceStru(tagPDSequence{static_cast<uint16_t>(r.effectIndex + 1)});
  return e;
}
