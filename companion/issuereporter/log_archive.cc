/*
 * Packs trace files into one zip archive and starts the mail program with it. zipAttachmentFiles
 * runs WriteLogArchive on a worker thread and posts the handler to the main loop; the handler
 * learns only that the step ended, so its owner must look for the file at zipLogPath.
 * issueReporter is meant to follow that, as it attaches whatever path zipLogPath gives. The worker
 * gets copies of its inputs and does not touch the workspace's fields.
 */
#include "companion/issuereporter/log_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>

#include "platform/base/paths.h"
#include "platform/base/run_loop.h"

extern char** environ;

const char* const IssueReporterErrorDomain = "com.brantel.issuereporter.ErrorDomain";

namespace {

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExpandTilde(const std::string& path) {
  // Expands "~" and "~/x" only: with HOME set to "/home/u", "~/x" becomes "/home/u/x", while
  // "~bob/x" stays as it is.
  if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/')) return path;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + path.substr(1);
}

// The sink libarchive writes through. It borrows the descriptor, which WriteLogArchive opens and
// closes. Partial writes are continued until the block is out, and -1 tells libarchive that the
// write failed.
struct ArchiveOut {
  int fd = -1;
  static la_ssize_t Write(archive*, void* self, const void* buf, size_t n) {
    const int fd = static_cast<ArchiveOut*>(self)->fd;
    const char* p = static_cast<const char*>(buf);
    size_t left = n;
    while (left > 0) {
      const ssize_t w = ::write(fd, p, left);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return -1;
      p += w;
      left -= static_cast<size_t>(w);
    }
    return static_cast<la_ssize_t>(n);
  }
};

// One file into the archive; false when it is not the user's own regular
// file or cannot be read.
bool AddFile(archive* a, const std::string& path, const std::string& name) {
  // O_NONBLOCK keeps the open from hanging on a FIFO under a trace file's name. The checks below
  // use the descriptor, so the file examined is the very one that is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return false;
  }
  archive_entry* e = archive_entry_new();
  archive_entry_set_pathname(e, name.c_str());
  archive_entry_set_filetype(e, AE_IFREG);
  archive_entry_set_perm(e, 0644);
  archive_entry_set_size(e, st.st_size);
  archive_entry_set_mtime(e, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  bool ok = archive_write_header(a, e) == ARCHIVE_OK;
  archive_entry_free(e);
  // A trace file may still grow: exactly the size the header names.
  off_t left = st.st_size;
  char buf[1 << 16];
  while (ok && left > 0) {
    const ssize_t n = ::read(fd, buf, static_cast<size_t>(std::min<off_t>(left, sizeof buf)));
    if (n < 0 && errno == EINTR) continue;
    // The file ended before the size in its header was reached, or could not be read, so it is not
    // counted as an entry.
    if (n <= 0) {
      ok = false;
      break;
    }
    ok = archive_write_data(a, buf, static_cast<size_t>(n)) == n;
    left -= n;
  }
  ::close(fd);
  return ok;
}

}  // namespace

bool WriteLogArchive(const std::vector<std::string>& files, const std::string& archivePath) {
  if (archivePath.empty()) return false;
  ArchiveOut out;
  // O_EXCL makes an existing file an error, which is why zipAttachmentFiles removes the last
  // archive beforehand.
  out.fd = ::open(archivePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out.fd < 0) return false;
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  archive_write_set_options(a, "zip:compression=deflate");
  bool ok = archive_write_open2(a, &out, nullptr, &ArchiveOut::Write, nullptr, nullptr) == ARCHIVE_OK;
  int entries = 0;
  std::set<std::string> names;
  for (const std::string& f : files) {
    if (!ok) break;
    if (f.empty()) continue;
    const std::string path = ExpandTilde(f);
    const std::string name = BaseName(path);
    // The name is taken before the file is tried: of "/a/x.ykt" and "/b/x.ykt" only the first is
    // considered, even if it cannot be added.
    if (name.empty() || !names.insert(name).second) continue;
    if (AddFile(a, path, name)) ++entries;
  }
  // Closing writes the zip's directory through ArchiveOut, so the descriptor must still be open
  // here. The calls stand left of && so that they run even after an earlier failure.
  ok = archive_write_close(a) == ARCHIVE_OK && ok;
  archive_write_free(a);
  ok = ::close(out.fd) == 0 && ok;
  if (!ok || entries == 0) {
    ::unlink(archivePath.c_str());
    return false;
  }
  return true;
}

bool SpawnProgram(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  // The pointers refer to argv's own strings, which stay alive for the length of the call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  // Not waited for, but reaped when it ends.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

IssueReporterWorkspace::IssueReporterWorkspace() : starter_(&SpawnProgram) {}

IssueReporterWorkspace::~IssueReporterWorkspace() {
  // Destroying a std::thread that is still joinable would end the process.
  if (worker_.joinable()) worker_.join();
}

std::string IssueReporterWorkspace::zipLogPath() const {
  const std::string folder = zipFolder_.empty() ? platform::paths::TemporaryItemsFolder() : zipFolder_;
  if (folder.empty()) return {};
  return folder + "/" + "Log" + ".zip";
}

bool IssueReporterWorkspace::zipAttachmentFiles(const std::vector<std::string>& files,
                                                std::function<void(int reason)> handler) {
  // Three empty strings are not an empty list: the step still runs and then leaves no archive.
  if (files.empty()) return false;
  const std::string archivePath = zipLogPath();
  // The last report's archive goes first, so this one holds only its own files.
  if (!archivePath.empty()) ::unlink(archivePath.c_str());
  // A finished thread stays joinable until joined, and assigning over a joinable one ends the
  // process.
  if (worker_.joinable()) worker_.join();
  platform::RunLoop* main = &platform::RunLoop::Main();
  try {
    worker_ = std::thread([files, archivePath, handler, main] {
      WriteLogArchive(files, archivePath);
      main->PostTask([handler] {
        if (handler) handler(kZipEndedNormally);
      });
    });
  } catch (const std::system_error&) {
    // No thread could be started; the handler is still posted, so a caller that got true hears of
    // the end either way.
    main->PostTask([handler] {
      if (handler) handler(kZipCouldNotRun);
    });
  }
  return true;
}

std::vector<std::string> IssueReporterWorkspace::mailArguments(const ReportMail& mail, const std::string& attachment) {
  // Each value is an argument of its own and SpawnProgram uses no shell, so spaces and quotes in
  // the title or body need no escaping.
  return {"xdg-email", "--utf8", "--subject", mail.mailTitle, "--body", mail.mailBody, "--attach", attachment};
}

bool IssueReporterWorkspace::issueReporter(const ReportMail& mail, TNDRError* error) {
  // True means that the program started, not that a mail was sent.
  if (starter_ && starter_(mailArguments(mail, zipLogPath()))) return true;
  if (error != nullptr) {
    error->domain = IssueReporterErrorDomain;
    error->code = 0;
    error->localizedDescription = "The mail program could not be started.";
  }
  return false;
}
