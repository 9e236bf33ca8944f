/*
 * Checks how note records are read, how text is coded for sending and restored, and that the zlib
 * wrapper gives back what it packed. Seg builds one segment, Note wraps segments in a root
 * element, and Msg parses the result and returns the note's plain text. Many cases use odd
 * offsets, roots or flags and expect them to be refused or passed over.
 */
#include "player/channels/note_taker/tnd_note_xml.h"

#include <gtest/gtest.h>

#include "player/channels/note_taker/tests/note_records.h"

namespace {

std::string Seg(const char* attrs, const char* text) {
  return std::string("<seginfo ") + attrs + "><![CDATA[" + text + "]]></seginfo>";
}
// The default root is what ParseXMLPDU accepts: version 1.0 and kind 3.
std::string Note(const std::string& segs, const char* root = "ver=\"1.0\" mtype=\"3\" useruniqueid=\"42\"") {
  return std::string("<notecom ") + root + ">" + segs + "</notecom>";
}
// Each call uses a fresh record, so no segments carry over. A failed parse is reported with its
// XML and the call goes on, returning empty text.
std::string Msg(const std::string& xml, bool special = false) {
  CNoteChangeInfoPDU note;
  EXPECT_TRUE(note.ParseXMLPDU(xml)) << xml;
  return note.GetNoteMsg(special);
}

// An "abc" the author typed must survive, so with "4," the text "abc abc" changes at offset 4 and
// keeps its first "abc".
TEST(NoteXml, CodedSequencesComeBackOnlyAtListedOffsets) {
  struct Case {
    std::string seg;
    std::string text;
  } cases[] = {
      {Seg("posnotemsg=\"\"", "abc typed"), "abc typed"},
      {Seg("posnotemsg=\"0,\"", "abc typed"), "]]> typed"},
      {Seg("posnotemsg=\"4,\"", "abc abc"), "abc ]]>"},
      {Seg("posnotemsg=\"0,4,\"", "abcxabc"), "]]>x]]>"},
      {Seg("posnotemsg=\"0,4\"", "abcxabc"), "]]>xabc"},  // no comma after the last: not read
      // Offsets outside the text, or with fewer than three bytes left, are passed over.
      {Seg("posnotemsg=\"5,-1,99,2147483648,\"", "abcabc"), "abcabc"},
      {Seg("posnotemsg=\"3,\"", "abcab"), "abcab"},
      {Seg("", "a\n\n\nb"), "a\r\n\nb"},
      {Seg("", "one\n\ntwo\n\n"), "one\r\ntwo\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Msg(Note(c.seg)), c.text) << c.seg;
}

// Leaving out a special segment also drops its line break. An endnewline of "2" counts as set,
// while "" and "0" do not.
TEST(NoteXml, SegmentsLineBreaksAndSpecialSegments) {
  std::string xml = Note(Seg("endnewline=\"1\"", "first") + Seg("special=\"1\" endnewline=\"1\"", "hidden") +
                         Seg("endnewline=\"2\"", "second") + Seg("endnewline=\"\"", "third") +
                         "<seginfo endnewline=\"0\"/>");
  EXPECT_EQ(Msg(xml), "first\r\nsecond\r\nthird");
  EXPECT_EQ(Msg(xml, true), "first\r\nhidden\r\nsecond\r\nthird");
  EXPECT_EQ(Msg(Note(Seg("special=\"1\"", "only"))), "");
}

TEST(NoteXml, RecordChecksAndProbe) {
  CNoteChangeInfoPDU note;
  EXPECT_TRUE(note.ParseXMLPDU(Note("", "ver=\"1.0\" mtype=\"3\" useruniqueid=\"42\" offset=\"5\"")));
  EXPECT_EQ(note.GetUniqueId(), 42);
  EXPECT_EQ(note.GetOffSet(false), "5");
  // The record has no offsetlast, and parsing replaces the member's default "0" with empty text.
  EXPECT_EQ(note.GetOffSet(true), "");
  for (const char* root : {"ver=\"1.0\" mtype=\"2\"", "ver=\"1.00\" mtype=\"3\"", "mtype=\"3\"", "ver=\"1.0\""}) {
    CNoteChangeInfoPDU r;
    EXPECT_FALSE(r.ParseXMLPDU(Note("", root))) << root;
  }
  CNoteChangeInfoPDU r;
  EXPECT_FALSE(r.ParseXMLPDU(""));
  EXPECT_FALSE(r.ParseXMLPDU("<notecom ver=\"1.0\" mtype=\"3\">"));
  EXPECT_FALSE(r.ParseXMLPDU("<other ver=\"1.0\" mtype=\"3\"/>"));
  // The probe reports the kind whatever the version says, and 0 for a kind above 4.
  CTndNoteBaseXML probe;
  EXPECT_EQ(probe.GetPDUType(Note("", "ver=\"1.0\" mtype=\"2\"")), 2);
  EXPECT_EQ(probe.GetPDUType(Note("", "ver=\"9\" mtype=\"4\"")), 4);
  EXPECT_EQ(probe.GetPDUType(Note("", "ver=\"1.0\" mtype=\"5\"")), 0);
  EXPECT_EQ(probe.GetPDUType("junk"), 0);
  // Nesting this deep would exhaust the stack of the library's parser.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  EXPECT_EQ(probe.GetPDUType(Note(deep, "ver=\"1.0\" mtype=\"2\"")), 0);
}

TEST(NoteXml, SenderSideCodingRoundTrips) {
  std::string text = "x]]>y]]>";
  std::vector<int> pos;
  CTndNoteBaseXML::strToSafe(text, pos);
  EXPECT_EQ(text, "xabcyabc");
  // Both strings are three bytes long, so the offsets 1 and 5 hold in the coded text as well as in
  // the original.
  EXPECT_EQ(pos, (std::vector<int>{1, 5}));
  std::string xml = NoteXml(1, {{"said ]]> and abc", true}, {"next", false}});
  EXPECT_EQ(Msg(xml), "said ]]> and abc\r\nnext");
  // Without a list of offsets the typed "abc" cannot be told from a coded one and changes too.
  std::string plain = "abc]]>";
  CTndNoteBaseXML::strToRecover(plain);
  EXPECT_EQ(plain, "]]>]]>");
}

TEST(NoteXml, SegInfoAndOlderPositionLayout) {
  CNoteSegInfo seg;
  seg.SetEndln(std::string("0"));
  seg.SetSpecial(std::string("7"));
  seg.SetMsgPos({3, 10});
  EXPECT_EQ(seg.GetEndlnStr(), "0");
  EXPECT_EQ(seg.GetSpecialStr(), "1");
  EXPECT_EQ(seg.GetPosStr(), "3,10,");
  seg.ReSet();
  EXPECT_TRUE(seg.GetPosVec().empty());
  EXPECT_FALSE(seg.GetSpecial());

  TiXmlDocument doc;
  doc.Parse("<r><seginfo>t</seginfo><pos>1,,4,</pos></r>");
  std::string text;
  // The 9 must be gone afterwards: the list is replaced, not appended to, and the empty piece in
  // "1,,4," adds nothing.
  std::vector<int> pos = {9};
  CTndNoteBaseXML::GetPosElem(doc.RootElement()->FirstChildElement("seginfo"), text, pos, "pos");
  EXPECT_EQ(pos, (std::vector<int>{1, 4}));
}

TEST(NoteXml, CompressEngineRoundTrip) {
  CCompressEngine e;
  std::string src(5000, 'n');
  std::vector<unsigned char> packed(6000), back(5001);
  unsigned long packedLen = packed.size(), backLen = back.size();
  ASSERT_EQ(e.Compress(reinterpret_cast<const unsigned char*>(src.data()), packed.data(), src.size(), packedLen), 0);
  ASSERT_EQ(e.Decompress(packed.data(), back.data(), packedLen, backLen), 0);
  EXPECT_EQ(std::string(back.begin(), back.begin() + static_cast<long>(backLen)), src);
  // Ten bytes cannot hold the 5000 unpacked ones, so a non-zero status is expected.
  unsigned long small = 10;
  EXPECT_NE(e.Decompress(packed.data(), back.data(), packedLen, small), 0);
}

}  // namespace
