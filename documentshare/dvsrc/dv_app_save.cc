// Saving documents: in place, under a new name, every document into a
// folder, and the stored files that the outside converter turns into PDF.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_text.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

namespace {

constexpr char kDiskFullMessage[] = "Not enough space on destination disk.";
constexpr char kNoPermissionMessage[] = "You don't have permission to save this file!";
// The name a title that leaves nothing usable is saved under.
constexpr char kUntitledName[] = "Document";

// Null becomes an empty string, which FileExists and CanOpenFile both treat as no file.
std::string Utf8(const wchar_t* text) { return text != nullptr ? PDUTF16String(text).toUTF8() : std::string(); }

// "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives ".", so the free-space query always has
// a folder to ask about.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string WithoutTrailingSlashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// The UI's answer names a file right inside folder: one component, neither
// "." nor "..", after exactly the folder given.
bool IsDirectlyInside(const std::string& path, const std::string& folder) {
  const std::string base = WithoutTrailingSlashes(folder);
  if (base.empty()) return false;
  // The closing slash keeps sibling folders out: for "/out" the prefix is "/out/", so "/out/a"
  // passes while "/outer/a" and "/out/b/a" fail.
  const std::string prefix = base == "/" ? base : base + "/";
  if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string name = path.substr(prefix.size());
  return name.find('/') == std::string::npos && name != "." && name != "..";
}

// A failed stat for whatever reason counts as absent, and a folder counts as existing, since the
// kind of entry is not looked at.
bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool CanOpenFile(const std::string& path) {
  if (path.empty()) return false;
  // O_NONBLOCK keeps the open from waiting on a pipe that has no writer, and O_CLOEXEC keeps the
  // descriptor from a program started meanwhile.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

std::string CDvApp::SafeFileNameComponent(const std::string& title) {
  std::string name;
  name.reserve(title.size());
  for (const char c : title) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the test for
    // control characters; as unsigned they are kept, so only the slash and real controls become
    // "_".
    const auto u = static_cast<unsigned char>(c);
    name.push_back(c == '/' || u < 0x20 || u == 0x7F ? '_' : c);
  }
  // The cut comes before the tests for an empty or dotted name, so those judge the name that is
  // really returned.
  name.resize(DvUtf8CutLength(name, kMaxSaveNameBytes));
  if (name.empty() || name == "." || name == "..") return kUntitledName;
  return name;
}

// Zero stands for the active document. Other ids pass through uint32_t first, so an id with its
// top bit set is not sign-extended: -1 looks up 0xFFFFFFFF.
CPDDocument* CDvApp::FindSaveDoc(int docId) const {
  if (docId == 0) return dynamic_cast<CPDDocument*>(GetActiveDoc().document);
  return GetDocByDocID(static_cast<unsigned long>(static_cast<uint32_t>(docId)));
}

std::string CDvApp::TabTitleUtf8(CPDDocument& doc) const { return doc.GetTabTitle().toUTF8(); }

bool CDvApp::AskUi(unsigned int id, long value1, long value2, void* p1, void* p2, void* result, void* p3) {
  return CallUi(id, value1, value2, p1, p2, result, p3);
}

bool CDvApp::GetVolumeFreeBytes(const std::string& folder, uint64_t& bytes) const {
  struct statvfs vfs {};
  if (::statvfs(folder.c_str(), &vfs) != 0) return false;
  // Free blocks are counted in f_frsize units; f_bsize only steps in when that is zero. With 1000
  // blocks of 4096 bytes the answer is 4096000.
  const uint64_t unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
  bytes = static_cast<uint64_t>(vfs.f_bavail) * unit;
  return true;
}

// A null pdf means an ordinary save, after which the document belongs to the new file; a non-null
// one writes a file for the converter and leaves the document's identity alone. Callers tell a
// full disk from other failures by the outcome, and only the full disk has shown an alert here.
CDvApp::SaveOutcome CDvApp::WriteDocumentFile(CPDDocument& doc, const std::string& path, const std::wstring* pdf) {
  uint64_t free = 0;
  // An unread free-space value is never trusted: the save is refused as a
  // full disk.
  if (!GetVolumeFreeBytes(FolderOf(path), free) || free < static_cast<uint64_t>(doc.GetDocumentTotalSize())) {
    PDLog::DebugInfo(L"CDvApp::WriteDocumentFile, not enough space for %s", path.c_str());
    ShowAlert(kDiskFullMessage);
    return SaveOutcome::kDiskFull;
  }
  const PDUTF16String wide(path, 1);
  if (wide.empty()) return SaveOutcome::kFailed;
  // Path and modified state are read before Save runs, so they can be put back whatever Save does
  // to them.
  const std::wstring oldPath = doc.GetPathName();
  const bool wasModified = doc.IsModified();
  const bool saved = doc.Save(wide.c_str(), pdf != nullptr ? 16 : 0, pdf != nullptr ? pdf->c_str() : nullptr);
  // A failed save, and any save for the converter, leave the document's
  // path and modified state as they were.
  if (!saved || pdf != nullptr) {
    doc.SetPathName(oldPath.c_str());
    doc.SetModifiedFlag(wasModified ? 1 : 0);
  }
  if (!saved) {
    PDLog::DebugInfo(L"CDvApp::WriteDocumentFile, save failed: %s", path.c_str());
    return SaveOutcome::kFailed;
  }
  if (pdf == nullptr) {
    // From here on the document lives at the new path, so the next FileSave writes there and
    // returns early while nothing has changed.
    doc.SetPathName(wide.c_str());
    doc.SetModifiedFlag(0);
  }
  return SaveOutcome::kSaved;
}

int CDvApp::GetFileFromSavePanel(int docId, tagPDSaveFile& file, const char* title) {
  // Starts at -1 so that a request the UI leaves unanswered cannot pass for 1, the only value
  // callers accept.
  int32_t result = -1;
  AskUi(6020, docId, 0, &file, const_cast<char*>(title), &result, nullptr);
  return result;
}

int CDvApp::GetFileWithPath(tagPDSaveFile& file, const char* folder, const char* name) {
  int32_t result = -1;
  AskUi(6030, 0, 0, &file, const_cast<char*>(folder), &result, const_cast<char*>(name));
  return result;
}

// Chooses among three routes: a document with no file on disk goes through the save panel, one the
// UI marks as PDF is passed on by message 6041, and the rest are written in place when modified.
int CDvApp::FileSave(int docId) {
  CPDDocument* doc = FindSaveDoc(docId);
  if (doc == nullptr) return 0;
  // Kept as a number because the document pointer may no longer be valid once the panel has
  // closed.
  const unsigned long id = doc->GetDocID();
  const std::wstring widePath = doc->GetPathName();
  const std::string path = Utf8(widePath.c_str());
  uint8_t isPdf = 0;
  AskUi(6095, 0, 0, const_cast<wchar_t*>(widePath.c_str()), nullptr, &isPdf, nullptr);

  if (!FileExists(path)) {
    tagPDSaveFile file;
    file.bSaveAs = true;
    const std::string title = TabTitleUtf8(*doc);
    if (GetFileFromSavePanel(static_cast<int>(id), file, title.c_str()) != 1) return 0;
    // The panel is modal: the document may have been closed meanwhile.
    doc = FindSaveDoc(docId == 0 ? 0 : static_cast<int>(id));
    // A document that vanished while the panel was open, or an info document, ends with 1 and
    // nothing written.
    if (doc == nullptr || IsInfoDoc(doc)) return 1;
    if (file.bPDF) {
      SendUiMessage(6041, static_cast<long>(id), 0, file.strPath.data());
      return 1;
    }
    return WriteDocumentFile(*doc, file.strPath, nullptr) == SaveOutcome::kSaved ? 1 : 0;
  }
  if (isPdf != 0) {
    std::string pdf = path;
    SendUiMessage(6041, static_cast<long>(id), 0, pdf.data());
    return 1;
  }
  // This test comes after the PDF route, so a PDF document is passed on even when unmodified.
  if (!doc->IsModified()) return 0;
  // Asked before writing, so a read-only file leads to the save-as panel; the result is then 1
  // whatever the user does there.
  if (::access(path.c_str(), W_OK) != 0) {
    ShowAlert(kNoPermissionMessage);
    FileSaveAs();
    return 1;
  }
  return WriteDocumentFile(*doc, path, nullptr) == SaveOutcome::kSaved ? 1 : 0;
}

// Returns 1 when there is no document or the panel is cancelled too; 0 comes only from a write
// that did not succeed.
int CDvApp::FileSaveAs() {
  CPDDocument* doc = FindSaveDoc(0);
  if (doc == nullptr) return 1;
  tagPDSaveFile file;
  file.bSaveAs = true;
  const std::string title = TabTitleUtf8(*doc);
  if (GetFileFromSavePanel(static_cast<int>(doc->GetDocID()), file, title.c_str()) != 1) return 1;
  // Looked up again because the panel may have outlived the document found above.
  doc = FindSaveDoc(0);
  if (doc == nullptr || IsInfoDoc(doc)) return 1;
  if (file.bPDF) {
    SendUiMessage(6041, static_cast<long>(doc->GetDocID()), 0, file.strPath.data());
    return 1;
  }
  // A write that failed is not reported as done, any more than a full disk.
  return WriteDocumentFile(*doc, file.strPath, nullptr) == SaveOutcome::kSaved ? 1 : 0;
}

int CDvApp::SaveAllFiles(const char* folder, int type) {
  // The PDF type writes nothing here; it only hands the folder to the UI.
  if (type == kSaveFileTypePDF) {
    SendUiMessage(6042, 0, 0, const_cast<char*>(folder));
    return 1;
  }
  return SaveAllInto(folder, nullptr);
}

int CDvApp::SaveAllFilesForPDF(const char* folder, const char* pdfFolder) {
  // Without a PDF folder there is nothing for the converter to make.
  if (pdfFolder == nullptr || *pdfFolder == '\0') return 1;
  return SaveAllInto(folder, pdfFolder);
}

// pdfFolder null: stored documents; else the files the converter turns
// into pdfFolder/<title>.pdf.
int CDvApp::SaveAllInto(const char* folder, const char* pdfFolder) {
  if (folder == nullptr) return 1;
  // The count is read again on each pass, since the loop body calls out to the UI.
  for (unsigned short i = 0; i < GetDocumentCount(); ++i) {
    CPDDocument* doc = GetDocumentAt(i);
    if (doc == nullptr) continue;
    const std::string title = SafeFileNameComponent(TabTitleUtf8(*doc));
    // Documents of type 4 are copied from their original file rather than written, and only by
    // their presenter; for others they are skipped.
    if (doc->GetAppType() == 4) {
      if (doc->IsPresenter()) {
        const std::string original = doc->GetOriginalFileName().toUTF8();
        CopyMediaFile(original.c_str(), pdfFolder != nullptr ? pdfFolder : folder, title.c_str());
      }
      continue;
    }
    tagPDSaveFile file;
    file.bSaveAs = true;
    file.bPDF = pdfFolder != nullptr;
    // A refusal by the UI skips this document alone, and the run goes on.
    if (GetFileWithPath(file, folder, title.c_str()) != 1) continue;
    // The path comes back from the UI, so it is held to the requested folder before anything is
    // written.
    if (!IsDirectlyInside(file.strPath, folder)) {
      PDLog::DebugInfo(L"CDvApp::SaveAllFiles, refused a path outside the folder: %s", file.strPath.c_str());
      continue;
    }
    SaveOutcome outcome;
    if (pdfFolder != nullptr) {
      // With "/pdf/" and the title "Plan" this gives "/pdf/Plan.pdf"; trimming first avoids a
      // double slash.
      const std::wstring pdf = PDUTF16String(WithoutTrailingSlashes(pdfFolder) + "/" + title + ".pdf", 1);
      outcome = WriteDocumentFile(*doc, file.strPath, &pdf);
    } else {
      // A failed save leaves no partly written file to delete: the file is
      // written beside its name and renamed only when whole.
      outcome = WriteDocumentFile(*doc, file.strPath, nullptr);
    }
    // A full disk ends the whole run with 0, as later documents would meet it too. A plain write
    // failure moves on to the next document and does not change the result.
    if (outcome == SaveOutcome::kDiskFull) return 0;
  }
  return 1;
}

int CDvApp::SaveAsForPDF(int docId, const char* folder, const char* name, const char* pdfPath) {
  CPDDocument* doc = FindSaveDoc(docId);
  if (doc == nullptr || folder == nullptr) return 0;
  // A null or empty name falls back to the tab title; both are then cleaned in the same way.
  const std::string given = name != nullptr && *name != '\0' ? std::string(name) : TabTitleUtf8(*doc);
  const std::string safe = SafeFileNameComponent(given);
  tagPDSaveFile file;
  file.bSaveAs = true;
  file.bPDF = true;
  if (GetFileWithPath(file, folder, safe.c_str()) != 1) return 0;
  if (!IsDirectlyInside(file.strPath, folder)) return 0;
  const std::wstring pdf = PDUTF16String(pdfPath != nullptr ? pdfPath : "", 1);
  // Even a null pdfPath yields a non-null pointer here, so the write counts as one for the
  // converter and keeps the document's path and modified state.
  return WriteDocumentFile(*doc, file.strPath, &pdf) == SaveOutcome::kSaved ? 1 : 0;
}

int CDvApp::GetSaveAllFileState() {
  for (unsigned short i = 0; i < GetDocumentCount(); ++i) {
    CPDDocument* doc = GetDocumentAt(i);
    if (doc == nullptr) continue;
    // The first document that lacks the permission or has no pages settles the answer as 0, unless
    // an earlier one has already given 1.
    if (!doc->GetSessionCtrlContext().CanDo(doc->IsPresenter() ? 1 : 0, 2) || doc->GetPageCount() == 0) return 0;
    // An unmodified document still counts when its file can be opened for reading.
    if (doc->IsModified() || CanOpenFile(Utf8(doc->GetPathName()))) return 1;
  }
  return 0;
}
