// An effect's target: the group it names on its time line's page and the
// part of it its build settings pick; dimming the target and giving its
// colours back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_scripted_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_sequence.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdshape/tests/pd_shape_test_util.h"

namespace {

using pdshapetest::ShapeTest;

// A shape with colour slots of its own: a list of one paints every slot
// with the one colour, longer lists give slot by slot.
class SlotShape : public CPDShape {
 public:
  tagPDColor* GetCurColor(uint32_t& count, uint16_t, tagPDAnimObject*) override {
    count = static_cast<uint32_t>(slots.size());
    if (slots.empty()) return nullptr;
    auto* out = static_cast<tagPDColor*>(PDAllocMem(static_cast<long>(count * sizeof(tagPDColor))));
    std::copy(slots.begin(), slots.end(), out);
    return out;
  }
  void ResetColor(tagPDColor* colours, uint32_t count, uint32_t& used, uint16_t, tagPDAnimObject*) override {
    used = 0;
    if (count == 1) {
      for (tagPDColor& slot : slots) slot = colours[0];
      used = 1;
      return;
    }
    for (; used < count && used < slots.size(); ++used) slots[used] = colours[used];
  }
  std::vector<tagPDColor> slots;
};

bool Same(const std::vector<tagPDColor>& a, const std::vector<tagPDColor>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].red != b[i].red || a[i].green != b[i].green || a[i].blue != b[i].blue) return false;
  }
  return true;
}

class EffectTargetTest : public ShapeTest {
 protected:
  // A group of n shapes, the first with a text box when asked, on the
  // page given (the current one by default); its id there.
  CPDShapeGroup* Group(int shapes, bool text, CPDWbPage* on = nullptr) {
    if (on == nullptr) on = page;
    auto* g = new CPDShapeGroup;
    g->SetPDDocument(&doc);
    on->AddObject(g, PDOBJSET_SHAPE_GROUP, 0);
    for (int i = 0; i < shapes; ++i) {
      auto* s = new SlotShape;
      s->SetPDDocument(&doc);
      s->SetShapeFillID(CPDShape::kNoID);
      s->SetShapeStrokeLineID(CPDShape::kNoID);
      s->SetTextBoxID(CPDShape::kNoID);
      if (text && i == 0) {
        auto* box = new CPDTextBox;
        box->SetPDDocument(&doc);
        box->SetPDTextBoxStru(tagPDTextBox{});
        s->SetTextBoxID(on->AddObject(box, PDOBJSET_SHAREABLE, 0));
      }
      s->SetShapeSize(tagPDSize{300, 200});
      on->AddObject(s, PDOBJSET_SHAPE, 0);
      g->AddShapeItem(new tagPDShapeItem{100, 100, s});
    }
    g->SetShapeNum(static_cast<unsigned char>(shapes));
    return g;
  }
  // A new effect at the end of the time line's main sequence.
  CPDEffect* Effect(CPDTimeLine& tl, uint32_t target) {
    CPDSequence* s = tl.GetMainSequence();
    if (s == nullptr) {
      s = new CPDSequence(&tl);
      s->SetPDDocument(&doc);
      tl.SetMainSequence(s);
    }
    CPDEffect* e = PDAddScriptedEffect(s, tagPDEffectTiming{});
    e->GetPDEffectStru().targetID = target;
    return e;
  }
};

TEST_F(EffectTargetTest, TargetIsLookedUpOnTheTimeLinesOwnPage) {
  // Ids are per page: both pages hold a group under the same id.
  CPDWbPage second(&doc);
  CPDShapeGroup* onFirst = Group(1, false);
  CPDShapeGroup* onSecond = Group(1, false, &second);
  ASSERT_EQ(onFirst->GetObjectID(), onSecond->GetObjectID());
  ASSERT_EQ(doc.GetCurrentPage(), page);
  CPDTimeLine tl(&second);
  tl.SetPDDocument(&doc);
  CPDEffect* e = Effect(tl, static_cast<uint32_t>(onSecond->GetObjectID()));
  ASSERT_NE(e->GetAnimObject(), nullptr);
  EXPECT_EQ(e->GetAnimObject()->group, onSecond);
  // Without a page of its own the time line's effects look on the current
  // page.
  CPDTimeLine pageless;
  pageless.SetPDDocument(&doc);
  CPDEffect* f = Effect(pageless, static_cast<uint32_t>(onFirst->GetObjectID()));
  EXPECT_EQ(f->GetAnimObject()->group, onFirst);
  // Target id -1 names nothing.
  CPDEffect* none = Effect(pageless, 0xFFFFFFFFu);
  EXPECT_EQ(none->GetAnimObject(), nullptr);
}

TEST_F(EffectTargetTest, BuildSettingsPickTheLevel) {
  struct Case {
    uint8_t shapeIncluded, paragraphLevel;
    int16_t paragraph;
    int32_t withText, twoShapes, noText;
  };
  const Case cases[] = {
      {1, 0, 0, PDANIM_LEVEL_WHOLE, PDANIM_LEVEL_WHOLE, PDANIM_LEVEL_WHOLE},
      {1, 1, 0, PDANIM_LEVEL_SHAPE, PDANIM_LEVEL_WHOLE, PDANIM_LEVEL_WHOLE},
      {1, 1, 3, 2, PDANIM_LEVEL_WHOLE, PDANIM_LEVEL_WHOLE},
      {0, 0, 0, PDANIM_LEVEL_ALL_TEXT, PDANIM_LEVEL_WHOLE, PDANIM_LEVEL_WHOLE},
      {0, 2, 1, 0, PDANIM_LEVEL_WHOLE, PDANIM_LEVEL_WHOLE},
  };
  CPDShapeGroup* withText = Group(1, true);
  CPDShapeGroup* two = Group(2, true);
  CPDShapeGroup* plain = Group(1, false);
  CPDTimeLine tl(page);
  tl.SetPDDocument(&doc);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.shapeIncluded) + " " + std::to_string(c.paragraphLevel) + " " +
                 std::to_string(c.paragraph));
    const std::pair<CPDShapeGroup*, int32_t> groups[] = {{withText, c.withText}, {two, c.twoShapes},
                                                         {plain, c.noText}};
    for (auto [g, level] : groups) {
      CPDEffect* e = Effect(tl, static_cast<uint32_t>(g->GetObjectID()));
      tagPDEffect& r = e->GetPDEffectStru();
      r.information.shapeIncluded = c.shapeIncluded;
      r.information.paragraphLevel = c.paragraphLevel;
      r.paragraph = static_cast<uint16_t>(c.paragraph);
      ASSERT_NE(e->GetAnimObject(), nullptr);
      EXPECT_EQ(e->GetAnimObject()->group, g);
      EXPECT_EQ(e->GetAnimObject()->level, level);
      EXPECT_EQ(e->GetAnimObject()->unit, PDANIM_UNSET);
    }
  }
}

TEST_F(EffectTargetTest, DimChangesOnceAndUnDimGivesTheColoursBackExactly) {
  CPDShapeGroup* g = Group(1, false);
  auto* shape = static_cast<SlotShape*>(g->GetShapeItemAt(0)->shape);
  const std::vector<tagPDColor> original{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  shape->slots = original;
  CPDTimeLine tl(page);
  tl.SetPDDocument(&doc);
  CPDEffect* e = Effect(tl, static_cast<uint32_t>(g->GetObjectID()));
  e->GetPDEffectStru().information.dimColor = tagPDColor{100, 110, 120};
  const std::vector<tagPDColor> dimmed(3, tagPDColor{100, 110, 120});

  EXPECT_TRUE(e->Dim(&tl));
  EXPECT_TRUE(Same(shape->slots, dimmed));
  EXPECT_EQ(tl.GetDirtyRects().size(), 1u);
  // Dimming again changes nothing: the colours saved stay the original ones.
  EXPECT_FALSE(e->Dim(&tl));
  EXPECT_EQ(tl.GetDirtyRects().size(), 1u);
  EXPECT_TRUE(e->UnDim(&tl));
  EXPECT_TRUE(Same(shape->slots, original));
  EXPECT_FALSE(e->UnDim(&tl));
  // A second round saves afresh.
  EXPECT_TRUE(e->Dim(&tl));
  EXPECT_TRUE(e->UnDim(&tl));
  EXPECT_TRUE(Same(shape->slots, original));
}

TEST_F(EffectTargetTest, UnHideGivesBackTheVisibilityTheGroupHadBeforeTheHide) {
  struct Case {
    const char* name;
    unsigned char before;
  };
  for (const Case c : {Case{"shown", 1}, Case{"not yet entered", 0}}) {
    SCOPED_TRACE(c.name);
    CPDShapeGroup* g = Group(1, false);
    CPDTimeLine tl(page);
    tl.SetPDDocument(&doc);
    CPDEffect* e = Effect(tl, static_cast<uint32_t>(g->GetObjectID()));
    g->SetVisibility(c.before, e->GetAnimObject());
    EXPECT_TRUE(e->Hide(&tl));
    EXPECT_EQ(g->GetVisibility(e->GetAnimObject()), 0);
    EXPECT_EQ(g->GetVisibilityGate(), 0);
    EXPECT_FALSE(e->Hide(&tl));
    EXPECT_TRUE(e->UnHide(&tl));
    EXPECT_EQ(g->GetVisibilityGate(), 1);
    EXPECT_EQ(g->GetVisibility(e->GetAnimObject()), c.before);
    EXPECT_FALSE(e->UnHide(&tl));
  }
}

}  // namespace
