// A letter-by-letter build of a 1,000-character text box. One frame at
// its last letter (the letter moved and drawn at its adjusted place)
// against drawing the whole box once: the goal is within 3 times, so a
// long paragraph does not make each frame cost grow with its length. The
// whole build (every letter drawn once at its adjusted place, one frame
// each) is reported beside it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/documentshare/zpdf/pdcore/text_box_scene.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_animation_settings.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

constexpr int kParagraphs = 10;
constexpr int kCharacters = 100;  // a paragraph: ten words of nine letters

// A page holding the box: kParagraphs one-run paragraphs, in a shape of a
// group that builds its text by letter.
struct Frame : TextBoxScene {
  PDDrawRecorder recorder;
  GraphicContext gc{&recorder, PDFloatRect{}, 0};

  Frame() : TextBoxScene(kParagraphs, kCharacters) {
    auto* settings = new CPDAnimationSettings;
    tagPDAnimationSettings s{};
    s.textAnimation = {16, 2, 0, 0};
    settings->SetPDAnimationSettingsStru(s);
    group->GetPDShapeGroupStru().animationSettingsID = Add(settings);
    shape->GetCPDTextBox(nullptr);
    group->GotoAnimatingStepN(1);
  }
};

void OneFrame(Frame& f, unsigned long letter) {
  f.group->GotoAnimatingChildStepN(letter);
  f.box->AdjustCurObjectLocation(1, 9, 0, -40, 0.5f, 0.5f);
  f.box->DrawCurrentAnimatingTextPart(&f.gc);
}

bool Cut(Frame& f, benchmark::State& state) {
  if (f.group->GetAnimatingChildSteps() == kParagraphs * 90) return true;
  state.SkipWithError("the box did not cut its letters");
  return false;
}

void BM_LastLetterFrame(benchmark::State& state) {
  Frame f;
  if (!Cut(f, state)) return;
  const unsigned long last = f.group->GetAnimatingChildSteps();
  for (auto _ : state) {
    OneFrame(f, last);
    if (f.recorder.calls.size() != 1) {
      state.SkipWithError("the frame did not draw its letter");
      break;
    }
    f.recorder.calls.clear();
  }
}
BENCHMARK(BM_LastLetterFrame);

void BM_LetterBuildFrames(benchmark::State& state) {
  Frame f;
  if (!Cut(f, state)) return;
  const unsigned long letters = f.group->GetAnimatingChildSteps();
  for (auto _ : state) {
    for (unsigned long k = 1; k <= letters; ++k) OneFrame(f, k);
    benchmark::DoNotOptimize(f.recorder.calls.size());
    f.recorder.calls.clear();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * letters));
}
BENCHMARK(BM_LetterBuildFrames);

void BM_WholeBoxOnce(benchmark::State& state) {
  Frame f;
  for (auto _ : state) {
    f.box->DrawWholeTextBox(&f.gc, f.page);
    benchmark::DoNotOptimize(f.recorder.calls.size());
    f.recorder.calls.clear();
  }
}
BENCHMARK(BM_WholeBoxOnce);

}  // namespace
