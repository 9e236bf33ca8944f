// The text of a page's shapes on the ordinary (not animated) drawing path:
// page, group and shape hand on the handle to the drawing context, the
// text box turns it into the context its paragraphs and runs draw on.
#include <gtest/gtest.h>

#include "documentshare/zpdf/mppt/tests/fake_playback.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_kinds.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdtextframe/tests/pd_text_frame_test_util.h"
#include "documentshare/zpdf/mppt/pd_ppt_shape_renderer.h"

namespace {

using namespace pdtextframetest;

class PageTextDrawTest : public TextFrameTest {
 protected:
  void SetUp() override {
    TextFrameTest::SetUp();
    PDInstallShapeRenderer();
  }
  // A page whose one group holds a boxed rectangle with a text box of
  // two paragraphs, "one" and "two" (at (1000, 2000) and (1000, 2500)),
  // in the given font style, with a text build when given.
  void OneTextShape(uint8_t style = 0, const tagPDTextAnimation* build = nullptr) {
    CPDParagraph* first = AddParagraph({AddText(L"one", 1000, 2000, 0, style)});
    CPDParagraph* second = AddParagraph({AddText(L"two", 1000, 2500, 0, style)});
    box = AddBox(Ids({first, second}));
    shape = new CPDShapeAutoBoxedShape;
    shape->SetPDShapeAutoBoxedShapeStru(tagPDShapeAutoBoxedShape{1});
    AddShape(shape, AddFill(1, {1, 1, 1}), AddLine(1), IdOf(box));
    group = AddGroup({shape});
    if (build != nullptr) {
      tagPDAnimationSettings rec{};
      rec.entryEffect = 0x0301;
      rec.textAnimation = *build;
      GiveBuild(group, rec);
    }
    page->InitializeShapeGroup();
    ASSERT_EQ(shape->GetCPDTextBox(nullptr), box);  // binds the box to its shape
  }

  std::vector<std::wstring> Texts() const {
    std::vector<std::wstring> out;
    for (const TextCall& c : TextCalls(recorder)) out.push_back(c.text);
    return out;
  }

  CPDShapeAutoBoxedShape* shape = nullptr;
  CPDTextBox* box = nullptr;
  GraphicContext* handle = &gc;  // what callers above the text box hand on
};

TEST_F(PageTextDrawTest, PageDrawsTheRunsOfItsShapesTextBox) {
  OneTextShape();
  for (int full : {1, 0}) {
    SCOPED_TRACE(full);
    recorder.calls.clear();
    fakeplay::Reset();
    page->Draw(&handle, full, 0, nullptr);
    // The body went to the renderer, the runs to the context, in order
    // and at their own places.
    EXPECT_FALSE(fakeplay::Calls().empty());
    const std::vector<TextCall> calls = TextCalls(recorder);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, L"one");
    EXPECT_EQ(calls[0].x, 1000);
    EXPECT_EQ(calls[0].y, 2000);
    EXPECT_EQ(calls[1].text, L"two");
    EXPECT_EQ(calls[1].y, 2500);
  }
}

TEST_F(PageTextDrawTest, GroupAndShapeHandTheHandleOn) {
  OneTextShape();
  group->Draw(&handle, page);
  EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"one", L"two"}));
  recorder.calls.clear();
  shape->Draw(&handle, tagPDPoint{0, 0}, page);
  EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"one", L"two"}));
  // No context behind the handle, or no handle: nothing drawn, no fault.
  recorder.calls.clear();
  GraphicContext* none = nullptr;
  page->Draw(&none, 1, 0, nullptr);
  group->Draw(nullptr, page);
  box->Draw(nullptr, page);
  EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(PageTextDrawTest, BuiltGroupDrawsItsTextThroughTheHandle) {
  // A build by paragraph, the text alone: drawn as built, every
  // paragraph shows.
  const tagPDTextAnimation build{1, 0, 0, 0};
  OneTextShape(0, &build);
  ASSERT_TRUE(group->HasTextBoxAnimation());
  group->Draw(&handle, static_cast<unsigned char>(1), page);
  EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"one", L"two"}));
  page->Draw(&handle, 1, 0, nullptr);
  EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"one", L"two", L"one", L"two"}));
}

TEST_F(PageTextDrawTest, ShadowPassTakesTheHandle) {
  // Embossed runs: three passes each, in twips.
  OneTextShape(0x40);
  gc.SetMapMode(1);
  box->Shadow(&handle, nullptr, page);
  const std::vector<std::wstring> want{L"one", L"one", L"one", L"two", L"two", L"two"};
  EXPECT_EQ(Texts(), want);
  for (const PDDrawCall& c : recorder.calls) EXPECT_EQ(c.mapMode, 0);
  EXPECT_EQ(gc.GetMapMode(), 1);
  recorder.calls.clear();
  box->Shadow(nullptr, nullptr, page);
  GraphicContext* none = nullptr;
  box->Shadow(&none, nullptr, page);
  EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(PageTextDrawTest, TheRendererDrawsTheShapesTextShadowThroughTheTextBox) {
  // The painter asks the shape's text for its shadow: the embossed runs'
  // three passes each come once from the shadow, then once drawn.
  OneTextShape(0x40);
  fakeplay::Reset();
  shape->Draw(&handle, tagPDPoint{0, 0}, page);
  ASSERT_FALSE(fakeplay::Calls().empty());
  EXPECT_EQ(fakeplay::Calls().at(0).textShadow, 2);
  const std::vector<std::wstring> passes{L"one", L"one", L"one", L"two", L"two", L"two"};
  std::vector<std::wstring> want = passes;
  want.insert(want.end(), passes.begin(), passes.end());
  EXPECT_EQ(Texts(), want);
}

}  // namespace
