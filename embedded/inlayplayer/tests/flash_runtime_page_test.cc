// The runtime page's side of the script bridge, without a web engine: the
// script text of a call, the answers from the state the page last told,
// and a Flash view over a page the test plays.
#include "embedded/inlayplayer/flash/flash_runtime_page.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "embedded/inlayplayer/flash/pd_flash_view.h"
#include "platform/base/file_io.h"
#include "platform/base/run_loop.h"
#include "platform/ui/web_view.h"

namespace {

using V = FlashScriptValue;

// ---- the script text of a call ----------------------------------------------------------

TEST(FlashScriptCallTest, ValuesBecomeScriptLiterals) {
  const double inf = std::numeric_limits<double>::infinity();
  // The expected texts are script source as a person writes it.
  const struct {
    const char* name;
    std::vector<V> args;
    std::string want;
  } cases[] = {
      {"nothing", {}, "f()"},
      {"whole", {V::Number(5)}, "f(5)"},
      {"fraction", {V::Number(2.5)}, "f(2.5)"},
      {"negative", {V::Number(-12)}, "f(-12)"},
      {"negative zero", {V::Number(-0.0)}, "f(-0)"},
      {"large whole", {V::Number(9007199254740992.0)}, "f(9007199254740992)"},
      {"very large", {V::Number(1e21)}, "f(1e+21)"},
      {"not a number", {V::Number(std::nan(""))}, "f(NaN)"},
      {"infinite", {V::Number(inf), V::Number(-inf)}, "f(Infinity, -Infinity)"},
      {"booleans", {V::Bool(true), V::Bool(false)}, "f(true, false)"},
      {"undefined", {V{}}, "f(undefined)"},
      {"plain string", {V::String("movie.flv")}, "f(\"movie.flv\")"},
      {"quotes", {V::String("say \"hi\" 'there'")}, "f(\"say \\\"hi\\\" 'there'\")"},
      {"backslash", {V::String("C:\\films\\a.flv")}, "f(\"C:\\\\films\\\\a.flv\")"},
      {"line ends and tab", {V::String("a\nb\rc\td")}, "f(\"a\\u000ab\\u000dc\\u0009d\")"},
      {"escape and delete", {V::String("\x1b[2J\x7f")}, "f(\"\\u001b[2J\\u007f\")"},
      {"line and paragraph separators", {V::String("a\xe2\x80\xa8-\xe2\x80\xa9!")}, "f(\"a\\u2028-\\u2029!\")"},
      {"a script end tag", {V::String("</script><script>x()</script>")}, "f(\"</script><script>x()</script>\")"},
      {"other characters",
       {V::String("Gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x8e\xac")},
       "f(\"Gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x8e\xac\")"},
      {"bytes that are not UTF-8",
       {V::String("a\xff-\xc3-\xe2\x82-\xed\xa0\x80")},
       "f(\"a\\ufffd-\\ufffd-\\ufffd\\ufffd-\\ufffd\\ufffd\\ufffd\")"},
      {"mixed", {V::String("x"), V::Number(3), V::Bool(true)}, "f(\"x\", 3, true)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FlashScriptCall("f", c.args), c.want);
  }
}

TEST(FlashScriptCallTest, ValuesAsTextAsTheEngineGivesThem) {
  EXPECT_EQ(FlashScriptText(V::Number(48)), "48");
  EXPECT_EQ(FlashScriptText(V::Number(0.5)), "0.5");
  EXPECT_EQ(FlashScriptText(V::Bool(true)), "true");
  EXPECT_EQ(FlashScriptText(V::String("stop")), "stop");
  EXPECT_EQ(FlashScriptText(V{}), "");
}

// ---- answers from the told state --------------------------------------------------------

const std::string kMovie = "document.getElementById('movie').";

class ToldStateTest : public ::testing::Test {
 protected:
  void SetUp() override { element.AnswerFromToldState(10); }
  std::string Frame() { return element.Evaluate(kMovie + "CurrentFrame()"); }
  std::string Playing() { return element.Evaluate(kMovie + "IsPlaying()"); }

  platform::ui::FakeWebPage page;
  CPDFlashRuntimeElement element{page};
};

TEST_F(ToldStateTest, AStateFromBeforeACallDoesNotUndoIt) {
  EXPECT_EQ(element.Evaluate(kMovie + "TotalFrames()"), "10");
  EXPECT_EQ(Frame(), "0");
  element.CallFunction("GotoFrame", {V::Number(5)});  // the first call
  EXPECT_FALSE(element.caughtUp());
  // Told before the page had the call: the frame asked for stands.
  element.Told("state 2 0 0");
  EXPECT_EQ(Frame(), "5");
  EXPECT_FALSE(element.caughtUp());
  // Told once the page had it: what the page says.
  element.Told("state 6 0 1");
  EXPECT_EQ(Frame(), "6");
  EXPECT_TRUE(element.caughtUp());
}

TEST_F(ToldStateTest, PlayAndPauseAreAnsweredAtOnceAndCorrectedByLaterStates) {
  element.CallFunction("StartMovie", {});
  EXPECT_EQ(Playing(), "true");
  element.Told("state 0 0 0");  // from before the call
  EXPECT_EQ(Playing(), "true");
  element.Told("state 3 1 1");
  EXPECT_EQ(Frame(), "3");
  element.CallFunction("PauseMovie", {});
  EXPECT_EQ(Playing(), "false");
  element.Told("state 4 1 1");  // still playing, from before the pause
  EXPECT_EQ(Playing(), "false");
  EXPECT_EQ(Frame(), "3");
  element.Told("state 4 0 2");
  EXPECT_EQ(Playing(), "false");
  EXPECT_EQ(Frame(), "4");
  // A rewind is a call too.
  element.Evaluate(kMovie + "Rewind()");
  EXPECT_EQ(Frame(), "0");
  element.Told("state 4 0 2");
  EXPECT_EQ(Frame(), "0");
}

TEST_F(ToldStateTest, FramesAskedOrToldStayWithinTheMovie) {
  element.CallFunction("GotoFrame", {V::Number(25)});
  EXPECT_EQ(Frame(), "9");
  element.CallFunction("GotoFrame", {V::Number(-3)});  // not a frame: nothing moves
  EXPECT_EQ(Frame(), "9");
  element.Told("state 99 0 2");
  EXPECT_EQ(Frame(), "9");
  element.Told("state -4 0 2");
  EXPECT_EQ(Frame(), "0");
  // What is not a state tells nothing.
  for (const char* bad : {"state 3 0", "state 3 0 2 7", "state x 0 2", "state 3 0 -1", "loaded 10 12", ""}) {
    SCOPED_TRACE(bad);
    element.Told(bad);
    EXPECT_EQ(Frame(), "0");
  }
}

// ---- a Flash view over a page the test plays --------------------------------------------

// A page whose engine does, while the view waits for it, what the test
// says; it can also fail its request rules.
class PlayedPage : public platform::ui::FakeWebPage {
 public:
  void SetCallbacks(Callbacks callbacks) override {
    callbacks_ = callbacks;
    FakeWebPage::SetCallbacks(std::move(callbacks));
  }
  void RestrictRequests(const std::vector<std::string>& allowed) override {
    ++restricts;
    allowed_ = allowed;
    if (!rules_error.empty() && callbacks_.rules_failed) callbacks_.rules_failed(rules_error);
  }
  // A real engine waits until done() says so or the bound passes: whether
  // done() said so is kept.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds) override {
    ++waits;
    if (auto play = std::move(on_wait)) play();
    waited_out = done();
    return waited_out;
  }
  void FailRules(const std::string& why) {
    if (callbacks_.rules_failed) callbacks_.rules_failed(why);
  }
  // The engine's process for the page ends unasked.
  void EndProcess(bool over_memory) {
    if (callbacks_.process_ended) callbacks_.process_ended(over_memory);
  }
  std::function<void()> on_wait;
  int waits = 0;
  bool waited_out = false;
  std::string rules_error;
  int restricts = 0;

 private:
  Callbacks callbacks_;
  std::vector<std::string> allowed_;
};

PlayedPage* g_page = nullptr;

bool Put(const std::string& path, const std::string& text) {
  return platform::WriteFileAtomically(
      path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0600);
}

class PlayedEngine : public CPDWebEngine {
 public:
  explicit PlayedEngine(CPDWebView& view) {
    auto page = std::make_unique<PlayedPage>();
    g_page = page.get();
    web_ = static_cast<platform::ui::WebView*>(view.AddSubview(
        std::make_unique<platform::ui::WebView>(platform::gfx::Rect(0, 0, 320, 240), std::move(page))));
  }
  void LoadRequest(const std::string&) override {}
  void StopLoading() override {}
  void Close() override {}
  platform::ui::WebView* WebView() const override { return web_; }

 private:
  platform::ui::WebView* web_;
};

class FlashPlayedPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    const char* tmp = std::getenv("TMPDIR");
    folder = std::string(tmp != nullptr ? tmp : "/tmp") + "/flash_played_XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    // A runtime that is none, and a bridge whose one function posts what
    // it is given, as the page's would.
    ASSERT_TRUE(Put(folder + "/awayfl-player.umd.js", "// runtime"));
    ASSERT_TRUE(Put(folder + "/flash_bridge.js",
                    "window.bridge = { say(t) { window.webkit.messageHandlers.qvxflash.postMessage(t); } };"));
    SetFlashRuntimeFolderForTesting(folder);
    SetWebEngineFactoryForTesting([](CPDWebView& view) { return std::make_unique<PlayedEngine>(view); });
    view = std::make_unique<CPDFlashView>(platform::gfx::Rect(0, 0, 320, 240));
  }
  void TearDown() override {
    view.reset();
    g_page = nullptr;
    SetWebEngineFactoryForTesting(nullptr);
    SetFlashRuntimeFolderForTesting("");
    std::filesystem::remove_all(folder);
    platform::RunLoop::ResetForTesting();
  }

  std::string folder;
  std::unique_ptr<CPDFlashView> view;
};

// Whether text holds any byte a terminal acts on.
bool HasControls(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {  // the line's own end aside
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

TEST_F(FlashPlayedPageTest, TheMoviesOwnWordsReachStderrWithoutControlCharacters) {
  ASSERT_NE(g_page, nullptr);
  g_page->on_wait = [] {
    g_page->CallScript("bridge", "say", "failed: \x1b]0;owned\x07\x1b[2J\rgone\x01 " + std::string(2000, 'x'));
    g_page->FinishLoad();
  };
  testing::internal::CaptureStderr();
  view->loadHTMLString("<html></html>", "file:///m/a\x1b[31m.swf");
  platform::RunLoop::Current().RunUntilIdle();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(view->isLoading());
  ASSERT_NE(err.find("failed:"), std::string::npos) << err;
  EXPECT_FALSE(HasControls(err)) << err;
  EXPECT_NE(err.find("gone"), std::string::npos) << err;
  EXPECT_LT(err.size(), 1000u);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(FlashPlayedPageTest, RulesThatCannotBeSetUpShowThePlaceholderAtOnce) {
  ASSERT_NE(g_page, nullptr);
  g_page->rules_error = "the rules\x1b[8m do not compile";
  bool waited = false;
  g_page->on_wait = [&] { waited = true; };
  testing::internal::CaptureStderr();
  view->loadHTMLString("<html></html>", "file:///m/a.swf");
  EXPECT_FALSE(waited);  // nothing waits for a page that will not load
  EXPECT_TRUE(view->isLoading());
  platform::RunLoop::Current().RunUntilIdle();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(view->isLoading());
  EXPECT_FALSE(view->showsRuntimePage());
  EXPECT_NE(dynamic_cast<CPDFlashPlaceholder*>(view->element()), nullptr);
  EXPECT_NE(err.find("requests cannot be restricted (the rules [8m do not compile)"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

  // The next load sets the rules up again.
  g_page->rules_error.clear();
  g_page->on_wait = [] {
    g_page->CallScript("bridge", "say", "loaded 10 12");
    g_page->FinishLoad();
  };
  view->loadHTMLString("<html></html>", "file:///m/a.swf");
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(g_page->restricts, 2);
  EXPECT_TRUE(view->showsRuntimePage());
  EXPECT_EQ(view->movieStatus(), "loaded 10 12");
}

// Rules whose compile fails while the headless view waits for the page
// end the wait at once, not at its bound.
TEST_F(FlashPlayedPageTest, RulesThatFailWhileThePageIsAwaitedEndTheWait) {
  ASSERT_NE(g_page, nullptr);
  g_page->on_wait = [] { g_page->FailRules("the rules do not compile"); };
  testing::internal::CaptureStderr();
  view->loadHTMLString("<html></html>", "file:///m/a.swf");
  EXPECT_TRUE(g_page->waited_out);
  platform::RunLoop::Current().RunUntilIdle();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(view->isLoading());
  EXPECT_NE(dynamic_cast<CPDFlashPlaceholder*>(view->element()), nullptr);
  EXPECT_NE(err.find("requests cannot be restricted (the rules do not compile)"), std::string::npos) << err;
  EXPECT_EQ(err.find("does not load"), std::string::npos) << err;
}

// A headless page that never loads is ended once its bound passes: the
// movie asked for again before the load is told finished shows the notice
// at once, without a second wait; said once, with the movie's name.
TEST_F(FlashPlayedPageTest, APageThatNeverLoadsIsWaitedForOnce) {
  ASSERT_NE(g_page, nullptr);
  testing::internal::CaptureStderr();
  view->loadHTMLString("<html></html>", "file:///m/never.swf");
  EXPECT_FALSE(g_page->waited_out);
  view->loadHTMLString("<html></html>", "file:///m/never.swf");
  platform::RunLoop::Current().RunUntilIdle();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_page->waits, 1);
  EXPECT_FALSE(view->isLoading());
  EXPECT_FALSE(view->showsRuntimePage());
  EXPECT_NE(dynamic_cast<CPDFlashPlaceholder*>(view->element()), nullptr);
  EXPECT_NE(err.find("Flash movie file:///m/never.swf: its page does not load"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// The page's process ends unasked, while the headless view waits for its
// load or after: said with the movie's name and why, the wait ends at
// once, and the box shows the notice instead of the page's last picture.
TEST_F(FlashPlayedPageTest, APageWhoseProcessEndsShowsTheNoticeAndIsSaid) {
  ASSERT_NE(g_page, nullptr);
  const struct {
    const char* what;
    bool in_load;
    bool over_memory;
    const char* said;
  } cases[] = {
      {"over its memory while it loads", true, true, "Flash movie file:///m/big1.swf: its page took more than the "},
      {"over its memory as it plays", false, true, "Flash movie file:///m/big2.swf: its page took more than the "},
      {"crashed as it plays", false, false, "Flash movie file:///m/big3.swf: its page's process ended unexpectedly"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string movie = std::string("file:///m/big") + (c.in_load ? "1" : c.over_memory ? "2" : "3") + ".swf";
    g_page->on_wait = [&] {
      if (c.in_load) {
        g_page->EndProcess(c.over_memory);
        return;
      }
      g_page->CallScript("bridge", "say", "loaded 10 12");
      g_page->FinishLoad();
    };
    testing::internal::CaptureStderr();
    // The page's own function sets the box the notice takes.
    view->loadHTMLString("<html><script>function SetFrame(w, h) {}</script></html>", movie);
    platform::RunLoop::Current().RunUntilIdle();
    EXPECT_TRUE(g_page->waited_out);
    if (!c.in_load) {
      ASSERT_TRUE(view->showsRuntimePage());
      EXPECT_FALSE(view->engine()->WebView()->IsHidden());
      g_page->EndProcess(c.over_memory);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(view->isLoading());
    EXPECT_FALSE(view->showsRuntimePage());
    auto* notice = dynamic_cast<CPDFlashPlaceholder*>(view->element());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->Box().width(), 320);
    EXPECT_TRUE(view->engine()->WebView()->IsHidden());
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
    EXPECT_EQ(err.find("does not load"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

}  // namespace
