/*
 * Reads and writes a shape's fill as one type byte followed by a payload whose layout depends on
 * that type. CPDFillFormat owns the record and creates a fill object for the type; that object
 * works directly on its owner's record instead of holding values. Simple fills are described by
 * tables of byte runs, while the classic gradient, XML gradient and XML picture have layouts that
 * depend on bytes read along the way. Readers work on a copy of the payload, so a failing step
 * does not leave it half filled. The type must be stored and the fill object created before any
 * payload is read.
 */
#include "documentshare/zpdf/pdcore/pdformat/pd_fill_format.h"

#include <algorithm>
#include <span>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

namespace {

// One stretch of payload bytes that is stored in the file. Bytes between runs exist only in memory
// and are skipped in both directions.
struct Run {
  unsigned char at, length;
};

// Stored runs of the fixed kinds, in payload offsets.
std::span<const Run> RunsOf(unsigned char type) {
  // The tables are static because the returned spans point into them after the function has ended.
  static constexpr Run kColor[] = {{0, 4}};
  static constexpr Run kPattern[] = {{0, 7}};
  static constexpr Run kBitmap[] = {{0, 4}};
  static constexpr Run kHatch[] = {{0, 20}};
  // Stores 29 bytes: 13 go to offsets 0 to 12 and 16 to offsets 16 to 31, while 13 to 15 are left
  // out.
  static constexpr Run kGradientEx[] = {{0, 13}, {16, 16}};
  static constexpr Run kNine[] = {{0, 9}};
  // These eight runs store 36 bytes out of the first 45 of the payload.
  static constexpr Run kPictureEx[] = {{0, 1},  {4, 4},  {8, 8},  {16, 1},
                                      {20, 16}, {36, 1}, {40, 4}, {44, 1}};
  auto list = [](const auto& a) { return std::span<const Run>(a); };
  switch (type) {
    case 1: return list(kColor);
    case 2: return list(kPattern);
    case 4:
    case 6: return list(kBitmap);
    case 7: return list(kHatch);
    case 9: return list(kGradientEx);
    case 10:
    case 11: return list(kNine);
    case 12: return list(kPictureEx);
    // An empty list makes ReadRuns and WriteRuns succeed without moving any bytes.
    default: return {};
  }
}

bool ReadRuns(CPDArchive& ar, unsigned char* payload, std::span<const Run> runs) {
  for (const Run& r : runs) {
    if (!ar.ReadExact(payload + r.at, r.length)) return false;
  }
  return true;
}

void WriteRuns(CPDArchive& ar, const unsigned char* payload, std::span<const Run> runs) {
  for (const Run& r : runs) ar.Write(payload + r.at, r.length);
}

// Reads into a copy of the payload and keeps it only when all was there.
template <class Body>
bool ReadPayload(CPDArchive& ar, tagPDFillFormat& rec, Body body) {
  CPDReadErrorScope scope(ar);
  unsigned char copy[tagPDFillFormat::kPayloadSize];
  // The copy starts from the current payload, so bytes the layout skips keep their values when it
  // is copied back.
  std::memcpy(copy, rec.payload, sizeof copy);
  // Both checks are needed: ReadExact reports through its result, but values read with >> show a
  // failure only in the archive's error state.
  if (!body(copy) || scope.Failed()) return false;
  std::memcpy(rec.payload, copy, sizeof copy);
  return true;
}

}  // namespace

// ---- CPDFill ----------------------------------------------------------------

tagPDFillFormat& CPDFill::Record() { return m_pFormat->GetPDFillFormatStru(); }

bool CPDFill::ReadCoreData_Early(CPDArchive& ar) {
  return ReadPayload(ar, Record(), [&](unsigned char* p) { return ReadRuns(ar, p, RunsOf(m_byType)); });
}

bool CPDFill::WriteCoreData_Early(CPDArchive& ar) {
  WriteRuns(ar, Record().payload, RunsOf(m_byType));
  return true;
}

bool CPDFill::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) { return ReadCoreData_Early(ar); }

bool CPDFill::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, NestedSizeWidth());
  return WriteCoreData_Early(ar);
}

// A kind without an early payload consumes nothing and still succeeds. Do_Write_Early uses the
// same test, so the two agree on whether payload bytes follow.
bool CPDFill::Do_Read_Early(CPDArchive& ar) { return HasEarlyPayload() ? ReadCoreData_Early(ar) : true; }

bool CPDFill::Do_Write_Early(CPDArchive& ar) { return HasEarlyPayload() ? WriteCoreData_Early(ar) : true; }

// ---- classic gradient -----------------------------------------------------

namespace {

// Number of bytes after the three common ones. Mode 2, for example, takes 3 + 6 = 9 bytes in all,
// and a mode not listed takes just 3.
unsigned char GradientTail(unsigned char mode) {
  switch (mode) {
    case 1: return 4;
    case 2: return 6;
    case 3: return 1;
    default: return 0;
  }
}

}  // namespace

bool CPDGradient::ReadCoreData_Early(CPDArchive& ar) {
  return ReadPayload(ar, Record(), [&](unsigned char* p) {
    // The mode in p[0] arrives with the first read, so the tail length can be worked out only
    // after it has succeeded.
    return ar.ReadExact(p, 3) && ar.ReadExact(p + 3, GradientTail(p[0]));
  });
}

bool CPDGradient::WriteCoreData_Early(CPDArchive& ar) {
  const unsigned char* p = Record().payload;
  ar.Write(p, 3);
  if (const unsigned char tail = GradientTail(p[0])) ar.Write(p + 3, tail);
  return true;
}

// ---- XML gradient -----------------------------------------------------------

CPDXMLGradFill::~CPDXMLGradFill() {
  // The stops live in the owner's record, so this object clears them, and their count, when it
  // goes. The record must therefore outlive the fill, which is why the destructor of CPDFillFormat
  // resets m_pFill explicitly.
  tagPDFillFormat& rec = Record();
  rec.stops.reset();
  rec.Set(tagPDFillFormat::kStopCountAt, 2, 0);
}

namespace {

std::span<const Run> XmlGradientRuns(unsigned char pathKind) {
  // Both layouts start with the same five bytes, which lets the reader fetch the path kind before
  // choosing. A linear gradient stores 5 + 16 + 4 + 1 = 26 bytes, any other kind 5 + 16 + 16 + 1 =
  // 38.
  static constexpr Run kLinear[] = {{0, 5}, {8, 16}, {24, 4}, {28, 1}};
  static constexpr Run kPath[] = {{0, 5}, {8, 16}, {24, 16}, {40, 1}};
  if (pathKind == CPDXMLGradFill::kLinear) return kLinear;
  return kPath;
}

}  // namespace

bool CPDXMLGradFill::ReadCoreData_Early(CPDArchive& ar) {
  std::shared_ptr<PDGradientStopList> stops;
  const bool ok = ReadPayload(ar, Record(), [&](unsigned char* p) {
    // The path kind (byte 1) decides the layout after the first five bytes.
    if (!ar.ReadExact(p, 2)) return false;
    const auto runs = XmlGradientRuns(p[1]);
    if (!ar.ReadExact(p + 2, 3)) return false;
    // Starts at the second run because the first, five bytes at offset 0, was already read above
    // as 2 + 3.
    for (auto r = runs.begin() + 1; r != runs.end(); ++r) {
      if (!ar.ReadExact(p + r->at, r->length)) return false;
    }
    unsigned short count = 0;
    ar >> count;
    if (ar.HasReadError()) return false;
    // The space the stops need is checked before the list is allocated, so a large count in a
    // short record fails early. The product is 64-bit and cannot overflow.
    if (!pdobj::Fits(ar, uint64_t{count} * kStoredStopSize)) {
      ar.SetReadError(true);
      return false;
    }
    stops = std::make_shared<PDGradientStopList>(count);
    for (tagPDGradientStop& s : *stops) {
      // Blue is stored before green.
      ar >> s.color.red >> s.color.blue >> s.color.green >> s.transparency >> s.position;
    }
    // The count is kept low byte first: 300 (0x012C) becomes 0x2C, then 0x01.
    p[tagPDFillFormat::kStopCountAt] = static_cast<unsigned char>(count);
    p[tagPDFillFormat::kStopCountAt + 1] = static_cast<unsigned char>(count >> 8);
    return true;
  });
  // The list is replaced only after the payload was accepted, so the count and the stops change
  // together. On failure both stay as they were.
  if (ok) Record().stops = std::move(stops);
  return ok;
}

bool CPDXMLGradFill::WriteCoreData_Early(CPDArchive& ar) {
  tagPDFillFormat& rec = Record();
  WriteRuns(ar, rec.payload, XmlGradientRuns(rec.payload[1]));
  if (!rec.stops) rec.Set(tagPDFillFormat::kStopCountAt, 2, 0);
  // The count written is the number of stops held, so the record reads back.
  const size_t held = rec.stops ? rec.stops->size() : 0;
  // The smallest value wins, so the loop never runs past the list: with 3 stops held and a count
  // of 5, 3 are written; with 5 held and a count of 2, only the first 2.
  const size_t count = std::min<size_t>({held, rec.Get(tagPDFillFormat::kStopCountAt, 2), 0xFFFF});
  ar << static_cast<unsigned short>(count);
  for (size_t i = 0; i < count; ++i) {
    const tagPDGradientStop& s = (*rec.stops)[i];
    ar << s.color.red << s.color.blue << s.color.green << s.transparency << s.position;
  }
  return true;
}

// ---- XML picture ------------------------------------------------------------

namespace {

// The effect sits behind the longest base layout, which ends at offset 31 (20 + 12 bytes).
constexpr unsigned char kEffectAt = 32, kEffectValueAt = 36;

unsigned char EffectValueLength(unsigned char kind) { return kind == 3 ? 4 : kind == 4 ? 6 : 0; }

}  // namespace

bool CPDXMLPicFill::ReadCoreData_Early(CPDArchive& ar) {
  return ReadPayload(ar, Record(), [&](unsigned char* p) {
    // Offsets 2 and 3 are not stored. The 16-byte read fills offsets 4 to 19, so p[19] is known
    // before it selects the next length.
    if (!ar.ReadExact(p, 2) || !ar.ReadExact(p + 4, 16)) return false;
    // With p[19] equal to 1 the base takes 2 + 16 + 4 = 22 bytes, otherwise 2 + 16 + 12 = 30. The
    // writer must apply the same test.
    return ar.ReadExact(p + 20, p[19] == 1 ? 4 : 12);
  });
}

bool CPDXMLPicFill::WriteCoreData_Early(CPDArchive& ar) {
  const unsigned char* p = Record().payload;
  ar.Write(p, 2);
  ar.Write(p + 4, 16);
  ar.Write(p + 20, p[19] == 1 ? 4 : 12);
  return true;
}

bool CPDXMLPicFill::Do_Read(CPDArchive& ar, unsigned long) {
  // Cleared first so that a flag from an earlier read cannot affect how this record is written
  // back.
  m_bReadEffect = false;
  if (!ReadCoreData_Early(ar)) return false;
  // A record may end after the base layout; the effect bytes in the payload then keep their
  // values.
  if (pdformat::Left(ar) == 0) return true;
  m_bReadEffect = ReadPayload(ar, Record(), [&](unsigned char* p) {
    if (!ar.ReadExact(p + kEffectAt, 1)) return false;
    const unsigned char n = EffectValueLength(p[kEffectAt]);
    // A record may also end right after the effect kind, even for a kind that has a value. A value
    // that is only partly there fails.
    return n == 0 || pdformat::Left(ar) == 0 || ar.ReadExact(p + kEffectValueAt, n);
  });
  // False here means the effect part failed; the base layout read before it is already in the
  // record.
  return m_bReadEffect;
}

bool CPDXMLPicFill::Do_Write(CPDArchive& ar) {
  WriteCoreData_Early(ar);
  const unsigned char* p = Record().payload;
  // A kind of 0 is written only if a kind byte was read, so a record that carried a zero there
  // keeps it. A kind of 3 adds 1 + 4 = 5 bytes, a kind of 4 adds 1 + 6 = 7.
  if (p[kEffectAt] != 0 || m_bReadEffect) {
    ar.Write(p + kEffectAt, 1);
    if (const unsigned char n = EffectValueLength(p[kEffectAt])) ar.Write(p + kEffectValueAt, n);
  }
  return true;
}

bool CPDXMLPicFill::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long budget, CPDWbPage*) {
  return Do_Read(ar, budget);
}

bool CPDXMLPicFill::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, NestedSizeWidth());
  return Do_Write(ar);
}

// ---- CPDFillFormat ----------------------------------------------------------

CPDFillFormat::~CPDFillFormat() { m_pFill.reset(); }

CPDFill* CPDFillFormat::CreateFillObject(unsigned char type) {
  // The old fill goes before the new one is built. If it was an XML gradient, its destructor
  // empties the stop list in the shared record, so calling this on a live gradient loses its
  // stops.
  m_pFill.reset();
  switch (type) {
    case 1: m_pFill = std::make_unique<CPDColorFill>(*this); break;
    case 2: m_pFill = std::make_unique<CPDPatternFill>(*this); break;
    case 3: m_pFill = std::make_unique<CPDGradient>(*this); break;
    case 4: m_pFill = std::make_unique<CPDTextureFill>(*this); break;
    case 6: m_pFill = std::make_unique<CPDPictureFill>(*this); break;
    case 7: m_pFill = std::make_unique<CPDHatchFill>(*this); break;
    case 9: m_pFill = std::make_unique<CPDGradientFillEx>(*this); break;
    case 10: m_pFill = std::make_unique<CPDTextureFillEx>(*this); break;
    case 11: m_pFill = std::make_unique<CPDPatternFillEx>(*this); break;
    case 12: m_pFill = std::make_unique<CPDPictureFillEx>(*this); break;
    case 13: m_pFill = std::make_unique<CPDXMLGradFill>(*this); break;
    case 14: m_pFill = std::make_unique<CPDXMLPicFill>(*this); break;
    // Types without a class, such as 0, 5 or 8, leave the format with no fill object. Callers
    // treat that as valid, not as an error.
    default: return nullptr;
  }
  m_pFill->SetPDDocument(m_pDocument);
  return m_pFill.get();
}

CPDFill* CPDFillFormat::FillForWrite() {
  // A format may hold a record but no fill object, as a fresh clone does, so the object is created
  // on first write from the stored type.
  if (m_pFill == nullptr) CreateFillObject(m_rec.fillType);
  if (m_pFill != nullptr && m_pFill->GetPDDocument() == nullptr) m_pFill->SetPDDocument(m_pDocument);
  return m_pFill.get();
}

std::unique_ptr<CPDFillFormat> CPDFillFormat::Clone() const {
  auto copy = std::make_unique<CPDFillFormat>();
  copy->SetPDDocument(m_pDocument);
  // Only the record is copied. The fill object is not, because it points back to the format it was
  // made for; the clone gets its own when written.
  copy->m_rec = m_rec;
  return copy;
}

int CPDFillFormat::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDFillFormat*>(other);
  if (o == nullptr || o->GetObjectType() != GetObjectType()) return 0;
  return m_rec.fillType == o->m_rec.fillType &&
                 std::memcmp(m_rec.payload, o->m_rec.payload, sizeof m_rec.payload) == 0 &&
                 m_rec.stops == o->m_rec.stops
             ? 1
             : 0;
}

bool CPDFillFormat::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage* page) {
  unsigned char type = 0;
  if (!ar.ReadExact(&type, 1)) return false;
  // The type is stored even when no class exists for it, and it stays changed if the payload read
  // then fails.
  m_rec.fillType = type;
  CPDFill* fill = CreateFillObject(type);
  // For a type without a class the read succeeds here, leaving whatever follows the type byte
  // unread.
  return fill == nullptr || fill->SerializeFromArchive(ar, PDSER_CURRENT, page);
}

bool CPDFillFormat::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 4);
  ar << m_rec.fillType;
  CPDFill* fill = FillForWrite();
  // With no fill object the body is the type byte alone.
  return fill == nullptr || fill->SerializeToArchive(ar, PDSER_CURRENT);
}

bool CPDFillFormat::Do_Read_Early(CPDArchive& ar) {
  unsigned char type = 0;
  // The type byte is read only after a header was found; until both succeed the record and fill
  // object are untouched.
  if (ReadHeader_Early(ar) == 0 || !ar.ReadExact(&type, 1)) return false;
  m_rec.fillType = type;
  CPDFill* fill = CreateFillObject(type);
  return fill == nullptr || fill->Do_Read_Early(ar);
}

bool CPDFillFormat::Do_Write_Early(CPDArchive& ar) {
  return pdobj::WriteRecord(*this, ar, true, 1, [&] {
    ar << m_rec.fillType;
    // Called inside the body callback, after the type byte, so the payload lands directly behind
    // it as Do_Read_Early expects.
    CPDFill* fill = FillForWrite();
    return fill == nullptr || fill->Do_Write_Early(ar);
  });
}
