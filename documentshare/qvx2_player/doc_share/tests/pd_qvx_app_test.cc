// The playback adapter against a fake host and a fake player.
#include "documentshare/qvx2_player/doc_share/pd_qvx_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/pdui/pd_bundle.h"
#include "documentshare/qvx2_player/doc_share/tests/doc_share_test_util.h"
#include "documentshare/qvx2_player/doc_share/tests/fake_doc_view.h"
#include "documentshare/qvx2_player/doc_share/tests/fake_qvx_host.h"
#include "outside/playercontract/trace_front_testing.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"

namespace {

using docsharetest::Bytes;
using docsharetest::FakeDataSink;
using docsharetest::FakeHostCtl;
using docsharetest::FakeHostSink;
using docsharetest::FakePlayer;
using docsharetest::Hex;
using docsharetest::Written;

// An in-memory cache file that fails writes while told to.
class MemFile : public IPDCacheFile {
 public:
  bool failing = false;
  Bytes bytes;
  bool WriteAt(uint64_t offset, const unsigned char* p, size_t n) override {
    if (failing) return false;
    if (bytes.size() < offset + n) bytes.resize(offset + n);
    std::memcpy(bytes.data() + offset, p, n);
    return true;
  }
  size_t ReadAt(uint64_t offset, unsigned char* p, size_t n) override {
    if (offset >= bytes.size()) return 0;
    n = std::min<size_t>(n, bytes.size() - offset);
    std::memcpy(p, bytes.data() + offset, n);
    return n;
  }
};

struct CacheEntry {
  uint32_t offset, cacheId, docId;
};

Bytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
void Append(Bytes& out, const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); }

// An index block (kind 1001) holding data: u16 version, u32 size, u32
// session, u32 file id, u8 end flag, u32 length, the data.
Bytes InitBlock(uint32_t session, uint32_t fileId, bool end, const Bytes& data) {
  Bytes out = {0x01, 0x00};
  Append(out, Le32(static_cast<uint32_t>(17 + data.size())));
  Append(out, Le32(session));
  Append(out, Le32(fileId));
  out.push_back(end ? 1 : 0);
  Append(out, Le32(static_cast<uint32_t>(data.size())));
  Append(out, data);
  return out;
}

// Cache-index records of 16 bytes: size, offset, cache id, document id.
Bytes CacheIndex(const std::vector<CacheEntry>& entries) {
  Bytes out;
  for (const CacheEntry& e : entries) {
    Append(out, Le32(16));
    Append(out, Le32(e.offset));
    Append(out, Le32(e.cacheId));
    Append(out, Le32(e.docId));
  }
  return out;
}

Bytes CacheRecord(uint32_t id, const Bytes& data) {
  CPSESendCachePDU rec(1);
  rec.Set(5, id, 0, data);
  return QVXPduToBytes(rec);
}

Bytes SyncRecord(uint32_t t) {
  CPSESendSyncPDU rec(1);
  rec.Set(0, t);
  return QVXPduToBytes(rec);
}

class PlaybackAdapter : public ::testing::Test {
 public:
  PlaybackAdapter()
      : app([this](CPDQvxApp&) { return std::make_unique<FakePlayer>(player); }, &file) {
    IQVXCCPSESink* sink = nullptr;
    IQVXPlayCCCtl* ctl = nullptr;
    app.Initialize(6, &host, &hostSink, &sink, &ctl);
  }

  int Send(uint32_t channel, uint32_t kind, const Bytes& b, uint32_t subId = 0) {
    return app.OnDataIndication(channel, subId, kind, static_cast<uint32_t>(b.size()), b.empty() ? nullptr : b.data());
  }
  // One cache-index pass in file 1: each id at 0x100 * its position.
  void IndexIds(const std::vector<uint32_t>& ids) {
    std::vector<CacheEntry> entries;
    for (size_t i = 0; i < ids.size(); ++i) entries.push_back({static_cast<uint32_t>(0x100 * i), ids[i], 0x10000});
    Send(99, 1001, InitBlock(99, 1, true, CacheIndex(entries)));
  }
  void Deliver(uint32_t id, const Bytes& data) { Send(99, 1006, CacheRecord(id, data)); }
  std::vector<std::string> TakeCalls() {
    auto c = player.calls;
    player.calls.clear();
    return c;
  }

  FakeHostCtl host;
  FakeHostSink hostSink;
  FakePlayer::Shared player;
  MemFile file;
  CPDQvxApp app;
};

// ---- Cache index ----

TEST_F(PlaybackAdapter, CacheIndexSizesChainWithinEachFile) {
  // File 7: ids 1 (0x000), 2 (0x100), 3 (0x080, lower than its successor's
  // predecessor), 4 (0x200); file 8 interleaved: ids 10 (0x000), 11 (0x050).
  const Bytes first = Hex(
      "0100 | 41000000 | 63000000 | 07000000 | 00 | 30000000 |"
      " 10000000 00000000 01000000 00000100 |"
      " 10000000 00010000 02000000 00000100 |"
      " 10000000 80000000 03000000 00000100");
  const Bytes second = InitBlock(99, 8, false, CacheIndex({{0x000, 10, 1}, {0x050, 11, 1}}));
  const Bytes third = InitBlock(99, 7, true, CacheIndex({{0x200, 4, 1}}));
  EXPECT_EQ(Send(99, 1001, first), 1);
  EXPECT_EQ(Send(99, 1001, second), 1);
  EXPECT_TRUE(app.GetCacheMap().empty());  // nothing before the end flag
  // The cache index may also come as an index block of session 99.
  EXPECT_EQ(Send(6, 1001, third), 1);

  struct {
    uint32_t id, file, offset, size;
  } want[] = {{1, 7, 0x000, 0x100}, {2, 7, 0x100, 0}, {3, 7, 0x080, 0x180}, {4, 7, 0x200, 0},
              {10, 8, 0x000, 0x50}, {11, 8, 0x050, 0}};
  ASSERT_EQ(app.GetCacheMap().size(), std::size(want));
  for (const auto& w : want) {
    SCOPED_TRACE(w.id);
    const auto it = app.GetCacheMap().find(w.id);
    ASSERT_NE(it, app.GetCacheMap().end());
    EXPECT_EQ(it->second.m_nFileID, w.file);
    EXPECT_EQ(it->second.m_nOffset, w.offset);
    EXPECT_EQ(it->second.m_nSize, w.size);
  }
}

// ---- Requests ----

TEST_F(PlaybackAdapter, SixHundredEntriesGoOutInBatchesOf255SharingTheWindow) {
  std::vector<uint32_t> ids;
  for (uint32_t i = 1; i <= 600; ++i) ids.push_back(i);
  IndexIds(ids);
  player.windowIds.assign(ids.begin(), ids.end());
  EXPECT_EQ(app.NotifyRequestData(7, 6, 0, 1000, 0), 0);

  ASSERT_EQ(host.requests.size(), 3u);
  const struct {
    uint32_t id, start, end;
    size_t count;
  } want[] = {{7, 0, 425, 255}, {500, 425, 850, 255}, {501, 850, 1000, 90}};
  uint32_t next = 1;
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& r = host.requests[i];
    EXPECT_EQ(r.id, want[i].id);
    EXPECT_EQ(r.channel, 99u);
    EXPECT_EQ(r.kind, 1100u);
    EXPECT_EQ(r.start, want[i].start);
    EXPECT_EQ(r.end, want[i].end);
    EXPECT_EQ(r.recordChannel, 6u);
    ASSERT_EQ(r.entries.size(), want[i].count);
    for (const auto& e : r.entries) EXPECT_EQ(e.offset, 0x100 * (next++ - 1));
  }
  EXPECT_EQ(host.requests[2].entries.back().length, 0u);  // the last of the pass runs to the end
  EXPECT_EQ(app.GetNextRequestTime(), 1001u);
  EXPECT_EQ(app.GetPendingSet().size(), 600u);
}

TEST_F(PlaybackAdapter, ARequestRecordCarriesEveryEntryOfAnIdNewestFirst) {
  // Id 5 is listed in two passes; the second pass's entry is asked first.
  Send(99, 1001, InitBlock(99, 1, true, CacheIndex({{0x10, 5, 1}, {0x40, 6, 1}})));
  Send(99, 1001, InitBlock(99, 2, true, CacheIndex({{0x20, 5, 1}})));
  player.windowIds = {5};
  app.NotifyRequestData(9, 6, 100, 200, 0);
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_EQ(host.requests[0].bytes, Hex("0100 | 24000000 | 06000000 | 02000000 |"
                                        " 02000000 20000000 00000000 | 01000000 10000000 30000000"));
}

TEST_F(PlaybackAdapter, WhatARequestLeavesOut) {
  IndexIds({1, 2, 3, 4});
  Deliver(2, {0xAA});  // already here
  const struct {
    const char* name;
    std::vector<unsigned long> ids;
    int download;
    std::vector<uint32_t> offsets;  // requested entries; none: the empty answer
  } cases[] = {
      {"an id listed twice goes once", {1, 3, 1}, 0, {0x000, 0x200}},
      {"zero and stored ids are skipped", {0, 2, 4}, 0, {0x300}},
      {"all stored: one empty answer", {2}, 0, {}},
      {"unknown ids: one empty answer", {77}, 0, {}},
      {"nothing needed: one empty answer", {}, 0, {}},
      {"first download request", {3}, 1, {0x200}},
      {"second download request waits", {3}, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.requests.clear();
    player.windowIds = c.ids;
    app.NotifyRequestData(3, 6, 0, 50, c.download);
    ASSERT_EQ(host.requests.size(), 1u);
    const auto& r = host.requests[0];
    EXPECT_EQ(r.id, 3u);
    if (c.offsets.empty()) {
      EXPECT_FALSE(r.hasBytes);
      EXPECT_TRUE(r.bytes.empty());
      EXPECT_EQ(r.kind, 1100u);
      continue;
    }
    std::vector<uint32_t> got;
    for (const auto& e : r.entries) got.push_back(e.offset);
    EXPECT_EQ(got, c.offsets);
  }
  EXPECT_EQ(app.GetPendingSet().count(77), 1u);  // unknown ids stay pending
  EXPECT_EQ(app.GetDownloadSet().count(3), 1u);
  Deliver(3, {1});
  EXPECT_EQ(app.GetDownloadSet().count(3), 0u);
  EXPECT_EQ(app.GetPendingSet().count(3), 0u);
}

// ---- Cache records ----

TEST_F(PlaybackAdapter, ABlockReachesItsWaitingSinkOnceEvenWhenTheSinkAsksAgainInside) {
  IndexIds({1, 2});
  FakeDataSink sink;
  EXPECT_EQ(app.ApeRequestSharedData(0, 1, &sink), 0);
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_NE(host.requests[0].id, CPDQvxApp::kNoRequestId);  // a fresh id from the host
  int firstAnswers = 0;
  sink.onReceive = [&] {
    // Asking first from inside the delivery finds nobody waiting.
    firstAnswers += app.ApeRequestSharedDataFirst(0, 1);
  };
  const Bytes data = {1, 2, 3, 4, 5};
  Deliver(1, data);
  ASSERT_EQ(sink.got.size(), 1u);
  EXPECT_EQ(sink.got[0].id, 1u);
  EXPECT_EQ(sink.got[0].bytes, data);
  EXPECT_EQ(firstAnswers, 0);
  Deliver(1, data);  // again: stored, nobody waits
  EXPECT_EQ(sink.got.size(), 1u);

  // A stored block is served during the request, also to a sink that asks
  // again from inside its delivery (a new request, served once more).
  FakeDataSink other;
  int inner = 0;
  other.onReceive = [&] {
    if (inner++ == 0) app.ApeRequestSharedData(0, 1, &other);
  };
  EXPECT_EQ(app.ApeRequestSharedData(0, 1, &other), 0);
  ASSERT_EQ(other.got.size(), 2u);
  EXPECT_EQ(other.got[1].bytes, data);
  EXPECT_EQ(host.requests.size(), 1u);
}

TEST_F(PlaybackAdapter, TheLastSinkToAskGetsTheBlock) {
  IndexIds({4});
  Send(99, 1001, InitBlock(99, 2, true, CacheIndex({{0x10, 4, 1}})));  // two entries for id 4
  FakeDataSink a, b;
  app.ApeRequestSharedData(0, 4, &a);
  app.ApeRequestSharedData(0, 4, &b);
  EXPECT_EQ(host.requests.size(), 2u);
  for (const auto& [id, item] : app.GetCacheMap()) EXPECT_EQ(item.m_pSink, &b);
  Deliver(4, {9});
  EXPECT_TRUE(a.got.empty());
  EXPECT_EQ(b.got.size(), 1u);
  EXPECT_EQ(app.ApeRequestSharedData(0, 4, nullptr), -1);
}

TEST_F(PlaybackAdapter, AskingFirst) {
  IndexIds({1, 2, 3});
  // Requested for a window, not here, nobody waits.
  player.windowIds = {1};
  app.NotifyRequestData(1, 6, 0, 10, 0);
  EXPECT_EQ(app.ApeRequestSharedDataFirst(0, 1), -1);
  // Unknown and idle ids do nothing.
  EXPECT_EQ(app.ApeRequestSharedDataFirst(0, 99), 0);
  EXPECT_EQ(app.ApeRequestSharedDataFirst(0, 2), 0);
  // A waiting sink whose block is missing: asked again.
  FakeDataSink sink;
  app.ApeRequestSharedData(0, 2, &sink);
  host.requests.clear();
  EXPECT_EQ(app.ApeRequestSharedDataFirst(0, 2), 0);
  EXPECT_EQ(host.requests.size(), 1u);
  EXPECT_TRUE(sink.got.empty());
}

TEST(PlaybackAdapterStore, AFailedWriteHasTheBlockRequestedAgain) {
  MemFile file;
  FakeHostCtl host;
  CPDQvxApp app(nullptr, &file);
  IQVXCCPSESink* s = nullptr;
  IQVXPlayCCCtl* c = nullptr;
  app.Initialize(6, &host, nullptr, &s, &c);
  app.OnDataIndication(99, 0, 1001, 0, nullptr);
  const Bytes index = InitBlock(99, 1, true, CacheIndex({{0, 1, 1}, {0x10, 2, 1}, {0x20, 3, 1}}));
  app.OnDataIndication(99, 0, 1001, static_cast<uint32_t>(index.size()), index.data());

  file.failing = true;
  // Blocks of 3,000,000 bytes: the third finds the window full and has it
  // written out, which fails; the first two are forgotten.
  const Bytes big(3000000, 0x5A);
  for (uint32_t id : {1u, 2u, 3u}) {
    const Bytes rec = CacheRecord(id, big);
    app.OnDataIndication(99, 0, 1006, static_cast<uint32_t>(rec.size()), rec.data());
  }
  EXPECT_FALSE(app.GetShareDataMgr().IsReady(1));
  EXPECT_TRUE(app.GetShareDataMgr().IsReady(3));
  FakeDataSink sink;
  app.ApeRequestSharedData(0, 1, &sink);
  ASSERT_EQ(host.requests.size(), 1u);
  ASSERT_EQ(host.requests[0].entries.size(), 1u);
  EXPECT_EQ(host.requests[0].entries[0].offset, 0u);
  EXPECT_TRUE(sink.got.empty());
}

// ---- Jumping and blocking ----

TEST_F(PlaybackAdapter, AJumpIsReadyOnceWhenItsBlocksAreIn) {
  IndexIds({1, 2, 3});
  app.HandlePlayCmd(1, 0);
  app.HandlePlayCmd(5, 4000);
  EXPECT_EQ(app.GetState(), 5u);
  EXPECT_TRUE(app.IsSkipWait());
  player.windowIds = {1, 2};
  app.NotifyRequestData(1, 6, 4000, 5000, 0);
  EXPECT_EQ(app.GetSkipSet(), (std::set<uint32_t>{1, 2}));
  Deliver(1, {1});
  EXPECT_EQ(host.playReady, 0);
  Deliver(2, {2});
  EXPECT_EQ(host.playReady, 1);
  EXPECT_FALSE(app.IsSkipWait());
  Deliver(3, {3});  // still state 5, skip set empty: nothing more to report
  Send(6, 1001, {}, CPDQvxApp::kEndOfSkip);
  EXPECT_EQ(host.playReady, 1);
}

TEST_F(PlaybackAdapter, AJumpEnds) {
  const struct {
    const char* name;
    std::function<void(PlaybackAdapter&)> end;
  } cases[] = {
      {"window needs nothing", [](PlaybackAdapter& t) { t.app.NotifyRequestData(1, 6, 0, 10, 0); }},
      {"end-of-skip marker", [](PlaybackAdapter& t) { t.Send(6, 1005, {}, CPDQvxApp::kEndOfSkip); }},
      {"marker on a cache record", [](PlaybackAdapter& t) { t.Send(6, 1006, CacheRecord(8, {1}), CPDQvxApp::kEndOfSkip); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.playReady = 0;
    app.HandlePlayCmd(5, 100);
    c.end(*this);
    EXPECT_EQ(host.playReady, 1);
    EXPECT_FALSE(app.IsSkipWait());
  }
  // Outside a jump the marker does nothing.
  app.HandlePlayCmd(1, 100);
  host.playReady = 0;
  Send(6, 1005, {}, CPDQvxApp::kEndOfSkip);
  EXPECT_EQ(host.playReady, 0);
}

TEST_F(PlaybackAdapter, AJumpThatEndsWhileBlockedIsReadyWhenTheBlockEnds) {
  app.HandlePlayCmd(1, 0);
  app.HandlePlayCmd(5, 700);
  player.objectIds = {};
  app.Block(1, 2, 3);  // while jumping: the host is not told to wait
  EXPECT_EQ(host.waits, 0);
  app.NotifyRequestData(1, 6, 700, 800, 0);  // the window needs nothing
  EXPECT_EQ(host.playReady, 0);
  EXPECT_FALSE(app.IsSkipWait());
  app.UnBlock();
  EXPECT_EQ(host.playReady, 1);
}

TEST_F(PlaybackAdapter, BlockingForAnEmbeddedObject) {
  IndexIds({1, 2});
  Deliver(1, {1});
  app.HandlePlayCmd(1, 300);
  TakeCalls();
  // Everything here: ready at once.
  player.objectIds = {1};
  app.Block(1, 2, 3);
  EXPECT_EQ(host.playReady, 1);
  EXPECT_FALSE(app.IsBlocked());
  // Missing data: the host waits and the player pauses, once.
  player.objectIds = {1, 2};
  app.Block(1, 2, 3);
  app.Block(1, 2, 3);
  EXPECT_TRUE(app.IsBlocked());
  EXPECT_EQ(host.waits, 1);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"PauseEx 300"}));
  // The object ends the wait.
  app.UnBlock();
  EXPECT_FALSE(app.IsBlocked());
  EXPECT_EQ(host.playReady, 2);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"ResumeEx 300"}));
  // While jumping the host is not told.
  app.HandlePlayCmd(5, 900);
  host.waits = 0;
  player.objectIds = {};
  app.Block(1, 2, 3);
  EXPECT_TRUE(app.IsBlocked());
  EXPECT_EQ(host.waits, 0);
}

TEST_F(PlaybackAdapter, SyncFarFromThePlayTimeUnblocks) {
  const struct {
    int32_t away;
    bool unblocks;
  } cases[] = {{150, false}, {-150, false}, {200, false}, {250, true}, {-250, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.away);
    app.HandlePlayCmd(1, 10000);
    player.objectIds = {};
    app.Block(1, 1, 1);
    ASSERT_TRUE(app.IsBlocked());
    TakeCalls();
    Send(6, 1005, SyncRecord(static_cast<uint32_t>(10000 + c.away)));
    EXPECT_EQ(app.IsBlocked(), !c.unblocks);
    EXPECT_EQ(app.GetPlayTime(), static_cast<uint32_t>(10000 + c.away));
    EXPECT_EQ(TakeCalls().back(), "Play " + std::to_string(10000 + c.away));
    app.UnBlock();
  }
}

TEST_F(PlaybackAdapter, SyncRecordsActOnlyWhilePlayingOrJumping) {
  const struct {
    uint32_t command;
    std::vector<std::string> calls;
    uint32_t playTime;
  } cases[] = {
      {1, {"Play 700"}, 700}, {5, {"Jump 701"}, 700}, {2, {}, 50}, {4, {}, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    app.HandlePlayCmd(c.command, 50);
    TakeCalls();
    Send(6, 1005, SyncRecord(700));
    EXPECT_EQ(TakeCalls(), c.calls);
    EXPECT_EQ(app.GetPlayTime(), c.playTime);
  }
}

// ---- Play commands and control information ----

TEST_F(PlaybackAdapter, PlayCommands) {
  const struct {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> before;
    uint32_t command, time;
    uint32_t state;
    std::vector<std::string> calls;
  } cases[] = {
      {"play", {}, 1, 10, 1, {"HandlePlayCmd1 10"}},
      {"pause", {}, 2, 20, 2, {"Pause 20"}},
      {"resume", {{2, 0}}, 3, 30, 1, {"Resume 30"}},
      {"stop goes to the roster's start", {}, 4, 40, 4, {"Stop 0"}},
      {"play after stop resumes first", {{4, 0}}, 1, 50, 1, {"ResumeEx1 50", "HandlePlayCmd1 50"}},
      {"play after a jump made while paused", {{2, 0}, {5, 0}}, 1, 60, 1, {"ResumeEx1 60", "HandlePlayCmd1 60"}},
      {"play after a jump made while playing", {{1, 0}, {5, 0}}, 1, 70, 1, {"HandlePlayCmd1 70"}},
      {"jump", {{1, 0}}, 5, 80, 5, {"Jump 81"}},
      {"unknown command", {{2, 0}}, 42, 90, 2, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app.HandlePlayCmd(6, 0);
    for (const auto& [cmd, t] : c.before) app.HandlePlayCmd(cmd, t);
    TakeCalls();
    EXPECT_EQ(app.HandlePlayCmd(c.command, c.time), 1);
    EXPECT_EQ(app.GetState(), c.state);
    EXPECT_EQ(TakeCalls(), c.calls);
    EXPECT_EQ(app.GetPlayTime(), c.time);
  }
}

// The meeting's time between the host's words: the last time told, run on
// by the run loop's clock while the play runs, standing otherwise.
TEST_F(PlaybackAdapter, TheMeetingTimeRunsOnFromTheHostsLastWordOnlyWhileThePlayRuns) {
  using namespace std::chrono_literals;
  platform::ManualClock clock;
  platform::RunLoop::ResetForTesting();
  platform::RunLoop::Current().SetClock(&clock);
  auto after = [&](std::chrono::milliseconds d) {
    clock.Advance(d);
    return app.MeetingTime();
  };
  app.HandlePlayCmd(1, 5000);
  EXPECT_EQ(app.MeetingTime(), 5000u);
  EXPECT_EQ(after(300ms), 5300u);
  // Told on a tick, then run on from there.
  app.SetCurPlayTime(5400);
  EXPECT_EQ(after(50ms), 5450u);
  // Told nothing for long: at most a second on (the clock may stand).
  EXPECT_EQ(after(3000ms), 6400u);
  // A mute names no time.
  app.SetCurPlayTime(7000);
  app.HandlePlayCmd(7, 1);
  EXPECT_EQ(app.MeetingTime(), 7000u);
  const struct {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> commands;
    uint32_t stands;
  } standing[] = {
      {"paused", {{1, 0}, {2, 6000}}, 6000},
      {"stopped", {{1, 0}, {4, 6100}}, 6100},
      {"jumping", {{1, 0}, {5, 2000}}, 2000},
  };
  for (const auto& c : standing) {
    SCOPED_TRACE(c.name);
    for (const auto& [command, t] : c.commands) app.HandlePlayCmd(command, t);
    EXPECT_EQ(after(500ms), c.stands);
  }
  // Played again, it runs; held by the host, or waiting for an object's
  // data, it stands.
  app.HandlePlayCmd(1, 2000);
  EXPECT_EQ(after(200ms), 2200u);
  app.HandleCtlInfo(5, 10, 0, nullptr);
  EXPECT_EQ(after(200ms), 2200u);
  app.HandleCtlInfo(5, 100, 0, nullptr);
  EXPECT_EQ(after(200ms), 2400u);
  player.objectIds = {};
  app.Block(1, 1, 1);
  ASSERT_TRUE(app.IsBlocked());
  app.SetCurPlayTime(2500);
  EXPECT_EQ(after(200ms), 2500u);
  // On from where it stood, not from where the host last spoke.
  app.UnBlock();
  EXPECT_EQ(after(100ms), 2600u);
  // A jump while playing: the host stands its clock while it waits for the
  // channels to take the jump in, telling the same time again, and plays
  // on from there; a clock it stops for another channel's data shows in
  // the same time told again later.
  app.HandlePlayCmd(5, 9000);
  app.SetCurPlayTime(9000);
  EXPECT_EQ(after(20ms), 9000u);
  app.SetCurPlayTime(9000);
  EXPECT_EQ(after(30ms), 9000u);
  app.HandlePlayCmd(1, 9000);
  app.SetCurPlayTime(9000);
  EXPECT_EQ(after(40ms), 9040u);
  app.SetCurPlayTime(9040);
  EXPECT_EQ(after(40ms), 9080u);
  app.SetCurPlayTime(9080);
  clock.Advance(40ms);
  app.SetCurPlayTime(9080);
  EXPECT_EQ(after(40ms), 9080u);
  app.SetCurPlayTime(9120);
  EXPECT_EQ(after(10ms), 9130u);
  platform::RunLoop::ResetForTesting();
}

// A jump onto a page whose object is not ready: the document waits for it,
// but the host's handover of the jump does not, and plays on (telling its
// time at once, within the millisecond it played). The meeting's time runs
// from the host's play, so that the object, ready 34 ms later, is sent to
// where the meeting is then; a host that stands for the wait tells nothing
// that runs it.
TEST_F(PlaybackAdapter, AHostThatPlaysOnThroughTheWaitForAnObjectRunsTheMeetingsTime) {
  using namespace std::chrono_literals;
  platform::ManualClock clock;
  platform::RunLoop::ResetForTesting();
  platform::RunLoop::Current().SetClock(&clock);
  const struct {
    const char* name;
    bool played;           // the host plays on through the wait
    uint32_t at_ready;     // the meeting's time when the object is ready
    uint32_t after_ready;  // and 100 ms after the wait ended
  } cases[] = {
      {"played on", true, 288764, 288864},
      {"standing for the wait", false, 288730, 288830},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app.HandlePlayCmd(1, 100000);
    clock.Advance(10ms);
    app.HandlePlayCmd(5, 288730);
    app.SetCurPlayTime(288730);
    clock.Advance(100ms);
    player.objectIds = {};
    app.Block(1, 1, 1);
    ASSERT_TRUE(app.IsBlocked());
    if (c.played) {
      clock.Advance(100us);
      app.HandlePlayCmd(1, 288730);
      clock.Advance(100us);
      app.SetCurPlayTime(288730);
      clock.Advance(33900us);  // 34 ms after the play
    } else {
      clock.Advance(34ms);
    }
    EXPECT_EQ(app.MeetingTime(), c.at_ready);
    app.UnBlock();
    ASSERT_FALSE(app.IsBlocked());
    if (!c.played) app.HandlePlayCmd(1, 288730);  // the host plays once the wait ends
    clock.Advance(100ms);
    EXPECT_EQ(app.MeetingTime(), c.after_ready);
  }
  platform::RunLoop::ResetForTesting();
}

TEST_F(PlaybackAdapter, AJumpWhileBlockedResumesFirst) {
  app.HandlePlayCmd(1, 100);
  player.objectIds = {};
  app.Block(1, 1, 1);
  TakeCalls();
  app.HandlePlayCmd(5, 2000);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"ResumeEx 2000", "Jump 2001"}));
  EXPECT_FALSE(app.IsBlocked());
}

TEST_F(PlaybackAdapter, HoldAndRelease) {
  app.HandlePlayCmd(1, 100);
  TakeCalls();
  EXPECT_EQ(app.HandleCtlInfo(5, 99, 0, nullptr), 0);
  EXPECT_TRUE(app.IsHeld());
  EXPECT_EQ(app.HandleCtlInfo(5, 99, 0, nullptr), 1);  // already held
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"Pause 100"}));
  // Resume while held changes the state only.
  app.HandlePlayCmd(3, 150);
  EXPECT_EQ(app.GetState(), 1u);
  EXPECT_TRUE(TakeCalls().empty());
  // A clear keeps the hold.
  app.HandlePlayCmd(6, 0);
  app.HandlePlayCmd(3, 160);
  EXPECT_TRUE(app.IsHeld());
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"Clear"}));
  EXPECT_EQ(app.HandleCtlInfo(5, 100, 0, nullptr), 0);
  EXPECT_FALSE(app.IsHeld());
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"Resume 160"}));
  EXPECT_EQ(app.HandleCtlInfo(5, 100, 0, nullptr), 1);  // not held

  const struct {
    const char* name;
    uint32_t command;
    int status;
  } refused[] = {{"paused", 2, 0}, {"stopped", 4, 0}, {"player paused", 1, 2}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    app.HandlePlayCmd(c.command, 0);
    player.status = c.status;
    EXPECT_EQ(app.HandleCtlInfo(5, 10, 0, nullptr), 1);
    EXPECT_FALSE(app.IsHeld());
    player.status = 0;
  }
  // Released while paused: no resume.
  app.HandlePlayCmd(1, 0);
  app.HandleCtlInfo(5, 10, 0, nullptr);
  app.HandlePlayCmd(2, 0);
  TakeCalls();
  EXPECT_EQ(app.HandleCtlInfo(5, 200, 0, nullptr), 1);
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_EQ(app.HandleCtlInfo(77, 1, 0, nullptr), 0);
}

TEST_F(PlaybackAdapter, VolumeAndMuteGoToTheEngine) {
  CPDBundle::GetInstance();  // the facade, which playback asks
  std::vector<double> volumes;
  std::vector<bool> mutes;
  platform::ScopedObserver v(platform::NotificationCenter::Default(), kPDSetVolumeNotification,
                             [&](const platform::Notification& n) {
                               volumes.push_back(n.Get<double>(kPDSetVolumeValueKey, -1));
                             });
  platform::ScopedObserver m(platform::NotificationCenter::Default(), kPDSetMutedNotification,
                             [&](const platform::Notification& n) {
                               mutes.push_back(n.Get<bool>(kPDSetMutedValueKey, false));
                             });
  EXPECT_EQ(app.HandleCtlInfo(1, 255, 0, nullptr), 0);
  EXPECT_EQ(app.HandlePlayCmd(7, 1), 1);
  EXPECT_EQ(app.HandlePlayCmd(7, 0), 1);
  EXPECT_EQ(volumes, (std::vector<double>{1.0}));
  EXPECT_EQ(mutes, (std::vector<bool>{true, false}));
}

TEST_F(PlaybackAdapter, ClearEmptiesEverythingButTheHoldAndTheLastCommand) {
  IndexIds({1, 2});
  Deliver(1, {1});
  app.HandlePlayCmd(2, 5);
  player.windowIds = {2};
  app.NotifyRequestData(1, 6, 0, 10, 1);
  app.HandlePlayCmd(6, 0);
  EXPECT_EQ(app.GetState(), 0u);
  EXPECT_EQ(app.GetLastPlayCmd(), 2u);
  EXPECT_TRUE(app.GetCacheMap().empty());
  EXPECT_TRUE(app.GetPendingSet().empty());
  EXPECT_TRUE(app.GetDownloadSet().empty());
  EXPECT_EQ(app.GetNextRequestTime(), 0u);
  EXPECT_FALSE(app.GetShareDataMgr().IsReady(1));
  // The store goes on working after a clear.
  IndexIds({1});
  Deliver(1, {7});
  FakeDataSink sink;
  app.ApeRequestSharedData(0, 1, &sink);
  ASSERT_EQ(sink.got.size(), 1u);
  EXPECT_EQ(sink.got[0].bytes, Bytes{7});
}

// ---- Routing and records ----

TEST_F(PlaybackAdapter, RecordsAreRoutedByChannelAndKind) {
  const Bytes sync = SyncRecord(5);
  const struct {
    uint32_t channel, kind;
    bool empty;
    int answer;
  } cases[] = {{6, 1005, false, 1}, {6, 4242, false, 1}, {99, 1005, false, 1}, {99, 4242, false, 1},
               {7, 1005, false, 0}, {6, 1005, true, 0},  {99, 1006, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channel << "/" << c.kind);
    EXPECT_EQ(Send(c.channel, c.kind, c.empty ? Bytes{} : sync), c.answer);
  }
}

TEST_F(PlaybackAdapter, IndexRecordsBecomeNumberedInterpreters) {
  // Two index records: time, then a payload (type 9 and 3, doc 0x10000,
  // page 2) with no PDU bytes.
  CQVXIndexRecord r;
  Bytes data;
  for (uint32_t t : {100u, 200u}) {
    r.m_nTime = t;
    r.m_oPayLoad.m_nType = t == 100 ? 9 : 3;
    r.m_oPayLoad.m_nEventType = 11;
    r.m_oPayLoad.m_nDocID = 0x10000;
    r.m_oPayLoad.m_nPageID = 2;
    Append(data, Written([&](CPDArchive& ar) { r.SerializeTo(ar); }));
  }
  EXPECT_EQ(Send(6, 1001, InitBlock(3, 1, false, data)), 1);
  ASSERT_EQ(player.intps.size(), 2u);
  EXPECT_EQ(player.intps[0]->GetIndex(), 1u);
  EXPECT_EQ(player.intps[1]->GetIndex(), 2u);
  EXPECT_EQ(player.intps[1]->GetTime(), 200u);
  EXPECT_EQ(app.GetIndexCount(), 2u);
  EXPECT_EQ(app.ParserIndexCallBack(nullptr, 0), 0u);
  // A cut block is refused whole.
  Bytes cut = InitBlock(3, 1, false, data);
  cut.resize(cut.size() - 1);
  Send(6, 1001, cut);
  EXPECT_EQ(player.intps.size(), 2u);
}

// An index record by hand: frame size 49, reserved, kind 8, time; its
// payload of 35 bytes: size, event type 11, no text, type, flag 0,
// document 0x10000, page, object, two parameters, no PDU bytes.
Bytes HandIndexRecord(uint32_t time, uint8_t type, uint32_t page) {
  Bytes out;
  for (const Bytes& part : {Le32(49), Le32(0xFFFFFFFF), Bytes{8, 0}, Le32(time), Le32(35), Bytes{11}, Le32(0),
                            Bytes{type, 0}, Le32(0x10000), Le32(page), Le32(0), Le32(0), Le32(0), Le32(0)})
    Append(out, part);
  return out;
}

// A record of an index block that does not read (its frame's size runs
// past the block or is not its payload's) loses what it did without a
// word: the channel fails naming it, after the records before it.
TEST_F(PlaybackAdapter, AnIndexRecordThatDoesNotReadFailsTheChannel) {
  Bytes block;
  for (const Bytes& r : {HandIndexRecord(100, 9, 2), HandIndexRecord(200, 3, 3), HandIndexRecord(300, 3, 4)})
    Append(block, r);
  ASSERT_EQ(block.size(), 3u * 49);
  auto with = [&](size_t at, const Bytes& bytes) {
    Bytes b = block;
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
    return b;
  };
  // The times of the interpreters made; where a frame's size is off by
  // one the walk goes on off its place, so only those before it count.
  const struct {
    const char* what;
    Bytes data;
    std::vector<unsigned long> times;
    bool exact;
    int answer;
  } cases[] = {
      {"whole", block, {100, 200, 300}, true, 1},
      {"the second's size past the block", with(49, Le32(0x0dd7af67)), {100}, true, int(QVX_PD_FAIL_INDEX_RECORD)},
      {"the second's size one more than its payload", with(49, Le32(50)), {100}, false,
       int(QVX_PD_FAIL_INDEX_RECORD)},
      {"the first's payload size one less", with(14, Le32(34)), {200, 300}, true, int(QVX_PD_FAIL_INDEX_RECORD)},
      {"the last cut short", Bytes(block.begin(), block.end() - 1), {100, 200}, true,
       int(QVX_PD_FAIL_INDEX_RECORD)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHostCtl ctl;
    FakeHostSink sink;
    FakePlayer::Shared shared;
    MemFile store;
    CPDQvxApp fresh([&](CPDQvxApp&) { return std::make_unique<FakePlayer>(shared); }, &store);
    IQVXCCPSESink* s = nullptr;
    IQVXPlayCCCtl* p = nullptr;
    fresh.Initialize(6, &ctl, &sink, &s, &p);
    const Bytes rec = InitBlock(3, 1, false, c.data);
    EXPECT_EQ(fresh.OnDataIndication(6, 0, 1001, static_cast<uint32_t>(rec.size()), rec.data()), c.answer);
    std::vector<unsigned long> times;
    for (const auto& i : shared.intps) times.push_back(i->GetTime());
    if (!c.exact) times.resize(std::min(times.size(), c.times.size()));
    EXPECT_EQ(times, c.times);
  }
}

#ifdef DOC_SHARE_FAKE_APP_DIR
// Each index item is traced at debug level while a trace takes debug
// records, and not once the bundle has refused one.
TEST_F(PlaybackAdapter, IndexItemsAreTracedOnlyForATraceThatTakesThem) {
  const std::string trace_file = ::testing::TempDir() + "pd_qvx_app_index_traces.txt";
  std::remove(trace_file.c_str());
  ASSERT_EQ(setenv("KQUTIL_TRACE_FILE", trace_file.c_str(), 1), 0);
  ASSERT_TRUE(tndtra_rebind_for_testing(DOC_SHARE_FAKE_APP_DIR));
  const auto send_index = [&](uint32_t t) {
    CQVXIndexRecord r;
    r.m_nTime = t;
    r.m_oPayLoad.m_nType = 3;
    r.m_oPayLoad.m_nEventType = 11;
    r.m_oPayLoad.m_nDocID = 0x10000;
    r.m_oPayLoad.m_nPageID = 2;
    Send(6, 1001, InitBlock(3, 1, false, Written([&](CPDArchive& ar) { r.SerializeTo(ar); })));
  };
  const auto traces = [&] {
    std::ifstream in(trace_file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  send_index(100);
  EXPECT_NE(traces().find("1|PD|(Qvx2) time = 100, pdu type = "), std::string::npos) << traces();
  // The stand-in refuses every record without its file, as the bundle
  // refuses debug records outside debug mode.
  unsetenv("KQUTIL_TRACE_FILE");
  PDLog::TraceInfo(L"refused");
  ASSERT_EQ(setenv("KQUTIL_TRACE_FILE", trace_file.c_str(), 1), 0);
  send_index(200);
  EXPECT_EQ(traces().find("time = 200"), std::string::npos) << traces();
  EXPECT_EQ(player.intps.size(), 2u);
  tndtra_unbind_for_testing();
  unsetenv("KQUTIL_TRACE_FILE");
  std::remove(trace_file.c_str());
}
#endif

TEST_F(PlaybackAdapter, TheRosterGivesTheStopTime) {
  CPSESendUserPDU roster(2);
  roster.SetTimes(1, 1234, 9999, 0, 0);
  Send(6, 1003, QVXPduToBytes(roster));
  EXPECT_EQ(app.GetUserStartTime(), 1234u);
  EXPECT_EQ(app.GetUserEndTime(), 9999u);
  TakeCalls();
  app.HandlePlayCmd(4, 5000);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"Stop 1234"}));
}

// ---- Notices ----

TEST_F(PlaybackAdapter, ViewAndRenderNotices) {
  tagQVXRenderModeRecord noBox{0, 2}, box{0, 1};
  // A render set carries a view pointer as its fifth field; the notice's
  // information is that pointer, pointer wide, then the source id.
  const uintptr_t view = sizeof(uintptr_t) == 8 ? uintptr_t(0x00001234ABCD5678ull) : uintptr_t(0xABCD5678u);
  const Bytes viewBytes = sizeof(uintptr_t) == 8 ? Hex("7856CDAB 34120000") : Hex("7856CDAB");
  auto info = [](Bytes value, const char* source) {
    value.resize(sizeof(uintptr_t));
    const Bytes s = Hex(source);
    value.insert(value.end(), s.begin(), s.end());
    value.resize(sizeof(tagQVXViewControlInfo));
    return value;
  };
  const struct {
    const char* name;
    uintptr_t value;
    tagQVXMediaStreamingMsg msg;
    bool setsView;
    uint32_t param;  // 0: no notice
    Bytes info;
  } cases[] = {
      {"set view", 4, {0, 7, 0, 130, 0, nullptr}, true, 1, info(viewBytes, "07000000")},
      {"detach view", 4, {0, 7, 0, 128, 0, nullptr}, true, 2, info(viewBytes, "07000000")},
      {"view size", 4, {0, 8, 0, 255, 0, nullptr}, true, 3, info(viewBytes, "08000000")},
      {"other render message", 4, {0, 8, 0, 129, 0, nullptr}, true, 0, {}},
      {"no letter box", 5, {0, 9, 0, 64, 4, &noBox}, false, 4, info(Hex("40000000"), "09000000")},
      {"letter box", 5, {0, 9, 0, 64, 4, &box}, false, 5, info(Hex("40000000"), "09000000")},
      {"other update", 5, {0, 9, 0, 64, 3, &box}, false, 0, {}},
      {"value 7", 7, {0, 9, 0, 130, 4, nullptr}, false, 0, {}},
  };
  ASSERT_EQ(sizeof(tagQVXViewControlInfo), 2 * sizeof(uintptr_t));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hostSink.notices.clear();
    tagQVXMediaStreamingMsg msg = c.msg;
    if (c.setsView) msg.m_hView = view;
    EXPECT_TRUE(app.CBNotify(9, 302, reinterpret_cast<void*>(c.value), &msg));
    if (c.param == 0) {
      EXPECT_TRUE(hostSink.notices.empty());
      continue;
    }
    ASSERT_EQ(hostSink.notices.size(), 1u);
    const auto& n = hostSink.notices[0];
    EXPECT_EQ(n.kind, 1u);
    EXPECT_EQ(n.type, 100u);
    EXPECT_EQ(n.size, sizeof(tagQVXNotifyRecord));
    EXPECT_EQ(n.command, 20u);
    EXPECT_EQ(n.param, c.param);
    EXPECT_EQ(n.info, c.info);
  }
  hostSink.notices.clear();
  EXPECT_TRUE(app.CBNotify(9, 302, reinterpret_cast<void*>(4), nullptr));
  EXPECT_TRUE(hostSink.notices.empty());

  app.OnNotifyInfo(true);
  app.OnNotifyInfo(false);
  ASSERT_EQ(hostSink.notices.size(), 2u);
  EXPECT_EQ(hostSink.notices[0].command, 1u);
  EXPECT_EQ(hostSink.notices[0].param, 1u);
  EXPECT_EQ(hostSink.notices[1].param, 0u);
  EXPECT_TRUE(hostSink.notices[1].info.empty());
}

// ---- Wiring and the engine ----

TEST(PlaybackAdapterWiring, InitializeWritesWhatItCan) {
  CPDQvxApp app;
  FakeHostCtl host;
  IQVXCCPSESink* sink = nullptr;
  IQVXPlayCCCtl* ctl = nullptr;
  EXPECT_FALSE(app.Initialize(6, &host, nullptr, nullptr, &ctl));
  EXPECT_EQ(ctl, nullptr);
  EXPECT_FALSE(app.Initialize(6, &host, nullptr, &sink, nullptr));
  EXPECT_EQ(sink, static_cast<IQVXCCPSESink*>(&app));
  EXPECT_TRUE(app.Initialize(6, &host, nullptr, &sink, &ctl));
  EXPECT_EQ(ctl, static_cast<IQVXPlayCCCtl*>(&app));
}

TEST_F(PlaybackAdapter, AttachingTheViewStartsThePlayerAndBindsTheEngine) {
  struct View : docsharetest::FakeDocView {
    IArmNodeController* engine = nullptr;
    bool QVX_OnInitArm(IArmNodeController* e) override {
      engine = e;
      return true;
    }
  } view;
  EXPECT_TRUE(app.AttachDocView(view));
  EXPECT_EQ(view.engine, static_cast<IArmNodeController*>(&app));
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"Initialize"}));
}

TEST_F(PlaybackAdapter, TheEngineInPlayback) {
  unsigned char pdu[] = {1, 2, 3};
  EXPECT_EQ(app.ApeSendData(1, 2, 0, pdu, 0, 0, 1), 0);
  EXPECT_EQ(app.ApeSendData(1, 2, 0, nullptr, 3, 0, 1), 0);
  EXPECT_TRUE(player.received.empty());
  EXPECT_EQ(app.ApeSendData(1, 2, 0, pdu, 3, 0, 1), 1);
  ASSERT_EQ(player.received.size(), 1u);
  EXPECT_EQ(player.received[0], Bytes(pdu, pdu + 3));

  unsigned long outLength = 99;
  unsigned char junk = 0;
  unsigned char* outBytes = &junk;
  EXPECT_NE(app.Encrypt(1, 3, pdu, &outLength, &outBytes, 0), 0);
  EXPECT_EQ(outLength, 0u);
  EXPECT_EQ(outBytes, nullptr);
  outLength = 99;
  outBytes = &junk;
  EXPECT_NE(app.Decrypt(1, 3, pdu, &outLength, &outBytes, 0), 0);
  EXPECT_EQ(outLength, 0u);
  EXPECT_EQ(outBytes, nullptr);
  EXPECT_NE(app.VerifyUserCertificate(1, pdu, 3), 0);
  unsigned long handle = 77;
  EXPECT_EQ(app.AllocHandle(&handle), 0);
  EXPECT_EQ(handle, 77u);
  EXPECT_EQ(app.Config(-230, 0), 0);
}

}  // namespace
