// Tag replacement from outside texts: the input is split at 0x00 bytes
// into a paragraph text (lines split at '\n', one text each), a tag and the
// values set one after the other; every other replacement undoes the cut
// first, and every third starts from a split into word or letter units,
// undone after the next. Byte values are taken as characters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_fill_format.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_font.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_format_objects.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_line_format.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_string_object.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "platform/gfx/fixed_text_measurer.h"

namespace {

// Builds a one-page document around a single paragraph and runs tag replacements on it through its
// text box. Objects are made from the bottom up, because each one refers to the others by the ID
// that the page returned when they were added: strings and descriptors, texts, paragraph, text
// box, then the shape. The box found through the shape takes the replacements, while splitting and
// undoing go straight to the paragraph, so both work on the same texts. At the end the texts and
// their advances are checked.
CPDStringObject* Utf16(const std::wstring& text, CPDDocument* doc) {
  auto* s = new CPDStringObject;
  s->SetPDDocument(doc);
  std::vector<unsigned char> bytes;
  for (wchar_t c : text) {
    // The low byte goes first: 'A' becomes 0x41, 0x00. The count in the record is in characters,
    // half the number of bytes.
    bytes.push_back(static_cast<unsigned char>(c & 0xFF));
    bytes.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));
  }
  s->SetPDStringObjectStru(tagPDStringObject{1, static_cast<uint32_t>(text.size())});
  s->SetPDStringObjectExtraData(bytes.data(), 1, text.size());
  return s;
}

// The document is set before the page takes the object, and the returned ID is what other records
// use to refer to it.
uint32_t Add(CPDWbPage* page, CPDDocument* doc, CPDIDObject* obj, unsigned long set) {
  obj->SetPDDocument(doc);
  return static_cast<uint32_t>(page->AddObject(obj, set, 0));
}

std::vector<std::wstring> Split(const uint8_t* data, size_t size, wchar_t at) {
  // Starting with one empty piece means the result is never empty. Separators side by side give
  // empty pieces: "a", 0, 0, "b" yields "a", "" and "b".
  std::vector<std::wstring> out(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == at) {
      out.emplace_back();
    } else {
      out.back().push_back(static_cast<wchar_t>(data[i]));
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool registered = [] {
    RegisterFormatObjects();
    RegisterShapeObjects();
    RegisterTextObjects();
    return true;
  }();
  (void)registered;
  static platform::gfx::FixedTextMeasurer measurer(0.5);
  // The measurer is static, so the pointer registered here stays valid after any return from this
  // function.
  platform::gfx::TextMeasurer::SetCurrent(&measurer);

  std::vector<std::wstring> parts = Split(data, size, 0);
  // A text and a tag are the least that is needed; values may be missing. The limit on the text
  // also bounds the number of objects built below.
  if (parts.size() < 2 || parts[0].size() > 4000) return 0;
  CPDDocument doc;
  auto* header = new CPDDocumentHeader;
  header->SetPageCount(1);
  doc.SetPDDocumentHeader(header);
  auto* page = new CPDWbPage(&doc);
  doc.SetCurrentPage(page);

  // One text a line, 480 twips apart, 100 twips a character.
  std::vector<uint32_t> textIDs;
  std::wstring raw;
  std::wstring line;
  int32_t y = 0;
  // Adds the collected line as a string, a descriptor and a text, in that order since the text
  // carries the IDs of the other two. An empty line still makes a text, with count 0. The line is
  // cleared at the end, ready for the next one.
  auto addLine = [&] {
    const uint32_t sid = Add(page, &doc, Utf16(line, &doc), PDOBJSET_FONT);
    auto* desc = new CPDFontDescriptor(&doc);
    tagPDFontDescriptor d;
    d.nHeight = 200;
    desc->SetPDFontDescriptorStru(d);
    const uint32_t did = Add(page, &doc, desc, PDOBJSET_FONT);
    auto* text = new CPDText;
    tagPDText r;
    r.y = y;
    r.dwCount = static_cast<uint32_t>(line.size());
    r.dwStringID = sid;
    r.dwFontDescriptorID = did;
    r.byOptions = kPDTextHasAdvances;
    text->SetPDDocument(&doc);
    text->SetPDTextStru(r);
    // One advance per character, matching dwCount, at four bytes each in the call below.
    const std::vector<int32_t> advances(line.size(), 100);
    text->SetPDTextExtraData(reinterpret_cast<const unsigned char*>(advances.data()), 4 * advances.size());
    textIDs.push_back(Add(page, &doc, text, PDOBJSET_SHAREABLE));
    raw += line;
    line.clear();
    y += 480;
  };
  for (wchar_t c : parts[0]) {
    if (c == L'\n') {
      addLine();
    } else {
      line.push_back(c);
    }
  }
  // The last line has no '\n' after it. This call also gives an empty paragraph its one text.
  addLine();

  auto* p = new CPDParagraph;
  p->SetPDDocument(&doc);
  tagPDParagraph rec{};
  rec.level = 1;
  rec.bulletFormat.pictureId = 0xFFFFFFFFu;
  // At most 4000 characters make at most 4001 lines, so the count fits in 16 bits.
  rec.runCount = static_cast<uint16_t>(textIDs.size());
  // The line breaks are not part of the raw text: "ab", '\n', "cd" gives a length of 4 and two
  // runs.
  rec.textLength = static_cast<uint32_t>(raw.size());
  p->SetPDParagraphStru(rec);
  std::vector<tagPDTextRun> runs;
  for (uint32_t id : textIDs) runs.push_back(tagPDTextRun{0, 0, 0, 0, 0, id});
  // At least one byte is requested, so an empty text does not ask for a block of size zero.
  auto* rawBytes = static_cast<unsigned char*>(PDAllocMem(raw.empty() ? 1 : 2 * raw.size()));
  for (size_t i = 0; i < raw.size(); ++i) {
    rawBytes[2 * i] = static_cast<unsigned char>(raw[i] & 0xFF);
    // The characters were made from single bytes, so the high half is zero.
    rawBytes[2 * i + 1] = 0;
  }
  p->SetExtraData(runs.data(), runs.size(), rawBytes, 2 * raw.size());
  const uint32_t pid = Add(page, &doc, p, PDOBJSET_SHAREABLE);

  auto* box = new CPDTextBox;
  auto* ids = static_cast<unsigned char*>(PDAllocMem(4));
  // The box takes its paragraph IDs as bytes, low byte first: ID 0x0102 is stored as 02 01 00 00.
  for (int k = 0; k < 4; ++k) ids[k] = static_cast<unsigned char>(pid >> (8 * k));
  tagPDTextBox boxRec{};
  boxRec.paragraphCount = 1;
  box->SetPDTextBoxStru(boxRec);
  box->SetExtraData(ids, 4);
  const uint32_t bid = Add(page, &doc, box, PDOBJSET_SHAREABLE);

  auto* fill = new CPDFillFormat;
  const uint32_t fid = Add(page, &doc, fill, PDOBJSET_SHAREABLE);
  auto* stroke = new CPDStrokeLineFormat;
  const uint32_t lid = Add(page, &doc, stroke, PDOBJSET_SHAREABLE);
  auto* shape = new CPDShape;
  shape->SetShapeFillID(fid);
  shape->SetShapeStrokeLineID(lid);
  shape->SetTextBoxID(bid);
  shape->SetShapeSize(tagPDSize{1000, 2000});
  Add(page, &doc, shape, PDOBJSET_SHAPE);
  auto* group = new CPDShapeGroup;
  Add(page, &doc, group, PDOBJSET_SHAPE_GROUP);
  group->AddShapeItem(new tagPDShapeItem{0, 0, shape});
  // The lookup may give null, so each later use of the box is guarded.
  CPDTextBox* bound = shape->GetCPDTextBox(nullptr);

  const std::wstring& tag = parts[1];
  // Value 2 is set on the unsplit text. Value 3 is set after a split and then undone; value 4
  // meets the text still split, and the split is undone after it. A value of even length splits
  // with 2, one of odd length with 1.
  for (size_t k = 2; k < parts.size(); ++k) {
    // Split into word or letter units and back between replacements, as a
    // running text effect does.
    if (k % 3 == 0) p->InitializeTextXP(parts[k].size() % 2 == 0 ? 2 : 1);
    if (bound != nullptr) bound->SetTagName(tag.c_str(), parts[k].c_str(), &doc);
    // The replacement is undone before the split is, so at k = 7 both happen in this order.
    if (k % 2 == 1) p->UnInitializeTagData();
    if (k % 3 == 1) p->UninitializeTextXP();
  }
  // Whatever the split state, every text shown is a live one.
  for (CPDText* t : p->GetTextArray()) {
    // The read itself is the test: going through the pointer lets a memory checker see a text that
    // has been freed.
    if (t != nullptr) (void)t->GetPDTextStru().dwCount;
  }
  // Without values the loop does not run, so one replacement by an empty text still exercises the
  // tag.
  if (parts.size() == 2 && bound != nullptr) bound->SetTagName(tag.c_str(), L"", &doc);
  for (CPDText* t : p->GetStringText()) {
    // The buffer size is in bytes, four to an advance, and the count is its low 16 bits. A tagged
    // text of 3 characters with 8 bytes of advances has 2 entries and would trap; 12 bytes pass.
    if (t->GetDeltaBuffer() != nullptr && t->GetDeltaBufferSize() / 4 < (t->GetPDTextStru().dwCount & 0xFFFF) &&
        t->GetTagName() != nullptr && t->GetPDTextStru().dwCount != 0) {
      // A value's advances always follow its count.
      __builtin_trap();
    }
  }
  platform::gfx::TextMeasurer::SetCurrent(nullptr);
  return 0;
}
