// The recording tool's media-streaming session: its answers to the
// viewer's session messages and the host messages it sends back later,
// on the main loop.
#include "tools/qvxrec/stream_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "embedded/embedstream/common/svs_records.h"
#include "platform/base/run_loop.h"

namespace qvxrec {
namespace {

// A host message as the viewer gets it, with its record's words.
struct Delivered {
  unsigned long message, param;
  std::vector<uint32_t> words;
  bool operator==(const Delivered&) const = default;
};

class StreamSessionTest : public ::testing::Test {
 protected:
  StreamSessionTest()
      : session(std::make_unique<StreamSession>([this](unsigned long m, unsigned long p, void* r, void*) {
          std::vector<uint32_t> words;
          if (r != nullptr) words.assign(static_cast<uint32_t*>(r), static_cast<uint32_t*>(r) + 4);
          delivered.push_back({m, p, words});
        })) {}
  ~StreamSessionTest() override { platform::RunLoop::Main().RunUntilIdle(); }

  // A session message (UI message 1818) with its record; the answer.
  int Send(unsigned long command, void* record) {
    int result = -7;
    session->OnUiMessage(1818, static_cast<long>(command), reinterpret_cast<long>(record), nullptr, &result);
    return result;
  }
  void Start() { session->OnUiMessage(1816, 0, 0, nullptr, nullptr); }
  std::vector<Delivered> Run() {
    platform::RunLoop::Main().RunUntilIdle();
    return std::exchange(delivered, {});
  }

  std::vector<Delivered> delivered;
  std::unique_ptr<StreamSession> session;
};

// Joined once the host has started it, after the start's own call; a
// second start joins nothing again.
TEST_F(StreamSessionTest, AStartJoinsTheSessionAfterTheCall) {
  Start();
  EXPECT_TRUE(delivered.empty());
  EXPECT_FALSE(session->joined());
  EXPECT_EQ(Run(), (std::vector<Delivered>{{0, 0, {}}}));
  EXPECT_TRUE(session->joined());
  Start();
  EXPECT_TRUE(Run().empty());
}

// Each query kind before and after the join, with the answer (0 taken) and
// the words it leaves.
TEST_F(StreamSessionTest, QueriesAreAnsweredFromWhatTheSessionHolds) {
  tagMSRegister reg{0, 0x810001, MM_MEDIASTREAMING_SOURCE, 21, 3};
  struct Case {
    const char* name;
    bool joined;
    int32_t kind, word3;
    int answer;
    int32_t want3, want4;
  } cases[] = {
      {"session, not joined", false, kSvsQuerySessionState, 0, 0, 1, 0},
      {"session, joined", true, kSvsQuerySessionState, 0, 0, 0, 0},
      {"channel of the registered source", true, kSvsQueryChannelState, 0x810001, 0, 0x810001, 2},
      {"channel of another source", true, kSvsQueryChannelState, 0x810002, 1, 0x810002, 0},
      {"play permission", true, kSvsQueryPlayPermission, 0, 0, 1, 0},
      {"another kind", true, 5, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session = std::make_unique<StreamSession>([](unsigned long, unsigned long, void*, void*) {});
    if (c.joined) {
      Start();
      Run();
      Send(MM_MEDIASTREAMING_REGISTER, &reg);
      Run();
    }
    tagQuery q{};
    q.words[1] = c.kind == kSvsQueryPlayPermission ? -1 : 0;
    q.words[2] = c.kind;
    q.words[3] = c.word3;
    EXPECT_EQ(Send(MM_MEDIASTREAMING_QUERY, &q), c.answer);
    EXPECT_EQ(q.words[3], c.want3);
    EXPECT_EQ(q.words[4], c.want4);
  }
}

// A register is taken (1) with its duration and content; the channel is
// made and then joined, as two channel-status messages for its source
// delivered later, in this order.
TEST_F(StreamSessionTest, ARegisterOpensTheSourcesChannel) {
  Start();
  Run();
  tagMSRegister reg{5, 0x810001, MM_MEDIASTREAMING_SOURCE, 21, 3};
  EXPECT_EQ(Send(MM_MEDIASTREAMING_REGISTER, &reg), 1);
  ASSERT_EQ(session->sources().count(0x810001), 1u);
  EXPECT_EQ(session->sources().at(0x810001).duration, 21u);
  EXPECT_EQ(session->sources().at(0x810001).content, 3u);
  EXPECT_EQ(session->sources().at(0x810001).channel_status, 0u);
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(Run(), (std::vector<Delivered>{{2, 4, {5, 0x810001, 0, 0}}, {2, 4, {5, 0x810001, 0, 2}}}));
  EXPECT_EQ(session->sources().at(0x810001).channel_status, 2u);

  // Unregistered before its channel's messages went: they are not sent.
  tagMSRegister other{5, 0x810002, MM_MEDIASTREAMING_SOURCE, 8, 3};
  Send(MM_MEDIASTREAMING_REGISTER, &other);
  tagMSUnRegister gone{5, 0x810002, MM_MEDIASTREAMING_SOURCE};
  EXPECT_EQ(Send(MM_MEDIASTREAMING_UNREGISTER, &gone), 1);
  EXPECT_TRUE(Run().empty());
  EXPECT_EQ(session->sources().count(0x810002), 0u);
}

// Messages still queued when the session goes are dropped.
TEST_F(StreamSessionTest, NothingIsDeliveredAfterTheSessionIsGone) {
  Start();
  session.reset();
  EXPECT_TRUE(Run().empty());
}

}  // namespace
}  // namespace qvxrec
