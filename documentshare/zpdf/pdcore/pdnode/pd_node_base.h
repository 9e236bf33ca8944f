// The node tree of the document-sharing module: the viewer application's
// node at the root, documents under it (node id = document id), one page
// node per page number under a document, the embedded-object nodes under a
// page (node id = object id). A node path lists the ids from the root's
// child down. Session events fan out from the top; node commands are
// routed down by path.
//
// Virtual slots keep their order (documents, pages and object nodes
// override them by position in the same binary).
#pragma once

#include <cstdint>

#include "documentshare/include/hmf/base/hmf_interface.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm_app.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_node_cmd.h"
#include "documentshare/include/hmf/arm/arm_interface.h"
#include "documentshare/include/hmf/kq/kq_container.h"

class CPDCommDisp;
class CDvUser;
class CPDDocument;
class CPDNodePage;
class CPDNodeHMF;
class CPDNodeComm;

class CPDDataInfoBag;  // pd_data_info_bag.h
class CPDCommPool;     // pd_comm_pool.h
class CPDNodeBase;

// A node's data exchange with the session: object commands, public and
// private data, shared-data blocks and files (through its transfer pool,
// made on first need), and the handlers of what arrives for the node.
// Every send is also handed to the recorder while a session is recorded.
class CPDDataTrans : public IArmSharedDataSink {
 public:
  explicit CPDDataTrans(CPDNodeComm* owner) : m_pOwner(owner) {}
  CPDDataTrans(const CPDDataTrans&) = delete;
  CPDDataTrans& operator=(const CPDDataTrans&) = delete;
  virtual ~CPDDataTrans();

  // The engine's answer to RequestSharedData; answers 0.
  int SharedDataReceived(unsigned long session, unsigned long globalId, unsigned long memHandle,
                         short result) override;
  using IArmSharedDataSink::SharedDataReceivedEx;
  virtual int SharedDataReceivedEx(unsigned long, unsigned long, unsigned long, unsigned long,
                                   unsigned long, short);

  CPDNodeComm* GetOwner() const { return m_pOwner; }
  // The owner as a tree node, null when it is a bare communication part.
  CPDNodeBase* GetOwnerNode() const;

  // A target of 0xFFFFFFFE sends to the recorder only.
  bool SendCommandData(NodeCmdType type, const unsigned char* data, unsigned long length,
                       short priority, unsigned long targetId);
  bool SetPublicData(UserDataOpt opt, PublicDataRoom room, unsigned long dataId,
                     const unsigned char* data, unsigned long size, const unsigned char* added,
                     unsigned long addedSize, unsigned long param0, unsigned long param1);
  bool SetPrivateData(UserDataOpt opt, PrivateDataRoom room, unsigned long dataId,
                      const unsigned char* data, unsigned long size, const unsigned char* added,
                      unsigned long addedSize);
  bool SendSharedData(unsigned long blockId, unsigned long memHandle,
                      const unsigned char* description, unsigned long descriptionSize);
  bool RequestSharedData(unsigned long blockId);
  bool DeleteSharedData(unsigned long blockId);
  void DeleteAllSharedData(bool alsoOnServer);
  bool SendFile(unsigned long fileId, const wchar_t* path, const unsigned char* added,
                unsigned long addedSize);
  bool DeleteFile(unsigned long fileId, int releaseIds);
  CPDCommPool* GetCommPool(int create);
  void DestroyCommPool();

  // Received public and private data, the reader on its first record.
  void OnSetSharedDataInfo(const CPDUReceiverBase* reader, short priority, unsigned long senderId,
                           int);
  void OnDeleteSharedDataInfo(const CPDUReceiverBase* reader, short priority,
                              unsigned long senderId, int);
  void OnClearSharedDataInfo(const CPDUReceiverBase* reader, short priority,
                             unsigned long senderId, int);
  void OnFileInfo(const CPDUReceiverBase* reader, short priority, unsigned long senderId, int);
  void OnFileDataIDs(const CPDUReceiverBase* reader, short priority, unsigned long senderId, int);
  void OnPublicData(const CPDUReceiverBase* reader, short priority, unsigned long senderId, int);
  void OnPrivteData(const CPDUReceiverBase* reader, short priority, unsigned long senderId, int);

 private:
  CPDDataInfoBag* Bag(int create);
  const CPDCommDisp* Dispatch(const CPDCommDisp* record);

  CPDNodeComm* m_pOwner;
  CPDCommPool* m_pCommPool = nullptr;
};

class CPDNodeComm {
 public:
  CPDNodeComm() : m_oDataTrans(this) {}
  CPDNodeComm(const CPDNodeComm&) = delete;
  CPDNodeComm& operator=(const CPDNodeComm&) = delete;

  // Slot 0: received public or private data for the transport's handlers.
  virtual int PreDispatchUserData(NodeCmdType type, const CPDUReceiverBase* reader, short priority,
                                  unsigned long senderId, unsigned long roomId, UserDataOpt opt);
  // Slot 1: a dispatch record; the base takes nothing and returns it.
  virtual const CPDCommDisp* DispatchCommData(const CPDCommDisp* data) { return data; }
  // Slots 2 and 3.
  virtual ~CPDNodeComm();

  // One received node command, the archive just after the command type:
  // public and private data go to PreDispatchUserData with their reader,
  // any other command to DispatchCommData (non-zero when it answered with a
  // record).
  int OnDataIndication(NodeCmdType type, CPDUReadArchive& archive, short priority,
                       unsigned long senderId);

  // With no bag: a new one kept when create is non-zero, else null.
  CPDDataInfoBag* GetDataInfoBag(int create);
  CPDDataTrans& GetDataTranser() { return m_oDataTrans; }

 protected:
  CPDDataTrans m_oDataTrans;
  CPDDataInfoBag* m_pDataInfoBag = nullptr;
};

class CPDNodeBase : public CPDNodeComm, public IHMFMsgRouter {
 public:
  enum QueryNode { QN_NODE = 1, QN_DOCUMENT = 2, QN_PAGE = 3, QN_HMF = 4 };

  // Joins the parent's child list at the end (once).
  explicit CPDNodeBase(CPDNodeBase* parent);
  ~CPDNodeBase() override;

  // Slot 4: forgets the node's shared data and releases its bag.
  virtual void CloseCommLinks();
  virtual unsigned long GetNodeID() const { return 0; }
  // Kind 1 with a non-null out: the node, true.
  virtual bool QueryNodeInterface(QueryNode kind, void** out);
  // Every child gets the call; the last child's result, -1 without one.
  int RouteMessage(enumMODULE_TYPE from, enumMODULE_TYPE to, unsigned long message,
                   unsigned long param, void* p1, void* p2) override;
  virtual void OnSetPresent(bool present);
  virtual void OnUserChanged(CDvUser* user, unsigned long change);
  virtual void OnMute(unsigned long userId, unsigned char mute);
  virtual void OnSystemConnect(bool connected);
  virtual void OnDestroy();
  // Children first, then the node's own CloseCommLinks.
  virtual void OnReEnroll();
  virtual void OnInactive();
  // From the last child to the first.
  virtual void OnActive();
  virtual void OnSetParent(unsigned long window);
  virtual void OnSize();
  virtual void OnDraw(void* context, unsigned char flag);
  virtual void OnSetObjectTable(void* table);
  // Every node of the subtree adds its own amounts.
  virtual void OnDownloadSize(double& received, double& total);
  virtual int GetHMFType() { return static_cast<int>(m_dwHMFType); }
  virtual void OnQVX2RecordHMF() {}
  virtual bool QVX2RecordFileInfo(UserDataOpt, unsigned long fileId, const unsigned char* data,
                                  unsigned long size);
  virtual bool QVX2RecordFileIdsInfo(UserDataOpt, unsigned long fileId, const unsigned char* data,
                                     unsigned long size, unsigned long firstId,
                                     unsigned long endId);
  virtual bool QVX2RecordShareInfo(UserDataOpt, unsigned long blockId, unsigned long globalId,
                                   const unsigned char* data, unsigned long size);
  virtual bool QVX2SendPublicData(UserDataOpt, PublicDataRoom, unsigned long dataId,
                                  const unsigned char* data, unsigned long size,
                                  const unsigned char* added, unsigned long addedSize,
                                  unsigned long param0, unsigned long param1);
  virtual bool OnClearCommSharedData() { return false; }

  CPDNodeBase* GetParentNode() const { return m_pParent; }
  KQ::CVector<CPDNodeBase*>::recorder GetChilds() {
    return KQ::CVector<CPDNodeBase*>::recorder(m_children);
  }
  const KQ::CVector<CPDNodeBase*>& GetChildList() const { return m_children; }
  size_t GetChildCount() const { return m_children.size(); }
  // Null past the end.
  CPDNodeBase* GetChildAt(size_t i) const {
    auto& children = const_cast<KQ::CVector<CPDNodeBase*>&>(m_children);
    return i < children.size() ? *(children.begin() + static_cast<std::ptrdiff_t>(i)) : nullptr;
  }
  // The first child in list order with that id; null when none.
  CPDNodeBase* FindChildNode(unsigned long id);
  // Appends this node's path (the root adds nothing).
  void GetNodePath(CPDNodePath& path) const;
  // The node the path leads to from here, null when none; consumes path.
  CPDNodeBase* GetNodeByPath(CPDNodePath& path);
  // Deletes every child (the list is emptied first).
  void DeleteChildList();

 protected:
  CPDNodeBase* m_pParent;
  KQ::CVector<CPDNodeBase*> m_children;
  uint32_t m_dwHMFType = 0;

 private:
  void CloseOwnCommLinks();
};

// One page number's node under a document.
class CPDNodePage : public CPDNodeBase {
 public:
  CPDNodePage(CPDNodeBase* document, unsigned long pageNo);
  ~CPDNodePage() override;

  unsigned long GetNodeID() const override { return m_dwPageNo; }
  bool QueryNodeInterface(QueryNode kind, void** out) override;
  void OnQVX2RecordHMF() override;
  bool OnClearCommSharedData() override;

  unsigned long GetPageNo() const { return m_dwPageNo; }
  CPDDocument* GetOwnerDocument() const;
  // A child that hosts a web object (kind 5).
  bool HaveWebHMF();

 private:
  uint32_t m_dwPageNo;
};

// A node seen as one of its kinds; null for a null node or a refused kind.
class node_cast {
 public:
  explicit node_cast(CPDNodeBase* node) : m_pNode(node) {}
  operator CPDNodeHMF*() const { return static_cast<CPDNodeHMF*>(Ask(CPDNodeBase::QN_HMF)); }
  operator CPDNodePage*() const { return static_cast<CPDNodePage*>(Ask(CPDNodeBase::QN_PAGE)); }
  operator CPDDocument*() const { return static_cast<CPDDocument*>(Ask(CPDNodeBase::QN_DOCUMENT)); }

 private:
  void* Ask(CPDNodeBase::QueryNode kind) const {
    void* out = nullptr;
    if (m_pNode == nullptr || !m_pNode->QueryNodeInterface(kind, &out)) return nullptr;
    return out;
  }
  CPDNodeBase* m_pNode;
};

// The root of the object tree that documents join when they are built:
// the module's link to its UI sets it (none by default). Tests set their
// own.
CPDNodeBase* PDGetRootNode();
void PDSetRootNode(CPDNodeBase* root);
