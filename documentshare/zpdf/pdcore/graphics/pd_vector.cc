/*
 * Reads, writes, sizes and compares a geometry resource by routing on its kind byte. ReadBody and
 * WriteBody handle two bytes, reserved then kind, and for kinds 0 to 12 pass the rest of the body
 * to the value in the slot of that kind. kOps supplies the typed calls, since the slots hold plain
 * CPDObject pointers. Its casts are unchecked, so slot k must hold the class that row k names.
 */
#include "documentshare/zpdf/pdcore/graphics/pd_vector.h"

namespace {

// What the vector does with the value of a stored kind (0-12).
struct ValueOps {
  std::unique_ptr<CPDObject> (*make)();
  bool (*read)(CPDObject& v, CPDArchive& ar, CPDDoc& doc);
  bool (*write)(CPDObject& v, CPDArchive& ar, CPDDoc& doc);
  bool (*equal)(const CPDObject& a, const CPDObject& b);
};

// Stored as Stored (the ellipse as its rectangle, the pie as its arc).
template <class V, class Stored = V>
constexpr ValueOps OpsOf() {
  return ValueOps{
      [] { return std::unique_ptr<CPDObject>(new V()); },
      [](CPDObject& v, CPDArchive& ar, CPDDoc& doc) {
        return static_cast<Stored&>(v).SerializeFromArchive(ar, doc);
      },
      [](CPDObject& v, CPDArchive& ar, CPDDoc& doc) {
        return static_cast<Stored&>(v).SerializeToArchive(ar, doc);
      },
      [](const CPDObject& a, const CPDObject& b) {
        return static_cast<const Stored&>(a).Compare(&static_cast<const Stored&>(b));
      },
  };
}

// Indexed by the kind byte, so the rows must keep the order of CPDVector::Kind: kind 5 picks the
// sixth row, which makes a CPDEllipse and reads it as a CPDRect.
constexpr ValueOps kOps[CPDVector::kText] = {
    OpsOf<CPDArc2>(),        OpsOf<CPDBezier>(),       OpsOf<CPDBeziers, CPDLines>(),
    OpsOf<CPDClosedCurve>(), OpsOf<CPDCurve>(),        OpsOf<CPDEllipse, CPDRect>(),
    OpsOf<CPDLine>(),        OpsOf<CPDLines>(),        OpsOf<CPDGraphicsPath>(),
    OpsOf<CPDPie, CPDArc2>(), OpsOf<CPDPolygon>(),     OpsOf<CPDRect>(),
    OpsOf<CPDRects>(),
};

}  // namespace

CPDVector::CPDVector() { SetObjectType(kType); }
CPDVector::~CPDVector() = default;

void CPDVector::Cleanup() {
  for (auto& v : m_values) v.reset();
}

unsigned char CPDVector::StoredKind() const {
  if (m_stru.kind < kText && !m_values[m_stru.kind]) return kNoGeometry;
  return m_stru.kind;
}

unsigned long CPDVector::GetSerializeSize() {
  unsigned long size = pdgraphics::kHeaderRoom + 2;
  if (m_stru.kind <= kText && m_values[m_stru.kind]) size += m_values[m_stru.kind]->GetSerializeSize();
  return size;
}

bool CPDVector::ReadBody(CPDArchive& ar, CPDDoc& doc) {
  Cleanup();
  unsigned char b[2];
  if (!ar.ReadExact(b, 2)) return false;
  m_stru.reserved = b[0];
  m_stru.kind = b[1];
  if (m_stru.kind < kText) {
    const ValueOps& ops = kOps[m_stru.kind];
    std::unique_ptr<CPDObject> v = ops.make();
    const bool ok = ops.read(*v, ar, doc);
    // The value is stored before the result is returned, so after a failed read the slot holds
    // whatever was read up to then.
    m_values[m_stru.kind] = std::move(v);
    return ok;
  }
  if (m_stru.kind == kText) m_values[kText] = std::make_unique<CPDText>();
  return true;
}

bool CPDVector::WriteBody(CPDArchive& ar, CPDDoc& doc) {
  const unsigned char kind = StoredKind();
  // With kind 6 set and no line held, the second byte written is 14, while m_stru.kind stays 6.
  ar << m_stru.reserved << kind;
  if (kind < kText) return kOps[kind].write(*m_values[kind], ar, doc);
  return true;
}

int CPDVector::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDVector*>(other);
  if (o == nullptr || o->GetObjectType() != GetObjectType()) return 0;
  if (o->m_stru.reserved != m_stru.reserved || o->m_stru.kind != m_stru.kind) return 0;
  const unsigned char k = m_stru.kind;
  // kOps has no row for kind 13 or above, so both tests must come before the lookup below.
  if (k == kText) return 0;
  if (k > kText) return 1;
  const CPDObject* a = m_values[k].get();
  const CPDObject* b = o->m_values[k].get();
  if (a == nullptr || b == nullptr) return a == nullptr && b == nullptr ? 1 : 0;
  return kOps[k].equal(*a, *b) ? 1 : 0;
}
