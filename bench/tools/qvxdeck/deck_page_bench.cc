// A 1080p page of 50 preset shapes (solid, gradient and pattern fills,
// solid and dashed lines, arrowheads, shadows) drawn by the document engine
// into a bitmap, against poppler drawing the same page, exported to PDF
// through cairo, into a cairo image surface of the same size over white.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <poppler.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "platform/gfx/pdf.h"
#include "tools/qvxdeck/deck_builder.h"
#include "tools/qvxdeck/deck_render.h"
#include "tools/qvxdeck/deck_script.h"
#include "bench/tools/qvxdeck/poppler_page_reference.h"

namespace {

// 1920 x 1080 pixels of 15 twips.
constexpr int kWidthTwips = 28800, kHeightTwips = 16200;
// Whole divisions: 28800 / 15 = 1920 and 16200 / 15 = 1080. The engine's bitmap is checked against
// kWidth and poppler's surface is made from both, so the twips must stay multiples of 15.
constexpr int kWidth = kWidthTwips / 15, kHeight = kHeightTwips / 15;

// Ten columns of five rows.
std::string FiftyShapes() {
  // The kinds with the adjust values a document keeps for them.
  static const char* const kinds[] = {"rectangle",
                                      "oval",
                                      "right-arrow adjust=0.6,0.25",
                                      "star-5",
                                      "star-8 adjust=0.38",
                                      "flow-decision",
                                      "donut adjust=0.25",
                                      "heart",
                                      "sun adjust=0.25",
                                      "left-right-arrow adjust=0.25,0.25",
                                      "up-arrow adjust=0.4,0.25",
                                      "flow-document",
                                      "rectangular-callout adjust=-0.3,0.8",
                                      "oval-callout adjust=-0.3,0.8",
                                      "block-arc adjust=180,0.25"};
  // Chosen by i % 5. As 15 is a multiple of 5, a kind meets the same fill each time it comes
  // round: rectangle, flow-decision and up-arrow are all solid D03030.
  static const char* const fills[] = {"fill=solid:D03030", "fill=gradient:2060D0:A0C8FF", "fill=pattern:5:3040C0:FFFFFF",
                                      "fill=solid:30A040", "fill=gradient:F08020:FFF0C0"};
  // Chosen by (i / 5) % 5, so the entry changes after every five shapes. Shapes 0 to 24 go through
  // all 25 pairs of fill and extra, and 25 to 49 go through them again.
  static const char* const extras[] = {"line=202020:30", "line=404040:30:2", "shadow=606060:120:120",
                                       "line=806000:45:3", ""};
  std::string script = "page shapes\n";
  for (int i = 0; i < 50; ++i) {
    // The last column starts at 240 + 9 * 2880 = 26160 and the last row at 300 + 4 * 3180 = 13020.
    // With shapes of 2400 x 2600 they end at 28560 and 15620, inside the page.
    const int x = 240 + (i % 10) * 2880, y = 300 + (i / 10) * 3180;
    std::string kind = kinds[i % 15], adjust;
    // The script wants the adjust values after the size, not after the kind. "star-8 adjust=0.38"
    // splits into "star-8" and " adjust=0.38", whose leading space is kept as the separator; a
    // kind without a space leaves adjust empty.
    if (const size_t space = kind.find(' '); space != std::string::npos) {
      adjust = kind.substr(space);
      kind.resize(space);
    }
    // Shape 0 gives "shape rectangle 240 300 2400 2600 fill=solid:D03030 line=202020:30".
    script += "shape " + kind + " " + std::to_string(x) + " " + std::to_string(y) + " 2400 2600" + adjust + " " +
              fills[i % 5] + " " + extras[(i / 5) % 5] + "\n";
  }
  return script;
}

struct Page {
  CPDDocument doc;
  CPDWbPage* page = nullptr;
};

// Builds the page on the first call and hands the same one to both benchmarks. It is never
// deleted, so the document lives as long as the process; a failure on the way aborts the run.
Page& ThePage() {
  static Page* p = [] {
    qvxdeck::RegisterEngine();
    auto* made = new Page;
    std::string error;
    const auto script = qvxdeck::ParseScript(FiftyShapes(), &error);
    if (!script || !qvxdeck::BuildDocument(*script, "", made->doc, &error)) {
      std::fprintf(stderr, "deck_page_bench: %s\n", error.c_str());
      std::abort();
    }
    made->page = made->doc.LoadPage(0, 0);
    if (made->page == nullptr) std::abort();
    made->doc.SetCurrentPage(made->page);
    // The script gives no page size, so the frame is set here, before anything draws.
    made->page->SetPageFrame(kWidthTwips, kHeightTwips);
    return made;
  }();
  return *p;
}

// The page through cairo's PDF surface: 1440 x 810 points, y turned down.
const std::vector<uint8_t>& ThePdf() {
  static const std::vector<uint8_t> pdf = [] {
    platform::gfx::PdfWriter writer;
    platform::gfx::Context* page = writer.BeginPage(kWidth * 0.75, kHeight * 0.75);
    if (page == nullptr) std::abort();
    // Together with the scale, pixel (x, y) lands at (0.75x, 810 - 0.75y): the top left corner
    // goes to (0, 810) and the bottom right to (1440, 0). The move comes first so that it is not
    // itself scaled.
    page->Translate(0, kHeight * 0.75);
    page->Scale(0.75, -0.75);
    qvxdeck::DrawPage(ThePage().doc, ThePage().page, *page);
    return writer.Finish().value_or(std::vector<uint8_t>{});
  }();
  return pdf;
}

void BM_EnginePage1080p(benchmark::State& state) {
  // Fetched ahead of the loop, which keeps parsing and building out of the timing.
  Page& p = ThePage();
  for (auto _ : state) {
    auto image = qvxdeck::RenderPage(p.doc, p.page);
    if (!image || image->width() != kWidth) return state.SkipWithError("the page did not draw");
    benchmark::DoNotOptimize(image->pixels().data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EnginePage1080p)->Unit(benchmark::kMillisecond);

// ThePdf() is evaluated before the call, so the export is not timed either.
void BM_PopplerPage1080p(benchmark::State& state) { RunPopplerPageReference(state, ThePdf(), kWidth, kHeight); }
BENCHMARK(BM_PopplerPage1080p)->Unit(benchmark::kMillisecond);

}  // namespace
