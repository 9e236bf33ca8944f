/*
 * Carries traffic between the node tree and the conference engine, which is reached through the
 * remote view; without a view or engine, sends and requests fail quietly with false or 0. A node
 * command goes out with its sender's path in front, and on arrival that path is walked from the
 * root to find the node that handles it. Object commands that come too early in playback are
 * parked by path until LookupNodePath collects them. Global ids come either at once, with one
 * spare kept here, or later through a sink matched by count. All state is static and unlocked, and
 * SetRemoteView has to come before any traffic.
 */
#include "documentshare/zpdf/pdcore/pdnode/pd_comm.h"

#include <cstring>
#include <utility>

#include "documentshare/zpdf/pdcore/pdnode/pd_node_cmd.h"
#include "documentshare/include/hmf/kq/pd_log.h"

CPDCommApp* CPDComm::s_pApp = nullptr;
CDvAppContext* CPDComm::s_pAppContext = nullptr;
CPDCommView* CPDComm::s_pRemoteView = nullptr;
CDvArmContext* CPDComm::s_pArmContext = nullptr;
// One freed id kept for the next request; 0 means there is none.
unsigned long CPDComm::s_dwGlobalID = 0;
// The engine gets this object's address with every asynchronous request, so it has to outlive the
// pending ones.
CAllocHandleSinkMap CPDComm::s_aAllocHandleSinkMapList;

namespace {

// How often an id request answered with success but no id is asked again.
constexpr int kGlobalIdRetries = 3;

// Object commands that came in playback for nodes not built yet.
struct ParkedCommand {
  // The path is kept instead of a node pointer, because the node does not exist yet; it is
  // resolved anew at each lookup.
  CPDNodePath path;
  std::wstring text;
};
std::list<ParkedCommand>& Parked() {
  // Built on first use, so it does not depend on the order in which statics of different files are
  // set up.
  static std::list<ParkedCommand> parked;
  return parked;
}

unsigned long EntityHandle() {
  // The callers have checked for an engine first, and an engine implies a view, so the 0 is only a
  // fallback.
  CPDCommView* view = CPDComm::GetRemoteView();
  return view != nullptr ? view->GetApeHandle() : 0;
}

// The node a path leads to from the root, the path itself left as it was.
CPDNodeBase* Lookup(const CPDNodePath& path) {
  CPDNodeBase* root = PDGetRootNode();
  if (root == nullptr) return nullptr;
  // GetNodeByPath uses up the path it is given; without the copy a parked entry could be looked up
  // only once.
  CPDNodePath copy = path;
  return root->GetNodeByPath(copy);
}

// The parked text of an object command body: after an 8-bit and a 64-bit
// value, a length L and a 32-bit value, L - 4 bytes of 32-bit characters
// ending at the first zero. Nothing when L - 4 does not fit the body.
bool ReadParkedText(CPDUReadArchive body, std::wstring& text) {
  unsigned char b = 0;
  unsigned long long q = 0;
  unsigned long length = 0, word = 0;
  body >> b >> q >> length >> word;
  // The length counts the 32-bit value already read, so 4 or less leaves no text, and a smaller
  // value would wrap in the subtraction below. A length of 16 leaves 12 bytes, at most three
  // characters.
  if (body.Failed() || length <= 4) return false;
  const size_t n = length - 4;
  if (n > body.Remaining()) return false;
  const unsigned char* p = body.GetCurrent();
  text.clear();
  // One to three bytes left over at the end are ignored: with n = 10 only offsets 0 and 4 are
  // read.
  for (size_t i = 0; i + 4 <= n; i += 4) {
    wchar_t c;
    // Copied instead of cast, as the text may start at any alignment. This relies on a wchar_t of
    // 4 bytes.
    std::memcpy(&c, p + i, 4);
    if (c == 0) break;
    text.push_back(c);
  }
  return true;
}

}  // namespace

unsigned long PDDocNodeIdOf(const CPDNodeComm& comm) {
  // A communication part need not be a tree node, hence the checked cast.
  const auto* node = dynamic_cast<const CPDNodeBase*>(&comm);
  if (node == nullptr) return 0;
  CPDNodePath path;
  node->GetNodePath(path);
  return path.IsEmpty() ? 0 : path[0];
}

// ---- links -------------------------------------------------------------------------------

void CPDComm::SetApp(CPDCommApp* app) {
  s_pApp = app;
  // The context is taken once, here; if the app gets another one, SetApp has to be called again.
  s_pAppContext = app != nullptr ? app->GetAppContext() : nullptr;
}

void CPDComm::SetRemoteView(CPDCommView* view) {
  s_pRemoteView = view;
  // Kept from this moment on, unlike the engine and the recorder, which are asked of the view at
  // each use.
  s_pArmContext = view != nullptr ? view->GetArmContext() : nullptr;
}

IArmNodeController* CPDComm::GetArmEngine() {
  return s_pRemoteView != nullptr ? s_pRemoteView->GetArmEngine() : nullptr;
}

CPDCommRecorder* CPDComm::GetRecorder() {
  return s_pRemoteView != nullptr ? s_pRemoteView->GetQVXRecorder() : nullptr;
}

bool CPDComm::IsRecording() {
  CPDCommRecorder* rec = GetRecorder();
  return rec != nullptr && rec->IsRecording();
}

bool CPDComm::IsPlayMode() {
  CPDCommRecorder* rec = GetRecorder();
  return rec != nullptr && rec->IsPlayMode();
}

void CPDComm::ResetForTesting() {
  s_pApp = nullptr;
  s_pAppContext = nullptr;
  s_pRemoteView = nullptr;
  s_pArmContext = nullptr;
  s_dwGlobalID = 0;
  // Pending requests are dropped without a call to their sinks, and the spare id above is not
  // handed back to the engine.
  s_aAllocHandleSinkMapList.Clear();
  Parked().clear();
}

// ---- queries -------------------------------------------------------------------------------

bool CPDComm::IsHost() { return s_pApp != nullptr && s_pApp->GetHost(); }

bool CPDComm::IsAgendaDoc() {
  unsigned long d = 0;
  if (s_pApp == nullptr || !s_pApp->GetActiveDocID(d)) return false;
  // Both ends belong to the range and one value inside it does not: 0x0FF10000 and 0x0FFF0000 give
  // true, 0x0FFE0000 and 0x0FFF0001 give false.
  return d >= 0x0FF10000ul && d <= 0x0FFF0000ul && d != 0x0FFE0000ul;
}

bool CPDComm::IsOnlineWorkMode() {
  return s_pAppContext != nullptr && s_pAppContext->m_nOnlineWorkMode != 0;
}

bool CPDComm::IsConnected() {
  return s_pRemoteView != nullptr && s_pRemoteView->GetConnectionStatus() != 0;
}

bool CPDComm::IsPresent() { return s_pAppContext != nullptr && s_pAppContext->m_bPresent != 0; }

unsigned long CPDComm::GetLocalUserID() {
  return s_pRemoteView != nullptr ? s_pRemoteView->GetUserId() : 0;
}

unsigned long CPDComm::GetPresenterID() {
  return s_pRemoteView != nullptr ? s_pRemoteView->GetPresenterID() : 0;
}

unsigned long CPDComm::GetPDServerID() {
  return s_pRemoteView != nullptr ? s_pRemoteView->GetServerID() : 0;
}

unsigned long CPDComm::GetTotalUserCount() {
  // An empty list is answered first, because 0 - 1 would wrap to a huge count.
  if (s_pRemoteView == nullptr || s_pRemoteView->GetChannelUserCount() == 0) return 0;
  return static_cast<unsigned long>(s_pRemoteView->GetChannelUserCount() - 1);
}

unsigned long CPDComm::GetUserID(unsigned long index) {
  if (s_pRemoteView == nullptr) return 0;
  const long server = s_pRemoteView->GetServerIndexInUserList();
  size_t i = index;
  // The index counts users without the server, so entries from the server's place on shift by one:
  // with the server at 2, index 1 stays 1 and index 2 becomes 3. The bound is checked after the
  // shift.
  if (server != -1 && server >= 0 && i >= static_cast<size_t>(server)) ++i;
  return i < s_pRemoteView->GetChannelUserCount() ? s_pRemoteView->GetChannelUserID(i) : 0;
}

unsigned long CPDComm::GetNodeIDbyUserID(unsigned long userId) {
  if (s_pRemoteView != nullptr) {
    for (size_t i = 0; i < s_pRemoteView->GetChannelUserCount(); ++i) {
      if (s_pRemoteView->GetChannelUserID(i) == userId) return s_pRemoteView->GetChannelUserNodeID(i);
    }
  }
  // Not found is all bits set here, not 0 as in the other queries.
  return 0xFFFFFFFFul;
}

// ---- sending -------------------------------------------------------------------------------

bool CPDComm::SendData(const unsigned char* data, unsigned long length, short priority,
                       unsigned long targetId) {
  PDLog::DebugInfo(L"In CPDComm::SendData, pData = %08xh, dwLength = %d, nPriority = %d, "
                   L"dwTargetID = %d",
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(data)), length, priority,
                   targetId);
  IArmNodeController* engine = GetArmEngine();
  if (engine == nullptr) return false;
  // Target 0 means the whole channel.
  if (targetId == 0 && s_pRemoteView != nullptr) targetId = s_pRemoteView->GetChannelID();
  PDLog::DebugInfo(L"    Call pArmEngine->ApeSendData(....)");
  // The engine takes a non-const pointer, hence the cast; it answers 0 for success.
  const int rc = engine->ApeSendData(EntityHandle(), targetId, priority,
                                     const_cast<unsigned char*>(data), length, 0, 1);
  PDLog::DebugInfo(L"    Done");
  PDLog::DebugInfo(L"CPDComm::SendData dwLength: %d, nReturn : %d", length, rc);
  return rc == 0;
}

bool CPDComm::SendData(const CPDNodeBase& sender, NodeCmdType type, const CPDUBag& bag,
                       short priority, unsigned long targetId) {
  PDLog::DebugInfo(L"In CPDComm::SendData(const CPDNodeBase& sender ...)");
  CPDNodePath path;
  sender.GetNodePath(path);
  // The PDU owns the bytes sent below, so it has to live until SendData returns.
  CPDUSender pdu(path, type, bag);
  return SendData(pdu.GetFirst(), pdu.GetSize(), priority, targetId);
}

bool CPDComm::SendSharedData(unsigned long globalId, unsigned long memHandle,
                             unsigned long docNodeId) {
  IArmNodeController* engine = GetArmEngine();
  if (engine == nullptr) return false;
  // The recorder gets the block before the engine does, whatever the engine then answers; without
  // an engine nothing is recorded.
  if (IsRecording()) GetRecorder()->SendData(globalId, memHandle);
  return engine->ApeSendSharedData(EntityHandle(), globalId, memHandle, docNodeId) == 0;
}

unsigned long CPDComm::SendSharedData(unsigned long memHandle, unsigned long docNodeId) {
  const unsigned long id = RequestGlobalID();
  if (id == 0) return 0;
  if (!SendSharedData(id, memHandle, docNodeId)) {
    // The unused id goes back, so a failed send does not use one up.
    FreeGlobalID(id);
    return 0;
  }
  return id;
}

bool CPDComm::DeleteSharedData(unsigned long globalId) {
  IArmNodeController* engine = GetArmEngine();
  return engine != nullptr && engine->ApeDeleteSharedData(EntityHandle(), globalId) == 0;
}

bool CPDComm::RequestSharedData(unsigned long globalId, IArmSharedDataSink* sink) {
  IArmNodeController* engine = GetArmEngine();
  return engine != nullptr && engine->ApeRequestSharedData(EntityHandle(), globalId, sink) == 0;
}

bool CPDComm::RequestSharedDataFirst(unsigned long globalId) {
  IArmNodeController* engine = GetArmEngine();
  return engine != nullptr && engine->ApeRequestSharedDataFirst(EntityHandle(), globalId) == 0;
}

bool CPDComm::CancelRequestSharedData(unsigned long globalId) {
  IArmNodeController* engine = GetArmEngine();
  return engine != nullptr && engine->ApeCancelRequestSharedData(EntityHandle(), globalId) == 0;
}

int CPDComm::GetSendingSharedDataCount() {
  IArmNodeController* engine = GetArmEngine();
  if (engine == nullptr) return 0;
  int count = 0;  // the playback engine writes none
  return engine->ApeGetSendingSharedDataCount(EntityHandle(), &count) == 0 ? count : 0;
}

// ---- global ids ----------------------------------------------------------------------------

unsigned long CPDComm::RequestGlobalID() {
  // The spare id is handed out first, even when there is no engine, and the slot is emptied so
  // that no id goes out twice.
  if (s_dwGlobalID != 0) {
    const unsigned long id = s_dwGlobalID;
    s_dwGlobalID = 0;
    return id;
  }
  IArmNodeController* engine = GetArmEngine();
  if (engine == nullptr) return 0;
  // Four tries in all: the first and three repeats. An error from the engine ends the loop at
  // once; only success with id 0 is tried again.
  for (int attempt = 0; attempt <= kGlobalIdRetries; ++attempt) {
    unsigned long id = 0;
    if (engine->AllocHandle(&id) != 0) return 0;
    if (id != 0) return id;
  }
  return 0;
}

void CPDComm::FreeGlobalID(unsigned long id) {
  // Only one id is kept: after freeing 100 and then 101, the engine gets 101 back and the next
  // request returns 100.
  if (s_dwGlobalID == 0) {
    s_dwGlobalID = id;
    return;
  }
  if (IArmNodeController* engine = GetArmEngine()) engine->FreeHandle(id);
}

void CPDComm::FreeGlobalID(unsigned long count, unsigned long firstId) {
  IArmNodeController* engine = GetArmEngine();
  if (engine == nullptr) return;
  // A range goes straight to the engine and leaves the spare alone: count 3 from 100 frees 100,
  // 101 and 102.
  for (unsigned long i = 0; i < count; ++i) engine->FreeHandle(firstId + i);
}

bool CPDComm::RequestGlobalID(unsigned long count, IRequestGlobalIDSink* sink) {
  // True means only that the request is under way; the ids come later through OnGlobalID. The sink
  // is held as a plain pointer and must live until then or until it is cancelled.
  return s_aAllocHandleSinkMapList.Alloc(count, sink);
}

unsigned long CPDComm::CancelRequestGlobalID(unsigned long count, IRequestGlobalIDSink* sink) {
  return s_aAllocHandleSinkMapList.Cancel(count, sink);
}

bool CAllocHandleSinkMap::Alloc(unsigned long count, IRequestGlobalIDSink* sink) {
  IArmNodeController* engine = CPDComm::GetArmEngine();
  if (engine == nullptr) return false;
  // A request the engine refuses leaves no entry behind, so its sink is never called.
  if (engine->AllocHandle(EntityHandle(), count, this) != 0) return false;
  m_list.push_back(SinkMapping{count, sink});
  return true;
}

int CAllocHandleSinkMap::AllocHandleConfirm(unsigned long, unsigned long count, short result,
                                            unsigned long firstId) {
  // A grant is matched by count alone, oldest request first. With requests for 5, 3 and 5 pending,
  // the first grant of 5 goes to the first entry and the next one to the third.
  auto it = m_list.begin();
  while (it != m_list.end() && it->nNum != count) ++it;
  if (it != m_list.end()) {
    IRequestGlobalIDSink* sink = it->pSink;
    // The entry is removed before the sink is called, so the sink can ask for more ids from inside
    // OnGlobalID.
    m_list.erase(it);
    // A failed grant hands out no ids: the sink learns that nothing came.
    if (result != 0) {
      if (sink != nullptr) sink->OnGlobalID(0, 0);
      return 0;
    }
    if (sink != nullptr) sink->OnGlobalID(count, firstId);
    return 0;
  }
  // Nobody waits for this grant, as after a Cancel, so its ids go back to the engine.
  if (result == 0) CPDComm::FreeGlobalID(count, firstId);
  return 0;
}

unsigned long CAllocHandleSinkMap::Cancel(unsigned long count, IRequestGlobalIDSink* sink) {
  for (auto it = m_list.begin(); it != m_list.end(); ++it) {
    // Only the first match is removed, and the engine is not told. Its grant may still come and is
    // then passed to another request of the same count or given back by AllocHandleConfirm.
    if (count != 0 ? (it->nNum == count && it->pSink == sink) : it->pSink == sink) {
      m_list.erase(it);
      break;
    }
  }
  return static_cast<unsigned long>(m_list.size());
}

// ---- tokens --------------------------------------------------------------------------------

int CPDComm::TokenGrab(unsigned short token) {
  // The result is 0 with or without an engine, here and in the other token calls, so it does not
  // tell whether the request went out.
  if (IArmNodeController* e = GetArmEngine()) e->ApeTokenGrab(EntityHandle(), token);
  return 0;
}
int CPDComm::TokenGiveRequest(unsigned short token, unsigned long userId) {
  if (IArmNodeController* e = GetArmEngine()) e->ApeTokenGiveRequest(EntityHandle(), token, userId);
  return 0;
}
int CPDComm::TokenGiveResponse(unsigned short token, short response) {
  if (IArmNodeController* e = GetArmEngine()) {
    e->ApeTokenGiveResponse(EntityHandle(), token, response);
  }
  return 0;
}
int CPDComm::TokenPlease(unsigned short token) {
  if (IArmNodeController* e = GetArmEngine()) e->ApeTokenPlease(EntityHandle(), token);
  return 0;
}
int CPDComm::TokenRelease(unsigned short token) {
  if (IArmNodeController* e = GetArmEngine()) e->ApeTokenRelease(EntityHandle(), token);
  return 0;
}
int CPDComm::TokenTest(unsigned short token) {
  if (IArmNodeController* e = GetArmEngine()) e->ApeTokenTest(EntityHandle(), token);
  return 0;
}

// ---- receiving -----------------------------------------------------------------------------

int CPDComm::OnDataIndication(unsigned char* data, unsigned long length, short priority,
                              unsigned long senderId) {
  if (data == nullptr) return 0;
  CPDUReceiver rx(data, length);
  // A node command whose path could not be read names no node: it is
  // consumed and dropped. Other PDUs are not ours.
  if (!rx.bValidPdu()) return rx.GetPduType() == PD_PDU_TYPE_NODE_COMMAND ? 1 : 0;
  // Copied before the lookup below uses up the PDU's own path; parking needs the full one.
  const CPDNodePath saved = rx.GetPath();
  CPDNodeBase* root = PDGetRootNode();
  // Without a root the command still counts as consumed, but it is not parked, even in playback.
  if (root == nullptr) return 1;
  CPDNodeBase* target = root->GetNodeByPath(rx.GetPath());  // consumes the PDU's path
  if (target != nullptr) {
    target->OnDataIndication(rx.GetCmdType(), rx.GetArchive(), priority, senderId);
    return 1;
  }
  // In playback a web object's command may come before its node: keep its text.
  if (rx.GetCmdType() == PD_NODECMD_OBJECT_DATA && IsPlayMode()) {
    std::wstring text;
    // A body whose text cannot be read is dropped without a trace.
    if (ReadParkedText(rx.GetArchive(), text)) Parked().push_back(ParkedCommand{saved, text});
  }
  return 1;
}

std::wstring CPDComm::LookupNodePath(CPDNodeBase* node) {
  // Only nodes of type 5 can claim parked text. The node must already be linked into the tree,
  // since it is found by walking each parked path from the root.
  if (node == nullptr || node->GetHMFType() != 5) return std::wstring();
  std::wstring result;
  size_t matches = 0;
  for (const ParkedCommand& entry : Parked()) {
    if (Lookup(entry.path) == node) {
      // Later entries overwrite earlier ones, so of two commands parked for the same node the text
      // of the newer one is returned.
      result = entry.text;
      ++matches;
    }
  }
  auto& parked = Parked();
  // All entries of the node go, also those whose text was passed over; the loop ends as soon as
  // the counted matches are gone.
  for (auto it = parked.begin(); matches != 0 && it != parked.end();) {
    if (Lookup(it->path) == node) {
      it = parked.erase(it);
      --matches;
    } else {
      ++it;
    }
  }
  return result;
}

size_t CPDComm::GetParkedCount() { return Parked().size(); }

void CDvAppContext::SetAppType(int type) {
  PDLogInfo(L"SetAppType = %d", type);
  m_nAppType = type;
}
