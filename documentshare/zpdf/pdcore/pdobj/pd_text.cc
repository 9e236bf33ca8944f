/*
 * Reads, writes, measures, animates and draws one run of text. The record holds ids; the string
 * and font descriptor behind them are looked up on the page when needed, kept as pointers, and
 * dropped by Revalidate once the removal count has moved. SaveProperties notes the starting place,
 * size, angle and centre. The animation calls derive the current state from that start, and
 * RestoreProperties puts the record back before it is written. A run inside a paragraph is drawn
 * through DrawTurned, which lends the descriptor a temporary angle while DrawLayers paints
 * shadows, emboss and plain text.
 */
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "documentshare/image/gem_point.h"
#include "documentshare/image/gem_shadow.h"
#include "documentshare/image/img_color.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/ffusion/ff_space.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_fill_format.h"
#include "documentshare/zpdf/pdcore/model/pd_obj_io.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_shadow_format.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_text_unit.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/text_measurer.h"

namespace {
// One slot shared by PDSetTextureColorHook and GetFontEmboss. While it is null, a shape whose fill
// type is 4 gives the emboss the run's back colour.
PDTextureColorFn& TextureColorHook() {
  static PDTextureColorFn hook = nullptr;
  return hook;
}
}  // namespace

void PDSetTextureColorHook(PDTextureColorFn fn) { TextureColorHook() = fn; }

namespace {

// Negative heights and flipped frames can leave right below left or bottom below top. Sorting the
// edges turns {300, 0, 100, 50} into {100, 0, 300, 50}.
void Normalize(tagPDRect& r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
}

// The rectangle caches use all zeros to mean that nothing has been worked out yet. An empty
// rectangle at the origin is therefore worked out again on each request.
bool IsZero(const tagPDRect& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// Text height of a descriptor height: h + h / 4 with an arithmetic shift.
int32_t TextHeight(int16_t h) { return h + (h >> 2); }

// Bytes of little-endian UTF-16 units.
std::vector<unsigned char> LittleEndianUnits(const wchar_t* text, size_t count) {
  std::vector<unsigned char> bytes(2 * count, 0);
  for (size_t i = 0; i < count; ++i) {
    // One 16-bit unit is kept for each wchar_t, low byte first: 0x4E2D is stored as 2D 4E.
    const unsigned unit = static_cast<unsigned>(text[i]) & 0xFFFF;
    bytes[2 * i] = static_cast<unsigned char>(unit & 0xFF);
    bytes[2 * i + 1] = static_cast<unsigned char>(unit >> 8);
  }
  return bytes;
}

// A UTF-16 string object holding count units of text (zeros past its end).
CPDStringObject* MakeUtf16String(const wchar_t* text, size_t count, CPDDocument* doc) {
  auto* string = new (std::nothrow) CPDStringObject;
  if (string == nullptr) return nullptr;
  std::wstring units(count, L'\0');
  if (text != nullptr) {
    // Looks for the text's own end within count, so a count larger than the text does not read
    // past it. The text "ab" with count 4 gives the units a, b, 0, 0.
    const size_t have = wcsnlen(text, count);
    std::copy(text, text + have, units.begin());
  }
  const std::vector<unsigned char> bytes = LittleEndianUnits(units.data(), count);
  // The length has to be set here because SetPDStringObjectExtraData leaves it alone. With length
  // 0, GetPDString would return null although the bytes are there.
  string->SetPDStringObjectStru(tagPDStringObject{1, static_cast<uint32_t>(count)});
  if (!string->SetPDStringObjectExtraData(bytes.data(), 1, count)) {
    delete string;
    return nullptr;
  }
  string->SetPDDocument(doc);
  return string;
}

// Encodes each 16-bit unit by itself in one to three bytes: 0x41 stays 41, 0xE9 gives C3 A9 and
// 0x4E2D gives E4 B8 AD.
std::string Utf8Of(const wchar_t* text, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    const unsigned c = static_cast<unsigned>(text[i]) & 0xFFFF;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Whole-pixel widths of single characters in one font of one measurer:
// a run's advances come from one font looked up once, and each character
// is measured once. Kept small; emptied when it grows past its bound.
struct CharWidths {
  long low[256];  // -1: not measured yet
  std::unordered_map<wchar_t, long> high;
  CharWidths() { std::fill(std::begin(low), std::end(low), -1L); }
  // Calls measure only for a character that has no entry yet. Characters below 256 sit in the
  // array, where a negative value marks a gap; the others sit in the map, where the freshly
  // inserted entry marks it.
  template <class Measure>
  long Get(wchar_t c, Measure measure) {
    if (static_cast<unsigned>(c) < 256) {
      long& w = low[static_cast<unsigned>(c)];
      if (w < 0) w = measure();
      return w;
    }
    auto [at, fresh] = high.try_emplace(c, 0);
    if (fresh) at->second = measure();
    return at->second;
  }
};

// Finds the width table by the measurer's address and the font, so both must match for widths to
// be reused. The tables are held by pointer, which keeps a returned reference valid while the
// vector grows. It ends when the cache is emptied, so a caller must not keep it beyond the run it
// is working on.
CharWidths& WidthsFor(platform::gfx::TextMeasurer& measurer, const platform::gfx::Font& font) {
  struct Entry {
    const platform::gfx::TextMeasurer* measurer;
    platform::gfx::Font font;
    std::unique_ptr<CharWidths> widths;
  };
  static std::vector<Entry> cache;
  for (Entry& e : cache) {
    if (e.measurer == &measurer && e.font == font) return *e.widths;
  }
  // At 32 entries the whole cache goes, and with it each table handed out before.
  if (cache.size() >= 32) cache.clear();
  cache.push_back(Entry{&measurer, font, std::make_unique<CharWidths>()});
  return *cache.back().widths;
}

// Pixels to page units on the current context (unchanged without one).
long PixelToTwip(long v) {
  tagPOINT p{static_cast<int32_t>(v), 0};
  DPtoLP(DvGetCurrentGC(), &p, 1);
  return p.x;
}

}  // namespace

CPDText::CPDText() { SetObjectType(GetType()); }

// Frees what the run owns: the advances, a private descriptor copy, and a string handed over by
// SetStringObject. Pointers found through the page are left alone, since the run does not own
// them.
CPDText::~CPDText() {
  FreeDelta();
  if (m_bOwnsDesc) delete m_pFontDesc;
  if (m_byOwnsString != 0) delete m_pString;
}

void CPDText::FreeDelta() {
  PDFreeMem(m_pDelta);
  m_pDelta = nullptr;
  m_nDeltaSize = 0;
}

// A run without a document is treated as version 14, so its body includes the usage byte that is
// stored from version 13 on.
unsigned char CPDText::Version() const {
  return m_pDocument != nullptr ? m_pDocument->GetVersion() : 14;
}

// The advances are the only part of the body that grows, at two bytes per character. So the size
// field's width follows the count: 31 characters add at most 62 bytes, 4999 add at most 9998.
unsigned char CPDText::SizeWidth() const {
  if (m_rec.dwCount < 32) return 1;
  return m_rec.dwCount < 5000 ? 2 : 4;
}

void CPDText::SetPDTextStru(const tagPDText& rec) {
  m_rec = rec;
  SetObjectType(GetType());
  ClearCaches();
}

// Takes 32-bit advances as raw bytes, with size counted in bytes. The old advances go first, so
// null, size 0, a size beyond 32 bits or a failed allocation leaves the run with none.
void CPDText::SetPDTextExtraData(const unsigned char* bytes, unsigned long size) {
  FreeDelta();
  if (bytes == nullptr || size == 0 || size > UINT32_MAX) return;
  // The three extra bytes round a broken last entry up to a whole one: 10 bytes get a block of 13,
  // which covers three entries of 4. Readers divide the size by 4 and so use two of them.
  auto* block = static_cast<int32_t*>(PDAllocMem0(size + 3));
  if (block == nullptr) return;
  std::memcpy(block, bytes, size);
  m_pDelta = block;
  m_nDeltaSize = static_cast<uint32_t>(size);
}

// ---- storage ----------------------------------------------------------------

bool CPDText::ReadBody(CPDArchive& ar, unsigned char version) {
  int16_t x = 0, y = 0;
  ar >> x >> y;
  // Fields are gathered in a copy and stored in m_rec only after the last check on them, so a
  // record that ends early leaves the old one as it was.
  tagPDText r = m_rec;
  r.x = x;
  r.y = y;
  if (ar.HasReadError()) return false;
  // The object flag steers how the two colours are read, so it must already hold the value from
  // the record's header. WriteForm sets the matching flag before it writes.
  ar.ReadBackandForeColor(r.backColor, r.foreColor, GetObjectFlag());
  uint32_t count = 0, stringID = 0, descID = 0, fontID = 0;
  ar >> r.byOptions >> r.nOptionValue >> count >> stringID >> descID >> fontID >> r.byTextFlags;
  // This test must stay the same as the one in WriteBody; otherwise the advances that follow would
  // be read one byte out of step.
  if (version >= 13) ar >> r.byUsageID;
  if (ar.HasReadError()) return false;
  r.dwCount = count;
  r.dwStringID = stringID;
  r.dwFontDescriptorID = descID;
  r.dwFontID = fontID;
  m_rec = r;
  ClearCaches();
  // The stored text colour becomes the reference colour. Shadow and emboss code compares foreColor
  // with it to tell whether the colour has been changed since.
  m_initColor = r.foreColor;
  FreeDelta();
  if ((r.byOptions & kPDTextHasAdvances) == 0 || count == 0) return true;
  // Stored as 16 bits each: checked against the record before allocating.
  if (!pdobj::Fits(ar, 2ull * count)) return false;
  // Each advance grows from 16 bits in the record to 32 bits in memory: 10 characters are read
  // from 20 bytes and held in 40.
  const uint64_t bytes = 4ull * count;
  auto* block = static_cast<int32_t*>(PDAllocMem0(static_cast<size_t>(bytes)));
  if (block == nullptr) return false;
  for (uint32_t i = 0; i < count; ++i) {
    int16_t v = 0;
    ar >> v;
    block[i] = v;
  }
  // The block is handed to the run before the final error test, so it is freed with the run even
  // when the last reads failed.
  m_pDelta = block;
  m_nDeltaSize = static_cast<uint32_t>(bytes);
  return !ar.HasReadError();
}

bool CPDText::WriteBody(CPDArchive& ar, unsigned char version) {
  ar << static_cast<short>(m_rec.x) << static_cast<short>(m_rec.y);
  tagPDColor back = m_rec.backColor, fore = m_rec.foreColor;
  ar.WriteBackandForeColor(back, fore, GetObjectFlag());
  ar << m_rec.byOptions << m_rec.nOptionValue << static_cast<unsigned int>(m_rec.dwCount)
     << static_cast<unsigned int>(m_rec.dwStringID) << static_cast<unsigned int>(m_rec.dwFontDescriptorID)
     << static_cast<unsigned int>(m_rec.dwFontID) << m_rec.byTextFlags;
  if (version >= 13) ar << m_rec.byUsageID;
  // Only a full set: never read past a shorter block.
  if (m_pDelta != nullptr && m_rec.dwCount != 0 && m_nDeltaSize == 4ull * m_rec.dwCount) {
    for (uint32_t i = 0; i < m_rec.dwCount; ++i) ar << static_cast<short>(m_pDelta[i]);
  }
  return true;
}

bool CPDText::ReadCoreData_Early(CPDArchive& ar) { return ReadBody(ar, Version()); }

// The record may hold an animated position or colour at this moment. RestoreProperties puts the
// saved ones back first, so the moving state does not reach the file.
bool CPDText::WriteCoreData_Early(CPDArchive& ar) {
  RestoreProperties();
  return WriteBody(ar, Version());
}

// The order matters. RestoreProperties may change the text colour, the colour flags are computed
// from that colour, and the flags must be set before the record is written because WriteBody
// passes them to the colour writer.
bool CPDText::WriteForm(CPDArchive& ar, bool early, unsigned char version) {
  RestoreProperties();
  SetObjectFlag(pdobj::ColorPairFlags(m_rec.backColor, m_rec.foreColor, GetObjectFlag()));
  return pdobj::WriteRecord(*this, ar, early, SizeWidth(), [&] { return WriteBody(ar, version); });
}

// Uses the version of the document being read, while the early form asks the run's own document
// through Version.
bool CPDText::Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long, CPDWbPage*) {
  return ReadBody(ar, doc.GetVersion());
}
bool CPDText::Do_Write(CPDArchive& ar, CPDDoc& doc) { return WriteForm(ar, false, doc.GetVersion()); }
// The header has to be read first, since it comes before the body and the colours depend on the
// object flag. A header result of 0 stops the read with the record untouched by ReadBody.
bool CPDText::Do_Read_Early(CPDArchive& ar) { return ReadHeader_Early(ar) != 0 && ReadBody(ar, Version()); }
bool CPDText::Do_Write_Early(CPDArchive& ar) { return WriteForm(ar, true, Version()); }

// ---- references -------------------------------------------------------------

CPDWbPage* CPDText::PageFor(CPDWbPage* page) const {
  if (page != nullptr) return page;
  return m_pDocument != nullptr ? m_pDocument->GetCurrentPage() : nullptr;
}

// Pointers the run does not own may point to deleted objects once the removal count has changed.
// They are set to null here, and the getters look them up again by id. Owned objects stay, because
// the run itself deletes those. m_pFontDescOrg is never owned, so it is dropped in each case. A
// getter must call this before it trusts a pointer.
void CPDText::Revalidate() {
  const unsigned long long now = CPDIDObject::RemovalCount();
  if (now == m_nRemovals) return;
  m_nRemovals = now;
  if (m_byOwnsString == 0) m_pString = nullptr;
  if (!m_bOwnsDesc) m_pFontDesc = nullptr;
  m_pFontDescOrg = nullptr;
}

// Deleting an owned object can itself move the removal count. If the other pointers were current
// before that deletion, the new count is taken over so they are not dropped for nothing. If they
// were not, the old count stays and the next Revalidate still drops them.
void CPDText::NoteOwnDeletion(bool wasValid) {
  if (wasValid) m_nRemovals = CPDIDObject::RemovalCount();
}

// Looks the string up by id and type on the given page, or on the document's current page when
// page is null. A failed search is not remembered, so a later call with the right page can still
// succeed.
CPDStringObject* CPDText::GetStringObject(CPDWbPage* page) {
  Revalidate();
  if (m_pString == nullptr) {
    if (CPDWbPage* p = PageFor(page)) {
      m_pString = dynamic_cast<CPDStringObject*>(p->GetObjectByIDandType(m_rec.dwStringID, CPDStringObject::GetType()));
    }
  }
  return m_pString;
}

const wchar_t* CPDText::GetString() {
  CPDStringObject* string = GetStringObject(nullptr);
  return string != nullptr ? string->GetPDString() : nullptr;
}

// Takes ownership of the string and deletes the one owned before, so the owned string must not be
// passed in again. The record's count is not changed; SetString does that. Null ends the
// ownership, and the next request goes back to the string id in the record.
void CPDText::SetStringObject(CPDStringObject* string) {
  ReleaseString();
  m_pString = string;
  m_byOwnsString = string != nullptr ? 1 : 0;
}

void CPDText::ReleaseString() {
  if (m_byOwnsString != 0 && m_pString != nullptr) {
    // Must be worked out before the deletion, which may move the count.
    const bool valid = m_nRemovals == CPDIDObject::RemovalCount();
    delete m_pString;
    NoteOwnDeletion(valid);
  }
  m_pString = nullptr;
  m_byOwnsString = 0;
}

CPDFontDescriptor* CPDText::Lookup(CPDWbPage* page) {
  CPDWbPage* p = PageFor(page);
  if (p == nullptr) return nullptr;
  return dynamic_cast<CPDFontDescriptor*>(
      p->GetObjectByIDandType(m_rec.dwFontDescriptorID, CPDFontDescriptor::GetType()));
}

// Returns the descriptor in force, which may be the run's private copy. When nothing private
// exists, both pointers are set to the same object; WritableDescriptor relies on that equality to
// recognise a shared descriptor.
CPDFontDescriptor* CPDText::GetFontDescriptor(CPDWbPage* page) {
  Revalidate();
  if (m_pFontDesc == nullptr) {
    m_pFontDesc = m_pFontDescOrg != nullptr ? m_pFontDescOrg : Lookup(page);
    m_pFontDescOrg = m_pFontDesc;
  }
  return m_pFontDesc;
}

// Returns the descriptor as the page holds it, without the run's private changes. An existing
// private copy stays in force; only an empty m_pFontDesc is filled.
CPDFontDescriptor* CPDText::GetFontDescriptorOrg(CPDWbPage* page) {
  Revalidate();
  if (m_pFontDescOrg == nullptr) {
    m_pFontDescOrg = Lookup(page);
    if (m_pFontDesc == nullptr) m_pFontDesc = m_pFontDescOrg;
  }
  return m_pFontDescOrg;
}

// A private copy is deleted first, since its pointer is about to be overwritten. Revalidate then
// brings the count up to date, so the next getter does not drop the new pointer. The caller keeps
// ownership, and the record's descriptor id stays, so a lookup after a removal goes by that id.
void CPDText::SetFontDescriptor(CPDFontDescriptor* desc) {
  RestoreFontDescriptor();
  Revalidate();
  m_pFontDesc = desc;
  m_pFontDescOrg = desc;
}

// ---- font changes -----------------------------------------------------------

CPDFontDescriptor* CPDText::WritableDescriptor() {
  CPDFontDescriptor* desc = GetFontDescriptor(nullptr);
  // A descriptor the run already owns can be written directly. One that is still the page's own is
  // cloned first, so a change for this run does not show in other runs that name the same
  // descriptor.
  if (desc == nullptr || m_bOwnsDesc || desc != m_pFontDescOrg) return desc;
  CPDFontDescriptor* copy = desc->Clone();
  if (copy == nullptr) return desc;
  m_pFontDesc = copy;
  m_bOwnsDesc = true;
  return copy;
}

// Drops the private copy and goes back to the page's descriptor. If that pointer is null by now,
// the next getter looks it up again.
void CPDText::RestoreFontDescriptor() {
  if (!m_bOwnsDesc) return;
  const bool valid = m_nRemovals == CPDIDObject::RemovalCount();
  delete m_pFontDesc;
  m_bOwnsDesc = false;
  m_pFontDesc = m_pFontDescOrg;
  NoteOwnDeletion(valid);
  ClearCaches();
}

void CPDText::ResetFontName(unsigned long nameID) {
  // Compares the low 32 bits only, because unsigned long may be 64 bits wide. The value with all
  // 32 bits set means no name and changes nothing.
  if ((nameID & 0xFFFFFFFFu) == 0xFFFFFFFFu) return;
  CPDFontDescriptor* desc = WritableDescriptor();
  if (desc == nullptr) return;
  tagPDFontDescriptor& r = desc->GetPDFontDescriptorStru();
  r.dwFaceNameID = static_cast<uint32_t>(nameID);
  // Weight 400 becomes 500 and 700 becomes 800; other weights stay. A second change of name finds
  // 500 or 800, which match neither test, so the weight does not climb further.
  if (r.wWeight == 400) r.wWeight = 500;
  else if (r.wWeight == 700) r.wWeight = 800;
  ClearCaches();
}

// Puts the new name on the current page as a string object of the font set, then points the
// descriptor at its id. Without a document or a current page there is nowhere to put it, and the
// result is 0.
int CPDText::ResetFontName(const PDUTF16String& name) {
  CPDWbPage* page = m_pDocument != nullptr ? m_pDocument->GetCurrentPage() : nullptr;
  if (page == nullptr) return 0;
  CPDStringObject* string = MakeUtf16String(name.c_str(), name.size(), m_pDocument);
  if (string == nullptr) return 0;
  const unsigned long id = page->AddObject(string, PDOBJSET_FONT, 0);
  // Id 0 means the page did not take the string, so it is still owned here and has to be deleted.
  if (id == 0) {
    delete string;
    return 0;
  }
  if ((id & 0xFFFFFFFFu) == 0xFFFFFFFFu) return 0;
  ResetFontName(id);
  return 1;
}

void CPDText::ResetFontCharSet(unsigned char charSet) {
  if (CPDFontDescriptor* desc = WritableDescriptor()) desc->GetPDFontDescriptorStru().byCharSet = charSet;
}

void CPDText::ResetFontWeight(unsigned short weight) {
  if (CPDFontDescriptor* desc = WritableDescriptor()) desc->GetPDFontDescriptorStru().wWeight = weight;
  ClearCaches();
}

void CPDText::ResetFontStyle(unsigned char bits, unsigned char mask) {
  if (CPDFontDescriptor* desc = WritableDescriptor()) {
    uint8_t& style = desc->GetPDFontDescriptorStru().byStyle;
    // Only the bits in mask change. Style 0x41 with bits 0 and mask 0x01 becomes 0x40: italic goes
    // and embossed stays.
    style = static_cast<uint8_t>((style & ~mask) | (bits & mask));
  }
  ClearCaches();
}

void CPDText::ResetFontSize(tagPDSize size) {
  if (CPDFontDescriptor* desc = GetFontDescriptor(nullptr)) {
    desc->GetPDFontDescriptorStru().nHeight = static_cast<int16_t>(size.cx);
  }
  ClearCaches();
}

unsigned long CPDText::GetFontName() {
  CPDFontDescriptor* desc = WritableDescriptor();
  return desc != nullptr ? desc->GetPDFontDescriptorStru().dwFaceNameID : 0xFFFFFFFFul;
}

unsigned short CPDText::GetFontWeight() {
  CPDFontDescriptor* desc = WritableDescriptor();
  return desc != nullptr ? desc->GetPDFontDescriptorStru().wWeight : 500;
}

unsigned char CPDText::GetFontStyle(unsigned char mask) {
  CPDFontDescriptor* desc = WritableDescriptor();
  return desc != nullptr ? static_cast<unsigned char>(desc->GetPDFontDescriptorStru().byStyle & mask) : 0;
}

// ---- copies -----------------------------------------------------------------

CPDText* CPDText::Clone() {
  auto* copy = new (std::nothrow) CPDText;
  if (copy == nullptr) return nullptr;
  // The copy gets the record, and with it the string id, so it finds its text through the page.
  // The descriptor is shared; the copy owns neither.
  copy->SetPDDocument(m_pDocument);
  copy->SetPDTextStru(m_rec);
  copy->m_pParagraph = m_pParagraph;
  copy->m_byVisibility = m_byVisibility;
  copy->m_initColor = m_initColor;
  CPDFontDescriptor* desc = GetFontDescriptor(nullptr);
  // Taken after GetFontDescriptor, so it is the count at which the shared pointer is known to be
  // good. With another value the copy's first Revalidate would drop the pointer.
  copy->m_nRemovals = CPDIDObject::RemovalCount();
  copy->m_pFontDesc = desc;
  copy->m_pFontDescOrg = desc;
  return copy;
}

CPDText* CPDText::Clone(unsigned long first, unsigned long last) {
  // Both ends are included, so first 2 and last 4 give three characters. A run with count 0 has no
  // valid range and gives null.
  if (first > last || last >= m_rec.dwCount) return nullptr;
  CPDStringObject* string = GetStringObject(nullptr);
  const wchar_t* text = string != nullptr ? string->GetPDString() : nullptr;
  const size_t have = text != nullptr ? std::wcslen(text) : 0;
  const unsigned long count = last - first + 1;

  auto* copy = new (std::nothrow) CPDText;
  if (copy == nullptr) return nullptr;
  copy->SetPDDocument(m_pDocument);
  tagPDText rec = m_rec;
  rec.dwCount = static_cast<uint32_t>(count);
  // Advances are copied only when they reach the last character: for last 4 at least five entries
  // must be held.
  if ((m_rec.byOptions & kPDTextHasAdvances) != 0 && m_pDelta != nullptr && m_nDeltaSize / 4 > last) {
    copy->SetPDTextExtraData(reinterpret_cast<const unsigned char*>(m_pDelta + first), 4 * count);
  }
  CPDFontDescriptor* desc = GetFontDescriptor(nullptr);
  copy->m_nRemovals = CPDIDObject::RemovalCount();
  copy->m_pFontDesc = desc;
  copy->m_pFontDescOrg = desc;
  // The units first to last of the text; characters the text lacks are 0.
  const wchar_t* from = first < have ? text + first : nullptr;
  copy->SetStringObject(MakeUtf16String(from, count, m_pDocument));
  copy->m_nRemovals = CPDIDObject::RemovalCount();
  copy->m_pParagraph = m_pParagraph;
  copy->m_byVisibility = m_byVisibility;
  copy->m_initColor = m_initColor;
  copy->m_strTagName = m_strTagName;
  copy->m_wTagIndex = m_wTagIndex;
  // Moved along the line by the width of the characters before first.
  const long before = m_pDelta != nullptr && m_nDeltaSize / 4 >= first ? SumAdvances(first)
                                                                       : GetTextExtent(text, first);
  // The new run starts where its first character stood. With advances 100, 120 and 110 and first
  // 2, the start moves by 220: along x for a horizontal run, along y for a vertical one.
  if (IsVertical()) {
    rec.y += static_cast<int32_t>(before);
  } else {
    rec.x += static_cast<int32_t>(before);
  }
  // Set last, because the position in rec is final only now.
  copy->SetPDTextStru(rec);
  return copy;
}

// ---- visibility, tags, replacement -----------------------------------------

void CPDText::Dim(tagPDColor color) {
  // A second call without UnDim in between is ignored. Otherwise the dimmed colour would be saved
  // as the original and the real one lost.
  if (m_byDimmed != 0) return;
  m_dimColor = m_rec.foreColor;
  m_rec.foreColor = color;
  m_byDimmed = 1;
}

void CPDText::UnDim() {
  if (m_byDimmed == 0) return;
  m_rec.foreColor = m_dimColor;
  m_byDimmed = 0;
}

// Copies up to length characters but stops at a terminator before that. A null name or a length of
// 0 or less keeps the old tag and index.
void CPDText::SetTagName(const wchar_t* name, short length, unsigned short tagIndex, CPDDocument*) {
  if (name == nullptr || length <= 0) return;
  m_strTagName.assign(name, wcsnlen(name, static_cast<size_t>(length)));
  m_wTagIndex = tagIndex;
}

// Compares only as many characters as the stored tag has, so the tag "abc" matches the name
// "abcdef", while the name "ab" does not match it. A run without a tag matches nothing.
bool CPDText::CompareTagName(const wchar_t* name) const {
  if (name == nullptr || m_strTagName.empty()) return false;
  return std::wcsncmp(name, m_strTagName.c_str(), m_strTagName.size()) == 0;
}

bool CPDText::GetAlignFlag() const { return m_strTagName.find(L'%') != std::wstring::npos; }

// Gives the run a string of its own. The count becomes length even when the text ends sooner; the
// rest is filled with zeros, where decoding stops. Advances already held are not touched, so
// ResetDeltaData has to be called when they should follow the new text.
bool CPDText::SetString(const wchar_t* text, short length) {
  if (length < 0 || (text == nullptr && length != 0)) return false;
  CPDStringObject* string = MakeUtf16String(text, static_cast<size_t>(length), m_pDocument);
  if (string == nullptr) return false;
  SetStringObject(string);
  m_rec.dwCount = static_cast<uint32_t>(length);
  ClearCaches();
  return true;
}

void CPDText::AdjustPositionForReplaceText(tagPDPoint offset) {
  m_rec.x += offset.x;
  m_rec.y += offset.y;
  ClearCaches();
}

void CPDText::ResetTextLocation(tagPDPoint location) {
  m_rec.x = location.x;
  m_rec.y = location.y;
  ClearCaches();
}

// Turns the run back into an empty one without text, advances or unit. Clearing the saved mark
// lets the next SaveProperties take a fresh starting state instead of keeping the old one.
void CPDText::InializationText() {
  m_rec.dwCount = 0;
  m_rec.dwStringID = 0xFFFFFFFFu;
  FreeDelta();
  m_boundRect = {};
  m_pTextUnit = nullptr;
  m_bySaved = 0;
  ReleaseString();
}

// ---- layout -----------------------------------------------------------------

long CPDText::SumAdvances(unsigned long n) const {
  // The number of entries held limits the sum, so asking for more characters than there are
  // advances adds nothing for the rest. Without advances the result is 0.
  const unsigned long held = m_pDelta != nullptr ? m_nDeltaSize / 4 : 0;
  long sum = 0;
  for (unsigned long i = 0; i < n && i < held; ++i) sum += m_pDelta[i];
  return sum;
}

// The descriptor stores the face name as the id of a string object, so the name is found on the
// page in the same way as the run's text. The result is null when any link in that chain is
// absent.
const wchar_t* CPDText::FaceNameOf(CPDFontDescriptor* desc, CPDWbPage* page) {
  CPDWbPage* p = PageFor(page);
  if (desc == nullptr || p == nullptr) return nullptr;
  auto* name = dynamic_cast<CPDStringObject*>(
      p->GetObjectByIDandType(desc->GetPDFontDescriptorStru().dwFaceNameID, CPDStringObject::GetType()));
  return name != nullptr ? name->GetPDString() : nullptr;
}

// Width of the first n characters in page units. Advances are summed when the run uses them;
// otherwise the font engine measures. A missing descriptor, string, face name or engine gives 0,
// so 0 does not prove that the text is empty.
long CPDText::GetTextExtent(const wchar_t* text, unsigned long n, CPDWbPage* page) {
  if (text == nullptr || n == 0) return 0;
  if (UsesAdvances()) return SumAdvances(n);
  CPDFontDescriptor* desc = GetFontDescriptor(page);
  CPDStringObject* string = GetStringObject(page);
  const wchar_t* face = FaceNameOf(desc, page);
  if (desc == nullptr || string == nullptr || face == nullptr || m_pDocument == nullptr) return 0;
  CFFSpace* space = m_pDocument->GetFFSpace();
  if (space == nullptr) return 0;
  // Sets the engine to a neutral state first, so a scale or device left from earlier drawing does
  // not enter the measurement.
  space->FFSetAspectRatio(1.0)->SetYAxisDirection(-1)->FFSetDC(nullptr);
  const tagPDFontDescriptor& r = desc->GetPDFontDescriptorStru();
  FFFontDesc_tag fd;
  fd.escapement = r.nEscapement;
  // The engine gets magnitudes, so a height of -240 is measured like 240.
  fd.width = static_cast<int16_t>(std::abs(r.nWidth));
  fd.height = static_cast<int16_t>(std::abs(r.nHeight));
  fd.weight = static_cast<int16_t>(r.wWeight);
  fd.style = r.byStyle;
  fd.charAttr = r.byCharSet;
  // At most 31 characters of the face name are handed over.
  const size_t nameLength = wcsnlen(face, 31);
  std::copy(face, face + nameLength, fd.faceName);
  fd.xScale = 1.0;
  fd.yScale = 1.0;
  if (space->FFSelectFont(&fd) != 0) return 0;
  // Never more characters than the text holds.
  const size_t count = wcsnlen(text, n);
  std::wstring chars(text, count);
  return space->FFGetTextExtent(chars.c_str(), static_cast<uint32_t>(count), nullptr);
}

// Measures each character with the current measurer and stores the widths as new advances. It
// works in whole pixels and multiplies by the page units per pixel, so a 7-pixel character at 15
// units per pixel gets 105. Text, document and descriptor are checked before the old advances are
// freed; without one of them the old ones stay.
void CPDText::ResetDeltaData() {
  const wchar_t* text = GetString();
  CPDFontDescriptor* desc = GetFontDescriptor(nullptr);
  if (text == nullptr || m_pDocument == nullptr || desc == nullptr) return;
  const wchar_t* face = FaceNameOf(desc, nullptr);
  // A missing or empty face name is replaced by a single space, so the family is not an empty
  // string.
  const std::string family = face != nullptr && *face != 0 ? Utf8Of(face, std::wcslen(face)) : std::string(" ");
  FreeDelta();
  const uint32_t count = m_rec.dwCount & 0xFFFF;
  if (count == 0) return;
  auto* block = static_cast<int32_t*>(PDAllocMem(4ull * count));
  if (block == nullptr) return;
  const tagPDFontDescriptor& r = desc->GetPDFontDescriptorStru();
  // One font for the whole run.
  platform::gfx::Font font;
  font.family = family;
  font.size = static_cast<double>(ConvertTwipToPixel(std::abs(r.nHeight)));
  font.bold = r.wWeight == 700;
  platform::gfx::TextMeasurer& measurer = platform::gfx::TextMeasurer::Current();
  CharWidths& widths = WidthsFor(measurer, font);
  // Never more characters than the text holds; the rest get 0.
  const uint32_t have = static_cast<uint32_t>(wcsnlen(text, count));
  // Pixels to page units scale by one factor on a context.
  const long twipsPerPixel = PixelToTwip(1);
  // Shared by both loops: the second one carries on at the character where the first one stopped.
  uint32_t i = 0;
  // Four at a time while all four are in the table.
  for (; i + 4 <= have; i += 4) {
    const auto c0 = static_cast<unsigned>(text[i]), c1 = static_cast<unsigned>(text[i + 1]);
    const auto c2 = static_cast<unsigned>(text[i + 2]), c3 = static_cast<unsigned>(text[i + 3]);
    // One comparison tests four characters. 256 is a power of two, so the combined value reaches
    // it exactly when at least one of them does. The table has 256 entries, so this must come
    // before the lookup.
    if ((c0 | c1 | c2 | c3) >= 256) break;
    const long w0 = widths.low[c0], w1 = widths.low[c1], w2 = widths.low[c2], w3 = widths.low[c3];
    // An unmeasured entry is -1, and its sign bit survives the combination. The result is
    // therefore negative as soon as one width is missing, and the second loop measures it.
    if ((w0 | w1 | w2 | w3) < 0) break;
    block[i] = static_cast<int32_t>(w0 * twipsPerPixel);
    block[i + 1] = static_cast<int32_t>(w1 * twipsPerPixel);
    block[i + 2] = static_cast<int32_t>(w2 * twipsPerPixel);
    block[i + 3] = static_cast<int32_t>(w3 * twipsPerPixel);
  }
  for (; i < have; ++i) {
    const auto c = static_cast<unsigned>(text[i]);
    long px = c < 256 ? widths.low[c] : -1;
    if (px < 0) {
      const wchar_t ch = text[i];
      // Get also stores the width, so the next run in this font can take it from the table.
      px = widths.Get(ch, [&measurer, &font, ch] { return static_cast<long>(measurer.Width(Utf8Of(&ch, 1), font)); });
    }
    block[i] = static_cast<int32_t>(px * twipsPerPixel);
  }
  std::fill(block + have, block + count, 0);
  m_pDelta = block;
  // Counted in bytes, as readers divide by 4 to get the number of entries.
  m_nDeltaSize = 4 * count;
}

tagPDRect CPDText::GetTextRect() {
  // A rectangle worked out before is returned as it is. ClearCaches therefore follows changes of
  // position, text or font elsewhere in the class.
  if (!IsZero(m_textRect)) return m_textRect;
  CPDFontDescriptor* desc = GetFontDescriptor(nullptr);
  const int16_t h = desc != nullptr ? desc->GetPDFontDescriptorStru().nHeight : 0;
  tagPDRect r{m_rec.x, m_rec.y, 0, 0};
  const long width = UsesAdvances() ? SumAdvances(m_rec.dwCount) : GetTextExtent(GetString(), m_rec.dwCount);
  r.right = r.left + static_cast<int32_t>(width);
  // A quarter is added to the font height: 200 gives 250. A negative height gives a bottom above
  // the top, which Normalize puts right below.
  r.bottom = r.top + TextHeight(h);
  // A vertical run hangs down from its start and extends to the left of it. At x 1000 and y 200
  // with width 500 and height 250, {1000, 200, 1500, 450} becomes {750, 200, 1000, 700}.
  if (IsVertical()) {
    const int32_t w = r.right - r.left, v = r.bottom - r.top;
    r = {r.left - v, r.top, r.left, r.top + w};
  }
  Normalize(r);
  m_textRect = r;
  return r;
}

tagPDRect CPDText::GetBoundRect() {
  if (!IsZero(m_boundRect)) return m_boundRect;
  CPDFontDescriptor* desc = GetFontDescriptor(nullptr);
  const int16_t h = desc != nullptr ? desc->GetPDFontDescriptorStru().nHeight : 0;
  // A saved position wins over the record's, so the rectangle stays at the starting place while an
  // animation moves the record. The position 0, 0 counts as not saved.
  const bool savedSet = m_saved.x != 0 || m_saved.y != 0;
  tagPDRect r{savedSet ? m_saved.x : m_rec.x, savedSet ? m_saved.y : m_rec.y, 0, 0};
  r.right = r.left + static_cast<int32_t>(GetTextExtent(GetString(), m_rec.dwCount));
  r.bottom = r.top + TextHeight(h);
  if (desc != nullptr && (desc->GetPDFontDescriptorStru().byStyle & 0x01) != 0) {
    // Room for the slant of italic letters: a height of 250 adds 59 units. It is added before the
    // vertical turn, so it lengthens the run along its own direction.
    r.right += static_cast<int32_t>(0.239 * (r.bottom - r.top));
  }
  if (IsVertical()) {
    const int32_t w = r.right - r.left, v = r.bottom - r.top;
    r = {r.left - v, r.top, r.left, r.top + w};
  }
  Normalize(r);
  m_boundRect = r;
  return r;
}

tagPDSize CPDText::GetOrgSize(CPDWbPage* page) {
  // Measured once and kept. Without a string nothing is measured and the size stays 0 by 0, so a
  // later call tries again.
  if (m_sizeCache.cx == 0 && m_sizeCache.cy == 0 && GetStringObject(page) != nullptr) {
    CPDFontDescriptor* desc = GetFontDescriptorOrg(page);
    const int16_t h = desc != nullptr ? desc->GetPDFontDescriptorStru().nHeight : 0;
    m_sizeCache.cx = static_cast<int32_t>(GetTextExtent(GetStringObject(page)->GetPDString(), m_rec.dwCount, page));
    m_sizeCache.cy = TextHeight(h);
  }
  return m_sizeCache;
}

// Records the state that the animation calls start from. It does so once: later calls return at
// the first test until InializationText clears the mark. A non-zero keepColor leaves the reference
// colour as it is.
void CPDText::SaveProperties(CPDWbPage* page, unsigned char keepColor) {
  if (m_bySaved != 0) return;
  m_saved = m_orgPos = m_curPos = tagPDPoint{m_rec.x, m_rec.y};
  m_orgSize = m_curSize = GetOrgSize(page);
  if (keepColor == 0) m_initColor = m_rec.foreColor;
  // Returning before m_bySaved is set leaves the run unsaved, so the next request tries again.
  if (GetFontDescriptor(page) == nullptr) return;
  // The animation code works with the upper left corner and the box as seen on the page. A
  // vertical run at x 1000, measured 500 long and 250 high, is kept as x 750 with a size of 250 by
  // 500. Place reverses this when it writes the record.
  if (IsVertical()) {
    m_orgPos.x = m_curPos.x = m_rec.x - m_orgSize.cy;
    std::swap(m_orgSize.cx, m_orgSize.cy);
    std::swap(m_curSize.cx, m_curSize.cy);
  }
  // Rotation and its centre come from the run's shape group, reached
  // through the paragraph; a run without that chain stays unsaved.
  CPDShape* shape = ShapeOf();
  if (shape == nullptr || shape->GetShapeGroup() == nullptr) return;
  const int16_t escapement = GetFontDescriptor(page)->GetPDFontDescriptorStru().nEscapement;
  // Rotation runs opposite to escapement, both in tenths of a degree: escapement 300 gives -300.
  // Draw and DrawXP negate the rotation again to get an escapement.
  int16_t rotation = static_cast<int16_t>(-escapement);
  // A vertical run with escapement 0 or more gets a further quarter turn: 0 gives -900.
  if (escapement >= 0 && IsVertical()) rotation = static_cast<int16_t>(rotation - 900);
  m_nOrgRotation = m_nCurRotation = rotation;
  m_orgCentre = m_curCentre = shape->GetOrgAnimCenter();
  m_bySaved = 1;
}

// Puts position, angle and colour back to the saved ones and does nothing for a run that was not
// saved. The mark stays set, so the same starting state serves the next animation.
void CPDText::RestoreProperties() {
  if (m_bySaved == 0) return;
  m_rec.x = m_saved.x;
  m_rec.y = m_saved.y;
  m_nCurRotation = m_nOrgRotation;
  m_rec.foreColor = m_initColor;
}

// Undoes a move and zoom of the record. It uses m_saved without a test, so SaveProperties must
// have run before.
void CPDText::RestoreTextLocation() {
  m_rec.x = m_saved.x;
  m_rec.y = m_saved.y;
  m_dZoomX = m_dZoomY = 1.0;
}

// The middle of the unrotated starting box, rounded to whole units: a box at x 750 with a width of
// 250 gives 875.
tagPDPoint CPDText::GetOrgCentroid() {
  SaveIfNeeded(nullptr);
  const float x = static_cast<float>(m_orgPos.x) + static_cast<float>(m_orgSize.cx) / 2.0f;
  const float y = static_cast<float>(m_orgPos.y) + static_cast<float>(m_orgSize.cy) / 2.0f;
  return tagPDPoint{static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))};
}

tagPDRect CPDText::DrawingRect(const tagPDPoint& pos, const tagPDSize& size, bool italic) {
  tagPDRect r{pos.x, pos.y, pos.x + size.cx, pos.y + size.cy};
  // For a vertical run the saved size is already swapped, so cx is the height of the letters and
  // the slant lengthens the bottom.
  if (italic) {
    if (IsVertical()) {
      r.bottom += static_cast<int32_t>(0.239 * size.cx);
    } else {
      r.right += static_cast<int32_t>(0.239 * size.cy);
    }
  }
  // A tenth is added on each side. At x 1000 with width 500 this gives 950 to 1550, and
  // InflateByError then widens it to 890 to 1610 at zoom 1.
  r.left -= size.cx / 10;
  r.right += size.cx / 10;
  r.top -= size.cy / 10;
  r.bottom += size.cy / 10;
  InflateByError(&r);
  // Must come after InflateByError, which leaves the edges sorted. The shadow step takes the
  // smaller left and the larger right and needs that order.
  InflateByShadowFormat(&r);
  return r;
}

namespace {

bool Italic(CPDFontDescriptor* desc) {
  return desc != nullptr && (desc->GetPDFontDescriptorStru().byStyle & 0x01) != 0;
}

}  // namespace

// The area that the run covers now. The box is widened for slant, margin and shadow first and
// turned last, so the shadow's room turns together with the text.
tagPDRect CPDText::GetCurDrawingRectXP(tagPDAnimObject*) {
  SaveIfNeeded(nullptr);
  tagPDRect r = DrawingRect(m_curPos, m_curSize, Italic(GetFontDescriptor(nullptr)));
  InflateByRotation(&r, m_nCurRotation, m_curCentre);
  return r;
}

tagPDRect CPDText::GetOrgDrawingRectXP(tagPDAnimObject*) {
  SaveIfNeeded(nullptr);
  CPDFontDescriptor* desc = IsVertical() ? GetFontDescriptor(nullptr) : GetFontDescriptorOrg(nullptr);
  tagPDRect r = DrawingRect(m_orgPos, m_orgSize, Italic(desc));
  InflateByRotation(&r, m_nOrgRotation, m_orgCentre);
  return r;
}

// Uses the current place and size but the starting angle, so the turn made by the animation is
// left out.
tagPDRect CPDText::GetCurDrawingRectWithOrgRotation(tagPDAnimObject*) {
  SaveIfNeeded(nullptr);
  tagPDRect r = DrawingRect(m_curPos, m_curSize, Italic(GetFontDescriptor(nullptr)));
  InflateByRotation(&r, m_nOrgRotation, m_curCentre);
  return r;
}

void CPDText::AdjustPosition(tagPDPoint& point, tagPDAnimObject*) {
  SaveIfNeeded(nullptr);
  if (m_nCurRotation % 3600 == 0) return;
  // The factor is pi / 1800 and turns tenths of a degree into radians: 900 gives about 1.5708.
  // Full turns have been skipped above.
  RotateOnePointByDegree32(&point, &m_curCentre, m_nCurRotation * 0.00174533);
}

CPDShapeGroup* CPDText::GroupOf() const {
  CPDShape* shape = ShapeOf();
  return shape != nullptr ? shape->GetShapeGroup() : nullptr;
}

tagPDPoint CPDText::GetOrgRefPosition(tagPDAnimObject* anim) {
  CPDShapeGroup* group = GroupOf();
  return group != nullptr ? group->GetOrgRefPosition(anim) : tagPDPoint{};
}

tagPDPoint CPDText::GetCurRefPosition(tagPDAnimObject* anim) {
  CPDShapeGroup* group = GroupOf();
  return group != nullptr ? group->GetCurRefPosition(anim) : tagPDPoint{};
}

// Without a group the size is 0 by 0. Place takes that as having no frame to scale against and
// leaves the run unchanged.
tagPDSize CPDText::GetOrgRefSize(tagPDAnimObject* anim) {
  CPDShapeGroup* group = GroupOf();
  return group != nullptr ? group->GetOrgRefSize(anim) : tagPDSize{};
}

tagPDSize CPDText::GetCurRefSize(tagPDAnimObject* anim) {
  CPDShapeGroup* group = GroupOf();
  return group != nullptr ? group->GetCurRefSize(anim) : tagPDSize{};
}

short CPDText::GetOrgRefRotation(tagPDAnimObject* anim) {
  CPDShapeGroup* group = GroupOf();
  return group != nullptr ? group->GetOrgRefRotation(anim) : 0;
}

short CPDText::GetCurRefRotation(tagPDAnimObject* anim) {
  CPDShapeGroup* group = GroupOf();
  return group != nullptr ? group->GetCurRefRotation(anim) : 0;
}

// The centre the target turns and scales about: the group's for the whole
// object, the text box's for all of its text, the paragraph's for a whole
// paragraph, else that of the unit the run belongs to.
tagPDPoint CPDText::CalcOrgAnimCenter(tagPDAnimObject* anim) {
  // A missing animation object is treated like one for the whole object.
  if (anim == nullptr || anim->level == PDANIM_LEVEL_WHOLE) {
    CPDShapeGroup* group = GroupOf();
    return group != nullptr ? group->GetOrgAnimCenter() : tagPDPoint{};
  }
  CPDTextBox* box = m_pParagraph != nullptr ? m_pParagraph->GetTextBox() : nullptr;
  if (anim->level == PDANIM_LEVEL_ALL_TEXT) return box != nullptr ? box->GetOrgAnimCenter() : tagPDPoint{};
  // A negative first stands for the whole paragraph, otherwise the unit decides.
  if (anim->first < 0) return m_pParagraph != nullptr ? m_pParagraph->GetOrgAnimCenter() : tagPDPoint{};
  return m_pTextUnit != nullptr ? m_pTextUnit->GetOrgAnimCenter() : tagPDPoint{};
}

// Chooses among the same four objects by the same tests as CalcOrgAnimCenter, but asks for the
// current centre. The two choices must stay alike, since AdjustLocation uses the original centre
// and Place the current one within the same step.
tagPDPoint CPDText::CalcCurAnimCenter(tagPDAnimObject* anim) {
  if (anim == nullptr || anim->level == PDANIM_LEVEL_WHOLE) {
    CPDShapeGroup* group = GroupOf();
    return group != nullptr ? group->GetCurAnimCenter() : tagPDPoint{};
  }
  CPDTextBox* box = m_pParagraph != nullptr ? m_pParagraph->GetTextBox() : nullptr;
  if (anim->level == PDANIM_LEVEL_ALL_TEXT) return box != nullptr ? box->GetCurAnimCenter() : tagPDPoint{};
  if (anim->first < 0) return m_pParagraph != nullptr ? m_pParagraph->GetCurAnimCenter() : tagPDPoint{};
  return m_pTextUnit != nullptr ? m_pTextUnit->GetCurAnimCenter() : tagPDPoint{};
}

// The amounts in the arguments of these four calls are not used. The new state comes from the
// group's original and current frame, so the group has to be changed before its runs are told.
void CPDText::Offset(long, long, tagPDAnimObject* anim) { AdjustLocation(anim); }
void CPDText::Scale(float, float, tagPDAnimObject* anim) { AdjustLocation(anim); }
void CPDText::Rotate(long, tagPDAnimObject* anim) { AdjustLocation(anim); }
void CPDText::ResetFontSize(float, float, tagPDAnimObject* anim) { AdjustLocation2(anim); }

void CPDText::ZoomCurrentSize() {
  m_curSize.cx = static_cast<int32_t>(std::lround(m_orgSize.cx * m_dZoomX));
  m_curSize.cy = static_cast<int32_t>(std::lround(m_orgSize.cy * m_dZoomY));
  // A flipped frame: the run starts at the far edge.
  if (m_dZoomX < 0) {
    // A size of 500 with zoom -0.5 gives -250. The position moves by -250 and the size becomes
    // 250, so the box covers the same span with a positive width.
    m_curPos.x += m_curSize.cx;
    m_curSize.cx = -m_curSize.cx;
  }
  if (m_dZoomY < 0) {
    m_curPos.y += m_curSize.cy;
    m_curSize.cy = -m_curSize.cy;
  }
}

// Common course of the animation steps. It compares the group's original and current frame, works
// out the run's place, size and centre from the saved start, and writes the place to the record.
// Starting from the saved state each time means that repeated steps do not add up rounding errors.
// The scale step differs between callers and must set m_curCentre and m_curPos.
template <class ScaleStep>
void CPDText::Place(tagPDAnimObject* anim, ScaleStep scaleStep) {
  SaveIfNeeded(nullptr);
  const tagPDPoint p0 = GetOrgRefPosition(anim), p1 = GetCurRefPosition(anim);
  const tagPDSize s0 = GetOrgRefSize(anim), s1 = GetCurRefSize(anim);
  // Both sizes are divisors below. An empty frame leaves the run where it is.
  if (s0.cx == 0 || s0.cy == 0) return;
  // An equal size means a pure move, so the scale step is not needed and zoom goes back to 1.
  if (s0.cx == s1.cx && s0.cy == s1.cy) {
    const int32_t dx = p1.x - p0.x, dy = p1.y - p0.y;
    m_curPos = {m_orgPos.x + dx, m_orgPos.y + dy};
    m_dZoomX = m_dZoomY = 1.0;
    m_curSize = m_orgSize;
    m_curCentre = {m_orgCentre.x + dx, m_orgCentre.y + dy};
  } else {
    m_dZoomX = static_cast<double>(s1.cx) / s0.cx;
    m_dZoomY = static_cast<double>(s1.cy) / s0.cy;
    // The zoom factors are set before this call because AdjustLocation2 reads them.
    // ZoomCurrentSize comes after it, as a flipped frame shifts the position that the step has
    // just set.
    scaleStep(p0, p1, s0, s1);
    ZoomCurrentSize();
  }
  const auto d = static_cast<int16_t>(GetCurRefRotation(anim) - GetOrgRefRotation(anim));
  m_nCurRotation = static_cast<int16_t>(m_nOrgRotation + d);
  // Turning about a centre other than the run's own also moves the run. Its centre is turned about
  // c, and the position takes the same shift. With c at 0, 0 and a half turn, a centre at 100, 0
  // goes to -100, 0, and the run moves by -200 along x.
  if (d % 3600 != 0) {
    const tagPDPoint c = CalcCurAnimCenter(anim);
    if (c.x != m_curCentre.x || c.y != m_curCentre.y) {
      tagPDPoint turned = m_curCentre;
      RotateOnePointByDegree32(&turned, &c, d * 0.00174533);
      m_curPos.x += turned.x - m_curCentre.x;
      m_curPos.y += turned.y - m_curCentre.y;
      m_curCentre = turned;
    }
  }
  // The record of a vertical run holds its right edge, so the width goes back on: 750 + 250 gives
  // 1000, as before SaveProperties changed it.
  m_rec.x = IsVertical() ? m_curPos.x + m_curSize.cx : m_curPos.x;
  m_rec.y = m_curPos.y;
  ClearCaches();
}

void CPDText::AdjustLocation(tagPDAnimObject* anim) {
  Place(anim, [this, anim](const tagPDPoint& p0, const tagPDPoint& p1, const tagPDSize& s0, const tagPDSize& s1) {
    // Scaling is done about this point, expressed below as a fraction of the original frame.
    const tagPDPoint c = CalcOrgAnimCenter(anim);
    const auto w0 = static_cast<float>(s0.cx), h0 = static_cast<float>(s0.cy);
    const auto w1 = static_cast<float>(s1.cx), h1 = static_cast<float>(s1.cy);
    const float fx = static_cast<float>(c.x - p0.x) / w0, fy = static_cast<float>(c.y - p0.y) / h0;
    // Single precision, with the half added in double precision.
    auto map = [](int32_t v, float f, int32_t a0, int32_t a1, float e0, float e1) {
      // The animation centre keeps its place in the frame while the rest shrinks or grows towards
      // it. With both frames at 0, sizes 200 and 100 and the centre at 100, f is 0.5: position 100
      // gives 50 + 0 + 50 = 100, and position 0 gives 50.
      const float m = (e0 - e1) * f + static_cast<float>(a1) + e1 * static_cast<float>(v - a0) / e0;
      return static_cast<int32_t>(static_cast<double>(m) + 0.5);
    };
    m_curPos = {map(m_orgPos.x, fx, p0.x, p1.x, w0, w1), map(m_orgPos.y, fy, p0.y, p1.y, h0, h1)};
    m_curCentre = {map(m_orgCentre.x, fx, p0.x, p1.x, w0, w1), map(m_orgCentre.y, fy, p0.y, p1.y, h0, h1)};
  });
}

// Scales about the frame's current position instead of an animation centre: with the frame at 100
// and zoom 0.5, a point at 300 goes to 200. Only x of the run's position is set here; y keeps the
// value it had.
void CPDText::AdjustLocation2(tagPDAnimObject* anim) {
  Place(anim, [this](const tagPDPoint&, const tagPDPoint& p1, const tagPDSize&, const tagPDSize&) {
    auto map = [](int32_t v, int32_t a1, double z) { return static_cast<int32_t>((v - a1) * z + a1); };
    m_curCentre = {map(m_orgCentre.x, p1.x, m_dZoomX), map(m_orgCentre.y, p1.y, m_dZoomY)};
    m_curPos.x = map(m_orgPos.x, p1.x, m_dZoomX);
  });
}

// Places the record at the saved position plus an offset, zoomed about centre when one is given.
// Starting from m_saved means that the offset is a total from the start and not an addition to the
// previous call.
void CPDText::ResetTextLocation(long dx, long dy, float zx, float zy, const tagPDPoint* centre) {
  SaveIfNeeded(nullptr);
  CPDFontDescriptor* desc = GetFontDescriptor(nullptr);
  const float h = desc != nullptr ? desc->GetPDFontDescriptorStru().nHeight : 0;
  const float a = static_cast<float>(m_saved.x + dx), b = static_cast<float>(m_saved.y + dy);
  // Single precision, with the half added in double precision.
  auto about = [](float c, float v, float z) { return static_cast<int32_t>(static_cast<double>(c + (v - c) * z) + 0.5); };
  int32_t x = 0, y = 0;
  if (IsVertical()) {
    x = centre != nullptr ? about(static_cast<float>(centre->x), a - h, zx) : static_cast<int32_t>(a - h);
    y = centre != nullptr ? about(static_cast<float>(centre->y), b, zy) : static_cast<int32_t>(b);
    x += static_cast<int32_t>(h * zx);
  } else {
    x = centre != nullptr ? about(static_cast<float>(centre->x), a, zx) : static_cast<int32_t>(a);
    // The lower edge is scaled and the scaled height taken off again. With top 200, height 200,
    // centre 0 and zoom 2, the edge goes from 400 to 800 and the top to 400. Without a centre the
    // lower edge stays put, and the top goes to 400 - 400 = 0.
    y = centre != nullptr ? about(static_cast<float>(centre->y), b + h, zy) : static_cast<int32_t>(b + h);
    y -= static_cast<int32_t>(h * zy);
  }
  m_rec.x = x;
  m_rec.y = y;
  SetFactor(zx, zy);
  ClearCaches();
}

tagPDColor CPDText::GrayScaleColor(tagPDColor c) {
  tagPDColor out{};
  GrayScaleColor8(c.red, c.green, c.blue, &out.red, &out.green, &out.blue);
  return out;
}

// Greying changes foreColor and leaves m_initColor, which is what makes restoring possible. While
// the two differ, the shadow and emboss code takes the grey text colour in place of its own.
void CPDText::OnGrayScale(unsigned char restore) {
  m_rec.foreColor = restore != 0 ? m_initColor : GrayScaleColor(m_rec.foreColor);
}

void CPDText::InflateByError(tagPDRect* rect) const {
  if (rect == nullptr) return;
  // The margin is 60 units and grows with the zoom but does not shrink: zoom 2.5 gives 150, while
  // 0.5 and negative zooms give 60.
  const int32_t d = static_cast<int32_t>(60 * std::max(1.0, m_dZoomX));
  const int32_t e = static_cast<int32_t>(60 * std::max(1.0, m_dZoomY));
  // In a flipped rectangle the left edge is the larger one, so the signs change to move both edges
  // outward.
  if (rect->left <= rect->right) {
    rect->left -= d;
    rect->right += d;
  } else {
    rect->left += d;
    rect->right -= d;
  }
  if (rect->top <= rect->bottom) {
    rect->top -= e;
    rect->bottom += e;
  } else {
    rect->top += e;
    rect->bottom -= e;
  }
  Normalize(*rect);
}

namespace {

// The kinds that draw a shadow moved by the format's offsets.
bool IsOffsetShadow(unsigned char kind) { return kind == 1 || kind == 2 || kind == 5 || kind == 6 || kind == 14; }

}  // namespace

void CPDText::InflateByShadowFormat(tagPDRect* rect) {
  CPDShape* shape = ShapeOf();
  if (rect == nullptr || shape == nullptr) return;
  CPDShadowFormat* format = shape->GetCPDShadowFormat(nullptr);
  if (format == nullptr) return;
  const tagPDShadowFormat& s = format->GetShadowFormatStru();
  if (!IsOffsetShadow(s.shadowType)) return;
  // Joins the rectangle with its shifted copy. An offset of -30 moves a left edge of 100 to 70 and
  // leaves the right edge alone.
  rect->left = std::min(rect->left, rect->left + s.offsetX);
  rect->right = std::max(rect->right, rect->right + s.offsetX);
  rect->top = std::min(rect->top, rect->top + s.offsetY);
  rect->bottom = std::max(rect->bottom, rect->bottom + s.offsetY);
}

// Replaces the rectangle by the upright box around its turned corners. A quarter turn of {100,
// 150, 300, 250} about 200, 200 gives {150, 100, 250, 300}.
void CPDText::InflateByRotation(tagPDRect* rect, short angle, const tagPDPoint& centre) {
  if (rect == nullptr || angle % 3600 == 0) return;
  const float a = static_cast<float>(angle) * 3.14159265f / 1800.0f;
  const float c = std::cos(a), s = std::sin(a);
  const tagPDPoint corners[4] = {
      {rect->left, rect->top}, {rect->left, rect->bottom}, {rect->right, rect->bottom}, {rect->right, rect->top}};
  // Starts from the extreme values so that the first corner sets all four edges.
  tagPDRect out{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const tagPDPoint& p : corners) {
    const float dx = static_cast<float>(p.x - centre.x), dy = static_cast<float>(p.y - centre.y);
    const auto x = static_cast<int32_t>(centre.x + dx * c - dy * s + 0.5);
    const auto y = static_cast<int32_t>(centre.y + dx * s + dy * c + 0.5);
    out.left = std::min(out.left, x);
    out.top = std::min(out.top, y);
    out.right = std::max(out.right, x);
    out.bottom = std::max(out.bottom, y);
  }
  *rect = out;
}

// ---- drawing ------------------------------------------------------------------

namespace {

// Compares the three colour channels and nothing else in the structure.
bool SameColor(const tagPDColor& a, const tagPDColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

bool IsWhite(const tagPDColor& c) { return c.red == 255 && c.green == 255 && c.blue == 255; }

// n device pixels along both axes, in page units of the context.
tagPDPoint DevicePixels(void* gc, int32_t n) {
  // Converts a second point at the origin as well and subtracts it, so a shifted page origin drops
  // out and only the distance is left.
  tagPOINT p[2] = {{n, n}, {0, 0}};
  DPtoLP(static_cast<GraphicContext*>(gc), p, 2);
  return tagPDPoint{p[0].x - p[1].x, p[0].y - p[1].y};
}

tagPDColor WithLightness(double h, double s, double l) {
  tagPDColor c{};
  HSLToRGB(h, s, l, &c.red, &c.green, &c.blue);
  return c;
}

}  // namespace

tagPDColor CPDText::LightenByTransparency(tagPDColor colour, unsigned char transparency) {
  // Blends towards white. Transparency 60 gives 102, and a channel of 50 becomes 50 * 102 / 255 +
  // 153 = 173. From 100 on the factor is 0 and the result is white.
  const int a = std::max(0, 255 - transparency * 255 / 100);
  auto lighten = [a](unsigned char c) { return static_cast<unsigned char>(c * a / 255 + 255 - a); };
  return tagPDColor{lighten(colour.red), lighten(colour.green), lighten(colour.blue)};
}

namespace {

bool IsBlack(const tagPDColor& c) { return c.red == 0 && c.green == 0 && c.blue == 0; }

// A document made from the newer presentation format.
bool IsXmlDocument(CPDDocument* doc) { return doc != nullptr && doc->GetOriginalDocVersion() >= 100; }

// The shadow of the one-point outline at, moved by distance as the format
// says, or false when no point can be made.
bool ShadowPointOf(const tagPDShadowFormat& s, const tagPDPoint& at, int distance, const tagPDPoint& centre,
                   tagPDPoint* out) {
  const tagGemIntPoint in{at.x, at.y};
  const tagGemIntPoint c{centre.x, centre.y};
  // The format stores percentages and angles in its own units, so they are converted before the
  // call. One point goes in, so one comes back.
  tagGemIntPoint* moved = GetShadowPoint(
      &in, 1, static_cast<unsigned char>(s.extendedKind), s.extendedBytes[0],
      CPDShape::ConvertPDPercentToPPTPercent(s.percent1), CPDShape::ConvertPDPercentToPPTPercent(s.percent2),
      CPDShape::PDRotationToWindowsRotation(s.angle2), CPDShape::PDRotationToWindowsRotation(s.angle3), distance,
      CPDShape::PDRotationToWindowsRotation(s.angle), 0.0f, &c, nullptr);
  if (moved == nullptr) return false;
  *out = tagPDPoint{moved[0].x, moved[0].y};
  // The returned array belongs to the caller; its only point has been copied out above.
  std::free(moved);
  return true;
}

// Grey of a font shadow by the shape's fill (fore: the text colour), or -1
// when the fill gives no font shadow.
int FontShadowGrey(const tagPDFillFormat* fill, const tagPDColor& fore, const tagPDColor& back) {
  // Text counts as bright as soon as one channel is above 15.
  const bool bright = fore.red > 15 || fore.green > 15 || fore.blue > 15;
  if (fill == nullptr) return IsWhite(back) ? 128 : bright ? 255 : 0;
  switch (fill->fillType) {
    case 0:
      return IsWhite(back) ? 128 : bright ? 0 : 255;
    case 1:
    case 2:
    case 3:
    case 4:
    case 9:
    case 10:
    case 11:
      // The grey is picked to stand out. On a black first colour, white text gets 128 and other
      // text 255. On other colours, white text gets 0, black text 255 and the rest 128.
      if (IsBlack(fill->GetColor(0))) return IsWhite(fore) ? 128 : 255;
      return IsWhite(fore) ? 0 : IsBlack(fore) ? 255 : 128;
    case 5:
      return IsWhite(fore) ? 128 : 255;
    case 6:
    case 12:
      return 128;
    default:
      return -1;
  }
}

}  // namespace

// Tells where and in which colour the text repeats the shape's shadow. Newer-format documents need
// an outer shadow at 100 percent in both directions; the others need a shape without a fill. A
// false result means that this layer is not drawn. The transparency is written for newer-format
// documents only, so the caller must set a value before.
bool CPDText::GetShapeShadow(void*, CPDShape* shape, const tagPDPoint* at, tagPDPoint* shadowAt,
                             tagPDColor* colour, unsigned char& transparency, CPDWbPage* page) {
  if (shape == nullptr || at == nullptr) return false;
  CPDShadowFormat* format = shape->GetCPDShadowFormat(page);
  if (format == nullptr) return false;
  const tagPDShadowFormat& s = format->GetShadowFormatStru();
  // A text colour that differs from the reference colour has been changed by an animation or by
  // greying, and the shadow then follows it.
  const bool animated = !SameColor(m_rec.foreColor, m_initColor);
  tagPDPoint where{};
  if (IsXmlDocument(m_pDocument)) {
    if (s.extendedKind != CPDShadowFormat::kOuter || s.percent1 != 100 || s.percent2 != 100) return false;
    if (!ShadowPointOf(s, *at, s.length, m_curCentre, &where)) return false;
    if (colour != nullptr) *colour = animated ? m_rec.foreColor : s.extendedColor;
    // A non-zero second byte halves the transparency: 60 is passed on as 30.
    transparency = s.extendedBytes[1] != 0 ? s.extendedTransparency / 2 : s.extendedTransparency;
  } else {
    if (!IsOffsetShadow(s.shadowType) && s.shadowType != CPDShadowFormat::kNoShadow) return false;
    CPDFillFormat* fill = shape->GetCPDFillFormat(page);
    if (fill != nullptr && fill->GetPDFillFormatStru().fillType != 0) return false;
    where = tagPDPoint{at->x + s.offsetX, at->y + s.offsetY};
    if (colour != nullptr) *colour = animated ? m_rec.foreColor : s.color;
  }
  if (shadowAt != nullptr) *shadowAt = where;
  return true;
}

// Shadow of the letters themselves, described by the shadow format that the descriptor names by
// id. Kinds other than an outer shadow give none. The transparency is mixed into the colour here
// instead of being returned.
bool CPDText::GetFontShadowXML(void*, CPDShape*, const tagPDPoint* at, tagPDPoint* shadowAt, tagPDColor* colour,
                               tagPDColor, CPDWbPage* page) {
  CPDFontDescriptor* desc = LayerDescriptor();
  CPDWbPage* where = PageFor(page);
  if (at == nullptr || desc == nullptr || where == nullptr) return false;
  const auto id = static_cast<uint32_t>(desc->GetPDFontDescriptorStru().nShadowID);
  auto* format = dynamic_cast<CPDShadowFormat*>(where->GetObjectByIDandType(id, CPDShadowFormat::kType));
  if (format == nullptr) return false;
  const tagPDShadowFormat& s = format->GetShadowFormatStru();
  if (s.extendedKind != CPDShadowFormat::kOuter) return false;
  tagPDPoint moved{};
  // The letters' shadow falls at half the stored distance.
  if (!ShadowPointOf(s, *at, s.length / 2, m_curCentre, &moved)) return false;
  if (shadowAt != nullptr) *shadowAt = moved;
  if (colour != nullptr) {
    const tagPDColor base = SameColor(m_rec.foreColor, m_initColor) ? s.extendedColor : m_rec.foreColor;
    *colour = LightenByTransparency(base, s.extendedTransparency);
  }
  return true;
}

bool CPDText::GetFontShadow(void* gc, CPDShape* shape, const tagPDPoint* at, tagPDPoint* shadowAt,
                            tagPDColor* colour, tagPDColor back, CPDWbPage* page) {
  CPDFontDescriptor* desc = LayerDescriptor();
  if (shape == nullptr || at == nullptr || desc == nullptr) return false;
  const tagPDFontDescriptor& r = desc->GetPDFontDescriptorStru();
  // In a newer-format document with a shadow id the format decides alone, and the shadow bit of
  // the style is not looked at.
  if (IsXmlDocument(m_pDocument) && r.nShadowID != -1) {
    return GetFontShadowXML(gc, shape, at, shadowAt, colour, back, page);
  }
  if ((r.byStyle & 0x80) == 0) return false;
  const tagPDColor& fore = m_rec.foreColor;
  tagPDColor chosen = fore;
  // The grey follows the shape's fill only while the text has its reference colour. A changed
  // colour is used as it is.
  if (SameColor(fore, m_initColor)) {
    CPDFillFormat* fill = shape->GetCPDFillFormat(page);
    const int g = FontShadowGrey(fill != nullptr ? &fill->GetPDFillFormatStru() : nullptr, fore, back);
    if (g < 0) return false;
    const auto grey = static_cast<unsigned char>(g);
    chosen = tagPDColor{grey, grey, grey};
  }
  // The offset is one device pixel plus one for each full 1000 units of height: 600 gives 1, 2400
  // gives 3.
  const tagPDPoint o = DevicePixels(gc, r.nHeight / 1000 + 1);
  if (shadowAt != nullptr) *shadowAt = tagPDPoint{at->x + o.x, at->y + o.y};
  if (colour != nullptr) *colour = chosen;
  return true;
}

// Gives the base colour and the two shifted places for embossed text. A changed text colour comes
// first, then the colour kept from an earlier call, then the shape's fill, and without a fill the
// run's back colour. DrawLayers derives the light and dark shades from the base colour.
bool CPDText::GetFontEmboss(void* gc, CPDShape* shape, const tagPDPoint* at, tagPDPoint* lightAt,
                            tagPDPoint* darkAt, tagPDColor* colour, CPDWbPage* page) {
  CPDFontDescriptor* desc = LayerDescriptor();
  if (shape == nullptr || at == nullptr || desc == nullptr) return false;
  if ((desc->GetPDFontDescriptorStru().byStyle & 0x40) == 0) return false;
  tagPDColor chosen = m_rec.backColor;
  if (!SameColor(m_rec.foreColor, m_initColor)) {
    chosen = m_rec.foreColor;
  } else if (m_bEmbossKnown) {
    chosen = m_embossColor;
  } else if (CPDFillFormat* fill = shape->GetCPDFillFormat(page)) {
    const tagPDFillFormat& f = fill->GetPDFillFormatStru();
    // Each fill type keeps its representative colour at another index. An unsupported type ends
    // the call with false before anything is kept.
    switch (f.fillType) {
      case 0:
        chosen = m_rec.backColor;
        break;
      case 1:
      case 5:
        chosen = f.GetColor(0);
        break;
      case 2:
      case 9:
      case 10:
      case 11:
        chosen = f.GetColor(4);
        break;
      case 3:
        if (f.payload[0] != 1 && f.payload[0] != 2) return false;
        chosen = f.GetColor(3);
        break;
      case 4: {
        tagPDColor average{};
        const PDTextureColorFn hook = TextureColorHook();
        chosen = hook != nullptr && hook(fill, page != nullptr ? page->GetPDDocument() : nullptr, page, &average)
                     ? average
                     : m_rec.backColor;
        break;
      }
      case 6:
      case 12:
        chosen = tagPDColor{255, 255, 255};
        break;
      default:
        return false;
    }
    // Kept so that the fill, and the texture hook with it, is not asked again on the next drawing.
    m_embossColor = chosen;
    m_bEmbossKnown = true;
  }
  // One device pixel whatever the scale: the light copy goes towards the upper left and the dark
  // one towards the lower right.
  const tagPDPoint o = DevicePixels(gc, 1);
  if (lightAt != nullptr) *lightAt = tagPDPoint{at->x - o.x, at->y - o.y};
  if (darkAt != nullptr) *darkAt = tagPDPoint{at->x + o.x, at->y + o.y};
  if (colour != nullptr) *colour = chosen;
  return true;
}

// Gathers what one drawing call needs. The text and advance pointers still belong to the string
// object and the run, so the result must not outlive a change to either.
PDTextParameter CPDText::Parameters(CPDFontDescriptor* desc) {
  PDTextParameter p;
  p.byOptions = m_rec.byOptions;
  p.nOptionValue = m_rec.nOptionValue;
  p.byTextFlags = m_rec.byTextFlags;
  p.pFontDesc = desc;
  const wchar_t* text = GetString();
  // Never more characters than the text holds.
  p.dwCount = text != nullptr ? static_cast<uint32_t>(wcsnlen(text, m_rec.dwCount)) : 0;
  p.pText = text;
  // Advances are passed on only when there is one for each character drawn; otherwise the pointer
  // keeps its default.
  if ((m_rec.byOptions & kPDTextHasAdvances) != 0 && m_pDelta != nullptr && m_nDeltaSize / 4 >= p.dwCount) {
    p.pDelta = m_pDelta;
  }
  p.dZoomX = m_dZoomX;
  p.dZoomY = m_dZoomY;
  return p;
}

// Paints from back to front: the shape's shadow, the letters' shadow, then either the embossed
// text or the plain text. The layers argument selects the shadows and the plain text; the emboss
// depends on the descriptor's style.
void CPDText::DrawLayers(void* gc, const tagPDPoint& at, const tagPDPoint& centre, const PDTextParameter& p,
                         CPDShape* shape, unsigned char mode, CPDWbPage* page, unsigned layers) {
  const tagPDColor back = m_rec.backColor;
  tagPDPoint shadowAt{}, lightAt{}, darkAt{};
  tagPDColor colour{};
  unsigned char transparency = 100;
  tagPDPoint shapeShadowAt{};
  tagPDColor shapeShadowColour{};
  if ((layers & kShapeShadowLayer) != 0 && shape != nullptr &&
      GetShapeShadow(gc, shape, &at, &shapeShadowAt, &shapeShadowColour, transparency, page)) {
    // A copy carries the shadow's transparency, so the later layers keep the value from p.
    PDTextParameter q = p;
    q.byTransparency = transparency;
    DrawPDText(gc, shapeShadowAt, centre, back, shapeShadowColour, q, mode, page);
    // The text's own shadow falls with the shape's, in its colour.
    if ((layers & kCombinedShadowLayer) != 0 && IsXmlDocument(m_pDocument) &&
        LayerDescriptor()->GetPDFontDescriptorStru().nShadowID != -1 &&
        GetFontShadow(gc, shape, &at, &shadowAt, &colour, back, page)) {
      // Adds the two shifts: with the text at 100, the shape's shadow at 130 and the letters'
      // shadow at 110, this one is drawn at 140.
      const tagPDPoint moved{shapeShadowAt.x + shadowAt.x - at.x, shapeShadowAt.y + shadowAt.y - at.y};
      DrawPDText(gc, moved, centre, back, shapeShadowColour, p, mode, page);
    }
  }
  if ((layers & kFontShadowLayer) != 0 && shape != nullptr &&
      GetFontShadow(gc, shape, &at, &shadowAt, &colour, back, page)) {
    DrawPDText(gc, shadowAt, centre, back, colour, p, mode, page);
  }
  if (shape != nullptr && GetFontEmboss(gc, shape, &at, &lightAt, &darkAt, &colour, page)) {
    double h = 0, s = 0, l = 0;
    RGBToHSL(colour.red, colour.green, colour.blue, &h, &s, &l);
    // Light and dark copies come first and the face goes on top of them. A lightness of 0.4 gives
    // 0.7 for the light copy and 0.2 for the dark one.
    DrawPDText(gc, lightAt, centre, back, WithLightness(h, s, (l + 1) / 2), p, mode, page);
    DrawPDText(gc, darkAt, centre, back, WithLightness(h, s, l / 2), p, mode, page);
    DrawPDText(gc, at, centre, back, WithLightness(h, s, l), p, mode, page);
    // The embossed face has taken the place of the plain text, which would otherwise cover it.
    return;
  }
  if ((layers & kPlainLayer) != 0) DrawPDText(gc, at, centre, back, m_rec.foreColor, p, mode, page);
}

// A run reaches its shape through paragraph and text box. Null when either is missing, which
// callers must expect.
CPDShape* CPDText::ShapeOf() const {
  if (m_pParagraph == nullptr) return nullptr;
  CPDTextBox* box = m_pParagraph->GetTextBox();
  return box != nullptr ? box->GetShape() : nullptr;
}

void CPDText::DrawTurned(void* gc, CPDFontDescriptor* desc, int16_t escapement, const tagPDPoint& at,
                         const tagPDPoint& centre, const PDTextParameter& p, CPDShape* shape, CPDWbPage* page,
                         unsigned layers) {
  // The angle is written into the descriptor itself, which other runs may share. It has to be put
  // back before returning, and the descriptor must stay alive during the drawing. A new exit
  // between these lines would leave the wrong angle behind.
  int16_t& held = desc->GetPDFontDescriptorStru().nEscapement;
  const int16_t kept = held;
  held = escapement;
  m_pDrawDesc = desc;
  DrawLayers(gc, at, centre, p, shape, 0, page, layers);
  m_pDrawDesc = nullptr;
  held = kept;
}

// Draws the run as the record stands. Without a paragraph it is drawn plainly, with no shadow or
// emboss; inside one it turns with its shape and gets all layers.
void CPDText::Draw(void* gc, CPDWbPage* page) {
  auto* context = static_cast<GraphicContext*>(gc);
  CPDFontDescriptor* desc = GetFontDescriptor(page);
  if (context == nullptr || desc == nullptr) return;
  // Finds the string on the given page now. Parameters later asks without a page and would
  // otherwise search the document's current page.
  GetStringObject(page);
  const tagPDPoint at{m_rec.x, m_rec.y};
  if (m_pParagraph == nullptr) {
    const bool switchMode = context->GetMapMode() != 1;
    if (switchMode) {
      context->SetMapMode(1);
      context->SetCurrentGC();
    }
    DrawPDText(gc, at, tagPDPoint{0, 0}, m_rec.backColor, m_rec.foreColor, Parameters(desc), 1, page);
    if (switchMode) context->SetMapMode(0);
    return;
  }
  if (IsHidden()) return;
  CPDShape* shape = ShapeOf();
  if (shape == nullptr) return;
  // The run turns with its shape while it is drawn.
  DrawTurned(gc, desc, static_cast<int16_t>(-m_nCurRotation), at, shape->GetShapeCentroid(), Parameters(desc), shape,
             page, kAllLayers);
}

void CPDText::Draw(void* gc, const tagPDPoint* at, unsigned long first, unsigned long count, CPDWbPage* page) {
  CPDFontDescriptor* desc = GetFontDescriptor(page);
  CPDShape* shape = ShapeOf();
  if (gc == nullptr || desc == nullptr || shape == nullptr) return;
  PDTextParameter p = Parameters(desc);
  // Never past the characters the run holds.
  if (p.pText == nullptr || first > p.dwCount) return;
  // Cut to what is left: first 7 and count 5 in a run of 10 characters draw 3.
  const uint32_t n = static_cast<uint32_t>(std::min<unsigned long>(count, p.dwCount - first));
  tagPDPoint where{m_rec.x, m_rec.y};
  if (at != nullptr) {
    where = *at;
  } else {
    // Without a given place the part starts after the characters before it, whose width is scaled
    // by the zoom along the line.
    const double before = static_cast<double>(GetTextExtent(p.pText, first, page));
    if (IsVertical()) {
      where.y += static_cast<int32_t>(before * m_dZoomY + 0.5);
    } else {
      where.x += static_cast<int32_t>(before * m_dZoomX + 0.5);
    }
  }
  // Text and advances move on together, so each character keeps its own advance.
  p.pText += first;
  p.dwCount = n;
  if (p.pDelta != nullptr) p.pDelta += first;
  DrawTurned(gc, desc, static_cast<int16_t>(-m_nCurRotation), where, shape->GetShapeCentroid(), p, shape, page,
             kAllLayers);
}

// The crude form is drawn whatever the visibility says; the normal form needs a visible run.
void CPDText::DrawXP(void* gc, unsigned char crude, tagPDAnimObject* anim, CPDWbPage* page) {
  SaveIfNeeded(page);
  if (crude != 0) {
    DrawCrude(gc, anim, page);
  } else if (GetVisibility() != 0) {
    DrawXP(gc, anim, page);
  }
}

// Draws the run at its saved position, about its original centre and with the page's descriptor,
// so moves by an animation do not show.
void CPDText::DrawCrude(void* gc, tagPDAnimObject*, CPDWbPage* page) {
  SaveIfNeeded(page);
  CPDFontDescriptor* desc = GetFontDescriptorOrg(page);
  CPDShape* shape = ShapeOf();
  if (gc == nullptr || desc == nullptr || shape == nullptr) return;
  const int16_t escapement = static_cast<int16_t>(desc->GetPDFontDescriptorStru().nEscapement - m_nOrgRotation);
  DrawTurned(gc, desc, escapement, m_saved, m_orgCentre, Parameters(desc), shape, page, kAllLayers);
}

void CPDText::DrawXP(void* gc, tagPDAnimObject*, CPDWbPage* page) {
  SaveIfNeeded(page);
  CPDFontDescriptor* desc = GetFontDescriptor(page);
  CPDShape* shape = ShapeOf();
  if (gc == nullptr || desc == nullptr || shape == nullptr || IsHidden()) return;
  // Uses the current position, angle and centre that the last animation step left in the run.
  DrawTurned(gc, desc, static_cast<int16_t>(-m_nCurRotation), tagPDPoint{m_rec.x, m_rec.y}, m_curCentre,
             Parameters(desc), shape, page, kCurrentLayers);
}

// A pass of its own for the shadow layers. It works in map mode 0 and switches back to 1
// afterwards if it had to change the mode.
void CPDText::Shadow(void* gc, tagPDAnimObject*, CPDWbPage* page) {
  auto* context = static_cast<GraphicContext*>(gc);
  if (context == nullptr || IsHidden() || m_pParagraph == nullptr) return;
  SaveIfNeeded(page);
  CPDFontDescriptor* desc = GetFontDescriptor(page);
  CPDShape* shape = ShapeOf();
  if (desc == nullptr || shape == nullptr) return;
  const bool switchMode = context->GetMapMode() != 0;
  if (switchMode) {
    context->SetMapMode(0);
    context->SetCurrentGC();
  }
  DrawTurned(gc, desc, static_cast<int16_t>(-m_nCurRotation), tagPDPoint{m_rec.x, m_rec.y}, m_curCentre,
             Parameters(desc), shape, page, kShadowPassLayers);
  if (switchMode) context->SetMapMode(1);
}

// ---- registration -------------------------------------------------------------

namespace {

// The factory wants one function signature for each type, so the document and page arguments are
// accepted and not used.
template <class T>
std::unique_ptr<CPDIDObject> Make(CPDDocument&, CPDWbPage*) {
  return std::make_unique<T>();
}

}  // namespace

// Registers the font objects as well, so one call covers the types that a text run refers to. It
// has to run before the factory is asked for any of them.
void RegisterTextObjects() {
  RegisterFontObjects();
  CPDObjectFactory::Register(CPDStringObject::GetType(), &Make<CPDStringObject>);
  CPDObjectFactory::Register(CPDText::GetType(), &Make<CPDText>);
}

namespace {

// Allocated once and not deleted, so it stays usable while other static objects are being
// destroyed.
CPDText::LineService& LineServiceForTesting() {
  static auto* service = new CPDText::LineService();
  return *service;
}

CPDText::LinkService& LinkServiceForTesting() {
  static auto* service = new CPDText::LinkService();
  return *service;
}

}  // namespace

// Replaces both services at once. An empty function switches a service off, and the matching call
// then returns 0.
void CPDText::SetTextServicesForTesting(LineService lines, LinkService link) {
  LineServiceForTesting() = std::move(lines);
  LinkServiceForTesting() = std::move(link);
}

int CPDText::GetTelphoneText(const wchar_t* text, unsigned char charSet, CPDArrayBase<void*, 16>* lines,
                             unsigned char flags) {
  const LineService& service = LineServiceForTesting();
  return service && lines != nullptr ? service(text, charSet, lines, flags) : 0;
}

int CPDText::CreateLinkText(CPDDocument* doc, tagPDSize size, tagPDPoint at, const wchar_t* text) {
  const LinkService& service = LinkServiceForTesting();
  return service ? service(*this, doc, size, at, text) : 0;
}

int CPDText::CreateTPLinkText(CPDDocument*, tagPDSize, tagPDPoint, const wchar_t* text) {
  PDLog::DebugError(L"CPDText::CreateTPLinkText, lpString = %ls", text != nullptr ? text : L"");
  return 0;
}
