// The embedded page over WebKitGTK on a display (skipped without one): a
// local page is fitted without scrolling, its notifyNative reaches the
// delegate and answers "", and a link to another origin is not followed.
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/ui/webkit/webkit_web_page.h"
#include "platform/ui/window_system.h"
#include "widgetkit/popups/kyrene_embed_page_manager.h"

namespace {

struct Received {
  int action, result;
  std::optional<std::string> key;
};

// Copies the three fields out of each message, since the reference need not outlive the call and
// the test reads them later.
class Recorder : public KyreneEmbedPageDelegate {
 public:
  void pageMessage_message(PTPageNativeObject*, const KyrenePageMessage& m) override {
    got.push_back({m.pageAction(), m.pageResult(), m.meetingKey()});
  }
  std::vector<Received> got;
};

// Runs the main loop until done() or a generous bound.
bool RunUntil(const std::function<bool()>& done) {
  // A steady clock keeps the bound fixed if the system time is changed. done() is tested before
  // the clock, so a condition that already holds returns true without running the loop.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    platform::RunLoop::Main().RunFor(std::chrono::milliseconds(20));
  }
  return true;
}

class KyreneEmbedPageWebKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip returns from SetUp at once: no engine is installed and folder_ stays empty. TearDown
    // still runs, which is why it tests for an empty folder_.
    if (!platform::ui::WindowSystem::HasDisplay() || !platform::ui::WindowSystem::UseGtk())
      GTEST_SKIP() << "no display";
    platform::ui::UseWebKitEngine();
    // mkdtemp writes the final name over the X's, so the template has to be a writable array.
    char dir[] = "/tmp/qvx-webpage-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    folder_ = dir;
  }
  void TearDown() override {
    platform::ui::WebView::SetGtkEngineFactory(nullptr);
    platform::ui::WindowSystem::ResetForTesting();
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }
  std::string Page(const std::string& body) {
    const std::string path = folder_ + "/page.html";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its URL is handed out.
    std::ofstream(path) << "<!doctype html><html><head><style>body{margin:0}</style></head><body>" << body
                        << "</body></html>";
    return "file://" + path;
  }
  std::string folder_;
};

TEST_F(KyreneEmbedPageWebKitTest, ALocalPageFitsAndTalksToTheApplication) {
  Recorder recorder;
  KyreneEmbedPageManager manager;
  manager.setDelegate(&recorder);
  // The second message reports what the first call returned: action 7 for an empty string, 0 for
  // anything else.
  manager.setUrl(Page(
      "<div style='width:640px;height:480px'></div>"
      "<script>window.addEventListener('load', () => setTimeout(() => {"
      " const r = TandorMacNativeObject.notifyNative('{\"action\": 3, \"result\": 1, \"meetingKey\": \"42\"}');"
      " TandorMacNativeObject.notifyNative('{\"action\": ' + (r === '' ? 7 : 0) + '}');"
      " document.location = 'https://example.invalid/'; }, 200));</script>"));
  manager.show();
  // An assertion that ends the test on failure, because got[0] and got[1] are read next.
  ASSERT_TRUE(RunUntil([&] { return recorder.got.size() >= 2; }));
  EXPECT_EQ(recorder.got[0].action, 3);
  EXPECT_EQ(recorder.got[0].result, 1);
  EXPECT_EQ(recorder.got[0].key, "42");
  EXPECT_EQ(recorder.got[1].action, 7);  // the page got "" back
  ASSERT_TRUE(RunUntil([&] { return manager.window().size().width == 640; }));
  EXPECT_EQ(manager.window().size(), (platform::gfx::Size{640, 480}));
  // The link to another origin was refused: the page stays.
  platform::RunLoop::Main().RunFor(std::chrono::milliseconds(500));
  EXPECT_EQ(manager.url().rfind("file://", 0), 0u);
  EXPECT_EQ(recorder.got.size(), 2u);
}

}  // namespace
