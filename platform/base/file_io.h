// Whole-file reads with a cap and atomic saves: the one place these are
// written, so every reader is bounded and every save leaves either the old
// file or the new one.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct FileReadError {
  enum class Kind { kNone, kOpen, kNotRegular, kHead, kTooLarge, kGrew, kRead };
  Kind kind = Kind::kNone;
  int error_number = 0;  // kOpen, kRead
  uint64_t size = 0;     // kTooLarge: the size fstat gave
  std::string why;       // kHead: what the head check said
  // "cannot open: No such file or directory", "not a regular file", ...
  std::string Describe(uint64_t max_bytes) const;
};

// Checks the first bytes of a file before its size is looked at; false
// (with why set) refuses the file.
using FileHeadCheck = std::function<bool(std::span<const uint8_t> head, std::string* why)>;

// Reads the whole regular file at path into out. The open never blocks (a
// FIFO or device in the file's place is refused before a byte is read); a
// file larger than max_bytes is refused without being read, one that grows
// past it while read is refused too. With head_bytes and check_head, the
// first head_bytes (fewer for a shorter file) are checked first. out is
// left empty on failure.
bool ReadFile(const std::string& path, uint64_t max_bytes, std::vector<uint8_t>& out,
              FileReadError* error = nullptr, size_t head_bytes = 0, const FileHeadCheck& check_head = {});
// The same into text.
bool ReadFile(const std::string& path, uint64_t max_bytes, std::string& out, FileReadError* error = nullptr);

// A save in place, for writers that stream or seek: a new file beside path
// (PATH.PID.XXXXXX, exclusive, created 0600) that Commit flushes to disk,
// gives its mode and renames over path. Until then the old file is
// untouched; a save that is not committed, or whose commit fails, removes
// its temporary.
class AtomicSave {
 public:
  // ok() says whether the temporary could be made; error says why not.
  explicit AtomicSave(std::string path, std::string* error = nullptr);
  ~AtomicSave();
  AtomicSave(const AtomicSave&) = delete;
  AtomicSave& operator=(const AtomicSave&) = delete;

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }  // open for writing until Commit
  const std::string& temp_path() const { return temp_; }
  // Errors: "cannot write PATH: ...", "cannot replace PATH: ...".
  bool Commit(mode_t mode, std::string* error = nullptr);

 private:
  std::string path_;
  std::string temp_;
  int fd_ = -1;
};

// Writes bytes through an AtomicSave. On failure the old file is untouched,
// the temporary removed, and error says which step failed ("cannot create a
// file beside PATH: ...", "cannot write PATH: ...", "cannot replace PATH:
// ...").
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, mode_t mode,
                         std::string* error = nullptr);
// Why a file of `bytes` bytes cannot be written at path, as the system
// says it ("cannot create a file beside PATH: ...", "cannot write PATH:
// ..."); "" when it can. A temporary beside path is written and removed:
// nothing at path changes.
std::string WhyNotWritable(const std::string& path, size_t bytes);
// Tests: the next WriteFileAtomically or WhyNotWritable of this process
// fails its write with this error number, as a full disk would (0: none).
void FailNextAtomicWriteForTesting(int error_number);

}  // namespace platform
