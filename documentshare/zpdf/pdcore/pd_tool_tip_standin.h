// Stand-in for the page's tool tip until the shape-effect component brings
// its own: keeps a copy of its text and sends it to the host in UTF-8 (UI
// callback group 7, message 1506) when shown; hiding sends 1507.
#pragma once

#include <string>

class CPDToolTip {
 public:
  static constexpr int kShow = 1506, kHide = 1507;
  // 0 for a null text.
  int SetTipText(const wchar_t* text);
  void Show();
  void Hide();
  const std::wstring& GetTipText() const { return m_strText; }

 private:
  std::wstring m_strText;
};
