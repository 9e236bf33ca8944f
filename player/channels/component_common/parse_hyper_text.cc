/*
 * Finds links with a byte-by-byte state machine and turns each into an owned record with offsets,
 * shown text and an address to open. ParseText collects every link the scanner reports, whereas
 * IsUrl stops it at the first. The scanner works on a view of the caller's bytes, so they must
 * stay unchanged until it returns.
 */
#include "player/channels/component_common/parse_hyper_text.h"

#include <cstring>

namespace component_common {
namespace {

// The C library's isspace in the C locale; bytes from 0x80 up never count.
bool IsBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

unsigned char Lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

}  // namespace

// State 1 waits for the start of a word and state 0 skips the rest of a word that cannot be a
// link. States 9, 15, 16 and 20 mean that a prefix is complete; the others below 20 are partway
// through one. The separator is the index of the prefix's last byte.
void ScanLinks(std::string_view text,
               const std::function<bool(size_t start, size_t end, LinkForm form)>& found) {
  int state = 1;
  size_t start = 0;
  size_t separator = 0;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = Lower(static_cast<unsigned char>(text[i]));
    const bool blank = IsBlank(c);
    // A mismatch abandons the word, so "xwww.a" is no link; a mismatch on a blank goes straight
    // back to state 1 for the next word.
    const int otherwise = blank ? 1 : 0;
    auto step = [&](unsigned char want, int next) { state = (c == want) ? next : otherwise; };
    switch (state) {
      case 0: state = otherwise; break;
      case 1:
        start = i;
        if (c == 'w') state = 17;
        else if (c == 'h') state = 2;
        else if (c == 'f') state = 10;
        else state = otherwise;
        break;
      case 2: step('t', 3); break;
      case 3: step('t', 4); break;
      case 4: step('p', 5); break;
      // "http" may be followed by a colon or by one "s", and both ways meet in state 7.
      case 5: state = c == ':' ? 7 : c == 's' ? 6 : otherwise; break;
      case 6: step(':', 7); break;
      case 7: step('/', 8); break;
      case 8: step('/', 9); separator = i; break;
      case 10: step('t', 11); break;
      case 11: step('p', 12); break;
      case 12:
        if (c == ':') state = 13;
        else if (c == '.') state = 16, separator = i;
        else state = otherwise;
        break;
      case 13: step('/', 14); break;
      case 14: step('/', 15); separator = i; break;
      case 17: step('w', 18); break;
      case 18: step('w', 19); break;
      case 19: step('.', 20); separator = i; break;
      case 9: case 15: case 16: case 20: {
        const bool last = i + 1 == n;
        if (!blank && !last) break;
        const size_t end = blank ? i - 1 : i;  // i > separator, so i >= 1
        const LinkForm form = state == 9    ? LinkForm::kHttp
                              : state == 15 ? LinkForm::kFtp
                              : state == 16 ? LinkForm::kFtpDot
                                            : LinkForm::kWww;
        state = 1;
        if (end > separator && !found(start, end, form)) return;
        break;
      }
    }
  }
}

}  // namespace component_common

using component_common::LinkForm;

CHyperLink::CHyperLink(int start_, int end_, TNDString& shown_, TNDString& address_)
    : start(start_), end(end_), shown(shown_), address(address_) {}

CHyperLink::CHyperLink(CHyperLink& other) = default;

CParseHyperText::CParseHyperText(TNDString& text) { ParseText(text); }

CParseHyperText::~CParseHyperText() { Clear(); }

void CParseHyperText::Clear() {
  text_.Empty();
  links_.RemoveAll();
}

void CParseHyperText::RemoveLastSign(TNDString& text) {
  if (text.IsEmpty()) return;
  const char last = text.GetAt(text.GetLength() - 1);
  // NUL is excluded because strchr also matches the terminator of its list. One sign goes per
  // call: "a.b)." becomes "a.b)".
  if (last != '\0' && std::strchr("\"'(),.;[]{}", last) != nullptr)
    text = text.Left(text.GetLength() - 1);
}

void CParseHyperText::ParseText(TNDString& text) {
  Clear();
  text_ = text;
  if (text_.IsEmpty()) return;
  const std::string_view bytes = text_.View();
  component_common::ScanLinks(bytes, [&](size_t start, size_t end, LinkForm form) {
    TNDString shown(bytes.substr(start, end - start + 1));
    TNDString address;
    if (form == LinkForm::kFtpDot) address = TNDString("ftp://") + shown;
    else if (form == LinkForm::kWww) address = TNDString("http://") + shown;
    else address = shown;
    RemoveLastSign(address);
    links_.Add(new CHyperLink(static_cast<int>(start), static_cast<int>(end), shown, address));
    return true;
  });
}

// Taking from the front keeps text order, and leaves the parser's own array nothing to delete.
void CParseHyperText::DetachLinks(TNDPtrArr& to) {
  while (!links_.IsEmpty()) to.Add(links_.Detach(0));
}

bool IsUrl(const char* text) {
  if (text == nullptr) return false;
  bool any = false;
  component_common::ScanLinks(text, [&](size_t, size_t, LinkForm) {
    any = true;
    return false;
  });
  return any;
}
