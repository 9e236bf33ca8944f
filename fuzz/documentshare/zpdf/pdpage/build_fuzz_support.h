// The page the build fuzz target drives: five groups with classic builds
// (triggers and after-build effects from the control byte) and tags, a
// viewer over small bitmaps, the manual clock and a page view; and the
// encoding of one step of a run (4 bytes: what, group, step, value).
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/zpdf/mppt/pdppt_step_hook.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_animation_settings.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_format_objects.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/mppt/pd_page_players.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_string_object.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_viewer.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/tags/pd_tags.h"
#include "platform/base/run_loop.h"

namespace pdbuildfuzz {

// One step of a run.
enum What : uint8_t {
  kAction,  // received command: type = value, group = index into the build list (or a raw id)
  kKey,     // key press (value), as presenter
  kTick,    // clock moves by value x 50 ms, then a view-timer tick
  kMouse,   // mouse: action = value % 5, at (group x 7, step x 5) pixels
  kAuto,    // automatic playing on (value odd) or off
  kBack,    // BackOneAnimating, announcing when value is odd
  kWhatCount
};

struct Step {
  uint8_t what, group, step, value;
};

inline std::vector<uint8_t> Encode(uint8_t control, const std::vector<Step>& steps) {
  std::vector<uint8_t> out{control};
  for (const Step& s : steps) out.insert(out.end(), {s.what, s.group, s.step, s.value});
  return out;
}

class Viewer : public PDViewer {
 public:
  static constexpr int kW = 8, kH = 6;
  GraphicContext* CreateGC(void* view) override { return view != nullptr ? Memory() : nullptr; }
  GraphicContext* CreateMemoryGC(void* view) override { return view != nullptr ? Memory() : nullptr; }
  unsigned long CreateSnapShot(void*) override {
    platform::gfx::BitmapContext b(kW, kH);
    return PDNewImageHandle(b.Snapshot());
  }

 private:
  static GraphicContext* Memory() {
    return new GraphicContext(CreateGCBitmap(nullptr, kW, kH), PDFloatRect{0, 0, float(kW), float(kH)}, 1);
  }
};

// The fixture page and its surroundings, built fresh for every input.
class Scene {
 public:
  static constexpr int kGroups = 5;

  explicit Scene(uint8_t control) {
    auto* header = new CPDDocumentHeader;
    header->SetPageCount(4);
    doc.SetPDDocumentHeader(header);
    page = new CPDWbPage(&doc);
    doc.SetCurrentPage(page);
    page->SetPageFrame(Viewer::kW * 15, Viewer::kH * 15);
    for (int i = 0; i < kGroups; ++i) {
      auto* shape = new CPDShape;
      Add(shape, PDOBJSET_SHAPE);
      shape->SetShapeSize(tagPDSize{90, 60});
      auto* g = new CPDShapeGroup;
      Add(g, PDOBJSET_SHAPE_GROUP);
      g->AddShapeItem(new tagPDShapeItem{15 * i, 10 * i, shape});
      tagPDShapeGroup& rec = g->GetPDShapeGroupStru();
      rec.zOrder = static_cast<uint16_t>(i + 1);
      rec.position = tagPDPoint{15 * i, 10 * i};
      rec.size = tagPDSize{90, 60};
      if (i < 4) {
        auto* s = new CPDAnimationSettings;
        tagPDAnimationSettings b{};
        b.buildOrder = static_cast<uint32_t>(i);
        b.trigger = (control >> i & 1) != 0 ? 2 : 1;
        b.delay = 100u * (i + 1);
        b.afterEffect = static_cast<uint8_t>((control >> 4) + i) % 4;
        b.entryEffect = 0x0301;
        b.textAnimation = {16, 0, 0, 1};
        s->SetPDAnimationSettingsStru(b);
        rec.animationSettingsID = Add(s, PDOBJSET_SHAREABLE);
      }
      // Image buttons of one short id on every other group, hyperlinks between.
      auto* tags = new CPDTags;
      auto* tag = new CPDTag;
      tag->SetPDDocument(&doc);
      if (i % 2 == 0) {
        tag->SetIDs(Text(L"Tandor QS Image Button"), Text(Value({L"hlIcon", L"tip", L"go"})));
      } else {
        tag->SetIDs(Text(L"Tandor QS Hyperlink"), Text(Value({L"link", L"a link"})));
      }
      tags->AddTag(tag);
      rec.tagsID = Add(tags, PDOBJSET_SHAREABLE);
      groups.push_back(g);
    }
    PDSetViewer(&viewer);
    clock.Set(std::chrono::milliseconds(1000));
    platform::RunLoop::Main().SetClock(&clock);
    doc.AddView(&view);
    page->InitializeShapeGroup();
  }
  ~Scene() {
    doc.RemoveView(&view);
    platform::RunLoop::Main().SetClock(nullptr);
    PDSetViewer(nullptr);
    CDvSessionCtrlContext::ResetForTesting();
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  void Run(const Step& s) {
    switch (s.what % kWhatCount) {
      case kAction: {
        doc.SetPresenter(0);
        CPDShapeGroup* g = page->GetAnimatingShapeGroupByIndex(s.group % 8);
        const unsigned long id = g != nullptr ? g->GetObjectID() : 0x40000u + s.group;
        page->OnAnimationAction(&view, s.value % 10, id, s.step % 4);
        break;
      }
      case kKey:
        doc.SetPresenter(1);
        page->OnKeyEvent(&view, static_cast<unsigned short>(0x1E + s.value % 0x1A), s.step & 1);
        break;
      case kTick:
        clock.Advance(std::chrono::milliseconds(50 * s.value));
        page->OnTimer(&view);
        break;
      case kMouse: page->OnMouseEvent(&view, s.value % 5, 1 + s.step % 3, tagPDPoint{s.group % 10, s.step % 8}); break;
      case kAuto:
        if ((s.value & 1) != 0) {
          page->StartAutoAnimation(&view, 0, s.step & 1);
        } else {
          page->StopAutoAnimation();
        }
        break;
      case kBack: page->BackOneAnimating(&view, s.value & 1); break;
      default: break;
    }
  }

  // No state outside the lists: the current group is one of the build
  // list or none, every step within its group's steps, the highlighted
  // group one of the page's.
  bool Consistent() const {
    const auto& list = page->GetAnimatingShapeGroups();
    CPDShapeGroup* current = page->GetCurrentAnimatingShapeGroup();
    if (current != nullptr && page->GetIndexOfAnimatingShapeGroup(current) < 0) return false;
    for (CPDShapeGroup* g : list) {
      if (g->GetCurAnimatingStep() > g->GetAnimatingSteps()) return false;
    }
    CPDShapeGroup* lit = page->GetHighlightedShapeGroup();
    if (lit != nullptr && page->GetIndexOfShapeGroup(lit) < 0) return false;
    return page->GetBackgroundSnapshot() == 0 && !page->IsInTransition();
  }

  CPDDocument doc;
  CPDWbPage* page = nullptr;  // the document's
  std::vector<CPDShapeGroup*> groups;
  CDvWbView view;
  Viewer viewer;
  platform::ManualClock clock;

 private:
  uint32_t Add(CPDIDObject* object, unsigned long set) {
    object->SetPDDocument(&doc);
    return static_cast<uint32_t>(page->AddObject(object, set, 0));
  }
  // A UTF-16 string object on the page.
  uint32_t Text(const std::wstring& text) {
    auto* s = new CPDStringObject;
    std::vector<unsigned char> bytes;
    for (wchar_t c : text)
      bytes.insert(bytes.end(), {static_cast<unsigned char>(c & 0xFF), static_cast<unsigned char>(c >> 8)});
    s->SetPDStringObjectStru(tagPDStringObject{1, static_cast<uint32_t>(text.size())});
    s->SetPDStringObjectExtraData(bytes.data(), 1, text.size());
    return Add(s, PDOBJSET_SHAREABLE);
  }
  // A tag value of those items.
  static std::wstring Value(std::initializer_list<const wchar_t*> items) {
    std::wstring out = L"%TNDQS_RUN_BGN%";
    bool first = true;
    for (const wchar_t* item : items) {
      if (!first) out += L"%TNDQS_RUN_SPR%";
      out += item;
      first = false;
    }
    return out + L"%TNDQS_RUN_END%";
  }
};

// Once per process: object kinds and the players.
inline void Prepare() {
  static const bool done = [] {
    RegisterFormatObjects();
    RegisterShapeObjects();
    PDRegisterPagePlayers();
    return true;
  }();
  (void)done;
}

}  // namespace pdbuildfuzz
