// Print-to-PDF conversion of office documents, the viewer's side: the job
// is set up, the file's application prints it (through the job, or by the
// UI's script on a background step), and the printed pages are imported
// into the prepared document when the job reports its end.
#include <climits>
#include <cstdlib>
#include <string>
#include <utility>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_file_checks.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_text.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

namespace {

constexpr char kUnableToShare[] = "Unable to share the document.";
constexpr char kNoOfficeApplication[] =
    "Unable to share the document. Please make sure that MS office or Keynote application is installed.";
constexpr char kEmptyDocument[] = "Unable to share this document, because the document is empty.";
constexpr char kPrinterProxyName[] = "Tandor_PDF_Printer";
constexpr int kEventNotHandledErr = -9874;
constexpr size_t kMaxPrintedPathBytes = 1023;
constexpr size_t kMaxBundlePathBytes = 512;

// The canonical path, cut to whole characters within max bytes; the path as
// given when it cannot be resolved.
std::string CanonicalPath(const char* path, size_t max) {
  std::string out = path;
  // With a null buffer realpath allocates the result, which has to be freed here after the copy.
  if (char* real = ::realpath(path, nullptr)) {
    out = real;
    std::free(real);
  }
  out.resize(DvUtf8CutLength(out, max));
  return out;
}

}  // namespace

// The job is told to close while the handle still holds it; after the reset there would be nothing
// left to tell.
void CDvApp::EndPrintJob() {
  DvPrintJob().With([](IDvPrintJob& job) { job.AECloseDocument(); });
  DvPrintJob().Reset(nullptr);
}

void CDvApp::EndWithViewer() {
  // The step's posted end finds the viewer gone (m_pAlive) and does nothing.
  m_printStep.Join();
  if (DvPrintJob().HasJob()) EndPrintJob();
  // Clearing the handlers makes finish and launch events that are already posted do nothing when
  // they run.
  DvPrintHandlers() = DvPrintEventHandlers{};
  m_pendingDocs.clear();
  if (m_pendingDocTimer.IsActive()) {
    m_pendingDocTimer.Cancel();
    gOpenPendingDocTimerValid = false;
  }
}

// Starts a conversion; the pages arrive later through PDFFinishedHandler. Returns 0 when no job
// could be set up, 1 when printing failed at once, and 2 when it is under way.
int CDvApp::OpenDocumentByPrinting(const char* path) {
  if (path == nullptr) return 0;
  DvPrintJob().Reset(nullptr);
  std::unique_ptr<IDvPrintJob> job = m_printJobFactory ? m_printJobFactory() : nullptr;
  if (job == nullptr || !job->Initialize()) {
    PDLog::DebugInfo(L"CDvApp::OpenDocument,call g_pAEPrintFile->Initialize failed");
    SetOpeningDocStatus(0);
    ShowLoadingIndicator(false);
    ShowAlert(kUnableToShare);
    job.reset();
    // The document prepared for this file would stay empty, so it is removed and the pointer
    // cleared with it.
    if (m_pCurrentImportingDoc != nullptr) {
      ClearCurrentDocument(m_pCurrentImportingDoc->GetDocID(), 1);
      m_pCurrentImportingDoc = nullptr;
    }
    return 0;
  }
  DvPrintJob().Reset(std::move(job));
  // Kept because a job printed by script has no file name of its own; PDFFinishedHandler then uses
  // this one.
  m_strPrintedFile = CanonicalPath(path, kMaxPrintedPathBytes);
  const bool office2004 = IsOffice2004(path);
  // Both flags are set before printing begins, since the posted finish and launch events are
  // dropped while their flag is false.
  DvPrintHandlers().archive = true;
  DvPrintHandlers().printerProxy = true;
  const PDUTF16String widePath(path, 1);
  bool printsItself = false;
  DvPrintJob().With([&printsItself](IDvPrintJob& j) { printsItself = j.PrintsFileItself(); });
  // These cases print through the job and wait for its result here; the rest go to the UI's script
  // on the background step.
  if (office2004 || DvPrintApplicationIsKeyNoteApp(widePath.c_str()) || printsItself) {
    PDLog::DebugInfo(L"CDvApp::OpenDocument, Begin printing using old method");
    // Starts as a failure, so that postOpenDocument cleans up unless the job reports 0.
    int ret = -1;
    const std::string file = path;
    DvPrintJob().With([&ret, &file](IDvPrintJob& j) { ret = j.AEPrintFileToPdf(file); });
    return postOpenDocument(ret);
  }
  SetCFWDocStatus(4, 0);
  PDLog::DebugInfo(L"CDvApp::OpenDocument, Begin printing using new method");
  // The two UI calls run on the step's thread; the step reaches the job only
  // through its handle. The viewer joins the step before it goes.
  DvScriptPrinter printer;
  printer.print = [this](const std::wstring& file) {
    int32_t ret = -1;
    AskUi(6093, 0, 0, const_cast<wchar_t*>(file.c_str()), nullptr, &ret, nullptr);
    return static_cast<int>(ret);
  };
  printer.expectedJobs = [this] {
    int32_t count = 0;
    AskUi(6094, 0, 0, nullptr, nullptr, &count, nullptr);
    return static_cast<int>(count);
  };
  // The end is delivered through the main run loop and may arrive after the viewer is gone, so the
  // weak pointer is tested before any member is used.
  m_printStep.Start(DvPrintJob(), std::move(printer), widePath, platform::RunLoop::Main(),
                    [this, alive = std::weak_ptr<char>(m_pAlive)](int ret) {
                      if (alive.expired()) return;
                      PDLog::DebugInfo(L"CDvApp::OpenDocument, End printing using new method,ret = %d", ret);
                      postOpenDocument(ret);
                    });
  return 2;
}

// Shared end of both printing ways. On 0 the job starts reading the printed pages and the open
// goes on; any other value removes the prepared document, ends the job and resets the open status.
int CDvApp::postOpenDocument(int ret) {
  SetCFWDocStatus(1, 0);
  if (ret == 0) {
    PDLog::DebugInfo(L"CDvApp::postOpenDocument ret = %d", ret);
    SetOpeningDocStatus(1);
    DvPrintJob().With([](IDvPrintJob& job) { job.AEStartReadPDFFile(); });
    return 2;
  }
  // Asked before EndPrintJob, while the job can still be counted.
  int jobs = 0;
  DvPrintJob().With([&jobs](IDvPrintJob& job) { jobs = job.GetPrintJobsCount(); });
  PDLog::DebugInfo(L"CDvApp::OpenDocument call AEPrintFileToPdf ret = %d,jobCount = %d", ret, jobs);
  DvPrintHandlers().printerProxy = false;
  ShowLoadingIndicator(false);
  // Result 100 selects the message about the missing application; every other failure gets the
  // general one.
  ShowAlert(ret == 100 ? kNoOfficeApplication : kUnableToShare);
  if (m_pCurrentImportingDoc != nullptr) {
    ClearCurrentDocument(m_pCurrentImportingDoc->GetDocID(), 1);
    m_pCurrentImportingDoc = nullptr;
  }
  EndPrintJob();
  SetOpeningDocStatus(0);
  return 1;
}

// Runs when the job reports its end: takes the job, imports its pages and ends it. Returns -1
// without an application, otherwise 0, even if the document turned out to be empty.
int CDvApp::PDFFinishedHandler(void*, void*, void*) {
  CDvApp* app = DvGetApp();
  if (app == nullptr) return -1;
  PDLog::DebugInfo(L"PDFFinishedHandler,Begin");
  // While this is 0, HandlePostMessage holds back a close of the document being filled; it is set
  // to 1 again after the import.
  app->SetPDFHandlerStatus(0);
  // Cleared before the import, so a second finish event finds its flag false and does not start
  // another one.
  DvPrintHandlers() = DvPrintEventHandlers{};
  // Taken out of the handle for the import: nothing can end it under the
  // import, which ends it itself when the document is closed meanwhile.
  if (std::unique_ptr<IDvPrintJob> job = DvPrintJob().Take()) {
    std::string file = job->GetImportFile();
    // Printing by script leaves the job without a file: the file being
    // converted names the document.
    if (file.empty()) file = app->m_strPrintedFile;
    const PDUTF16String path(file, 1);
    if (job->GetPageArchiveCount() >= 1 && job->GetPageCount() >= 1) {
      PDLog::DebugInfo(L"PDFFinishedHandler,Begin to open %ls", path.c_str());
      app->OpenDocument(job.get(), nullptr, path.c_str(), 1);
      PDLog::DebugInfo(L"PDFFinishedHandler,End to open %ls", path.c_str());
    } else {
      app->ShowLoadingIndicator(false);
      app->ShowAlert(kEmptyDocument);
    }
    // When the document was deleted during the import, OpenDocument has already made this call, so
    // the job can receive it twice.
    job->AECloseDocument();
    job.reset();
  }
  app->SendUiMessage(6039, 0, 0, nullptr);  // the UI checks its cache file
  app->SetPDFHandlerStatus(1);
  app->SetOpeningDocStatus(0);
  PDLog::DebugInfo(L"PDFFinishedHandler,End");
  return 0;
}

// Imports all page archives of a finished job into the prepared document, or into a new one if
// there is none. Returns 0 when there are no pages or no document, and 1 otherwise, also when the
// import was stopped.
int CDvApp::OpenDocument(IDvPrintJob* job, unsigned long* docIdOut, const wchar_t* path, int shareFlag) {
  if (job == nullptr || job->GetPageArchiveCount() < 1 || job->GetPageCount() < 1) return 0;
  PreOpenDocument(path);
  if (path != nullptr) {
    std::wstring name, ext;
    SplitFileName(path, name, ext);
    // A file name whose only dot leads (".foo") is all name.
    if (name.empty() && !ext.empty()) {
      name = L"." + ext;
      ext.clear();
    }
    m_strOpeningFileName = name;
    m_strOpeningFileExt = ext;
  }
  SetOpeningDocStatus(1);
  CPDDocument* doc = m_pCurrentImportingDoc;
  if (doc == nullptr) {
    doc = dynamic_cast<CPDDocument*>(NewDocument(0, docIdOut, shareFlag, 0, 0));
    if (doc == nullptr) {
      SetOpeningDocStatus(0);
      return 0;
    }
  }
  const unsigned long id = doc->GetDocID();
  if (docIdOut != nullptr) *docIdOut = id;
  SetImportingDoc(doc);
  ResetComboxContent();
  doc->BeginImportFile();
  doc->OnSetAppType(2);
  doc->OnCommand(10101, id);

  const int archives = job->GetPageArchiveCount();
  // The progress range is 100 units per archive: three archives give 300, and each import below is
  // passed its 100.
  SendUiMessage(6083, static_cast<long>(archives) * 100, 0, nullptr);
  bool stopped = false;
  for (int i = 0; i < archives; ++i) {
    ImportPrintArchive(job->GetPageArchiveAt(i), doc, 100);
    // The flags are looked at after each archive, so a stop takes effect only once the current one
    // is in.
    if (GetDeleteDocStatus() != 0 || m_nExitMeeting != 0) {
      stopped = true;
      break;
    }
  }
  doc->SetModifiedFlag(1);
  OnCommand(10139, id);
  OnCommand(IsRovanta() ? 10144 : 10148, 0);  // fit the whole page, or the page width
  doc->EndImportFile();
  // The view follows the import only if the user has not moved to another document meanwhile.
  if (GetActiveDoc().document == doc) {
    SetCurrentDocumentByDocID(id);
    SwitchDocument(id, 1);
  }
  // The delete request is carried out only now, after EndImportFile, when nothing writes into the
  // document any more.
  if (GetDeleteDocStatus() != 0) {
    job->AECloseDocument();
    SetOpeningDocStatus(0);
    ClearCurrentDocument(id, 1);
    if (m_pCurrentImportingDoc == doc) m_pCurrentImportingDoc = nullptr;
    doc = nullptr;
  }
  // Cleared after its last use here; left set, it would stop the next import after its first
  // archive.
  SetDeleteDocStatus(0);
  SetImportingDoc(nullptr);
  ShowLoadingIndicator(false);
  if (m_nExitMeeting != 0) SendUiMessage(6031, 0, 0, nullptr);
  // The completion messages and status 2 are for an import that took in every archive without a
  // stop.
  if (!stopped) {
    SendUiMessage(1520, 0, 0, m_strPrintedFile.data());
    SendUiMessage(1522, 0, 0, nullptr);
    SetCFWDocStatus(2, 0);
    m_pCurrentImportingDoc = nullptr;
    NotifyUIZoomState();
  }
  return 1;
}

// Passes the process to the job when the launched application is the printer proxy. Only the first
// 512 bytes of the path are searched, and the code for an unhandled event is returned in either
// case.
int CDvApp::AppEventHandler(pid_t process, const std::string& bundlePath) {
  const std::string path = bundlePath.substr(0, kMaxBundlePathBytes);
  if (path.find(kPrinterProxyName) != std::string::npos) {
    DvPrintJob().With([process](IDvPrintJob& job) { job.SetPrinterProxyPSN(process); });
  }
  return kEventNotHandledErr;
}

void CDvApp::SetExitMeetingFlag(int flag) {
  // Stored first, since a running OpenDocument reads it between archives.
  m_nExitMeeting = flag;
  if (flag == 0) return;
  bool listening = false;
  DvPrintJob().With([&listening](IDvPrintJob& job) { listening = job.GetThreadState(); });
  if (!listening) return;
  // Turned off before the job ends, so a finish event already posted does not start an import.
  // With the job gone no import is left to react to the flags, and they are cleared here.
  DvPrintHandlers().archive = false;
  EndPrintJob();
  SetDeleteDocStatus(0);
  m_nExitMeeting = 0;
  SetOpeningDocStatus(0);
}

// The flag is tested when the task runs, not when it is posted, so a conversion cancelled in
// between is not imported.
void DvPostPrintFinishedEvent() {
  platform::RunLoop::Main().PostTask([] {
    if (DvPrintHandlers().archive) CDvApp::PDFFinishedHandler(nullptr, nullptr, nullptr);
  });
}

// The path is copied into the task, because the caller's string may be gone when the main loop
// runs it.
void DvPostAppLaunchedEvent(pid_t process, const std::string& bundlePath) {
  platform::RunLoop::Main().PostTask([process, bundlePath] {
    if (DvPrintHandlers().printerProxy) CDvApp::AppEventHandler(process, bundlePath);
  });
}
