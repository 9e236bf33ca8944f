// Text runs of a page drawn through the drawing front: the face-name lookup
// of the front's text entry, and a whole page drawn to a PNG file with a
// font the document embeds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_string_object.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pfrcore/pfr_runtime_font.h"
#include "documentshare/zpdf/pdcore/pdobj/tests/pd_obj_test_util.h"
#include "documentshare/zpdf/pdmac/pd_draw_front.h"
#include "documentshare/zpdf/pdmac/tests/pd_text_draw_test_util.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/image.h"
#include "platform/gfx/recording_context.h"

namespace {

using platform::gfx::BitmapContext;
using platform::gfx::Image;
using platform::gfx::RecordingContext;
using K = RecordingContext::OpKind;

class TextPageTest : public pdtextdraw::FaceTest {
 protected:
  TextPageTest() { addFace_ = false; }
  void SetUp() override {
    FaceTest::SetUp();
    PDInstallDrawingFront();
    EmbedBoxFace();
  }
  // The face arrives as the document's font and description objects and
  // is merged into the font space by the runtime font set.
  void EmbedBoxFace() {
    CPDObjectTable* table = doc.NewObjectTableAvailable();
    ASSERT_NE(table, nullptr);
    const unsigned long base = 0x80000000u | (static_cast<unsigned long>(table->GetObjectTableID()) << 18);
    auto* description = new CPDFontDesc();
    description->SetObjectID(base | 1);
    description->SetFaceName(L"Box");
    description->SetPDFontDescStru(tagPDFontDesc{400, 1, 0});
    CPDFontSubset subset;
    subset.Add(0x41, 0);
    description->SetSubset(subset);
    table->AddObject(description);
    auto* font = new CPDFont();
    font->SetObjectID(base | 2);
    font->SetFontDescID(base | 1);
    font->SetPDFontExtraData(box_.data(), static_cast<uint32_t>(box_.size()));
    table->AddObject(font);
    ASSERT_EQ(doc.GetRuntimeFont().FFMergeFont(base | 2), 1);
    ASSERT_EQ(space()->GetTypefaceCount(), 1u);
  }
  void TearDown() override {
    PDSetDrawFront(nullptr);
    FaceTest::TearDown();
  }

  unsigned long AddString(const std::wstring& text) {
    return page.AddObject(pdobjtest::NewUtf16String(text, &doc), PDOBJSET_FONT, 0);
  }
  // A descriptor of the face, height h; its id.
  unsigned long AddDescriptor(int16_t h, uint32_t faceNameID) {
    auto* d = new CPDFontDescriptor(&doc);
    tagPDFontDescriptor r;
    r.nHeight = h;
    r.wWeight = 400;
    r.dwFaceNameID = faceNameID;
    r.dwBaseFaceNameID = faceNameID;
    d->SetPDFontDescriptorStru(r);
    return page.AddObject(d, PDOBJSET_FONT, 0);
  }
  // A run of text alone on the page at (x, y) in red, its text flags
  // left and top.
  void PlaceRun(CPDText& run, const std::wstring& text, const std::wstring& face, int32_t x, int32_t y) {
    const unsigned long sid = AddString(text);
    const unsigned long did = AddDescriptor(100, static_cast<uint32_t>(AddString(face)));
    tagPDText r;
    r.x = x;
    r.y = y;
    r.foreColor = {255, 0, 0};
    r.dwCount = static_cast<uint32_t>(text.size());
    r.dwStringID = static_cast<uint32_t>(sid);
    r.dwFontDescriptorID = static_cast<uint32_t>(did);
    r.byTextFlags = 0x11;
    run.SetPDDocument(&doc);
    run.SetPDTextStru(r);
    ASSERT_NE(run.GetFontDescriptor(&page), nullptr);
  }

  // The document's current page (the document owns it), where runs resolve
  // what they name when no page is given.
  CPDWbPage& CurrentPage() {
    auto* p = new CPDWbPage(&doc);
    doc.SetCurrentPage(p);
    return *p;
  }

  CPDWbPage& page = CurrentPage();
};

TEST_F(TextPageTest, FrontLooksTheFaceNameUpOnThePageDrawn) {
  CPDFontDescriptor* desc = nullptr;
  const unsigned long did = AddDescriptor(100, static_cast<uint32_t>(AddString(L"Box")));
  desc = dynamic_cast<CPDFontDescriptor*>(page.GetObjectByIDandType(did, CPDFontDescriptor::GetType()));
  ASSERT_NE(desc, nullptr);
  const std::wstring text = L"A";
  PDTextParameter p;
  p.pText = text.c_str();
  p.dwCount = 1;
  p.byTextFlags = 0x11;

  RecordingContext rec;
  GraphicContext gc(&rec, PDFloatRect{0, 0, 300, 300}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);
  const tagPDPoint at{10, 10};
  EXPECT_EQ(PDFront::DrawPDText(nullptr, at, at, {}, {255, 0, 0}, p, 1, &page), 0);
  // No descriptor, or one whose face name is not on the page: nothing drawn.
  EXPECT_EQ(PDFront::DrawPDText(&gc, at, at, {}, {255, 0, 0}, p, 1, &page), 1);
  CPDWbPage other{&doc};
  p.pFontDesc = desc;
  EXPECT_EQ(PDFront::DrawPDText(&gc, at, at, {}, {255, 0, 0}, p, 1, &other), 1);
  EXPECT_TRUE(rec.OpsOfKind(K::kDrawImage).empty());
  EXPECT_TRUE(rec.OpsOfKind(K::kDrawText).empty());
  // On the page drawn it draws in the embedded face.
  EXPECT_EQ(PDFront::DrawPDText(&gc, at, at, {}, {255, 0, 0}, p, 1, &page), 1);
  EXPECT_EQ(rec.OpsOfKind(K::kDrawImage).size(), 1u);
}

TEST_F(TextPageTest, RunInAnEmbeddedFontRendersToPngInsideItsRectangle) {
  // The space holds only the face the document embeds (SetUp).
  CPDText run;
  PlaceRun(run, L"AAA", L"Box", 40, 30);
  const tagPDRect rect = run.GetTextRect();
  EXPECT_EQ(rect.left, 40);
  EXPECT_EQ(rect.top, 30);
  EXPECT_EQ(rect.right, 40 + 3 * 60);  // three advances of 600 units at 100 pixels
  EXPECT_EQ(rect.bottom, 30 + 125);

  BitmapContext bitmap(300, 200, BitmapContext::Origin::kTopLeft);
  GraphicContext gc(&bitmap, PDFloatRect{0, 0, 300, 200}, 0);
  run.Draw(&gc, &page);
  const std::string path = tmp.Base() + "/run.png";
  ASSERT_TRUE(bitmap.ToImage().WritePngFile(path));
  const std::optional<Image> png = Image::FromPngFile(path);
  ASSERT_TRUE(png.has_value());

  int inside = 0, outside = 0;
  for (int y = 0; y < png->height(); ++y) {
    for (int x = 0; x < png->width(); ++x) {
      const Image::Pixel p = png->PixelAt(x, y);
      if (p.a == 0) continue;
      const bool in = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
      (in ? inside : outside) += 1;
      if (in && p.a == 255) {
        EXPECT_EQ(p.r, 255);
      }
    }
  }
  EXPECT_EQ(outside, 0);
  // Three boxes of about 40 x 70 pixels.
  EXPECT_GT(inside, 3 * 38 * 68);
  EXPECT_LT(inside, 3 * 42 * 72);
  // The first box: 10 pixels in from the pen.
  EXPECT_EQ(png->PixelAt(45, 60).a, 0);
  EXPECT_EQ(png->PixelAt(60, 60).a, 255);
}

}  // namespace
