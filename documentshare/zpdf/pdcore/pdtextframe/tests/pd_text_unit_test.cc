#include "documentshare/zpdf/pdcore/pdtextframe/pd_text_unit.h"

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/pdtextframe/tests/pd_text_anim_test_util.h"

namespace {

using namespace pdtextanimtest;

class TextUnitTest : public TextAnimTest {
 protected:
  std::vector<CPDText*> Runs(const std::vector<std::wstring>& runs) {
    std::vector<CPDText*> out;
    int32_t x = 1000;
    for (const std::wstring& r : runs) {
      out.push_back(AddText(r, x, 2000));
      x += 100 * static_cast<int32_t>(r.size());
    }
    return out;
  }
  // A starved paragraph of the runs, bound to a box of its own.
  StarvedParagraph* Starved(int make, const std::vector<CPDText*>& texts) {
    StarvedParagraph* p = AddStarved(make, texts);
    Frame(AddBox(Ids({p})));
    return p;
  }
};

TEST_F(TextUnitTest, SplitByWordTable) {
  const struct {
    const char* name;
    std::vector<std::wstring> runs;
    Units units;
  } cases[] = {
      {"one run", {L"Hello big world"}, {{L"Hello"}, {L" big"}, {L" world"}}},
      {"a word carried into the next run", {L"Hel", L"lo world"}, {{L"Hel", L"lo"}, {L" world"}}},
      {"a trailing space belongs to no unit", {L"Hello ", L"world"}, {{L"Hello"}, {L"world"}}},
      {"a run that starts with a space joins the current unit", {L"Hello", L" world"}, {{L"Hello", L" world"}}},
      {"leading spaces stay with the first word", {L"  Hi there"}, {{L"  Hi"}, {L" there"}}},
      {"an all-space run ends a unit that holds text", {L"ab", L"  ", L"cd"}, {{L"ab"}, {L"cd"}}},
      {"an all-space paragraph keeps one empty unit", {L"   "}, {{}}},
      {"no runs at all", {}, {{}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPDParagraph* p = One(Runs(c.runs));
    EXPECT_EQ(p->GetWordCount(), static_cast<long>(c.units.size()));
    EXPECT_EQ(UnitsOf(p), c.units);
    // The text array is the pieces the units hold, in order.
    std::vector<CPDText*> pieces;
    for (size_t u = 0; u < p->GetTextUnitCount(); ++u) {
      for (CPDText* t : p->GetTextUnitAt(u)->GetTexts()) pieces.push_back(t);
    }
    if (!pieces.empty()) {
      EXPECT_EQ(p->GetTextArray(), pieces);
    }
  }
}

TEST_F(TextUnitTest, SplitByCharacterTable) {
  const struct {
    const char* name;
    std::vector<std::wstring> runs;
    uint8_t options;
    Units units;
  } cases[] = {
      {"forward", {L"a b"}, 0, {{L"a"}, {L" b"}}},
      {"walked backwards", {L"a b"}, 0x20, {{L"b"}, {L"a "}}},
      {"across runs, trailing spaces in no unit", {L"ab ", L"c"}, 0, {{L"a"}, {L"b"}, {L"c"}}},
      {"all spaces", {L"  "}, 0, {{}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CPDText*> texts = Runs(c.runs);
    for (CPDText* t : texts) {
      tagPDText r = t->GetPDTextStru();
      r.byOptions = static_cast<uint8_t>(r.byOptions | c.options);
      t->SetPDTextStru(r);
    }
    CPDParagraph* p = One(texts);
    EXPECT_EQ(p->InitializeTextXP(1), static_cast<long>(c.units.size()));
    EXPECT_EQ(UnitsOf(p), c.units);
  }
}

TEST_F(TextUnitTest, TheBulletGoesToTheFirstUnitThatReceivesText) {
  CPDText* bullet = AddText(L"*", 800, 2000);
  CPDParagraph* p = One({AddText(L"Hello big world", 1000, 2000)}, bullet);
  ASSERT_NE(p->GetBullet(), nullptr);
  ASSERT_EQ(p->InitializeTextXP(2), 3);
  EXPECT_EQ(p->GetTextUnitAt(0)->GetBullet(), p->GetBullet());
  EXPECT_EQ(p->GetTextUnitAt(1)->GetBullet(), nullptr);
  EXPECT_EQ(p->GetTextUnitAt(2)->GetBullet(), nullptr);
  // A paragraph of spaces keeps its bullet in no unit.
  CPDParagraph* blank = One({AddText(L"  ", 1000, 3000)}, AddText(L"*", 800, 3000));
  ASSERT_EQ(blank->InitializeTextXP(1), 1);
  EXPECT_EQ(blank->GetTextUnitAt(0)->GetBullet(), nullptr);
}

TEST_F(TextUnitTest, TheFirstSplitFixesTheKind) {
  CPDParagraph* p = One(Runs({L"ab cd"}));
  EXPECT_EQ(p->InitializeTextXP(2), 2);
  EXPECT_EQ(p->GetAnimUnitCount(1), 2);  // still the words
  EXPECT_EQ(p->InitializeTextXP(7), 2);
  CPDParagraph* q = One(Runs({L"ab cd"}));
  EXPECT_EQ(q->InitializeTextXP(7), 7);  // an unknown kind splits nothing
  EXPECT_EQ(q->GetTextUnitCount(), 0u);
  EXPECT_EQ(q->GetAnimUnitCount(1), 4);
  EXPECT_EQ(q->GetWordCount(), 4);  // the letters, once they exist
}

TEST_F(TextUnitTest, UninitializeGivesBackTheDisplayList) {
  std::vector<CPDText*> runs = Runs({L"Hel", L"lo world"});
  CPDParagraph* p = One(runs);
  ASSERT_EQ(p->InitializeTextXP(1), 10);
  EXPECT_NE(p->GetTextArray(), runs);
  p->UninitializeTextXP();
  EXPECT_EQ(p->GetTextUnitCount(), 0u);
  EXPECT_EQ(p->GetTextArray(), runs);
  // Splitting again works from the runs.
  EXPECT_EQ(p->InitializeTextXP(2), 2);
}

TEST_F(TextUnitTest, SplitThatRunsOutOfUnitsOwnsEveryCloneOnce) {
  // Three words, one unit: the later pieces stay in the clone list only.
  StarvedParagraph* p = Starved(1, Runs({L"aa bb cc"}));
  ASSERT_EQ(p->InitializeTextXP(2), 1);
  EXPECT_EQ(UnitsOf(p), (Units{{L"aa"}}));
  const std::vector<CPDText*> all = p->GetTextArray();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(TextOf(all[2]), L" cc");
  // The whole text still draws every piece.
  p->DrawXP(&gc, 0, static_cast<tagPDAnimObject*>(nullptr), page);
  EXPECT_EQ(TextCalls(recorder).size(), 3u);
  // Each clone is freed once, here and when the paragraph goes (ASan).
  p->UninitializeTextXP();
  EXPECT_EQ(p->GetTextArray().size(), 1u);
  EXPECT_EQ(p->InitializeTextXP(1), 0);  // no unit left to make
  EXPECT_TRUE(p->GetTextArray().size() == 1u);
  StarvedParagraph* q = Starved(2, Runs({L"ab"}));
  EXPECT_EQ(q->InitializeTextXP(1), 2);
  // Freed with the paragraph while still split.
}

TEST_F(TextUnitTest, WordToCharacterIndices) {
  const struct {
    const char* name;
    std::vector<std::wstring> runs;
    long word, first, last;
  } cases[] = {
      {"second word of one run", {L"ab cd"}, 1, 2, 3},
      {"a run end ends a word", {L"ab", L"cd"}, 1, 2, 3},
      {"spaces are not counted", {L"  ab   cde "}, 1, 2, 4},
      {"past the last word: the last word", {L"ab cd"}, 5, 2, 3},
      {"no word: first 0, last as given", {L"   "}, 0, 0, -10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPDParagraph* p = One(Runs(c.runs));
    long first = -10, last = -10;
    p->GetCharIndicesByWordIndex(c.word, first, last);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }
  // The runs ‹ab› + ‹cd› are two words for the mapping but one word unit.
  EXPECT_EQ(One(Runs({L"ab", L"cd"}))->GetWordCount(), 1);
}

TEST_F(TextUnitTest, UnitScaleRoundsHalfAwayFromZero) {
  // The paragraph adds a half and truncates; a unit rounds away from zero.
  CPDParagraph* p = Box({Runs({L"ab cd"})}, {}, 1, {0, 0}, {101, 41})[0];
  ASSERT_EQ(p->InitializeTextXP(2), 2);
  tagPDAnimObject unit = UnitTarget(0, 1);
  p->Scale(-0.5f, 1.5f, &unit);
  EXPECT_EQ(p->GetCurRefSize(&unit), (tagPDSize{-51, 62}));
  p->Scale(-0.5f, 1.5f, nullptr);
  EXPECT_EQ(p->GetCurRefSize(nullptr), (tagPDSize{-50, 62}));
  // The other unit is untouched.
  tagPDAnimObject other = UnitTarget(0, 0);
  EXPECT_EQ(p->GetCurRefSize(&other), (tagPDSize{101, 41}));
}

TEST_F(TextUnitTest, UnitFontsAndWeights) {
  CPDText* bullet = AddText(L"*", 800, 2000);
  CPDParagraph* p = One(Runs({L"ab cd"}), bullet);
  ASSERT_EQ(p->InitializeTextXP(2), 2);
  tagPDAnimObject first = UnitTarget(0, 0);
  // A unit's font name is its first text's, whatever bulletOnly says.
  const Block<uint32_t> ids({77, 88});
  unsigned long used = 9;
  p->ResetFontName(ids.data, ids.count, used, 1, &first);
  unsigned long n = 0;
  EXPECT_EQ(Take(p->GetFontName(n, 0, &first), n), (std::vector<uint32_t>{0xFFFFFFFFu}));
  p->ResetFontName(ids.data, ids.count, used, 0, &first);
  EXPECT_EQ(used, 1u);
  EXPECT_EQ(Take(p->GetFontName(n, 1, &first), n), (std::vector<uint32_t>{77}));
  // Weights: one per text, the bullet takes no part.
  const Block<uint16_t> weights({700});
  p->ResetFontWeight(weights.data, weights.count, used, &first);
  EXPECT_EQ(Take(p->GetFontWeight(n, &first), n), (std::vector<uint16_t>{700}));
  EXPECT_EQ(bullet->GetFontWeight(), 0);
}

}  // namespace
