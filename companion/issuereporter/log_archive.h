// The report's zip archive and the mail that carries it. The archive is
// written with libarchive (deflate, each entry under its file name alone)
// on a worker thread; its end is posted to the main run loop. It lives in
// the user's private temporary folder, is created afresh for every report
// and stays there until the next one, for the mail program reads it later.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "outside/tndrerror/tndr_error.h"

// How the zip step ended: 1 it ran to its end (whether or not it wrote an
// archive), 2 it could not run.
inline constexpr int kZipEndedNormally = 1;
inline constexpr int kZipCouldNotRun = 2;

// Writes the archive: a new file (never through a link, never over an
// existing file; mode 0600) holding every path of files that is a regular
// file of the user, each read through a descriptor opened without
// following links. Empty paths, other files and a second file of the same
// name are left out. No archive is left when no entry could be written.
bool WriteLogArchive(const std::vector<std::string>& files, const std::string& archivePath);

struct ReportMail {
  std::string recipient;
  std::string mailTitle;
  std::string mailBody;
  std::vector<std::string> attachments;
};

extern const char* const IssueReporterErrorDomain;

// Starts a program with an argument vector (argv[0] is the program, looked
// up in PATH) without waiting for it; false when it cannot start.
using ProgramStarter = std::function<bool(const std::vector<std::string>& argv)>;
bool SpawnProgram(const std::vector<std::string>& argv);

class IssueReporterWorkspace {
 public:
  IssueReporterWorkspace();
  ~IssueReporterWorkspace();  // waits for a zip step still running

  // <private temporary folder>/Log.zip; "" when there is no such folder.
  std::string zipLogPath() const;
  void setZipFolderForTesting(std::string folder) { zipFolder_ = std::move(folder); }

  // False and nothing else for an empty list; otherwise removes the last
  // report's archive, zips the files on a worker thread and calls handler
  // on the main run loop with how the step ended.
  bool zipAttachmentFiles(const std::vector<std::string>& files, std::function<void(int reason)> handler);

  // The mail program's arguments: subject, body and the archive; the
  // recipient is the user's to enter.
  static std::vector<std::string> mailArguments(const ReportMail& mail, const std::string& attachment);
  // Starts the mail program with the archive; false with the reason when
  // it could not be started.
  bool issueReporter(const ReportMail& mail, TNDRError* error);
  void setStarter(ProgramStarter starter) { starter_ = std::move(starter); }
  // Tests: waits until the zip step has written its archive (its end is
  // then waiting on the main loop).
  void waitForZipForTesting() {
    if (worker_.joinable()) worker_.join();
  }

 private:
  std::string zipFolder_;
  ProgramStarter starter_;
  std::thread worker_;
};
