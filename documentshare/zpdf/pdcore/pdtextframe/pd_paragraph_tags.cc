// Tag replacement of a paragraph: the cut of its texts into plain and tag
// pieces, the values set into the tag pieces, and the layout of what
// follows them again on lines, with the paragraphs below moved by the
// change of height.
#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_string_object.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

// A text's character count is kept in 16 bits; a value never exceeds it.
constexpr size_t kMaxValueLength = 32767;
constexpr long kNearLine = 40;
constexpr long kMarginSlack = 20;
constexpr long kLinkSlack = 40;

tagPDPoint LocationOf(const CPDText* t) { return {t->GetPDTextStru().x, t->GetPDTextStru().y}; }

// Characters of a text's string, at most its character count.
std::wstring TextOf(CPDText* t) {
  CPDStringObject* so = t->GetStringObject(nullptr);
  const wchar_t* s = so != nullptr ? so->GetPDString() : nullptr;
  if (s == nullptr) return {};
  const size_t n = std::min<size_t>({so->GetPDStringObjectStru().dwLength, t->GetPDTextStru().dwCount,
                                     std::wcslen(s)});
  return std::wstring(s, n);
}

}  // namespace

bool IsTelConferenceTag(const wchar_t* name) { return name != nullptr && std::wcscmp(name, L"[teleconference info]") == 0; }

bool IsITFNTag(const wchar_t* name) { return name != nullptr && std::wcscmp(name, L"[itfn link]") == 0; }

void CPDTextBox::SetTagName(const wchar_t* name, const wchar_t* text, CPDDocument* doc) {
  for (CPDParagraph* p : m_aParagraph) {
    if (p != nullptr) p->SetTagName(name, text, doc);
  }
}

// ---- the cut ----------------------------------------------------------------------

bool CPDParagraph::HasTagName() const {
  if (m_pText == nullptr) return false;
  const size_t units = std::min<size_t>(m_rec.textLength, m_nTextSize / 2);
  bool open = false;
  for (size_t i = 0; i < units; ++i) {
    const unsigned c = m_pText[2 * i] | unsigned{m_pText[2 * i + 1]} << 8;
    if (c == '[') open = true;
    if (c == ']' && open) return true;
  }
  return false;
}

void CPDParagraph::RestoreStringText() {
  if (!m_aTextsBefore.empty()) return;
  for (CPDText* t : GetTextArray()) {
    if (t != nullptr) m_aTextsBefore.push_back(t);
  }
}

void CPDParagraph::UninitializeStringText() {
  if (m_aShownBefore.empty()) m_aShownBefore = m_aStringText;
  m_aStringText.clear();
}

void CPDParagraph::InializeTag(CPDDocument* doc) {
  if (!m_aStringText.empty()) return;
  // From here the display list holds pieces the paragraph owns.
  m_bTagData = 1;
  unsigned short counter = 0;
  auto append = [this](CPDText* piece) {
    if (piece == nullptr) return;
    piece->SetParagraph(this);
    m_aStringText.push_back(piece);
  };
  for (CPDText* text : m_aTextsBefore) {
    if (text == nullptr) continue;
    const std::wstring s = TextOf(text);
    const size_t n = s.size();
    if (n == 0) continue;
    size_t open = s.find(L'[');
    if (open == std::wstring::npos) {
      append(text->Clone(0, n - 1));
      continue;
    }
    size_t c = 0;
    for (;;) {
      const size_t close = s.find(L']', open);
      if (close == std::wstring::npos) {
        append(text->Clone(c, n - 1));
        break;
      }
      if (open > c) append(text->Clone(c, open - 1));
      if (CPDText* tag = text->Clone(open, close)) {
        tag->SetTagName(s.c_str() + open, static_cast<short>(std::min<size_t>(close - open + 1, 32767)), counter, doc);
        const tagPDText rec = tag->GetPDTextStru();
        tag->SetPDTextStru(rec);
        ++counter;
        append(tag);
      }
      const size_t next = s.find(L'[', close + 1);
      if (next == std::wstring::npos) {
        if (close + 1 < n) append(text->Clone(close + 1, n - 1));
        break;
      }
      c = close + 1;
      open = next;
    }
  }
  for (CPDText* t : m_aStringText) {
    if (t->GetTagName() == nullptr) continue;
    t->ResetFontWeight(static_cast<unsigned short>(t->GetFontWeight() + 5));
    t->ResetFontName(PDUTF16String(L"tahoma"));
  }
}

void CPDParagraph::DeletePiece(CPDText* text) {
  if (text == nullptr) return;
  // Pieces share the descriptor of the text they were cut from.
  text->SetFontDescriptor(nullptr);
  delete text;
}

void CPDParagraph::UnInitializeTagData() {
  if (m_bTagData == 0) return;
  for (CPDText* t : m_aStringText) DeletePiece(t);
  m_aStringText.clear();
  m_aShownBefore.clear();
  m_aTextsBefore.clear();
  m_bTagData = 0;
  m_rcBound = {};
}

// ---- values and layout -----------------------------------------------------------------

void CPDParagraph::SetTagName(const wchar_t* tag, const wchar_t* value, CPDDocument* doc) {
  if (tag == nullptr || value == nullptr || !HasTagName()) return;
  const long formerBottom = GetBoundRect().bottom;
  // Only a first replacement cuts. Once the display list holds owned
  // pieces they are reused, even when the texts they were cut from are gone
  // (clones of a split that was undone): cutting again would lose them.
  if (m_aTextsBefore.empty() && m_bTagData == 0) {
    RestoreStringText();
    UninitializeStringText();
    InializeTag(doc);
    m_bTagData = 1;
  }
  const auto length = static_cast<short>(std::min(std::wcslen(value), kMaxValueLength));
  for (size_t i = 0; i < m_aStringText.size(); ++i) {
    CPDText* t = m_aStringText[i];
    if (t->GetTagName() == nullptr) continue;
    const bool matches = t->CompareTagName(tag);
    if (matches) {
      t->SetString(value, length);
      t->ResetDeltaData();
    }
    // Continuation lines of an earlier value of the same tag go.
    while (matches && i + 1 < m_aStringText.size()) {
      CPDText* next = m_aStringText[i + 1];
      if (next->GetTagName() == nullptr || next->GetTagIndex() != t->GetTagIndex()) break;
      m_aStringText.erase(m_aStringText.begin() + static_cast<long>(i) + 1);
      DeletePiece(next);
    }
  }
  if (!m_aStringText.empty()) LayOutTags(tag, doc, formerBottom);

  const long thisTop = GetBoundRect().top;
  m_rcBound = {};
  const tagPDRect now = GetBoundRect();
  if (now.bottom == formerBottom || m_pTextBox == nullptr) return;
  const long dy = now.bottom - formerBottom;
  CPDDocument* owner = doc != nullptr ? doc : dynamic_cast<CPDDocument*>(m_pDocument);
  CPDWbPage* page = owner != nullptr ? owner->GetCurrentPage() : nullptr;
  const unsigned char* ids = m_pTextBox->GetParagraphData();
  if (page == nullptr || ids == nullptr) return;
  const long count = std::min<long>(m_pTextBox->GetParagraphCount(), m_pTextBox->GetParagraphDataSize() / 4);
  for (long k = 0; k < count; ++k) {
    const unsigned long id = uint32_t{ids[4 * k]} | uint32_t{ids[4 * k + 1]} << 8 | uint32_t{ids[4 * k + 2]} << 16 |
                             uint32_t{ids[4 * k + 3]} << 24;
    auto* other = dynamic_cast<CPDParagraph*>(page->GetObjectByIDandType(id, kType));
    if (other == nullptr || other == this) continue;
    if (other->GetBoundRect().top > thisTop) other->AdjustPositionForReplaceText({0, static_cast<int32_t>(dy)});
  }
}

void CPDParagraph::LayOutTags(const wchar_t* tag, CPDDocument* doc, long formerBottom) {
  const long lineHeight = GetLineHeight();
  const tagPDRect align = GetTextAlignRect();
  const long right = align.right;
  long leftMargin = align.left;
  tagPDPoint pen = LocationOf(m_aStringText.front());
  bool afterTag = false;
  auto penAfter = [&pen](CPDText* t) {
    pen = LocationOf(t);
    pen.x = t->GetTextRect().right;
  };
  for (size_t i = 0; i < m_aStringText.size(); ++i) {
    CPDText* t = m_aStringText[i];
    const wchar_t* name = t->GetTagName();
    if (IsITFNTag(name)) {
      if (t->CompareTagName(tag)) {
        const tagPDPoint at = LocationOf(t);
        pen.x = t->GetTextRect().left;
        pen.y += static_cast<int32_t>(lineHeight);
        for (CPDText* u : m_aStringText) {
          if (IsTelConferenceTag(u->GetTagName()) && std::labs(long{u->GetPDTextStru().y} - at.y) < kNearLine) {
            pen.x = u->GetTextRect().left;
            pen.y += static_cast<int32_t>(lineHeight);
            break;
          }
        }
        t->ResetTextLocation(pen);
        const tagPDSize linkSize{static_cast<int32_t>(t->GetTextRect().right - pen.x + kLinkSlack),
                                 static_cast<int32_t>(lineHeight)};
        t->CreateLinkText(doc, linkSize, pen, L"Tandor");
        t->SetString(L"", 0);
        pen.x = t->GetTextRect().right;
      } else {
        penAfter(t);
      }
      afterTag = true;
      continue;
    }
    if (IsTelConferenceTag(name)) {
      afterTag = true;
      if (!t->CompareTagName(tag)) {
        penAfter(t);
        continue;
      }
      // The value laid out line by line from the pen, each line a text of
      // its own in place of the tag's; without lines the text stays and
      // the pen where it was.
      CPDArrayBase<void*, 16> lines;
      const std::wstring value = TextOf(t);
      const CPDFontDescriptor* font = t->GetFontDescriptor(nullptr);
      const unsigned char charSet = font != nullptr ? font->GetPDFontDescriptorStru().byCharSet : 0;
      t->GetTelphoneText(value.c_str(), charSet, &lines, 0);
      const int32_t left = static_cast<int32_t>(t->GetTextRect().left);
      size_t inserted = 0;
      for (int k = 0; k < lines.GetCount(); ++k) {
        const auto* line = static_cast<const wchar_t*>(lines[k]);
        CPDText* piece = line != nullptr ? t->Clone(0, 0) : nullptr;
        if (piece == nullptr) continue;
        piece->SetString(line, static_cast<short>(std::min(std::wcslen(line), kMaxValueLength)));
        piece->ResetDeltaData();
        piece->ResetTextLocation({left, pen.y});
        m_aStringText.insert(m_aStringText.begin() + static_cast<long>(i + inserted), piece);
        ++inserted;
        pen.x = piece->GetTextRect().right;
        pen.y += static_cast<int32_t>(lineHeight);
      }
      const bool gotLines = lines.GetCount() > 0;
      for (int k = 0; k < lines.GetCount(); ++k) delete[] static_cast<wchar_t*>(lines[k]);
      lines.RemoveAll();
      if (!gotLines) continue;
      pen.x = static_cast<int32_t>(leftMargin);
      m_aStringText.erase(m_aStringText.begin() + static_cast<long>(i + inserted));
      DeletePiece(t);
      // On past the lines: the loop's step then takes the text that
      // followed the tag's (with no line made, that text is now at i and
      // the unsigned sum wraps to i - 1).
      i += inserted - 1;
      continue;
    }
    if (name != nullptr || afterTag) {
      afterTag = true;
      const tagPDRect r = t->GetTextRect();
      if (pen.x + (r.right - r.left) < right) {
        t->ResetTextLocation(pen);
        pen.x = t->GetTextRect().right;
      } else {
        WrapText(i, pen, leftMargin, right, lineHeight, formerBottom);
      }
      continue;
    }
    penAfter(t);
  }
}

// Cuts the text at i into pieces that fit the line from the pen on; a
// piece that would leave the paragraph's former bottom ends in an ellipsis
// and the rest of the text is dropped.
void CPDParagraph::WrapText(size_t& i, tagPDPoint& pen, long& leftMargin, long right, long lineHeight,
                            long formerBottom) {
  CPDText* t = m_aStringText[i];
  const int32_t* advances = t->GetDeltaBuffer();
  // The advances bound what is measured: never more characters than they
  // hold.
  const size_t size = std::min<size_t>(t->GetPDTextStru().dwCount & 0xFFFF,
                                       advances != nullptr ? t->GetDeltaBufferSize() / 4 : 0);
  if (t->GetAlignFlag()) leftMargin = t->GetTextRect().left;
  size_t pieces = 0, start = 0, pos = 0;
  long width = 0;
  bool atMargin = false, ellipsis = false;
  auto place = [&](CPDText* piece) {
    if (piece == nullptr) return;
    piece->ResetTextLocation(pen);
    m_aStringText.insert(m_aStringText.begin() + static_cast<long>(i + pieces), piece);
    ++pieces;
    pen.x = piece->GetTextRect().right;
  };
  while (pos < size) {
    width += advances[pos];
    if (pos + 1 < size && width + advances[pos + 1] > right - pen.x) {
      if (!atMargin && pos == start && std::labs(pen.x - leftMargin) > kMarginSlack) {
        pen.x = static_cast<int32_t>(leftMargin);
        pen.y += static_cast<int32_t>(lineHeight);
        atMargin = true;
        width = 0;
        continue;
      }
      if (!atMargin && std::labs(pen.x - leftMargin) < kMarginSlack) atMargin = true;
      CPDText* piece = t->Clone(start, pos);
      const size_t chars = pos - start + 1;
      if (piece != nullptr && chars > 3 && pen.y + 2 * lineHeight > formerBottom) {
        std::wstring s = TextOf(piece);
        for (size_t k = s.size() >= 3 ? s.size() - 3 : 0; k < s.size(); ++k) s[k] = L'.';
        piece->SetString(s.c_str(), static_cast<short>(s.size()));
        piece->ResetDeltaData();
        ellipsis = true;
      }
      place(piece);
      if (ellipsis) break;
      start = pos + 1;
      pos = start;
      width = 0;
      atMargin = false;
      continue;
    }
    ++pos;
  }
  if (!ellipsis && start < size) place(t->Clone(start, size - 1));
  if (pieces > 0) {
    m_aStringText.erase(m_aStringText.begin() + static_cast<long>(i + pieces));
    DeletePiece(t);
    i += pieces - 1;
  }
}
