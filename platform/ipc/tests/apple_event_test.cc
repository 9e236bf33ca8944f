/*
 * Exercises event passing first inside one process and then over a real session bus. The cases up
 * to the bus section cover coercion, name escaping, handler lookup and a refused name, and need no
 * bus; the fixture's cases skip without one. Most of those start a peer that serves a name made
 * for the case, then check both the code SendEvent returns and the line the peer prints per
 * handled event. Lines are read in order, so one left unread would be taken for a later event's.
 * The accepted uid is shared by the whole process, so a case that changes it must restore it
 * before sending normally again.
 */
#include "platform/ipc/apple_event.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/base/run_loop.h"
#include "platform/ipc/tests/peer_process.h"

namespace platform::ipc {
namespace {

using testing::PeerPath;
using testing::PeerProcess;
using testing::SessionBusAvailable;
using testing::UniqueName;

constexpr FourCC kCoreSuite = MakeFourCC("aevt");
constexpr FourCC kOpenDocuments = MakeFourCC("odoc");
constexpr FourCC kPlayerSuite = MakeFourCC("tnvt");
constexpr FourCC kOpenURL = MakeFourCC("tnou");
constexpr FourCC kReOnline = MakeFourCC("reol");
// The ids rslt, hang and self are sent under this class. quit is sent under it too, but also under
// kCoreSuite, where it has no handler.
constexpr FourCC kTestSuite = MakeFourCC("qvxt");

// The direct object is marked present even when items is empty, so {} means an empty list, not a
// missing object. sender_uid stays 0, as it is filled in on receipt.
AppleEvent MakeEvent(FourCC event_class, FourCC event_id, std::vector<Descriptor> items) {
  AppleEvent event;
  event.event_class = event_class;
  event.event_id = event_id;
  event.has_direct_object = true;
  event.direct_object = std::move(items);
  return event;
}

TEST(DescriptorTest, Coercions) {
  struct Case {
    Descriptor item;
    std::optional<std::string> text, path;
    std::optional<bool> boolean;
  };
  // The length is explicit because a plain literal would end at the NUL: "/tmp/a" is 6 bytes, the
  // NUL and "b" make 8.
  const std::string nul_path("/tmp/a\0b", 8);
  // Each row holds an item and what it must read as text, path and boolean, with nullopt for a
  // refusal. The type counts as well as the bytes: "true" is a boolean as text but not as a file
  // path. A boolean must be exactly one byte, so 01 00 is refused although its first byte is
  // non-zero.
  const Case cases[] = {
      {Descriptor::FilePath("/tmp/x y"), "/tmp/x y", "/tmp/x y", std::nullopt},
      {Descriptor::Text("/tmp/t"), "/tmp/t", "/tmp/t", std::nullopt},
      {Descriptor::Text(nul_path), nul_path, std::nullopt, std::nullopt},
      {Descriptor::Boolean(true), std::nullopt, std::nullopt, true},
      {Descriptor::Boolean(false), std::nullopt, std::nullopt, false},
      {{kTypeBoolean, std::string("\x07", 1)}, std::nullopt, std::nullopt, true},
      {{kTypeBoolean, std::string("\x01\x00", 2)}, std::nullopt, std::nullopt, std::nullopt},
      {{kTypeBoolean, ""}, std::nullopt, std::nullopt, std::nullopt},
      {Descriptor::Text("true"), "true", "true", true},
      {Descriptor::Text("false"), "false", "false", false},
      {Descriptor::Text("yes"), "yes", "yes", std::nullopt},
      {Descriptor::FilePath("true"), "true", "true", std::nullopt},
      {{MakeFourCC("long"), "abcd"}, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item.data);
    EXPECT_EQ(c.item.AsText(), c.text);
    EXPECT_EQ(c.item.AsFilePath(), c.path);
    EXPECT_EQ(c.item.AsBoolean(), c.boolean);
  }
}

TEST(BusNameTest, EscapesWhatABusNameCannotHold) {
  EXPECT_EQ(BusNameForApplication("qvxplayer"), "org.qvxplayer.App.qvxplayer");
  // A space is byte 0x20, hence _20.
  EXPECT_EQ(BusNameForApplication("QVX Player"), "org.qvxplayer.App.QVX_20Player");
  // A bus name element may not begin with a digit, so the 9 (0x39) is escaped here.
  EXPECT_EQ(BusNameForApplication("9lives"), "org.qvxplayer.App._39lives");
  // A plain dot would split the name into one more element.
  EXPECT_EQ(BusNameForApplication("a.b"), "org.qvxplayer.App.a_2eb");
  // Escaping keeps distinct names apart.
  EXPECT_NE(BusNameForApplication("a b"), BusNameForApplication("a_b"));
  // The underscore is escaped as well (0x5f): "a_20b" turns into a_5f20b, while "a b" gives a_20b.
  EXPECT_NE(BusNameForApplication("a_20b"), BusNameForApplication("a b"));
  EXPECT_EQ(BusNameForApplication(""), "");
  // D-Bus limits a name to 255 bytes, which 300 letters exceed even before the prefix.
  EXPECT_EQ(BusNameForApplication(std::string(300, 'a')), "");
}

TEST(EventServerTest, DispatchCallsTheHandlerOfClassAndId) {
  EventServer server;
  std::vector<std::string> seen;
  // Dereferencing AsFilePath() relies on the items sent here being file specs without a NUL; any
  // other item could give nullopt.
  server.InstallHandler(kCoreSuite, kOpenDocuments, [&](const AppleEvent& e) {
    for (const auto& item : e.direct_object) seen.push_back(*item.AsFilePath());
    // 7 is none of the header's result codes, so it can only have come from this handler.
    return int32_t(7);
  });
  EXPECT_EQ(server.Dispatch(MakeEvent(kCoreSuite, kOpenDocuments,
                                      {Descriptor::FilePath("/a"), Descriptor::FilePath("/b")})),
            7);
  EXPECT_EQ(seen, (std::vector<std::string>{"/a", "/b"}));
  // The class has a handler but this id does not: both must match.
  EXPECT_EQ(server.Dispatch(MakeEvent(kCoreSuite, kOpenURL, {})), kErrEventNotHandled);
  server.RemoveHandler(kCoreSuite, kOpenDocuments);
  EXPECT_EQ(server.Dispatch(MakeEvent(kCoreSuite, kOpenDocuments, {})), kErrEventNotHandled);
}

TEST(EventServerTest, InvalidApplicationNameIsRefused) {
  EventServer server;
  EXPECT_FALSE(server.Start("", RunLoop::Current()));
  // An unusable name is the caller's error, distinct from kErrNoSuchApplication. This case does
  // not skip without a bus, so the answer must not depend on one.
  EXPECT_EQ(SendEvent("", MakeEvent(kCoreSuite, kOpenDocuments, {})), kErrParam);
}

// ---- Over the bus ----

class BusEventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here keeps the test body from running, but TearDown still runs.
    if (!SessionBusAvailable()) GTEST_SKIP() << "no session bus; run under dbus-run-session";
    app_ = UniqueName(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    // Runs even after a failed ASSERT has left the body early, so a foreign uid never carries over
    // into the next case.
    ResetForTesting();
    RunLoop::ResetForTesting();
  }

  // Starts the peer serving app_; extra arguments follow the name.
  void StartServer(PeerProcess& peer, std::vector<std::string> extra = {}) {
    std::vector<std::string> argv = {PeerPath(), "serve", app_};
    argv.insert(argv.end(), extra.begin(), extra.end());
    // ASSERT macros return from the enclosing function, which is why this helper returns void.
    ASSERT_TRUE(peer.Start(argv));
    // Waiting for this line keeps the first send from racing the peer's start, which could end in
    // kErrNoSuchApplication.
    ASSERT_EQ(peer.ReadLine(), "ready");
  }

  std::string app_;
};

TEST_F(BusEventTest, ReOnlineEventReachesTheOtherProcessAndReturnsItsResult) {
  PeerProcess peer;
  StartServer(peer);  // handles odoc, tnou and reol like the launcher

  EXPECT_EQ(SendEvent(app_, MakeEvent(kPlayerSuite, kReOnline, {Descriptor::Boolean(true)})),
            kNoErr);
  EXPECT_EQ(peer.ReadLine(), "reol\ttrue");
  // The same flag sent as text: the receiver coerces "false" to a boolean.
  EXPECT_EQ(SendEvent(app_, MakeEvent(kPlayerSuite, kReOnline, {Descriptor::Text("false")})),
            kNoErr);
  EXPECT_EQ(peer.ReadLine(), "reol\tfalse");

  // Whatever the handler answers comes back, negative values included.
  for (const char* value : {"-4242", "12345"}) {
    // The peer answers with the number in the text. -4242 is negative like the error codes but
    // equals none of them, so it must be the handler's own result.
    EXPECT_EQ(SendEvent(app_, MakeEvent(kTestSuite, MakeFourCC("rslt"), {Descriptor::Text(value)})),
              std::atoi(value));
    EXPECT_EQ(peer.ReadLine(), "rslt");
  }
}

TEST_F(BusEventTest, OpenDocumentsArriveInOrderWithTheirBytes) {
  PeerProcess peer;
  StartServer(peer);
  // Not UTF-8 and with a space: paths are bytes, not texts.
  const std::string odd = "/tmp/r\xe9union 2.rec";
  EXPECT_EQ(SendEvent(app_, MakeEvent(kCoreSuite, kOpenDocuments,
                                      {Descriptor::FilePath("/tmp/first.rec"),
                                       Descriptor::FilePath(odd)})),
            kNoErr);
  // One line with a tab before each item shows both the order and the exact bytes.
  EXPECT_EQ(peer.ReadLine(), "odoc\t/tmp/first.rec\t" + odd);

  EXPECT_EQ(SendEvent(app_, MakeEvent(kPlayerSuite, kOpenURL,
                                      {Descriptor::Text("https://example.org/m?id=1")})),
            kNoErr);
  EXPECT_EQ(peer.ReadLine(), "tnou\thttps://example.org/m?id=1");

  // No direct object: the handler sees none, even if items were filled in.
  AppleEvent bare = MakeEvent(kCoreSuite, kOpenDocuments, {Descriptor::FilePath("/x")});
  bare.has_direct_object = false;
  EXPECT_EQ(SendEvent(app_, bare), kNoErr);
  EXPECT_EQ(peer.ReadLine(), "odoc");
}

TEST_F(BusEventTest, UnhandledEventIsReported) {
  PeerProcess peer;
  StartServer(peer);
  // No line is read for this event, as no handler ran to print one.
  EXPECT_EQ(SendEvent(app_, MakeEvent(kCoreSuite, MakeFourCC("quit"), {})), kErrEventNotHandled);
  // The server goes on serving.
  EXPECT_EQ(SendEvent(app_, MakeEvent(kPlayerSuite, kReOnline, {Descriptor::Boolean(false)})),
            kNoErr);
  EXPECT_EQ(peer.ReadLine(), "reol\tfalse");
}

TEST_F(BusEventTest, ServerRefusesPeerOfAnotherUser) {
  PeerProcess peer;
  // The server takes its own user to be another one, so we look foreign.
  StartServer(peer, {std::to_string(geteuid() + 1)});
  // Our own accepted uid is unchanged, so the sender's check of the receiver passes and the
  // refusal comes from the server.
  EXPECT_EQ(SendEvent(app_, MakeEvent(kPlayerSuite, kReOnline, {Descriptor::Boolean(true)})),
            kErrNotAllowed);
  EXPECT_EQ(SendEvent(app_, MakeEvent(kCoreSuite, kOpenDocuments, {Descriptor::FilePath("/a")})),
            kErrNotAllowed);
  // Every line the server wrote until it exited: no handler ran.
  EXPECT_EQ(peer.Finish(), std::vector<std::string>{});
}

TEST_F(BusEventTest, SenderRefusesReceiverOfAnotherUser) {
  PeerProcess peer;
  StartServer(peer);
  // The reverse of the case before: the peer would accept us, but this process now takes the peer
  // for another user's.
  SetAcceptedPeerUidForTesting(geteuid() + 1);
  EXPECT_EQ(SendEvent(app_, MakeEvent(kPlayerSuite, kReOnline, {Descriptor::Boolean(true)})),
            kErrNotAllowed);
  ResetForTesting();
  EXPECT_EQ(SendEvent(app_, MakeEvent(kTestSuite, MakeFourCC("rslt"), {Descriptor::Text("3")})), 3);
  // The refused event never reached the server: its next line is this one.
  EXPECT_EQ(peer.ReadLine(), "rslt");
}

TEST_F(BusEventTest, EventToAProcessIdReachesTheApplicationItServesWithoutWaiting) {
  PeerProcess peer;
  StartServer(peer);
  // kNoErr here says only that the bus took the event; the line read next shows that the handler
  // ran.
  EXPECT_EQ(SendEventToProcess(peer.pid(), MakeEvent(kPlayerSuite, kReOnline, {Descriptor::Boolean(true)})), kNoErr);
  EXPECT_EQ(peer.ReadLine(), "reol\ttrue");
  // A record address with non-ASCII text arrives whole.
  const std::string address = "https://r.example/p?t=\xE4\xBC\x9A\xE8\xAE\xAE&n=Ren\xC3\xA9" "e";
  // The address literal is split before its last letter because a hex escape takes in every hex
  // digit that follows, so the "e" would have joined \xA9.
  EXPECT_EQ(SendEventToProcess(peer.pid(), MakeEvent(kPlayerSuite, kOpenURL, {Descriptor::Text(address)})), kNoErr);
  EXPECT_EQ(peer.ReadLine(), "tnou\t" + address);

  // Another user's process gets nothing; a process serving no application
  // is not found.
  SetAcceptedPeerUidForTesting(geteuid() + 1);
  // Sends false where the delivered event carried true. Had it got through, the final ReadLine
  // would return its reol line instead of rslt.
  EXPECT_EQ(SendEventToProcess(peer.pid(), MakeEvent(kPlayerSuite, kReOnline, {Descriptor::Boolean(false)})),
            kErrNotAllowed);
  ResetForTesting();
  // The parent is a live process but owns no application name, so it is not found rather than
  // refused.
  EXPECT_EQ(SendEventToProcess(getppid(), MakeEvent(kPlayerSuite, kReOnline, {Descriptor::Boolean(true)})),
            kErrNoSuchApplication);
  EXPECT_EQ(SendEventToProcess(0, MakeEvent(kPlayerSuite, kReOnline, {})), kErrNoSuchApplication);
  // The handler returns 1, yet kNoErr is expected: this call never reports a handler's result.
  EXPECT_EQ(SendEventToProcess(peer.pid(), MakeEvent(kTestSuite, MakeFourCC("rslt"), {Descriptor::Text("1")})), kNoErr);
  EXPECT_EQ(peer.ReadLine(), "rslt");
}

TEST_F(BusEventTest, NoSuchApplication) {
  EXPECT_EQ(SendEvent(app_ + "_absent", MakeEvent(kCoreSuite, kOpenDocuments, {})),
            kErrNoSuchApplication);
}

TEST_F(BusEventTest, SlowHandlerTimesOut) {
  PeerProcess peer;
  StartServer(peer);
  // The handler waits for "release", so the 200 ms run out however fast the machine is.
  EXPECT_EQ(SendEvent(app_, MakeEvent(kTestSuite, MakeFourCC("hang"), {}), 200), kErrTimeout);
  // Shows that the timeout came from a handler that had started, not from a lost event.
  EXPECT_EQ(peer.ReadLine(), "hang");
  ASSERT_TRUE(peer.WriteLine("release"));
  // The late reply is dropped; the next event gets its own answer.
  EXPECT_EQ(SendEvent(app_, MakeEvent(kTestSuite, MakeFourCC("rslt"), {Descriptor::Text("9")})), 9);
}

TEST_F(BusEventTest, NameIsHeldUntilStop) {
  RunLoop& loop = RunLoop::Current();
  EventServer first, second;
  ASSERT_TRUE(first.Start(app_, loop));
  EXPECT_TRUE(first.IsRunning());
  // Both servers share a process and a loop, but the bus name can still have only one owner. The
  // failed Start leaves second able to try again below.
  EXPECT_FALSE(second.Start(app_, loop));
  first.Stop();
  EXPECT_FALSE(first.IsRunning());
  EXPECT_TRUE(second.Start(app_, loop));
}

TEST_F(BusEventTest, SendToServerOnThisThreadIsDispatchedDirectly) {
  RunLoop& loop = RunLoop::Current();
  EventServer server;
  // A starting value that differs from the 0 MakeEvent leaves, so the check below can tell a
  // handler that never ran from an event whose sender was not filled in.
  uid_t sender = 12345;
  server.InstallHandler(kTestSuite, MakeFourCC("self"), [&](const AppleEvent& e) {
    sender = e.sender_uid;
    return int32_t(5);
  });
  ASSERT_TRUE(server.Start(app_, loop));
  // Waiting on the bus here would block the very loop that must answer.
  EXPECT_EQ(SendEvent(app_, MakeEvent(kTestSuite, MakeFourCC("self"), {})), 5);
  EXPECT_EQ(sender, geteuid());
}

TEST_F(BusEventTest, ServerOnThisLoopAnswersAnotherThreadAndStopsFromItsHandler) {
  RunLoop& loop = RunLoop::Current();
  EventServer server;
  int calls = 0;
  server.InstallHandler(kTestSuite, MakeFourCC("quit"), [&](const AppleEvent&) {
    ++calls;
    server.Stop();  // takes effect once this reply is out
    loop.Stop();
    return int32_t(11);
  });
  ASSERT_TRUE(server.Start(app_, loop));
  // Written by the sender thread and read by this one.
  std::atomic<int32_t> result{0};
  // Sending from another thread avoids the direct dispatch, so the event really crosses the bus
  // while this thread runs the loop.
  std::thread sender([&] { result = SendEvent(app_, MakeEvent(kTestSuite, MakeFourCC("quit"), {})); });
  // Bounded in case the event never arrives.
  RunLoop::TimerId guard = loop.AddTimer(20s, 0s, [&] { loop.Stop(); });
  loop.Run();
  loop.CancelTimer(guard);
  // Must come before the join: while the reply is still queued, the sender thread keeps waiting
  // for it, up to its default 5000 ms.
  loop.RunUntilIdle();  // the deferred stop, which also flushes the reply
  sender.join();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(result.load(), 11);
  EXPECT_FALSE(server.IsRunning());
  // The handler is still installed, but the released name no longer leads to it, neither over the
  // bus nor by direct dispatch.
  EXPECT_EQ(SendEvent(app_, MakeEvent(kTestSuite, MakeFourCC("quit"), {})), kErrNoSuchApplication);
}

}  // namespace
}  // namespace platform::ipc
