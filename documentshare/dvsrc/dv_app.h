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
#include <memory>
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
class CDvRemoteView;
class CDvWbSortView;
class CDvWbView;

class CDvApp {
 public:
  CDvApp();
  virtual ~CDvApp();
  CDvApp(const CDvApp&) = delete;
  CDvApp& operator=(const CDvApp&) = delete;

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
  // A title kept for the document before it came takes effect now.
  void AddDocument(CPDDocument* doc);
  // Applies and drops the first kept title for the document.
  void RenameTabtitlefromStack(CPDDocument& doc);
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
  // The page view's own client rectangle once there is a page view.
  virtual bool GetWbViewRect(Rect& rect) const;

  // The thumbnail canvas: whether it shows, its rectangle, and the drawing
  // focus on it (refused by default).
  virtual bool IsSortVisible() const { return false; }
  virtual bool GetWbSortViewRect(Rect& rect) const {
    (void)rect;
    return false;
  }
  virtual bool WbSortViewLockFocus() { return false; }
  virtual void WbSortViewUnLockFocus() {}

  // ---- what the page view asks of the viewer application -----------------
  // Each is a UI message or a viewer state; the stand-in answers "nothing".
  virtual CDvWbView* GetWbView() const { return m_pWbView.get(); }
  virtual bool IsInfoDoc(const CPDDocument* /*doc*/) const { return false; }
  virtual bool IsQsDoc(const CPDDocument* /*doc*/) const { return false; }
  virtual bool IsSupportShareContentCentered() const { return false; }
  // The newer UI line (page edge drawn before the page).
  virtual bool IsRovanta() const { return false; }
  // The document being imported (0: none).
  virtual unsigned long GetCurrentImportingDocID() const { return 0; }
  // 6004: the canvas frame; 6007: scroll the canvas to a point (pixels).
  virtual void SetWbCanvasFrame(const Rect& /*frame*/) {}
  virtual void WbViewScrollPointTo(int16_t /*v*/, int16_t /*h*/) {}
  // 6001 and 6013: refresh the page view and the thumbnail view (through
  // the callback when there is one).
  virtual void SetFocusToTativeFrame();
  // 6005: the canvas size in pixels.
  virtual bool GetWbCanvasFrameSize(int& width, int& height) const {
    width = height = 0;
    return false;
  }
  // 1012: the zoom in percent.
  virtual void NotifyUIZoomChange(int /*percent*/) {}
  // 6017: show the laser pointer at a view point; (-1, -1) hides it.
  virtual void DrawLaserPointer(int /*x*/, int /*y*/) {}
  // Whether document snapshots go to the service; SendPDSnapshot takes the
  // image handle (0: an empty snapshot) and releases it.
  virtual bool ShouldSendSnapshot() const { return false; }
  virtual void SendPDSnapshot(unsigned long image);
  // 2 is the laser pointer.
  virtual int GetCurrentToolType() const { return 0; }
  virtual CDvRemoteView* GetRemoteView() const { return m_pRemoteView.get(); }
  virtual void ResetTextTool() {}
  virtual void SetSynchronizeFlag(int /*flag*/) {}
  virtual void SyncDocument(unsigned long /*docId*/) {}
  // The fit mode of the application context.
  virtual void SetAppFitToWindow(int /*fit*/) {}
  virtual void UpdateUICtrl(unsigned long /*flags*/) {}
  virtual bool GetAnyoneCanShareFlag() const { return false; }
  virtual bool GetAgendaState() const { return false; }
  // The session-control masks of the presenter and the attendees.
  virtual unsigned long GetPresenterSessionMask() const { return 0; }
  virtual unsigned long GetAttendeeSessionMask() const { return 0; }
  virtual void PlaySystemBeep() {}
  // The viewer's own command handling (full screen, fit commands, tabs).
  virtual int HandleCommand(int /*command*/, unsigned long /*param*/) { return 0; }
  // The local user's node name.
  virtual std::wstring GetNodeName() const { return m_strNodeName; }
  void SetNodeName(std::wstring name) { m_strNodeName = std::move(name); }

  // ---- what the module facade drives ------------------------------------
  // The module-to-UI callback: (message id, value 1, value 2, data, null,
  // address of the result word, null).
  using Callback = void (*)(unsigned int, long, long, void*, void*, void*, void*);
  void SetCallback(Callback callback) { m_pCallback = callback; }
  // Sends a UI message through the callback; the result word (0 without one).
  long SendUIMessage(unsigned int id, long value1 = 0, long value2 = 0, void* data = nullptr);
  // The viewer's three views: the conference data view, the page view and
  // the thumbnail view, made once by the facade. None before.
  void CreateViews();
  CDvWbSortView* GetSortView() const { return m_pSortView.get(); }
  void SetHost(bool on) { m_bHost = on; }
  bool GetHost() const { return m_bHost; }
  bool GetPresenter() const { return IsPresenter(); }
  void SetMeetingType(int type) { m_nMeetingType = type; }
  int GetMeetingType() const { return m_nMeetingType; }
  // The recording player's playback sink (not owned).
  void QVX2_Initialize(void* playSink) { m_pPlaySink = playSink; }
  void* GetPlaySink() const { return m_pPlaySink; }
  // Input of the page canvas, as page-view messages: 1 when handled.
  int OnWbViewKeyDown(unsigned short key);
  int OnWbViewMouseDown(int x, int y, unsigned int modifiers);
  int OnWbViewMouseUp(int x, int y, unsigned int modifiers);
  int OnWbViewMouseMoved(int x, int y);
  int OnWbViewOnTimer();
  // A rotation of the active document's page: 1 clockwise, 0 the other
  // way. The stand-in keeps the requests.
  void SetDocumentRotate(int direction) { m_rotateRequests.push_back(direction); }
  const std::vector<int>& GetRotateRequests() const { return m_rotateRequests; }
  // Tag values by type and name.
  void SetTagValue(unsigned int type, const std::wstring& name, const std::wstring& value);
  // Writes at most size characters, always terminated (size 0 writes
  // nothing); the stored value's length.
  unsigned long GetTagValue(unsigned int type, const std::wstring& name, wchar_t* out, size_t size) const;
  void ClearTagValueList() { m_tags.clear(); }

 private:
  std::vector<CPDDocument*> m_documents;
  bool m_bPresenter = false;
  bool m_bHost = false;
  int m_nMeetingType = 0;
  void* m_pPlaySink = nullptr;
  Callback m_pCallback = nullptr;
  std::wstring m_strNodeName;
  std::vector<int> m_rotateRequests;
  struct Tag {
    unsigned int type;
    std::wstring name, value;
  };
  std::vector<Tag> m_tags;
  std::unique_ptr<CDvRemoteView> m_pRemoteView;
  std::unique_ptr<CDvWbView> m_pWbView;
  std::unique_ptr<CDvWbSortView> m_pSortView;

  static std::wstring& ActiveType() {
    static std::wstring type;
    return type;
  }
  static ActiveDoc& Active() {
    static ActiveDoc doc;
    return doc;
  }
};
