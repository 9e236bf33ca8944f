// Append cost of the styled text view as a chat fills it: items of three
// runs (name, body, link) appended the way the channel views do, keeping a
// reader at the end; and clearing and rebuilding the whole text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/styled_text_view.h"

namespace platform::ui {
namespace {

TextAttributes Attrs(gfx::Color c, bool bold = false, bool underline = false) {
  TextAttributes a;
  a.color = c;
  a.bold = bold;
  a.underline = underline;
  return a;
}

const TextAttributes kName = Attrs({0, 0, 0, 1}, true);
const TextAttributes kBody = Attrs({0.2, 0.2, 0.2, 1});
const TextAttributes kLink = Attrs({0, 0, 1, 1}, false, true);

void AppendItem(StyledTextView& view, int i, bool keep_end = true) {
  const bool at_end = keep_end && view.ScrollValue() == view.MaxScrollValue();
  view.AppendText("Participant " + std::to_string(i % 17) + ": ", kName);
  view.AppendText("thanks, the slides for item " + std::to_string(i) +
                      " are on the share, see ", kBody);
  view.AppendText("http://example.com/s/" + std::to_string(i), kLink);
  view.AppendText(" \n", kBody);
  if (at_end) view.ScrollToEnd();
}

void BM_AppendChatItems(benchmark::State& state) {
  const int items = int(state.range(0));
  for (auto _ : state) {
    StyledTextView view(gfx::Rect(0, 0, 400, 300));
    for (int i = 0; i < items; ++i) AppendItem(view, i);
    benchmark::DoNotOptimize(view.MaxScrollValue());
  }
  state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_AppendChatItems)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same on a pinned measurer: the layout's own cost, fonts aside.
void BM_AppendChatItemsPinned(benchmark::State& state) {
  gfx::FixedTextMeasurer fixed;
  gfx::TextMeasurer::SetCurrent(&fixed);
  BM_AppendChatItems(state);
  gfx::TextMeasurer::SetCurrent(nullptr);
}
BENCHMARK(BM_AppendChatItemsPinned)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A view holding 10,000 items is cleared and built again (a jump back in
// playback): per rebuild of range(0) items.
void BM_ClearAndRebuild(benchmark::State& state) {
  StyledTextView view(gfx::Rect(0, 0, 400, 300));
  for (int i = 0; i < 10000; ++i) AppendItem(view, i);
  const int items = int(state.range(0));
  for (auto _ : state) {
    view.Clear();
    for (int i = 0; i < items; ++i) AppendItem(view, i);
    benchmark::DoNotOptimize(view.MaxScrollValue());
  }
  state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_ClearAndRebuild)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same when the reader's place is looked at once per rebuild, not per
// item: layout waits until the end.
void BM_ClearAndRebuildOneQuery(benchmark::State& state) {
  StyledTextView view(gfx::Rect(0, 0, 400, 300));
  for (int i = 0; i < 10000; ++i) AppendItem(view, i);
  const int items = int(state.range(0));
  for (auto _ : state) {
    const bool at_end = view.ScrollValue() == view.MaxScrollValue();
    view.Clear();
    for (int i = 0; i < items; ++i) AppendItem(view, i, false);
    if (at_end) view.ScrollToEnd();
    benchmark::DoNotOptimize(view.MaxScrollValue());
  }
  state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_ClearAndRebuildOneQuery)->Arg(10000)->Unit(benchmark::kMillisecond);

// The chat's pattern: a header paragraph and a body paragraph per item,
// 10,000 items, then 100 backward jumps (9,900 items shown, then 9,800, ...)
// each clearing the view, rebuilding it and drawing once.
void BM_BackwardJumps(benchmark::State& state) {
  std::vector<std::u16string> headers, bodies;
  for (int i = 0; i < 10000; ++i) {
    headers.push_back(StyledText::FromUtf8("Participant " + std::to_string(i % 17) + "  10:" +
                                           std::to_string(10 + i % 50) + ":07 AM \n"));
    bodies.push_back(StyledText::FromUtf8("message number " + std::to_string(i) +
                                          ", a line of ordinary chat text \n"));
  }
  gfx::BitmapContext bitmap(480, 320, gfx::BitmapContext::Origin::kTopLeft);
  for (auto _ : state) {
    StyledTextView view(gfx::Rect(0, 0, 480, 320));
    auto add = [&](size_t i) {
      view.AppendText(headers[i], kName);
      view.AppendText(bodies[i], kBody);
    };
    for (size_t i = 0; i < headers.size(); ++i) add(i);
    view.Draw(bitmap, view.bounds());
    for (int jump = 1; jump <= 100; ++jump) {
      view.Clear();
      for (size_t i = 0; i < headers.size() - size_t(jump) * 100; ++i) add(i);
      view.Draw(bitmap, view.bounds());
    }
  }
}
BENCHMARK(BM_BackwardJumps)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace platform::ui
