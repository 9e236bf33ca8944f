// File kinds told by hand-written leading bytes.
#include "platform/base/file_kind.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using platform::filekind::Kind;
using platform::filekind::Sniff;
using B = std::vector<uint8_t>;

// A PICT file: 512 header bytes, the picture size (2), the frame (8), then
// the version opcode.
B Pict(const B& version) {
  // The 522 zero bytes place the version opcode at offset 522, where the rows with and without an
  // opcode differ.
  B b(512 + 2 + 8, 0);
  b.insert(b.end(), version.begin(), version.end());
  return b;
}

// Each row gives bytes and the kind they must yield. Several rows are near misses, with one byte
// changed or a signature cut short, to show that the whole signature is compared. One row
// satisfies two formats at once and fixes which is preferred.
TEST(FileKind, LeadingBytesTellTheKind) {
  // Spaces serve as filler that matches none of the signatures. The PDF header is put at offset
  // 400, so it must be searched for and not just compared at the start.
  B late(600, ' ');
  const std::string header = "%PDF-1.4";
  late.insert(late.begin() + 400, header.begin(), header.end());
  B tooLate(1100, ' ');
  // At offset 1020 the five characters \"%PDF-\" take bytes 1020 to 1024. The last one is the
  // 1025th byte, so the header begins inside the first 1024 bytes but does not end there.
  tooLate.insert(tooLate.begin() + 1020, header.begin(), header.end());
  struct Case {
    const char* what;
    B bytes;
    Kind kind;
  } cases[] = {
      {"stored document", {'Z', 'P', 'D', 'F', 14, 0, 0}, Kind::kStoredDocument},
      {"PDF at the start", {'%', 'P', 'D', 'F', '-', '1', '.', '7'}, Kind::kPdf},
      {"PDF after other bytes", late, Kind::kPdf},
      {"PDF header not within 1024 bytes", tooLate, Kind::kUnknown},
      {"JPEG", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}, Kind::kJpeg},
      {"JPEG start marker alone", {0xFF, 0xD8}, Kind::kUnknown},
      {"PNG", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13}, Kind::kPng},
      {"PNG with a damaged signature", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0B}, Kind::kUnknown},
      {"GIF 89a", {'G', 'I', 'F', '8', '9', 'a', 1, 0}, Kind::kGif},
      {"GIF 87a", {'G', 'I', 'F', '8', '7', 'a', 1, 0}, Kind::kGif},
      {"GIF of another version", {'G', 'I', 'F', '8', '8', 'a'}, Kind::kUnknown},
      // "BM", file size, reserved, pixel offset, then the header size.
      {"BMP with a 40-byte header", {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0}, Kind::kBmp},
      {"BMP with a 12-byte header", {'B', 'M', 32, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0, 12, 0, 0, 0}, Kind::kBmp},
      {"BM and an unknown header size", {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 41, 0, 0, 0}, Kind::kUnknown},
      {"PICT version 2", Pict({0x00, 0x11, 0x02, 0xFF}), Kind::kPict},
      {"PICT version 1", Pict({0x11, 0x01}), Kind::kPict},
      {"PICT header without an opcode", B(530, 0), Kind::kUnknown},
      {"JPEG signature wins over a PDF header", {0xFF, 0xD8, 0xFF, '%', 'P', 'D', 'F', '-'}, Kind::kJpeg},
      {"empty", {}, Kind::kUnknown},
  };
  for (const Case& c : cases) EXPECT_EQ(Sniff(c.bytes), c.kind) << c.what;
}

TEST(FileKind, FilesAreToldByTheirHeadWhateverTheirName) {
  // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
  char dir[] = "/tmp/filekind-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  // The name says PDF while the content is PNG, so a decision by extension would give the wrong
  // kind.
  const std::string png = std::string(dir) + "/picture.pdf";
  FILE* f = std::fopen(png.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // The eight signature bytes alone are enough; no image data has to follow.
  const B bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  EXPECT_EQ(platform::filekind::SniffFile(png), Kind::kPng);
  // A file that cannot be opened gives kUnknown, the same answer as unrecognised content, so
  // callers cannot tell the two apart by the result.
  EXPECT_EQ(platform::filekind::SniffFile(std::string(dir) + "/missing.png"), Kind::kUnknown);
  EXPECT_EQ(platform::filekind::SniffFile(dir), Kind::kUnknown);  // a folder
  const std::string fifo = std::string(dir) + "/pipe.jpg";
  // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang the
  // test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(platform::filekind::SniffFile(fifo), Kind::kUnknown);  // refused unread, never waits
  ::unlink(fifo.c_str());
  ::unlink(png.c_str());
  ::rmdir(dir);
}

}  // namespace
