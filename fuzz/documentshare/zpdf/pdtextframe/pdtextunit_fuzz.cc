// The word and letter splits of a paragraph over arbitrary runs (see
// pdtextunit_input.h). Every non-space character lands in exactly one
// unit, a letter split makes one unit per letter, the word-to-character
// mapping stays within the letters, a colour list of any length is taken
// back without reading past it, the saved colours restore every text, and
// undoing the split gives back the runs.
#include <cstdint>
#include <cstdlib>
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
#include "fuzz/documentshare/zpdf/pdtextframe/pdtextunit_input.h"

namespace {

// Counts letters, since Parse yields nothing but spaces and letters; the total is what the split
// is measured against.
long NonSpaces(const std::wstring& s) {
  long n = 0;
  for (wchar_t c : s) n += c != L' ' ? 1 : 0;
  return n;
}

// Goes by the returned length, not by a terminator; a text without characters counts as empty.
std::wstring TextOf(CPDText* t) {
  unsigned long n = 0;
  const wchar_t* s = pdtext::Characters(t, nullptr, &n);
  return s != nullptr ? std::wstring(s, n) : std::wstring();
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

// Builds the objects from the bottom up, because each refers to the one before by the id it got on
// the page: string and font, text, run, paragraph, text box, shape. The group takes the shape by
// pointer. Only then is the paragraph split, exercised and put back together.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A static initialiser runs once per process, so the registration is not repeated for each
  // input.
  static const bool registered = [] {
    RegisterTextObjects();
    return true;
  }();
  (void)registered;
  // An input under two bytes gives no runs, and the paragraph is then checked with no text at all.
  const pdtextunitfuzz::Input in = pdtextunitfuzz::Parse(data, size);
  CPDDocument doc;
  auto* header = new CPDDocumentHeader;
  header->SetPageCount(1);
  doc.SetPDDocumentHeader(header);
  auto* page = new CPDWbPage(&doc);
  doc.SetCurrentPage(page);
  // The object gets its document before it joins the page, and the id that AddObject returns is
  // what other records store.
  auto add = [&](CPDIDObject* obj, unsigned long set) {
    obj->SetPDDocument(&doc);
    return static_cast<uint32_t>(page->AddObject(obj, set, 0));
  };
  std::vector<tagPDTextRun> runs;
  std::vector<CPDText*> texts;
  long letters = 0;
  for (size_t i = 0; i < in.runs.size(); ++i) {
    const pdtextunitfuzz::Run& r = in.runs[i];
    letters += NonSpaces(r.text);
    auto* string = new CPDStringObject;
    std::vector<unsigned char> bytes;
    for (wchar_t c : r.text) {
      bytes.push_back(static_cast<unsigned char>(c));
      // A zero high byte is enough, as CharOf makes nothing but a space or a letter from a to z.
      bytes.push_back(0);
    }
    string->SetPDStringObjectStru(tagPDStringObject{1, static_cast<uint32_t>(r.text.size())});
    string->SetPDStringObjectExtraData(bytes.data(), 1, r.text.size());
    auto* desc = new CPDFontDescriptor(&doc);
    tagPDFontDescriptor d;
    d.nHeight = 200;
    desc->SetPDFontDescriptorStru(d);
    auto* text = new CPDText;
    tagPDText rec;
    rec.x = 100 * static_cast<int32_t>(i);
    rec.y = 1000;
    // Red is the run's index, and Parse stops at 64 runs, so each text has a red of its own. The
    // last loop relies on this to notice colours put back on the wrong text.
    rec.foreColor = {static_cast<uint8_t>(i), 1, 2};
    // Only the 0x20 bit is taken from the input; the advances bit is always set because every text
    // gets a list of them below.
    rec.byOptions = static_cast<uint8_t>(kPDTextHasAdvances | (r.options & 0x20));
    rec.dwCount = static_cast<uint32_t>(r.text.size());
    rec.dwStringID = add(string, PDOBJSET_FONT);
    rec.dwFontDescriptorID = add(desc, PDOBJSET_FONT);
    text->SetPDTextStru(rec);
    const std::vector<int32_t> advances(r.text.size(), 100);
    text->SetPDTextExtraData(reinterpret_cast<const unsigned char*>(advances.data()), 4 * advances.size());
    runs.push_back(tagPDTextRun{0, 0, 0, 0, 0, add(text, PDOBJSET_SHAREABLE)});
    texts.push_back(text);
  }
  auto* paragraph = new CPDParagraph;
  tagPDParagraph prec{};
  prec.bulletFormat.pictureId = 0xFFFFFFFFu;
  prec.runCount = static_cast<uint16_t>(runs.size());
  paragraph->SetPDParagraphStru(prec);
  paragraph->SetExtraData(runs.data(), runs.size(), nullptr, 0);
  const uint32_t pid = add(paragraph, PDOBJSET_SHAREABLE);
  auto* box = new CPDTextBox;
  auto* ids = static_cast<unsigned char*>(PDAllocMem(4));
  // The box lists its paragraph ids as four bytes each, lowest first: id 0x0102 is stored as 02 01
  // 00 00.
  for (int b = 0; b < 4; ++b) ids[b] = static_cast<unsigned char>(pid >> (8 * b));
  tagPDTextBox brec{};
  brec.paragraphCount = 1;
  box->SetPDTextBoxStru(brec);
  box->SetExtraData(ids, 4);
  auto* shape = new CPDShape;
  shape->SetTextBoxID(add(box, PDOBJSET_SHAREABLE));
  add(shape, PDOBJSET_SHAPE);
  auto* group = new CPDShapeGroup;
  add(group, PDOBJSET_SHAPE_GROUP);
  group->AddShapeItem(new tagPDShapeItem{0, 0, shape});
  shape->GetCPDTextBox(nullptr);

  unsigned long n = 0;
  // Taken before the split, so that there is one colour for each original text to put back after
  // it.
  tagPDColor* saved = paragraph->GetCurColor(n, 0x30, nullptr);
  Check(n == texts.size());

  const long units = paragraph->InitializeTextXP(in.byCharacter ? 1 : 2);
  Check(units >= 1);
  // One unit per letter: "a b" gives 2. Text of spaces alone, or none, still has to give one unit.
  if (in.byCharacter) Check(units == (letters > 0 ? letters : 1));
  long inUnits = 0;
  // Spaces are left out on both sides of the comparison; a letter dropped or put in two units
  // changes the sum.
  for (size_t u = 0; u < paragraph->GetTextUnitCount(); ++u) {
    for (CPDText* t : paragraph->GetTextUnitAt(u)->GetTexts()) inUnits += NonSpaces(TextOf(t));
  }
  Check(inUnits == letters);
  for (long w = 0; w < 4; ++w) {
    // The start value of -10 makes a call that leaves either index untouched fail the check. Word
    // indices up to 3 may lie past the last word and must still map into the letters.
    long first = -10, last = -10;
    paragraph->GetCharIndicesByWordIndex(w, first, last);
    if (letters > 0) Check(first >= 0 && first <= last && last < letters);
  }
  // A list of any length, exactly as long as it says.
  auto* list = static_cast<tagPDColor*>(PDAllocMem(in.colours * sizeof(tagPDColor) + 1));
  // Green and blue are 9, unlike the 1 and 2 of the runs, so these colours differ from the saved
  // ones.
  for (unsigned i = 0; i < in.colours; ++i) list[i] = {static_cast<uint8_t>(i), 9, 9};
  unsigned long used = 0;
  paragraph->ResetColor(list, in.colours, used, 0x30, nullptr);
  Check(used <= in.colours);
  // The same calls again, now limited to one animated object, the group that holds the shape.
  tagPDAnimObject unit{group, 0, 0, 0, 0};
  paragraph->ResetColor(list, in.colours, used, 0x30, &unit);
  paragraph->Offset(10, 20, &unit);
  paragraph->DrawXP(nullptr, 0, &unit, page);
  PDFreeMem(list);

  paragraph->UninitializeTextXP();
  // Compares pointers, so the original text objects must come back themselves and in their old
  // order; equal copies would fail.
  Check(paragraph->GetTextArray() == texts);
  if (saved != nullptr) {
    // Has to follow the undoing of the split, since the saved list matches the original texts and
    // not the units.
    paragraph->ResetColor(saved, n, used, 0x30, nullptr);
    unsigned long again = 0;
    tagPDColor* now = paragraph->GetCurColor(again, 0x30, nullptr);
    Check(again == n);
    for (unsigned long i = 0; i < n; ++i) Check(now[i].red == saved[i].red);
    PDFreeMem(now);
  }
  PDFreeMem(saved);
  return 0;
}
