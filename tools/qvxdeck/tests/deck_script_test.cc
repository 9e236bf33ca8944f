/*
 * Feeds deck scripts held as strings to the parser and checks the page structures it returns, or
 * the error text when it returns none. Accepted scripts are read field by field, including the
 * defaults that options left out fall back to. Refused scripts sit in tables of script and
 * expected error, where an entry matches if its text occurs anywhere in the message. The tests
 * share no state beyond the constant script, so they can run in any order, and none of them
 * creates the files that the scripts name.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/qvxdeck/deck_script.h"

namespace {

using qvxdeck::Colour;
using qvxdeck::Fill;
using qvxdeck::Page;
using qvxdeck::ParseScript;

// A script written out by hand, every command once.
constexpr const char* kScript = R"(# a comment
page title
text 1440 2200 600 DejaVu_Sans 700 1F3A93 | Quarterly  Review
embed DejaVu_Serif 400
page shapes
   # an indented comment
shape right-arrow 600 700 2400 1400 adjust=0.6,-0.25 fill=gradient:2060D0:A0C8FF line=202020:30:2 arrows=0:2 shadow=606060:120:-80
shape flow-decision 1 2 3 4 fill=pattern:5:3040C0:FFFFFF
shape oval 0 0 10 10 fill=picture:texture.png
page pictures
picture photo.jpg 1000 2000 6000 4500
page bullets
bullets 1000 1800 12400 8000 440 DejaVu_Sans 203040 build=click
item 1 | First
item 2 | Second, deeper
page pdf handout.pdf 3
)";

// Pages keep the order of their `page` lines, so the index into `pages` below follows `kScript`
// from top to bottom. The counts are asserted before anything is indexed, because a short vector
// would otherwise be read past its end.
TEST(DeckScript, EveryCommandReadsIntoItsFields) {
  std::string error;
  const auto script = ParseScript(kScript, &error);
  // Has to stop the test on failure: the lines after it dereference `script`, which holds nothing
  // when parsing fails.
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->pages.size(), 5u);
  const Page& title = script->pages[0];
  EXPECT_EQ(title.kind, Page::kTitle);
  ASSERT_EQ(title.texts.size(), 1u);
  EXPECT_EQ(title.texts[0].at.x, 1440);
  EXPECT_EQ(title.texts[0].at.y, 2200);
  EXPECT_EQ(title.texts[0].size, 600);
  EXPECT_EQ(title.texts[0].face, "DejaVu_Sans");
  EXPECT_EQ(title.texts[0].weight, 700);
  // The six hex digits split into pairs: 1F3A93 gives 0x1F, 0x3A, 0x93.
  EXPECT_EQ(title.texts[0].colour, (Colour{0x1F, 0x3A, 0x93}));
  // The blank after '|' is dropped, but the two blanks inside the words survive, so the words are
  // not split and joined again like the fields before the bar.
  EXPECT_EQ(title.texts[0].words, "Quarterly  Review");
  // Comparing the whole vector also fixes the count: the page's one `embed` line leaves exactly
  // one entry.
  EXPECT_EQ(title.embeds, (std::vector<qvxdeck::Embed>{{"DejaVu_Serif", 400}}));

  const Page& shapes = script->pages[1];
  ASSERT_EQ(shapes.shapes.size(), 3u);
  const auto& arrow = shapes.shapes[0];
  EXPECT_EQ(arrow.code, 33);
  EXPECT_EQ(arrow.at, (qvxdeck::Box{600, 700, 2400, 1400}));
  // Adjust values are fractions and may be negative; the list keeps the order written.
  EXPECT_EQ(arrow.adjust, (std::vector<double>{0.6, -0.25}));
  EXPECT_EQ(arrow.fill.kind, Fill::kGradient);
  EXPECT_EQ(arrow.fill.first, (Colour{0x20, 0x60, 0xD0}));
  EXPECT_EQ(arrow.fill.second, (Colour{0xA0, 0xC8, 0xFF}));
  // `line=202020:30:2` reads as colour, width 30, dash 2. The arrow heads come from the separate
  // `arrows=0:2`, whose second number is the end arrow.
  EXPECT_TRUE(arrow.line.present);
  EXPECT_EQ(arrow.line.width, 30);
  EXPECT_EQ(arrow.line.dash, 2);
  EXPECT_EQ(arrow.line.endArrow, 2);
  EXPECT_TRUE(arrow.shadow.present);
  EXPECT_EQ(arrow.shadow.dx, 120);
  EXPECT_EQ(arrow.shadow.dy, -80);
  EXPECT_EQ(shapes.shapes[1].code, 63);
  EXPECT_EQ(shapes.shapes[1].fill.kind, Fill::kPattern);
  EXPECT_EQ(shapes.shapes[1].fill.pattern, 5);
  // This shape has no `line=` option, and `present` staying false is what tells that apart from a
  // line that was given.
  EXPECT_FALSE(shapes.shapes[1].line.present);
  EXPECT_EQ(shapes.shapes[2].fill.kind, Fill::kPicture);
  EXPECT_EQ(shapes.shapes[2].fill.file, "texture.png");

  ASSERT_EQ(script->pages[2].pictures.size(), 1u);
  EXPECT_EQ(script->pages[2].pictures[0].file, "photo.jpg");
  // A page has one bullets box rather than a list, hence the `present` flag; a second `bullets`
  // line on the page is refused in the next test.
  const auto& bullets = script->pages[3].bullets;
  EXPECT_TRUE(bullets.present);
  EXPECT_TRUE(bullets.build);
  ASSERT_EQ(bullets.items.size(), 2u);
  EXPECT_EQ(bullets.items[1].level, 2);
  EXPECT_EQ(bullets.items[1].words, "Second, deeper");
  EXPECT_EQ(script->pages[4].kind, Page::kPdf);
  EXPECT_EQ(script->pages[4].pdfFile, "handout.pdf");
  // PDF pages are kept as written and count from 1; page 0 is refused in the next test.
  EXPECT_EQ(script->pages[4].pdfPage, 3);
}

// Line numbers in the messages count from 1. Bad arguments of a `page` line get the same message
// as an unknown kind, as `page pdf x.pdf 0` shows. A script without pages has no line to blame, so
// its message carries no number.
TEST(DeckScript, RefusedLinesNameTheLineAndWhy) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"", "no pages"},
      {"# only a comment\n", "no pages"},
      {"text 1 2 300 F 400 000000 | a\n", "line 1: a 'text' line before the first page"},
      {"page slides\n", "line 1: unknown page kind"},
      {"page title\nwobble\n", "line 2: unknown command 'wobble'"},
      {"page shapes\nshape hexagram 0 0 10 10\n", "line 2: unknown shape kind 'hexagram'"},
      {"page shapes\nshape oval 0 0 0 10\n", "line 2: bad shape frame"},
      {"page shapes\nshape oval 0 0 10 99999\n", "line 2: bad shape frame"},
      {"page shapes\nshape oval 0 0 10 10 fill=solid:12345\n", "line 2: bad shape option 'fill=solid:12345'"},
      {"page shapes\nshape oval 0 0 10 10 fill=picture:../secret.png\n", "bad shape option"},
      {"page shapes\nshape oval 0 0 10 10 fill=picture:/etc/passwd\n", "bad shape option"},
      {"page shapes\nshape oval 0 0 10 10 adjust=0.5,x\n", "bad shape option"},
      {"page shapes\nshape oval 0 0 10 10 adjust=1e10\n", "bad shape option"},
      {"page shapes\nshape oval 0 0 10 10 line=000000:0\n", "bad shape option"},
      {"page title\ntext 1 2 300 F 400 000000\n", "line 2: text wants"},
      {"page title\ntext 1 2 300 F 400 000000 |   \n", "line 2: no words after '|'"},
      {"page title\npicture a.png 0 0 10 10\n", "line 2: pictures belong on a pictures page"},
      {"page bullets\nshape oval 0 0 10 10\n", "line 2: shapes belong on a title or shapes page"},
      {"page pictures\npicture .hidden 0 0 10 10\n", "line 2: picture wants"},
      {"page bullets\nitem 1 | a\n", "line 2: an item before its bullets box"},
      {"page bullets\nbullets 0 0 10 10 300 F 000000\nbullets 0 0 10 10 300 F 000000\n", "line 3: one bullets box"},
      {"page bullets\nbullets 0 0 10 10 300 F 000000 build=fly\n", "unknown bullets option"},
      {"page bullets\nbullets 0 0 10 10 300 F 000000\nitem 6 | a\n", "line 3: item wants"},
      {"page pdf ../x.pdf 1\n", "line 1: unknown page kind"},
      {"page pdf x.pdf 0\n", "line 1: unknown page kind"},
      {"page title\nembed F\n", "line 2: embed wants FACE WEIGHT"},
      {"page title\nembed F 50\n", "line 2: embed wants FACE WEIGHT"},
      {"page title\nembed F 400 | a\n", "line 2: embed wants FACE WEIGHT"},
      {"page title\nembed F 400\nembed F 400\n", "line 3: that face is embedded already"},
      {"page pdf x.pdf 1\nembed F 400\n", "line 2: a PDF page has no text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Fresh for each case, so a message left by the previous one cannot satisfy the search below.
    std::string error;
    EXPECT_FALSE(ParseScript(c.script, &error));
    // A substring search, so entries may leave out the line number or the end of the message.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// Animations name shapes by their place on the page, counted from 1, and are stored in script
// order on the page they follow.
TEST(DeckScript, AnimationAndTransitionLinesReadIntoTheirFields) {
  using qvxdeck::AnimLine;
  std::string error;
  const auto script = ParseScript("page shapes\n"
                                  "shape oval 0 0 10 10\n"
                                  "shape star-5 20 0 10 10\n"
                                  "anim fade-in 1 700\n"
                                  "anim spin 2 800 -360 on=after\n"
                                  "anim path 1 1200 3000:400,100:50 on=with\n"
                                  "anim colour 2 500 2060D0 trigger=1\n"
                                  "transition 0x0201 speed=2\n"
                                  "page title\n"
                                  "transition 769\n",
                                  &error);
  ASSERT_TRUE(script) << error;
  const auto& a = script->pages[0].anims;
  ASSERT_EQ(a.size(), 4u);
  EXPECT_EQ(a[0].kind, AnimLine::kFadeIn);
  EXPECT_EQ(a[0].shape, 1);
  EXPECT_EQ(a[0].ms, 700);
  // With no `on=` option the animation starts on a click. A trigger of 0 means none, which cannot
  // clash with a shape because shape 0 does not exist.
  EXPECT_EQ(a[0].start, AnimLine::kOnClick);
  EXPECT_EQ(a[0].trigger, 0);
  EXPECT_EQ(a[1].kind, AnimLine::kSpin);
  EXPECT_EQ(a[1].degrees, -360);
  std::string edge_error;
  // The largest backward spin that is accepted: -3276 degrees is -32760 tenths, still within a
  // signed 16-bit value, while -3277 would be -32770 and is refused in the next test.
  const auto edge = ParseScript("page shapes\nshape oval 0 0 10 10\nanim spin 1 100 -3276\n", &edge_error);
  ASSERT_TRUE(edge) << edge_error;
  EXPECT_EQ(edge->pages[0].anims[0].degrees, -3276);
  EXPECT_EQ(a[1].start, AnimLine::kAfterPrevious);
  EXPECT_EQ(a[2].kind, AnimLine::kPath);
  EXPECT_EQ(a[2].start, AnimLine::kWithPrevious);
  // Each `x:y` pair becomes one point, in the order written.
  EXPECT_EQ(a[2].points, (std::vector<std::pair<int32_t, int32_t>>{{3000, 400}, {100, 50}}));
  EXPECT_EQ(a[3].kind, AnimLine::kColour);
  EXPECT_EQ(a[3].colour, (Colour{0x20, 0x60, 0xD0}));
  EXPECT_EQ(a[3].trigger, 1);
  EXPECT_TRUE(script->pages[0].transition.present);
  // Codes may be hexadecimal or decimal: 0x0201 is 513, and the second page's 769 is 0x0301. Speed
  // is 0 when left out.
  EXPECT_EQ(script->pages[0].transition.code, 0x0201);
  EXPECT_EQ(script->pages[0].transition.speed, 2);
  EXPECT_EQ(script->pages[1].transition.code, 769);
  EXPECT_EQ(script->pages[1].transition.speed, 0);
  EXPECT_TRUE(script->pages[1].anims.empty());
}

TEST(DeckScript, RefusedAnimationAndTransitionLines) {
  const std::string two = "page shapes\nshape oval 0 0 10 10\nshape oval 0 0 10 10\n";
  struct Case {
    // Owns its text, unlike the table above: `two + "..."` builds a temporary string, and a
    // pointer into it would dangle once the table is initialised.
    std::string script;
    const char* error;
  } cases[] = {
      {"page bullets\nanim fade-in 1 100\n", "line 2: animations belong on a title or shapes page"},
      {two + "anim fade-in 3 100\n", "line 4: no shape 3 on the page yet"},
      {"page shapes\nanim fade-in 1 100\nshape oval 0 0 10 10\n", "line 2: no shape 1"},
      {two + "anim fade-in 0 100\n", "anim wants"},
      {two + "anim fade-in 1 0\n", "anim wants"},
      {two + "anim fade-in 1\n", "anim wants"},
      {two + "anim wobble 1 100\n", "unknown animation 'wobble'"},
      {two + "anim spin 1 100\n", "spin wants DEGREES"},
      {two + "anim spin 1 100 0\n", "spin wants DEGREES"},
      {two + "anim spin 1 100 9000\n", "spin wants DEGREES"},
      // Ten turns do not fit the stored tenths of a degree.
      {two + "anim spin 1 100 3600\n", "spin wants DEGREES"},
      {two + "anim spin 1 100 -3277\n", "spin wants DEGREES"},
      {two + "anim path 1 100 10:x\n", "path wants"},
      {two + "anim path 1 100 10:10,\n", "path wants"},
      {two + "anim path 1 100 -5:10\n", "path wants"},
      {two + "anim colour 1 100 blue\n", "colour wants RRGGBB"},
      {two + "anim fade-in 1 100 on=hover\n", "unknown anim option 'on=hover'"},
      {two + "anim fade-in 1 100 trigger=3\n", "no trigger shape 3"},
      {two + "anim fade-in 1 100 | words\n", "anim takes no words"},
      {"page title\ntransition\n", "transition wants CODE"},
      {"page title\ntransition 0x10000\n", "transition wants CODE"},
      {"page title\ntransition -1\n", "transition wants CODE"},
      {"page title\ntransition 0xZZ\n", "transition wants CODE"},
      {"page title\ntransition 769 speed=3\n", "transition speed is 0, 1 or 2"},
      {"page title\ntransition 769 fast\n", "transition speed"},
      {"page title\ntransition 769\ntransition 770\n", "line 3: one transition a page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::string error;
    EXPECT_FALSE(ParseScript(c.script, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(DeckScript, PresetNamesMapToTheEngineCodes) {
  const std::pair<const char*, int> names[] = {{"rectangle", 1}, {"donut", 18},  {"arc", 25},
                                               {"star-5", 92},   {"oval", 9},   {"right-arrow-callout", 53},
                                               {"flow-terminator", 69}};
  for (const auto& [name, code] : names) EXPECT_EQ(qvxdeck::PresetCode(name), code) << name;
  // Names match exactly, including case: "rectangle" gives 1 above, while "Rectangle" gives no
  // code. The result is tested for being absent, not for being zero.
  EXPECT_FALSE(qvxdeck::PresetCode("Rectangle"));
  EXPECT_FALSE(qvxdeck::PresetCode(""));
}

}  // namespace
