/*
 * Carries one print-to-PDF job from the document to PDF bytes held as archives. Initialize tries
 * to install the queue, and that picks the route: with a queue, data printed to it arrives at
 * ArchiveThread over a loopback port; without one, ConvertThread converts a working copy.
 * AEPrintFileToPdf has to run before AEStartReadPDFFile on the second route, because it makes the
 * copy and selects the thread. Both threads add archives under m_mutex and, unless stopped through
 * m_stopFd, finish with the close step and a notification.
 */
#include "documentshare/pdui/pd_print_job.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "documentshare/pdui/pd_virtual_printer.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "platform/base/file_io.h"
#include "platform/base/paths.h"
#include "platform/base/notification_center.h"
#include "platform/print/print_system.h"

namespace {

constexpr size_t kReceiveBytes = 4096;
constexpr int kBacklog = 255;

// A /proc table (its size is not known beforehand), at most 64 MiB.
bool ReadProcText(const std::string& path, std::string& out) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // End of file, a read error and the size limit all stop here, and what was gathered so far is
    // still used; a socket listed beyond the limit counts as not found.
    if (n <= 0 || out.size() + size_t(n) > (size_t(64) << 20)) break;
    out.append(buffer, size_t(n));
  }
  close(fd);
  return !out.empty();
}

// Resetting the descriptor to -1 makes a second call harmless, and a descriptor that was never
// opened is accepted too.
void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The job's bytes into the archive in one write, its buffer sized once (in
// whole 4096-byte steps, zeros after the data).
bool FillArchive(CPDMemArchive& archive, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return true;
  // Rounds up to whole steps: 5000 bytes give 9095 / 4096 = 2 steps, so 8192, while exactly 4096
  // bytes stay 4096.
  const unsigned long rounded = (static_cast<unsigned long>(bytes.size()) + 4095) / 4096 * 4096;
  return archive.Reserve(rounded) && archive.Write(bytes.data(), bytes.size()) == static_cast<long>(bytes.size());
}

}  // namespace

namespace {
std::atomic<int> g_workingCopyCounter{1};

// Copies source into a new file dest (made here, 0600); false on any
// failure, leaving no dest behind.
bool CopyIntoNewFile(const std::string& source, const std::string& dest) {
  // O_NONBLOCK keeps the open from hanging when the path is a FIFO without a writer; reads of
  // regular files are unaffected.
  const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return false;
  // O_EXCL makes the open fail if the name exists, which is why MakeWorkingCopy unlinks the name
  // first.
  const int out = open(dest.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  bool ok = out >= 0;
  char buffer[65536];
  while (ok) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    for (ssize_t done = 0; ok && done < n;) {
      const ssize_t w = write(out, buffer + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) ok = false;
      else done += w;
    }
  }
  close(in);
  // A write error may be reported only at close, so a failed close fails the copy as well.
  if (out >= 0 && close(out) != 0) ok = false;
  // Deletes only a file this call created; when the open failed, whatever has that name is left
  // alone.
  if (!ok && out >= 0) unlink(dest.c_str());
  return ok;
}
}  // namespace

std::string CAEPrintFile::WorkingCopyFolder() {
  // Runs once per process and its result is kept, a failure included: after an empty result, later
  // calls return the empty string without trying again.
  static const std::string folder = [] {
    const std::string base = platform::paths::TemporaryItemsFolder();
    if (base.empty()) return std::string();
    std::string templ = base + "/tandorprint-XXXXXX";
    return mkdtemp(templ.data()) ? templ : std::string();
  }();
  return folder;
}

void CAEPrintFile::ResetWorkingCopyCounterForTesting() { g_workingCopyCounter = 1; }

int CAEPrintFile::AEPrintFileToPdf(const std::string& document) {
  PDDocAppDriver& driver = PDDocAppDriver::Current();
  const PDDocAppKind kind = PDDocAppKindOf(document);
  if (kind == kPDAppNone) return kPDPrintNotSupported;
  if (!driver.HasApplication(kind)) return kPDPrintNoApplication;
  m_document = document;
  m_kind = kind;
  if (!m_bQueueInstalled) {
    // Nothing is converted here; the flag makes AEStartReadPDFFile start ConvertThread instead of
    // the listener.
    m_bConvertOnly = true;
    return MakeWorkingCopy() ? kPDPrintOk : kPDPrintCannotAsk;
  }
  if (kind == kPDAppPowerPoint || kind == kPDAppWord || kind == kPDAppExcel) return PrintOffice(kind);
  // Keynote and TextEdit print the document itself.
  m_bAppRunning = driver.RunningProcess(kind) != 0;
  pid_t launched = 0;
  const int opened = driver.Open(kind, document, &launched);
  // The pid is kept only if the application was not running before, since AECloseDocument sends
  // SIGTERM to it and must not end an instance the user had open.
  if (!m_bAppRunning) SetLaunchedProcess(launched);
  if (opened != kPDPrintOk) return opened;
  return driver.PrintToQueue(kind, document, kTandorPDFPrinterName);
}

int CAEPrintFile::AEPrintPdfToQueue(const std::string& pdf, const std::string& title) {
  if (!m_bQueueInstalled) return kPDPrintCannotAsk;
  m_document = pdf;
  const int job = platform::print::PrintSystem::Current().PrintFile(kTandorPDFPrinterName, pdf, title);
  return job > 0 ? kPDPrintOk : kPDPrintCannotAsk;
}

bool CAEPrintFile::MakeWorkingCopy() {
  const int number = g_workingCopyCounter++;  // taken whatever the outcome
  char name[32];
  // Number 1 gives tnd_pd_vp_temp00001; larger numbers than five digits just make the name longer.
  std::snprintf(name, sizeof name, "tnd_pd_vp_temp%.5d", number);
  const std::string folder = WorkingCopyFolder();
  if (folder.empty()) return false;
  const std::string copy = folder + "/" + name;
  unlink(copy.c_str());  // an old copy of that name is replaced
  if (!CopyIntoNewFile(m_document, copy)) return false;
  SetWorkingCopy(copy);
  return true;
}

int CAEPrintFile::PrintOffice(PDDocAppKind kind) {
  PDDocAppDriver& driver = PDDocAppDriver::Current();
  if (!MakeWorkingCopy()) return kPDPrintCannotAsk;
  const std::string copy = m_workingCopy;
  // Asked before Open, because afterwards the application runs in either case. The answer decides
  // whether the launched pid is kept and whether AECloseAppOnly closes a Word or Excel document
  // itself.
  m_bAppRunning = driver.RunningProcess(kind) != 0;
  pid_t launched = 0;
  const int opened = driver.Open(kind, copy, &launched);
  if (!m_bAppRunning) SetLaunchedProcess(launched);
  if (opened != kPDPrintOk) return opened;
  if (kind == kPDAppExcel) {
    // One archive is expected per sheet, so a workbook with three sheets sets the count to 3. The
    // event flag then makes ArchiveThread hold off accepting data for as long as it stays set.
    SetNeedArchiveCount(driver.SheetCount(copy));
    SetXLSEventFlag(true);
  }
  // The print request's own answer arrives later; the route has started.
  driver.PrintToQueue(kind, copy, kTandorPDFPrinterName);
  return kPDPrintOk;
}

// Non-blocking, so that the draining loop in AEStartReadPDFFile ends once the counter is empty.
CAEPrintFile::CAEPrintFile() { m_stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

CAEPrintFile::~CAEPrintFile() {
  // The thread uses the archives and m_stopFd, so it has to be joined before either goes away; the
  // descriptor is closed last.
  StopListener();
  RemoveQueue();  // a job ended without its close still takes its queue away
  {
    std::lock_guard lock(m_mutex);
    m_archives.clear();
  }
  CloseFd(m_stopFd);
}

// The signal stays readable until it is drained, so each later wait of the thread sees it too.
// Callers must not hold m_mutex, because the thread may need it to add an archive or run the close
// step and the join would never return. For the same reason the thread must not call this itself.
void CAEPrintFile::StopListener() {
  if (m_stopFd >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(m_stopFd, &one, sizeof one);
  }
  if (m_thread.joinable()) m_thread.join();
}

void CAEPrintFile::JoinListenerForTesting() {
  if (m_thread.joinable()) m_thread.join();
}

bool CAEPrintFile::Pause(std::chrono::milliseconds span) {
  pollfd p{m_stopFd, POLLIN, 0};
  // poll returns 0 only when the whole span passed without the stop signal.
  return poll(&p, 1, static_cast<int>(span.count())) == 0;
}

bool CAEPrintFile::Initialize() {
  std::memset(m_savedDefault, 0, sizeof m_savedDefault);
  // Read before the queue is installed and made the default, so that the user's own printer is
  // what gets restored. The last byte is held back and stays zero as the terminator.
  GetDefaultPrinter(m_savedDefault, sizeof m_savedDefault - 1);
  const std::string ppd =
      m_options.printerDescription.empty() ? PDPrinterDescriptionPath() : m_options.printerDescription;
  // Without a print server nothing is installed; the document is then
  // converted without a queue. The queue sends to the listener's port.
  const std::string device = TandorPDFPrinterDeviceFor(m_options.port);
  m_bQueueInstalled = InstallTandorPDFPrinter(ppd.c_str(), device.c_str()) == 0;
  // The fixed version word takes the framework route, which changes nothing.
  if (!SetDefaultPrinter_10_5(kTandorPDFPrinterName)) {
    RemoveQueue();
    return false;
  }
  return true;
}

// Clearing the flag lets both AECloseDocument and the destructor call this, with the queue
// uninstalled once.
void CAEPrintFile::RemoveQueue() {
  if (!m_bQueueInstalled) return;
  UninstallTandorPDFPrinter();
  m_bQueueInstalled = false;
}

int CAEPrintFile::AECloseAppOnly() {
  // The lock is held through the whole close, so a second caller waits for it to finish and then
  // returns at the flag. The mutex is not recursive: closeDocumentInApplication must not call back
  // into this job's archive or close methods on the same thread.
  std::lock_guard lock(m_mutex);
  if (m_bDocumentClosed) return 0;
  if (closeDocumentInApplication) {
    closeDocumentInApplication();
  } else if (m_kind == kPDAppPowerPoint || ((m_kind == kPDAppWord || m_kind == kPDAppExcel) && m_bAppRunning)) {
    // PowerPoint documents are closed in either case, Word and Excel ones only if the application
    // was already running; an instance the job launched is ended by AECloseDocument instead.
    PDDocAppDriver::Current().CloseUnsaved(m_kind, m_workingCopy);
  }
  m_bDocumentClosed = true;
  return 0;
}

int CAEPrintFile::AECloseDocument() {
  AECloseAppOnly();
  if (m_launchedPid > 0) {
    kill(m_launchedPid, SIGTERM);  // only the process this job started
    // Cleared so that a second call cannot signal a pid the system may have given to another
    // process.
    m_launchedPid = 0;
  }
  SetDefaultPrinter_10_5(m_savedDefault);
  RemoveQueue();
  if (!m_workingCopy.empty()) {
    unlink(m_workingCopy.c_str());
    m_workingCopy.clear();
  }
  return 0;
}

bool CAEPrintFile::IsCanCancel() { return GetPrintJobsCount() == 0 && GetPageArchiveCount() == 0; }

int CAEPrintFile::GetPrintJobsCount() { return GetTandorPrintJobsCount(); }

int CAEPrintFile::AEStartReadPDFFile() {
  // The old thread has to be gone before the archives are dropped, or it could still add one from
  // the earlier run.
  StopListener();
  {
    std::lock_guard lock(m_mutex);
    m_archives.clear();
  }
  uint64_t drained = 0;
  // Drained only after the join: any earlier and the old thread could miss its stop, while a
  // signal left in place would end the new thread at its first wait.
  while (read(m_stopFd, &drained, sizeof drained) > 0) {
  }
  m_bListenerFailed = false;
  // Set before the thread starts; set afterwards, it could overwrite the false that a quick thread
  // has already stored.
  m_bThreadRunning = true;
  if (m_bConvertOnly) m_thread = std::thread([this] { ConvertThread(); });
  else m_thread = std::thread([this] { ArchiveThread(); });
  return 0;
}

// Ownership passes only when true is returned. An archive already in the list is refused, because
// two owners would free it twice.
bool CAEPrintFile::AddPageArchive(CPDMemArchive* archive) {
  if (!archive) return false;
  std::lock_guard lock(m_mutex);
  for (const auto& a : m_archives)
    if (a.get() == archive) return false;
  m_archives.emplace_back(archive);
  return true;
}

int CAEPrintFile::GetPageArchiveCount() {
  std::lock_guard lock(m_mutex);
  return static_cast<int>(m_archives.size());
}

// The job keeps ownership: the pointer holds until AEStartReadPDFFile or the destructor drops the
// archives. Adding further archives does not move it.
CPDMemArchive* CAEPrintFile::GetPageArchiveAt(int index) {
  std::lock_guard lock(m_mutex);
  if (index < 0 || size_t(index) >= m_archives.size()) return nullptr;
  return m_archives[size_t(index)].get();
}

// Parses each archive again on every call, with the lock held; one that is not a readable PDF adds
// 0.
int CAEPrintFile::GetPageCount() {
  std::lock_guard lock(m_mutex);
  int pages = 0;
  for (const auto& a : m_archives) {
    // The received bytes, not the zero-padded buffer.
    const size_t size = static_cast<size_t>(std::max<long>(0, a->GetArchiveSize()));
    pages += PDCountPdfPages(std::span<const uint8_t>(a->GetBuffer(), size));
  }
  return pages;
}

// Decides by who owns the connecting socket. With a sender on port 50000 and the listener on 9120,
// the row looked up has local port 50000 and remote port 9120; the reverse row is this process's
// own end and would name this user whoever connected. If an address, the table or the row cannot
// be had, the answer is no.
bool CAEPrintFile::PeerAllowed(int fd) {
  sockaddr_in peer{}, self{};
  socklen_t pl = sizeof peer, sl = sizeof self;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &pl) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&self), &sl) != 0)
    return false;
  std::string table;
  if (!ReadProcText(m_options.procNetTcp, table)) return false;
  // The peer's socket: its local end is our remote end.
  const std::optional<uid_t> owner =
      PDTcpSocketOwner(table, {ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port)},
                       {ntohl(self.sin_addr.s_addr), ntohs(self.sin_port)});
  if (!owner) return false;
  std::vector<uid_t> allowed = m_options.allowedOwners;
  if (allowed.empty()) {
    allowed.push_back(getuid());
    if (const passwd* lp = getpwnam("lp")) allowed.push_back(lp->pw_uid);
  }
  return std::find(allowed.begin(), allowed.end(), *owner) != allowed.end();
}

// False has two meanings, told apart by m_bListenerFailed: set when the job was too large or could
// not be stored, clear when the stop signal came. ArchiveThread relies on this.
bool CAEPrintFile::ReadConnection(int fd, CPDMemArchive& archive) {
  uint8_t buffer[kReceiveBytes];
  uint64_t total = 0;
  // Gathered first (growing geometrically), then handed to the archive.
  std::vector<uint8_t> bytes;
  for (;;) {
    pollfd p[2] = {{fd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
    if (poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return true;  // a failed wait ends this connection's data
    }
    // Tested before the data, so a stop wins even while the sender keeps sending.
    if (p[1].revents) return false;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;  // closed by the sender, or failed: the data is complete
    total += uint64_t(n);
    // Checked before the bytes are appended, so the buffer never outgrows the limit; a job of
    // exactly maxJobBytes passes.
    if (total > m_options.maxJobBytes) {
      m_bListenerFailed = true;
      return false;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  if (!FillArchive(archive, bytes)) {
    m_bListenerFailed = true;
    return false;
  }
  return true;
}

void CAEPrintFile::ConvertThread() {
  std::string pdf;
  const std::string out = WorkingCopyFolder();
  const int code = out.empty() ? kPDPrintCannotAsk
                               : PDDocAppDriver::Current().ConvertToPdf(m_kind, m_workingCopy, out, m_stopFd, &pdf);
  pollfd stop{m_stopFd, POLLIN, 0};
  // A zero timeout only asks whether the stop signal is set. The stopped job deletes the PDF and
  // leaves the close step to whoever stopped it.
  if (poll(&stop, 1, 0) > 0) {  // ended by the job: nothing is posted
    if (!pdf.empty()) unlink(pdf.c_str());
    SetThreadState(false);
    return;
  }
  if (code == kPDPrintOk) {
    std::vector<uint8_t> bytes;
    if (platform::ReadFile(pdf, m_options.maxJobBytes, bytes)) {
      auto archive = std::make_unique<CPDMemArchive>();
      // AddPageArchive cannot refuse here, as a newly made archive is neither null nor listed, so
      // release loses nothing.
      if (FillArchive(*archive, bytes)) AddPageArchive(archive.release());
      else m_bListenerFailed = true;
    } else {
      m_bListenerFailed = true;
    }
  } else {
    m_bListenerFailed = true;
  }
  if (!pdf.empty()) unlink(pdf.c_str());
  // Cleared before the notification goes out, so its observers already find the thread state
  // false.
  SetThreadState(false);
  AECloseAppOnly();
  platform::Notification end;
  end.name = kPDFFinishHandlerNotification;
  platform::NotificationCenter::Default().Post(end);
}

void CAEPrintFile::ArchiveThread() {
  bool finished = true;  // false when stopped: no close step, no post
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  const int on = 1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // Bound to loopback, so only senders on this machine can connect.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(m_options.port);
  if (listener < 0 || setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener, kBacklog) != 0) {
    // Nothing can arrive: end as if no job came.
    CloseFd(listener);
    m_bListenerFailed = true;
  } else {
    SetAcceptSocket(listener);
    if (m_options.onListening) m_options.onListening();
    int jobs = GetPrintJobsCount();
    // Gives the first job time to show up in the queue: by default three checks, one second apart.
    // If none shows, the thread goes on to wait for a connection anyway.
    for (int i = 0; jobs == 0 && i < m_options.firstJobChecks; ++i) {
      if (!Pause(m_options.firstJobWait)) {
        finished = false;
        break;
      }
      jobs = GetPrintJobsCount();
    }
    const int needed = GetNeedArchiveCount();
    // The smaller number wins once jobs are known: 2 jobs with 3 needed give 2, and 5 jobs with 1
    // needed give 1. With no job seen yet, the needed count stands.
    int remaining = jobs <= 0 ? needed : std::min(jobs, needed);
    const bool spreadsheet = GetXLSEventFlag();
    while (finished && remaining > 0) {
      if (spreadsheet) {
        // The assignment inside the condition is intended: a stopped Pause ends the loop and
        // leaves finished false, while a cleared flag leaves it true.
        while (GetXLSEventFlag() && (finished = Pause(m_options.spreadsheetWait))) {
        }
        if (!finished || GetPrintJobsCount() == 0) break;
      }
      pollfd p[2] = {{listener, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
      // After an interrupted poll both revents are zero, so the round falls through to the POLLIN
      // test and starts again.
      if (poll(p, 2, -1) < 0 && errno != EINTR) break;
      if (p[1].revents) {
        finished = false;
        break;
      }
      if (!(p[0].revents & POLLIN)) continue;
      // The listener is non-blocking, so a connection that vanished after poll makes this fail
      // instead of hanging the thread where no stop could reach it.
      int conn = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (conn < 0) continue;
      if (!PeerAllowed(conn)) {
        CloseFd(conn);  // not ours: takes no slot
        continue;
      }
      auto archive = std::make_unique<CPDMemArchive>();
      const bool complete = ReadConnection(conn, *archive);
      CloseFd(conn);
      if (!complete) {
        // A failed job still counts as finished: the close step runs and the end is posted, with
        // ListenerFailed telling the outcome.
        if (!m_bListenerFailed) finished = false;
        break;
      }
      AddPageArchive(archive.release());
      --remaining;
      // An empty queue ends the wait early, even with fewer archives than were needed.
      if (GetPrintJobsCount() <= 0) break;
    }
    CloseFd(listener);
    SetAcceptSocket(-1);
  }
  SetThreadState(false);
  if (!finished) return;
  AECloseAppOnly();
  platform::Notification end;
  end.name = kPDFFinishHandlerNotification;
  platform::NotificationCenter::Default().Post(end);
}
