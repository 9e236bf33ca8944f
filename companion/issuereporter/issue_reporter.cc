/*
 * Takes a problem report from the prompt to a mailed or saved archive. showWindow posts RunDialog
 * to the main loop; its buttons call issueReporter or saveLog, which start the workspace's zip
 * step, and onZipTerminal later mails the archive or moves it to the chosen path. The flags
 * windowOpen_, dialogPosted_, dialogUp_ and zipping_ keep a second alert from stacking on the
 * first or appearing during the zip step. Success closes the window, while a zip or mail error
 * goes into the prompt. Titles and prompt are fetched when the controller is built, so the client
 * language must be set before that to show in them.
 */
#include "companion/issuereporter/issue_reporter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/base/bundle.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "platform/ui/file_panel.h"
#include "platform/ui/modal.h"

const char* const kIssueReporterBundleIdentifier = "com.brantel.tandor.issuereporter";

namespace {

// Fills in the first "%@" alone: "(version %@)" with "5.1" becomes "(version 5.1)". A template
// without the mark comes back unchanged.
std::string ReplaceVersion(std::string templ, const std::string& version) {
  const std::size_t at = templ.find("%@");
  if (at != std::string::npos) templ.replace(at, 2, version);
  return templ;
}

// Moves the archive to target: a rename, or across file systems a copy
// into a new file and the removal of the archive. 0 or an errno value.
int MoveFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return 0;
  // EXDEV means the two paths lie on different file systems, which rename cannot bridge; any other
  // error would stop a copy as well or needs reporting as it is.
  if (errno != EXDEV) return errno;
  const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return errno;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (out < 0) {
    // Saved before close, which may overwrite errno.
    const int e = errno;
    ::close(in);
    return e;
  }
  char buf[1 << 16];
  int err = 0;
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      break;
    }
    if (n == 0) break;
    // A short write counts as a failure too, with EIO standing in when errno holds nothing.
    if (::write(out, buf, static_cast<size_t>(n)) != n) {
      err = errno != 0 ? errno : EIO;
      break;
    }
  }
  // Some file systems report a full disk or quota only at close, so its result counts, but an
  // earlier error keeps precedence. The archive is removed only after this check; on failure the
  // partial copy goes instead.
  if (::close(out) != 0 && err == 0) err = errno;
  ::close(in);
  if (err != 0) {
    ::unlink(to.c_str());
    return err;
  }
  ::unlink(from.c_str());
  return 0;
}

// Returns the pointer by reference so that SharedIssueReporterController can fill the slot and
// ResetIssueReporterForTesting can empty it.
IssueReporterWindowController*& SharedSlot() {
  static IssueReporterWindowController* controller = nullptr;
  return controller;
}

}  // namespace

TndClientVersionKeeper& TndClientVersionKeeper::sharedInstance() {
  // Never deleted, so the keeper stays usable while other static objects are destroyed at exit.
  static TndClientVersionKeeper* keeper = new TndClientVersionKeeper();
  return *keeper;
}

std::string TndClientVersionKeeper::clientVersion() const {
  std::lock_guard<std::mutex> lock(mu_);
  return version_;
}
void TndClientVersionKeeper::setClientVersion(std::string v) {
  std::lock_guard<std::mutex> lock(mu_);
  version_ = std::move(v);
}
std::string TndClientVersionKeeper::clientLanguage() const {
  std::lock_guard<std::mutex> lock(mu_);
  return language_;
}
void TndClientVersionKeeper::setClientLanguage(std::string v) {
  std::lock_guard<std::mutex> lock(mu_);
  language_ = std::move(v);
}
void TndClientVersionKeeper::resetForTesting() {
  std::lock_guard<std::mutex> lock(mu_);
  version_.clear();
  language_.clear();
}

IssueReporterWindowController::IssueReporterWindowController() {
  initProperities();
  setPrompt();
}

void IssueReporterWindowController::initProperities() {
  logCollector_ = TndLogCollectorConfigurator::tndLogCollector();
  reportMail_ = ReportMail{};
  workspace_ = std::make_unique<IssueReporterWorkspace>();
}

// Looks the key up in the table named for the client language, "Localizable_de" for "de". With no
// language set, no loaded bundle or no entry, the English key itself is the text.
std::string IssueReporterWindowController::localize(const std::string& key) const {
  const std::string language = TndClientVersionKeeper::sharedInstance().clientLanguage();
  if (language.empty()) return key;
  if (platform::Bundle* bundle = platform::Bundle::FindLoaded(kIssueReporterBundleIdentifier))
    if (auto text = bundle->LocalizedString(key, "Localizable_" + language)) return *text;
  return key;
}

void IssueReporterWindowController::setPrompt() {
  windowTitle_ = localize("Issue Reporter");
  saveTitle_ = localize("Save");
  sendTitle_ = localize("Send Report");
  promptText_ = localize("Your log report has been generated. Do you want to send it now or save it for later?");
}

std::vector<std::string> IssueReporterWindowController::allLogs() { return logCollector_->allLogs(); }
std::vector<std::string> IssueReporterWindowController::allLatestLogs() { return logCollector_->allLatestLogs(); }

// Judges by the last component of the application folder, after trailing slashes are dropped:
// "/opt/Gala Room.app/" yields "Gala Room.app". Every other name, including the empty one left
// from "/", counts as the Forum Room.
std::string IssueReporterWindowController::getMeetingTitle() const {
  std::string folder = platform::paths::ApplicationFolder();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::size_t slash = folder.rfind('/');
  const std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
  return name == "Gala Room.app" ? localize("Gala Room") : localize("Forum Room");
}

void IssueReporterWindowController::generateReportMail() {
  // getMeetingTitle returns translated text, so it has to be compared with the translated name and
  // not with the key.
  const bool gala = getMeetingTitle() == localize("Gala Room");
  const std::string templ = gala ? localize("Problem report: Tandor Gala Room (version %@)")
                                 : localize("Problem report: Tandor Forum Room (version %@)");
  reportMail_.mailTitle = ReplaceVersion(templ, TndClientVersionKeeper::sharedInstance().clientVersion());
  reportMail_.recipient = "";
  reportMail_.mailBody = localize(
      "If a support representative asks you to send a log file, enter information about your problem here, and "
      "then send this email message with the attached log files to the support email address you have been "
      "given.");
  // These are the trace files themselves, with "" for a kind that has none; the mail program is
  // handed the zip archive instead.
  reportMail_.attachments = allLatestLogs();
}

void IssueReporterWindowController::showWindow() {
  windowOpen_ = true;
  // One pending or visible dialog is enough, and during the zip step onZipTerminal brings it back
  // if needed.
  if (dialogUp_ || dialogPosted_ || zipping_) return;
  dialogPosted_ = true;
  platform::RunLoop::Main().PostTask([this] {
    dialogPosted_ = false;
    RunDialog();
  });
}

void IssueReporterWindowController::RunDialog() {
  // Checked again because the window may have been closed, or a zip step begun, between the post
  // and this run.
  if (!windowOpen_ || dialogUp_ || zipping_) return;
  platform::ui::AlertSpec spec;
  spec.title = windowTitle_;
  spec.message = promptText_;
  spec.buttons = {sendTitle_, saveTitle_, localize("Close")};
  dialogUp_ = true;
  const int button = platform::ui::RunAlert(spec).button;
  dialogUp_ = false;
  if (button == 1) {
    issueReporter();
  } else if (button == 2) {
    saveLog();
  } else {
    windowWillClose();
  }
  // Still open and not waiting for the zip step: the dialog comes back.
  if (windowOpen_ && !zipping_) showWindow();
}

void IssueReporterWindowController::windowWillClose() {
  windowOpen_ = false;
  // The prompt still holds the error text, so the normal texts are restored for the next opening.
  if (showError_) {
    showError_ = false;
    setPrompt();
  }
}

void IssueReporterWindowController::issueReporter() {
  generateReportMail();
  // The handler arrives through the main loop, not from inside this call, so zipping_ is set here
  // before onZipTerminal clears it. It captures the bare this pointer: the controller must outlive
  // the posted task.
  zipping_ = workspace_->zipAttachmentFiles(allLatestLogs(), [this](int reason) { onZipTerminal(reason, true); });
}

void IssueReporterWindowController::saveLog() {
  platform::ui::SavePanelSpec spec;
  spec.title = "Choose the path to save the document";
  spec.name = "log.zip";
  spec.requiredExtension = "zip";
  const auto answer = platform::ui::RunSavePanel(spec);
  // A cancelled panel leaves zipping_ false, so the caller's check puts the dialog up again.
  if (!answer || answer->paths.empty()) return;
  saveURL_ = answer->paths.front();
  zipping_ = workspace_->zipAttachmentFiles(allLatestLogs(), [this](int reason) { onZipTerminal(reason, false); });
}

// Picks the errors that depend on the chosen place, such as a read-only or full file system; for
// these the user gets the save panel again instead of an error in the prompt.
bool IssueReporterWindowController::isWriteError(int err) {
  return err == EACCES || err == EPERM || err == EROFS || err == ENOSPC || err == EDQUOT;
}

void IssueReporterWindowController::onZipTerminal(int reason, bool send) {
  zipping_ = false;
  const std::string archive = workspace_->zipLogPath();
  struct stat st;
  // A normal end does not prove that an archive exists, since WriteLogArchive leaves none when
  // nothing could be added. Hence the lstat check for a regular file that follows.
  if (reason != kZipEndedNormally) {
    onZipLogFailedOnMainThread("NSTaskTerminationReason is " + std::to_string(reason));
  } else if (archive.empty() || ::lstat(archive.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    onZipLogFailedOnMainThread("Zip file is not exist.");
  } else if (send) {
    onSendReportEmailOnMainThread();
  } else {
    ::unlink(saveURL_.c_str());  // whatever was there; a failure shows in the move
    const int err = MoveFile(archive, saveURL_);
    if (err == 0) {
      onZipLogSuccessOnMainThread();
    } else if (isWriteError(err)) {
      onSaveLogFailedOnMainThread();
    } else {
      onZipLogFailedOnMainThread(std::strerror(err));
    }
  }
  // Success has closed the window by now, and a repeated saveLog may have started another zip
  // step; in both cases no dialog is due.
  if (windowOpen_ && !zipping_) showWindow();
}

void IssueReporterWindowController::onZipLogSuccessOnMainThread() { windowWillClose(); }

void IssueReporterWindowController::onZipLogFailedOnMainThread(const std::string& text) {
  showError_ = true;
  promptText_ = text;
}

// Runs the whole save again, with a new path and a freshly written archive, until it works, fails
// in another way or the user cancels the panel.
void IssueReporterWindowController::onSaveLogFailedOnMainThread() {
  showWarningWindow();
  saveLog();
}

void IssueReporterWindowController::onSendReportEmailOnMainThread() {
  TNDRError error;
  if (!workspace_->issueReporter(reportMail_, &error))
    onZipLogFailedOnMainThread(error.localizedDescription);
  else
    onZipLogSuccessOnMainThread();
}

void IssueReporterWindowController::showWarningWindow() {
  platform::ui::AlertSpec spec;
  spec.title = getMeetingTitle();
  spec.message = localize("You don't have permission to save this file!");
  spec.buttons = {localize("OK")};
  platform::ui::RunAlert(spec);
}

IssueReporterWindowController& SharedIssueReporterController() {
  if (SharedSlot() == nullptr) SharedSlot() = new IssueReporterWindowController();
  return *SharedSlot();
}

void ResetIssueReporterForTesting() {
  delete SharedSlot();
  SharedSlot() = nullptr;
  TndClientVersionKeeper::sharedInstance().resetForTesting();
}
