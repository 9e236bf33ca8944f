#include "documentshare/pdexport/pd_pdf_export.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "outside/pdfexporter/pdf_exporter.h"
#include "platform/base/file_io.h"
#include "platform/base/testing/child_process.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/pdf.h"
#include "tools/qvxdeck/deck_builder.h"
#include "tools/qvxdeck/deck_script.h"

namespace {

using platform::gfx::Image;

// Two pages of 10 x 7.5 inches: a title over a blue band, in a system face
// and in an embedded one, and a red rectangle.
constexpr char kDeck[] = R"(page title
shape rectangle 0 0 14400 1800 fill=solid:1F3A93
text 1440 4200 900 DejaVu_Sans 700 202020 | Quarterly Review
text 1440 6200 480 DejaVu_Serif 400 404040 | Embedded words
embed DejaVu_Serif 400
page shapes
shape rectangle 7200 5400 3600 2700 fill=solid:D03030
)";

class PdfExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (std::filesystem::temp_directory_path() / "qvx-pdexport-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir_.data()), nullptr);
    std::string error;
    const auto script = qvxdeck::ParseScript(kDeck, &error);
    ASSERT_TRUE(script) << error;
    ASSERT_TRUE(qvxdeck::BuildPresentation(*script, dir_, dir_ + "/Review.hmf", &error)) << error;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static std::unique_ptr<platform::gfx::PdfDocument> Open(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!platform::ReadFile(path, platform::gfx::PdfDocument::kMaxBytes, bytes)) return nullptr;
    return platform::gfx::PdfDocument::FromData(bytes);
  }
  // A page drawn back by poppler at one pixel a point.
  static Image Page(const platform::gfx::PdfDocument& doc, int page) {
    const platform::gfx::Size size = doc.PageSize(page);
    platform::gfx::BitmapContext out(int(size.width), int(size.height));
    out.SetFillColor(platform::gfx::Color::White());
    out.FillRect(platform::gfx::Rect(0, 0, size.width, size.height));
    out.DrawPdfPage(doc, page, platform::gfx::Rect(0, 0, size.width, size.height));
    return out.ToImage();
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

TEST_F(PdfExportTest, PagesAreVectorPagesOfTheirOwnSizeWithTheirText) {
  platform::gfx::PdfWriter writer;
  std::string error;
  ASSERT_TRUE(PDDrawStoredDocumentAsPdf(dir_ + "/Review.hmf", writer, &error)) << error;
  const auto bytes = writer.Finish();
  ASSERT_TRUE(bytes);
  const std::string pdf = dir_ + "/out.pdf";
  ASSERT_TRUE(platform::WriteFileAtomically(pdf, *bytes, 0644));
  const auto doc = Open(pdf);
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->page_count(), 2);
  for (int page = 0; page < 2; ++page) {
    EXPECT_EQ(doc->PageSize(page).width, 720) << page;  // 14400 twips
    EXPECT_EQ(doc->PageSize(page).height, 540) << page;
  }
  // Text runs, not pictures of them.
  const std::string text = qvx_testing::CommandOutput("pdftotext -layout '" + pdf + "' -");
  EXPECT_NE(text.find("Quarterly Review"), std::string::npos) << text;
  // The one picture is the run in the embedded face, which the engine's
  // font rasterizer draws, at four pixels a point: a line high, never a
  // page.
  std::istringstream images(qvx_testing::CommandOutput("pdfimages -list '" + pdf + "'"));
  int pictures = 0;
  for (std::string line; std::getline(images, line);) {
    std::istringstream row(line);
    int page = 0, num = 0, width = 0, height = 0;
    std::string type;
    if (!(row >> page >> num >> type >> width >> height) || type != "image") continue;
    ++pictures;
    EXPECT_EQ(page, 1) << line;
    EXPECT_LT(height, 100) << line;
    EXPECT_LT(width, 1000) << line;
  }
  EXPECT_EQ(pictures, 1);

  // Where the engine put things: the band at the top, dark title words, a
  // red rectangle in the lower right quarter of the second page.
  const Image first = Page(*doc, 0);
  const Image::Pixel band = first.PixelAt(360, 40);
  EXPECT_LT(band.r, 0x40);
  EXPECT_GT(band.b, 0x70);
  EXPECT_GT(first.PixelAt(360, 300).r, 0xF0);  // white between the lines
  int dark = 0;
  for (int y = 215; y < 255; ++y)
    for (int x = 72; x < 400; ++x) dark += first.PixelAt(x, y).r < 0x80;
  EXPECT_GT(dark, 1000);
  const Image second = Page(*doc, 1);
  const Image::Pixel inside = second.PixelAt(450, 340), outside = second.PixelAt(300, 200);
  EXPECT_GT(inside.r, 0xC0);
  EXPECT_LT(inside.g, 0x50);
  EXPECT_GT(outside.g, 0xF0);
  EXPECT_GT(second.PixelAt(355, 265).g, 0xF0);  // the rectangle starts at 360, 270
  EXPECT_LT(second.PixelAt(365, 275).g, 0x50);
}

TEST_F(PdfExportTest, WhatIsNotAStoredDocumentDrawsNoPage) {
  std::ofstream(dir_ + "/junk.hmf") << "not a document";
  struct Case {
    std::string path;
  };
  for (const Case& c : {Case{dir_ + "/junk.hmf"}, Case{dir_ + "/missing.hmf"}}) {
    platform::gfx::PdfWriter writer;
    std::string error;
    EXPECT_FALSE(PDDrawStoredDocumentAsPdf(c.path, writer, &error)) << c.path;
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(writer.Finish()) << c.path;
  }
}

// Pages imported from PDF pages are picture pages of their pictures' size
// (a 720 x 540 point page comes in at 637.75 x 478.3): each goes onto the
// first page's paper, fitted and centred, where a print puts it.
TEST_F(PdfExportTest, PicturePagesAreFittedAndCentredOnTheFirstPagesPaper) {
  // A wide page like the deck's with a teal panel; a tall one filled red.
  auto write = [this](const std::string& name, double width, double height, bool tall) {
    platform::gfx::PdfWriter source;
    platform::gfx::Context* c = source.BeginPage(width, height);
    ASSERT_NE(c, nullptr);
    c->SetFillColor(platform::gfx::Color::White());
    c->FillRect(platform::gfx::Rect(0, 0, width, height));
    c->SetFillColor(tall ? platform::gfx::Color::FromRgba8(0xD0, 0x30, 0x30)
                         : platform::gfx::Color::FromRgba8(20, 150, 140));
    c->FillRect(tall ? platform::gfx::Rect(0, 0, width, height) : platform::gfx::Rect(60, 80, 600, 300));
    const auto bytes = source.Finish();
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(platform::WriteFileAtomically(dir_ + "/" + name, *bytes, 0644));
  };
  write("wide.pdf", 720, 540, false);
  write("tall.pdf", 540, 720, true);
  std::string error;
  const auto script = qvxdeck::ParseScript(std::string(kDeck) + "page pdf wide.pdf 1\npage pdf tall.pdf 1\n", &error);
  ASSERT_TRUE(script) << error;
  ASSERT_TRUE(qvxdeck::BuildPresentation(*script, dir_, dir_ + "/Imported.hmf", &error)) << error;
  platform::gfx::PdfWriter writer;
  ASSERT_TRUE(PDDrawStoredDocumentAsPdf(dir_ + "/Imported.hmf", writer, &error)) << error;
  const auto bytes = writer.Finish();
  ASSERT_TRUE(bytes);
  const std::string pdf = dir_ + "/imported.pdf";
  ASSERT_TRUE(platform::WriteFileAtomically(pdf, *bytes, 0644));
  const std::string info = qvx_testing::CommandOutput("pdfinfo -f 1 -l 4 '" + pdf + "'");
  EXPECT_NE(info.find("Pages:           4\n"), std::string::npos) << info;
  for (const char* line : {"Page    1 size:  720 x 540 pts", "Page    2 size:  720 x 540 pts",
                           "Page    3 size:  720 x 540 pts", "Page    4 size:  720 x 540 pts"})
    EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
  const auto doc = Open(pdf);
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->page_count(), 4);
  auto teal = [](Image::Pixel p) { return p.r < 0x40 && p.g > 0x70 && p.b > 0x70; };
  auto red = [](Image::Pixel p) { return p.r > 0xB0 && p.g < 0x60; };
  auto white = [](Image::Pixel p) { return p.r > 0xF0 && p.g > 0xF0 && p.b > 0xF0; };
  // The wide page fills its paper: the panel where its PDF has it (60 to
  // 660 across, 160 to 460 down), to within two points.
  const Image wide = Page(*doc, 2);
  for (const auto& [x, y] : {std::pair{62, 300}, {658, 300}, {360, 162}, {360, 458}})
    EXPECT_TRUE(teal(wide.PixelAt(x, y))) << x << ", " << y;
  for (const auto& [x, y] : {std::pair{58, 300}, {662, 300}, {360, 158}, {360, 462}})
    EXPECT_TRUE(white(wide.PixelAt(x, y))) << x << ", " << y;
  // The tall page at the paper's height: 405 points wide, from 157.5 to
  // 562.5; nothing beside it.
  const Image tall = Page(*doc, 3);
  for (const auto& [x, y] : {std::pair{160, 270}, {560, 270}, {360, 1}, {360, 538}})
    EXPECT_TRUE(red(tall.PixelAt(x, y))) << x << ", " << y;
  for (const auto& [x, y] : {std::pair{155, 270}, {565, 270}, {20, 20}, {700, 520}})
    EXPECT_TRUE(white(tall.PixelAt(x, y))) << x << ", " << y;
}

// The program the document UI starts: a save's work folder holds the one
// document, a save-all's several.
TEST_F(PdfExportTest, TheExporterWritesTheWorkFoldersDocuments) {
  const std::string work = dir_ + "/work", out = dir_ + "/out";
  std::filesystem::create_directories(work);
  std::filesystem::create_directories(out);
  std::filesystem::copy_file(dir_ + "/Review.hmf", work + "/Review.hmf");
  std::filesystem::copy_file(dir_ + "/Review.hmf", work + "/Plan 2.hmf");
  ASSERT_EQ(Run({work, dir_ + "/saved.pdf", "saveall"}), 1);  // a file where a folder should be
  ASSERT_EQ(Run({work, out, "saveall"}), 0);
  for (const char* name : {"/Review.pdf", "/Plan 2.pdf"}) {
    const auto doc = Open(out + name);
    ASSERT_TRUE(doc) << name;
    EXPECT_EQ(doc->page_count(), 2);
  }
  std::filesystem::remove(work + "/Plan 2.hmf");
  ASSERT_EQ(Run({work, dir_ + "/saved.pdf", "save"}), 0);
  const auto saved = Open(dir_ + "/saved.pdf");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->page_count(), 2);
  EXPECT_EQ(Run({work, dir_ + "/x.pdf", "print"}), 2);
}

}  // namespace
