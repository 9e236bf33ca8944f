/*
 * Takes a channel's records from the host, queues what they contain and passes it on in time
 * order. HandleDataIndication decodes each record on arrival: event list pieces are joined into
 * one pending list, rosters wait in an array, and raw and cache payloads become merged entries. A
 * repeating timer, or a jump command, then runs HandleData, which turns the pending list into
 * entries, applies one roster and lets ParseMessage work on the ordered entries. Nothing is handed
 * on while an event list is still open. The arrays hold plain pointers that the manager owns, and
 * ClearAll frees them.
 */
#include "player/channels/common/qvx_cc_mgr.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "outside/playercontract/trace_front.h"

namespace {

constexpr uint32_t kTimerMs = 200;

// Reads a record from a copy; false when it was refused as not fitting.
bool ReadRecord(CQVXPduObject& pdu, std::span<const uint8_t> bytes, int* result = nullptr) {
  TNDMemoryInputStream in(bytes.data(), bytes.size());
  TNDDataStream stream(&in);
  // Two separate answers: result is what the record says about itself, the return value is whether
  // the stream stayed good. Callers use whichever one they need.
  int r = pdu.SerializeFrom(stream);
  if (result) *result = r;
  return stream.IsOK();
}

// Events sort before raw and cache entries of the same time.
bool EarlierThan(const IQVXCCMgr::MergedData* a, const IQVXCCMgr::MergedData* b) {
  // Two entries of the same time and rank are not earlier than each other, which the stable sort
  // needs to keep them in arrival order. At time 500 an event precedes a raw entry, but two raw
  // entries stay as they came.
  if (a->m_dwTimeStamp != b->m_dwTimeStamp) return a->m_dwTimeStamp < b->m_dwTimeStamp;
  bool ea = a->m_dwKind == IQVXCCMgr::MergedData::kEvent;
  bool eb = b->m_dwKind == IQVXCCMgr::MergedData::kEvent;
  return ea && !eb;
}

}  // namespace

// ---- CTempPdu, MergedData, arrMergedData

IQVXCCMgr::CTempPdu::CTempPdu(uint32_t first, uint32_t kind, uint32_t subCode, std::span<const uint8_t> bytes)
    : m_dwFirst(first), m_dwKind(kind), m_dwSubCode(subCode), m_data(bytes.begin(), bytes.end()) {}

// Empty input keeps the old bytes; it does not clear them.
void IQVXCCMgr::CTempPdu::SetData(const uint8_t* bytes, uint32_t length) {
  if (!bytes || !length) return;
  m_data.assign(bytes, bytes + length);
}

void IQVXCCMgr::CTempPdu::AddData(const uint8_t* bytes, uint32_t length) {
  if (!bytes || !length) return;
  m_data.insert(m_data.end(), bytes, bytes + length);
}

void IQVXCCMgr::MergedData::Clear() {
  m_pPdu.reset();
  m_pItem.reset();
  m_dwKind = m_dwTimeStamp = m_dwParam1 = m_dwParam2 = m_dwParam3 = 0;
  m_bParam = 0;
  m_wMark = 1;
}

// m_nOrdered is the length of the sorted front part. Adding 10, 20 and then 15 leaves it at 2, and
// the sorting waits until someone reads. Records that arrive in time order thus cost no sort at
// all.
void IQVXCCMgr::arrMergedData::Add(MergedData* entry) {
  auto& items = Items();
  if (m_nOrdered > items.size()) m_nOrdered = 0;  // reshaped through the base
  // Comparing with the last entry is enough, because the array before it is known to be in order.
  bool inOrder = m_nOrdered == items.size() &&
                 (items.empty() || !EarlierThan(entry, static_cast<MergedData*>(items.back())));
  items.push_back(entry);
  if (inOrder) m_nOrdered = items.size();
}

void IQVXCCMgr::arrMergedData::EnsureOrdered() {
  auto& items = Items();
  if (m_nOrdered > items.size()) m_nOrdered = 0;
  if (m_nOrdered == items.size()) return;
  auto less = [](void* a, void* b) {
    return EarlierThan(static_cast<MergedData*>(a), static_cast<MergedData*>(b));
  };
  // Only the unsorted tail is sorted, then merged into the front. With 10, 20, 15, 12 and two
  // ordered entries, the tail becomes 12, 15 and the merge gives 10, 12, 15, 20.
  auto mid = items.begin() + static_cast<std::ptrdiff_t>(m_nOrdered);
  // Both steps are stable: equal entries keep arrival order.
  std::stable_sort(mid, items.end(), less);
  std::inplace_merge(items.begin(), mid, items.end(), less);
  m_nOrdered = items.size();
}

// An index means a place in time order, so it can name another entry once something earlier has
// been added. The entry pointers themselves don't change.
IQVXCCMgr::MergedData* IQVXCCMgr::arrMergedData::GetAt(int index) {
  EnsureOrdered();
  return TNDPtrArrOf<MergedData>::GetAt(index);
}

// ---- IQVXCCMgr

IQVXCCMgr::IQVXCCMgr(IQVXUICtrl* ctrl)
    : m_pUICtrl(ctrl), m_pHandler(std::make_unique<CPduHandler>(this)), m_timer(this) {
  // A pass needs no exact date (the views show items by play time): it may
  // run on a wake of the main loop up to half a period early, and so shares
  // the player's beat instead of waking the loop a moment after it.
  m_timer.SetLeeway(std::chrono::milliseconds(kTimerMs / 2));
}

IQVXCCMgr::~IQVXCCMgr() {
  // ClearAll is virtual; a subclass's own is gone by now, so call ours.
  IQVXCCMgr::ClearAll();
  m_timer.Stop();
}

// Both pointers are borrowed and may be null; each use tests them first. The channel id has to be
// set before data arrives, since OnDataIndication turns away records of other channels.
void IQVXCCMgr::SetInterfaces(uint32_t channelId, IQVXCCPSECtl* hostCtl, IQVXPlayCCSink* hostSink) {
  m_dwChannelId = channelId;
  m_pHostCtl = hostCtl;
  m_pHostSink = hostSink;
}

int IQVXCCMgr::NotifyRequestData(uint32_t, uint32_t, uint32_t, uint32_t, int) { return 0; }

int IQVXCCMgr::OnDataIndication(uint32_t channelId, uint32_t subCode, uint32_t kind, uint32_t length,
                                const unsigned char* bytes) {
  if (channelId != m_dwChannelId || !m_pHandler || !bytes || length == 0) return 1;
  // The order of the two codes changes here: this method receives subCode before kind, the handler
  // takes kind first. The 0 returned below means the record was handed over, not that it could be
  // decoded.
  m_pHandler->HandleDataIndication(channelId, kind, subCode, length, bytes);
  return 0;
}

int IQVXCCMgr::SetCurPlayTime(uint32_t playTime) {
  if (m_pUICtrl) {
    // The time is stored first because UpdateWnd is not given it.
    m_pUICtrl->m_dwPlayTime = playTime;
    m_pUICtrl->UpdateWnd(0);
    m_pUICtrl->UpdateWnd(1);
  }
  return 0;
}

int IQVXCCMgr::HandlePlayCmd(uint32_t command, uint32_t value) {
  if (!m_pUICtrl) return 0;
  // HandleCmd takes no arguments, so command and time must be in the control before it runs. A
  // stop replaces the time with kQVXNoTime, also ahead of that call.
  m_pUICtrl->m_dwCommand = command;
  m_pUICtrl->m_dwPlayTime = value;
  // Virtual, so a subclass's version runs and can drop its own state too.
  if (command == QVX_PFW_CC_CMD_CLEAR) ClearAll();
  if (command == QVX_PFW_CC_CMD_STOP) m_pUICtrl->m_dwPlayTime = kQVXNoTime;
  // A jump's records came just before it: parse them now, so the view shows
  // what is due at once rather than at the next timer pass.
  if (command == QVX_PFW_CC_CMD_JUMP && m_pHandler) m_pHandler->HandleData();
  int result = m_pUICtrl->HandleCmd();
  // The host hears that the jump is ready only after the view has handled it.
  if (command == QVX_PFW_CC_CMD_JUMP && m_pHostCtl) m_pHostCtl->OnPlayReady(m_dwChannelId);
  return result;
}

int IQVXCCMgr::HandleCtlInfo(uint32_t, uintptr_t, uint32_t, const unsigned char*) { return 1; }

// Stopping the timer is not final: the next record other than a sync starts it again. The time
// range goes back to unset, so it is gathered anew from later records.
int IQVXCCMgr::ClearAll() {
  m_timer.Stop();
  ClearMergedData();
  for (int i = 0; i < m_arrUserInfor.GetSize(); ++i) delete m_arrUserInfor.GetAt(i);
  m_arrUserInfor.RemoveAll();
  for (int i = 0; i < m_arrUserPdu.GetSize(); ++i) delete m_arrUserPdu.GetAt(i);
  m_arrUserPdu.RemoveAll();
  m_pPendingEvents.reset();
  m_dwFirstTimeStamp = kQVXNoTime;
  m_dwLastTimeStamp = kQVXNoTime;
  return 0;
}

void IQVXCCMgr::ClearMergedData() {
  // The first GetAt puts the whole array in order and later ones find nothing to sort. That is why
  // no entry moves during the loop and no deleted entry is compared.
  for (int i = 0; i < m_arrMergedData.GetSize(); ++i) delete m_arrMergedData.GetAt(i);
  m_arrMergedData.RemoveAll();
}

int IQVXCCMgr::NotifyPFWSessionInfo() {
  if (!m_pHostSink) return 0;
  // The payload says 16 bytes: first, last and two zero words.
  uint32_t payload[4] = {m_dwFirstTimeStamp, m_dwLastTimeStamp, 0, 0};
  // The notice and its payload live on the stack and are valid only during NotifyCommand. Without
  // any timed record both times are still kQVXNoTime.
  tagQVXNotifyRecord notice;
  notice.size = sizeof notice;
  notice.command = QVX_NOTICE_SESSION_RANGE;
  notice.param = m_dwChannelId;
  notice.dataLength = sizeof payload;
  notice.data = payload;
  m_pHostSink->NotifyCommand(1, &notice);
  return 1;
}

void IQVXCCMgr::NotifyRecordLost(uint32_t kind, const std::string& what) {
  TNDWARN2("QVX2 Player", "channel %u: %s", m_dwChannelId, what.c_str());
  // The loss is logged in any case; the host is told only when there is a sink and a text. The
  // length counts the characters without a closing zero.
  if (!m_pHostSink || what.empty()) return;
  tagQVXNotifyRecord notice;
  notice.size = sizeof notice;
  notice.command = QVX_NOTICE_RECORD_LOST;
  notice.param = kind;
  notice.dataLength = static_cast<uint32_t>(what.size());
  notice.data = what.data();
  m_pHostSink->NotifyCommand(1, &notice);
}

// kQVXNoTime stands for "not set yet", so it never enters the range. Times 300, 100 and 200 give a
// first of 100 and a last of 300.
void IQVXCCMgr::CheckTimeStamp(uint32_t t) {
  if (t == kQVXNoTime) return;
  if (m_dwFirstTimeStamp == kQVXNoTime || m_dwFirstTimeStamp > t) m_dwFirstTimeStamp = t;
  if (m_dwLastTimeStamp == kQVXNoTime || m_dwLastTimeStamp < t) m_dwLastTimeStamp = t;
}

IQVXCCMgr::MergedData* IQVXCCMgr::GetMergedData(int index) { return m_arrMergedData.GetAt(index); }

// Returns the first match; the array keeps ownership, so the pointer is good only until the users
// are cleared.
CQvxUser* IQVXCCMgr::FindUserByNodeId(uint32_t nodeId) const {
  for (int i = 0; i < m_arrUserInfor.GetSize(); ++i)
    if (m_arrUserInfor.GetAt(i)->m_dwNodeId == nodeId) return m_arrUserInfor.GetAt(i);
  return nullptr;
}

CQvxUser* IQVXCCMgr::FindUserByUserId(uint32_t userId) const {
  for (int i = 0; i < m_arrUserInfor.GetSize(); ++i)
    if (m_arrUserInfor.GetAt(i)->m_dwUserId == userId) return m_arrUserInfor.GetAt(i);
  return nullptr;
}

void IQVXCCMgr::OnTimer() {
  // Idle means that no event list, entry or roster is waiting. The timer then stops itself, and if
  // the last sub-code noted marked the end of a delivery, the host is told that the channel is
  // ready.
  if (!m_pPendingEvents && m_arrMergedData.IsEmpty() && m_arrUserPdu.IsEmpty()) {
    m_timer.Stop();
    if (m_pUICtrl && m_pUICtrl->m_dwLastSubCode == QVX_PFW_SUBCODE_LAST_OF_DELIVERY && m_pHostCtl)
      m_pHostCtl->OnPlayReady(m_dwChannelId);
  }
  // Runs in the pass that stops the timer as well, so ParseMessage gets a call with no entries
  // waiting.
  if (m_pHandler) m_pHandler->HandleData();
}

// ---- CPduHandler: intake

void IQVXCCMgr::CPduHandler::HandleDataIndication(uint32_t channel, uint32_t kind, uint32_t subCode,
                                                  uint32_t length, const unsigned char* bytes) {
  if (!bytes || !length) return;
  IQVXCCMgr& m = *m_pMgr;
  // Decoding and queueing work on this copy, so the host may reuse its buffer once the call
  // returns.
  auto copy = std::make_unique<CTempPdu>(channel, kind, subCode, std::span<const uint8_t>(bytes, length));

  // A sync record acts at once as a play command with its time. It queues nothing and returns
  // before the timer is started.
  if (kind == QVX_PSE_SEND_CC_SYNC_DATA) {
    CPSESendSyncPDU sync;
    int ok = 0;
    ReadRecord(sync, copy->Bytes(), &ok);
    if (ok && m.m_pUICtrl) m.HandlePlayCmd(QVX_PFW_CC_CMD_PLAY, sync.GetSyncTime());
    return;
  }

  if (!m.m_timer.IsRunning()) m.m_timer.Start(kTimerMs, TNDTimer::kRepeat);
  switch (kind) {
    case QVX_PSE_SEND_CC_EVENT_DATA:
      // Noted here because this case returns before the shared code after the switch. Rosters and
      // version records leave the last sub-code as it was.
      if (m.m_pUICtrl) m.m_pUICtrl->m_dwLastSubCode = subCode;
      AddEventListPiece(*copy);
      return;
    case QVX_PSE_SEND_CC_USER_DATA: {
      auto user = std::make_unique<CPSESendUserPDU>();
      // The array takes ownership; ParseUserData or ClearAll frees the roster later.
      if (ReadRecord(*user, copy->Bytes())) m.m_arrUserPdu.Add(user.release());
      else TNDWARN2("QVX2 Player", "roster record of %u bytes refused", length);
      return;
    }
    case QVX_PSE_SEND_CC_RAW_DATA:
      AddRawPdu(std::move(copy));
      break;
    case QVX_PSE_SEND_CC_COMMON_CACHE_DATA:
      AddCachePdu(std::move(copy));
      break;
    case QVX_PSE_SEND_CC_RECORD_VERSION: {
      CPSESendRecordVersionPDU version;
      int ok = 0;
      ReadRecord(version, copy->Bytes(), &ok);
      if (ok) m_strRecordVersion = version.GetVersionString();
      return;
    }
    default:
      return;
  }
  // Reached by raw and cache records alone, and also when the record itself was refused, so a bad
  // final record still ends the data and reports the time range.
  if (m.m_pUICtrl) m.m_pUICtrl->m_dwLastSubCode = subCode;
  if (subCode == QVX_PFW_SUBCODE_END_OF_DATA) {
    m.m_dwDataEnded = 1;
    m.NotifyPFWSessionInfo();
  }
}

// A list may come in several pieces. After a complete list the piece starts a new one, replacing
// any that is still pending; while a list is open it is appended. If a list is open but nothing is
// pending, as after ClearAll in mid-list, the piece is dropped and just its end flag counts.
void IQVXCCMgr::CPduHandler::AddEventListPiece(const CTempPdu& copy) {
  IQVXCCMgr& m = *m_pMgr;
  auto piece = std::make_unique<CPSESendInitPDU>();
  if (!ReadRecord(*piece, copy.Bytes())) {
    TNDWARN2("QVX2 Player", "event list piece of %u bytes refused", copy.GetDataLen());
    return;
  }
  // Read before the piece is moved away below, after which the pointer is null.
  bool end = piece->IsEnd();
  if (m.m_bEventListComplete) {
    m.m_pPendingEvents = std::move(piece);
  } else if (m.m_pPendingEvents) {
    m.m_pPendingEvents->AppendData(std::span<const uint8_t>(piece->GetData(), piece->GetDataLen()));
    // The joined list ends where its last piece ends; keeping the first
    // piece's flag would leave the list open for ever.
    m.m_pPendingEvents->SetEnd(end);
  }
  m.m_bEventListComplete = end ? 1 : 0;
}

// The oldest roster still waiting sets the window, both ends included: 100 to 200 admits 200 but
// not 201. With no roster waiting, every time is admitted.
bool IQVXCCMgr::CPduHandler::InWindow(uint32_t time) const {
  const IQVXCCMgr& m = *m_pMgr;
  if (m.m_arrUserPdu.IsEmpty()) return true;
  const CPSESendUserPDU* roster = m.m_arrUserPdu.GetAt(0);
  return time >= roster->GetWindowStart() && time <= roster->GetWindowEnd();
}

void IQVXCCMgr::CPduHandler::AddRawPdu(std::unique_ptr<CTempPdu> copy) {
  IQVXCCMgr& m = *m_pMgr;
  CPSESendRawPDU raw;
  if (!ReadRecord(raw, copy->Bytes())) {
    TNDWARN2("QVX2 Player", "raw record of %u bytes refused", copy->GetDataLen());
    return;
  }
  // Comes before the version and window checks, so records that are then dropped still widen the
  // session's time range.
  m.CheckTimeStamp(raw.GetTimeStamp());
  if (raw.GetVersion() != 1 && raw.GetVersion() != 2) return;
  if (!InWindow(raw.GetTimeStamp())) return;
  // The replacement is built completely before the assignment frees the old copy, so the payload
  // span is still good even if it points into the old bytes.
  uint32_t kind = copy->m_dwKind, sub = copy->m_dwSubCode;
  // The queued copy holds the payload only.
  copy = std::make_unique<CTempPdu>(raw.GetLeadWord(), kind, sub,
                                    std::span<const uint8_t>(raw.GetData(), raw.GetDataLen()));
  copy->m_wFlags = raw.GetFlags();
  copy->m_dwTimeStamp = raw.GetTimeStamp();
  auto entry = new MergedData;
  entry->m_dwKind = MergedData::kRaw;
  entry->m_dwTimeStamp = raw.GetTimeStamp();
  entry->m_pPdu = std::move(copy);
  // The array owns the entry from here on.
  m.m_arrMergedData.Add(entry);
}

void IQVXCCMgr::CPduHandler::AddCachePdu(std::unique_ptr<CTempPdu> copy) {
  IQVXCCMgr& m = *m_pMgr;
  CPSESendCommonCachePDU cache;
  if (!ReadRecord(cache, copy->Bytes())) {
    TNDWARN2("QVX2 Player", "cache record of %u bytes refused", copy->GetDataLen());
    return;
  }
  m.CheckTimeStamp(cache.GetTimeStamp());
  // Stricter than for raw records, which may also be version 1.
  if (cache.GetVersion() != 2) return;
  if (!InWindow(cache.GetTimeStamp())) return;
  uint32_t kind = copy->m_dwKind, sub = copy->m_dwSubCode;
  // The queued copy holds the payload only.
  copy = std::make_unique<CTempPdu>(cache.GetLeadWord(), kind, sub,
                                    std::span<const uint8_t>(cache.GetData(), cache.GetDataLen()));
  copy->m_wFlags = cache.GetFlags();
  copy->m_dwTimeStamp = cache.GetTimeStamp();
  auto entry = new MergedData;
  entry->m_dwKind = MergedData::kCache;
  entry->m_dwTimeStamp = cache.GetTimeStamp();
  entry->m_pPdu = std::move(copy);
  // The parameters travel on the entry because the queued copy no longer has the record's own
  // fields.
  entry->m_dwParam1 = cache.GetParam1();
  entry->m_dwParam2 = cache.GetParam2();
  entry->m_dwParam3 = cache.GetParam3();
  entry->m_bParam = cache.GetParamByte();
  m.m_arrMergedData.Add(entry);
}

// Events pass the same window as raw and cache records but do not widen the session's time range.
// The time is copied before the item is moved into the entry.
void IQVXCCMgr::CPduHandler::AddEvent(std::unique_ptr<BaseItem> item) {
  if (!item || !InWindow(item->m_dwTime)) return;
  auto entry = new MergedData;
  entry->m_dwKind = MergedData::kEvent;
  entry->m_dwTimeStamp = item->m_dwTime;
  entry->m_pItem = std::move(item);
  m_pMgr->m_arrMergedData.Add(entry);
}

uint32_t IQVXCCMgr::CPduHandler::GetNextRawDataTime() {
  IQVXCCMgr& m = *m_pMgr;
  // GetAt works in time order, so the first raw entry found is the earliest one; events and cache
  // entries are passed over.
  for (int i = 0; i < m.m_arrMergedData.GetSize(); ++i) {
    MergedData* e = m.m_arrMergedData.GetAt(i);
    if (e->m_dwKind == MergedData::kRaw) return e->m_dwTimeStamp;
  }
  return kQVXNoTime;
}

// ---- CPduHandler: the timer pass

void IQVXCCMgr::CPduHandler::HandleData() {
  // While an event list is open, rosters and entries just wait in their arrays.
  if (!m_pMgr->m_bEventListComplete) return;
  // Events go first because AddEvent tests them against the oldest waiting roster, which
  // ParseUserData then removes. Merging comes last so that it sees the new events.
  ParseEvent();
  ParseUserData();
  MergeData();
}

void IQVXCCMgr::CPduHandler::ParseEvent() {
  IQVXCCMgr& m = *m_pMgr;
  if (!m.m_bEventListComplete || !m.m_pPendingEvents) return;
  // Taken out of the manager at once, so a list that is refused below is dropped and not tried
  // again on the next pass.
  std::unique_ptr<CPSESendInitPDU> list = std::move(m.m_pPendingEvents);
  if (list->GetVersion() != 1) return;
  m.m_bEventListComplete = list->IsEnd() ? 1 : 0;
  if (!list->GetDataLen()) return;
  std::vector<QVXEvent> events;
  // All or nothing: no event is queued from a list that fails to parse.
  if (!ParseFixedEvents(std::span<const uint8_t>(list->GetData(), list->GetDataLen()), events)) {
    TNDWARN2("QVX2 Player", "event list of %u bytes refused", list->GetDataLen());
    return;
  }
  for (const QVXEvent& e : events) {
    auto item = std::make_unique<BaseItem>();
    item->m_dwTime = e.header.timeStamp;
    // The length is passed along, so the event's text needs no closing zero.
    item->m_text.CopyString(TNDString(reinterpret_cast<const char*>(e.text.data()), e.text.size()));
    item->m_nHeader = 1;
    AddEvent(std::move(item));
  }
}

void IQVXCCMgr::CPduHandler::ParseUserData() {
  IQVXCCMgr& m = *m_pMgr;
  if (m.m_arrUserPdu.IsEmpty()) return;
  // One roster per pass, freed on every way out. With three waiting it takes three passes, and the
  // window moves on to the next roster each time.
  std::unique_ptr<CPSESendUserPDU> roster(m.m_arrUserPdu.Detach(0));
  if (roster->GetVersion() != 1 && roster->GetVersion() != 2) return;
  m.m_dwBaseTime = roster->TokenTime();
  // The entry belongs to the roster, which is freed when this method returns, so ProcessRosterInfo
  // must not keep the pointer.
  for (const CQVXRosterEntry& entry : roster->GetEntries()) ProcessRosterInfo(&entry);
}

void IQVXCCMgr::CPduHandler::MergeData() {
  IQVXCCMgr& m = *m_pMgr;
  // Without a control the entries stay queued.
  if (!m.m_pUICtrl) return;
  // Noted before ParseMessage, which may take entries out; asking afterwards could miss the
  // redraw. An empty pass still calls ParseMessage but leaves the window alone.
  bool had = !m.m_arrMergedData.IsEmpty();
  m.m_arrMergedData.EnsureOrdered();
  m.ParseMessage();
  if (had) m.m_pUICtrl->UpdateWnd(0);
}
