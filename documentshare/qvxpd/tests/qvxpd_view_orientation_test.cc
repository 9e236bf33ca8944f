// The page view's picture of a page is the right way up: a line of text
// and an imported PDF page land where the engine's own drawing into a
// top-left bitmap puts them, not mirrored top to bottom.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "documentshare/qvxpd/testing/doc_view_reference.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "platform/base/encoding.h"
#include "platform/gfx/image.h"
#include "tools/qvxdeck/deck_builder.h"
#include "tools/qvxdeck/deck_inputs.h"
#include "tools/qvxdeck/deck_render.h"
#include "tools/qvxdeck/deck_script.h"

namespace {

using platform::gfx::Image;

// A page of one text line near the top (large, so its glyphs fill many
// cells) and the imported PDF page, whose band and title sit at its top.
const char kDeck[] =
    "page title\n"
    "text 1440 900 1200 DejaVu_Sans 700 202020 | Top line Ty\n"
    "page pdf handout.pdf 1\n";

constexpr int kCell = 8;  // pixels a side of one ink cell

// Which kCell x kCell cells of the top-left w x h of image hold ink (a
// pixel well away from white), row by row.
std::vector<bool> InkCells(const Image& image, int w, int h) {
  const int cw = w / kCell, ch = h / kCell;
  std::vector<bool> cells(static_cast<size_t>(cw) * ch, false);
  for (int y = 0; y < ch * kCell; ++y) {
    for (int x = 0; x < cw * kCell; ++x) {
      const Image::Pixel p = image.PixelAt(x, y);
      if (std::min({p.r, p.g, p.b}) < 160) cells[static_cast<size_t>(y / kCell) * cw + x / kCell] = true;
    }
  }
  return cells;
}

// Share of the cells inked in either picture on which the two disagree.
double InkMismatch(const std::vector<bool>& a, const std::vector<bool>& b) {
  size_t either = 0, differ = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    either += (a[i] || b[i]) ? 1 : 0;
    differ += a[i] != b[i] ? 1 : 0;
  }
  return either == 0 ? 1.0 : static_cast<double>(differ) / static_cast<double>(either);
}

// Mean ink row of the cells, as a share of the height from the top.
double InkCentre(const std::vector<bool>& cells, int w, int h) {
  const int cw = w / kCell, ch = h / kCell;
  double sum = 0;
  int n = 0;
  for (int r = 0; r < ch; ++r) {
    for (int c = 0; c < cw; ++c) {
      if (cells[static_cast<size_t>(r) * cw + c]) sum += r, ++n;
    }
  }
  return n == 0 ? -1 : (sum / n + 0.5) / ch;
}

TEST(QvxpdViewOrientation, TextAndPdfPagesShowAsTheEngineDrawsThemUpright) {
  PDTempFolderScope tmp;
  std::string error;
  ASSERT_TRUE(qvxdeck::WriteInputs(tmp.Base(), &error)) << error;
  const auto script = qvxdeck::ParseScript(kDeck, &error);
  ASSERT_TRUE(script.has_value()) << error;
  const std::string path = tmp.Base() + "/upright.hmf";
  ASSERT_TRUE(qvxdeck::BuildPresentation(*script, tmp.Base(), path, &error)) << error;

  for (uint32_t page : {0u, 1u}) {
    SCOPED_TRACE("page " + std::to_string(page));
    // The view's reference lives over both drawings: its viewer is the
    // process's viewer while it does.
    qvxtesting::DocViewReference reference;
    ASSERT_TRUE(reference.Open(path, 0x20001, &error)) << error;
    Image engine;
    {
      CPDDocument doc;
      std::wstring wide;
      ASSERT_TRUE(platform::text::Utf8ToWide(path, wide));
      ASSERT_TRUE(doc.OpenFile(wide.c_str()));
      CPDWbPage* loaded = doc.LoadPage(static_cast<long>(page), 0);
      ASSERT_NE(loaded, nullptr);
      auto drawn = qvxdeck::RenderPage(doc, loaded);
      ASSERT_TRUE(drawn.has_value());
      engine = *drawn;
    }
    const int w = engine.width(), h = engine.height();
    const Image view = reference.Render(page, std::vector<qvxtesting::DocViewReference::Rectangle>{}, platform::gfx::Size{double(w + 2), double(h + 2)});
    ASSERT_GE(view.width(), w);
    ASSERT_GE(view.height(), h);

    const std::vector<bool> want = InkCells(engine, w, h), got = InkCells(view, w, h);
    // Where the ink lies, top to bottom: a page mirrored in the view
    // moves it.
    EXPECT_NEAR(InkCentre(got, w, h), InkCentre(want, w, h), 0.03);
    // Glyphs turned over within their line keep the line's place but not
    // its cells.
    EXPECT_LT(InkMismatch(got, want), 0.1);
  }
}

}  // namespace
