#include "player/channels/common/xml_to_str.h"

#include <gtest/gtest.h>

namespace {

std::string OfText(const char* xml) {
  TiXmlDocument doc;
  doc.Parse(xml, nullptr, TIXML_ENCODING_UTF8);
  EXPECT_FALSE(doc.Error()) << xml;
  TiXmlString out;
  XMLToStr(doc, out);
  return out;
}

TEST(XMLToStr, ParsedDocumentsComeBackCompact) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"<a/>", "<a />"},
      {"<a>x &lt; y</a>", "<a>x &lt; y</a>"},
      {"<a><![CDATA[x < y & z]]></a>", "<a><![CDATA[x < y & z]]></a>"},
      {"<a>\n  <b/>\n  <c k=\"1\">t</c>\n</a>", "<a><b /><c k=\"1\">t</c></a>"},
      {"<a>one<b/>two</a>", "<a>one<b />two</a>"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r/>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><r />"},
      {"<?xml version=\"1.0\" standalone=\"yes\"?><r/>", "<?xml version=\"1.0\" standalone=\"yes\" ?><r />"},
      {"<!-- a < b --><r/>", "<!-- a < b --><r />"},
      {"<r><!DOCTYPE x></r>", "<r><!DOCTYPE x></r>"},
      // Entities are expanded on reading and written back by the printer's rules.
      {"<a k=\"&amp;&lt;&gt;&apos;\">&quot;&amp;&gt;</a>", "<a k=\"&amp;&lt;&gt;&apos;\">&quot;&amp;&gt;</a>"},
      // A parsed reference is the character it stands for.
      {"<a>&#xA9;</a>", "<a>\xC2\xA9</a>"},
      {"<a k='say \"hi\"'/>", "<a k='say &quot;hi&quot;' />"},
  };
  for (const Case& c : cases) EXPECT_EQ(OfText(c.in), c.out) << c.in;
}

TEST(XMLToStr, EscapingMatchesTheLibrarysPrinter) {
  // Values set by code, not parsed: what the library's escaping does with
  // control characters and with text that already holds a hex reference.
  TiXmlElement e("v");
  e.SetAttribute("a\"b", "1&2");
  e.LinkEndChild(new TiXmlText("tab\x01 &#xA9; & <>"));
  TiXmlString out;
  XMLToStr(e, out);
  // A reference already in a value is text, so its ampersand is escaped
  // and the value reads back unchanged.
  EXPECT_EQ(out, "<v a&quot;b=\"1&amp;2\">tab&#x01; &amp;#xA9; &amp; &lt;&gt;</v>");
  TiXmlString textOnly;
  XMLToStr(*e.FirstChild(), textOnly);
  TiXmlDocument back;
  back.Parse(("<v>" + textOnly + "</v>").c_str());
  ASSERT_FALSE(back.Error());
  EXPECT_STREQ(back.RootElement()->GetText(), "tab\x01 &#xA9; & <>");

  // Same escaping as the library's own printer for the text.
  TiXmlPrinter printer;
  printer.SetIndent("");
  printer.SetLineBreak("");
  e.Accept(&printer);
  EXPECT_EQ(out, printer.Str());
}

TEST(XMLToStr, AttributesInOrderAndQuoting) {
  TiXmlElement e("r");
  e.SetAttribute("b", "2");
  e.SetAttribute("a", "x'y");
  e.SetAttribute("q", "\"");
  TiXmlString out;
  XMLToStr(e, out);
  EXPECT_EQ(out, "<r b=\"2\" a=\"x&apos;y\" q='&quot;' />");
}

TEST(XMLToStr, CdataTextIsRawAndPlainTextIsEscaped) {
  TiXmlElement e("t");
  auto* text = new TiXmlText("a<b");
  text->SetCDATA(true);
  e.LinkEndChild(text);
  TiXmlString out;
  XMLToStr(e, out);
  EXPECT_EQ(out, "<t><![CDATA[a<b]]></t>");
  text->SetCDATA(false);
  out.clear();
  XMLToStr(e, out);
  EXPECT_EQ(out, "<t>a&lt;b</t>");
}

TEST(XMLToStr, EmptyDeclarationAndAppending) {
  TiXmlDeclaration d("", "", "");
  TiXmlString out = "x";
  XMLToStr(d, out);
  EXPECT_EQ(out, "x<?xml ?>");
  TiXmlDocument doc;
  doc.Parse("<a>1</a>");
  out.clear();
  XMLToStr(doc, out);
  XMLToStr(doc, out);
  EXPECT_EQ(out, "<a>1</a><a>1</a>");
}

TEST(XMLToStr, RecordDocumentsCarryTheOperation) {
  CQVXXmlDocument doc;
  doc.Parse("<fs ver=\"1.0\" type=\"3\"><un><![CDATA[Ann]]></un></fs>");
  TiXmlString out;
  doc.XMLToStr(out);
  EXPECT_EQ(out, "<fs ver=\"1.0\" type=\"3\"><un><![CDATA[Ann]]></un></fs>");
}

}  // namespace
