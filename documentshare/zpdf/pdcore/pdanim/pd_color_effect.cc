/*
 * Animates a shape group's colours from a 14-byte record, and reads, writes, compares and clones
 * that record. Animate drives each step: it saves the group's colours once, then either writes a
 * colour for the given progress or, at -1, puts the saved ones back. Forward computes from the
 * saved list, not from what the previous step left, so steps may come in any order without adding
 * up. That list therefore has to exist before Forward can change anything.
 */
#include "documentshare/zpdf/pdcore/pdanim/pd_color_effect.h"

#include <new>

#include "documentshare/image/img_color.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_behavior.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_behavior_host.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"

namespace {

// A colour of all zeros counts as not set, so black alone does not select the gradient case in
// Forward.
bool AnyByte(const tagPDColor& c) { return c.red != 0 || c.green != 0 || c.blue != 0; }

tagPDColor Gradient(const tagPDColor& from, const tagPDColor& to, float p, uint8_t mode) {
  const uint8_t a[3] = {from.red, from.green, from.blue}, b[3] = {to.red, to.green, to.blue};
  // A mode GradientColor does not know writes nothing: the start stays.
  uint8_t out[3] = {from.red, from.green, from.blue};
  GradientColor(a, b, p, mode, out);
  return tagPDColor{out[0], out[1], out[2]};
}

// (c + by x p, rounded) modulo 256.
uint8_t AddChannel(uint8_t c, uint8_t by, float p) {
  // Values wrap rather than clamp: 200 plus 100 at progress 1 is 300, which gives 44. The
  // remainder of a negative number is negative in C++, hence the second step: 10 plus 100 at -0.5
  // is -40, which gives 216.
  const int32_t v = PDRound<int32_t>(static_cast<float>(c) + static_cast<float>(by) * p);
  return static_cast<uint8_t>(((v % 256) + 256) % 256);
}

}  // namespace

CPDColorEffect::CPDColorEffect() : CPDColorEffect(nullptr) {}

// The behaviour is only referenced; the destructor does not release it.
CPDColorEffect::CPDColorEffect(CPDAnimationBehavior* behavior) : m_pBehavior(behavior) {
  SetObjectType(kType);
  SetObjectID(0xFFFFFFFFu);
}

CPDColorEffect::~CPDColorEffect() { FreeBackup(); }

// Leaves m_bBackedUp alone, so a caller that ends the backup must clear the flag itself.
void CPDColorEffect::FreeBackup() {
  if (m_pBackupColors != nullptr) PDFreeMem(m_pBackupColors);
  m_pBackupColors = nullptr;
  m_nBackupCount = 0;
}

bool CPDColorEffect::ReadCoreData_Early(CPDArchive& ar) {
  unsigned char b[kBodySize];
  // The whole body is read before any field is set, so a short archive leaves the record
  // unchanged.
  if (!ar.ReadExact(b, sizeof b)) return false;
  m_rec.colorFlags = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                     static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
  m_rec.colorMode = b[4];
  m_rec.byRed = b[5];
  m_rec.byGreen = b[6];
  m_rec.byBlue = b[7];
  m_rec.fromColor = tagPDColor{b[8], b[9], b[10]};
  m_rec.toColor = tagPDColor{b[11], b[12], b[13]};
  return true;
}

bool CPDColorEffect::WriteCoreData_Early(CPDArchive& ar) {
  // The field order has to match the offsets in ReadCoreData_Early: 4 bytes of flags, the mode,
  // three amounts and two colours of three bytes, 14 in total. The cast fixes the flags at the
  // width the reader expects.
  ar << static_cast<unsigned int>(m_rec.colorFlags) << m_rec.colorMode << m_rec.byRed << m_rec.byGreen
     << m_rec.byBlue << m_rec.fromColor.red << m_rec.fromColor.green << m_rec.fromColor.blue << m_rec.toColor.red
     << m_rec.toColor.green << m_rec.toColor.blue;
  return true;
}

bool CPDColorEffect::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) { return ReadCoreData_Early(ar); }

bool CPDColorEffect::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 1);
  return WriteCoreData_Early(ar);
}

// Returns 1 for equal and 0 for different, the reverse of an ordering compare. Only the record
// counts; behaviour and saved colours are ignored.
int CPDColorEffect::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDColorEffect*>(other);
  if (o == nullptr || o->GetObjectType() != GetObjectType()) return 0;
  const tagPDColorEffect &a = m_rec, &b = o->m_rec;
  auto same = [](const tagPDColor& x, const tagPDColor& y) {
    return x.red == y.red && x.green == y.green && x.blue == y.blue;
  };
  return a.colorFlags == b.colorFlags && a.colorMode == b.colorMode && a.byRed == b.byRed &&
         a.byGreen == b.byGreen && a.byBlue == b.byBlue && same(a.fromColor, b.fromColor) &&
         same(a.toColor, b.toColor);
}

// The saved colours are not copied, so the clone takes its own backup on its first step and the
// two never share a list. The result is null when allocation fails; otherwise the caller owns it.
CPDColorEffect* CPDColorEffect::Clone() {
  auto* clone = new (std::nothrow) CPDColorEffect(m_pBehavior);
  if (clone == nullptr) return nullptr;
  if (m_pDocument != nullptr) clone->SetPDDocument(m_pDocument);
  clone->m_rec = m_rec;
  return clone;
}

void CPDColorEffect::Backup(tagPDAnimObject* target) {
  // A repeated call must not save again, or colours already changed by a step would replace the
  // originals.
  if (m_bBackedUp != 0) return;
  if (target != nullptr && target->group != nullptr) {
    FreeBackup();
    uint32_t count = 0;
    // The effect owns the returned list and frees it in FreeBackup. The count is kept only with a
    // list, so the two always agree.
    m_pBackupColors = target->group->GetCurColor(count, static_cast<uint16_t>(m_rec.colorFlags), target);
    m_nBackupCount = m_pBackupColors != nullptr ? count : 0;
  }
  m_bBackedUp = 1;
}

void CPDColorEffect::Revert(tagPDAnimObject* target) {
  if (m_bBackedUp == 0 || m_pBackupColors == nullptr) return;
  if (target != nullptr && target->group != nullptr)
    target->group->ResetColor(m_pBackupColors, m_nBackupCount, static_cast<uint16_t>(m_rec.colorFlags), target);
  FreeBackup();
  // Clearing the flag lets the next Animate save the colours afresh.
  m_bBackedUp = 0;
}

// The record decides the case, in this order: a nonzero from or to colour gives a gradient,
// otherwise nonzero amounts shift each saved colour, otherwise the start-from-current flag fades
// to black. If none applies, nothing is written.
void CPDColorEffect::Forward(float p, tagPDAnimObject* target) {
  if (m_pBackupColors == nullptr || m_nBackupCount == 0 || target == nullptr || target->group == nullptr) return;
  CPDShapeGroup* g = target->group;
  tagPDColor one{};
  tagPDColor* colours = nullptr;
  uint32_t count = 0;
  tagPDColor* copy = nullptr;
  if (AnyByte(m_rec.fromColor) || AnyByte(m_rec.toColor)) {
    // With the flag set, the first saved colour replaces the stored from colour, and the single
    // result is applied for the whole selection.
    const tagPDColor& start = (m_rec.colorFlags & kFromCurrent) != 0 ? m_pBackupColors[0] : m_rec.fromColor;
    one = Gradient(start, m_rec.toColor, p, m_rec.colorMode);
    colours = &one;
    count = 1;
  } else if (m_rec.byRed != 0 || m_rec.byGreen != 0 || m_rec.byBlue != 0) {
    // Each saved colour gets its own shifted entry, so differently coloured parts stay distinct.
    // If allocation fails, the group keeps the colours of the previous step.
    copy = static_cast<tagPDColor*>(PDAllocMem(sizeof(tagPDColor) * m_nBackupCount));
    if (copy == nullptr) return;
    for (uint32_t i = 0; i < m_nBackupCount; ++i) {
      const tagPDColor& c = m_pBackupColors[i];
      copy[i] = tagPDColor{AddChannel(c.red, m_rec.byRed, p), AddChannel(c.green, m_rec.byGreen, p),
                           AddChannel(c.blue, m_rec.byBlue, p)};
    }
    colours = copy;
    count = m_nBackupCount;
  } else if ((m_rec.colorFlags & kFromCurrent) != 0) {
    // The to colour is all zeros in this case, so this is the fade from the first saved colour to
    // black.
    one = Gradient(m_pBackupColors[0], m_rec.toColor, p, m_rec.colorMode);
    colours = &one;
    count = 1;
  }
  if (colours != nullptr) {
    CPDEffect* effect = m_pBehavior != nullptr ? m_pBehavior->GetPDEffect() : nullptr;
    // Under this preset a group is recoloured only if it holds exactly one shape. The skip avoids
    // just the write, so the copy is still freed below.
    const bool skip = pdbehaviorhost::Build(effect).presetID == 80 && g->GetPDShapeGroupStru().shapeCount != 1;
    if (!skip) g->ResetColor(colours, count, static_cast<uint16_t>(m_rec.colorFlags), target);
  }
  if (copy != nullptr) PDFreeMem(copy);
}

int CPDColorEffect::Animate(float p, CPDTimeLine* timeLine, tagPDAnimObject* target) {
  // Has to come before any colour is written, since both Forward and Revert work from the saved
  // list.
  if (m_bBackedUp == 0) Backup(target);
  if (target == nullptr || target->group == nullptr) return 0;
  // Exactly -1 means undo; any other value, including other negative ones, is taken as progress.
  if (p == -1.0f) {
    Revert(target);
  } else {
    Forward(p, target);
  }
  // The area is taken after the change and reported for undo steps too, so restored colours are
  // also repainted.
  const tagPDRect r = target->group->GetCurDrawingRectXP(target, 1);
  if (timeLine != nullptr) timeLine->AddOneDirtyRect(&r);
  return 1;
}
