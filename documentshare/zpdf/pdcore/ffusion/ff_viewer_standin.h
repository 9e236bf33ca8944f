// Stand-in for the viewer application until it exists: the one thing the
// text-output space asks of it, the original document type of the active
// document ("PPT" for documents converted from slides), and the viewer's
// wide-string comparison without regard to case.
#pragma once

#include <cwchar>
#include <string>

// 0 when the strings are equal without regard to case, else -1.
inline int mac_wcsicmp(const wchar_t* a, const wchar_t* b) { return wcscasecmp(a, b) == 0 ? 0 : -1; }

class CDvApp {
 public:
  static const std::wstring& GetActiveDocOriginalType() { return ActiveType(); }
  static void SetActiveDocOriginalType(std::wstring type) { ActiveType() = std::move(type); }

 private:
  static std::wstring& ActiveType() {
    static std::wstring type;
    return type;
  }
};
