// Writes the seed corpus of a shape-format fuzz target with our own
// writers; the corpus folder's name says which target it feeds.
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_context.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "fuzz/documentshare/zpdf/pdformat/pdformat_fuzz_kinds.h"

namespace {

using namespace pdformatfuzz;

// The target reads the form from bit 0 of this byte and, where it serves two classes, the class
// from bit 1. The record data starts right behind it.
void Save(const std::string& dir, const std::string& name, unsigned char first, CPDMemArchive& ar) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(&first, 1, 1, f);
  std::fwrite(ar.GetBuffer(), 1, static_cast<size_t>(ar.GetArchiveSize()), f);
  std::fclose(f);
}

// Each sample written alone and all of them in one input, in both forms.
void Identified(const std::string& dir, const char* stem, unsigned char flags,
                const std::function<std::unique_ptr<CPDIDObject>(CPDDocument&, int)>& make, int count,
                bool earlyHasHeader = true) {
  CPDDocument doc;
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    // flags carries the class bit and the form is added to it: flags 2 gives 2 for the current
    // form and 3 for the early one.
    const unsigned char first = static_cast<unsigned char>(flags | (mode == PDSER_EARLY ? 1 : 0));
    CPDMemArchive all;
    for (int i = 0; i < count; ++i) {
      // Built anew for each form, so nothing the first pass did to an object reaches the second.
      std::unique_ptr<CPDIDObject> obj = make(doc, i);
      obj->SetPDDocument(&doc);
      CPDMemArchive one;
      auto write = [&](CPDMemArchive& ar) {
        // Without an early header the body is written directly, just as the target reads text runs
        // with framed set to false. Both sides must agree on this, or the seeds would be misread.
        return earlyHasHeader || mode == PDSER_CURRENT ? obj->SerializeToArchive(ar, mode) : obj->Do_Write_Early(ar);
      };
      // The trial write goes to its own archive first, so a sample that fails leaves no partial
      // record in the combined one.
      if (!write(one)) continue;
      write(all);
      Save(dir, std::string(stem) + std::to_string(i) + (mode == PDSER_EARLY ? "_early" : "_current"), first, one);
    }
    Save(dir, std::string(stem) + (mode == PDSER_EARLY ? "_all_early" : "_all_current"), first, all);
  }
}

template <class T>
std::unique_ptr<CPDIDObject> New() {
  return std::make_unique<T>();
}

// i indexes kTypes directly, so the count main passes must not exceed its 13 entries.
std::unique_ptr<CPDIDObject> Fill(CPDDocument& doc, int i) {
  static const unsigned char kTypes[] = {1, 2, 3, 4, 6, 7, 9, 10, 11, 12, 13, 14, 5};
  auto f = std::make_unique<CPDFillFormat>();
  f->SetPDDocument(&doc);
  tagPDFillFormat rec;
  rec.fillType = kTypes[i];
  // The ramp is shifted by i so that samples differ; the type-specific bytes below overwrite it
  // and have to come after.
  for (size_t k = 0; k < tagPDFillFormat::kPayloadSize; ++k) rec.payload[k] = static_cast<unsigned char>(k + i);
  if (rec.fillType == 3) rec.payload[0] = 2;
  if (rec.fillType == 13) {
    // Type 13 sits at index 10, which is even, so this byte becomes 19.
    rec.payload[1] = i % 2 ? 17 : 19;
    auto stops = std::make_shared<PDGradientStopList>(3);
    (*stops)[1] = {{10, 20, 30}, 0, 50};
    rec.stops = stops;
    // The count of 3 put into the payload has to match the length of the stop list created above.
    rec.Set(tagPDFillFormat::kStopCountAt, 2, 3);
  }
  if (rec.fillType == 14) {
    // Type 14 has index 11, so the ramp had left 30 and 43 in these two bytes.
    rec.payload[19] = 0;
    rec.payload[32] = 4;
  }
  f->SetPDFillFormatStru(rec);
  return f;
}

std::unique_ptr<CPDIDObject> Line(CPDDocument& doc, int i) {
  auto l = std::make_unique<CPDStrokeLineFormat>();
  l->SetPDDocument(&doc);
  tagPDStrokeLineFormat rec{};
  // Over the four samples the fill kind runs 0, 1, 2, 0, the dash style 1, 1, 9, 9 and the line
  // style 2, 6, 2, 2; only the first sample has the arrowhead flag clear.
  rec.fillKind = static_cast<unsigned char>(i % 3);
  rec.dashStyle = i >= 2 ? 9 : 1;
  rec.lineStyle = i == 1 ? 6 : 2;
  rec.width = 20;
  rec.arrowheadFlag = i > 0;
  rec.extraValue1 = 3;
  l->SetPDStrokeLineFormatStru(rec);
  l->SetLineArrowhead(tagPDLineArrowhead{1, 2, 3, 4, 5, 6});
  l->SetLineArrowhead(tagPDLineArrowheadEx{1, 100, 2, 3, 200, 4});
  l->SetLineDash(tagPDLineDash{1, {1, 2, 3, 4, 5}});
  return l;
}

std::unique_ptr<CPDIDObject> Shadow(CPDDocument&, int i) {
  auto s = std::make_unique<CPDShadowFormat>();
  tagPDShadowFormat rec{};
  rec.shadowType = 1;
  rec.offsetX = 100;
  rec.extendedFlag = static_cast<unsigned char>(i);
  // This is the character '0', byte 0x30, not a zero byte.
  rec.extendedKind = '0';
  s->SetShadowFormatStru(rec);
  return s;
}

std::unique_ptr<CPDIDObject> ThreeD(CPDDocument&, int) {
  auto t = std::make_unique<CPDThreeDFormat>();
  t->GetPDThreeDFormatStru().depth = 1000;
  return t;
}

std::unique_ptr<CPDIDObject> Actions(CPDDocument&, int i) {
  auto a = std::make_unique<CPDActionSettings>();
  tagPDActionSettings rec{};
  rec.mouseClick.action = static_cast<unsigned char>(i ? 14 : 255);
  rec.mouseClick.slideIndex = 3;
  rec.mouseOver.sound.dwValue = 7;
  a->SetPDActionSettingsStru(rec);
  return a;
}

std::unique_ptr<CPDIDObject> Build(CPDDocument& doc, int i) {
  auto b = std::make_unique<CPDAnimationSettings>();
  b->SetPDDocument(&doc);
  tagPDAnimationSettings rec{};
  rec.trigger = 2;
  rec.delay = 500;
  rec.textAnimation = {1, 2, 0, 1};
  // Sample 0 keeps the state the constructor gave it; rec is applied only to sample 1.
  if (i > 0) b->SetPDAnimationSettingsStru(rec);
  return b;
}

std::unique_ptr<CPDIDObject> TextBox(CPDDocument&, int i) {
  auto box = std::make_unique<CPDTextBox>();
  tagPDTextBox rec{};
  // The samples hold no ids, two ids and forty ids.
  rec.paragraphCount = static_cast<uint16_t>(i == 0 ? 0 : i == 1 ? 2 : 40);
  box->SetPDTextBoxStru(rec);
  if (rec.paragraphCount > 0) {
    auto* ids = static_cast<unsigned char*>(PDAllocMem(4ul * rec.paragraphCount));
    // Each id takes four bytes, low byte first, and equals its position: byte 156 gets 39 and
    // bytes 157 to 159 get 0. One byte is enough because there are at most 40 ids.
    for (unsigned long k = 0; k < 4ul * rec.paragraphCount; ++k) ids[k] = k % 4 == 0 ? static_cast<unsigned char>(k / 4) : 0;
    box->SetExtraData(ids, 4l * rec.paragraphCount);
  }
  return box;
}

std::unique_ptr<CPDIDObject> Ruler(CPDDocument& doc, int i) {
  auto r = std::make_unique<CPDRuler>();
  r->SetPDDocument(&doc);
  const tagPDRulerLevel levels[2] = {{1, 2}, {3, 4}};
  const tagPDTabStop tabs[1] = {{5, 6}};
  // The level and tab counts given here must agree with those in the ruler record below: 2 and 1
  // for sample 1, both zero for sample 0.
  r->SetExtraData(levels, i ? 2 : 0, tabs, i ? 1 : 0);
  r->SetPDRulerStru(tagPDRuler{static_cast<uint16_t>(i ? 2 : 0), static_cast<uint16_t>(i ? 1 : 0), 9});
  return r;
}

std::unique_ptr<CPDIDObject> Run(CPDDocument&, int i) {
  auto run = std::make_unique<CPDTextRun>();
  // Sample 1 puts the largest 32-bit value in the last field, sample 0 a small one.
  run->SetTextRunStru(tagPDTextRun{static_cast<uint32_t>(i), 2, 3, 4, 5, i ? 0xFFFFFFFFu : 6u});
  return run;
}

void ParagraphFormats(const std::string& dir) {
  CPDDocument doc;
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    CPDParagraph paragraph;
    paragraph.GetPDParagraphStru().paragraphFormat.lineSpacingValue = 30;
    paragraph.GetPDParagraphStru().bulletFormat.kind = 3;
    // A reference into the paragraph, which therefore has to stay alive until the format is
    // written.
    CPDParagraphFormat& f = paragraph.GetParagraphFormatObject();
    f.SetPDDocument(&doc);
    CPDMemArchive ar;
    if (mode == PDSER_CURRENT) {
      f.SerializeToArchive(ar, mode);
    } else {
      // The early form of a paragraph's parts has no header, so only the body is written; the
      // target reads it with Do_Read_Early.
      f.Do_Write_Early(ar);
    }
    Save(dir, mode == PDSER_EARLY ? "format_early" : "format_current", mode == PDSER_EARLY ? 1 : 0, ar);
  }
}

void AnimContexts(const std::string& dir) {
  CPDAnimContext ctx;
  ctx.SetPageNumber(2);
  CPDMemArchive empty;
  ctx.SerializeToArchive(empty);
  // Saved before any status is added, so this seed covers a context with empty lists.
  Save(dir, "empty", 0, empty);
  ctx.AddOneSequenceStatus(new CPDSequenceStatus(tagSequenceStatus{1, 5, 10}));
  ctx.AddOneSequenceStatus(new CPDSequenceStatus(tagSequenceStatus{2, 6, 0}));
  ctx.AddOneEffectStatus(new CPDEffectStatus(tagPDEffectStatus{1, 5, 1, 100}));
  CPDMemArchive full;
  ctx.SerializeToArchive(full);
  // Written twice on purpose: the target loops until its input ends, so this seed takes it through
  // a second context.
  ctx.SerializeToArchive(full);
  Save(dir, "two", 0, full);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  Kind kind = kFill;
  // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole string is used.
  // A trailing slash leaves base empty, and the kind stays kFill.
  const std::string base = dir.substr(dir.find_last_of('/') + 1);
  for (const KindName& k : kKinds) {
    // The name needs an underscore on both sides: "x_line_y" selects kLine, while "x_line" matches
    // nothing and falls back to kFill.
    if (base.find(std::string("_") + k.name + "_") != std::string::npos) kind = k.kind;
  }
  switch (kind) {
    case kFill: Identified(dir, "fill", 0, &Fill, 13); break;
    case kLine: Identified(dir, "line", 0, &Line, 4); break;
    case kShadowThreeD:
      Identified(dir, "shadow", 0, &Shadow, 2);
      // Flag 2 sets the class bit that makes the target read three-D records instead of shadows.
      Identified(dir, "threed", 2, &ThreeD, 1);
      break;
    case kActions: Identified(dir, "actions", 0, &Actions, 2); break;
    case kBuild: Identified(dir, "build", 0, &Build, 2); break;
    case kTextBox: Identified(dir, "textbox", 0, &TextBox, 3); break;
    case kAnimContext: AnimContexts(dir); break;
    case kRuler: Identified(dir, "ruler", 0, &Ruler, 2); break;
    case kParagraph:
      ParagraphFormats(dir);
      Identified(dir, "run", 2, &Run, 2, false);
      break;
  }
  return 0;
}
