// Stand-in for the viewer application until it exists: the one thing the
// text-output space asks of it, the original document type of the active
// document ("PPT" for documents converted from slides).
#pragma once

#include <string>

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
