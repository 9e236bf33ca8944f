// The tool tip of a quick-start control: a copy of its text, handed to the
// host as UTF-8 when shown (global callback group 7, message 1506); hiding
// sends 1507.
#pragma once

#include <cstddef>
#include <string>

class CPDToolTip {
 public:
  static constexpr int kGroup = 7, kShow = 1506, kHide = 1507;
  // Where the text's copy comes from (PDAllocMem unless a test chooses).
  using Allocator = void* (*)(std::size_t);

  explicit CPDToolTip(Allocator allocator = nullptr);
  virtual ~CPDToolTip();
  CPDToolTip(const CPDToolTip&) = delete;
  CPDToolTip& operator=(const CPDToolTip&) = delete;

  void Create() {}
  void Destroy() {}
  // Drops the old text; 1 with the new one kept, 0 for a null text or
  // when no copy could be made (the tip then has no text).
  int SetTipText(const wchar_t* text);
  const wchar_t* GetTipText() const { return m_pText; }
  // Nothing without a text. Characters UTF-8 cannot carry (a lone
  // surrogate, a value past U+10FFFF) go as U+FFFD.
  void Show();
  void Hide();

  // The text's UTF-8 form as Show sends it.
  static std::string ToUtf8(const wchar_t* text);

 private:
  void FreeText();
  Allocator m_pAllocate;
  wchar_t* m_pText = nullptr;
};
