#include "documentshare/recordzpdf/pd_pdf_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "documentshare/recordzpdf/pd_picture_page.h"
#include "documentshare/recordzpdf/tests/pd_import_fixture.h"
#include "platform/base/file_io.h"
#include "platform/gfx/pdf.h"

namespace {

using platform::gfx::Image;
using platform::gfx::PdfWriter;
using GfxRect = platform::gfx::Rect;
using Bytes = std::vector<uint8_t>;

// The native word of a pixel of a rendered page.
uint32_t WordAt(const PDPixelImage& image, int x, int y) {
  uint32_t w = 0;
  std::memcpy(&w, image.pixels + size_t(y) * image.bytes_per_row + size_t(x) * 4, 4);
  return w;
}
constexpr uint32_t kBlackWord = 0xFF000000u, kWhiteWord = 0xFFFFFFFFu;

// A document made with cairo's PDF surface: one page per size, each with
// a black square of 100 points at its top left.
Bytes PdfOfPages(std::initializer_list<std::pair<double, double>> sizes) {
  PdfWriter writer;
  for (const auto& [w, h] : sizes) {
    platform::gfx::Context* page = writer.BeginPage(w, h);
    if (page == nullptr) return {};
    page->SetFillColor(platform::gfx::Color::Black());
    page->FillRect(GfxRect(0, h - 100, 100, 100));  // y up from the bottom left
  }
  return writer.Finish().value_or(Bytes{});
}

TEST(PDFRenderBoxTest, SidesScaleByThePercentageAndWideRowsAreLimited) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    GfxRect box;
    unsigned long percent;
    GfxRect expected;
  } cases[] = {
      {"letter at 200", GfxRect(0, 0, 612, 792), 200, GfxRect(0, 0, 1224, 1584)},
      {"letter at 100", GfxRect(0, 0, 612, 792), 100, GfxRect(0, 0, 612, 792)},
      {"origin kept, fractions cut", GfxRect(10, 20, 100.7, 50.3), 150, GfxRect(10, 20, 151, 75)},
      {"A0 width falls in the limited rows", GfxRect(0, 0, 2384, 3370), 200, GfxRect(0, 0, 1680, 2374)},
      {"8400 wide is not limited", GfxRect(0, 0, 4200, 1000), 200, GfxRect(0, 0, 8400, 2000)},
      {"4095 wide is not limited", GfxRect(0, 0, 4095, 10), 100, GfxRect(0, 0, 4095, 10)},
      {"4096 wide is", GfxRect(0, 0, 4096, 4096), 100, GfxRect(0, 0, 1680, 1680)},
      {"12288 wide is", GfxRect(0, 0, 12288, 100), 100, GfxRect(0, 0, 1680, 13)},
      {"not finite", GfxRect(0, 0, nan, 792), 200, GfxRect()},
      {"infinite height", GfxRect(0, 0, 612, inf), 200, GfxRect()},
      {"infinite origin", GfxRect(inf, 0, 612, 792), 200, GfxRect()},
      {"no width", GfxRect(0, 0, 0, 792), 200, GfxRect()},
      {"negative height", GfxRect(0, 0, 612, -792), 200, GfxRect()},
      {"zero percent", GfxRect(0, 0, 612, 792), 0, GfxRect()},
      {"beyond 31 bits", GfxRect(0, 0, 3e9, 10), 100, GfxRect()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const GfxRect r = GetPDFRenderBox(c.box, c.percent);
    EXPECT_EQ(r.x(), c.expected.x());
    EXPECT_EQ(r.y(), c.expected.y());
    EXPECT_EQ(r.width(), c.expected.width());
    EXPECT_EQ(r.height(), c.expected.height());
  }
}

using PDPdfImportTest = PDImportTest;

TEST_F(PDPdfImportTest, LetterPageRendersAt200PercentAndImportsAsAPicturePage) {
  const Bytes pdf = PdfOfPages({{612, 792}});
  ASSERT_FALSE(pdf.empty());
  auto document = OpenPDFDocumentFromData(pdf);
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(document->page_count(), 1);
  auto context = CreatePDFContextForPage(document.get(), 1, 200);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->width(), 1224);
  EXPECT_EQ(context->height(), 1584);
  EXPECT_EQ(context->Words()[800 * context->words_per_row() + 600], 0u);  // cleared
  const std::optional<PDPixelImage> image = RenderIntoPDFContext(document.get(), 1, 200, context.get());
  ASSERT_TRUE(image.has_value());
  EXPECT_TRUE(image->native_words);
  EXPECT_EQ(image->width, 1224);
  EXPECT_EQ(image->height, 1584);
  EXPECT_EQ(image->bytes_per_row, 4896u);
  EXPECT_EQ(image->size, 4896u * 1584);
  // The square covers 200 x 200 pixels from the top left, over white.
  EXPECT_EQ(WordAt(*image, 10, 10), kBlackWord);
  EXPECT_EQ(WordAt(*image, 190, 190), kBlackWord);
  EXPECT_EQ(WordAt(*image, 210, 10), kWhiteWord);
  EXPECT_EQ(WordAt(*image, 1000, 1500), kWhiteWord);

  const unsigned long id = AddPixMapPageFromCGImage(*image, 0, doc.get(), &shape, 1);
  ASSERT_NE(id, 0u);
  ExpectFrame(21684, 28062);
  const tagBitmapBlt& s = Drawing<CPDBitmapBlt>(id)->GetPDBitmapBltStru();
  EXPECT_EQ(s.srcWidth, 1224);
  EXPECT_EQ(s.srcHeight, 1584);
  EXPECT_EQ(s.destWidth, 21684);
  EXPECT_EQ(s.destHeight, 28062);
  CPDBitmap* bitmap = StoredBitmap(s.bitmapId);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->GetPDBitmapStru().width, 1224);
  // The stored picture keeps the square at the top left.
  const Decoded d = Decode(*bitmap);
  ASSERT_EQ(d.bits, 24u);
  const size_t row = DibRowBytes(1224, 24);
  auto bgr = [&](int x, int y) {  // y from the top
    const size_t at = size_t(1583 - y) * row + size_t(x) * 3;
    return uint32_t(d.rows[at] | d.rows[at + 1] << 8 | d.rows[at + 2] << 16);
  };
  ASSERT_EQ(d.rows.size(), row * 1584);
  EXPECT_LT(bgr(20, 20), 0x101010u);      // JPEG-stored: near black
  EXPECT_GT(bgr(600, 1200) & 0xFF, 0xF0u);  // and near white
}

TEST_F(PDPdfImportTest, EveryPageOfAFileOnDiskRendersAtItsOwnSize) {
  const Bytes pdf = PdfOfPages({{612, 792}, {300, 200}});
  const std::string path = tmp.Base() + "/slides.pdf";
  ASSERT_TRUE(platform::WriteFileAtomically(path, pdf, 0600));
  const std::wstring wide(path.begin(), path.end());
  auto document = OpenPDFDocumentFromPath(wide.c_str());
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(document->page_count(), 2);
  auto context = CreatePDFContextForPage(document.get(), 2, 100);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->width(), 300);
  EXPECT_EQ(context->height(), 200);
  const std::optional<PDPixelImage> image = RenderIntoPDFContext(document.get(), 2, 100, context.get());
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(WordAt(*image, 50, 50), kBlackWord);
  EXPECT_EQ(WordAt(*image, 150, 50), kWhiteWord);
  ASSERT_NE(AddPixMapPageFromCGImage(*image, 0, doc.get(), &shape, 1), 0u);
  ExpectFrame(5314, 3543);
}

TEST_F(PDPdfImportTest, MissingFilesBadDataAndPagesOutsideTheDocumentAreRefused) {
  const std::wstring missing = L"/nonexistent/folder/slides.pdf";
  EXPECT_EQ(OpenPDFDocumentFromPath(missing.c_str()), nullptr);
  EXPECT_EQ(OpenPDFDocumentFromPath(nullptr), nullptr);
  const Bytes text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
  EXPECT_EQ(OpenPDFDocumentFromData(text), nullptr);
  const std::string folder = tmp.Base();
  const std::wstring wideFolder(folder.begin(), folder.end());
  EXPECT_EQ(OpenPDFDocumentFromPath(wideFolder.c_str()), nullptr);

  const Bytes pdf = PdfOfPages({{612, 792}});
  auto document = OpenPDFDocumentFromData(pdf);
  ASSERT_NE(document, nullptr);
  for (unsigned long pageNumber : {0ul, 2ul, 0xFFFFFFFFul}) {
    EXPECT_EQ(CreatePDFContextForPage(document.get(), pageNumber, 200), nullptr) << pageNumber;
  }
  EXPECT_EQ(CreatePDFContextForPage(nullptr, 1, 200), nullptr);
  // A render box past the bitmap limits gives no bitmap.
  EXPECT_EQ(CreatePDFContextForPage(document.get(), 1, 3000), nullptr);  // 18360 x 23760
  EXPECT_EQ(CreatePDFContextForPage(document.get(), 1, 0), nullptr);
  auto context = CreatePDFContextForPage(document.get(), 1, 100);
  ASSERT_NE(context, nullptr);
  EXPECT_FALSE(RenderIntoPDFContext(nullptr, 1, 100, context.get()).has_value());
  EXPECT_FALSE(RenderIntoPDFContext(document.get(), 2, 100, context.get()).has_value());
  EXPECT_FALSE(RenderIntoPDFContext(document.get(), 1, 100, nullptr).has_value());
  // Half a document never brings the renderer down.
  const Bytes half(pdf.begin(), pdf.begin() + long(pdf.size() / 2));
  if (auto cut = OpenPDFDocumentFromData(half)) {
    for (int p = 1; p <= cut->page_count(); ++p) {
      if (auto c = CreatePDFContextForPage(cut.get(), unsigned(p), 50)) RenderIntoPDFContext(cut.get(), unsigned(p), 50, c.get());
    }
  }
}

}  // namespace
