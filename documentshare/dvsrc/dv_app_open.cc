// How a chosen file becomes a shared document: OpenDocument classifies it
// and loads it (stored documents, pictures, PDF), wraps it as an embedded
// object on a new page (Flash, media, web content) or hands it to the
// print-to-PDF conversion; with the status, alert and loading-indicator
// messages every open sends, and the files received before the meeting.
#include <cwctype>
#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_file_checks.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "platform/base/encoding.h"

namespace {

// Turns a chosen path into a document, one open at a time. OpenDocument refuses what it cannot
// handle, records name and extension, sets the opening status and picks one branch. Stored files,
// pictures and PDF load into a document from DocumentForOpen, while media and web content become
// an object on a page made by ShareHMFObject. m_pCurrentImportingDoc, when set, is reused instead
// of creating a document. The status returns to 0 at the end unless a conversion is still running.
// SetCourseMaterials fills the list that OpenCourseMaterialFile searches and opens through the
// same OpenDocument.
constexpr const wchar_t* kUnknownFormat =
    L"Unable to share this document, because either the file is damaged or the file format is not recognized.";
constexpr const wchar_t* kNoPrintApplication =
    L"Unable to share the document. Please make sure that MS office or Keynote application is installed.";
constexpr const wchar_t* kUnsupportedMedia =
    L"The file you selected cannot be opened because it contains an unsupported media type.";
constexpr const wchar_t* kPresenterOnlyMedia = L"Only the presenter can share an audio or video file.";

constexpr unsigned long kShowPage = 10001;
constexpr unsigned long kPageAdded = 10014;
constexpr int kCurrentCmdSet = 10327;
constexpr int kDocumentOpened = 10101;
constexpr int kStreamAppType = 4;
constexpr int kSharingAppType = 2;
constexpr int kModalMediaAlert = 5;
// The course-material record keeps a path of at most this many bytes.
constexpr size_t kCourseMaterialPathBytes = 1023;

// The fields by which a file received before the meeting is known as the
// document announced.
bool SameAnnouncedHeader(const CPDDocumentHeader& a, const CPDDocumentHeader& b) {
  // File name and content play no part; one differing field is enough to reject the file.
  return a.GetSignature() == b.GetSignature() && a.GetVersion() == b.GetVersion() &&
         a.GetHeaderSize() == b.GetHeaderSize() && a.GetDocumentSize() == b.GetDocumentSize() &&
         a.GetSharingObjectOffset() == b.GetSharingObjectOffset();
}

// Needs four readable bytes at p and gives the same value on any host: 01 02 00 00 reads as
// 0x0201, or 513. Reading bytewise also removes any need for alignment.
uint32_t ReadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

// ---- small messages -------------------------------------------------------------

// The UI reads alert texts as UTF-8.
void CDvApp::ShowAlert(const char* text) { SendUiMessage(6021, 0, 0, const_cast<char*>(text)); }

// A null text or a failed conversion shows nothing.
void CDvApp::ShowAlert(const wchar_t* text) {
  std::string utf8;
  if (text != nullptr && platform::text::WideToUtf8(text, utf8)) ShowAlert(utf8.c_str());
}

void CDvApp::ShowAlertWithModalSessionType(const wchar_t* text, int type) {
  std::string utf8;
  if (text != nullptr && platform::text::WideToUtf8(text, utf8)) SendUiMessage(6040, 0, type, utf8.data());
}

void CDvApp::ShowLoadingIndicator(bool show) { SendUiMessage(6081, show ? 1 : 0, 0, nullptr); }
void CDvApp::SetLoadingMaxValue(int max) { SendUiMessage(6083, max, 0, nullptr); }

// The step goes by address because it is a fraction and the numeric arguments are integers; the
// address is valid only until this call returns.
void CDvApp::LoadingIncrementBy(float step) { SendUiMessage(6084, 0, 0, &step); }

void CDvApp::CheckCacheFile() { SendUiMessage(6039, 0, 0, nullptr); }

// Starts as allowed, so the answer stays yes unless the receiver of the message writes 0.
bool CDvApp::CanOpenSupportHMF() {
  unsigned char allowed = 1;
  SendUiMessage(6038, 0, 0, &allowed);
  return allowed != 0;
}

// Id 0 stands for the document now importing; if there is none, the message goes out with id 0.
// Built-in documents named by their id are not reported.
void CDvApp::SetCFWDocStatus(int status, unsigned long docId) {
  PDLog::TraceInfo(L"CDvApp::SetCFWDocStatus,nDocStatus=%d", status);
  if (docId != 0) {
    CPDDocument* doc = GetDocByDocID(docId);
    // The two fixed ids are compared directly, so they are filtered even when the lookup finds no
    // document.
    if (docId == 0x10000 || docId == 0xFFE0000 || (doc != nullptr && (IsInfoDoc(doc) || IsQsDoc(doc)))) return;
  } else {
    docId = m_pCurrentImportingDoc != nullptr ? m_pCurrentImportingDoc->GetDocID() : 0;
  }
  SendUiMessage(1516, static_cast<long>(docId), status, nullptr);
}

bool CDvApp::IsPowerPoint2007File(const wchar_t* type) { return PDIsPowerPoint2007File(type); }

// Sends the same command that ShareHMFObject sends later with its own type, so for a stream the
// value 2 set here is followed by 4.
int CDvApp::PreOpenDocument(const wchar_t* path) {
  if (path == nullptr) return 0;
  OnCommand(kCurrentCmdSet, 2);
  return 1;
}

// ---- documents made for an open ----------------------------------------------

// A document opened to share keeps the session view among its views; one
// opened for this participant alone (the agenda's, a received file) does
// not. The open style goes into its flags. The document keeps the
// application type the open chose for it (a stream, a converted office
// file), which NewDocument would reset.
CPDDocument* CDvApp::NewDocumentForOpen(unsigned long* docIdOut, int shareFlag, unsigned long dwOpenStyle) {
  // Read before NewDocument, which sets the context's type to 0. For a stream the context goes
  // from 4 to 0 and back to 4, and the document is then given 4.
  const int type = m_oContext.GetAppType();
  auto* doc = dynamic_cast<CPDDocument*>(NewDocument(0, docIdOut, shareFlag, dwOpenStyle, 0));
  m_oContext.SetAppType(type);
  if (doc != nullptr) doc->OnSetAppType(type);
  return doc;
}

CPDDocument* CDvApp::DocumentForOpen(unsigned long* docIdOut, bool& created, int shareFlag,
                                     unsigned long dwOpenStyle) {
  // With a reused document the other arguments have no effect: docIdOut is not written and the
  // open style is not added to its flags.
  created = m_pCurrentImportingDoc == nullptr;
  return created ? NewDocumentForOpen(docIdOut, shareFlag, dwOpenStyle) : m_pCurrentImportingDoc;
}

void CDvApp::RemoveOpenedDocument(CPDDocument* doc) {
  if (doc == nullptr) return;
  // Id 0 would name the active document instead of this one.
  if (doc->GetDocID() != 0) ClearCurrentDocument(doc->GetDocID(), 1);
}

// ---- the open -----------------------------------------------------------------------

int CDvApp::OpenDocument(const wchar_t* path, unsigned long* docIdOut, const wchar_t* displayName, int shareFlag,
                         unsigned long dwOpenStyle, unsigned long givenDocId, int openFileType) {
  // A second open is refused while one runs. The result is 1 when done, 0 when refused or failed,
  // and 2 when a conversion is still under way.
  if (GetOpeningDocStatus() != 0) return 0;
  if (path == nullptr) return 0;
  const bool known = DvVerifyFileFormat(path);
  const bool printable = DvVerifyFilePrintable(path);
  const bool canPrint = DvFindPrintApplication(path);
  // Comes before the general refusal so that a file with such an extension gets its own alert
  // instead of the unknown-format text.
  if (DvIsQTFileExt(path) && !known) {
    ShowLoadingIndicator(false);
    ShowWMAAlert(3);
    return 0;
  }
  if (!known) {
    ShowLoadingIndicator(false);
    ShowAlert(kUnknownFormat);
    return 0;
  }
  if (printable && !canPrint) {
    ShowLoadingIndicator(false);
    ShowAlert(kNoPrintApplication);
    // The document prepared for this open will receive no content, so it is removed and the
    // pointer cleared.
    if (m_pCurrentImportingDoc != nullptr) {
      RemoveOpenedDocument(m_pCurrentImportingDoc);
      m_pCurrentImportingDoc = nullptr;
    }
    return 0;
  }
  std::wstring name, ext;
  SplitFileName(path, name, ext);
  if (name.empty()) {
    ShowLoadingIndicator(false);
    ShowAlert(kUnknownFormat);
    return 0;
  }
  PreOpenDocument(path);
  // A display name replaces only the name; the extension still comes from the path, since it
  // describes the real content.
  if (displayName != nullptr) {
    std::wstring ignored;
    SplitFileName(displayName, name, ignored);
  }
  // Must be set before a branch runs: NewDocument takes the tab title and the original type from
  // these two.
  m_strOpeningFileName = name;
  m_strOpeningFileExt = ext;
  // Set only after the refusals above, which can therefore return without resetting it.
  SetOpeningDocStatus(1);

  bool ok = false;
  if (DvVerifyHMFFile(path)) {
    // A negative value means carry on to the common ending. Any other value is returned at once,
    // and OpenStoredDocument has by then reset the opening status itself.
    int early = -1;
    ok = OpenStoredDocument(path, docIdOut, shareFlag, dwOpenStyle, givenDocId, early);
    if (early >= 0) return early;
  } else if (DvVerifyPictFile(path) || DvVerifyJpegFile(path) || DvVerifyBmpFile(path) || DvVerifyPdfFile(path) ||
             DvVerifyGifFile(path) || DvVerifyPngFile(path)) {
    ok = OpenPictureOrPdf(path, docIdOut, shareFlag, dwOpenStyle, givenDocId, DvVerifyPdfFile(path));
  } else if (DvVerifyFlashFile(path) && !(DvIsEnableFlvByQT(path) && openFileType == 3)) {
    ShareHMFObject(L"TandorFlh", path, nullptr, DvGetFileSize(path), kSharingAppType, 0);
    ok = true;
  } else if (DvVerifyMediaFile(path)) {
    ok = ShareMediaFile(path, openFileType);
  } else if (printable && canPrint) {
    // Only a conversion under way keeps the open running.
    std::string utf8;
    const int converting = platform::text::WideToUtf8(path, utf8) ? OpenDocumentByPrinting(utf8.c_str()) : 0;
    // This branch returns without reaching the common ending, so it must clear the status itself.
    // On 2 the status stays set and further opens are refused meanwhile.
    if (converting != 2) SetOpeningDocStatus(0);
    return converting;
  }

  int result = ok ? 1 : 0;
  CPDDocument* importing = GetImportingDoc();
  // A nonzero delete status turns even a successful load into a failure, and the document is
  // removed.
  if (GetDeleteDocStatus() != 0 || !ok) {
    ShowLoadingIndicator(false);
    if (importing != nullptr) {
      // Both pointers are cleared before the removal, so neither still names the document while it
      // is being closed.
      if (m_pCurrentImportingDoc == importing) m_pCurrentImportingDoc = nullptr;
      SetImportingDoc(nullptr);
      RemoveOpenedDocument(importing);
    }
    SetDeleteDocStatus(0);
    result = 0;
  } else {
    // Id 0 makes SetCFWDocStatus look at m_pCurrentImportingDoc, so this must run before that
    // pointer is cleared below; afterwards the message would carry id 0.
    SetCFWDocStatus(2, 0);
    if (m_pCurrentImportingDoc != nullptr && GetActiveDoc().document == m_pCurrentImportingDoc) {
      m_pCurrentImportingDoc->NotifyViews(nullptr, kShowPage,
                                          static_cast<unsigned long>(m_pCurrentImportingDoc->GetCurrentPagePos()));
    }
    m_pCurrentImportingDoc = nullptr;
    NotifyUIZoomState();
  }
  SetOpeningDocStatus(0);
  SetImportingDoc(nullptr);
  return result;
}

bool CDvApp::OpenStoredDocument(const wchar_t* path, unsigned long* docIdOut, int shareFlag, unsigned long dwOpenStyle,
                                unsigned long givenDocId, int& early) {
  if (!CanOpenSupportHMF()) {
    // With object files not allowed, the file is first loaded into a temporary document just to
    // read its header flag, so a refused file never creates a document in the list. ShareHMFObject
    // sets that flag when it builds such a document.
    CPDDocument probe(this);
    if (probe.Load(path) && probe.GetPDDocumentHeader() != nullptr &&
        probe.GetPDDocumentHeader()->GetHMFObjectFlag()) {
      ShowAlert(kUnsupportedMedia);
      // Setting early skips the common ending of OpenDocument, so the status has to be reset here.
      SetOpeningDocStatus(0);
      early = 1;
      return false;
    }
  }
  bool created = false;
  CPDDocument* doc = DocumentForOpen(docIdOut, created, shareFlag, dwOpenStyle);
  if (doc == nullptr) return false;
  SetImportingDoc(doc);
  // The document takes the announced id before it loads, and docIdOut is rewritten because it may
  // hold the id given by NewDocument. OpenCourseMaterialFile relies on this to find the document
  // by that id afterwards.
  if (dwOpenStyle == 4 && givenDocId != 0) {
    doc->SetDocID(givenDocId);
    if (docIdOut != nullptr) *docIdOut = givenDocId;
  }
  const bool ok = doc->OpenFile(path);
  // Asked only after a successful load, when the document has its content.
  if (ok && doc->GetDocManager().IsAgendaDoc(1)) SwitchDocument(doc->GetDocID(), 1);
  if (dwOpenStyle == 2) doc->SetPathName(L"");
  return ok;
}

bool CDvApp::OpenPictureOrPdf(const wchar_t* path, unsigned long* docIdOut, int shareFlag, unsigned long dwOpenStyle,
                              unsigned long givenDocId, bool pdf) {
  bool created = false;
  CPDDocument* doc = DocumentForOpen(docIdOut, created, shareFlag, dwOpenStyle);
  if (doc == nullptr) return false;
  SetImportingDoc(doc);
  if (dwOpenStyle == 4 && givenDocId != 0) {
    doc->SetDocID(givenDocId);
    if (docIdOut != nullptr) *docIdOut = givenDocId;
  }
  doc->BeginImportFile();
  const bool ok = doc->OpenFile(path);
  // A reused document was m_pCurrentImportingDoc at the start, so a null pointer now means it was
  // dropped during the load and the document must not be touched again. For a created one the
  // pointer was null from the beginning and says nothing.
  if (pdf && !created && m_pCurrentImportingDoc == nullptr) {
    PDLog::DebugWarn(L"CDvApp::OpenDocument,m_pCurrentImportingDoc is nil,so don't call EndImportFile!");
  } else {
    doc->EndImportFile();
  }
  return ok;
}

bool CDvApp::ShareMediaFile(const wchar_t* path, int openFileType) {
  // The refusal returns false, so OpenDocument goes through its failure ending and resets the
  // opening status.
  if (!IsPresenter() && DvIsSVSFileExt(path) && openFileType == 3) {
    ShowLoadingIndicator(false);
    ShowAlertWithModalSessionType(kPresenterOnlyMedia, kModalMediaAlert);
    return false;
  }
  // ShareHMFObject reads this member to store the original file name. It is cleared after the call
  // so that a later share of web content does not pick up the old path.
  m_strSharedMediaPath = path;
  const wchar_t* component = L"TandorVdo";
  int appType = kSharingAppType;
  unsigned long size = DvGetFileSize(path);
  if (HMFFindMediaStmCompNameIfSVS(openFileType)) {
    // Set before the share because NewDocumentForOpen takes the type for a new document from the
    // context.
    GetAppContext().SetAppType(kStreamAppType);
    component = L"TandorStm";
    appType = kStreamAppType;
    size = 0;
  }
  ShareHMFObject(component, path, nullptr, size, appType, 0);
  m_strSharedMediaPath.clear();
  if (ShouldSendSnapshot()) SendPDSnapshot(0);
  return true;
}

CPDIDObject* CDvApp::CreateHMFObjectOnFile(CPDWbPage& page, const wchar_t* componentName, const wchar_t* filePath,
                                          const wchar_t* content, unsigned long fileSize) {
  return page.CreateHMFObjectOnFile(componentName, filePath, content, fileSize);
}

// The document is a new one when newDocument is set, otherwise the one already importing,
// otherwise one made here. The object always goes on a page added for it, and filePath or content
// may be null depending on the source.
int CDvApp::ShareHMFObject(const wchar_t* componentName, const wchar_t* filePath, const wchar_t* content,
                           unsigned long fileSize, int appType, int newDocument) {
  OnCommand(kCurrentCmdSet, static_cast<unsigned long>(appType));
  CPDDocument* doc = nullptr;
  bool created = false;
  if (newDocument != 0) {
    doc = NewDocumentForOpen(nullptr, 1, 0);
    created = true;
  } else if (m_pCurrentImportingDoc != nullptr) {
    doc = m_pCurrentImportingDoc;
    // A reused document did not pass through NewDocumentForOpen, so its type is set here.
    doc->OnSetAppType(appType);
  } else {
    doc = DocumentForOpen(nullptr, created, 1, 0);
  }
  if (doc == nullptr) return 0;
  doc->OnCommand(kDocumentOpened, doc->GetDocID());
  doc->BeginImportFile();
  CPDWbPage* page = doc->NewPage();
  if (page == nullptr) return 0;
  page->SetPageFrame(1, 1);
  CreateHMFObjectOnFile(*page, componentName, filePath, content, fileSize);
  if (CPDDocumentHeader* header = doc->GetPDDocumentHeader()) header->SetHMFObjectFlag(true);
  doc->SaveImportingPage();
  // Page positions count from 0, so after the third page is added the view is told 2. The struct
  // lives on the stack, and its address is valid only while the views are being notified.
  tagPDBackgroundPage added{static_cast<uint32_t>(doc->GetDocID()), static_cast<uint32_t>(doc->GetPageCount() - 1)};
  doc->NotifyViews(nullptr, kPageAdded, reinterpret_cast<unsigned long>(&added));
  doc->GetZoomContext().SetFitToWindow(-1);
  doc->EndImportFile();
  doc->SetModifiedFlag(1);
  if (!m_strSharedMediaPath.empty()) doc->SetOriginalFileName(PDUTF16String(m_strSharedMediaPath));
  // For a reused document OpenDocument sends the status and shows the page in its ending, which
  // goes by m_pCurrentImportingDoc. A document created here is not held by that pointer, so it is
  // reported by its own id.
  if (created) {
    SetCFWDocStatus(2, doc->GetDocID());
    if (GetActiveDoc().document == doc) {
      doc->NotifyViews(nullptr, kShowPage, static_cast<unsigned long>(doc->GetCurrentPagePos()));
    }
  }
  return 1;
}

int CDvApp::ShareWebContent(const wchar_t* text, int kind) {
  if (text == nullptr) return 0;
  // Cut to kDvWebContentChars; the shortened copy serves both for the name and as the content of
  // the object.
  std::wstring copy(text, std::min(std::wcslen(text), kDvWebContentChars));
  if (kind == 6) {
    // For kind 6 the whole text is kept as the name, not split at a dot; TabTitleOf later drops
    // everything up to "://".
    m_strOpeningFileName = copy;
    m_strOpeningFileExt = L"Web";
  } else {
    SplitFileName(copy, m_strOpeningFileName, m_strOpeningFileExt);
  }
  const wchar_t* component = nullptr;
  switch (kind) {
    case 1: component = L"TandorRcd"; break;
    case 2: component = L"TandorFlh"; break;
    case 3: component = L"TandorVdo"; break;
    case 4: component = L"TandorAud"; break;
    case 6: component = L"TandorWeb"; break;
    default: return 0;  // no component shows it
  }
  // The last argument forces a new document, even when another one is waiting as the importing
  // document.
  ShareHMFObject(component, nullptr, copy.c_str(), 0, kSharingAppType, 1);
  if (ShouldSendSnapshot()) SendPDSnapshot(0);
  return 1;
}

// ---- files received before the meeting ---------------------------------------------

int CDvApp::SetCourseMaterials(const uint8_t* data, size_t length) {
  if (data == nullptr || length == 0) return 0;
  if (length < 4) return 0;
  // The block is a count, then for each file a 4-byte length and that many bytes of UTF-8 path
  // without a terminator.
  const uint32_t count = ReadLe32(data);
  PDLog::TraceInfo(L"The file total number is %d", static_cast<int>(count));
  // Built aside and moved into the member only at the end, so a truncated block returns 0 and
  // leaves the earlier list as it was.
  std::vector<CourseMaterial> list;
  size_t at = 4;
  for (uint32_t i = 0; i < count; ++i) {
    // Since at never exceeds length, the subtraction cannot wrap. A count larger than the records
    // present ends here.
    if (length - at < 4) return 0;
    const uint32_t n = ReadLe32(data + at);
    at += 4;
    PDLog::TraceInfo(L"The %d file name length is %d", static_cast<int>(i), static_cast<int>(n));
    // Compared with the bytes left rather than by adding n to at, which a huge n could overflow.
    // With length 12 and at 8, n = 4 fits and n = 5 is refused.
    if (n > length - at) return 0;
    if (n == 0) {
      PDLog::TraceInfo(L"The %d filename's length is  equal to  %d", static_cast<int>(i), 0);
      continue;
    }
    CourseMaterial record;
    // The record's field holds at most 1023 bytes; a longer path could not
    // be opened as the file named.
    if (n > kCourseMaterialPathBytes) {
      // The path is skipped, but its bytes must still be passed over, or the next length would be
      // read from the middle of it.
      at += n;
      continue;
    }
    record.path.assign(reinterpret_cast<const char*>(data + at), n);
    at += n;
    std::wstring wide;
    // The wide form is only for the log; the record keeps the UTF-8 bytes.
    platform::text::Utf8ToWide(record.path, wide);
    PDLog::TraceInfo(L"The %d file name is %ls", static_cast<int>(i), wide.c_str());
    list.push_back(std::move(record));
  }
  m_courseMaterials = std::move(list);
  return 1;
}

// Opens the first unused file whose stored header matches the announced one, under the announced
// id. Files that cannot be converted, opened or read are passed over, and false means that no
// match ended in a document.
bool CDvApp::OpenCourseMaterialFile(unsigned long docId, CPDDocumentHeader& header) {
  PDLog::TraceInfo(L"start to OpenCourseMaterialFile,Current doc id is %d", static_cast<int>(docId));
  for (CourseMaterial& record : m_courseMaterials) {
    // A record serves one document only, so two identical files can answer two announcements.
    if (record.opened) continue;
    std::wstring path;
    if (!platform::text::Utf8ToWide(record.path, path)) continue;
    CPDFileArchive file;
    if (!file.OpenFile(path.c_str(), 3, 1)) continue;
    CPDDocumentHeader stored;
    const bool read = stored.ReadDocHeaderFromArchive(file);
    // Closed before the result is judged, so the file is released on either outcome and
    // OpenDocument can open it afresh.
    file.Close();
    if (!read || !SameAnnouncedHeader(stored, header)) continue;
    PDLog::TraceInfo(L"Start to open material files.");
    unsigned long id = 0;
    OpenDocument(path.c_str(), &id, nullptr, 0, 4, docId, 0);
    PDLog::TraceInfo(L"End open material files. nDocID = %d", static_cast<int>(id));
    // The lookup by the announced id decides success, not the result of OpenDocument. If nothing
    // is found, the record stays unopened and can be tried again.
    CPDDocument* doc = GetDocByDocID(docId);
    if (doc == nullptr) return false;
    doc->SetDocID(docId);
    // The open ran with share flag 0, for which NewDocument excludes the session view if there is
    // one; this lifts the exclusion.
    doc->SetExcludeView(nullptr);
    doc->SetModifiedFlag(1);
    doc->SetPreDownloadFlag(1);
    m_preDownloadDocs.push_back(static_cast<uint32_t>(docId));
    record.opened = true;
    return true;
  }
  return false;
}

// True for ids recorded by OpenCourseMaterialFile after a successful open.
bool CDvApp::IsPreDownloadDoc(unsigned long docId) const {
  for (uint32_t id : m_preDownloadDocs) {
    if (id == docId) return true;
  }
  return false;
}
