/*
 * Sets one property of an animated object to a fixed value and can put the old value back. Animate
 * drives it: the first call saves the current state through Backup, then Forward writes the value,
 * or Revert restores the saved one, and the area drawn before and after goes to the time line for
 * repainting. Forward finds the property's description by its code, turns the stored variant into
 * the number, flag, colour or id that property takes, and passes it to PDPropertyWrite. Formula
 * text is fetched from the page of the owning behaviour and evaluated by a parser that is created
 * on first use.
 */
#include "documentshare/zpdf/pdcore/pdanim/pd_set_effect.h"

#include <cmath>
#include <new>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_behavior.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_effect.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_string_object.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

constexpr unsigned long kStringObjectType = 48;
// Used both as the object id given at construction and as the variant value that means there is no
// string object.
constexpr uint32_t kNone = 0xFFFFFFFFu;
const wchar_t kName[] = L"CPDSetEffect";

tagPDColor ColorOf(const tagPDVariant& v) { return tagPDColor{v.bytes[0], v.bytes[1], v.bytes[2]}; }

// Code 1000 sets a picture attribute here, where the property effect sets
// the contrast directly.
constexpr tagPDPropertyInfo kContrastAttr{1000, "AnimShapePictureContrast", PDPropertyKind::kNumber, true,
                                          PDPropertyOp::kPictureAttr, 1};

}  // namespace

CPDSetEffect::CPDSetEffect(CPDAnimationBehavior* behavior) : m_pBehavior(behavior) {
  SetObjectType(kType);
  SetObjectID(kNone);
}

CPDSetEffect::~CPDSetEffect() = default;

// Reads into a local record first, so a short or unreadable body returns false and leaves m_rec as
// it was.
bool CPDSetEffect::ReadCoreData_Early(CPDArchive& ar) {
  unsigned char b[2];
  tagPDSetEffect r;
  if (!ar.ReadExact(b, 2) || SerializePDVariantFromArchive(r.toValue, ar) == 0) return false;
  // Low byte first: the bytes E8 03 give 0xE8 + 0x300 = 1000.
  r.propertyCode = static_cast<uint16_t>(b[0] | b[1] << 8);
  m_rec = r;
  // The cached string was looked up with the previous value's id, so it must be dropped for
  // GetToString to look up the new one.
  m_pToString = nullptr;
  return true;
}

bool CPDSetEffect::WriteCoreData_Early(CPDArchive& ar) {
  ar << m_rec.propertyCode;
  SerializePDVariantToArchive(m_rec.toValue, ar);
  return true;
}

// The current and the early form share one body, so both reads end in ReadCoreData_Early.
bool CPDSetEffect::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) { return ReadCoreData_Early(ar); }

bool CPDSetEffect::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 1);
  return WriteCoreData_Early(ar);
}

// Returns 1 for equal and 0 otherwise. Only the stored record counts: two effects of different
// behaviours, or with different backups, can be equal.
int CPDSetEffect::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDSetEffect*>(other);
  if (o == nullptr || o->GetObjectType() != GetObjectType()) return 0;
  return m_rec.propertyCode == o->m_rec.propertyCode && m_rec.toValue.type == o->m_rec.toValue.type &&
         m_rec.toValue.dwValue == o->m_rec.toValue.dwValue;
}

// The copy shares the behaviour pointer but starts without a parser, a cached string or a backup,
// so it saves the target's state itself on its first Animate. Null when memory runs out; otherwise
// the caller receives a new object.
CPDSetEffect* CPDSetEffect::Clone() {
  auto* clone = new (std::nothrow) CPDSetEffect(m_pBehavior);
  if (clone == nullptr) return nullptr;
  if (m_pDocument != nullptr) clone->SetPDDocument(m_pDocument);
  clone->m_rec = m_rec;
  return clone;
}

// For a string or formula variant dwValue is not a number but the id of a string object on the
// behaviour's page. A string that is found is cached; a failed lookup leaves the cache null, so
// the next call tries again.
const char* CPDSetEffect::GetToString() {
  const tagPDVariant& v = m_rec.toValue;
  if ((v.type != PDVT_FORMULA && v.type != PDVT_STRING) || v.dwValue == kNone) return nullptr;
  if (m_pToString == nullptr) {
    CPDWbPage* page = m_pBehavior != nullptr ? m_pBehavior->GetOwnPage() : nullptr;
    if (page == nullptr) return nullptr;
    m_pToString = dynamic_cast<CPDStringObject*>(page->GetObjectByIDandType(v.dwValue, kStringObjectType));
  }
  return m_pToString != nullptr ? reinterpret_cast<const char*>(m_pToString->GetPDStringA()) : nullptr;
}

// The factor for formula results that carry no unit. Codes 1 and 3 scale by the rectangle's width,
// 2 and 4 by its height: with left 100 and right 740, code 1 gives 640. The subtraction is done in
// 64 bits so that extreme coordinates cannot overflow.
float CPDSetEffect::GetBaseUnitFromSetEffect(tagPDRect* rect, tagPDAnimObject*) {
  if (rect == nullptr) return 1;
  switch (m_rec.propertyCode) {
    case 1:
    case 3: return static_cast<float>(int64_t{rect->right} - rect->left);
    case 2:
    case 4: return static_cast<float>(int64_t{rect->bottom} - rect->top);
    case 6: return 10;
    default: return 1;
  }
}

float CPDSetEffect::ConvertPDVariantToFloat(tagPDVariant& v, const char* text, tagPDRect* rect,
                                            tagPDAnimObject* target) {
  if (target == nullptr || target->group == nullptr) return 0;
  // Plain values, and formulas whose text could not be found, use the number held in the variant
  // itself.
  if (v.type != PDVT_FORMULA || text == nullptr) return GetFloatFromPDVariant(v);
  const float base = GetBaseUnitFromSetEffect(rect, target);
  if (m_pParser == nullptr) {
    m_pParser.reset(new (std::nothrow) CPDFormulaParser);
    if (m_pParser == nullptr) return 0;
    CPDShapeGroup& g = *target->group;
    const tagPDPoint op = g.GetOrgRefPosition(target), cp = g.GetCurRefPosition(target);
    const tagPDSize os = g.GetOrgRefSize(target), cs = g.GetCurRefSize(target), obj = g.GetOrgSize(target);
    // Without a rectangle the formula sees a width and height of 0, while the base unit falls back
    // to 1.
    const float w = rect != nullptr ? static_cast<float>(int64_t{rect->right} - rect->left) : 0;
    const float h = rect != nullptr ? static_cast<float>(int64_t{rect->bottom} - rect->top) : 0;
    m_pParser->SetPPTInfo(op.x, op.y, os.cx, os.cy, cp.x, cp.y, cs.cx, cs.cy, w, h, obj.cx,
                          obj.cy);
    m_pParser->SetBaseUnit(base, 1);
  }
  unsigned char unit = 0;
  float r = m_pParser->ParseXYFormula(text, unit, nullptr, 1, 1);
  // When unit is still 0 after parsing, the result is a fraction of the base: 0.25 with a base of
  // 640 becomes 160.
  if (unit == 0) r *= base;
  return r;
}

long CPDSetEffect::ConvertPDVariantToLong(tagPDVariant& v, const char* text, tagPDRect* rect,
                                          tagPDAnimObject* target) {
  return PDTruncate<int32_t>(ConvertPDVariantToFloat(v, text, rect, target));
}

unsigned short CPDSetEffect::ConvertPDVariantToWord(tagPDVariant& v, const char* text, tagPDRect* rect,
                                                    tagPDAnimObject* target) {
  // Only the low 16 bits survive, so -1 becomes 65535; a caller that needs the sign must cast back
  // to a signed type.
  return static_cast<unsigned short>(ConvertPDVariantToLong(v, text, rect, target));
}

unsigned char CPDSetEffect::ConvertPDVariantToByte(tagPDVariant& v, const char* text, tagPDRect* rect,
                                                   tagPDAnimObject* target) {
  return static_cast<unsigned char>(ConvertPDVariantToLong(v, text, rect, target));
}

unsigned char CPDSetEffect::ConvertPDVariantToBool(tagPDVariant& v, const char* text, tagPDRect* rect,
                                                   tagPDAnimObject* target) {
  // The fraction is cut before the low byte is taken: 0.9 gives 0, 2 stays 2 and 256 gives 0.
  return static_cast<unsigned char>(ConvertPDVariantToLong(v, text, rect, target));
}

// True only once progress has reached 1, for an effect with the opaque-end preset, a repeat count
// other than -1 and -2, and a total duration that is not 0. In all other cases Forward keeps the
// converted opacity.
bool CPDSetEffect::EndsOpaque(float p) {
  if (p < 1.0f || m_pBehavior == nullptr) return false;
  CPDEffect* effect = m_pBehavior->GetPDEffect();
  if (effect == nullptr) return false;
  const tagPDEffect& rec = effect->GetPDEffectStru();
  if (rec.presetID != kOpaqueEndPreset) return false;
  if (rec.timing.repeatCount == -1 || rec.timing.repeatCount == -2) return false;
  return effect->GetTotalDuration(0) != 0;
}

void CPDSetEffect::Forward(float p, tagPDRect* rect, tagPDAnimObject* target) {
  if (target == nullptr || target->group == nullptr) return;
  const uint16_t code = m_rec.propertyCode;
  // Code 1000 has to be caught before the table lookup, which would return the property effect's
  // entry for it.
  const tagPDPropertyInfo* info = code == 1000 ? &kContrastAttr : PDFindPropertyInfo(code);
  if (info == nullptr) {
    const unsigned address = static_cast<unsigned>(reinterpret_cast<uintptr_t>(this));
    if (code == PD_ANIM_NONE) PDLog::DebugInfo(L"ERROR - PD_ANIM_NONE property in CPDPropertyEffect%d", address);
    PDLog::DebugInfo(L"ERROR - Unknow property in CPDSetEffect%d", address);
    return;
  }
  tagPDVariant& to = m_rec.toValue;
  const char* text = GetToString();
  tagPDPropertyValue v;
  v.c = ColorOf(to);
  v.id = to.dwValue;
  switch (info->kind) {
    case PDPropertyKind::kFlag: v.flag = ConvertPDVariantToBool(to, text, rect, target); break;
    case PDPropertyKind::kColor:
    // Nothing to convert: the colour and the id were taken directly from the variant above, so no
    // formula is evaluated for these kinds.
    case PDPropertyKind::kFontID: break;
    case PDPropertyKind::kNumberStep:
      // This one bullet property keeps 16 bits; the other step values are cut to a byte, where 300
      // would become 44.
      v.n = info->op == PDPropertyOp::kBullet && info->arg == 1 ? ConvertPDVariantToWord(to, text, rect, target)
                                                               : ConvertPDVariantToByte(to, text, rect, target);
      break;
    case PDPropertyKind::kNumber: {
      const float f = ConvertPDVariantToFloat(to, text, rect, target);
      v.f = f;
      switch (info->op) {
        case PDPropertyOp::kOpacity:
          if (EndsOpaque(p)) v.f = 1.0f;
          break;
        // Adds a half and then truncates: 44.6 becomes 45, while -44.6 becomes -44.
        case PDPropertyOp::kRotation: v.n = PDTruncate<int32_t>(static_cast<double>(f) + 0.5); break;
        case PDPropertyOp::kSkewX:
        case PDPropertyOp::kSkewY:
          // The cast restores the sign lost in the word: -30 arrives as 65506 and becomes -30
          // again.
          v.n = static_cast<int16_t>(ConvertPDVariantToWord(to, text, rect, target));
          break;
        // Turns opacity into a transparency percentage by truncation: 0.25 gives 75, but 0.3, held
        // as a float slightly above 0.3, gives 69.
        case PDPropertyOp::kFillOpacity: v.n = PDTruncate<int32_t>((1.0 - f) * 100); break;
        case PDPropertyOp::kPictureAttr: v.n = static_cast<uint8_t>(PDRound<int32_t>(static_cast<double>(f) * 100)); break;
        case PDPropertyOp::kShadow:
          // Argument 16 is an opacity turned into a rounded transparency percentage, so 0.3 gives
          // 70 here; the other shadow values are rounded as they stand.
          v.n = info->arg == 16 ? static_cast<uint8_t>(PDRound<int32_t>((1.0 - f) * 100)) : PDRound<int16_t>(f);
          break;
        default: v.n = PDTruncate<int32_t>(f); break;
      }
      break;
    }
  }
  // The bullet font name is a number here, the text font name the word.
  if (code == 112) v.id = static_cast<uint32_t>(ConvertPDVariantToLong(to, text, rect, target));
  // Depends on the flag converted in the switch above: any nonzero byte selects 2, zero selects 1.
  if (code == 1003) v.n = v.flag != 0 ? 2 : 1;
  PDPropertyWrite(*info, v, *target->group, target);
}

void CPDSetEffect::Backup(tagPDAnimObject* target) { m_backup.Backup(m_rec.propertyCode, target, this, kName); }

void CPDSetEffect::Revert(tagPDAnimObject* target) { m_backup.Revert(m_rec.propertyCode, target, this, kName); }

// Returns 0 when there is no target or group to work on, and 1 otherwise, even if Forward did not
// know the property.
int CPDSetEffect::Animate(float p, tagPDRect* rect, CPDTimeLine* timeLine, tagPDAnimObject* target) {
  if (target == nullptr || target->group == nullptr) return 0;
  // Must come before the first Forward, or the saved state would already hold the new value and
  // Revert could not undo it.
  if (!m_backup.IsBackedUp()) Backup(target);
  const tagPDRect before = target->group->GetCurDrawingRectXP(target, 1);
  // Exactly -1 asks for undo. Any other progress writes the same fixed value, apart from the
  // opacity case decided by EndsOpaque.
  if (p != -1.0f) {
    Forward(p, rect, target);
  } else {
    Revert(target);
  }
  // Measured again because the write may move or resize the object. If it spanned 10 to 50 and now
  // spans 200 to 240, the union 10 to 240 covers both the old place to erase and the new one to
  // draw.
  const tagPDRect after = target->group->GetCurDrawingRectXP(target, 1);
  const tagPDRect dirty = RectOr(&before, &after);
  if (timeLine != nullptr) timeLine->AddOneDirtyRect(&dirty);
  return 1;
}
