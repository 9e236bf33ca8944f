#include "outside/pdfexporter/pdf_exporter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/file_io.h"
#include "platform/gfx/pdf.h"

namespace {

class PdfExporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters inside the string itself, so dir_ must be a writable
    // copy and holds the real path afterwards.
    dir_ = (std::filesystem::temp_directory_path() / "qvx-pdfexp-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir_.data()), nullptr);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A stored document as this fake engine reads it: its pages' widths in
  // points, one a line.
  void Document(const std::string& path, const std::vector<int>& widths) {
    // An empty width list still creates the file, which gives a document that Draw refuses.
    std::ofstream out(path);
    for (int w : widths) out << w << "\n";
  }
  // Draws each listed page, 100 points high, red; refuses a file with no
  // page.
  static bool Draw(const std::string& document, platform::gfx::PdfWriter& writer, std::string* error) {
    drawn().push_back(document);
    std::ifstream in(document);
    int pages = 0;
    // Reading stops at the end of the file or at the first text that is not a number.
    for (int w; in >> w; ++pages) {
      platform::gfx::Context* page = writer.BeginPage(w, 100);
      if (page == nullptr) return false;
      page->SetFillColor(platform::gfx::Color{1, 0, 0, 1});
      page->FillRect(platform::gfx::Rect(0, 0, w, 100));
    }
    if (pages == 0) *error = "no pages in " + document;
    return pages > 0;
  }
  // Draw is static and has no fixture to write to, so the log lives here. It outlasts a single
  // test, so a test that checks it must clear it first.
  static std::vector<std::string>& drawn() {
    static std::vector<std::string> list;
    return list;
  }
  static std::unique_ptr<platform::gfx::PdfDocument> Open(const std::string& path) {
    std::vector<uint8_t> bytes;
    // A missing or unreadable file gives null, so callers check the pointer before asking for
    // pages.
    if (!platform::ReadFile(path, platform::gfx::PdfDocument::kMaxBytes, bytes)) return nullptr;
    return platform::gfx::PdfDocument::FromData(bytes);
  }

  std::string dir_;
};

TEST(PdfExporterOrderTest, DigitRunsCompareAsNumbers) {
  struct Case {
    const char* a;
    const char* b;
    bool less;
  };
  // Besides plain numeric order, the cases cover leading zeros, equal names (not less), a name
  // that is a prefix of the other, and "p01" against "p1", which have the same value and fall back
  // to text order.
  const Case cases[] = {
      {"page2.hmf", "page10.hmf", true}, {"page10.png", "page2.png", false}, {"a.png", "b.png", true},
      {"p002.png", "p10.png", true},     {"p1.png", "p1.png", false},        {"p1", "p1a", true},
      {"p01", "p1", true},
  };
  for (const Case& c : cases) EXPECT_EQ(pdfexporter::NaturalLess(c.a, c.b), c.less) << c.a << " " << c.b;
}

TEST_F(PdfExporterTest, SaveWritesTheFoldersFirstDocumentAsOnePdf) {
  drawn().clear();
  Document(dir_ + "/Minutes 10.hmf", {300});
  // The upper-case extension must count as well, and 2 must sort before 10 although "1" comes
  // before "2" as text.
  Document(dir_ + "/Minutes 2.HMF", {200, 400});
  Document(dir_ + "/notes.txt", {50});
  // If links were followed, this one would sort first and be exported instead.
  ASSERT_EQ(symlink((dir_ + "/Minutes 2.HMF").c_str(), (dir_ + "/Minutes 1.hmf").c_str()), 0);
  EXPECT_EQ(pdfexporter::StoredDocuments(dir_),
            (std::vector<std::string>{dir_ + "/Minutes 2.HMF", dir_ + "/Minutes 10.hmf"}));
  // The PDF goes into the work folder itself; its extension keeps it out of the stored documents.
  const std::string pdf = dir_ + "/out.pdf";
  const pdfexporter::Result result = pdfexporter::Export(dir_, pdf, pdfexporter::Mode::kSave, Draw);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.written, std::vector<std::string>{pdf});
  // Only the first document reaches the drawing function; the second is not drawn and then
  // dropped.
  EXPECT_EQ(drawn(), std::vector<std::string>{dir_ + "/Minutes 2.HMF"});
  const auto doc = Open(pdf);
  ASSERT_TRUE(doc);
  // Two pages with the widths 200 and 400 show that page order survives the trip through the file.
  ASSERT_EQ(doc->page_count(), 2);
  EXPECT_EQ(doc->PageSize(0).width, 200);
  EXPECT_EQ(doc->PageSize(1).width, 400);
  EXPECT_EQ(doc->PageSize(1).height, 100);
}

TEST_F(PdfExporterTest, SaveAllWritesEachDocumentUnderItsName) {
  ASSERT_EQ(mkdir((dir_ + "/work").c_str(), 0700), 0);
  // The matching extension makes sure the folder is skipped for its file type and not for its
  // name.
  ASSERT_EQ(mkdir((dir_ + "/work/Sub.hmf").c_str(), 0700), 0);  // a folder is no document
  ASSERT_EQ(mkdir((dir_ + "/out").c_str(), 0700), 0);
  Document(dir_ + "/work/Minutes.hmf", {50});
  Document(dir_ + "/work/Plan_1.hmf", {50, 60});
  const pdfexporter::Result result =
      pdfexporter::Export(dir_ + "/work", dir_ + "/out", pdfexporter::Mode::kSaveAll, Draw);
  EXPECT_TRUE(result.ok);
  // The targets are listed in the documents' name order, with the extension replaced.
  EXPECT_EQ(result.written, (std::vector<std::string>{dir_ + "/out/Minutes.pdf", dir_ + "/out/Plan_1.pdf"}));
  EXPECT_EQ(Open(dir_ + "/out/Minutes.pdf")->page_count(), 1);
  EXPECT_EQ(Open(dir_ + "/out/Plan_1.pdf")->page_count(), 2);
}

TEST_F(PdfExporterTest, WhatCannotBeExportedLeavesNoFile) {
  // The test makes only folders directly under dir_, so the closing loop can treat any other entry
  // as something the export left behind.
  ASSERT_EQ(mkdir((dir_ + "/empty").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir_ + "/broken").c_str(), 0700), 0);
  // No widths means no pages: the folder passes the checks and the failure comes from drawing.
  Document(dir_ + "/broken/1.hmf", {});
  struct Case {
    std::string folder;
    pdfexporter::Mode mode;
  };
  const Case cases[] = {
      {dir_ + "/empty", pdfexporter::Mode::kSave},
      {dir_ + "/broken", pdfexporter::Mode::kSave},
      {dir_ + "/empty", pdfexporter::Mode::kSaveAll},
      {dir_ + "/broken", pdfexporter::Mode::kSaveAll},
      {dir_ + "/none", pdfexporter::Mode::kSave},
  };
  for (const Case& c : cases) {
    // In the kSaveAll cases out.pdf would be used as a folder name, but no write is reached
    // because listing or drawing fails first.
    const pdfexporter::Result result = pdfexporter::Export(c.folder, dir_ + "/out.pdf", c.mode, Draw);
    EXPECT_FALSE(result.ok) << c.folder;
    EXPECT_FALSE(result.errors.empty());
    EXPECT_TRUE(result.written.empty());
  }
  // Nothing left beside the target either.
  for (const auto& e : std::filesystem::directory_iterator(dir_)) EXPECT_TRUE(e.is_directory()) << e.path();
}

}  // namespace
