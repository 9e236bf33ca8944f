/*
 * Checks the parser that turns animation texts into values: arithmetic formulas with their units,
 * colour strings and paths of points. Formulas and paths read the numbers given beforehand through
 * SetPPTInfo, and formulas also those from SetBaseUnit and SetVar, so the fixtures set them first;
 * colours are parsed by a static method that needs none of this. Argument lists and path arrays
 * are handed to the caller, who has to release them. Much of the coverage is on texts that are
 * malformed, too long or out of range.
 */
#include "documentshare/zpdf/pdcore/pdanim/pd_formula_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "documentshare/image/img_color.h"

namespace {

// Base unit 10, original width 1000 and height 500.
class FormulaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The arguments feed the macros in order: the first four are #ppt_x, #ppt_y, #ppt_w and
    // #ppt_h, the next four the same names without a prefix, and the last two @ppt_w and @ppt_h.
    // The two zeros between are the path factors, which formulas do not use.
    parser.SetPPTInfo(40, 60, 1000, 500, 7, 8, 300, 200, 0, 0, 800, 400);
    parser.SetBaseUnit(10, 20);
  }
  CPDFormulaParser parser;
};

// A unit of 1 marks a length and 0 a plain number. A nonzero scale asks for a length, so a plain
// result is multiplied by the base unit: 1+2 gives 30 instead of 3.
struct FormulaCase {
  const char* text;
  unsigned char scale;
  float value;
  unsigned char unit;
};

TEST_F(FormulaTest, EvaluatesTheTable) {
  // A plain number that meets a length is converted first, so #ppt_w+5 is 1000 + 5 x 10 = 1050.
  // Two lengths multiplied are each taken in base units, 100 x 50 = 5000, and the result is a
  // plain number; dividing them also cancels the unit. A missing factor counts as 1, and macro
  // names are case-sensitive.
  const FormulaCase cases[] = {
      {"1+2", 0, 3, 0},
      {"1+2", 1, 30, 1},
      {"1 + 2", 0, 3, 0},
      {"+4", 0, 4, 0},
      {"#ppt_w*0.5", 0, 500, 1},
      {"#ppt_w*#ppt_h", 0, 5000, 0},
      {"#ppt_w*#ppt_h", 1, 50000, 1},
      {"#ppt_w/2", 0, 500, 1},
      {"#ppt_w/#ppt_h", 0, 2, 0},
      {"1/0", 0, 10, 0},
      {"2*-3", 0, -6, 0},
      {"-2*3", 0, -6, 0},
      {"10-2-3", 0, 5, 0},
      {"10-2+3", 0, 11, 0},
      {"-2+3", 0, 1, 0},
      {"#ppt_w+5", 0, 1050, 1},
      {"5+#ppt_w", 0, 1050, 1},
      {"#ppt_w-#ppt_h", 0, 500, 1},
      {"min(#ppt_w,5)", 0, 50, 1},
      {"max(5,#ppt_h)", 0, 500, 1},
      {"min(3,7)", 0, 3, 0},
      {"max(3,7)", 0, 7, 0},
      {"max(1,2,3)", 0, 1, 0},
      {"min(-1,2)", 0, -1, 0},
      {"sin(pi/2)", 0, 1, 0},
      {"cos(0)", 0, 1, 0},
      {"log(1)", 0, 0, 0},
      {"sqrt(#ppt_w)", 0, std::sqrt(1000.0f), 1},
      {"(1+2)*3", 0, 9, 0},
      {"-(1+2)", 0, -3, 0},
      {"((2))", 0, 2, 0},
      {"ppt_x+ppt_y", 0, 15, 1},
      {"#ppt_x", 0, 40, 1},
      {"#ppt_y", 0, 60, 1},
      {"ppt_w*0.5", 0, 150, 1},
      {"ppt_h", 0, 200, 1},
      {"@ppt_w", 0, 800, 1},
      {"@ppt_h", 0, 400, 1},
      {"$*4", 0, 4, 0},
      {"PPT_W", 0, 0, 0},
      {"nothing", 0, 0, 0},
      {"", 0, 1, 0},
      {"2*", 0, 2, 0},
      {"*3", 0, 3, 0},
      {"99999999999", 0, 0, 0},
      {"-99999999999", 0, 0, 0},
      {"12abc", 0, 12, 0},
  };
  for (const FormulaCase& c : cases) {
    // A starting value that no case expects shows that the parser really wrote the unit.
    unsigned char unit = 9;
    const float value = parser.ParseXYFormula(c.text, unit, nullptr, 1, c.scale);
    EXPECT_FLOAT_EQ(value, c.value) << c.text << " scale " << int(c.scale);
    EXPECT_EQ(unit, c.unit) << c.text << " scale " << int(c.scale);
  }
}

TEST_F(FormulaTest, OverlongAndNullTextsGiveZeroAndKeepTheFlag) {
  std::string ok = "11";
  while (ok.size() < 126) ok += "+1";
  // The text is "11" and 62 times "+1", so 2 + 124 = 126 characters and a value of 73. That is the
  // longest text accepted.
  ASSERT_EQ(ok.size(), 126u);
  unsigned char unit = 7;
  EXPECT_FLOAT_EQ(parser.ParseXYFormula(ok.c_str(), unit, nullptr, 1, 0), 73);
  EXPECT_EQ(unit, 0);

  const std::string tooLong = "1" + ok;
  // At 127 characters the text is refused before the unit is written, so a caller must not rely on
  // the unit after a refused or null text.
  unit = 7;
  EXPECT_EQ(parser.ParseXYFormula(tooLong.c_str(), unit), 0);
  EXPECT_EQ(unit, 7);
  EXPECT_EQ(parser.ParseXYFormula(nullptr, unit), 0);
  EXPECT_EQ(unit, 7);
}

TEST_F(FormulaTest, ASectionReadsAtMost61Operators) {
  std::string sixty;
  // Only the last factor differs from 1, so the result tells whether it was read. The longer text
  // has 123 characters, below the length limit, so it is the operator limit that cuts it. Sums are
  // not cut this way: the test above adds up all 62 terms.
  for (int i = 0; i < 60; ++i) sixty += "1*";
  unsigned char unit = 0;
  EXPECT_FLOAT_EQ(parser.ParseXYFormula((sixty + "5").c_str(), unit, nullptr, 1, 0), 5);
  // The 62nd factor lies past the last operator read and is ignored.
  EXPECT_FLOAT_EQ(parser.ParseXYFormula((sixty + "1*5").c_str(), unit, nullptr, 1, 0), 1);
}

TEST_F(FormulaTest, AnArgumentListCollectsEveryArgumentInOrder) {
  tagPDFormulaPara list{};
  unsigned char unit = 0;
  // The return value and unit are those of the first argument, while the list gets all four. The
  // nested (4,5) counts as one argument and contributes its first value, 4.
  const float first = parser.ParseXYFormula("-1,#ppt_w,2+3,(4,5)", unit, &list, 1, 0);
  EXPECT_FLOAT_EQ(first, -1);
  EXPECT_EQ(unit, 0);
  ASSERT_EQ(list.count, 4);
  const float values[] = {-1, 1000, 5, 4};
  const unsigned char units[] = {0, 1, 0, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(list.values[i], values[i]) << i;
    EXPECT_EQ(list.units[i], units[i]) << i;
  }
  PDFormulaParaRelease(&list);
  EXPECT_EQ(list.values, nullptr);
}

TEST(FormulaParaTest, GrowsBySixWhenTheNextEntryWouldFillIt) {
  tagPDFormulaPara list{};
  // The list grows while there is still one free slot: with 5 entries in 6 places, appending the
  // sixth makes the capacity 12 already.
  const int capacities[] = {6, 6, 6, 6, 6, 12, 12};
  for (int i = 0; i < 7; ++i) {
    PDFormulaParaAppend(&list, static_cast<float>(i), static_cast<unsigned char>(i & 1));
    EXPECT_EQ(list.capacity, capacities[i]) << i;
  }
  ASSERT_EQ(list.count, 7);
  EXPECT_FLOAT_EQ(list.values[6], 6);
  EXPECT_EQ(list.units[5], 1);
  PDFormulaParaRelease(&list);
}

TEST(FormulaParserTest, InputsStartAsTheyShould) {
  CPDFormulaParser parser;
  EXPECT_FLOAT_EQ(parser.GetVar(), 1.0f);
  EXPECT_FLOAT_EQ(parser.GetBaseUnit(), 1.0f);
  EXPECT_FLOAT_EQ(parser.GetBaseUnit2(), 1.0f);
  parser.SetVar(0.25f);
  parser.SetBaseUnit(3, 4);
  EXPECT_FLOAT_EQ(parser.GetVar(), 0.25f);
  EXPECT_FLOAT_EQ(parser.GetBaseUnit(), 3);
  EXPECT_FLOAT_EQ(parser.GetBaseUnit2(), 4);
  unsigned char unit = 0;
  EXPECT_FLOAT_EQ(parser.ParseXYFormula("$*pi", unit, nullptr, 1, 0), 0.25f * 3.14159274f);
  EXPECT_TRUE(CPDFormulaParser::IsPPTMacro("$"));
  // The whole text has to be a macro name; a trailing space is enough to fail.
  EXPECT_FALSE(CPDFormulaParser::IsPPTMacro("#ppt_w "));
}

struct ColorCase {
  const char* text;
  unsigned char red, green, blue;
};

TEST(ColorStringTest, ReadsTheForms) {
  // Components keep their low eight bits, so 256 becomes 0 and -1 becomes 255, and missing ones
  // are 0. In a bare number green is the second byte and blue the third: 16711680 is 255 x 65536,
  // pure blue.
  const ColorCase cases[] = {
      {"RGB(255,0,128)", 255, 0, 128},
      {"  RGB(1,2,3)", 1, 2, 3},
      {"RGB(256,-1,3", 0, 255, 3},
      {"RGB(123456789012345678901,7,8)", 0, 7, 8},
      {"RGB(9)", 9, 0, 0},
      {"RGB(", 0, 0, 0},
      {"255", 0, 0, 0},
      {"16711680", 0, 0, 255},
      {"65280", 0, 255, 0},
      {"-1000000000000", 0, 0, 0},
      {"rgb(1,2,3)", 0, 0, 0},
      {"HSL(0,0,255)", 255, 255, 255},
      {"HSL(0,0,0)", 0, 0, 0},
  };
  for (const ColorCase& c : cases) {
    const tagPDColor color = CPDFormulaParser::ParseColorString(c.text);
    EXPECT_EQ(color.red, c.red) << c.text;
    EXPECT_EQ(color.green, c.green) << c.text;
    EXPECT_EQ(color.blue, c.blue) << c.text;
  }
  const tagPDColor black = CPDFormulaParser::ParseColorString(nullptr);
  EXPECT_EQ(black.red + black.green + black.blue, 0);
}

TEST(ColorStringTest, HslComponentsAreFractionsOf255) {
  uint8_t r = 0, g = 0, b = 0;
  HSLToRGB(85 / 255.0, 1.0, 128 / 255.0, &r, &g, &b);
  // 511 must count as full saturation, like 255. A hue of 85 is a third of the circle, which is
  // green, hence the last check.
  const tagPDColor color = CPDFormulaParser::ParseColorString("HSL(85,511,128)");
  EXPECT_EQ(color.red, r);
  EXPECT_EQ(color.green, g);
  EXPECT_EQ(color.blue, b);
  EXPECT_GT(color.green, color.red);
}

struct PathResult {
  bool ok;
  std::vector<tagPDPoint16> points;
  std::vector<unsigned char> types;
};

PathResult Parse(const CPDFormulaParser& parser, const char* text) {
  // Starts at a value other than 0, so that a failing parse is seen to reset the count.
  unsigned short count = 77;
  tagPDPoint16* points = nullptr;
  unsigned char* types = nullptr;
  PathResult result;
  result.ok = parser.ParseVMLPath(text, count, points, types);
  if (!result.ok) {
    EXPECT_EQ(count, 0) << text;
    EXPECT_EQ(points, nullptr) << text;
    EXPECT_EQ(types, nullptr) << text;
    return result;
  }
  result.points.assign(points, points + count);
  result.types.assign(types, types + count);
  // On success the caller owns both arrays and releases them with free, not delete. After a
  // failure both are null and nothing is left to release.
  std::free(points);
  std::free(types);
  return result;
}

class PathTest : public ::testing::Test {
 protected:
  // A point becomes x times 2 plus 100 and y times 3 plus 200, so 10 20 lands on 120, 260.
  void SetUp() override { parser.SetPPTInfo(100, 200, 0, 0, 0, 0, 0, 0, 2, 3, 0, 0); }
  CPDFormulaParser parser;
};

TEST_F(PathTest, ScalesAndMovesItsPoints) {
  const PathResult r = Parse(parser, "m 1 1 l 10 20 e");
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.points.size(), 2u);
  EXPECT_EQ(r.points[0].x, 102);
  EXPECT_EQ(r.points[0].y, 203);
  EXPECT_EQ(r.types[0], 2);
  EXPECT_EQ(r.points[1].x, 120);
  EXPECT_EQ(r.points[1].y, 260);
  EXPECT_EQ(r.types[1], 0);

  // Z adds no point and leaves the current command in force, so the pair after it is still of type
  // 1, as for C. Type 2 is a move, 0 a line, and 255 marks points that come before any command.
  const PathResult c = Parse(parser, "M0 0 C 1 1 2 2 Z -10 -0.5");
  ASSERT_TRUE(c.ok);
  ASSERT_EQ(c.types.size(), 4u);
  EXPECT_EQ(c.types[0], 2);
  EXPECT_EQ(c.types[1], 1);
  EXPECT_EQ(c.types[3], 1);
  EXPECT_EQ(c.points[3].x, 80);
  EXPECT_EQ(c.points[3].y, 199);  // -1.5 + 200 + 0.5

  const PathResult none = Parse(parser, "");
  EXPECT_TRUE(none.ok);
  EXPECT_TRUE(none.points.empty());
  const PathResult noCommand = Parse(parser, "5 5");
  ASSERT_TRUE(noCommand.ok);
  EXPECT_EQ(noCommand.types[0], 255);
}

TEST_F(PathTest, FailsOnAnOddCountOfNumbers) {
  // Each pair has to be complete before the next command letter: "m 1 z 1" has two numbers in all,
  // yet fails because z follows an x without its y.
  for (const char* text : {"m 1 1 l 10", "m 1 l 2 3", "m 1 z 1", "m 1 1 c 2"}) {
    EXPECT_FALSE(Parse(parser, text).ok) << text;
  }
}

TEST(PathLimitsTest, RefusesCoordinatesOutside16Bits) {
  CPDFormulaParser parser;
  // Factors of 1 and no offset let the numbers in the text reach the range check unchanged.
  parser.SetPPTInfo(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0);
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"m 32767 -32768", true}, {"m 32768 0", false},  {"m 0 40000", false},
      {"m 40000 0", false},     {"m 0 -40000", false}, {"m 99999999999999999999 0", false},
      {"m nan 0", false},       {"m inf 0", false},
      {"m 1e9 0", true},  // the letter e is ignored: 19
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(parser, c.text).ok, c.ok) << c.text;
  const PathResult edge = Parse(parser, "m 32767 -32768");
  ASSERT_EQ(edge.points.size(), 1u);
  EXPECT_EQ(edge.points[0].x, 32767);
  EXPECT_EQ(edge.points[0].y, -32767);  // -32767.5 truncated towards zero
}

TEST(PathLimitsTest, HoldsAtMost65535Points) {
  CPDFormulaParser parser;
  std::string text = "m";
  for (int i = 0; i < 65535; ++i) text += " 1 2";
  const PathResult full = Parse(parser, text.c_str());
  ASSERT_TRUE(full.ok);
  ASSERT_EQ(full.points.size(), 65535u);
  // The parser has had no SetPPTInfo, so its factors are 0 and each point falls on the origin.
  EXPECT_EQ(full.points.back().x, 0);
  // One more point would wrap the 16-bit count to 0, so the whole path is refused instead of being
  // cut short.
  text += " 1 2";
  EXPECT_FALSE(Parse(parser, text.c_str()).ok);
}

}  // namespace
