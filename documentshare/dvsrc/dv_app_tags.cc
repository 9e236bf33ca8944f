// Tag values for the bracketed placeholders of documents, group tags applied
// on request, the document information record the UI asks for, and the
// enabled and visible states of documents singly and in ranges.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

CPDDocument* ActiveDocument() {
  const CDvApp::ActiveDoc& active = CDvApp::GetActiveDoc();
  return active.present ? dynamic_cast<CPDDocument*>(active.document) : nullptr;
}

// Adds only the brackets that are missing: "a" and "[a" both give "[a]", and an empty name gives
// "[]". The size test keeps a lone "[" from passing as complete.
std::wstring Bracketed(const wchar_t* name) {
  std::wstring s = name;
  if (s.empty() || s.front() != L'[') s.insert(s.begin(), L'[');
  if (s.size() < 2 || s.back() != L']') s.push_back(L']');
  return s;
}

// Group numbers are kept widened from their signed 8-bit form.
uint32_t GroupKey(signed char group) { return static_cast<uint32_t>(static_cast<int32_t>(group)); }

}  // namespace

void CDvApp::ReplaceDocTagText(CPDDocument& doc, const wchar_t* name, const wchar_t* value) {
  doc.ReplaceTagText(name, value);
}

// Keeps one value for each document and bracketed name, and rewrites the document only when the
// value is new or different. The value is stored even if the document is not found, and the result
// is still 1; only a null name or value gives 0.
int CDvApp::SetTagValue(unsigned long docId, const wchar_t* name, const wchar_t* value) {
  if (name == nullptr || value == nullptr) return 0;
  const std::wstring bracketed = Bracketed(name);
  const uint32_t key = static_cast<uint32_t>(docId);
  bool changed = false;
  // Document tags are kind 0 and group tags kind 1 in the same list. The kind has to be compared,
  // since document 5 and group 5 share the key 5.
  auto it = std::find_if(m_tags.begin(), m_tags.end(),
                         [&](const Tag& t) { return t.kind == 0 && t.key == key && t.name == bracketed; });
  if (it != m_tags.end()) {
    if (it->value != value) {
      it->value = value;
      changed = true;
    }
  } else {
    m_tags.push_back({0, key, bracketed, value});
    changed = true;
  }
  if (changed) {
    if (CPDDocument* doc = GetDocByDocID(docId)) ReplaceDocTagText(*doc, bracketed.c_str(), value);
  }
  return 1;
}

// The name is compared as given, so it must be in the bracketed form that SetTagValue stores. The
// length leaves out the terminator; a buffer for GetTagValue needs one more character.
unsigned long CDvApp::GetTagValueLength(unsigned long docId, const wchar_t* name) const {
  if (name == nullptr) return 0;
  const uint32_t key = static_cast<uint32_t>(docId);
  for (const Tag& t : m_tags) {
    if (t.kind == 0 && t.key == key && t.name == name) return static_cast<unsigned long>(t.value.size());
  }
  return 0;
}

int CDvApp::GetTagValue(unsigned long docId, const wchar_t* name, wchar_t* out, size_t size) const {
  if (out == nullptr || name == nullptr) return 0;
  const uint32_t key = static_cast<uint32_t>(docId);
  for (const Tag& t : m_tags) {
    if (t.kind != 0 || t.key != key || t.name != name) continue;
    // The caller's buffer bounds the copy; the value is cut, never overrun.
    if (size > 0) {
      // One place is kept for the terminator: a five-character value and a size of 4 copy three
      // characters. With size 0 the buffer is not touched, yet the result is 1 because the tag
      // exists.
      const size_t n = std::min(t.value.size(), size - 1);
      if (n > 0) std::wmemcpy(out, t.value.data(), n);
      out[n] = L'\0';
    }
    return 1;
  }
  return 0;
}

// Stores or replaces a group's value without touching any document; DvApplyGroupTags does that on
// request. The name is kept exactly as given, with no brackets added.
int CDvApp::SetGroupTags(signed char group, const wchar_t* name, const wchar_t* value) {
  if (name == nullptr || value == nullptr) return 0;
  // Sign extension makes group -1 the key 0xFFFFFFFF, and DvApplyGroupTags widens the same way so
  // that the keys match.
  const uint32_t key = GroupKey(group);
  for (Tag& t : m_tags) {
    if (t.kind == 1 && t.key == key && t.name == name) {
      if (t.value != value) t.value = value;
      return 1;
    }
  }
  m_tags.push_back({1, key, name, value});
  return 1;
}

// Writes each of the group's values into one document, the active one for id 0. Returns 0 only if
// there is no such document, and 1 even if the group has no tags.
int CDvApp::DvApplyGroupTags(signed char group, long docId) {
  CPDDocument* doc = docId != 0 ? GetDocByDocID(static_cast<unsigned long>(docId)) : ActiveDocument();
  if (doc == nullptr) return 0;
  const uint32_t key = GroupKey(group);
  for (const Tag& t : m_tags) {
    if (t.kind == 1 && t.key == key) ReplaceDocTagText(*doc, t.name.c_str(), t.value.c_str());
  }
  CPDWbPage* focus = doc->GetFocusPage();
  // The test is for a non-empty list, which holds document tags as well as group tags.
  if (!m_tags.empty() && focus != nullptr) focus->SetReplaceTextFlag(1);
  CDvWbView* view = GetWbView();
  if (doc == ActiveDocument() && focus != nullptr && view != nullptr) {
    // The page's snapshot is invalidated before the view is asked to redraw, so that the redraw
    // does not start from the old text.
    focus->InvalidSnapShot(0);
    view->InvalidateClient();
  }
  return 1;
}

// Returns 0 when found and -1 when not, unlike the tag calls, where 0 means failure. On -1 the
// record is unchanged.
int CDvApp::GetDocInfo(unsigned long docId, PD_DOC_INFO& info) {
  for (size_t i = 0; i < m_documents.size(); ++i) {
    CPDDocument* doc = m_documents[i];
    if (doc->GetDocID() != docId) continue;
    // At most 1023 bytes, cut before a character that would not fit whole.
    const std::string title = doc->GetTabTitle().toUTF8();
    // If a three-byte character fills bytes 1022 to 1024, the limit of 1023 falls on a
    // continuation byte; the loop steps back to 1022, the lead byte, and 1022 bytes are copied.
    size_t n = std::min(title.size(), sizeof info.title - 1);
    while (n > 0 && n < title.size() && (static_cast<unsigned char>(title[n]) & 0xC0) == 0x80) --n;
    std::memcpy(info.title, title.data(), n);
    info.title[n] = '\0';
    info.docId = static_cast<uint32_t>(docId);
    // Positions count from 1, while the range calls below take indexes from 0.
    info.position = static_cast<uint32_t>(i + 1);
    info.enabled = doc->IsEnableDoc() ? 1 : 0;
    info.visible = doc->IsVisibleDoc() ? 1 : 0;
    return 0;
  }
  return -1;
}

// Any nonzero value is passed on as 1. A null document gives 0, as does a document that reports no
// success.
int CDvApp::EnableDoc(CPDDoc* doc, int enable) {
  return doc != nullptr && doc->EnableDoc(enable != 0 ? 1 : 0) ? 1 : 0;
}

int CDvApp::VisibleDoc(CPDDoc* doc, int visible) {
  return doc != nullptr && doc->VisibleDoc(visible != 0 ? 1 : 0) ? 1 : 0;
}

// Both ends are included. A reversed range or an end outside the list refuses the whole call
// before any document is touched. The result is 1 if at least one document reported success, not
// necessarily all.
int CDvApp::EnableDocsRange(long first, long last, int enable) {
  if (last < first || first < 0 || static_cast<size_t>(last) >= m_documents.size()) return 0;
  int result = 0;
  for (long i = first; i <= last; ++i) result |= EnableDoc(m_documents[static_cast<size_t>(i)], enable);
  return result;
}

int CDvApp::VisibleDocsRange(long first, long last, int visible) {
  if (last < first || first < 0 || static_cast<size_t>(last) >= m_documents.size()) return 0;
  int result = 0;
  for (long i = first; i <= last; ++i) {
    CPDDocument* doc = m_documents[static_cast<size_t>(i)];
    // The old state has to be read before the change, or a newly shown document could not be told
    // from one already visible.
    const bool wasHidden = !doc->IsVisibleDoc();
    result |= VisibleDoc(doc, visible);
    // Sent only for a document that went from hidden to visible. Asking it again afterwards leaves
    // out one that did not take the change.
    if (wasHidden && visible != 0 && doc->IsVisibleDoc()) OnCommand(10200, reinterpret_cast<unsigned long>(doc));
  }
  return result;
}
