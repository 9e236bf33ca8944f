/*
 * Runs the web player and web documents against a scripted engine, so no page is fetched. The
 * fixture installs a factory that gives each new web view such an engine and lists it; requests
 * going down are read from the engine, and page events going up are sent through the view's
 * delegates. Sinks and notifications show what the player tells the outside. The last test removes
 * the scripted factory to see what the views do by themselves without a display.
 */
#include "embedded/inlayplayer/web/web_ctrl_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "embedded/inlayplayer/web/pd_web_container.h"
#include "embedded/inlayplayer/web/pd_web_document.h"
#include "embedded/inlayplayer/web/pd_web_view.h"
#include "platform/base/notification_center.h"
#include "platform/ui/view.h"
#include "platform/ui/window_system.h"
#include "embedded/inlayplayer/inlay_helpers.h"

namespace {

// A web page as a script: it writes down the requests and reports the
// events a test asks for through the view's delegates.
class ScriptedEngine : public CPDWebEngine {
 public:
  explicit ScriptedEngine(CPDWebView& view) : view_(view) {}
  void LoadRequest(const std::string& url) override { loads.push_back(url); }
  void StopLoading() override { ++stops; }
  void Close() override { ++closes; }
  // Engines die with their views; the test reads these after.
  static inline int stops = 0;
  // The counts are shared by all engines, so SetUp sets them back to zero before each test.
  static inline int closes = 0;
  std::string PageData() override { return "<html></html>"; }

  // A main-frame load with its resources: ok completed, failed failed,
  // the rest still loading.
  void LoadPage(const std::string& title, int resources, int ok, int failed) {
    // Delegates are looked up at each load, and a view may lack either one; without a resource
    // delegate, ids stays empty and is not read.
    auto* frame = view_.frameLoadDelegate();
    auto* res = view_.resourceLoadDelegate();
    if (frame) frame->webView_didStartProvisionalLoadForFrame(&view_, true);
    if (frame) frame->webView_didReceiveTitle_forFrame(&view_, title, true);
    std::vector<int> ids;
    for (int i = 0; i < resources; ++i) {
      if (res) ids.push_back(res->webView_identifierForInitialRequest(&view_, "r" + std::to_string(i)));
      if (res) res->webView_resource_willSendRequest(&view_, ids.back());
    }
    for (int i = 0; i < ok; ++i) {
      if (res) res->webView_resource_didFinishLoadingFromDataSource(&view_, ids[i]);
    }
    for (int i = 0; i < failed; ++i) {
      // Failures take the ids after the completed ones, so ok + failed must not exceed resources.
      // With 7, 3 and 2, ids 0 to 2 finish, 3 and 4 fail, and 5 and 6 stay open.
      if (res) res->webView_resource_didFailLoadingWithError(&view_, ids[ok + i], "gone");
    }
    if (frame) frame->webView_didFinishLoadForFrame(&view_, true);
  }

  CPDWebView& view_;
  std::vector<std::string> loads;
};

// The factory lambda captures nothing and reaches the running fixture's list through this pointer,
// which is null between tests.
std::vector<ScriptedEngine*>* g_engines = nullptr;

class Sink : public IBrowserEventSink {
 public:
  void OnNavigateComplete(const char* url, bool navigated) override {
    events.push_back(std::string(url ? url : "(null)") + (navigated ? " 1" : " 0"));
  }
  void OnDownloadComplete() override {}
  std::vector<std::string> events;
};

class WebPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_engines = &engines;
    ScriptedEngine::stops = 0;
    ScriptedEngine::closes = 0;
    SetWebEngineFactoryForTesting([](CPDWebView& view) {
      auto e = std::make_unique<ScriptedEngine>(view);
      // The list keeps a plain pointer while ownership goes to the caller, so an entry must not be
      // used once its view is gone.
      g_engines->push_back(e.get());
      return e;
    });
  }
  void TearDown() override {
    // The player and the shared documents go while the scripted factory and the list are still in
    // place; clearing those first would leave a late view without them.
    player.reset();
    CPDWebDocumentController::Shared().ResetForTesting();
    SetWebEngineFactoryForTesting(nullptr);
    g_engines = nullptr;
  }
  // Takes edges, not a size: 10, 20, 330, 260 is a box of 320 by 240 at (10, 20).
  static Rect MacRect(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    Rect r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    return r;
  }
  void Open(IBrowserEventSink* sink = nullptr) {
    player = std::make_unique<CWebCtrlView>();
    player->SetIBrowserEventSink(sink);
    player->initWithFrame(&parent, MacRect(10, 20, 330, 260));
  }
  // The player's view is the first to ask for an engine; at() throws if none was made.
  ScriptedEngine& PlayerEngine() { return *engines.at(0); }

  std::vector<ScriptedEngine*> engines;
  platform::ui::View parent{platform::gfx::Rect(0, 0, 800, 600)};
  std::unique_ptr<CWebCtrlView> player;
};

TEST_F(WebPlayerTest, AddressesGetASchemeUnlessTheyHaveOne) {
  EXPECT_EQ(WithWebScheme("a.com"), "http://a.com");
  EXPECT_EQ(WithWebScheme("ftp://files/x"), "ftp://files/x");
  EXPECT_EQ(WithWebScheme("https://s"), "https://s");
  // The scheme is matched in its exact letter case, so an upper-case one counts as none.
  EXPECT_EQ(WithWebScheme("HTTP://a"), "http://HTTP://a");

  Open();
  EXPECT_FALSE(player->AttachMovieFromFileURL(nullptr));
  EXPECT_TRUE(player->AttachMovieFromFileURL("a.com"));
  EXPECT_TRUE(player->AttachMovieFromFileURL("ftp://files/x"));
  EXPECT_EQ(PlayerEngine().loads, (std::vector<std::string>{"http://a.com", "ftp://files/x"}));
  EXPECT_EQ(player->GetMoviePath(), "ftp://files/x");
}

TEST_F(WebPlayerTest, ViewsSitInTheHostViewAtTheFrame) {
  Sink sink;
  Open(&sink);
  // A browser sink hears at once, so an attendee asks for the address.
  EXPECT_EQ(sink.events, std::vector<std::string>{"(null) 0"});
  auto* container = player->WebControl()->WebContainerView();
  ASSERT_EQ(container->superview(), &parent);
  EXPECT_EQ(container->frame(), platform::gfx::Rect(10, 20, 320, 240));
  // The web view's frame is relative to its container, so it starts at 0, 0.
  EXPECT_EQ(container->WebView()->frame(), platform::gfx::Rect(0, 0, 320, 240));
  EXPECT_TRUE(player->IsMovieReady());
  EXPECT_EQ(player->GetMoviePath(), "unknown");

  struct Case {
    Rect rect;
    platform::gfx::Rect want;
  };
  const Case cases[] = {
      {MacRect(5, 6, 5, 106), platform::gfx::Rect(5, 6, 0, 100)},  // zero width, some height
      {MacRect(0, 0, 0, 0), platform::gfx::Rect(0, 0, 800, 600)},  // empty: the host's bounds
      {MacRect(1, 2, 51, 42), platform::gfx::Rect(1, 2, 50, 40)},
  };
  for (const Case& c : cases) {
    // The order of the rows matters: the last one leaves the container at 1, 2 with 50 by 40,
    // which the re-attach below expects to find kept.
    player->setContainerFrame(c.rect);
    EXPECT_EQ(container->frame(), c.want);
    EXPECT_EQ(container->WebView()->frame().size, c.want.size);
  }

  // Re-attaching to the same host keeps the tree and resets the frames.
  player->ReAttachMovieView(&parent, false);
  EXPECT_EQ(parent.subviews().size(), 1u);
  EXPECT_EQ(container->frame(), platform::gfx::Rect(1, 2, 50, 40));
  platform::ui::View other{platform::gfx::Rect(0, 0, 300, 200)};
  // With true the container fills its new host, 300 by 200, instead of keeping the frame set
  // before.
  player->ReAttachMovieView(&other, true);
  EXPECT_TRUE(parent.subviews().empty());
  EXPECT_EQ(container->superview(), &other);
  EXPECT_EQ(container->frame(), platform::gfx::Rect(0, 0, 300, 200));
  // The other view is a local and ends before the player does, so the player moves back to the
  // fixture's host first.
  player->ReAttachMovieView(&parent, false);
}

TEST_F(WebPlayerTest, AttachingTellsTheSinkAndPostsTheAddress) {
  Sink sink;
  Open(&sink);
  std::vector<std::string> posted;
  platform::ScopedObserver watch(platform::NotificationCenter::Default(), kPDChangeWebURLNOtification,
                                 [&](const platform::Notification& n) {
                                   posted.push_back(n.Get<std::string>(kPDWebURLObjectKey, ""));
                                 });
  player->AttachMovieFromFileURL("a.com");
  // The sink and the notification get the address as it was given; only the engine's request
  // carries the added scheme.
  EXPECT_EQ(sink.events.back(), "a.com 1");
  EXPECT_EQ(posted, std::vector<std::string>{"a.com"});

  // The presenter's address reaches the view that this player owns.
  platform::Notification set;
  set.name = kPDSetWebURLNOtification;
  set.values[kPDWebURLObjectKey] = std::string("b.org");
  platform::NotificationCenter::Default().Post(set);
  EXPECT_EQ(PlayerEngine().loads.back(), "http://b.org");
  EXPECT_EQ(posted.size(), 1u);  // not announced again
}

TEST_F(WebPlayerTest, ReloadWithoutAnAddress) {
  Open();
  auto* control = player->WebControl();
  control->SetWebURL(nullptr);  // nothing kept: nothing loads
  EXPECT_TRUE(PlayerEngine().loads.empty());
  control->SetWebURL("a.com");
  // Null means load the kept address again, hence two equal requests.
  control->SetWebURL(nullptr);
  EXPECT_EQ(PlayerEngine().loads, (std::vector<std::string>{"http://a.com", "http://a.com"}));
}

TEST_F(WebPlayerTest, FinishedLoadAllowsScrollingAndHidesTheContextMenu) {
  Open();
  player->AttachMovieFromFileURL("a.com");
  auto* web = player->WebControl()->WebView();
  EXPECT_FALSE(web->allowsScrolling());
  PlayerEngine().LoadPage("A", 1, 1, 0);
  EXPECT_TRUE(web->allowsScrolling());
  EXPECT_TRUE(player->WebControl()->loadFinished());
  EXPECT_TRUE(web->UIDelegate()->webView_contextMenuItemsForElement_defaultMenuItems(web, {"Reload"}).empty());
}

TEST_F(WebPlayerTest, DestroyingThePlayerStopsAndClosesThePage) {
  Open();
  player.reset();
  // Stopping may be asked for more than once on the way down, but closing must happen exactly
  // once.
  EXPECT_GE(ScriptedEngine::stops, 1);
  EXPECT_EQ(ScriptedEngine::closes, 1);
  EXPECT_TRUE(parent.subviews().empty());
}

TEST_F(WebPlayerTest, NewWindowOpensAWebDocumentThatCountsResources) {
  Open();
  auto* web = player->WebControl()->WebView();
  CPDWebView* opened = web->UIDelegate()->webView_createWebViewWithRequest(web, "http://n.org/");
  ASSERT_NE(opened, nullptr);
  auto& docs = CPDWebDocumentController::Shared().documents();
  ASSERT_EQ(docs.size(), 1u);
  CPDWebDocument* doc = docs[0].get();
  EXPECT_EQ(doc->webView(), opened);
  // The player's engine is the first in the list, so the new document's is the last.
  ScriptedEngine* engine = engines.back();
  EXPECT_EQ(engine->loads, (std::vector<std::string>{"about:blank", "http://n.org/"}));

  // Failed resources leave the total: 7 less 2 gives "3 of 5", with the two still loading counted
  // in the 5.
  engine->LoadPage("News", 7, 3, 2);
  EXPECT_EQ(doc->resourceStatus(), "Loaded 3 of 5, 2 resource errors");
  EXPECT_EQ(doc->docTitle(), "News");
  EXPECT_EQ(doc->window()->title(), "News");
  EXPECT_TRUE(doc->frameStatus().empty());
  EXPECT_FALSE(opened->hasMenu());

  // A new main-frame load starts the counts again; carried over, they would read 7 of 9 with 2
  // errors.
  engine->LoadPage("Calm", 4, 4, 0);
  EXPECT_EQ(doc->resourceStatus(), "Loaded 4 of 4");

  opened->frameLoadDelegate()->webView_didStartProvisionalLoadForFrame(opened, true);
  EXPECT_EQ(doc->frameStatus(), "Loading...");
  EXPECT_EQ(doc->resourceCount(), 0);
  // The error text takes the place of "Loading...", and the title "Calm" of the page before is
  // gone too.
  opened->frameLoadDelegate()->webView_didFailProvisionalLoadWithError_forFrame(opened, "no host", true);
  EXPECT_EQ(doc->frameStatus(), "no host");
  EXPECT_EQ(doc->docTitle(), "");
  EXPECT_EQ(doc->dataRepresentationOfType(kPDWebDocumentType), "<html></html>");
}

TEST_F(WebPlayerTest, DocumentKeepsAnAddressUntilItsWindowExists) {
  CPDWebDocument doc;
  EXPECT_TRUE(doc.readFromURL_ofType_error("http://later/", kPDWebDocumentType));
  doc.makeWindowControllers();
  ASSERT_EQ(engines.size(), 1u);
  // The kept address is the only request: no blank page is loaded ahead of it, unlike in a new
  // window.
  EXPECT_EQ(engines[0]->loads, std::vector<std::string>{"http://later/"});
  EXPECT_EQ(CPDWebDocumentController::Shared().openUntitledDocumentOfType("Other"), nullptr);
}

// A file opened as a web document loads the file's address: the bytes
// an address gives a meaning of their own are escaped in the name.
TEST_F(WebPlayerTest, AFileDocumentLoadsTheFilesAddress) {
  const struct {
    // Slashes stay as they are, and the percent sign itself becomes %25, so a name like "100%"
    // cannot be read as the start of an escape. The accented letter is escaped byte by byte in
    // UTF-8.
    std::string path, address;
  } cases[] = {
      {"/talks/page.html", "file:///talks/page.html"},
      {"/talks/notes #1?.html", "file:///talks/notes%20%231%3F.html"},
      {"/talks/100%.html", "file:///talks/100%25.html"},
      {"/caf\xc3\xa9/a.html", "file:///caf%C3%A9/a.html"},
  };
  for (const auto& c : cases) {
    // Entries from the round before point to engines that died with their document; clearing them
    // makes index 0 this round's engine.
    engines.clear();
    CPDWebDocument doc;
    EXPECT_TRUE(doc.readFromFile_ofType(c.path, kPDWebDocumentType));
    doc.makeWindowControllers();
    ASSERT_EQ(engines.size(), 1u) << c.path;
    EXPECT_EQ(engines[0]->loads, std::vector<std::string>{c.address}) << c.path;
  }
}

// Without a display no web view can show a page: the views stay blank and
// the trace says so once.
TEST(WebEngineChoiceTest, WithoutADisplayPagesStayBlankAndTheTraceSaysSoOnce) {
  if (platform::ui::WindowSystem::HasDisplay()) GTEST_SKIP() << "a display is there";
  SetWebEngineFactoryForTesting(nullptr);
  // The notice is given once and then remembered, so it is reset here in case an earlier view has
  // already used it up.
  ResetWebEngineNoticeForTesting();
  std::vector<std::string> lines;
  SetInlayTraceSinkForTesting([&](int, const std::string& text) { lines.push_back(text); });
  {
    CPDWebView first(platform::gfx::Rect(0, 0, 100, 100));
    // A second view gives the notice a chance to repeat, which the count of 1 rules out.
    CPDWebView second(platform::gfx::Rect(0, 0, 100, 100));
    first.mainFrameLoadRequest("http://127.0.0.1:1/");
    EXPECT_EQ(first.engine()->WebView(), nullptr);
    EXPECT_EQ(second.engine()->WebView(), nullptr);
  }
  // The sink writes to a local list, so it is removed before the list ends, but after both views
  // are gone, so that their last lines are caught as well.
  SetInlayTraceSinkForTesting(nullptr);
  int notices = 0;
  for (const std::string& l : lines) notices += l.find("no display") != std::string::npos;
  EXPECT_EQ(notices, 1);
}

}  // namespace
