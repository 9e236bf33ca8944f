/*
 * Checks the RTSP parser's fixed vocabulary and its byte-range scanner against tables of literal
 * expectations. The first three tests pin the numbers that RtspUtil gives to method names, header
 * names and status codes. The rest drive CharData and CharDataParser over short texts, and check
 * the result, the output value and the cursor position together. Several expectations cover input
 * that ends exactly where a number or a line does, since that is where the return value and the
 * output differ.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "mediasession/common/rtsp/rtspstack/CharDataParser.h"
#include "mediasession/common/rtsp/rtspstack/RtspUtil.h"

namespace {

// The length comes from the string's size, so no terminating zero is relied on. When called with a
// literal, the temporary string lives until the end of the full expression, which covers the
// comparison around it.
CharData View(const std::string& s) { return CharData(s.data(), static_cast<int>(s.size())); }

// 12 is the answer for a name that is not in the table. "PLAYX", "PLA" and the empty name all give
// it, so a match has to be whole, while "play" and "PLAY" both give 3.
TEST(RtspVocabulary, MethodNumbers) {
  struct Row {
    const char* name;
    int number;
  };
  for (const Row& r : {Row{"play", 3}, Row{"PLAY", 3}, Row{"PLAYX", 12}, Row{"", 12}, Row{"GET_PARAMETER", 8},
                       Row{"ANNOUNCE", 1}, Row{"options", 9}, Row{"SET_PARAMETER", 11}, Row{"PLA", 12}}) {
    // Names the row in a failure message, since all rows share the same expectation line.
    SCOPED_TRACE(r.name);
    EXPECT_EQ(RtspUtil::GetMethodInNumber(View(r.name)), r.number);
  }
}

// 50 is the answer for an unknown header, as the empty name and "Cseq2" show; letter case is
// ignored here too.
TEST(RtspVocabulary, HeaderNumbers) {
  struct Row {
    const char* name;
    int number;
  };
  for (const Row& r : {Row{"CSeq", 1}, Row{"content-length", 7}, Row{"ConfIdVer", 49}, Row{"X-Whatever", 50},
                       Row{"", 50}, Row{"Accept", 0}, Row{"rtp-info", 34}, Row{"Transport", 4}, Row{"Ping", 44},
                       Row{"Session", 3}, Row{"Cseq2", 50}}) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(RtspUtil::GetHeaderInNumber(View(r.name)), r.number);
  }
}

// Codes and reasons are two tables that share one index, so a row inserted in one without the
// other shifts every pair behind it. Entry 44 holds "0" with an empty reason.
TEST(RtspVocabulary, StatusTableAndVersion) {
  struct Row {
    int type;
    const char* code;
    const char* reason;
  };
  for (const Row& r : {Row{2, "200", "OK"}, Row{9, "305", "Use Proxy"}, Row{10, "400", "Bad Request"},
                       Row{28, "454", "Session Not Found"}, Row{38, "501", "Not Implemented"},
                       Row{42, "505", "RTSP Version not supported"}, Row{43, "551", "Option Not Supported"},
                       Row{44, "0", ""}}) {
    SCOPED_TRACE(r.type);
    const CharData& c = RtspUtil::s_StatusCodeStrings[r.type];
    const CharData& p = RtspUtil::s_StatusStrings[r.type];
    EXPECT_EQ(std::string(c.GetData(), c.GetLength()), r.code);
    EXPECT_EQ(std::string(p.GetData(), p.GetLength()), r.reason);
  }
  EXPECT_EQ(std::string(RtspUtil::s_Version.GetData(), RtspUtil::s_Version.GetLength()), "RTSP/1.0");
}

TEST(RtspCharData, NoCaseEqualityIsWholeAndFoldsOnlyAsciiLetters) {
  EXPECT_TRUE(View("Content-Length").IsEqualNoCase("content-length", 14));
  EXPECT_FALSE(View("Content").IsEqualNoCase("content-length", 14));
  EXPECT_FALSE(View("content-length").IsEqualNoCase("Content", 7));
  EXPECT_TRUE(CharData().IsEqualNoCase("", 0));
  EXPECT_TRUE(View("\xE9").IsEqualNoCase("\xE9", 1));
  // 0xE9 and 0xC9 differ only in bit 0x20, as ASCII upper and lower case do, so folding by that
  // bit alone would wrongly make them equal.
  EXPECT_FALSE(View("\xE9").IsEqualNoCase("\xC9", 1));  // no folding above ASCII
  // Only the exact pair CR LF is an empty line; either byte alone, or two pairs, is not.
  EXPECT_TRUE(View("\r\n").IsEmptyLine());
  EXPECT_FALSE(View("\n").IsEmptyLine());
  EXPECT_FALSE(View("\r").IsEmptyLine());
  EXPECT_FALSE(View("\r\n\r\n").IsEmptyLine());
}

TEST(RtspCharData, ClassesOfAByteAboveAscii) {
  // The index has to be unsigned: as a signed char this byte would be negative and reach in front
  // of the tables.
  const unsigned char b = 0xE9;
  EXPECT_EQ(CharDataParser::s_MaskNonWord[b], 1);
  EXPECT_EQ(CharDataParser::s_MaskDigit[b], 0);
  EXPECT_EQ(CharDataParser::s_MaskNonSpace[b], 1);
  EXPECT_EQ(CharDataParser::s_MaskEol[b], 0);
  EXPECT_EQ(CharDataParser::s_MaskEolSpace[b], 0);
  for (unsigned char c : {'-', '_', 'a', 'Z'}) EXPECT_EQ(CharDataParser::s_MaskNonWord[c], 0) << c;
  for (unsigned char c : {'0', '.', '/', ':', ';', '=', ',', '"', ' '}) EXPECT_EQ(CharDataParser::s_MaskNonWord[c], 1) << c;
  EXPECT_EQ(CharDataParser::s_MaskNonSpace['\t'], 0);
  EXPECT_EQ(CharDataParser::s_MaskEolSpace['\t'], 1);
  EXPECT_EQ(CharDataParser::s_MaskEol['\r'], 1);
  EXPECT_EQ(CharDataParser::s_MaskEol[' '], 0);
}

// Keeps its own copy of the text, because the parser works on pointers into it. text has to stay
// declared before p, since members are initialised in declaration order. A copied Cursor would
// have a parser that still points into the first one's text.
struct Cursor {
  explicit Cursor(const std::string& s) : text(s), p(text.data(), text.data() + text.size()) {}
  int at() const { return static_cast<int>(p.GetCurrent() - text.data()); }
  std::string text;
  CharDataParser p;
};

// 77 is a marker for a value that was not written. "5000" ends with its digits, so the call fails
// and leaves 77, yet the cursor has moved to 4. Values wrap at 32 bits: 4294967301 is 2^32 + 5 and
// gives 5.
TEST(RtspCharData, GetNextIntegerNeedsAFollowingByte) {
  struct Row {
    const char* text;
    bool ok;
    unsigned value;
    int at;
  };
  for (const Row& r : {Row{"5000-5001;", true, 5000, 4}, Row{"5000", false, 77, 4}, Row{";", true, 0, 0},
                       Row{"4294967296;", true, 0, 10}, Row{"4294967301x", true, 5, 10}, Row{"", false, 77, 0}}) {
    SCOPED_TRACE(r.text);
    Cursor c(r.text);
    unsigned v = 77;
    EXPECT_EQ(c.p.GetNextInteger(v), r.ok);
    EXPECT_EQ(v, r.value);
    EXPECT_EQ(c.at(), r.at);
  }
}

// A number that ends the text is treated differently here: "30" fails but still overwrites the 99
// with 0, while "7.25" succeeds with 7 and without its fraction. "-5" succeeds with 0 and consumes
// nothing.
TEST(RtspCharData, GetNextDoubleCases) {
  struct Row {
    const char* text;
    bool ok;
    double value;
    int at;
  };
  for (const Row& r : {Row{"12.5-", true, 12.5, 4}, Row{"7.25", true, 7, 4}, Row{"30", false, 0, 2},
                       Row{".25;", true, 0.25, 3}, Row{"-5", true, 0, 0}, Row{"3.;", true, 3, 2}}) {
    SCOPED_TRACE(r.text);
    Cursor c(r.text);
    double v = 99;
    EXPECT_EQ(c.p.GetNextDouble(v), r.ok);
    EXPECT_DOUBLE_EQ(v, r.value);
    EXPECT_EQ(c.at(), r.at);
  }
}

TEST(RtspCharData, LinesAndSearches) {
  {
    Cursor c("abc\r\ndef");
    CharData line;
    EXPECT_TRUE(c.p.GetNextLine(&line));
    EXPECT_EQ(std::string(line.GetData(), line.GetLength()), "abc\r\n");
    EXPECT_EQ(c.at(), 5);
    // False means that no line end was found, not that there is no output: line still receives the
    // rest of the text, and the cursor goes to the end.
    EXPECT_FALSE(c.p.GetNextLine(&line));
    EXPECT_EQ(std::string(line.GetData(), line.GetLength()), "def");
    EXPECT_TRUE(c.p.AtEnd());
  }
  {
    Cursor c("ab\r");  // a lone CR ending the range is a whole line
    CharData line;
    EXPECT_TRUE(c.p.GetNextLine(&line));
    EXPECT_EQ(line.GetLength(), 3);
  }
  {
    Cursor c("a\nb\rc");
    CharData line;
    EXPECT_TRUE(c.p.GetNextLine(&line));
    EXPECT_EQ(line.GetLength(), 2);
    // A CR followed by another byte ends the line by itself, and that byte is left for the next
    // call.
    EXPECT_TRUE(c.p.GetNextLine(&line));
    EXPECT_EQ(std::string(line.GetData(), line.GetLength()), "b\r");
  }
  {
    Cursor c("a;b");
    CharData out;
    // ParseThru includes the delimiter in its output. When the delimiter is missing, the output is
    // everything left.
    EXPECT_TRUE(c.p.ParseThru(&out, ';'));
    EXPECT_EQ(std::string(out.GetData(), out.GetLength()), "a;");
    Cursor d("ab");
    EXPECT_FALSE(d.p.ParseThru(&out, ';'));
    EXPECT_EQ(std::string(out.GetData(), out.GetLength()), "ab");
    EXPECT_TRUE(d.p.AtEnd());
  }
  {
    Cursor c("  \tx");
    CharData run;
    EXPECT_TRUE(c.p.ParseUntil(&run, CharDataParser::s_MaskNonSpace));
    EXPECT_EQ(run.GetLength(), 3);
    Cursor d("123abc");
    EXPECT_TRUE(d.p.ParseThru(&run, CharDataParser::s_MaskDigit));
    EXPECT_EQ(run.GetLength(), 3);
    EXPECT_TRUE(d.p.GetThruLength(&run, 2));
    EXPECT_EQ(std::string(run.GetData(), run.GetLength()), "ab");
    // Asking for 5 bytes when one is left returns false but still hands out that byte.
    EXPECT_FALSE(d.p.GetThruLength(&run, 5));
    EXPECT_EQ(std::string(run.GetData(), run.GetLength()), "c");
    EXPECT_TRUE(d.p.AtEnd());
    // A null output is accepted; the search itself fails because nothing is left.
    EXPECT_FALSE(d.p.ParseUntil(nullptr, 'x'));
  }
}

}  // namespace
