// A letter-by-letter build of a 1,000-character text box. One frame at
// its last letter (the letter moved and drawn at its adjusted place)
// against drawing the whole box once: the goal is within 3 times, so a
// long paragraph does not make each frame cost grow with its length. The
// whole build (every letter drawn once at its adjusted place, one frame
// each) is reported beside it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pd_animation_settings.h"
#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pd_shape.h"
#include "documentshare/zpdf/pdcore/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pd_text.h"
#include "documentshare/zpdf/pdcore/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pd_wb_page.h"

namespace {

constexpr int kParagraphs = 10;
constexpr int kCharacters = 100;  // a paragraph: ten words of nine letters

// A page holding the box: kParagraphs one-run paragraphs, in a shape of a
// group that builds its text by letter.
struct Frame {
  CPDDocument doc;
  CPDWbPage* page = nullptr;
  CPDTextBox* box = nullptr;
  CPDShapeGroup* group = nullptr;
  PDDrawRecorder recorder;
  GraphicContext gc{&recorder, PDFloatRect{}, 0};

  uint32_t Add(CPDIDObject* obj, unsigned long set = PDOBJSET_SHAREABLE) {
    obj->SetPDDocument(&doc);
    return static_cast<uint32_t>(page->AddObject(obj, set, 0));
  }

  Frame() {
    RegisterTextObjects();
    auto* header = new CPDDocumentHeader;
    header->SetPageCount(1);
    doc.SetPDDocumentHeader(header);
    page = new CPDWbPage(&doc);
    doc.SetCurrentPage(page);
    std::wstring line;
    for (int i = 0; i < kCharacters; ++i) line += (i % 10 == 9) ? L' ' : static_cast<wchar_t>(L'a' + i % 10);
    std::vector<uint32_t> ids;
    for (int p = 0; p < kParagraphs; ++p) {
      auto* string = new CPDStringObject;
      std::vector<unsigned char> bytes;
      for (wchar_t c : line) {
        bytes.push_back(static_cast<unsigned char>(c));
        bytes.push_back(0);
      }
      string->SetPDStringObjectStru(tagPDStringObject{1, static_cast<uint32_t>(line.size())});
      string->SetPDStringObjectExtraData(bytes.data(), 1, line.size());
      auto* desc = new CPDFontDescriptor(&doc);
      tagPDFontDescriptor d;
      d.nHeight = 200;
      desc->SetPDFontDescriptorStru(d);
      auto* text = new CPDText;
      tagPDText r;
      r.x = 1000;
      r.y = 1000 + 300 * p;
      r.dwCount = static_cast<uint32_t>(line.size());
      r.dwStringID = Add(string, PDOBJSET_FONT);
      r.dwFontDescriptorID = Add(desc, PDOBJSET_FONT);
      r.byOptions = kPDTextHasAdvances;
      text->SetPDDocument(&doc);
      text->SetPDTextStru(r);
      const std::vector<int32_t> advances(line.size(), 100);
      text->SetPDTextExtraData(reinterpret_cast<const unsigned char*>(advances.data()), 4 * advances.size());
      const uint32_t textId = Add(text);
      auto* paragraph = new CPDParagraph;
      tagPDParagraph rec{};
      rec.runCount = 1;
      rec.bulletFormat.pictureId = 0xFFFFFFFFu;
      paragraph->SetPDParagraphStru(rec);
      const tagPDTextRun run{0, 0, 0, 0, 0, textId};
      paragraph->SetExtraData(&run, 1, nullptr, 0);
      ids.push_back(Add(paragraph));
    }
    box = new CPDTextBox;
    auto* buffer = static_cast<unsigned char*>(PDAllocMem(4 * ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) {
      for (int b = 0; b < 4; ++b) buffer[4 * i + b] = static_cast<unsigned char>(ids[i] >> (8 * b));
    }
    tagPDTextBox boxRec{};
    boxRec.paragraphCount = static_cast<uint16_t>(ids.size());
    box->SetPDTextBoxStru(boxRec);
    box->SetExtraData(buffer, static_cast<long>(4 * ids.size()));
    auto* shape = new CPDShape;
    shape->SetTextBoxID(Add(box));
    shape->SetShapeSize(tagPDSize{12000, 4000});
    Add(shape, PDOBJSET_SHAPE);
    group = new CPDShapeGroup;
    Add(group, PDOBJSET_SHAPE_GROUP);
    group->AddShapeItem(new tagPDShapeItem{0, 0, shape});
    auto* settings = new CPDAnimationSettings;
    tagPDAnimationSettings s{};
    s.textAnimation = {16, 2, 0, 0};
    settings->SetPDAnimationSettingsStru(s);
    group->GetPDShapeGroupStru().animationSettingsID = Add(settings);
    shape->GetCPDTextBox(nullptr);
    group->GotoAnimatingStepN(1);
  }
};

void OneFrame(Frame& f, unsigned long letter) {
  f.group->GotoAnimatingChildStepN(letter);
  f.box->AdjustCurObjectLocation(1, 9, 0, -40, 0.5f, 0.5f);
  f.box->DrawCurrentAnimatingTextPart(&f.gc);
}

bool Cut(Frame& f, benchmark::State& state) {
  if (f.group->GetAnimatingChildSteps() == kParagraphs * 90) return true;
  state.SkipWithError("the box did not cut its letters");
  return false;
}

void BM_LastLetterFrame(benchmark::State& state) {
  Frame f;
  if (!Cut(f, state)) return;
  const unsigned long last = f.group->GetAnimatingChildSteps();
  for (auto _ : state) {
    OneFrame(f, last);
    if (f.recorder.calls.size() != 1) {
      state.SkipWithError("the frame did not draw its letter");
      break;
    }
    f.recorder.calls.clear();
  }
}
BENCHMARK(BM_LastLetterFrame);

void BM_LetterBuildFrames(benchmark::State& state) {
  Frame f;
  if (!Cut(f, state)) return;
  const unsigned long letters = f.group->GetAnimatingChildSteps();
  for (auto _ : state) {
    for (unsigned long k = 1; k <= letters; ++k) OneFrame(f, k);
    benchmark::DoNotOptimize(f.recorder.calls.size());
    f.recorder.calls.clear();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * letters));
}
BENCHMARK(BM_LetterBuildFrames);

void BM_WholeBoxOnce(benchmark::State& state) {
  Frame f;
  for (auto _ : state) {
    f.box->DrawWholeTextBox(&f.gc, f.page);
    benchmark::DoNotOptimize(f.recorder.calls.size());
    f.recorder.calls.clear();
  }
}
BENCHMARK(BM_WholeBoxOnce);

}  // namespace
