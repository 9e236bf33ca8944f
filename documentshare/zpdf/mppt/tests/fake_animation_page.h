// Helpers of the entry-effect tests: a page that records every call an
// effect makes, a shape that records where and at what size it was drawn, and a fixture
// whose document holds the groups a test makes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "documentshare/zpdf/mppt/pdanimate.h"
#include "documentshare/zpdf/mppt/pdtransit.h"
#include "documentshare/zpdf/pdcore/pdshape/tests/pd_shape_test_util.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/context.h"

namespace animate_test {

class FakeAnimationPage final : public CPDAnimationPage {
 public:
  enum Kind { kShow, kHigh, kRebuild };
  struct Call {
    Kind kind;
    tagPDRect rect;
    unsigned long flags;
  };
  FakeAnimationPage(unsigned short width, unsigned short height) : m_width(width), m_height(height) {}

  unsigned short GetPageWidth() const override { return m_width; }
  unsigned short GetPageHeight() const override { return m_height; }
  using CPDAnimationPage::OnAfterAnimatingOneStepCallback;
  unsigned long OnAfterAnimatingOneStepCallback(CPDShapeGroup*, tagPDRect* rect, void*, unsigned long flags) override {
    calls.push_back({kShow, *rect, flags});
    if (onShow) onShow(calls.back());
    return 1;
  }
  using CPDAnimationPage::DrawHighZOrderShapeGroup;
  long DrawHighZOrderShapeGroup(void*, tagPDRect* rect) override {
    calls.push_back({kHigh, *rect, 0});
    return 0;
  }
  void RebuildBackground(tagPDRect* rect, unsigned long flags) override { calls.push_back({kRebuild, *rect, flags}); }

  std::vector<Call> Of(Kind kind) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.kind == kind) out.push_back(c);
    return out;
  }
  std::vector<Call> Shows() const { return Of(kShow); }

  std::vector<Call> calls;
  std::function<void(const Call&)> onShow;

 private:
  unsigned short m_width, m_height;
};

// Records the placement and size of every draw, and paints its box (a
// pixel for 15 twips) into a bitmap context it is handed.
struct Drawn {
  tagPDPoint at;
  tagPDSize size;
};
inline const platform::gfx::Color kPaint = platform::gfx::Color::FromRgba8(0, 0, 200);
class SizedShape final : public CPDShape {
 public:
  explicit SizedShape(std::vector<Drawn>* log) : m_pLog(log) {}
  bool Draw(void* context, tagPDPoint at, CPDWbPage*) override {
    if (context == nullptr) return false;
    if (m_pLog != nullptr) m_pLog->push_back({at, GetShapeSize()});
    GraphicContext* gc = *static_cast<GraphicContext**>(context);
    if (platform::gfx::Context* cg = gc != nullptr ? gc->GetCurrentGC() : nullptr) {
      cg->Save();
      cg->SetFillColor(kPaint);
      cg->FillRect(platform::gfx::Rect(at.x / 15.0, at.y / 15.0, GetShapeSize().cx / 15.0, GetShapeSize().cy / 15.0));
      cg->Restore();
    }
    return true;
  }

 private:
  std::vector<Drawn>* m_pLog;
};

// Everything an effect can change on a group.
struct GroupState {
  tagPDPoint position;
  tagPDSize size;
  unsigned shapeCount;
  std::vector<tagPDPoint> items;
  std::vector<tagPDSize> sizes;
  std::vector<unsigned> flags;
  bool operator==(const GroupState& o) const {
    auto same = [](tagPDPoint a, tagPDPoint b) { return a.x == b.x && a.y == b.y; };
    auto sameSize = [](tagPDSize a, tagPDSize b) { return a.cx == b.cx && a.cy == b.cy; };
    if (!same(position, o.position) || !sameSize(size, o.size) || shapeCount != o.shapeCount) return false;
    if (items.size() != o.items.size() || flags != o.flags) return false;
    for (size_t i = 0; i < items.size(); ++i)
      if (!same(items[i], o.items[i]) || !sameSize(sizes[i], o.sizes[i])) return false;
    return true;
  }
};
inline GroupState StateOf(CPDShapeGroup* g) {
  GroupState s{g->GetPDShapeGroupStru().position, g->GetPDShapeGroupStru().size,
               g->GetPDShapeGroupStru().shapeCount, {}, {}, {}};
  for (unsigned short i = 0; i < g->GetShapeItemCount(); ++i) {
    tagPDShapeItem* item = g->GetShapeItemAt(i);
    s.items.push_back({item->x, item->y});
    s.sizes.push_back(item->shape != nullptr ? item->shape->GetShapeSize() : tagPDSize{});
    s.flags.push_back(item->shape != nullptr ? item->shape->GetCustomDrawFlag() : 0);
  }
  return s;
}

class AnimateTest : public pdshapetest::ShapeTest {
 protected:
  void SetUp() override {
    ShapeTest::SetUp();
    DvSetCurrentGC(nullptr);
    pdtransit::SetTransitionRandom([this] {
      m_seed = m_seed * 1103515245u + 12345u;
      return static_cast<int>((m_seed >> 16) & 0x7FFF);
    });
  }
  void TearDown() override {
    pdtransit::ResetTransitionHooks();
    DvSetCurrentGC(nullptr);
    ShapeTest::TearDown();
  }
  // A group at (x, y) of w x h twips whose display bound is that box, with
  // shapes items of half its size along its diagonal.
  CPDShapeGroup* Group(int32_t x, int32_t y, int32_t w, int32_t h, int shapes = 2) {
    auto* g = new CPDShapeGroup;
    Add(g, PDOBJSET_SHAPE_GROUP);
    for (int i = 0; i < shapes; ++i) {
      auto* s = new SizedShape(&drawn);
      s->SetShapeSize({w / 2, h / 2});
      Add(s, PDOBJSET_SHAPE);
      g->AddShapeItem(new tagPDShapeItem{x + i * w / 4, y + i * h / 4, s});
    }
    tagPDShapeGroup& rec = g->GetPDShapeGroupStru();
    rec.shapeCount = static_cast<unsigned char>(shapes);
    rec.position = {x, y};
    rec.size = {w, h};
    rec.bound[0] = static_cast<int16_t>(x), rec.bound[1] = static_cast<int16_t>(y);
    rec.bound[2] = static_cast<int16_t>(x + w), rec.bound[3] = static_cast<int16_t>(y + h);
    return g;
  }
  // A group of one framed text shape of three paragraphs built as a whole:
  // four child steps, so every effect halves its steps. With texts, the
  // paragraphs show them.
  CPDShapeGroup* TextBuild(unsigned short code, const std::vector<CPDText*>& texts = {}) {
    CPDShape* s = AddShape(new SizedShape(&drawn), AddFill(1, {1, 1, 1}), AddLine(1), AddTextBox(3, nullptr, texts));
    CPDShapeGroup* g = AddGroup({s});
    tagPDAnimationSettings r{};
    r.entryEffect = code;
    r.textAnimation = {16, 1, 0, 1};
    GiveBuild(g, r);
    tagPDShapeGroup& rec = g->GetPDShapeGroupStru();
    rec.shapeCount = 1;
    rec.position = {0, 0};
    rec.size = {1000, 500};
    rec.bound[2] = 1000, rec.bound[3] = 500;
    return g;
  }
  unsigned char Play(CPDShapeGroup* g, unsigned short code) {
    return AnimateShapeGroup(g, code, &target, &fakePage, nullptr);
  }

  FakeAnimationPage fakePage{9600, 7200};
  GraphicContext* target = nullptr;  // no bitmap unless a test gives one
  std::vector<Drawn> drawn;

 private:
  uint32_t m_seed = 1;
};

}  // namespace animate_test
