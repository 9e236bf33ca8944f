// The base of every view that shows documents, and the minimal frame.
//
// A view keeps the documents attached to it (documents attach and detach
// themselves through CPDDoc::AddView and RemoveView), the master document it
// shows (only ever an enabled document, cleared when it detaches), an
// optional frame and scroll-bar host set by its owner, an output lock, its
// type and frame size. Commands go to the view itself, then to its
// documents from the second one on, then to the frame.
//
// Header only: the document classes call into views, and views into them.
#pragma once

#include "documentshare/include/hmf/kq/pd_array.h"
#include "documentshare/zpdf/pdcore/model/pd_doc.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

class CDvApp;
class CPDFrame;

// What a view asks of the window that holds its scroll bars.
class CPDScrollBarHost {
 public:
  virtual ~CPDScrollBarHost() = default;
  virtual int GetScrollRange(int bar, int* minimum, int* maximum) = 0;
  virtual int GetScrollPos(int bar) = 0;
  virtual int SetScrollRange(int bar, int minimum, int maximum, int redraw) = 0;
  virtual int SetScrollPos(int bar, int position, int redraw) = 0;
  virtual int ShowScrollBar(int bar, int show) = 0;
  virtual int IsScrollBarVisible(int bar) = 0;
};

class CPDView : public CPDObject {
 public:
  explicit CPDView(CDvApp* app = nullptr) : m_pApp(app) {}
  CPDView(const CPDView&) = delete;
  CPDView& operator=(const CPDView&) = delete;

  // Detaches from every document attached now, in order; each detach takes
  // the document out of the list.
  ~CPDView() override {
    while (CPDDoc* doc = m_docs[0]) {
      const int before = m_docs.GetCount();
      doc->RemoveView(this);
      // A document that did not list this view leaves it in place.
      if (m_docs.GetCount() == before) m_docs.RemoveAt(0);
    }
    m_docs.RemoveAll();
    m_pMasterDoc = nullptr;
  }

  // 1 when handled: the view itself, then the documents from index 1 on,
  // then the frame.
  int OnCommand(int command, unsigned long param) override {
    if (HandleCommand(command, param) != 0) return 1;
    for (int i = 1; i < m_docs.GetCount(); ++i) {
      if (m_docs[i]->HandleCommand(command, param) != 0) return 1;
    }
    if (m_pFrame != nullptr && m_pFrame->HandleCommand(command, param) != 0) return 1;
    return 0;
  }
  virtual void OnFrameAttach(CPDFrame* /*frame*/) {}
  virtual void OnFrameDetach(CPDFrame* /*frame*/) {}
  virtual int OnDocNotify(unsigned long /*type*/, unsigned long /*param*/) { return 0; }

  CPDDoc* GetMasterDoc() const { return m_pMasterDoc; }
  // Only an enabled document becomes the master; null or disabled keeps it.
  void SetMasterDoc(CPDDoc* doc) {
    if (doc != nullptr && doc->IsEnableDoc()) m_pMasterDoc = doc;
  }

  int GetDocCount() const { return m_docs.GetCount(); }
  // 1 when added; 0 when already attached or the list cannot grow.
  int AddDoc(CPDDoc* doc) { return m_docs.Add(doc, 1); }
  void RemoveDoc(CPDDoc* doc) {
    m_docs.Remove(doc);
    if (m_pMasterDoc == doc) m_pMasterDoc = nullptr;
  }
  // Null outside [0, count).
  CPDDoc* GetDoc(int index) const { return m_docs[index]; }

  // Forwarded to the scroll-bar host; 0 and nothing done without one.
  int GetScrollRange(int bar, int* minimum, int* maximum) {
    return m_pScrollHost != nullptr ? m_pScrollHost->GetScrollRange(bar, minimum, maximum) : 0;
  }
  int GetScrollPos(int bar) {
    return m_pScrollHost != nullptr ? m_pScrollHost->GetScrollPos(bar) : 0;
  }
  int SetScrollRange(int bar, int minimum, int maximum, int redraw) {
    return m_pScrollHost != nullptr ? m_pScrollHost->SetScrollRange(bar, minimum, maximum, redraw)
                                    : 0;
  }
  int SetScrollPos(int bar, int position, int redraw) {
    return m_pScrollHost != nullptr ? m_pScrollHost->SetScrollPos(bar, position, redraw) : 0;
  }
  int ShowScrollBar(int bar, int show) {
    return m_pScrollHost != nullptr ? m_pScrollHost->ShowScrollBar(bar, show) : 0;
  }
  int IsScrollBarVisible(int bar) {
    return m_pScrollHost != nullptr ? m_pScrollHost->IsScrollBarVisible(bar) : 0;
  }

  void LockOutput() { ++m_nOutputLock; }
  void UnlockOutput() { --m_nOutputLock; }
  int GetOutputLockCount() const { return m_nOutputLock; }

  // 1 page view, 3 slide sorter, 4 conference data view.
  int GetViewType() const { return m_nViewType; }
  void SetFrameSize(tagSIZE size) { m_frameSize = size; }
  tagSIZE GetFrameSize() const { return m_frameSize; }

  // Set by the view's owner; not owned.
  void SetFrame(CPDObject* frame) { m_pFrame = frame; }
  CPDObject* GetFrame() const { return m_pFrame; }
  void SetScrollBarHost(CPDScrollBarHost* host) { m_pScrollHost = host; }
  CDvApp* GetApp() const { return m_pApp; }
  // Null detaches the view when its application goes away.
  void SetApp(CDvApp* app) { m_pApp = app; }

 protected:
  void SetViewType(int type) { m_nViewType = type; }

 private:
  CPDArrayBase<CPDDoc*, 16> m_docs;
  CPDDoc* m_pMasterDoc = nullptr;
  CPDObject* m_pFrame = nullptr;
  CPDScrollBarHost* m_pScrollHost = nullptr;
  tagSIZE m_frameSize{0, 0};
  int m_nOutputLock = 0;
  int m_nViewType = 0;
  CDvApp* m_pApp = nullptr;
};

// Routes a command to its target first and handles it itself otherwise.
class CPDFrame : public CPDObject {
 public:
  // The application is not kept.
  explicit CPDFrame(CDvApp* /*app*/ = nullptr) {}

  int OnCommand(int command, unsigned long param) override {
    if (m_pTarget != nullptr) {
      if (const int handled = m_pTarget->OnCommand(command, param); handled != 0) return handled;
    }
    return HandleCommand(command, param);
  }

  void SetTarget(CPDObject* target) { m_pTarget = target; }
  CPDObject* GetTarget() const { return m_pTarget; }

 private:
  CPDObject* m_pTarget = nullptr;
};
