/*
 * Turns recorded roster data into a participant list that follows the play position.
 * OnDataIndication decodes the records, and OnRosterChanged keeps join and leave offsets per entry
 * without touching the view. OnTimeChange then compares the last position with the new one and
 * adds or removes the rows of visible entries whose join or leave lies between them.
 * InitCCInterface has to run before data is accepted, and the file version and range have to be
 * known before roster entries are read, since visibility and offsets are worked out from them.
 * CQVXUserListMgr adds ownership of a concrete view.
 */
#include "player/channels/p_list/qvx_user_mgr.h"

#include <algorithm>
#include <cctype>

#include "documentshare/kqutil/safe_lib/safe_lib.h"
#include "outside/tndbase/tnd_stream.h"
#include "player/channels/common/tnd_conf_xml.h"
#include "player/channels/p_list/qvx_user_list.h"

namespace {

enum : uint32_t { kJoin, kLeave, kChange };

// A record read from the bytes; false when the stream refused it.
bool ReadRecord(CQVXPduObject& pdu, const unsigned char* bytes, uint32_t length, int* result) {
  TNDMemoryInputStream in(bytes, length);
  TNDDataStream stream(&in);
  *result = pdu.SerializeFrom(stream);
  return stream.IsOK();
}

}  // namespace

// Compares part by part as numbers, so "1.10" is above "1.2"; a missing part counts as 0, which
// makes "1.2" equal to "1.2.0".
int QVXCompareVersions(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  auto part = [](const std::string& s, size_t& pos) {
    uint64_t v = 0;
    while (pos < s.size() && isdigit(static_cast<unsigned char>(s[pos]))) {
      // The cap keeps a long run of digits from overflowing; parts beyond UINT32_MAX compare as
      // equal.
      v = std::min<uint64_t>(v * 10 + static_cast<uint64_t>(s[pos] - '0'), UINT32_MAX);
      ++pos;
    }
    while (pos < s.size() && s[pos] != '.') ++pos;
    if (pos < s.size()) ++pos;  // the dot
    return v;
  };
  while (i < a.size() || j < b.size()) {
    uint64_t x = part(a, i), y = part(b, j);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// ---- CQvxUserMgrImpl

CQvxUserMgrImpl::CQvxUserMgrImpl() = default;
CQvxUserMgrImpl::~CQvxUserMgrImpl() = default;

bool CQvxUserMgrImpl::Initialize(uintptr_t) { return m_pView != nullptr; }

void CQvxUserMgrImpl::Cleanup() {
  m_pView = nullptr;
  m_arrUsers.RemoveAll();
}

IQvxUserUIMgr* CQvxUserMgrImpl::InitializeUI(uintptr_t parent) {
  return m_pView ? m_pView->InitializeUI(parent) : nullptr;
}

int CQvxUserMgrImpl::CleanupUI() { return m_pView ? m_pView->CleanupUI() : 0; }

int CQvxUserMgrImpl::InitCCInterface(uint32_t channelId, IQVXCCPSECtl* hostCtl, IQVXPlayCCSink* hostSink,
                                     IQVXCCPSESink** outSink, IQVXPlayCCCtl** outCtl) {
  m_dwChannelId = channelId;
  m_pHostCtl = hostCtl;
  m_pHostSink = hostSink;
  // OnDataIndication refuses data until this is set. ClearAll unsets it, so a cleared manager has
  // to be wired again.
  m_bWired = true;
  if (outSink) *outSink = this;
  if (outCtl) *outCtl = this;
  return 0;
}

int CQvxUserMgrImpl::OnDataIndication(uint32_t channelId, uint32_t, uint32_t kind, uint32_t length,
                                      const unsigned char* bytes) {
  if (!m_bWired || channelId != m_dwChannelId || !bytes || length == 0) return -1;
  int result = 0;
  switch (kind) {
    case QVX_PSE_SEND_CC_RECORD_VERSION: {
      CPSESendRecordVersionPDU version;
      if (!ReadRecord(version, bytes, length, &result)) return -3;
      m_strFileVersion = version.GetVersionString().Str();
      return 0;
    }
    case QVX_PSE_SEND_CC_USER_DATA: {
      CPSESendUserPDU roster;
      if (!ReadRecord(roster, bytes, length, &result) || !result) return -2;
      // Range and window are stored before the loop because OnRosterChanged derives its offsets
      // and clock limits from them.
      m_dwBaseTime = roster.TokenTime();
      m_dwRangeStart = roster.GetStartTime();
      m_dwRangeEnd = roster.GetEndTime();
      m_dwWindowStart = roster.GetWindowStart();
      m_dwWindowEnd = roster.GetWindowEnd();
      for (const CQVXRosterEntry& entry : roster.GetEntries()) OnRosterChanged(entry);
      return 0;
    }
    case QVX_PSE_SEND_CC_SYNC_DATA: {
      CPSESendSyncPDU sync;
      if (!ReadRecord(sync, bytes, length, &result) || !result) return -4;
      SetCurPlayTime(sync.GetSyncTime());
      return 0;
    }
    default:
      return 0;
  }
}

int CQvxUserMgrImpl::SetCurPlayTime(uint32_t playTime) {
  // With a range end of 60000, a jump to 75000 plays as 60000.
  OnTimeChange(std::min(playTime, m_dwRangeEnd));
  return 0;
}

int CQvxUserMgrImpl::HandlePlayCmd(uint32_t command, uint32_t value) {
  switch (command) {
    case QVX_PFW_CC_CMD_PLAY:
    case QVX_PFW_CC_CMD_JUMP:
      SetCurPlayTime(value);
      break;
    case QVX_PFW_CC_CMD_STOP:
      SetCurPlayTime(0);
      break;
    case QVX_PFW_CC_CMD_CLEAR:
      ClearAll();
      break;
    default:
      break;
  }
  return 1;
}

void CQvxUserMgrImpl::ClearAll() {
  if (m_pView) m_pView->RemoveAllUsers();
  m_arrUsers.RemoveAll();
  m_dwBaseTime = m_dwRangeStart = m_dwRangeEnd = m_dwWindowStart = m_dwWindowEnd = 0;
  m_dwCurrentTime = 0;
  m_dwChannelId = 0;
  m_bWired = false;
  // With no last time, the next time change plays from the very beginning, joins at offset 0
  // included.
  m_dwLastTime = kQVXNoTime;
}

QVX_USER_INFO* CQvxUserMgrImpl::GetUserInfo(uint32_t nodeId) const {
  for (int i = 0; i < m_arrUsers.GetSize(); ++i)
    if (QVX_USER_INFO* e = m_arrUsers.GetAt(i); e && e->dwNodeId == nodeId) return e;
  return nullptr;
}

QVX_USER_INFO* CQvxUserMgrImpl::GetUserInfoByUserId(uint32_t userId) const {
  for (int i = 0; i < m_arrUsers.GetSize(); ++i)
    if (QVX_USER_INFO* e = m_arrUsers.GetAt(i); e && e->dwUserId == userId) return e;
  return nullptr;
}

// "1.2" itself still counts as older, and so does an empty version, which compares as 0.
bool CQvxUserMgrImpl::HasXmlUserData() const { return QVXCompareVersions(m_strFileVersion, "1.2") > 0; }

bool CQvxUserMgrImpl::IsNodeVisible(const CQVXNodeRecord* record, uint32_t* loginType) const {
  if (!record || record->userData.empty()) return false;
  const std::vector<uint8_t>& data = record->userData;
  if (HasXmlUserData()) {
    CConfRosterInfoPDU roster;
    std::string text(reinterpret_cast<const char*>(data.data()), data.size());
    if (!roster.ParseXMLPDU(text.c_str())) return false;
    // Set before the hidden test, so the caller gets the login type of a hidden node too; older
    // recordings leave it untouched.
    if (loginType) *loginType = static_cast<uint32_t>(roster.GetLoginType());
    return (roster.GetFlags_DWORD() & kHiddenFlags) == 0 && !roster.GetLockStatus();
  }
  // Older recordings: the third big-endian 16-bit word holds the flags.
  if (data.size() >= 6) {
    // Bytes 0x12 and 0x34 give 0x1234. Data under six bytes has no such word and counts as
    // visible.
    uint32_t word = uint32_t{data[4]} << 8 | data[5];
    if (word & kHiddenFlags) return false;
  }
  return true;
}

bool CQvxUserMgrImpl::IsNodeUnlocked(const CQVXNodeRecord* record) const {
  if (!record || record->userData.empty() || !HasXmlUserData()) return false;
  CConfRosterInfoPDU roster;
  std::string text(reinterpret_cast<const char*>(record->userData.data()), record->userData.size());
  return roster.ParseXMLPDU(text.c_str()) && !roster.GetLockStatus();
}

void CQvxUserMgrImpl::OnRosterChanged(const CQVXRosterEntry& entry) {
  const uint32_t t = entry.info.rosterTime;
  const size_t added = entry.info.addedCount;
  const size_t removed = entry.info.removedCount;
  const size_t total = entry.info.recordsToProcess;
  // Offsets are in milliseconds from the range start, clocks in whole seconds on the base time:
  // with base 1000, range start 0 and t 2500, the offset is 2500 and the clock 1002.
  const uint32_t offset = t - m_dwRangeStart;
  const uint32_t clock = m_dwBaseTime + t / 1000;
  const uint32_t windowFirst = m_dwBaseTime + m_dwWindowStart / 1000;
  const uint32_t windowLast = m_dwBaseTime + m_dwWindowEnd / 1000;
  // One past the end marks "has not left". With base 1000 and a window end of 65000, windowLast is
  // 1065 and the clock mark 1066, which a real leave never gets because it is capped at
  // windowLast.
  const uint32_t notLeftOffset = m_dwRangeEnd + 1 - m_dwRangeStart;
  const uint32_t notLeftClock = windowLast + 1;

  for (size_t i = 0; i < total; ++i) {
    const CQVXNodeRecord* node = entry.GetNode(i);
    if (!node) continue;
    const GCC_Node_Record& r = node->record;
    // Records are ordered added, removed, changed: with 2 added, 1 removed and 4 in all, indexes 0
    // and 1 join, 2 leaves and 3 changes.
    const uint32_t kind = i < added ? kJoin : i < added + removed ? kLeave : kChange;
    const bool webChat = IsWebChatUser(r.secondFlags);

    if (kind == kJoin) {
      QVX_USER_INFO* e = r.userId ? GetUserInfoByUserId(r.userId) : nullptr;
      // A join is folded into an entry with the same user id only when either side is web chat;
      // otherwise it gets an entry of its own.
      if (e && (webChat || IsWebChatUser(e->dwFlags))) {
        if (webChat != IsWebChatUser(e->dwFlags)) {
          e->bWebChatSwitched = 1;
          // Moving from web chat to an ordinary client takes over the new flags and visibility; in
          // the other direction the entry keeps its own.
          if (IsWebChatUser(e->dwFlags) && !webChat) {
            e->bVisible = IsNodeVisible(node, &e->dwLoginType) ? 1 : 0;
            e->dwFlags = r.secondFlags;
          }
        }
        if (!webChat && r.nodeId != 0) e->dwNodeId = r.nodeId;
        e->dwJoinOffset = std::min(e->dwJoinOffset, offset);
        e->dwJoinClock = std::max(std::min(e->dwJoinClock, clock), windowFirst);
        continue;
      }
      auto info = std::make_unique<QVX_USER_INFO>();
      info->dwNodeId = r.nodeId;
      // A name that fills the whole field has no terminator: stored empty.
      strncpy_s(info->szName, sizeof info->szName, r.name, strnlen_s(r.name, sizeof r.name));
      info->dwJoinOffset = offset;
      info->dwLeaveOffset = notLeftOffset;
      info->dwJoinClock = std::max(clock, windowFirst);
      info->dwLeaveClock = notLeftClock;
      info->dwUserId = r.userId;
      info->dwFlags = r.secondFlags;
      info->bVisible = IsNodeVisible(node, &info->dwLoginType) ? 1 : 0;
      m_arrUsers.Add(info.release());
    } else if (kind == kLeave) {
      QVX_USER_INFO* e = r.userId ? GetUserInfoByUserId(r.userId) : GetUserInfo(r.nodeId);
      // Once an entry has switched, a web chat leave is skipped, so it does not end the user's
      // stay.
      if (!e || (webChat && e->bWebChatSwitched)) continue;
      // The latest leave wins: after leaves at 20000 and 30000, another 20000 changes nothing. The
      // mark needs its own test because it is larger than the offsets that should replace it.
      if (offset > e->dwLeaveOffset || e->dwLeaveOffset == notLeftOffset) e->dwLeaveOffset = offset;
      if (clock > e->dwLeaveClock || e->dwLeaveClock == notLeftClock) {
        e->dwLeaveClock = std::min(clock, windowLast);
        // Remembers the play position at delivery, so that AddShown can hide this leave at earlier
        // positions.
        e->dwLeaveKnownAt = m_dwCurrentTime;
      }
    } else {
      QVX_USER_INFO* e = GetUserInfo(r.nodeId);
      if (!e) continue;
      e->dwLoginType = 0;
      bool visible = IsNodeVisible(node, &e->dwLoginType);
      // Needs the old bVisible, so it comes before the assignment below. A user let in at 30
      // seconds is listed as joining then.
      if (IsNodeUnlocked(node) && !e->bVisible && visible) {
        e->dwJoinClock = std::max(clock, windowFirst);
        e->dwJoinOffset = offset;
      }
      e->bVisible = visible ? 1 : 0;
    }
  }
}

void CQvxUserMgrImpl::OnTimeChange(uint32_t t) {
  m_dwCurrentTime = t;
  if (m_dwLastTime == kQVXNoTime || m_dwLastTime < t) PlayForward(m_dwLastTime, t);
  else if (t < m_dwLastTime) PlayBack(m_dwLastTime, t);
  m_dwLastTime = t;
}

void CQvxUserMgrImpl::AddShown(QVX_USER_INFO* e, uint32_t t) {
  // Shown at t as a straight play shows it then: a leaving delivered later
  // (kept across a jump back) is not known yet.
  if (e->dwLeaveKnownAt > t) {
    // Changing a copy keeps the stored leave clock for when play passes the delivery point again.
    QVX_USER_INFO shown = *e;
    shown.dwLeaveClock = m_dwBaseTime + m_dwWindowEnd / 1000 + 1;
    m_pView->AddUser(&shown);
    return;
  }
  m_pView->AddUser(e);
}

void CQvxUserMgrImpl::PlayForward(uint32_t a, uint32_t b) {
  if (!m_pView || m_arrUsers.IsEmpty()) return;
  bool changed = false;
  // Locks on the first change only, so a step that changes nothing makes no calls to the view.
  auto lock = [&] {
    if (changed) return;
    changed = true;
    m_pView->LockUpdate(1);
    m_pView->LockSort(1);
  };
  for (int i = 0; i < m_arrUsers.GetSize(); ++i) {
    QVX_USER_INFO* e = m_arrUsers.GetAt(i);
    if (!e || !e->bVisible) continue;
    // The step covers times after a, up to and including b. From 10000 to 20000, a join at 20000
    // counts, while one at 10000 belonged to the step before.
    bool joined = e->dwJoinOffset <= b && (a < e->dwJoinOffset || a == kQVXNoTime);
    bool left = e->dwLeaveOffset <= b && (a < e->dwLeaveOffset || a == kQVXNoTime);
    // Came and went within one step: there is no row to remove and none to add.
    if (joined && left) continue;
    if (joined) {
      lock();
      AddShown(e, b);
    } else if (left) {
      lock();
      m_pView->RemoveUser(e);
    }
  }
  if (changed) {
    m_pView->LockSort(0);
    m_pView->LockUpdate(0);
  }
}

void CQvxUserMgrImpl::PlayBack(uint32_t a, uint32_t b) {
  if (!m_pView || m_arrUsers.IsEmpty()) return;
  bool changed = false;
  auto lock = [&] {
    if (changed) return;
    changed = true;
    m_pView->LockUpdate(1);
    m_pView->LockSort(1);
  };
  for (int i = 0; i < m_arrUsers.GetSize(); ++i) {
    QVX_USER_INFO* e = m_arrUsers.GetAt(i);
    if (!e || !e->bVisible) continue;
    // Mirrors PlayForward: going back from 20000 to 10000 undoes a join at 20000 but keeps one at
    // 10000.
    bool unjoined = b < e->dwJoinOffset && e->dwJoinOffset <= a;
    bool unleft = b < e->dwLeaveOffset && e->dwLeaveOffset <= a;
    if (unjoined && unleft) continue;
    if (unjoined) {
      lock();
      m_pView->RemoveUser(e);
    } else if (unleft) {
      lock();
      AddShown(e, b);
    }
  }
  if (changed) {
    m_pView->LockSort(0);
    m_pView->LockUpdate(0);
  }
}

// ---- CQVXUserListMgr

CQVXUserListMgr::CQVXUserListMgr() = default;

CQVXUserListMgr::~CQVXUserListMgr() { CQVXUserListMgr::Cleanup(); }

bool CQVXUserListMgr::Initialize(uintptr_t parent) {
  // A parent of 0 builds no view, and a repeated call keeps the existing one.
  if (parent && !m_pOwnedView) {
    m_pOwnedView = std::make_unique<QVXUserList>();
    SetView(m_pOwnedView.get());
    m_pOwnedView->InitializeUI(parent);
  }
  return CQvxUserMgrImpl::Initialize(parent);
}

void CQVXUserListMgr::Cleanup() {
  if (m_pOwnedView) m_pOwnedView->CleanupUI();
  // The base lets go of the view before it is destroyed, so its pointer never dangles.
  SetView(nullptr);
  m_pOwnedView.reset();
  CQvxUserMgrImpl::Cleanup();
}
