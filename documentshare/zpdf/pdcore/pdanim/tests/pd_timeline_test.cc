/*
 * Checks how a timeline is read and written in two layouts, bound to the sequences on its page,
 * and how it keeps dirty rectangles and animated objects. The early layout nests whole sequences
 * in the record; the current one names them by object id. Reading a current record therefore
 * stores just the ids, and InitializeObject looks them up on the page later. In the other
 * direction, writing the current layout first registers sequences that have no id yet. The records
 * are built byte by byte here, so a change of layout shows up as a difference in bytes.
 */
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdanim/pd_scripted_effect.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdanim/tests/pd_effect_fixture.h"
#include "documentshare/zpdf/pdcore/pdpage/tests/pd_page_test_util.h"

namespace {

using namespace pdpagetest;

class TimeLineTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // The page number reappears in the animation context, and the 100 by 50 frame is what dirty
    // rectangles are clipped to.
    page.GetPDPageHeader()->SetPageNo(2);
    page.GetPDPageHeader()->SetPageFrame(tagUPDRect16{0, 0, 100, 50});
  }
  // The current record through the factory and the framing.
  std::unique_ptr<CPDTimeLine> ReadCurrent(const Bytes& record, bool* ok = nullptr) {
    Reader in(record);
    std::unique_ptr<CPDIDObject> obj = CPDIDObject::CreateObject(in.ar(), doc, PDSER_CURRENT, &page);
    if (!obj) return nullptr;
    const bool read = obj->SerializeFromArchive(in.ar(), PDSER_CURRENT, &page);
    // Reported apart from the returned object, so a test can examine a timeline whose body failed
    // to read.
    if (ok != nullptr) *ok = read;
    auto* tl = dynamic_cast<CPDTimeLine*>(obj.get());
    if (tl == nullptr) return nullptr;
    // Until the cast has succeeded obj stays the owner, so an object of another class is deleted
    // on return. Both pointers refer to the same object, and ownership moves to the new
    // unique_ptr.
    obj.release();
    return std::unique_ptr<CPDTimeLine>(tl);
  }
  Bytes WriteCurrent(CPDTimeLine& tl) {
    CPDMemArchive out;
    EXPECT_TRUE(tl.SerializeToArchive(out, PDSER_CURRENT));
    return Contents(out);
  }
  Bytes WriteEarly(CPDTimeLine& tl) {
    CPDMemArchive out;
    EXPECT_TRUE(tl.Do_Write_Early(out));
    return Contents(out);
  }
  // A sequence of that many on-click effects, each with the preset given.
  CPDSequence* Sequence(unsigned short effects, uint16_t preset) {
    // Returned as a raw pointer because the tests pass it on to a timeline or a page. The effects
    // log under their index within the sequence, so the first effects of different sequences all
    // appear as E0.
    auto* s = new CPDSequence;
    s->SetPDDocument(&doc);
    for (unsigned short i = 0; i < effects; ++i) PDAddScriptedEffect(s, tagPDEffectTiming{}, 0, preset, &log);
    return s;
  }
  std::vector<unsigned long> Sets() {
    std::vector<unsigned long> sets;
    for (unsigned short i = 0; i < page.GetObjectTableCount(); ++i) {
      sets.push_back(page.GetObjectTableAt(i)->GetObjectSet());
    }
    return sets;
  }

  CPDWbPage page{&doc};
  std::vector<std::string> log;
};

// Header: its size 11, flags 0x0F (4-byte size and id fields), type 128,
// record size, object id -1.
Bytes CurrentRecord(const Bytes& body) {
  Fixture f;
  // The 11 bytes are three single bytes and two 4-byte fields. The record size includes them: the
  // body with two interactive ids has 14 bytes, which gives 25.
  f.u8(11).u8(0x0F).u8(0x80).u32(static_cast<uint32_t>(11 + body.size())).u32(0xFFFFFFFF).append(body);
  return f.bytes;
}

TEST_F(TimeLineTest, HandWrittenCurrentRecordsReadAndWriteBack) {
  struct Case {
    const char* name;
    Bytes body;
    uint32_t main;
    std::vector<uint32_t> ids;
  };
  // A body is flags, main sequence id, interactive count and then that many ids. 0xFFFFFFFF stands
  // for no main sequence.
  const Case cases[] = {
      {"two interactive", Fixture().u8(0x5A).u32(1).u8(2).u32(2).u32(3).bytes, 1, {2, 3}},
      {"no main", Fixture().u8(0).u32(0xFFFFFFFF).u8(1).u32(9).bytes, 0xFFFFFFFF, {9}},
      {"count 0", Fixture().u8(1).u32(0xFFFFFFFF).u8(0).bytes, 0xFFFFFFFF, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes record = CurrentRecord(c.body);
    auto tl = ReadCurrent(record);
    ASSERT_TRUE(tl);
    EXPECT_EQ(tl->GetPDTimeLineStru().flags, c.body[0]);
    EXPECT_EQ(tl->GetPDTimeLineStru().mainSequenceID, c.main);
    EXPECT_EQ(tl->GetPDTimeLineStru().interactiveCount, c.ids.size());
    if (c.ids.empty()) {
      // A count of 0 leaves the pointer null rather than pointing to an empty array.
      EXPECT_EQ(tl->GetInterSequenceIDs(), nullptr);
    } else {
      ASSERT_NE(tl->GetInterSequenceIDs(), nullptr);
      EXPECT_EQ(std::vector<uint32_t>(tl->GetInterSequenceIDs(), tl->GetInterSequenceIDs() + c.ids.size()),
                c.ids);
    }
    // The ids are known but nothing has been looked up yet, and writing back has to work from the
    // ids alone.
    EXPECT_EQ(tl->GetInteractiveSequenceCount(), 0u);
    EXPECT_EQ(WriteCurrent(*tl), record);
  }
}

TEST_F(TimeLineTest, ShortIdArrayIsRefusedWhole) {
  // Count 2 with one id in the record.
  const Bytes record = CurrentRecord(Fixture().u8(0).u32(1).u8(2).u32(2).bytes);
  bool ok = true;
  auto tl = ReadCurrent(record, &ok);
  ASSERT_TRUE(tl);
  EXPECT_FALSE(ok);
  // The one id that was present is dropped and the count goes back to 0, so the count cannot
  // promise more ids than the array holds.
  EXPECT_EQ(tl->GetInterSequenceIDs(), nullptr);
  EXPECT_EQ(tl->GetPDTimeLineStru().interactiveCount, 0u);
}

// One on-click effect of one second on group 7, in its early layout with
// one behaviour.
Bytes EffectBody(unsigned index, unsigned preset) {
  pdeffectfix::Effect e;
  e.index = static_cast<uint16_t>(index);
  e.preset = static_cast<uint16_t>(preset);
  return pdeffectfix::EarlyEffect(e);
}

// Early record: flags 7, main sequence of 3 effects, two interactive
// sequences of one effect and of none; each nested sequence is its effect
// count and its effects.
Bytes EarlyRecord() {
  // The main sequence's 3 occurs twice, once in the timeline's own fields and once as the count
  // that opens the nested sequence.
  return Fixture()
      .u8(7).u16(3).u8(2)
      .u16(3).append(EffectBody(0, 0xA0)).append(EffectBody(1, 0xA0)).append(EffectBody(2, 0xA0))
      .u16(1).append(EffectBody(0, 0xB1))
      .u16(0)
      .bytes;
}

TEST_F(TimeLineTest, EarlyRecordWrittenInTheCurrentFormRegistersItsSequences) {
  const Bytes early = EarlyRecord();
  CPDTimeLine tl(&page);
  tl.SetPDDocument(&doc);
  Reader in(early);
  ASSERT_TRUE(tl.Do_Read_Early(in.ar()));
  // The nested sequences have no overall length in front, so ending exactly at the last byte shows
  // that each part was read at its right size.
  EXPECT_EQ(in.ar().Tell(), static_cast<long>(early.size()));
  ASSERT_NE(tl.GetMainSequence(), nullptr);
  ASSERT_EQ(tl.GetMainSequence()->GetEffectCount(), 3u);
  EXPECT_EQ(tl.GetMainSequence()->GetEffectAt(2)->GetPDEffectStru().effectIndex, 2);
  EXPECT_EQ(tl.GetMainSequence()->GetEffectAt(2)->GetPDEffectStru().timing.duration, 1000u);
  ASSERT_EQ(tl.GetInteractiveSequenceCount(), 2u);
  EXPECT_EQ(tl.GetInteractiveSequenceAt(0)->GetEffectAt(0)->GetPDEffectStru().presetID, 0xB1);
  EXPECT_EQ(tl.GetInteractiveSequenceAt(1)->GetEffectCount(), 0u);
  // The early layout carries no ids; they are handed out when the current form is written.
  EXPECT_EQ(tl.GetPDTimeLineStru().mainSequenceID, CPDTimeLine::kNoID);
  EXPECT_EQ(WriteEarly(tl), early);

  // Writing has a side effect: the sequences are added to the page in object set 256, and the ids
  // they receive go into the record.
  const Bytes current = WriteCurrent(tl);
  EXPECT_EQ(Sets(), (std::vector<unsigned long>{256}));
  const uint32_t mainID = tl.GetPDTimeLineStru().mainSequenceID;
  ASSERT_NE(tl.GetInterSequenceIDs(), nullptr);
  const uint32_t a = tl.GetInterSequenceIDs()[0], b = tl.GetInterSequenceIDs()[1];
  EXPECT_EQ(page.GetObjectByIDandType(mainID, CPDSequence::kType), tl.GetMainSequence());
  EXPECT_EQ(page.GetObjectByIDandType(a, CPDSequence::kType), tl.GetInteractiveSequenceAt(0));
  // The second interactive sequence is registered although it has no effects. An empty main
  // sequence is treated differently, as the next test but one shows.
  EXPECT_EQ(page.GetObjectByIDandType(b, CPDSequence::kType), tl.GetInteractiveSequenceAt(1));
  EXPECT_EQ(current, CurrentRecord(Fixture().u8(7).u32(mainID).u8(2).u32(a).u32(b).bytes));
  // Nothing is registered twice.
  EXPECT_EQ(WriteCurrent(tl), current);
  // The main sequence and two interactive ones; the second write found their ids in place and
  // added none.
  EXPECT_EQ(page.GetObjectTableAt(0)->GetObjectNumber(), 3u);
}

TEST_F(TimeLineTest, MainSequenceWithoutEffectsIsNeitherRegisteredNorNested) {
  CPDTimeLine tl(&page);
  tl.SetPDDocument(&doc);
  tl.SetMainSequence(Sequence(0, 0xA0));
  // With a main count of 0 no nested sequence follows, not even its own count, so the record is
  // just 4 bytes.
  EXPECT_EQ(WriteEarly(tl), Fixture().u8(0).u16(0).u8(0).bytes);
  EXPECT_EQ(WriteCurrent(tl), CurrentRecord(Fixture().u8(0).u32(0xFFFFFFFF).u8(0).bytes));
  EXPECT_EQ(page.GetObjectTableCount(), 0);
}

TEST_F(TimeLineTest, TruncatedEarlyRecordsFail) {
  const Bytes early = EarlyRecord();
  // The cuts fall in different parts: 0 lacks the flags, 3 lacks the interactive count, 9 ends 3
  // bytes into the first effect after 4 bytes of timeline and 2 of sequence count, and the last
  // one halves the final 2-byte count.
  for (size_t cut : {size_t{0}, size_t{3}, size_t{9}, size_t{40}, early.size() - 1}) {
    SCOPED_TRACE(cut);
    CPDTimeLine tl(&page);
    tl.SetPDDocument(&doc);
    Reader in(Bytes(early.begin(), early.begin() + static_cast<long>(cut)));
    EXPECT_FALSE(tl.Do_Read_Early(in.ar()));
  }
}

TEST_F(TimeLineTest, BindingResolvesIdsOnThePageOnce) {
  CPDSequence* main = Sequence(2, 1);
  CPDSequence* first = Sequence(1, 2);
  CPDSequence* second = Sequence(1, 3);
  const unsigned long mainID = page.AddObject(main, 256, 0);
  const unsigned long a = page.AddObject(first, 256, 0);
  const unsigned long b = page.AddObject(second, 256, 0);
  // The ids are listed in another order than the objects were added, with an unknown one between
  // them, so the result shows that the record's order counts.
  auto tl = ReadCurrent(CurrentRecord(Fixture().u8(0).u32(mainID).u8(3).u32(b).u32(0x777).u32(a).bytes));
  ASSERT_TRUE(tl);
  tl->SetPDWbPage(&page);
  tl->InitializeObject(doc);
  // The second call must change nothing; the log below would otherwise hold more than its eight
  // entries.
  tl->InitializeObject(doc);
  EXPECT_EQ(tl->GetMainSequence(), main);
  ASSERT_EQ(tl->GetInteractiveSequenceCount(), 2u);  // the unknown id is skipped
  EXPECT_EQ(tl->GetInteractiveSequenceAt(0), second);
  EXPECT_EQ(tl->GetInteractiveSequenceAt(1), first);
  EXPECT_EQ(first->GetPDTimeLine(), tl.get());
  EXPECT_EQ(main->GetPDTimeLine(), tl.get());
  // The sequences registered their effects once and kept them once; the
  // start visibility was set once, main sequence last, each sequence from
  // its last effect to its first.
  EXPECT_EQ(main->GetEffectCount(), 2u);
  EXPECT_NE(main->GetEffectIDs(), nullptr);
  // The init entries are the two main effects followed by one effect for each interactive
  // sequence.
  EXPECT_EQ(log, (std::vector<std::string>{"E0 init", "E1 init", "E0 init", "E0 init", "E0 visibility 0",
                                           "E0 visibility 0", "E1 visibility 0", "E0 visibility 0"}));
  EXPECT_TRUE(tl->IsAnimationInitialized());
  EXPECT_EQ(tl->GetAnimContect()->GetPageNumber(), 2);
}

TEST_F(TimeLineTest, GlobalSequenceIds) {
  CPDTimeLine with;
  CPDSequence* main = Sequence(1, 1);
  CPDSequence* i0 = Sequence(1, 2);
  CPDSequence* i1 = Sequence(1, 3);
  with.SetMainSequence(main);
  with.AddInteractiveSequence(i0);
  with.AddInteractiveSequence(i1);
  CPDTimeLine without;
  CPDSequence* j0 = Sequence(1, 4);
  without.AddInteractiveSequence(j0);
  CPDSequence stranger;

  // With a main sequence the interactive ones are numbered from 1, so i1 has id 2. Without one
  // they start at 0, and -1 is the answer for a sequence the timeline does not hold.
  EXPECT_EQ(with.GetSequenceByGlobalID(0), main);
  EXPECT_EQ(with.GetSequenceByGlobalID(2), i1);
  EXPECT_EQ(with.GetSequenceByGlobalID(3), nullptr);
  EXPECT_EQ(with.GetGlobalIDBySequence(i0), 1);
  EXPECT_EQ(with.GetGlobalIDBySequence(main), 0);
  EXPECT_EQ(with.GetGlobalIDBySequence(&stranger), -1);
  EXPECT_EQ(without.GetSequenceByGlobalID(0), j0);
  EXPECT_EQ(without.GetSequenceByGlobalID(1), nullptr);
  EXPECT_EQ(without.GetGlobalIDBySequence(j0), 0);
}

TEST_F(TimeLineTest, DirtyRectanglesAreClippedToThePage) {
  CPDTimeLine tl(&page);
  const tagPDRect cases[] = {
      {10, 10, 10, 50},      // no width: ignored
      {0, 0, 0, 0},          // null: ignored
      {-20, -20, 30, 30},    // clipped
      {200, 200, 300, 300},  // outside: the null rectangle
      {90, 40, 120, 60},
  };
  for (const tagPDRect& r : cases) tl.AddOneDirtyRect(&r);
  tl.AddOneDirtyRect(nullptr);
  const std::vector<tagPDRect>& got = tl.GetDirtyRects();
  // Empty input is dropped before clipping, while a rectangle that becomes empty through clipping
  // is still stored. Of the five rectangles two are dropped, and {90, 40, 120, 60} is cut to {90,
  // 40, 100, 50}.
  ASSERT_EQ(got.size(), 3u);
  const tagPDRect want[] = {{0, 0, 30, 30}, {0, 0, 0, 0}, {90, 40, 100, 50}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(RectEqual(&got[i], &want[i])) << i;
  }
  tl.FreeDirtyRects();
  EXPECT_TRUE(tl.GetDirtyRects().empty());
}

TEST_F(TimeLineTest, AnimatedObjectsKeepZOrderAndCounts) {
  // The second argument is the z-order, which decides the place of a group's entries in the list.
  std::unique_ptr<CPDShapeGroup> low(Group(doc, 2)), mid(Group(doc, 5)), high(Group(doc, 9));
  tagPDAnimObject p0{mid.get(), 0, -10, -10, -10};
  tagPDAnimObject p1{mid.get(), 1, -10, -10, -10};
  tagPDAnimObject p2{mid.get(), 2, -10, -10, -10};
  tagPDAnimObject whole{mid.get(), -1, -10, -10, -10};
  tagPDAnimObject below{low.get(), -1, -10, -10, -10};
  tagPDAnimObject above{high.get(), 0, -10, -10, -10};
  tagPDAnimObject noGroup{nullptr, 0, -10, -10, -10};

  CPDTimeLine tl;
  tl.AddOneAnimObject(&p0);
  tl.AddOneAnimObject(&p1);
  tl.AddOneAnimObject(&whole);
  // Listed before an entry of the same z-order: still counted, not listed
  // again.
  tl.AddOneAnimObject(&p0);
  tl.AddOneAnimObject(&noGroup);
  tl.AddOneAnimObject(nullptr);
  // The whole-shape entry lands between p0 and p1 although it was added after both. The records
  // without a group and the null pointer leave no trace.
  EXPECT_EQ(tl.GetAnimObjects(), (std::vector<tagPDAnimObject*>{&p0, &whole, &p1}));
  EXPECT_EQ(tl.GetAnimObjectRefCount(&p0), 2);
  EXPECT_EQ(tl.GetAnimObjectRefCount(&whole), 1);

  tl.AddOneAnimObject(&p2);
  tl.AddOneAnimObject(&above);
  tl.AddOneAnimObject(&below);
  // The entry with z-order 9 was added before the one with 2, yet they end up at opposite ends.
  EXPECT_EQ(tl.GetAnimObjects(), (std::vector<tagPDAnimObject*>{&below, &p0, &whole, &p1, &p2, &above}));

  // An equal record elsewhere counts as the listed one.
  tagPDAnimObject p0copy = p0;
  // Lowers the count of p0 from 2 to 1, so p0 stays listed until the next removal brings it to 0.
  tl.RemoveOneAnimObject(&p0copy);
  EXPECT_TRUE(tl.IsAnimatingObject(&p0));
  EXPECT_EQ(tl.GetAnimObjectRefCount(&p0), 1);
  tl.RemoveOneAnimObject(&p0);
  EXPECT_FALSE(tl.IsAnimatingObject(&p0));
  // Removing an entry that is no longer listed, or one without a group, leaves the list as it is.
  tl.RemoveOneAnimObject(&p0);
  tl.RemoveOneAnimObject(&noGroup);
  EXPECT_EQ(tl.GetAnimObjects(), (std::vector<tagPDAnimObject*>{&below, &whole, &p1, &p2, &above}));
}

}  // namespace
