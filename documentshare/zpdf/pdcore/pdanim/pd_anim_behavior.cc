/*
 * Plays one animation behaviour of an effect: a timing plus one kind object (motion, colour, scale
 * and so on) that does the drawing work. The kind object arrives nested in an early record, by id
 * from the page's tables, or from SetBehaviorEffect, and ownership passes from the behaviour to
 * the page once it is registered. In play, TimerTrigAnimation starts it, OnAnimateTimer turns
 * ticks into a progress for Animate, TimerEndAnimation detects the end of each repeat, and Flush
 * or Revert settles it. The running and done flags gate these steps, so ResetAnimating must come
 * before a finished behaviour can start again.
 */
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_behavior.h"

#include <algorithm>
#include <limits>
#include <new>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_behavior_host.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_color_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_command_effect.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_filter_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_motion_effect.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_property_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_scale_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_set_effect.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

// Cut to 32 bits to fit the %x of the log lines; it serves as a label there and cannot be turned
// back into a pointer on a 64-bit build.
unsigned Address(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

// Saturates instead of wrapping: 3000000000 becomes 2147483647, so a very long time stays long
// rather than turning negative.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The kind classes written so far; a kind without one (filter, and
// anything unknown) gives no object.
std::unique_ptr<CPDIDObject> NewKindObject(uint8_t kind, CPDAnimationBehavior* owner) {
  // Null has two causes, an unknown kind and a failed allocation, since every new here is nothrow.
  // Do_Read_Early refuses the record in both cases.
  switch (kind) {
    case PDBEHAVIOR_MOTION: return std::unique_ptr<CPDIDObject>(new (std::nothrow) CPDMotionEffect(owner));
    case PDBEHAVIOR_COLOR: return std::unique_ptr<CPDIDObject>(new (std::nothrow) CPDColorEffect(owner));
    case PDBEHAVIOR_SCALE: return std::unique_ptr<CPDIDObject>(new (std::nothrow) CPDScaleEffect(owner));
    case PDBEHAVIOR_ROTATION: return std::unique_ptr<CPDIDObject>(new (std::nothrow) CPDRotationEffect(owner));
    case PDBEHAVIOR_COMMAND: return std::unique_ptr<CPDIDObject>(new (std::nothrow) CPDCommandEffect(owner));
    case PDBEHAVIOR_PROPERTY: return std::unique_ptr<CPDIDObject>(new (std::nothrow) CPDPropertyEffect(owner));
    case PDBEHAVIOR_SET: return std::unique_ptr<CPDIDObject>(new (std::nothrow) CPDSetEffect(owner));
    case PDBEHAVIOR_FILTER: return std::unique_ptr<CPDIDObject>(new (std::nothrow) CPDFilterEffect(owner));
    default: return nullptr;
  }
}

// Calls f with the kind object as its own class when it is of the kind's
// class; answers what f answers, or fallback.
template <class R, class F>
R WithKind(uint8_t kind, CPDIDObject* object, R fallback, F f) {
  // The kind byte and the object are set separately, so they can disagree; the dynamic_cast then
  // fails and the fallback is answered. f is instantiated for all eight classes, so whatever it
  // calls must exist in each, and its result must convert to R.
  if (object == nullptr) return fallback;
  switch (kind) {
    case PDBEHAVIOR_MOTION:
      if (auto* k = dynamic_cast<CPDMotionEffect*>(object)) return f(k);
      break;
    case PDBEHAVIOR_COLOR:
      if (auto* k = dynamic_cast<CPDColorEffect*>(object)) return f(k);
      break;
    case PDBEHAVIOR_SCALE:
      if (auto* k = dynamic_cast<CPDScaleEffect*>(object)) return f(k);
      break;
    case PDBEHAVIOR_ROTATION:
      if (auto* k = dynamic_cast<CPDRotationEffect*>(object)) return f(k);
      break;
    case PDBEHAVIOR_COMMAND:
      if (auto* k = dynamic_cast<CPDCommandEffect*>(object)) return f(k);
      break;
    case PDBEHAVIOR_PROPERTY:
      if (auto* k = dynamic_cast<CPDPropertyEffect*>(object)) return f(k);
      break;
    case PDBEHAVIOR_SET:
      if (auto* k = dynamic_cast<CPDSetEffect*>(object)) return f(k);
      break;
    case PDBEHAVIOR_FILTER:
      if (auto* k = dynamic_cast<CPDFilterEffect*>(object)) return f(k);
      break;
    default:
      break;
  }
  return fallback;
}

}  // namespace

// ---- construction and ownership ---------------------------------------------------

CPDAnimationBehavior::CPDAnimationBehavior() : CPDAnimationBehavior(nullptr) {}

// The effect is referred to, not owned: Clone hands the same pointer to the copy. kNoID marks the
// behaviour as not yet registered anywhere.
CPDAnimationBehavior::CPDAnimationBehavior(CPDEffect* effect) : m_pEffect(effect) {
  SetObjectType(kType);
  SetObjectID(kNoID);
}

// Frees the kind object only while m_pOwnedKind still holds it. One that the page has taken is
// reached through m_pBehaviorEffect alone and is left to the page.
CPDAnimationBehavior::~CPDAnimationBehavior() = default;

// Both pointers go together: m_pBehaviorEffect usually points at the owned object and would dangle
// if only the owner were reset. For an object of the page this merely forgets it.
void CPDAnimationBehavior::DropKindObject() {
  m_pOwnedKind.reset();
  m_pBehaviorEffect = nullptr;
}

void CPDAnimationBehavior::SetBehaviorEffect(CPDIDObject* kindObject) {
  // Setting the same object again must stop here, because DropKindObject would free it just before
  // it is adopted a second time.
  if (kindObject == m_pBehaviorEffect) return;
  DropKindObject();
  m_pBehaviorEffect = kindObject;
  m_pOwnedKind.reset(kindObject);
  // An id belongs to the object it was given for. With kNoID the new object can be registered
  // later by InitializeObject or Do_Write. The kind byte is not changed here, so the caller has to
  // keep it in step with the object's class.
  m_rec.kindObjectID = kNoID;
}

// Moves ownership from the behaviour to the page's animation set and records the id under which
// the object can be found. Does nothing when there is no page or the object is not ours.
void CPDAnimationBehavior::HandKindObjectToPage(CPDWbPage* page) {
  if (page == nullptr || m_pOwnedKind == nullptr) return;
  const unsigned long id = page->AddObject(m_pOwnedKind.get(), PDOBJSET_ANIMATION, 0);
  m_rec.kindObjectID = static_cast<uint32_t>(id);
  // A page without room answers 0 and does not take the object: it stays
  // ours, so that it is neither leaked nor freed twice.
  if (id != 0) (void)m_pOwnedKind.release();
}

// The effect's page wins; the document's current page is the fallback for a behaviour whose effect
// has none. May answer null, which the callers here allow for.
CPDWbPage* CPDAnimationBehavior::GetOwnPage() {
  if (CPDWbPage* page = pdbehaviorhost::OwnPage(m_pEffect)) return page;
  return m_pDocument != nullptr ? m_pDocument->GetCurrentPage() : nullptr;
}

bool CPDAnimationBehavior::IntializeIDObject(CPDDocument& doc) {
  m_oTiming.SetPDDocument(&doc);
  // A document already set on the kind object is kept; only a missing one is filled in.
  if (m_pBehaviorEffect != nullptr && m_pBehaviorEffect->GetPDDocument() == nullptr)
    m_pBehaviorEffect->SetPDDocument(&doc);
  return true;
}

int CPDAnimationBehavior::InitializeObject(CPDDocument& doc) {
  CPDDocument* own = m_pDocument != nullptr ? m_pDocument : &doc;
  // Two cases. Without an id, or with an object we still own, there is nothing to look up, and the
  // object is at most registered. Otherwise the record was read in the current form and holds only
  // an id, which is resolved on the page below.
  if (m_rec.kindObjectID == kNoID || m_pOwnedKind != nullptr) {
    if (m_pBehaviorEffect != nullptr && m_pBehaviorEffect->GetPDDocument() == nullptr)
      m_pBehaviorEffect->SetPDDocument(own);
    // The id is tested again because an owned object may already carry one. If no page is found
    // the id stays kNoID, and Do_Write makes another attempt.
    if (m_rec.kindObjectID == kNoID && m_pBehaviorEffect != nullptr && PDIsBehaviorKind(m_rec.kind))
      HandKindObjectToPage(GetOwnPage());
    return 1;
  }
  CPDWbPage* page = GetOwnPage();
  if (page != nullptr && PDIsBehaviorKind(m_rec.kind)) {
    // The type is part of the lookup, so an id that names an object of another class is not
    // accepted for this kind. The result is borrowed: m_pOwnedKind stays empty, and the page keeps
    // the object.
    m_pBehaviorEffect = page->GetObjectByIDandType(m_rec.kindObjectID, PDBehaviorKindType(m_rec.kind));
    // An object from the page's tables was not built with this behaviour as its owner, unlike
    // those from NewKindObject, so the link back is set here.
    WithKind(m_rec.kind, m_pBehaviorEffect, 0, [this](auto* k) {
      k->SetPDAnimationBehavior(this);
      return 0;
    });
  }
  if (m_pBehaviorEffect != nullptr && m_pBehaviorEffect->GetPDDocument() == nullptr)
    m_pBehaviorEffect->SetPDDocument(own);
  return 1;
}

CPDAnimationBehavior* CPDAnimationBehavior::Clone(int32_t index) {
  auto* clone = new (std::nothrow) CPDAnimationBehavior(m_pEffect);
  if (clone == nullptr) return nullptr;
  if (m_pDocument != nullptr) clone->SetPDDocument(m_pDocument);
  clone->m_rec = m_rec;
  // The record is copied whole, but the id names the original's kind object. Clearing it lets the
  // clone register its own copy instead of sharing that one.
  clone->m_rec.kindObjectID = kNoID;
  // The text unit this clone animates, a word or a letter; GetAnimObject turns it into a paragraph
  // and character range. Play state and the cached target are not copied.
  clone->m_nAnimUnitIndex = index;
  if (PDIsBehaviorKind(m_rec.kind)) {
    CPDIDObject* copy = WithKind(m_rec.kind, m_pBehaviorEffect, static_cast<CPDIDObject*>(nullptr),
                                 [clone](auto* k) -> CPDIDObject* {
                                   auto* c = k->Clone();
                                   // The copy answers to the behaviour that holds it.
                                   if (c != nullptr) c->SetPDAnimationBehavior(clone);
                                   return c;
                                 });
    if (copy != nullptr) clone->SetBehaviorEffect(copy);
  }
  if (clone->m_pDocument == nullptr && m_pDocument != nullptr) clone->SetPDDocument(m_pDocument);
  return clone;
}

// ---- stored forms -------------------------------------------------------------------

unsigned long CPDAnimationBehavior::GetSerializeSize() {
  unsigned long size = 19 + m_oTiming.GetSerializeSize();
  // The early form nests the kind record whole, so its size is counted here as well.
  if (m_pBehaviorEffect != nullptr && PDIsBehaviorKind(m_rec.kind)) size += m_pBehaviorEffect->GetSerializeSize();
  return size;
}

bool CPDAnimationBehavior::Do_Read_Early(CPDArchive& ar) {
  // The old kind object goes before anything is read, so after a failed read the behaviour holds
  // none rather than one that does not match its record.
  m_rec.kindObjectID = kNoID;
  DropKindObject();
  unsigned char flags[2];
  // Read into locals first: when the bytes run out, the flags, timing and kind of m_rec keep their
  // former values.
  tagPDTiming timing = m_rec.timing;
  unsigned char kind = 0;
  if (!ar.ReadExact(flags, 2) || !CPDTiming::ReadBody(ar, timing) || !ar.ReadExact(&kind, 1)) return false;
  m_rec.firstFlag = flags[0];
  m_rec.secondFlag = flags[1];
  m_rec.timing = timing;
  m_rec.kind = kind;
  std::unique_ptr<CPDIDObject> object = NewKindObject(kind, this);
  if (object == nullptr) return false;
  if (m_pDocument != nullptr) object->SetPDDocument(m_pDocument);
  // A kind record that is not all there is refused with the behaviour's.
  if (!object->Do_Read_Early(ar)) return false;
  // Adopted only after its own record was read in full; on the failure paths above, the unique_ptr
  // frees the half-read object. The raw pointer is taken before the move empties object.
  m_pBehaviorEffect = object.get();
  m_pOwnedKind = std::move(object);
  return true;
}

bool CPDAnimationBehavior::Do_Write_Early(CPDArchive& ar) {
  ar << m_rec.firstFlag << m_rec.secondFlag;
  CPDTiming::WriteBody(ar, m_rec.timing);
  ar << m_rec.kind;
  // The kind record is nested in this form, so it cannot be completed without a kind object. False
  // here means that flags, timing and kind byte are already in the archive with nothing after
  // them.
  if (m_pBehaviorEffect == nullptr || !PDIsBehaviorKind(m_rec.kind)) return false;
  m_pBehaviorEffect->Do_Write_Early(ar);
  return true;
}

bool CPDAnimationBehavior::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage* page) {
  m_rec.kindObjectID = kNoID;
  // This form stores the kind object's id, not the object. m_pBehaviorEffect therefore stays null
  // after a good read until InitializeObject looks the id up.
  DropKindObject();
  unsigned char flags[2];
  if (!ar.ReadExact(flags, 2)) return false;
  if (!m_oTiming.SerializeFromArchive(ar, PDSER_CURRENT, page)) return false;
  unsigned char tail[5];
  if (!ar.ReadExact(tail, 5)) return false;
  m_rec.firstFlag = flags[0];
  m_rec.secondFlag = flags[1];
  m_rec.kind = tail[0];
  // Least significant byte first, whatever the machine's order: the bytes 05 00 04 00 give
  // 0x00040005.
  m_rec.kindObjectID = static_cast<uint32_t>(tail[1]) | static_cast<uint32_t>(tail[2]) << 8 |
                       static_cast<uint32_t>(tail[3]) << 16 | static_cast<uint32_t>(tail[4]) << 24;
  return true;
}

bool CPDAnimationBehavior::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 1);
  ar << m_rec.firstFlag << m_rec.secondFlag;
  if (!m_oTiming.SerializeToArchive(ar, PDSER_CURRENT)) return false;
  ar << m_rec.kind;
  // Registration has to come before the id is written, since the page assigns the id. An object
  // that was registered earlier keeps the id it has.
  if (m_rec.kindObjectID == kNoID && m_pBehaviorEffect != nullptr && PDIsBehaviorKind(m_rec.kind))
    HandKindObjectToPage(GetOwnPage());
  ar << static_cast<unsigned int>(m_rec.kindObjectID);
  return true;
}

// ---- timing ----------------------------------------------------------------------------

int32_t CPDAnimationBehavior::GetOneDuration() {
  // -10 marks a value not worked out yet, here and in the two methods below. Once worked out, the
  // cached value is answered without looking at the timing again.
  if (m_nOneDuration == -10) m_nOneDuration = CPDTimingHelper(m_rec.timing).GetOneDuration();
  return m_nOneDuration;
}

int32_t CPDAnimationBehavior::GetTotalDuration() {
  if (m_nTotalDuration == -10) m_nTotalDuration = CPDTimingHelper(m_rec.timing).GetTotalDuration(0);
  return m_nTotalDuration;
}

int32_t CPDAnimationBehavior::GetTotalRepeatCount() {
  if (m_nTotalRepeatCount == -10) {
    // In 64 bits: a negative speed makes both negative, and the smallest
    // total over -1 does not fit in 32.
    const int64_t one = GetOneDuration();
    const int64_t total = GetTotalDuration();
    // Rounds up, so a cut-off last repeat counts as one: a total of 1000 with 400 per repeat gives
    // 2, plus 1 for the remaining 200. A zero duration gives 0 and avoids the division.
    const int64_t count = one == 0 ? 0 : total / one + (total % one != 0 ? 1 : 0);
    m_nTotalRepeatCount = Clamp32(count);
  }
  return m_nTotalRepeatCount;
}

void CPDAnimationBehavior::SetReverse(unsigned char value, unsigned char toggle) {
  // With toggle, a value of 1 flips the direction and 0 leaves it; without toggle, the value is
  // the new direction.
  m_bReversing = toggle != 0 ? static_cast<unsigned char>(m_bReversing ^ value) : value;
}

// ---- playing -----------------------------------------------------------------------------

CPDShapeGroup* CPDAnimationBehavior::TargetGroup() {
  tagPDAnimObject* target = GetAnimObject();
  return target != nullptr ? target->group : nullptr;
}

bool CPDAnimationBehavior::TimerTrigAnimation(int32_t elapsed) {
  // A behaviour that runs or has finished is not started again, so true is answered once per
  // start. m_nTriggerTick, from which OnAnimateTimer counts, is not set here.
  if (m_bInAnimating != 0 || m_bAnimated != 0) return false;
  // Compared as unsigned 32-bit values, as a start before the effect's
  // own start can never be reached; the wrap is intended and defined.
  uint32_t start = m_rec.timing.delay;
  if (pdbehaviorhost::IsReversing(m_pEffect)) {
    // Played backward, the behaviour starts where its forward run would end, measured from the
    // effect's end. In an effect of 5000, a delay of 1000 and a total of 2000 fill 1000 to 3000
    // forward, so the backward start is 5000 - 3000 = 2000.
    start = static_cast<uint32_t>(pdbehaviorhost::OneDuration(m_pEffect)) -
            (static_cast<uint32_t>(GetTotalDuration()) + m_rec.timing.delay);
  }
  m_bInAnimating = static_cast<uint32_t>(elapsed) >= start ? 1 : 0;
  if (m_bInAnimating != 0) {
    if (CPDShapeGroup* g = TargetGroup()) g->SetAnimStatus(PDANIM_STATUS_RUNNING, 1, GetAnimObject());
  }
  return m_bInAnimating != 0;
}

bool CPDAnimationBehavior::TimerEndAnimation(int32_t elapsed, unsigned char& restart, unsigned char& reverse) {
  if (m_bAnimated != 0) return false;
  // In 64 bits: an endless total of 2147483647 plus a delay passes the
  // signed 32-bit range.
  const int64_t one = GetOneDuration();
  const int64_t total = GetTotalDuration();
  int64_t base = m_rec.timing.delay;
  // The same mirrored start as in TimerTrigAnimation, but signed and in 64 bits.
  if (pdbehaviorhost::IsReversing(m_pEffect)) base = int64_t{pdbehaviorhost::OneDuration(m_pEffect)} - total - base;
  // Ends at the current repeat's end or at the total, whichever comes first. With delay 500, 1000
  // per repeat and a total of 3000, repeat 0 ends at 1500 and repeat 2 at 3500. The total matters
  // when the last repeat is cut short.
  const bool ended =
      elapsed < base + total ? elapsed >= base + (int64_t{m_nRepeatIndex} + 1) * one : true;
  // True with restart set means that one repeat is over and another follows; true without it means
  // the whole behaviour is over. Both out values are only ever raised here, so the caller has to
  // clear them before the call.
  if (ended && int64_t{m_nRepeatIndex} + 1 < GetTotalRepeatCount()) {
    restart = 1;
    ++m_nRepeatIndex;
    PDLog::DebugInfo(L"CPDAnimationBehavior::m_nRepeatIndex = %d", m_nRepeatIndex);
    // With auto-reverse, odd repeats run backward: index 0 forward, 1 backward, 2 forward.
    if (m_rec.timing.autoReverse != 0 && (m_nRepeatIndex & 1) != 0) reverse = 1;
  }
  return ended;
}

int CPDAnimationBehavior::OnAnimateTimer(void* context, uint32_t tick, tagPDRect* rect, CPDTimeLine* timeLine) {
  // A tick from before the trigger counts as no time passed; the unsigned difference would
  // otherwise wrap to a huge value. The subtraction is done in 64 bits and then capped.
  int32_t elapsed = tick >= m_nTriggerTick ? Clamp32(int64_t{tick} - m_nTriggerTick) : 0;
  CPDTimingHelper helper(m_rec.timing);
  // Celerate has to run before the percentage is asked for; Flush keeps the same order.
  helper.Celerate(elapsed, m_bReversing);
  return Animate(context, helper.GetAnimatePercent(elapsed, m_bReversing), rect, timeLine);
}

int CPDAnimationBehavior::Animate(void* context, float progress, tagPDRect* rect, CPDTimeLine* timeLine) {
  tagPDAnimObject* target = GetAnimObject();
  // Without a target group there is nothing to draw on. Each case below passes its kind just the
  // arguments it takes: rect goes to motion, property and set, context to filter.
  if (target == nullptr || target->group == nullptr) return 0;
  if (!PDIsBehaviorKind(m_rec.kind)) return 0;
  CPDIDObject* k = m_pBehaviorEffect;
  switch (m_rec.kind) {
    case PDBEHAVIOR_MOTION:
      if (auto* m = dynamic_cast<CPDMotionEffect*>(k)) m->Animate(progress, rect, timeLine, target);
      break;
    case PDBEHAVIOR_COLOR:
      if (auto* c = dynamic_cast<CPDColorEffect*>(k)) c->Animate(progress, timeLine, target);
      break;
    case PDBEHAVIOR_SCALE:
      if (auto* s = dynamic_cast<CPDScaleEffect*>(k)) s->Animate(progress, timeLine, target);
      break;
    case PDBEHAVIOR_ROTATION:
      if (auto* r = dynamic_cast<CPDRotationEffect*>(k)) r->Animate(progress, timeLine, target);
      break;
    case PDBEHAVIOR_COMMAND:
      if (auto* c = dynamic_cast<CPDCommandEffect*>(k)) c->Animate(progress, timeLine, target);
      break;
    case PDBEHAVIOR_PROPERTY:
      if (auto* e = dynamic_cast<CPDPropertyEffect*>(k)) e->Animate(progress, rect, timeLine, target);
      break;
    case PDBEHAVIOR_SET:
      if (auto* e = dynamic_cast<CPDSetEffect*>(k)) e->Animate(progress, rect, timeLine, target);
      break;
    case PDBEHAVIOR_FILTER:
      if (auto* f = dynamic_cast<CPDFilterEffect*>(k)) f->Animate(context, progress, timeLine, target);
      break;
    default:
      break;
  }
  (void)context;
  return 0;
}

void CPDAnimationBehavior::Flush(void* context, tagPDRect* rect, CPDTimeLine* timeLine, int32_t total) {
  PDLog::DebugInfo(L"CALL - CPDAnimationBehavior 0x%x::Flush()", Address(this));
  // Taken off the effect's active list first, so the effect no longer counts it as playing while
  // its end state is applied.
  pdbehaviorhost::RemoveActive(m_pEffect, this);
  // Before the start counts as the start: the progress is the same (0
  // forward, 1 backward), and the helper's reversal cannot overflow.
  int32_t elapsed = Clamp32(std::max<int64_t>(int64_t{total} - m_rec.timing.delay, 0));
  CPDTimingHelper helper(m_rec.timing);
  helper.Celerate(elapsed, m_bReversing);
  // A rewinding behaviour ends by undoing its change; any other stays at the progress reached at
  // the given time.
  if (m_rec.timing.rewind != 0) {
    Revert(context, rect, timeLine);
  } else {
    Animate(context, helper.GetAnimatePercent(elapsed, m_bReversing), rect, timeLine);
  }
  // Must come last: Revert goes through ResetAnimating, which clears the done flag that is set
  // here.
  FinishAnimating();
}

void CPDAnimationBehavior::Revert(void* context, tagPDRect* rect, CPDTimeLine* timeLine) {
  PDLog::DebugInfo(L"CALL - CPDAnimationBehavior 0x%x::Revert()", Address(this));
  pdbehaviorhost::RemoveActive(m_pEffect, this);
  // A progress of -1 lies outside the range from 0 to 1 of normal play and asks the kind object to
  // take its change back. This needs the target, so it comes before the state is reset.
  Animate(context, -1.0f, rect, timeLine);
  ResetAnimating();
}

void CPDAnimationBehavior::ResetAnimating() {
  PDLog::DebugInfo(L"CALL - CPDAnimationBehavior 0x%x::ResetAnimating()", Address(this));
  m_bInAnimating = 0;
  m_bAnimated = 0;
  m_nTriggerTick = 0;
  // Only a reset takes the repeat index back to 0; FinishAnimating leaves it as it is.
  m_nRepeatIndex = 0;
  m_bReversing = 0;
  if (CPDShapeGroup* g = TargetGroup()) {
    g->SetAnimStatus(PDANIM_STATUS_RUNNING, 0, GetAnimObject());
    g->SetAnimStatus(PDANIM_STATUS_DONE, 0, GetAnimObject());
  }
}

void CPDAnimationBehavior::FinishAnimating() {
  m_bInAnimating = 0;
  // From here on TimerTrigAnimation and TimerEndAnimation answer false until ResetAnimating clears
  // this flag.
  m_bAnimated = 1;
  m_nTriggerTick = 0;
  m_bReversing = 0;
  CPDShapeGroup* g = TargetGroup();
  if (g == nullptr) return;
  tagPDAnimObject* target = GetAnimObject();
  g->SetAnimStatus(PDANIM_STATUS_RUNNING, 0, target);
  g->SetAnimStatus(PDANIM_STATUS_DONE, 1, target);
  // Opacity left over from the animation is put back to full, except for preset 62, whose final
  // opacity stays.
  if (g->GetAnimStatus(PDANIM_STATUS_OPACITY, target) != 0 && m_pEffect != nullptr &&
      pdbehaviorhost::Build(m_pEffect).presetID != 62) {
    g->ResetOpacity(1.0f, target);
  }
}

void CPDAnimationBehavior::RestoreAnimContext(int32_t elapsed, uint32_t now) {
  m_bInAnimating = 1;
  // Sets the trigger back by the time already played, so that play continues where it stood: with
  // now 10000 and elapsed 2500 it is 7500, and a tick of 10100 then gives 2600.
  m_nTriggerTick = now - static_cast<uint32_t>(elapsed);
  if (CPDShapeGroup* g = TargetGroup()) g->SetAnimStatus(PDANIM_STATUS_RUNNING, 1, GetAnimObject());
}

void CPDAnimationBehavior::InitializeVisibility(unsigned char visible, CPDTimeLine*) {
  // The group keeps its animation visibility with the whole object's.
  if (CPDShapeGroup* g = TargetGroup()) g->SetVisibility(visible, GetAnimObject());
}

// ---- target ------------------------------------------------------------------------------

tagPDAnimObject* CPDAnimationBehavior::GetAnimObject() {
  // Built once and kept, so the effect's build and the unit index must be in place before the
  // first call. The behaviour owns the result; callers must not free it.
  if (m_pAnimObject != nullptr) return m_pAnimObject.get();
  tagPDAnimObject* effectTarget = pdbehaviorhost::Target(m_pEffect);
  if (effectTarget == nullptr) return nullptr;
  auto target = std::unique_ptr<tagPDAnimObject>(new (std::nothrow) tagPDAnimObject);
  if (target == nullptr) return nullptr;
  CPDShapeGroup* g = effectTarget->group;
  // Only the group comes from the effect's target; level, unit and character range are worked out
  // here for this behaviour's own text unit.
  target->group = g;
  const tagPDBehaviorBuild b = pdbehaviorhost::Build(m_pEffect);
  const int32_t u = m_nAnimUnitIndex;
  tagPDAnimObject& t = *target;
  // A paragraph build: unit, first and last by the text unit.
  auto paragraphUnits = [&]() {
    switch (b.iterateType) {
      case 0:
        t.unit = -1;
        t.first = -1;
        break;
      case 1:
        // A letter is its own range: unit 4 gives first and last 4, counted within the paragraph.
        t.unit = t.first = t.last = u;
        break;
      case 2:
        t.unit = u;
        if (g != nullptr) {
          long first = 0, last = 0;
          // t.level must already hold the paragraph, as the word is looked up inside it; both
          // callers set it first.
          g->GetCharIndicesByWordIndexInParagraph(t.level, u, first, last);
          t.first = static_cast<int32_t>(first);
          t.last = static_cast<int32_t>(last);
        }
        break;
      default:
        break;
    }
  };
  auto byWord = [&](int32_t word) {
    t.unit = word;
    if (g == nullptr) return;
    // The group gets a copy, and the unit is taken from that copy after the call, so a change the
    // group makes to it is kept. The character lookup below still uses the index over the whole
    // text.
    long w = word;
    t.level = static_cast<int32_t>(g->GetParagraphIndexByWordIndex(w));
    t.unit = static_cast<int32_t>(w);
    long first = 0, last = 0;
    g->GetCharIndicesByWordIndex(word, first, last);
    t.first = static_cast<int32_t>(first);
    t.last = static_cast<int32_t>(last);
  };
  auto byLetter = [&](int32_t character) {
    t.unit = character;
    if (g != nullptr) {
      long c = character;
      t.level = static_cast<int32_t>(g->GetParagraphIndexByCharIndex(c));
      t.unit = static_cast<int32_t>(c);
    }
    // Stays the index over the whole text without a group; with one, it is replaced by the index
    // within the letter's paragraph.
    long local = character;
    if (g != nullptr) g->GetCharIndexInParagraphByCharIndex(local);
    t.first = static_cast<int32_t>(local);
    t.last = t.first;
  };
  // A paragraph level above 6 matches neither this nor the test for 0 below, so the target then
  // keeps its default level.
  const bool paragraphBuild = b.paragraphLevel >= 1 && b.paragraphLevel <= 6;
  if (b.shapeIncluded != 0) {
    if (paragraphBuild) {
      if (b.paragraph == 0) {
        t.level = PDANIM_LEVEL_SHAPE;
      } else {
        // Paragraphs are numbered from 1 in the build, with 0 for the shape itself, and from 0 in
        // the target: paragraph 2 becomes level 1.
        t.level = b.paragraph - 1;
        paragraphUnits();
      }
    } else if (b.paragraphLevel == 0) {
      switch (b.iterateType) {
        case 0: t.level = PDANIM_LEVEL_WHOLE; break;
        // When the shape takes part, unit 0 is the shape and the text units move up by one: unit 3
        // is word 2. The same holds for letters.
        case 2: u == 0 ? void(t.level = PDANIM_LEVEL_SHAPE) : byWord(u - 1); break;
        case 1: u == 0 ? void(t.level = PDANIM_LEVEL_SHAPE) : byLetter(u - 1); break;
        default: break;
      }
    }
  } else {
    if (paragraphBuild) {
      t.level = static_cast<int32_t>(b.paragraph) - 1;
      paragraphUnits();
    } else if (b.paragraphLevel == 0) {
      switch (b.iterateType) {
        case 0: t.level = PDANIM_LEVEL_ALL_TEXT; break;
        // Without the shape there is no such shift: unit 3 is word 3.
        case 2: byWord(u); break;
        case 1: byLetter(u); break;
        default: break;
      }
    }
  }
  // Text levels need a single shape with a text box; any other group is animated as a whole. This
  // runs last so that it overrides the level chosen above, while unit, first and last are left as
  // they are.
  if (g != nullptr && (static_cast<unsigned char>(g->GetShapeNum()) > 1 || !g->HasTextBox()))
    t.level = PDANIM_LEVEL_WHOLE;
  m_pAnimObject = std::move(target);
  return m_pAnimObject.get();
}
