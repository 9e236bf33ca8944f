/*
 * Checks how a paragraph is cut into words or characters for a text build, and how those parts are
 * measured, moved and drawn. Each test makes texts with fixed advances and has Bound put them in a
 * paragraph, a box and a shape group whose build names the unit. The test then reads the lists
 * back from the paragraph, or asks for a location, draws, and compares the text calls the recorder
 * kept. Expected positions follow from an advance of 100 per character and a text height of 250.
 */
#include "documentshare/zpdf/pdcore/pdtextframe/pd_word.h"

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/pdtextframe/tests/pd_text_frame_test_util.h"

namespace {

using namespace pdtextframetest;

// A piece as (text number, first, count).
struct Piece {
  int text;
  unsigned long first, count;
  bool operator==(const Piece&) const = default;
};

class WordTest : public TextFrameTest {
 protected:
  // A paragraph of the texts, bound to a box whose group builds by unit.
  CPDParagraph* Bound(const std::vector<CPDText*>& texts, unsigned char unit, CPDText* bullet = nullptr) {
    CPDParagraph* p = AddParagraph(texts, 1, bullet);
    // The tests read the word list after unit 1 and the character list after unit 2; unit 0 serves
    // the test that only needs the count. Frame gives the build to the group before it binds the
    // box, so the unit is known by then.
    const tagPDTextAnimation build{16, unit, 0, 0};
    Frame(AddBox(Ids({p})), false, &build);
    return p;
  }
  // Flattens the word list into plain values that can be compared with a table, naming each
  // piece's text by its place in texts.
  static std::vector<std::vector<Piece>> Words(CPDParagraph* p, const std::vector<CPDText*>& texts) {
    std::vector<std::vector<Piece>> out;
    for (size_t w = 0; w < p->GetWordListSize(); ++w) {
      CPDWord* word = p->GetWordAt(w);
      std::vector<Piece> pieces;
      for (size_t i = 0; i < word->GetPieceCount(); ++i) {
        // A piece whose text is not in texts gets the number texts.size(), which fails the
        // comparison instead of matching by chance.
        const int n = static_cast<int>(std::find(texts.begin(), texts.end(), word->GetPieceText(i)) - texts.begin());
        pieces.push_back({n, word->GetPieceFirst(i), word->GetPieceCount(i)});
      }
      out.push_back(pieces);
    }
    return out;
  }
};

TEST_F(WordTest, WordCutTable) {
  const struct {
    const char* name;
    std::vector<std::wstring> runs;
    // One inner list per word, holding its pieces. A count of 0 is a real expectation: with
    // "Hello" and " world" the first word runs on into text 1 as {1, 0, 0} before the space there
    // ends it.
    std::vector<std::vector<Piece>> words;
    long characters;
  } cases[] = {
      {"one run", {L"Hello brave world"}, {{{0, 0, 5}}, {{0, 6, 5}}, {{0, 12, 5}}}, 15},
      {"a word carried across two texts", {L"Hel", L"lo world"}, {{{0, 0, 3}, {1, 0, 2}}, {{1, 3, 5}}}, 10},
      {"a text that begins with a space", {L"Hello", L" world"}, {{{0, 0, 5}, {1, 0, 0}}, {{1, 1, 5}}}, 10},
      {"a paragraph that begins with a space", {L"  Hi"}, {{{0, 0, 0}}, {{0, 2, 2}}}, 2},
      {"spaces between and after", {L"a  b  "}, {{{0, 0, 1}}, {{0, 3, 1}}}, 2},
      {"an all-space paragraph", {L"   "}, {{{0, 0, 0}}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CPDText*> texts;
    for (const std::wstring& r : c.runs) texts.push_back(AddText(r, 1000, 2000));
    CPDParagraph* p = Bound(texts, 1);
    EXPECT_EQ(Words(p, texts), c.words);
    // The count leaves spaces out even though the build is by word: "Hello brave world" has 17
    // characters and counts 15.
    EXPECT_EQ(p->GetCharacterCount(), c.characters);
  }
}

TEST_F(WordTest, AllSpaceParagraphCountsItsCharactersAgainEachCall) {
  CPDText* t = AddText(L"   ", 1000, 2000);
  CPDParagraph* p = Bound({t}, 0);
  EXPECT_EQ(p->GetCharacterCount(), 0);
  // A result of 0 is not kept, so the new string is counted and gives 2. That 2 is kept, which is
  // why "abcd" does not raise it to 4.
  ASSERT_TRUE(t->SetString(L"a b", 3));
  EXPECT_EQ(p->GetCharacterCount(), 2);
  ASSERT_TRUE(t->SetString(L"abcd", 4));
  EXPECT_EQ(p->GetCharacterCount(), 2);  // counted once it is not 0
}

TEST_F(WordTest, CharacterCutSkipsSpacesAndOnlyTheFirstCarriesTheBullet) {
  CPDText* bullet = AddText(L"*", 800, 2000);
  CPDText* a = AddText(L"ab c", 1000, 2000);
  CPDText* b = AddText(L" d", 1400, 2000);
  CPDParagraph* p = Bound({a, b}, 2, bullet);
  ASSERT_EQ(p->GetCharacterListSize(), 4u);
  // The index is the position in the text's own string with spaces included, and it starts again
  // in each text: 'c' is 3 in "ab c" and 'd' is 1 in " d".
  const std::pair<CPDText*, unsigned long> want[] = {{a, 0}, {a, 1}, {a, 3}, {b, 1}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(p->GetCharacterAt(i)->GetText(), want[i].first);
    EXPECT_EQ(p->GetCharacterAt(i)->GetIndex(), want[i].second);
    EXPECT_EQ(p->GetCharacterAt(i)->GetBulletText(), i == 0 ? bullet : nullptr);
  }
  // Words of a paragraph with a bullet: the first word only.
  CPDParagraph* words = Bound({AddText(L"x y", 1000, 3000)}, 1, bullet);
  ASSERT_EQ(words->GetWordListSize(), 2u);
  EXPECT_EQ(words->GetWordAt(0)->GetBulletText(), bullet);
  EXPECT_EQ(words->GetWordAt(1)->GetBulletText(), nullptr);
  CPDParagraph* plain = Bound({AddText(L"x y", 1000, 3000)}, 1);
  EXPECT_EQ(plain->GetWordAt(0)->GetBulletText(), nullptr);
}

TEST_F(WordTest, BoundsOfWordsAndCharacters) {
  // "brave" is characters 6 to 10 of a run at (1000, 2000): (1600, 2000)-(2100, 2250).
  CPDText* t = AddText(L"Hello brave world", 1000, 2000);
  CPDParagraph* p = Bound({t}, 1);
  EXPECT_EQ(p->GetWordAt(1)->GetBoundRect(), (tagPDRect{1600, 2000, 2100, 2250}));
  // Grown by a 32nd: 500 >> 5 = 15, 250 >> 5 = 7.
  EXPECT_EQ(p->GetWordBoundRectAt(1), (tagPDRect{1585, 1993, 2115, 2257}));
  // Italic: 0.239 of the height more on the right.
  CPDParagraph* slanted = Bound({AddText(L"ab cd", 1000, 3000, 0, 0x01)}, 1);
  // The word starts after three characters, at 1000 + 300, and the slant adds 0.239 * 250 = 59.75,
  // cut to 59.
  EXPECT_EQ(slanted->GetWordAt(1)->GetBoundRect(), (tagPDRect{1300, 3000, 1500 + 59, 3250}));
  // An index equal to the list size is already out of range and gives an empty rectangle.
  EXPECT_EQ(p->GetWordBoundRectAt(p->GetWordListSize()), (tagPDRect{0, 0, 0, 0}));

  CPDParagraph* letters = Bound({AddText(L"Hello brave", 1000, 2000)}, 2);
  // List index 5 is string index 6, because the space has no entry: 1000 + 6 * 100 = 1600.
  EXPECT_EQ(letters->GetCharacterAt(5)->GetBoundRect(), (tagPDRect{1600, 2000, 1700, 2250}));  // 'b'
  // "Hello brave" yields ten characters, so 10 is one past the last.
  EXPECT_EQ(letters->GetCharacterBoundRectAt(10), (tagPDRect{0, 0, 0, 0}));
}

TEST_F(WordTest, WordDrawsItsPiecesOnceAtTheRequestThenInPlace) {
  CPDText* t = AddText(L"Hello brave world", 1000, 2000);
  CPDParagraph* p = Bound({t}, 1);
  // About the bottom-right (2100, 2250) at half size.
  p->AdjustCurWordLocation(1, 1, 5, 0, 0, 0.5f, 0.5f);
  p->DrawWordAt(&gc, 1);
  // Sets the text back to full size, so the second draw shows only whether the word still holds
  // the request.
  t->AdjustZoomRatio(1.0f, 1.0f);
  p->DrawWordAt(&gc, 1);
  // With three words, -1 and 3 lie just outside the list on either side and must add no call to
  // the recorder.
  p->DrawWordAt(&gc, -1);
  p->DrawWordAt(&gc, 3);
  const std::vector<TextCall> calls = TextCalls(recorder);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].text, L"brave");
  // Half size about the bottom-right: 2100 - 500 / 2 = 1850 across and 2250 - 250 / 2 = 2125 down.
  EXPECT_EQ(calls[0].x, 1850);
  EXPECT_EQ(calls[0].y, 2125);
  EXPECT_EQ(calls[1].x, 1600);
  EXPECT_EQ(calls[1].y, 2000);
}

TEST_F(WordTest, EveryCharacterTakesARequestForAllOnce) {
  CPDText* t = AddText(L"ab", 1000, 2000);
  CPDParagraph* p = Bound({t}, 2);
  // Each about its own bottom-right at half size.
  p->AdjustCurCharacterLocation(-1, 1, 5, 0, 0, 0.5f, 0.5f);
  // The index -1 above addressed all characters, and each keeps its own copy of the request until
  // it is drawn; drawing 'a' must not use up the one for 'b'.
  for (long i = 0; i < 2; ++i) p->DrawCharacterAt(&gc, i);
  t->AdjustZoomRatio(1.0f, 1.0f);
  for (long i = 0; i < 2; ++i) p->DrawCharacterAt(&gc, i);
  const std::vector<TextCall> calls = TextCalls(recorder);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].text, L"a");
  // 'a' spans 1000 to 1100, so halving about its right edge gives 1050; 'b' spans 1100 to 1200 and
  // gives 1150.
  EXPECT_EQ(calls[0].x, 1050);
  EXPECT_EQ(calls[1].text, L"b");
  EXPECT_EQ(calls[1].x, 1150);
  EXPECT_EQ(calls[1].y, 2125);
  EXPECT_EQ(calls[2].x, 1000);
  EXPECT_EQ(calls[3].x, 1100);
}

TEST_F(WordTest, VerticalTextRunsDownItsColumn) {
  // A vertical run at (1000, 2000) stands in (750, 2000)-(1000, 2400).
  CPDText* t = AddText(L"a bc", 1000, 2000, kPDTextVertical);
  CPDParagraph* p = Bound({t}, 1);
  ASSERT_EQ(p->GetWordListSize(), 2u);
  // Advances run downwards here, so the word's two characters after "a " cover 2000 + 200 to 2000
  // + 400, while the width is the font height.
  EXPECT_EQ(p->GetWordAt(1)->GetBoundRect(), (tagPDRect{750, 2200, 1000, 2400}));
  // In place about the top-left: the column's left plus the font height.
  p->AdjustCurWordLocation(1, 1, 1, 0, 0, 1.0f, 1.0f);
  p->DrawWordAt(&gc, 1);
  const std::vector<TextCall> calls = TextCalls(recorder);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, L"bc");
  EXPECT_EQ(calls[0].x, 750 + kHeight);
  EXPECT_EQ(calls[0].y, 2200);
}

TEST_F(WordTest, ARunCountPastItsStringReadsOnlyTheString) {
  CPDText* t = AddText(L"ab cd", 1000, 2000);
  tagPDText r = t->GetPDTextStru();
  // The string has five characters, so a cut that trusted this count would read far past its end.
  r.dwCount = 4000;
  t->SetPDTextStru(r);
  CPDParagraph* p = Bound({t}, 1);
  EXPECT_EQ(p->GetWordListSize(), 2u);
  EXPECT_EQ(p->GetCharacterCount(), 4);
}

}  // namespace
