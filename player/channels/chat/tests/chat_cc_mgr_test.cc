/*
 * Feeds hand-built chat records to the manager and reads back the display items it gives to a
 * sink. Records queue up through Raw or Cache, and Tick then lets the timer turn them into items,
 * so the assertions follow a Tick. A shown message adds two items, header then body, which is why
 * the indexes below go in steps of two. Tests that need names or exact header times feed a roster
 * first, as it also brings the base clock.
 */
#include "player/channels/chat/chat_cc_mgr.h"

#include <gtest/gtest.h>

#include "player/channels/chat/tests/chat_fixture.h"

namespace {

// Keeps what the manager hands over.
class ItemSink : public IQVXUICtrl {
 public:
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (int i = 0; i < m_arrItems.GetSize(); ++i) out.push_back(m_arrItems.GetAt(i)->m_text.GetString().Str());
    return out;
  }
  // Null both for an index outside the list and for an item that is not a MessageItem, so tests
  // check it before reading through it.
  MessageItem* At(int i) const { return dynamic_cast<MessageItem*>(m_arrItems.GetAt(i)); }
};

class ChatMgrTest : public ChatEnv {
 protected:
  void SetUp() override {
    ChatEnv::SetUp();
    // The manager is built after the base SetUp has reset the run loop, since its timer passes
    // come from that loop. TearDown goes the other way round: manager first, loop after.
    mgr_ = std::make_unique<CQVXCCMgr>(&ui_);
    mgr_->SetInterfaces(kChannel, nullptr, nullptr);
  }
  void TearDown() override {
    mgr_.reset();
    ChatEnv::TearDown();
  }
  // The route matters as much as the payload: binary records and private messages are shown from
  // raw data, group messages from cache data.
  void Raw(uint32_t time, const std::string& payload) {
    Feed(*mgr_, QVX_PSE_SEND_CC_RAW_DATA, RawRecord(time, payload));
  }
  // group is the record's own parameter, not part of the payload, and it is what decides which
  // group a message belongs to.
  void Cache(uint32_t time, const std::string& payload, uint32_t group) {
    Feed(*mgr_, QVX_PSE_SEND_CC_COMMON_CACHE_DATA, ChatCacheRecord(time, payload, group));
  }
  // The text goes into the XML unescaped, so it must hold no markup characters such as an
  // ampersand or a less-than sign.
  static std::string Private(uint32_t from, uint32_t to, const std::string& text) {
    return "<chat><mtype>2</mtype><sendid>" + std::to_string(from) + "</sendid><recid>" + std::to_string(to) +
           "</recid><message>" + text + "</message></chat>";
  }
  static std::string Group(uint32_t from, const std::string& text) {
    return "<chat><mtype>3</mtype><sendid>" + std::to_string(from) + "</sendid><message>" + text +
           "</message></chat>";
  }
  static std::string GroupInfo(uint32_t handle, const std::string& name) {
    return "<chat><mtype>1</mtype><grouphandle>" + std::to_string(handle) + "</grouphandle><groupname>" + name +
           "</groupname></chat>";
  }

  // Declared before mgr_, which holds a pointer to it, so that it is also destroyed after it.
  ItemSink ui_;
  std::unique_ptr<CQVXCCMgr> mgr_;
};

TEST_F(ChatMgrTest, BinaryNameThenMessageMakesADisplayPair) {
  FeedRoster(*mgr_, {});
  Raw(5000, chat_record::WriteNameRecord(1, "Ann", 2, "Bob"));
  Raw(5000, chat_record::WriteMessageRecord("hello"));
  Tick();
  // The roster's base clock is 22:13:20 UTC, and 5000 ms later is 10:13:25 PM.
  EXPECT_EQ(ui_.Texts(), (std::vector<std::string>{"Ann to Bob (10:13:25 PM):", "hello"}));
  ASSERT_NE(ui_.At(0), nullptr);
  EXPECT_EQ(ui_.At(0)->m_nHeader, 1);
  EXPECT_EQ(ui_.At(1)->m_nHeader, 0);
  EXPECT_EQ(ui_.At(1)->m_dwTime, 5000u);

  // Names last for one pass only.
  Raw(6000, chat_record::WriteMessageRecord("again", true));
  Tick();
  // Both names are empty by now, so only the fixed parts of the header format remain, with two
  // spaces before the time.
  EXPECT_EQ(ui_.Texts().at(2), " to  (10:13:26 PM):");
  EXPECT_EQ(ui_.Texts().at(3), "again");
}

TEST_F(ChatMgrTest, EmptyBinaryNameIsEveryone) {
  Raw(0, chat_record::WriteNameRecord(1, "Ann", 2, ""));
  Raw(0, chat_record::WriteMessageRecord("hi"));
  Tick();
  ASSERT_EQ(ui_.Texts().size(), 2u);
  // No roster was fed here, so only the names are compared and the time is left out.
  EXPECT_EQ(ui_.Texts()[0].substr(0, 15), "Ann to Everyone");
}

TEST_F(ChatMgrTest, PrivateMessagesMatchIdsOnTheirHighBits) {
  FeedRoster(*mgr_, {Node(4096, 1, "Ann"), Node(8192, 2, "Bob"), Node(12288, 3, "Cy")});
  struct {
    uint32_t from, to;
    // Ids are compared without their low 12 bits: 4097 and 8191 (4096 + 0xFFF) both reduce to
    // 4096, Ann, while 8192 is already Bob. 16384, 20480 and 0 reduce to ids that are not in the
    // roster, and one unknown side is enough to drop the message.
    const char* header;  // empty: nothing shown
  } cases[] = {{4097, 8193, "Ann to Bob"}, {4096 + 0xFFF, 12288, "Ann to Cy"}, {8192, 4100, "Bob to Ann"},
               {4097, 16384, ""},           {20480, 4096, ""},               {0, 4096, ""}};
  uint32_t t = 1000;
  for (auto& c : cases) {
    size_t before = ui_.Texts().size();
    Raw(t, Private(c.from, c.to, "x"));
    Tick();
    auto texts = ui_.Texts();
    if (*c.header) {
      ASSERT_EQ(texts.size(), before + 2) << c.from << "->" << c.to;
      // The two extra characters take in the " (" before the time, so a suffix or anything else
      // after the receiver's name fails the comparison.
      EXPECT_EQ(texts[before].substr(0, strlen(c.header) + 2), std::string(c.header) + " (");
    } else {
      EXPECT_EQ(texts.size(), before) << c.from << "->" << c.to;
    }
    t += 1000;
  }
}

TEST_F(ChatMgrTest, InternalParticipantsGetTheSuffix) {
  // Only a UIT of 1 marks a participant as internal. Another value, or a record that is not XML,
  // leaves the name plain and does not stop the message.
  FeedRoster(*mgr_, {Node(4096, 1, "Ann", 0, RosterXml("<UIT>1</UIT>")), Node(8192, 2, "Bob", 0, RosterXml("<UIT>2</UIT>")),
                     Node(12288, 3, "Cy", 0, "not xml")});
  Raw(1000, Private(4096, 8192, "a"));
  Raw(1000, Private(8192, 4096, "b"));
  Raw(1000, Private(12288, 4096, "c"));
  Tick();
  auto texts = ui_.Texts();
  ASSERT_EQ(texts.size(), 6u);
  // The 25 characters run into the time, which proves that Ann has the suffix and also that Bob
  // has none.
  EXPECT_EQ(texts[0].substr(0, 25), "Ann (internal) to Bob (10");
  EXPECT_EQ(texts[2].substr(0, 26), "Bob to Ann (internal) (10:");
  EXPECT_EQ(texts[4].substr(0, 25), "Cy to Ann (internal) (10:");
}

TEST_F(ChatMgrTest, GroupMessagesUnknownRules) {
  // No roster, no groups: both names stand in.
  Cache(1000, Group(4096, "all"), 104);
  Tick();
  ASSERT_EQ(ui_.Texts().size(), 2u);
  EXPECT_EQ(ui_.Texts()[0].substr(0, 23), "Unknown User to Unknown");

  // Groups cached, none with the message's id: nothing.
  Cache(2000, GroupInfo(200, "Team"), 0);
  Cache(2000, Group(4096, "lost"), 104);
  Tick();
  EXPECT_EQ(ui_.Texts().size(), 2u);
  // A group record is cached without making a display item.
  EXPECT_EQ(mgr_->GetGroupCache().GetSize(), 1);

  // The cache's parameter names the group; the message's own groupid is not used.
  Cache(3000, "<chat><mtype>3</mtype><sendid>4096</sendid><groupid>104</groupid><message>m</message></chat>", 200);
  Tick();
  ASSERT_EQ(ui_.Texts().size(), 4u);
  EXPECT_EQ(ui_.Texts()[2].substr(0, 20), "Unknown User to Team");

  // A roster without the sender: nothing.
  FeedRoster(*mgr_, {Node(8192, 2, "Bob")});
  Cache(4000, Group(4096, "who"), 200);
  Tick();
  EXPECT_EQ(ui_.Texts().size(), 4u);
  // 8195 reduces to 8192, so senders of group messages are matched on their high bits too.
  Cache(5000, Group(8195, "me"), 200);
  Tick();
  ASSERT_EQ(ui_.Texts().size(), 6u);
  EXPECT_EQ(ui_.Texts()[4].substr(0, 11), "Bob to Team");
  // A group id of 0 shows nothing.
  Cache(6000, Group(8192, "zero"), 0);
  Tick();
  EXPECT_EQ(ui_.Texts().size(), 6u);
}

TEST_F(ChatMgrTest, RecordsInTheWrongPlaceShowNothing) {
  // Both users are known, so the private message below is not dropped merely for want of a name.
  FeedRoster(*mgr_, {Node(4096, 1, "Ann"), Node(8192, 2, "Bob")});
  Raw(1000, Group(4096, "raw group"));
  Cache(1000, Private(4096, 8192, "cached private"), 104);
  // A well-formed record with a type other than 1, 2 or 3 is passed over without an item.
  Raw(1000, "<chat><mtype>4</mtype></chat>");
  Raw(1000, "not xml at all");
  Cache(1000, chat_record::WriteMessageRecord("binary in cache"), 104);
  Tick();
  EXPECT_TRUE(ui_.Texts().empty());
}

// An event becomes one item rather than a pair. It carries the header flag, so the control draws
// it in the header style.
TEST_F(ChatMgrTest, EventsAreFramedAndKeepTheirHeaderFlag) {
  Feed(*mgr_, QVX_PSE_SEND_CC_EVENT_DATA, EventListRecord({{700, "Ann joined"}}));
  Tick();
  ASSERT_EQ(ui_.Texts().size(), 1u);
  EXPECT_EQ(ui_.Texts()[0], "*** Ann joined ***");
  EXPECT_EQ(ui_.At(0)->m_nHeader, 1);
  EXPECT_EQ(ui_.At(0)->m_dwTime, 700u);
  EXPECT_EQ(ui_.At(0)->arrLinks.GetSize(), 0);
}

TEST_F(ChatMgrTest, BodiesCarryTheirLinks) {
  Raw(0, chat_record::WriteNameRecord(1, "Ann", 2, "Bob"));
  Raw(0, chat_record::WriteMessageRecord("see www.x.org, and http://a.b/c"));
  Tick();
  MessageItem* body = ui_.At(1);
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->arrLinks.GetSize(), 2);
  // "see " takes bytes 0 to 3, so the link starts at 4. The comma stays in the shown text, which
  // must match the message, but is cut from the address, which also gains its scheme.
  EXPECT_EQ(body->GetLinkItem(0)->start, 4);
  EXPECT_EQ(body->GetLinkItem(0)->shown, "www.x.org,");
  EXPECT_EQ(body->GetLinkItem(0)->address, "http://www.x.org");
  EXPECT_EQ(body->GetLinkItem(1)->shown, "http://a.b/c");
  EXPECT_EQ(body->GetLinkItem(2), nullptr);
  EXPECT_EQ(body->GetLinkItem(-1), nullptr);
  EXPECT_EQ(ui_.At(0)->arrLinks.GetSize(), 0);
}

TEST(ChatNamePair, FillsOnlyTwoNames) {
  EXPECT_EQ(QVXFillNamePair("%s to %s", "A", "B"), "A to B");
  // The third "%s" and the "%d" have no name left to take and stay as text.
  EXPECT_EQ(QVXFillNamePair("%s %s %s %d 100%%", "A", "B"), "A B %s %d 100%");
  EXPECT_EQ(QVXFillNamePair("", "A", "B"), "");
  EXPECT_EQ(QVXFillNamePair("trailing %", "A", "B"), "trailing %");
}

TEST(ChatMgrIds, MatchOnHighBits) {
  EXPECT_TRUE(CQVXCCMgr::NodeIdsMatch(4097, 4096));
  EXPECT_FALSE(CQVXCCMgr::NodeIdsMatch(4097, 8192));
  // The largest possible difference in the low 12 bits still matches, whereas 4097 and 8192 differ
  // above them.
  EXPECT_TRUE(CQVXCCMgr::NodeIdsMatch(0x12345FFF, 0x12345000));
}

}  // namespace
