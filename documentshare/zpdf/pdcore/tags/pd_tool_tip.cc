/*
 * Keeps one heap copy of a control's text and hands it to the host through the document's global
 * callback. SetTipText replaces the copy, Show turns it into UTF-8 with ToUtf8 and sends the
 * address of the bytes, and Hide sends a message with no text. After a null or failed set there is
 * no text, and Show then sends nothing.
 */
#include "documentshare/zpdf/pdcore/tags/pd_tool_tip.h"

#include <cwchar>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/model/pd_doc.h"

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

bool IsHigh(unsigned long c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(unsigned long c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

CPDToolTip::CPDToolTip(Allocator allocator) : m_pAllocate(allocator != nullptr ? allocator : &PDAllocMem) { Create(); }

CPDToolTip::~CPDToolTip() {
  FreeText();
  Destroy();
}

void CPDToolTip::FreeText() {
  PDFreeMem(m_pText);
  m_pText = nullptr;
}

int CPDToolTip::SetTipText(const wchar_t* text) {
  FreeText();
  if (text == nullptr) return 0;
  const size_t n = std::wcslen(text);
  // FreeText gives this block to PDFreeMem, so an allocator passed in must return memory which
  // that function can release.
  auto* copy = static_cast<wchar_t*>(m_pAllocate((n + 1) * sizeof(wchar_t)));
  if (copy == nullptr) return 0;
  std::wmemcpy(copy, text, n + 1);
  m_pText = copy;
  return 1;
}

std::string CPDToolTip::ToUtf8(const wchar_t* text) {
  if (text == nullptr) return {};
  // The converter takes UTF-16 units: characters past the first plane
  // become pairs, and what cannot be a character becomes U+FFFD rather
  // than ending the text there.
  PDUTF16String units;
  for (const wchar_t* p = text; *p != 0; ++p) {
    const auto c = static_cast<unsigned long>(*p);
    // At the last character p[1] is the terminator, which is no low surrogate, so looking ahead
    // stays inside the text.
    if (IsHigh(c) && IsLow(static_cast<unsigned long>(p[1]))) {
      units += *p;
      units += *++p;
    } else if (IsHigh(c) || IsLow(c) || c > 0x10FFFF) {
      units += kReplacement;
    } else if (c > 0xFFFF) {
      // Taking off 0x10000 leaves 20 bits, ten for each unit: 0x1F600 gives 0xF600, hence 0xD83D
      // and 0xDE00.
      units += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units += *p;
    }
  }
  return units.toUTF8();
}

void CPDToolTip::Show() {
  if (m_pText == nullptr) return;
  const std::string utf8 = ToUtf8(m_pText);
  // The bytes belong to a local string, so a receiver that wants to keep them must copy them
  // during the call.
  CPDDoc::SendGlobalCallbackMessage(kGroup, kShow, reinterpret_cast<long>(utf8.c_str()), 0, nullptr);
}

void CPDToolTip::Hide() { CPDDoc::SendGlobalCallbackMessage(kGroup, kHide, 0, 0, nullptr); }
