/*
 * Tests the roster record kept as XML: parsing it into fields, generating it again and reading
 * single values. The number helpers and the base class's type and version are checked on their
 * own. The last tests place texts directly before an unreadable page, so a parser that reads too
 * far stops the run instead of passing unnoticed.
 */
#include "player/channels/common/tnd_conf_xml.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/testing/guarded_bytes.h"

namespace {

std::string Roster(const std::string& children) { return "<CMgr ver=\"1.0\">" + children + "</CMgr>"; }

TEST(ConfRosterInfo, ParsesFlagsAndLock) {
  CConfRosterInfoPDU r;
  ASSERT_EQ(r.ParseXMLPDU(Roster("<FG>256</FG><Lock>1</Lock>")), 1);
  EXPECT_EQ(r.GetFlags_DWORD(), 256u);
  EXPECT_TRUE(r.GetLockStatus());
  EXPECT_EQ(r.GetUserName(), "");
  EXPECT_EQ(r.GetEmailAddress(), "");
  EXPECT_EQ(r.GetInternFlags(), "");
  EXPECT_EQ(r.GetUniqueAttendeeId_DWORD(), 0u);
  EXPECT_EQ(r.GetLoginType(), 0);
}

TEST(ConfRosterInfo, LockTexts) {
  struct {
    const char* text;
    bool locked;
  } cases[] = {{"0", false}, {"-3", false}, {"2", true}, {"x", false}, {" 1", true}};
  // The text is read as a number and locks when it is above zero. "x" reads as 0 and -3 is
  // negative, so neither locks, while leading space is skipped.
  for (auto& c : cases) {
    CConfRosterInfoPDU r;
    ASSERT_EQ(r.ParseXMLPDU(Roster(std::string("<Lock>") + c.text + "</Lock>")), 1);
    EXPECT_EQ(r.GetLockStatus(), c.locked) << c.text;
  }
}

TEST(ConfRosterInfo, UserIdentityTypeInBothForms) {
  CConfRosterInfoPDU r;
  ASSERT_EQ(r.ParseXMLPDU(Roster("<UIT>1</UIT><UN><![CDATA[Ann <A&B>]]></UN><EA>a@b.c</EA>")), 1);
  EXPECT_EQ(r.GetInternFlags(), "1");
  EXPECT_EQ(r.GetInterFlag_DWORD(), 1u);
  EXPECT_EQ(r.GetLoginType(), 1);
  EXPECT_EQ(r.GetUserName(), "Ann <A&B>");
  EXPECT_EQ(r.GetEmailAddress(), "a@b.c");

  // An element without text changes nothing; the first of a name counts.
  ASSERT_EQ(r.ParseXMLPDU(Roster("<UIT/><EA>x@y</EA><EA>z@w</EA>")), 1);
  EXPECT_EQ(r.GetInternFlags(), "1");
  EXPECT_EQ(r.GetLoginType(), 1);
  EXPECT_EQ(r.GetEmailAddress(), "x@y");
}

TEST(ConfRosterInfo, RefusesWhatIsNoRosterRecord) {
  // Covers no text, broken markup, a wrong root element and an unclosed child. The flags must stay
  // 0 even where an FG value was present.
  for (const char* text : {"", "not xml <", "<Other><FG>1</FG></Other>", "<CMgr><FG>1</CMgr>"}) {
    CConfRosterInfoPDU r;
    EXPECT_EQ(r.ParseXMLPDU(text), 0) << text;
    EXPECT_EQ(r.GetFlags_DWORD(), 0u);
  }
  CConfRosterInfoPDU r;
  EXPECT_EQ(r.GetPDUType(Roster("")), 0);
}

// TinyXML parses nested elements recursively, so unlimited depth could use up the stack.
TEST(ConfRosterInfo, RefusesTooDeepANesting) {
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<a>";
  CConfRosterInfoPDU r;
  EXPECT_EQ(r.ParseXMLPDU(Roster(deep)), 0);
  // Self-closed, commented and CDATA markup does not count as nesting.
  std::string flat;
  // If the tags inside comments and CDATA counted as opened, 200 rounds would add 400 levels that
  // are never closed.
  for (int i = 0; i < 200; ++i) flat += "<a/><!-- <b> --><x><![CDATA[<c>]]></x>";
  EXPECT_EQ(r.ParseXMLPDU(Roster(flat + "<FG>7</FG>")), 1);
  EXPECT_EQ(r.GetFlags_DWORD(), 7u);
}

TEST(ConfRosterInfo, ReparsingForgetsTheEarlierDocument) {
  CConfRosterInfoPDU r;
  ASSERT_EQ(r.ParseXMLPDU(Roster("<FG>1</FG>")), 1);
  ASSERT_EQ(r.ParseXMLPDU(Roster("<FG>2</FG>")), 1);
  EXPECT_EQ(r.GetFlags_DWORD(), 2u);
  // Parses the text passed in and looks up the named element there, whatever the object read
  // before.
  EXPECT_STREQ(r.GetValueFromXMLPDU(Roster("<PG>9</PG>").c_str(), "PG"), "9");
}

TEST(ConfRosterInfo, GenerateWritesNonEmptyFieldsUserNameAsCdata) {
  CConfRosterInfoPDU r;
  r.SetUserName("Ann");
  ASSERT_EQ(r.GenerateXMLPDU(), 1);
  TiXmlPrinter printer;
  // Stream printing leaves out line breaks and indentation, which makes an exact comparison
  // possible.
  printer.SetStreamPrinting();
  r.Accept(&printer);
  EXPECT_EQ(std::string(printer.CStr()), "<CMgr ver=\"1.0\"><UN><![CDATA[Ann]]></UN></CMgr>");

  CConfRosterInfoPDU empty;
  empty.GenerateXMLPDU();
  TiXmlPrinter p2;
  p2.SetStreamPrinting();
  empty.Accept(&p2);
  EXPECT_EQ(std::string(p2.CStr()), "<CMgr ver=\"1.0\" />");
}

TEST(ConfRosterInfo, GenerateThenParseRoundTrip) {
  CConfRosterInfoPDU w;
  w.SetUniqueAttendeeId(77ul);
  w.SetFlags(std::string("2048"));
  // The ampersand shows that special characters survive writing and reading.
  w.SetUserName("Bo & Cy");
  w.SetEmailAddress("b@c");
  w.GenerateXMLPDU();
  TiXmlPrinter printer;
  w.Accept(&printer);
  CConfRosterInfoPDU r;
  ASSERT_EQ(r.ParseXMLPDU(printer.CStr()), 1);
  EXPECT_EQ(r.GetUniqueAttendeeId_DWORD(), 77u);
  EXPECT_EQ(r.GetFlags_DWORD(), 2048u);
  EXPECT_EQ(r.GetUserName(), "Bo & Cy");
  EXPECT_EQ(r.GetEmailAddress(), "b@c");
}

TEST(ConfRosterInfo, ValueIsCutAt1023Bytes) {
  CConfRosterInfoPDU r;
  std::string text(2000, 'v');
  const char* v = r.GetValueFromXMLPDU(Roster("<EA>" + text + "</EA>").c_str(), "EA");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(std::string(v), text.substr(0, 1023));
  // An element without text and a missing document both give a null pointer, so callers must check
  // before using the value.
  EXPECT_EQ(r.GetValueFromXMLPDU(Roster("<EA/>").c_str(), "EA"), nullptr);
  EXPECT_EQ(r.GetValueFromXMLPDU(nullptr, "EA"), nullptr);
}

TEST(RecordNumbers, ReadLikeTheCLibrary) {
  struct {
    const char* text;
    int32_t i;
    uint32_t u;
  } cases[] = {{"", 0, 0},
               {"12ab", 12, 12},
               {"  +7", 7, 7},
               {"-3", -3, 4294967293u},
               {"x1", 0, 0},
               {"3000000000", 2147483647, 3000000000u},
               {"99999999999", 2147483647, 4294967295u},
               {"-99999999999", INT32_MIN, 4294967295u}};
  for (auto& c : cases) {
    EXPECT_EQ(QVXTextToInt(c.text), c.i) << c.text;
    EXPECT_EQ(QVXTextToUnsigned(c.text), c.u) << c.text;
  }
}

TEST(ConfXml, MainTypeAndVersion) {
  CTndConfXML a;
  EXPECT_EQ(a.GetVersion(), 1u);
  EXPECT_EQ(a.GetMainType(), "");
  EXPECT_EQ(a.GetMainType_DWORD(), 0u);
  // The second constructor argument is the version.
  CTndConfXML b(3, 7);
  EXPECT_EQ(b.GetVersion(), 7u);
  b.SetMainType(42);
  EXPECT_EQ(b.GetMainType_DWORD(), 42u);
}

}  // namespace

namespace {

// The text ends right before a page that cannot be read: a read past its
// terminating NUL stops the test. None of these texts closes its markup.
TEST(QVXParseXmlDocument, NeverReadsPastTheEndOfTheText) {
  // Each text ends in the first byte of a longer UTF-8 character. A parser that trusts the
  // announced length, 2 for D4, 3 for E2 and 4 for F0 and F4, would step over the NUL.
  const char* cases[] = {
      "<?xml x><a b=\"\xD4",  // a declaration without encoding switches the library to UTF-8
      "<?xml x><a b=\"\xE2",
      "<?xml x><a b=\"\xF0",
      "<?xml x><a>\xF0",
      "<?xml x><\xE2",
      "\xEF\xBB\xBF<a b='\xF4",
  };
  for (const char* text : cases) {
    std::string bytes(text);
    // Adds the NUL to the counted bytes, so that it becomes the last readable byte before the
    // guarded page.
    bytes.push_back('\0');
    qvx_testing::GuardedBytes guarded(bytes);
    TiXmlDocument doc;
    EXPECT_FALSE(QVXParseXmlDocument(doc, guarded.c_str())) << text;
    // The library itself reads the padded bytes, up to the page's end.
    std::string padded(text);
    padded.append(kQVXXmlParsePadding, '\0');
    qvx_testing::GuardedBytes guarded_padded(padded);
    EXPECT_FALSE(QVXParseXmlPadded(
        doc, std::string_view(guarded_padded.c_str(), guarded_padded.size())))
        << text;
  }
}

TEST(QVXParseXmlDocument, PaddedBytesMustEndInTheirPadding) {
  TiXmlDocument doc;
  std::string ok = "<a b=\"1\"/>";
  ok.append(kQVXXmlParsePadding, '\0');
  EXPECT_TRUE(QVXParseXmlPadded(doc, ok));
  // One byte fewer leaves the padding too short, so the text is refused although its XML is
  // complete.
  EXPECT_FALSE(QVXParseXmlPadded(doc, ok.substr(0, ok.size() - 1)));
  std::string bad = ok;
  bad.back() = 'x';
  EXPECT_FALSE(QVXParseXmlPadded(doc, bad));
  EXPECT_FALSE(QVXParseXmlPadded(doc, std::string_view()));
  EXPECT_FALSE(QVXParseXmlDocument(doc, nullptr));
}

// The counterpart to the refusals above: a complete document in the same position must parse, with
// its two-byte character intact.
TEST(QVXParseXmlDocument, ReadsATextThatEndsAtAPage) {
  std::string bytes = "<?xml version=\"1.0\"?><a b=\"\xC3\xA9\"/>";
  bytes.push_back('\0');
  qvx_testing::GuardedBytes guarded(bytes);
  TiXmlDocument doc;
  ASSERT_TRUE(QVXParseXmlDocument(doc, guarded.c_str()));
  ASSERT_NE(doc.RootElement(), nullptr);
  EXPECT_STREQ(doc.RootElement()->Attribute("b"), "\xC3\xA9");
}

}  // namespace
