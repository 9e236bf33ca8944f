// The media-streaming session: users counted, start or enrol, the delayed
// close on the run loop's manual clock, and the messages both ways.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "documentshare/zpdf/pdcore/pdnode/pd_node_base.h"
#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/qvx_play_sink.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "platform/base/run_loop.h"

namespace {

using namespace std::chrono_literals;

// One recorded UI message. The tests compare data as a bare address and do not read through it.
struct UiCall {
  int code;
  long value1, value2;
  void* data;
};

// Answers every UI message with `answer` and keeps them.
class StreamingApp : public CDvApp {
 public:
  // Records the call before answering. The default answer 7 differs from the 0 and -1 the app
  // returns itself, so a 7 from an app method shows that the UI's result was handed back.
  int SendUiMessage(int code, long value1, long value2, void* data) override {
    calls.push_back({code, value1, value2, data});
    return answer;
  }
  std::vector<int> Codes() const {
    std::vector<int> out;
    for (const auto& c : calls) out.push_back(c.code);
    return out;
  }
  int answer = 7;
  std::vector<UiCall> calls;
};

// An embedded object of a document: keeps what reaches it.
class ObjectNode : public CPDNodeBase {
 public:
  // The log is borrowed, so it must outlive the node that writes to it.
  explicit ObjectNode(CPDNodeBase* parent, std::vector<std::tuple<int, unsigned long, unsigned long>>* log)
      : CPDNodeBase(parent), log_(log) {}
  // Logs a message when it is addressed to the object module; a message routed to another module
  // is answered with 0 and leaves no trace.
  int RouteMessage(enumMODULE_TYPE from, enumMODULE_TYPE to, unsigned long message, unsigned long param, void*,
                   void*) override {
    if (to == MODULE_TYPE_OBJECT) log_->emplace_back(static_cast<int>(from), message, param);
    return 0;
  }

 private:
  std::vector<std::tuple<int, unsigned long, unsigned long>>* log_;
};

class PlaySink : public IQVXPlaySink {
 public:
  bool AttachDocView(IQVXDocView&) override { return true; }
  // The value pointer is stored as an integer because message numbers travel in it: message 5
  // arrives as the address 5 and must not be dereferenced.
  bool CBNotify(PDCallbackType type, PDCallbackCommand command, void* value, void* record) override {
    notes.emplace_back(type, command, reinterpret_cast<uintptr_t>(value), record);
    return true;
  }
  std::vector<std::tuple<int, int, uintptr_t, void*>> notes;
};

class DvAppStreamingTest : public ::testing::Test {
 protected:
  // Puts a fresh run loop on the manual clock, so half an hour passes in a test only when Run()
  // advances it.
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock);
  }
  // The app goes first because some tests end with a close still scheduled; its destructor then
  // runs while the loop and clock are still in place.
  void TearDown() override {
    app.reset();
    platform::RunLoop::ResetForTesting();
  }
  // A presenter whose host has joined the session.
  void JoinedPresenter() {
    // Sets the role and then delivers host message 0 with param 0, the value that marks the
    // session as joined.
    app->SetPresenter(1);
    app->ReceiveMediaStreamingMessage(0, 0, nullptr, nullptr);
  }
  void Run(platform::Duration d) { platform::RunLoop::Current().RunFor(d); }

  platform::ManualClock clock;
  std::unique_ptr<StreamingApp> app = std::make_unique<StreamingApp>();
};

// The first start sends 300 and returns the UI's 7, but the stop returns 0: it merely schedules
// the close, and 301 goes out when the timer fires.
TEST_F(DvAppStreamingTest, LastPresenterUserClosesTheSessionHalfAnHourLater) {
  app->SetPresenter(1);
  EXPECT_EQ(app->StartMediaStreamingSession(0), 7);
  EXPECT_EQ(app->Codes(), (std::vector<int>{300}));
  app->ReceiveMediaStreamingMessage(0, 0, nullptr, nullptr);
  ASSERT_TRUE(app->IsMediaStreamingSessionStarted());

  EXPECT_EQ(app->StopMediaStreamingSession(0), 0);
  EXPECT_TRUE(app->HasMediaStreamingCloseTimer());
  // The delay is 1800 seconds. At 1799 nothing has been sent, and one more second brings the 301.
  Run(1799s);
  EXPECT_EQ(app->Codes(), (std::vector<int>{300}));
  Run(1s);
  EXPECT_EQ(app->Codes(), (std::vector<int>{300, 301}));
  EXPECT_FALSE(app->IsMediaStreamingSessionStarted());
  EXPECT_FALSE(app->HasMediaStreamingCloseTimer());
  // Once only.
  Run(3600s);
  EXPECT_EQ(app->Codes(), (std::vector<int>{300, 301}));
}

TEST_F(DvAppStreamingTest, AStartWithinTheDelayCancelsTheClose) {
  JoinedPresenter();
  app->StartMediaStreamingSession(0);
  app->StopMediaStreamingSession(0);
  app->calls.clear();
  Run(1000s);
  // The session is still joined, so this start needs no UI message and returns 0 instead of the
  // UI's 7.
  EXPECT_EQ(app->StartMediaStreamingSession(0), 0);
  EXPECT_TRUE(app->calls.empty());
  EXPECT_FALSE(app->HasMediaStreamingCloseTimer());
  // This ends 4600 seconds after the stop, well past the 1800 second deadline, so a timer that had
  // survived would have sent its 301.
  Run(3600s);
  EXPECT_TRUE(app->calls.empty());
  EXPECT_TRUE(app->IsMediaStreamingSessionStarted());
}

// Two conditions hold the close back: first the count returns to zero without a join, then the
// join is there but two starts and one stop leave a count of 1.
TEST_F(DvAppStreamingTest, NoCloseWhileAUserRemainsOrBeforeTheJoin) {
  app->SetPresenter(1);
  app->StartMediaStreamingSession(0);
  app->StopMediaStreamingSession(0);
  EXPECT_FALSE(app->HasMediaStreamingCloseTimer()) << "not joined";

  JoinedPresenter();
  app->StartMediaStreamingSession(0);
  app->StartMediaStreamingSession(0);
  app->StopMediaStreamingSession(0);
  EXPECT_FALSE(app->HasMediaStreamingCloseTimer());
  EXPECT_EQ(app->GetRefSessionSVS(), 1u);
}

// Without SetPresenter(1) a start sends 305 rather than 300, even in a joined session, and the
// last stop leaves no timer behind.
TEST_F(DvAppStreamingTest, AnAttendeeEnrolsAndNeverSchedulesAClose) {
  app->ReceiveMediaStreamingMessage(0, 0, nullptr, nullptr);
  EXPECT_EQ(app->StartMediaStreamingSession(0), 7);
  EXPECT_EQ(app->Codes(), (std::vector<int>{305}));
  app->StopMediaStreamingSession(0);
  EXPECT_FALSE(app->HasMediaStreamingCloseTimer());
}

// The count is unsigned, so taking one from zero would give a huge number of users instead of
// none.
TEST_F(DvAppStreamingTest, AnUnmatchedStopDoesNotWrapTheCount) {
  JoinedPresenter();
  app->StopMediaStreamingSession(0);
  EXPECT_EQ(app->GetRefSessionSVS(), 0u);
  // The count is back at zero, so the close was scheduled as for any last user.
  EXPECT_TRUE(app->HasMediaStreamingCloseTimer());
}

TEST_F(DvAppStreamingTest, BecomingAttendeeCancelsThePendingClose) {
  JoinedPresenter();
  app->StartMediaStreamingSession(0);
  app->StopMediaStreamingSession(0);
  // Asserted before the role changes; otherwise the check below would also pass if no close had
  // ever been scheduled.
  ASSERT_TRUE(app->HasMediaStreamingCloseTimer());
  app->SetPresenter(0);
  EXPECT_FALSE(app->HasMediaStreamingCloseTimer());
}

TEST_F(DvAppStreamingTest, HostMessagesSetTheJoinedFlagAndReachTheObjects) {
  struct Case {
    unsigned long param;
    bool before, after;
  };
  // Param 0 sets the joined flag, 1 and 3 clear it, and 2 leaves it as it was, which is why 2 is
  // tried from both states.
  for (const Case& c : {Case{0, false, true}, Case{1, true, false}, Case{3, true, false}, Case{2, true, true},
                        Case{2, false, false}}) {
    app = std::make_unique<StreamingApp>();
    if (c.before) app->ReceiveMediaStreamingMessage(0, 0, nullptr, nullptr);
    app->ReceiveMediaStreamingMessage(0, c.param, nullptr, nullptr);
    EXPECT_EQ(app->IsMediaStreamingSessionStarted(), c.after) << c.param;
  }

  // Declared before the documents, so it is destroyed after the nodes that hold its address.
  std::vector<std::tuple<int, unsigned long, unsigned long>> log;
  std::vector<std::unique_ptr<CPDDocument>> docs;
  for (int type : {4, 2, 1}) {
    docs.push_back(std::make_unique<CPDDocument>());
    docs.back()->OnSetAppType(type);
    // The size is read after the push, so the ids are 0x20000, 0x40000 and 0x60000.
    docs.back()->SetDocID(0x20000u * static_cast<unsigned>(docs.size()));
    new ObjectNode(docs.back().get(), &log);  // the document owns its nodes
    app->AddDocument(docs.back().get());
  }
  EXPECT_EQ(app->ReceiveMediaStreamingMessage(0, 1, nullptr, nullptr), 0);
  // The stream and presentation documents' objects, in list order; a
  // failed join reaches them too.
  using Entry = std::tuple<int, unsigned long, unsigned long>;
  // Three documents but two entries: the object in the document of type 2 is passed over.
  EXPECT_EQ(log, (std::vector<Entry>{{MODULE_TYPE_STREAMING, 0, 1}, {MODULE_TYPE_STREAMING, 0, 1}}));

  log.clear();
  // Message 107 returns 1 yet reaches no object, while 108 reaches one of the three, this time
  // with the viewer as sender.
  EXPECT_EQ(app->NotifySVSObject(107, 0, nullptr, nullptr), 1);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(app->NotifySVSObject(108, 9, nullptr, nullptr), 1);
  EXPECT_EQ(log, (std::vector<Entry>{{MODULE_TYPE_VIEWER, 108, 9}}));
  app.reset();  // before the documents its list borrows
}

TEST_F(DvAppStreamingTest, ObjectMessagesAndDataGoToTheUi) {
  int payload = 0, extra = 0;
  PlaySink sink;
  app->QVX2_Initialize(&sink);
  // A null payload is refused with -1 before the UI or the play sink hears of it.
  EXPECT_EQ(app->SendMediaStreamingMessage(5, nullptr, &extra), -1);
  EXPECT_EQ(app->SendMediaStreamingData(2000, nullptr, &extra), -1);
  EXPECT_TRUE(app->calls.empty());
  EXPECT_TRUE(sink.notes.empty());

  EXPECT_EQ(app->SendMediaStreamingMessage(5, &payload, &extra), 7);
  ASSERT_EQ(sink.notes.size(), 1u);
  // The sink gets the message number in its value and the payload as its record; the UI gets the
  // same two as value1 and value2.
  EXPECT_EQ(sink.notes[0], std::make_tuple(9, 302, uintptr_t{5}, static_cast<void*>(&payload)));
  EXPECT_EQ(app->SendMediaStreamingData(2000, &payload, &extra), 7);
  ASSERT_EQ(app->calls.size(), 2u);
  EXPECT_EQ(app->calls[0].code, 302);
  EXPECT_EQ(app->calls[0].value1, 5);
  EXPECT_EQ(app->calls[0].value2, reinterpret_cast<long>(&payload));
  EXPECT_EQ(app->calls[0].data, &extra);
  EXPECT_EQ(app->calls[1].code, 303);
  EXPECT_EQ(app->calls[1].value1, 2000);
  EXPECT_EQ(sink.notes.size(), 1u) << "data does not go to the play sink";

  // Drops the sink, so the fullscreen message has to work without one. It carries the payload's
  // address in value1, where message 302 has it in value2.
  app->QVX2_Initialize(nullptr);
  EXPECT_EQ(app->SendMediaStreamingFullscreenMsg(0, &payload, nullptr), 7);
  EXPECT_EQ(app->calls.back().code, 304);
  EXPECT_EQ(app->calls.back().value1, reinterpret_cast<long>(&payload));
}

// Calls the callback directly, without the run loop. The viewer is its second argument: null
// changes nothing, and the app closes the session at once with a 301.
TEST_F(DvAppStreamingTest, TheTimerCallbackNeedsItsViewer) {
  JoinedPresenter();
  CDvApp::TimerCallback(nullptr, nullptr);
  EXPECT_TRUE(app->IsMediaStreamingSessionStarted());
  CDvApp::TimerCallback(nullptr, app.get());
  EXPECT_FALSE(app->IsMediaStreamingSessionStarted());
  EXPECT_EQ(app->Codes(), (std::vector<int>{301}));
}

}  // namespace
