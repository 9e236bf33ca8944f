// The problem reporter's dialog: it offers the newest trace files as one
// zip archive, to save where the user chooses or to hand to the user's
// mail program. On this system the dialog is an alert with the prompt and
// the "Send Report", "Save" and "Close" buttons; it stays up (showing the
// failure in its prompt) until a report went out or the user closes it.
// Main thread only, apart from the zip step.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "companion/issuereporter/log_archive.h"
#include "companion/issuereporter/log_collector.h"

extern const char* const kIssueReporterBundleIdentifier;

class TndClientVersionKeeper {
 public:
  static TndClientVersionKeeper& sharedInstance();
  std::string clientVersion() const;
  void setClientVersion(std::string v);
  std::string clientLanguage() const;
  void setClientLanguage(std::string v);
  void resetForTesting();

 private:
  mutable std::mutex mu_;
  std::string version_;
  std::string language_;
};

class IssueReporterWindowController {
 public:
  IssueReporterWindowController();

  // Puts the dialog up (from the main loop) unless it is up already.
  void showWindow();
  bool isWindowOpen() const { return windowOpen_; }
  // The dialog's texts as they stand.
  const std::string& windowTitle() const { return windowTitle_; }
  const std::string& promptText() const { return promptText_; }
  const std::string& saveTitle() const { return saveTitle_; }
  const std::string& sendReportTitle() const { return sendTitle_; }
  bool showError() const { return showError_; }

  std::string localize(const std::string& key) const;
  void setPrompt();
  std::vector<std::string> allLogs();
  std::vector<std::string> allLatestLogs();
  std::string getMeetingTitle() const;
  void generateReportMail();
  const ReportMail& reportMail() const { return reportMail_; }

  // The buttons.
  void issueReporter();
  void saveLog();
  void windowWillClose();

  void onZipTerminal(int reason, bool send);
  static bool isWriteError(int err);

  TndLogCollector& logCollector() { return *logCollector_; }
  IssueReporterWorkspace& workspace() { return *workspace_; }
  const std::string& saveURL() const { return saveURL_; }

 private:
  void initProperities();
  void RunDialog();
  void onZipLogSuccessOnMainThread();
  void onZipLogFailedOnMainThread(const std::string& text);
  void onSaveLogFailedOnMainThread();
  void onSendReportEmailOnMainThread();
  void showWarningWindow();

  std::unique_ptr<TndLogCollector> logCollector_;
  ReportMail reportMail_;
  std::unique_ptr<IssueReporterWorkspace> workspace_;
  std::string saveURL_;
  bool showError_ = false;
  bool windowOpen_ = false;
  bool dialogUp_ = false;
  bool dialogPosted_ = false;
  bool zipping_ = false;
  std::string windowTitle_, promptText_, saveTitle_, sendTitle_;
};

// The process's one dialog, made on first use.
IssueReporterWindowController& SharedIssueReporterController();
void ResetIssueReporterForTesting();
