#include <gtest/gtest.h>

#include <string>

#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_wb_page.h"
#include "platform/base/file_io.h"
#include "tools/qvxdeck/deck_builder.h"
#include "tools/qvxdeck/deck_inputs.h"
#include "tools/qvxdeck/deck_render.h"

namespace {

TEST(DeckBuild, Prototype) {
  std::string error;
  ASSERT_TRUE(qvxdeck::WriteInputs("/tmp/i100_deck", &error)) << error;
  std::string text;
  ASSERT_TRUE(platform::ReadFile(QVXDECK_SAMPLE_SCRIPT, 1 << 20, text));
  auto script = qvxdeck::ParseScript(text, &error);
  ASSERT_TRUE(script) << error;
  ASSERT_TRUE(qvxdeck::BuildPresentation(*script, "/tmp/i100_deck", "/tmp/i100_deck/p.hmf", &error)) << error;
  CPDDocument doc;
  ASSERT_TRUE(doc.OpenFile(L"/tmp/i100_deck/p.hmf"));
  EXPECT_EQ(doc.GetPageCount(), 6u);
  for (unsigned i = 0; i < doc.GetPageCount(); ++i) {
    CPDWbPage* page = doc.LoadPage(i, 0);
    ASSERT_NE(page, nullptr);
    doc.SetCurrentPage(page);
    page->InitializeShapeGroup();
    auto image = qvxdeck::RenderPage(page);
    ASSERT_TRUE(image);
    auto png = image->EncodePng();
    ASSERT_TRUE(png);
    platform::WriteFileAtomically("/tmp/i100_deck/page" + std::to_string(i) + ".png", *png, 0644);
  }
}

}  // namespace
