// The stored document file: assembled from the page file and the
// sharing-object file on saving, split back into them on loading.
//
// Layout: the document header; the page table (page records whose
// next-page offsets count from the table's start); the sharing-object
// section (tables whose next-table offsets count from the section's start);
// the annotation section (one record per annotation page that holds
// something; its page header names the record's position); the large-object
// section. Absent sections have offset -1 in the header.
//
// Saving writes a private file beside the target, syncs it and renames it
// over the target, so a failed save leaves the old file as it was. Loading
// checks the header against the file and follows every chain only forward
// and inside the file; a file that fails leaves the document empty.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cwctype>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "documentshare/zpdf/pdcore/model/pd_active_doc.h"
#include "documentshare/zpdf/pdcore/model/pd_doc_host.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/model/pd_remote_endpoint.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "platform/base/file_io.h"

namespace {

constexpr uint32_t kSignature = 0x4644505A;  // "ZPDF" read little-endian
constexpr uint8_t kCurrentVersion = 14;
// Told to the views when the document starts anew.
constexpr unsigned long kNotifyNewDocument = 10013;

// Copies n bytes from the source's position to the target's.
// "PPT" in any case, or a newer presentation format's extension.
bool IsPresentationType(const wchar_t* type) {
  if (type == nullptr) return false;
  std::wstring upper;
  for (const wchar_t* c = type; *c != 0; ++c) upper.push_back(static_cast<wchar_t>(std::towupper(*c)));
  return upper == L"PPT" || PDIsPowerPoint2007File(type);
}

bool CopyBytes(CPDArchive& from, CPDArchive& to, unsigned long n) {
  unsigned char buffer[64 * 1024];
  while (n > 0) {
    const unsigned long part = n < sizeof buffer ? n : sizeof buffer;
    if (from.Read(buffer, part) != static_cast<long>(part)) return false;
    if (to.Write(buffer, part) != static_cast<long>(part)) return false;
    n -= part;
  }
  return true;
}

bool Remaining(CPDArchive& ar, long size, unsigned long n) {
  const long at = ar.Tell();
  return at >= 0 && at <= size && static_cast<unsigned long>(size - at) >= n;
}

// Reads the page header at an offset and writes it back with a new
// next-page offset, in place.
bool RelinkPage(CPDArchive& ar, CPDDocument& doc, long offset, long next, unsigned char mode) {
  CPDWbPageHeader header;
  if (ar.Seek(CPDArchive::PDSeekBegin, offset) != offset || !header.SerializeFromArchive(ar, doc, mode)) {
    return false;
  }
  header.SetNextPageOffset(next);
  if (ar.Seek(CPDArchive::PDSeekBegin, offset) != offset) return false;
  return header.SerializeToArchive(ar, doc, mode == PDSER_EARLY ? PDSER_EARLY : PDSER_PAGE_HEADER_IN_PLACE);
}

bool RelinkTable(CPDArchive& ar, CPDDocument& doc, long offset, long next, unsigned char mode) {
  CPDObjectTable header(&doc);
  if (ar.Seek(CPDArchive::PDSeekBegin, offset) != offset || !header.SerializeTableFromArchive(ar, mode)) {
    return false;
  }
  header.SetNextObjectTable(next);
  if (ar.Seek(CPDArchive::PDSeekBegin, offset) != offset) return false;
  return header.SerializeTableToArchive(ar, mode == PDSER_EARLY ? PDSER_EARLY : PDSER_PAGE_HEADER_IN_PLACE);
}

std::string Utf8(const wchar_t* path) { return PDUTF16String(path).toUTF8(); }

struct Record {
  unsigned long content = 0;  // bytes after the header
  long next = -1;             // next record, -1 for none
};

// Copies a chain of records from offset 0 of a temporary file that holds
// them back to back, at most maxRecords; copyHeader reads a header from
// the file and writes it (rewritten, of the same length) to the target.
bool CopyRecordChain(CPDArchive& from, CPDArchive& to, size_t maxRecords, bool& wrote,
                     const std::function<bool(CPDArchive&, CPDArchive&, Record&)>& copyHeader) {
  const long size = from.GetArchiveSize();
  long p = 0;
  for (size_t n = 0; n < maxRecords; ++n) {
    Record r;
    const long at = to.Tell();
    if (from.Seek(CPDArchive::PDSeekBegin, p) != p || !copyHeader(from, to, r)) return false;
    if (to.Tell() - at != from.Tell() - p || !Remaining(from, size, r.content)) return false;
    if (!CopyBytes(from, to, r.content)) return false;
    wrote = true;
    if (r.next == -1) return true;
    if (r.next != from.Tell()) return false;
    p = r.next;
  }
  return false;
}

// Replaces a private temporary file's content by the archive's bytes.
bool WriteWhole(const std::wstring& name, CPDMemArchive& bytes, const wchar_t* failure) {
  CPDFileArchive file;
  if (name.empty() || !file.OpenFile(name.c_str(), 4, 3)) {
    PDDebugInfo(failure);
    return false;
  }
  const long size = bytes.GetArchiveSize();
  return size <= 0 || file.Write(bytes.GetBuffer(), static_cast<unsigned long>(size)) == size;
}

}  // namespace

// ---- saving ---------------------------------------------------------------------

bool CPDDocument::Save(const wchar_t* path, unsigned char flags, const wchar_t* second) {
  if (m_nAppType == 4 || path == nullptr || m_pHeader == nullptr) return false;
  if ((flags & 1) != 0 && m_pHeader->GetVersion() > 13) return SaveAsOriginal(path);
  SetPathName(second != nullptr && (flags & 0x10) != 0 ? second : path);
  return WriteStoredFile(path, false);
}

bool CPDDocument::SaveAsOriginal(const wchar_t* path) {
  if (path == nullptr || m_pHeader == nullptr) return false;
  return WriteStoredFile(path, true);
}

bool CPDDocument::WriteStoredFile(const wchar_t* path, bool early) {
  const std::string target = Utf8(path);
  if (target.empty()) return false;
  platform::AtomicSave save(target);
  if (!save.ok()) {
    PDDebugInfo(L"Open/Create File Error");
    return false;
  }
  const std::wstring tempName = PDUTF16String(save.temp_path(), 1);

  bool ok = false;
  {
    CPDFileArchive file;
    if (!file.OpenFile(tempName.c_str(), 3, 3)) {
      PDDebugInfo(L"Open/Create File Error");
    } else {
      std::unique_ptr<CPDDocumentHeader> header = m_pHeader->Clone();
      *header = *m_pHeader;
      const unsigned char mode = early ? PDSER_EARLY : PDSER_BY_DOCUMENT;
      if (early) header->SetVersion(13).SetLargeObjectOffset(-1);
      ok = header->SerializeToArchive(file, *this, mode);
      const long pageTable = header->GetPageTableOffset();
      bool wrote = false;
      std::vector<long> offsets;
      if (ok) ok = early ? SaveAllPageByEaly(file, offsets, wrote) : SaveAllPagesData(file, wrote);
      long sharing = file.Tell();
      if (ok) ok = early ? SaveAllShareObjectsByEarly(file, wrote) : SaveAllShareObjectsData(file, wrote);
      if (!wrote) sharing = -1;
      long annotations = file.Tell();
      if (ok) ok = SaveAnnotationPages(file, pageTable, early ? &offsets : nullptr, mode, wrote);
      if (!wrote) annotations = -1;
      long large = file.Seek(CPDArchive::PDSeekEnd, 0);
      wrote = false;
      if (ok && !early) ok = SaveAllNAVEmbeddedLargeObjectData(file, wrote);
      if (!wrote) large = -1;
      const long end = file.Seek(CPDArchive::PDSeekEnd, 0);
      if (ok && end > 0 && end <= INT32_MAX) {
        header->SetDocumentSize(static_cast<uint32_t>(end))
            .SetSharingObjectOffset(static_cast<int32_t>(sharing))
            .SetAnnotationObjectOffset(static_cast<int32_t>(annotations))
            .SetLargeObjectOffset(static_cast<int32_t>(large));
        ok = file.Seek(CPDArchive::PDSeekBegin, 0) == 0 && header->SerializeToArchive(file, *this, mode) &&
             file.Seek(CPDArchive::PDSeekEnd, 0) == end;
      } else {
        ok = false;
      }
      if (ok && !early) {
        // The document's own header now describes the file written.
        m_pHeader->SetDocumentSize(header->GetDocumentSize())
            .SetPageTableOffset(header->GetPageTableOffset())
            .SetSharingObjectOffset(header->GetSharingObjectOffset())
            .SetAnnotationObjectOffset(header->GetAnnotationObjectOffset())
            .SetLargeObjectOffset(header->GetLargeObjectOffset());
      }
    }
  }
  // The archive wrote through its own descriptor of the same file.
  if (!ok || !save.Commit(0600)) return false;
  SetModifiedFlag(0);
  return true;
}

bool CPDDocument::OpenPagesToSave(CPDFileArchive& file, bool& none) {
  if (!SaveImportingPage()) return false;
  none = m_strPageFile.empty() || !IsTempZdfFileExist() || IsTempZdfFileEmpty();
  if (none) {
    PDDebugInfo(L"No page found to save");
    return true;
  }
  if (!file.OpenFile(m_strPageFile.c_str(), 3, 3)) {
    PDDebugInfo(L"SaveAllPagesData - Open existing temporary file error!");
    return false;
  }
  return true;
}

bool CPDDocument::SaveAllPagesData(CPDArchive& ar, bool& wrote) {
  wrote = false;
  CPDFileArchive file;
  bool none = false;
  if (!OpenPagesToSave(file, none)) return false;
  if (none) return true;
  // Records were appended one after another; one per known page at most.
  return CopyRecordChain(file, ar, m_pageItems.size() + 1, wrote, [&](CPDArchive& from, CPDArchive& to, Record& r) {
    CPDWbPageHeader header;
    if (!header.SerializeFromArchive(from, *this, 1)) return false;
    header.SetAnnotationOffset(-1);
    r.content = header.GetPageSize();
    r.next = header.GetNextPageOffset();
    return header.SerializeToArchive(to, *this, PDSER_PAGE_HEADER_IN_PLACE);
  });
}

bool CPDDocument::SaveAllShareObjectsData(CPDArchive& ar, bool& wrote) {
  wrote = false;
  if (!DumpObjectTableAvailable()) return false;
  if (m_strSharingFile.empty() || !IsTempFileExist() || IsTempFileEmpty()) return true;
  CPDFileArchive file;
  if (!OpenSharingFile(file, 3)) return false;
  return CopyRecordChain(file, ar, m_sharingTables.size(), wrote, [&](CPDArchive& from, CPDArchive& to, Record& r) {
    CPDObjectTable header(this);
    if (!header.SerializeTableFromArchive(from, 1)) return false;
    r.content = header.GetObjectTableSize();
    r.next = header.GetNextObjectTable();
    return header.SerializeTableToArchive(to, PDSER_PAGE_HEADER_IN_PLACE);
  });
}

bool CPDDocument::SaveAllNAVEmbeddedLargeObjectData(CPDArchive& ar, bool& wrote) {
  wrote = false;
  if (s_largeObjectType == nullptr) return true;
  const long section = ar.Tell();
  std::vector<CPDObjectTable*> tables(m_largeTables);
  if (m_pOpenLargeTable != nullptr) tables.push_back(m_pOpenLargeTable);
  // Only large objects of type 8 are kept in the file.
  auto kept = [](tagPDObjectTableItem* item) {
    return item != nullptr && item->pObject != nullptr && item->pObject->GetObjectType() == 191 &&
           s_largeObjectType(item->pObject) == 8;
  };
  unsigned long remaining = 0;
  for (CPDObjectTable* t : tables) {
    for (unsigned long i = 0; i < t->GetItemCount(); ++i) {
      if (kept(t->GetItemAt(i))) {
        ++remaining;
        break;
      }
    }
  }
  for (CPDObjectTable* t : tables) {
    CPDObjectTable copy(this);
    copy.SetObjectTableID(t->GetObjectTableID());
    copy.SetObjectSet(PDOBJSET_LARGE);
    std::vector<std::unique_ptr<tagPDObjectTableItem>> items;
    for (unsigned long i = 0; i < t->GetItemCount(); ++i) {
      if (!kept(t->GetItemAt(i))) continue;
      items.push_back(std::make_unique<tagPDObjectTableItem>(*t->GetItemAt(i)));
      copy.AddItem(items.back().get());
    }
    if (items.empty()) continue;
    --remaining;
    copy.SetObjectNumber(items.size());
    const bool ok = copy.SerializeLargeObjectToArchive(ar, PDSER_CURRENT, section, remaining == 0 ? 1 : 0);
    // The objects stay their tables'.
    copy.RemoveAllItems();
    if (!ok) return false;
    wrote = true;
  }
  return true;
}

bool CPDDocument::SaveAllLargeObjectsData(CPDArchive& ar) {
  const long section = ar.Tell();
  std::vector<CPDObjectTable*> tables(m_largeTables);
  if (m_pOpenLargeTable != nullptr) tables.push_back(m_pOpenLargeTable);
  for (size_t i = 0; i < tables.size(); ++i) {
    if (!tables[i]->SerializeLargeObjectToArchive(ar, PDSER_CURRENT, section, i + 1 == tables.size() ? 1 : 0))
      return false;
  }
  return true;
}

bool CPDDocument::SaveAnnotationPages(CPDArchive& ar, long pageTable, const std::vector<long>* offsets,
                                      unsigned char mode, bool& wrote) {
  wrote = false;
  for (CPDAnnotationPage* a : m_annotationPages) {
    if (a == nullptr || a->IsBlankPage()) continue;
    const long at = ar.Tell();
    long offset = -1;
    if (offsets == nullptr) {
      offset = GetPageOffset(a->GetPageNo());
    } else if (a->GetPageNo() < offsets->size()) {
      offset = (*offsets)[a->GetPageNo()];
    }
    if (offset >= 0) {
      CPDWbPageHeader header;
      const long h = pageTable + offset;
      if (ar.Seek(CPDArchive::PDSeekBegin, h) != h || !header.SerializeFromArchive(ar, *this, mode)) return false;
      header.SetAnnotationOffset(at);
      if (ar.Seek(CPDArchive::PDSeekBegin, h) != h ||
          !header.SerializeToArchive(ar, *this, mode == PDSER_EARLY ? PDSER_EARLY : PDSER_PAGE_HEADER_IN_PLACE)) {
        return false;
      }
    }
    if (ar.Seek(CPDArchive::PDSeekBegin, at) != at) return false;
    if (a->GetPDDocument() == nullptr) a->SetPDDocument(this);
    if (!a->SerializeToArchive(ar, mode)) return false;
    wrote = true;
  }
  return true;
}

bool CPDDocument::SaveAllPageByEaly(CPDArchive& ar, std::vector<long>& offsets, bool& wrote) {
  wrote = false;
  CPDFileArchive file;
  bool none = false;
  if (!OpenPagesToSave(file, none)) return false;
  if (none) return true;
  const long pageTable = ar.Tell();
  const unsigned long count = GetPageCount();
  offsets.assign(count, -1);
  long previous = -1;
  CPDWbPage* working = m_pWorkingPage;
  for (unsigned long n = 0; n < count; ++n) {
    const long offset = GetPageOffset(static_cast<long>(n));
    if (offset < 0) continue;
    CPDWbPage page(this);
    m_pWorkingPage = &page;
    const bool read = file.Seek(CPDArchive::PDSeekBegin, offset) == offset && page.SerializeFromArchive(file, 1);
    m_pWorkingPage = working;
    if (!read) return false;
    page.GetPDPageHeader()->SetNextPageOffset(-1);
    page.GetPDPageHeader()->SetAnnotationOffset(-1);
    const long at = ar.Seek(CPDArchive::PDSeekEnd, 0);
    if (previous >= 0 && !RelinkPage(ar, *this, pageTable + previous, at - pageTable, PDSER_EARLY)) return false;
    if (ar.Seek(CPDArchive::PDSeekBegin, at) != at) return false;
    offsets[n] = at - pageTable;
    m_pWorkingPage = &page;
    const bool written = page.SerializeToArchive(ar, PDSER_EARLY);
    m_pWorkingPage = working;
    if (!written) return false;
    previous = offsets[n];
    wrote = true;
  }
  return true;
}

bool CPDDocument::SaveAllShareObjectsByEarly(CPDArchive& ar, bool& wrote) {
  wrote = false;
  if (!DumpObjectTableAvailable()) return false;
  if (m_strSharingFile.empty() || !IsTempFileExist() || IsTempFileEmpty()) return true;
  CPDFileArchive file;
  if (!OpenSharingFile(file, 3)) return false;
  const long size = file.GetArchiveSize();
  const long section = ar.Tell();
  long previous = -1;
  long p = 0;
  for (size_t n = 0; n < m_sharingTables.size() && p >= 0; ++n) {
    CPDObjectTable table(this);
    if (file.Seek(CPDArchive::PDSeekBegin, p) != p || !table.SerializeFromArchive(file, nullptr, 1)) return false;
    const long next = table.GetNextObjectTable();
    if (next != -1 && (next <= p || next >= size)) return false;
    p = next;
    if (table.GetObjectSet() >= 256) continue;
    table.SetNextObjectTable(-1);
    const long at = ar.Seek(CPDArchive::PDSeekEnd, 0);
    if (previous >= 0 && !RelinkTable(ar, *this, previous, at - section, PDSER_EARLY)) return false;
    if (ar.Seek(CPDArchive::PDSeekBegin, at) != at || !table.SerializeToArchive(ar, PDSER_EARLY)) return false;
    previous = at;
    wrote = true;
  }
  return p == -1;
}

// ---- loading ----------------------------------------------------------------------

void CPDDocument::ResetLoadedContent() {
  SetCurrentPage(nullptr);
  ClearAllPageOffsetItems();
  ClearAllAnnotationPages();
  m_titles.clear();
  m_slideStatus.clear();
  m_shownPages.clear();
  m_dwShownCount = 0;
  m_dwHiddenCount = 0;
  ClearAllLargeObjectTables();
  delete m_pOpenLargeTable;
  m_pOpenLargeTable = nullptr;
  ClearAllSharingObjectTables();
  delete m_pOpenSharingTable;
  m_pOpenSharingTable = nullptr;
  m_chain.clear();
  m_loadedAnnotations.clear();
  m_lLastPageRecord = -1;
  for (const std::wstring* name : {&m_strPageFile, &m_strSharingFile}) {
    CPDFileArchive file;
    if (!name->empty()) file.OpenFile(name->c_str(), 5, 3);  // emptied
  }
  SetPDDocumentHeader(new CPDDocumentHeader);
}

bool CPDDocument::Load(const wchar_t* path) {
  if (path == nullptr) return false;
  SetPathName(path);
  ClearRedoStack();
  ClearUndoStack();
  ResetLoadedContent();
  std::vector<unsigned char> bytes;
  if (!ReadStoredFile(path, bytes)) return false;
  CPDMemArchive file(bytes.data(), bytes.size(), 0);
  const long size = static_cast<long>(bytes.size());
  if (!LoadSections(file, size)) {
    PDDebugInfo(L"Load - the file is not a sound stored document");
    ResetLoadedContent();
    return false;
  }
  return true;
}

bool CPDDocument::ReadStoredFile(const wchar_t* path, std::vector<unsigned char>& bytes) {
  // The file is read whole and split from memory: the archive reads a
  // field at a time.
  CPDFileArchive file;
  if (!file.OpenFile(path, 3, 1)) {
    PDDebugInfo(L"Open File Error!");
    return false;
  }
  const long length = file.GetArchiveSize();
  if (length < 0 || length > INT32_MAX) return false;
  bytes.resize(static_cast<size_t>(length));
  return length == 0 || (file.Seek(CPDArchive::PDSeekBegin, 0) == 0 &&
                         file.Read(bytes.data(), static_cast<unsigned long>(length)) == length);
}

std::unique_ptr<CPDDocumentHeader> CPDDocument::ReadStoredHeader(CPDArchive& ar, long size) {
  if (size < 5 || size > INT32_MAX) return nullptr;
  uint32_t signature = 0;
  uint8_t version = 0;
  ar >> signature >> version;
  if (ar.HasReadError() || signature != kSignature || version > kCurrentVersion ||
      static_cast<unsigned long>(size) < CPDDocumentHeader::FixedSize(version)) {
    return nullptr;
  }
  auto header = std::make_unique<CPDDocumentHeader>();
  ar.Seek(CPDArchive::PDSeekBegin, 0);
  if (!header->SerializeFromArchive(ar, *this) || ar.HasReadError()) return nullptr;
  const tagPDDocumentHeader& h = header->GetDocHeader();
  if (h.documentSize != static_cast<uint32_t>(size) || h.headerSize > size) return nullptr;
  auto inside = [&](int32_t offset) { return offset == -1 || (offset >= h.headerSize && offset <= size); };
  if (!inside(h.pageTableOffset) || !inside(h.sharingObjectOffset) || !inside(h.annotationOffset)) return nullptr;
  // More pages than bytes cannot be.
  if (h.pageCount > static_cast<uint32_t>(size)) return nullptr;
  return header;
}

bool CPDDocument::HasHMFEmbeddedObject(const wchar_t* path) {
  if (path == nullptr) return false;
  SetPathName(path);
  std::vector<unsigned char> bytes;
  if (!ReadStoredFile(path, bytes)) return false;
  CPDMemArchive file(bytes.data(), bytes.size(), 0);
  const long size = static_cast<long>(bytes.size());
  std::unique_ptr<CPDDocumentHeader> header = ReadStoredHeader(file, size);
  if (header == nullptr) return false;
  // From version 12 on the flag is always kept; before, only once checked.
  if (header->GetVersion() >= 12 || header->GetHMFObjectCheckFlag()) return header->GetHMFObjectFlag();
  // An older file says nothing: its pages go to the page file.
  SetPDDocumentHeader(header.release());
  LoadAllPagesData(file, size);
  return false;
}

bool CPDDocument::LoadSections(CPDArchive& ar, long size) {
  std::unique_ptr<CPDDocumentHeader> header = ReadStoredHeader(ar, size);
  if (header == nullptr) return false;
  const tagPDDocumentHeader h = header->GetDocHeader();
  SetPDDocumentHeader(header.release());

  const bool presentation = IsPresentationType(m_pHeader->GetOriginalDocType().c_str());
  PDDocHost* app = GetApp();
  OnSetAppType(presentation ? 1 : 2);
  HandleSetAppType(presentation ? 1 : 2);
  m_oZoom.SetFitToWindow(presentation || (app != nullptr && app->IsRovanta()) ? 1 : 2);
  IntializeSlieStatus();
  m_slideStatus.clear();

  // The document starts anew (its views hear 10013) before it takes the
  // file's pages; then the header is the file's again.
  if (GetDocID() != kQuickStartDocID) {
    const tagPDDocumentHeader core = m_pHeader->GetDocHeader();
    m_pHeader->SetPageCount(0);
    OnCommand(10101, GetDocID());
    m_pHeader->SetDocHeaderStruct(core);
  }

  const int32_t large = m_pHeader->GetLargeObjectOffset();
  if (large != -1 && static_cast<uint32_t>(large) < h.documentSize) {
    if (large < h.headerSize || !LoadAllLargeObjectsData(ar, size)) return false;
    SetLargeObjectInfo();
  }
  return LoadAllPagesData(ar, size) && LoadAllShareObjectsData(ar, size) && LoadAnnotationPages(ar, size);
}

bool CPDDocument::LoadAllPagesData(CPDArchive& ar, long size) {
  const long pageTable = m_pHeader->GetPageTableOffset();
  const unsigned long count = m_pHeader->GetPageCount();
  if (count == 0) return true;
  if (pageTable == -1) {
    PDDebugInfo(L"LoadAllPagesData - No page in file!");
    return false;
  }
  ClearAllPageOffsetItems();
  CPDMemArchive temp;
  // The section is never larger than the file.
  if (!temp.Reserve(static_cast<unsigned long>(size))) return false;
  long p = 0;
  for (unsigned long n = 0; n < count; ++n) {
    const long at = pageTable + p;
    CPDWbPageHeader header;
    if (at >= size || ar.Seek(CPDArchive::PDSeekBegin, at) != at || !header.SerializeFromArchive(ar, *this, 1) ||
        ar.HasReadError()) {
      return false;
    }
    const long headerLength = ar.Tell() - at;
    const unsigned long content = header.GetPageSize();
    if (!Remaining(ar, size, content)) return false;
    const long next = header.GetNextPageOffset();
    const long recordEnd = p + headerLength + static_cast<long>(content);
    // Forward only, inside the file, and no more records than pages.
    if (next != -1 && (next < recordEnd || pageTable + next >= size || n + 1 == count)) return false;
    const long q = temp.Tell();
    header.SetNextPageOffset(next == -1 ? -1 : q + headerLength + static_cast<long>(content));
    if (!header.SerializeToArchive(temp, *this, PDSER_PAGE_HEADER_IN_PLACE) || temp.Tell() - q != headerLength) {
      return false;
    }
    if (!CopyBytes(ar, temp, content)) return false;
    SetDestSlideStatus(header.GetPageNo(), (header.GetPageTransition().byFlags & 0x10) != 0 ? 0 : 1);
    if (header.GetPageNameLength() > 0 && header.GetPageName() != nullptr) {
      std::wstring title;
      for (unsigned i = 0; i < header.GetPageNameLength() && i < 1023; ++i) title.push_back(header.GetPageName()[i]);
      AddPageTitle(header.GetPageNo(), title.c_str());
      SetIsSlideName(1);
    }
    if (tagPDPageOffsetItem* item = AddPageOffsetItem(header.GetPageNo())) {
      item->rcFrame = header.GetPageFrame();
      item->lPageOffset = static_cast<int32_t>(q);
      if (header.GetPageNo() == 0) SetFitToWindowByFirstPage(0);
    }
    m_lLastPageRecord = q;
    AddAnnotationPage(new CPDAnnotationPage(this, header.GetPageNo()));
    if (header.GetAnnotationOffset() != -1) m_loadedAnnotations.push_back({header.GetPageNo(), header.GetAnnotationOffset()});
    if (next == -1) return WriteWhole(m_strPageFile, temp, L"LoadAllPagesData - Create temporary file error!");
    p = next;
  }
  return false;
}

bool CPDDocument::LoadAllShareObjectsData(CPDArchive& ar, long size) {
  const long section = m_pHeader->GetSharingObjectOffset();
  if (section == -1) return true;
  CPDMemArchive temp;
  if (!temp.Reserve(static_cast<unsigned long>(size - section))) return false;
  long p = 0;
  while (true) {
    const long at = section + p;
    auto table = std::make_unique<CPDObjectTable>(this);
    if (at >= size || ar.Seek(CPDArchive::PDSeekBegin, at) != at || !table->SerializeTableFromArchive(ar, 1) ||
        ar.HasReadError()) {
      return false;
    }
    const long headerLength = ar.Tell() - at;
    const unsigned long content = table->GetObjectTableSize();
    const unsigned long objects = table->GetObjectNumber();
    if (!Remaining(ar, size, content) || objects > content / 8) return false;
    const long next = table->GetNextObjectTable();
    const long recordEnd = p + headerLength + static_cast<long>(content);
    if (next != -1 && (next < recordEnd || section + next >= size)) return false;
    // The index: (u32 id, i32 offset) per object.
    for (unsigned long i = 0; i < objects; ++i) {
      unsigned int id = 0;
      int offset = 0;
      ar >> id >> offset;
      auto* item = new tagPDObjectTableItem{id, offset, nullptr};
      if (!table->AddItem(item)) {
        delete item;
        return false;
      }
    }
    if (ar.HasReadError() || ar.Seek(CPDArchive::PDSeekBegin, at + headerLength) != at + headerLength) {
      return false;
    }
    const long q = temp.Tell();
    table->SetNextObjectTable(next == -1 ? -1 : q + headerLength + static_cast<long>(content));
    if (!table->SerializeTableToArchive(temp, PDSER_PAGE_HEADER_IN_PLACE) || temp.Tell() - q != headerLength) {
      return false;
    }
    if (!CopyBytes(ar, temp, content)) return false;
    m_chain.push_back({q, table->GetObjectTableID()});
    AddSharingObjectTable(table.release());
    if (next == -1) return WriteWhole(m_strSharingFile, temp, L"Create temporary file error!");
    p = next;
  }
}

unsigned short CPDDocument::ResetAllSharingObjectTables() {
  ClearAllSharingObjectTables();
  if (m_strSharingFile.empty() || !IsTempFileExist() || IsTempFileEmpty()) return 0;
  CPDFileArchive file;
  if (!OpenSharingFile(file, 3)) {
    PDDebugInfo(L"ResetAllSharingObjectTables - Open existing temp file error!");
    return 0;
  }
  const long size = file.GetArchiveSize();
  long p = 0;
  while (p >= 0 && p < size) {
    auto table = std::make_unique<CPDObjectTable>(this);
    if (file.Seek(CPDArchive::PDSeekBegin, p) != p || !table->SerializeTableFromArchive(file, 1) ||
        file.HasReadError()) {
      break;
    }
    const unsigned long objects = table->GetObjectNumber();
    if (objects > table->GetObjectTableSize() / 8) break;
    // The index: (u32 id, i32 offset) per object; the objects stay in the file.
    bool whole = true;
    for (unsigned long i = 0; i < objects && whole; ++i) {
      unsigned int id = 0;
      int offset = 0;
      file >> id >> offset;
      auto* item = new tagPDObjectTableItem{id, offset, nullptr};
      if (file.HasReadError() || !table->AddItem(item)) {
        delete item;
        whole = false;
      }
    }
    if (!whole) break;
    const long next = table->GetNextObjectTable();
    AddSharingObjectTable(table.release());
    // Records only follow one another in this file.
    if (next != -1 && next <= p) break;
    p = next;
  }
  return GetSharingObjectTableCount();
}

bool CPDDocument::LoadAllLargeObjectsData(CPDArchive& ar, long size) {
  const long section = m_pHeader->GetLargeObjectOffset();
  long p = 0;
  while (true) {
    const long at = section + p;
    auto table = std::make_unique<CPDObjectTable>(this);
    if (at >= size || ar.Seek(CPDArchive::PDSeekBegin, at) != at ||
        !table->SerializeLargeObjectFromArchive(ar, PDSER_CURRENT) || ar.HasReadError()) {
      return false;
    }
    const long next = table->GetNextObjectTable();
    const long end = ar.Tell() - section;
    SetLargeObjectTableAvailable(table.release());
    if (next == -1) return true;
    if (next < end || section + next >= size) return false;
    p = next;
  }
}

bool CPDDocument::LoadAnnotationPages(CPDArchive& ar, long size) {
  if (m_pHeader->GetAnnotationObjectOffset() == -1) return true;
  const long pageTable = m_pHeader->GetPageTableOffset();
  if (pageTable == -1) return true;
  // The annotation offsets of the page headers, noted as they were copied.
  for (const LoadedAnnotation& a : m_loadedAnnotations) {
    const long at = a.offset;
    if (at < m_pHeader->GetHeaderSize() || at >= size) return false;
    CPDAnnotationPage* page = GetAnnotationPage(a.page);
    if (page == nullptr) continue;
    if (ar.Seek(CPDArchive::PDSeekBegin, at) != at || !page->SerializeFromArchive(ar, 1)) return false;
  }
  return true;
}

int CPDDocument::HandleSetAppType(int type) {
  m_nAppType = type;
  if (PDDocHost* app = GetApp()) app->OnCommand(10327, static_cast<unsigned long>(type));
  return 0;
}

void CPDDocument::NewDocument(unsigned long docId) {
  m_nCurrentPagePos = 0;
  m_nFocusPagePos = 0;
  m_nLastFocusPage = -1;
  PDRemoteEndpoint* remote = GetRemoteView();
  CPDView* board = remote != nullptr && remote->IsRecording() ? GetWbView() : nullptr;
  // While recording, the page view hears it last and whether or not it is
  // the view set aside, so that the recording starts from its state.
  NotifyViews(board, kNotifyNewDocument, docId);
  if (board != nullptr) board->OnDocNotify(kNotifyNewDocument, docId);
  // The agenda document is announced by the session view itself, which it
  // was kept out of.
  if (GetDocManager().IsAgendaDoc(1) && (docId & 0xFFFFu) == 0 && GetExcludeView() != nullptr && remote != nullptr) {
    remote->OnNewDocument(docId);
  }
  SetPathName(L"");
}

bool CPDDocument::OpenFile(const wchar_t* path) {
  if (path == nullptr) return false;
  const std::wstring name = path;
  // Any case, as the viewer's own check accepts it: "PLAN.HMF" is a stored
  // document too, not a picture.
  const bool hmf = name.size() >= 4 && std::towlower(name[name.size() - 4]) == L'.' &&
                   std::towlower(name[name.size() - 3]) == L'h' && std::towlower(name[name.size() - 2]) == L'm' &&
                   std::towlower(name[name.size() - 1]) == L'f';
  PDDocHost* app = GetApp();
  if (!hmf) {
    // Pictures and PDF pages are imported by the viewer into the document
    // started anew.
    if (app == nullptr) return false;
    OnCommand(10101, GetDocID());
    const bool imported = app->ImportPictureOrPdfFile(path, this);
    if (imported) SetModifiedFlag(0);
    return imported;
  }
  const bool loaded = Load(path);
  MergeFontForConvert();
  if (!loaded) return false;
  SetModifiedFlag(0);
  SetPathName(path);
  const unsigned long pages = GetPageCount();
  if (app != nullptr) app->SetLoadingMaxValue(static_cast<int>(pages));
  // Each page is announced by its page record, which lives for the call.
  for (unsigned long i = 0; i < pages; ++i) {
    tagPDBackgroundPage record{static_cast<uint32_t>(GetDocID()), static_cast<uint32_t>(i)};
    NotifyViews(nullptr, 10014, reinterpret_cast<unsigned long>(&record));
    if (app == nullptr) continue;
    app->LoadingIncrementBy(1);
    // The user closed the document or left the meeting meanwhile.
    if (app->GetDeleteDocStatus() != 0 || app->GetExitMeetingFlag() != 0) return false;
  }
  return true;
}
