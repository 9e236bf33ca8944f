// A channel manager with a recording parser, a fake host and a manual clock.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/run_loop.h"
#include "player/channels/common/qvx_cc_mgr.h"

// A copy of one queue entry that stays valid after the queue is cleared and can be compared as a
// whole.
struct ParsedEntry {
  uint32_t kind;
  uint32_t time;
  std::string text;  // payload, or the event item's text
  bool operator==(const ParsedEntry&) const = default;
};

// Notes the phase of each redraw instead of drawing, so tests can check both number and order.
class RecordingUICtrl : public IQVXUICtrl {
 public:
  int UpdateWnd(int phase) override {
    updates.push_back(phase);
    return 1;
  }
  std::vector<int> updates;
};

class TestMgr : public IQVXCCMgr {
 public:
  using IQVXCCMgr::IQVXCCMgr;
  // Copies everything out first, since the entries are not to be used once the queue is cleared.
  // If an entry has an item, the item's text replaces the payload.
  int ParseMessage() override {
    for (int i = 0; i < GetMergedCount(); ++i) {
      MergedData* e = GetMergedData(i);
      std::string text;
      if (e->GetPdu()) text.assign(reinterpret_cast<const char*>(e->GetPdu()->GetData()), e->GetPdu()->GetDataLen());
      if (e->GetItem()) text = e->GetItem()->m_text.GetString().Str();
      parsed.push_back({e->m_dwKind, e->m_dwTimeStamp, text});
    }
    ++passes;
    // Without this the same entries would be parsed again in the next pass, and the queue would
    // never be found empty.
    ClearMergedData();
    return 1;
  }
  std::vector<ParsedEntry> parsed;
  int passes = 0;
};

class FakeHostCtl : public IQVXCCPSECtl {
 public:
  int RequestChannelData(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const unsigned char*) override {
    return 0;
  }
  int OnPlayReady(uint32_t channel) override {
    ready.push_back(channel);
    return 0;
  }
  std::vector<uint32_t> ready;
};

class FakeHostSink : public IQVXPlayCCSink {
 public:
  struct Notice {
    uint32_t kind, type, size, command, param, length, first, last;
  };
  int NotifyCommand(uint32_t kind, const tagQVXNotifyRecord* r) override {
    // Reads the first two 32-bit words during the call, so the payload must hold at least eight
    // bytes and the test keeps no pointer into the record.
    const uint32_t* p = static_cast<const uint32_t*>(r->data);
    notices.push_back({kind, r->type, r->size, r->command, r->param, r->dataLength, p[0], p[1]});
    return 0;
  }
  std::vector<Notice> notices;
};

// The clock is set before the manager exists, so its timer runs on manual time from the start.
// TearDown destroys the manager first, while the loop, the view and the host fakes are still
// there.
class MgrTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kChannel = 17;
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock_);
    mgr_ = std::make_unique<TestMgr>(&ui_);
    mgr_->SetInterfaces(kChannel, &host_, &sink_);
  }
  void TearDown() override {
    mgr_.reset();
    platform::RunLoop::ResetForTesting();
  }
  int Feed(uint32_t kind, const std::vector<uint8_t>& bytes, uint32_t subCode = 0) {
    return mgr_->OnDataIndication(kChannel, subCode, kind, static_cast<uint32_t>(bytes.size()), bytes.data());
  }
  // One pass is 200 ms, the period of the manager's timer; a shorter step would leave a queued
  // record unparsed.
  void Tick(int passes = 1) { platform::RunLoop::Current().RunFor(std::chrono::milliseconds(200 * passes)); }

  platform::ManualClock clock_;
  RecordingUICtrl ui_;
  FakeHostCtl host_;
  FakeHostSink sink_;
  std::unique_ptr<TestMgr> mgr_;
};
