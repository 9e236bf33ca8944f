// Tag replacement of a paragraph: which raw texts hold a tag, the cut into
// plain and tag pieces, values replaced once and again, the re-wrap of a
// long value and the paragraphs below moved by the change of height.
#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_string_object.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdtextframe/tests/pd_text_frame_test_util.h"
#include "platform/gfx/fixed_text_measurer.h"

namespace {

using namespace pdtextframetest;

std::wstring StringOf(CPDText* t) {
  const wchar_t* s = t->GetString();
  return s != nullptr ? std::wstring(s, wcsnlen(s, t->GetPDTextStru().dwCount)) : std::wstring();
}

class ParagraphTagTest : public TextFrameTest {
 protected:
  void SetUp() override {
    TextFrameTest::SetUp();
    platform::gfx::TextMeasurer::SetCurrent(&measurer);
  }
  void TearDown() override {
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
    TextFrameTest::TearDown();
  }
  // The raw text, little-endian UTF-16, as the record stores it.
  static void GiveRawText(CPDParagraph* p, const Bytes& utf16) {
    auto* buffer = static_cast<unsigned char*>(PDAllocMem(utf16.empty() ? 1 : utf16.size()));
    std::copy(utf16.begin(), utf16.end(), buffer);
    tagPDParagraph rec = p->GetPDParagraphStru();
    rec.textLength = static_cast<uint32_t>(utf16.size() / 2);
    p->SetPDParagraphStru(rec);
    p->SetExtraData(nullptr, 0, buffer, utf16.size());
  }
  static Bytes Utf16(const std::wstring& s) {
    Bytes b;
    for (wchar_t c : s) {
      b.push_back(static_cast<unsigned char>(c & 0xFF));
      b.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));
    }
    return b;
  }
  // A paragraph of one text per line (each string at y = top + 480 k),
  // raw text the strings joined, in a box of its own (1000 twips wide).
  CPDParagraph* Tagged(const std::vector<std::wstring>& lines, int32_t top = 0) {
    std::vector<CPDText*> texts;
    std::wstring raw;
    for (size_t k = 0; k < lines.size(); ++k) {
      texts.push_back(AddText(lines[k], 0, top + static_cast<int32_t>(480 * k)));
      raw += lines[k];
    }
    CPDParagraph* p = AddParagraph(texts);
    GiveRawText(p, Utf16(raw));
    return p;
  }
  std::vector<std::wstring> Pieces(CPDParagraph* p) {
    std::vector<std::wstring> out;
    for (CPDText* t : p->GetStringText()) out.push_back(StringOf(t));
    return out;
  }
  void Cut(CPDParagraph* p) {
    p->RestoreStringText();
    p->UninitializeStringText();
    p->InializeTag(&doc);
  }

  platform::gfx::FixedTextMeasurer measurer{0.5};
};

TEST_F(ParagraphTagTest, RawTextHoldsATagOnlyWithAClosingBracketAfterAnOpeningOne) {
  struct Case {
    const char* utf16;
    bool tagged;
  } cases[] = {
      {"4300 5B00 6100 5D00", true},       // "C[a]"
      {"5B00 5D00", true},                 // "[]"
      {"5D00 6100 5B00", false},           // "]a["
      {"4400 5B00 7800", false},           // "D[x"
      {"4100 4200", false},                // "AB"
      {"5D00 5B00 6200 5D00", true},       // "][b]"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf16);
    auto* p = new CPDParagraph;
    Add(p);
    GiveRawText(p, Hex(c.utf16));
    EXPECT_EQ(p->HasTagName(), c.tagged);
  }
  auto* bare = new CPDParagraph;
  Add(bare);
  EXPECT_FALSE(bare->HasTagName());
  // A length larger than the bytes held reads only what is there.
  auto* p = new CPDParagraph;
  Add(p);
  GiveRawText(p, Hex("5B00 6100"));
  tagPDParagraph rec = p->GetPDParagraphStru();
  rec.textLength = 1000;
  p->SetPDParagraphStru(rec);
  EXPECT_FALSE(p->HasTagName());
}

TEST_F(ParagraphTagTest, OnlyTheExactBracketedNamesAreTheKnownTags) {
  struct Case {
    const wchar_t* name;
    bool tel, itfn;
  } cases[] = {
      {L"[teleconference info]", true, false}, {L"(teleconference info)", false, false},
      {L"%teleconference info%", false, false}, {L"[Teleconference info]", false, false},
      {L"[teleconference info] ", false, false}, {L"[itfn link]", false, true},
      {L"[itfn link", false, false},            {nullptr, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsTelConferenceTag(c.name), c.tel);
    EXPECT_EQ(IsITFNTag(c.name), c.itfn);
  }
}

TEST_F(ParagraphTagTest, TextsAreCutIntoPlainAndTagPieces) {
  struct Case {
    std::wstring text;
    std::vector<std::wstring> pieces;
    std::vector<int> tagIndex;  // -1 for a plain piece
  } cases[] = {
      {L"Call [teleconference info] now", {L"Call ", L"[teleconference info]", L" now"}, {-1, 0, -1}},
      {L"Dial [x", {L"Dial [x"}, {-1}},
      {L"a [b] c [d]", {L"a ", L"[b]", L" c ", L"[d]"}, {-1, 0, -1, 1}},
      {L"[b]", {L"[b]"}, {0}},
      {L"x ]y", {L"x ]y"}, {-1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pieces.size() << " pieces");
    CPDParagraph* p = Tagged({c.text});
    Frame(AddBox(Ids({p})));
    CPDText* original = p->GetStringText().at(0);
    Cut(p);
    EXPECT_EQ(Pieces(p), c.pieces);
    ASSERT_EQ(p->GetStringText().size(), c.tagIndex.size());
    for (size_t i = 0; i < c.tagIndex.size(); ++i) {
      CPDText* t = p->GetStringText()[i];
      EXPECT_NE(t, original);
      if (c.tagIndex[i] < 0) {
        EXPECT_EQ(t->GetTagName(), nullptr);
      } else {
        ASSERT_NE(t->GetTagName(), nullptr);
        EXPECT_EQ(std::wstring(t->GetTagName()), c.pieces[i]);
        EXPECT_EQ(t->GetTagIndex(), c.tagIndex[i]);
        EXPECT_EQ(t->GetFontWeight(), original->GetFontWeight() + 5);
      }
    }
    EXPECT_EQ(p->GetTextsBeforeReplacement(), (std::vector<CPDText*>{original}));
    // Pieces keep their place on the line: the tag of the first case
    // starts after "Call " (five advances).
    if (c.pieces.size() == 3) {
      EXPECT_EQ(p->GetStringText()[1]->GetPDTextStru().x, 5 * kAdvance);
    }
  }
}

TEST_F(ParagraphTagTest, ClosingBracketOnlyBeforeTheOpeningOneIsNoTag) {
  CPDParagraph* p = Tagged({L"x ] y [ z"});
  Frame(AddBox(Ids({p})));
  CPDText* original = p->GetStringText().at(0);
  p->SetTagName(L"[y]", L"value", &doc);
  EXPECT_EQ(p->GetStringText(), (std::vector<CPDText*>{original}));
  EXPECT_FALSE(p->HasTagData());
}

TEST_F(ParagraphTagTest, ValueReplacesTheTagPieceAndFollowingTextMovesAfterIt) {
  CPDParagraph* p = Tagged({L"Hi [name]!"});
  Frame(AddBox(Ids({p})));
  p->SetTagName(L"[name]", L"Ann", &doc);
  ASSERT_EQ(Pieces(p), (std::vector<std::wstring>{L"Hi ", L"Ann", L"!"}));
  EXPECT_TRUE(p->HasTagData());
  CPDText* value = p->GetStringText()[1];
  CPDText* bang = p->GetStringText()[2];
  EXPECT_EQ(value->GetPDTextStru().x, 3 * kAdvance);
  EXPECT_EQ(bang->GetPDTextStru().x, value->GetTextRect().right);
  EXPECT_EQ(bang->GetPDTextStru().y, 0);
  // The advances follow the new string, one each.
  EXPECT_EQ(value->GetDeltaBufferSize(), 3u * 4);
  // Another tag leaves it alone.
  p->SetTagName(L"[other]", L"zzz", &doc);
  EXPECT_EQ(StringOf(p->GetStringText()[1]), L"Ann");
}

TEST_F(ParagraphTagTest, LongValueWrapsAndASecondValueRemovesItsContinuationLines) {
  // Four lines of room: the value may take two without an ellipsis.
  CPDParagraph* p = Tagged({L"[name]", L"", L"", L"", L"end"});
  Frame(AddBox(Ids({p})));
  const std::wstring value(30, L'W');
  p->SetTagName(L"[name]", value.c_str(), &doc);
  std::vector<CPDText*> pieces;
  std::wstring joined;
  for (CPDText* t : p->GetStringText()) {
    if (t->GetTagName() == nullptr) continue;
    pieces.push_back(t);
    joined += StringOf(t);
  }
  ASSERT_GE(pieces.size(), 2u);
  EXPECT_EQ(joined, value);
  const int32_t lineHeight = p->GetLineHeight();
  for (size_t k = 0; k < pieces.size(); ++k) {
    EXPECT_EQ(pieces[k]->GetTagIndex(), 0);
    EXPECT_EQ(pieces[k]->GetPDTextStru().y, static_cast<int32_t>(k) * lineHeight);
    EXPECT_LE(pieces[k]->GetTextRect().right, 1000);
  }

  p->SetTagName(L"[name]", L"Bo", &doc);
  std::vector<std::wstring> tags;
  for (CPDText* t : p->GetStringText()) {
    if (t->GetTagName() != nullptr) tags.push_back(StringOf(t));
  }
  EXPECT_EQ(tags, (std::vector<std::wstring>{L"Bo"}));

  // Undone, the pieces go; bound again, the paragraph shows its own texts
  // and cuts them afresh.
  p->UnInitializeTagData();
  EXPECT_FALSE(p->HasTagData());
  EXPECT_TRUE(p->GetTextsBeforeReplacement().empty());
  EXPECT_TRUE(p->GetStringText().empty());
  p->InitializeText(nullptr);
  EXPECT_EQ(StringOf(p->GetStringText().at(0)), L"[name]");
  p->SetTagName(L"[name]", L"Cy", &doc);
  EXPECT_EQ(StringOf(p->GetStringText().at(0)), L"Cy");
}

// A replacement while the paragraph is split by word cuts the units'
// clones. Freeing them must not leave the paragraph holding them: the
// pieces stay shown, and undoing puts the paragraph's own texts back.
TEST_F(ParagraphTagTest, ReplacementDuringASplitOutlivesTheClones) {
  CPDParagraph* p = Tagged({L"Hi [n] yo"});
  Frame(AddBox(Ids({p})));
  CPDText* own = p->GetStringText().at(0);
  ASSERT_EQ(p->InitializeTextXP(2), 3);
  const std::vector<CPDText*> clones = p->GetTextArray();
  ASSERT_EQ(clones.size(), 3u);

  p->SetTagName(L"[n]", L"Ann", &doc);
  ASSERT_TRUE(p->HasTagData());
  EXPECT_EQ(p->GetTextsBeforeReplacement(), clones);
  EXPECT_EQ(Pieces(p), (std::vector<std::wstring>{L"Hi", L" ", L"Ann", L" yo"}));
  // While split the units' clones are what is drawn.
  EXPECT_EQ(p->GetTextArray(), clones);

  p->UninitializeTextXP();
  EXPECT_EQ(p->GetTextsBeforeReplacement(), (std::vector<CPDText*>{own}));
  // The display list is the pieces; each is read here (ASan: none is a
  // freed clone).
  EXPECT_EQ(p->GetTextArray(), p->GetStringText());
  EXPECT_EQ(Pieces(p), (std::vector<std::wstring>{L"Hi", L" ", L"Ann", L" yo"}));

  // A second value goes into the same pieces, no new cut.
  p->SetTagName(L"[n]", L"Bo", &doc);
  EXPECT_EQ(Pieces(p), (std::vector<std::wstring>{L"Hi", L" ", L"Bo", L" yo"}));
  EXPECT_EQ(p->GetTextsBeforeReplacement(), (std::vector<CPDText*>{own}));

  p->UnInitializeTagData();
  EXPECT_FALSE(p->HasTagData());
  EXPECT_TRUE(p->GetTextsBeforeReplacement().empty());
  EXPECT_TRUE(p->GetStringText().empty());
  EXPECT_EQ(StringOf(own), L"Hi [n] yo");
  p->InitializeText(nullptr);
  EXPECT_EQ(p->GetStringText(), (std::vector<CPDText*>{own}));
  // And it cuts afresh from its own text.
  p->SetTagName(L"[n]", L"Cy", &doc);
  EXPECT_EQ(Pieces(p), (std::vector<std::wstring>{L"Hi ", L"Cy", L" yo"}));
}

// Undone while still split, the cut gives back the paragraph's own texts,
// not the clones the units are about to free.
TEST_F(ParagraphTagTest, UndoDuringASplitGivesBackTheParagraphsOwnTexts) {
  CPDParagraph* p = Tagged({L"Hi [n] yo"});
  Frame(AddBox(Ids({p})));
  CPDText* own = p->GetStringText().at(0);
  ASSERT_EQ(p->InitializeTextXP(2), 3);
  p->SetTagName(L"[n]", L"Ann", &doc);
  // The pieces go and the list is empty; the own text stays the page's.
  p->UnInitializeTagData();
  EXPECT_TRUE(p->GetStringText().empty());
  EXPECT_EQ(StringOf(own), L"Hi [n] yo");
  p->UninitializeTextXP();
  p->InitializeText(nullptr);
  EXPECT_EQ(p->GetTextArray(), (std::vector<CPDText*>{own}));
  // Split again, the units are cut from the paragraph's own text.
  ASSERT_EQ(p->InitializeTextXP(2), 3);
  p->SetTagName(L"[n]", L"Bo", &doc);
  p->UninitializeTextXP();
  EXPECT_EQ(Pieces(p), (std::vector<std::wstring>{L"Hi", L" ", L"Bo", L" yo"}));
}

// A cut made from a split's clones, undone, cut again while the units live
// and then kept past the units' end: every piece is freed once
// (LeakSanitizer) and the later values go into the pieces kept.
TEST_F(ParagraphTagTest, ACutKeptPastTheSplitItWasMadeFromIsReused) {
  CPDParagraph* p = Tagged({L"Hi [n] yo"});
  Frame(AddBox(Ids({p})));
  ASSERT_EQ(p->InitializeTextXP(2), 3);
  p->SetTagName(L"[n]", L"Ann", &doc);
  p->UnInitializeTagData();
  EXPECT_TRUE(p->GetStringText().empty());
  // Cut again from the units' clones, which then go.
  p->SetTagName(L"[n]", L"Bo", &doc);
  p->UninitializeTextXP();
  ASSERT_TRUE(p->HasTagData());
  p->SetTagName(L"[n]", L"Cy", &doc);
  EXPECT_EQ(Pieces(p), (std::vector<std::wstring>{L"Hi", L" ", L"Cy", L" yo"}));
}

// Binding the texts again lets go of the pieces cut from the earlier
// binding (LeakSanitizer) and leaves nothing to undo later, which would
// otherwise delete the page's own texts.
TEST_F(ParagraphTagTest, BindingTheTextsAgainDropsTheCut) {
  CPDParagraph* p = Tagged({L"Hi [n] yo"});
  Frame(AddBox(Ids({p})));
  CPDText* own = p->GetStringText().at(0);
  ASSERT_EQ(p->InitializeTextXP(2), 3);
  p->SetTagName(L"[n]", L"Ann", &doc);
  ASSERT_TRUE(p->HasTagData());
  p->InitializeText(nullptr);
  EXPECT_FALSE(p->HasTagData());
  EXPECT_TRUE(p->GetTextsBeforeReplacement().empty());
  EXPECT_EQ(p->GetStringText(), (std::vector<CPDText*>{own}));
  p->UnInitializeTagData();
  EXPECT_EQ(StringOf(own), L"Hi [n] yo");
}

// A matching teleconference tag gives no lines here: the pen stays where
// it was, so the text after the tag follows the text before it.
TEST_F(ParagraphTagTest, AMatchingTeleconferenceTagLeavesThePenWhereItWas) {
  CPDParagraph* p = Tagged({L"Dial [teleconference info] now"});
  Frame(AddBox(Ids({p})));
  p->SetTagName(L"[teleconference info]", L"555", &doc);
  ASSERT_EQ(Pieces(p), (std::vector<std::wstring>{L"Dial ", L"555", L" now"}));
  CPDText* dial = p->GetStringText()[0];
  CPDText* after = p->GetStringText()[2];
  EXPECT_EQ(after->GetPDTextStru().x, dial->GetTextRect().right);

}

TEST_F(ParagraphTagTest, WrappedPieceLeavingTheParagraphEndsInAnEllipsis) {
  CPDParagraph* p = Tagged({L"[name]"});
  Frame(AddBox(Ids({p})));
  p->SetTagName(L"[name]", std::wstring(40, L'W').c_str(), &doc);
  ASSERT_EQ(p->GetStringText().size(), 1u);
  const std::wstring s = StringOf(p->GetStringText()[0]);
  ASSERT_GT(s.size(), 3u);
  EXPECT_EQ(s.substr(s.size() - 3), L"...");
  EXPECT_EQ(s.find_first_not_of(L'W'), s.size() - 3);
  EXPECT_EQ(p->GetStringText()[0]->GetDeltaBufferSize(), 4 * s.size());
}

// The piece that would leave the paragraph ends in an ellipsis only when
// it has more than three characters: the text before the tag leaves room
// for three (700 of 1000 twips used) or four (600) characters of the value.
TEST_F(ParagraphTagTest, OnlyAPieceOfMoreThanThreeCharactersTakesTheEllipsis) {
  const struct {
    const wchar_t* text;
    std::vector<std::wstring> pieces;
  } cases[] = {
      {L"abcdefg[n]", {L"abcdefg", L"WWW", L"WWW"}},
      {L"abcdef[n]", {L"abcdef", L"W..."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(c.text).size());
    CPDParagraph* p = Tagged({c.text});
    Frame(AddBox(Ids({p})));
    p->SetTagName(L"[n]", L"WWWWWW", &doc);
    EXPECT_EQ(Pieces(p), c.pieces);
  }
}

TEST_F(ParagraphTagTest, ValueBeyondTheCharacterCountIsCutToWhatFits) {
  CPDParagraph* p = Tagged({L"[a]"});
  Frame(AddBox(Ids({p})));
  // Wider than any line: only the value's own piece is looked at.
  CPDTextBox* box = p->GetTextBox();
  ASSERT_NE(box, nullptr);
  const std::wstring huge(40000, L'x');
  p->SetTagName(L"[a]", huge.c_str(), &doc);
  size_t total = 0;
  for (CPDText* t : p->GetStringText()) {
    const tagPDText& r = t->GetPDTextStru();
    EXPECT_LE(r.dwCount, 32767u);
    EXPECT_EQ(t->GetDeltaBufferSize(), 4 * r.dwCount);
    total += StringOf(t).size();
  }
  EXPECT_GT(total, 0u);
  EXPECT_LE(total, 32767u);
}

TEST_F(ParagraphTagTest, HeightChangeMovesOnlyTheParagraphsBelow) {
  // Above (y 0), the tagged one (y 1000, its last line four lines down)
  // and below (y 4000) in one box.
  CPDParagraph* above = Tagged({L"top"}, 0);
  CPDParagraph* tagged = Tagged({L"[name]", L"", L"", L"", L"end"}, 1000);
  CPDParagraph* below = Tagged({L"low"}, 4000);
  Frame(AddBox(Ids({above, tagged, below})));
  const tagPDRect before = tagged->GetBoundRect();
  const int32_t aboveY = above->GetStringText()[0]->GetPDTextStru().y;
  const int32_t belowY = below->GetStringText()[0]->GetPDTextStru().y;
  tagged->SetTagName(L"[name]", std::wstring(15, L'W').c_str(), &doc);
  const long dy = tagged->GetBoundRect().bottom - before.bottom;
  ASSERT_NE(dy, 0);
  EXPECT_EQ(below->GetStringText()[0]->GetPDTextStru().y, belowY + dy);
  EXPECT_EQ(above->GetStringText()[0]->GetPDTextStru().y, aboveY);
}

TEST_F(ParagraphTagTest, TextBoxGivesEveryParagraphTheValue) {
  CPDParagraph* a = Tagged({L"[n]"}, 0);
  CPDParagraph* b = Tagged({L"x [n]"}, 1000);
  CPDShape* shape = Frame(AddBox(Ids({a, b})));
  shape->GetCPDTextBox(nullptr)->SetTagName(L"[n]", L"V", &doc);
  EXPECT_EQ(Pieces(a), (std::vector<std::wstring>{L"V"}));
  EXPECT_EQ(Pieces(b), (std::vector<std::wstring>{L"x ", L"V"}));
}

// The line and link services the tag code asks, put in by a test: a
// matching teleconference tag asks for the lines of its value and lays
// them out one under the other in its place; a matching link tag asks for
// a link over its new place.
class ParagraphTagServiceTest : public ParagraphTagTest {
 protected:
  struct LineCall {
    std::wstring text;
    unsigned char charSet;
    unsigned char flags;
  };
  struct LinkCall {
    CPDDocument* doc;
    tagPDSize size;
    tagPDPoint at;
    std::wstring label;
  };
  void SetUp() override {
    ParagraphTagTest::SetUp();
    // Lines are the value's parts between semicolons.
    CPDText::SetTextServicesForTesting(
        [this](const wchar_t* text, unsigned char charSet, CPDArrayBase<void*, 16>* lines, unsigned char flags) {
          lineCalls.push_back({text, charSet, flags});
          std::wstring all(text);
          int n = 0;
          for (size_t from = 0; from <= all.size();) {
            size_t to = all.find(L';', from);
            if (to == std::wstring::npos) to = all.size();
            const std::wstring part = all.substr(from, to - from);
            auto* line = new wchar_t[part.size() + 1];
            std::wmemcpy(line, part.c_str(), part.size() + 1);
            lines->Add(line, 0);
            ++n;
            from = to + 1;
          }
          return n;
        },
        [this](CPDText&, CPDDocument* d, tagPDSize size, tagPDPoint at, const wchar_t* label) {
          linkCalls.push_back({d, size, at, label});
          return 1;
        });
  }
  void TearDown() override {
    CPDText::SetTextServicesForTesting(nullptr, nullptr);
    ParagraphTagTest::TearDown();
  }
  std::vector<LineCall> lineCalls;
  std::vector<LinkCall> linkCalls;
};

TEST_F(ParagraphTagServiceTest, ATeleconferenceValueIsLaidOutLineByLine) {
  CPDParagraph* p = Tagged({L"Dial [teleconference info] now"});
  Frame(AddBox(Ids({p})));
  CPDText* original = p->GetStringText().at(0);
  original->GetFontDescriptor(nullptr)->GetPDFontDescriptorStru().byCharSet = 0x80;
  p->SetTagName(L"[teleconference info]", L"555;0100 x7", &doc);
  ASSERT_EQ(lineCalls.size(), 1u);
  EXPECT_EQ(lineCalls[0].text, L"555;0100 x7");
  EXPECT_EQ(lineCalls[0].charSet, 0x80);
  EXPECT_EQ(lineCalls[0].flags, 0);
  // The tag's text gives way to its lines.
  ASSERT_EQ(Pieces(p), (std::vector<std::wstring>{L"Dial ", L"555", L"0100 x7", L" now"}));
  const int32_t lineHeight = p->GetLineHeight();
  CPDText* first = p->GetStringText()[1];
  CPDText* second = p->GetStringText()[2];
  CPDText* now = p->GetStringText()[3];
  // Each line at the tag's left ("Dial " is five advances), one line
  // height under the one before; the lines carry the tag.
  EXPECT_EQ(first->GetPDTextStru().x, 5 * kAdvance);
  EXPECT_EQ(first->GetPDTextStru().y, 0);
  EXPECT_EQ(second->GetPDTextStru().x, 5 * kAdvance);
  EXPECT_EQ(second->GetPDTextStru().y, lineHeight);
  for (CPDText* line : {first, second}) {
    ASSERT_NE(line->GetTagName(), nullptr);
    EXPECT_EQ(std::wstring(line->GetTagName()), L"[teleconference info]");
    EXPECT_EQ(line->GetTagIndex(), 0);
    EXPECT_EQ(line->GetDeltaBufferSize(), 4 * StringOf(line).size());
  }
  EXPECT_EQ(second->GetDeltaBufferSize(), 4u * 7);
  // What follows starts at the left margin under the last line.
  EXPECT_EQ(now->GetPDTextStru().x, p->GetTextAlignRect().left);
  EXPECT_EQ(now->GetPDTextStru().y, 2 * lineHeight);

  // A second value takes the first line's place and the other lines go.
  p->SetTagName(L"[teleconference info]", L"777", &doc);
  ASSERT_EQ(lineCalls.size(), 2u);
  EXPECT_EQ(lineCalls[1].text, L"777");
  EXPECT_EQ(Pieces(p), (std::vector<std::wstring>{L"Dial ", L"777", L" now"}));
  EXPECT_EQ(p->GetStringText()[2]->GetPDTextStru().y, lineHeight);
}

TEST_F(ParagraphTagServiceTest, ALinkTagAsksForALinkOverItsNewPlace) {
  struct Case {
    const char* what;
    std::wstring text;
    size_t link;  // the link tag's piece
    size_t near;  // a teleconference tag's piece on its line, or SIZE_MAX
  } cases[] = {
      {"alone on its line", L"Call [itfn link]", 1, SIZE_MAX},
      {"beside a teleconference tag", L"Call [teleconference info] [itfn link]", 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    linkCalls.clear();
    CPDParagraph* p = Tagged({c.text});
    Frame(AddBox(Ids({p})));
    Cut(p);
    const tagPDRect tagRect = p->GetStringText().at(c.link)->GetTextRect();
    const int32_t nearLeft =
        c.near == SIZE_MAX ? 0 : static_cast<int32_t>(p->GetStringText().at(c.near)->GetTextRect().left);
    p->UnInitializeTagData();
    p->InitializeText(nullptr);

    p->SetTagName(L"[itfn link]", L"abc", &doc);
    ASSERT_EQ(linkCalls.size(), 1u);
    const int32_t lineHeight = p->GetLineHeight();
    // A line down from the tag's left; a line further at the
    // teleconference tag's left when one is within 40 twips of its line.
    const tagPDPoint at = c.near == SIZE_MAX ? tagPDPoint{static_cast<int32_t>(tagRect.left), lineHeight}
                                             : tagPDPoint{nearLeft, 2 * lineHeight};
    EXPECT_EQ(linkCalls[0].at.x, at.x);
    EXPECT_EQ(linkCalls[0].at.y, at.y);
    EXPECT_EQ(linkCalls[0].doc, &doc);
    EXPECT_EQ(linkCalls[0].label, L"Tandor");
    // As wide as the value moved there, and 40 more; one line high.
    EXPECT_EQ(linkCalls[0].size.cx, 3 * kAdvance + 40);
    EXPECT_EQ(linkCalls[0].size.cy, lineHeight);
    // The tag's text is left empty where the link goes.
    CPDText* link = p->GetStringText().at(c.link);
    EXPECT_EQ(StringOf(link), L"");
    EXPECT_EQ(link->GetPDTextStru().x, at.x);
    EXPECT_EQ(link->GetPDTextStru().y, at.y);
  }
}

}  // namespace
