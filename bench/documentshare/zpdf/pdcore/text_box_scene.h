// The text box both text benchmarks draw: a page holding `paragraphs`
// one-run paragraphs of `characters` letters each (ten-letter words, the
// tenth a space), one text box, in the shape of one group.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

// Builds the whole object tree in its constructor, from the leaves up, because a parent's record
// stores the ids its children got when they were added to the page. Strings and descriptors come
// first, then texts, paragraphs, the box, the shape and the group. The group's item is the
// exception and holds the shape by pointer. The public pointers let a benchmark reach the page,
// box, shape and group directly, and they refer to objects tied to doc, so they are of use only
// while the scene lives.
struct TextBoxScene {
  CPDDocument doc;
  CPDWbPage* page = nullptr;
  CPDTextBox* box = nullptr;
  CPDShape* shape = nullptr;
  CPDShapeGroup* group = nullptr;

  // Gives the object its document before the page takes it, and returns the page's id cut to the
  // 32 bits that the records store. The page must already exist.
  uint32_t Add(CPDIDObject* obj, unsigned long set = PDOBJSET_SHAREABLE) {
    obj->SetPDDocument(&doc);
    return static_cast<uint32_t>(page->AddObject(obj, set, 0));
  }

  TextBoxScene(int paragraphs, int characters) {
    RegisterTextObjects();
    auto* header = new CPDDocumentHeader;
    header->SetPageCount(1);
    doc.SetPDDocumentHeader(header);
    page = new CPDWbPage(&doc);
    doc.SetCurrentPage(page);
    std::wstring line;
    // Positions 0 to 8 give a to i and position 9 a space, so 100 characters make ten words with
    // 90 letters.
    for (int i = 0; i < characters; ++i) line += (i % 10 == 9) ? L' ' : static_cast<wchar_t>(L'a' + i % 10);
    std::vector<uint32_t> ids;
    for (int p = 0; p < paragraphs; ++p) {
      auto* string = new CPDStringObject;
      std::vector<unsigned char> bytes;
      for (wchar_t c : line) {
        // Two bytes per character, low byte first; the count set below is in characters, so 100
        // characters go with 200 bytes.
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
      // Paragraphs sit 300 units apart: 1000, 1300, 1600 and so on.
      r.y = 1000 + 300 * p;
      r.dwCount = static_cast<uint32_t>(line.size());
      r.dwStringID = Add(string, PDOBJSET_FONT);
      r.dwFontDescriptorID = Add(desc, PDOBJSET_FONT);
      r.byOptions = kPDTextHasAdvances;
      text->SetPDDocument(&doc);
      text->SetPDTextStru(r);
      // One 32-bit advance per character, hence the length of 4 * size in bytes; byOptions above
      // marks the run as having them.
      const std::vector<int32_t> advances(line.size(), 100);
      text->SetPDTextExtraData(reinterpret_cast<const unsigned char*>(advances.data()), 4 * advances.size());
      const uint32_t textId = Add(text);
      auto* paragraph = new CPDParagraph;
      tagPDParagraph rec{};
      rec.runCount = 1;
      rec.bulletFormat.pictureId = 0xFFFFFFFFu;
      paragraph->SetPDParagraphStru(rec);
      // The run's last field is the id of the text added just before, which ties the paragraph to
      // its characters.
      const tagPDTextRun run{0, 0, 0, 0, 0, textId};
      paragraph->SetExtraData(&run, 1, nullptr, 0);
      ids.push_back(Add(paragraph));
    }
    box = new CPDTextBox;
    // This block comes from PDAllocMem, is handed to the box and is not freed here, unlike the
    // local vectors used for the other extra data.
    auto* buffer = static_cast<unsigned char*>(PDAllocMem(4 * ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) {
      // Writes each id low byte first whatever the host's byte order: 0x0102 becomes 02 01 00 00.
      for (int b = 0; b < 4; ++b) buffer[4 * i + b] = static_cast<unsigned char>(ids[i] >> (8 * b));
    }
    tagPDTextBox boxRec{};
    // The count field has 16 bits, so a scene can describe at most 65,535 paragraphs.
    boxRec.paragraphCount = static_cast<uint16_t>(ids.size());
    box->SetPDTextBoxStru(boxRec);
    box->SetExtraData(buffer, static_cast<long>(4 * ids.size()));
    shape = new CPDShape;
    shape->SetTextBoxID(Add(box));
    shape->SetShapeSize(tagPDSize{12000, 4000});
    Add(shape, PDOBJSET_SHAPE);
    group = new CPDShapeGroup;
    Add(group, PDOBJSET_SHAPE_GROUP);
    group->AddShapeItem(new tagPDShapeItem{0, 0, shape});
  }
};
