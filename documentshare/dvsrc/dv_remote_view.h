// The document-sharing module's endpoint in a conference: attached to a
// conference engine (or, in playback, to the recording adapter), it runs
// the connection and enrolment sequence, keeps the conference context,
// queues every outgoing PDU by priority and pumps the queues to the engine
// on a 0.25 s run-loop tick and after each flushing send.
//
// The engine gets the addresses of the sink sub-objects, never the view.
// Everything runs on the run loop's thread; the pump guards itself against
// re-entry from engine callbacks.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/include/hmf/arm/arm_interface.h"
#include "documentshare/dvsrc/dv_arm_context.h"
#include "documentshare/dvsrc/dv_crypto_arm.h"
#include "documentshare/dvsrc/dv_qvx_cached_pdu.h"
#include "documentshare/dvsrc/dv_transaction.h"
#include "documentshare/dvsrc/dv_user.h"
#include "documentshare/dvsrc/pd_lower_timer.h"
#include "documentshare/include/hmf/kq/pd_array.h"
#include "documentshare/dvsrc/pd_qvx_base.h"
#include "documentshare/dvsrc/pd_qvx_record.h"
#include "documentshare/zpdf/pdcore/model/pd_datablock.h"
#include "documentshare/zpdf/pdcore/model/pd_remote_endpoint.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm_view.h"
#include "documentshare/zpdf/pdcore/model/pd_view.h"

class CDvApp;
class CPDDocument;
class CPDObject;
class CPDMemArchive;
class CPDArchive;
class CPDNetworkPDU;
class CPDDocumentPDU;
class CPDIDObject;
class CDvSessionCtrlContext;
class CPDPagePDU;
class CPDWbPageHeader;
class CPDViewingPDU;
class COutputLock;

class CDvRemoteView : public CPDView,
                      public CPDLowerTimer,
                      public IArmNodeControllerSink,
                      public IArmConferenceSink,
                      public IArmApeSink,
                      public IArmSharedDataSink,
                      public PDRemoteEndpoint,
                      public CPDCommView {
 public:
  // Commands sent to the command target.
  static constexpr int kCmdSessionAttached = 10307;  // value: this user's id
  static constexpr int kCmdSessionDetached = 10308;
  static constexpr int kCmdTransportStatus1 = 10131;
  static constexpr int kCmdTransportStatus2 = 10132;
  // Failures of the connection sequence, reported through DvReportCommError.
  static constexpr unsigned long kErrConnect = 11503;
  static constexpr unsigned long kErrJoin = 11504;
  static constexpr unsigned long kErrAttach = 11505;
  static constexpr unsigned long kErrEnroll = 11506;
  // Engine answers that mean the step was already done.
  static constexpr int kAlreadyConnected = 1215;
  static constexpr int kAlreadyJoined = 1201;
  // Destinations resolved when a transaction is sent.
  static constexpr unsigned long kToChannel = 0;
  static constexpr unsigned long kToServer = 0xFFFF;
  static constexpr unsigned long kNoServer = 0xFFFF;
  static constexpr unsigned long kPlaybackPresenter = 0xFFFFFFFF;
  static constexpr int kPriorities = 4;
  // While disconnected each priority queue holds at most this much; a PDU
  // beyond it is refused rather than letting the queues grow without end.
  static constexpr size_t kMaxQueuedTransactions = 4096;
  static constexpr size_t kMaxQueuedBytes = 16u << 20;

  using TransactionQueue = std::deque<std::unique_ptr<CPDTransaction>>;
  // Shared-data blocks waiting for the engine; a queue owns what it holds.
  using BlockQueue = std::deque<std::unique_ptr<CPDDataBlock>>;
  enum BlockQueueKind { kSendBlocks, kSendBlocksFirst, kRequestBlocks, kRequestBlocksFirst };
  // Result of a shared-data callback when the engine ran out of memory.
  static constexpr short kMemoryManagerError = 2103;

  explicit CDvRemoteView(CDvApp& app);
  ~CDvRemoteView();
  CDvRemoteView(const CDvRemoteView&) = delete;
  CDvRemoteView& operator=(const CDvRemoteView&) = delete;

  // ---- life cycle -------------------------------------------------------------------
  void InitializeDvRemoteViewData();
  void ReleaseDvRemoteViewData();
  int Uninitialize();
  void DisEnroll();
  void SetArmEngine(IArmNodeController* engine) { m_pArmEngine = engine; }
  void SetCmdTarget(CPDObject* target) { m_pCmdTarget = target; }
  CPDObject* GetCmdTarget() const { return m_pCmdTarget; }
  // Stores the context and, with an engine set, starts the connection.
  // 1 without an engine; else 0 when the engine took the request (or was
  // connected already), else the engine's result.
  int Initialize(const wchar_t* serverAddress, unsigned short confHandle,
                 unsigned long sessionHandle, unsigned long nodeId, const wchar_t* confName,
                 const wchar_t* clientInfo);
  CDvRemoteView* Cleanup();
  // Resets the shared document, when the view has one.
  void ResetDoc();
  int SetProxyUserName(const wchar_t* name);
  int SetProxyUserPassword(const wchar_t* password);
  void SetConnectionStatus(int status);
  int GetConnectionStatus() const override { return m_bConnection; }
  IArmNodeController* GetArmEngine() const override { return m_pArmEngine; }
  CDvArmContext* GetArmContext() override { return &m_oArmContext; }
  CPDQvxRecord* GetQVXRecorder() const override { return m_pRecorder; }
  // The session's recorder; null puts back the view's own.
  void SetQVXRecorder(CPDQvxRecord* recorder) {
    m_pRecorder = recorder != nullptr ? recorder : &m_oRecorder;
  }
  bool QvxGetPlayingMode() const { return m_pRecorder->IsPlayMode(); }
  void QvxSetPlayingMode(unsigned char on) { m_pRecorder->SetQvxPlayingMode(on); }
  CDvArmModule& GetArmModule() { return m_oArmModule; }
  virtual unsigned long DvReportCommError(unsigned long code) { return code; }
  bool NotifyObjectsSysConnect(bool connected) { return connected; }
  void TimeTick();

  // ---- session users ------------------------------------------------------------------
  // Index searching from the last entry; -1 when absent.
  int FindUser(unsigned long userId) const;
  CDvUser* GetUserInfo(unsigned long userId) const;
  // Entries without the server's, never below 0.
  int GetUserCount() const;
  const std::vector<std::unique_ptr<CDvUser>>& GetChannelUserList() const { return m_users; }
  long GetServerIndexInUserList() const override { return m_nServerPos; }
  size_t GetChannelUserCount() const override { return m_users.size(); }
  unsigned long GetChannelUserID(size_t index) const override { return m_users[index]->GetUserID(); }
  unsigned long GetChannelUserNodeID(size_t index) const override {
    return m_users[index]->GetNodeID();
  }
  unsigned long GetUserId() const override { return m_oArmContext.GetUserID(); }
  unsigned long GetChannelID() const override { return m_oArmContext.GetChannelID(); }
  unsigned long GetApeHandle() const override { return m_oArmContext.GetApeHandle(); }
  void SetUserId(unsigned long id) { m_oArmContext.SetUserID(id); }
  unsigned long GetNodeID() const { return m_oArmContext.GetNodeID(); }
  void SetPresenterID(unsigned long id) { m_dwPresenterID = static_cast<uint32_t>(id); }
  int GetJavaUserNumber() const { return m_nJavaUserCount; }
  void SetPresentationSettings(unsigned char on) { m_bShowAnimation = on; }
  int NotifyObjectsRosterChange(CDvUser* /*user*/, int change) { return change; }
  // Asks the server for the session data, once this user and the server are known.
  void OnRequestUpdateSessionData(unsigned long);

  unsigned long GetServerID() const override { return m_dwServerID; }
  long GetServerPos() const { return m_nServerPos; }
  unsigned long GetPresenterID() const override { return m_dwPresenterID; }
  unsigned long GetReplyToUserID() const { return m_dwReplyToUserID; }
  bool IsSync() const { return m_bSync != 0; }
  void SetSync(bool on) { m_bSync = on ? 1 : 0; }
  bool IsShowAnimation() const { return m_bShowAnimation != 0; }
  int GetApplicationProtocol() const { return m_nApplicationProtocol; }
  unsigned long GetTransportCount(int which) const { return m_dwTransport[which == 2 ? 1 : 0]; }
  int GetReentrance() const { return m_nReentrance; }

  // ---- playback entries ---------------------------------------------------------------
  int QVX_InitArm(IArmNodeController* engine);
  int QvxConfigure(unsigned long, unsigned long, long, long, unsigned long, wchar_t*) { return 1; }
  int QvxDoCommand(unsigned long status, unsigned long, unsigned long);

  // ---- transactions ------------------------------------------------------------------
  std::unique_ptr<CPDTransaction> AllocTransaction() { return std::make_unique<CPDTransaction>(); }
  // 1 when queued; 0 when dropped (allocation, bad priority, queue full).
  virtual int SendPdu(unsigned char* bytes, unsigned long length, short priority,
                      unsigned long userId, unsigned char flush);
  // The object form: u16 0x0100, u16 the PDU type, then the PDU, to the
  // user id as given (the second form: the channel); the pump runs. 1
  // without an engine (nothing queued); 0 when dropped, or when the PDU
  // could not be written.
  int SendPdu(CPDNetworkPDU* pdu, short priority, unsigned long userId);
  int SendPdu(CPDNetworkPDU* pdu, short priority);
  // -1 while disconnected; else the engine's answer (0 taken).
  int SendData(short priority, unsigned char* data, unsigned long length, unsigned long userId);
  int PreSendData(short* /*priority*/, unsigned char* /*data*/, unsigned long /*length*/,
                  unsigned long /*userId*/, CPDMemArchive* /*archive*/) {
    return 0;
  }
  void ClearCommStackQueuedData(short priority);
  TransactionQueue* GetTransactions(int priority);
  TransactionQueue* GetJavaTransactions(int priority);
  int GetTransactionQueueLength(int priority);
  int GetTransactionQueueByteLength(int priority);
  void FlushTransactionQueue(int priority);
  void FlushJavaChannelTransactionQueue(int priority);
  // The pump: one pass over the queues.
  virtual int Crack(int);

  // ---- IArmNodeControllerSink --------------------------------------------------------
  int ConnectConfirm(short result, unsigned long nodeId) override;
  int DisconnectIndication(short) override { return 0; }
  int TransportStatusIndication(short status, unsigned long value) override;
  // ---- IArmConferenceSink ------------------------------------------------------------
  int ConferenceJoinConfirm(unsigned short confHandle, char* confName, short result,
                            unsigned long nodeId) override;
  int ConferenceLeaveIndication(unsigned short, char*, short) override { return 0; }
  int ConferenceRosterConfirm(unsigned short, short, short, ARMNodeRecord*) override { return 0; }
  int ConferenceRosterChanged(unsigned short, short, short, short, ARMNodeRecord*) override {
    return 0;
  }
  int ApeRosterConfirm(unsigned short, short, short, ARMApeRoster*) override { return 0; }
  int ApeRosterChanged(unsigned short, short, short, short, ARMApeRoster*) override { return 0; }
  // ---- IArmApeSink ---------------------------------------------------------------------
  int ApeAttachConfirm(unsigned long apeHandle, short result, unsigned long userId) override;
  int ApeEnrollConfirm(unsigned long apeHandle, short result, short resourceCount,
                       tagArmSessionResource* resources) override;
  int ApeDataIndication(unsigned long apeHandle, unsigned long senderId, unsigned long channelId,
                        short priority, unsigned char* data, unsigned long length) override;
  int ApeTokenGrabConfirm(unsigned long, unsigned long, unsigned short) override { return 0; }
  int ApeTokenInhibitConfirm(unsigned long, unsigned long, unsigned short) override { return 0; }
  int ApeTokenGiveIndication(unsigned long, unsigned long, unsigned short) override { return 0; }
  int ApeTokenGiveConfirm(unsigned long, unsigned long, unsigned short) override { return 0; }
  int ApeTokenPleaseIndication(unsigned long, unsigned long, unsigned short) override {
    return 0;
  }
  int ApeTokenReleaseConfirm(unsigned long, unsigned long, unsigned short) override { return 0; }
  int ApeTokenTestConfirm(unsigned long, unsigned long, unsigned short) override { return 0; }
  int ConferenceRosterConfirm(unsigned long, unsigned short, short, short,
                              ARMNodeRecord*) override {
    return 0;
  }
  int ConferenceRosterChanged(unsigned long, unsigned short, short, short, short,
                              ARMNodeRecord*) override {
    return 0;
  }
  int ApeRosterConfirm(unsigned long, unsigned short, short, short, ARMApeRoster*) override {
    return 0;
  }
  // Joins and leaves of the document-sharing session.
  int ApeRosterChanged(unsigned long apeHandle, unsigned short confHandle, short added,
                       short removed, short changed, ARMApeRoster* roster) override;
  int ApeDetachIndication(unsigned long apeHandle, short reason) override;
  // ---- IArmSharedDataSink ------------------------------------------------------------
  // A block arrived: offered to the documents (DvOfferSharedDataBlock)
  // unless the engine reports an error. 0.
  int SharedDataReceived(unsigned long apeHandle, unsigned long entityId, unsigned long dataHandle,
                         short result) override;

  // ---- shared-data blocks -------------------------------------------------------------
  // 1 when queued (the queue owns the block from then on); 0 for a null
  // block or, for the send-first queue, one without both handle and id.
  int SendDataBlock(CPDDataBlock* block);
  int SendDataBlockFirst(CPDDataBlock* block);
  int RequestDataBlock(CPDDataBlock* block);
  int RequestDataBlockFirst(CPDDataBlock* block);
  // Queues each block that has no memory yet; 0.
  int RequestDataBlocksFromRemote(CPDArrayBase<CPDDataBlock*, 16>& blocks);
  int RequestDataBlocksFromRemoteFirst(CPDArrayBase<CPDDataBlock*, 16>& blocks);
  // Gives each block without an entity id a new one from the engine, notes
  // it in newIds and queues the block for sending. A block the engine gives
  // no id (a failed call, or id 0) keeps none, is not queued and stays the
  // caller's. 0.
  int UpdateDataBlocksToRemote(CPDArrayBase<CPDDataBlock*, 16>& blocks,
                               CPDArrayBase<unsigned long, 16>& newIds);
  int OnSendDocObjectFirst(int value) { return value; }
  int OnRequestDocObjectFirst(int value) { return value; }
  // Engine calls; 1 without an engine.
  int SendSharedData(unsigned long id, unsigned long handle, unsigned long groupId,
                     unsigned char record);
  int SendSharedDataFirst(unsigned long id);
  int RequestSharedData(unsigned long id);
  int RequestSharedDataFirst(unsigned long id);
  virtual int CancelRequestSharedData(unsigned long id);
  virtual void ClearCommSharedData(unsigned long id);
  virtual int CancelAllRequestSharedDatas(unsigned long documentId);
  virtual int ClearAllCommSharedData(unsigned long documentId);
  void ClearCommSharedData();
  void CancelAllRequestsForSharedData();
  int FlushAllDataBlockQueues();
  BlockQueue& GetBlockQueue(BlockQueueKind kind) { return m_blockQueues[kind]; }
  // The documents' side of an arrived block: offered to the application's
  // documents in list order until one takes it; true when one did.
  virtual bool DvOfferSharedDataBlock(unsigned long entityId, unsigned long dataHandle);
  // Moves a page's entities to the front of the engine's sending order
  // (those already there) or request order (those still missing). 1 when
  // the page was looked at or was the same page as last time; 0 for an
  // unknown document, a page outside it or one the document does not know.
  int SendDocDataFirst(unsigned long docID, unsigned long page);

  virtual int SetRosterState(long state);
  virtual int DetachIndication(short reason);
  // Received and replayed PDUs (playback: sender 0xFFFFFFFF). 0 handled or
  // ignored; -1 for no data or a PDU record its reader could not read.
  // Node commands go to the embedded-object runtime; everything else is
  // applied under the output lock.
  virtual int DataIndication(short priority, unsigned char* data, unsigned long length,
                             unsigned long senderId);
  // Document notifications, each turned into its PDU for the session and,
  // while recording, a record; 0 (ignored) while the output lock is held,
  // else 1.
  int OnDocNotify(unsigned long code, unsigned long value) override;

  // ---- document-level senders ------------------------------------------------------------
  // The automatic-advance record of notification 10304.
  struct tagDvAdvancePage {
    uint8_t byFlag;  // non-zero: advance (action 1), else stop (action 2)
    uint16_t wSpareTime;
    uint32_t dwParam;
    uint32_t dwDocID;
  };
  // Course-material flags of a document: not announced, or marked by its header.
  static constexpr unsigned long kCourseHidden = 4;
  static constexpr unsigned long kCourseMarked = 2;
  void OnNewDocument(unsigned long docId);
  void OnClearDocument(unsigned long docId);
  void OnSwitchDocument(unsigned long docId, unsigned char tocInfo);
  void OnRenameDocument(unsigned long docId);
  void OnReorderDocument();
  void OnAdvancePage(unsigned long record);
  void OnSetPresenter(unsigned long);
  void OnUpdateSessionCtrlInfo(CDvSessionCtrlContext*) {}
  void OnAnimationAction(unsigned long record);
  void OnAnimEventSend(unsigned long pdu);
  void OnDocumentSettingsSend(unsigned long pdu);

  // ---- page, view and pointer senders ------------------------------------------------------
  // A page was added (a tagPDBackgroundPage record: document id, page
  // position): its sharing-object tables and content block are uploaded,
  // then its object-table, page and annotation PDUs are sent and, as the
  // recorder mode asks (page 0 always), recorded. A content block the
  // engine gives no entity id leaves the page unannounced.
  void OnNewPage(unsigned long pageRecord);
  // The shared document's current page became pagePos: announced as a
  // switch marked with bit 31 (the presenter's own page change).
  void OnChangeCurrentPage(unsigned long pagePos);
  // The same for a page record (tagPDBackgroundPage), unmarked and
  // without an engine check.
  void OnChangeCurrentPageBack(unsigned long record);
  void OnChangeCurrentZoom(unsigned long page);
  void OnFullScreen();
  void OnExitFullScreen();
  void OnClearDrawing(unsigned long pageId);
  void OnClearAllDrawing(unsigned long) {}
  void OnClearAllPointers(unsigned long);
  // The viewport record of notifications 10017 and 10310.
  struct tagNS_SYNCVIEWPORT {
    uint32_t dwPage;  // the low 16 bits name the page for its rotation
    int32_t nFitMode;  // 1 whole page, 2 page width, else free zoom
    int32_t nOrgX;
    int32_t nOrgY;
    double dZoom;
  };
  // This user's viewport for everybody (or, while answering one user's
  // need-sync request, for that user); a synchronisation of all users
  // waits for every other participant's answer.
  void OnSyncViewport(unsigned long record);
  // Asks the presenter whether this user's viewport matches.
  void OnNeedSyncViewport(unsigned long record);
  // Refills the users a synchronisation waits for: every participant but
  // this user, the server and recording users, last joined first. Their count.
  int BackupCurrentUserIDList();
  const std::vector<uint32_t>& GetPendingSyncUsers() const { return m_pendingSyncUsers; }
  // An annotation or pointer object was added (a tagNS_OBJCREATE record):
  // sent and recorded at the record's priority.
  void OnObjectCreate(unsigned long record);
  // An annotation or pointer object was deleted (a tagNS_OBJDELETE record).
  void OnObjectDelete(unsigned long record);
  // The laser pointer at (x, y) in twips shown, or hidden.
  void OnSendLaserPointer(int x, int y, int show);
  // Ends a viewport synchronisation with userId (0: with the presenter).
  void OnSendSyncEnd(unsigned long userId);
  void NotifyAttendeeWhenSelectViewMode(unsigned char notify) { m_bNotifyOnViewMode = notify; }

  // ---- session status senders -------------------------------------------------------------
  // The records of notifications 10024 and 10025 (10360 carries a
  // tagDVSlideStatusPdu); the caller owns them.
  struct tagDvBeginImportFile {
    const wchar_t* pszFileName;
    uint32_t dwFileSize;
    uint32_t dwDocID;
  };
  struct tagDvEndImportFile {
    int32_t nPageNumber;
    uint32_t dwDocID;
  };
  // Begin-import (never enciphered, not recorded), end-import (priority 3)
  // and all slides' status (priority 1); the last two are enciphered under
  // PKI and recorded.
  void OnBeginImportFile(unsigned long record);
  void OnEndImportFile(unsigned long record);
  void OnSendAllSlidesStatus(unsigned long record);
  void OnTick(TimerRef timer) override;

  // The document the session shares (the view's master document).
  CPDDoc* GetWbDoc() const { return GetMasterDoc(); }
  // The page whose entities were last moved to the front of the sending
  // (or request) order; -2 for both until then.
  struct tagDvSharedDataInfo {
    uint32_t dwDocID = 0xFFFFFFFEu;
    int32_t nPage = -2;
    uint32_t dwReserved[2] = {0, 0};
  };
  const tagDvSharedDataInfo& GetLastSendFirst() const { return m_oSendFirst; }
  const tagDvSharedDataInfo& GetLastRequestFirst() const { return m_oRequestFirst; }
  CPDQvxCachedPDUMgr<tagPDCachedPDUItem>& GetCachedPDUMgr() { return m_oCachedPDUs; }
  bool IsReceivedView() const { return m_bReceivedView != 0; }

  // ---- what the documents ask of the session ------------------------------------------
  bool IsRecording() const { return m_pRecorder->IsRecording(); }
  // Asks for a page's data ahead of the rest of its document (see SendDocDataFirst).
  virtual int RequestDocDataFirst(unsigned long docID, unsigned long page);
  // A page of a document turned to degree (second: the value kept beside
  // it). Sent to everybody and recorded; while the recording is paused the
  // rotation is kept and recorded when recording resumes.
  virtual void OnPageRotation(unsigned long docID, unsigned long page, unsigned long degree,
                              unsigned long second);
  // An animation-context event of a page for the server alone (context:
  // the page's animation context, copied into the PDU; or none).
  virtual void OnAnimEventSendToServer(unsigned long docID, unsigned long page,
                                       unsigned char type, const void* context,
                                       unsigned long length);
  // Records a document's header (with its tab title) once and marks it
  // recorded: true when it is there, false for no document. tocInfo asks
  // for a table-of-contents entry.
  virtual bool QVX2OnNewDocument(CPDDocument* doc, unsigned char tocInfo);
  // Writes one of a document's pages into the recording (its object
  // tables, page PDU with header, title and content entity, annotations)
  // and marks it recorded; true when it is there, false without an engine,
  // document, recording or page header. tocInfo asks for a
  // table-of-contents entry.
  virtual bool QVX2OnNewPage(CPDDocument* doc, unsigned long page, unsigned char tocInfo);

  // ---- what the dispatcher asks of the viewer application ------------------------------
  // The application's open document of that id; null when none.
  virtual CPDDocument* DvGetDocByDocID(unsigned long docId);
  // The shared document's rights of the local role (presenter or not)
  // become exactly `bits`, and its views show them.
  virtual void DvApplyPrivileges(unsigned long bits);
  // ---- recording hooks ------------------------------------------------------------------
  static constexpr unsigned long kInfoDocID = 0x10000;
  static constexpr unsigned long kQuickStartDocID = 0xFFE0000;
  static constexpr unsigned long kNone = 0xFFFFFFFF;
  // The information and quick-start documents: always recorded without
  // table-of-contents entries.
  static int IsFilterQsAndInfo(unsigned long docId) {
    return docId == kInfoDocID || docId == kQuickStartDocID ? 1 : 0;
  }
  // The view's document when it has that id, else the application's.
  CPDDocument* QVX2GetDocument(unsigned long docId);
  // Whether this user presents: the application's answer, or without one
  // the view's document's.
  int QVX2IsPresenter();
  // Applies a received recording flag word to a document: which of its
  // parts (header, one page, the pages from first up to end, all of it)
  // are or are not in the recording. The page and the range reach no
  // further than the document's pages. 0 for no document, else 1.
  virtual int QVX2SynchoFlag(CPDDocument* doc, unsigned long flag, unsigned long page,
                             unsigned long first, unsigned long end);
  int QVX2SynchoFlag(CPDDocument* doc, CPDDocumentPDU& pdu);
  int QVX2SynchoFlag(CPDDocument* doc, CPDPagePDU& pdu);
  // Tell every client what is recorded (not recorded themselves); 1.
  int QVX2SynchoRecdInfoToAll(unsigned long docId, unsigned long pageCount);
  int QVX2SynchoOnePageRecdInfoToAll(unsigned long docId, unsigned long page);
  // Record a closed document, a switch to a document (with recordDoc
  // also its header and pages, when not there yet) and a switch to a page
  // (with recordDoc also the document's header and that page). tocInfo
  // asks for table-of-contents entries. 1; a page switch while not
  // recording answers 0.
  int QVX2OnDelDocument(unsigned long docId);
  int QVX2OnSwitchDocument(unsigned long docId, unsigned char recordDoc, unsigned char tocInfo);
  int QVX2OnSwitchPage(unsigned long docId, unsigned long page, unsigned char recordDoc,
                       unsigned char tocInfo);
  // One annotation or pointer object of a page, with the priority it goes at.
  struct tagNS_OBJCREATE {
    uint32_t dwPage;
    int32_t nPriority;
    CPDIDObject* pObject;
    uint32_t dwDocID;
  };
  // Records a page's annotation objects one by one: 1, or 0 for no
  // document or a page without annotations.
  int QVX2OnAnnotPage(CPDDocument* doc, unsigned long page);
  // Records one object (pointer or annotation PDU with the object behind
  // it, enciphered under PKI): 1, or 0 for no object or one that cannot be
  // written.
  int QVX2RecordAnnotObject(tagNS_OBJCREATE& objCreate);
  // Records the current zoom; 1.
  int QVX2OnChangeCurrentZoom(float& zoom);
  // Records the clearing of every page's drawings: 1, or 0 when not recording.
  int QVX2OnClearDrawing(CPDDocument* doc);
  // Records, per document of the application, the rotations kept while
  // the recording was paused, and forgets those of closed documents; 1.
  int QVX2StartRecord();
  // Records one kept rotation; 1.
  int QVX2RecordPDU(tagPDCachedPDUItem& item);
  // Hands the archive's bytes to the recorder as one payload record while
  // recording; false when not recording or when the record was dropped
  // (traced here once).
  bool QvxRecord(CPDMemArchive& ar, unsigned char pduType, unsigned char eventType,
                 unsigned long docId, unsigned long pageId, unsigned long objId = kNone,
                 unsigned long param1 = kNone, const char* toc = nullptr,
                 unsigned long target = 0, short priority = 2);
  // ---- received documents, animation events, settings, sync end ---------------------------
  // A new-document PDU (action 1) with the archive behind its record: the
  // document header and tab title follow. A course-material file opened
  // under the id takes the title; otherwise a document is made from the
  // header. A header that cannot be read makes none.
  void OnNewDocumentReceive(CPDDocumentPDU* pdu, CPDMemArchive& ar, unsigned long senderId);
  // An animation-context event for a page of an open document.
  void OnAnimEventReceive(CPDMemArchive& ar, unsigned char fromServer);
  void OnDocumentSettingsReceive(CPDMemArchive& ar);
  // userId answered (or left) a viewport synchronisation: on the
  // presenter, the last one listed re-enables the sync control.
  void OnReceiveSyncEnd(unsigned long userId);
  // Applies the rotation degree that follows in the archive to a page:
  // false without a document, a degree or with degree 0xFFFF; a changed
  // degree is undoable.
  bool SyncRotationDegree(CPDMemArchive& ar, CPDDocument* doc, unsigned short pageNo);
  // Clears a page's annotations (and the undo and redo stacks), or every
  // pointer of a document; the views are told either way. 0 for an
  // unknown document, else 1.
  int HandleDeleteAllAnnotation(unsigned long pageId, unsigned long documentId);
  void HandleDeleteAllPointer(unsigned long documentId);
  // Asks the server for one page of an imported document (a page PDU,
  // action 9, with userId as its parameter).
  void RequestPageDataFromServer(unsigned short pageNo, unsigned long documentId,
                                 unsigned long userId);

 private:
  void SendCommand(int command, unsigned long value);
  // Enrols with a fresh local user record of that type.
  void Enroll(unsigned long userType, unsigned long rosterState);
  // One live pass over the transaction queues; false when it stopped early.
  bool PumpTransactions();
  // Live: the four block queues from their heads; false at a refusal.
  bool PumpBlocks();
  // Playback: the two request queues, refused entries left in place.
  void PumpPlaybackRequests();
  int QueueBlock(BlockQueueKind kind, CPDDataBlock* block);
  int QueueMissingBlocks(BlockQueueKind kind, CPDArrayBase<CPDDataBlock*, 16>& blocks);
  // An engine call of one entity whose result is only logged; 1 without an engine, else 0.
  int EngineFirst(int (IArmNodeController::*call)(unsigned long, unsigned long),
                  const wchar_t* name, unsigned long id);
  // Appends a copy of the bytes to the priority's queue; 1, or 0 when
  // dropped (bad priority, no bytes, the disconnected cap).
  int Enqueue(const unsigned char* bytes, unsigned long length, short priority,
              unsigned long userId);
  // Serialises a request for the session data and queues it, flushing.
  void SendRequestUpdateSessionData(unsigned long userField, unsigned long param,
                                    unsigned long to);
  void AddRosterMembers(const ARMApeRoster& entry);
  void RemoveRosterMembers(const ARMApeRoster& entry);
  void RecountUsers();
  // Type 6 and 12 take effect only from the server or the presenter.
  bool IsSessionAuthority(unsigned long senderId) const;
  // The sender of a replayed PDU; it is never this user, the server or the
  // presenter.
  static constexpr unsigned long kReplaySender = 0xFFFFFFFF;
  bool IsFromServer(unsigned long senderId) const {
    return senderId != kReplaySender && senderId == m_dwServerID;
  }
  int OnApplicationPdu(CPDMemArchive& ar);
  int OnPrivilegePdu(CPDMemArchive& ar, unsigned long senderId);
  int OnUpdateSessionDataPdu(CPDMemArchive& ar, unsigned long senderId);
  int OnReorderDocPdu(CPDMemArchive& ar);
  int OnQvxInfoPdu(CPDMemArchive& ar);
  // The document family: new, closed, switched and renamed documents.
  int OnDocumentPdu(CPDMemArchive& ar, unsigned long senderId);
  void OnSwitchDocumentReceive(CPDDocumentPDU& pdu, unsigned long senderId);
  void OnDeleteDocumentReceive(CPDDocumentPDU& pdu, unsigned long senderId);
  void OnRenameDocumentReceive(CPDDocumentPDU& pdu, CPDMemArchive& ar);
  // The page family: appended, switched and rotated pages; sharing-object
  // tables; a file import's begin and end. -1 for a record that cannot be
  // read or a page whose trailing data is cut short.
  int OnPagePdu(CPDMemArchive& ar, unsigned long senderId);
  void OnSwitchPageReceive(CPDDocument& doc, CPDPagePDU& pdu, bool fromServer);
  int OnAppendPageReceive(CPDDocument& doc, CPDPagePDU& pdu, CPDMemArchive& ar, bool fromServer,
                          bool content);
  void OnRotatePageReceive(CPDDocument& doc, CPDPagePDU& pdu);
  int OnObjectTablePdu(CPDMemArchive& ar);
  int OnBeginImportPdu(CPDMemArchive& ar);
  int OnEndImportPdu(CPDMemArchive& ar);
  // The view family, entered with the dispatcher's output lock, which it
  // releases before it answers or hands a synchronisation on.
  int OnViewPdu(CPDMemArchive& ar, unsigned long senderId, COutputLock& lock);
  int OnNeedSyncReceive(CPDDocument& shown, CPDViewingPDU& pdu, CPDMemArchive& ar,
                        unsigned long senderId, COutputLock& lock);
  // The animation-event, slide-status and automatic-advance families.
  int OnAnimationEventPdu(CPDMemArchive& ar, unsigned long senderId);
  int OnSlideStatusPdu(CPDMemArchive& ar);
  int OnAdvancePagePdu(CPDMemArchive& ar);
  // The annotation and pointer families; priority is the received data's.
  // -1 for a record that cannot be read or an annotation of a type that is
  // not one.
  int OnAnnotationPdu(CPDMemArchive& ar, short priority);
  int OnPointerPdu(CPDMemArchive& ar, short priority);
  // The laser-pointer family: the spot is drawn only over the active
  // document's shown page; a hide acts whatever page it names. -1 for a
  // record that cannot be read.
  int OnLaserPointerPdu(CPDMemArchive& ar);
  // Records the archive's bytes as one payload while recording; the
  // payload borrows them for the call. False when not recording.
  // Appends a title as a 32-bit length and its UTF-8 bytes, enciphered
  // under PKI; length 0 for an empty title or one that cannot be enciphered.
  static void AppendTitle(CPDArchive& ar, const std::string& utf8);
  // Writes an object's PDU (pointer or annotation, action 1) with the
  // object behind it, enciphered under PKI; false when it cannot be
  // written. pduType and pointer say which it was.
  bool WriteObjectPdu(const tagNS_OBJCREATE& objCreate, CPDMemArchive& ar,
                      unsigned char& pduType, bool& pointer);
  // The page header behind a page PDU (enciphered under PKI with the
  // PDU's flag), then the page title as the PDU carries it: with slide
  // names only, enciphered under PKI. Returns the page's UTF-8 title.
  std::string AppendPageHeaderAndTitle(CPDMemArchive& ar, CPDDocument& doc,
                                       CPDWbPageHeader& header, unsigned long page,
                                       unsigned char cryptFlag);
  // Uploads the sharing-object tables a page header refers to: each block
  // without an entity id gets one, and each table whose block got one an
  // item of the document. mark: the blocks go into the recording.
  void UploadSharingTables(CPDDocument& doc, CPDWbPageHeader& header, bool mark,
                           unsigned long page);
  // The whole-page annotation PDU (action 6: tables, then pointers);
  // false for a page without annotations or one that cannot be written.
  bool WriteAnnotPagePdu(CPDDocument& doc, unsigned long page, CPDMemArchive& ar,
                         unsigned char& pduType);
  // Records a whole-page annotation PDU as one record while it stays
  // within the record size limit, else the page's objects one by one.
  void RecordAnnotPage(CPDDocument& doc, unsigned long page, CPDMemArchive& ar,
                       unsigned char pduType);
  // Queues the archive's bytes (priority 2, pumped at once) and, with an
  // event type (not -1) while recording, records the same bytes.
  void SendAndRecord(CPDMemArchive& ar, unsigned char pduType, unsigned long target, int event,
                     unsigned long docId, unsigned long pageId);

  CPDObject* m_pCmdTarget = nullptr;
  int32_t m_nReentrance = 0;
  TransactionQueue m_transactions[kPriorities];
  TransactionQueue m_javaTransactions[kPriorities];
  std::vector<std::unique_ptr<CDvUser>> m_users;
  int32_t m_nJavaUserCount = 0;
  int32_t m_nApplicationProtocol = 6;
  uint32_t m_dwServerID = kNoServer;
  int32_t m_nServerPos = -1;
  uint32_t m_dwPresenterID = 0;
  uint32_t m_dwReplyToUserID = 0;
  uint32_t m_bSync = 0;
  uint32_t m_bShowAnimation = 1;
  int32_t m_bConnection = 0;
  CDvArmContext m_oArmContext;
  IArmNodeController* m_pArmEngine = nullptr;
  uint32_t m_dwTransport[2] = {0, 0};
  uint8_t m_bReceivedView = 0;
  CDvArmModule m_oArmModule;
  CPDQvxRecord m_oRecorder;
  CPDQvxRecord* m_pRecorder = &m_oRecorder;
  uint8_t m_bNotifyOnViewMode = 1;
  CDvArmCipher m_oCipher;
  CPDQvxCachedPDUMgr<tagPDCachedPDUItem> m_oCachedPDUs;
  BlockQueue m_blockQueues[4];
  std::vector<uint32_t> m_pendingSyncUsers;
  tagDvSharedDataInfo m_oSendFirst;
  tagDvSharedDataInfo m_oRequestFirst;
};
