// A web page shown again, as a jump onto a page holding a web-page object
// shows it: the engine's page made, a small local page loaded into it until
// its load has finished (offscreen: until its first picture), and the page
// dropped, one after the other. In a GTK window (offscreen:0), and drawn
// offscreen as a headless play draws it (offscreen:1). The time is each
// page's from its making to its load's end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/file_io.h"
#include "platform/base/run_loop.h"
#include "platform/ui/web_view.h"
#include "platform/ui/webkit/webkit_web_page.h"
#include "platform/ui/window.h"
#include "platform/ui/window_system.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string PageFile() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp != nullptr ? tmp : "/tmp") + "/webkit_page_bench_XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) std::abort();
    const std::string p = dir + "/page.html";
    const std::string html =
        "<html><head><title>notes</title></head><body style='font:16px sans-serif'>"
        "<h1>Agenda</h1><ul><li>Budget</li><li>Release</li><li>Questions</li></ul></body></html>";
    if (!platform::WriteFileAtomically(p, std::span(reinterpret_cast<const uint8_t*>(html.data()), html.size()), 0600))
      std::abort();
    return p;
  }();
  return path;
}

bool RunUntil(const std::function<bool()>& done, Clock::duration limit) {
  const auto end = Clock::now() + limit;
  while (!done() && Clock::now() < end) platform::RunLoop::Current().RunFor(std::chrono::milliseconds(1));
  return done();
}

void BM_WebPageShownAgain(benchmark::State& state) {
  const bool offscreen = state.range(0) != 0;
  if (!platform::ui::WindowSystem::HasDisplay()) {
    state.SkipWithError("no display (scripts/bench runs under a virtual one when there is none)");
    return;
  }
  setenv("NO_AT_BRIDGE", "1", 1);
  std::unique_ptr<platform::ui::Window> window;
  if (!offscreen) {
    if (!platform::ui::WindowSystem::UseGtk()) {
      state.SkipWithError("no GTK");
      return;
    }
    window = platform::ui::Window::Create({500, 400}, "web page bench");
    window->Show();
  } else if (!platform::ui::CanShowOffscreenWebPages()) {
    state.SkipWithError("no offscreen web pages");
    return;
  }
  const std::string url = "file://" + PageFile();
  for (auto _ : state) {
    const auto start = Clock::now();
    auto page = offscreen ? platform::ui::CreateOffscreenWebKitWebPage() : platform::ui::CreateWebKitWebPage();
    bool done = false;
    platform::ui::WebPage::Callbacks c;
    c.decide_navigation = [](const std::string&, bool, bool) { return true; };
    if (offscreen) {
      c.picture_changed = [&] { done = true; };
    } else {
      c.main_frame_finished = [&] { done = true; };
    }
    page->SetCallbacks(std::move(c));
    page->RestrictRequests({url});
    platform::ui::WebView* view = nullptr;
    if (offscreen) {
      page->Resize({320, 240});
      page->Load(url);
    } else {
      auto web = std::make_unique<platform::ui::WebView>(platform::gfx::Rect(0, 0, 320, 240), std::move(page));
      view = static_cast<platform::ui::WebView*>(window->content_view().AddSubview(std::move(web)));
      view->page().Load(url);
    }
    if (!RunUntil([&] { return done; }, std::chrono::seconds(60))) {
      state.SkipWithError("the page did not load");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (view) {
      view->page().SetCallbacks({});
      view->RemoveFromSuperview();
    } else {
      page->SetCallbacks({});
      page.reset();
    }
  }
}
BENCHMARK(BM_WebPageShownAgain)
    ->ArgName("offscreen")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
