/*
 * Reads and writes a page's header record: fixed fields, the page transition, two UTF-16 texts,
 * extra bytes kept from newer writers, and a list of table IDs that ends the record. Offsets in
 * the record count from its first byte. Writing puts placeholders in the fixed part and patches
 * them once a text or the list has found its place; Write then corrects the size at the front.
 * Reading collects the fields, texts and IDs in local copies and replaces the held ones only after
 * the checks have passed. Either text can be enciphered on its own.
 */
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"

#include <algorithm>
#include <cstring>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_io.h"

namespace {

// Marks an absent text or list in the 16-bit offset fields. The largest offset that can really be
// used is therefore 0xFFFE.
constexpr uint16_t kNone = 0xFFFF;

// A UTF-16 text as it goes out: plain, or the cipher's bytes (freed by
// the destructor).
struct StoredText {
  // Borrowed pointer: it leads either into the header's own text or to the cipher buffer below.
  // The length is in UTF-16 units, and 0 units means that the text is left out.
  const unsigned char* bytes = nullptr;
  unsigned long units = 0;
  unsigned char* cipher = nullptr;
  // Frees the cipher's bytes on every way out of WriteCore. An object of this type must not be
  // copied, as both copies would free the same buffer.
  ~StoredText() { CPDCrypto::FreeData(cipher); }
};

void PrepareText(StoredText& out, const uint16_t* text, unsigned long units, bool encipher) {
  if (text == nullptr || units == 0) return;
  if (!encipher) {
    out.bytes = reinterpret_cast<const unsigned char*>(text);
    out.units = units;
    return;
  }
  // A text that cannot be enciphered is left out, never sent plain.
  unsigned char* cipher = nullptr;
  unsigned long n = 0;
  if (!CPDCrypto::EncryptData(const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(text)),
                              units * 2, cipher, n)) {
    return;
  }
  // Ownership is taken before the length is judged, so a rejected result is still freed. A cipher
  // of 131072 bytes makes 65536 units, more than the 16-bit length field holds, and the text is
  // left out.
  out.cipher = cipher;
  if (n / 2 == 0 || n / 2 > 0xFFFF) return;
  out.bytes = cipher;
  out.units = n / 2;
}

// Reads units UTF-16 units at start + offset (deciphered when asked) into
// a new zero-terminated buffer; false when they are not there or the
// cipher refuses them.
bool ReadText(CPDArchive& ar, long start, uint16_t offset, uint16_t units, bool decipher,
              std::unique_ptr<uint16_t[]>& text, uint16_t& length) {
  const unsigned long bytes = static_cast<unsigned long>(units) * 2;
  std::unique_ptr<unsigned char[]> raw(new (std::nothrow) unsigned char[bytes]);
  if (raw == nullptr) return false;
  // The offset is relative to the start of the header, not to the archive's current position.
  ar.SetPosition(start + offset);
  if (!ar.ReadExact(raw.get(), bytes)) return false;
  const unsigned char* plain = raw.get();
  unsigned long plainLen = bytes;
  unsigned char* deciphered = nullptr;
  if (decipher) {
    // Deciphering may change the length, so the length handed back comes from the plain bytes: 32
    // stored units are 64 bytes, and 20 plain bytes give a length of 10.
    if (!CPDCrypto::DecryptData(raw.get(), bytes, deciphered, plainLen)) return false;
    plain = deciphered;
  }
  const unsigned long n = plainLen / 2;
  bool ok = n <= 0xFFFF;
  if (ok) {
    // One unit more than the text is allocated for the closing zero, which length does not count.
    text.reset(new (std::nothrow) uint16_t[n + 1]);
    ok = text != nullptr;
  }
  if (ok) {
    if (n > 0) std::memcpy(text.get(), plain, n * 2);
    text[n] = 0;
    length = static_cast<uint16_t>(n);
  }
  // The steps after deciphering set ok instead of returning, so the buffer is freed even when the
  // text is too long or memory runs out.
  CPDCrypto::FreeData(deciphered);
  return ok;
}

}  // namespace

CPDWbPageHeader::CPDWbPageHeader() : m_stru{}, m_oTransition(*this) {
  // Absent parts need their own marks, because 0 would be a real offset: 0xFFFF in the 16-bit
  // fields and -1 in the long ones.
  m_stru.wPageNameOffset = kNone;
  m_stru.wSecondTextOffset = kNone;
  m_stru.wRefTableOffset = kNone;
  m_stru.lNextPageOffset = -1;
  m_stru.lLocalObjectOffset = -1;
  m_stru.lAnnotationOffset = -1;
}

CPDWbPageHeader::~CPDWbPageHeader() = default;

// Both version tests draw the same line: a document of version 13 is written in the early layout
// and one of version 14 in the current one. Mode PDSER_EARLY asks for the early layout whatever
// the version.
bool CPDWbPageHeader::IsEarlyWrite(CPDDocument& doc, unsigned char mode) {
  return mode == PDSER_EARLY || (mode == PDSER_BY_DOCUMENT && doc.GetVersion() < 14) ||
         (mode == PDSER_PAGE_HEADER_IN_PLACE && doc.GetVersion() <= 13);
}

bool CPDWbPageHeader::IsEarlyRead(CPDDocument& doc, unsigned char mode) {
  return mode == PDSER_EARLY || (mode == PDSER_BY_DOCUMENT && doc.GetVersion() <= 13);
}

// ---- names, referenced tables, rotation ------------------------------------

void CPDWbPageHeader::SetPageName(const uint16_t* name) {
  // The old name goes first, so name must not point into it. Null, an empty text or a failed
  // allocation all leave the page without a name and with length 0.
  m_pPageName.reset();
  m_stru.wPageNameLength = 0;
  if (name == nullptr || name[0] == 0) return;
  unsigned long n = 0;
  while (n < kMaxPageNameLength && name[n] != 0) ++n;
  m_pPageName.reset(new (std::nothrow) uint16_t[n + 1]);
  if (m_pPageName == nullptr) return;
  // A vertical tab (11) is stored as a carriage return (13); other characters pass unchanged.
  // Names longer than kMaxPageNameLength have been cut by the loop above.
  for (unsigned long i = 0; i < n; ++i) m_pPageName[i] = name[i] == 11 ? 13 : name[i];
  m_pPageName[n] = 0;
  m_stru.wPageNameLength = static_cast<uint16_t>(n);
}

void CPDWbPageHeader::SetSecondText(const uint16_t* text, unsigned short length) {
  m_pSecondText.reset();
  m_stru.wSecondTextLength = 0;
  if (text == nullptr || length == 0) return;
  m_pSecondText.reset(new (std::nothrow) uint16_t[length + 1u]);
  if (m_pSecondText == nullptr) return;
  // The length is taken as given and no terminator is looked for, so the caller must supply that
  // many units.
  std::memcpy(m_pSecondText.get(), text, length * 2u);
  m_pSecondText[length] = 0;
  m_stru.wSecondTextLength = length;
}

// Keeps the list ascending and without duplicates; an ID already present gives false. With 3, 7
// and 12 held, adding 9 passes 12, stops at 7 and inserts at index 2. An ID smaller than the
// others finds no stop and goes to index 0.
bool CPDWbPageHeader::AddRefSharingObjectTableID(unsigned short id) {
  const int n = m_oRefTables.GetCount();
  if (m_oRefTables.GetIndex(id) >= 0) return false;
  int at = 0;
  for (int i = n - 1; i >= 0; --i) {
    if (m_oRefTables[i] < id) {
      at = i + 1;
      break;
    }
  }
  return m_oRefTables.InsertAt(at, id, 1) != 0;
}

unsigned short CPDWbPageHeader::GetRefSharingObjectTableIDAt(unsigned short index) const {
  return index < m_oRefTables.GetCount() ? m_oRefTables[index] : kNone;
}

unsigned short CPDWbPageHeader::GetDocumentRotationDegree() const {
  if (m_stru.dwFlags & kRotate90) return 90;
  if (m_stru.dwFlags & kRotate180) return 180;
  if (m_stru.dwFlags & kRotate270) return 270;
  return 0;
}

void CPDWbPageHeader::SetDocumentRotationDegree(unsigned short degrees) {
  // The three bits are cleared together, so at most one is set afterwards. A value such as 45 sets
  // none and reads back as 0.
  m_stru.dwFlags &= ~(kRotate90 | kRotate180 | kRotate270);
  if (degrees == 90) m_stru.dwFlags |= kRotate90;
  if (degrees == 180) m_stru.dwFlags |= kRotate180;
  if (degrees == 270) m_stru.dwFlags |= kRotate270;
}

// ---- writing ---------------------------------------------------------------

bool CPDWbPageHeader::SerializeToArchive(CPDArchive& ar, CPDDocument& doc, unsigned char mode) {
  return Write(ar, doc, mode, 0, false);
}

bool CPDWbPageHeader::EncryptToArchive(CPDArchive& ar, CPDDocument& doc, unsigned char mode,
                                       unsigned char flags) {
  return Write(ar, doc, mode, flags, true);
}

bool CPDWbPageHeader::Do_Write_Core(CPDArchive& ar, CPDDocument& doc, unsigned char mode) {
  // Writes the record with the size that is held at the moment; correcting it to the real length
  // is done by Write alone.
  return WriteCore(ar, doc, mode, 0, false, IsEarlyWrite(doc, mode));
}

bool CPDWbPageHeader::Do_Encrypt_Core(CPDArchive& ar, CPDDocument& doc, unsigned char mode,
                                      unsigned char flags) {
  return WriteCore(ar, doc, mode, flags, true, IsEarlyWrite(doc, mode));
}

bool CPDWbPageHeader::Write(CPDArchive& ar, CPDDocument& doc, unsigned char mode,
                            unsigned char flags, bool crypt) {
  const long start = ar.Tell();
  if (start < 0) return false;
  if (!WriteCore(ar, doc, mode, flags, crypt, IsEarlyWrite(doc, mode))) return false;
  const long end = ar.Tell();
  const long written = end - start;
  // The size field has 16 bits, so a longer record cannot be described and the call fails. Its
  // bytes are in the archive by then.
  if (written <= 0 || written > 0xFFFF) return false;
  // The size is the record's first field, so it is patched at start, and the archive then returns
  // to the end for whatever follows. The correction comes after WriteCore because an in-place
  // write still compares with the old size.
  if (written != m_stru.wHeaderSize) {
    m_stru.wHeaderSize = static_cast<uint16_t>(written);
    ar.Seek(CPDArchive::PDSeekBegin, start);
    ar << m_stru.wHeaderSize;
    ar.Seek(CPDArchive::PDSeekBegin, end);
  }
  return true;
}

bool CPDWbPageHeader::WriteCore(CPDArchive& ar, CPDDocument& doc, unsigned char mode,
                                unsigned char flags, bool crypt, bool early) {
  const long start = ar.Tell();
  const tagPDPageHeader& h = m_stru;
  ar << h.wHeaderSize << static_cast<unsigned int>(h.dwPageSize) << h.wPageNo;
  for (const tagUPDRect16* r : {&h.struPageFrame, &h.struPageBound}) {
    ar << r->left << r->top << r->right << r->bottom;
  }
  // The transition is given a document only when it has none yet; an earlier one is not replaced.
  if (m_oTransition.GetPDDocument() == nullptr) m_oTransition.SetPDDocument(&doc);
  const bool transitionOk = !early && mode == PDSER_PAGE_HEADER_IN_PLACE
                                ? m_oTransition.WriteByReadSize(ar)
                                : m_oTransition.SerializeToArchive(ar, early ? static_cast<unsigned char>(PDSER_EARLY) : mode);
  if (!transitionOk) return false;

  // Enciphering needs both the caller's wish and an enabled cipher, and then the flag of the text
  // in question.
  const bool on = crypt && CPDCrypto::IsEnabled();
  StoredText name, text;
  PrepareText(name, m_pPageName.get(), h.wPageNameLength, on && (flags & kCryptPageName));
  PrepareText(text, m_pSecondText.get(), h.wSecondTextLength, on && (flags & kCryptSecondText));
  const unsigned long refCount = static_cast<unsigned long>(m_oRefTables.GetCount());

  ar << static_cast<unsigned int>(h.dwFlags) << static_cast<unsigned short>(name.units);
  // The position of each offset field is remembered before kNone is written there. If the text is
  // absent the placeholder simply stays.
  const long nameOffsetAt = ar.Tell();
  ar << kNone << static_cast<unsigned short>(text.units);
  const long textOffsetAt = ar.Tell();
  ar << kNone << h.byCompressType << static_cast<unsigned int>(h.dwRealPageSize);
  const long refAt = ar.Tell();
  ar << static_cast<unsigned short>(0) << kNone;
  ar << static_cast<int>(h.lNextPageOffset) << static_cast<int>(h.lLocalObjectOffset)
     << static_cast<int>(h.lAnnotationOffset) << static_cast<unsigned int>(h.dwReserved);

  // Patches a u16 at a remembered position and comes back.
  auto patch = [&ar](long at, uint16_t value) {
    const long back = ar.Tell();
    ar.Seek(CPDArchive::PDSeekBegin, at);
    ar << value;
    ar.Seek(CPDArchive::PDSeekBegin, back);
  };
  auto place = [&](const StoredText& t, long offsetAt, uint16_t& field) -> bool {
    field = kNone;
    if (t.units == 0) return true;
    const long offset = ar.Tell() - start;
    // An offset of 0xFFFF would read back as an absent text, so it is refused. A name of 5 units
    // placed at 100 takes 10 bytes, and the next text then starts at 110.
    if (offset > 0xFFFE) return false;
    field = static_cast<uint16_t>(offset);
    patch(offsetAt, field);
    return ar.Write(t.bytes, t.units * 2) == static_cast<long>(t.units * 2);
  };
  if (!place(name, nameOffsetAt, m_stru.wPageNameOffset)) return false;
  if (!place(text, textOffsetAt, m_stru.wSecondTextOffset)) return false;

  // Kept extra bytes go before the list, so the list still ends the header.
  if (!early) {
    // The size the header needs without extra bytes: what is written so far plus two bytes for
    // each ID. An in-place write adds the extra bytes only if the stored size is larger: 120 bytes
    // and 3 IDs make 126, so a stored 140 gets them and a stored 126 does not.
    const unsigned long core = static_cast<unsigned long>(ar.Tell() - start) + 2 * refCount;
    if (mode != PDSER_PAGE_HEADER_IN_PLACE || core < h.wHeaderSize) SerializeExtraToArchive(ar, doc);
  }

  m_stru.wRefTableCount = static_cast<uint16_t>(refCount);
  m_stru.wRefTableOffset = kNone;
  if (refCount > 0) {
    const long offset = ar.Tell() - start;
    if (offset > 0xFFFE) return false;
    m_stru.wRefTableOffset = static_cast<uint16_t>(offset);
    patch(refAt, m_stru.wRefTableCount);
    // The offset field lies directly behind the 16-bit count, hence the 2. With an empty list the
    // count 0 and kNone written earlier stay.
    patch(refAt + 2, m_stru.wRefTableOffset);
    for (unsigned long i = 0; i < refCount; ++i) ar << m_oRefTables[static_cast<int>(i)];
  }
  return true;
}

// ---- reading ---------------------------------------------------------------

bool CPDWbPageHeader::SerializeFromArchive(CPDArchive& ar, CPDDocument& doc, unsigned char mode) {
  return Read(ar, doc, mode, 0, false);
}

bool CPDWbPageHeader::DecryptFromArchive(CPDArchive& ar, CPDDocument& doc, unsigned char mode,
                                         unsigned char flags) {
  return Read(ar, doc, mode, flags, true);
}

bool CPDWbPageHeader::Do_Read_Core(CPDArchive& ar, CPDDocument& doc, unsigned char mode) {
  // The layout follows the mode alone here. The document's version is consulted only by Read.
  return ReadCore(ar, doc, mode, 0, false, mode == PDSER_EARLY);
}

bool CPDWbPageHeader::Do_Decrypt_Core(CPDArchive& ar, CPDDocument& doc, unsigned char mode,
                                      unsigned char flags) {
  return ReadCore(ar, doc, mode, flags, true, mode == PDSER_EARLY);
}

bool CPDWbPageHeader::Read(CPDArchive& ar, CPDDocument& doc, unsigned char mode,
                           unsigned char flags, bool crypt) {
  PDLog::DebugInfo(L"CPDWbPageHeader::SerializeFromArchive: begin arFile.Tell()=%d",
                   static_cast<int>(ar.Tell()));
  const bool early = IsEarlyRead(doc, mode);
  // The caller's mode is reduced to early or current before the core sees it, so the transition is
  // read in the same layout as the rest.
  if (!ReadCore(ar, doc, early ? PDSER_EARLY : PDSER_CURRENT, flags, crypt, early)) {
    PDLog::DebugInfo(early ? L"Read Page Header error by Early, must cancel the follow operation"
                           : L"Read Page Header::Do_Read_Core error by lastest, must cancel the "
                             L"follow operation");
    return false;
  }
  PDLog::DebugInfo(L"CPDWbPageHeader::SerializeFromArchive: end arFile.Tell()=%d",
                   static_cast<int>(ar.Tell()));
  PDLog::DebugInfo(L"CPDWbPageHeader::SerializeFromArchive: HeaderSize=%d",
                   static_cast<int>(m_stru.wHeaderSize));
  PDLog::DebugInfo(L"CPDWbPageHeader::SerializeFromArchive: PageNo=%d",
                   static_cast<int>(m_stru.wPageNo));
  return true;
}

bool CPDWbPageHeader::ReadCore(CPDArchive& ar, CPDDocument& doc, unsigned char mode,
                               unsigned char flags, bool crypt, bool early) {
  const long start = ar.Tell();
  if (start < 0) return false;
  const long readable = ar.GetReadableSize();
  // The transition object reads straight into m_stru. The old value is kept so that it can be put
  // back both on failure and on success; the new one waits in h until the whole header is
  // accepted.
  const tagPDTransition oldTransition = m_stru.struPageTransition;
  tagPDPageHeader h = m_stru;
  {
    CPDReadErrorScope scope(ar);
    ar >> h.wHeaderSize >> h.dwPageSize >> h.wPageNo;
    for (tagUPDRect16* r : {&h.struPageFrame, &h.struPageBound}) {
      ar >> r->left >> r->top >> r->right >> r->bottom;
    }
    if (scope.Failed()) return false;
  }
  // The header claims its bytes up front; strings and lists live inside.
  if (h.wHeaderSize > readable) return false;
  if (m_oTransition.GetPDDocument() == nullptr) m_oTransition.SetPDDocument(&doc);
  if (!m_oTransition.SerializeFromArchive(ar, mode, nullptr)) {
    m_stru.struPageTransition = oldTransition;
    PDLog::DebugInfo(
        L"Read Transition of PageHeader error,or error data,must cancel the follow operation");
    return false;
  }
  h.struPageTransition = m_stru.struPageTransition;
  m_stru.struPageTransition = oldTransition;
  {
    CPDReadErrorScope scope(ar);
    ar >> h.dwFlags >> h.wPageNameLength >> h.wPageNameOffset >> h.wSecondTextLength >>
        h.wSecondTextOffset >> h.byCompressType >> h.dwRealPageSize >> h.wRefTableCount >>
        h.wRefTableOffset >> h.lNextPageOffset >> h.lLocalObjectOffset >> h.lAnnotationOffset >>
        h.dwReserved;
    if (scope.Failed()) return false;
  }
  const unsigned long hs = h.wHeaderSize;
  const unsigned long fixedEnd = static_cast<unsigned long>(ar.Tell() - start);
  // In the current layout the fixed fields must fit into the stated size. An early header may
  // state less, which the last SetPosition allows for.
  if (!early && fixedEnd > hs) {
    PDLog::DebugInfo(L"m_struPDPageHeader.HeaderSize error, must cancel the follow operation");
    return false;
  }
  // The referenced table list must end the header.
  if (h.wRefTableCount != 0 &&
      static_cast<long>(hs) - h.wRefTableOffset != 2L * h.wRefTableCount) {
    return false;
  }
  // A present string or list lies wholly inside the header.
  auto inside = [hs](uint16_t offset, uint16_t units) {
    // Computed in unsigned long, so a large length cannot wrap around in 16 bits: 65000 plus 2
    // times 1000 is compared as 67000. A part that ends exactly at the header's end is accepted.
    return offset + 2ul * units <= hs;
  };
  // Either mark is enough for absence: a length of 0 or an offset of kNone.
  const bool hasName = h.wPageNameLength != 0 && h.wPageNameOffset != kNone;
  const bool hasText = h.wSecondTextLength != 0 && h.wSecondTextOffset != kNone;
  const bool hasRefs = h.wRefTableCount != 0 && h.wRefTableOffset != kNone;
  if ((hasName && !inside(h.wPageNameOffset, h.wPageNameLength)) ||
      (hasText && !inside(h.wSecondTextOffset, h.wSecondTextLength)) ||
      (hasRefs && !inside(h.wRefTableOffset, h.wRefTableCount))) {
    return false;
  }

  const bool on = crypt && CPDCrypto::IsEnabled();
  CPDReadErrorScope scope(ar);
  std::unique_ptr<uint16_t[]> name, text;
  unsigned long contentEnd = fixedEnd;
  // Stored lengths count the cipher's bytes; they say where content ends.
  if (hasName) {
    // ReadText overwrites the length with the deciphered one, but the end of the content depends
    // on the bytes in the archive, so the stored length is set aside.
    const uint16_t stored = h.wPageNameLength;
    if (!ReadText(ar, start, h.wPageNameOffset, stored, on && (flags & kCryptPageName), name,
                  h.wPageNameLength)) {
      return false;
    }
    contentEnd = std::max(contentEnd, h.wPageNameOffset + 2ul * stored);
  } else {
    // A length without an offset is cleared, so that it agrees with the empty buffer.
    h.wPageNameLength = 0;
  }
  if (hasText) {
    const uint16_t stored = h.wSecondTextLength;
    if (!ReadText(ar, start, h.wSecondTextOffset, stored, on && (flags & kCryptSecondText), text,
                  h.wSecondTextLength)) {
      return false;
    }
    contentEnd = std::max(contentEnd, h.wSecondTextOffset + 2ul * stored);
  } else {
    h.wSecondTextLength = 0;
  }
  CPDArrayBase<uint16_t, 16> refs;
  if (hasRefs) {
    ar.SetPosition(start + h.wRefTableOffset);
    for (unsigned i = 0; i < h.wRefTableCount; ++i) {
      unsigned short id = 0;
      ar >> id;
      if (scope.Failed()) return false;
      refs.Add(id, 1);
    }
  }
  // Current layout: bytes after the strings and before the list (or the
  // header's end) came from a newer writer; they are kept.
  const unsigned long extraEnd = hasRefs ? h.wRefTableOffset : hs;
  // Forgets extra data from an earlier read, which would otherwise be written out with this
  // header.
  SetUnrecogDataIndex(-1);
  if (!early && extraEnd > contentEnd) {
    ar.SetPosition(start + static_cast<long>(contentEnd));
    if (!SerializeExtraFromArchive(ar, doc, extraEnd - contentEnd)) return false;
  }
  // Leaves the archive behind the header whichever parts were read, using the larger of the stated
  // size and the end of the fixed fields.
  ar.SetPosition(start + static_cast<long>(std::max(hs, fixedEnd)));

  // No failure return follows from here on, so the fields, the texts and the list change together.
  m_stru = h;
  m_pPageName = std::move(name);
  m_pSecondText = std::move(text);
  m_oRefTables.RemoveAll();
  // Adding the IDs one by one sorts them and drops duplicates, whatever order the archive had.
  for (int i = 0; i < refs.GetCount(); ++i) AddRefSharingObjectTableID(refs[i]);
  return true;
}
