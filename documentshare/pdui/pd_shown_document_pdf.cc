// The shown document as PDF, from the document view's menu and keys: save
// as PDF through the exporter, and print the exporter's pages through the
// print dialog (or through the print-to-PDF road).
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_pd_mod.h"
#include "documentshare/pdui/pd_bundle.h"
#include "documentshare/pdui/pd_ui_mgr.h"
#include "documentshare/pdui/pd_virtual_printer.h"
#include "documentshare/pdui/pd_write_failure.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "platform/base/file_io.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/pdf.h"
#include "platform/ui/file_panel.h"
#include "platform/ui/key_event.h"
#include "platform/ui/menu.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/print_panel.h"

namespace {

constexpr char kPrintTitle[] = "Print";
constexpr char kSaveTitle[] = "Save as PDF";
constexpr char kProposedName[] = "Shared document.pdf";
constexpr char kJobName[] = "Shared document";
constexpr char kPrintFailedMessage[] = "The document could not be printed.";
constexpr char kNotPrintedMessage[] = "The document could not be printed";
constexpr char kNothingToPrintMessage[] =
    "Nothing was printed: no document has been shared yet at this point of the recording.";
constexpr char kNothingToSaveMessage[] =
    "Nothing was saved: no document has been shared yet at this point of the recording.";
// The document shown: the active one.
constexpr int kShownDocument = 0;

std::optional<std::string> AskForPdf(const char* title) {
  platform::ui::SavePanelSpec spec;
  spec.title = title;
  spec.name = kProposedName;
  spec.requiredExtension = "pdf";
  const std::optional<platform::ui::FilePanelAnswer> answer = platform::ui::RunSavePanel(spec);
  // No answer and an answer without a path both count as no choice, and the callers then end
  // quietly.
  if (!answer || answer->paths.empty()) return std::nullopt;
  return answer->paths.front();
}

// The exporter's status once it ended; -1 when it could not be waited for.
int WaitForExporter(pid_t pid) {
  int status = 0;
  pid_t got;
  // Only an interrupted wait is repeated; any other error leaves got negative and becomes -1
  // below.
  while ((got = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (got != pid) return -1;
  // An exit code of 3 comes back as 3, but an exporter ended by a signal gives -1, so 0 always
  // means a normal, successful exit.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether the shown document has a page: before the presenter shares one
// there is nothing to print or save.
bool HasShownPages(CPDMod& mod) {
  const int shown = mod.GetCurrentDocID();
  return shown != 0 && mod.GetPageCount(shown) > 0;
}

}  // namespace

void CPDBundle::SaveShownDocumentAsPDF() {
  if (!Ready()) return;
  // Checked before the panel opens, so the user is not asked to name a file that has nothing to
  // hold.
  if (!HasShownPages(*m_pPDMod)) {
    m_pPDUIMgr->ShowAlert(kNothingToSaveMessage);
    return;
  }
  const std::optional<std::string> path = AskForPdf(kSaveTitle);
  if (path) SaveASDocumentForPDF(kShownDocument, path->c_str());
}

// Takes the print-to-PDF road in two halves. This half asks for the target, waits for the
// exporter's PDF and submits it to the job's queue; EndShownPrint later writes what the listener
// received. Without a queue the exporter's PDF is written to the target right here. A print still
// under way, seen by m_pShownPrint, makes the call do nothing.
void CPDBundle::PrintShownDocument() {
  if (!Ready() || m_pShownPrint) return;
  if (!HasShownPages(*m_pPDMod)) {
    m_pPDUIMgr->ShowAlert(kNothingToPrintMessage);
    return;
  }
  const std::optional<std::string> path = AskForPdf(kPrintTitle);
  if (!path || !CheckPdfDestination(path->c_str(), kNotPrintedMessage)) return;
  auto fail = [this] {
    if (m_pPDUIMgr) m_pPDUIMgr->ShowAlert(kPrintFailedMessage);
  };
  // The pages first, as the save draws them: the stored document into a
  // work folder of its own, the exporter's PDF beside it.
  const std::string folder = FreshWorkFolder("print_", m_nPrintCounter);
  if (folder.empty() || m_pPDMod->SaveAsForPDF(kShownDocument, folder.c_str(), "", path->c_str()) != 1) {
    fail();
    return;
  }
  const std::string pages = folder + "/print.pdf";
  const pid_t exporter = StartExporter(folder, pages.c_str(), "save");
  if (exporter == 0) return;  // reported
  // The exporter is waited for right here, and a child's exit can be collected only once, so its
  // pid comes off the shared list first.
  std::erase(m_exporters, exporter);
  if (WaitForExporter(exporter) != 0) {
    fail();
    return;
  }

  auto job = std::make_unique<CAEPrintFile>();
  if (m_shownPrintOptions) job->SetListenerOptionsForTesting(*m_shownPrintOptions);
  // On failure the local job is destroyed on return, and its destructor removes a queue that was
  // installed.
  if (!job->Initialize()) {
    fail();
    return;
  }
  if (!job->IsQueueInstalled()) {
    // No print server: the pages are the print.
    std::vector<uint8_t> bytes;
    std::string error;
    if (!platform::ReadFile(pages, CAEPrintFile::kMaxJobBytes, bytes)) {
      fail();
    } else if (!platform::WriteFileAtomically(*path, bytes, 0644, &error)) {
      const std::string message = std::string(kNotPrintedMessage) + ": " + PDWriteFailureInWords(error, *path) + ".";
      if (m_pPDUIMgr) m_pPDUIMgr->ShowAlert(message.c_str());
    }
    // Needed whether or not the file was written: it puts back the default printer that Initialize
    // changed.
    job->AECloseDocument();
    return;
  }
  m_pShownPrint = std::move(job);
  m_shownPrintTarget = *path;
  // The listener posts its end on its own thread; the file is written on
  // the main loop.
  m_shownPrintEnd = platform::ScopedObserver(
      platform::NotificationCenter::Default(), kPDFFinishHandlerNotification, [](const platform::Notification&) {
        // Only posts a task, because EndShownPrint destroys the job and so joins the listener's
        // thread; called directly on that thread, it would wait for itself.
        platform::RunLoop::Main().PostTask([] { CPDBundle::GetInstance()->EndShownPrint(true); });
      });
  m_pShownPrint->SetNeedArchiveCount(1);
  // Comes before the submission because starting the listener drops the archives held so far.
  m_pShownPrint->AEStartReadPDFFile();
  // After a refused submission no data would come and the listener would keep waiting, so the job
  // is ended at once.
  if (m_pShownPrint->AEPrintPdfToQueue(pages, PDPathLastComponent(*path)) != kPDPrintOk) EndShownPrint(false);
}

// Prints through the dialog without a queue or listener: the exporter's PDF is loaded into memory
// and its pages are drawn on request. The call returns only after the exporter and then the panel
// are done.
void CPDBundle::PrintShownDocumentInDialog() {
  if (!Ready() || IsPrintingShownDocument()) return;
  if (!HasShownPages(*m_pPDMod)) {
    m_pPDUIMgr->ShowAlert(kNothingToPrintMessage);
    return;
  }
  auto fail = [this] {
    if (m_pPDUIMgr) m_pPDUIMgr->ShowAlert(kPrintFailedMessage);
  };
  const std::string folder = FreshWorkFolder("print_", m_nPrintCounter);
  // With an empty folder this path is meaningless, but the next test returns before anything uses
  // it.
  const std::string pages = folder + "/print.pdf";
  if (folder.empty() || m_pPDMod->SaveAsForPDF(kShownDocument, folder.c_str(), "", pages.c_str()) != 1) {
    fail();
    return;
  }
  const pid_t exporter = StartExporter(folder, pages.c_str(), "save");
  if (exporter == 0) return;  // reported
  std::erase(m_exporters, exporter);
  std::vector<uint8_t> bytes;
  std::unique_ptr<platform::gfx::PdfDocument> doc;
  // The order matters: the file is read only after a successful exit, and parsed only if it was
  // read within the size limit. A failure at any step leaves doc null for the test below.
  if (WaitForExporter(exporter) == 0 && platform::ReadFile(pages, platform::gfx::PdfDocument::kMaxBytes, bytes))
    doc = platform::gfx::PdfDocument::FromData(bytes);
  if (!doc || doc->page_count() == 0) {
    fail();
    return;
  }
  platform::ui::PrintJobSpec spec;
  spec.title = kJobName;
  spec.page_count = doc->page_count();
  // The first page's size serves for the whole job; each page is drawn into that rectangle.
  spec.page_size = doc->PageSize(0);
  // Captures by reference, so doc and spec have to outlive the panel; both are locals of this
  // method, which RunPrintPanel returns to.
  spec.draw_page = [&doc, &spec](int page, platform::gfx::Context& context) {
    context.DrawPdfPage(*doc, page, platform::gfx::Rect(0, 0, spec.page_size.width, spec.page_size.height));
  };
  m_bPrintDialogUp = true;
  std::string failure;
  const platform::ui::PrintOutcome outcome = platform::ui::RunPrintPanel(spec, &failure);
  // No return lies between setting and clearing the flag, so it cannot stay set after the panel
  // closes.
  m_bPrintDialogUp = false;
  // Any outcome other than a failure ends without an alert.
  if (outcome != platform::ui::PrintOutcome::kFailed) return;
  if (failure.empty()) {
    fail();
  } else if (m_pPDUIMgr) {
    // Printed to a file that could not be written: why, in a user's words.
    const std::string message =
        std::string(kNotPrintedMessage) + ": " + PDWriteFailureInWords(failure, PDFailedFile(failure)) + ".";
    m_pPDUIMgr->ShowAlert(message.c_str());
  }
}

void CPDBundle::EndShownPrint(bool arrived) {
  // A second call finds no job and does nothing, for instance when a posted end arrives after a
  // refused submission was already cleaned up.
  if (!m_pShownPrint) return;
  // Stops observing before the job is taken down, so its end cannot queue another call through
  // this observer.
  m_shownPrintEnd = platform::ScopedObserver();
  std::unique_ptr<CAEPrintFile> job = std::move(m_pShownPrint);
  bool written = false;
  std::string error;
  if (arrived && job->GetPageArchiveCount() == 1) {
    CPDMemArchive* archive = job->GetPageArchiveAt(0);
    // Takes the received size and not the buffer's, which leaves out the zeros that FillArchive
    // adds after the data.
    const std::vector<uint8_t> bytes(archive->GetBuffer(), archive->GetBuffer() + archive->GetArchiveSize());
    written = !bytes.empty() && platform::WriteFileAtomically(m_shownPrintTarget, bytes, 0644, &error);
  }
  job->AECloseDocument();
  job.reset();  // joins the listener
  if (written || !m_pPDUIMgr) return;
  // No error text means the write was never tried or gave no reason, such as when no archive
  // arrived; the general message is shown then.
  if (error.empty()) {
    m_pPDUIMgr->ShowAlert(kPrintFailedMessage);
  } else {
    const std::string message =
        std::string(kNotPrintedMessage) + ": " + PDWriteFailureInWords(error, m_shownPrintTarget) + ".";
    m_pPDUIMgr->ShowAlert(message.c_str());
  }
}

void CPDBundle::ShowDocumentMenu(platform::ui::Window* window, platform::gfx::Point at) {
  if (!Ready()) return;
  platform::ui::Menu menu;
  const int print = menu.AddItem("Print\u2026");
  const int save = menu.AddItem("Save as PDF\u2026");
  // Only printing is disabled while a print is under way; saving remains available.
  menu.SetItemEnabled(print, !IsPrintingShownDocument());
  const int chosen = menu.PopUp(window, at);
  if (chosen == print) PrintShownDocumentInDialog();
  if (chosen == save) SaveShownDocumentAsPDF();
}

bool CPDBundle::HandleDocumentKey(const platform::ui::KeyEvent& e) {
  using platform::ui::KeyEvent;
  // Repeats are ignored, so holding the key down does not ask for the same command again and
  // again.
  if (e.type != KeyEvent::Type::kDown || e.key != KeyEvent::Key::kCharacter || e.is_repeat) return false;
  // The three modifiers must be exactly the shortcut one: with Shift or Alt added, the key is left
  // to others. Modifiers outside this mask are not looked at.
  if ((e.modifiers & (platform::ui::kShortcut | platform::ui::kShift | platform::ui::kAlt)) != platform::ui::kShortcut)
    return false;
  // The capital is accepted because Caps Lock can produce it without Shift. True means the key was
  // taken, even if the command ends up doing nothing.
  if (e.text == "p" || e.text == "P") {
    PrintShownDocumentInDialog();
    return true;
  }
  if (e.text == "s" || e.text == "S") {
    SaveShownDocumentAsPDF();
    return true;
  }
  return false;
}
