/*
 * Finds an office application for a document and has it print or convert, either through soffice
 * processes or through a scripted fake. Current() hands out the driver set by SetForTesting, or
 * else a default chosen once. In LibreOfficeDriver a print starts a thread that runs ConvertToPdf
 * and gives the PDF to the print system; ConvertToPdf starts a process, waits for its end or for
 * the stop descriptor, and checks the result. m_mutex guards the profile folder and the list of
 * started processes, while m_printThreads is used without it, so prints must be asked from one
 * thread at a time.
 */
#include "documentshare/pdui/pd_doc_app_driver.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <atomic>
#include <cctype>

#include "documentshare/pdui/pd_file_types.h"
#include "platform/base/file_io.h"
#include "platform/base/paths.h"
#include "platform/print/print_system.h"

extern char** environ;

namespace {
std::atomic<PDDocAppDriver*> g_driver{nullptr};
}  // namespace

PDDocAppKind PDDocAppKindOf(const std::string& path) { return PDDocAppKindOfExtension(PDPathExtension(path).c_str()); }

PDDocAppDriver& PDDocAppDriver::Current() {
  // The override is looked up on each call, the default only once: it lives as long as the
  // process, so a soffice installed later goes unnoticed.
  if (PDDocAppDriver* d = g_driver.load()) return *d;
  // LibreOffice where it is installed; else no application at all.
  static PDDocAppDriver* chosen = []() -> PDDocAppDriver* {
    const std::string soffice = LibreOfficeDriver::FindSoffice();
    if (!soffice.empty()) return new LibreOfficeDriver(soffice);
    auto* none = new FakeDocAppDriver();
    none->installed.clear();
    return none;
  }();
  return *chosen;
}

void PDDocAppDriver::SetForTesting(PDDocAppDriver* driver) { g_driver.store(driver); }

// Logs the full call text but looks the code up by operation name, so codes["Open"] = 104 makes
// every Open answer 104. It locks the mutex itself, and std::mutex does not nest, so callers must
// not hold it.
int FakeDocAppDriver::Answer(const std::string& call, const std::string& name) {
  std::lock_guard lock(mutex);
  calls.push_back(call);
  auto it = codes.find(name);
  return it == codes.end() ? 0 : it->second;
}

bool FakeDocAppDriver::HasApplication(PDDocAppKind kind) {
  std::lock_guard lock(mutex);
  return std::find(installed.begin(), installed.end(), kind) != installed.end();
}

pid_t FakeDocAppDriver::RunningProcess(PDDocAppKind kind) {
  std::lock_guard lock(mutex);
  auto it = running.find(kind);
  return it == running.end() ? 0 : it->second;
}

int FakeDocAppDriver::Open(PDDocAppKind kind, const std::string& path, pid_t* launched) {
  const int code = Answer("Open " + std::to_string(kind) + " " + path, "Open");
  if (launched) {
    std::lock_guard lock(mutex);
    *launched = running.count(kind) ? 0 : launches;
    // With launches at 42, the first Open of a kind gives 42 and marks it running; the next one
    // gives 0.
    if (*launched) running[kind] = *launched;
  }
  return code;
}

int FakeDocAppDriver::PrintToQueue(PDDocAppKind kind, const std::string& path, const std::string& queue) {
  if (on_print) on_print();
  return Answer("PrintToQueue " + std::to_string(kind) + " " + path + " " + queue, "PrintToQueue");
}

int FakeDocAppDriver::SheetCount(const std::string& path) {
  Answer("SheetCount " + path, "SheetCount");
  std::lock_guard lock(mutex);
  return sheets;
}

int FakeDocAppDriver::CloseUnsaved(PDDocAppKind kind, const std::string& path) {
  return Answer("CloseUnsaved " + std::to_string(kind) + " " + path, "CloseUnsaved");
}

int FakeDocAppDriver::Quit(PDDocAppKind kind) { return Answer("Quit " + std::to_string(kind), "Quit"); }

int FakeDocAppDriver::ConvertToPdf(PDDocAppKind kind, const std::string& path, const std::string& outFolder, int,
                                   std::string* pdfPath) {
  const int code = Answer("ConvertToPdf " + std::to_string(kind) + " " + path, "ConvertToPdf");
  if (code != 0) return code;
  std::string name = PDPathLastComponent(path);
  const size_t dot = name.rfind('.');
  // Only the last extension goes: a.b.docx becomes a.b. The dot > 0 test keeps a name such as
  // .docx from becoming empty.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  const std::string out = outFolder + "/" + name + ".pdf";
  std::vector<uint8_t> bytes;
  {
    std::lock_guard lock(mutex);
    bytes = conversion;
  }
  if (!platform::WriteFileAtomically(out, bytes, 0600)) return kPDPrintCannotAsk;
  if (pdfPath) *pdfPath = out;
  return 0;
}

LibreOfficeDriver::LibreOfficeDriver(std::string soffice)
    : m_soffice(soffice.empty() ? FindSoffice() : std::move(soffice)) {
  // Nobody reads this eventfd, so after one write it stays readable and ends every print thread's
  // wait, not just the first.
  m_stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

LibreOfficeDriver::~LibreOfficeDriver() {
  if (m_stopFd >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(m_stopFd, &one, sizeof one);
  }
  // The threads poll m_stopFd, so they are joined before it is closed. The profile folder goes
  // last, once no started process uses it.
  for (PrintRun& r : m_printThreads) r.thread.join();
  if (m_stopFd >= 0) close(m_stopFd);
  std::lock_guard lock(m_mutex);
  for (pid_t pid : m_started) {
    // Zero means still running. Any other answer means there is no such child left to signal, and
    // the number could belong to another process by now.
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGTERM);  // ours, by pid
      waitpid(pid, nullptr, 0);
    }
  }
  if (!m_profile.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(m_profile, ignored);
  }
}

std::string LibreOfficeDriver::FindSoffice() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    // The last entry has no colon, so min turns npos into the length: in "/usr/bin:/bin" the
    // entries are 0 to 8 and 9 to 13, then start is 14 and the loop ends.
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && dir[0] == '/') {
      const std::string candidate = dir + "/soffice";
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return {};
}

bool LibreOfficeDriver::HasApplication(PDDocAppKind kind) { return kind != kPDAppNone && !m_soffice.empty(); }

int LibreOfficeDriver::Open(PDDocAppKind, const std::string&, pid_t* launched) {
  if (launched) *launched = 0;  // each request starts its own process
  return m_soffice.empty() ? kPDPrintCannotReachOpen : 0;
}

pid_t LibreOfficeDriver::Start(const std::vector<std::string>& args) {
  if (m_soffice.empty()) return 0;
  // Held through the spawn, so that two threads share one profile folder and each pid is on the
  // list before anyone else looks.
  std::lock_guard lock(m_mutex);
  if (m_profile.empty()) {
    const std::string base = platform::paths::TemporaryItemsFolder();
    if (base.empty()) return 0;
    std::string templ = base + "/tandoroffice-XXXXXX";
    if (!mkdtemp(templ.data())) return 0;
    m_profile = templ;
  }
  std::vector<std::string> all = {m_soffice, "--headless", "--norestore", "--nologo", "--nodefault",
                                  "-env:UserInstallation=file://" + m_profile};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers reach into the strings of all, which must not change or move until posix_spawn
  // returns.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, m_soffice.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 0;
  m_started.push_back(pid);
  return pid;
}

void LibreOfficeDriver::WaitForPrintsForTesting() {
  for (PrintRun& r : m_printThreads) r.thread.join();
  m_printThreads.clear();
}

int LibreOfficeDriver::PrintToQueue(PDDocAppKind kind, const std::string& path, const std::string& queue) {
  if (m_soffice.empty()) return kPDPrintCannotReachPrint;
  const std::string base = platform::paths::TemporaryItemsFolder();
  std::string out = base + "/tandorprintout-XXXXXX";
  if (base.empty() || !mkdtemp(out.data())) return kPDPrintCannotAsk;
  // Prints that have ended are joined as the next one starts, so the
  // process-wide driver does not keep a thread for every print.
  std::erase_if(m_printThreads, [](PrintRun& r) {
    if (!r.done->load()) return false;
    r.thread.join();
    return true;
  });
  // The flag lives on the heap because the thread keeps its address while the PrintRun moves about
  // in the vector.
  auto done = std::make_unique<std::atomic<bool>>(false);
  std::atomic<bool>* ended = done.get();
  std::thread thread([this, kind, path, queue, out, ended] {
    std::string pdf;
    if (ConvertToPdf(kind, path, out, m_stopFd, &pdf) == 0)
      platform::print::PrintSystem::Current().PrintFile(queue, pdf, PDPathLastComponent(path));
    std::error_code ignored;
    std::filesystem::remove_all(out, ignored);
    ended->store(true);
  });
  m_printThreads.push_back({std::move(thread), std::move(done)});
  return 0;
}

int LibreOfficeDriver::Quit(PDDocAppKind) { return 0; }

int LibreOfficeDriver::ConvertToPdf(PDDocAppKind, const std::string& path, const std::string& outFolder, int stopFd,
                                    std::string* pdfPath) {
  const pid_t pid = Start({"--convert-to", "pdf", "--outdir", outFolder, path});
  if (!pid) return kPDPrintCannotAsk;
  // A pidfd becomes readable when the process ends, so one poll can wait for that and for the
  // stop. Without one, waitpid below does the waiting.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  bool stopped = false;
  if (pidfd >= 0) {
    pollfd p[2] = {{pidfd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    while (poll(p, 2, -1) < 0 && errno == EINTR) {
    }
    // If both are ready at once, the finished process wins and its output is kept.
    stopped = p[1].revents != 0 && !(p[0].revents & POLLIN);
    close(pidfd);
  }
  if (stopped) kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  {
    // Once reaped, the pid may be given to another process, so it must leave the list the
    // destructor signals from.
    std::lock_guard lock(m_mutex);
    m_started.erase(std::remove(m_started.begin(), m_started.end(), pid), m_started.end());
  }
  if (stopped || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return kPDPrintCannotAsk;
  std::string name = PDPathLastComponent(path);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  const std::string out = outFolder + "/" + name + ".pdf";
  if (access(out.c_str(), R_OK) != 0) return kPDPrintCannotAsk;
  if (pdfPath) *pdfPath = out;
  return 0;
}
