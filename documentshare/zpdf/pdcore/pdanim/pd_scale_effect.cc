/*
 * Resizes and turns an animated object for a given progress value, and reads, writes, compares and
 * copies the records that say by how much. In both effects Animate is the entry point: it saves
 * the object's present state once, then either applies the step for the progress or, at exactly
 * -1, puts the saved state back. The step runs inside StepAndMark, which reports the area covered
 * before and after to the time line. The saved state is needed by the relative ("by") steps as
 * well as by the undo, so a backup has to come before Forward.
 */
#include "documentshare/zpdf/pdcore/pdanim/pd_scale_effect.h"

#include <new>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"

namespace {

// Assembles a little-endian value; each byte is widened to unsigned first so that shifting a high
// byte into the top bits cannot overflow a signed int. Bytes 10 27 00 00 (hex) give 10000.
int32_t I32(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
// The cast back to 16 bits restores the sign: bytes FF FF make 65535 as an int and -1 as the
// result.
int16_t I16(const unsigned char* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

// Runs the step between two looks at the drawing rectangle and marks their
// union for redrawing.
template <class Step>
int StepAndMark(CPDTimeLine* timeLine, tagPDAnimObject* target, Step step) {
  // Taken before the step runs, since the old area can't be asked for afterwards and would stay
  // undrawn. The target and its group are used unchecked here; both Animate methods test them
  // first.
  const tagPDRect before = target->group->GetCurDrawingRectXP(target, 1);
  step();
  const tagPDRect after = target->group->GetCurDrawingRectXP(target, 1);
  const tagPDRect dirty = RectOr(&before, &after);
  // Without a time line the step still takes effect; just the redraw mark is left out.
  if (timeLine != nullptr) timeLine->AddOneDirtyRect(&dirty);
  return 1;
}

}  // namespace

// ---- scale ----------------------------------------------------------------------------

CPDScaleEffect::CPDScaleEffect() : CPDScaleEffect(nullptr) {}

CPDScaleEffect::CPDScaleEffect(CPDAnimationBehavior* behavior) : m_pBehavior(behavior) {
  SetObjectType(kType);
  SetObjectID(0xFFFFFFFFu);
}

CPDScaleEffect::~CPDScaleEffect() = default;

// Reads the whole body into a buffer before touching the record, so a short read returns false and
// leaves the earlier values in place.
bool CPDScaleEffect::ReadCoreData_Early(CPDArchive& ar) {
  unsigned char b[kBodySize];
  if (!ar.ReadExact(b, sizeof b)) return false;
  m_rec = tagPDScaleEffect{I32(b), I32(b + 4), I32(b + 8), I32(b + 12), I32(b + 16), I32(b + 20)};
  return true;
}

// The order of the six fields has to match the offsets used in ReadCoreData_Early.
bool CPDScaleEffect::WriteCoreData_Early(CPDArchive& ar) {
  ar << static_cast<int>(m_rec.byX) << static_cast<int>(m_rec.byY) << static_cast<int>(m_rec.fromX)
     << static_cast<int>(m_rec.fromY) << static_cast<int>(m_rec.toX) << static_cast<int>(m_rec.toY);
  return true;
}

// The body is the same in both stored forms, so this goes straight to the early reader and expects
// the archive to stand just past the header. The budget is not used.
bool CPDScaleEffect::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) { return ReadCoreData_Early(ar); }

bool CPDScaleEffect::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 1);
  return WriteCoreData_Early(ar);
}

// An equality test, not an ordering: 1 when the six values match, 0 otherwise, including for null
// or another kind of object. The saved size and the owning behaviour don't count.
int CPDScaleEffect::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDScaleEffect*>(other);
  if (o == nullptr || o->GetObjectType() != GetObjectType()) return 0;
  const tagPDScaleEffect &a = m_rec, &b = o->m_rec;
  return a.byX == b.byX && a.byY == b.byY && a.fromX == b.fromX && a.fromY == b.fromY && a.toX == b.toX &&
         a.toY == b.toY;
}

// The copy gets the record, document and behaviour but not the saved size, so it takes its own
// backup on its first step. The caller receives a new object, or null when memory runs out.
CPDScaleEffect* CPDScaleEffect::Clone() {
  auto* clone = new (std::nothrow) CPDScaleEffect(m_pBehavior);
  if (clone == nullptr) return nullptr;
  if (m_pDocument != nullptr) clone->SetPDDocument(m_pDocument);
  clone->m_rec = m_rec;
  return clone;
}

// Does nothing once a backup exists. Animate runs on many steps, and saving again would replace
// the starting size with one already scaled.
void CPDScaleEffect::Backup(tagPDAnimObject* target) {
  if (m_bBackedUp != 0) return;
  if (target != nullptr && target->group != nullptr) m_backupSize = target->group->GetCurRefSize(target);
  m_bBackedUp = 1;
}

// Clears the flag after restoring, so the next run saves the size afresh.
void CPDScaleEffect::Revert(tagPDAnimObject* target) {
  if (m_bBackedUp == 0) return;
  if (target != nullptr && target->group != nullptr) target->group->ResetSize(m_backupSize, target);
  m_bBackedUp = 0;
}

// Sets the size for progress p from scratch rather than adding to the last step, so steps may be
// skipped or repeated without drift.
void CPDScaleEffect::Forward(float p, tagPDAnimObject* target) {
  if (target == nullptr || target->group == nullptr) return;
  tagPDSize size{};
  // One nonzero from or to value selects the from/to form; with all four zero the by values
  // decide.
  if (m_rec.fromX != 0 || m_rec.fromY != 0 || m_rec.toX != 0 || m_rec.toY != 0) {
    const tagPDSize org = target->group->GetOrgRefSize(nullptr);
    // Subtracted in 64 bits, as the difference of two extreme 32-bit values would overflow.
    const float dx = static_cast<float>(int64_t{m_rec.toX} - m_rec.fromX);
    const float dy = static_cast<float>(int64_t{m_rec.toY} - m_rec.fromY);
    // Measured against the original size. From 5000 to 15000 at p 0.5 gives 5000 + 0.5 * 10000 =
    // 10000, so an original width of 200 stays 200.
    size.cx = PDRound<int32_t>(static_cast<float>(org.cx) * (static_cast<float>(m_rec.fromX) + p * dx) / 10000.0f);
    size.cy = PDRound<int32_t>(static_cast<float>(org.cy) * (static_cast<float>(m_rec.fromY) + p * dy) / 10000.0f);
  } else {
    // The by value is the final scale, with 10000 meaning no change: 15000 gives 0.5, and a saved
    // width of 200 becomes 200 * 1.5 = 300 at p 1. This builds on the saved size, not the original
    // one.
    const float fx = static_cast<float>(int64_t{m_rec.byX} - 10000) / 10000.0f;
    const float fy = static_cast<float>(int64_t{m_rec.byY} - 10000) / 10000.0f;
    size.cx = PDRound<int32_t>(static_cast<float>(m_backupSize.cx) * (1.0f + p * fx));
    size.cy = PDRound<int32_t>(static_cast<float>(m_backupSize.cy) * (1.0f + p * fy));
  }
  target->group->ResetSize(size, target);
}

int CPDScaleEffect::Animate(float p, CPDTimeLine* timeLine, tagPDAnimObject* target) {
  if (m_bBackedUp == 0) Backup(target);
  if (target == nullptr || target->group == nullptr) return 0;
  // -1 is compared exactly, as a marker for undo and not as a progress; any other value goes to
  // Forward.
  return StepAndMark(timeLine, target, [&] { p == -1.0f ? Revert(target) : Forward(p, target); });
}

// ---- rotation -------------------------------------------------------------------------

CPDRotationEffect::CPDRotationEffect() : CPDRotationEffect(nullptr) {}

CPDRotationEffect::CPDRotationEffect(CPDAnimationBehavior* behavior) : m_pBehavior(behavior) {
  SetObjectType(kType);
  SetObjectID(0xFFFFFFFFu);
}

CPDRotationEffect::~CPDRotationEffect() = default;

// As with scaling, a failed read leaves the record unchanged.
bool CPDRotationEffect::ReadCoreData_Early(CPDArchive& ar) {
  unsigned char b[kBodySize];
  if (!ar.ReadExact(b, sizeof b)) return false;
  m_rec = tagPDRotationEffect{I16(b), I16(b + 2), I16(b + 4)};
  return true;
}

bool CPDRotationEffect::WriteCoreData_Early(CPDArchive& ar) {
  ar << static_cast<short>(m_rec.byAngle) << static_cast<short>(m_rec.fromAngle) << static_cast<short>(m_rec.toAngle);
  return true;
}

bool CPDRotationEffect::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) {
  return ReadCoreData_Early(ar);
}

bool CPDRotationEffect::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 1);
  return WriteCoreData_Early(ar);
}

// Returns 1 for equal angles and 0 otherwise; the saved angle is left out.
int CPDRotationEffect::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDRotationEffect*>(other);
  if (o == nullptr || o->GetObjectType() != GetObjectType()) return 0;
  return m_rec.byAngle == o->m_rec.byAngle && m_rec.fromAngle == o->m_rec.fromAngle &&
         m_rec.toAngle == o->m_rec.toAngle;
}

CPDRotationEffect* CPDRotationEffect::Clone() {
  auto* clone = new (std::nothrow) CPDRotationEffect(m_pBehavior);
  if (clone == nullptr) return nullptr;
  if (m_pDocument != nullptr) clone->SetPDDocument(m_pDocument);
  clone->m_rec = m_rec;
  return clone;
}

void CPDRotationEffect::Backup(tagPDAnimObject* target) {
  if (m_bBackedUp != 0) return;
  if (target != nullptr && target->group != nullptr) {
    // Saved as an offset from the original rotation, because ResetRotation is given angles on that
    // basis throughout. An object turned from 300 to 750 saves 450.
    m_nBackupAngle =
        int32_t{target->group->GetCurRefRotation(target)} - int32_t{target->group->GetOrgRefRotation(target)};
  }
  m_bBackedUp = 1;
}

void CPDRotationEffect::Revert(tagPDAnimObject* target) {
  if (m_bBackedUp == 0) return;
  if (target != nullptr && target->group != nullptr) target->group->ResetRotation(m_nBackupAngle, target);
  m_bBackedUp = 0;
}

// Computes the offset for p directly from the record and, in the by form, from the saved angle, so
// Backup must have run first.
void CPDRotationEffect::Forward(float p, tagPDAnimObject* target) {
  if (target == nullptr || target->group == nullptr) return;
  float angle;
  if (m_rec.fromAngle != 0 || m_rec.toAngle != 0) {
    // The subtraction is done in int, so two extreme 16-bit angles don't overflow. From 0 to 3600
    // at p 0.25 gives 900, a quarter turn.
    angle = static_cast<float>(m_rec.fromAngle) + static_cast<float>(m_rec.toAngle - m_rec.fromAngle) * p;
  } else {
    // Continues from where the object stood: a saved 450 with byAngle 900 gives 900 at p 0.5.
    angle = static_cast<float>(m_nBackupAngle) + static_cast<float>(m_rec.byAngle) * p;
  }
  // Kept as a 16-bit angle, wrapping as tenths of a degree do.
  const auto a = static_cast<int16_t>(PDRound<int32_t>(angle));
  target->group->ResetRotation(a, target);
}

// Same sequence as the scale effect: back up once, then undo at -1 or step forward. Returns 0 when
// there is nothing to act on.
int CPDRotationEffect::Animate(float p, CPDTimeLine* timeLine, tagPDAnimObject* target) {
  if (m_bBackedUp == 0) Backup(target);
  if (target == nullptr || target->group == nullptr) return 0;
  return StepAndMark(timeLine, target, [&] { p == -1.0f ? Revert(target) : Forward(p, target); });
}
