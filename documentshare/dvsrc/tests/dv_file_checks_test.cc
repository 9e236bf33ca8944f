/*
 * Small files are written into a temporary directory, and each check function is run on their wide
 * paths. Some checks go by the first bytes, some by the extension and some by both, so the tests
 * vary one while holding the other fixed. Make creates a file and returns its path, while Wide
 * only builds the path, which is how the cases with a missing file are made.
 */
#include "documentshare/dvsrc/dv_file_checks.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<unsigned char>;

class DvFileChecksTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so it needs a writable string that ends in them.
    // Each test gets a directory of its own.
    std::string dir = (std::filesystem::temp_directory_path() / "dvchecks.XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    dir_ = dir;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes the file and answers its wide path.
  std::wstring Make(const std::string& name, const Bytes& bytes) {
    const std::string path = dir_ + "/" + name;
    // The stream is a temporary and closes at the end of this statement, so the bytes are on disk
    // before a check opens the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return Wide(name);
  }
  std::wstring Wide(const std::string& name) const {
    const std::string path = dir_ + "/" + name;
    // Widens byte by byte, which is right only for ASCII paths.
    return std::wstring(path.begin(), path.end());
  }

  std::string dir_;
};

// Drops the last byte, to make a signature one byte too short. The input must not be empty.
Bytes Cut(Bytes b) {
  b.pop_back();
  return b;
}

TEST_F(DvFileChecksTest, SignaturesAreReadFromTheFirstBytesWhateverTheExtension) {
  const Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
  const Bytes png = {0x89, 'P', 'N', 'G'};
  const Bytes jpeg = {0xFF, 0xD8};
  const Bytes bmp = {'B', 'M'};
  // All the files get the extension .dat, so only the content can decide. The PNG letters count
  // from byte 1, after 0x89, and a file that begins with them is refused. The empty file shows
  // that too few bytes means false and not an error.
  struct Case {
    bool (*check)(const wchar_t*);
    Bytes bytes;
    bool expected;
  } cases[] = {
      {DvVerifyGifFile, gif, true},         {DvVerifyGifFile, {'G', 'I'}, false},
      {DvVerifyPngFile, png, true},         {DvVerifyPngFile, Cut(png), false},
      {DvVerifyPngFile, {'P', 'N', 'G', 0}, false},  // at byte 0, not 1
      {DvVerifyJpegFile, jpeg, true},       {DvVerifyJpegFile, Cut(jpeg), false},
      {DvVerifyBmpFile, bmp, true},         {DvVerifyBmpFile, Cut(bmp), false},
      {DvVerifyGifFile, png, false},        {DvVerifyBmpFile, {}, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::wstring path = Make("file" + std::to_string(n++) + ".dat", c.bytes);
    // n has already moved on, so n - 1 is the number in the file's name.
    EXPECT_EQ(c.check(path.c_str()), c.expected) << "case " << n - 1;
  }
  EXPECT_FALSE(DvVerifyGifFile(Wide("missing.gif").c_str()));
  EXPECT_FALSE(DvVerifyGifFile(nullptr));
}

// The stored-document header: "ZPDF", version, a word, the total size, all
// little-endian.
Bytes HmfHeader(unsigned char version, uint32_t size) {
  // Bytes 0 to 3 are the magic, 4 the version, 5 and 6 the word, and 7 to 10 the size, lowest byte
  // first: 32 becomes 20 00 00 00. Filler then brings the header to 32 bytes, so only a size of 32
  // matches a file made from it.
  Bytes b = {0x5A, 0x50, 0x44, 0x46, version, 0x34, 0x12};
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(size >> (8 * i)));
  while (b.size() < 32) b.push_back(0xEE);
  return b;
}

TEST_F(DvFileChecksTest, StoredDocumentHeaderNeedsMagicVersionAndExactSize) {
  const Bytes valid = {0x5A, 0x50, 0x44, 0x46, 0x0E, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00,  // size 32
                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(valid.size(), 32u);
  EXPECT_TRUE(DvVerifyHMFFile(Make("a.hmf", valid).c_str()));
  // Version 0, an extension in capitals and the filler bytes are all accepted. Version 15 on the
  // next line is not, while 14 passes in the file before.
  EXPECT_TRUE(DvVerifyHMFFile(Make("b.HMF", HmfHeader(0, 32)).c_str()));
  EXPECT_FALSE(DvVerifyHMFFile(Make("c.hmf", HmfHeader(15, 32)).c_str()));
  // The file really has 32 bytes, so a stated size one too small or one too large is refused.
  EXPECT_FALSE(DvVerifyHMFFile(Make("d.hmf", HmfHeader(14, 31)).c_str()));
  EXPECT_FALSE(DvVerifyHMFFile(Make("e.hmf", HmfHeader(14, 33)).c_str()));
  Bytes big_endian = HmfHeader(14, 32);
  std::swap(big_endian[0], big_endian[3]);
  std::swap(big_endian[1], big_endian[2]);
  EXPECT_FALSE(DvVerifyHMFFile(Make("f.hmf", big_endian).c_str()));
  // Ten bytes end inside the size field, which runs to byte 10.
  EXPECT_FALSE(DvVerifyHMFFile(Make("g.hmf", Bytes(valid.begin(), valid.begin() + 10)).c_str()));
  // Correct content is not enough; the extension has to match as well.
  EXPECT_FALSE(DvVerifyHMFFile(Make("valid.pdf", valid).c_str()));
  EXPECT_FALSE(DvVerifyHMFFile(Wide("missing.hmf").c_str()));
}

TEST_F(DvFileChecksTest, ExtensionChecksNeedAnExistingFileAndIgnoreCase) {
  EXPECT_TRUE(DvVerifyJpegExtension(Make("picture.JPEG", {1}).c_str()));
  EXPECT_FALSE(DvVerifyJpegExtension(Wide("picture.jpg").c_str()));
  // A Pict file also counts as an image, but not the other way round. Only the last extension
  // counts, so a.png.txt is no image.
  struct Case {
    const char* name;
    bool image, pict, pdf, flash;
  } cases[] = {
      {"a.pict", true, true, false, false}, {"a.Pct", true, true, false, false},
      {"a.jfif", true, false, false, false}, {"a.gif", true, false, false, false},
      {"a.png", true, false, false, false}, {"a.BMP", true, false, false, false},
      {"a.pdf", false, false, true, false}, {"a.swf", false, false, false, true},
      {"a.flv", false, false, false, true}, {"a.tiff", false, false, false, false},
      {"noext", false, false, false, false}, {"a.png.txt", false, false, false, false},
  };
  for (const Case& c : cases) {
    // The content is a single zero byte, which matches no signature, so the answers here come from
    // the name.
    const std::wstring path = Make(c.name, {0});
    EXPECT_EQ(IsSupportImage(path.c_str()), c.image) << c.name;
    EXPECT_EQ(DvVerifyPictFile(path.c_str()), c.pict) << c.name;
    EXPECT_EQ(DvVerifyPdfFile(path.c_str()), c.pdf) << c.name;
    EXPECT_EQ(DvVerifyFlashFile(path.c_str()), c.flash) << c.name;
  }
  for (auto* check : {IsSupportImage, DvVerifyPdfFile, DvVerifyFlashFile, DvVerifyFileFormat})
    EXPECT_FALSE(check(nullptr));
}

TEST_F(DvFileChecksTest, MediaPrintableAndFormatTable) {
  // Most formats pass on their extension alone, but doc.hmf also needs a valid header, and its one
  // zero byte is not one. The clips and the GIF are known formats and still not printable.
  struct Case {
    const char* name;
    bool qt, media, printable, print_app, format;
  } cases[] = {
      {"clip.mp4", true, true, false, false, true},
      {"clip.mov", false, true, false, false, true},
      {"clip.swf", false, true, false, false, true},
      {"pic.gif", false, false, false, false, true},
      {"deck.pptx", false, false, true, true, true},
      {"deck.PPT", false, false, true, true, true},
      {"notes.txt", false, false, true, true, true},
      {"talk.key", false, false, true, true, true},
      {"sheet.xlw", false, false, true, true, true},
      {"letter.rtf", false, false, true, true, true},
      {"doc.hmf", false, false, false, false, false},  // not a valid header
      {"odd.xyz", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    const std::wstring path = Make(c.name, {0});
    EXPECT_EQ(DvIsQTFileExt(path.c_str()), c.qt) << c.name;
    EXPECT_EQ(DvVerifyMediaFile(path.c_str()), c.media) << c.name;
    EXPECT_EQ(DvVerifyFilePrintable(path.c_str()), c.printable) << c.name;
    EXPECT_EQ(DvFindPrintApplication(path.c_str()), c.print_app) << c.name;
    EXPECT_EQ(DvVerifyFileFormat(path.c_str()), c.format) << c.name;
    // Expected to be false for each name, talk.key included.
    EXPECT_FALSE(DvPrintApplicationIsKeyNoteApp(path.c_str())) << c.name;
  }
  // A movie extension keeps a file from printing even before it exists.
  EXPECT_FALSE(DvVerifyFilePrintable(Wide("missing.mp4").c_str()));
  // Printing is judged by the name alone, so a missing document passes. The media check on the
  // next line does need the file to exist.
  EXPECT_TRUE(DvVerifyFilePrintable(Wide("missing.doc").c_str()));
  EXPECT_FALSE(DvVerifyMediaFile(Wide("missing.mov").c_str()));
  EXPECT_TRUE(DvIsSVSFileExt(Make("x.flv", {0}).c_str()));
  EXPECT_FALSE(DvIsSVSFileExt(Make("x.exe", {0}).c_str()));
  EXPECT_TRUE(DvIsEnableFlvByQT(Make("y.flv", {0}).c_str()));
}

TEST_F(DvFileChecksTest, FileSizeIsTheArchiveSize) {
  EXPECT_EQ(DvGetFileSize(Make("five.bin", {1, 2, 3, 4, 5}).c_str()), 5u);
  // An empty file, a missing one and a null path all give 0, so the size cannot tell a caller
  // whether the file exists.
  EXPECT_EQ(DvGetFileSize(Make("empty.bin", {}).c_str()), 0u);
  EXPECT_EQ(DvGetFileSize(Wide("missing.bin").c_str()), 0u);
  EXPECT_EQ(DvGetFileSize(nullptr), 0u);
}

}  // namespace
