#include "outside/pdfexporter/pdf_exporter.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/file_io.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/image.h"
#include "platform/gfx/pdf.h"

extern char** environ;

namespace {

using platform::gfx::Image;

class PdfExporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (std::filesystem::temp_directory_path() / "qvx-pdfexp-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir_.data()), nullptr);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A page picture of one colour.
  void Picture(const std::string& path, int w, int h, Image::Pixel colour) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.SetPixel(x, y, colour);
    ASSERT_TRUE(image.WritePngFile(path));
  }
  static std::unique_ptr<platform::gfx::PdfDocument> Open(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!platform::ReadFile(path, platform::gfx::PdfDocument::kMaxBytes, bytes)) return nullptr;
    return platform::gfx::PdfDocument::FromData(bytes);
  }
  // The middle pixel of a page drawn back at its own size.
  static Image::Pixel Middle(const platform::gfx::PdfDocument& doc, int page) {
    const platform::gfx::Size size = doc.PageSize(page);
    platform::gfx::BitmapContext out(int(size.width), int(size.height));
    out.DrawPdfPage(doc, page, platform::gfx::Rect(0, 0, size.width, size.height));
    return out.ToImage().PixelAt(int(size.width) / 2, int(size.height) / 2);
  }
  static int Run(const std::vector<std::string>& args) {
    const char* app = std::getenv("QVX_APP_DIR");
    EXPECT_NE(app, nullptr);
    const std::string exe = std::string(app ? app : ".") + "/pdfexporter";
    std::vector<std::string> all = {exe};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string dir_;
};

constexpr Image::Pixel kRed{255, 0, 0, 255};
constexpr Image::Pixel kBlue{0, 0, 255, 255};

TEST(PdfExporterOrderTest, DigitRunsCompareAsNumbers) {
  struct Case {
    const char* a;
    const char* b;
    bool less;
  };
  const Case cases[] = {
      {"page2.png", "page10.png", true}, {"page10.png", "page2.png", false}, {"a.png", "b.png", true},
      {"p002.png", "p10.png", true},     {"p1.png", "p1.png", false},        {"p1", "p1a", true},
      {"p01", "p1", true},
  };
  for (const Case& c : cases) EXPECT_EQ(pdfexporter::NaturalLess(c.a, c.b), c.less) << c.a << " " << c.b;
}

TEST_F(PdfExporterTest, SaveMakesOnePageAPictureInNameOrder) {
  Picture(dir_ + "/page10.png", 100, 300, kBlue);
  Picture(dir_ + "/page2.png", 200, 100, kRed);
  std::ofstream(dir_ + "/notes.txt") << "not a page";
  ASSERT_EQ(symlink((dir_ + "/page2.png").c_str(), (dir_ + "/page3.png").c_str()), 0);
  const std::string pdf = dir_ + "/out.pdf";
  const pdfexporter::Result result = pdfexporter::Export(dir_, pdf, pdfexporter::Mode::kSave);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.written, std::vector<std::string>{pdf});
  const auto doc = Open(pdf);
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->page_count(), 2);
  EXPECT_EQ(doc->PageSize(0).width, 200);
  EXPECT_EQ(doc->PageSize(0).height, 100);
  EXPECT_EQ(doc->PageSize(1).height, 300);
  const Image::Pixel first = Middle(*doc, 0);
  EXPECT_GT(first.r, 240);
  EXPECT_LT(first.b, 20);
  EXPECT_GT(Middle(*doc, 1).b, 240);
}

TEST_F(PdfExporterTest, SaveAllMakesOnePdfADocumentFolder) {
  ASSERT_EQ(mkdir((dir_ + "/work").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir_ + "/work/Minutes").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir_ + "/work/Plan").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir_ + "/out").c_str(), 0700), 0);
  Picture(dir_ + "/work/Minutes/1.png", 50, 50, kRed);
  Picture(dir_ + "/work/Plan/1.png", 50, 50, kBlue);
  Picture(dir_ + "/work/Plan/2.png", 50, 50, kBlue);
  const pdfexporter::Result result =
      pdfexporter::Export(dir_ + "/work", dir_ + "/out", pdfexporter::Mode::kSaveAll);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.written, (std::vector<std::string>{dir_ + "/out/Minutes.pdf", dir_ + "/out/Plan.pdf"}));
  EXPECT_EQ(Open(dir_ + "/out/Minutes.pdf")->page_count(), 1);
  EXPECT_EQ(Open(dir_ + "/out/Plan.pdf")->page_count(), 2);
}

TEST_F(PdfExporterTest, WhatCannotBeExportedLeavesNoFile) {
  ASSERT_EQ(mkdir((dir_ + "/empty").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir_ + "/broken").c_str(), 0700), 0);
  std::ofstream(dir_ + "/broken/1.png") << "not a picture";
  struct Case {
    std::string folder;
    pdfexporter::Mode mode;
  };
  const Case cases[] = {
      {dir_ + "/empty", pdfexporter::Mode::kSave},
      {dir_ + "/broken", pdfexporter::Mode::kSave},
      {dir_ + "/empty", pdfexporter::Mode::kSaveAll},
      {dir_ + "/none", pdfexporter::Mode::kSave},
  };
  for (const Case& c : cases) {
    const pdfexporter::Result result = pdfexporter::Export(c.folder, dir_ + "/out.pdf", c.mode);
    EXPECT_FALSE(result.ok) << c.folder;
    EXPECT_FALSE(result.errors.empty());
    EXPECT_TRUE(result.written.empty());
  }
  // Nothing left beside the target either.
  for (const auto& e : std::filesystem::directory_iterator(dir_)) EXPECT_TRUE(e.is_directory()) << e.path();
}

TEST_F(PdfExporterTest, TheProgramTakesExactlyFolderPathAndMode) {
  Picture(dir_ + "/1.png", 40, 40, kRed);
  EXPECT_EQ(Run({dir_, dir_ + "/a.pdf", "save"}), 0);
  EXPECT_EQ(Open(dir_ + "/a.pdf")->page_count(), 1);
  EXPECT_EQ(Run({dir_, dir_ + "/b.pdf"}), 2);
  EXPECT_EQ(Run({dir_, dir_ + "/b.pdf", "print"}), 2);
  EXPECT_EQ(Run({dir_ + "/none", dir_ + "/b.pdf", "save"}), 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/b.pdf"));
}

}  // namespace
