// Helpers of the shape and shape-group tests: a document with a current
// page holding the objects a test adds, and a shape that records where it
// was drawn.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_action_settings.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_animation_settings.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_resources.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_fill_format.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_format_objects.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_line_format.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_shadow_format.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdobj/tests/pd_obj_test_util.h"

namespace pdshapetest {

using pdobjtest::Bytes;
using pdobjtest::Hex;

// Little-endian bytes of a 32-bit value, for ids inside hand-written records.
inline Bytes U32(uint32_t v) {
  return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
          static_cast<unsigned char>(v >> 24)};
}

// Each Draw appends (tag, placement) to the log it was given.
struct DrawLog {
  std::vector<std::pair<std::string, tagPDPoint>> calls;
};

class RecordingShape : public CPDShape {
 public:
  RecordingShape(std::string tag, DrawLog* log) : m_tag(std::move(tag)), m_pLog(log) {}
  bool Draw(void* context, tagPDPoint at, CPDWbPage*) override {
    if (context != nullptr && m_pLog != nullptr) m_pLog->calls.emplace_back(m_tag, at);
    return true;
  }

 private:
  std::string m_tag;
  DrawLog* m_pLog;
};

class ShapeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFormatObjects();
    RegisterShapeObjects();
    auto* header = new CPDDocumentHeader;
    header->SetPageCount(12);
    doc.SetPDDocumentHeader(header);
    page = new CPDWbPage(&doc);
    doc.SetCurrentPage(page);
  }
  void TearDown() override {
    CPDShapeGroup::SetRandomSource(nullptr);
    CPDObjectFactory::ResetForTesting();
  }

  // Adds an object to the current page; its id.
  uint32_t Add(CPDIDObject* obj, unsigned long set = PDOBJSET_SHAREABLE) {
    obj->SetPDDocument(&doc);
    return static_cast<uint32_t>(page->AddObject(obj, set, 0));
  }
  uint32_t AddFill(unsigned char kind, tagPDColor colour) {
    auto* f = new CPDFillFormat;
    tagPDFillFormat r{};
    r.fillType = kind;
    r.SetColor(0, colour);
    r.payload[3] = 0x7F;
    f->SetPDFillFormatStru(r);
    return Add(f);
  }
  uint32_t AddLine(unsigned char kind, uint16_t width = 15) {
    auto* l = new CPDStrokeLineFormat;
    tagPDStrokeLineFormat r{};
    r.fillKind = kind;
    r.width = width;
    r.colorData[0] = 1;
    r.colorData[3] = 0x55;
    l->SetPDStrokeLineFormatStru(r);
    return Add(l);
  }
  // A shape with a visible frame (a solid fill and a line) unless told.
  CPDShape* AddShape(CPDShape* shape, uint32_t fill, uint32_t line, uint32_t textBox = CPDShape::kNoID) {
    shape->SetShapeFillID(fill);
    shape->SetShapeStrokeLineID(line);
    shape->SetTextBoxID(textBox);
    shape->SetShapeSize(tagPDSize{1000, 500});
    Add(shape, PDOBJSET_SHAPE);
    return shape;
  }
  CPDShape* FramedShape() { return AddShape(new CPDShape, AddFill(1, {9, 9, 9}), AddLine(1)); }
  // A text on the page at (x, y) with a fixed advance a character (so
  // widths need no font engine); a run's height is 1.25 x the font's.
  static constexpr int32_t kAdvance = 100;
  static constexpr int16_t kHeight = 200;
  CPDText* AddText(const std::wstring& s, int32_t x, int32_t y, uint8_t flags = 0, uint8_t style = 0,
                   int16_t height = kHeight, int32_t advance = kAdvance) {
    const uint32_t sid = Add(pdobjtest::NewUtf16String(s, &doc), PDOBJSET_FONT);
    auto* desc = new CPDFontDescriptor(&doc);
    tagPDFontDescriptor d;
    d.nHeight = height;
    d.byStyle = style;
    desc->SetPDFontDescriptorStru(d);
    const uint32_t did = Add(desc, PDOBJSET_FONT);
    auto* text = new CPDText;
    tagPDText r;
    r.x = x;
    r.y = y;
    r.dwCount = static_cast<uint32_t>(s.size());
    r.dwStringID = sid;
    r.dwFontDescriptorID = did;
    r.byTextFlags = flags;
    r.byOptions = kPDTextHasAdvances;
    text->SetPDDocument(&doc);
    text->SetPDTextStru(r);
    const std::vector<int32_t> advances(s.size(), advance);
    text->SetPDTextExtraData(reinterpret_cast<const unsigned char*>(advances.data()), 4 * advances.size());
    Add(text);
    return text;
  }
  // A text box (box, or a new one) with n paragraphs; paragraph i shows
  // texts[i] when given.
  uint32_t AddTextBox(int paragraphs, CPDTextBox* box = nullptr, const std::vector<CPDText*>& texts = {}) {
    if (box == nullptr) box = new CPDTextBox;
    const long size = 4l * paragraphs;
    auto* ids = static_cast<unsigned char*>(PDAllocMem(size > 0 ? size : 1));
    for (int i = 0; i < paragraphs; ++i) {
      auto* p = new CPDParagraph;
      if (static_cast<size_t>(i) < texts.size()) {
        tagPDParagraph rec{};
        rec.runCount = 1;
        p->SetPDParagraphStru(rec);
        const tagPDTextRun run{0, 0, 0, 0, 0, static_cast<uint32_t>(texts[i]->GetObjectID())};
        p->SetExtraData(&run, 1, nullptr, 0);
      }
      const Bytes id = U32(Add(p));
      std::copy(id.begin(), id.end(), ids + 4 * i);
    }
    tagPDTextBox rec{};
    rec.paragraphCount = static_cast<uint16_t>(paragraphs);
    box->SetPDTextBoxStru(rec);
    box->SetExtraData(ids, size);
    return Add(box);
  }
  CPDShapeGroup* AddGroup(std::initializer_list<CPDShape*> shapes) {
    auto* g = new CPDShapeGroup;
    Add(g, PDOBJSET_SHAPE_GROUP);
    int i = 0;
    for (CPDShape* s : shapes) {
      g->AddShapeItem(new tagPDShapeItem{100 * i, 10 * i, s});
      ++i;
    }
    return g;
  }
  // Gives the group build settings.
  CPDAnimationSettings* GiveBuild(CPDShapeGroup* g, const tagPDAnimationSettings& rec) {
    auto* s = new CPDAnimationSettings;
    s->SetPDAnimationSettingsStru(rec);
    g->GetPDShapeGroupStru().animationSettingsID = Add(s);
    return s;
  }

  CPDDocument doc;
  CPDWbPage* page = nullptr;  // the document's
};

}  // namespace pdshapetest
