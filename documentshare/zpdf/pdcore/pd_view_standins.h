// What the document base uses of the drawing layer's views and rendering
// context, reduced to what it needs: a view records the documents it shows
// and answers commands and notifications. The drawing layer takes these
// over when it is written.
#pragma once

class CPDDoc;

class CPDView {
 public:
  virtual ~CPDView() = default;
  virtual void AddDoc(CPDDoc* doc) {
    if (m_pMasterDoc == nullptr) m_pMasterDoc = doc;
  }
  virtual void RemoveDoc(CPDDoc* doc) {
    if (m_pMasterDoc == doc) m_pMasterDoc = nullptr;
  }
  // True when handled.
  virtual bool HandleCommand(int /*command*/, unsigned long /*param*/) { return false; }
  virtual void OnDocNotify(unsigned long /*code*/, unsigned long /*param*/) {}

  CPDDoc* GetMasterDoc() const { return m_pMasterDoc; }
  // 1 page view, 3 slide sorter, 4 conference data view.
  int GetViewType() const { return m_nViewType; }
  void SetViewType(int type) { m_nViewType = type; }

 private:
  CPDDoc* m_pMasterDoc = nullptr;
  int m_nViewType = 0;
};

class CPDRendering {
 public:
  virtual ~CPDRendering() = default;
  void* GetGC() const { return m_pGC; }
  void SetGC(void* gc) { m_pGC = gc; }

 private:
  void* m_pGC = nullptr;
};
