/*
 * Writes and reads the document header: a fixed part whose length depends on the version byte,
 * then the present strings, then extra bytes kept from an earlier read. The public writers meet in
 * WriteCore, which lays out fields and strings; WriteHeader then adds the extra bytes and patches
 * the page-table offset and header size. The public readers meet in ReadCore, which fills a local
 * copy and moves it into the members only once the layout has been accepted. ReadHeader then keeps
 * or skips what follows the strings. Field order and version tests in WriteCore, ReadCore and
 * FixedSize must change together.
 */
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/model/pd_doc.h"

namespace {

// Byte offsets inside the fixed part.
constexpr long kHeaderSizeField = 5;

void WriteI32(CPDArchive& ar, int32_t v) { ar << static_cast<int>(v); }

// One string of the stored form as it is about to be written.
struct OutString {
  // Borrowed: points either at the header's own text or at the enciphered buffer below.
  const unsigned char* bytes = nullptr;
  // UTF-16 units to store; 0 means the string is written as absent.
  unsigned long units = 0;
  unsigned char* enciphered = nullptr;  // the cipher's buffer, freed after writing
};

// The string must start at or after the fixed part and end by headerEnd. With start 0, fixed 83,
// headerEnd 103 and pos 83, 10 units end at 103 and pass, 11 end at 105 and fail. The sums are
// 64-bit so that a pos near the int32 limit cannot wrap and pass.
bool InHeader(long start, long headerEnd, unsigned long fixed, int32_t pos, unsigned long units) {
  const int64_t first = pos;
  const int64_t last = first + 2 * static_cast<int64_t>(units);
  return first >= start + static_cast<int64_t>(fixed) && last <= headerEnd;
}

}  // namespace

// Pairs with PDAllocMem in CopyText and ReadCore; a Text must not own memory from another
// allocator, the cipher's included.
void CPDDocumentHeader::Buffer::operator()(unsigned short* p) const { PDFreeMem(p); }

// -1 marks an offset or position as unset; the remaining fields are zero through m_hdr's
// initializer.
CPDDocumentHeader::CPDDocumentHeader() {
  m_hdr.signature = kSignature;
  m_hdr.version = kCurrentVersion;
  m_hdr.pageTableOffset = -1;
  m_hdr.sharingObjectOffset = -1;
  m_hdr.annotationOffset = -1;
  m_hdr.largeObjectOffset = -1;
  m_hdr.titlePos = -1;
  m_hdr.descriptionPos = -1;
  m_hdr.authorPos = -1;
}

CPDDocumentHeader::~CPDDocumentHeader() = default;

// Lengths arrive with m_hdr. If a text copy fails, its pointer is null and the length getter gives
// 0 whatever m_hdr holds, so read lengths through the getters.
CPDDocumentHeader& CPDDocumentHeader::operator=(const CPDDocumentHeader& o) {
  if (this == &o) return *this;
  m_hdr = o.m_hdr;
  m_nID = o.m_nID;
  m_strOriginalType = o.m_strOriginalType;
  m_pTitle = CopyText(o.m_pTitle.get(), o.m_pTitle ? o.m_hdr.titleLength : 0);
  m_pDescription = CopyText(o.m_pDescription.get(), o.m_pDescription ? o.m_hdr.descriptionLength : 0);
  m_pAuthor = CopyText(o.m_pAuthor.get(), o.m_pAuthor ? o.m_hdr.authorLength : 0);
  return *this;
}

// Unlike operator=, this takes neither m_nID nor m_strOriginalType: the clone has no link to kept
// extra bytes and has them as a new header does.
std::unique_ptr<CPDDocumentHeader> CPDDocumentHeader::Clone() const {
  auto h = std::make_unique<CPDDocumentHeader>();
  h->m_hdr = m_hdr;
  h->m_pTitle = CopyText(m_pTitle.get(), m_pTitle ? m_hdr.titleLength : 0);
  h->m_pDescription = CopyText(m_pDescription.get(), m_pDescription ? m_hdr.descriptionLength : 0);
  h->m_pAuthor = CopyText(m_pAuthor.get(), m_pAuthor ? m_hdr.authorLength : 0);
  return h;
}

// Must equal the bytes WriteCore puts before the first string: 4 more from version 6 for the
// original type, 4 more from version 8 for the large-object offset.
unsigned long CPDDocumentHeader::FixedSize(uint8_t version) {
  return version >= 8 ? 83 : version >= 6 ? 79 : 75;
}

// Lengths above 0xFFFF are turned away because the stored length field has 16 bits. One extra unit
// holds a terminating zero that the length does not count. Null means absent, also when allocation
// fails.
CPDDocumentHeader::Text CPDDocumentHeader::CopyText(const unsigned short* text, unsigned long length) {
  if (text == nullptr || length == 0 || length > 0xFFFF) return nullptr;
  auto* p = static_cast<unsigned short*>(PDAllocMem((length + 1) * 2));
  if (p == nullptr) return nullptr;
  std::memcpy(p, text, length * 2);
  p[length] = 0;
  return Text(p);
}

// The old title is freed before the copy, so text must not point into it. SetDescription and
// SetAuthor copy first and release afterwards.
void CPDDocumentHeader::SetTitle(const unsigned short* text, short length) {
  m_pTitle.reset();
  m_hdr.titleLength = 0;
  if (length <= 0) return;
  m_pTitle = CopyText(text, static_cast<unsigned long>(length));
  if (m_pTitle) m_hdr.titleLength = static_cast<uint16_t>(length);
}

void CPDDocumentHeader::SetDescription(const unsigned short* text, unsigned short length) {
  m_pDescription = CopyText(text, length);
  m_hdr.descriptionLength = m_pDescription ? length : 0;
}

void CPDDocumentHeader::SetAuthor(const unsigned short* text, unsigned short length) {
  m_pAuthor = CopyText(text, length);
  m_hdr.authorLength = m_pAuthor ? length : 0;
}

// All four bytes are cleared first, so a short type is padded with zeros and the fourth byte stays
// zero: L"pptx" gives "PPT" and a zero. m_strOriginalType is not touched; it changes on reading or
// assignment.
void CPDDocumentHeader::SetOriginalDocType(const wchar_t* type) {
  std::memset(m_hdr.originalType, 0, sizeof m_hdr.originalType);
  if (type == nullptr) type = L"HMF";
  for (int i = 0; i < 3 && type[i] != 0; ++i) {
    m_hdr.originalType[i] = static_cast<unsigned char>(std::towupper(static_cast<wint_t>(type[i])));
  }
}

// ---- writing -----------------------------------------------------------------

bool CPDDocumentHeader::Do_Write_Core(CPDArchive& ar, long& pageTableField) {
  // Writes headerSize and pageTableOffset as they stand in m_hdr; only WriteHeader patches them
  // afterwards.
  return WriteCore(ar, pageTableField, false, 0, 0);
}

bool CPDDocumentHeader::Do_Encrypt_Core(CPDArchive& ar, long& pageTableField, unsigned char flags) {
  return WriteCore(ar, pageTableField, true, flags, 0);
}

// Prepares the strings and checks the size before the first byte goes out, so a false return
// leaves the archive untouched. extraCount only enters the size check; the caller appends those
// bytes.
bool CPDDocumentHeader::WriteCore(CPDArchive& ar, long& pageTableField, bool encrypt,
                                  unsigned char flags, unsigned long extraCount) {
  const unsigned short* texts[3] = {m_pTitle.get(), m_pDescription.get(), m_pAuthor.get()};
  const unsigned long lengths[3] = {GetTitleLength(), GetDescriptionLength(), GetAuthorLength()};
  const unsigned char bits[3] = {kCryptTitle, kCryptDescription, kCryptAuthor};
  int32_t* positions[3] = {&m_hdr.titlePos, &m_hdr.descriptionPos, &m_hdr.authorPos};

  OutString out[3];
  const bool cipherOn = encrypt && CPDCrypto::IsEnabled();
  for (int i = 0; i < 3; ++i) {
    if (texts[i] == nullptr || lengths[i] == 0) continue;
    auto* plain = reinterpret_cast<const unsigned char*>(texts[i]);
    if (cipherOn && (flags & bits[i]) != 0) {
      unsigned char* enc = nullptr;
      unsigned long n = 0;
      // A string the cipher refuses goes out as absent.
      if (!CPDCrypto::EncryptData(const_cast<unsigned char*>(plain), lengths[i] * 2, enc, n)) continue;
      // Stored before the result is checked, so release() frees the buffer even when the next line
      // rejects it.
      out[i].enciphered = enc;
      if (enc == nullptr || n / 2 == 0 || n / 2 > 0xFFFF) continue;
      out[i].bytes = enc;
      out[i].units = n / 2;
    } else {
      out[i].bytes = plain;
      out[i].units = lengths[i];
    }
  }
  auto release = [&out] {
    for (OutString& s : out) CPDCrypto::FreeData(s.enciphered);
  };

  const uint8_t v = m_hdr.version;
  // Summed after enciphering, as the cipher may change a length. Version 14 with a 10-unit title,
  // a 20-unit description and no extra bytes gives 83 + 20 + 40 = 143.
  uint64_t total = FixedSize(v) + extraCount;
  for (const OutString& s : out) total += 2 * uint64_t{s.units};
  if (total > 0xFFFF) {
    release();
    return false;
  }

  ar << static_cast<unsigned int>(m_hdr.signature) << m_hdr.version
     << static_cast<unsigned short>(m_hdr.headerSize) << static_cast<unsigned int>(m_hdr.documentSize);
  CPDTime::Write(ar, m_hdr.timeCreate);
  CPDTime::Write(ar, m_hdr.timeLastChange);
  CPDOsInfo::Write(ar, m_hdr.sourceOs);
  ar << static_cast<unsigned int>(m_hdr.flags) << static_cast<unsigned int>(m_hdr.pageCount);
  // Handed back so that WriteHeader can return here once it knows where the header ends.
  pageTableField = ar.Tell();
  WriteI32(ar, m_hdr.pageTableOffset);
  WriteI32(ar, m_hdr.sharingObjectOffset);
  WriteI32(ar, m_hdr.annotationOffset);
  // Versions 8 to 13 have the slot but always store -1 in it; the real offset goes out from
  // version 14.
  if (v >= 8) WriteI32(ar, v < 14 ? -1 : m_hdr.largeObjectOffset);
  ar << static_cast<unsigned int>(m_hdr.reserved);
  long positionFields[3];
  for (int i = 0; i < 3; ++i) {
    ar << static_cast<unsigned short>(out[i].units);
    // The position written next is provisional; the loop below overwrites it for each present
    // string.
    positionFields[i] = ar.Tell();
    WriteI32(ar, *positions[i]);
  }
  ar << static_cast<unsigned int>(m_hdr.originalVersion);
  if (v >= 6) ar.Write(m_hdr.originalType, 4);

  // Strings follow the fixed part without gaps, in the order title, description, author. For a
  // version 14 header at 100, a 5-unit title lands at 183 and a description after it at 193.
  // Positions count from the archive's beginning, not the header's, so a header copied elsewhere
  // as raw bytes would no longer match them.
  for (int i = 0; i < 3; ++i) {
    if (out[i].units == 0) continue;
    const long pos = ar.Tell();
    *positions[i] = static_cast<int32_t>(pos);
    ar.Seek(CPDArchive::PDSeekBegin, positionFields[i]);
    WriteI32(ar, *positions[i]);
    ar.Seek(CPDArchive::PDSeekBegin, pos);
    ar.Write(out[i].bytes, out[i].units * 2);
  }
  // Only now, since bytes may point into the cipher buffers until the last write.
  release();
  return true;
}

bool CPDDocumentHeader::WriteHeader(CPDArchive& ar, CPDDoc& doc, unsigned char mode, bool encrypt,
                                    unsigned char flags) {
  // The choice rests on the mode and the document's version, not on this header's version byte.
  const bool extras = mode == 3 || (mode == 1 && doc.GetVersion() > 13);
  unsigned long extraCount = 0;
  if (extras && m_nID != -1) {
    if (CPDUnrecogManager* store = doc.GetUnrecogManager()) {
      // Called only for the byte count, which WriteCore needs for its size check before anything
      // is written.
      store->GetObjectData(static_cast<uint32_t>(m_nID), extraCount);
    }
  }
  const long start = ar.Tell();
  long pageTableField = 0;
  // Refuses, before writing anything, a header beyond its 16-bit size.
  if (!WriteCore(ar, pageTableField, encrypt, flags, extraCount)) return false;
  if (extras) SerializeExtraToArchive(ar, doc);
  const long end = ar.Tell();
  // The page table always begins right after the header.
  m_hdr.pageTableOffset = static_cast<int32_t>(end);
  ar.Seek(CPDArchive::PDSeekBegin, pageTableField);
  WriteI32(ar, m_hdr.pageTableOffset);
  // The size is known only after strings and extra bytes are out. The field sits 5 bytes in, after
  // the 4-byte signature and the version byte.
  if (m_hdr.headerSize != end - start) {
    m_hdr.headerSize = static_cast<uint16_t>(end - start);
    ar.Seek(CPDArchive::PDSeekBegin, start + kHeaderSizeField);
    ar << static_cast<unsigned short>(m_hdr.headerSize);
  }
  // Back to the end, where the page table is to follow.
  ar.Seek(CPDArchive::PDSeekBegin, end);
  return true;
}

bool CPDDocumentHeader::SerializeToArchive(CPDArchive& ar, CPDDoc& doc, unsigned char mode) {
  return WriteHeader(ar, doc, mode, false, 0);
}

bool CPDDocumentHeader::EncryptToArchive(CPDArchive& ar, CPDDoc& doc, unsigned char mode,
                                         unsigned char flags) {
  return WriteHeader(ar, doc, mode, true, flags);
}

// ---- reading -----------------------------------------------------------------

bool CPDDocumentHeader::Do_Read_Core(CPDArchive& ar) {
  // Leaves the archive after the last string read, not at the header's end as ReadHeader does.
  const long start = ar.Tell();
  long end = 0;
  return ReadCore(ar, false, 0, start, &end);
}

bool CPDDocumentHeader::Do_Decrypt_Core(CPDArchive& ar, unsigned char flags) {
  const long start = ar.Tell();
  long end = 0;
  return ReadCore(ar, true, flags, start, &end);
}

// Reads the header at start; leaves the archive at the end of what was
// read and gives that in contentEnd (-1 when refused). Refuses, at start, a
// header that does not fit; a string that cannot be deciphered ends the
// read with false after the fixed fields and earlier strings are taken.
bool CPDDocumentHeader::ReadCore(CPDArchive& ar, bool decrypt, unsigned char flags, long start,
                                 long* contentEnd) {
  *contentEnd = -1;
  auto refuse = [&] {
    ar.Seek(CPDArchive::PDSeekBegin, start);
    return false;
  };
  // Measured at the header's start, so it can be compared with headerSize directly. Seven bytes
  // cover signature, version and size, enough to judge the rest.
  const long readable = ar.GetReadableSize();
  if (start < 0 || readable < 7) return refuse();

  // Starting from the current header means that fields the stored version lacks keep their present
  // values; refusing merely drops this copy.
  tagPDDocumentHeader t = m_hdr;
  unsigned char sig[4];
  ar.ReadExact(sig, 4);
  t.signature = static_cast<uint32_t>(sig[0] | sig[1] << 8 | sig[2] << 16) | uint32_t{sig[3]} << 24;
  unsigned short headerSize = 0;
  ar >> t.version >> headerSize;
  t.headerSize = headerSize;
  const uint8_t v = t.version;
  const unsigned long fixed = FixedSize(v);
  if (headerSize < fixed || headerSize > readable) return refuse();
  const long end = start + headerSize;

  unsigned int u = 0;
  int i32 = 0;
  ar >> u;
  t.documentSize = u;
  CPDTime::Read(ar, t.timeCreate);
  CPDTime::Read(ar, t.timeLastChange);
  CPDOsInfo::Read(ar, t.sourceOs);
  ar >> u;
  t.flags = u;
  ar >> u;
  t.pageCount = u;
  ar >> i32;
  t.pageTableOffset = i32;
  ar >> i32;
  t.sharingObjectOffset = i32;
  ar >> i32;
  t.annotationOffset = i32;
  if (v >= 8) {
    ar >> i32;
    // For versions 8 to 13 the slot is read past and its value dropped, which keeps the following
    // fields aligned.
    if (v >= 14) {
      // An offset past the document cannot be a section of it.
      if (!decrypt && i32 != -1 && static_cast<uint32_t>(i32) >= t.documentSize) i32 = -1;
      t.largeObjectOffset = i32;
    }
  }
  ar >> u;
  t.reserved = u;
  uint16_t* lengths[3] = {&t.titleLength, &t.descriptionLength, &t.authorLength};
  int32_t* positions[3] = {&t.titlePos, &t.descriptionPos, &t.authorPos};
  for (int k = 0; k < 3; ++k) {
    unsigned short n = 0;
    ar >> n >> i32;
    *lengths[k] = n;
    *positions[k] = i32;
  }
  ar >> u;
  t.originalVersion = u;
  PDUTF16String originalType = m_strOriginalType;
  if (v >= 6) {
    ar.ReadExact(t.originalType, 4);
    originalType.clear();
    for (int k = 0; k < 4 && t.originalType[k] != 0; ++k) originalType += static_cast<wchar_t>(t.originalType[k]);
  }
  // One check covers all the fixed-part reads, before any position or length from them is relied
  // on.
  if (ar.HasReadError()) return refuse();

  // Every present string lies inside the header, after its fixed part.
  for (int k = 0; k < 3; ++k) {
    // Zeroing the length here lets the later loops test the length alone.
    if (*lengths[k] == 0 || *positions[k] == -1) {
      *lengths[k] = 0;
      continue;
    }
    if (!InHeader(start, end, fixed, *positions[k], *lengths[k])) return refuse();
  }

  Text texts[3];
  // With no strings, the content ends right after the fixed part.
  long last = start + static_cast<long>(fixed);
  bool ok = true;
  const bool cipherOn = decrypt && CPDCrypto::IsEnabled();
  const unsigned char bits[3] = {kCryptTitle, kCryptDescription, kCryptAuthor};
  for (int k = 0; k < 3 && ok; ++k) {
    const unsigned long units = *lengths[k];
    if (units == 0) continue;
    Text raw;
    auto* buf = static_cast<unsigned short*>(PDAllocMem((units + 1) * 2));
    if (buf == nullptr) {
      ok = false;
      *lengths[k] = 0;
      break;
    }
    raw.reset(buf);
    ar.Seek(CPDArchive::PDSeekBegin, *positions[k]);
    ar.ReadExact(buf, units * 2);
    buf[units] = 0;
    // The maximum is needed because stored strings may come in any order within the header.
    last = std::max(last, static_cast<long>(*positions[k] + 2 * static_cast<long>(units)));
    if (cipherOn && (flags & bits[k]) != 0) {
      unsigned char* plain = nullptr;
      unsigned long n = 0;
      if (!CPDCrypto::DecryptData(reinterpret_cast<unsigned char*>(buf), units * 2, plain, n) ||
          plain == nullptr || n / 2 == 0 || n / 2 > 0xFFFF) {
        if (plain != nullptr) CPDCrypto::FreeData(plain);
        ok = false;
        *lengths[k] = 0;
        break;
      }
      // Copied because the cipher's buffer has to go back through FreeData, while a Text frees
      // with PDFreeMem; the copy also adds the terminator.
      texts[k] = CopyText(reinterpret_cast<const unsigned short*>(plain), n / 2);
      CPDCrypto::FreeData(plain);
      if (!texts[k]) {
        ok = false;
        *lengths[k] = 0;
        break;
      }
      *lengths[k] = static_cast<uint16_t>(n / 2);
    } else {
      texts[k] = std::move(raw);
    }
  }
  if (!ok) {
    // This string and the later ones stay absent.
    for (int k = 0; k < 3; ++k) {
      // These lengths came from the archive and would otherwise describe text that was never
      // taken.
      if (!texts[k]) *lengths[k] = 0;
    }
  }

  // The commit point: nothing below refuses, and the moves release the previous strings.
  m_hdr = t;
  m_strOriginalType = originalType;
  m_pTitle = std::move(texts[0]);
  m_pDescription = std::move(texts[1]);
  m_pAuthor = std::move(texts[2]);
  ar.Seek(CPDArchive::PDSeekBegin, last);
  *contentEnd = last;
  return ok;
}

bool CPDDocumentHeader::ReadHeader(CPDArchive& ar, CPDDoc* keep, bool decrypt, unsigned char flags) {
  const long start = ar.Tell();
  long contentEnd = -1;
  const bool ok = ReadCore(ar, decrypt, flags, start, &contentEnd);
  // A negative contentEnd tells a refusal from a failed string: in the latter case ok is false,
  // but the header has been taken and the archive still moves to its end.
  if (contentEnd < 0) return false;  // refused: nothing taken
  const long end = start + m_hdr.headerSize;
  if (keep != nullptr && m_hdr.version > 13) {
    // Cleared first, so an id from an earlier read is not written back with this header.
    m_nID = -1;
    // For a header at 0 of size 100 whose strings end at 93, the 7 bytes from there are kept as
    // unknown.
    if (end > contentEnd) {
      SerializeExtraFromArchive(ar, *keep, static_cast<unsigned long>(end - contentEnd));
    }
  }
  ar.Seek(CPDArchive::PDSeekBegin, end);
  return ok;
}

bool CPDDocumentHeader::SerializeFromArchive(CPDArchive& ar, CPDDoc& doc) {
  return ReadHeader(ar, &doc, false, 0);
}

bool CPDDocumentHeader::ReadDocHeaderFromArchive(CPDArchive& ar) {
  // With a null keep, trailing bytes are skipped and m_nID stays as it was.
  return ReadHeader(ar, nullptr, false, 0);
}

bool CPDDocumentHeader::DecryptFromArchive(CPDArchive& ar, CPDDoc& doc, unsigned char flags) {
  return ReadHeader(ar, &doc, true, flags);
}
