// Frames of the sample presentation's animated page, the busiest one of
// the deck, played by its time line at 1920 x 1080: the page's shapes
// scaled to the frame's height, each timer tick one frame drawn to the
// screen. The effects are kept running: a step and a press on the arrow
// start them together, the next step when the first ones are over, and the
// page starts again when all of them are (that setting-up is not timed).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "documentshare/include/hmf/kq/kq_util.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_context.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "platform/base/file_io.h"
#include "tools/qvxdeck/deck_builder.h"
#include "tools/qvxdeck/deck_script.h"
#include "tools/qvxdeck/tests/deck_anim_stage.h"

namespace {

// 1920 x 1080 pixels of 15 twips; the 4:3 page scaled by 1.5 and centred.
constexpr int kWidthTwips = 28800, kHeightTwips = 16200;
constexpr double kScale = 1.5;
constexpr int kLeft = (kWidthTwips - int(qvxdeck::kPageWidth * kScale)) / 2;

int X(int x) { return kLeft + int(std::lround(x * kScale)); }
int Y(int y) { return int(std::lround(y * kScale)); }
int S(int v) { return int(std::lround(v * kScale)); }

// The sample's animated page alone, scaled; saved once for the run.
const std::string& Deck() {
  static const std::string path = [] {
    std::vector<uint8_t> bytes;
    if (!platform::ReadFile(QVX_SAMPLE_SCRIPT, uint64_t(1) << 20, bytes)) return std::string();
    std::string error;
    auto script = qvxdeck::ParseScript(std::string(bytes.begin(), bytes.end()), &error);
    if (!script) return std::string();
    // The page of the deck with the most effects.
    size_t busiest = 0;
    for (size_t i = 0; i < script->pages.size(); ++i) {
      if (script->pages[i].anims.size() > script->pages[busiest].anims.size()) busiest = i;
    }
    qvxdeck::Page page = script->pages[busiest];
    page.transition = {};
    for (auto& s : page.shapes) s.at = {X(s.at.x), Y(s.at.y), S(s.at.w), S(s.at.h)};
    for (auto& t : page.texts) {
      t.at = {X(t.at.x), Y(t.at.y), 0, 0};
      t.size = S(t.size);
    }
    for (auto& a : page.anims) {
      for (auto& p : a.points) p = {X(p.first), Y(p.second)};
    }
    qvxdeck::Script one;
    one.pages.push_back(page);
    // In a private folder of this run, removed when the run ends.
    static std::string folder = (std::filesystem::temp_directory_path() / "deck-anim-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) return std::string();
    std::atexit([] { std::filesystem::remove_all(folder); });
    const std::string out = folder + "/deck.hmf";
    if (!qvxdeck::BuildPresentation(one, "/nonexistent", out, &error)) {
      std::fprintf(stderr, "deck_anim_bench: %s\n", error.c_str());
      return std::string();
    }
    return out;
  }();
  return path;
}

// The deck opened afresh and its page shown, at 1920 x 1080.
struct Play {
  Play() {
    doc.OpenFile(PDUTF16String(Deck().c_str(), 1).c_str());
    page = doc.LoadPage(0, 0);
    if (page == nullptr) return;
    page->SetPageFrame(kWidthTwips, kHeightTwips);
    std::map<unsigned short, CPDShapeGroup*> byZ;
    for (CPDShapeGroup* g : page->GetShapeGroups()) byZ[g->GetZOrder()] = g;
    // The background group fills the wider frame.
    CPDShapeGroup* background = byZ.begin()->second;
    background->GetPDShapeGroupStru().size = tagPDSize{kWidthTwips, kHeightTwips};
    background->GetShapeItemAt(0)->shape->SetShapeSize(tagPDSize{kWidthTwips, kHeightTwips});
    trigger = std::next(byZ.begin(), 5)->second;  // the arrow
    stage = std::make_unique<qvxdeck::AnimStage>(doc, page);
    stage->Show();
  }
  bool Busy() const {
    CPDTimeLine* tl = page->GetPageTimeLine();
    return tl->IsInAnimating() || tl->IsInteractiveSequenceAnimating();
  }
  CPDDocument doc;
  CPDWbPage* page = nullptr;
  CPDShapeGroup* trigger = nullptr;
  std::unique_ptr<qvxdeck::AnimStage> stage;
  int steps = 0;
};

void BM_AnimatedPageFrames1080p(benchmark::State& state) {
  qvxdeck::RegisterEngine();
  if (Deck().empty()) {
    state.SkipWithError("the page was not built");
    return;
  }
  auto play = std::make_unique<Play>();
  if (play->stage == nullptr || play->stage->width() != 1920 || play->stage->height() != 1080) {
    state.SkipWithError("the page did not show at 1920 x 1080");
    return;
  }
  for (auto _ : state) {
    if (!play->Busy()) {
      state.PauseTiming();
      if (play->steps == 2) {
        play.reset();
        play = std::make_unique<Play>();
      }
      play->stage->Step();
      play->stage->Press(play->trigger);
      ++play->steps;
      state.ResumeTiming();
    }
    play->stage->Tick();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["frames_in_30ms"] =
      benchmark::Counter(double(state.iterations()) * 0.03, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnimatedPageFrames1080p)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A jump 3.63 s after the page's first step (one 1 s before the second) on
// the page shown anew: the two steps played late, each at its time, with
// the view timer's 50 ms ticks since the first (the page drawn and shown
// again for each iteration is not timed).
void BM_StepsPlayedLate1080p(benchmark::State& state) {
  qvxdeck::RegisterEngine();
  if (Deck().empty()) {
    state.SkipWithError("the page was not built");
    return;
  }
  // The contexts the presenter sent with the steps: the page's as it stood
  // at each, from a play on time.
  std::vector<std::unique_ptr<CPDAnimContext>> sent;
  {
    Play onTime;
    if (onTime.stage == nullptr) {
      state.SkipWithError("the page did not show");
      return;
    }
    CPDTimeLine* line = onTime.page->GetPageTimeLine();
    sent.push_back(line->GetAnimContect()->Clone());
    onTime.stage->Step();
    onTime.stage->At(3000);
    sent.push_back(line->GetAnimContect()->Clone());
  }
  constexpr uint32_t kAgo[] = {3630, 630};
  for (auto _ : state) {
    state.PauseTiming();
    auto play = std::make_unique<Play>();
    const uint32_t now = GetTickCount();
    std::vector<PDDatedAnimEvent> events;
    for (size_t i = 0; i < sent.size(); ++i) {
      PDDatedAnimEvent e;
      e.tick = now - kAgo[i];
      e.type = 129;
      e.context = sent[i]->Clone();
      events.push_back(std::move(e));
    }
    tagPDRect rect = play->page->GetPageRect();
    state.ResumeTiming();
    play->page->GetPageTimeLine()->PlayDatedEvents(events, &rect, CPDTimeLine::TickGrid{now, 50});
    state.PauseTiming();
    if (!play->Busy()) state.SkipWithError("the second step is not running");
    play.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StepsPlayedLate1080p)->Unit(benchmark::kMillisecond);

}  // namespace
