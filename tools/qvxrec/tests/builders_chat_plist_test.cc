/*
 * Builds chat and attendance records from a word and its key/value arguments with the recording
 * tool's default builders, then parses the bytes back with the player's own record and PDU
 * classes, so that writer and reader are held to the same layout. Build yields the bytes, and
 * RawPayload unwraps the words that travel in a raw PDU; the group and attendance tests unwrap
 * theirs with other PDU classes. A refused build comes back as an empty vector, which is what the
 * last test looks for.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outside/playercontract/qvx_pdu.h"
#include "player/channels/chat/tnd_chat_xml.h"
#include "player/channels/common/tnd_conf_xml.h"
#include "tools/qvxrec/record_builders.h"

namespace qvxrec {
namespace {

// The arguments are a vector of pairs and not a map, because a key may repeat and its order
// counts: attendance takes two join entries in one record.
std::vector<uint8_t> Build(const std::string& word, std::vector<std::pair<std::string, std::string>> kv,
                           uint32_t time = 0, std::string* error = nullptr) {
  const RecordBuilder* b = RecordBuilderTable::Default().Find(word);
  EXPECT_NE(b, nullptr) << word;
  // EXPECT_NE records a failure but does not leave the function, so an unknown word has to return
  // here before b is used.
  if (!b) return {};
  RecordArgs args;
  for (auto& [k, v] : kv) args.Add(k, v);
  std::vector<uint8_t> out;
  std::string e;
  bool ok = b->build(args, time, out, &e);
  if (error) *error = e;
  // Whatever a refusing builder had already written is dropped, so callers can read an empty
  // result as a refusal.
  if (!ok) out.clear();
  return out;
}

std::string RawPayload(const std::vector<uint8_t>& bytes, uint32_t* ts = nullptr) {
  CPSESendRawPDU raw;
  EXPECT_EQ(QVXPduFromBytes(raw, bytes.data(), bytes.size()), 1);
  if (ts) *ts = raw.GetTimeStamp();
  // The length is passed explicitly because binary chat payloads may hold zero bytes, and the
  // string is a copy because raw ends with this function.
  return std::string(reinterpret_cast<const char*>(raw.GetData()), raw.GetDataLen());
}

TEST(ChatPlistBuilders, BinaryChatRecords) {
  uint32_t ts = 0;
  std::string names = RawPayload(Build("chat_names", {{"sender", "Ann"}, {"receiver", "Bob"}, {"sid", "4096"}}, 700), &ts);
  EXPECT_EQ(ts, 700u);
  chat_record::NameRecord r;
  ASSERT_TRUE(chat_record::ReadNameRecord({reinterpret_cast<const uint8_t*>(names.data()), names.size()}, r));
  EXPECT_EQ(r.senderName, "Ann");
  EXPECT_EQ(r.senderId, 4096u);
  EXPECT_EQ(r.receiverName, "Bob");

  std::string msg = RawPayload(Build("chat_message", {{"text", "hello there"}, {"subkind", "1"}}));
  std::string text;
  ASSERT_TRUE(chat_record::ReadMessageRecord({reinterpret_cast<const uint8_t*>(msg.data()), msg.size()}, text));
  EXPECT_EQ(text, "hello there");
  // ReadMessageRecord hands back only the text, so the leading byte is checked on the payload
  // itself.
  EXPECT_EQ(msg[0], 2);
}

TEST(ChatPlistBuilders, XmlChatRecordsEscapeTheirTexts) {
  std::string xml = RawPayload(Build("chat_private", {{"from", "4097"}, {"to", "8193"}, {"text", "a <b> & \"c\""}}));
  CPrivateMessagePDU p;
  ASSERT_EQ(p.ParseXMLPDU(xml.c_str()), 1) << xml;
  EXPECT_EQ(p.GetSendID_DWORD(), 4097);
  // The text comes back with its angle brackets, ampersand and quotes, so the escaping is undone
  // exactly once on the way through the parser.
  EXPECT_EQ(p.GetMessageContent(), "a <b> & \"c\"");

  auto group = Build("chat_group", {{"from", "4096"}, {"group", "104"}, {"text", "all"}}, 900);
  CPSESendCommonCachePDU cache;
  // Group records are wrapped in a common cache PDU, with the group handle as its first parameter,
  // so RawPayload cannot be used on them.
  ASSERT_EQ(QVXPduFromBytes(cache, group.data(), group.size()), 1);
  EXPECT_EQ(cache.GetParam1(), 104u);
  EXPECT_EQ(cache.GetTimeStamp(), 900u);
  CGroupMessagePDU g;
  std::string gx(reinterpret_cast<const char*>(cache.GetData()), cache.GetDataLen());
  ASSERT_EQ(g.ParseXMLPDU(gx.c_str()), 1);
  EXPECT_EQ(g.GetMessageContent(), "all");

  auto info = Build("chat_groupinfo", {{"handle", "104"}, {"name", "Team"}});
  ASSERT_EQ(QVXPduFromBytes(cache, info.data(), info.size()), 1);
  CChatGroupInfoPDU gi;
  std::string ix(reinterpret_cast<const char*>(cache.GetData()), cache.GetDataLen());
  ASSERT_EQ(gi.ParseXMLPDU(ix.c_str()), 1);
  EXPECT_EQ(gi.GetGroupName(), "Team");
}

TEST(ChatPlistBuilders, AttendanceEntries) {
  auto bytes = Build("attendance",
                     {{"token", "1700000000"}, {"start", "0"}, {"end", "60000"}, {"join", "4096:1:Ann"},
                      {"join", "8192:2:Bob"}, {"leave", "12288:3"}, {"change", "4096:1:Ann"}, {"uit", "4096:1"},
                      {"lock", "8192:1"}, {"fg", "8192:2048"}, {"web", "8192"}},
                     10000);
  CPSESendUserPDU user;
  ASSERT_EQ(QVXPduFromBytes(user, bytes.data(), bytes.size()), 1);
  EXPECT_EQ(user.TokenTime(), 1700000000u);
  EXPECT_EQ(user.GetEndTime(), 60000u);
  EXPECT_EQ(user.GetWindowEnd(), 60000u);
  ASSERT_EQ(user.GetEntries().size(), 1u);
  const CQVXRosterEntry& e = user.GetEntries()[0];
  EXPECT_EQ(e.info.rosterTime, 10000u);
  // Two joins, one leave and one change make the 4 records to process; the uit, lock, fg and web
  // tokens add no node of their own.
  EXPECT_EQ(e.info.addedCount, 2);
  EXPECT_EQ(e.info.removedCount, 1);
  EXPECT_EQ(e.info.recordsToProcess, 4);
  ASSERT_EQ(e.nodes.size(), 4u);
  EXPECT_STREQ(e.nodes[1].record.name, "Bob");
  EXPECT_EQ(e.nodes[1].record.secondFlags, 0x2000u);
  EXPECT_EQ(e.nodes[2].record.nodeId, 12288u);

  auto roster = [](const CQVXNodeRecord& n, CConfRosterInfoPDU& r) {
    EXPECT_EQ(r.ParseXMLPDU(std::string(n.userData.begin(), n.userData.end())), 1);
  };
  CConfRosterInfoPDU ann, bob;
  roster(e.nodes[0], ann);
  roster(e.nodes[1], bob);
  EXPECT_EQ(ann.GetUserName(), "Ann");
  EXPECT_EQ(ann.GetLoginType(), 1);
  EXPECT_FALSE(ann.GetLockStatus());
  // The lock and fg tokens name node 8192, so they show in Bob's roster data, while Ann, who has
  // no lock token, stays unlocked.
  EXPECT_TRUE(bob.GetLockStatus());
  EXPECT_EQ(bob.GetFlags_DWORD(), 2048u);

  auto plain = Build("attendance", {{"join", "1:1:Old"}, {"xml", "0"}});
  ASSERT_EQ(QVXPduFromBytes(user, plain.data(), plain.size()), 1);
  EXPECT_TRUE(user.GetEntries()[0].nodes[0].userData.empty());
}

TEST(ChatPlistBuilders, RefusesMalformedTokens) {
  std::string error;
  EXPECT_TRUE(Build("attendance", {{"join", "x:1:Ann"}}, 0, &error).empty());
  // The message must quote the whole key=value token, so that a script's writer can find the bad
  // one among many.
  EXPECT_NE(error.find("join=x:1:Ann"), std::string::npos);
  EXPECT_TRUE(Build("attendance", {{"leave", "1:2:extra"}}, 0, &error).empty());
  EXPECT_TRUE(Build("chat_private", {{"from", "nope"}}, 0, &error).empty());
}

}  // namespace
}  // namespace qvxrec
