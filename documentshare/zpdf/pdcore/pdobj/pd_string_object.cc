/*
 * Keeps one text as the bytes that were stored and turns them into wide characters only when
 * GetPDString is first asked. Reading and SetPDStringObjectExtraData both replace the stored block
 * through FreeStored, which also drops the decoded text, so the two cannot disagree. The record's
 * length is set separately from the bytes; reading and writing therefore compare the two before
 * they trust the length. Both stored forms share one body and differ in the framing around it.
 */
#include "documentshare/zpdf/pdcore/pdobj/pd_string_object.h"

#include <cstring>
#include <string>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/include/hmf/kq/pd_mem.h"

CPDStringObject::~CPDStringObject() { FreeStored(); }

void CPDStringObject::FreeStored() {
  PDFreeMem(m_pStored);
  m_pStored = nullptr;
  m_nStored = 0;
  m_strWide.clear();
}

// The first limit falls at 200 stored bytes for both encodings: 99 UTF-16 characters take 2 * 99 +
// 2 = 200 bytes, and 199 8-bit characters take 199 + 1 = 200. The second limit counts characters,
// so 4999 still gives a 2-byte size field.
unsigned char CPDStringObject::SizeWidth() const {
  const uint32_t n = m_rec.dwLength;
  if ((m_rec.byFlag == 1 && n < 100) || (m_rec.byFlag != 1 && n < 200)) return 1;
  return n < 5000 ? 2 : 4;
}

bool CPDStringObject::SetPDStringObjectExtraData(const unsigned char* chars, unsigned char flag,
                                                 unsigned long length) {
  m_rec.byFlag = flag;
  FreeStored();
  if (length == 0) return true;
  const uint64_t count = ByteCount(flag != 0 ? 1 : 0, length);
  if (chars == nullptr || count > UINT32_MAX) return false;
  auto* block = static_cast<unsigned char*>(PDAllocMem0(static_cast<size_t>(count)));
  if (block == nullptr) return false;
  // Only the characters are copied, without the terminator, so chars need not end in one. The last
  // one or two bytes of the block are left as allocated.
  std::memcpy(block, chars, static_cast<size_t>(count) - (flag != 0 ? 2 : 1));
  m_pStored = block;
  m_nStored = static_cast<uint32_t>(count);
  return true;
}

const wchar_t* CPDStringObject::GetPDString() {
  if (m_rec.dwLength == 0) return nullptr;
  // An empty decoded text counts as not decoded yet. A stored text that begins with its terminator
  // is therefore decoded again on each call and still gives null.
  if (m_strWide.empty() && m_pStored != nullptr) {
    if (m_rec.byFlag == 1) {
      // Units that are there: never more than the stored bytes hold.
      const uint64_t units = std::min<uint64_t>(m_rec.dwLength, m_nStored / 2);
      std::wstring text;
      for (uint64_t i = 0; i < units; ++i) {
        // Joins the units byte by byte, low byte first, so the result does not depend on the
        // machine's byte order: 2D 4E gives 0x4E2D.
        const unsigned short u = static_cast<unsigned short>(m_pStored[2 * i] | (m_pStored[2 * i + 1] << 8));
        if (u == 0) break;
        text.push_back(static_cast<wchar_t>(u));
      }
      m_strWide = text;
    } else {
      const size_t bytes = strnlen(reinterpret_cast<const char*>(m_pStored), m_nStored);
      std::wstring text;
      PDUTF16String::str2wstr(std::string(reinterpret_cast<const char*>(m_pStored), bytes), text, 0);
      m_strWide = text;
    }
  }
  return m_strWide.empty() ? nullptr : m_strWide.c_str();
}

bool CPDStringObject::ReadCoreData_Early(CPDArchive& ar) {
  unsigned char flag = 0;
  uint32_t length = 0;
  ar >> flag >> length;
  if (ar.HasReadError()) return false;
  // From here the new flag and length stay even when the read fails. No bytes are held then, so
  // GetPDString returns null.
  m_rec.byFlag = flag;
  m_rec.dwLength = length;
  FreeStored();
  if (length == 0) return true;
  const uint64_t count = ByteCount(flag, length);
  const long archiveSize = ar.GetArchiveSize();
  if (archiveSize < 0 || count >= static_cast<uint64_t>(archiveSize)) {
    PDLog::DebugError(
        L"CPDStringObject::ReadCoreData_Early,string data size[%u] is over file size[%u] , it is error!",
        static_cast<unsigned>(count), static_cast<unsigned>(archiveSize));
    return false;
  }
  // The characters must also be in this record.
  if (!pdobj::Fits(ar, count)) return false;
  auto* block = static_cast<unsigned char*>(PDAllocMem0(static_cast<size_t>(count)));
  if (block == nullptr) return false;
  if (!ar.ReadExact(block, static_cast<unsigned long>(count))) {
    PDFreeMem(block);
    return false;
  }
  m_pStored = block;
  m_nStored = static_cast<uint32_t>(count);
  return true;
}

bool CPDStringObject::WriteCoreData_Early(CPDArchive& ar) {
  ar << m_rec.byFlag << static_cast<unsigned int>(m_rec.dwLength);
  const uint64_t count = ByteCount(m_rec.byFlag, m_rec.dwLength);
  // Only what is held: a record whose length disagrees with the stored
  // bytes never makes the writer read past them.
  if (m_rec.dwLength != 0 && m_pStored != nullptr && count == m_nStored) ar.Write(m_pStored, m_nStored);
  return true;
}

bool CPDStringObject::WriteForm(CPDArchive& ar, bool early) {
  return pdobj::WriteRecord(*this, ar, early, SizeWidth(), [&] { return WriteCoreData_Early(ar); });
}

bool CPDStringObject::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) { return ReadCoreData_Early(ar); }
bool CPDStringObject::Do_Write(CPDArchive& ar, CPDDoc&) { return WriteForm(ar, false); }
bool CPDStringObject::Do_Read_Early(CPDArchive& ar) { return ReadHeader_Early(ar) != 0 && ReadCoreData_Early(ar); }
bool CPDStringObject::Do_Write_Early(CPDArchive& ar) { return WriteForm(ar, true); }

int CPDStringObject::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDStringObject*>(other);
  if (o == nullptr || o->GetObjectType() != GetObjectType()) return 0;
  if (m_rec.byFlag != o->m_rec.byFlag || m_rec.dwLength != o->m_rec.dwLength) return 0;
  const wchar_t* theirs = o->GetPDString();
  // With no bytes here, the two are equal only if the other one decodes to nothing as well.
  if (m_pStored == nullptr) return theirs == nullptr ? 1 : 0;
  const wchar_t* mine = GetPDString();
  if (mine == nullptr || theirs == nullptr) return mine == theirs ? 1 : 0;
  return std::wcscmp(mine, theirs) == 0 ? 1 : 0;
}
