// The chat's use of the text view: items appended as play time advances
// (header, body with an occasional link), and backward jumps that clear the
// view and rebuild it from the stored items. Appending must cost the same
// at any length: nothing may read the whole text back per append.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "outside/kqppx/window.h"
#include "player/channels/component_common/tnd_url_view.h"
#include "platform/gfx/bitmap_context.h"

namespace {

struct Item {
  PPx::CFString header, before, link, after;
};

std::vector<Item> MakeItems(int n) {
  std::vector<Item> items;
  items.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    Item it;
    it.header = PPx::CFString::FromUtf8("Participant " + std::to_string(i % 17) + "  10:" +
                                        std::to_string(10 + i % 50) + ":07 AM \n");
    if (i % 4 == 0) {
      it.before = PPx::CFString::FromUtf8("the slides are at ");
      it.link = PPx::CFString::FromUtf8("http://example.com/deck/" + std::to_string(i));
      it.after = PPx::CFString::FromUtf8(" if you missed the start \n");
    } else {
      it.after = PPx::CFString::FromUtf8("message number " + std::to_string(i) +
                                         ", a line of ordinary chat text \n");
    }
    items.push_back(std::move(it));
  }
  return items;
}

class Chat {
 public:
  Chat() {
    window_ = PPx::Window::Create({480, 320});
    view_.Initialize(&window_->GetContentView(), PPx::CGRect(0, 0, 480, 320), true, true, 0);
    view_.SetFontMatching(1);
    view_.SetReadOnly(1);
  }
  // What the chat container does for one item.
  void Add(const Item& it) {
    unsigned char bold = 1, plain = 0, underline = 4;
    PPx::RGBColor header{0x2100, 0x4500, 0x6B00}, body{0, 0, 0}, link{0, 0, 0xFFFF};
    view_.SetReadOnly(0);
    view_.AppendString(&it.header, nullptr, &bold, &header);
    view_.SetReadOnly(1);
    if (!it.link.IsEmpty()) {
      view_.SetReadOnly(0);
      view_.AppendString(&it.before, nullptr, &plain, &body);
      view_.AppendString(&it.link, nullptr, &underline, &link);
      view_.SetReadOnly(1);
    }
    view_.SetReadOnly(0);
    view_.AppendString(&it.after, nullptr, &plain, &body);
    view_.SetReadOnly(1);
  }
  // Real pixels, as the window's backend draws them.
  void Draw() { window_->GetSysWindow()->Draw(bitmap_, PPx::CGRect(0, 0, 480, 320)); }
  tndURLView& view() { return view_; }

 private:
  std::unique_ptr<PPx::Window> window_;
  tndURLView view_;
  platform::gfx::BitmapContext bitmap_{480, 320, platform::gfx::BitmapContext::Origin::kTopLeft};
};

// Appending n items without drawing: the view's own cost per append.
void BM_AppendOnly(benchmark::State& state) {
  const int n = int(state.range(0));
  const std::vector<Item> items = MakeItems(n);
  for (auto _ : state) {
    Chat chat;
    for (const Item& it : items) chat.Add(it);
    benchmark::DoNotOptimize(chat.view().GetTextView());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AppendOnly)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// Appending n items, drawing once at the end. Time per item should not
// grow with n.
void BM_AppendItems(benchmark::State& state) {
  const int n = int(state.range(0));
  const std::vector<Item> items = MakeItems(n);
  for (auto _ : state) {
    Chat chat;
    for (const Item& it : items) chat.Add(it);
    chat.Draw();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AppendItems)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// 10,000 items, then 100 backward jumps (to 9,900, 9,800, ... 0 items shown
// before the rebuild's end), each clearing the view and rebuilding it, and
// drawing once.
// Without drawing (range 0) the figure is the view's own share; with it
// (range 1) the text view's layout for the content height is added.
void BM_AppendThenBackwardJumps(benchmark::State& state) {
  const bool draw = state.range(0) != 0;
  const std::vector<Item> items = MakeItems(10000);
  for (auto _ : state) {
    Chat chat;
    for (const Item& it : items) chat.Add(it);
    if (draw) chat.Draw();
    for (int jump = 1; jump <= 100; ++jump) {
      const size_t shown = items.size() - size_t(jump) * 100;
      chat.view().ClearAll();
      for (size_t i = 0; i < shown; ++i) chat.Add(items[i]);
      if (draw) chat.Draw();
    }
  }
}
BENCHMARK(BM_AppendThenBackwardJumps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
