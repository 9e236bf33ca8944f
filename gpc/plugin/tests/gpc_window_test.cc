/*
 * Runs a plugin window against a fake browser and a manual clock, and checks what it asks the
 * browser to load and when. Each Step advances the clock by one timer interval, and in that tick
 * the window requests the host page, starts its manager or sends a queued frame target. The tests
 * then answer as the browser would, by calling the window's data, notify and destroy methods. Log
 * records and error pages travel through the same queue of frame targets, so most checks read that
 * queue.
 */
#include "gpc/plugin/gpc_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gpc/common/gpc_trace.h"
#include "gpc/plugin/gpc_trace_catcher.h"
#include "gpc/plugin/np_browser.h"
#include "gpc/plugin/parameter_file.h"
#include "gpc/plugin/tests/test_folders.h"
#include "platform/base/run_loop.h"

namespace {

// One accepted request. The data pointer is kept because it identifies the request: it carries a
// notification number for the host page, and a test can hand it back in a stream to name a frame
// target.
struct Recorded {
  std::string url;
  std::string target;
  void* data;
};
std::vector<Recorded>* g_requests = nullptr;
bool g_refuse = false;

NPError RecordUrl(NPP, const char* url, const char* target, void* data) {
  if (g_refuse) return NPERR_GENERIC_ERROR;
  g_requests->push_back({url, target ? target : "", data});
  return NPERR_NO_ERROR;
}

class GpcWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_requests = &requests_;
    g_refuse = false;
    GpcBrowser& b = GpcBrowserState();
    b.funcs.version = 27;
    b.minor_version = 27;
    b.funcs.geturlnotify = &RecordUrl;
    // A constant clock keeps the start time from varying between runs.
    SetGpcClockForTesting([] { return 1000.0; });
    platform::RunLoop::Current().SetClock(&clock_);
  }
  void TearDown() override {
    platform::RunLoop::Current().SetClock(nullptr);
    g_requests = nullptr;
  }
  void Step() { platform::RunLoop::Current().RunFor(kGpcTimerInterval); }
  // Passes the five parameters that the tests share. The error page address already ends in a
  // question mark, which shapes the URLs expected below.
  bool Embed(CGpcWindow& w, std::vector<const char*> extra_names = {}, std::vector<const char*> extra_values = {}) {
    std::vector<const char*> names = {"gpcproductversion", "GpcErrorPageUrl", "LoggingURL", "MeetingID", "SessionID"};
    std::vector<const char*> values = {"1.2", "https://brantel.com/err?", "https://brantel.com/log", "m1", "s1"};
    names.insert(names.end(), extra_names.begin(), extra_names.end());
    values.insert(values.end(), extra_values.begin(), extra_values.end());
    return w.SetParameters(static_cast<int32_t>(names.size()), names.data(), values.data());
  }

  GpcTestFolders folders_;
  platform::ManualClock clock_;
  std::vector<Recorded> requests_;
  NPP_t npp_{};
};

TEST_F(GpcWindowTest, AnApprovedHostPageStartsTheManager) {
  CGpcWindow w(&npp_);
  ASSERT_TRUE(Embed(w));
  Step();
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].url, kGpcHostPageRequest);
  // The pointer value is the notification number itself and must not be dereferenced.
  EXPECT_EQ(reinterpret_cast<intptr_t>(requests_[0].data), NOTIFICATION_GET_HOSTSITE);
  Step();
  EXPECT_EQ(requests_.size(), 1u);  // asked once
  EXPECT_FALSE(w.IsManagerStarted());
  std::string page = "https://www.brantel.com/meeting/join?x=1";
  w.OnHostPageData(page.data(), static_cast<int32_t>(page.size()));
  // Approval is immediate, but the manager starts only at the next tick.
  EXPECT_TRUE(w.IsHostPageApproved());
  Step();
  EXPECT_TRUE(w.IsManagerStarted());
}

TEST_F(GpcWindowTest, ARefusedHostPageShows111AndStartsNothing) {
  CGpcWindow w(&npp_);
  ASSERT_TRUE(Embed(w));
  Step();
  // The approved name appears only in the path here, so a match anywhere in the URL would wrongly
  // let this page through.
  std::string page = "https://evil.example.org/brantel.com";
  w.OnHostPageData(page.data(), static_cast<int32_t>(page.size()));
  EXPECT_FALSE(w.IsHostPageApproved());
  // No answer ever completes the first target, so both records are still queued after four ticks.
  for (int i = 0; i < 4; ++i) Step();
  EXPECT_FALSE(w.IsManagerStarted());
  // The log record goes first, then the error page for the top frame.
  ASSERT_GE(w.FrameTargets().size(), 2u);
  EXPECT_EQ(w.FrameTargets()[0].frame, "");
  EXPECT_NE(w.FrameTargets()[0].url.find("&ErrorCode=111&"), std::string::npos);
  EXPECT_EQ(w.FrameTargets()[1].frame, "_top");
  // The encoded text reads "Error [111]".
  EXPECT_NE(w.FrameTargets()[1].url.find("Error%20%5B111%5D"), std::string::npos);
}

TEST_F(GpcWindowTest, AStoppedInstanceServesOnlyFrameTargets) {
  CGpcWindow w(&npp_);
  // An embed without parameters stops the instance. The single request below shows that it no
  // longer asks for the host page but still sends queued targets.
  EXPECT_FALSE(w.SetParameters(0, nullptr, nullptr));
  w.ChangeLocation("_top", "https://brantel.com/x");
  Step();
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].url, "https://brantel.com/x");
  EXPECT_EQ(requests_[0].target, "_top");
  EXPECT_FALSE(w.IsManagerStarted());
}

TEST_F(GpcWindowTest, AWarningThen107GivesTheErrorPageAndALogCarryingIt) {
  CGpcWindow w(&npp_);
  ASSERT_TRUE(Embed(w));
  // Called before the traces so that the catcher exists to keep them. Of the two traces, only the
  // warning ends up in the log record.
  GPCTraceCatcher::sharedInstance();
  MacWarnTrace("disk is %s", "full");
  MacInfoTrace("not sent");
  w.ShowMessage(107, nullptr);
  ASSERT_EQ(w.FrameTargets().size(), 2u);
  // The log record is queued ahead of the error page and carries the kept warning,
  // percent-encoded, as its last parameter.
  EXPECT_EQ(w.FrameTargets()[0].url,
            "https://brantel.com/log?ConfID=m1&SessionID=s1&Module=1&ErrorCode=107&OptInfo3=disk%20is%20full");
  EXPECT_EQ(w.FrameTargets()[1].url,
            "https://brantel.com/err?ErrorType=1&ErrorMsg=Setup%20was%20unsuccessful%2E%20Please%20restart%20"
            "browser%20and%20try%20again%2E%0A%0A%0AError%20%5B107%5D");
  // The log took the kept traces with it.
  EXPECT_EQ(GPCTraceCatcher::sharedInstance()->QueryTraces(false), "no%20error");
}

TEST_F(GpcWindowTest, StartRecordAndEndpointJoins) {
  CGpcWindow w(&npp_);
  ASSERT_TRUE(Embed(w));
  EXPECT_EQ(w.WriteErrorLog(1000, nullptr), 1);
  // With no trace kept, the last parameter reads "no error". The catcher is shared by all tests in
  // the process, so a warning left behind by another test would show up here.
  EXPECT_EQ(w.FrameTargets().back().url,
            "https://brantel.com/log?ConfID=m1&SessionID=s1&Module=1&ErrorCode=1000&OptInfo3=no%20error");
  struct Join {
    const char* page;
    const char* start;
  };
  // The joining character depends on the page address: a question mark if there is no query, an
  // ampersand if there is one, and nothing extra if it already ends in one. An address with an
  // ampersand but no question mark is queued unchanged, without the message.
  for (const Join& j : {Join{"https://e/p", "https://e/p?ErrorType=1&ErrorMsg=hi"},
                        Join{"https://e/p?a=1", "https://e/p?a=1&ErrorType=1&ErrorMsg=hi"},
                        Join{"https://e/p?a=1&", "https://e/p?a=1&ErrorType=1&ErrorMsg=hi"},
                        Join{"https://e/p&", "https://e/p&"}}) {
    CGpcWindow v(&npp_);
    v.SetParameter("GpcErrorPageUrl", j.page);
    v.ShowMessage("hi");
    ASSERT_EQ(v.FrameTargets().size(), 1u);
    EXPECT_EQ(v.FrameTargets()[0].url, j.start) << j.page;
  }
  CGpcWindow none(&npp_);
  EXPECT_EQ(none.WriteErrorLog(5, nullptr), 0);  // no endpoint: nothing queued
  EXPECT_TRUE(none.FrameTargets().empty());
  EXPECT_EQ(none.LoadResourceString(1000), "");
}

TEST_F(GpcWindowTest, AFailingTargetIsRemovedAfterFourFailures) {
  CGpcWindow w(&npp_);
  w.ChangeLocation(nullptr, "https://brantel.com/log?x");
  for (int failure = 1; failure <= 4; ++failure) {
    Step();
    ASSERT_EQ(w.FrameTargets().size(), 1u) << failure;
    EXPECT_TRUE(w.FrameTargets()[0].requested);
    // The host is in another case than in the queued URL and must still match. The failure clears
    // the way for the next tick to request the target again.
    w.OnGetUrlNotify("https://BRANTEL.com/log?x", NPRES_NETWORK_ERR);
    // The fourth failure removes the target, so there is no first entry left to look at.
    if (failure < 4) {
      EXPECT_EQ(w.FrameTargets()[0].retries, failure);
    }
  }
  EXPECT_TRUE(w.FrameTargets().empty());
  EXPECT_EQ(requests_.size(), 4u);
}

TEST_F(GpcWindowTest, DestroyedStreamsFinishTheFirstTarget) {
  CGpcWindow w(&npp_);
  w.ChangeLocation(nullptr, "https://a/1");
  w.ChangeLocation(nullptr, "https://a/2");
  Step();
  NPStream other{};
  other.url = "https://a/2";
  // This stream carries the second target's URL, but only the first target is in flight, so
  // nothing is finished and no error is returned.
  EXPECT_EQ(w.OnNppDestroyStream(&other, NPRES_DONE), NPERR_NO_ERROR);
  ASSERT_EQ(w.FrameTargets().size(), 2u);  // not the first target's stream
  NPStream mine{};
  mine.url = "https://redirected/";
  // After a redirect the URL no longer matches, so the notify data alone links the stream to its
  // target.
  mine.notifyData = requests_[0].data;
  EXPECT_EQ(w.OnNppDestroyStream(&mine, NPRES_USER_BREAK), NPERR_NO_ERROR);
  ASSERT_EQ(w.FrameTargets().size(), 2u);
  // A broken stream keeps its target at the head of the queue, ready to be requested again. Only a
  // stream that ends normally removes it.
  EXPECT_FALSE(w.FrameTargets()[0].requested);
  Step();
  EXPECT_EQ(w.OnNppDestroyStream(&mine, NPRES_DONE), NPERR_NO_ERROR);
  ASSERT_EQ(w.FrameTargets().size(), 1u);
  EXPECT_EQ(w.FrameTargets()[0].url, "https://a/2");
  NPStream nil{};
  // A stream without a URL is answered with an error instead of being compared.
  EXPECT_EQ(w.OnNppDestroyStream(&nil, NPRES_DONE), NPERR_NO_DATA);
}

TEST_F(GpcWindowTest, ARefusedRequestIsTriedAgain) {
  CGpcWindow w(&npp_);
  w.ChangeLocation("_top", "https://a/1");
  g_refuse = true;
  Step();
  // The browser refused the request itself, so no answer will ever come. The target must stay
  // unrequested, or the queue would wait for it forever.
  EXPECT_FALSE(w.FrameTargets()[0].requested);
  g_refuse = false;
  Step();
  EXPECT_TRUE(w.FrameTargets()[0].requested);
}

TEST_F(GpcWindowTest, SetWindowKeepsTheFirstWindow) {
  CGpcWindow w(&npp_);
  int a = 0, b = 0;
  // A null window does not count as the first one, so the window set next is still kept.
  w.SetWindow(nullptr);
  w.SetWindow(&a);
  w.SetWindow(&b);
  EXPECT_EQ(w.GetPluginNativeWindow(), &a);
  EXPECT_FALSE(w.HandleEvent(nullptr, true));
}

}  // namespace
