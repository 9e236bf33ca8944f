/*
 * Implements the font records: a descriptor naming faces by id, a font description with its face
 * name and the character codes in use, and the font data itself. A font points to its description
 * by id, and the page resolves that id when asked whether the font is needed for a set of codes.
 * Each record has an early form and a current one; both share the core fields, whose layout
 * depends on the document version, and the current form of the first two appends further fields.
 * Code lists are merged and compared through a bit set, so the cost grows with the list length and
 * not its square. The factory can build these types once RegisterFontObjects has run.
 */
#include "documentshare/zpdf/pdcore/pdobj/pd_font.h"

#include <cstring>
#include <new>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"

namespace {

// Without a document version 14 is assumed, which is past both layout checks below: nValueE is
// stored (from 5 on) and the second subset is not (up to 6).
unsigned char VersionOf(const CPDDocument* doc) {
  return doc != nullptr ? const_cast<CPDDocument*>(doc)->GetVersion() : 14;
}

// One bit per 16-bit code: duplicate checks in constant time.
class CodeSet {
 public:
  // 1024 words of 64 bits, 8 KB, cover all codes. Code 65 lives in word 65 >> 6 = 1 at bit 65 & 63
  // = 1.
  explicit CodeSet(const CPDFontSubset& codes) : m_words(65536 / 64, 0) {
    for (int i = 0; i < codes.GetCount(); ++i) Insert(codes.GetHead()[i]);
  }
  bool Has(unsigned short code) const { return (m_words[code >> 6] >> (code & 63)) & 1; }
  // True when the code was not yet present.
  bool Insert(unsigned short code) {
    uint64_t& word = m_words[code >> 6];
    const uint64_t bit = uint64_t{1} << (code & 63);
    if ((word & bit) != 0) return false;
    word |= bit;
    return true;
  }

 private:
  std::vector<uint64_t> m_words;
};

// Appends the codes code(0) .. code(count - 1) that are not in into, in
// their order, growing into once.
template <class Code>
int AppendNewCodes(CPDFontSubset& into, int count, Code code) {
  // The set starts with what into holds and takes in each new code, so repeats within the incoming
  // list are dropped too. The result is the number of codes offered, not the number added. Reserve
  // may move the storage of into, so code must not read from it.
  CodeSet have(into);
  into.Reserve(into.GetCount() + count);
  for (int i = 0; i < count; ++i) {
    const unsigned short c = code(i);
    if (have.Insert(c) && into.Add(c, 0) == 0) break;
  }
  return count;
}

int AppendNew(CPDFontSubset& into, const unsigned short* from, int count) {
  return AppendNewCodes(into, count, [from](int i) { return from[i]; });
}

// A 16-bit count and then the codes, the layout ReadCodes takes apart.
void WriteCodes(CPDArchive& ar, const CPDFontSubset& codes) {
  ar << static_cast<unsigned short>(codes.GetCount());
  for (int i = 0; i < codes.GetCount(); ++i) ar << codes.GetHead()[i];
}

// The parameters are there to fit the factory's signature; the new object is given neither.
template <class T>
std::unique_ptr<CPDIDObject> Make(CPDDocument&, CPDWbPage*) {
  return std::make_unique<T>();
}

}  // namespace

// ---------------------------------------------------------------------------
// CPDFontDescriptor

unsigned char CPDFontDescriptor::Version() const { return VersionOf(m_pDocument); }

bool CPDFontDescriptor::ReadCoreData_Early(CPDArchive& ar, unsigned char version) {
  // Fields are read into a copy, so a failed read leaves the record as it was. Starting from m_rec
  // keeps the values of fields this version does not store.
  tagPDFontDescriptor r = m_rec;
  ar >> r.nValueA >> r.nValueB >> r.nHeight >> r.byCharSet >> r.nValueD >> r.nWidth;
  if (version >= 5) ar >> r.nValueE;
  ar >> r.nValueF >> r.wWeight >> r.byStyle >> r.nEscapement;
  uint32_t base = 0, face = 0;
  ar >> base >> face;
  if (ar.HasReadError()) return false;
  r.dwBaseFaceNameID = base;
  // A zero face id falls back to the base face: base 7 with face 0 gives 7 for both.
  r.dwFaceNameID = face != 0 ? face : base;
  m_rec = r;
  return true;
}

bool CPDFontDescriptor::WriteCoreData_Early(CPDArchive& ar, unsigned char version) {
  const tagPDFontDescriptor& r = m_rec;
  ar << r.nValueA << r.nValueB << r.nHeight << r.byCharSet << r.nValueD << r.nWidth;
  if (version >= 5) ar << r.nValueE;
  ar << r.nValueF << r.wWeight << r.byStyle << r.nEscapement;
  ar << static_cast<unsigned int>(r.dwBaseFaceNameID) << static_cast<unsigned int>(r.dwFaceNameID);
  return true;
}

bool CPDFontDescriptor::Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long, CPDWbPage*) {
  if (!ReadCoreData_Early(ar, doc.GetVersion())) return false;
  // The two trailing fields may be absent in a stored record, so their defaults are set before
  // looking for them.
  m_rec.byFaceStyle = 0;
  m_rec.nShadowID = -1;
  if (pdobj::Fits(ar, 1) && ar.GetReadableSize() > 0) ar >> m_rec.byFaceStyle;
  if (pdobj::Fits(ar, 4)) {
    int32_t shadow = -1;
    ar >> shadow;
    m_rec.nShadowID = shadow;
  }
  return !ar.HasReadError();
}

bool CPDFontDescriptor::Do_Write(CPDArchive& ar, CPDDoc& doc) {
  return pdobj::WriteRecord(*this, ar, false, 1, [&] {
    // The core writer has no failing path, so its result is not needed here.
    WriteCoreData_Early(ar, doc.GetVersion());
    ar << m_rec.byFaceStyle << static_cast<int>(m_rec.nShadowID);
    return true;
  });
}

bool CPDFontDescriptor::Do_Read_Early(CPDArchive& ar) {
  if (ReadHeader_Early(ar) == 0 || !ReadCoreData_Early(ar, Version())) return false;
  // The early form does not carry these two fields; they are reset so that no older values remain.
  m_rec.byFaceStyle = 0;
  m_rec.nShadowID = -1;
  return true;
}

bool CPDFontDescriptor::Do_Write_Early(CPDArchive& ar) {
  const unsigned char version = Version();
  return pdobj::WriteRecord(*this, ar, true, 1, [&] { return WriteCoreData_Early(ar, version); });
}

int CPDFontDescriptor::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDFontDescriptor*>(other);
  return o != nullptr && o->GetObjectType() == GetObjectType() && o->m_rec == m_rec ? 1 : 0;
}

// The caller owns the copy, which is null when memory runs out. It gets the document and the
// record; the object id is not carried over here.
CPDFontDescriptor* CPDFontDescriptor::Clone() const {
  auto* copy = new (std::nothrow) CPDFontDescriptor(m_pDocument);
  if (copy != nullptr) copy->SetPDFontDescriptorStru(m_rec);
  return copy;
}

// ---------------------------------------------------------------------------
// CPDFontDesc

CPDFontDesc::CPDFontDesc() {
  SetObjectType(GetType());
  // A new subset starts with code 0. GetExcludeSubset puts the same entry first, and
  // IsFontReferenced skips the first entry for that reason, so a list given to SetSubset should
  // begin with it too.
  m_subset.Add(0, 0);
}

unsigned char CPDFontDesc::Version() const { return VersionOf(m_pDocument); }

unsigned long CPDFontDesc::GetSerializeSize() {
  return 36 + GetFaceNameBufferSize() + 4ul * static_cast<unsigned>(m_subset.GetCount()) +
         2ul * m_strFaceName.size();
}

// Sets both forms of the name: the wide one whole, the UTF-8 one cut to what a length byte can
// describe. A null name changes nothing.
void CPDFontDesc::SetFaceName(const wchar_t* name) {
  if (name == nullptr) return;
  m_strFaceName = name;
  std::string bytes;
  PDUTF16String::wstr2str(m_strFaceName, bytes);
  // The length byte counts the NUL: at most 254 name bytes, cut before a
  // UTF-8 continuation byte so no character is split.
  if (bytes.size() > 254) {
    // If byte 254 is the second byte of a character, the cut moves back to 253, where that
    // character starts, and 253 bytes are kept.
    size_t cut = 254;
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
    bytes.resize(cut);
  }
  m_strFaceNameA = bytes;
}

int CPDFontDesc::SetSubset(const CPDFontSubset& codes) {
  m_subset = codes;
  return codes.GetCount();
}

int CPDFontDesc::SetSecondSubset(const CPDFontSubset& codes) {
  m_subset2 = codes;
  return codes.GetCount();
}

int CPDFontDesc::AddSubset(const CPDFontSubset& codes) {
  // Its own codes are all there already, and growing the subset would move
  // them while they are read.
  if (&codes == &m_subset) return codes.GetCount();
  // Answers the number of codes offered, including those already present.
  return AppendNew(m_subset, codes.GetHead(), codes.GetCount());
}

// Attributes, wide name and glyph index mode identify a font; the subsets are left out, since two
// descriptions of one font may cover different codes.
bool CPDFontDesc::IsSameFont(const CPDFontDesc& other) const {
  return m_rec.lAttribute == other.m_rec.lAttribute && m_rec.byAttribute == other.m_rec.byAttribute &&
         m_strFaceName == other.m_strFaceName && m_rec.byGlyphIndexMode == other.m_rec.byGlyphIndexMode;
}

// The order of the codes does not matter here, unlike in Compare.
bool CPDFontDesc::IsSubsetOf(const CPDFontDesc& other) const {
  if (!IsSameFont(other)) return false;
  const CodeSet theirs(other.m_subset);
  for (int i = 0; i < m_subset.GetCount(); ++i) {
    if (!theirs.Has(m_subset.GetHead()[i])) return false;
  }
  return true;
}

bool CPDFontDesc::MergeSubset(const CPDFontDesc& other) {
  if (!IsSameFont(other)) return false;
  AddSubset(other.m_subset);
  return true;
}

// Collects the codes that other has and this one lacks, after a leading 0: with 0, 65 here and 0,
// 65, 66 there, out becomes 0, 66. When nothing is lacking, out holds just the 0 and the answer is
// still true. False means different fonts, with out untouched.
bool CPDFontDesc::GetExcludeSubset(const CPDFontDesc& other, CPDFontSubset& out) const {
  if (!IsSameFont(other)) return false;
  const CodeSet mine(m_subset);
  std::vector<unsigned short> lacking{0};
  for (int i = 0; i < other.m_subset.GetCount(); ++i) {
    const unsigned short code = other.m_subset.GetHead()[i];
    if (!mine.Has(code)) lacking.push_back(code);
  }
  out.Assign(lacking.data(), static_cast<int>(lacking.size()));
  return true;
}

// Adds to the list and does not clear it first. Codes already present, such as the constructor's
// 0, are not doubled.
bool CPDFontDesc::ReadCodes(CPDArchive& ar, CPDFontSubset& into) {
  unsigned short count = 0;
  ar >> count;
  if (ar.HasReadError() || !pdobj::Fits(ar, 2ull * count)) return false;
  const unsigned long length = 2ul * count;
  // Codes are taken in place from a memory archive, else from one copy.
  std::vector<unsigned char> copy;
  const unsigned char* bytes = ar.PeekDirect(length);
  if (bytes != nullptr) {
    ar.SkipDirect(length);
  } else {
    copy.resize(length);
    if (count != 0 && !ar.ReadExact(copy.data(), length)) return false;
    bytes = copy.data();
  }
  // Codes are put together byte by byte, low byte first, so neither the alignment of the peeked
  // address nor the host's byte order matters: 41 00 gives 0x0041.
  AppendNewCodes(into, count, [bytes](int i) {
    return static_cast<unsigned short>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  });
  return true;
}

bool CPDFontDesc::ReadCoreData_Early(CPDArchive& ar, unsigned char version) {
  int32_t attribute = 0;
  uint8_t attribute8 = 0, length = 0;
  ar >> attribute >> attribute8 >> length;
  if (ar.HasReadError()) return false;
  m_rec.lAttribute = attribute;
  m_rec.byAttribute = attribute8;
  if (length != 0) {
    if (!pdobj::Fits(ar, length)) return false;
    std::string bytes(length, '\0');
    if (!ar.ReadExact(bytes.data(), length)) return false;
    // The last byte is the terminator and is forced to zero, then the name is cut at its first
    // zero: six stored bytes for Arial leave five characters.
    bytes.back() = '\0';
    bytes.resize(std::strlen(bytes.c_str()));
    m_strFaceNameA = bytes;
    std::wstring wide;
    PDUTF16String::str2wstr(bytes, wide, 1);
    // The second conversion is tried only when the first yields nothing from a name that is not
    // empty.
    if (wide.empty() && !bytes.empty()) PDUTF16String::str2wstr(bytes, wide, 0);
    m_strFaceName = wide;
  }
  if (!ReadCodes(ar, m_subset)) return false;
  if (version <= 6) {
    // ReadCodes appends, so codes from an earlier read have to go first.
    m_subset2.RemoveAll();
    if (!ReadCodes(ar, m_subset2)) return false;
  }
  return true;
}

bool CPDFontDesc::WriteCoreData_Early(CPDArchive& ar, unsigned char version) {
  ar << static_cast<int>(m_rec.lAttribute) << m_rec.byAttribute << GetFaceNameBufferSize();
  // The terminator is written too, so Arial takes six bytes. The length byte above must count the
  // same bytes, or the reader would take the subset from the wrong position.
  if (!m_strFaceNameA.empty()) ar.Write(reinterpret_cast<const unsigned char*>(m_strFaceNameA.c_str()), m_strFaceNameA.size() + 1);
  WriteCodes(ar, m_subset);
  if (version <= 6) WriteCodes(ar, m_subset2);
  return true;
}

bool CPDFontDesc::Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long, CPDWbPage*) {
  if (!ReadCoreData_Early(ar, doc.GetVersion())) return false;
  // A record may end after the core fields, or again after the glyph index mode; either is
  // accepted, and the name converted from the UTF-8 bytes then stays.
  if (ar.GetReadableSize() <= 0) return true;
  ar >> m_rec.byGlyphIndexMode;
  if (ar.GetReadableSize() <= 0) return !ar.HasReadError();
  uint32_t units = 0;
  ar >> units;
  // Done before the reserve, so that a damaged count cannot ask for a huge string. The product is
  // formed in 64 bits, since twice a 32-bit count may not fit in 32.
  if (ar.HasReadError() || !pdobj::Fits(ar, 2ull * units)) return false;
  std::wstring wide;
  wide.reserve(units);
  for (uint32_t i = 0; i < units; ++i) {
    unsigned short u = 0;
    ar >> u;
    wide.push_back(static_cast<wchar_t>(u));
  }
  if (ar.HasReadError()) return false;
  // The name ends at its first zero unit.
  wide.resize(std::wcslen(wide.c_str()));
  // Replaces the name converted from the UTF-8 bytes, which may have been cut to 254.
  m_strFaceName = wide;
  return true;
}

bool CPDFontDesc::Do_Write(CPDArchive& ar, CPDDoc& doc) {
  return pdobj::WriteRecord(*this, ar, false, SizeWidth(), [&] {
    WriteCoreData_Early(ar, doc.GetVersion());
    // The wide name is written with its count of units and no terminator.
    ar << m_rec.byGlyphIndexMode << static_cast<unsigned int>(m_strFaceName.size());
    for (wchar_t c : m_strFaceName) ar << static_cast<unsigned short>(c);
    return true;
  });
}

bool CPDFontDesc::Do_Read_Early(CPDArchive& ar) {
  // The early form ends with the core fields, so the wide name comes from the UTF-8 bytes alone.
  return ReadHeader_Early(ar) != 0 && ReadCoreData_Early(ar, Version());
}

bool CPDFontDesc::Do_Write_Early(CPDArchive& ar) {
  const unsigned char version = Version();
  return pdobj::WriteRecord(*this, ar, true, SizeWidth(), [&] { return WriteCoreData_Early(ar, version); });
}

int CPDFontDesc::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDFontDesc*>(other);
  if (o == nullptr || o->GetObjectType() != GetObjectType()) return 0;
  if (m_rec.lAttribute != o->m_rec.lAttribute || m_rec.byAttribute != o->m_rec.byAttribute ||
      m_rec.byGlyphIndexMode != o->m_rec.byGlyphIndexMode ||
      GetFaceNameBufferSize() != o->GetFaceNameBufferSize() || m_strFaceName != o->m_strFaceName ||
      m_subset.GetCount() != o->m_subset.GetCount()) {
    return 0;
  }
  // Codes are compared in place, so the same codes in another order make two descriptions
  // different. The counts are known to be equal by now, which keeps memcmp inside both lists.
  return m_subset.GetCount() == 0 ||
                 std::memcmp(m_subset.GetHead(), o->m_subset.GetHead(),
                             sizeof(unsigned short) * static_cast<size_t>(m_subset.GetCount())) == 0
             ? 1
             : 0;
}

// ---------------------------------------------------------------------------
// CPDFont

CPDFont::~CPDFont() { FreeData(); }

void CPDFont::FreeData() {
  PDFreeMem(m_pData);
  m_pData = nullptr;
  m_nHeld = 0;
}

// Copies the bytes; the caller keeps its own buffer, which must not be the block held here, as
// that is freed first. When the allocation fails, the font is left empty with a size of 0.
int CPDFont::SetPDFontExtraData(const uint8_t* data, uint32_t size) {
  FreeData();
  m_rec.dwDataSize = 0;
  if (data == nullptr || size == 0) return 1;
  auto* block = static_cast<uint8_t*>(PDAllocMem(size));
  if (block == nullptr) return 0;
  std::memcpy(block, data, size);
  m_pData = block;
  m_nHeld = size;
  m_rec.dwDataSize = size;
  return 1;
}

bool CPDFont::ReadCoreData_Early(CPDArchive& ar) {
  uint32_t size = 0, descID = 0;
  ar >> size >> descID;
  if (ar.HasReadError()) return false;
  FreeData();
  // dwDataSize is what the record announces, while m_nHeld stays 0 until the bytes have really
  // been read.
  m_rec.dwDataSize = size;
  m_rec.dwFontDescID = descID;
  if (size == 0) return true;
  // Checked against the record before anything is allocated.
  if (!pdobj::Fits(ar, size)) return false;
  auto* block = static_cast<uint8_t*>(PDAllocMem(size));
  if (block == nullptr) return false;
  if (!ar.ReadExact(block, size)) {
    // The block is not yet a member, so nothing else would free it.
    PDFreeMem(block);
    return false;
  }
  m_pData = block;
  m_nHeld = size;
  return true;
}

bool CPDFont::WriteCoreData_Early(CPDArchive& ar) {
  // The size written is that of the data held, so the field matches the bytes that follow it.
  const uint32_t size = GetFontDataSize();
  ar << static_cast<unsigned int>(size) << static_cast<unsigned int>(m_rec.dwFontDescID);
  if (size != 0) ar.Write(m_pData, size);
  return true;
}

int CPDFont::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDFont*>(other);
  if (o == nullptr || o->GetObjectType() != GetObjectType()) return 0;
  if (m_rec.dwDataSize != o->m_rec.dwDataSize || m_rec.dwFontDescID != o->m_rec.dwFontDescID ||
      GetFontDataSize() != o->GetFontDataSize()) {
    return 0;
  }
  return GetFontDataSize() == 0 || std::memcmp(m_pData, o->m_pData, GetFontDataSize()) == 0 ? 1 : 0;
}

// Answers whether any of the codes is in this font's subset, and on a match also records the
// description's table index in the page header. The call thus changes the page, and the answer is
// false when the page cannot resolve the description id.
bool CPDFont::IsFontReferenced(const CPDFontSubset& codes, CPDWbPage* page) {
  if (codes.GetCount() == 0 || page == nullptr) return false;
  auto* desc = dynamic_cast<CPDFontDesc*>(page->GetObjectByIDandType(m_rec.dwFontDescID, CPDFontDesc::GetType()));
  if (desc == nullptr) return false;
  const CodeSet shown(codes);
  const CPDFontSubset& subset = desc->GetSubset();
  // Starts at 1 to pass over the leading code 0, which would otherwise make nearly any text a
  // match.
  for (int i = 1; i < subset.GetCount(); ++i) {
    if (!shown.Has(subset.GetHead()[i])) continue;
    if (CPDWbPageHeader* header = page->GetPDPageHeader()) {
      header->AddRefSharingObjectTableID(
          static_cast<unsigned short>(CPDIDObject::GetObjectTableIndex(m_rec.dwFontDescID)));
    }
    // One shared code is enough, so the index is added at most once per call.
    return true;
  }
  return false;
}

// Has to run before the factory is asked for any of these three types, since their makers are
// entered here.
void RegisterFontObjects() {
  CPDObjectFactory::Register(CPDFontDescriptor::GetType(), &Make<CPDFontDescriptor>);
  CPDObjectFactory::Register(CPDFont::GetType(), &Make<CPDFont>);
  CPDObjectFactory::Register(CPDFontDesc::GetType(), &Make<CPDFontDesc>);
}
