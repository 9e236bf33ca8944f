// Any code on any group box, claimed and held shape count and text build
// plays to its end on a counting page: at most one finishing show, and
// that one last; the group's record, items, sizes and custom-draw flags as
// they were.
#include <cstdlib>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdanimate.h"
#include "documentshare/zpdf/mppt/pdtransit.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_animation_settings.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_fill_format.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_format_objects.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_line_format.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "fuzz/documentshare/zpdf/mppt/pdppt/animate_fuzz_input.h"
#include "platform/gfx/bitmap_context.h"

namespace {

// Each input becomes a one-page document holding a group of up to eight shapes, which
// AnimateShapeGroup then plays against a stub page that only counts its show callbacks. The group
// is photographed just before the run and compared just after, and any broken expectation ends in
// abort, the signal a fuzzer reports. The transition generator is replaced by one seeded from the
// input, so a failing input replays the same way. That hook refers to a local variable and has to
// be reset before the function returns.
class CountingPage final : public CPDAnimationPage {
 public:
  unsigned short width = 0, height = 0;
  long shows = 0, finishes = 0;
  bool finishedLast = true;
  unsigned short GetPageWidth() const override { return width; }
  unsigned short GetPageHeight() const override { return height; }
  using CPDAnimationPage::OnAfterAnimatingOneStepCallback;
  unsigned long OnAfterAnimatingOneStepCallback(CPDShapeGroup*, tagPDRect*, void*, unsigned long flags) override {
    // Tested before this show is counted, so the finishing show itself leaves the flag true and
    // only a later one clears it. Flags 2, 6, 2 give three shows, one finish and a false flag.
    if (finishes > 0) finishedLast = false;
    ++shows;
    // Both bits must be set; 2 or 4 alone counts as an ordinary show.
    if ((flags & 6) == 6) ++finishes;
    return 1;
  }
  using CPDAnimationPage::DrawHighZOrderShapeGroup;
  long DrawHighZOrderShapeGroup(void*, tagPDRect*) override { return 0; }
  void RebuildBackground(tagPDRect*, unsigned long) override {}
};

// One row of the snapshot. For the group's own row the last field holds the record's shape count,
// for an item's row the shape's custom-draw flag.
struct Placed {
  int32_t x, y, cx, cy;
  unsigned flag;
  bool operator==(const Placed&) const = default;
};

// Puts the group's row first and then one row per item in index order, so comparing two results
// also notices added, lost or reordered items.
std::vector<Placed> PlacementOf(CPDShapeGroup* g) {
  const tagPDShapeGroup& r = g->GetPDShapeGroupStru();
  std::vector<Placed> out{{r.position.x, r.position.y, r.size.cx, r.size.cy, r.shapeCount}};
  for (unsigned short i = 0; i < g->GetShapeItemCount(); ++i) {
    tagPDShapeItem* item = g->GetShapeItemAt(i);
    const tagPDSize s = item->shape->GetShapeSize();
    out.push_back({item->x, item->y, s.cx, s.cy, item->shape->GetCustomDrawFlag()});
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A static initialiser runs once per process, so the registrations happen on the first input and
  // are not repeated for later ones.
  static const bool registered = [] {
    RegisterFormatObjects();
    RegisterShapeObjects();
    return true;
  }();
  (void)registered;
  const animatefuzz::Input in = animatefuzz::Decode(data, size);
  uint32_t seed = in.seed;
  // The hook captures the seed by reference and advances it on each call, giving values from 0 to
  // 32767. Seed 0 steps to 12345 and returns 0; the next call returns 21468.
  pdtransit::SetTransitionRandom([&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) & 0x7FFF);
  });
  {
    CPDDocument doc;
    auto* header = new CPDDocumentHeader;
    header->SetPageCount(1);
    doc.SetPDDocumentHeader(header);
    auto* page = new CPDWbPage(&doc);
    doc.SetCurrentPage(page);
    // Ties the object to the document before the page takes it, and returns the id that other
    // records use to refer to it.
    auto add = [&](CPDIDObject* obj, unsigned long set) {
      obj->SetPDDocument(&doc);
      return static_cast<uint32_t>(page->AddObject(obj, set, 0));
    };
    auto* g = new CPDShapeGroup;
    add(g, PDOBJSET_SHAPE_GROUP);
    for (int i = 0; i < in.held; ++i) {
      auto* s = new CPDShape;
      s->SetShapeSize({in.w / 2, in.h / 2});
      // Only the first shape carries text. With no items held but paragraphs asked for, no text
      // box exists, yet the animation settings below are still attached.
      if (i == 0 && in.paragraphs > 0) {
        // A framed text shape of that many paragraphs, built as a whole.
        auto* fill = new CPDFillFormat;
        tagPDFillFormat fr{};
        fr.fillType = 1;
        fill->SetPDFillFormatStru(fr);
        s->SetShapeFillID(add(fill, PDOBJSET_SHAREABLE));
        auto* line = new CPDStrokeLineFormat;
        tagPDStrokeLineFormat lr{};
        lr.fillKind = 1;
        lr.width = 15;
        line->SetPDStrokeLineFormatStru(lr);
        s->SetShapeStrokeLineID(add(line, PDOBJSET_SHAREABLE));
        auto* box = new CPDTextBox;
        const size_t bytes = 4u * in.paragraphs;
        auto* ids = static_cast<unsigned char*>(PDAllocMem(bytes));
        for (int p = 0; p < in.paragraphs; ++p) {
          const uint32_t id = add(new CPDParagraph, PDOBJSET_SHAREABLE);
          // Ids are packed low byte first, four bytes per paragraph: id 0x0102 for paragraph 1
          // puts 2 in ids[4] and 1 in ids[5].
          for (int k = 0; k < 4; ++k) ids[4 * p + k] = static_cast<unsigned char>(id >> (8 * k));
        }
        tagPDTextBox br{};
        // Has to agree with the number of ids packed into the extra data.
        br.paragraphCount = in.paragraphs;
        box->SetPDTextBoxStru(br);
        box->SetExtraData(ids, static_cast<long>(bytes));
        s->SetTextBoxID(add(box, PDOBJSET_SHAREABLE));
      }
      add(s, PDOBJSET_SHAPE);
      // Items step by a quarter of the box while each is half its size, so neighbours overlap.
      // With x 1000 and width 1800 they start at 1000, 1450 and 1900.
      g->AddShapeItem(new tagPDShapeItem{in.x + i * in.w / 4, in.y + i * in.h / 4, s});
    }
    if (in.paragraphs > 0) {
      auto* settings = new CPDAnimationSettings;
      tagPDAnimationSettings ar{};
      ar.entryEffect = in.code;
      ar.textAnimation = {16, 1, 0, 1};
      settings->SetPDAnimationSettingsStru(ar);
      g->GetPDShapeGroupStru().animationSettingsID = add(settings, PDOBJSET_SHAREABLE);
    }
    tagPDShapeGroup& rec = g->GetPDShapeGroupStru();
    // Written after the items are added, so the claim from the input is what the record ends up
    // with, whether or not it matches the items held.
    rec.shapeCount = in.claimed;
    rec.position = {in.x, in.y};
    rec.size = {in.w, in.h};
    rec.bound[0] = in.x, rec.bound[1] = in.y;
    // The sum is cut to 16 bits and may wrap: x 30000 with width 10000 gives -25536.
    rec.bound[2] = static_cast<int16_t>(in.x + in.w), rec.bound[3] = static_cast<int16_t>(in.y + in.h);
    // An empty input decodes to a box of zeros; its bound becomes 0, 0, 1, 0 while the recorded
    // size stays zero.
    if (rec.bound[0] == 0 && rec.bound[1] == 0 && rec.bound[2] == 0 && rec.bound[3] == 0) rec.bound[2] = 1;
    if (in.paragraphs > 0) g->GotoAnimatingStepN(1);

    // Taken after GotoAnimatingStepN, so whatever that call changes is part of the expected state.
    const std::vector<Placed> before = PlacementOf(g);
    platform::gfx::BitmapContext bitmap(64, 48, platform::gfx::BitmapContext::Origin::kTopLeft);
    GraphicContext gc(&bitmap, PDFloatRect{0, 0, 64, 48}, 0);
    GraphicContext* target = &gc;
    CountingPage counting;
    counting.width = in.pageWidth;
    counting.height = in.pageHeight;
    if (AnimateShapeGroup(g, in.code, &target, &counting, nullptr) != 1) std::abort();
    if (counting.finishes > 1 || !counting.finishedLast) std::abort();
    // No shows at all is accepted, but once something was shown a finish is required. Five shows
    // without a finish pass the check above and stop here.
    if (counting.shows > 0 && counting.finishes != 1) std::abort();
    if (!(PlacementOf(g) == before)) std::abort();
    if (gc.GetMapMode() != GraphicContext::kMapTwips) std::abort();
    // Done while gc is still alive, so that the current context is not left pointing at a local of
    // this block.
    DvSetCurrentGC(nullptr);
  }
  // The hook's captured seed dies with this call, so the hook must not outlast it.
  pdtransit::ResetTransitionHooks();
  return 0;
}
