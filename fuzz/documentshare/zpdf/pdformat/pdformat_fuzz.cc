// One record reader of the shape formats and text records over arbitrary
// bytes (the reader is chosen at build time, PDFORMAT_FUZZ_KIND). The
// first byte picks the form (bit 0) and, where a target serves two
// classes, the class (bit 1). Every record that reads is written, read
// again and written again: both writes must agree, and the copy must
// compare equal to the first where the class compares by content.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_context.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "fuzz/documentshare/zpdf/pdformat/pdformat_fuzz_kinds.h"

namespace {

using Bytes = std::vector<unsigned char>;
using namespace pdformatfuzz;

Bytes Contents(CPDMemArchive& ar) { return Bytes(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize()); }

// Reads identified records of one class until the input ends. framed:
// whether the class's early form has a header (parts of a paragraph have
// none).
template <class T>
void Records(CPDDocument& doc, CPDArchive& in, unsigned char mode, bool framed, bool compares,
             void (*after)(T&, CPDDocument&) = nullptr) {
  auto read = [&](T& obj, CPDArchive& ar) {
    return framed || mode == PDSER_CURRENT ? obj.SerializeFromArchive(ar, mode, nullptr) : obj.Do_Read_Early(ar);
  };
  auto write = [&](T& obj, CPDMemArchive& ar) {
    return framed || mode == PDSER_CURRENT ? obj.SerializeToArchive(ar, mode) : obj.Do_Write_Early(ar);
  };
  for (int n = 0; n < 256 && in.Tell() < in.GetArchiveSize(); ++n) {
    const long start = in.Tell();
    auto obj = std::make_unique<T>();
    obj->SetPDDocument(&doc);
    const bool ok = read(*obj, in);
    if (in.Tell() <= start) break;
    if (!ok) continue;
    CPDMemArchive first;
    if (!write(*obj, first)) continue;
    Bytes once = Contents(first);
    CPDMemArchive again(once.data(), once.size(), 0);
    auto copy = std::make_unique<T>();
    copy->SetPDDocument(&doc);
    if (!read(*copy, again)) std::abort();
    CPDMemArchive second;
    if (!write(*copy, second) || Contents(second) != once) std::abort();
    if (compares && obj->Compare(copy.get()) != 1) std::abort();
    if (after != nullptr) after(*obj, doc);
  }
}

// The text box resolves its ids on a page holding a paragraph and a shape.
void ResolveOnPage(CPDTextBox& box, CPDDocument& doc) {
  CPDWbPage page(&doc);
  auto* paragraph = new CPDParagraph;
  paragraph->SetPDDocument(&doc);
  page.AddObject(paragraph, PDOBJSET_SHAREABLE, 0);
  auto* shape = new CPDShape;
  shape->SetPDDocument(&doc);
  page.AddObject(shape, PDOBJSET_SHAPE, 0);
  doc.SetCurrentPage(&page);
  CPDShape owner;
  box.SetShape(&owner);
  if (box.GetParagraphs().size() > static_cast<size_t>(box.GetParagraphDataSize() / 4)) std::abort();
  doc.DetachPage(&page);
}

void FillNoStops(CPDFillFormat& fill, CPDDocument&) {
  // Stops compare by identity; a clone shares them and must be equal.
  if (fill.GetObjectType() != CPDFillFormat::kType) return;  // another type read into it
  std::unique_ptr<CPDFillFormat> clone = fill.Clone();
  if (fill.Compare(clone.get()) != 1) std::abort();
}

void AnimContexts(CPDArchive& in) {
  for (int n = 0; n < 256 && in.Tell() < in.GetArchiveSize(); ++n) {
    const long start = in.Tell();
    CPDAnimContext ctx;
    const bool ok = ctx.SerializeFromArchive(in);
    if (!ok || in.Tell() <= start) break;
    CPDMemArchive first;
    ctx.SerializeToArchive(first);
    Bytes once = Contents(first);
    CPDMemArchive again(once.data(), once.size(), 0);
    CPDAnimContext copy;
    if (!copy.SerializeFromArchive(again)) std::abort();
    CPDMemArchive second;
    copy.SerializeToArchive(second);
    if (Contents(second) != once || !(copy == ctx)) std::abort();
    std::unique_ptr<CPDAnimContext> clone = ctx.Clone();
    if (!(*clone == ctx) || clone->GetEffectStatusCount() != ctx.GetEffectStatusCount()) std::abort();
  }
}

// Paragraph formats: read and written through a paragraph each.
void ParagraphFormats(CPDDocument& doc, CPDArchive& in, unsigned char mode) {
  for (int n = 0; n < 256 && in.Tell() < in.GetArchiveSize(); ++n) {
    const long start = in.Tell();
    CPDParagraph paragraph;
    CPDParagraphFormat& format = paragraph.GetParagraphFormatObject();
    format.SetPDDocument(&doc);
    const bool ok = mode == PDSER_CURRENT ? format.SerializeFromArchive(in, mode, nullptr) : format.Do_Read_Early(in);
    if (in.Tell() <= start) break;
    if (!ok) continue;
    CPDMemArchive first;
    if (mode == PDSER_CURRENT ? !format.SerializeToArchive(first, mode) : !format.Do_Write_Early(first)) continue;
    Bytes once = Contents(first);
    CPDMemArchive again(once.data(), once.size(), 0);
    CPDParagraph other;
    CPDParagraphFormat& copy = other.GetParagraphFormatObject();
    copy.SetPDDocument(&doc);
    if (mode == PDSER_CURRENT ? !copy.SerializeFromArchive(again, mode, nullptr) : !copy.Do_Read_Early(again)) {
      std::abort();
    }
    CPDMemArchive twice;
    if (mode == PDSER_CURRENT ? !copy.SerializeToArchive(twice, mode) : !copy.Do_Write_Early(twice)) std::abort();
    if (Contents(twice) != once || format.Compare(&copy) != 1) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 18) return 0;
  const unsigned char mode = (data[0] & 1) ? PDSER_EARLY : PDSER_CURRENT;
  const bool second = (data[0] & 2) != 0;
  CPDDocument doc;
  CPDMemArchive in(const_cast<unsigned char*>(data + 1), size - 1, 0);
  switch (PDFORMAT_FUZZ_KIND) {
    case kFill: {
      Records<CPDFillFormat>(doc, in, mode, true, false, &FillNoStops);
      break;
    }
    case kLine: Records<CPDStrokeLineFormat>(doc, in, mode, true, true); break;
    case kShadowThreeD:
      if (second) {
        Records<CPDThreeDFormat>(doc, in, mode, true, true);
      } else {
        Records<CPDShadowFormat>(doc, in, mode, true, true);
      }
      break;
    case kActions: Records<CPDActionSettings>(doc, in, mode, true, true); break;
    case kBuild: Records<CPDAnimationSettings>(doc, in, mode, true, true); break;
    case kTextBox: Records<CPDTextBox>(doc, in, mode, true, false, &ResolveOnPage); break;
    case kAnimContext: AnimContexts(in); break;
    case kRuler: Records<CPDRuler>(doc, in, mode, true, false); break;
    case kParagraph:
      if (second) {
        Records<CPDTextRun>(doc, in, mode, false, true);
      } else {
        ParagraphFormats(doc, in, mode);
      }
      break;
  }
  return 0;
}
