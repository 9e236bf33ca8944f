// The viewer application as the viewer's free helpers see it: the active
// document's current page and the page view's rectangle; what the text
// drawing reads of the active document (its original type, "PPT" for
// documents converted from slides, its versions and the document itself),
// the cursor requests of the quick-start controls and the list of open
// documents. A stand-in with
// empty answers until the viewer application exists; tests and the module
// derive from it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "documentshare/include/hmf/kq/pd_rect.h"

// The current page of the active document: size in twips, turn in degrees.
struct DvCurrentPageInfo {
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t degree = 0;
};

class CPDDoc;
class CPDDocument;

class CDvApp {
 public:
  virtual ~CDvApp() = default;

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

  // The open documents, in list order; the application does not own them.
  void AddDocument(CPDDocument* doc) { m_documents.push_back(doc); }
  void RemoveDocument(CPDDocument* doc) { std::erase(m_documents, doc); }
  unsigned short GetDocumentCount() const { return static_cast<unsigned short>(m_documents.size()); }
  CPDDocument* GetDocumentAt(unsigned short index) const {
    return index < m_documents.size() ? m_documents[index] : nullptr;
  }
  // The first open document with that id; null when none.
  CPDDocument* GetDocByDocID(unsigned long docId) const;

  // The text of a document's entry in the document list (its tab title).
  std::wstring GetItemTextByData(unsigned long docId) const;
  // Whether a panelist opened the document (0: no).
  virtual int IsOpenByPanelist(unsigned long /*docId*/) const { return 0; }
  // A command for the page view's command chain, and a report of the zoom
  // and synchronisation state to the user interface.
  virtual void OnWbViewCommand(int /*command*/, unsigned long /*value*/) {}
  virtual void NotifyUIZoomState() {}
  // Whether the local user is the presenter.
  bool IsPresenter() const { return m_bPresenter; }
  void SetPresenter(bool on) { m_bPresenter = on; }

  virtual bool HasActiveDoc() const { return false; }
  // False when there is no active document, current page or page header.
  virtual bool GetCurrentPageInfo(DvCurrentPageInfo& info) const {
    (void)info;
    return false;
  }
  // The page view's rectangle in pixels; false when it cannot be had.
  virtual bool GetWbViewRect(Rect& rect) const {
    (void)rect;
    return false;
  }

  // The thumbnail canvas: whether it shows, its rectangle, and the drawing
  // focus on it (refused by default).
  virtual bool IsSortVisible() const { return false; }
  virtual bool GetWbSortViewRect(Rect& rect) const {
    (void)rect;
    return false;
  }
  virtual bool WbSortViewLockFocus() { return false; }
  virtual void WbSortViewUnLockFocus() {}

 private:
  std::vector<CPDDocument*> m_documents;
  bool m_bPresenter = false;

  static std::wstring& ActiveType() {
    static std::wstring type;
    return type;
  }
  static ActiveDoc& Active() {
    static ActiveDoc doc;
    return doc;
  }
};
