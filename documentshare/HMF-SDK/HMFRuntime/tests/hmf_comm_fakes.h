// A scripted conference engine, conference data view and recorder for the
// comm object, the data transport and the transfer pool, a session that
// links them to CPDComm, and a small node kind that logs what is dispatched
// to it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "documentshare/HMF-SDK/HMFBase/tests/hmf_test_bytes.h"
#include "documentshare/dvsrc/tests/dv_null_engine.h"
#include "documentshare/include/hmf/kq/zu_file.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm_disp.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm_view.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_node_base.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_node_cmd.h"

namespace hmftest {

typedef std::vector<unsigned char> B;

struct SentPdu {
  unsigned long target;
  short priority;
  B bytes;
};

class FakeEngine : public NullEngine {
 public:
  int ApeSendData(unsigned long ape, unsigned long dest, short prio, unsigned char* data,
                  unsigned long len, int, unsigned long) override {
    EXPECT_EQ(ape, kApe);
    sent.push_back(SentPdu{dest, prio, B(data, data + len)});
    return sendResult;
  }
  int AllocHandle(unsigned long* id) override {
    ++immediateCalls;
    if (allocResult != 0) return allocResult;
    *id = immediateIds.empty() ? 0 : immediateIds.front();
    if (!immediateIds.empty()) immediateIds.erase(immediateIds.begin());
    return 0;
  }
  int AllocHandle(unsigned long ape, unsigned long count, IArmAllocHandleSink* sink) override {
    EXPECT_EQ(ape, kApe);
    asyncRequests.emplace_back(count, sink);
    return asyncResult;
  }
  int FreeHandle(unsigned long id) override {
    freed.push_back(id);
    return 0;
  }
  int ApeSendSharedData(unsigned long, unsigned long globalId, unsigned long memHandle,
                        unsigned long group) override {
    if (sharedResult != 0) return sharedResult;
    ZU::CMemory m(memHandle);
    B bytes(m.GetSize());
    if (!bytes.empty()) m.Read(bytes.data(), m.GetSize());
    store[globalId] = bytes;
    sharedGroups.push_back(group);
    return 0;
  }
  int ApeGetSendingSharedDataCount(unsigned long, int* count) override {
    *count = inFlight;
    return 0;
  }
  int ApeDeleteSharedData(unsigned long, unsigned long id) override {
    deleted.push_back(id);
    return 0;
  }
  int ApeRequestSharedData(unsigned long, unsigned long id, IArmSharedDataSink* sink) override {
    if (sink == nullptr) return -1;
    ++requestCalls;
    requested.emplace_back(id, sink);
    return 0;
  }
  int ApeCancelRequestSharedData(unsigned long, unsigned long id) override {
    cancelled.push_back(id);
    return 0;
  }

  // Answers every request made so far (and those made while answering)
  // with the stored block, or with no memory for unknown ids.
  void DeliverAll() {
    while (!requested.empty()) {
      auto [id, sink] = requested.front();
      requested.erase(requested.begin());
      auto it = store.find(id);
      if (it == store.end()) {
        sink->SharedDataReceived(0, id, 0, 0);
        continue;
      }
      ZU::CMemory block(it->second.data(), static_cast<uint32_t>(it->second.size()));
      sink->SharedDataReceived(0, id, static_cast<unsigned long>(*block.GetHandle()), 0);
    }
  }

  static constexpr unsigned long kApe = 0x55;
  int sendResult = 0, allocResult = 0, asyncResult = 0, sharedResult = 0, inFlight = 0;
  int immediateCalls = 0, requestCalls = 0;
  std::vector<unsigned long> immediateIds;
  std::vector<SentPdu> sent;
  std::vector<std::pair<unsigned long, IArmAllocHandleSink*>> asyncRequests;
  std::vector<unsigned long> freed, deleted, cancelled, sharedGroups;
  std::map<unsigned long, B> store;
  std::vector<std::pair<unsigned long, IArmSharedDataSink*>> requested;
};

// The fields of a recorded payload.
struct PayloadFields {
  uint8_t m_nEventType, m_nType, m_nFlag;
  uint32_t m_nDocID, m_nPageID, m_nObjID, m_nParam1, m_nParam2;
};

struct Recorded {
  PayloadFields payload;
  B bytes;
  short priority;
  unsigned long target;
};

class FakeRecorder : public CPDCommRecorder {
 public:
  void SetRecording(bool on) { m_bIsRecording = on; }
  void SetPlayMode(bool on) { m_bQvxPlayingMode = on; }
  bool IsRecording() const override { return m_bIsRecording; }
  bool IsPlayMode() const override { return m_bQvxPlayingMode; }
  bool RecordNodeCommand(const CPDCommRecord& r, short priority, unsigned long target) override {
    const PayloadFields f{r.eventType, r.pduType, r.flag,   r.docId,
                          r.pageId,    r.objId,   r.param1, r.param2};
    records.push_back(Recorded{f, Bytes(r.data, r.size), priority, target});
    return true;
  }
  bool SendData(unsigned long globalId, unsigned long memHandle) override {
    sharedSends.emplace_back(globalId, memHandle);
    return true;
  }
  std::vector<Recorded> records;
  std::vector<std::pair<unsigned long, unsigned long>> sharedSends;

 private:
  bool m_bIsRecording = false;
  bool m_bQvxPlayingMode = false;
};

// A session member: its user id, and whether it is the server's entry.
struct Member {
  unsigned long userId;
  bool server = false;
};

// The conference data view as the comm object sees it: the engine, the
// recorder, the session numbers and the channel user list (node id: user
// id + 1000; a member joins at the end, the server's index follows it).
class FakeView : public CPDCommView {
 public:
  void SetArmEngine(IArmNodeController* engine) { m_pEngine = engine; }
  void SetQVXRecorder(CPDCommRecorder* recorder) { m_pRecorder = recorder; }
  void SetConnectionStatus(int status) { m_nConnection = status; }
  void SetPresenterID(unsigned long id) { m_dwPresenter = id; }
  void Join(const std::vector<Member>& members) {
    for (const Member& m : members) m_users.push_back(m);
  }
  void Leave(const std::vector<Member>& members) {
    for (const Member& m : members) {
      auto it = std::find_if(m_users.begin(), m_users.end(),
                             [&](const Member& u) { return u.userId == m.userId; });
      if (it != m_users.end()) m_users.erase(it);
    }
  }

  CDvArmContext* GetArmContext() override { return nullptr; }
  IArmNodeController* GetArmEngine() const override { return m_pEngine; }
  CPDCommRecorder* GetQVXRecorder() const override { return m_pRecorder; }
  int GetConnectionStatus() const override { return m_nConnection; }
  unsigned long GetPresenterID() const override { return m_dwPresenter; }
  unsigned long GetServerID() const override {
    const long i = GetServerIndexInUserList();
    return i < 0 ? 0xFFFF : m_users[static_cast<size_t>(i)].userId;
  }
  size_t GetChannelUserCount() const override { return m_users.size(); }
  long GetServerIndexInUserList() const override {
    for (size_t i = 0; i < m_users.size(); ++i) {
      if (m_users[i].server) return static_cast<long>(i);
    }
    return -1;
  }
  unsigned long GetChannelUserID(size_t i) const override { return m_users[i].userId; }
  unsigned long GetChannelUserNodeID(size_t i) const override { return m_users[i].userId + 1000; }
  unsigned long GetUserId() const override { return userId; }
  unsigned long GetChannelID() const override { return channelId; }
  unsigned long GetApeHandle() const override { return apeHandle; }

  unsigned long userId = 0, channelId = 0, apeHandle = 0;

 private:
  IArmNodeController* m_pEngine = nullptr;
  CPDCommRecorder* m_pRecorder = nullptr;
  int m_nConnection = 0;
  unsigned long m_dwPresenter = 0;
  std::vector<Member> m_users;
};

// A session: view with engine and recorder, linked to CPDComm while it lives.
// A viewer that answers the media questions from its lists and logs the
// zoom reports and alerts it is asked for.
struct FakeApp : CPDCommApp {
  CDvAppContext* GetAppContext() override { return &m_oContext; }
  bool GetHost() override { return m_bHost; }
  bool GetActiveDocID(unsigned long& id) override {
    id = m_dwActiveDocID;
    return m_bHasActiveDoc;
  }
  void* GetValidWbHWnd() override { return m_pWbHWnd; }
  bool IsSupportHMF() override { return m_bSupportHMF; }
  bool IsSupportShareContentCentered() override { return m_bContentCentered; }
  void GetPageOrigin(double& x, double& y) override {
    x = m_dPageOriginX;
    y = m_dPageOriginY;
  }
  CDvViewRect GetClientRect(void*) override { return m_oClientRect; }
  void NotifyUIZoomState() override { ++zoomReports; }
  int GetSupportMediaFormat(const char* ext) override {
    return std::find(unplayable.begin(), unplayable.end(), ext) != unplayable.end() ? 1 : 0;
  }
  bool IsNeedFilterMediaFormat(const char* ext) override {
    return std::find(filtered.begin(), filtered.end(), ext) != filtered.end();
  }
  void ShowWMAAlert(int kind) override { alerts.push_back(kind); }
  std::vector<std::string> unplayable;
  std::vector<std::string> filtered;
  std::vector<int> alerts;
  int zoomReports = 0;
  CDvAppContext m_oContext;
  bool m_bHost = false;
  bool m_bHasActiveDoc = false;
  unsigned long m_dwActiveDocID = 0;
  void* m_pWbHWnd = nullptr;
  bool m_bSupportHMF = true;
  bool m_bContentCentered = false;
  double m_dPageOriginX = 0;
  double m_dPageOriginY = 0;
  CDvViewRect m_oClientRect;
};

struct Session {
  static constexpr unsigned long kServer = 0x5E;
  Session() {
    CPDComm::ResetForTesting();
    view.SetArmEngine(&engine);
    view.SetQVXRecorder(&recorder);
    view.apeHandle = FakeEngine::kApe;
    view.channelId = 0xC0;
    Join({{kServer, true}});
    view.userId = 3;
    view.SetPresenterID(3);
    CPDComm::SetRemoteView(&view);
    CPDComm::SetApp(&app);
  }
  ~Session() { CPDComm::ResetForTesting(); }
  // Members join or leave the session's roster.
  void Join(const std::vector<Member>& members) { view.Join(members); }
  void Leave(const std::vector<Member>& members) { view.Leave(members); }
  FakeEngine engine;
  FakeRecorder recorder;
  FakeView view;
  FakeApp app;
};

// What reached a node's DispatchCommData.
struct Dispatched {
  uint32_t type = 0;
  unsigned long num = 0;
  std::vector<std::pair<unsigned long, B>> records;  // (id, bytes)
  B added;
  B body;  // commands: the bytes after the command type
  unsigned long dataId = 0;
};

struct LogNode : CPDNodeBase {
  LogNode(CPDNodeBase* parent, unsigned long id, int kind = 0) : CPDNodeBase(parent), m_id(id) {
    m_dwHMFType = static_cast<uint32_t>(kind);
  }
  unsigned long GetNodeID() const override { return m_id; }
  const CPDCommDisp* DispatchCommData(const CPDCommDisp* d) override;
  bool QVX2RecordShareInfo(UserDataOpt opt, unsigned long blockId, unsigned long globalId,
                           const unsigned char*, unsigned long) override {
    shareRecords.push_back({opt, blockId, globalId});
    return true;
  }
  unsigned long m_id;
  std::vector<Dispatched> log;
  std::vector<std::vector<unsigned long>> shareRecords;
  int fileProgress = 0;
};

inline const CPDCommDisp* LogNode::DispatchCommData(const CPDCommDisp* d) {
  Dispatched r;
  r.type = d->GetType();
  const uint32_t t = r.type;
  if (t == PD_DISP_SHAREDDATA) {
    auto* s = static_cast<const CPDCommDispSharedData*>(d);
    r.records.emplace_back(s->GetID(), Bytes(s->GetFirst(), s->GetSize()));
  } else if (t == PD_DISP_FILERECEIVING) {
    ++fileProgress;
    return d;
  } else if (t > PD_DISP_DATAINFO && t < PD_DISP_CMD) {
    auto* s = static_cast<const CPDCommDispDataInfo*>(d);
    r.num = s->GetNum();
    for (unsigned long i = 0; i < s->GetNum(); ++i) {
      r.records.emplace_back(s->GetInfo()[i].m_dwGlobalID,
                             Bytes(s->GetInfo()[i].m_pData, s->GetInfo()[i].m_dwSize));
    }
  } else if (t > PD_DISP_CMD && t < PD_DISP_PUBLICDATA) {
    auto* s = static_cast<const CPDCommDispCmd*>(d);
    r.body = Bytes(s->GetStream().GetCurrent(), s->GetStream().Remaining());
  } else if (t > PD_DISP_PUBLICDATA && t < PD_DISP_STATUSDATA) {
    auto* s = static_cast<const CPDCommDispPublicData*>(d);
    r.num = s->GetNum();
    for (unsigned long i = 0; i < s->GetNum(); ++i) {
      r.records.emplace_back(s->GetData()[i].m_dwID,
                             Bytes(s->GetData()[i].m_pData, s->GetData()[i].m_dwSize));
    }
    if (s->GetAddedFirst()) r.added = B(s->GetAddedFirst(), s->GetAddedLast());
  } else if (t > PD_DISP_STATUSDATA) {
    auto* s = static_cast<const CPDCommDispStatueData*>(d);
    r.num = s->GetNum();
    r.dataId = s->GetType();
    for (unsigned long i = 0; i < s->GetNum(); ++i) {
      r.records.emplace_back(s->GetData()[i].m_dwID,
                             Bytes(s->GetData()[i].m_pData, s->GetData()[i].m_dwSize));
    }
  }
  log.push_back(r);
  return d;
}

// Root, document 0x10, page 2, object 7 (of the given kind).
struct Tree {
  explicit Tree(int kind = 1) {
    doc = new LogNode(&root, 0x10);
    page = new LogNode(doc, 2);
    obj = new LogNode(page, 7, kind);
  }
  LogNode root{nullptr, 0};
  LogNode* doc;
  LogNode* page;
  LogNode* obj;
};

// Delivers a PDU into the tree under root.
inline int Deliver(CPDNodeBase& root, B pdu, short priority = 2, unsigned long sender = 9) {
  CPDNodeBase* old = PDGetRootNode();
  PDSetRootNode(&root);
  const int rc = CPDComm::OnDataIndication(pdu.data(), static_cast<unsigned long>(pdu.size()),
                                           priority, sender);
  PDSetRootNode(old);
  return rc;
}

}  // namespace hmftest
