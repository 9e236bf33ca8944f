// The document the viewer shows, as the drawing code reads it: its original
// type, versions and font space, and the cursors the pages ask for. The
// viewer sets them; the model and the text drawing only read them.
#pragma once

#include <cwctype>
#include <string>
#include <utility>
#include <vector>

class CPDDoc;

struct PDActiveDoc {
  bool present = false;
  int originalVersion = 0;     // 100 and more: documents of the newer presentation format
  int headerVersion = 0;       // 9 and below: advances written by older writers
  CPDDoc* document = nullptr;  // the document shown, with its font space
};

inline PDActiveDoc& PDActiveDocState() {
  static PDActiveDoc doc;
  return doc;
}
inline std::wstring& PDActiveDocTypeState() {
  static std::wstring type;
  return type;
}

inline const PDActiveDoc& PDGetActiveDoc() { return PDActiveDocState(); }
inline const std::wstring& PDGetActiveDocOriginalType() { return PDActiveDocTypeState(); }
inline void PDSetActiveDoc(PDActiveDoc doc) { PDActiveDocState() = doc; }
inline void PDSetActiveDocOriginalType(std::wstring type) { PDActiveDocTypeState() = std::move(type); }

// The cursors asked for, by id, in order.
inline std::vector<int>& PDRequestedCursors() {
  static std::vector<int> cursors;
  return cursors;
}
inline void PDRequestCursor(int cursor) { PDRequestedCursors().push_back(cursor); }

// Back to no active document and no cursors (for tests).
inline void PDResetActiveDoc() {
  PDActiveDocTypeState().clear();
  PDActiveDocState() = PDActiveDoc{};
  PDRequestedCursors().clear();
}

// True for the file types of the newer presentation format (a leading dot
// is allowed), without regard to case.
inline bool PDIsPowerPoint2007File(const wchar_t* type) {
  if (type == nullptr) return false;
  if (*type == L'.') ++type;
  for (const wchar_t* ext : {L"PPTX", L"PPSX", L"PPTM", L"PPSM", L"POTX"}) {
    const wchar_t* a = type;
    const wchar_t* b = ext;
    while (*a != 0 && *b != 0 && std::towupper(static_cast<wint_t>(*a)) == static_cast<wint_t>(*b)) ++a, ++b;
    if (*a == 0 && *b == 0) return true;
  }
  return false;
}
