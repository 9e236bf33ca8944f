// The host's side of the contract against a real bundle: load it, look the
// exports up by name, wire the four interfaces and play records through it.
#include <gtest/gtest.h>

#include "outside/playercontract/qvx_cc_interface.h"
#include "platform/base/bundle.h"
#include "player/channels/common/tests/mgr_fixture.h"
#include "player/channels/common/tests/test_records.h"

// Once the bundle is loaded, the host side works only through the four looked-up functions and the
// two interfaces init hands back. The clock is declared outside the inner block, so it still
// exists when the loop that was given its address is reset at the end.
TEST(ChannelBundle, HostLoadsWiresAndPlays) {
  platform::RunLoop::ResetForTesting();
  platform::ManualClock clock;
  platform::RunLoop::Current().SetClock(&clock);
  {
    auto bundle = platform::Bundle::Open(std::string(QVX_CHANNEL_TEST_BUNDLE_DIR) + "/channeltest.bundle");
    ASSERT_TRUE(bundle && bundle->Load());
    auto newInstance = bundle->GetFunctionAs<QVXNewInstanceProc>("QVXNewInstance");
    auto init = bundle->GetFunctionAs<QVXInitCCInterfaceProc>("QVXInitCCInterface");
    auto del = bundle->GetFunctionAs<QVXDeleteInstanceProc>("QVXDeleteInstance");
    auto clear = bundle->GetFunctionAs<QVXClearAllProc>("QVXClearAll");
    ASSERT_TRUE(newInstance && init && del && clear);

    FakeHostCtl host;
    FakeHostSink sink;
    void* instance = newInstance(0x5000);
    IQVXCCPSESink* records = nullptr;
    IQVXPlayCCCtl* play = nullptr;
    ASSERT_EQ(init(4, instance, &host, &sink, &records, &play), 0);
    ASSERT_TRUE(records && play);

    auto raw = RawRecord(300, "hi");
    EXPECT_EQ(records->OnDataIndication(4, 2002, 1004, static_cast<uint32_t>(raw.size()), raw.data()), 0);
    auto last = RawRecord(900, "bye");
    EXPECT_EQ(records->OnDataIndication(4, 2006, 1004, static_cast<uint32_t>(last.size()), last.data()), 0);
    // The range notice goes out during the delivery marked 2006, before the loop has run at all,
    // and spans the two record times, 300 to 900.
    ASSERT_EQ(sink.notices.size(), 1u);
    EXPECT_EQ(sink.notices[0].first, 300u);
    EXPECT_EQ(sink.notices[0].last, 900u);
    // Long enough for two 200 ms passes, one to parse the queue and one to find it empty, which is
    // when a 2002 delivery would have been answered with a ready call.
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(400));
    EXPECT_TRUE(host.ready.empty());  // the last sub code was 2006
    // Command 5 reports the channel ready within the call itself, without waiting for a pass.
    EXPECT_EQ(play->HandlePlayCmd(5, 1000), 1);
    EXPECT_EQ(host.ready, (std::vector<uint32_t>{4}));
    EXPECT_EQ(clear(instance), 0);
    del(instance);
  }
  platform::RunLoop::ResetForTesting();
}
