// Stand-ins for what the document needs of neighbours not written yet: the
// communication node tree (the document is one of its nodes) and a received
// communication record. Each keeps only what the document's lifecycle and
// table bookkeeping call; the components replace them when they are
// written.
#pragma once

#include <algorithm>
#include <vector>

// A received communication record: only its type is read here.
class CPDCommDisp {
 public:
  explicit CPDCommDisp(unsigned short type = 0) : m_wType(type) {}
  unsigned short GetType() const { return m_wType; }

 private:
  unsigned short m_wType;
};

// A node of the communication tree: a parent and owned children.
class CPDNodeBase {
 public:
  explicit CPDNodeBase(CPDNodeBase* parent = nullptr) : m_pParent(parent) {
    if (m_pParent != nullptr) m_pParent->m_children.push_back(this);
  }
  CPDNodeBase(const CPDNodeBase&) = delete;
  CPDNodeBase& operator=(const CPDNodeBase&) = delete;
  virtual ~CPDNodeBase() {
    DeleteChildList();
    if (m_pParent != nullptr) {
      auto& c = m_pParent->m_children;
      c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
  }

  virtual void DispatchCommData(const CPDCommDisp*) {}
  virtual unsigned long GetNodeID() const { return 0; }
  virtual void OnDestroy() {
    for (CPDNodeBase* child : m_children) child->OnDestroy();
  }
  // An embedded-object node: how much of its data has arrived, and the
  // writing of that data into a running recording.
  virtual void OnDownloadSize(double& downloaded, double& total) {
    downloaded = 0;
    total = 0;
  }
  virtual void OnQVX2RecordHMF() {}
  // The child whose node id is id (a page's node: its page number).
  CPDNodeBase* FindChildNode(unsigned long id) const {
    for (CPDNodeBase* child : m_children) {
      if (child->GetNodeID() == id) return child;
    }
    return nullptr;
  }

  void DeleteChildList() {
    std::vector<CPDNodeBase*> children;
    children.swap(m_children);
    for (CPDNodeBase* child : children) {
      child->m_pParent = nullptr;
      delete child;
    }
  }
  CPDNodeBase* GetParentNode() const { return m_pParent; }
  const std::vector<CPDNodeBase*>& GetChildList() const { return m_children; }

 private:
  CPDNodeBase* m_pParent;
  std::vector<CPDNodeBase*> m_children;
};
