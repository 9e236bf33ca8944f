/*
 * Keeps an embedded object's name, source, ids, rectangle, properties, files and events in memory,
 * and writes and reads them as two records. The bag owns four sets and passes the stream to them
 * in a fixed order, which the writing and reading sides must share. The main record stores narrow
 * text; the extra-data record stores 16-bit text and, when read afterwards, replaces the wide
 * strings and the property set with the fuller versions. Several texts are therefore held twice,
 * narrow and wide. Allocations do not throw for the sets and entries, so failures come back as
 * return values.
 */
#include "documentshare/HMF-SDK/HMFBase/hmf_property_bag.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "documentshare/include/hmf/kq/pd_utf16_string.h"

namespace {

// A limit in bytes on the narrow source that InitOnFile keeps; the wide source is not shortened.
constexpr size_t kMaxUTF8Source = 1024;
// The smallest stored set entry: an id and a variant kind.
constexpr uint64_t kMinEntryBytes = 8;

// Null and empty text both give an empty string without reaching the converter.
std::wstring FromNarrow(const char* text) {
  std::wstring out;
  if (text != nullptr && *text != 0) PDUTF16String::str2wstr(text, out, 0);
  return out;
}

// Copies size() + 1 bytes so that the terminator comes along. The result is released with
// delete[], or is null when memory runs out.
char* NewCopy(const std::string& s) {
  char* out = new (std::nothrow) char[s.size() + 1];
  if (out != nullptr) std::memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

}  // namespace

// ---- one property --------------------------------------------------------------------------

void CHMFObjProp::Clear() {
  // The used flag is what makes the slot free for CHMFPropSet; the id merely returns to its
  // initial value.
  m_bUsed = 0;
  m_dwID = 0xFFFFFFFFu;
  HMFVariantClear(&m_value);
}

// The old value is cleared first because HMFVariantCopy overwrites without freeing. `from` must be
// another entry, since its value is read after this one is cleared. On 0 the id and used flag are
// already taken over and the value is empty.
int CHMFObjProp::Copy(const CHMFObjProp& from) {
  HMFVariantClear(&m_value);
  m_dwID = from.m_dwID;
  m_bUsed = from.m_bUsed;
  return HMFVariantCopy(&m_value, &from.m_value);
}

// With v2 a 16-bit text is stored as a narrow one that ends before the first non-ASCII unit.
// HMFVariantFromStream turns narrow text back into 16-bit text, so the kind survives a round trip.
bool CHMFObjProp::WriteToStream(IHMFStream* s, bool v2) const {
  if (!HMFWriteU32(s, m_dwID)) return false;
  if (v2 && m_value.vt == HMF_VT_WSTR) {
    tagHMFVariant ascii;
    HMFVariantInit(&ascii);
    // The cast is needed only for the parameter type; the conversion reads the source and does not
    // change it.
    HMFVariantStrUToA(ascii, const_cast<tagHMFVariant&>(m_value));
    // The conversion returns 1 even when it runs out of memory, so the pointer is the thing to
    // test.
    const bool ok = ascii.pszVal != nullptr && HMFVariantToStream(s, &ascii);
    HMFVariantClear(&ascii);
    return ok;
  }
  return HMFVariantToStream(s, &m_value);
}

// The used flag is left to the caller, which sets it once the whole entry has been read.
bool CHMFObjProp::ReadFromStream(IHMFStream* s) {
  uint32_t id;
  if (!HMFReadU32(s, id)) return false;
  m_dwID = id;
  return HMFVariantFromStream(s, &m_value);
}

// ---- property set ---------------------------------------------------------------------------

CHMFPropSet::~CHMFPropSet() { delete[] m_pProps; }

// Slots can have gaps, so a walk over the entries must run to GetCapacity, not GetCount. An empty
// set has capacity 0, so the null array is not indexed.
const CHMFObjProp* CHMFPropSet::GetSlot(unsigned long index) const {
  if (index >= m_nCapacity || m_pProps[index].m_bUsed == 0) return nullptr;
  return &m_pProps[index];
}

// A known id has its value replaced in place; a new id takes a free slot or makes the array grow.
// When the value cannot be copied the result is 0, and the entry stays in the set with an empty
// value.
int32_t CHMFPropSet::SetProperty(unsigned long id, const tagHMFVariant* value) {
  if (value == nullptr) return HMF_E_INVALIDARG;
  // The scan ends right after the last used entry; the last free slot
  // passed takes a new entry.
  long freeSlot = -1;
  uint32_t passed = 0;
  for (uint32_t i = 0; i < m_nCapacity && passed < m_nCount; ++i) {
    CHMFObjProp& p = m_pProps[i];
    if (p.m_bUsed == 0) {
      freeSlot = static_cast<long>(i);
      continue;
    }
    ++passed;
    if (p.m_dwID == id) {
      HMFVariantClear(&p.m_value);
      return HMFVariantCopy(&p.m_value, value);
    }
  }
  if (freeSlot < 0) {
    // Keeps the sum below from wrapping: 0xFFFFFFFB is the largest capacity that can still grow.
    if (m_nCapacity > 0xFFFFFFFFu - 4) return HMF_E_OUTOFMEMORY;
    auto* grown = new (std::nothrow) CHMFObjProp[m_nCapacity + 4];
    if (grown == nullptr) return HMF_E_OUTOFMEMORY;
    // Growth is reached only when no gap lies before the last used entry, so the used entries keep
    // their positions.
    uint32_t next = 0;
    for (uint32_t i = 0; i < m_nCapacity; ++i) {
      CHMFObjProp& p = m_pProps[i];
      if (p.m_bUsed == 0) continue;
      // The value's storage moves with it.
      grown[next].m_bUsed = 1;
      grown[next].m_dwID = p.m_dwID;
      grown[next].m_value = p.m_value;
      // Both variants point at the same storage after the plain assignment. Zeroing the old one,
      // rather than clearing it, stops the delete[] below from freeing what the new array now
      // owns.
      HMFVariantInit(&p.m_value);
      ++next;
    }
    delete[] m_pProps;
    m_pProps = grown;
    // The new entry goes to the first added slot. From an empty set the first id takes slot 0
    // (capacity 4) and the second grows the array to 8 and takes slot 4; the next three then fill
    // slots 3, 2 and 1. Stored order follows the slots, not the order of calls.
    freeSlot = static_cast<long>(m_nCapacity);
    m_nCapacity += 4;
  }
  CHMFObjProp& slot = m_pProps[freeSlot];
  slot.m_bUsed = 1;
  slot.m_dwID = static_cast<uint32_t>(id);
  ++m_nCount;
  return HMFVariantCopy(&slot.m_value, value);
}

// Success is 0 here, whereas SetProperty reports it as 1. A null `out` is an error only if the id
// exists. `out` must not own anything, because it is overwritten without being freed.
int32_t CHMFPropSet::GetProperty(unsigned long id, tagHMFVariant* out) const {
  for (uint32_t i = 0; i < m_nCapacity; ++i) {
    const CHMFObjProp& p = m_pProps[i];
    if (p.m_bUsed == 0 || p.m_dwID != id) continue;
    if (out == nullptr) return HMF_E_INVALIDARG;
    return HMFVariantCopy(out, &p.m_value) != 0 ? 0 : HMF_E_OUTOFMEMORY;
  }
  return HMF_E_NOTFOUND;
}

// The slot stays allocated as a gap that SetProperty can fill again.
int32_t CHMFPropSet::RemoveProperty(unsigned long id) {
  for (uint32_t i = 0; i < m_nCapacity; ++i) {
    CHMFObjProp& p = m_pProps[i];
    if (p.m_bUsed == 0 || p.m_dwID != id) continue;
    p.Clear();
    --m_nCount;
    return 0;
  }
  return HMF_E_NOTFOUND;
}

// Deleting the array runs each entry's destructor, which frees its value. The capacity must drop
// to 0 with it, because the loops trust it as the array's length.
void CHMFPropSet::RemoveAll() {
  delete[] m_pProps;
  m_pProps = nullptr;
  m_nCount = 0;
  m_nCapacity = 0;
}

// The count goes out first, so m_nCount must equal the number of used slots or the reader loses
// its place. A failure midway leaves a partial record in the stream.
bool CHMFPropSet::Write(IHMFStream* s, bool v2) const {
  if (!HMFWriteU32(s, m_nCount)) return false;
  for (uint32_t i = 0; i < m_nCapacity; ++i) {
    if (m_pProps[i].m_bUsed != 0 && !m_pProps[i].WriteToStream(s, v2)) return false;
  }
  return true;
}

bool CHMFPropSet::ReadFromStream(IHMFStream* s) {
  RemoveAll();
  uint32_t count;
  if (!HMFReadU32(s, count)) return false;
  if (count == 0) return true;
  // Refuses an impossible count before allocating for it: with 80 bytes left at most 10 entries
  // can follow. Dividing avoids an overflow that multiplying the count could cause.
  if (count > HMFStreamBytesLeft(s) / kMinEntryBytes) return false;
  m_pProps = new (std::nothrow) CHMFObjProp[count];
  if (m_pProps == nullptr) return false;
  m_nCapacity = count;
  for (uint32_t i = 0; i < count; ++i) {
    // Flag and count follow only after a complete entry, so after a failure the set holds just the
    // entries read so far.
    if (!m_pProps[i].ReadFromStream(s)) return false;
    m_pProps[i].m_bUsed = 1;
    ++m_nCount;
  }
  return true;
}

// ---- file set ----------------------------------------------------------------------------------

int32_t CHMFFileSet::GetFile(unsigned long id, wchar_t** out) const {
  for (const CHMFFileData* f = m_pHead; f != nullptr; f = f->m_pNext) {
    if (f->m_dwID != id) continue;
    // SetFile leaves m_pFile null, so an entry it made is reported as not found here.
    if (f->m_pFile == nullptr || out == nullptr) return HMF_E_NOTFOUND;
    const size_t n = std::wcslen(f->m_pFile);
    // This copy comes from malloc, so the caller releases it with free, not delete[].
    auto* copy = static_cast<wchar_t*>(std::malloc((n + 1) * sizeof(wchar_t)));
    if (copy == nullptr) return HMF_E_OUTOFMEMORY;
    std::memcpy(copy, f->m_pFile, (n + 1) * sizeof(wchar_t));
    *out = copy;
    return 0;
  }
  return HMF_E_NOTFOUND;
}

// Only the id is recorded and the second argument is ignored. Setting a known id again succeeds
// and adds nothing.
int32_t CHMFFileSet::SetFile(unsigned long id, wchar_t*) {
  for (CHMFFileData* f = m_pHead; f != nullptr; f = f->m_pNext) {
    if (f->m_dwID == id) return 0;
  }
  auto* f = new (std::nothrow) CHMFFileData;
  if (f == nullptr) return HMF_E_OUTOFMEMORY;
  f->m_dwID = static_cast<uint32_t>(id);
  f->m_pNext = m_pHead;
  m_pHead = f;
  ++m_nCount;
  return 0;
}

int32_t CHMFFileSet::RemoveFile(unsigned long id) {
  // Walking the links instead of the nodes lets the head and later entries be unhooked by the same
  // assignment.
  for (CHMFFileData** link = &m_pHead; *link != nullptr; link = &(*link)->m_pNext) {
    CHMFFileData* f = *link;
    if (f->m_dwID != id) continue;
    *link = f->m_pNext;
    delete[] f->m_pFile;
    delete f;
    --m_nCount;
    return 0;
  }
  return HMF_E_NOTFOUND;
}

void CHMFFileSet::RemoveAll() {
  while (m_pHead != nullptr) {
    CHMFFileData* f = m_pHead;
    m_pHead = f->m_pNext;
    delete[] f->m_pFile;
    delete f;
  }
  m_nCount = 0;
}

// A set with entries fails before anything is written.
bool CHMFFileSet::WriteToStream(IHMFStream* s) const { return m_nCount == 0 && HMFWriteU32(s, 0); }

bool CHMFFileSet::ReadFromStream(IHMFStream* s) {
  RemoveAll();
  uint32_t count;
  return HMFReadU32(s, count) && count == 0;
}

// ---- event set
// ------------------------------------------------------------------------------------

int32_t CHMFEventSet::GetEvent(unsigned long index, unsigned long* outId, tagHMFVariant* outData,
                               wchar_t*) const {
  const CHMFEventData* e = m_pHead;
  // The index is a position from the head; running off the end leaves e null, which becomes the
  // not-found result.
  for (unsigned long i = 0; e != nullptr && i < index; ++i) e = e->m_pNext;
  if (e == nullptr) return HMF_E_NOTFOUND;
  if (outId != nullptr) *outId = e->m_dwID;
  if (outData != nullptr && HMFVariantCopy(outData, &e->m_data) == 0) return HMF_E_OUTOFMEMORY;
  return 0;
}

// A null `out` makes this a plain test for the id.
int32_t CHMFEventSet::LookupEvent(unsigned long id, tagHMFVariant* out) const {
  for (const CHMFEventData* e = m_pHead; e != nullptr; e = e->m_pNext) {
    if (e->m_dwID != id) continue;
    if (out != nullptr && HMFVariantCopy(out, &e->m_data) == 0) return HMF_E_OUTOFMEMORY;
    return 0;
  }
  return HMF_E_NOTFOUND;
}

// Only replaces the data of an event already in the list; ReadFromStream is what adds events.
int32_t CHMFEventSet::SetEventData(unsigned long id, const tagHMFVariant* value) {
  if (value == nullptr) return 0;
  for (CHMFEventData* e = m_pHead; e != nullptr; e = e->m_pNext) {
    if (e->m_dwID != id) continue;
    // Without this the old text or bytes would leak, since HMFVariantCopy does not free its
    // target.
    HMFVariantClear(&e->m_data);
    return HMFVariantCopy(&e->m_data, value);
  }
  return 0;
}

void CHMFEventSet::RemoveAll() {
  while (m_pHead != nullptr) {
    CHMFEventData* e = m_pHead;
    m_pHead = e->m_pNext;
    delete e;
  }
  m_nCount = 0;
}

bool CHMFEventSet::WriteToStream(IHMFStream* s) const {
  if (!HMFWriteU32(s, m_nCount)) return false;
  for (const CHMFEventData* e = m_pHead; e != nullptr; e = e->m_pNext) {
    if (!HMFWriteU32(s, e->m_dwID) || !HMFVariantToStream(s, &e->m_data)) return false;
  }
  return true;
}

bool CHMFEventSet::ReadFromStream(IHMFStream* s) {
  RemoveAll();
  uint32_t count;
  if (!HMFReadU32(s, count)) return false;
  if (count > HMFStreamBytesLeft(s) / kMinEntryBytes) return false;
  for (uint32_t i = 0; i < count; ++i) {
    // Holds the entry until it is linked, so a failed read frees it together with any data it
    // received.
    std::unique_ptr<CHMFEventData> e(new (std::nothrow) CHMFEventData);
    if (!e || !HMFReadU32(s, e->m_dwID) || !HMFVariantFromStream(s, &e->m_data)) return false;
    // Entries are pushed at the head: stored 1, 2, 3 are listed as 3, 2, 1, and writing and
    // reading once more restores 1, 2, 3.
    e->m_pNext = m_pHead;
    m_pHead = e.release();
    ++m_nCount;
  }
  return true;
}

// ---- the bag
// ------------------------------------------------------------------------------------------

CHMFPropertyBag::CHMFPropertyBag()
    : m_pPersistProps(new (std::nothrow) CHMFPropSet),
      m_pPersistFiles(new (std::nothrow) CHMFFileSet),
      m_pEventSources(new (std::nothrow) CHMFEventSet),
      m_pEventSinks(new (std::nothrow) CHMFEventSet) {
  // Init and not Clear: the text pointers have no value yet, and Clear would pass them to
  // delete[]. Any of the sets may be null here, which the stream methods check.
  Init();
}

CHMFPropertyBag::~CHMFPropertyBag() {
  FreeTexts();
  delete m_pPersistProps;
  delete m_pPersistFiles;
  delete m_pEventSources;
  delete m_pEventSinks;
}

// Leaves the wide strings and the sets as they are.
void CHMFPropertyBag::Init() {
  std::memset(m_szName, 0, sizeof m_szName);
  m_dwOwnID = 0;
  m_rect = tagHMFRect{-1, -1, -1, -1};
  m_bHasSource = 0;
  m_pszUTF8Source = nullptr;
  m_dwInfo0 = 0xFFFFFFFFu;
  m_pszInfo1 = nullptr;
  m_dwParentID = 0xFFFFFFFFu;
}

void CHMFPropertyBag::FreeTexts() {
  delete[] m_pszUTF8Source;
  m_pszUTF8Source = nullptr;
  delete[] m_pszInfo1;
  m_pszInfo1 = nullptr;
}

// FreeTexts must run before Init, which nulls the same pointers without freeing them. The wide
// strings survive, so ReadFromStream empties them itself.
void CHMFPropertyBag::Clear() {
  FreeTexts();
  if (m_pPersistProps != nullptr) m_pPersistProps->RemoveAll();
  if (m_pPersistFiles != nullptr) m_pPersistFiles->RemoveAll();
  if (m_pEventSources != nullptr) m_pEventSources->RemoveAll();
  if (m_pEventSinks != nullptr) m_pEventSinks->RemoveAll();
  Init();
}

// The length check and the narrow source copy come before the first member is changed, so both 0
// results leave the bag as it was. Null texts count as empty.
int CHMFPropertyBag::InitOnFile(const wchar_t* name, const wchar_t* source,
                                unsigned long fileSize) {
  const std::wstring wname = name != nullptr ? name : L"";
  if (wname.size() >= kNameCapacity) return 0;
  const std::wstring wsource = source != nullptr ? source : L"";
  std::string utf8 = PDUTF16String(wsource).toUTF8();
  if (utf8.size() > kMaxUTF8Source) utf8.resize(kMaxUTF8Source);
  char* copy = NewCopy(utf8);
  if (copy == nullptr) return 0;
  delete[] m_pszUTF8Source;
  m_pszUTF8Source = copy;
  m_strSource = wsource;
  m_strName = wname;
  const std::string ascii = PDUTF16String(wname).toMutibyte(0);
  std::memset(m_szName, 0, sizeof m_szName);
  // At most 255 bytes are copied over the zeroed buffer, so a terminator remains even if the
  // narrow form is longer than the name.
  std::memcpy(m_szName, ascii.data(),
              ascii.size() < kNameCapacity ? ascii.size() : kNameCapacity - 1);
  m_dwInfo0 = static_cast<uint32_t>(fileSize);
  m_dwOwnID = 1;
  return 1;
}

// Both forms are built before the old ones are replaced, so 0 leaves them unchanged. A null text
// stores an empty string, not a null pointer.
int CHMFPropertyBag::SetInfo1(const uint16_t* text) {
  std::wstring wide;
  for (size_t i = 0; text != nullptr && text[i] != 0; ++i) wide.push_back(text[i]);
  char* ascii = NewCopy(PDUTF16String(wide).toMutibyte(0));
  if (ascii == nullptr) return 0;
  delete[] m_pszInfo1;
  m_pszInfo1 = ascii;
  m_strInfo1 = wide;
  return 1;
}

void CHMFPropertyBag::RemoveInfo1() {
  delete[] m_pszInfo1;
  m_pszInfo1 = nullptr;
}

bool CHMFPropertyBag::WriteToStream(IHMFStream* s) const {
  // Checked before any output, so a bag lacking a set writes nothing.
  if (!AreSetsAllocated() || m_pPersistFiles == nullptr) return false;
  const size_t nameLen = strnlen(m_szName, kNameCapacity);
  if (!HMFWriteU32(s, 1) || !HMFWriteU32(s, static_cast<uint32_t>(nameLen))) return false;
  if (nameLen > 0 && !HMFWriteExact(s, m_szName, static_cast<unsigned long>(nameLen))) return false;
  if (!HMFWriteU32(s, m_dwOwnID)) return false;
  // Memory streams (type 0) carry no rectangle or source. ReadMain makes the same test, so a
  // record must be read through a kind of stream that agrees with the one it was written to.
  if (s->GetType() != 0) {
    if (!HMFWriteU32(s, static_cast<uint32_t>(m_rect.left)) ||
        !HMFWriteU32(s, static_cast<uint32_t>(m_rect.top)) ||
        !HMFWriteU32(s, static_cast<uint32_t>(m_rect.right)) ||
        !HMFWriteU32(s, static_cast<uint32_t>(m_rect.bottom)) ||
        !HMFWriteExact(s, &m_bHasSource, 1) || !WriteStrToStream(s, m_pszUTF8Source)) {
      return false;
    }
  }
  return HMFWriteU32(s, m_dwInfo0) && WriteStrToStream(s, m_pszInfo1) &&
         m_pPersistProps->WriteToStreamV2(s) && m_pPersistFiles->WriteToStream(s) &&
         m_pEventSources->WriteToStream(s) && m_pEventSinks->WriteToStream(s) &&
         HMFWriteU32(s, m_dwParentID);
}

// Reads fields in exactly the order WriteToStream emits them. It stops at the first failure with
// earlier fields already set, and leaves the cleanup to ReadFromStream. The bag must be cleared
// beforehand, because the text readers overwrite the pointers.
bool CHMFPropertyBag::ReadMain(IHMFStream* s) {
  uint32_t version;
  if (!HMFReadU32(s, version) || version != 1) return false;
  if (!ReadStaticStrFromStream(s, m_szName, kNameCapacity)) return false;
  m_strName = FromNarrow(m_szName);
  if (!HMFReadU32(s, m_dwOwnID)) return false;
  if (s->GetType() != 0) {
    uint32_t r[4];
    for (uint32_t& v : r) {
      if (!HMFReadU32(s, v)) return false;
    }
    // The cast restores the sign: a stored 0xFFFFFFFF becomes -1.
    m_rect = tagHMFRect{static_cast<int32_t>(r[0]), static_cast<int32_t>(r[1]),
                        static_cast<int32_t>(r[2]), static_cast<int32_t>(r[3])};
    if (!HMFReadExact(s, &m_bHasSource, 1)) return false;
    if (!ReadAllocStrFromStream(s, &m_pszUTF8Source)) return false;
    m_strSource = FromNarrow(m_pszUTF8Source);
  }
  if (!HMFReadU32(s, m_dwInfo0) || !ReadAllocStrFromStream(s, &m_pszInfo1)) return false;
  m_strInfo1 = FromNarrow(m_pszInfo1);
  return m_pPersistProps->ReadFromStream(s) && m_pPersistFiles->ReadFromStream(s) &&
         m_pEventSources->ReadFromStream(s) && m_pEventSinks->ReadFromStream(s) &&
         HMFReadU32(s, m_dwParentID);
}

bool CHMFPropertyBag::ReadFromStream(IHMFStream* s) {
  if (!AreSetsAllocated() || m_pPersistFiles == nullptr) return false;
  Clear();
  m_strName.clear();
  m_strSource.clear();
  m_strInfo1.clear();
  if (ReadMain(s)) return true;
  // Removes whatever ReadMain had filled in before it failed.
  Clear();
  m_strName.clear();
  m_strSource.clear();
  m_strInfo1.clear();
  return false;
}

bool CHMFPropertyBag::WriteExtraDataToStream(IHMFStream& s) const {
  if (m_pPersistProps == nullptr || !WriteStrToStream(&s, m_strName)) return false;
  if (s.GetType() != 0 && !WriteStrToStream(&s, m_strSource)) return false;
  // Uses the plain form, so 16-bit property text is stored in full instead of as ASCII.
  return WriteStrToStream(&s, m_strInfo1) && m_pPersistProps->WriteToStream(&s);
}

// Meant to follow the main record, whose property set it replaces. Nothing is rolled back on
// failure: fields already read keep their new values.
bool CHMFPropertyBag::ReadExtraDataFromStream(IHMFStream& s) {
  if (m_pPersistProps == nullptr) return false;
  std::wstring name;
  // The limit excludes the terminator, so names of up to 255 units are accepted.
  if (!ReadWStrFromStream(&s, name, kNameCapacity - 1)) return false;
  m_strName = name;
  if (s.GetType() != 0) {
    std::wstring source;
    if (!ReadWStrFromStream(&s, source, 0xFFFFFFFFu)) return false;
    m_strSource = source;
    // An empty wide source leaves the existing narrow one in place.
    if (!source.empty()) {
      char* utf8 = NewCopy(PDUTF16String(source).toUTF8());
      if (utf8 == nullptr) return false;
      delete[] m_pszUTF8Source;
      m_pszUTF8Source = utf8;
    }
  }
  std::wstring info1;
  if (!ReadWStrFromStream(&s, info1, 0xFFFFFFFFu)) return false;
  m_strInfo1 = info1;
  return m_pPersistProps->ReadFromStream(&s);
}

bool CHMFPropertyBag::WriteToPd(CPDArchive& ar) const {
  CHMFPdStream s(ar);
  return WriteToStream(&s);
}

bool CHMFPropertyBag::WriteExtraDataToPD(CPDArchive& ar) const {
  CHMFPdStream s(ar);
  return WriteExtraDataToStream(s);
}

bool CHMFPropertyBag::ReadExtraDataFromPD(CPDArchive& ar) {
  CHMFPdStream s(ar);
  return ReadExtraDataFromStream(s);
}

// The version is checked before the archive is touched; the last argument is ignored.
bool CHMFPropertyBag::ReadFromPd(CPDArchive& ar, unsigned long formatVersion, unsigned char) {
  if (formatVersion != kPdFormatVersion) return false;
  CHMFPdStream s(ar);
  return ReadFromStream(&s);
}
