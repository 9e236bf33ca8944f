#ifndef DOCUMENTSHARE_ZPDF_PDCORE_PDNODE_PD_COMM_H_
#define DOCUMENTSHARE_ZPDF_PDCORE_PDNODE_PD_COMM_H_

// The node tree's link to the conference: questions about the session, sends
// of node commands and shared-data blocks through the engine, global ids,
// tokens, and the delivery of every received node-command PDU to the node
// its path names. Class-level state only; main thread only.

#include <list>
#include <string>

#include "documentshare/zpdf/pdcore/pdnode/pd_comm_app.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm_view.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_node_base.h"

class CPDUBag;

class IRequestGlobalIDSink {
 public:
  virtual void OnGlobalID(unsigned long count, unsigned long firstId) = 0;

 protected:
  ~IRequestGlobalIDSink() = default;
};

// Matches asynchronous id grants to the sinks that asked for them.
class CAllocHandleSinkMap : public IArmAllocHandleSink {
 public:
  struct SinkMapping {
    unsigned long nNum;
    IRequestGlobalIDSink* pSink;
    bool operator==(const SinkMapping& o) const { return nNum == o.nNum && pSink == o.pSink; }
  };

  virtual ~CAllocHandleSinkMap() = default;
  int AllocHandleConfirm(unsigned long handle, unsigned long count, short result,
                         unsigned long firstId) override;
  int AllocNameHandleConfirm(unsigned long, unsigned long, NameHandle*, short,
                             unsigned long) override {
    return 0;
  }

  bool Alloc(unsigned long count, IRequestGlobalIDSink* sink);
  // count 0: the first request of the sink. The requests left.
  unsigned long Cancel(unsigned long count, IRequestGlobalIDSink* sink);
  size_t GetCount() const { return m_list.size(); }
  void Clear() { m_list.clear(); }

 private:
  std::list<SinkMapping> m_list;
};

class CPDComm {
 public:
  CPDComm() = delete;

  // ---- session links
  static void SetApp(CPDCommApp* app);
  static void SetRemoteView(CPDCommView* view);
  static CPDCommView* GetRemoteView() { return s_pRemoteView; }
  static CPDCommApp* GetApp() { return s_pApp; }
  static CDvAppContext* GetAppContext() { return s_pAppContext; }
  static CDvArmContext* GetArmContext() { return s_pArmContext; }
  static IArmNodeController* GetArmEngine();
  // The recorder of the session view, null when none.
  static CPDCommRecorder* GetRecorder();
  static bool IsRecording();
  static bool IsPlayMode();

  // ---- queries
  static bool IsHost();
  static bool IsAgendaDoc();
  static bool IsOnlineWorkMode();
  static bool IsConnected();
  static bool IsPresent();
  static unsigned long GetLocalUserID();
  static unsigned long GetPresenterID();
  static unsigned long GetPDServerID();
  static unsigned long GetTotalUserCount();
  static unsigned long GetUserID(unsigned long index);
  static unsigned long GetUserInfoByID(unsigned long) { return 0; }
  static unsigned long GetNodeIDbyUserID(unsigned long userId);

  // ---- sending
  static bool SendData(const unsigned char* data, unsigned long length, short priority,
                       unsigned long targetId);
  static bool SendData(const CPDNodeBase& sender, NodeCmdType type, const CPDUBag& bag,
                       short priority, unsigned long targetId);
  static bool SendSharedData(unsigned long globalId, unsigned long memHandle,
                             unsigned long docNodeId);
  // Under a fresh global id: that id, 0 on failure.
  static unsigned long SendSharedData(unsigned long memHandle, unsigned long docNodeId);
  static bool DeleteSharedData(unsigned long globalId);
  static bool RequestSharedData(unsigned long globalId, IArmSharedDataSink* sink);
  static bool RequestSharedDataFirst(unsigned long globalId);
  static bool CancelRequestSharedData(unsigned long globalId);
  static int GetSendingSharedDataCount();

  // ---- global ids
  static unsigned long RequestGlobalID();
  static void FreeGlobalID(unsigned long id);
  static void FreeGlobalID(unsigned long count, unsigned long firstId);
  static bool RequestGlobalID(unsigned long count, IRequestGlobalIDSink* sink);
  static unsigned long CancelRequestGlobalID(unsigned long count, IRequestGlobalIDSink* sink);
  static CAllocHandleSinkMap& GetAllocHandleSinkMap() { return s_aAllocHandleSinkMapList; }

  // ---- tokens (the engine's answer is not passed on)
  static int TokenGrab(unsigned short token);
  static int TokenGiveRequest(unsigned short token, unsigned long userId);
  static int TokenGiveResponse(unsigned short token, short response);
  static int TokenPlease(unsigned short token);
  static int TokenRelease(unsigned short token);
  static int TokenTest(unsigned short token);

  // ---- receiving
  // Non-zero when the bytes were a node command; it is then consumed, also
  // when no node took it (unknown node, unreadable path, no root node).
  // 0 for any other PDU.
  static int OnDataIndication(unsigned char* data, unsigned long length, short priority,
                              unsigned long senderId);
  // The text parked in playback for a web-object node that did not exist
  // yet when its command came; the entries for the node are removed.
  static std::wstring LookupNodePath(CPDNodeBase* node);
  static size_t GetParkedCount();

  // The next global id is asked of the engine (playback cleared its tree).
  static void ResetSpareGlobalID() { s_dwGlobalID = 0; }
  // Forgets the links, the spare id, pending id requests and parked texts.
  static void ResetForTesting();

 private:
  static CPDCommApp* s_pApp;
  static CDvAppContext* s_pAppContext;
  static CPDCommView* s_pRemoteView;
  static CDvArmContext* s_pArmContext;
  static unsigned long s_dwGlobalID;
  static CAllocHandleSinkMap s_aAllocHandleSinkMapList;
};

// The first id of a node's path (its document's id), 0 for an empty path
// or a communication part that is no tree node.
unsigned long PDDocNodeIdOf(const CPDNodeComm& node);

// While the session is recorded: a public-data PDU of node with this bag
// goes to the recorder, its event type by room, its two numbers only for
// rooms 5 and 2 set or listed. False when not recording.
bool PDRecordPublicData(CPDNodeBase* node, const CPDUBag& bag, UserDataOpt opt,
                        PublicDataRoom room, unsigned long param0, unsigned long param1,
                        short priority, unsigned long target);

#endif  // DOCUMENTSHARE_ZPDF_PDCORE_PDNODE_PD_COMM_H_
