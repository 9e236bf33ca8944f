/*
 * Runs the embedded page manager against a fake web page whose loads, failures and script calls
 * the test triggers by hand. A finished load sizes the window and installs the bridge; script
 * calls then reach the delegate as parsed messages, provided the page is of the origin that was
 * set. Failures and size answers arrive on a later turn of the loop, so tests call Turn() before
 * looking at them. The manager owns the fake page, and the fixture keeps only a plain pointer to
 * it.
 */
#include "widgetkit/popups/kyrene_embed_page_manager.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/ui/window_system.h"

namespace {

using platform::RunLoop;
using platform::ui::FakeWebPage;

// The bridge is null in the message for a failed load. The optional key keeps "no key" distinct
// from an empty one or "0".
struct Received {
  PTPageNativeObject* bridge;
  int action, result;
  std::optional<std::string> key;
};

class Recorder : public KyreneEmbedPageDelegate {
 public:
  void pageMessage_message(PTPageNativeObject* bridge, const KyrenePageMessage& m) override {
    // The values are copied out, as the message is only lent for the length of the call.
    got.push_back({bridge, m.pageAction(), m.pageResult(), m.meetingKey()});
  }
  std::vector<Received> got;
};

class KyreneEmbedPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::WindowSystem::ResetForTesting();
    RunLoop::ResetForTesting();
    auto page = std::make_unique<FakeWebPage>();
    // Taken before the move, since ownership passes to the manager. It must not be used once
    // manager_ has been reset.
    page_ = page.get();
    manager_ = std::make_unique<KyreneEmbedPageManager>(std::move(page));
  }
  void TearDown() override {
    // The manager goes first, while the loop it may have work queued on still exists.
    manager_.reset();
    RunLoop::ResetForTesting();
  }
  void Turn() { RunLoop::Current().RunFor(std::chrono::milliseconds(1)); }
  std::optional<std::string> Notify(const std::string& text) {
    // An empty string means the method exists and answered; nullopt means the script cannot see
    // such a method.
    return page_->CallScript("TandorMacNativeObject", "notifyNative", text);
  }
  FakeWebPage* page_ = nullptr;
  std::unique_ptr<KyreneEmbedPageManager> manager_;
  Recorder recorder_;
};

TEST_F(KyreneEmbedPageTest, ThePageFitsItsWindowWithoutScrolling) {
  manager_->setUrl("https://meet.example.com/start?m=1");
  EXPECT_EQ(page_->url(), "https://meet.example.com/start?m=1");
  EXPECT_EQ(manager_->window().title(), "PTEmbedPage");
  page_->SetContentSize({640, 480});
  page_->FinishLoad();
  // The load's end asks for the width and height by script, so the window cannot have its size yet
  // at this point.
  EXPECT_EQ(page_->evaluated(),
            (std::vector<std::string>{"document.body.scrollWidth", "document.body.scrollHeight"}));
  Turn();  // the size scripts answer later
  EXPECT_EQ(manager_->window().size(), (platform::gfx::Size{640, 480}));
  ASSERT_EQ(page_->style_sheets().size(), 1u);
  // The style sheet hides overflow: the window already has the content's size, and scroll bars
  // would take some of it away.
  EXPECT_NE(page_->style_sheets()[0].find("overflow: hidden"), std::string::npos);
}

TEST_F(KyreneEmbedPageTest, TheBridgeCarriesParsedMessagesAndAnswersEmpty) {
  manager_->setDelegate(&recorder_);
  manager_->setUrl("https://meet.example.com/start");
  // The page's script has the bridge from the start, but nothing goes
  // through before the load has finished.
  EXPECT_EQ(Notify("{}"), "");
  EXPECT_TRUE(recorder_.got.empty());
  page_->FinishLoad();
  ASSERT_TRUE(manager_->bridge());
  EXPECT_EQ(Notify(R"({"action": 3, "result": 1, "meetingKey": "123456789"})"), "");
  ASSERT_EQ(recorder_.got.size(), 1u);
  EXPECT_EQ(recorder_.got[0].action, 3);
  EXPECT_EQ(recorder_.got[0].result, 1);
  EXPECT_EQ(recorder_.got[0].key, "123456789");
  // Text that cannot be parsed still reaches the delegate, as a message with zeros and no key.
  EXPECT_EQ(Notify("not json"), "");
  ASSERT_EQ(recorder_.got.size(), 2u);
  EXPECT_EQ(recorder_.got[1].action, 0);
  EXPECT_EQ(recorder_.got[1].key, std::nullopt);
}

TEST_F(KyreneEmbedPageTest, OnlyNotifyNativeIsSeenAndTheBridgeKeepsItsDelegate) {
  manager_->setUrl("https://meet.example.com/start");
  page_->FinishLoad();
  EXPECT_EQ(page_->CallScript("TandorMacNativeObject", "other", "x"), std::nullopt);
  EXPECT_TRUE(PTPageNativeObject::isSelectorExcludedFromWebScript("setDelegate:"));
  EXPECT_FALSE(PTPageNativeObject::isSelectorExcludedFromWebScript("notifyNative:"));
  EXPECT_EQ(PTPageNativeObject::webScriptNameForSelector("notifyNative:"), "notifyNative");
  EXPECT_EQ(PTPageNativeObject::webScriptNameForSelector("delegate"), std::nullopt);
  // The bridge took its delegate when it was installed, so a delegate set now is not heard until
  // the next load builds the bridge anew.
  manager_->setDelegate(&recorder_);  // after the bridge was installed
  EXPECT_EQ(Notify(R"({"action": 1})"), "");
  EXPECT_TRUE(recorder_.got.empty());
  manager_->setUrl("https://meet.example.com/next");  // reloads; bridged again once loaded
  EXPECT_EQ(page_->url(), "https://meet.example.com/next");
  page_->FinishLoad();
  EXPECT_EQ(Notify(R"({"action": 2, "result": 5, "meetingKey": "k"})"), "");
  ASSERT_EQ(recorder_.got.size(), 1u);
  EXPECT_EQ(recorder_.got[0].bridge, manager_->bridge());
  EXPECT_EQ(recorder_.got[0].action, 2);
  EXPECT_EQ(recorder_.got[0].result, 5);
  EXPECT_EQ(recorder_.got[0].key, "k");
  // Unparsable text within the limit would still produce a message, so the unchanged count shows
  // that the length alone stopped this one.
  EXPECT_EQ(Notify(std::string(KyreneEmbedPageManager::kMaxMessage + 1, ' ')), "");  // too long: dropped
  EXPECT_EQ(recorder_.got.size(), 1u);
}

TEST_F(KyreneEmbedPageTest, AFailedLoadGivesOneMessageOnTheNextTurn) {
  manager_->setDelegate(&recorder_);
  manager_->setUrl("https://meet.example.com/start");
  page_->FailLoad();
  // Two failures before the loop turns are merged into one message.
  page_->FailLoad();
  // The message is not sent from inside FailLoad, so a delegate is not called back in the middle
  // of the page's own callback.
  EXPECT_TRUE(recorder_.got.empty());
  Turn();
  ASSERT_EQ(recorder_.got.size(), 1u);
  // A failed load has no bridge to name; the delegate recognises it by the null bridge and the key
  // "0".
  EXPECT_EQ(recorder_.got[0].bridge, nullptr);
  EXPECT_EQ(recorder_.got[0].key, "0");
  EXPECT_EQ(recorder_.got[0].result, 0);
  page_->FailLoad();
  // This also destroys the page, so page_ is not touched from here on.
  manager_.reset();  // gone before the turn: nothing runs
  Turn();
  EXPECT_EQ(recorder_.got.size(), 1u);
}

TEST_F(KyreneEmbedPageTest, OtherOriginsNewWindowsAndDownloadsAreRefused) {
  manager_->setDelegate(&recorder_);
  manager_->setUrl("https://meet.example.com/start");
  page_->FinishLoad();
  // Host names compare without regard to case.
  EXPECT_TRUE(page_->Navigate("https://MEET.example.com/other"));
  EXPECT_FALSE(page_->Navigate("https://evil.example.net/"));
  // Begins with the permitted host's text but is another host, so comparing prefixes would not be
  // enough.
  EXPECT_FALSE(page_->Navigate("https://meet.example.com.evil.net/"));
  // The scheme is part of the origin, so the same host over http is refused.
  EXPECT_FALSE(page_->Navigate("http://meet.example.com/start"));
  EXPECT_FALSE(page_->Navigate("https://meet.example.com/popup", true, true));
  EXPECT_TRUE(page_->Navigate("https://ads.example.org/frame", false));  // a subframe
  // Downloads are refused even from the page's own origin.
  EXPECT_FALSE(page_->Download("https://meet.example.com/setup.exe"));
  // A page of another origin the engine reached anyway gets no messages through.
  page_->Load("https://evil.example.net/");
  page_->FinishLoad();
  EXPECT_EQ(Notify(R"({"action": 9})"), "");
  EXPECT_TRUE(recorder_.got.empty());

  manager_->setUrl("http://meet.example.com/plain");  // not https: no bridge for it
  page_->FinishLoad();
  (void)Notify(R"({"action": 9})");
  EXPECT_TRUE(recorder_.got.empty());
  manager_->setUrl("file:///opt/pages/start.html#top");
  page_->FinishLoad();
  // For files the path itself must match. The query and the fragment are ignored, so "#top" and
  // "?x=1" name the same page.
  EXPECT_TRUE(page_->Navigate("file:///opt/pages/start.html?x=1"));
  EXPECT_FALSE(page_->Navigate("file:///etc/passwd"));
  // An address carrying a user name gets no origin at all, though its host would be acceptable.
  EXPECT_EQ(KyreneEmbedPageManager::OriginOf("https://user@meet.example.com/"), "");
}

TEST(KyrenePageMessageTest, JsonFieldsAndAnythingElse) {
  struct Case {
    const char* text;
    int action, result;
    std::optional<std::string> key;
  } cases[] = {
      {R"({"action": 3, "result": -1, "meetingKey": "987"})", 3, -1, "987"},
      {R"({"result": 2})", 0, 2, std::nullopt},
      {R"({"action": "3", "result": 1.5, "meetingKey": 12})", 0, 0, std::nullopt},
      {R"({"action": 99999999999})", 0, 0, std::nullopt},
      {R"([1, 2, 3])", 0, 0, std::nullopt},
      {"action=3", 0, 0, std::nullopt},
      {"", 0, 0, std::nullopt},
      {R"({"action": 1, )", 0, 0, std::nullopt},
  };
  // A field of the wrong type counts as missing: "3" in quotes, 1.5 and a numeric key give 0, 0
  // and no key. 99999999999 does not fit an int and becomes 0, not a truncated number.
  for (const Case& c : cases) {
    const KyrenePageMessage m = KyrenePageMessage::initWithString(c.text);
    EXPECT_EQ(m.pageAction(), c.action) << c.text;
    EXPECT_EQ(m.pageResult(), c.result) << c.text;
    EXPECT_EQ(m.meetingKey(), c.key) << c.text;
  }
  KyrenePageMessage m;
  const std::string key = "5";
  m.setMeetingKey(&key);
  // The key is passed by pointer so that null can clear one that was set before.
  m.setMeetingKey(nullptr);
  EXPECT_EQ(m.meetingKey(), std::nullopt);
}

}  // namespace
