#include "player/channels/note_taker/qvx_note_cc_mgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "player/channels/common/qvx_res_module.h"
#include "player/channels/note_taker/tests/note_records.h"

namespace {

struct Shown {
  uint32_t time;
  bool header;
  std::string text;
  bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Shown& s) {
  return os << s.time << (s.header ? " H " : " B ") << '"' << s.text << '"';
}

class NoteMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    const char* app = getenv("QVX_APP_DIR");
    platform::paths::SetApplicationFolderForTesting(app ? app : "");
    CQVXResModule::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock_);
    mgr_ = std::make_unique<CQVXCCMgr>(&ui_);
  }
  void TearDown() override {
    mgr_.reset();
    platform::RunLoop::ResetForTesting();
    platform::paths::ResetForTesting();
    CQVXResModule::ResetForTesting();
  }
  void Cache(const std::vector<uint8_t>& payload, uint32_t time = 1000) {
    IQVXCCMgr::CTempPdu pdu(0, 1009, 0, payload);
    pdu.m_dwTimeStamp = time;
    mgr_->ParseCacheNotesPdu(&pdu);
  }
  void Note(const std::string& text, uint32_t time = 1000, long author = 42) {
    Cache(NoteCachePayload(NoteXml(author, {{text}})), time);
  }
  bool Raw(const std::vector<uint8_t>& payload, uint16_t flags = 0, uint32_t time = 1000) {
    TNDMemoryInputStream in(payload.data(), payload.size());
    TNDDataStream s(&in);
    return mgr_->HandleNotesDataPdu(s, time, flags);
  }
  std::vector<Shown> Items() {
    std::vector<Shown> out;
    for (int i = 0; i < ui_.m_arrItems.GetSize(); ++i) {
      auto* item = static_cast<MessageItem*>(ui_.m_arrItems.GetAt(i));
      out.push_back({item->m_dwTime, item->m_nNoteHeader != 0, item->m_text.GetString().Str()});
    }
    return out;
  }

  platform::ManualClock clock_;
  IQVXUICtrl ui_;
  std::unique_ptr<CQVXCCMgr> mgr_;
};

TEST_F(NoteMgrTest, KindsZeroThreeTwoOneShowOnlyWhatEachAdds) {
  Note("Hello", 1000);
  Note("Hello world", 2000);
  Note("Bye", 3000);
  Note("", 4000);
  Note("Again", 5000);
  const char* who = " -- Someone";
  EXPECT_EQ(Items(), (std::vector<Shown>{
                         {1000, true, std::string(who) + " wrote the note at 12:00:01 AM -- "},
                         {1000, false, "Hello"},
                         {2000, true, std::string(who) + " added to the note at 12:00:02 AM -- "},
                         {2000, false, " world"},
                         {3000, true, std::string(who) + " replaced the note at 12:00:03 AM -- "},
                         {3000, false, "Bye"},
                         {4000, true, std::string(who) + " cleared the note at 12:00:04 AM -- "},
                         {4000, false, ""},
                         {5000, true, std::string(who) + " wrote the note at 12:00:05 AM -- "},
                         {5000, false, "Again"},
                     }));
}

TEST_F(NoteMgrTest, AddedLineBreakIsDroppedAndCodedSequencesRestored) {
  Cache(NoteCachePayload(NoteXml(42, {{"line", true}})));
  Cache(NoteCachePayload(NoteXml(42, {{"line", true}, {"a ]]> abc", false}})));
  EXPECT_EQ(Items()[1].text, "line\r\n");
  EXPECT_EQ(Items()[3].text, "a ]]> abc");
  EXPECT_EQ(mgr_->GetLastNote(), "line\r\na ]]> abc");
}

TEST_F(NoteMgrTest, StoredTextIsReadWhenItDoesNotExpand) {
  Cache(NoteCachePayload(NoteXml(0, {{"plain"}}), false));
  // Author 0: no header.
  EXPECT_EQ(Items(), (std::vector<Shown>{{1000, false, "plain"}}));
}

TEST_F(NoteMgrTest, RejectedNotesShowNothingAndKeepTheLastNote) {
  Note("kept");
  size_t n = Items().size();
  Cache(NoteCachePayload(NoteXml(42, {{"x"}}, 2)));
  Cache(NoteCachePayload(NoteXml(42, {{"x"}}, 3, "2.0")));
  Cache(NoteCachePayload("<notecom"));
  Cache({1, 2, 3});
  EXPECT_EQ(Items().size(), n);
  EXPECT_EQ(mgr_->GetLastNote(), "kept");
}

TEST_F(NoteMgrTest, OversizedLengthsAreDroppedWhole) {
  std::vector<uint8_t> good = NoteCachePayload(NoteXml(42, {{"fine"}}));
  auto with = [&](uint32_t plain, uint32_t stored) {
    std::vector<uint8_t> p = good;
    for (int i = 0; i < 4; ++i) {
      p[i] = static_cast<uint8_t>(plain >> (8 * i));
      p[4 + i] = static_cast<uint8_t>(stored >> (8 * i));
    }
    return p;
  };
  uint32_t s = static_cast<uint32_t>(good.size() - 8);
  Cache(with(0xFFFFFFFFu, s));                        // plain length beyond any note
  Cache(with(CQVXCCMgr::kMaxPlainLength + 1, s));
  Cache(with(100, s + 1));                            // stored bytes past the record
  Cache(with(100, 0xFFFFFFFFu));
  EXPECT_TRUE(Items().empty());
  EXPECT_EQ(mgr_->GetBufferSize(), CQVXCCMgr::kInitialBufferSize);

  // Stored as it is, longer than the buffer: refused, not copied past it.
  std::string big = NoteXml(42, {{std::string(90000, 'w')}});
  std::vector<uint8_t> p;
  PutLe32(p, 10);
  PutLe32(p, static_cast<uint32_t>(big.size()));
  p.insert(p.end(), big.begin(), big.end());
  Cache(p);
  EXPECT_TRUE(Items().empty());
}

TEST_F(NoteMgrTest, TheBufferGrowsForALargeNote) {
  std::string text(200000, 'z');
  Note(text);
  ASSERT_EQ(Items().size(), 2u);
  EXPECT_EQ(Items()[1].text, text);
  EXPECT_GE(mgr_->GetBufferSize(), 2 * NoteXml(42, {{text}}).size() + 3);
}

TEST_F(NoteMgrTest, RawRecords) {
  EXPECT_TRUE(Raw(NoteRawPayload(0, "\r\nfirst"), 0, 700));
  EXPECT_EQ(Items(), (std::vector<Shown>{{700, false, "first"}}));
  EXPECT_TRUE(Raw(NoteRawPayload(5, "next", 9), 2, 800));
  EXPECT_EQ(Items()[1], (Shown{800, true, " -- Someone replaced the note at 12:00:00 AM -- "}));
  auto* item = static_cast<MessageItem*>(ui_.m_arrItems.GetAt(2));
  EXPECT_EQ(item->m_wChangeKind, 9);
  EXPECT_EQ(item->m_nSecondId, 7);
  size_t n = Items().size();
  EXPECT_FALSE(Raw(NoteRawPayload(5, "", 0)));
  EXPECT_FALSE(Raw(NoteRawPayload(5, "abc", 0, -4)));
  EXPECT_FALSE(Raw(NoteRawPayload(5, "abc", 0, 4)));       // one byte short: no header either
  EXPECT_FALSE(Raw(NoteRawPayload(5, "abc", 0, 0x7FFFFFFF)));
  EXPECT_FALSE(Raw({1, 0, 0}));
  EXPECT_EQ(Items().size(), n);
}

TEST_F(NoteMgrTest, HeaderNamesTheRosterUserWithTheNodeId) {
  // A roster record gives the manager its users.
  CPSESendUserPDU user;
  user.SetTimes(0, 0, 60000, 0, 60000);
  CQVXRosterEntry e;
  CQVXNodeRecord n;
  n.record.nodeId = 42;
  n.record.userId = 43;
  n.record.flags = 0x10000;
  strncpy(n.record.name, "Ann", sizeof n.record.name - 1);
  e.nodes = {n};
  e.info.nodeRecordCount = 1;
  e.info.addedCount = 1;
  e.info.recordsToProcess = 1;
  user.AddEntry(e);
  std::vector<uint8_t> bytes = QVXPduToBytes(user);
  mgr_->SetInterfaces(3, nullptr, nullptr);
  mgr_->OnDataIndication(3, 0, 1003, static_cast<uint32_t>(bytes.size()), bytes.data());
  mgr_->OnTimer();
  ASSERT_EQ(mgr_->GetUserCount(), 1);
  Note("hi");
  ASSERT_FALSE(Items().empty());
  EXPECT_EQ(Items()[0].text, " -- Ann wrote the note at 12:00:01 AM -- ");
}

TEST_F(NoteMgrTest, ParsePassAndNoControl) {
  std::vector<uint8_t> raw;
  {
    CPSESendRawPDU pdu;
    pdu.Set(0, 1500, 3, NoteRawPayload(0, "raw text"));
    raw = QVXPduToBytes(pdu);
  }
  std::vector<uint8_t> cache;
  {
    CPSESendCommonCachePDU pdu(2);
    pdu.Set(0, 1200, 0, 0, 0, 0, 0, NoteCachePayload(NoteXml(0, {{"cached"}})));
    cache = QVXPduToBytes(pdu);
  }
  mgr_->SetInterfaces(3, nullptr, nullptr);
  mgr_->OnDataIndication(3, 0, 1004, static_cast<uint32_t>(raw.size()), raw.data());
  mgr_->OnDataIndication(3, 0, 1009, static_cast<uint32_t>(cache.size()), cache.data());
  mgr_->OnTimer();
  EXPECT_EQ(Items(), (std::vector<Shown>{{1200, false, "cached"}, {1500, false, "raw text"}}));

  CQVXCCMgr lone;
  IQVXCCMgr::CTempPdu pdu(0, 1009, 0, NoteCachePayload(NoteXml(0, {{"x"}})));
  lone.ParseCacheNotesPdu(&pdu);
  lone.ParseNotesPdu(nullptr);
  EXPECT_EQ(lone.GetLastNote(), "");
}

}  // namespace
