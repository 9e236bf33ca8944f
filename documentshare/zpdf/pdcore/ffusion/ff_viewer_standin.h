// Stand-in for the viewer application until it exists: what the text-output
// space and the text drawing ask of the active document (its original type,
// "PPT" for documents converted from slides, its versions and the document
// itself), the cursor requests of the quick-start controls, and the
// viewer's wide-string comparison without regard to case.
#pragma once

#include <cwchar>
#include <string>
#include <vector>

class CPDDoc;

// 0 when the strings are equal without regard to case, else -1.
inline int mac_wcsicmp(const wchar_t* a, const wchar_t* b) { return wcscasecmp(a, b) == 0 ? 0 : -1; }

class CDvApp {
 public:
  // What text drawing reads of the active document.
  struct ActiveDoc {
    bool present = false;
    int originalVersion = 0;  // 100 and more: documents of the newer presentation format
    int headerVersion = 0;    // 9 and below: advances written by older writers
    CPDDoc* document = nullptr;  // the document shown, with its font space
  };

  static const std::wstring& GetActiveDocOriginalType() { return ActiveType(); }
  static void SetActiveDocOriginalType(std::wstring type) { ActiveType() = std::move(type); }
  static const ActiveDoc& GetActiveDoc() { return Active(); }
  static void SetActiveDoc(ActiveDoc doc) { Active() = doc; }
  // The cursors asked for, by id, in order.
  void SetCursor(int cursor) { Cursors().push_back(cursor); }
  static std::vector<int>& Cursors() {
    static std::vector<int> cursors;
    return cursors;
  }
  // Back to no active document (for tests).
  static void Reset() {
    ActiveType().clear();
    Active() = ActiveDoc{};
    Cursors().clear();
  }

 private:
  static std::wstring& ActiveType() {
    static std::wstring type;
    return type;
  }
  static ActiveDoc& Active() {
    static ActiveDoc doc;
    return doc;
  }
};
