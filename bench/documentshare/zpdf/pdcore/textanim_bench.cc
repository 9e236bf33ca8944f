// A by-letter effect over a 2,000-character text box: one frame moves and
// draws every letter unit through the animatable state, against drawing
// the whole box plainly in the same run. The goal is within 4 times: what
// the animation state adds per letter stays small beside painting it.
// Both paint on a cairo bitmap through a drawing front that fills each
// non-space character's box (one pixel per ten twips), so that painting
// costs per character as glyphs do.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/documentshare/zpdf/pdcore/text_box_scene.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "platform/gfx/bitmap_context.h"

namespace {

namespace gfx = platform::gfx;

long g_textPasses = 0;

int BoxText(void* gc, const tagPDPoint& origin, const tagPDPoint&, tagPDColor, tagPDColor colour,
            const PDTextParameter& p, unsigned char, CPDWbPage*) {
  auto* context = static_cast<GraphicContext*>(gc);
  gfx::Context* target = context != nullptr ? context->GetCurrentGC() : nullptr;
  if (target == nullptr || p.pText == nullptr) return 0;
  ++g_textPasses;
  const int h = p.pFontDesc != nullptr ? std::abs(p.pFontDesc->GetPDFontDescriptorStru().nHeight) : 0;
  target->SetFillColor(gfx::Color::FromRgba8(colour.red, colour.green, colour.blue));
  long x = origin.x;
  for (uint32_t i = 0; i < p.dwCount; ++i) {
    const long advance = p.pDelta != nullptr ? p.pDelta[i] : 100;
    if (p.pText[i] != L' ') target->FillRect(gfx::Rect(x / 10.0, origin.y / 10.0, advance * 0.6 / 10.0, h / 10.0));
    x += advance;
  }
  return 1;
}

const PDDrawFront kBoxFront{[](auto...) { return 1; }, [](auto...) { return 1; }, [](auto...) { return 1; },
                            [](auto...) { return 1; }, [](auto...) { return 1; }, &BoxText};

constexpr int kParagraphs = 20;
constexpr int kCharacters = 100;  // a paragraph: ten words of nine letters

// A page holding the box: kParagraphs one-run paragraphs, in a shape of a
// group.
struct Frame : TextBoxScene {
  gfx::BitmapContext bitmap{1400, 800, gfx::BitmapContext::Origin::kTopLeft};
  GraphicContext gc{&bitmap, PDFloatRect{0, 0, 1400, 800}, 0};

  Frame() : TextBoxScene(kParagraphs, kCharacters) {
    PDSetDrawFront(&kBoxFront);
    group->GetPDShapeGroupStru().size = tagPDSize{12000, 6000};
    shape->GetCPDTextBox(nullptr);
  }
};

struct Effect {
  Frame f;
  std::vector<tagPDAnimObject> targets;  // every letter of every paragraph
  long letters = 0;

  Effect() {
    f.box->InitializeTextXP(-1, 1);
    const auto& paragraphs = f.box->GetParagraphs();
    for (size_t p = 0; p < paragraphs.size(); ++p) {
      const long n = f.box->GetAnimUnitCountAtParagraphEx(static_cast<long>(p), 1);
      for (long u = 0; u < n; ++u) {
        targets.push_back(tagPDAnimObject{f.group, static_cast<int32_t>(p), static_cast<int32_t>(u), 0, 0});
      }
    }
    letters = static_cast<long>(targets.size());
  }

  // One frame at step k: each letter moved up by its share and drawn.
  void OneFrame(long k) {
    GraphicContext* handle = &f.gc;
    for (tagPDAnimObject& t : targets) {
      f.box->Offset(0, -(k % 40), &t);
      f.box->DrawXP(&handle, 0, &t, f.page);
    }
  }
};

void BM_LetterEffectFrame(benchmark::State& state) {
  Effect e;
  if (e.letters != kParagraphs * 90) {
    state.SkipWithError("the box did not split its letters");
    return;
  }
  long k = 0;
  for (auto _ : state) {
    g_textPasses = 0;
    e.OneFrame(++k);
    if (g_textPasses != e.letters) {
      state.SkipWithError("the frame did not draw every letter");
      break;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * e.letters));
}
BENCHMARK(BM_LetterEffectFrame);

void BM_PlainBox(benchmark::State& state) {
  Frame f;
  for (auto _ : state) {
    g_textPasses = 0;
    f.box->DrawWholeTextBox(&f.gc, f.page);
    if (g_textPasses != kParagraphs) {
      state.SkipWithError("the box did not draw every paragraph");
      break;
    }
  }
}
BENCHMARK(BM_PlainBox);

}  // namespace
