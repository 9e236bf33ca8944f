// A document's web-page object shown again, as a jump away from its page
// and back shows it: the object's player made for the page's address and
// timed until its load is told finished (offscreen, as a headless play
// draws it: until its picture is there too), then the player dropped, one
// after the other. kept:1 as the player runs: each takes up the page kept
// by the one before (the first, which loads it, is not timed); kept:0 with
// the kept page dropped after each, so that each loads the page anew. In a GTK window (offscreen:0) and drawn
// offscreen (offscreen:1). The page comes from a server of the bench's own
// on loopback.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "embedded/inlayplayer/web/pd_web_container.h"
#include "embedded/inlayplayer/web/pd_web_view.h"
#include "embedded/inlayplayer/web/web_ctrl_view.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/loopback_listener.h"
#include "platform/ui/view.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"
#include "platform/ui/window_system.h"

namespace {

using Clock = std::chrono::steady_clock;

// Answers every request on 127.0.0.1 with one small page.
class PageServer {
 public:
  PageServer() {
    fd_ = qvx_testing::ListenOnLoopback(&port_);
    if (fd_ >= 0) thread_ = std::thread([this] { Serve(); });
  }
  ~PageServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    if (thread_.joinable()) thread_.join();
  }
  std::uint16_t port() const { return port_; }

 private:
  void Serve() {
    const std::string body =
        "<html><head><title>notes</title></head><body style='font:16px sans-serif'>"
        "<h1>Agenda</h1><ul><li>Budget</li><li>Release</li><li>Questions</li></ul></body></html>";
    const std::string answer =
        "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    for (;;) {
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string request;
      char buffer[4096];
      ssize_t n;
      while (request.find("\r\n\r\n") == std::string::npos && (n = ::read(c, buffer, sizeof buffer)) > 0)
        request.append(buffer, size_t(n));
      (void)!::write(c, answer.data(), answer.size());
      ::close(c);
    }
  }
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

bool RunUntil(const std::function<bool()>& done, Clock::duration limit) {
  const auto end = Clock::now() + limit;
  while (!done() && Clock::now() < end) platform::RunLoop::Current().RunFor(std::chrono::milliseconds(1));
  return done();
}

void BM_WebPageObjectShownAgain(benchmark::State& state) {
  const bool offscreen = state.range(0) != 0;
  const bool kept = state.range(1) != 0;
  if (!platform::ui::WindowSystem::HasDisplay()) {
    state.SkipWithError("no display (scripts/bench runs under a virtual one when there is none)");
    return;
  }
  setenv("NO_AT_BRIDGE", "1", 1);
  std::unique_ptr<platform::ui::Window> window;
  platform::ui::View page{platform::gfx::Rect(0, 0, 500, 400)};
  platform::ui::View* host = &page;
  if (!offscreen) {
    if (!platform::ui::WindowSystem::UseGtk()) {
      state.SkipWithError("no GTK");
      return;
    }
    window = platform::ui::Window::Create({500, 400}, "web object bench");
    window->Show();
    host = &window->content_view();
  }
  PageServer server;
  if (server.port() == 0) {
    state.SkipWithError("no loopback server");
    return;
  }
  const std::string address = "127.0.0.1:" + std::to_string(server.port()) + "/notes.html";
  Rect frame;  // the object's box on its page
  frame.left = 20, frame.top = 10, frame.right = 340, frame.bottom = 250;
  // A player shown until its page is there, then dropped; false if it never was.
  auto show = [&](benchmark::State* timed) {
    const auto start = Clock::now();
    auto player = std::make_unique<CWebCtrlView>();
    player->initWithFrame(host, frame);
    player->AttachMovieFromFileURL(address.c_str());
    CPDWebContainerControl* control = player->WebControl();
    auto shown = [&] {
      if (!control->loadFinished()) return false;
      if (!offscreen) return true;
      platform::ui::WebView* web = control->WebView()->engine()->WebView();
      return web != nullptr && web->page().Picture() != nullptr;
    };
    if (!RunUntil(shown, std::chrono::seconds(60))) return false;
    if (timed) timed->SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    return true;
  };
  // The first showing, which loads the page, is not timed where the
  // others take it up.
  if (kept && !show(nullptr)) {
    state.SkipWithError("the page did not load");
    return;
  }
  for (auto _ : state) {
    if (!show(&state)) {
      state.SkipWithError("the page did not load");
      return;
    }
    if (!kept) CPDWebContainerControl::DropKeptPage();
  }
  CPDWebContainerControl::DropKeptPage();
  if (!offscreen) platform::ui::WindowSystem::ResetForTesting();
}
BENCHMARK(BM_WebPageObjectShownAgain)
    ->ArgNames({"offscreen", "kept"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
