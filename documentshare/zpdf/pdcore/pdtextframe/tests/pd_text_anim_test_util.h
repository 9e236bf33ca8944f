// Helpers of the animation-state tests of the text frame: paragraphs bound
// to a box of their own, the characters each text unit holds, and colour
// lists as PDAllocMem blocks.
#pragma once

#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdtextframe/pd_text_unit.h"
#include "documentshare/zpdf/pdcore/pdtextframe/tests/pd_text_frame_test_util.h"

inline bool operator==(const tagPDColor& a, const tagPDColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
inline void PrintTo(const tagPDColor& c, std::ostream* os) {
  *os << "rgb(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}
inline bool operator==(const tagPDPoint& a, const tagPDPoint& b) { return a.x == b.x && a.y == b.y; }
inline void PrintTo(const tagPDPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
inline bool operator==(const tagPDSize& a, const tagPDSize& b) { return a.cx == b.cx && a.cy == b.cy; }
inline void PrintTo(const tagPDSize& s, std::ostream* os) { *os << s.cx << " x " << s.cy; }

namespace pdtextanimtest {

using pdtextframetest::TextCalls;
using Units = std::vector<std::vector<std::wstring>>;

// The characters a text holds.
inline std::wstring TextOf(CPDText* t) {
  unsigned long n = 0;
  const wchar_t* s = pdtext::Characters(t, nullptr, &n);
  return s != nullptr ? std::wstring(s, n) : std::wstring();
}

inline Units UnitsOf(const CPDParagraph* p) {
  Units out;
  for (size_t i = 0; i < p->GetTextUnitCount(); ++i) {
    std::vector<std::wstring> pieces;
    for (CPDText* t : p->GetTextUnitAt(i)->GetTexts()) pieces.push_back(TextOf(t));
    out.push_back(pieces);
  }
  return out;
}

// A PDAllocMem block of exactly the entries given, so that reading past
// it is caught.
template <class T>
struct Block {
  explicit Block(const std::vector<T>& v) : data(static_cast<T*>(PDAllocMem(v.size() * sizeof(T)))), count(v.size()) {
    std::copy(v.begin(), v.end(), data);
  }
  ~Block() { PDFreeMem(data); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  T* data;
  unsigned long count;
};

// A list handed out, as a vector, freed; count is read after the call
// that handed it out.
template <class T>
std::vector<T> Take(T* block, const unsigned long& count) {
  std::vector<T> out;
  if (block != nullptr) out.assign(block, block + count);
  PDFreeMem(block);
  return out;
}

// A paragraph whose units after the first `make` cannot be made.
class StarvedParagraph : public CPDParagraph {
 public:
  explicit StarvedParagraph(int make) : m_left(make) {}

 protected:
  CPDTextUnit* NewTextUnit() override { return m_left-- > 0 ? CPDParagraph::NewTextUnit() : nullptr; }

 private:
  int m_left;
};

class TextAnimTest : public pdtextframetest::TextFrameTest {
 protected:
  // A starved paragraph of one run per text on the page, not bound.
  StarvedParagraph* AddStarved(int make, const std::vector<CPDText*>& texts) {
    auto* p = new StarvedParagraph(make);
    p->SetPDDocument(&doc);
    tagPDParagraph rec{};
    rec.level = 1;
    rec.bulletFormat.pictureId = 0xFFFFFFFFu;
    rec.runCount = static_cast<uint16_t>(texts.size());
    p->SetPDParagraphStru(rec);
    std::vector<tagPDTextRun> runs;
    for (CPDText* t : texts) runs.push_back(tagPDTextRun{0, 0, 0, 0, 0, IdOf(t)});
    p->SetExtraData(runs.data(), runs.size(), nullptr, 0);
    Add(p);
    return p;
  }
  // A text coloured c.
  CPDText* Coloured(const std::wstring& s, int32_t x, int32_t y, tagPDColor c) {
    CPDText* t = AddText(s, x, y);
    tagPDText r = t->GetPDTextStru();
    r.foreColor = c;
    t->SetPDTextStru(r);
    return t;
  }
  // The paragraphs (one per list of texts) in one box of a shape of a
  // group whose frame is the given one; paragraph i gets bullet i of
  // kind (when given).
  std::vector<CPDParagraph*> Box(const std::vector<std::vector<CPDText*>>& texts,
                                 const std::vector<CPDText*>& bullets = {}, unsigned char kind = 1,
                                 tagPDPoint position = {1000, 2000}, tagPDSize size = {4000, 1000}) {
    std::vector<CPDParagraph*> ps;
    for (size_t i = 0; i < texts.size(); ++i) {
      CPDText* bullet = i < bullets.size() ? bullets[i] : nullptr;
      CPDParagraph* p = AddParagraph(texts[i], 1, bullet);
      if (bullet != nullptr) p->GetPDParagraphStru().bulletFormat.kind = kind;
      ps.push_back(p);
    }
    box = AddBox(Ids(ps));
    shape = Frame(box);
    group->GetPDShapeGroupStru().position = position;
    group->GetPDShapeGroupStru().size = size;
    return ps;
  }
  CPDParagraph* One(const std::vector<CPDText*>& texts, CPDText* bullet = nullptr, unsigned char kind = 1) {
    return Box({texts}, bullet != nullptr ? std::vector<CPDText*>{bullet} : std::vector<CPDText*>{}, kind)[0];
  }

  CPDTextBox* box = nullptr;
  CPDShape* shape = nullptr;
};

// A target naming unit u of paragraph level.
inline tagPDAnimObject UnitTarget(int32_t level, int32_t u) { return tagPDAnimObject{nullptr, level, u, 0, 0}; }

}  // namespace pdtextanimtest
