/*
 * Drives a CQVXCCMgr through its parsing calls and checks the items it adds to an IQVXUICtrl. Most
 * tests build a payload, pass it to Parse, and compare the time, header flag and text that Items
 * reads back from the control. User records have to be parsed before the file records that name
 * their ids, because a header takes its name from the users known at that moment. One test goes
 * through OnDataIndication and OnTimer instead, where entries are collected first and then parsed
 * in time order.
 */
#include "player/channels/file_transfer/qvx_ft_cc_mgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "player/channels/common/qvx_res_module.h"
#include "player/channels/file_transfer/tests/ft_records.h"

namespace {

struct Shown {
  uint32_t time;
  bool header;
  std::string text;
  bool operator==(const Shown&) const = default;
};

// gtest finds this operator through the argument's namespace and prints a mismatch with it, for
// example as 61000 H 12:01:01 AM  Ann.
std::ostream& operator<<(std::ostream& os, const Shown& s) {
  return os << s.time << (s.header ? " H " : " B ") << s.text;
}

class FtMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Headers show a clock time and the expected strings are written for UTC. tzset makes the C
    // library take up the changed TZ.
    setenv("TZ", "UTC", 1);
    tzset();
    const char* app = getenv("QVX_APP_DIR");
    platform::paths::SetApplicationFolderForTesting(app ? app : "");
    CQVXResModule::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    // The manual clock is in place before the manager exists, so the manager never meets this run
    // loop without it.
    platform::RunLoop::Current().SetClock(&clock_);
    mgr_ = std::make_unique<CQVXCCMgr>(&ui_);
    mgr_->SetInterfaces(kChannel, nullptr, nullptr);
  }
  void TearDown() override {
    // The manager was built with a pointer to ui_, so it is destroyed while the control and the
    // run loop still exist.
    mgr_.reset();
    platform::RunLoop::ResetForTesting();
    platform::paths::ResetForTesting();
    CQVXResModule::ResetForTesting();
  }

  // Hands one payload to the binary reader and then to the XML reader, as
  // the parse pass does with a raw record.
  void Parse(const std::vector<uint8_t>& payload, uint32_t time = 1000) {
    // Both readers get the same payload, so a test also shows that the reader of the other format
    // ignores it. If both took a record, its header and body would appear twice and the item
    // counts below would be wrong.
    IQVXCCMgr::CTempPdu pdu(0, 1004, 0, payload);
    pdu.m_dwTimeStamp = time;
    mgr_->ParseFtMessage(&pdu);
    mgr_->ParseFtCacheMessage(&pdu);
  }
  void ParseXml(const std::string& xml, uint32_t time = 1000) { Parse(Bytes(xml), time); }

  std::vector<Shown> Items() {
    std::vector<Shown> out;
    for (int i = 0; i < ui_.m_arrItems.GetSize(); ++i) {
      auto* item = static_cast<MessageItem*>(ui_.m_arrItems.GetAt(i));
      // An item reads back as a header only with the header flag at 1 and the body flag at 0; with
      // both flags set it would show up as a body and fail the comparison.
      out.push_back({item->m_dwTime, item->m_nHeader == 1 && item->m_nBody == 0, item->m_text.GetString().Str()});
    }
    return out;
  }
  // A record adds its header first and its body second, so the last item is the body of the latest
  // record shown.
  std::string LastBody() { return Items().empty() ? "" : Items().back().text; }

  static constexpr uint32_t kChannel = 5;
  platform::ManualClock clock_;
  IQVXUICtrl ui_;
  std::unique_ptr<CQVXCCMgr> mgr_;
};

TEST_F(FtMgrTest, OfferShowsHeaderWithSenderAndTimeThenTheSizeRoundedUp) {
  Parse(FtIpUser(4096, 12, "10.0.0.2", "Ann"));
  // Time stamps are milliseconds: 61000 is one minute and one second past midnight. 2049 bytes are
  // two full KB and one byte, which counts as a third.
  Parse(FtOffer("C:\\docs\\report.pdf", 2049, 12), 61000);
  EXPECT_EQ(Items(), (std::vector<Shown>{{61000, true, "12:01:01 AM  Ann"},
                                         {61000, false, "Shared the file report.pdf (3 KB)"}}));
  struct Case {
    uint32_t bytes;
    const char* kb;
  } cases[] = {{0, "0"}, {1, "1"}, {1024, "1"}, {1025, "2"}, {2048, "2"}, {2049, "3"}, {0xFFFFFFFFu, "4194304"}};
  // The largest size guards the rounding: adding 1023 to 0xFFFFFFFF in 32 bits would wrap to 1022
  // and give 0 KB instead of 4194304.
  for (const Case& c : cases) {
    Parse(FtOffer("a", c.bytes, 12));
    EXPECT_EQ(LastBody(), std::string("Shared the file a (") + c.kb + " KB)") << c.bytes;
  }
}

TEST_F(FtMgrTest, SizeGoesWhereTheTextPutsItsPlaceholder) {
  // Arguments are strings and fill the placeholders from left to right, whatever letter follows
  // the percent sign.
  EXPECT_EQ(CQVXCCMgr::FormatText("%d KB of %s", {"3", "a"}).Str(), "3 KB of a");
  // Placeholders without an argument become empty, which leaves the three spaces between them, and
  // %% gives one percent sign.
  EXPECT_EQ(CQVXCCMgr::FormatText("%s %d %s %%", {"a"}).Str(), "a   %");
  // A percent sign that ends the text stays as it is.
  EXPECT_EQ(CQVXCCMgr::FormatText("100%", {}).Str(), "100%");
}

TEST_F(FtMgrTest, HeaderNamesTheFirstIpUserWithTheIdOrNULL) {
  Parse(FtIpUser(1, 7, "10.0.0.1", "First"));
  // A second user with id 7 must not replace the first in lookups by id.
  Parse(FtIpUser(2, 7, "10.0.0.9", "Second"));
  EXPECT_EQ(mgr_->GetUserNameFromUserId(7).Str(), "First");
  EXPECT_EQ(mgr_->GetUserNameFromUserId(8).Str(), "NULL");
  char ip[6];
  EXPECT_TRUE(mgr_->GetIpFromUserId(7, ip, sizeof ip));
  EXPECT_STREQ(ip, "10.0.");
  char none[16];
  EXPECT_FALSE(mgr_->GetIpFromUserId(8, none, sizeof none));
  EXPECT_STREQ(none, "127.0.0.1");
  EXPECT_FALSE(mgr_->GetIpFromUserId(7, nullptr, 4));
  Parse(FtFile(CFsFileRequestPdu(), "x", "/a/b", "", 9, 0));
  EXPECT_EQ(Items()[0].text, "12:00:01 AM  NULL");
}

TEST_F(FtMgrTest, BinaryKindsAndTheirTexts) {
  // The kind decides which name is shown: request, abort and error use the file part of the
  // source, a finished download that of the destination. Slash, backslash and colon all separate
  // folders.
  Parse(FtFile(CFsFileRequestPdu(), "x", "/home/ann/a.txt", "D:\\in\\b.txt", 1, 2));
  EXPECT_EQ(LastBody(), "Requested the file a.txt");
  Parse(FtFile(CFsFileAbortPdu(), "x", "Mac HD:docs:c.txt", "", 1, 2));
  EXPECT_EQ(LastBody(), "Stopped the transfer of c.txt");
  Parse(FtFile(CFsFileErrorPdu(), "x", "d.txt", "", 1, 2));
  EXPECT_EQ(LastBody(), "Could not transfer d.txt");
  Parse(FtFile(CFileDownloadedPDU(), "x", "/src/e.txt", "D:\\in\\f.txt", 1, 2));
  EXPECT_EQ(LastBody(), "Downloaded the file f.txt");
  // Four records with a header and a body each.
  EXPECT_EQ(Items().size(), 8u);
  // Kinds 0 and 120 are not shown; neither is a kind without a class.
  Parse(FtFile(CFsFilePdu(), "x", "a", "b", 1, 2));
  CFsNewFilePdu nf;
  Parse(FtFile(std::move(nf), "x", "a", "b", 1, 2));
  // The leading four bytes are the kind with the high byte first, here 200.
  Parse({0, 0, 0, 200, 0, 0, 0, 0});
  EXPECT_EQ(Items().size(), 8u);
}

TEST_F(FtMgrTest, FilePartOfAName) {
  struct Case {
    const char* path;
    const char* folder;
    const char* file;
  } cases[] = {
      {"C:\\a\\b.txt", "C:\\a\\", "b.txt"},
      {"HD:x:y", "HD:x:", "y"},
      {"/u/v/w", "/u/v/", "w"},
      {"plain", "plain", "plain"},
      {"/top", "/top", "/top"},
      {"\\x/y", "\\x/", "y"},
  };
  // A separator in first position does not split, so /top comes back whole as folder and as file,
  // just like plain, which has none. In \x/y the slash at index 2 splits, not the backslash at
  // index 0.
  for (const Case& c : cases) {
    TNDString folder, file;
    ASSERT_TRUE(CQVXCCMgr::GetPathAndFile(c.path, folder, file)) << c.path;
    EXPECT_EQ(folder.Str(), c.folder) << c.path;
    EXPECT_EQ(file.Str(), c.file) << c.path;
  }
  TNDString folder, file;
  EXPECT_FALSE(CQVXCCMgr::GetPathAndFile("", folder, file));
}

TEST_F(FtMgrTest, XmlKinds) {
  const std::string file =
      "<sendername>Ann</sendername><useridfrom>3</useridfrom><useridto>4</useridto>"
      "<filesrcname>C:\\s\\a.txt</filesrcname><filedestname>D:\\d\\b.txt</filedestname>";
  // Sender 3, receiver 4 and both file names are the same in all these records, so the expected
  // text shows which of them a kind uses.
  auto fs = [&](int type, const std::string& more, const char* ver = "1.0") {
    return "<fs ver=\"" + std::string(ver) + "\" type=\"" + std::to_string(type) + "\">" + file + more + "</fs>";
  };
  // The two escaped bytes are the UTF-8 form of é and have to reach the header unchanged.
  ParseXml("<fs ver=\"1.0\" type=\"1\"><nid>1</nid><uid>3</uid><un>Ann \xC3\xA9</un><ip>1.2.3.4</ip></fs>");
  ParseXml("<fs ver=\"1.0\" type=\"1\"><nid>2</nid><uid>4</uid><un>Bob</un><ip>1.2.3.5</ip></fs>");
  ParseXml(fs(3, "<filesize>1025</filesize>"));
  EXPECT_EQ(Items()[0].text, "12:00:01 AM  Ann \xC3\xA9");
  EXPECT_EQ(LastBody(), "Shared the file a.txt (2 KB)");
  ParseXml(fs(2, "<filesize>5</filesize>"));
  EXPECT_EQ(Items()[2].text, "12:00:01 AM  Bob");  // the receiver
  EXPECT_EQ(LastBody(), "Downloaded the file D:\\d\\b.txt");  // the whole name
  ParseXml(fs(5, ""));
  EXPECT_EQ(LastBody(), "Requested the file a.txt");
  ParseXml(fs(7, ""));
  EXPECT_EQ(LastBody(), "Stopped the transfer of D:\\d\\b.txt");
  // Kind 7 covers two events. Without abreason the reason reads as 0 and the transfer was stopped;
  // with 2 it is shown as failed.
  ParseXml(fs(7, "<abreason>2</abreason>"));
  EXPECT_EQ(LastBody(), "Could not transfer D:\\d\\b.txt");
  size_t n = Items().size();
  // None of these four adds an item: the version 1.00 is not the text 1.0, kind 4 has no record
  // class, 12 is above XMLPDU_MAX, and the last is no XML at all.
  ParseXml(fs(3, "", "1.00"));
  ParseXml(fs(4, ""));
  ParseXml(fs(12, ""));
  ParseXml("not xml");
  EXPECT_EQ(Items().size(), n);
}

TEST_F(FtMgrTest, BrokenBinaryRecordsAreDroppedWhole) {
  std::vector<uint8_t> offer = FtOffer("a.txt", 10, 1);
  std::vector<std::vector<uint8_t>> broken = {
      {0, 0, 0, 106, 0xFF, 0xFF, 0xFF, 0xFE},               // negative count
      {0, 0, 0, 106, 0, 0, 0x10, 0, 'a'},                    // count past the end
      std::vector<uint8_t>(offer.begin(), offer.end() - 1),  // size cut short
      {0, 0, 0, 133, 0, 0, 0, 1, 0, 0, 0, 2, 0x80, 0, 0, 0},  // IP user, negative count
      {0, 0},
  };
  // A bad record must leave neither an item nor a half-read user behind. 0xFFFFFFFE is -2 as a
  // signed count, and 0x1000 announces 4096 bytes where one follows.
  for (const auto& b : broken) Parse(b);
  EXPECT_TRUE(Items().empty());
  EXPECT_EQ(mgr_->GetIpUserCount(), 0);
}

TEST_F(FtMgrTest, ParsePassTakesRawCacheAndEventEntriesInTimeOrder) {
  auto feed = [&](uint32_t kind, const std::vector<uint8_t>& bytes) {
    EXPECT_EQ(mgr_->OnDataIndication(kChannel, 0, kind, static_cast<uint32_t>(bytes.size()), bytes.data()), 0);
  };
  // The entries arrive with times 3000, 1000 and 2000. Parsed in that order, the offer would come
  // before user 1 is known and its header would read NULL.
  feed(1004, RawRecordOf(3000, FtOffer("/x/late.bin", 1, 1)));
  feed(1004, RawRecordOf(1000, FtIpUser(1, 1, "1.1.1.1", "Ann")));
  feed(1009, CacheRecordOf(2000, Bytes("<fs ver=\"1.0\" type=\"5\"><useridfrom>1</useridfrom>"
                                        "<filesrcname>/y/early.bin</filesrcname></fs>")));
  mgr_->OnTimer();
  EXPECT_EQ(Items(), (std::vector<Shown>{{2000, true, "12:00:02 AM  Ann"},
                                         {2000, false, "Requested the file early.bin"},
                                         {3000, true, "12:00:03 AM  Ann"},
                                         {3000, false, "Shared the file late.bin (1 KB)"}}));
  // An entry left in the merged list could be shown again by the next pass.
  EXPECT_EQ(mgr_->GetMergedCount(), 0);
}

TEST_F(FtMgrTest, EventsAndAManagerWithoutControl) {
  // The event lives on the stack and is used again below, so AddEvent may read it but not take
  // ownership.
  BaseItem event;
  event.m_dwTime = 500;
  event.m_nHeader = 1;
  event.m_text = TNDString("Ann joined");
  mgr_->AddEvent(&event);
  ASSERT_EQ(Items().size(), 1u);
  EXPECT_EQ(Items()[0].text, "*** Ann joined ***");
  EXPECT_EQ(Items()[0].time, 500u);

  // Without a control there is nowhere to add items, so these calls have to return quietly, also
  // for a null pdu.
  CQVXCCMgr lone;
  IQVXCCMgr::CTempPdu pdu(0, 1004, 0, FtOffer("a", 1, 1));
  lone.ParseFtMessage(&pdu);
  lone.ParseFtCacheMessage(nullptr);
  lone.AddEvent(&event);
  MessageItem item;
  EXPECT_FALSE(lone.AddHeaderItem(nullptr, 1));
  EXPECT_TRUE(lone.GetHeaderStr(nullptr, 1).IsEmpty());
}

}  // namespace
