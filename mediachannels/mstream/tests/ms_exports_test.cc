#include <gtest/gtest.h>

#include "mediachannels/mstream/media_stream_ctl.h"
#include "mediachannels/mstream/tests/ms_test_support.h"

extern "C" {
void* QVXNewInstance(uintptr_t parentView);
int QVXInitCCInterface(uint32_t, void* instance, IQVXCCPSECtl* host, IQVXPlayCCSink*, IQVXCCPSESink** sink,
                       IQVXPlayCCCtl** control);
void QVXDeleteInstance(void*);
}

namespace {

TEST(MsExportsTest, TheInstanceAnswersOnChannel51WhateverChannelItWasGiven) {
  IQVXCCPSESink* sink = nullptr;
  IQVXPlayCCCtl* control = nullptr;
  mstest::Host host;
  EXPECT_EQ(QVXInitCCInterface(51, nullptr, &host, nullptr, &sink, &control), 1);
  EXPECT_EQ(sink, nullptr);
  void* instance = QVXNewInstance(0);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(g_pMediaStreamCtl, instance);
  ASSERT_EQ(QVXInitCCInterface(7, instance, &host, nullptr, &sink, &control), 0);
  ASSERT_NE(sink, nullptr);
  ASSERT_NE(control, nullptr);
  control->HandlePlayCmd(5, 0);
  EXPECT_EQ(sink->NotifyRequestData(1, 51, 0, 1000, 0), 1) << "no index yet";
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_EQ(host.requests[0].channel, 51u);
  EXPECT_EQ(host.ready, std::vector<uint32_t>{51});
  QVXDeleteInstance(instance);
  EXPECT_EQ(g_pMediaStreamCtl, nullptr);
  QVXDeleteInstance(nullptr);
}

// One controller a process: a second instance while the first lives is
// refused, so the first stays the one the exports delete.
TEST(MsExportsTest, ASecondInstanceIsRefusedWhileTheFirstLives) {
  void* first = QVXNewInstance(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(QVXNewInstance(0), nullptr);
  EXPECT_EQ(g_pMediaStreamCtl, first);
  QVXDeleteInstance(first);
  EXPECT_EQ(g_pMediaStreamCtl, nullptr);
  void* again = QVXNewInstance(0);
  EXPECT_NE(again, nullptr);
  QVXDeleteInstance(again);
}

}  // namespace
