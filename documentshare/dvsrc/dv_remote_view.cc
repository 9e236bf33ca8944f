/*
 * Drives the conference connection as a chain of engine calls and callbacks: Initialize leads to
 * ConnectConfirm, ConferenceJoinConfirm, ApeAttachConfirm and ApeEnrollConfirm, each starting the
 * next step. Outgoing PDUs are copied into priority queues, and Crack empties them into the engine
 * once the connection status is non-zero. Roster callbacks keep the user list, from which the
 * server and presenter ids are learned. Those ids and the channel id in the conference context let
 * the pump resolve symbolic destinations. Cleanup undoes the connection and drops the engine
 * pointer, so a new engine must be set before the view can connect again.
 */
#include "documentshare/dvsrc/dv_remote_view.h"

#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_user.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "platform/base/encoding.h"

namespace {

// Bounds the wait of a PDU queued without a flush: while connected, it goes out at the latest
// around the next tick, unless something ahead of it is held back.
constexpr double kTickSeconds = 0.25;
// A tick may come this much early on a wake of the loop that comes anyway.
constexpr platform::Duration kTickLeeway = std::chrono::milliseconds(125);

// The conference name as the engine takes it: NUL-terminated UTF-8.
std::vector<char> ConferenceNameUtf8(const CDvArmContext& context) {
  // A null name and a failed conversion both end as an empty string, so the result is then just
  // the terminator and data() is still a valid C string. The engine calls take a non-const char*,
  // hence a writable vector, which the caller must keep alive for the length of the call.
  std::string utf8;
  if (const wchar_t* name = context.GetConferenceName()) {
    if (!platform::text::WideToUtf8(name, utf8)) utf8.clear();
  }
  std::vector<char> out(utf8.begin(), utf8.end());
  out.push_back('\0');
  return out;
}

// A writable array rather than a literal, because the resource record passed to ApeEnroll holds a
// plain char pointer to it.
char kSessionResourceName[] = "c_session_id";

}  // namespace

// The cipher is a member, yet it is registered globally with CPDCrypto by address, so the
// destructor has to take it out again before the member dies.
CDvRemoteView::CDvRemoteView(CDvApp& app) : CPDView(&app), m_oCipher(*this) {
  SetViewType(4);
  CPDCrypto::SetCipher(&m_oCipher);
  InitializeDvRemoteViewData();
  m_nServerPos = -1;
  m_bNotifyOnViewMode = 1;
}

CDvRemoteView::~CDvRemoteView() {
  // The embedded-object runtime must not keep reaching a view that is gone.
  if (CPDComm::GetRemoteView() == this) CPDComm::SetRemoteView(nullptr);
  // Runs while the cipher is still registered, so the engine teardown inside it happens with the
  // same crypto setup as the session had.
  ReleaseDvRemoteViewData();
  // Cleared only when it is still this view's own: if another view has registered its cipher
  // since, that registration must survive.
  if (CPDCrypto::GetCipher() == &m_oCipher) CPDCrypto::SetCipher(nullptr);
}

// Puts the session state back to its start values and installs the tick. It overwrites the engine
// pointer without destroying the engine, so outside construction ReleaseDvRemoteViewData must run
// first, as DisEnroll does.
void CDvRemoteView::InitializeDvRemoteViewData() {
  m_pCmdTarget = nullptr;
  m_nReentrance = 0;
  m_pArmEngine = nullptr;
  m_dwTransport[0] = m_dwTransport[1] = 0;
  SetConnectionStatus(0);
  m_nJavaUserCount = 0;
  m_dwServerID = kNoServer;
  m_dwPresenterID = 0;
  m_dwReplyToUserID = 0;
  m_bSync = 0;
  m_bShowAnimation = 1;
  m_bReceivedView = 0;
  m_nApplicationProtocol = 6;
  m_oSendFirst = tagDvSharedDataInfo{};
  m_oRequestFirst = tagDvSharedDataInfo{};
  if (const TimerRef tick = Install(kTickSeconds, kTickSeconds))
    platform::RunLoop::Current().SetLeeway(tick, kTickLeeway);
}

void CDvRemoteView::ReleaseDvRemoteViewData() {
  Uninitialize();
  Remove(0);
}

// Cleanup comes first because cancelling requests and leaving the conference need the engine; only
// then are the users, both sets of transaction queues and the block queues emptied. Anything still
// queued is discarded, not sent.
int CDvRemoteView::Uninitialize() {
  Cleanup();
  while (!m_users.empty()) m_users.pop_back();
  for (int p = 0; p < kPriorities; ++p) FlushJavaChannelTransactionQueue(p);
  for (int p = 0; p < kPriorities; ++p) FlushTransactionQueue(p);
  FlushAllDataBlockQueues();
  return 0;
}

// Leaves the session and returns to the unconnected start state. The engine and the command target
// are both null afterwards, so the owner must set them again before calling Initialize.
void CDvRemoteView::DisEnroll() {
  ReleaseDvRemoteViewData();
  InitializeDvRemoteViewData();
}

// The context is filled before the engine is checked, so a call without an engine still stores its
// values although it answers 1. The later steps read the conference name, handle and node id back
// from that context, not from arguments.
int CDvRemoteView::Initialize(const wchar_t* serverAddress, unsigned short confHandle,
                              unsigned long sessionHandle, unsigned long nodeId,
                              const wchar_t* confName, const wchar_t* clientInfo) {
  m_oArmContext.SetServerAddress(serverAddress);
  m_oArmContext.SetSessionHandle(sessionHandle);
  m_oArmContext.SetConferenceHandle(confHandle);
  m_oArmContext.SetConferenceName(confName);
  m_oArmContext.SetNodeID(nodeId);
  m_oArmContext.SetClientInfo(clientInfo);
  if (m_pArmEngine == nullptr) return 1;
  char noName[] = "";
  const int result = m_pArmEngine->Connect(this, noName, nullptr, 0, 0);
  if (result == 0) return 0;
  // An engine that is already connected counts as success, and the confirm handler is called
  // directly so that the join step still follows.
  if (result == kAlreadyConnected) {
    ConnectConfirm(0, m_oArmContext.GetNodeID());
    return 0;
  }
  DvReportCommError(kErrConnect);
  return result;
}

// Undoes the connection in reverse order: detach, leave the conference, disconnect, destroy. The
// name and handles come from the context, which must still be filled. With no engine only the
// cancelling and the status change remain, so calling it twice does no further engine work.
CDvRemoteView* CDvRemoteView::Cleanup() {
  CancelAllRequestsForSharedData();
  // Status 0 is set before the engine calls so that a callback arriving during the teardown finds
  // Crack and SendData refusing to send.
  SetConnectionStatus(0);
  if (m_pArmEngine != nullptr) {
    // The handle is 0 when attaching never succeeded or when ApeDetachIndication has cleared it;
    // there is then nothing to detach.
    if (m_oArmContext.GetApeHandle() != 0) m_pArmEngine->ApeDetach(m_oArmContext.GetApeHandle());
    std::vector<char> name = ConferenceNameUtf8(m_oArmContext);
    m_pArmEngine->ConferenceLeaveRequest(name.data(), m_oArmContext.GetConferenceHandle(), this);
    m_pArmEngine->Disconnect(this, 1);
    m_pArmEngine->Destroy();
  }
  m_pArmEngine = nullptr;
  return this;
}

void CDvRemoteView::ResetDoc() {
  if (auto* doc = dynamic_cast<CPDDocument*>(GetWbDoc())) doc->ResetDoc();
}

int CDvRemoteView::SetProxyUserName(const wchar_t* name) {
  m_oArmContext.SetUserName(name);
  return 1;
}

int CDvRemoteView::SetProxyUserPassword(const wchar_t* password) {
  m_oArmContext.SetUserPassword(password);
  return 1;
}

void CDvRemoteView::SetConnectionStatus(int status) {
  m_bConnection = status;
  PDLog::DebugInfo(L"CDvRemoteView::SetConnectionStatus,m_bConnection = %d", status);
}

void CDvRemoteView::TimeTick() {
  if (m_pArmEngine != nullptr) m_pArmEngine->Config(101, 0);
}

// Without a command target the command is dropped, not kept for later.
void CDvRemoteView::SendCommand(int command, unsigned long value) {
  if (m_pCmdTarget != nullptr) m_pCmdTarget->OnCommand(command, value);
}

// ---- connection sequence ------------------------------------------------------------------

int CDvRemoteView::ConnectConfirm(short result, unsigned long nodeId) {
  if (result != 0) {
    DvReportCommError(kErrConnect);
  } else if (m_pArmEngine != nullptr) {
    std::vector<char> name = ConferenceNameUtf8(m_oArmContext);
    const int join =
        m_pArmEngine->ConferenceJoinRequest(name.data(), m_oArmContext.GetConferenceHandle(), this, 3);
    // Already being a member is handled like a fresh join: the confirm handler is called here with
    // result 0, which goes on to attach.
    if (join == kAlreadyJoined) {
      ConferenceJoinConfirm(m_oArmContext.GetConferenceHandle(), name.data(), 0, nodeId);
    } else if (join != 0) {
      DvReportCommError(kErrJoin);
    }
  }
  // Reached on every path, including a failed connect or join.
  CPDCrypto::Initialize();
  return 0;
}

int CDvRemoteView::ConferenceJoinConfirm(unsigned short /*confHandle*/, char* /*confName*/,
                                         short result, unsigned long /*nodeId*/) {
  if (result != 0) {
    DvReportCommError(kErrJoin);
    return 0;
  }
  if (m_pArmEngine == nullptr) return 0;
  std::vector<char> name = ConferenceNameUtf8(m_oArmContext);
  unsigned long handle = 0;
  // Only starts the attach; the user id arrives later through ApeAttachConfirm, which continues
  // the sequence with the enrolment.
  if (m_pArmEngine->ApeAttach(this, name.data(), m_oArmContext.GetConferenceHandle(), &handle) ==
      0) {
    m_oArmContext.SetApeHandle(handle);
  } else {
    DvReportCommError(kErrAttach);
  }
  return 0;
}

int CDvRemoteView::ApeAttachConfirm(unsigned long apeHandle, short result, unsigned long userId) {
  if (result != 0) {
    DvReportCommError(kErrAttach);
    return 0;
  }
  // Must precede Enroll, which writes this id into the user record that the other participants
  // receive through the roster.
  m_oArmContext.SetUserID(userId);
  // The handle is normally stored when ApeAttach returns. If the confirm arrives from within that
  // call, the context still holds 0 and Enroll would use it, so it is taken from the callback
  // here.
  if (m_oArmContext.GetApeHandle() == 0) m_oArmContext.SetApeHandle(apeHandle);
  // Without a whiteboard document this user is not the presenter.
  Enroll(CDvUser::kAttendee, 0);
  return 0;
}

// Describes the local user in a serialised CDvWinUser record, the same form AddRosterMembers reads
// from other members, and asks for one session resource of kind 1. The record and the resource are
// locals, so their addresses are good only until this function returns. SetRosterState calls it
// again to publish a new state.
void CDvRemoteView::Enroll(unsigned long userType, unsigned long rosterState) {
  if (m_pArmEngine == nullptr) return;
  CDvWinUser user;
  user.SetUserType(userType);
  user.SetNodeID(m_oArmContext.GetNodeID());
  user.SetUserID(m_oArmContext.GetUserID());
  CPDMemArchive record;
  user.SerializeToArchive(record);
  tagArmSessionResource resource{1, kSessionResourceName, 1, 0};
  const int result = m_pArmEngine->ApeEnroll(
      m_oArmContext.GetApeHandle(), static_cast<short>(m_nApplicationProtocol),
      m_oArmContext.GetSessionHandle(), m_oArmContext.GetSessionData(), 1, &resource,
      record.GetBuffer(), static_cast<unsigned long>(record.GetArchiveSize()), rosterState);
  if (result != 0) DvReportCommError(kErrEnroll);
}

int CDvRemoteView::ApeEnrollConfirm(unsigned long /*apeHandle*/, short result,
                                    short resourceCount, tagArmSessionResource* resources) {
  if (result != 0) {
    DvReportCommError(kErrEnroll);
    return 0;
  }
  // Kind 1 is what Enroll asked for. Its value serves as both session id and channel id; until a
  // non-zero channel id is stored, PumpTransactions holds back PDUs meant for the channel.
  if (resourceCount > 0 && resources != nullptr && resources[0].m_wKind == 1) {
    m_oArmContext.SetSessionID(resources[0].m_dwValue);
    m_oArmContext.SetChannelID(resources[0].m_dwValue);
  }
  // Opens the pump, and comes before the command so that a target reacting to the attach can
  // already send. PDUs queued while disconnected leave on the next Crack.
  SetConnectionStatus(1);
  SendCommand(kCmdSessionAttached, m_oArmContext.GetUserID());
  m_pRecorder->OnStartRecord(m_oArmContext.GetConferenceID(), this, GetApp());
  return 0;
}

int CDvRemoteView::SetRosterState(long state) {
  if (m_pArmEngine == nullptr) return 0;
  Enroll(CDvUser::kAttendee, static_cast<unsigned long>(state));
  return 1;
}

// ---- other callbacks ----------------------------------------------------------------------

int CDvRemoteView::ApeDataIndication(unsigned long /*apeHandle*/, unsigned long senderId,
                                     unsigned long /*channelId*/, short priority,
                                     unsigned char* data, unsigned long length) {
  DataIndication(priority, data, length, senderId);
  return 0;
}

int CDvRemoteView::ApeDetachIndication(unsigned long /*apeHandle*/, short reason) {
  // Clearing the handle keeps a later Cleanup from detaching a second time.
  m_oArmContext.SetApeHandle(0);
  DetachIndication(reason);
  return 0;
}

int CDvRemoteView::DetachIndication(short reason) {
  PDLog::DebugInfo(L"DetachIndication reason=%x", static_cast<int>(reason));
  SetConnectionStatus(0);
  SendCommand(kCmdSessionDetached, 0);
  return 0;
}

int CDvRemoteView::TransportStatusIndication(short status, unsigned long value) {
  if (status == 1) {
    // The counters are 32 bits wide and wrap to 0 past 4294967295. Status values other than 1 and
    // 2 change nothing.
    m_dwTransport[0] += static_cast<uint32_t>(value);
    SendCommand(kCmdTransportStatus1, 0);
  } else if (status == 2) {
    m_dwTransport[1] += static_cast<uint32_t>(value);
    SendCommand(kCmdTransportStatus2, 0);
  }
  return 0;
}

// Besides sending what was queued without a flush, the tick is the retry for entries that an
// earlier pass had to leave in the queue.
void CDvRemoteView::OnTick(TimerRef /*timer*/) { Crack(0); }

// ---- playback ---------------------------------------------------------------------------

int CDvRemoteView::QVX_InitArm(IArmNodeController* engine) {
  if (!QvxGetPlayingMode()) return 0;
  m_pArmEngine = engine;
  SetConnectionStatus(engine != nullptr ? 1 : 0);
  m_dwPresenterID = kPlaybackPresenter;
  return 1;
}

// Status 0 and 3 start recording, 1 and 2 stop it, and the pause flag is then set for 2 alone. So
// 2 stops and marks paused, 0 starts and clears the mark, and any other value only clears it.
int CDvRemoteView::QvxDoCommand(unsigned long status, unsigned long, unsigned long) {
  if (m_pCmdTarget == nullptr) return -1;
  const unsigned long conference = m_oArmContext.GetConferenceID();
  if (status == 0 || status == 3) {
    m_pRecorder->StartRecording(conference, this, GetApp());
  } else if (status == 1 || status == 2) {
    m_pRecorder->StopRecording(conference, this, GetApp());
  }
  m_pRecorder->SetPause(status == 2);
  return 0;
}

// ---- transactions -----------------------------------------------------------------------

CDvRemoteView::TransactionQueue* CDvRemoteView::GetTransactions(int priority) {
  return priority >= 0 && priority < kPriorities ? &m_transactions[priority] : nullptr;
}

CDvRemoteView::TransactionQueue* CDvRemoteView::GetJavaTransactions(int priority) {
  return priority >= 0 && priority < kPriorities ? &m_javaTransactions[priority] : nullptr;
}

int CDvRemoteView::GetTransactionQueueLength(int priority) {
  TransactionQueue* queue = GetTransactions(priority);
  return queue != nullptr ? static_cast<int>(queue->size()) : 0;
}

// Adds up the archives on each call rather than keeping a running total, so the cost grows with
// the queue. Enqueue needs it only while disconnected, where the queue is capped.
int CDvRemoteView::GetTransactionQueueByteLength(int priority) {
  TransactionQueue* queue = GetTransactions(priority);
  if (queue == nullptr) return 0;
  size_t total = 0;
  for (const auto& t : *queue) total += static_cast<size_t>(t->GetArchive().GetArchiveSize());
  return static_cast<int>(total);
}

void CDvRemoteView::FlushTransactionQueue(int priority) {
  if (TransactionQueue* queue = GetTransactions(priority)) queue->clear();
}

void CDvRemoteView::FlushJavaChannelTransactionQueue(int priority) {
  if (TransactionQueue* queue = GetJavaTransactions(priority)) queue->clear();
}

int CDvRemoteView::SendPdu(unsigned char* bytes, unsigned long length, short priority,
                           unsigned long userId, unsigned char flush) {
  // The channel id may itself still be 0 before enrolment. That equals kToChannel, so the entry
  // stays symbolic and the pump resolves it once the id is known.
  const int queued =
      Enqueue(bytes, length, priority, userId != kToChannel ? userId : m_oArmContext.GetChannelID());
  if (flush != 0) Crack(0);
  return queued;
}

int CDvRemoteView::SendPdu(CPDNetworkPDU* pdu, short priority, unsigned long userId) {
  if (m_pArmEngine == nullptr) return 1;
  if (pdu == nullptr) return 0;
  CPDMemArchive ar;
  // Only the low byte of the PDU type goes into the 16-bit field, so its high byte is always 0.
  ar << static_cast<unsigned short>(0x0100) << static_cast<unsigned short>(pdu->GetPDUType() & 0xFF);
  // A PDU that could not be written (its payload not enciphered) is not sent.
  int queued = 0;
  if (pdu->SerializeToArchive(ar, nullptr, 3)) {
    queued = Enqueue(ar.GetBuffer(), static_cast<unsigned long>(ar.GetArchiveSize()), priority, userId);
  }
  // Pumps even when this PDU was dropped, so older entries still get their chance.
  Crack(0);
  return queued;
}

int CDvRemoteView::SendPdu(CPDNetworkPDU* pdu, short priority) {
  return SendPdu(pdu, priority, m_oArmContext.GetChannelID());
}

int CDvRemoteView::Enqueue(const unsigned char* bytes, unsigned long length, short priority,
                           unsigned long userId) {
  TransactionQueue* queue = GetTransactions(priority);
  // Copying the bytes into the transaction's own archive lets callers pass stack or archive
  // buffers that are gone before the pump runs.
  std::unique_ptr<CPDTransaction> t = AllocTransaction();
  if (t == nullptr) return 0;
  bool fits = queue != nullptr && bytes != nullptr && length > 0;
  // The cap holds only while disconnected, since the pump cannot drain the queues then. The length
  // is compared with the limit first so that the subtraction cannot wrap: with a limit of 16777216
  // and a length of 1000, up to 16776216 bytes may already be queued.
  if (fits && m_bConnection == 0) {
    const size_t queuedBytes = static_cast<size_t>(GetTransactionQueueByteLength(priority));
    fits = queue->size() < kMaxQueuedTransactions && length <= kMaxQueuedBytes &&
           queuedBytes <= kMaxQueuedBytes - length;
  }
  if (!fits || static_cast<unsigned long>(t->GetArchive().Write(bytes, length)) != length) return 0;
  t->SetPriority(priority);
  t->SetUserID(userId);
  queue->push_back(std::move(t));
  return 1;
}

// Takes a final user id: kToServer and kToChannel are resolved by PumpTransactions, not here. Any
// non-zero answer, -1 included, makes the pump keep the transaction.
int CDvRemoteView::SendData(short priority, unsigned char* data, unsigned long length,
                            unsigned long userId) {
  if (m_bConnection == 0 || m_pArmEngine == nullptr) return -1;
  PreSendData(&priority, data, length, userId, nullptr);
  CPDCrypto::EncryptEntirePDU(false);
  return m_pArmEngine->ApeSendData(m_oArmContext.GetApeHandle(), userId, priority, data, length,
                                   0, 1);
}

void CDvRemoteView::ClearCommStackQueuedData(short priority) {
  if (m_bConnection == 0 || m_pArmEngine == nullptr) return;
  CPDCrypto::EncryptEntirePDU(false);
  const int result = m_pArmEngine->ApeSendData(m_oArmContext.GetApeHandle(),
                                               m_oArmContext.GetChannelID(), priority, nullptr,
                                               0xFFFFFFFFul, 0, 1);
  if (result != 0) PDLog::DebugError(L"ClearCommStackQueuedData failed %d", result);
}

// Drains priority 0 completely before 1, and so on up to 3, keeping the order within each queue.
// The first entry that cannot be resolved or is refused ends the whole pass, lower-ranked queues
// included, so nothing overtakes it.
bool CDvRemoteView::PumpTransactions() {
  for (int p = 0; p < kPriorities; ++p) {
    TransactionQueue& queue = m_transactions[p];
    while (!queue.empty()) {
      // Taken out while the engine has it, so that a callback that flushes
      // the queue cannot free it under the call.
      std::unique_ptr<CPDTransaction> owned = std::move(queue.front());
      queue.pop_front();
      CPDTransaction& t = *owned;
      unsigned long to = t.GetUserID();
      bool unresolved = false;
      // For example, an entry for 0xFFFF goes to user 7 once the roster has named 7 as the server.
      // While the server id is itself still 0xFFFF, the entry counts as unresolved.
      if (to == kToServer) {
        to = GetServerID();
        unresolved = to == kNoServer;
      } else if (to == kToChannel) {
        to = m_oArmContext.GetChannelID();
        unresolved = to == 0;
      }
      if (unresolved) {
        // Goes back to the front with its symbolic id untouched, so the next pass resolves it
        // afresh.
        queue.push_front(std::move(owned));
        return false;
      }
      // Stored before sending, so an entry that is refused and put back keeps the real id on its
      // next attempt.
      t.SetUserID(to);
      CPDMemArchive& ar = t.GetArchive();
      if (SendData(t.GetPriority(), ar.GetBuffer(), static_cast<unsigned long>(ar.GetArchiveSize()),
                   to) != 0) {
        PDLog::DebugError(L"Send failed");
        queue.push_front(std::move(owned));
        return false;
      }
    }
  }
  return true;
}

int CDvRemoteView::Crack(int) {
  if (m_bConnection == 0) return 0;
  // An engine callback during a send may queue a PDU and flush. The nested call returns here and
  // leaves the entry to the running pass, which finds it if its queue has not been passed yet. If
  // priority 2 is being sent and a priority 0 entry arrives, that one waits for the next pass.
  if (m_nReentrance > 0) {
    PDLog::DebugInfo(L"CDvRemoteView::Crack reentrance!, reentrance=%d", m_nReentrance);
    return 0;
  }
  ++m_nReentrance;
  if (QvxGetPlayingMode()) {
    PumpPlaybackRequests();
  } else if (PumpTransactions()) {
    PumpBlocks();
  }
  --m_nReentrance;
  return 0;
}

// ---- session users ------------------------------------------------------------------------

int CDvRemoteView::FindUser(unsigned long userId) const {
  // The test lowers the unsigned index after comparing it: with three users it visits 2, 1 and 0,
  // and with none the body never runs.
  for (size_t i = m_users.size(); i-- > 0;) {
    if (m_users[i]->GetUserID() == userId) return static_cast<int>(i);
  }
  return -1;
}

CDvUser* CDvRemoteView::GetUserInfo(unsigned long userId) const {
  const int i = FindUser(userId);
  return i >= 0 ? m_users[static_cast<size_t>(i)].get() : nullptr;
}

int CDvRemoteView::GetUserCount() const {
  return m_users.empty() ? 0 : static_cast<int>(m_users.size()) - 1;
}

void CDvRemoteView::SendRequestUpdateSessionData(unsigned long userField, unsigned long param,
                                                 unsigned long to) {
  CPDRequestUpdateSessionDataPdu pdu(userField);
  pdu.SetParam(param);
  CPDMemArchive ar;
  if (!pdu.SerializeToArchive(ar, nullptr, 3)) return;
  // Flushes at once, so the request leaves in this call if the view is connected, no pass is
  // running and nothing ahead of it is held back.
  SendPdu(ar.GetBuffer(), static_cast<unsigned long>(ar.GetArchiveSize()), 2, to, 1);
}

void CDvRemoteView::OnRequestUpdateSessionData(unsigned long) {
  const unsigned long self = m_oArmContext.GetUserID();
  if (self == 0 || m_dwServerID == kNoServer) return;
  SendRequestUpdateSessionData(self, 0, m_dwServerID);
}

// Skips members without data, records that do not read back, recording users and ids already
// listed. The last check means that a repeated join adds no second entry.
void CDvRemoteView::AddRosterMembers(const ARMApeRoster& entry) {
  const uint16_t count = entry.m_wMemberCount;
  ARMApeMember* members = entry.m_pMembers;
  if (members == nullptr) return;
  for (uint16_t i = 0; i < count; ++i) {
    unsigned char* data = members[i].m_pData;
    const uint32_t length = members[i].m_dwDataLength;
    if (data == nullptr || length == 0) continue;
    // The record is read only within the member's own data.
    CPDMemArchive ar(data, length, 0);
    auto user = std::make_unique<CDvWinUser>();
    if (user->SerializeFromArchive(ar) != 1) continue;
    if (user->GetUserType() == CDvUser::kRecordingUser) continue;
    if (FindUser(user->GetUserID()) >= 0) continue;
    // Read before the move, because the pointer is null once the list owns the user.
    const bool server = user->GetUserType() == CDvUser::kServer;
    m_users.push_back(std::move(user));
    if (server) m_nServerPos = static_cast<int32_t>(m_users.size()) - 1;
    // A presenter would now send the newcomer the session data; without a
    // whiteboard document this user is not the presenter.
  }
}

void CDvRemoteView::RemoveRosterMembers(const ARMApeRoster& entry) {
  const uint16_t count = entry.m_wMemberCount;
  ARMApeMember* members = entry.m_pMembers;
  if (members == nullptr) return;
  for (uint16_t i = 0; i < count; ++i) {
    const int index = FindUser(members[i].m_dwUserID);
    if (index < 0) continue;
    // Moved out before the erase so that the object is still alive for the type test and the
    // notification below.
    std::unique_ptr<CDvUser> user = std::move(m_users[static_cast<size_t>(index)]);
    m_users.erase(m_users.begin() + index);
    // Keeps the server's index on the same entry after the list closes up: with the server at 3,
    // removing entry 1 makes it 2.
    if (m_nServerPos >= 0 && index < m_nServerPos) --m_nServerPos;
    if (user->GetUserType() == CDvUser::kServer) {
      m_nServerPos = -1;
    } else {
      NotifyObjectsRosterChange(user.get(), 1);
    }
  }
}

// Counts afresh from the whole list after each roster change instead of adjusting the old numbers.
// Server entries are left out of the counts, and the Mac count is only logged.
void CDvRemoteView::RecountUsers() {
  int java = 0, mac = 0;
  bool showAnimation = true;
  for (size_t i = 0; i < m_users.size(); ++i) {
    CDvUser& user = *m_users[i];
    const unsigned long type = user.GetUserType();
    if ((type & CDvUser::kServer) != 0) {
      // True only when no server was known before, so the session data is requested once on
      // discovery and not at every roster change. The id is stored first because the request is
      // addressed to it.
      const bool first = m_dwServerID == kNoServer;
      m_dwServerID = static_cast<uint32_t>(user.GetUserID());
      if (first) OnRequestUpdateSessionData(0);
      continue;
    }
    // The first presenter in the list is taken only while none is known; a presenter id already
    // set is not replaced here.
    if ((type & CDvUser::kPresenter) != 0 && m_dwPresenterID == 0) {
      m_dwPresenterID = static_cast<uint32_t>(user.GetUserID());
    }
    if (user.GetOsType() == CDvUser::kJavaOs) {
      ++java;
      // Animation is switched off when a user whose type is exactly presenter runs on the Java
      // platform; without one, each recount switches it on again.
      if (type == CDvUser::kPresenter) showAnimation = false;
    } else if (user.GetOsType() == CDvUser::kMacOs) {
      ++mac;
    }
  }
  m_nJavaUserCount = java;
  SetPresentationSettings(showAnimation ? 1 : 0);
  PDLog::DebugInfo(L"ApeRosterChanged users=%d java=%d mac=%d", GetUserCount(), java, mac);
}

int CDvRemoteView::ApeRosterChanged(unsigned long /*apeHandle*/, unsigned short /*confHandle*/,
                                    short added, short removed, short /*changed*/,
                                    ARMApeRoster* roster) {
  if (added == 0 && removed == 0) return 0;
  if (roster == nullptr) return 0;
  const unsigned long session = m_oArmContext.GetSessionHandle();
  // The array holds the joins first and the leaves behind them: with 2 added and 1 removed,
  // entries 0 and 1 are joins and entry 2 is a leave. Negative counts are treated as 0 so that
  // they cannot shift the start of the leaves.
  const int adds = added > 0 ? added : 0;
  const int leaves = removed > 0 ? removed : 0;
  for (int i = 0; i < adds; ++i) {
    // Entries of other sessions in the same conference are passed over, so the user list holds
    // only members of this one.
    if (roster[i].m_dwSessionHandle == session) AddRosterMembers(roster[i]);
  }
  for (int i = adds; i < adds + leaves; ++i) {
    if (roster[i].m_dwSessionHandle == session) RemoveRosterMembers(roster[i]);
  }
  RecountUsers();
  return 0;
}
