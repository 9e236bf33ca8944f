// A chat manager on a manual clock, fed through its record sink, with the
// application's string table and a fixed time zone.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "player/channels/chat/chat_cc_mgr.h"
#include "player/channels/common/qvx_res_module.h"
#include "player/channels/common/tests/test_records.h"

// 2023-11-14 22:13:20 UTC.
inline constexpr uint32_t kBaseClock = 1700000000;

// The group id is a parameter of the record beside the payload, so a test can make it differ from
// a groupid inside the XML.
inline std::vector<uint8_t> ChatCacheRecord(uint32_t time, const std::string& payload, uint32_t groupId) {
  CPSESendCommonCachePDU pdu(2);
  pdu.Set(0, time, 0, groupId, 0, 0, 0,
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
  return QVXPduToBytes(pdu);
}

inline std::string RosterXml(const std::string& children) { return "<CMgr ver=\"1.0\">" + children + "</CMgr>"; }

// Sets up the process-wide state that the chat tests depend on: time zone, application folder,
// string table and run loop. TearDown puts all but the time zone back.
class ChatEnv : public ::testing::Test {
 protected:
  static constexpr uint32_t kChannel = 5;
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    if (const char* app = getenv("QVX_APP_DIR")) platform::paths::SetApplicationFolderForTesting(app);
    CQVXResModule::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    // The loop is reset first, so that the clock goes to the loop the test will use. It points to
    // a member, which is why TearDown resets the loop before the fixture is destroyed.
    platform::RunLoop::Current().SetClock(&clock_);
  }
  void TearDown() override {
    platform::RunLoop::ResetForTesting();
    platform::paths::ResetForTesting();
    CQVXResModule::ResetForTesting();
  }
  static int Feed(IQVXCCPSESink& sink, uint32_t kind, const std::vector<uint8_t>& bytes, uint32_t subCode = 0) {
    return sink.OnDataIndication(kChannel, subCode, kind, static_cast<uint32_t>(bytes.size()), bytes.data());
  }
  // Version record, then a roster whose users join at time 0.
  static void FeedRoster(IQVXCCPSESink& sink, std::vector<CQVXNodeRecord> nodes) {
    Feed(sink, QVX_PSE_SEND_CC_RECORD_VERSION, VersionRecord("1.10"));
    // Counted before the nodes are moved into the entry below; afterwards the vector can no longer
    // be relied on for its size.
    auto n = static_cast<uint16_t>(nodes.size());
    std::vector<CQVXRosterEntry> entries;
    entries.push_back(Entry(std::move(nodes), n, 0, n));
    Feed(sink, QVX_PSE_SEND_CC_USER_DATA, RosterRecord(0, 10000000, std::move(entries), kBaseClock));
  }
  // One pass is 200 ms of loop time. That is separate from the times inside the records, which
  // tests choose freely.
  void Tick(int passes = 1) { platform::RunLoop::Current().RunFor(std::chrono::milliseconds(200 * passes)); }

  platform::ManualClock clock_;
};
