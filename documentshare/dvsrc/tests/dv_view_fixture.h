// A conference data view on a manual clock with a scripted engine.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/tests/dv_logging_app.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/dvsrc/tests/dv_fake_engine.h"
#include "documentshare/dvsrc/tests/dv_keeping_recorder.h"
#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "platform/base/run_loop.h"

class TestView : public CDvRemoteView {
 public:
  explicit TestView(CDvApp& app) : CDvRemoteView(app) {}
  std::vector<unsigned long> errors;
  unsigned long DvReportCommError(unsigned long code) override {
    errors.push_back(code);
    return code;
  }
};

class DvViewTest : public ::testing::Test {
 protected:
  static constexpr unsigned long kNode = 0x0A0B0C0D;
  static constexpr unsigned long kUser = 77;
  static constexpr unsigned long kChannel = 0x1234;

  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    CPDCrypto::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock);
    view = std::make_unique<TestView>(app);
    view->SetCmdTarget(&target);
    view->SetQVXRecorder(&keeper);
  }
  void TearDown() override {
    view.reset();
    platform::RunLoop::ResetForTesting();
    CPDCrypto::ResetForTesting();
  }

  // Runs the whole sequence with every step accepted; the enrolment
  // confirmation names the channel.
  void Connect(FakeEngine* with = nullptr) {
    FakeEngine& e = with != nullptr ? *with : engine;
    view->SetArmEngine(&e);
    ASSERT_EQ(view->Initialize(L"server", 3, 0x55, kNode, L"conf", L"client"), 0);
    view->ConnectConfirm(0, kNode);
    view->ConferenceJoinConfirm(3, nullptr, 0, kNode);
    view->ApeAttachConfirm(e.attachHandle, 0, kUser);
    tagArmSessionResource resource{1, nullptr, 1, kChannel};
    view->ApeEnrollConfirm(e.attachHandle, 0, 1, &resource);
    ASSERT_EQ(view->GetConnectionStatus(), 1);
  }

  // Queues a one-byte PDU whose byte names it.
  int Queue(unsigned char tag, short priority, unsigned long userId = 0, unsigned char flush = 0) {
    return view->SendPdu(&tag, 1, priority, userId, flush);
  }
  // The tags of what reached the engine, in order.
  std::vector<int> SentTags() const {
    std::vector<int> tags;
    for (const auto& s : engine.sent) tags.push_back(s.bytes.empty() ? -1 : s.bytes[0]);
    return tags;
  }

  platform::ManualClock clock;
  LoggingApp app;
  FakeEngine engine;
  FakeTarget target;
  // Declared before the view, which borrows it.
  KeepingRecorder keeper;
  std::unique_ptr<TestView> view;
};
