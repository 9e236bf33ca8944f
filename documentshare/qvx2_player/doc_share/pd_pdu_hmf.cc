/*
 * Sorts an object's recorded records into four lists and replays them to the live object as play
 * time moves. Jumps and synchronizing follow one path: skip a time already processed, check the
 * create time and that the page is up, then either replay the commands up to that time or block
 * until the object is ready. The dirty flag decides which commands go out: it is set when a record
 * is added, on set-up and tear-down and when time runs backwards, and interpreting a record clears
 * it. Requests from the live object come in through OnDataIndication, which passes them to the
 * user-data or the command handler. A blocked object that becomes ready repeats the last jump, so
 * what was held back is played then.
 */
#include "documentshare/qvx2_player/doc_share/pd_pdu_hmf.h"

#include <algorithm>
#include <vector>

#include "documentshare/dvsrc/qvx_doc_view.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/qvx2_player/doc_share/pd_pdu_doc.h"
#include "documentshare/qvx2_player/doc_share/pd_pdu_intp.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_parse.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm_disp.h"

namespace {

// Narrows ids and times to the 32 bits a node keeps, so that comparisons also hold where unsigned
// long has 64 bits.
uint32_t U32(unsigned long v) { return static_cast<uint32_t>(v); }

bool Is(const CPDPduIntp& r, unsigned char type, unsigned char event) {
  return r.GetType() == type && r.GetEventType() == event;
}

bool IsNodeCommand(const CPDPduIntp& r) { return Is(r, PD_PDU_TYPE_NODE_COMMAND, QVX_EVENTTYPE_UF_COMMAND); }

// One missing id is enough to rule a record out, so callers can use both parameters without
// testing them again.
bool HasRange(const CPDPduIntp& r) { return U32(r.GetExParam1()) != kPDNoID && U32(r.GetExParam2()) != kPDNoID; }

}  // namespace

// ---- CPDPduHmfBase ----

CPDPduHmfBase::CPDPduHmfBase(CPDPduPage& page, uint32_t objectId, uint32_t createTime)
    : m_nCreateTime(createTime), m_nObjectID(objectId), m_nPageID(page.GetID()), m_nDocID(page.GetDocID()),
      m_rPage(page) {}

CPDPduHmfBase::~CPDPduHmfBase() = default;

// Records go out in list order. Since interpreting clears the flag, a second dirty-only replay
// sends nothing until the records are marked again.
void CPDPduHmfBase::Replay(const std::vector<CPDPduIntp*>& records, IQVXDocView& view, bool dirtyOnly) {
  CPDPduTarget target(view);
  for (CPDPduIntp* r : records)
    if (!dirtyOnly || r->GetDirty() == 1) r->Interpret(&target);
}

void CPDPduHmfBase::MarkDirty(const std::vector<CPDPduIntp*>& records) {
  for (CPDPduIntp* r : records) r->SetDirty(1);
}

// Only commands and share information are marked: their replay looks at the dirty flag, while a
// request for all file information or file ids resends those lists whatever their flags say.
bool CPDPduHmfBase::Initialize(IQVXDocView&) {
  m_nPlayState = kPlayNormal;
  MarkDirty(m_vecCommands);
  MarkDirty(m_vecShareInfo);
  return true;
}

// The state left here makes a later jump that finds a node command pause the object after its
// seek, unless the state is changed first.
bool CPDPduHmfBase::Unitialize(IQVXDocView&) {
  m_nPlayState = kPlayUnitialized;
  MarkDirty(m_vecCommands);
  MarkDirty(m_vecShareInfo);
  return true;
}

// Whatever is not one of the three information kinds lands in the command list, so code walking
// that list has to test for real node commands. Null is accepted and ignored.
bool CPDPduHmfBase::AddPduIntp(CPDPduIntp* record) {
  if (record == nullptr) return true;
  if (record->GetType() == PD_PDU_TYPE_HMF_FOR_QVX && record->GetEventType() == QVX_EVENTTYPE_UF_NODE_FILEINFO) {
    m_vecFileInfo.push_back(record);
  } else if (record->GetType() == PD_PDU_TYPE_HMF_FOR_QVX &&
             record->GetEventType() == QVX_EVENTTYPE_UF_NODE_FILEIDS) {
    m_vecFileIds.push_back(record);
  } else if (record->GetType() == PD_PDU_TYPE_HMF_FOR_QVX &&
             record->GetEventType() == QVX_EVENTTYPE_UF_NODE_SHAREINFO) {
    m_vecShareInfo.push_back(record);
  } else {
    m_vecCommands.push_back(record);
  }
  record->SetDirty(1);
  return true;
}

// Searches from the end, so the latest added match wins: with node commands at 100, 300 and 500, a
// t of 400 gives the one at 300. This relies on records being added in time order. Null when none
// is early enough.
CPDPduIntp* CPDPduHmfBase::GetKeyCommand(uint32_t t) {
  for (auto it = m_vecCommands.rbegin(); it != m_vecCommands.rend(); ++it)
    if (IsNodeCommand(**it) && U32((*it)->GetTime()) <= t) return *it;
  return nullptr;
}

// Feeds the recorded PDU to this node itself, marked with kReplayedSender so that a handler can
// tell it from the live object's own. False only when the bytes cannot be attached.
bool CPDPduHmfBase::Play(CPDPduIntp& record, IQVXDocView& view) {
  CPDMemArchive ar;
  if (!record.GetPduData(ar)) return false;
  return OnDataIndication(ar.GetBuffer(), static_cast<unsigned long>(ar.GetArchiveSize()), 0, kReplayedSender,
                          view);
}

bool CPDPduHmfBase::OnDataIndication(const unsigned char* bytes, unsigned long length, short priority,
                                     uint32_t sender, IQVXDocView& view) {
  if (bytes == nullptr || length == 0) return true;
  CPDUReceiver rx(bytes, length);
  if (!rx.bValidPdu() || rx.GetPduType() != PD_PDU_TYPE_NODE_COMMAND) return true;
  const CPDNodePath& path = rx.GetPath();
  // The size test comes first because it guards the three index reads. A longer path still
  // matches, as only its first three ids are compared.
  if (path.GetSize() < 3 || U32(path[0]) != m_nDocID || U32(path[1]) != m_nPageID || U32(path[2]) != m_nObjectID)
    return true;
  return OnDataIndication(rx.GetCmdType(), rx.GetArchive(), priority, sender, view);
}

bool CPDPduHmfBase::OnDataIndication(NodeCmdType type, CPDUReadArchive& body, short priority, uint32_t sender,
                                     IQVXDocView& view) {
  // A data body cut short before its first record asks for nothing: a
  // partial header would read as room 0, the object's readiness.
  if (type == PD_NODECMD_PRIVATE_DATA) {
    CPDUReceiverPridata rx(body);
    if (!rx.Eof()) PreDispatchUserData(type, priority, sender, U32(rx.GetRoomID()), rx.GetOpt(), view);
  } else if (type == PD_NODECMD_PUBLIC_DATA) {
    CPDUReceiverPubdata rx(body);
    if (!rx.Eof()) PreDispatchUserData(type, priority, sender, U32(rx.GetRoomID()), rx.GetOpt(), view);
  } else {
    // The wrapper lives on the stack and refers to the caller's archive, so a handler must not
    // keep it beyond the call.
    CPDCommDispCmd disp(type, body, priority, sender);
    DispatchCommData(&disp, priority, sender, view);
  }
  return true;
}

bool CPDPduHmfBase::PreDispatchUserData(NodeCmdType, short, uint32_t, uint32_t room, UserDataOpt opt,
                                        IQVXDocView& view) {
  if (opt != PD_USERDATA_ASK_ALL) return true;
  switch (room) {
    case PD_PUBROOM_FILEINFO: Replay(m_vecFileInfo, view, false); break;
    case PD_PUBROOM_FILEDATAIDS: Replay(m_vecFileIds, view, false); break;
    // Share information already sent is skipped when asked for again; the two file lists go out
    // whole on each such request.
    case PD_PUBROOM_SHAREINFO: Replay(m_vecShareInfo, view, true); break;
    default: break;
  }
  return true;
}

bool CPDPduHmfBase::DispatchCommData(const CPDCommDisp*, short, uint32_t, IQVXDocView&) { return true; }

bool CPDPduHmfBase::SendData(const unsigned char* bytes, unsigned long length, IQVXDocView& view) {
  if (bytes == nullptr || length == 0) return true;
  // The view takes mutable bytes; it gets a copy of its own.
  std::vector<unsigned char> copy(bytes, bytes + length);
  view.QVX_OnDataIndication(0, copy.data(), length, 0xFFFFFFFF);
  return true;
}

// Addresses the PDU with the same three ids, in the same order, that OnDataIndication checks on
// the way in.
bool CPDPduHmfBase::SendData(NodeCmdType type, const CPDUBag& bag, IQVXDocView& view) {
  CPDNodePath path;
  path.Push(m_nDocID);
  path.Push(m_nPageID);
  path.Push(m_nObjectID);
  CPDUSender pdu(path, type, bag);
  return SendData(pdu.GetFirst(), pdu.GetSize(), view);
}

bool CPDPduHmfBase::SendCommandData(NodeCmdType type, const unsigned char* bytes, unsigned long length,
                                    IQVXDocView& view) {
  return SendData(type, CPDUSenderCmdBag(type == PD_NODECMD_OBJECT_DATA, bytes, length), view);
}

bool CPDPduHmfBase::SendPublicData(UserDataOpt opt, PublicDataRoom room, unsigned long dataId,
                                   const unsigned char* bytes, unsigned long length, const unsigned char* added,
                                   unsigned long addedLength, IQVXDocView& view) {
  return SendData(PD_NODECMD_PUBLIC_DATA,
                  CPDUSenderPubdataBag(opt, room, dataId, bytes, length, added, addedLength), view);
}

bool CPDPduHmfBase::SendPrivateData(UserDataOpt opt, PrivateDataRoom room, unsigned long dataId,
                                    const unsigned char* bytes, unsigned long length, const unsigned char* added,
                                    unsigned long addedLength, IQVXDocView& view) {
  return SendData(PD_NODECMD_PRIVATE_DATA,
                  CPDUSenderPridataBag(opt, room, dataId, CPDComm::GetLocalUserID(), bytes, length, added,
                                       addedLength),
                  view);
}

bool CPDPduHmfBase::SetParameterData(UserDataOpt opt, unsigned long dataId, const unsigned char* bytes,
                                     unsigned long length, IQVXDocView& view) {
  return SendPublicData(opt, PD_PUBROOM_PARAMETER, dataId, bytes, length, nullptr, 0, view);
}

bool CPDPduHmfBase::PublishParameterData(unsigned long dataId, const unsigned char* bytes, unsigned long length,
                                         IQVXDocView& view) {
  return SetParameterData(PD_USERDATA_SET, dataId, bytes, length, view);
}

// ---- CPDPduHmfObj ----

CPDPduHmfObj::~CPDPduHmfObj() = default;

bool CPDPduHmfObj::Initialize(IQVXDocView& view) {
  CPDPduHmfBase::Initialize(view);
  m_bReady = m_bBlocked = m_bSignalled = m_bFileInfoAsked = m_bFileIdsAsked = false;
  m_nLastTime = m_nJumpTime = 0;
  return true;
}

// The flags are cleared before Stop, which therefore runs on a node no longer marked ready or
// blocked. The base comes last, so its play state stands even if Stop sets another.
bool CPDPduHmfObj::Unitialize(IQVXDocView& view) {
  m_bReady = m_bBlocked = m_bSignalled = m_bFileInfoAsked = m_bFileIdsAsked = false;
  m_nLastTime = m_nJumpTime = 0;
  Stop(view);
  return CPDPduHmfBase::Unitialize(view);
}

bool CPDPduHmfObj::PassesPlayGate(uint32_t t, IQVXDocView& view) {
  return U32(view.QVX_GetActiveDocID()) == GetDocID() && GetPage().IsActive(t, view) &&
         GetPage().GetDoc().FindKeyPage(t) == GetPageID() && IsReady() && !m_bBlocked;
}

// The result also counts commands played earlier. With clean commands at 100 and 200 and a t of
// 250 nothing is sent, yet it returns true, and the callers do not stop an object that is rightly
// playing.
bool CPDPduHmfObj::ReplayCommands(uint32_t t, IQVXDocView& view, bool replayOwn) {
  CPDPduTarget target(view);
  bool found = false;
  for (CPDPduIntp* r : GetCommandPdus()) {
    // Skips rather than ends the walk, so a late record in the middle of the list does not hide
    // earlier ones after it.
    if (U32(r->GetTime()) > t) continue;
    if (IsNodeCommand(*r)) found = true;
    // Moved along before the record is played, so code called back from the replay sees that
    // record's time. The callers set it to t afterwards.
    m_nLastTime = U32(r->GetTime());
    if (r->GetDirty() == 0) continue;
    // A record skipped here keeps its dirty flag, so a later jump, which asks for these too, still
    // sends it.
    if (!replayOwn && U32(r->GetExParam2()) == kReplayedSender) continue;
    r->Interpret(&target);
    // Interpret has given the record to the view; this gives the same bytes to the node, so that
    // its OnCommandData follows the command too.
    Play(*r, view);
  }
  return found;
}

// The answer to the request sent the whole list and cleared its flags, so what is dirty here has
// as a rule been added since. Before the request nothing needs sending, as the answer will cover
// it.
void CPDPduHmfObj::ReplayNewFileRecords(uint32_t t, IQVXDocView& view) {
  CPDPduTarget target(view);
  auto replay = [&](const std::vector<CPDPduIntp*>& records) {
    for (CPDPduIntp* r : records)
      if (r->GetDirty() == 1 && U32(r->GetTime()) <= t) r->Interpret(&target);
  };
  if (m_bFileInfoAsked) replay(GetFileInfoPdus());
  if (m_bFileIdsAsked) replay(GetFileIdPdus());
}

void CPDPduHmfObj::OnNodeInfoDue(uint32_t t, IQVXDocView& view) {
  // Records passed while the page is not up stay dirty, and a later call sends them.
  if (U32(view.QVX_GetActiveDocID()) != GetDocID() || !GetPage().IsActive(t, view)) return;
  ReplayNewFileRecords(t, view);
}

bool CPDPduHmfObj::JumpImpl(uint32_t t, IQVXDocView& view, bool firstPage, uint32_t seekAt) {
  // Stored before the early returns, so that OnObjectReady can still go to a time this jump fails
  // to reach.
  m_nJumpTime = t;
  if (t == m_nLastTime) return true;
  // With a create time of 500, Jump(200) notes the time and returns false, while JumpEx(200) on an
  // object not yet ready goes on to the page checks below.
  if (t < GetCreateTime()) {
    if (!firstPage) {
      m_nLastTime = t;
      if (IsReady()) Stop(view);
      return false;
    }
    // The first page of a document without a page switch shows before
    // its create time: only a ready object stops.
    if (IsReady()) {
      m_nLastTime = t;
      Stop(view);
      return true;
    }
  }
  // m_nLastTime is left alone on this return, so the same jump tried again once the page is up is
  // not dismissed as already done.
  if (U32(view.QVX_GetActiveDocID()) != GetDocID() || !GetPage().IsActive(t, view)) return false;
  // An object still waiting for data must not hold up playback for a page that is not the key page
  // at t.
  if (!firstPage && GetPage().GetDoc().FindKeyPage(t) != GetPageID() && IsNeedWait() && !IsReady()) return false;
  // Going back makes played commands due again: from 400 to 150 all are marked, those up to 150
  // replay now and the later ones when play reaches them.
  if (t < m_nLastTime) MarkDirty(GetCommandPdus());
  // While blocked only the time moves on; the commands stay dirty for the jump that OnObjectReady
  // makes.
  if (m_bBlocked) {
    m_nLastTime = t;
    return false;
  }
  if (!IsNeedWait()) {
    m_bReady = true;
    m_bBlocked = false;
  }
  // The flag is set before the page is told, so a call back from the page finds the node blocked.
  // No command is replayed yet.
  if (!IsReady()) {
    m_bBlocked = true;
    GetPage().OnBlock(GetID());
    m_nLastTime = t;
    return true;
  }
  if (ReplayCommands(t, view, true)) {
    // An ordinary jump passes 0 for seekAt and so seeks to t.
    SeekTo(std::max(t, seekAt), view);
    // A pause (or a resume) asked for while the object was elsewhere.
    if (GetPlayState() == kPlayPaused || GetPlayState() == kPlayUnitialized) {
      Pause(t, view);
    } else if (GetPlayState() == kPlayResumeWanted) {
      Resume(t, view);
    }
  } else {
    // No node command up to t means that nothing has started the object yet at that time.
    Stop(view);
  }
  m_nLastTime = t;
  return true;
}

bool CPDPduHmfObj::Jump(uint32_t t, IQVXDocView& view) { return JumpImpl(t, view, false); }

bool CPDPduHmfObj::JumpEx(uint32_t t, IQVXDocView& view) { return JumpImpl(t, view, true); }

// Unlike a jump, this neither seeks nor applies a pending pause or resume, and it leaves
// m_nJumpTime as it was. It returns false only when the page is not up, or is not the key page for
// an object still waiting.
bool CPDPduHmfObj::SynchronizeImpl(uint32_t t, IQVXDocView& view, unsigned char active, bool blockThroughPage,
                                   bool replayOwn) {
  if (t == m_nLastTime) return true;
  if (t < GetCreateTime()) {
    m_nLastTime = t;
    if (IsReady()) Stop(view);
    return true;
  }
  if (!active || U32(view.QVX_GetActiveDocID()) != GetDocID() || !GetPage().IsActive(t, view)) return false;
  if (GetPage().GetDoc().FindKeyPage(t) != GetPageID() && IsNeedWait() && !IsReady()) return false;
  if (t < m_nLastTime) MarkDirty(GetCommandPdus());
  if (!m_bBlocked) {
    if (!IsNeedWait()) {
      m_bReady = true;
      m_bBlocked = false;
    }
    if (IsReady()) {
      if (!ReplayCommands(t, view, replayOwn)) Stop(view);
    } else {
      m_bBlocked = true;
      // Without blockThroughPage the node holds back its own commands, but the page is not told to
      // wait.
      if (blockThroughPage) GetPage().OnBlock(GetID());
    }
  }
  m_nLastTime = t;
  return true;
}

bool CPDPduHmfObj::Synchronize(uint32_t t, IQVXDocView& view, unsigned char active) {
  return SynchronizeImpl(t, view, active, true, false);
}

// The newest record with both ids set wins; older ranges are not added to it.
void CPDPduHmfObj::AppendFileIds(std::vector<unsigned long>& ids, bool log) {
  const std::vector<CPDPduIntp*>& list = GetFileIdPdus();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const CPDPduIntp& r = **it;
    if (!Is(r, PD_PDU_TYPE_HMF_FOR_QVX, QVX_EVENTTYPE_UF_NODE_FILEIDS) || !HasRange(r)) continue;
    const uint32_t first = U32(r.GetExParam1()), end = U32(r.GetExParam2());
    // Counted in 64 bits: an end below the first id names none. The range
    // comes from the recording, so it is cut to what one object can have.
    const uint64_t last = std::min<uint64_t>(end, uint64_t{first} + kPDMaxObjectFileIds);
    // The end is exclusive: 10 and 13 give 10, 11 and 12. A first id of 5 with an end of
    // 4000000000 stops before 65541, and 64-bit counting keeps that sum from wrapping near the top
    // of the 32-bit range.
    for (uint64_t id = first; id < last; ++id) ids.push_back(static_cast<unsigned long>(id));
    if (log)
      PDLog::TraceInfo(L"(Qvx2) CPDPduHmfObj::PreRequestShareData, hmfid=%d,startid=%d,endid=%d \n", GetID(),
                       first, end);
    break;
  }
}

bool CPDPduHmfObj::PreRequestShareData(uint32_t, uint32_t, std::vector<unsigned long>& ids) {
  AppendFileIds(ids, true);
  // Each share record names a single id, in its second parameter, so all of them count and not
  // just the newest. Ids are appended to what the caller passed, repeats included.
  for (CPDPduIntp* r : GetShareInfoPdus()) {
    if (!Is(*r, PD_PDU_TYPE_HMF_FOR_QVX, QVX_EVENTTYPE_UF_NODE_SHAREINFO) || !HasRange(*r)) continue;
    ids.push_back(r->GetExParam2());
    PDLog::TraceInfo(L"(Qvx2) CPDPduHmfObj::PreRequestShareData - share data, hmfid=%d,share data id=%d \n",
                     GetID(), U32(r->GetExParam2()));
  }
  return true;
}

// The signalled mark lasts until set-up or tear-down and keeps a later file-information request
// from blocking again. The flags change before the page is told, so a call back finds the node
// ready.
void CPDPduHmfObj::BecomeSignalled() {
  m_bSignalled = true;
  m_bReady = true;
  m_bBlocked = false;
  GetPage().OnHmfObjectReady(GetID());
}

bool CPDPduHmfObj::PreDispatchUserData(NodeCmdType type, short priority, uint32_t sender, uint32_t room,
                                       UserDataOpt opt, IQVXDocView& view) {
  // The readiness room is handled whatever the option says, and does not reach the base class.
  if (room == PD_PUBROOM_READY) {
    BecomeSignalled();
    return true;
  }
  CPDPduHmfBase::PreDispatchUserData(type, priority, sender, room, opt, view);
  if (opt != PD_USERDATA_ASK_ALL) return true;
  // What is recorded from now on follows as play passes it.
  if (room == PD_PUBROOM_FILEINFO) m_bFileInfoAsked = true;
  if (room == PD_PUBROOM_FILEDATAIDS) m_bFileIdsAsked = true;
  if (room == PD_PUBROOM_FILEINFO) {
    // A file-information request holds playback back until the object is ready, unless it has
    // already signalled, is already blocked or has nothing to wait for.
    if (U32(view.QVX_GetActiveDocID()) == GetDocID() && !m_bSignalled && !m_bBlocked && IsNeedWait()) {
      m_bBlocked = true;
      GetPage().OnBlock(GetID());
    }
  } else if (room == PD_PUBROOM_FILEDATAIDS && GetFileIdPdus().empty()) {
    // With no file ids recorded there is no file data to wait for, so the request itself makes the
    // object ready. The page hears of it only if this node was holding it back.
    m_bReady = true;
    if (m_bBlocked) GetPage().OnHmfObjectReady(GetID());
    m_bBlocked = false;
  }
  return true;
}

bool CPDPduHmfObj::DispatchCommData(const CPDCommDisp* disp, short, uint32_t sender, IQVXDocView& view) {
  if (disp == nullptr || disp->GetType() != DispOf(PD_DISP_CMD, PD_NODECMD_OBJECT_DATA)) return true;
  // The type test above is what makes this cast valid.
  CPDUReadArchive& body = static_cast<const CPDCommDispCmd*>(disp)->GetStream();
  // The bag's prefix (a byte and a 64-bit word, unused), then the length
  // of the command data, which must lie inside the PDU.
  unsigned char flag = 0;
  unsigned long long reserved = 0;
  unsigned long length = 0;
  body >> flag >> reserved >> length;
  // A stated length of 100 with 40 bytes left drops the command whole instead of passing on a
  // shortened one.
  if (body.Failed() || length > body.Remaining()) return true;
  // A command without data still arrives, as a null pointer with length 0, so implementations must
  // accept that.
  OnCommandData(length != 0 ? body.GetCurrent() : nullptr, length, sender, 0, view);
  return true;
}

void CPDPduHmfObj::OnObjectReady(IQVXDocView& view) {
  m_bReady = true;
  if (!m_bBlocked) return;
  // Cleared before the jump, which would otherwise return at its own blocked test.
  m_bBlocked = false;
  // Where the last jump went, though its page was not up then; the
  // records reach no further, the meeting's clock has run on since.
  const uint32_t at = std::max(m_nLastTime, m_nJumpTime);
  const uint32_t now = GetPage().MeetingTime();
  // Not the time just processed, so the jump replays.
  m_nLastTime = 0xFFFFFFFF;
  // The last time of 0xFFFFFFFF also makes this count as a step back, so every command is marked
  // dirty and replays from the start. If the jump had gone to 300 and the meeting is now at 450,
  // commands up to 300 replay and the object seeks to 450.
  JumpImpl(at, view, false, now);
  // Told last, so the object has been brought up to date before the page lets play go on.
  GetPage().OnHmfObjectReady(GetID());
}
