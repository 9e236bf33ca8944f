// Helpers of the behaviour tests: a document whose current page holds a
// time line with a main sequence, scripted effects on it aimed at groups of
// plain shapes, and behaviours of those effects; byte fixtures spelled out
// field by field.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_behavior.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_scripted_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_sequence.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/tests/pd_page_test_util.h"
#include "documentshare/zpdf/pdcore/pdshape/tests/pd_shape_test_util.h"

namespace pdbehaviortest {

using pdpagetest::Bytes;
using pdpagetest::Contents;
using pdpagetest::Fixture;
using pdpagetest::Reader;

// A shape with colour slots of its own: a list of one paints every slot
// with the one colour, longer lists give slot by slot.
class SlotShape : public CPDShape {
 public:
  tagPDColor* GetCurColor(uint32_t& count, uint16_t, tagPDAnimObject*) override {
    count = static_cast<uint32_t>(slots.size());
    if (slots.empty()) return nullptr;
    auto* out = static_cast<tagPDColor*>(PDAllocMem(count * sizeof(tagPDColor)));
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
  void Scale(float sx, float sy, tagPDAnimObject* target) override {
    scaledBy = {sx, sy};
    CPDShape::Scale(sx, sy, target);
  }
  std::vector<tagPDColor> slots;
  std::pair<float, float> scaledBy{0, 0};  // the factors of the last Scale
};

// The 34 timing bytes of a record, in the stored order.
inline Bytes TimingBytes(const tagPDTiming& t) {
  return Fixture()
      .u32(t.duration)
      .u8(t.triggerType)
      .u32(t.delay)
      .u32(t.triggerObjectID)
      .i32(t.repeatCount)
      .u32(t.repeatDuration)
      .i32(t.speed)
      .u16(static_cast<uint16_t>(t.accelerate))
      .u16(static_cast<uint16_t>(t.decelerate))
      .u8(t.autoReverse)
      .u8(t.reserved1)
      .u8(t.reserved2)
      .u8(t.rewind)
      .u8(t.reserved3)
      .bytes;
}

inline tagPDTiming Timing(uint32_t duration, int32_t repeat = 1, uint32_t delay = 0) {
  tagPDTiming t;
  t.duration = duration;
  t.repeatCount = repeat;
  t.delay = delay;
  t.speed = 1000;
  return t;
}

inline bool SameColor(const tagPDColor& a, const tagPDColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

class BehaviorTest : public pdshapetest::ShapeTest {
 protected:
  void SetUp() override {
    ShapeTest::SetUp();
    PDRegisterAnimationBehaviors();
    timeLine = std::make_unique<CPDTimeLine>(page);
    timeLine->SetPDDocument(&doc);
    auto* s = new CPDSequence(timeLine.get());
    s->SetPDDocument(&doc);
    timeLine->SetMainSequence(s);
  }
  void TearDown() override {
    behaviors.clear();
    timeLine.reset();
    ShapeTest::TearDown();
  }

  // A group of n plain shapes of 1000 x 500 at (100, 200) on the page.
  CPDShapeGroup* Group(int shapes = 1) {
    auto* g = new CPDShapeGroup;
    g->SetPDDocument(&doc);
    g->GetPDShapeGroupStru().position = {100, 200};
    g->GetPDShapeGroupStru().size = {1000, 500};
    page->AddObject(g, PDOBJSET_SHAPE_GROUP, 0);
    for (int i = 0; i < shapes; ++i) {
      auto* s = new SlotShape;
      s->SetPDDocument(&doc);
      s->SetShapeFillID(CPDShape::kNoID);
      s->SetShapeStrokeLineID(CPDShape::kNoID);
      s->SetTextBoxID(CPDShape::kNoID);
      s->SetShapeSize(tagPDSize{1000, 500});
      page->AddObject(s, PDOBJSET_SHAPE, 0);
      g->AddShapeItem(new tagPDShapeItem{100, 200, s});
    }
    g->SetShapeNum(static_cast<unsigned char>(shapes));
    return g;
  }
  SlotShape* ShapeOf(CPDShapeGroup* g, unsigned short i = 0) {
    return static_cast<SlotShape*>(g->GetShapeItemAt(i)->shape);
  }
  // A scripted effect of the main sequence aimed at the group (none: -1).
  CPDEffect* Effect(CPDShapeGroup* target, uint16_t preset = 0) {
    CPDEffect* e = PDAddScriptedEffect(timeLine->GetMainSequence(), tagPDEffectTiming{});
    e->GetPDEffectStru().targetID = target != nullptr ? static_cast<uint32_t>(target->GetObjectID()) : 0xFFFFFFFFu;
    e->GetPDEffectStru().presetID = preset;
    return e;
  }
  // A behaviour of the effect with the timing, kind and kind object given
  // (owned by the behaviour); the test keeps the behaviour.
  CPDAnimationBehavior* Behavior(CPDEffect* effect, const tagPDTiming& timing, uint8_t kind = 0,
                                 CPDIDObject* kindObject = nullptr) {
    auto b = std::make_unique<CPDAnimationBehavior>(effect);
    b->SetPDDocument(&doc);
    tagPDAnimationBehavior rec;
    rec.timing = timing;
    rec.kind = kind;
    b->SetPDAnimationBehaviorStru(rec);
    if (kindObject != nullptr) {
      kindObject->SetPDDocument(&doc);
      b->SetBehaviorEffect(kindObject);
    }
    behaviors.push_back(std::move(b));
    return behaviors.back().get();
  }

  std::unique_ptr<CPDTimeLine> timeLine;
  std::vector<std::unique_ptr<CPDAnimationBehavior>> behaviors;
};

}  // namespace pdbehaviortest
