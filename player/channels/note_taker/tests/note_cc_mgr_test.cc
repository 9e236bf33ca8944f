/*
 * Feeds the notes manager hand-built records and compares the items it leaves in a plain UI
 * control. Most tests call the cache or raw handler directly through the fixture's helpers; the
 * roster test and the parse pass test also send whole records through OnDataIndication and
 * OnTimer. The manager keeps its last note between calls, so the order of the records within a
 * test decides which change kind each one gets.
 */
#include "player/channels/note_taker/qvx_note_cc_mgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "player/channels/common/qvx_res_module.h"
#include "platform/base/testing/hex_bytes.h"
#include "player/channels/note_taker/tests/note_records.h"

namespace {

using qvx_testing::Hex;

// The part of an item the tests compare; the defaulted equality lets whole lists be checked in one
// expectation.
struct Shown {
  uint32_t time;
  bool header;
  std::string text;
  bool operator==(const Shown&) const = default;
};
// Lets a failed expectation print items readably, with H for a header and B for a body text.
std::ostream& operator<<(std::ostream& os, const Shown& s) {
  return os << s.time << (s.header ? " H " : " B ") << '"' << s.text << '"';
}

class NoteMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Headers print local time, so the zone is fixed: with UTC, stamp 1000 reads 12:00:01 AM on
    // every machine.
    setenv("TZ", "UTC", 1);
    tzset();
    const char* app = getenv("QVX_APP_DIR");
    platform::paths::SetApplicationFolderForTesting(app ? app : "");
    CQVXResModule::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock_);
    mgr_ = std::make_unique<CQVXCCMgr>(&ui_);
  }
  // The manager goes first, while the control and the run loop it was made with still exist. The
  // loop is reset here because it holds a pointer to clock_, which dies with the fixture.
  void TearDown() override {
    mgr_.reset();
    platform::RunLoop::ResetForTesting();
    platform::paths::ResetForTesting();
    CQVXResModule::ResetForTesting();
  }
  // Calls the cache handler without the merge step, so the stamp that the merge would give is set
  // by hand.
  void Cache(const std::vector<uint8_t>& payload, uint32_t time = 1000) {
    IQVXCCMgr::CTempPdu pdu(0, 1009, 0, payload);
    pdu.m_dwTimeStamp = time;
    mgr_->ParseCacheNotesPdu(&pdu);
  }
  // Author 42 is on no roster unless a test adds one, so headers say "Someone"; author 0 gives no
  // header at all.
  void Note(const std::string& text, uint32_t time = 1000, long author = 42) {
    Cache(NoteCachePayload(NoteXml(author, {{text}})), time);
  }
  // flags stands in the place of the PDU's flags and so picks the header's wording, not the change
  // kind inside the payload.
  bool Raw(const std::vector<uint8_t>& payload, uint16_t flags = 0, uint32_t time = 1000) {
    TNDMemoryInputStream in(payload.data(), payload.size());
    TNDDataStream s(&in);
    return mgr_->HandleNotesDataPdu(s, time, flags);
  }
  std::vector<Shown> Items() {
    std::vector<Shown> out;
    for (int i = 0; i < ui_.m_arrItems.GetSize(); ++i) {
      // The cast holds because the manager adds nothing but MessageItem objects to the control.
      auto* item = static_cast<MessageItem*>(ui_.m_arrItems.GetAt(i));
      out.push_back({item->m_dwTime, item->m_nNoteHeader != 0, item->m_text.GetString().Str()});
    }
    return out;
  }

  // The clock and the control are declared before the manager, which is given the control's
  // address, so they also outlive it.
  platform::ManualClock clock_;
  IQVXUICtrl ui_;
  std::unique_ptr<CQVXCCMgr> mgr_;
};

// Each note is judged against the one before it: first text, grown, different, empty, then a first
// text again because the empty note cleared the memory. Clearing still adds a body item, with
// empty text.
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
  // The break already belongs to the first note, so the addition begins at "a". The text holds
  // both "]]>" and a real "abc", which the record writes the same way; only the listed offset
  // tells them apart when they are restored.
  Cache(NoteCachePayload(NoteXml(42, {{"line", true}, {"a ]]> abc", false}})));
  // Each note gives a header and then a text, so the texts stand at indexes 1 and 3.
  EXPECT_EQ(Items()[1].text, "line\r\n");
  EXPECT_EQ(Items()[3].text, "a ]]> abc");
  EXPECT_EQ(mgr_->GetLastNote(), "line\r\na ]]> abc");
}

TEST_F(NoteMgrTest, StoredTextIsReadWhenItDoesNotExpand) {
  // The payload holds the XML uncompressed: the inflate fails and the handler falls back to
  // copying the bytes as they are.
  Cache(NoteCachePayload(NoteXml(0, {{"plain"}}), false));
  // Author 0: no header.
  EXPECT_EQ(Items(), (std::vector<Shown>{{1000, false, "plain"}}));
}

TEST_F(NoteMgrTest, RejectedNotesShowNothingAndKeepTheLastNote) {
  Note("kept");
  size_t n = Items().size();
  // In turn: another mtype, another version, XML that breaks off, and a record too short for its
  // two lengths. None may replace "kept", or the next note would be compared with the wrong text.
  Cache(NoteCachePayload(NoteXml(42, {{"x"}}, 2)));
  Cache(NoteCachePayload(NoteXml(42, {{"x"}}, 3, "2.0")));
  Cache(NoteCachePayload("<notecom"));
  Cache({1, 2, 3});
  EXPECT_EQ(Items().size(), n);
  EXPECT_EQ(mgr_->GetLastNote(), "kept");
}

TEST_F(NoteMgrTest, OversizedLengthsAreDroppedWhole) {
  std::vector<uint8_t> good = NoteCachePayload(NoteXml(42, {{"fine"}}));
  // Overwrites the two little-endian lengths at offsets 0 and 4 and leaves the stored bytes alone,
  // so the lengths are the only thing being tested.
  auto with = [&](uint32_t plain, uint32_t stored) {
    std::vector<uint8_t> p = good;
    for (int i = 0; i < 4; ++i) {
      p[i] = static_cast<uint8_t>(plain >> (8 * i));
      p[4 + i] = static_cast<uint8_t>(stored >> (8 * i));
    }
    return p;
  };
  uint32_t s = static_cast<uint32_t>(good.size() - 8);
  // The largest value matters because plain + 1 would wrap to 0 and seem to fit the buffer.
  Cache(with(0xFFFFFFFFu, s));                        // plain length beyond any note
  Cache(with(CQVXCCMgr::kMaxPlainLength + 1, s));
  Cache(with(100, s + 1));                            // stored bytes past the record
  Cache(with(100, 0xFFFFFFFFu));
  EXPECT_TRUE(Items().empty());
  // An unchanged size shows that the refusals came before any growth.
  EXPECT_EQ(mgr_->GetBufferSize(), CQVXCCMgr::kInitialBufferSize);

  // Stored as it is, longer than the buffer: refused, not copied past it.
  std::string big = NoteXml(42, {{std::string(90000, 'w')}});
  std::vector<uint8_t> p;
  // A plain length of 10 keeps the buffer at 81921 bytes, while the true stored length is above
  // 90000. The record passes the first length check and must be stopped by the one before the
  // copy.
  PutLe32(p, 10);
  PutLe32(p, static_cast<uint32_t>(big.size()));
  p.insert(p.end(), big.begin(), big.end());
  Cache(p);
  EXPECT_TRUE(Items().empty());
}

// The notices a channel sends its host.
struct LostNotices : IQVXPlayCCSink {
  int NotifyCommand(uint32_t kind, const tagQVXNotifyRecord* r) override {
    if (kind == 1 && r != nullptr && r->command == QVX_NOTICE_RECORD_LOST && r->data != nullptr)
      lost.emplace_back(r->param, std::string(static_cast<const char*>(r->data), r->dataLength));
    return 0;
  }
  std::vector<std::pair<uint32_t, std::string>> lost;
};

// A notes record that should show a note and cannot is named to the host
// (which tells the user) with its stamp and why; the notes play on with
// the last note kept. A record of another notes kind shows nothing and is
// no loss.
TEST_F(NoteMgrTest, ANoteThatDoesNotReadIsNamedToTheHost) {
  LostNotices host;
  mgr_->SetInterfaces(4, nullptr, &host);
  Note("kept");
  const std::vector<uint8_t> good = NoteCachePayload(NoteXml(42, {{"a longer note that compresses"}}));
  // Copies the good payload and replaces bytes from offset at, so each case differs from a
  // readable record in one place.
  auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    std::vector<uint8_t> p = good;
    std::copy(bytes.begin(), bytes.end(), p.begin() + static_cast<ptrdiff_t>(at));
    return p;
  };
  // Only the low byte of the plain length, which is what the shortened case rewrites.
  const uint8_t plain = good[0];
  const uint32_t stored = static_cast<uint32_t>(good.size() - 8);
  // P 5, S 13, then "hello" as zlib compresses it: text, but no notes record.
  const std::vector<uint8_t> hello = Hex("05000000 0d000000 789ccb48cdc9c90700062c0215");
  // The compressed data starts at offset 8, so 8 + 6 lies inside it, past the two-byte zlib
  // header, and the last byte belongs to the checksum. Damaged data is then tried as stored text,
  // is no notes record either, and is reported as not inflating.
  struct Case {
    const char* what;
    std::vector<uint8_t> payload;
    const char* why;  // null: nothing named
  } const cases[] = {
      {"a byte of the deflate data changed", with(8 + 6, {uint8_t(good[8 + 6] ^ 0x5a)}), "does not inflate"},
      {"the adler check changed", with(good.size() - 1, {uint8_t(good.back() ^ 1)}), "does not inflate"},
      {"the plain length two short", with(0, {uint8_t(plain - 2)}), "does not inflate"},
      {"the stored length past the record", with(4, {uint8_t(stored + 1)}), "gives lengths its bytes do not hold"},
      {"shorter than the two lengths", {1, 0, 0, 0, 2, 0, 0}, "is shorter than its two lengths"},
      {"inflating to no notes record", hello, "inflates to no notes record"},
      {"a notes record of another kind", NoteCachePayload(NoteXml(42, {{"x"}}, 2)), nullptr},
  };
  // The stamp moves on with each case, so every notice can be told from the others.
  uint32_t time = 2000;
  std::vector<std::pair<uint32_t, std::string>> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t shown = Items().size();
    Cache(c.payload, time);
    EXPECT_EQ(Items().size(), shown);
    if (c.why != nullptr)
      expected.emplace_back(1009, "a note record (1009) stamped " + std::to_string(time) + " ms " + c.why +
                                      ": not shown");
    // The whole list is compared each time, so the case with a null reason also proves that no
    // notice was sent.
    EXPECT_EQ(host.lost, expected);
    time += 1000;
  }
  EXPECT_EQ(mgr_->GetLastNote(), "kept");
  // A raw notes record whose text runs past it.
  EXPECT_FALSE(Raw(NoteRawPayload(5, "abc", 0, 4), 0, 9000));
  ASSERT_EQ(host.lost.size(), expected.size() + 1);
  EXPECT_EQ(host.lost.back(), (std::pair<uint32_t, std::string>{
                                  1004, "a note record (1004) stamped 9000 ms holds less text than its length says: "
                                        "not shown"}));
  // Whole, the next note shows.
  Cache(good, 9500);
  // The note replaces "kept", and no further notice appears.
  EXPECT_EQ(mgr_->GetLastNote(), "a longer note that compresses");
  EXPECT_EQ(host.lost.size(), expected.size() + 1);
}

// The XML of 200000 characters is far beyond the initial 81921 bytes, so the buffer must be
// replaced before the inflate, by one of twice the plain length plus 3.
TEST_F(NoteMgrTest, TheBufferGrowsForALargeNote) {
  std::string text(200000, 'z');
  Note(text);
  ASSERT_EQ(Items().size(), 2u);
  EXPECT_EQ(Items()[1].text, text);
  EXPECT_GE(mgr_->GetBufferSize(), 2 * NoteXml(42, {{text}}).size() + 3);
}

TEST_F(NoteMgrTest, RawRecords) {
  // Sender 0 gives no header, and the leading line break is taken off the text.
  EXPECT_TRUE(Raw(NoteRawPayload(0, "\r\nfirst"), 0, 700));
  EXPECT_EQ(Items(), (std::vector<Shown>{{700, false, "first"}}));
  // Flags 2 and change kind 9 differ on purpose: the header must say "replaced" from the flags,
  // while the text item keeps the 9. Index 0 is the earlier text, so the header is at 1 and this
  // text at 2.
  EXPECT_TRUE(Raw(NoteRawPayload(5, "next", 9), 2, 800));
  EXPECT_EQ(Items()[1], (Shown{800, true, " -- Someone replaced the note at 12:00:00 AM -- "}));
  auto* item = static_cast<MessageItem*>(ui_.m_arrItems.GetAt(2));
  EXPECT_EQ(item->m_wChangeKind, 9);
  EXPECT_EQ(item->m_nSecondId, 7);
  size_t n = Items().size();
  // Lengths of zero, below zero, one too many and far too many, then a frame that breaks off
  // inside its first field. The count stays the same, so no header slipped through ahead of a
  // refusal.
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
  // Node and user ids differ, so the name is found only if the lookup uses the node id.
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
  // The received bytes are taken up in the timer call, so it must run before the roster is read or
  // a note needs a name.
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
  // The raw record arrives first but is stamped 1500 against 1200, and the items come out in time
  // order. Both have sender 0, so no headers stand between them.
  mgr_->SetInterfaces(3, nullptr, nullptr);
  mgr_->OnDataIndication(3, 0, 1004, static_cast<uint32_t>(raw.size()), raw.data());
  mgr_->OnDataIndication(3, 0, 1009, static_cast<uint32_t>(cache.size()), cache.data());
  mgr_->OnTimer();
  EXPECT_EQ(Items(), (std::vector<Shown>{{1200, false, "cached"}, {1500, false, "raw text"}}));

  // Without a control the handlers return before reading anything, so even a good note is not
  // remembered; a null PDU is accepted too.
  CQVXCCMgr lone;
  IQVXCCMgr::CTempPdu pdu(0, 1009, 0, NoteCachePayload(NoteXml(0, {{"x"}})));
  lone.ParseCacheNotesPdu(&pdu);
  lone.ParseNotesPdu(nullptr);
  EXPECT_EQ(lone.GetLastNote(), "");
}

}  // namespace
