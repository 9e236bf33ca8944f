// What the print-to-PDF job asks of a document's own application, in
// place of the system's application lookup and its events: which kind of
// application opens a file (by extension), whether it runs, open, print to
// a named queue, count sheets, close without saving, quit. Answers are the
// job's result codes: 0 done, 98 could not be asked, 101 not handled,
// 102 a print that could not reach it, 103 a close or quit that could not
// reach it, 104 an open that could not reach it. Current() is LibreOffice
// where soffice is installed, else a driver that knows no application.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "documentshare/dvsrc/pd_doc_kinds.h"


inline constexpr int kPDPrintOk = 0;
inline constexpr int kPDPrintNoApplication = 100;
inline constexpr int kPDPrintNotSupported = -1;
inline constexpr int kPDPrintCannotAsk = 98;
inline constexpr int kPDPrintNotHandled = 101;
inline constexpr int kPDPrintCannotReachPrint = 102;
inline constexpr int kPDPrintCannotReachClose = 103;
inline constexpr int kPDPrintCannotReachOpen = 104;

// The kind by the file's extension (the converter table of pd_doc_kinds.h).
PDDocAppKind PDDocAppKindOf(const std::string& path);

class PDDocAppDriver {
 public:
  virtual ~PDDocAppDriver() = default;
  static PDDocAppDriver& Current();
  // Null restores the default; the driver is borrowed.
  static void SetForTesting(PDDocAppDriver* driver);

  // False when no application of that kind is there to open the file.
  virtual bool HasApplication(PDDocAppKind kind) = 0;
  // The running instance's process, 0 when none runs.
  virtual pid_t RunningProcess(PDDocAppKind kind) = 0;
  // Opens the document; *launched gets the process when this call started
  // one (0 when it was running).
  virtual int Open(PDDocAppKind kind, const std::string& path, pid_t* launched) = 0;
  virtual int PrintToQueue(PDDocAppKind kind, const std::string& path, const std::string& queue) = 0;
  // The workbook's sheet count; 1 when it cannot be asked or is not handled.
  virtual int SheetCount(const std::string& path) = 0;
  virtual int CloseUnsaved(PDDocAppKind kind, const std::string& path) = 0;
  virtual int Quit(PDDocAppKind kind) = 0;
  // Without a print queue: converts the document to a PDF in outFolder
  // and names it in *pdfPath; 0 done, 98 failed. Blocks; gives up (98) as
  // soon as stopFd becomes readable.
  virtual int ConvertToPdf(PDDocAppKind kind, const std::string& path, const std::string& outFolder, int stopFd,
                           std::string* pdfPath) = 0;
};

// LibreOffice without a display: every kind, each request its own process
// (argument vector, a private profile folder), started by pid and ended by
// it. Printing converts the document to PDF on a thread of the driver and
// submits that PDF to the named queue (the queue passes it through);
// converting only writes the PDF.
class LibreOfficeDriver : public PDDocAppDriver {
 public:
  // The program, or "" to look for "soffice" on the PATH.
  explicit LibreOfficeDriver(std::string soffice = {});
  ~LibreOfficeDriver() override;
  // Where soffice is ("" when it is not installed).
  static std::string FindSoffice();
  const std::string& Program() const { return m_soffice; }
  // Waits until the prints asked so far were converted and submitted.
  void WaitForPrintsForTesting();

  bool HasApplication(PDDocAppKind kind) override;
  pid_t RunningProcess(PDDocAppKind) override { return 0; }
  int Open(PDDocAppKind, const std::string&, pid_t* launched) override;
  int PrintToQueue(PDDocAppKind kind, const std::string& path, const std::string& queue) override;
  int SheetCount(const std::string&) override { return 1; }  // one print job holds every sheet
  int CloseUnsaved(PDDocAppKind, const std::string&) override { return 0; }
  int Quit(PDDocAppKind) override;
  int ConvertToPdf(PDDocAppKind kind, const std::string& path, const std::string& outFolder, int stopFd,
                   std::string* pdfPath) override;

 private:
  // Starts soffice with the arguments after its own; 0 when it failed.
  pid_t Start(const std::vector<std::string>& args);
  std::string m_soffice;
  std::string m_profile;  // private folder, made on first use
  std::vector<pid_t> m_started;
  std::mutex m_mutex;
  int m_stopFd = -1;  // ends the print threads' waits
  struct PrintRun {
    std::thread thread;
    std::unique_ptr<std::atomic<bool>> done;  // set as the thread ends
  };
  std::vector<PrintRun> m_printThreads;
};

// Records what it is asked and answers scripted codes.
class FakeDocAppDriver : public PDDocAppDriver {
 public:
  bool HasApplication(PDDocAppKind kind) override;
  pid_t RunningProcess(PDDocAppKind kind) override;
  int Open(PDDocAppKind kind, const std::string& path, pid_t* launched) override;
  int PrintToQueue(PDDocAppKind kind, const std::string& path, const std::string& queue) override;
  int SheetCount(const std::string& path) override;
  int CloseUnsaved(PDDocAppKind kind, const std::string& path) override;
  int Quit(PDDocAppKind kind) override;
  int ConvertToPdf(PDDocAppKind kind, const std::string& path, const std::string& outFolder, int stopFd,
                   std::string* pdfPath) override;

  // What a conversion writes (as NAME.pdf in the folder).
  std::vector<uint8_t> conversion;
  std::vector<PDDocAppKind> installed = {kPDAppKeynote, kPDAppTextEdit, kPDAppPowerPoint, kPDAppWord, kPDAppExcel};
  std::map<PDDocAppKind, pid_t> running;
  pid_t launches = 0;         // the pid a launch gives (0: none)
  std::map<std::string, int> codes;  // by operation name ("Open", "PrintToQueue", ...); 0 when unset
  int sheets = 1;
  // Called (outside the lock) when a print is asked.
  std::function<void()> on_print;
  std::mutex mutex;  // calls may come from the listener's thread
  std::vector<std::string> calls;

 private:
  int Answer(const std::string& call, const std::string& name);
};
