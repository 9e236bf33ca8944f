/*
 * Exercises CPDParagraph from two sides: the byte records it reads and writes, and its behaviour
 * once its texts stand on a page. The record tests build bytes by hand or from a struct, run them
 * through the archive in the PDSER_EARLY and PDSER_CURRENT layouts, and compare fields, archive
 * position and rewritten bytes. The later tests add texts, list them in a paragraph, put that in a
 * text box and call Frame, which binds the text ids to objects; bounds, drawing, hiding, dimming
 * and deletion are checked after that. Document, page, group, context and call recorder come from
 * the fixture.
 */
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/tests/pd_wb_view_log.h"

#include <gtest/gtest.h>

#include <cstring>

#include "documentshare/zpdf/mppt/tests/played_effects.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_records.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdtextframe/tests/pd_text_frame_test_util.h"
#include "documentshare/zpdf/mppt/pd_ppt_shape_renderer.h"

namespace {

using namespace pdtextframetest;
using pdobjtest::Concat;
using pdobjtest::ReadByFactory;
using pdobjtest::Write;

// Fields: bullet (-5, 100), carried 1 and 2, level 3, carried byte 7.
constexpr const char* kFields = "FBFF 6400 0100 0200 03 07";
// Paragraph format: line spacing 1.5 (30 / 20).
constexpr const char* kFormatCore = "01 02 01 F4FF 00 0000 01 1E00 05 06 07 08";
// Text bullet (kind 1), no picture, bullet text id 42.
constexpr const char* kBulletCore = "01 09 0100 0200 0A FFFFFFFF 0B 0C 0D 0E 2A000000";
// Runs from character 0 (text 10) and 2 (text 11).
constexpr const char* kRun1 = "00000000 06000000 07 08 09 0A000000";
constexpr const char* kRun2 = "02000000 00000000 00 00 00 0B000000";
// Two bytes per character, low byte first and without a terminator, so the stored length of 3
// stands for 6 bytes.
constexpr const char* kText = "4800 6900 2100";  // "Hi!"

// The header takes 7 bytes, with the 32-bit record size at offset 2. That size counts the header
// too: 7 + 86 = 93 = 0x5D. The formats and the runs follow each other bare, without prefixes of
// their own, so one changed field width shifts every later offset.
Bytes EarlyRecord() {
  // Offsets of the body: 0 fields, 8 level, 10 paragraph format, 25
  // bullet format, 44 text length, 48 run count, 50 runs, 80 text.
  const Bytes body = Hex(std::string(kFields) + kFormatCore + kBulletCore + "03000000 0200" + kRun1 + kRun2 + kText);
  EXPECT_EQ(body.size(), 86u);
  return Concat(Hex("5C 03 5D000000 00"), body);
}

// Same values as the early record, but with an 8-byte header whose size field sits at offset 3: 8
// + 106 = 114 = 0x72. Here the formats and runs carry 5-byte prefixes, whose lengths include the
// prefix: a run is 5 + 15 = 20 = 0x14, the bullet format 5 + 19 = 24 = 0x18. The paragraph
// format's length also spans the bullet block nested after it: 5 + 15 + 24 = 44 = 0x2C. A changed
// core means changing each enclosing length.
Bytes CurrentRecord() {
  const Bytes format = Hex(std::string("05 00 00 2C 00") + kFormatCore + "05 00 00 18 00" + kBulletCore);
  const Bytes runs = Hex(std::string("05 00 00 14 00") + kRun1 + "05 00 00 14 00" + kRun2);
  const Bytes body = Concat(Concat(Concat(Hex(kFields), format), Concat(Hex("03000000 0200"), runs)), Hex(kText));
  EXPECT_EQ(body.size(), 106u);
  return Concat(Hex("08 03 5C 72000000 00"), body);
}

class ParagraphRecordTest : public TextFrameTest {};

TEST_F(ParagraphRecordTest, HandWrittenRecordsReadAndWriteBack) {
  const struct {
    const char* name;
    Bytes record;
    unsigned char mode;
  } cases[] = {{"early", EarlyRecord(), PDSER_EARLY}, {"current", CurrentRecord(), PDSER_CURRENT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto obj = ReadByFactory(doc, c.record, c.mode);
    ASSERT_TRUE(obj);
    auto* p = dynamic_cast<CPDParagraph*>(obj.get());
    ASSERT_NE(p, nullptr);
    const tagPDParagraph& r = p->GetPDParagraphStru();
    EXPECT_EQ(r.bulletX, -5);
    EXPECT_EQ(r.bulletY, 100);
    EXPECT_EQ(r.auxValue2, 2);
    EXPECT_EQ(r.level, 3);
    EXPECT_EQ(r.auxByte, 7);
    EXPECT_EQ(r.paragraphFormat.spacing1Value, -12);
    EXPECT_EQ(r.paragraphFormat.lineSpacingValue, 30);
    EXPECT_EQ(r.bulletFormat.kind, 1);
    EXPECT_EQ(r.bulletFormat.pictureId, 0xFFFFFFFFu);
    EXPECT_EQ(r.bulletFormat.bulletTextId, 42u);
    EXPECT_EQ(r.textLength, 3u);
    EXPECT_EQ(r.runCount, 2);
    ASSERT_EQ(p->GetTextRunCount(), 2u);
    EXPECT_EQ(p->GetTextRunAt(0)->GetTextRunStru().textId, 10u);
    EXPECT_EQ(p->GetTextRunAt(0)->GetTextRunStru().runByte3, 9);
    EXPECT_EQ(p->GetTextRunAt(1)->GetTextRunStru().firstChar, 2u);
    ASSERT_EQ(p->GetTextDataSize(), 6u);
    EXPECT_EQ(std::memcmp(p->GetTextData(), "H\0i\0!\0", 6), 0);
    // The reported size is 118 for both layouts, more than the 93 or 114 bytes the records really
    // take, so it is not the length of what gets written.
    EXPECT_EQ(p->GetSerializeSize(), 80u + 32 + 6);
    // Byte equality also covers fields not checked one by one above, such as the remaining format
    // bytes: a value dropped on reading would show up here.
    EXPECT_EQ(Write(*p, c.mode), c.record);
  }
}

TEST_F(ParagraphRecordTest, BulletPositionIsStoredInSixteenBits) {
  CPDParagraph p;
  p.SetPDDocument(&doc);
  tagPDParagraph rec{};
  rec.bulletX = -5;
  rec.bulletY = 70000;
  p.SetPDParagraphStru(rec);
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    auto back = ReadByFactory(doc, Write(p, mode), mode);
    ASSERT_TRUE(back);
    const tagPDParagraph& r = dynamic_cast<CPDParagraph*>(back.get())->GetPDParagraphStru();
    EXPECT_EQ(r.bulletX, -5);
    // The struct holds 70000, but the record keeps the low 16 bits: 70000 - 65536 = 4464. The -5
    // fits and comes back with its sign.
    EXPECT_EQ(r.bulletY, 4464);
  }
}

TEST_F(ParagraphRecordTest, EmptyParagraphWritesItsFieldsFormatsAndCounts) {
  CPDParagraph p;
  p.SetPDDocument(&doc);
  const Bytes early = Write(p, PDSER_EARLY);
  // Header, fields, paragraph format, bullet format, text length and run count: 57 bytes. Zero
  // counts are still written, while runs and text add nothing. The current layout comes to 68,
  // from one more header byte and two 5-byte format prefixes.
  EXPECT_EQ(early.size(), 7u + 10 + 15 + 19 + 4 + 2);
  const Bytes current = Write(p, PDSER_CURRENT);
  EXPECT_EQ(current.size(), 8u + 10 + (5 + 15 + 5 + 19) + 4 + 2);
}

TEST_F(ParagraphRecordTest, CurrentBodyEndingAfterTheCountsKeepsTheRunsHeld) {
  auto obj = ReadByFactory(doc, CurrentRecord(), PDSER_CURRENT);
  ASSERT_TRUE(obj);
  // The same record cut after its counts, with the size patched.
  Bytes cut = CurrentRecord();
  // Header 8, fields 10, formats 44 and counts 6 leave 68 bytes. The counts still announce 3
  // characters and 2 runs, yet the read succeeds, because a current body may stop right here. The
  // object has already read the full record, so its old runs and text must survive the second
  // read.
  cut.resize(8 + 10 + 44 + 6);
  cut[3] = static_cast<unsigned char>(cut.size());
  Bytes copy = cut;
  CPDMemArchive ar(copy.data(), copy.size(), 0);
  ASSERT_TRUE(obj->SerializeFromArchive(ar, PDSER_CURRENT, nullptr));
  auto* p = dynamic_cast<CPDParagraph*>(obj.get());
  EXPECT_EQ(p->GetTextRunCount(), 2u);
  EXPECT_EQ(p->GetTextDataSize(), 6u);
}

// Counts that the record cannot hold fail it before anything is made or
// read; the archive stands at the record's end.
TEST_F(ParagraphRecordTest, CountsLargerThanTheRecordFailIt) {
  const std::string format = std::string("05 00 00 2C 00") + kFormatCore + "05 00 00 18 00" + kBulletCore;
  const std::string early = std::string(kFields) + kFormatCore + kBulletCore;
  struct Case {
    const char* name;
    unsigned char mode;
    std::string body;
  } cases[] = {
      {"current runs", PDSER_CURRENT, std::string(kFields) + format + "00000000 FFFF" + "05 00 00 14 00" + kRun1},
      {"current text", PDSER_CURRENT, std::string(kFields) + format + "04000000 0000" + kText},
      {"current text 2^31 units", PDSER_CURRENT, std::string(kFields) + format + "00000080 0000" + kText},
      {"current text 2^32 - 1 units", PDSER_CURRENT, std::string(kFields) + format + "FFFFFFFF 0000" + kText},
      {"early runs", PDSER_EARLY, early + "00000000 0300" + kRun1 + kRun2},
      {"early text", PDSER_EARLY, early + "00000080 0000" + kText},
      {"early text past the record", PDSER_EARLY, early + "03000000 0000" + "4800 6900"},
  };
  // The huge lengths probe the arithmetic: 2^31 characters of two bytes would wrap to 0 in 32 bits
  // and seem to fit. The early run case announces 3 runs but holds 2, and the early text case
  // needs 6 bytes but holds 4. The 16 bytes placed after the record could supply what is lacking
  // in both, so a check against the archive's end instead of the record's end would let them pass.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes body = Hex(c.body);
    const bool current = c.mode == PDSER_CURRENT;
    const size_t header = current ? 8 : 7;
    Bytes record = Hex(current ? "08 03 5C 00000000 00" : "5C 03 00000000 00");
    record = Concat(record, body);
    // Patching the lowest size byte is enough, since each of these records is shorter than 256
    // bytes.
    record[current ? 3 : 2] = static_cast<unsigned char>(header + body.size());
    // Bytes after the record are not its to read.
    const Bytes after = Hex("4800 6900 2100 0000 0000 0000 0000 0000");
    Bytes all = Concat(record, after);
    CPDMemArchive ar(all.data(), all.size(), 0);
    CPDParagraph p;
    p.SetPDDocument(&doc);
    EXPECT_FALSE(p.SerializeFromArchive(ar, c.mode, nullptr));
    // Even a refused record is stepped over whole, which lets a caller go on with whatever follows
    // it.
    EXPECT_EQ(ar.Tell(), static_cast<long>(record.size()));
    EXPECT_EQ(p.GetTextRunCount(), 0u);
    EXPECT_EQ(p.GetTextData(), nullptr);
  }
}

TEST_F(ParagraphRecordTest, EarlyRecordEndsAtItsOwnEnd) {
  // Two bytes beyond the text inside the record are kept and written back;
  // the next record follows.
  Bytes record = EarlyRecord();
  record.push_back(0xAB);
  record.push_back(0xCD);
  // The size grows from 93 to 95 so that the two added bytes belong to this record. Without the
  // patch they would be taken as the start of the next one.
  record[2] = static_cast<unsigned char>(record.size());
  Bytes all = Concat(record, EarlyRecord());
  CPDMemArchive ar(all.data(), all.size(), 0);
  CPDParagraph first, second;
  first.SetPDDocument(&doc);
  second.SetPDDocument(&doc);
  ASSERT_TRUE(first.SerializeFromArchive(ar, PDSER_EARLY, nullptr));
  EXPECT_EQ(ar.Tell(), static_cast<long>(record.size()));
  ASSERT_TRUE(second.SerializeFromArchive(ar, PDSER_EARLY, nullptr));
  EXPECT_EQ(second.GetTextDataSize(), 6u);
  EXPECT_EQ(Write(first, PDSER_EARLY), record);
}

// ---- binding, geometry and drawing ----------------------------------------------------------

class ParagraphTest : public TextFrameTest {
 protected:
  void SetUp() override {
    TextFrameTest::SetUp();
    PDInstallShapeRenderer();
  }
};

TEST_F(ParagraphTest, BindingResolvesBulletAndTextsOnce) {
  CPDText* bullet = AddText(L"*", 800, 2000);
  CPDText* a = AddText(L"ab", 1000, 2000);
  CPDText* b = AddText(L"cd", 1200, 2000);
  CPDParagraph* p = AddParagraph({a, b}, 1, bullet);
  // A missing text and a run without text are skipped.
  tagPDTextRun runs[] = {{0, 0, 0, 0, 0, IdOf(a)}, {0, 0, 0, 0, 0, 0x7777}, {2, 0, 0, 0, 0, 0xFFFFFFFFu},
                         {2, 0, 0, 0, 0, IdOf(b)}};
  // Replaces the run list from AddParagraph, and must come before Frame, where the ids are
  // resolved. Four runs go in and two texts come out, in run order; b also takes its first
  // character index, 2, from its run.
  p->SetExtraData(runs, 4, nullptr, 0);
  CPDTextBox* box = AddBox(Ids({p}));
  Frame(box);
  EXPECT_EQ(p->GetTextBox(), box);
  EXPECT_EQ(p->GetBulletText(), bullet);
  EXPECT_EQ(p->GetStringText(), (std::vector<CPDText*>{a, b}));
  EXPECT_EQ(a->GetParagraph(), p);
  EXPECT_EQ(b->GetFirstCharIndex(), 2);
  CPDTextBox other;
  // A second binding is ignored: the paragraph stays with the box it was first given.
  p->SetTextBox(&other, page);
  EXPECT_EQ(p->GetTextBox(), box);
}

TEST_F(ParagraphTest, BoundsWidenByA32ndAndAreKept) {
  CPDText* top = AddText(std::wstring(32, L'x'), 1000, 2000);  // (1000, 2000)-(4200, 2250)
  CPDText* low = AddText(L"yy", 1000, 2390);                   // bottom 2640
  CPDParagraph* p = AddParagraph({top, low});
  Frame(AddBox(Ids({p})));
  // The texts together span (1000, 2000)-(4200, 2640). A 32nd of the width is 3200 / 32 = 100 and
  // of the height 640 / 32 = 20, and each side moves out by that much.
  EXPECT_EQ(p->GetBoundRect(), (tagPDRect{900, 1980, 4300, 2660}));
  // Kept: a moved text does not change it until the record is replaced.
  low->ResetTextLocation(tagPDPoint{5000, 5000});
  EXPECT_EQ(p->GetBoundRect(), (tagPDRect{900, 1980, 4300, 2660}));
  // Setting the record drops the kept rectangle even when the values are the same, so this is the
  // way to have the bounds worked out afresh after a text moves.
  p->SetPDParagraphStru(p->GetPDParagraphStru());
  EXPECT_NE(p->GetBoundRect(), (tagPDRect{900, 1980, 4300, 2660}));
  // No texts: the zero rectangle.
  CPDParagraph* empty = AddParagraph({});
  EXPECT_EQ(empty->GetBoundRect(), (tagPDRect{0, 0, 0, 0}));
}

TEST_F(ParagraphTest, TextAlignRectAndLineHeight) {
  CPDText* t = AddText(L"a", 0, 0, 0, 0, 250);
  CPDParagraph* p = AddParagraph({t});
  tagPDTextBox insets{};
  insets.leftInset = 10;
  insets.topInset = 20;
  insets.rightInset = 30;
  insets.bottomInset = 40;
  CPDShape* s = Frame(AddBox(Ids({p}), insets));
  s->SetShapePosition(tagPDPoint{100, 200});
  s->SetShapeSize(tagPDSize{1000, 500});
  // The shape covers (100, 200)-(1100, 700), and each inset moves its own side inwards: left 100 +
  // 10, top 200 + 20, right 1100 - 30, bottom 700 - 40.
  EXPECT_EQ(p->GetTextAlignRect(), (tagPDRect{110, 220, 1070, 660}));
  const struct {
    unsigned char flag;
    int16_t value;
    int16_t want;
  } cases[] = {{0, 30, 300}, {1, 30, 450}, {1, 20, 300}, {1, 7, 105}, {1, -20, -300}};
  // With flag 0 the value is ignored and the height stays 300. With flag 1 the value counts in
  // twentieths: 30 gives 300 x 30 / 20 = 450, and 7 gives 105. A negative value is not clamped, so
  // callers can get a negative height.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    p->GetPDParagraphStru().paragraphFormat.lineSpacingFlag = c.flag;
    p->GetPDParagraphStru().paragraphFormat.lineSpacingValue = c.value;
    EXPECT_EQ(p->GetLineHeight(), c.want);  // 250 x 12 / 10 = 300, times the factor
  }
  EXPECT_EQ(AddParagraph({})->GetLineHeight(), 0);
}

TEST_F(ParagraphTest, AdjustedPositionScalesAboutTheAnchor) {
  CPDText* t = AddText(L"abcd", 1000, 2000);  // box (1000, 2000)-(1400, 2250) grown to (988, 1993)-(1412, 2257)
  CPDParagraph* p = AddParagraph({t});
  Frame(AddBox(Ids({p})));
  ASSERT_EQ(p->GetBoundRect(), (tagPDRect{988, 1993, 1412, 2257}));
  const struct {
    long mode;
    int32_t dx, dy;
    float s;
    tagPDPoint want;
  } cases[] = {
      {1, 0, 0, 0.5f, {994, 1996}},      // about the top-left
      {5, 0, 0, 0.5f, {1206, 2128}},     // about the bottom-right: (1412 + (1000-1412)/2, 2257 - 257/2)
      {12, 0, 0, 0.0f, {1200, 2125}},    // any other mode: the centre
      {1, 50, -30, 1.0f, {1050, 1970}},  // moved only
  };
  // The anchor comes from the widened bounds, not from the text's own corner. For mode 1 at half
  // size, x is 988 + 12 / 2 = 994 and y is 1993 + 7 / 2, cut to 1996. The offset is added on top,
  // as the last case shows.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    p->AdjustParagraphLocation(1, c.mode, c.dx, c.dy, c.s, c.s);
    tagPDPoint at{-1, -1};
    ASSERT_TRUE(p->GetAdjustedPosition(c.mode, t, &at));
    EXPECT_EQ(at.x, c.want.x);
    EXPECT_EQ(at.y, c.want.y);
    EXPECT_EQ(t->GetZoomX(), c.s);
  }
  tagPDPoint untouched{7, 8};
  // Mode 0 means no adjustment: the call returns false and leaves the caller's point alone, so the
  // result must be tested before the point is used.
  EXPECT_FALSE(p->GetAdjustedPosition(0, t, &untouched));
  EXPECT_EQ(untouched.x, 7);
  EXPECT_FALSE(p->GetAdjustedPosition(1, nullptr, &untouched));
}

TEST_F(ParagraphTest, DrawingUsesTheRequestOnceThenDrawsInPlace) {
  CPDText* bullet = AddText(L"*", 800, 2000);
  CPDText* a = AddText(L"ab", 1000, 2000);
  CPDText* b = AddText(L"cd", 1200, 2000);
  CPDParagraph* p = AddParagraph({a, b}, 1, bullet);
  Frame(AddBox(Ids({p})));
  // A request to move by 100 shifts bullet and texts alike (800 to 900, 1000 to 1100, 1200 to
  // 1300), with the bullet drawn first. Drawing uses the request up, so an animation has to ask
  // again before each frame.
  p->AdjustParagraphLocation(1, 1, 100, 0, 1.0f, 1.0f);
  p->Draw(&gc, page);
  std::vector<TextCall> calls = TextCalls(recorder);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].text, L"*");
  EXPECT_EQ(calls[0].x, 900);
  EXPECT_EQ(calls[1].x, 1100);
  EXPECT_EQ(calls[2].text, L"cd");
  EXPECT_EQ(calls[2].x, 1300);
  EXPECT_EQ(p->GetLocationRequest().active, 0);
  recorder.calls.clear();
  p->Draw(&gc, page);
  calls = TextCalls(recorder);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].x, 1000);
  // Mode 0 draws the texts in place.
  recorder.calls.clear();
  p->AdjustParagraphLocation(1, 0, 100, 0, 1.0f, 1.0f);
  p->Draw(&gc, page);
  calls = TextCalls(recorder);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].x, 1000);
}

TEST_F(ParagraphTest, BulletPictureIsDrawnWhenItIsABitBlock) {
  CPDText* a = AddText(L"ab", 1000, 2000);
  CPDParagraph* p = AddParagraph({a});
  auto* blt = new CPDBitmapBlt;
  p->GetPDParagraphStru().bulletFormat.pictureId = Add(blt);
  Frame(AddBox(Ids({p})));
  p->Draw(&gc, page);
  const size_t withPicture = recorder.calls.size();
  recorder.calls.clear();
  // The id now names an object that is on the page but is no bit block. One text call means it is
  // drawn once, as the paragraph's run, and not again as the bullet.
  p->GetPDParagraphStru().bulletFormat.pictureId = IdOf(a);  // a text: not drawn as a picture
  p->Draw(&gc, page);
  EXPECT_EQ(TextCalls(recorder).size(), 1u);
  EXPECT_GE(withPicture, recorder.calls.size());
}

// Draws the paragraph while the group plays its step.
struct DuringStep {
  // Draw is static and has no object to work on, so paragraph and context reach it through these
  // fields. Set both before the group animates.
  static inline CPDParagraph* paragraph = nullptr;
  static inline void* context = nullptr;
  static void Draw(CPDShapeGroup*, void*, CPDWbPage* page) { paragraph->Draw(context, page); }
};

TEST_F(ParagraphTest, HiddenParagraphDrawsOnlyWhileItsGroupAnimates) {
  CPDText* a = AddText(L"ab", 1000, 2000);
  CPDParagraph* p = AddParagraph({a});
  tagPDTextAnimation byParagraph{1, 0, 0, 0};
  Frame(AddBox(Ids({p})), false, &byParagraph);
  p->Hide();
  EXPECT_TRUE(a->IsHidden());
  p->Draw(&gc, page);
  EXPECT_TRUE(TextCalls(recorder).empty());
  // While the group plays a step the hidden paragraph is shown for the
  // drawing, and hidden again after it.
  DuringStep::paragraph = p;
  DuringStep::context = &gc;
  pptsteps::SetAnimateObserver(&DuringStep::Draw);
  int work = 0;
  WbViewLog view;
  group->Animating(&work, page, &view);
  // Taken off before the checks, so that no later step calls back with a paragraph and context
  // belonging to this test.
  pptsteps::SetAnimateObserver(nullptr);
  EXPECT_EQ(TextCalls(recorder).size(), 1u);
  EXPECT_TRUE(p->IsHidden());
  EXPECT_TRUE(a->IsHidden());
  p->UnHide();
  EXPECT_FALSE(a->IsHidden());
}

TEST_F(ParagraphTest, DimReachesBulletAndTextsOnce) {
  CPDText* bullet = AddText(L"*", 800, 2000);
  CPDText* a = AddText(L"ab", 1000, 2000);
  CPDParagraph* p = AddParagraph({a}, 1, bullet);
  Frame(AddBox(Ids({p})));
  p->Dim(tagPDColor{9, 9, 9});
  EXPECT_TRUE(p->IsDimed());
  EXPECT_TRUE(bullet->IsDimed());
  EXPECT_TRUE(a->IsDimed());
  p->UnDim();
  EXPECT_FALSE(a->IsDimed());
  EXPECT_FALSE(bullet->IsDimed());
}

// Runs deleted by usage id: the kept run and runs of other ids stay in
// the list; a run of the page leaves the list only, a run the page does not
// hold is destroyed and counted.
TEST_F(ParagraphTest, RunsOfAUsageIdAreTakenOutAndTheUnheldDestroyed) {
  // Reports its own destruction through a flag owned by the test, since the pointer cannot be
  // looked at once the paragraph has deleted the object.
  struct Loose : CPDText {
    explicit Loose(bool* gone) : gone(gone) {}
    ~Loose() override { *gone = true; }
    bool* gone;
  };
  const auto WithUsage = [](CPDText* t, uint8_t usage) {
    tagPDText r = t->GetPDTextStru();
    r.byUsageID = usage;
    t->SetPDTextStru(r);
    return t;
  };
  CPDText* keep = WithUsage(AddText(L"k", 1000, 2000), 3);
  CPDText* held = WithUsage(AddText(L"h", 1100, 2000), 3);
  CPDText* other = WithUsage(AddText(L"o", 1200, 2000), 4);
  CPDParagraph* p = AddParagraph({keep, held, other});
  CPDTextBox* box = AddBox(Ids({p}));
  Frame(box);
  ASSERT_EQ(p->GetStringText().size(), 3u);
  bool gone = false;
  auto* loose = new Loose(&gone);
  loose->SetPDDocument(&doc);
  WithUsage(loose, 3);
  p->AddText(loose);

  // Usage id 3 matches keep, held and loose. The first is spared by the argument, held leaves the
  // list but lives on in the page, and loose is destroyed; the result 1 counts loose alone.
  EXPECT_EQ(p->DeleteTextByUsageID(keep, 3, page), 1);
  EXPECT_TRUE(gone);
  EXPECT_EQ(p->GetStringText(), (std::vector<CPDText*>{keep, other}));
  // The page's run is still the page's.
  EXPECT_EQ(page->GetObjectByID(IdOf(held)), held);
  // With no run to spare, other is taken out as well. The result is 0 because it is removed
  // without being destroyed.
  EXPECT_EQ(p->DeleteTextByUsageID(nullptr, 4, nullptr), 0);
  EXPECT_EQ(p->GetStringText(), (std::vector<CPDText*>{keep}));
}

}  // namespace
