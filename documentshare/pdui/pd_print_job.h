// One print-to-PDF job: the print queue installed for it, the listener
// thread that takes the printed PDF data as page archives, and the close
// step that runs once whichever of the listener's end and the viewer's
// close comes first. The listener listens only while the job waits for
// data, takes connections only from this user's processes and from the
// print server's backend, and caps one print job at kMaxJobBytes. Its end
// is posted as "PDFFinishHandlerNotification"; the UI manager hands it to
// the main loop, where the viewer imports the pages.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "documentshare/pdui/pd_doc_app_driver.h"
#include "documentshare/pdui/pd_print_data.h"

class CPDMemArchive;

inline constexpr char kPDFFinishHandlerNotification[] = "PDFFinishHandlerNotification";

class CAEPrintFile {
 public:
  static constexpr uint64_t kMaxJobBytes = uint64_t(512) << 20;

  struct ListenerOptions {
    uint16_t port = 9120;
    int firstJobChecks = 3;
    std::chrono::milliseconds firstJobWait{1000};
    std::chrono::milliseconds spreadsheetWait{500};
    uint64_t maxJobBytes = kMaxJobBytes;
    // Owners whose connections are taken; empty: this user and the print
    // server's backend user ("lp").
    std::vector<uid_t> allowedOwners;
    std::string procNetTcp = "/proc/net/tcp";
    // Called on the listener's thread once it listens.
    std::function<void()> onListening;
    // The queue's description file ("": the one beside the code).
    std::string printerDescription;
  };

  CAEPrintFile();
  ~CAEPrintFile();  // stops and joins the listener, frees the archives
  CAEPrintFile(const CAEPrintFile&) = delete;
  CAEPrintFile& operator=(const CAEPrintFile&) = delete;

  // Saves the default printer and installs the queue. Without a print
  // server nothing is installed and it still succeeds.
  bool Initialize();
  bool IsQueueInstalled() const { return m_bQueueInstalled; }
  // Prints the document to the queue through its own application (the
  // document driver): 0 started, 100 no application for it, -1 not a kind
  // of document this route prints, else the failing step's code. Office
  // documents are printed from a working copy made in a private folder.
  // Without a queue (no print server) nothing is printed: the listener's
  // thread has a working copy converted to PDF and takes that file as the
  // one page archive.
  int AEPrintFileToPdf(const std::string& document);
  // Prints a PDF file as it is (the queue passes PDF through unchanged)
  // as one job titled title: 0 submitted, 98 without a queue or when the
  // print server refused the job.
  int AEPrintPdfToQueue(const std::string& pdf, const std::string& title);
  PDDocAppKind GetAppKind() const { return m_kind; }
  const std::string& GetImportFile() const { return m_document; }
  const std::string& GetWorkingCopy() const { return m_workingCopy; }
  // The private 0700 folder of the working copies ("" when it cannot be
  // made); their counter starts at 1 in each process.
  static std::string WorkingCopyFolder();
  static void ResetWorkingCopyCounterForTesting();
  // The close step, once.
  int AECloseAppOnly();
  // Close step, the launched application's process ended (by its pid),
  // default printer restored, queue removed, working copy deleted.
  int AECloseDocument();
  // No job waiting on the queue and no archive received.
  bool IsCanCancel();

  // Starts the listener (after dropping any archives). 0.
  int AEStartReadPDFFile();
  int GetPageCount();
  bool AddPageArchive(CPDMemArchive* archive);  // takes it when added
  int GetPageArchiveCount();
  CPDMemArchive* GetPageArchiveAt(int index);

  void SetNeedArchiveCount(int n) { m_nNeedArchiveCount = n; }
  int GetNeedArchiveCount() const { return m_nNeedArchiveCount; }
  void SetXLSEventFlag(bool on) { m_bXLSEvent = on; }
  bool GetXLSEventFlag() const { return m_bXLSEvent; }
  void SetThreadState(bool on) { m_bThreadRunning = on; }
  bool GetThreadState() const { return m_bThreadRunning; }
  void SetAcceptSocket(int fd) { m_nAcceptSocket = fd; }
  int GetAcceptSocket() const { return m_nAcceptSocket; }
  static int GetPrintJobsCount();

  // The document application's side of the close step, and the process
  // the job launched (0 when none).
  std::function<void()> closeDocumentInApplication;
  void SetLaunchedProcess(pid_t pid) { m_launchedPid = pid; }
  void SetWorkingCopy(std::string path) { m_workingCopy = std::move(path); }
  const char* GetSavedDefaultPrinter() const { return m_savedDefault; }
  // A job larger than the cap, or a listener that could not listen.
  bool ListenerFailed() const { return m_bListenerFailed; }

  void SetListenerOptionsForTesting(ListenerOptions options) { m_options = std::move(options); }
  // Waits for the listener's end.
  void JoinListenerForTesting();

 private:
  void ArchiveThread();
  // Reads one connection to its end into archive; false when the job
  // grew past the cap or the listener was stopped.
  bool ReadConnection(int fd, CPDMemArchive& archive);
  bool PeerAllowed(int fd);
  // Waits up to span (or until stopped); false when stopped.
  bool Pause(std::chrono::milliseconds span);
  void StopListener();
  void RemoveQueue();

  std::mutex m_mutex;  // archives and the close step
  std::vector<std::unique_ptr<CPDMemArchive>> m_archives;
  bool m_bDocumentClosed = false;
  std::atomic<int> m_nNeedArchiveCount{1};
  std::atomic<bool> m_bXLSEvent{false};
  std::atomic<bool> m_bThreadRunning{false};
  std::atomic<int> m_nAcceptSocket{-1};
  std::atomic<bool> m_bListenerFailed{false};
  int m_stopFd = -1;  // eventfd: the listener's stop signal
  std::thread m_thread;
  char m_savedDefault[512] = {};
  int PrintOffice(PDDocAppKind kind);
  bool MakeWorkingCopy();
  void ConvertThread();
  bool m_bConvertOnly = false;
  pid_t m_launchedPid = 0;
  PDDocAppKind m_kind = kPDAppNone;
  bool m_bAppRunning = false;
  std::string m_document;
  bool m_bQueueInstalled = false;
  std::string m_workingCopy;
  ListenerOptions m_options;
};
