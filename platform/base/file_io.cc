/*
 * Reads whole files under a size limit and replaces files so that a reader of the path sees the
 * old content or the new, not a part. ReadFile opens once and does every check on that descriptor,
 * reporting the failed step through FileReadError. AtomicSave creates a temporary file beside the
 * target, its user writes to the descriptor, and Commit flushes it and renames it into place;
 * without a successful Commit the destructor removes it. WriteFileAtomically and WhyNotWritable
 * both build on AtomicSave, the latter never committing.
 */
#include "platform/base/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace platform {
namespace {

// Appends up to total - out.size() bytes; false on a read error.
bool ReadUpTo(int fd, uint64_t total, std::vector<uint8_t>& out, int& error_number) {
  // The total counts what out already holds, so a second call with a larger total carries on
  // behind the bytes of the first.
  uint8_t buf[65536];
  while (out.size() < total) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof buf, total - out.size()));
    const ssize_t n = read(fd, buf, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_number = errno;
      return false;
    }
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  return true;
}

// Returns false in every case so that callers can report and leave in one statement; a null error
// is allowed.
bool Fail(FileReadError* error, FileReadError e) {
  if (error != nullptr) *error = std::move(e);
  return false;
}

bool SetError(std::string* error, std::string why) {
  if (error != nullptr) *error = std::move(why);
  return false;
}

}  // namespace

std::string FileReadError::Describe(uint64_t max_bytes) const {
  switch (kind) {
    case Kind::kNone:
      return "";
    case Kind::kOpen:
      return std::string("cannot open: ") + std::strerror(error_number);
    case Kind::kNotRegular:
      return "not a regular file";
    case Kind::kHead:
      return why;
    case Kind::kTooLarge:
      return std::to_string(size) + " bytes is larger than the " + std::to_string(max_bytes) + " bytes allowed";
    case Kind::kGrew:
      return "the file grew past the " + std::to_string(max_bytes) + " bytes allowed";
    case Kind::kRead:
      return std::string("cannot read: ") + std::strerror(error_number);
  }
  return "";
}

bool ReadFile(const std::string& path, uint64_t max_bytes, std::vector<uint8_t>& out, FileReadError* error,
              size_t head_bytes, const FileHeadCheck& check_head) {
  // Cleared before anything can fail, so after a false result the caller holds no bytes from an
  // earlier read.
  out.clear();
  using Kind = FileReadError::Kind;
  // O_NONBLOCK keeps the open from hanging on a FIFO without a writer, which the regular-file
  // check then turns away. O_NOCTTY keeps a terminal from becoming the controlling one.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return Fail(error, {Kind::kOpen, errno, 0, {}});
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return Fail(error, {Kind::kNotRegular, 0, 0, {}});
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  std::vector<uint8_t> bytes;
  int error_number = 0;
  // The head is checked before the size, so a large file of the wrong kind is reported by the
  // checker's reason and not as too large. Its bytes stay in the buffer and are not read twice.
  if (check_head) {
    if (!ReadUpTo(fd, std::min<uint64_t>(size, head_bytes), bytes, error_number)) {
      return Fail(error, {Kind::kRead, error_number, 0, {}});
    }
    std::string why;
    if (!check_head(bytes, &why)) return Fail(error, {Kind::kHead, 0, 0, why});
  }
  if (size > max_bytes) return Fail(error, {Kind::kTooLarge, 0, size, {}});
  // One byte more than fstat said shows a file that grew while being read.
  if (!ReadUpTo(fd, std::min<uint64_t>(size, max_bytes) + 1, bytes, error_number)) {
    return Fail(error, {Kind::kRead, error_number, 0, {}});
  }
  // Reached with a file that fstat put exactly at the limit: for 100 of 100 bytes up to 101 are
  // asked for, and getting the last one means growth.
  if (bytes.size() > max_bytes) return Fail(error, {Kind::kGrew, 0, 0, {}});
  out = std::move(bytes);
  return true;
}

bool ReadFile(const std::string& path, uint64_t max_bytes, std::string& out, FileReadError* error) {
  std::vector<uint8_t> bytes;
  out.clear();
  if (!ReadFile(path, max_bytes, bytes, error)) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

AtomicSave::AtomicSave(std::string path, std::string* error) : path_(std::move(path)) {
  if (path_.empty()) {
    SetError(error, "empty path");
    return;
  }
  const size_t slash = path_.find_last_of('/');
  // The temporary file must share the target's folder, since rename cannot move a file across file
  // systems.
  const std::string folder = slash == std::string::npos ? "./" : path_.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  // PATH.PID.XXXXXX: one that a process which no longer runs left behind
  // can be told and cleared.
  temp_ = folder + base + "." + std::to_string(getpid()) + ".XXXXXX";
  // mkostemp fills in the X's inside temp_ itself, so the member then holds the real name for the
  // rename and the unlink.
  fd_ = mkostemp(temp_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    SetError(error, "cannot create a file beside " + path_ + ": " + std::strerror(errno));
    // No file was made, so the destructor must find no name to unlink.
    temp_.clear();
  }
}

AtomicSave::~AtomicSave() {
  if (fd_ >= 0) close(fd_);
  if (!temp_.empty()) unlink(temp_.c_str());
}

bool AtomicSave::Commit(mode_t mode, std::string* error) {
  if (fd_ < 0) return SetError(error, "cannot write " + path_ + ": " + std::strerror(EBADF));
  const int fd = fd_;
  // Given up first, so the destructor does not close the descriptor again; it also makes a second
  // Commit fail with EBADF. On the error returns below temp_ stays set, and the destructor removes
  // the file.
  fd_ = -1;
  // mkostemp creates the file for its owner only, hence the fchmod. The fsync has to precede the
  // rename, or a crash could leave the new name on data that never reached the disk.
  if (fchmod(fd, mode) != 0 || fsync(fd) != 0) {
    // Saved because close may change errno.
    const int e = errno;
    close(fd);
    return SetError(error, "cannot write " + path_ + ": " + std::strerror(e));
  }
  if (close(fd) != 0) return SetError(error, "cannot write " + path_ + ": " + std::strerror(errno));
  if (rename(temp_.c_str(), path_.c_str()) != 0) {
    return SetError(error, "cannot replace " + path_ + ": " + std::strerror(errno));
  }
  // The temporary name no longer exists, so the destructor must not unlink it.
  temp_.clear();
  // The rename itself reaches the disk with its folder.
  const size_t slash = path_.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash);
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failures from here on are ignored: the path already holds the new content.
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

namespace {
std::atomic<int> g_fail_next_write{0};
}  // namespace

// Works once: the next WhyNotWritable or WriteFileAtomically that gets its temporary file takes
// the number and resets it to 0.
void FailNextAtomicWriteForTesting(int error_number) { g_fail_next_write = error_number; }

std::string WhyNotWritable(const std::string& path, size_t bytes) {
  std::string why;
  AtomicSave probe(path, &why);
  if (!probe.ok()) return why;
  if (const int failure = g_fail_next_write.exchange(0); failure != 0) {
    return "cannot write " + path + ": " + std::strerror(failure);
  }
  // Real zeros are written, as merely setting a length need not claim disk space. 150000 bytes go
  // out as 65536, 65536 and 18928.
  const std::vector<uint8_t> block(64 << 10);
  for (size_t left = bytes; left > 0;) {
    const ssize_t n = write(probe.fd(), block.data(), std::min(left, block.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return "cannot write " + path + ": " + std::strerror(n < 0 ? errno : ENOSPC);
    left -= static_cast<size_t>(n);
  }
  // Some file systems report a lack of space only when the data is flushed. The probe's destructor
  // then deletes the trial file, leaving path untouched.
  if (fsync(probe.fd()) != 0) return "cannot write " + path + ": " + std::strerror(errno);
  return "";
}

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, mode_t mode, std::string* error) {
  AtomicSave save(path, error);
  if (!save.ok()) return false;
  if (const int failure = g_fail_next_write.exchange(0); failure != 0) {
    return SetError(error, "cannot write " + path + ": " + std::strerror(failure));
  }
  size_t done = 0;
  // A write may take only part of the bytes, so the next starts at done. With no bytes the loop is
  // skipped and an empty file is committed.
  while (done < bytes.size()) {
    const ssize_t n = write(save.fd(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return SetError(error, "cannot write " + path + ": " + std::strerror(n < 0 ? errno : EIO));
    done += static_cast<size_t>(n);
  }
  return save.Commit(mode, error);
}

}  // namespace platform
