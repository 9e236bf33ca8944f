/*
 * Checks the XML record classes directly: the kind probe, the parsing of each record class, the
 * version and kind checks, and the static helpers. Fs wraps attributes and a body in one fs
 * element, and kFile supplies the elements that the file records share. ParseXMLPDU gives 1 when
 * the text was read as a record of that class and 0 when it was not.
 */
#include "player/channels/file_transfer/tnd_fsfile_xml.h"

#include <gtest/gtest.h>

namespace {

std::string Fs(const char* attrs, const char* body) {
  return std::string("<fs ") + attrs + ">" + body + "</fs>";
}

// The source name contains <b>, which stays plain text only because the CDATA section keeps it
// from being read as a tag.
constexpr const char* kFile =
    "<sendername>Ann</sendername><useridfrom>12</useridfrom><useridto>13</useridto>"
    "<filesrcname><![CDATA[C:\\docs\\a<b>.txt]]></filesrcname><filedestname>/tmp/a.txt</filedestname>";

TEST(FsfileXml, KindProbe) {
  struct Case {
    std::string text;
    int kind;
  } cases[] = {
      {"", 0},
      {"<fs", 0},
      {Fs("ver=\"1.0\" type=\"3\"", ""), 3},
      {Fs("ver=\"2.0\" type=\"3\"", ""), 3},
      {Fs("ver=\"1.0\" type=\"12\"", ""), 0},
      {Fs("ver=\"1.0\" type=\"0\"", ""), 0},
      {Fs("ver=\"1.0\"", ""), 0},
      {"<?xml version=\"1.0\"?><!-- c --><fs ver=\"1.0\" type=\"11\"/>", 11},
      {"<other type=\"3\"/>", 0},
      {std::string("\x01\x00\x00\x01", 4), 0},
      // Nesting this deep would exhaust the stack of the library's parser.
      {"<fs ver=\"1.0\" type=\"3\">" + std::string(200000, '<') + "</fs>", 0},
      {"<fs ver=\"1.0\" type=\"3\">" + [] { std::string s; for (int i = 0; i < 100000; ++i) s += "<a>"; return s; }() + "</fs>", 0},
  };
  // The probe looks at the kind alone, so version 2.0 still gives 3; refusing the version is left
  // to ParseXMLPDU. Kinds outside 1 to 11, such as 0 and 12, give 0 just like text that does not
  // parse.
  for (const Case& c : cases) {
    CTndFsfileXML probe;
    EXPECT_EQ(probe.GetPDUType(c.text), c.kind) << c.text;
  }
}

TEST(FsfileXml, ShareRecordReadsTheFileElementsAndItsOwn) {
  CFsShareFileInfoPDU r;
  ASSERT_EQ(r.ParseXMLPDU(Fs("ver=\"1.0\" type=\"3\"",
                              (std::string(kFile) + "<sharenodeid>4096</sharenodeid><filesize>2049</filesize>"
                                                    "<actionname>2</actionname>").c_str())),
            1);
  EXPECT_EQ(r.GetSenderName(), "Ann");
  EXPECT_EQ(r.GetUserIDFrom(), 12);
  EXPECT_EQ(r.GetUserIDTo(), 13);
  // The CDATA wrapping is gone and the path is otherwise unchanged, with its backslashes and angle
  // brackets.
  EXPECT_EQ(r.GetFNameSrc(), "C:\\docs\\a<b>.txt");
  EXPECT_EQ(r.GetFNameDest(), "/tmp/a.txt");
  EXPECT_EQ(r.GetNodeID(), 4096);
  EXPECT_EQ(r.GetFileSize(), 2049);
  EXPECT_EQ(r.GetAction(), 2);
}

TEST(FsfileXml, WrongVersionOrKindIsNotARecord) {
  // The version is compared as text, so 1.00 and 1 fail although they are the same number. A
  // missing attribute fails as well.
  for (const char* attrs : {"ver=\"1.00\" type=\"3\"", "ver=\"1\" type=\"3\"", "ver=\"2.0\" type=\"3\"",
                            "ver=\"1.0\" type=\"2\"", "type=\"3\"", "ver=\"1.0\""}) {
    CFsShareFileInfoPDU r;
    EXPECT_EQ(r.ParseXMLPDU(Fs(attrs, kFile)), 0) << attrs;
  }
  CFsShareFileInfoPDU r;
  EXPECT_EQ(r.ParseXMLPDU(""), 0);
  // The root is never closed, so the parse itself fails before any attribute is checked.
  EXPECT_EQ(r.ParseXMLPDU("<fs ver=\"1.0\" type=\"3\">"), 0);
}

TEST(FsfileXml, OtherKinds) {
  CFsUserInfoPDU u;
  ASSERT_EQ(u.ParseXMLPDU(Fs("ver=\"1.0\" type=\"1\"", "<nid>8</nid><uid>3</uid><un>Bob</un><ip>10.1.1.1</ip>")), 1);
  EXPECT_EQ(u.GetNodeID(), 8);
  EXPECT_EQ(u.GetUserID(), 3);
  EXPECT_EQ(u.GetUserName(), "Bob");
  EXPECT_EQ(u.GetIpAddress(), "10.1.1.1");

  CFsDownFileInfoPDU d;
  ASSERT_EQ(d.ParseXMLPDU(Fs("ver=\"1.0\" type=\"2\"", (std::string(kFile) +
                                                          "<filesize>7</filesize><filedestfullname>/x/y</filedestfullname>"
                                                          "<downnodeid>9</downnodeid>").c_str())),
            1);
  EXPECT_EQ(d.GetDestFullName(), "/x/y");
  EXPECT_EQ(d.GetDownNodeID(), 9);

  CFsFileRequestXML q;
  ASSERT_EQ(q.ParseXMLPDU(Fs("ver=\"1.0\" type=\"5\"", (std::string(kFile) + "<filelocaldir>D:\\in</filelocaldir>").c_str())), 1);
  EXPECT_EQ(q.GetLocationDir(), "D:\\in");

  CFsFileAbortXML a;
  ASSERT_EQ(a.ParseXMLPDU(Fs("ver=\"1.0\" type=\"7\"", kFile)), 1);
  // Without an abreason element the reason text is empty and reads as 0.
  EXPECT_EQ(a.GetReason(), 0);
  CFsFileAbortXML f;
  ASSERT_EQ(f.ParseXMLPDU(Fs("ver=\"1.0\" type=\"7\"", (std::string(kFile) + "<abreason>3</abreason>").c_str())), 1);
  EXPECT_EQ(f.GetReason(), 3);
}

TEST(FsfileXml, NumbersReadLikeAtolAndEmptyElementsAreSkipped) {
  CFsShareFileInfoPDU r;
  ASSERT_EQ(r.ParseXMLPDU(Fs("ver=\"1.0\" type=\"3\"",
                              "<filesize/><filesize>12kb</filesize><sharenodeid>abc</sharenodeid>")),
            1);
  // The first filesize has no text, so the next one is used, and reading 12kb stops at the k.
  EXPECT_EQ(r.GetFileSize(), 12);
  // abc starts with no digit and gives 0. The sender id below is 0 because its element is absent.
  EXPECT_EQ(r.GetNodeID(), 0);
  EXPECT_EQ(r.GetUserIDFrom(), 0);
}

TEST(FsfileXml, Helpers) {
  std::vector<unsigned long> v;
  CTndFsfileXML::StrToVec("4,17,", v);
  EXPECT_EQ(v, (std::vector<unsigned long>{4, 17}));
  // A number counts when a comma follows it: the gap between the two commas is skipped and the 9
  // at the end is not taken. The earlier contents of v are replaced, not extended.
  CTndFsfileXML::StrToVec("4,,17,9", v);
  EXPECT_EQ(v, (std::vector<unsigned long>{4, 17}));
  // A comma is written after the last number too, which is the form StrToVec needs to read it
  // back.
  EXPECT_EQ(CTndFsfileXML::VecToStr({4, 17}), "4,17,");
  EXPECT_EQ(CTndFsfileXML::VecToStr({}), "");
  EXPECT_EQ(CTndFsfileXML::DigToStr(-5), "-5");
  EXPECT_EQ(CTndFsfileXML::StrToDig(""), 0);

  CTndFsfileXML doc(XMLPDU_SHAREFILEINFO, 1);
  EXPECT_EQ(doc.GetMainType(), "3");
  EXPECT_EQ(doc.GetMainType_Int(), 3);
  // Linking a node hands it to the document, so root and name are not deleted here.
  auto* root = new TiXmlElement("fs");
  doc.LinkEndChild(root);
  doc.GenerateVersionAndType(root);
  auto* name = new TiXmlElement("un");
  root->LinkEndChild(name);
  // An empty value adds no node, which the single CDATA section in the output below confirms.
  EXPECT_FALSE(CTndFsfileXML::GenerateTextElem(name, ""));
  EXPECT_TRUE(CTndFsfileXML::GenerateTextElem(name, "a]b<"));
  TiXmlString out;
  doc.XMLToStr(out);
  EXPECT_EQ(out, "<fs ver=\"1.0\" type=\"3\"><un><![CDATA[a]b<]]></un></fs>");
  EXPECT_TRUE(doc.CheckVersionAndType(root, XMLPDU_SHAREFILEINFO));

  // The variant whose kind is a child element.
  TiXmlDocument other;
  other.Parse("<fs ver=\"1.0\"><type>5</type></fs>");
  TiXmlElement* type = nullptr;
  CTndFsfileXML reader;
  // The reader checks another document's tree: it returns the type element through its first
  // argument and takes over the element's text as its own main type.
  EXPECT_TRUE(reader.CheckVersionAndType(type, other.RootElement(), XMLPDU_FILEREQUEST));
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(reader.GetMainType(), "5");
}

}  // namespace
