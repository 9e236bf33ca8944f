// Helpers of the text frame tests: a document whose current page holds
// texts (with fixed advances, so widths need no font engine), paragraphs
// naming them, a text box, its shape and the shape's group; and the text
// calls a recording drawing context received.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_animation_settings.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_draw_calls.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_word.h"
#include "documentshare/zpdf/pdcore/pdshape/tests/pd_shape_test_util.h"

inline bool operator==(const tagPDRect& a, const tagPDRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const tagPDRect& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
}

namespace pdtextframetest {

using pdobjtest::Bytes;
using pdobjtest::Hex;


struct TextCall {
  std::wstring text;
  long x, y;
};

inline std::vector<TextCall> TextCalls(const PDDrawRecorder& recorder) {
  std::vector<TextCall> out;
  for (const PDDrawCall& c : recorder.calls) {
    if (c.op == PDDrawCall::Text) out.push_back({c.text, c.values[0], c.values[1]});
  }
  return out;
}

class TextFrameTest : public pdshapetest::ShapeTest {
 protected:
  void SetUp() override {
    ShapeTest::SetUp();
    RegisterTextObjects();
  }

  uint32_t IdOf(CPDIDObject* obj) const { return static_cast<uint32_t>(obj->GetObjectID()); }

  // A paragraph of the given level with one run per text.
  CPDParagraph* AddParagraph(const std::vector<CPDText*>& texts, unsigned char level = 1,
                             CPDText* bullet = nullptr) {
    auto* p = new CPDParagraph;
    p->SetPDDocument(&doc);
    tagPDParagraph rec{};
    rec.level = level;
    rec.bulletFormat.pictureId = 0xFFFFFFFFu;
    rec.bulletFormat.bulletTextId = bullet != nullptr ? IdOf(bullet) : 0;
    rec.runCount = static_cast<uint16_t>(texts.size());
    p->SetPDParagraphStru(rec);
    std::vector<tagPDTextRun> runs;
    for (CPDText* t : texts) runs.push_back(tagPDTextRun{0, 0, 0, 0, 0, IdOf(t)});
    p->SetExtraData(runs.data(), runs.size(), nullptr, 0);
    Add(p);
    return p;
  }

  // A text box over the paragraphs' ids (and any extra ids).
  CPDTextBox* AddBox(const std::vector<uint32_t>& ids, tagPDTextBox rec = {}) {
    auto* box = new CPDTextBox;
    auto* buffer = static_cast<unsigned char*>(PDAllocMem(ids.empty() ? 1 : 4 * ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) {
      const Bytes b = pdshapetest::U32(ids[i]);
      std::copy(b.begin(), b.end(), buffer + 4 * i);
    }
    rec.paragraphCount = static_cast<uint16_t>(ids.size());
    box->SetPDTextBoxStru(rec);
    box->SetExtraData(buffer, static_cast<long>(4 * ids.size()));
    Add(box);
    return box;
  }

  std::vector<uint32_t> Ids(const std::vector<CPDParagraph*>& ps) const {
    std::vector<uint32_t> out;
    for (CPDParagraph* p : ps) out.push_back(IdOf(p));
    return out;
  }

  // A shape holding the box (framed or not) in a group of its own, with
  // a text build when given; the box is bound through the shape.
  CPDShape* Frame(CPDTextBox* box, bool framed = false, const tagPDTextAnimation* build = nullptr,
                  unsigned char afterEffect = 0) {
    CPDShape* s = AddShape(new CPDShape, AddFill(framed ? 1 : 0, {1, 1, 1}), AddLine(framed ? 1 : 0), IdOf(box));
    group = AddGroup({s});
    if (build != nullptr) {
      tagPDAnimationSettings rec{};
      rec.textAnimation = *build;
      rec.afterEffect = afterEffect;
      GiveBuild(group, rec);
    }
    s->GetCPDTextBox(nullptr);
    return s;
  }

  CPDShapeGroup* group = nullptr;
  PDDrawRecorder recorder;
  GraphicContext gc{&recorder, PDFloatRect{}, 0};
};

}  // namespace pdtextframetest
