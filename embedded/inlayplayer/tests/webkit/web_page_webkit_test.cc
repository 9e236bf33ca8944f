// The web-page player over WebKitGTK on a display (skipped without one): a
// page served on loopback loads with its title and is drawn, with the
// windows offscreen as in a headless run and in a real window.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "embedded/inlayplayer/web/pd_web_container.h"
#include "embedded/inlayplayer/web/pd_web_document.h"
#include "embedded/inlayplayer/web/pd_web_view.h"
#include "embedded/inlayplayer/web/web_ctrl_view.h"
#include "platform/base/run_loop.h"
#include "platform/ui/view.h"
#include "platform/ui/view_snapshot.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"
#include "platform/ui/window_system.h"

namespace {

constexpr char kTitle[] = "Loopback page";

// The red page every address but the document window's answers.
std::string RedPage() {
  return std::string("<!doctype html><html><head><title>") + kTitle +
         "</title></head><body style='margin:0;background:#ff0000'></body></html>";
}

// Answers every request on 127.0.0.1 with one red page.
class PageServer {
 public:
  PageServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(fd_, 8) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      return;
    }
    port_ = ntohs(a.sin_port);
    // A loopback port nothing listens on (browsers refuse the well-known
    // ones outright).
    const int dead = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in d{};
    d.sin_family = AF_INET;
    d.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t dlen = sizeof d;
    if (bind(dead, reinterpret_cast<sockaddr*>(&d), dlen) == 0 &&
        getsockname(dead, reinterpret_cast<sockaddr*>(&d), &dlen) == 0)
      dead_port_ = ntohs(d.sin_port);
    close(dead);
    thread_ = std::thread([this] { Serve(); });
  }
  ~PageServer() {
    stop_ = true;
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }
  // How many times path was asked for.
  int Asked(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const std::string& p : paths_) n += p == path ? 1 : 0;
    return n;
  }

 private:
  void Serve() {
    const std::string body = RedPage();
    // The page of a document window: one picture that loads, one that
    // cannot (nothing listens there).
    const std::string doc = std::string("<!doctype html><html><head><title>") + kTitle +
                            "</title></head><body><img src='/a.png'><img src='http://127.0.0.1:" +
                            std::to_string(dead_port_) + "/x.png'></body></html>";
    auto answer_for = [](const std::string& b) {
      return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(b.size()) +
             "\r\nConnection: close\r\n\r\n" + b;
    };
    while (!stop_) {
      const int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      char buffer[4096];
      std::string request;
      ssize_t n;
      while (request.find("\r\n\r\n") == std::string::npos && (n = read(c, buffer, sizeof buffer)) > 0)
        request.append(buffer, size_t(n));
      if (request.rfind("GET ", 0) == 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        paths_.push_back(request.substr(4, request.find(' ', 4) - 4));
      }
      const std::string answer = answer_for(request.rfind("GET /doc.html", 0) == 0 ? doc : body);
      (void)!write(c, answer.data(), answer.size());
      close(c);
    }
  }
  int fd_ = -1;
  int port_ = 0;
  int dead_port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> paths_;
  std::thread thread_;
};

// Runs the main loop until done() or a generous bound.
bool RunUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    platform::RunLoop::Main().RunFor(std::chrono::milliseconds(20));
  }
  return true;
}

bool IsRed(platform::gfx::Image::Pixel p) { return p.r > 200 && p.g < 60 && p.b < 60; }

Rect MacRect(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  Rect r;
  r.left = left;
  r.top = top;
  r.right = right;
  r.bottom = bottom;
  return r;
}

// Drops the page a test's players kept, once they have gone.
struct DropsKeptPage {
  ~DropsKeptPage() { CPDWebContainerControl::DropKeptPage(); }
};

TEST(WebPageWebKitTest, OffscreenThePageLoadsWithItsTitleAndIsDrawn) {
  if (!platform::ui::WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
  DropsKeptPage drops;
  ASSERT_EQ(platform::ui::WindowSystem::Current(), platform::ui::WindowBackendKind::kOffscreen);
  PageServer server;
  ASSERT_NE(server.port(), 0);
  platform::ui::View page{platform::gfx::Rect(0, 0, 640, 480)};
  CWebCtrlView player;
  player.initWithFrame(&page, MacRect(20, 10, 420, 310));
  const std::string address = "127.0.0.1:" + std::to_string(server.port()) + "/page.html";
  ASSERT_TRUE(player.AttachMovieFromFileURL(address.c_str()));
  CPDWebContainerControl* control = player.WebControl();
  EXPECT_EQ(control->webURL(), "http://" + address);
  CPDWebView* web = control->WebView();
  ASSERT_NE(web->engine()->WebView(), nullptr);
  ASSERT_TRUE(RunUntil([&] {
    return control->loadFinished() && web->engine()->Title() == kTitle &&
           web->engine()->WebView()->page().Picture() != nullptr;
  }));
  const platform::gfx::Image shot = platform::ui::SnapshotView(page);
  EXPECT_TRUE(IsRed(shot.PixelAt(220, 160)));
  EXPECT_FALSE(IsRed(shot.PixelAt(5, 5)));  // outside the object
}

// What the window shows of the view's page: WebKit's own picture of its
// view, once taken; false if it never came.
bool TakeSnapshot(CPDWebView* web, std::optional<platform::gfx::Image>* shot) {
  bool done = false;
  web->engine()->WebView()->page().Snapshot([&](std::optional<platform::gfx::Image> image) {
    *shot = std::move(image);
    done = true;
  });
  return RunUntil([&] { return done; });
}

TEST(WebPageWebKitTest, InAWindowThePageShows) {
  if (!platform::ui::WindowSystem::HasDisplay() || !platform::ui::WindowSystem::UseGtk())
    GTEST_SKIP() << "no display";
  PageServer server;
  ASSERT_NE(server.port(), 0);
  {
    auto window = platform::ui::Window::Create(platform::gfx::Size{640, 480}, "page");
    window->Show();
    CWebCtrlView player;
    player.initWithFrame(&window->content_view(), MacRect(20, 10, 420, 310));
    const std::string address = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
    ASSERT_TRUE(player.AttachMovieFromFileURL(address.c_str()));
    CPDWebContainerControl* control = player.WebControl();
    CPDWebView* web = control->WebView();
    ASSERT_NE(web->engine()->WebView(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return control->loadFinished() && web->engine()->Title() == kTitle; }));
    std::optional<platform::gfx::Image> shot;
    auto take = [&] { return TakeSnapshot(web, &shot); };
    // The first frames may still be on their way to the screen.
    ASSERT_TRUE(RunUntil([&] { return take() && shot && IsRed(shot->PixelAt(shot->width() / 2, shot->height() / 2)); }));
    EXPECT_EQ(shot->width(), 400);
    EXPECT_EQ(shot->height(), 300);
  }
  CPDWebContainerControl::DropKeptPage();
  platform::ui::WindowSystem::ResetForTesting();
}

// A player's loaded page outlives it, for the next player of the same
// address (a jump away from the page and back): the next one takes the
// same web view up, at its own frame, without asking for the page again,
// and is told its load finished on a later pass. A page navigated away
// from is not kept; another address loads a page of its own.
TEST(WebPageWebKitTest, TheNextPlayerOfTheSameAddressTakesThePageUp) {
  if (!platform::ui::WindowSystem::HasDisplay() || !platform::ui::WindowSystem::UseGtk()) GTEST_SKIP() << "no display";
  PageServer server;
  ASSERT_NE(server.port(), 0);
  {
    auto window = platform::ui::Window::Create(platform::gfx::Size{640, 480}, "page");
    window->Show();
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    auto open = [&](const std::string& path, Rect frame) {
      auto player = std::make_unique<CWebCtrlView>();
      player->initWithFrame(&window->content_view(), frame);
      EXPECT_TRUE(player->AttachMovieFromFileURL((base + path).c_str()));
      return player;
    };
    auto player = open("/page.html", MacRect(20, 10, 420, 310));
    CPDWebContainerControl* control = player->WebControl();
    ASSERT_TRUE(RunUntil([&] { return control->loadFinished(); }));
    CPDWebView* first = control->WebView();
    ASSERT_NE(first->engine()->WebView(), nullptr);
    player.reset();
    EXPECT_EQ(CPDWebContainerControl::KeptPageForTesting(), first);
    EXPECT_EQ(first->superview(), nullptr);

    player = open("/page.html", MacRect(40, 30, 340, 230));
    control = player->WebControl();
    EXPECT_EQ(control->WebView(), first);
    EXPECT_EQ(CPDWebContainerControl::KeptPageForTesting(), nullptr);
    EXPECT_FALSE(control->loadFinished());
    ASSERT_TRUE(RunUntil([&] { return control->loadFinished(); }));
    EXPECT_EQ(server.Asked("/page.html"), 1);
    EXPECT_EQ(first->frame().size, (platform::gfx::Size{300, 200}));
    EXPECT_EQ(first->engine()->Title(), kTitle);
    // It shows in the window, at the new player's frame.
    std::optional<platform::gfx::Image> shot;
    ASSERT_TRUE(RunUntil([&] {
      return TakeSnapshot(first, &shot) && shot && shot->width() == 300 &&
             IsRed(shot->PixelAt(shot->width() / 2, shot->height() / 2));
    }));
    EXPECT_EQ(shot->height(), 200);

    // The page goes elsewhere on its own: it is not the address's page.
    first->engine()->WebView()->page().EvaluateScript("location.href = '/elsewhere.html'; 1", nullptr);
    ASSERT_TRUE(RunUntil([&] { return server.Asked("/elsewhere.html") == 1 && control->loadFinished(); }));
    player.reset();
    EXPECT_EQ(CPDWebContainerControl::KeptPageForTesting(), nullptr);
    player = open("/page.html", MacRect(20, 10, 420, 310));
    ASSERT_TRUE(RunUntil([&] { return player->WebControl()->loadFinished(); }));
    EXPECT_EQ(server.Asked("/page.html"), 2);
    CPDWebView* second = player->WebControl()->WebView();
    EXPECT_NE(second, first);
    player.reset();
    EXPECT_EQ(CPDWebContainerControl::KeptPageForTesting(), second);

    // Another address: a page of its own, which replaces the one kept.
    player = open("/other.html", MacRect(20, 10, 420, 310));
    EXPECT_NE(player->WebControl()->WebView(), second);
    ASSERT_TRUE(RunUntil([&] { return player->WebControl()->loadFinished(); }));
    EXPECT_EQ(server.Asked("/other.html"), 1);
    player.reset();
    EXPECT_NE(CPDWebContainerControl::KeptPageForTesting(), nullptr);
    EXPECT_NE(CPDWebContainerControl::KeptPageForTesting(), second);
    CPDWebContainerControl::DropKeptPage();
    EXPECT_EQ(CPDWebContainerControl::KeptPageForTesting(), nullptr);
  }
  platform::ui::WindowSystem::ResetForTesting();
}

// A document window opened for a page counts its resources as they load
// and fail.
TEST(WebPageWebKitTest, ADocumentWindowCountsItsResources) {
  if (!platform::ui::WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
  PageServer server;
  ASSERT_NE(server.port(), 0);
  CPDWebView* view = OpenWebDocumentForRequest("http://127.0.0.1:" + std::to_string(server.port()) + "/doc.html");
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(CPDWebDocumentController::Shared().documents().size(), 1u);
  const CPDWebDocument& doc = *CPDWebDocumentController::Shared().documents().front();
  // The page itself and the picture load; the other picture fails.
  EXPECT_TRUE(RunUntil([&] { return doc.resourceStatus() == "Loaded 2 of 2, 1 resource errors"; }))
      << doc.resourceStatus();
  EXPECT_EQ(doc.docTitle(), kTitle);
  CPDWebDocumentController::Shared().ResetForTesting();
}

// Hears when the main frame finishes and what its page data is then.
class FinishProbe : public CPDWebFrameLoadDelegate {
 public:
  void webView_didFinishLoadForFrame(CPDWebView* view, bool mainFrame) override {
    if (mainFrame) data_at_finish = view->pageData();
  }
  void webView_didFailProvisionalLoadWithError_forFrame(CPDWebView*, const std::string&, bool mainFrame) override {
    if (mainFrame) failed = true;
  }
  std::optional<std::string> data_at_finish;
  bool failed = false;
};

// The page data is the bytes of the page the main frame shows, as they
// came, there as soon as its finish is told.
TEST(WebPageWebKitTest, PageDataIsTheMainFramesBytesWhenItsLoadFinishes) {
  if (!platform::ui::WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
  PageServer server;
  ASSERT_NE(server.port(), 0);
  char dir_template[] = "/tmp/qvx-web-page-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::filesystem::path dir = dir_template;
  // Bytes outside ASCII and a line break of two bytes come back unchanged.
  const std::string file_page =
      "<!doctype html>\r\n<html><head><meta charset='utf-8'><title>Caf\xc3\xa9</title></head>"
      "<body>\xe2\x82\xac 5</body></html>\n";
  {
    std::FILE* f = std::fopen((dir / "page.html").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file_page.data(), 1, file_page.size(), f);
    std::fclose(f);
  }
  const std::string loopback = "http://127.0.0.1:" + std::to_string(server.port());
  const struct {
    std::string url;
    std::string data;
    std::string title;
  } cases[] = {
      {loopback + "/page.html", RedPage(), kTitle},
      {"file://" + (dir / "page.html").string(), file_page, "Caf\xc3\xa9"},
  };
  platform::ui::View page{platform::gfx::Rect(0, 0, 320, 240)};
  auto* web =
      static_cast<CPDWebView*>(page.AddSubview(std::make_unique<CPDWebView>(platform::gfx::Rect(0, 0, 320, 240))));
  ASSERT_NE(web->engine()->WebView(), nullptr);
  FinishProbe probe;
  web->setFrameLoadDelegate(&probe);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    probe.data_at_finish.reset();
    web->mainFrameLoadRequest(c.url);
    ASSERT_TRUE(RunUntil([&] { return probe.data_at_finish.has_value(); }));
    EXPECT_EQ(*probe.data_at_finish, c.data);
    EXPECT_EQ(web->pageData(), c.data);
    EXPECT_EQ(web->engine()->Title(), c.title);
  }
  // A page that cannot load shows nothing of its own: the frame keeps the
  // last page, and its bytes.
  web->mainFrameLoadRequest("file://" + (dir / "missing.html").string());
  ASSERT_TRUE(RunUntil([&] { return probe.failed; }));
  EXPECT_EQ(web->pageData(), file_page);
  // A closed view has none either.
  web->close();
  EXPECT_EQ(web->pageData(), "");
  web->setFrameLoadDelegate(nullptr);
  std::filesystem::remove_all(dir);
}

// A document window hands out the page it shows as its data.
TEST(WebPageWebKitTest, ADocumentWindowsDataIsItsPage) {
  if (!platform::ui::WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
  PageServer server;
  ASSERT_NE(server.port(), 0);
  CPDWebView* view = OpenWebDocumentForRequest("http://127.0.0.1:" + std::to_string(server.port()) + "/red.html");
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(CPDWebDocumentController::Shared().documents().size(), 1u);
  CPDWebDocument& doc = *CPDWebDocumentController::Shared().documents().front();
  ASSERT_TRUE(RunUntil([&] { return doc.docTitle() == kTitle && doc.frameStatus().empty(); }));
  EXPECT_EQ(doc.dataRepresentationOfType(kPDWebDocumentType), RedPage());
  CPDWebDocumentController::Shared().ResetForTesting();
}

}  // namespace
