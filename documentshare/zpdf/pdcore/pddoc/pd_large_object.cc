#include "documentshare/zpdf/pdcore/pddoc/pd_large_object.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/include/hmf/kq/pd_os.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_io.h"
#include "documentshare/zpdf/pdcore/model/pd_temp_file.h"

namespace {

// The file name's extension from a record: letters and digits only, at
// most four, so the name stays inside the temporary folder.
std::string SafeExtension(const char (&type)[4]) {
  std::string ext;
  for (char c : type) {
    if (c == 0) break;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) ext += c;
  }
  return ext;
}

std::unique_ptr<unsigned char[]> AllocChunk(uint64_t want, unsigned long& size) {
  size = static_cast<unsigned long>(std::min<uint64_t>(want, CPDLargeObject::kChunk));
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[size > 0 ? size : 1]);
  if (buffer == nullptr) PDLog::DebugError(L"PDAllocMem failed! dwAllocMemSize=%d", static_cast<int>(size));
  return buffer;
}

}  // namespace

CPDLargeObject::CPDLargeObject() { SetObjectType(kType); }

CPDLargeObject::CPDLargeObject(const wchar_t* path) : CPDLargeObject() { SetFilename(path); }

CPDLargeObject::~CPDLargeObject() { DeleteTempFile(); }

bool CPDLargeObject::CopyBytes(CPDArchive& from, CPDArchive& to, uint64_t count) {
  if (count == 0) return true;
  unsigned long size = 0;
  std::unique_ptr<unsigned char[]> buffer = AllocChunk(count, size);
  if (buffer == nullptr) return false;
  uint64_t left = count;
  while (left > 0) {
    const auto want = static_cast<unsigned long>(std::min<uint64_t>(left, size));
    const long got = from.Read(buffer.get(), want);
    if (got <= 0) {
      PDLog::DebugError(L"Read Media file size is invalid! dwReadSize=%d", static_cast<int>(got));
      return false;
    }
    if (to.Write(buffer.get(), static_cast<unsigned long>(got)) != got) return false;
    left -= static_cast<uint64_t>(got);
  }
  return true;
}

bool CPDLargeObject::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long budget, CPDWbPage*) {
  if (budget < kFixedSize) return false;
  CPDReadErrorScope scope(ar);
  tagPDLargeObject s{};
  ar >> s.byType >> s.dwSize >> s.byCarried >> s.dwCarried;
  ar.ReadExact(s.szFileType, 4);
  if (scope.Failed()) return false;
  DeleteTempFile();
  m_strPath.clear();
  m_strMultiPath.clear();
  m_stru = s;
  char type[5] = {};
  std::memcpy(type, s.szFileType, 4);
  m_strFileType = PDUTF16String(std::string(type), 0);
  // The writer stores the size of the content that follows. A size of 0
  // with bytes after the fixed part is a damaged size, not an object
  // without a file, unless the record says its content is elsewhere: a
  // record written to memory keeps the object's unread tail there.
  if (s.dwSize == 0) return budget == kFixedSize || (s.byType & 0x80) != 0;
  if ((s.byType & 0x80) != 0) {
    PDDebugInfo(L"Alloc Memory Error!");
    return false;
  }
  // The content must be in the record before a file is made for it.
  if (s.dwSize > budget - kFixedSize) return false;
  if (!CreateTempFile()) return false;
  CPDFileArchive file;
  if (!file.OpenFile(m_strPath.c_str(), 4, 3)) {
    PDDebugInfo(L"Create File Error!");
    DeleteTempFile();
    return false;
  }
  const bool ok = CopyBytes(ar, file, s.dwSize);
  file.Close();
  if (!ok) {
    // A short copy leaves no partial file behind.
    DeleteTempFile();
    m_strPath.clear();
    m_strMultiPath.clear();
  }
  return ok;
}

bool CPDLargeObject::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 4);
  const long p0 = ar.Tell();
  ar << m_stru.byType << m_stru.dwSize << m_stru.byCarried << m_stru.dwCarried;
  ar.Write(reinterpret_cast<const unsigned char*>(m_stru.szFileType), 4);
  const long p1 = ar.Tell();
  if (!m_strMultiPath.empty()) {
    if (ar.GetArchiveType() == 1) {
      SetStoreType(0x80);
    } else {
      CPDFileArchive file;
      if (!file.OpenFile(m_strPath.c_str(), 3, 1)) {
        PDDebugInfo(L"Open File Error!");
        return false;
      }
      const long length = file.GetArchiveSize();
      // The record's 32-bit size must hold header, fixed part and content.
      if (length < 0 || static_cast<uint64_t>(length) > kMaxContent) return false;
      if (!CopyBytes(file, ar, static_cast<uint64_t>(length))) return false;
      SetStoreType(0);
    }
  }
  const long end = ar.Tell();
  m_stru.dwSize = static_cast<uint32_t>(end - p1);
  ar.Seek(CPDArchive::PDSeekBegin, p0);
  ar << m_stru.byType << m_stru.dwSize;
  ar.Seek(CPDArchive::PDSeekBegin, end);
  return true;
}

bool CPDLargeObject::SetFilename(const wchar_t* path) {
  if (path == nullptr) return false;
  CPDFileArchive file;
  // Read-only: an existing file is borrowed, never created or changed.
  if (!file.OpenFile(path, 3, 1)) {
    PDDebugInfo(L"Create File Error!");
    return false;
  }
  const long length = file.GetArchiveSize();
  file.Close();
  if (length < 0 || static_cast<uint64_t>(length) > kMaxContent) return false;
  DeleteTempFile();
  m_stru.dwSize = static_cast<uint32_t>(length);
  m_strPath = PDUTF16String(path);
  m_strMultiPath = m_strPath.toMutibyte(0);
  PDUTF16String name = m_strPath;
  const size_t slash = name.find_last_of(L'/');
  if (slash != std::wstring::npos) name.erase(0, slash + 1);
  const size_t dot = name.find_last_of(L'.');
  PDUTF16String ext(dot == std::wstring::npos ? std::wstring() : name.substr(dot + 1));
  ext.TrimRight();
  SetOrgDocType(ext.c_str());
  return true;
}

void CPDLargeObject::SetOrgDocType(const wchar_t* type) {
  m_strFileType = PDUTF16String(type != nullptr ? type : L"");
  std::memset(m_stru.szFileType, 0, sizeof m_stru.szFileType);
  const std::string bytes = m_strFileType.toMutibyte(0);
  std::memcpy(m_stru.szFileType, bytes.data(), std::min<size_t>(bytes.size(), 4));
}

// The file's name goes to the others when its object publishes it: named
// alike from run to run.
bool CPDLargeObject::CreateTempFile() {
  const std::string ext = SafeExtension(m_stru.szFileType);
  const std::string path = PDMakeSequencedTempFile("lhmf", ext.empty() ? std::string() : "." + ext);
  m_strMultiPath = path;
  m_strPath = path.empty() ? PDUTF16String() : PDUTF16String(path, 1);
  m_bOwnsFile = !path.empty();
  return m_bOwnsFile;
}

void CPDLargeObject::DeleteTempFile() {
  if (m_bOwnsFile && IsFileExist()) PDRemoveTempFile(m_strPath);
  m_bOwnsFile = false;
}

bool CPDLargeObject::IsFileExist() const {
  return !m_strPath.empty() && PDFile::Exists(m_strPath.c_str());
}

bool CPDLargeObject::IsFileEmpty() const {
  CPDFileArchive file;
  if (m_strPath.empty() || !file.OpenFile(m_strPath.c_str(), 3, 1)) return true;
  return file.GetArchiveSize() <= 0;
}

bool CPDLargeObject::AppendFile(CPDArchive& source, CPDArchive& destination) {
  const long n = source.GetArchiveSize();
  if (n < 0) return false;
  const long blocks = (n >> 14) + 1;
  std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[kAppendBlock]);
  if (block == nullptr) return false;
  auto copy = [&](unsigned long length) {
    return length == 0 || (source.Read(block.get(), length) == static_cast<long>(length) &&
                           destination.Write(block.get(), length) == static_cast<long>(length));
  };
  for (long i = 0; i < blocks - 1; ++i) {
    if (!copy(kAppendBlock)) return false;
  }
  return copy(static_cast<unsigned long>(n % static_cast<long>(kAppendBlock)));
}

namespace {

std::unique_ptr<CPDIDObject> MakeLargeObject(CPDDocument&, CPDWbPage*) {
  return std::make_unique<CPDLargeObject>();
}

}  // namespace

void RegisterLargeObject() {
  CPDObjectFactory::Register(CPDLargeObject::kType, &MakeLargeObject);
  CPDDocument::SetLargeObjectTypeQuery([](const CPDIDObject* object) -> unsigned char {
    const auto* large = dynamic_cast<const CPDLargeObject*>(object);
    return large != nullptr ? large->GetLargeObjectType() : 0;
  });
}
