/*
 * Holds the tree of shared documents together and moves session traffic through it. A node joins
 * its parent's list on construction and leaves it on destruction, and a parent deletes the
 * children it still holds, so ownership runs downward. Events recurse through the child lists,
 * while ids collected upward form a path that can later be walked down to the same node. Arriving
 * commands split by type: public and private data go to the node's transfer member by room and
 * option, the rest to a virtual hook.
 */
#include "documentshare/zpdf/pdcore/pdnode/pd_node_base.h"

#include <new>
#include <vector>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm_disp.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_data_info_bag.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_node_cmd.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_streaming_host.h"

namespace {
CPDNodeBase* g_pRootNode = nullptr;
}  // namespace

CPDNodeBase* PDGetRootNode() { return g_pRootNode; }
void PDSetRootNode(CPDNodeBase* root) { g_pRootNode = root; }

// ---- communication part ---------------------------------------------------------------

int CPDNodeComm::PreDispatchUserData(NodeCmdType type, const CPDUReceiverBase* reader,
                                     short priority, unsigned long senderId, unsigned long roomId,
                                     UserDataOpt opt) {
  CPDDataTrans& t = m_oDataTrans;
  // A single set and a full listing share one handler per room; append and the two ask options are
  // turned down except in the parameter room.
  const bool set = opt == PD_USERDATA_SET || opt == PD_USERDATA_LISTING;
  if (type == PD_NODECMD_PUBLIC_DATA) {
    switch (roomId) {
      case PD_PUBROOM_SHAREINFO:
        if (set) {
          t.OnSetSharedDataInfo(reader, priority, senderId, 0);
        } else if (opt == PD_USERDATA_REMOVE) {
          t.OnDeleteSharedDataInfo(reader, priority, senderId, 0);
        } else if (opt == PD_USERDATA_REMOVE_ALL) {
          t.OnClearSharedDataInfo(reader, priority, senderId, 0);
        } else {
          return 0;
        }
        return 1;
      case PD_PUBROOM_FILEINFO:
        if (!set) return 0;
        t.OnFileInfo(reader, priority, senderId, 0);
        return 1;
      case PD_PUBROOM_FILEDATAIDS:
        if (!set) return 0;
        t.OnFileDataIDs(reader, priority, senderId, 0);
        return 1;
      case PD_PUBROOM_PARAMETER:
        t.OnPublicData(reader, priority, senderId, 0);
        return 1;
      default:
        return 0;
    }
  }
  if (type == PD_NODECMD_PRIVATE_DATA && roomId == PD_PRIROOM_STATUS) {
    t.OnPrivteData(reader, priority, senderId, 0);
    return 1;
  }
  return 0;
}

int CPDNodeComm::OnDataIndication(NodeCmdType type, CPDUReadArchive& archive, short priority,
                                  unsigned long senderId) {
  // The reader's constructor already consumes the option, the room and the first record. A body
  // cut inside that record still reaches the handler, with Eof() true; one cut before the room
  // reads as room 0, which the base dispatch answers with 0.
  if (type == PD_NODECMD_PUBLIC_DATA) {
    CPDUReceiverPubdata reader(archive);
    return PreDispatchUserData(type, &reader, priority, senderId, reader.GetRoomID(),
                               reader.GetOpt());
  }
  if (type == PD_NODECMD_PRIVATE_DATA) {
    CPDUReceiverPridata reader(archive);
    return PreDispatchUserData(type, &reader, priority, senderId, reader.GetRoomID(),
                               reader.GetOpt());
  }
  // The base hook hands back the record it was given, so a node without an override answers 1
  // here; 0 needs an override that returns null.
  CPDCommDispCmd record(type, archive, priority, senderId);
  return DispatchCommData(&record) != nullptr ? 1 : 0;
}

CPDNodeComm::~CPDNodeComm() {
  // Transfers go before the records they point at.
  m_oDataTrans.DestroyCommPool();
  // For a tree node, ~CPDNodeBase has run by now, released the bag and nulled the pointer; the
  // test prevents a second release.
  if (m_pDataInfoBag != nullptr) m_pDataInfoBag->Release(0);
}

CPDDataInfoBag* CPDNodeComm::GetDataInfoBag(int create) {
  if (m_pDataInfoBag == nullptr && create != 0) {
    m_pDataInfoBag = new (std::nothrow) CPDDataInfoBag;
  }
  return m_pDataInfoBag;
}

// ---- node base -------------------------------------------------------------------------

CPDNodeBase::CPDNodeBase(CPDNodeBase* parent) : m_pParent(parent) {
  if (m_pParent == nullptr) return;
  // A second entry for the same node would make the parent delete it twice.
  for (CPDNodeBase* child : m_pParent->m_children) {
    if (child == this) return;
  }
  m_pParent->m_children.insert(this);
}

CPDNodeBase::~CPDNodeBase() {
  // Unlinking comes first, so the parent no longer lists a node that is being torn down. When the
  // parent does the deleting, m_pParent is already null and the search is skipped.
  if (m_pParent != nullptr) {
    auto& siblings = m_pParent->m_children;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
      if (*it == this) {
        siblings.erase(it);
        break;
      }
    }
  }
  DeleteChildList();
  CloseOwnCommLinks();
}

void CPDNodeBase::DeleteChildList() {
  // Each child unlinks itself from this list; it is empty by then.
  KQ::CVector<CPDNodeBase*> children;
  children.swap(m_children);
  for (CPDNodeBase* child : children) {
    if (child == nullptr) continue;
    // Keeps the child's destructor from reaching back into this node, which may itself be in its
    // destructor.
    child->m_pParent = nullptr;
    delete child;
  }
}

// Non-virtual, so the destructor and the virtual CloseCommLinks can share it. Nulling the bag
// pointer allows repeated calls and lets GetDataInfoBag make a fresh bag later.
void CPDNodeBase::CloseOwnCommLinks() {
  m_oDataTrans.DeleteAllSharedData(false);
  if (m_pDataInfoBag != nullptr) {
    m_pDataInfoBag->Release(0);
    m_pDataInfoBag = nullptr;
  }
}

void CPDNodeBase::CloseCommLinks() { CloseOwnCommLinks(); }

bool CPDNodeBase::QueryNodeInterface(QueryNode kind, void** out) {
  if (kind != QN_NODE || out == nullptr) return false;
  *out = this;
  return true;
}

int CPDNodeBase::RouteMessage(enumMODULE_TYPE from, enumMODULE_TYPE to, unsigned long message,
                              unsigned long param, void* p1, void* p2) {
  int result = -1;
  for (CPDNodeBase* child : m_children)
    result = child->RouteMessage(from, to, message, param, p1, p2);
  return result;
}

// Like most events below, this does nothing for the node itself; an override that should still
// reach the subtree has to call the base version or loop over the children.
void CPDNodeBase::OnSetPresent(bool present) {
  for (CPDNodeBase* child : m_children) child->OnSetPresent(present);
}

void CPDNodeBase::OnUserChanged(CDvUser* user, unsigned long change) {
  for (CPDNodeBase* child : m_children) child->OnUserChanged(user, change);
}

void CPDNodeBase::OnMute(unsigned long userId, unsigned char mute) {
  for (CPDNodeBase* child : m_children) child->OnMute(userId, mute);
}

void CPDNodeBase::OnSystemConnect(bool connected) {
  for (CPDNodeBase* child : m_children) child->OnSystemConnect(connected);
}

void CPDNodeBase::OnDestroy() {
  for (CPDNodeBase* child : m_children) child->OnDestroy();
}

void CPDNodeBase::OnReEnroll() {
  for (CPDNodeBase* child : m_children) child->OnReEnroll();
  // A virtual call, so a derived node's own closing runs too.
  CloseCommLinks();
}

void CPDNodeBase::OnInactive() {
  for (CPDNodeBase* child : m_children) child->OnInactive();
}

void CPDNodeBase::OnActive() {
  PDLog::DebugInfo(L"CPDNodeBase::OnActive()");
  // The iterator steps back before use because end() refers to no element. Children A, B, C are
  // activated as C, B, A.
  for (auto it = m_children.end(); it != m_children.begin();) {
    --it;
    (*it)->OnActive();
  }
}

void CPDNodeBase::OnSetParent(unsigned long window) {
  for (CPDNodeBase* child : m_children) child->OnSetParent(window);
}

void CPDNodeBase::OnSize() {
  for (CPDNodeBase* child : m_children) child->OnSize();
}

void CPDNodeBase::OnDraw(void* context, unsigned char flag) {
  for (CPDNodeBase* child : m_children) child->OnDraw(context, flag);
}

void CPDNodeBase::OnSetObjectTable(void* table) {
  for (CPDNodeBase* child : m_children) child->OnSetObjectTable(table);
}

void CPDNodeBase::OnDownloadSize(double& received, double& total) {
  for (CPDNodeBase* child : m_children) child->OnDownloadSize(received, total);
}

// This default and the three after it store nothing yet answer true, so true does not prove that
// anything was recorded.
bool CPDNodeBase::QVX2RecordFileInfo(UserDataOpt, unsigned long, const unsigned char*,
                                     unsigned long) {
  return true;
}

bool CPDNodeBase::QVX2RecordFileIdsInfo(UserDataOpt, unsigned long, const unsigned char*,
                                        unsigned long, unsigned long, unsigned long) {
  return true;
}

bool CPDNodeBase::QVX2RecordShareInfo(UserDataOpt, unsigned long, unsigned long,
                                      const unsigned char*, unsigned long) {
  return true;
}

bool CPDNodeBase::QVX2SendPublicData(UserDataOpt, PublicDataRoom, unsigned long,
                                     const unsigned char*, unsigned long, const unsigned char*,
                                     unsigned long, unsigned long, unsigned long) {
  return true;
}

CPDNodeBase* CPDNodeBase::FindChildNode(unsigned long id) {
  for (CPDNodeBase* child : m_children) {
    if (child != nullptr && child->GetNodeID() == id) return child;
  }
  return nullptr;
}

// Recursing before the push gives top-down order: page 3 of document 12 under the root yields 12,
// 3. A node without a parent ends the recursion and leaves its own id out.
void CPDNodeBase::GetNodePath(CPDNodePath& path) const {
  if (m_pParent == nullptr) return;
  m_pParent->GetNodePath(path);
  path.Push(GetNodeID());
}

// Reverses GetNodePath when called on the root; an empty path yields this node. For 12, 3 it looks
// for child 12, then for child 3 below it. If 12 is missing, the null test stops the loop before
// the next pop and 3 stays in the path.
CPDNodeBase* CPDNodeBase::GetNodeByPath(CPDNodePath& path) {
  CPDNodeBase* node = this;
  unsigned long id;
  while (node != nullptr && path.PopFront(id)) node = node->FindChildNode(id);
  return node;
}

// ---- page node --------------------------------------------------------------------------

CPDNodePage::CPDNodePage(CPDNodeBase* document, unsigned long pageNo)
    : CPDNodeBase(document), m_dwPageNo(static_cast<uint32_t>(pageNo)) {}

CPDNodePage::~CPDNodePage() = default;

bool CPDNodePage::QueryNodeInterface(QueryNode kind, void** out) {
  if (out == nullptr) return false;
  // node_cast turns the void* back with a static_cast, so the pointer stored must have exactly the
  // class that belongs to the kind: a CPDNodePage* here, a CPDNodeBase* when the base answers
  // QN_NODE.
  if (kind == QN_PAGE) {
    *out = this;
    return true;
  }
  return CPDNodeBase::QueryNodeInterface(kind, out);
}

void CPDNodePage::OnQVX2RecordHMF() {
  for (CPDNodeBase* child : m_children) child->OnQVX2RecordHMF();
}

// The children's answers are dropped: an empty page reports true as well.
bool CPDNodePage::OnClearCommSharedData() {
  for (CPDNodeBase* child : m_children) child->OnClearCommSharedData();
  return true;
}

// The return type selects node_cast's CPDDocument conversion; the result is null without a parent
// or when the parent refuses QN_DOCUMENT.
CPDDocument* CPDNodePage::GetOwnerDocument() const { return node_cast(m_pParent); }

bool CPDNodePage::HaveWebHMF() {
  for (CPDNodeBase* child : m_children) {
    if (child->GetHMFType() == 5) return true;
  }
  return false;
}

namespace {
IPDMediaStreamingHost* g_streamingHost = nullptr;
}  // namespace

void PDSetMediaStreamingHost(IPDMediaStreamingHost* host) { g_streamingHost = host; }
IPDMediaStreamingHost* PDGetMediaStreamingHost() { return g_streamingHost; }
