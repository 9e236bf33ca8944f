/*
 * Checks both generations of chat record against literal inputs, with no player or recording
 * involved. The XML cases wrap child elements in a chat element and run them through the record
 * classes or a plain CTndChatXML. The binary cases write a record and read it back where the
 * writers can produce the shape, and use hand-built bytes for cut or refused payloads. The output
 * objects of the binary cases are reused from one read to the next, so a passing check also shows
 * that the reader replaced the earlier value.
 */
#include "player/channels/chat/tnd_chat_xml.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Chat(const std::string& children) { return "<chat>" + children + "</chat>"; }
// The span borrows s, so a temporary may be passed inline but the result must not be kept past
// that statement. A literal converted to std::string ends at its first zero byte; inputs that
// contain zeros are therefore built with an explicit length.
std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(ChatXml, PrivateMessage) {
  std::string xml = Chat("<mtype>2</mtype><sendid>4097</sendid><recid>8193</recid><message>hi</message>");
  CPrivateMessagePDU m;
  ASSERT_EQ(m.ParseXMLPDU(xml.c_str()), 1);
  EXPECT_EQ(m.GetSendID_DWORD(), 4097);
  EXPECT_EQ(m.GetReveID_DWORD(), 8193);
  EXPECT_EQ(m.GetMessageContent(), "hi");
  EXPECT_EQ(m.GetMainType(), "2");

  // A well-formed record of another type: GetPDUType recognises it, while the private message
  // class refuses it because mtype is 3 and not 2.
  std::string group = Chat("<mtype>3</mtype><sendid>4097</sendid><recid>8193</recid><message>hi</message>");
  CTndChatXML probe;
  EXPECT_EQ(probe.GetPDUType(group.c_str()), 3);
  CPrivateMessagePDU other;
  EXPECT_EQ(other.ParseXMLPDU(group.c_str()), 0);
}

TEST(ChatXml, TypeTexts) {
  // Leading blanks, a plus sign and trailing letters are tolerated in the number. 6 and -1 are
  // numbers too, but lie outside 1 to 5 and so give 0. The last two rows tell an empty mtype from
  // an absent one; both give 0.
  struct {
    const char* mtype;
    int type;
  } cases[] = {{"<mtype>2</mtype>", 2}, {"<mtype> 2</mtype>", 2}, {"<mtype>+2</mtype>", 2},
               {"<mtype>2abc</mtype>", 2}, {"<mtype>5</mtype>", 5}, {"<mtype>0</mtype>", 0},
               {"<mtype>6</mtype>", 0}, {"<mtype>-1</mtype>", 0}, {"<mtype>x</mtype>", 0},
               {"<mtype></mtype>", 0}, {"", 0}};
  for (auto& c : cases) {
    CTndChatXML probe;
    EXPECT_EQ(probe.GetPDUType(Chat(c.mtype).c_str()), c.type) << c.mtype;
  }
  CTndChatXML probe;
  EXPECT_EQ(probe.GetPDUType(nullptr), 0);
  EXPECT_EQ(probe.GetPDUType("<other><mtype>2</mtype></other>"), 0);
  EXPECT_EQ(probe.GetPDUType("<chat><mtype>2</mtype>"), 0);
  // The base class returns 0 without looking at the text, even for a record that GetPDUType would
  // accept.
  EXPECT_EQ(probe.ParseXMLPDU(Chat("<mtype>2</mtype>").c_str()), 0);
}

TEST(ChatXml, RequiredAndOptionalChildren) {
  CGroupMessagePDU g;
  // The children may come in any order, and a group message without groupid is still accepted with
  // an empty group id.
  ASSERT_EQ(g.ParseXMLPDU(Chat("<message>yo</message><sendid>7</sendid><mtype>3</mtype>").c_str()), 1);
  EXPECT_EQ(g.GetGroupID(), "");
  EXPECT_EQ(g.GetSendID_DWORD(), 7);
  EXPECT_EQ(g.GetMessageContent(), "yo");

  CPrivateMessagePDU p;
  // recid is absent here, which refuses the record; an element that is present but empty, like
  // message below, does not.
  EXPECT_EQ(p.ParseXMLPDU(Chat("<mtype>2</mtype><sendid>1</sendid><message>x</message>").c_str()), 0);

  CPrivateMessagePDU empty;
  ASSERT_EQ(empty.ParseXMLPDU(Chat("<mtype>2</mtype><sendid>1</sendid><recid>2</recid><message/>").c_str()), 1);
  EXPECT_EQ(empty.GetMessageContent(), "");

  CChatGroupInfoPDU noName;
  EXPECT_EQ(noName.ParseXMLPDU(Chat("<mtype>1</mtype><grouphandle>104</grouphandle>").c_str()), 0);
  CChatGroupInfoPDU info;
  // CDATA lets the name carry a bare ampersand, which would otherwise need escaping.
  ASSERT_EQ(info.ParseXMLPDU(Chat("<mtype>1</mtype><grouphandle>104</grouphandle>"
                                  "<groupname><![CDATA[Team & co]]></groupname>").c_str()), 1);
  EXPECT_EQ(info.GetGroupHandle_DWORD(), 104);
  EXPECT_EQ(info.GetGroupName(), "Team & co");
}

TEST(ChatXml, SettersWritePlainDecimalAndGettersReadLikeAtoi) {
  CGroupMessagePDU g;
  g.SetGroupID(4294967295ul);
  EXPECT_EQ(g.GetGroupID(), "4294967295");
  // The text keeps the full unsigned value, while the int getter stops at the largest int.
  EXPECT_EQ(g.GetGroupID_DWORD(), 2147483647);
  g.SetSendID(std::string("12x"));
  EXPECT_EQ(g.GetSendID_DWORD(), 12);
  CTndChatXML v(4, 9);
  EXPECT_EQ(v.GetVersion(), 9u);
  EXPECT_EQ(v.GetMainType_DWORD(), 4);
}

TEST(ChatXml, Utf8ToAscii) {
  // The euro row splits its literal before "b" because b is a hex digit and would be taken into
  // the \xac escape. The last three rows are malformed: a continuation byte with no lead, a lead
  // cut off by the end, and a byte that can't start a sequence. Each keeps the text before it and
  // loses the rest.
  struct {
    const char* in;
    const char* out;
  } cases[] = {{"abc", "abc"},
               {"caf\xc3\xa9!", "caf!"},
               {"a\xe2\x82\xac" "b\xf0\x9f\x98\x80" "c", "abc"},
               {"ok\x80zz", "ok"},
               {"ab\xc3", "ab"},
               {"x\xfey", "x"}};
  for (auto& c : cases) {
    char out[32];
    CTndChatXML::UTF8ToASCII(out, c.in);
    EXPECT_STREQ(out, c.out) << c.in;
  }
  CTndChatXML::UTF8ToASCII(nullptr, "x");
}

TEST(ChatBinary, TellsTheFormatsApart) {
  EXPECT_FALSE(chat_record::IsXmlPayload(Bytes(std::string("\x00", 1))));
  EXPECT_FALSE(chat_record::IsXmlPayload(Bytes("\x02")));
  // 0x90 is -112 as a signed byte, so it counts as binary although it is above 2 when read
  // unsigned.
  EXPECT_FALSE(chat_record::IsXmlPayload(Bytes("\x90")));
  EXPECT_TRUE(chat_record::IsXmlPayload(Bytes("<chat/>")));
  EXPECT_FALSE(chat_record::IsXmlPayload({}));
}

TEST(ChatBinary, MessageRecordKinds) {
  std::string text;
  ASSERT_TRUE(chat_record::ReadMessageRecord(Bytes(chat_record::WriteMessageRecord("hello")), text));
  EXPECT_EQ(text, "hello");
  ASSERT_TRUE(chat_record::ReadMessageRecord(Bytes(chat_record::WriteMessageRecord("sub", true)), text));
  EXPECT_EQ(text, "sub");
  // Kind 2 followed by the little-endian sub-kind 1; the rest is laid out like a valid record, so
  // the sub-kind alone causes the refusal.
  std::string wrongSub("\x02\x01\x00\0\0\0\0hey\0", 11);
  EXPECT_FALSE(chat_record::ReadMessageRecord(Bytes(wrongSub), text));
  EXPECT_FALSE(chat_record::ReadMessageRecord(Bytes("\x90xyz"), text));
  chat_record::NameRecord names;
  EXPECT_FALSE(chat_record::ReadNameRecord(Bytes("\x90xyz"), names));
  // A text without its zero byte ends with the payload.
  std::string cut("\x00\0\0\0\0unterminated", 17);
  ASSERT_TRUE(chat_record::ReadMessageRecord(Bytes(cut), text));
  EXPECT_EQ(text, "unterminated");
  // Numbers past the end read as 0 and the text is empty.
  ASSERT_TRUE(chat_record::ReadMessageRecord(Bytes(std::string("\x00\x01", 2)), text));
  EXPECT_EQ(text, "");
}

TEST(ChatBinary, NamesAreCutAtOneHundredBytes) {
  chat_record::NameRecord r;
  // 99 bytes is the longest name that survives a round trip: the reader stops at 100 bytes without
  // consuming a zero byte that follows.
  std::string n99(99, 'a');
  ASSERT_TRUE(chat_record::ReadNameRecord(Bytes(chat_record::WriteNameRecord(5, n99, 6, "Bob")), r));
  EXPECT_EQ(r.senderId, 5u);
  EXPECT_EQ(r.senderName, n99);
  EXPECT_EQ(r.receiverId, 6u);
  EXPECT_EQ(r.receiverName, "Bob");

  // 150 bytes: the first 100 are the name, the receiver id comes from
  // bytes 101 to 104 of the name.
  std::string n150(100, 'b');
  n150 += "\x01\x02\x03\x04";
  n150 += std::string(46, 'c');
  ASSERT_TRUE(chat_record::ReadNameRecord(Bytes(chat_record::WriteNameRecord(1, n150, 9, "Zed")), r));
  EXPECT_EQ(r.senderName, std::string(100, 'b'));
  EXPECT_EQ(r.receiverId, 0x04030201u);
  // The 46 letters left over end at the zero byte written after the sender's name, so the written
  // receiver 9 and "Zed" are never reached.
  EXPECT_EQ(r.receiverName, std::string(46, 'c'));

  // A truncated record: the missing fields are empty.
  ASSERT_TRUE(chat_record::ReadNameRecord(Bytes(std::string("\x01\x05\x00", 3)), r));
  // Only two of the id's four bytes are there; the missing high bytes read as 0, which leaves 5.
  EXPECT_EQ(r.senderId, 5u);
  EXPECT_EQ(r.senderName, "");
  EXPECT_EQ(r.receiverName, "");
}

}  // namespace
