/*
 * Moves a document view along recorded time. Play sets a target time and wakes the timer when
 * something is due; OnTimer then delivers the looped-back PDUs, retries the waiting node commands
 * and, in state 1 and not paused, lets PlayDueBy walk the record list. For a record in that walk,
 * the private Synchronize first brings its document, page or node up to date and tells whether the
 * record itself must still be interpreted. Jump sets the same times but has the document rebuild
 * its state instead of walking the records. Initialize must bind the view before anything can
 * play, and the view is kept as a plain pointer, so it has to outlive its use here.
 */
#include "documentshare/qvx2_player/doc_share/pd_qvx_play.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <set>
#include <utility>

#include "documentshare/dvsrc/qvx_doc_view.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/qvx2_player/doc_share/pd_pdu_hmf.h"
#include "documentshare/qvx2_player/doc_share/pd_pdu_intp.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_app.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_parse.h"
#include "documentshare/zpdf/pdcore/pdu/pd_network_pdu.h"
#include "outside/playercontract/qvx_cc_interface.h"

uint32_t CQVXAntiReenter::m_uEnterTimes = 0;

namespace {

enum : unsigned char { kEventPageRotate = 11, kEventPageDel = 22 };
enum : unsigned char { kPduTypeNodeCommand = 34, kPduTypeHmfForQvx = 80 };
// A node command whose ExParam2 holds this value is not interpreted by the player: Synchronize
// reports it as dealt with, and the pending pass drops it.
constexpr uint32_t kReplayedCommand = 0xFFFFFFFE;

uint32_t U32(unsigned long v) { return static_cast<uint32_t>(v); }
// Recorded times are compared signed against m_nLastPlayTime, which starts at -1. A time of
// 0x80000000 or more turns negative here and so counts as already played.
int32_t S32(unsigned long v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

void PlayRecord(CPDPduIntp* record, CPDPduTarget& target) {
  if (record != nullptr) record->Interpret(&target);
}

bool IsInfoOrQuickStart(uint32_t docId) { return docId == kPDInfoDoc || docId == kPDQuickStartDoc; }

}  // namespace

// With null or empty input, or when the allocation fails, the entry stays without data and its
// length stays 0; the call operator then returns false without reaching the player.
CPduEntry::CPduEntry(const unsigned char* bytes, unsigned long length, short priority, uint32_t channel)
    : m_nPriority(priority), m_nChannel(channel) {
  if (bytes == nullptr || length == 0) return;
  m_pData.reset(new (std::nothrow) unsigned char[length]);
  if (!m_pData) return;
  std::memcpy(m_pData.get(), bytes, length);
  m_nLength = static_cast<uint32_t>(length);
}

bool CPduEntry::operator()(CPDQvxPlayer& player) {
  if (!m_pData) return false;
  return player.OnDataIndication(m_pData.get(), m_nLength, m_nPriority, m_nChannel);
}

CPDQvxPlayer::CPDQvxPlayer(CPDQvxApp& owner) : m_oPduMgr(*this), m_oTimer(*this), m_rOwner(owner) {}

CPDQvxPlayer::~CPDQvxPlayer() {
  // Both lists can go in either order: the queue owns its entries, while the pending list merely
  // points at records of the tree. The timer member is destroyed before the PDU manager, being
  // declared after it, so no tick can meet a destroyed tree.
  m_queue.clear();
  m_vecPending.clear();
}

// The last played time goes to -1, not 0, so that a record at time 0 still passes the "later than
// last played" test. Queued PDUs and pending commands are not touched.
void CPDQvxPlayer::Reset() {
  m_bPaused = false;
  m_nState = 0;
  m_nTargetTime = 0;
  m_targetSetAt = platform::Duration(0);
  m_bTurnAfterJump = false;
  m_nLastPlayTime = -1;
  m_nStep = 20;
  ResetCursor();
}

// Adds the time passed since the target was set: a target of 5000 set 12 ms ago gives 5012. A
// negative difference counts as 0, so the result does not fall behind the target.
uint32_t CPDQvxPlayer::PlayTimeNow() const {
  const platform::Duration since = platform::RunLoop::Main().Now() - m_targetSetAt;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return m_nTargetTime + static_cast<uint32_t>(std::max<int64_t>(ms, 0));
}

void CPDQvxPlayer::ResetCursor() {
  m_nCursor = 0;
  m_nCursorMax = 0;
}

bool CPDQvxPlayer::Initialize(IQVXDocView& view) {
  Reset();
  m_pView = &view;
  m_oPduMgr.Initialize(view);
  // The timer starts even though Reset left the state at 0. If nothing is queued or pending, the
  // first tick stops it again.
  m_oTimer.Run();
  return true;
}

// m_pView is kept, because Stop still switches the document through it after this call.
bool CPDQvxPlayer::Unitialize() {
  Reset();
  if (m_pView != nullptr) m_oPduMgr.Unitialize(*m_pView);
  return true;
}

// The command number becomes the state as it is, and OnTimer plays records in state 1 alone. The
// pause flag is left as it was, so a paused player stays still even after command 1.
bool CPDQvxPlayer::HandlePlayCmd(unsigned long command, unsigned long) {
  m_nState = U32(command);
  WakeTimer();
  return true;
}

// Before Initialize there is no view and the timer is not started; what was queued by then waits
// for the run that Initialize begins.
void CPDQvxPlayer::WakeTimer() {
  if (!m_oTimer.IsRunning() && m_pView != nullptr) m_oTimer.Run();
}

// A time before the last played one is logged but still taken as the target.
bool CPDQvxPlayer::Play(unsigned long time) {
  const uint32_t t = U32(time);
  if (S32(t) < m_nLastPlayTime)
    PDLog::DebugError(L"(Qvx2) Error-CPDQvxPlayer::Play, set a error time =%d, m_nLastPlayTime =%d \n", t,
                      m_nLastPlayTime);
  // The lag is measured with the previous target, so this must come before the new one is stored.
  // With a previous target of 10000 and a last played time of 6500 the lag is 3500, and the step
  // becomes 40; a lag of exactly 3000 keeps 20.
  const int64_t behind = static_cast<int64_t>(S32(m_nTargetTime)) - m_nLastPlayTime;
  m_nStep = S32(m_nTargetTime) > m_nLastPlayTime && behind > 3000 ? 40 : 20;
  m_nTargetTime = t;
  m_targetSetAt = platform::RunLoop::Main().Now();
  if (HasDueBy(t) || !m_queue.empty() || !m_vecPending.empty()) WakeTimer();
  return true;
}

bool CPDQvxPlayer::HasDueBy(uint32_t t) const {
  if (m_oPduMgr.HasNodeInfoDueBy(t)) return true;
  const std::vector<CPDPduIntp*>& list = m_oPduMgr.GetPduList();
  // A cursor past the end means the list has shrunk. This method is const and cannot reset it, so
  // it scans from the start; PlayDueBy does the actual reset.
  for (size_t i = m_nCursor > list.size() ? 0 : m_nCursor; i < list.size(); ++i) {
    const uint32_t rt = U32(list[i]->GetTime());
    if (S32(rt) > m_nLastPlayTime && rt <= t) return true;
  }
  return false;
}

bool CPDQvxPlayer::Pause(unsigned long time) {
  // The meeting holds as the records due by its pause have it: those the
  // ticks have not taken in yet (a busy machine's ticks come late) are
  // taken in before the objects are told to pause.
  if (m_pView != nullptr && !m_bPaused && m_nState == 1) {
    bool played = false;
    // The largest step keeps the 20 or 40 ms limit from cutting the walk short. This has to run
    // before m_bPaused is set, since the walk in PlayDueBy ends as soon as that flag is on.
    PlayDueBy(U32(time), UINT32_MAX, &played);
  }
  m_nState = 2;
  m_bPaused = true;
  if (m_pView != nullptr) m_oPduMgr.Pause(U32(time), *m_pView);
  return true;
}

// Unlike Pause, this neither takes in the due records nor tells the objects; the ticks just stop
// playing records. PDUs that arrive meanwhile are still delivered.
bool CPDQvxPlayer::PauseEx(unsigned long) {
  m_nState = 2;
  m_bPaused = true;
  return true;
}

bool CPDQvxPlayer::Resume(unsigned long time) {
  m_bPaused = false;
  m_nState = 1;
  WakeTimer();
  if (m_pView != nullptr) m_oPduMgr.Resume(U32(time), *m_pView);
  return true;
}

bool CPDQvxPlayer::ResumeEx(unsigned long) {
  m_bPaused = false;
  m_nState = 1;
  WakeTimer();
  return true;
}

// Resumes the objects alone: the state and the pause flag stay, so this does not by itself make
// the records play.
bool CPDQvxPlayer::ResumeEx1(unsigned long time) {
  if (m_pView != nullptr) m_oPduMgr.Resume(U32(time), *m_pView);
  return true;
}

bool CPDQvxPlayer::Stop(unsigned long) {
  m_nState = 4;
  if (m_pView == nullptr) return false;
  // The page rotations are restored while the tree is still initialized. Unitialize then runs
  // Reset, so the state reads 0 after a stop with a view; the 4 remains when there is no view.
  RestorePageDegree(0);
  Unitialize();
  m_pView->QVX_SwitchDocument(kPDInfoDoc, 0);
  m_rOwner.OnNotifyInfo(true);
  return true;
}

bool CPDQvxPlayer::Clear() {
  // The pending list refers to records of the tree: it goes first.
  m_vecPending.clear();
  m_oPduMgr.ClearAll();
  if (m_pView != nullptr) m_pView->QVX_ClearAllDocuments();
  m_rOwner.OnNotifyInfo(true);
  // Comes last, so that the cursor and its largest time do not describe records that ClearAll has
  // removed.
  Reset();
  return true;
}

bool CPDQvxPlayer::AddPduIntp(std::unique_ptr<CPDPduIntp> intp) {
  if (!intp) return false;
  // The release hands the record to the manager's tree. The timer is not woken here; the next Play
  // does that if the record is due.
  return m_oPduMgr.AddPduIntp(intp.release());
}

bool CPDQvxPlayer::PreRequestShareData(unsigned long startTime, unsigned long endTime,
                                       std::vector<unsigned long>& ids) {
  return m_oPduMgr.PreRequestShareData(U32(startTime), U32(endTime), ids);
}

bool CPDQvxPlayer::GetHMFObjectDataIDs(unsigned long docId, unsigned long pageId, unsigned long objectId,
                                       std::vector<unsigned long>& ids) {
  return m_oPduMgr.GetHMFObjectDataIDs(U32(docId), U32(pageId), U32(objectId), ids);
}

// Delivery waits for a tick, so a sender is not called back from inside its own send. The result
// is 1 even for an entry that holds no data.
int CPDQvxPlayer::OnReceivePdu(const unsigned char* data, unsigned long length, short priority,
                               unsigned long channelId) {
  auto entry = std::make_unique<CPduEntry>(data, length, priority, U32(channelId));
  m_queue.push_back(std::move(entry));
  WakeTimer();
  return 1;
}

bool CPDQvxPlayer::OnDataIndication(const unsigned char* data, unsigned long length, short priority,
                                    uint32_t channel) {
  if (m_pView == nullptr) return false;
  return m_oPduMgr.OnDataIndication(data, length, priority, channel, *m_pView);
}

bool CPDQvxPlayer::Block(unsigned long docId, unsigned long pageId, unsigned long objectId) {
  return m_rOwner.Block(docId, pageId, objectId);
}

bool CPDQvxPlayer::UnBlock() { return m_rOwner.UnBlock(); }

uint32_t CPDQvxPlayer::MeetingTime() { return m_rOwner.MeetingTime(); }

bool CPDQvxPlayer::Synchronize(uint32_t t, uint32_t docId, IQVXDocView& view, bool switchFlag, bool pageFlag) {
  CPDPduDoc* doc = m_oPduMgr.FindDoc(docId);
  return doc != nullptr && doc->Synchronize(t, view, switchFlag, pageFlag);
}

void CPDQvxPlayer::OnTimer() {
  CQVXAntiReenter guard;
  // The guard has already counted this tick, so an outermost tick sees 1 and a nested one sees 2.
  // The refused tick leaves the queue alone, and the outer one goes on with it.
  if (guard.IsReenter()) {
    PDLog::DebugError(L"CPDQvxPlayer::OnTimer Reenter!");
    return;
  }
  while (!m_queue.empty()) {
    std::unique_ptr<CPduEntry> entry = std::move(m_queue.front());
    // The entry leaves the queue before it runs, so its handler may queue further PDUs; the loop
    // delivers those in this same tick.
    m_queue.pop_front();
    (*entry)(*this);
  }
  if (m_pView != nullptr && !m_vecPending.empty()) {
    // Node commands whose object is now in the view: their node catches
    // up, and the command plays again.
    CPDPduTarget pendingTarget(*m_pView);
    // The index moves on past records that still wait. After an erase the next record slides into
    // the same place: with A and B waiting and A's object present, A is erased and B is looked at
    // next, again at index 0.
    for (size_t i = 0; i < m_vecPending.size();) {
      PDLog::DebugError(L"qvx the size = %d", static_cast<int>(m_vecPending.size()));
      CPDPduIntp* r = m_vecPending[i];
      if (!m_pView->QVX_IsHMFObjectExist(r->GetDocID(), r->GetPageID(), r->GetObjectID())) {
        ++i;
        continue;
      }
      m_vecPending.erase(m_vecPending.begin() + static_cast<long>(i));
      // When the tree no longer has a node at this path, the command is dropped without being
      // played again.
      if (CPDPduHmfBase* node = m_oPduMgr.GetNodeByPath(U32(r->GetDocID()), U32(r->GetPageID()),
                                                         U32(r->GetObjectID()))) {
        node->Synchronize(U32(r->GetTime()), *m_pView, 1);
        // Synchronize does not queue a command that already carries the marker, so finding it here
        // means the record was marked while it waited.
        if (U32(r->GetExParam2()) != kReplayedCommand) PlayRecord(r, pendingTarget);
      }
    }
  }
  if (m_bPaused || m_pView == nullptr || m_nState != 1) {
    // Nothing to play until a record, a command or a resume comes: each
    // of those starts the timer again.
    if (m_queue.empty() && m_vecPending.empty()) m_oTimer.Stop();
    return;
  }

  // Must be asked before PlayDueBy, which plays the node information that is due. Otherwise a tick
  // that did some work could look idle and stop the timer.
  const bool nodeInfoDue = m_oPduMgr.HasNodeInfoDueBy(m_nTargetTime);
  bool played = false;
  // On false the timer is left running.
  if (!PlayDueBy(m_nTargetTime, m_nStep, &played)) return;
  // A tick that played nothing has nothing due before the play time moves
  // on: the timer sleeps until a play time, a record or a command wakes it.
  if (!played && !nodeInfoDue && m_queue.empty() && m_vecPending.empty()) m_oTimer.Stop();
}

// Takes times in the window from the first due record up to, but not including, first plus step.
// With a step of 20 and a first record at 1000, those at 1010 and 1019 play too, and one at 1020
// waits for the next tick.
bool CPDQvxPlayer::PlayDueBy(uint32_t due, uint32_t step, bool* played) {
  m_oPduMgr.PlayNodeInfo(due, *m_pView);
  CPDPduTarget target(*m_pView);
  int32_t lastPlayed = m_nLastPlayTime;
  uint32_t first = static_cast<uint32_t>(m_nLastPlayTime);
  bool started = false;
  const std::vector<CPDPduIntp*>& list = m_oPduMgr.GetPduList();
  // Records before the cursor are not after the last played time; one of
  // them beyond the target would stop the walk at once.
  if (m_nCursor > list.size()) ResetCursor();
  // Suppose a record at 4900 has been played and the target is set back to 3000: nothing plays
  // until the target reaches 4900 again or a jump resets the cursor. Node information has been
  // handled above even then.
  if (m_nCursor > 0 && m_nCursorMax > due) return false;
  for (size_t i = m_nCursor; i < list.size() && !m_bPaused; ++i) {
    CPDPduIntp* r = list[i];
    const uint32_t t = U32(r->GetTime());
    if (S32(t) > m_nLastPlayTime) {
      // Skips instead of stopping, so a due record that stands behind a later one in the list is
      // still found.
      if (t > due) continue;
      if (!started) {
        first = t;
        started = true;
      }
      // The subtraction is unsigned: a record earlier than the first one wraps to a huge value and
      // normally ends the walk as well.
      if (t - first >= step) break;
      if (!Synchronize(r, *m_pView)) {
        // Taken in on the tick after its time: an animation step plays as
        // of its recorded time.
        if (r->GetType() == PD_PDU_TYPE_ANIMEVENT) {
          // The age is how late the step is taken in. A step recorded at 5000 and played at 5012
          // is dated 12 ms back; one ahead of the clock gets 0.
          const uint32_t now = PlayTimeNow();
          m_pView->QVX_DateAnimEvent(U32(r->GetDocID()), now > t ? now - t : 0);
        }
        PlayRecord(r, target);
      }
      CheckDocumentLoaded(r);
      CheckObjectsRead(r);
      // Held in a local until the walk ends. If the member moved now, a second record with the
      // same time would no longer count as later than the last played one and would be lost.
      lastPlayed = S32(t);
    } else if (t > due) {
      break;
    }
  }
  // The local starts at the last played time and takes on later times alone, so it can be smaller
  // only if a call made during the walk moved the member forward. The cursor may then stand too
  // far on and starts over.
  if (lastPlayed < m_nLastPlayTime) ResetCursor();
  m_nLastPlayTime = lastPlayed;
  // Move the cursor over what is now at or before the last played time.
  while (m_nCursor < list.size() && S32(list[m_nCursor]->GetTime()) <= m_nLastPlayTime) {
    m_nCursorMax = std::max(m_nCursorMax, U32(list[m_nCursor]->GetTime()));
    ++m_nCursor;
  }
  *played = started;
  return true;
}

// Returning false makes PlayDueBy interpret the record after this call; returning true ends its
// handling here.
bool CPDQvxPlayer::Synchronize(CPDPduIntp* record, IQVXDocView& view) {
  if (record == nullptr) return false;
  const unsigned char type = record->GetType();
  const unsigned char event = record->GetEventType();
  const uint32_t t = U32(record->GetTime());
  const uint32_t docId = U32(record->GetDocID());
  const uint32_t pageId = U32(record->GetPageID());
  CPDPduDoc* doc = m_oPduMgr.FindDoc(docId);
  CPDPduPage* page = doc != nullptr ? doc->FindPage(pageId) : nullptr;
  if (type == PD_PDU_TYPE_PAGE || type == PD_PDU_TYPE_DOCUMENT) {
    switch (event) {
      case QVX_EVENTTYPE_PD_PAGE_NEW:
        PDLog::DebugInfo(L"(Qvx2) Synchronize:: new page(%d) of doc(%d) \n", pageId, docId);
        // A page that is not in the tree leaves nothing to do, so the record is not interpreted.
        return page == nullptr || page->Synchronize(t, view, false);
      case QVX_EVENTTYPE_PD_DOC_NEW:
        PDLog::DebugInfo(L"(Qvx2) Synchronize::new document id = %d \n", docId);
        if (doc != nullptr) doc->Synchronize(t, view, false, false);
        return true;
      case QVX_EVENTTYPE_PD_DOC_SWITCH:
        PDLog::DebugInfo(L"(Qvx2) Synchronize::switch document to id = %d \n", docId);
        if (doc != nullptr) {
          doc->Synchronize(t, view, true, true);
          m_rOwner.OnNotifyInfo(IsInfoOrQuickStart(docId));
        }
        return true;
      case QVX_EVENTTYPE_PD_DOC_DEL:
        PDLog::DebugInfo(L"(Qvx2) Synchronize::delete document of %d \n", docId);
        // The deletion is played here, not by the caller, because the order matters: the view
        // drops the document first, then the tree's document is uninitialized, and last the owner
        // is told about whichever document is active by then. A record that is not dirty, or whose
        // document the view lacks, is passed over.
        if (view.QVX_IsDocExist(docId) && record->GetDirty()) {
          CPDPduTarget own(view);
          PlayRecord(record, own);
          if (doc != nullptr) doc->Unitialize(view);
          m_rOwner.OnNotifyInfo(IsInfoOrQuickStart(U32(view.QVX_GetActiveDocID())));
        }
        return true;
      case kEventPageRotate:
        return page == nullptr || page->Synchronize(t, view, false);
      case QVX_EVENTTYPE_PD_PAGE_SWITCH:
      case kEventPageDel:
        PDLog::DebugInfo(event == kEventPageDel ? L"(Qvx2) Synchronize::delete page(%d) of doc(%d) \n"
                                                : L"(Qvx2) Synchronize::switch page(%d) of doc(%d) \n",
                         pageId, docId);
        if (page != nullptr) page->Synchronize(t, view, true);
        // Taken in on the tick after its time: the turn's transition counts
        // from the recorded time.
        if (event == QVX_EVENTTYPE_PD_PAGE_SWITCH && page != nullptr) {
          const uint32_t now = PlayTimeNow();
          view.QVX_DatePageTurn(docId, now > t ? now - t : 0);
        }
        return true;
      default: return true;
    }
  }
  if (type == kPduTypeNodeCommand && event == QVX_EVENTTYPE_UF_COMMAND && U32(record->GetExParam2()) == kReplayedCommand)
    return true;
  if (type == kPduTypeHmfForQvx || type == kPduTypeNodeCommand) {
    CPDPduHmfBase* node = m_oPduMgr.GetNodeByPath(docId, pageId, U32(record->GetObjectID()));
    if (node == nullptr) return record->GetDirty() == 0;  // a dirty record of no node plays
    if (type == kPduTypeNodeCommand && event == QVX_EVENTTYPE_UF_COMMAND &&
        !view.QVX_IsHMFObjectExist(docId, pageId, record->GetObjectID())) {
      // The object is not in the view yet: the command plays now and once
      // more when the object is there.
      m_vecPending.push_back(record);
      // False lets the caller play the command now; the queued pointer serves the later replay in
      // OnTimer.
      return false;
    }
    const bool synced = node->Synchronize(t, view, 1);
    // The record is passed over only when the node did not synchronize and the record is not
    // dirty. If either holds, it is interpreted as well.
    return !synced && record->GetDirty() == 0;
  }
  // Other records need their document, and below their page, to be in the view before they are
  // interpreted. A missing one is brought in as of its creation time, not as of this record's
  // time.
  if (docId != kPDNoID && !view.QVX_IsDocExist(docId) && doc != nullptr)
    doc->Synchronize(doc->GetCreateTime(), view, false, false);
  if (pageId != kPDNoID) {
    if (docId == kPDNoID) {
      PDLog::DebugError(L"(Qvx2) Error - CPDQvxPlayer::Synchronize,PageID = %d, DocID = %d \n", pageId, docId);
      // Jump overwrites both times, yet the walk in PlayDueBy is still comparing against them, so
      // they are put back. The cursor that Jump resets is moved forward again when the walk ends.
      const uint32_t target = m_nTargetTime;
      const int32_t last = m_nLastPlayTime;
      Jump(t);
      m_nTargetTime = target;
      m_nLastPlayTime = last;
    } else if (!view.QVX_IsPageExist(docId, static_cast<int>(pageId)) && page != nullptr) {
      page->Synchronize(page->GetCreateTime(), view, false);
    }
  }
  return false;
}

bool CPDQvxPlayer::Jump(unsigned long time) {
  if (m_pView == nullptr) return false;
  const uint32_t t = U32(time);
  m_nTargetTime = t;
  m_targetSetAt = platform::RunLoop::Main().Now();
  // Records up to and including the jump time count as played, since the document's Jump accounts
  // for them. After a jump to 5000 the next one to play is at 5001 or later.
  m_nLastPlayTime = S32(t);
  m_bTurnAfterJump = false;
  ResetCursor();
  const uint32_t key = m_oPduMgr.FindKeyDoc(t);
  // The view does change to the information document here, but the result is false and the page
  // rotations are not restored. A key document missing from the tree shows the same document
  // below, yet goes on and returns true.
  if (key == kPDNoID || IsInfoOrQuickStart(key)) {
    m_pView->QVX_SwitchDocument(kPDInfoDoc, 0);
    m_rOwner.OnNotifyInfo(true);
    return false;
  }
  if (CPDPduDoc* doc = m_oPduMgr.FindDoc(key)) {
    m_rOwner.OnNotifyInfo(false);
    doc->Jump(t, *m_pView);
    CheckDocumentLoaded(doc->GetNewDocPdu());
    m_oPduMgr.RestoreScreen(t, *m_pView);
    m_bTurnAfterJump = true;
  } else {
    m_pView->QVX_SwitchDocument(kPDInfoDoc, 0);
    m_rOwner.OnNotifyInfo(true);
  }
  RestorePageDegree(t);
  return true;
}

bool CPDQvxPlayer::PauseObjects(unsigned long time) {
  if (m_pView != nullptr) m_oPduMgr.Pause(U32(time), *m_pView);
  return true;
}

bool CPDQvxPlayer::OnJumpReady(unsigned long time) {
  if (!m_bTurnAfterJump || m_pView == nullptr) return false;
  // Cleared before the attempt, so one jump shows its turn again at most once, even if the replay
  // fails.
  m_bTurnAfterJump = false;
  CPDPduDoc* doc = m_oPduMgr.FindDoc(U32(m_pView->QVX_GetActiveDocID()));
  if (doc == nullptr || !doc->ReplayLastTurn(m_nTargetTime, U32(time), *m_pView)) return false;
  // The turn shown again reset the viewport's origin.
  doc->RestoreView(m_nTargetTime, *m_pView);
  return true;
}

// Called after the record was handled, so a shared document still missing from the view at this
// point has failed to load. The information and quick-start documents are exempt.
void CPDQvxPlayer::CheckDocumentLoaded(const CPDPduIntp* record) {
  // A new-document record without its document's bytes is a bare marker.
  if (record == nullptr || record->GetType() != PD_PDU_TYPE_DOCUMENT || record->GetPduLength() == 0) return;
  const int event = record->GetEventType();
  if (event != QVX_EVENTTYPE_PD_DOC_NEW && event != QVX_EVENTTYPE_PD_DOC_NEW_EX) return;
  const uint32_t docId = U32(record->GetDocID());
  if (m_pView == nullptr || IsInfoOrQuickStart(docId) || m_pView->QVX_IsDocExist(docId)) return;
  PDLog::DebugError(L"(Qvx2) CPDQvxPlayer, document %u did not load\n", static_cast<unsigned>(docId));
  m_rOwner.ChannelFailed(QVX_PD_FAIL_NO_DOCUMENT);
}

void CPDQvxPlayer::CheckObjectsRead(const CPDPduIntp* record) {
  // A page's objects are read when a record shows or sends the page. One
  // that does not read is left out and said; the document plays on with
  // the rest of its pages.
  if (record == nullptr || m_pView == nullptr) return;
  const uint32_t docId = U32(record->GetDocID());
  if (IsInfoOrQuickStart(docId)) return;
  const unsigned long unread = m_pView->QVX_UnreadObjects(docId);
  // The first look at a document creates its entry with 0. If the unread count then goes 0, 2, 2,
  // 3, the owner is told twice: at 2 and at 3. Several objects lost at once make one notice.
  unsigned long& told = m_mapUnreadTold[docId];
  if (unread <= told) return;
  told = unread;
  PDLog::DebugError(L"(Qvx2) CPDQvxPlayer, an object record of document %u does not read\n",
                    static_cast<unsigned>(docId));
  m_rOwner.RecordLost(QVX_PD_FAIL_OBJECT_RECORD);
}

bool CPDQvxPlayer::RestorePageDegree(uint32_t t) {
  if (m_pView == nullptr) return false;
  std::set<std::pair<uint32_t, uint32_t>> done;
  CPDPduTarget target(*m_pView);
  for (CPDPduIntp* r : m_oPduMgr.GetPduList()) {
    if (U32(r->GetTime()) < t || r->GetType() != PD_PDU_TYPE_PAGE || r->GetEventType() != kEventPageRotate) continue;
    // The first rotation at or after t counts for a page; later ones are skipped, even when that
    // first one yields no PDU below.
    if (!done.insert({U32(r->GetDocID()), U32(r->GetPageID())}).second) continue;
    CPDMemArchive out;
    unsigned short param = static_cast<unsigned short>(r->GetExParam1() & 0xFFFF);
    // The recorded rotation is not played as it stands: the view generates a PDU from it, and that
    // one is played through a temporary record. An empty archive leaves the page as it is.
    m_pView->QVX_GenPDU(out, const_cast<unsigned char*>(r->GetPduBytes()), r->GetPduLength(), &param,
                        r->GetType());
    if (out.GetArchiveSize() <= 0) continue;
    CPDPageRotationPduIntp rotation;
    rotation.CopyPduData(out.GetBuffer(), static_cast<unsigned long>(out.GetArchiveSize()));
    PlayRecord(&rotation, target);
  }
  return true;
}
