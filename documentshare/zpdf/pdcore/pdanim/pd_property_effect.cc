/*
 * Plays one animated property of a shape: it stores a from value, a to value and optional timed
 * key points, and turns a progress p into a property value that is written to the target's shape
 * group. Animate backs up the old state on first use, then calls Forward or Revert and reports the
 * changed area to the timeline. Forward finds the property's kind, gets a value from the key
 * points or the from/to pair, converts it and writes it. Formula texts are page string objects
 * looked up by id and remembered, and they are evaluated by one parser per effect.
 */
#include "documentshare/zpdf/pdcore/pdanim/pd_property_effect.h"

#include <cmath>
#include <new>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_behavior.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_string_object.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timing.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

constexpr unsigned long kStringObjectType = 48;
// Marks an absent id: an effect without an object id, a formula or string reference that is not
// set, and the answer when no string id can be found.
constexpr uint32_t kNone = 0xFFFFFFFFu;
const wchar_t kName[] = L"CPDPropertyEffect";

// Reads low byte first whatever the machine's byte order, so bytes 34 12 give 0x1234. v is left
// untouched when the two bytes are not there.
bool ReadU16(CPDArchive& ar, uint16_t& v) {
  unsigned char b[2];
  if (!ar.ReadExact(b, 2)) return false;
  v = static_cast<uint16_t>(b[0] | b[1] << 8);
  return true;
}

bool ReadU32(CPDArchive& ar, uint32_t& v) {
  unsigned char b[4];
  if (!ar.ReadExact(b, 4)) return false;
  // Each byte is widened to unsigned before the shift; a top byte of 0x80 or more shifted as an
  // int would run into the sign bit.
  v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
      static_cast<uint32_t>(b[3]) << 24;
  return true;
}

// Passes null through, so a string that was not found ends up as "no text" and the callers fall
// back to the stored number or to 0.
const char* TextOf(CPDStringObject* s) {
  return s != nullptr ? reinterpret_cast<const char*>(s->GetPDStringA()) : nullptr;
}

// A colour variant keeps red, green and blue in its first three bytes, in that order. The
// variant's type is not checked here.
tagPDColor ColorOf(const tagPDVariant& v) { return tagPDColor{v.bytes[0], v.bytes[1], v.bytes[2]}; }

// The fraction is dropped before narrowing, so a blend of 127.9 gives 127 and not 128.
uint8_t Channel(double v) { return PDTruncate<uint8_t>(std::trunc(v)); }

}  // namespace

// ---- key point ----------------------------------------------------------------------

CPDAnimationPoint::CPDAnimationPoint(CPDPropertyEffect* effect) : m_pEffect(effect) {
  SetObjectType(0);
  SetObjectID(0);
}

bool CPDAnimationPoint::ReadFields(CPDArchive& ar) {
  // The fields go into a local record first, so input that ends early leaves the point as it was.
  tagPDAnimationPoint r;
  if (!ReadU16(ar, r.time) || SerializePDVariantFromArchive(r.value, ar) == 0 || !ReadU32(ar, r.formulaId))
    return false;
  // Both 0 and the all-ones id mean "no formula". They are folded into 0 here, so a point read
  // with all ones is written back with 0.
  if (r.formulaId == kNone) r.formulaId = 0;
  m_rec = r;
  // The remembered strings belong to the ids just replaced; kept, they would supply the text of
  // the old formula.
  formulaStringObject = valueStringObject = nullptr;
  return true;
}

void CPDAnimationPoint::WriteFields(CPDArchive& ar) {
  ar << m_rec.time;
  SerializePDVariantToArchive(m_rec.value, ar);
  ar << static_cast<unsigned int>(m_rec.formulaId);
}

bool CPDAnimationPoint::Do_Read_Early(CPDArchive& ar) { return ReadFields(ar); }

bool CPDAnimationPoint::Do_Write_Early(CPDArchive& ar) {
  WriteFields(ar);
  return true;
}

bool CPDAnimationPoint::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) { return ReadFields(ar); }

bool CPDAnimationPoint::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 1);
  WriteFields(ar);
  return true;
}

// The copy still points at the same effect as this point; CPDPropertyEffect::Clone rebinds it
// afterwards. The remembered strings are not copied, so the copy looks up its own.
CPDAnimationPoint* CPDAnimationPoint::Clone() {
  auto* clone = new (std::nothrow) CPDAnimationPoint(m_pEffect);
  if (clone == nullptr) return nullptr;
  if (m_pDocument != nullptr) clone->SetPDDocument(m_pDocument);
  clone->m_rec = m_rec;
  return clone;
}

// Text of the formula that overrides the point's value, or null without one. The string is looked
// up on first use and kept; a failed lookup leaves null, so the next call tries again.
const char* CPDAnimationPoint::GetFormula() {
  if (m_rec.formulaId == 0 || m_rec.formulaId == kNone || m_pEffect == nullptr) return nullptr;
  if (formulaStringObject == nullptr) formulaStringObject = m_pEffect->FindString(m_rec.formulaId);
  return TextOf(formulaStringObject);
}

const char* CPDAnimationPoint::GetValueString() {
  // For a formula value the variant's dword is not a number but the id of the string object
  // holding the text, hence the type test before it is used.
  const uint32_t id = m_rec.value.dwValue;
  if (m_rec.value.type != PDVT_FORMULA || id == 0 || id == kNone || m_pEffect == nullptr) return nullptr;
  if (valueStringObject == nullptr) valueStringObject = m_pEffect->FindString(id);
  return TextOf(valueStringObject);
}

// ---- property effect: records -------------------------------------------------------

CPDPropertyEffect::CPDPropertyEffect(CPDAnimationBehavior* behavior) : m_pBehavior(behavior) {
  SetObjectType(kType);
  SetObjectID(kNone);
}

CPDPropertyEffect::~CPDPropertyEffect() = default;

unsigned long CPDPropertyEffect::GetSerializeSize() {
  unsigned long size = 17 + sizeofPDVariant(m_rec.fromValue) + sizeofPDVariant(m_rec.toValue);
  for (auto& p : m_points) size += p->GetSerializeSize();
  return size;
}

// Gives the document to points that have none yet; a point that already has one keeps it.
bool CPDPropertyEffect::IntializeIDObject(CPDDocument& doc) {
  for (auto& p : m_points) {
    if (p->GetPDDocument() == nullptr) p->SetPDDocument(&doc);
  }
  return true;
}

// Reads the fixed part only; the callers read the points. On failure nothing has changed, while
// success replaces the record and drops the old points and remembered strings, so an effect can be
// read again without mixing two sets.
bool CPDPropertyEffect::ReadFields(CPDArchive& ar) {
  tagPDPropertyEffect r;
  if (!ReadU16(ar, r.propertyCode) || SerializePDVariantFromArchive(r.fromValue, ar) == 0 ||
      SerializePDVariantFromArchive(r.toValue, ar) == 0 || !ar.ReadExact(&r.smoothing, 1) ||
      !ReadU16(ar, r.pointCount))
    return false;
  m_rec = r;
  fromStringObject = toStringObject = nullptr;
  m_points.clear();
  return true;
}

void CPDPropertyEffect::WriteFields(CPDArchive& ar) {
  // The count written is that of the points that follow, so the record
  // reads back aligned even when a point was dropped on reading.
  tagPDPropertyEffect r = m_rec;
  r.pointCount = static_cast<uint16_t>(std::min<size_t>(m_points.size(), 0xFFFF));
  ar << r.propertyCode;
  SerializePDVariantToArchive(r.fromValue, ar);
  SerializePDVariantToArchive(r.toValue, ar);
  ar << r.smoothing << r.pointCount;
}

// Fields, then the points back to back. If a point cannot be read the result is false, but the new
// record and the points read before it stay in place.
bool CPDPropertyEffect::Do_Read_Early(CPDArchive& ar) {
  if (!ReadFields(ar)) return false;
  for (uint32_t i = 0; i < m_rec.pointCount; ++i) {
    std::unique_ptr<CPDAnimationPoint> p(new (std::nothrow) CPDAnimationPoint(this));
    if (p == nullptr) {
      // Read the same bytes and drop them, so the stream stays aligned.
      CPDAnimationPoint skip(this);
      if (!skip.Do_Read_Early(ar)) return false;
      continue;
    }
    p->SetPDDocument(m_pDocument);
    if (!p->Do_Read_Early(ar)) return false;
    // Skipped points are not stored, so m_points may hold fewer entries than m_rec.pointCount
    // says. Code that walks the points must use the vector's size.
    m_points.push_back(std::move(p));
  }
  return true;
}

bool CPDPropertyEffect::Do_Write_Early(CPDArchive& ar) {
  WriteFields(ar);
  for (auto& p : m_points) p->Do_Write_Early(ar);
  return true;
}

// Unlike the early form, each point is a record of its own and goes through SerializeFromArchive,
// which needs the document set first.
bool CPDPropertyEffect::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long budget, CPDWbPage* page) {
  const long start = ar.Tell();
  if (!ReadFields(ar)) return false;
  const long fields = ar.Tell() - start;
  // A budget used up by the fields means that no point records follow. The read still succeeds and
  // m_rec.pointCount keeps the stored number, although m_points is empty.
  if (budget <= static_cast<unsigned long>(fields)) return true;
  for (uint32_t i = 0; i < m_rec.pointCount; ++i) {
    std::unique_ptr<CPDAnimationPoint> p(new (std::nothrow) CPDAnimationPoint(this));
    if (p == nullptr) {
      CPDAnimationPoint skip(this);
      skip.SetPDDocument(m_pDocument);
      if (!skip.SerializeFromArchive(ar, PDSER_CURRENT, page)) return false;
      continue;
    }
    p->SetPDDocument(m_pDocument);
    if (!p->SerializeFromArchive(ar, PDSER_CURRENT, page)) return false;
    m_points.push_back(std::move(p));
  }
  return true;
}

bool CPDPropertyEffect::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 4);
  WriteFields(ar);
  for (auto& p : m_points) {
    // A point added by hand may not have a document yet, so it gets the effect's before it is
    // serialized. The first point that fails ends the write with false.
    if (p->GetPDDocument() == nullptr) p->SetPDDocument(m_pDocument);
    if (!p->SerializeToArchive(ar, PDSER_CURRENT)) return false;
  }
  return true;
}

// Copies the record and the points but neither the backup nor the parser, so the clone saves its
// own state on its first step and builds its parser for its own target. The caller owns the
// result.
CPDPropertyEffect* CPDPropertyEffect::Clone() {
  auto* clone = new (std::nothrow) CPDPropertyEffect(m_pBehavior);
  if (clone == nullptr) return nullptr;
  if (m_pDocument != nullptr) clone->SetPDDocument(m_pDocument);
  clone->m_rec = m_rec;
  for (auto& p : m_points) {
    CPDAnimationPoint* copy = p->Clone();
    // A point that cannot be copied for lack of memory is left out and the clone is still
    // returned, with the record's count unchanged.
    if (copy == nullptr) continue;
    // The copied point still refers to the original effect; without this it would look up its
    // strings through that effect, even after it is gone.
    copy->SetPDPropertyEffect(clone);
    if (copy->GetPDDocument() == nullptr) copy->SetPDDocument(m_pDocument);
    clone->m_points.emplace_back(copy);
  }
  return clone;
}

// Takes ownership of the point and ignores null. m_rec.pointCount is not touched, and the
// evaluators need both that count and the vector to reach 2, so the caller sets the count in the
// record.
void CPDPropertyEffect::AddAnimationPoint(CPDAnimationPoint* point) {
  if (point != nullptr) m_points.emplace_back(point);
}

// ---- strings and formulas -----------------------------------------------------------

CPDStringObject* CPDPropertyEffect::FindString(uint32_t id) {
  CPDWbPage* page = m_pBehavior != nullptr ? m_pBehavior->GetOwnPage() : nullptr;
  if (page == nullptr) return nullptr;
  return dynamic_cast<CPDStringObject*>(page->GetObjectByIDandType(id, kStringObjectType));
}

const char* CPDPropertyEffect::GetFromString() {
  // Only formula and string variants hold a string id in their dword; for other types it would be
  // number or colour bits.
  const tagPDVariant& v = m_rec.fromValue;
  if ((v.type != PDVT_FORMULA && v.type != PDVT_STRING) || v.dwValue == kNone || v.dwValue == 0) return nullptr;
  if (fromStringObject == nullptr) fromStringObject = FindString(v.dwValue);
  return TextOf(fromStringObject);
}

const char* CPDPropertyEffect::GetToString() {
  const tagPDVariant& v = m_rec.toValue;
  if ((v.type != PDVT_FORMULA && v.type != PDVT_STRING) || v.dwValue == kNone) return nullptr;
  if (toStringObject == nullptr) toStringObject = FindString(v.dwValue);
  return TextOf(toStringObject);
}

// What a plain 1 is worth for the property: the reference width for codes 1 and 3, the height for
// 2 and 4. With a rectangle from 100 to 900, a formula result of 0.5 for code 1 becomes 400. The
// subtraction is done in 64 bits so that far apart edges cannot overflow.
float CPDPropertyEffect::GetBaseUnitFromPropertyEffect(tagPDRect* rect, tagPDAnimObject*) {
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

// Built on the first call that has a target group and then reused, whatever rectangle and target
// are passed later. The positions and sizes that formulas see are therefore those of the first
// evaluation, not of the current step.
CPDFormulaParser* CPDPropertyEffect::Parser(tagPDRect* rect, tagPDAnimObject* target) {
  if (formulaParser != nullptr) return formulaParser.get();
  if (target == nullptr || target->group == nullptr) return nullptr;
  formulaParser.reset(new (std::nothrow) CPDFormulaParser);
  if (formulaParser == nullptr) return nullptr;
  CPDShapeGroup& g = *target->group;
  const tagPDPoint op = g.GetOrgRefPosition(target), cp = g.GetCurRefPosition(target);
  const tagPDSize os = g.GetOrgRefSize(target), cs = g.GetCurRefSize(target), obj = g.GetOrgSize(target);
  const float w = rect != nullptr ? static_cast<float>(int64_t{rect->right} - rect->left) : 0;
  const float h = rect != nullptr ? static_cast<float>(int64_t{rect->bottom} - rect->top) : 0;
  formulaParser->SetPPTInfo(op.x, op.y, os.cx, os.cy, cp.x, cp.y, cs.cx, cs.cy, w, h, obj.cx,
                            obj.cy);
  formulaParser->SetBaseUnit(GetBaseUnitFromPropertyEffect(rect, target), 1);
  return formulaParser.get();
}

float CPDPropertyEffect::Evaluate(const char* text, tagPDRect* rect, tagPDAnimObject* target) {
  CPDFormulaParser* parser = Parser(rect, target);
  if (parser == nullptr) return 0;
  unsigned char unit = 0;
  float v = parser->ParseXYFormula(text, unit, nullptr, 1, 1);
  // Unit 0 marks a result in relative terms, which still has to be scaled by the base unit; for
  // other units the parser's number is used as it is.
  if (unit == 0) v *= GetBaseUnitFromPropertyEffect(rect, target);
  return v;
}

float CPDPropertyEffect::ParseFormula(const char* text, float p, tagPDRect* rect, tagPDAnimObject* target) {
  if (target == nullptr || target->group == nullptr) return 0;
  CPDFormulaParser* parser = Parser(rect, target);
  if (parser == nullptr) return 0;
  // The parser is shared by all formulas of the effect, so the progress has to be set before each
  // evaluation. Evaluate alone keeps whatever value was set last.
  parser->SetVar(p);
  return Evaluate(text, rect, target);
}

float CPDPropertyEffect::ConvertPDVariantToFloat(tagPDVariant& v, const char* text, tagPDRect* rect,
                                                 tagPDAnimObject* target) {
  if (target == nullptr || target->group == nullptr) return 0;
  // A formula variant without text falls through to the plain conversion below, as numbers do. The
  // from and to formulas come this way, so they are evaluated without p being set.
  if (v.type == PDVT_FORMULA && text != nullptr) return Evaluate(text, rect, target);
  return GetFloatFromPDVariant(v);
}

unsigned char CPDPropertyEffect::ConvertPDVariantToBool(tagPDVariant& v, const char* text, tagPDRect* rect,
                                                        tagPDAnimObject* target) {
  return static_cast<unsigned char>(ConvertPDVariantToLong(v, text, rect, target));
}

long CPDPropertyEffect::ConvertPDVariantToLong(tagPDVariant& v, const char* text, tagPDRect* rect,
                                               tagPDAnimObject* target) {
  return PDTruncate<int32_t>(ConvertPDVariantToFloat(v, text, rect, target));
}

unsigned short CPDPropertyEffect::ConvertPDVariantToWord(tagPDVariant& v, const char* text, tagPDRect* rect,
                                                         tagPDAnimObject* target) {
  return static_cast<unsigned short>(ConvertPDVariantToLong(v, text, rect, target));
}

// Goes through the long conversion and keeps its low byte, so 300 becomes 44.
unsigned char CPDPropertyEffect::ConvertPDVariantToByte(tagPDVariant& v, const char* text, tagPDRect* rect,
                                                        tagPDAnimObject* target) {
  return static_cast<unsigned char>(ConvertPDVariantToLong(v, text, rect, target));
}

uint32_t CPDPropertyEffect::ConvertPDVariantToStringID(tagPDVariant& v, const char* text, tagPDRect* rect,
                                                       tagPDAnimObject* target) {
  // The type is switched to long so that the id in the dword is read as a number. Afterwards the
  // variant is marked as a string, whatever type it came in with.
  v.type = PDVT_LONG;
  const uint32_t id = static_cast<uint32_t>(ConvertPDVariantToLong(v, text, rect, target));
  v.type = PDVT_STRING;
  return id;
}

// ---- key points ---------------------------------------------------------------------

void CPDPropertyEffect::SmoothPoints(float& p) {
  const int32_t t = PDTruncate<int32_t>(static_cast<double>(p) * 100);
  if (t <= 0) {
    p = 0;
    return;
  }
  // At or past the end p is left alone, so a progress above 1 still reaches the scaling done after
  // the last point.
  if (t >= 100) return;
  tagPDTiming timing;
  timing.duration = 100;
  timing.speed = 1000;
  timing.accelerate = 50;
  timing.decelerate = 50;
  int32_t eased = t;
  CPDTimingHelper(timing).Celerate(eased, 0);
  p = static_cast<float>(eased) / 100.0f;
}

// The walk covers the points held, whatever the record's count says: a
// point that could not be made is not there to read.
CPDPropertyEffect::Span CPDPropertyEffect::Locate(float p, size_t& i) const {
  const size_t n = m_points.size();
  auto t = [this](size_t k) { return m_points[k]->GetPDAnimationPointStru().time / 100.0f; };
  for (i = 0; i + 1 < n; ++i) {
    if (t(i) <= p && p <= t(i + 1)) return Span::kPair;
  }
  if (p <= t(0)) {
    i = 0;
    return Span::kFirst;
  }
  if (p >= t(n - 1)) {
    i = n - 1;
    return Span::kLast;
  }
  // With a real number there is always a pair between an earlier first time and a later last one,
  // so only a p that is not a number gets here.
  return Span::kNone;
}

float CPDPropertyEffect::PointNumber(CPDAnimationPoint& point, float p, tagPDRect* rect, tagPDAnimObject* target) {
  tagPDVariant& v = point.GetPDAnimationPointStru().value;
  if (v.type == PDVT_FORMULA) return ParseFormula(point.GetValueString(), p, rect, target);
  return GetFloatFromPDVariant(v);
}

float CPDPropertyEffect::LocateFloatPointAtAnimationPoints(float p, tagPDRect* rect, unsigned char smoothing,
                                                           tagPDAnimObject* target) {
  // Both counts are tested because the record may announce points that are not held. Fewer than
  // two points give 0.
  if (m_rec.pointCount < 2 || m_points.size() < 2) return 0;
  if (smoothing != 0) SmoothPoints(p);
  size_t i = 0;
  const Span span = Locate(p, i);
  if (span == Span::kNone) return 0;
  CPDAnimationPoint& a = *m_points[i];
  const float ta = a.GetPDAnimationPointStru().time / 100.0f;
  // A formula on the span's first point replaces the interpolation for the whole span, and it sees
  // p after smoothing.
  if (const char* f = a.GetFormula()) return ParseFormula(f, p, rect, target);
  const float va = PointNumber(a, p, rect, target);
  // Before the first point the value grows in proportion to time: a first value of 10 at 0.2 gives
  // 5 at p = 0.1. A first time of 0 would divide by zero, so p itself scales the value then.
  if (span == Span::kFirst) return ta != 0 ? va * (1 - (ta - p) / ta) : va * (1 + p);
  if (span == Span::kLast) return ta != 0 ? va * (1 + (p - ta) / ta) : va * (1 + p);
  CPDAnimationPoint& b = *m_points[i + 1];
  const float d = b.GetPDAnimationPointStru().time / 100.0f - ta;
  // Two points at the same time have no span to divide by; the earlier one counts.
  if (d == 0) return va;
  const float vb = PointNumber(b, p, rect, target);
  // Linear blend: from 10 at 0.2 to 30 at 0.6, p = 0.3 gives s = 0.25 and a value of 15.
  const float s = (p - ta) / d;
  return va * (1 - s) + vb * s;
}

tagPDColor CPDPropertyEffect::LocateColorPointAtAnimationPoints(float p, tagPDRect*, unsigned char smoothing,
                                                                tagPDAnimObject*) {
  if (m_rec.pointCount < 2 || m_points.size() < 2) return {};
  if (smoothing != 0) SmoothPoints(p);
  size_t i = 0;
  const Span span = Locate(p, i);
  if (span == Span::kNone) return {};
  const tagPDAnimationPoint& a = m_points[i]->GetPDAnimationPointStru();
  const tagPDColor ca = ColorOf(a.value);
  const float ta = a.time / 100.0f;
  auto scaled = [&](double k) {
    return tagPDColor{Channel(ca.red * k), Channel(ca.green * k), Channel(ca.blue * k)};
  };
  if (span == Span::kFirst) return scaled(ta != 0 ? 1 - (ta - p) / ta : 1 + p);
  // Past the last point the colour is held, where a number would go on growing. Only a last point
  // at time 0 is scaled by p.
  if (span == Span::kLast) return ta != 0 ? ca : scaled(1 + p);
  const tagPDAnimationPoint& b = m_points[i + 1]->GetPDAnimationPointStru();
  const float d = b.time / 100.0f - ta;
  if (d == 0) return ca;
  const tagPDColor cb = ColorOf(b.value);
  const double s = (p - ta) / d;
  return tagPDColor{Channel(ca.red * (1 - s) + cb.red * s), Channel(ca.green * (1 - s) + cb.green * s),
                    Channel(ca.blue * (1 - s) + cb.blue * s)};
}

unsigned char CPDPropertyEffect::LocateBoolPointAtAnimationPoints(float p, tagPDRect* rect, unsigned char smoothing,
                                                                  tagPDAnimObject* target) {
  if (m_rec.pointCount < 2 || m_points.size() < 2) return 0;
  if (smoothing != 0) SmoothPoints(p);
  size_t i = 0;
  // Flags are not blended: the point that opens the span rules until p has passed the next point's
  // time. At exactly that time the earlier point still counts.
  if (Locate(p, i) == Span::kNone) return 0;
  CPDAnimationPoint& a = *m_points[i];
  if (const char* f = a.GetFormula())
    return static_cast<unsigned char>(PDTruncate<int32_t>(ParseFormula(f, p, rect, target)));
  return GetBoolFromPDVariant(a.GetPDAnimationPointStru().value);
}

uint32_t CPDPropertyEffect::LocateStringIDPointAtAnimationPoints(float p, tagPDRect*, unsigned char smoothing,
                                                                 tagPDAnimObject*) {
  if (m_rec.pointCount < 2 || m_points.size() < 2) return kNone;
  if (smoothing != 0) SmoothPoints(p);
  size_t i = 0;
  if (Locate(p, i) == Span::kNone) return kNone;
  // As with flags, the id of the span's first point is taken unblended. Point formulas are not
  // consulted.
  return m_points[i]->GetPDAnimationPointStru().value.dwValue;
}

// ---- steps --------------------------------------------------------------------------

int CPDPropertyEffect::Forward(float p, tagPDRect* rect, tagPDAnimObject* target) {
  if (target == nullptr || target->group == nullptr) return 0;
  const tagPDPropertyInfo* info = PDFindPropertyInfo(m_rec.propertyCode);
  const unsigned address = static_cast<unsigned>(reinterpret_cast<uintptr_t>(this));
  if (info == nullptr) {
    if (m_rec.propertyCode == PD_ANIM_NONE)
      PDLog::DebugInfo(L"ERROR - PD_ANIM_NONE property in CPDPropertyEffect%d", address);
    PDLog::DebugInfo(L"ERROR - Unknow property in CPDPropertyEffect%d", address);
    return 0;
  }
  const bool keys = m_rec.pointCount > 0;
  // The stored smoothing counts only where the property table allows it. It affects key points
  // alone; the from/to blend below uses p as it comes.
  const unsigned char smooth = info->smoothing ? m_rec.smoothing : 0;
  const bool late = p >= 0.5f;  // step kinds take the to value from 0.5 on
  tagPDVariant& from = m_rec.fromValue;
  tagPDVariant& to = m_rec.toValue;
  tagPDPropertyValue v;
  float f = 0;
  switch (info->kind) {
    case PDPropertyKind::kNumber: {
      if (keys) {
        f = LocateFloatPointAtAnimationPoints(p, rect, smooth, target);
      } else {
        const char* fromText = GetFromString();
        const char* toText = GetToString();
        float a = ConvertPDVariantToFloat(from, fromText, rect, target);
        float b = ConvertPDVariantToFloat(to, toText, rect, target);
        // A font size is a scale of the original: only formulas move it.
        if (m_rec.propertyCode == 106) {
          if (from.type != PDVT_FORMULA || fromText == nullptr) a = 1.0f;
          if (to.type != PDVT_FORMULA || toText == nullptr) b = 1.0f;
        }
        // From 10 to 30, p = 0.25 gives 15. p is not limited here, so values outside 0 to 1 run
        // beyond the two ends.
        f = a * (1 - p) + b * p;
      }
      break;
    }
    case PDPropertyKind::kNumberStep:
      // Smoothing is passed as 0 whatever the record says.
      f = keys ? LocateFloatPointAtAnimationPoints(p, rect, 0, target)
               : late ? ConvertPDVariantToFloat(to, GetToString(), rect, target)
                      : ConvertPDVariantToFloat(from, GetFromString(), rect, target);
      v.n = PDTruncate<int32_t>(f);
      break;
    case PDPropertyKind::kColor:
      if (keys) {
        v.c = LocateColorPointAtAnimationPoints(p, rect, smooth, target);
      } else {
        const tagPDColor a = ColorOf(from), b = ColorOf(to);
        v.c = tagPDColor{Channel(a.red * (1.0 - p) + b.red * double(p)),
                         Channel(a.green * (1.0 - p) + b.green * double(p)),
                         Channel(a.blue * (1.0 - p) + b.blue * double(p))};
      }
      break;
    case PDPropertyKind::kFlag:
      v.flag = keys ? LocateBoolPointAtAnimationPoints(p, rect, smooth, target)
                    : late ? ConvertPDVariantToBool(to, GetToString(), rect, target)
                           : ConvertPDVariantToBool(from, GetFromString(), rect, target);
      break;
    case PDPropertyKind::kFontID:
      v.id = keys ? LocateStringIDPointAtAnimationPoints(p, rect, smooth, target)
                  : late ? to.dwValue : from.dwValue;
      break;
  }
  // Number kinds carry both the raw float and an integer in the form the operation expects; the
  // other kinds have filled in their member already.
  if (info->kind == PDPropertyKind::kNumber) {
    v.f = f;
    switch (info->op) {
      case PDPropertyOp::kRotation:
      case PDPropertyOp::kSkewX:
      case PDPropertyOp::kSkewY: v.n = PDTruncate<int32_t>(static_cast<double>(f) + 0.5); break;
      // The property is an opacity and the number written is a transparency in percent, so 0.25
      // becomes 75. Shadow argument 16 is turned round in the same way.
      case PDPropertyOp::kFillOpacity: v.n = PDTruncate<int32_t>((1.0 - f) * 100); break;
      case PDPropertyOp::kPictureAttr:
        if (m_rec.propertyCode == 1001) {
          // Maps -0.5 to 0.5 onto 0 to 100 with 0 in the middle: 0.25 gives 75, and 2 is first
          // limited to 0.5 and gives 100.
          v.n = PDRound<uint8_t>(std::fabs(std::clamp(static_cast<double>(f), -0.5, 0.5) + 0.5) * 100);
        } else {
          v.n = PDRound<uint8_t>(static_cast<double>(f) * 100);
        }
        break;
      case PDPropertyOp::kShadow:
        v.n = info->arg == 16 ? PDTruncate<int32_t>((1.0 - f) * 100) : PDRound<int32_t>(f);
        break;
      default: v.n = PDRound<int32_t>(f); break;
    }
  }
  // Must come after the switch, since it turns the flag found there into the number 2 for set or 1
  // for clear.
  if (m_rec.propertyCode == 1003) v.n = v.flag != 0 ? 2 : 1;
  PDPropertyWrite(*info, v, *target->group, target);
  return 1;
}

void CPDPropertyEffect::Backup(tagPDAnimObject* target) { m_backup.Backup(m_rec.propertyCode, target, this, kName); }

void CPDPropertyEffect::Revert(tagPDAnimObject* target) { m_backup.Revert(m_rec.propertyCode, target, this, kName); }

int CPDPropertyEffect::Animate(float p, tagPDRect* rect, CPDTimeLine* timeLine, tagPDAnimObject* target) {
  // Has to run before the first write, or Revert would bring back an already animated state. Later
  // steps skip it.
  if (!m_backup.IsBackedUp()) Backup(target);
  if (target == nullptr || target->group == nullptr) return 0;
  // The area is taken before and after the change and the two are joined, so the timeline repaints
  // both the place the shape left and the one it now covers.
  const tagPDRect before = target->group->GetCurDrawingRectXP(target, 1);
  // Exactly -1 is the signal to undo, not a progress, so it must not reach Forward.
  if (p == -1.0f) {
    Revert(target);
  } else {
    Forward(p, rect, target);
  }
  const tagPDRect after = target->group->GetCurDrawingRectXP(target, 1);
  const tagPDRect dirty = RectOr(&before, &after);
  if (timeLine != nullptr) timeLine->AddOneDirtyRect(&dirty);
  // Tells only that there was a target group; the result of Forward is not passed on, so an
  // unknown property also gives 1.
  return 1;
}
