/*
 * Drives a channel through its exported functions as a host would: create an instance, initialise
 * it to get the sink and control interfaces, use them, then delete it. The exports act on one
 * current instance, which the fixture resets along with the run loop around the tests.
 */
#include "player/channels/common/qvx_player_mgr.h"

#include <gtest/gtest.h>

#include "player/channels/common/tests/mgr_fixture.h"

namespace {

class TestContainer : public IQVXUICtrl {};

// The exports as a bundle defines them.
QVX_DEFINE_CHANNEL_EXPORTS(TestContainer, TestMgr)

class ExportsTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::RunLoop::ResetForTesting(); }
  void TearDown() override {
    qvx_channel::ResetForTesting();
    platform::RunLoop::ResetForTesting();
  }
  FakeHostCtl host_;
  FakeHostSink sink_;
};

}  // namespace

TEST_F(ExportsTest, WiresAndDeletes) {
  void* h = QVXNewInstance(0x1234);
  ASSERT_NE(h, nullptr);
  IQVXCCPSESink* sink = nullptr;
  IQVXPlayCCCtl* ctl = nullptr;
  EXPECT_EQ(QVXInitCCInterface(9, h, &host_, &sink_, &sink, &ctl), 0);
  ASSERT_NE(sink, nullptr);
  ASSERT_NE(ctl, nullptr);
  // The handle really is the manager, and the value given at creation has become the parent of its
  // UI control.
  EXPECT_EQ(static_cast<CQVXPlayerMgr*>(h)->m_pUICtrl->m_hParent, 0x1234u);
  EXPECT_EQ(ctl->HandlePlayCmd(5, 100), 1);
  EXPECT_EQ(host_.ready, (std::vector<uint32_t>{9}));
  EXPECT_EQ(ctl->HandleCtlInfo(3, 0, 0, nullptr), 1);
  uint8_t byte = 1;
  EXPECT_EQ(sink->OnDataIndication(9, 0, 1004, 0, &byte), 1);
  EXPECT_EQ(QVXClearAll(h), 0);
  EXPECT_EQ(QVXClearAll(reinterpret_cast<void*>(8)), 1);
  QVXDeleteInstance(h);
  EXPECT_EQ(qvx_channel::CurrentInstance(), nullptr);
}

// Initialising still answers 0, so the return value does not reveal the missing parent. The
// made-up pointers 1 and 2 show that the outputs are left untouched, which null pointers could not
// distinguish from being cleared.
TEST_F(ExportsTest, WithoutParentTheInstanceIsInert) {
  void* h = QVXNewInstance(0);
  IQVXCCPSESink* sink = reinterpret_cast<IQVXCCPSESink*>(1);
  IQVXPlayCCCtl* ctl = reinterpret_cast<IQVXPlayCCCtl*>(2);
  EXPECT_EQ(QVXInitCCInterface(9, h, &host_, &sink_, &sink, &ctl), 0);
  EXPECT_EQ(sink, reinterpret_cast<IQVXCCPSESink*>(1));
  EXPECT_EQ(ctl, reinterpret_cast<IQVXPlayCCCtl*>(2));
  QVXDeleteInstance(h);
}

// Creating a second instance makes it the current one, and calls with the first handle are then
// ignored. That is why the test has to free the first one itself.
TEST_F(ExportsTest, StaleHandleDoesNothing) {
  void* first = QVXNewInstance(1);
  void* second = QVXNewInstance(2);
  QVXDeleteInstance(first);  // not current: ignored
  EXPECT_EQ(qvx_channel::CurrentInstance(), second);
  IQVXCCPSESink* sink = nullptr;
  IQVXPlayCCCtl* ctl = nullptr;
  QVXInitCCInterface(1, first, &host_, &sink_, &sink, &ctl);
  EXPECT_EQ(sink, nullptr);
  delete static_cast<CQVXPlayerMgr*>(first);  // unreachable through the exports
  QVXDeleteInstance(second);
}
