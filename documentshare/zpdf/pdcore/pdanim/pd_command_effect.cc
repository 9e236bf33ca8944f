/*
 * Loads, saves, compares, copies and steps a command behaviour whose whole state is one type byte
 * and one 32-bit value. Both stored forms share a single pair of body routines; writing the
 * current form only adds the header step before the body. Stepping draws nothing itself: it hands
 * the time line a dirty rectangle, so without a time line or a target group Animate changes
 * nothing.
 */
#include "documentshare/zpdf/pdcore/pdanim/pd_command_effect.h"

#include <new>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"

CPDCommandEffect::CPDCommandEffect() : CPDCommandEffect(nullptr) {}

CPDCommandEffect::CPDCommandEffect(CPDAnimationBehavior* behavior) : m_pBehavior(behavior) {
  SetObjectType(kType);
  SetObjectID(0xFFFFFFFFu);
}

CPDCommandEffect::~CPDCommandEffect() = default;

bool CPDCommandEffect::ReadCoreData_Early(CPDArchive& ar) {
  // All five bytes are fetched before m_rec changes, so a short record leaves the old values in
  // place. The value is stored low byte first: 78 56 34 12 after the type byte gives 0x12345678.
  unsigned char b[5];
  if (!ar.ReadExact(b, sizeof b)) return false;
  m_rec.commandType = b[0];
  m_rec.commandValue = static_cast<uint32_t>(b[1]) | static_cast<uint32_t>(b[2]) << 8 |
                       static_cast<uint32_t>(b[3]) << 16 | static_cast<uint32_t>(b[4]) << 24;
  return true;
}

bool CPDCommandEffect::WriteCoreData_Early(CPDArchive& ar) {
  ar << m_rec.commandType << static_cast<unsigned int>(m_rec.commandValue);
  return true;
}

bool CPDCommandEffect::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) { return ReadCoreData_Early(ar); }

bool CPDCommandEffect::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 1);
  return WriteCoreData_Early(ar);
}

int CPDCommandEffect::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDCommandEffect*>(other);
  // The result is 1 for equal records; 0 covers both different values and an object of another
  // kind.
  if (o == nullptr || o->GetObjectType() != GetObjectType()) return 0;
  return m_rec.commandType == o->m_rec.commandType && m_rec.commandValue == o->m_rec.commandValue;
}

CPDCommandEffect* CPDCommandEffect::Clone() {
  auto* clone = new (std::nothrow) CPDCommandEffect(m_pBehavior);
  if (clone == nullptr) return nullptr;
  if (m_pDocument != nullptr) clone->SetPDDocument(m_pDocument);
  clone->m_rec = m_rec;
  return clone;
}

int CPDCommandEffect::Animate(float, CPDTimeLine* timeLine, tagPDAnimObject* target) {
  if (m_rec.commandType != kRedrawCommand) return 1;
  if (target == nullptr || target->group == nullptr) return 1;
  const tagPDRect before = target->group->GetCurDrawingRectXP(target, 1);
  const tagPDRect after = target->group->GetCurDrawingRectXP(target, 1);
  const tagPDRect dirty = RectOr(&before, &after);
  if (timeLine != nullptr) timeLine->AddOneDirtyRect(&dirty);
  return 1;
}
