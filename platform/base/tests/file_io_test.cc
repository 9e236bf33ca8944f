/*
 * Exercises whole-file reads with a size cap and an optional check of the leading bytes, and saves
 * that go through a temporary file which is then renamed over the target. Each test works in its
 * own new folder, which is removed afterwards. Reads are judged by the result, the kind of error
 * and the bytes returned. Saves are judged by the target's content and mode, and by the list of
 * names in the folder, which shows whether a temporary was left behind.
 */
#include "platform/base/file_io.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace platform {
namespace {

using Kind = FileReadError::Kind;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Gives each test a private folder. Files are made through Write, and Names tells what the folder
// holds at a given moment.
class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so it needs a writable, zero-terminated buffer;
    // the string then holds the real name.
    std::string t = (std::filesystem::temp_directory_path() / "file-io-XXXXXX").string();
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    dir_ = t;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    // The stream is a temporary object, so it is flushed and closed at the end of this statement,
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order; sorting lets the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string dir_;
};

TEST_F(FileIoTest, ReadsAreWholeAndCapped) {
  const std::string five = Write("five", "12345");
  const std::string empty = Write("empty", "");
  ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
  // Sparse: refused by its size without a byte being read.
  const std::string huge = dir_ + "/huge";
  // truncate needs an existing file, hence the empty Write first. 3 << 30 is 3221225472, which
  // does not fit a signed 32-bit integer, so the shift is done in 64 bits.
  ASSERT_EQ(truncate(Write("huge", "").c_str(), int64_t{3} << 30), 0);
  struct Case {
    std::string path;
    uint64_t max;
    Kind kind;
    std::string bytes;
  } cases[] = {
      {five, 5, Kind::kNone, "12345"},
      {five, 100, Kind::kNone, "12345"},
      {empty, 0, Kind::kNone, ""},
      {five, 4, Kind::kTooLarge, ""},
      {huge, 1u << 20, Kind::kTooLarge, ""},
      {dir_ + "/missing", 10, Kind::kOpen, ""},
      {dir_, 10, Kind::kNotRegular, ""},
      {dir_ + "/fifo", 10, Kind::kNotRegular, ""},  // no writer: a blocking open would hang here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " max " + std::to_string(c.max));
    // The stale 9 shows that the output is emptied on failure as well as replaced on success: the
    // refused rows expect no bytes.
    std::vector<uint8_t> out = {9};
    FileReadError error;
    EXPECT_EQ(ReadFile(c.path, c.max, out, &error), c.kind == Kind::kNone);
    EXPECT_EQ(error.kind, c.kind);
    EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes);
  }
  FileReadError error;
  std::vector<uint8_t> out;
  ReadFile(huge, 1000, out, &error);
  EXPECT_EQ(error.Describe(1000), "3221225472 bytes is larger than the 1000 bytes allowed");
  ReadFile(dir_ + "/missing", 1000, out, &error);
  EXPECT_EQ(error.error_number, ENOENT);
  EXPECT_EQ(error.Describe(1000), "cannot open: No such file or directory");
}

TEST_F(FileIoTest, TheHeadIsCheckedBeforeTheSize) {
  const std::string huge = Write("huge", "NOPE");
  ASSERT_EQ(truncate(huge.c_str(), int64_t{3} << 30), 0);
  std::vector<size_t> seen;
  // Records how many bytes it is given on each call, then accepts only files that start with GOOD.
  const FileHeadCheck magic = [&](std::span<const uint8_t> head, std::string* why) {
    seen.push_back(head.size());
    // The size is tested first because a short file hands over fewer than four bytes.
    if (head.size() >= 4 && std::string(head.begin(), head.begin() + 4) == "GOOD") return true;
    *why = "no magic";
    return false;
  };
  std::vector<uint8_t> out;
  FileReadError error;
  // The file is also far over the limit of 1000, yet the error is kHead: the caller hears what is
  // wrong with the content before the size is judged.
  EXPECT_FALSE(ReadFile(huge, 1000, out, &error, 4, magic));
  EXPECT_EQ(error.kind, Kind::kHead);
  EXPECT_EQ(error.why, "no magic");
  // A good head, then the whole file, head included.
  EXPECT_TRUE(ReadFile(Write("good", "GOODbye"), 100, out, &error, 4, magic));
  EXPECT_EQ(std::string(out.begin(), out.end()), "GOODbye");
  // A file shorter than the head is checked as it is.
  EXPECT_FALSE(ReadFile(Write("short", "GO"), 100, out, &error, 4, magic));
  // One call per read: four bytes each for the huge and the good file, two for the short one.
  EXPECT_EQ(seen, (std::vector<size_t>{4, 4, 2}));
}

TEST_F(FileIoTest, SavesReplaceTheFileWholeOrLeaveItAlone) {
  const std::string path = dir_ + "/saved";
  const std::string text = "first";
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0640,
                                  &error))
      << error;
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  const std::vector<uint8_t> second = {'s', 'e', 'c'};
  // The new text is shorter than the old one. Writing over the old file in place would leave
  // \"secst\", so \"sec\" proves a full replacement.
  ASSERT_TRUE(WriteFileAtomically(path, second, 0600, &error)) << error;
  std::string back;
  ASSERT_TRUE(ReadFile(path, 100, back));
  EXPECT_EQ(back, "sec");
  EXPECT_EQ(Names(), (std::vector<std::string>{"saved"})) << "no temporary left";

  // A folder in the way: the rename fails, nothing is left behind.
  std::filesystem::create_directory(dir_ + "/taken");
  std::filesystem::create_directory(dir_ + "/taken/inside");
  // rename cannot put a plain file in the place of a folder, so this fails only after the
  // temporary has been written, and the temporary must then be removed.
  EXPECT_FALSE(WriteFileAtomically(dir_ + "/taken", second, 0600, &error));
  EXPECT_THAT(error, StartsWith("cannot replace " + dir_ + "/taken: "));
  EXPECT_EQ(Names(), (std::vector<std::string>{"saved", "taken"}));
  // No folder to write in.
  EXPECT_FALSE(WriteFileAtomically(dir_ + "/none/file", second, 0600, &error));
  EXPECT_THAT(error, StartsWith("cannot create a file beside " + dir_ + "/none/file: "));
  EXPECT_FALSE(WriteFileAtomically("", second, 0600, &error));
}

// Writers that stream or seek save through the same road.
TEST_F(FileIoTest, AStreamedSaveReplacesOnlyWhenCommitted) {
  const std::string path = dir_ + "/streamed";
  ASSERT_TRUE(WriteFileAtomically(path, std::vector<uint8_t>{'o', 'l', 'd'}, 0600));
  {
    // The inner scope ends without a Commit, so the destructor has to discard the temporary and
    // leave the target untouched.
    AtomicSave abandoned(path);
    ASSERT_TRUE(abandoned.ok());
    ASSERT_EQ(write(abandoned.fd(), "never", 5), 5);
  }
  std::string back;
  ASSERT_TRUE(ReadFile(path, 100, back));
  EXPECT_EQ(back, "old");
  EXPECT_EQ(Names(), (std::vector<std::string>{"streamed"})) << "the abandoned temporary is removed";

  AtomicSave save(path);
  ASSERT_TRUE(save.ok());
  // rfind with position 0 tests for a prefix. The temporary sits beside its target, which keeps
  // the rename within one folder, and its name carries the process id.
  EXPECT_EQ(save.temp_path().rfind(dir_ + "/streamed." + std::to_string(getpid()) + ".", 0), 0u);
  ASSERT_EQ(write(save.fd(), "....body", 8), 8);
  // pwrite fills in the first four bytes after the body is written, as a writer does that learns
  // its header values last: \"....body\" becomes \"headbody\".
  ASSERT_EQ(pwrite(save.fd(), "head", 4, 0), 4);
  std::string error;
  ASSERT_TRUE(save.Commit(0644, &error)) << error;
  ASSERT_TRUE(ReadFile(path, 100, back));
  EXPECT_EQ(back, "headbody");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"streamed"}));
  EXPECT_FALSE(save.Commit(0644, &error)) << "a save commits once";
}

}  // namespace
}  // namespace platform
