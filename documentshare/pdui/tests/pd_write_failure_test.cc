/*
 * Checks how a failed write's error text is turned into words for a user and how the file's path
 * is taken back out of that text. Both functions read the same error forms, an opening phrase, the
 * path, a colon and the system's reason, so a change to that wording affects both.
 */
#include "documentshare/pdui/pd_write_failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// The system's reason, as the file errors end with it, in a user's words.
TEST(PDWriteFailureInWords, TheSystemsReasonBecomesWhatAUserReads) {
  // The error number alone does not settle the words: ENOENT reads one way for /proc, which
  // exists, and another for a missing folder.
  const struct {
    int error_number;
    const char* path;
    std::string words;
  } cases[] = {
      {ENOSPC, "/media/stick/a.pdf", "the disk is full"},
      {EDQUOT, "/home/ann/a.pdf", "your share of the disk is used up"},
      {EROFS, "/media/cd/a.pdf", "the disk of /media/cd can only be read"},
      {EACCES, "/etc/a.pdf", "you are not allowed to write in /etc"},
      {EPERM, "/a.pdf", "you are not allowed to write in /"},
      {ENOENT, "/proc/a.pdf", "the system does not let files be made in /proc"},
      {ENOENT, "/no/such/folder/a.pdf", "the folder /no/such/folder does not exist"},
      {ENAMETOOLONG, "/tmp/a.pdf", "the name is too long"},
      {EINVAL, "/mnt/usb/a?.pdf", "the system does not take that name"},
      {EILSEQ, "/mnt/usb/a.pdf", "the system does not take that name"},
      {ENOTDIR, "/etc/passwd/a.pdf", "a part of /etc/passwd is not a folder"},
      {EISDIR, "/tmp", "a folder of that name is there"},
      // One it does not know is said as the system says it.
      {EBUSY, "/tmp/a.pdf", std::strerror(EBUSY)},
  };
  for (const auto& c : cases) {
    // Both openings must give the same words, so the 13 cases make 26 checks.
    for (const std::string& error : {"cannot write " + std::string(c.path) + ": " + std::strerror(c.error_number),
                                     "cannot create a file beside " + std::string(c.path) + ": " +
                                         std::strerror(c.error_number)}) {
      EXPECT_EQ(PDWriteFailureInWords(error, c.path), c.words) << error;
    }
  }
}

TEST(PDFailedFile, IsTheFileTheErrorNames) {
  EXPECT_EQ(PDFailedFile("cannot write /a/b c.pdf: No space left on device"), "/a/b c.pdf");
  // The path itself holds a colon and a space, so cutting at the first one would give only /a/x.
  EXPECT_EQ(PDFailedFile("cannot create a file beside /a/x: y.pdf: Permission denied"), "/a/x: y.pdf");
  EXPECT_EQ(PDFailedFile("cannot replace /a/b.pdf: Is a directory"), "/a/b.pdf");
  EXPECT_EQ(PDFailedFile("something else: entirely"), "");
}

}  // namespace
