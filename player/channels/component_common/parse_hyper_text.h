// Finding web and file-transfer addresses in chat text. One recogniser
// serves both the message parser (CParseHyperText, which lists every link
// of a text) and the view's hover test (IsUrl). A link is a word that begins,
// in any letter case, with "http://", "https://", "ftp://", "ftp." or "www."
// and has at least one more byte. Offsets are byte offsets; an end offset is
// the link's last byte, included.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "outside/tndbase/tnd_ptr_arr.h"
#include "outside/tndbase/tnd_string.h"

class CHyperLink {
 public:
  CHyperLink(int start, int end, TNDString& shown, TNDString& address);
  CHyperLink(CHyperLink& other);

  int start;
  int end;
  TNDString shown;    // the bytes start..end as written
  TNDString address;  // what to open: no trailing sign, scheme added for "ftp." and "www."
  TNDString extra;    // always empty
};

class CParseHyperText {
 public:
  explicit CParseHyperText(TNDString& text);
  ~CParseHyperText();
  CParseHyperText(const CParseHyperText&) = delete;
  CParseHyperText& operator=(const CParseHyperText&) = delete;

  void ParseText(TNDString& text);
  // Drops one trailing quote, apostrophe, bracket, comma, full stop or
  // semicolon.
  static void RemoveLastSign(TNDString& text);
  void Clear();

  const TNDString& GetText() const { return text_; }
  int GetLinkCount() const { return links_.GetSize(); }
  // Null out of range.
  CHyperLink* GetLink(int index) const { return links_.GetAt(index); }
  // Hands the links over (in text order); the parser keeps none.
  void DetachLinks(TNDPtrArr& to);

 private:
  // Owns its links.
  class LinkArr : public TNDPtrArrOf<CHyperLink> {
   public:
    ~LinkArr() override { RemoveAll(); }

   protected:
    void DataDelete(void* item) override { delete static_cast<CHyperLink*>(item); }
  };

  TNDString text_;
  LinkArr links_;
};

bool IsUrl(const char* text);

namespace component_common {

// Kinds of link the recogniser tells apart; they decide the address.
enum class LinkForm { kHttp, kFtp, kFtpDot, kWww };

// Runs the recogniser over bytes and calls found(start, end, form) for each
// link in text order; found returns false to stop.
void ScanLinks(std::string_view text,
               const std::function<bool(size_t start, size_t end, LinkForm form)>& found);

}  // namespace component_common
