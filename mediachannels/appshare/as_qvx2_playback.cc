#include "mediachannels/appshare/as_qvx2_playback.h"

#include <algorithm>

#include "mediachannels/appshare/as_index_entry.h"
#include "outside/playercontract/qvx_cc_interface.h"
#include "outside/playercontract/qvx_pdu.h"

namespace {
constexpr uint32_t kCtlFullScreen = 9;
}

int CAsQvx2PSESink::NotifyRequestData(uint32_t requestId, uint32_t channel, uint32_t start, uint32_t end,
                                      int download) {
  return m_pOwner ? m_pOwner->NotifyRequestData(requestId, channel, start, end, download) : 0;
}

int CAsQvx2PSESink::OnDataIndication(uint32_t channel, uint32_t subCode, uint32_t kind, uint32_t length,
                                     const unsigned char* bytes) {
  return m_pOwner ? m_pOwner->OnDataIndication(channel, subCode, kind, length, bytes) : 0;
}

int CAsQvx2PlayCtl::HandlePlayCmd(uint32_t command, uint32_t time) {
  return m_pOwner ? m_pOwner->HandlePlayCmd(command, time) : 0;
}

int CAsQvx2PlayCtl::HandleCtlInfo(uint32_t infoType, uintptr_t value, uint32_t, const unsigned char*) {
  return m_pOwner ? m_pOwner->HandleCtlInfo(infoType, value) : 0;
}

int CAsQvx2Playback::Initialize(uint32_t channel, IQVXCCPSECtl* hostCtl, IQVXPlayCCSink*, IQVXCCPSESink** outSink,
                                IQVXPlayCCCtl** outCtl) {
  if (outSink == nullptr || outCtl == nullptr) return 0;
  m_dwChannel = channel;
  m_pHostCtl = hostCtl;
  m_pSink = std::make_unique<CAsQvx2PSESink>(this);
  m_pPlayCtl = std::make_unique<CAsQvx2PlayCtl>(this);
  *outSink = m_pSink.get();
  *outCtl = m_pPlayCtl.get();
  return 1;
}

void CAsQvx2Playback::Cleanup() {
  m_pSink.reset();
  m_pPlayCtl.reset();
  for (auto& s : m_sessions) s->Cleanup();
  m_sessions.clear();
  m_playbackedCache.RemoveAll();
}

// ---- play control

int CAsQvx2Playback::HandlePlayCmd(uint32_t command, uint32_t time) {
  switch (command) {
    case QVX_PFW_CC_CMD_JUMP:
      // The screen is rebuilt from the jump's data: a held record goes.
      m_bWaitCaches = 0;
      m_held = HeldRecord{};
      OnSkip(time);
      break;
    case QVX_PFW_CC_CMD_CLEAR:
      // The host forgets its answers: a held record plays with what is
      // there, and the wait for them ends.
      if (m_bWaitCaches) {
        ReleaseHeld();
        if (m_pHostCtl != nullptr) {
          OnPlay(0);
          m_pHostCtl->OnPlayReady(m_dwChannel);
        }
      }
      break;
    case QVX_PFW_CC_CMD_STOP:
      m_bJump = 0;
      m_dwJumpTime = 0;
      break;
    case QVX_PFW_CC_CMD_PLAY:
      m_bJump = 0;
      m_dwJumpTime = 0;
      OnPlay(time);
      break;
    default:
      break;
  }
  return 1;
}

int CAsQvx2Playback::HandleCtlInfo(uint32_t infoType, uintptr_t value) {
  if (infoType == kCtlFullScreen && value == 1) OnSwitchFullScrn(0);
  return 1;
}

void CAsQvx2Playback::OnSkip(uint32_t time) {
  m_bJump = 1;
  m_dwJumpTime = time;
  ClearScreen();
  m_playbackedCache.RemoveAll();
}

void CAsQvx2Playback::OnEnterNewSession() {
  m_playbackedCache.RemoveAll();
  ClearScreen();
}

// ---- sessions and index entries

CAsQvx2Session* CAsQvx2Playback::AddSession(uint32_t start, uint32_t end) {
  m_sessions.push_back(std::make_unique<CAsQvx2Session>(start, end));
  m_sessions.back()->SetPlaybackedCache(&m_playbackedCache);
  return m_sessions.back().get();
}

CAsQvx2Session* CAsQvx2Playback::GetSession(uint32_t time) const {
  for (const auto& s : m_sessions) {
    if (s->GetStartTime() <= time && time <= s->GetEndTime()) return s.get();
  }
  return nullptr;
}

CAsQvx2Session* CAsQvx2Playback::GetPreviousSession(uint32_t time) const {
  CAsQvx2Session* best = nullptr;
  for (const auto& s : m_sessions) {
    if (s->GetEndTime() < time && (best == nullptr || s->GetEndTime() > best->GetEndTime())) best = s.get();
  }
  return best;
}

uint32_t CAsQvx2Playback::ParseIndexData(std::span<const uint8_t> body, uint32_t fileId) {
  AsIndexEntry entry;
  if (!entry.Parse(body)) return QVX_MEDIA_FAIL_INDEX_ITEM;
  const bool asp = entry.type == kAsIndexASPKeyFrame || entry.type == kAsIndexASPData ||
                   entry.type == kAsIndexASPCache;
  // The pieces of the data file an entry needs: each is named by an entry
  // of this index or of one before it.
  uint32_t own = entry.value;
  std::vector<uint32_t> needs;
  if (entry.type == kAsIndexASPKeyFrame) {
    if (!ParseASPKeyFrameIds(entry.data, &needs) || needs.empty()) return QVX_MEDIA_FAIL_INDEX_ITEM;
  } else if (entry.type == kAsIndexASPData || entry.type == kAsIndexASPCache) {
    if (!ParseASPDataIds(entry.data, &own, &needs)) return QVX_MEDIA_FAIL_INDEX_ITEM;
  }
  // The pieces lie in the data file in index order, each up to the next
  // one's offset (a key frame shares the offset of the piece it follows):
  // an offset before the last one is damaged, its piece and the one before
  // it would be read from elsewhere in the file.
  if (asp) {
    if (m_lastASPOffset && entry.offset < *m_lastASPOffset) return QVX_MEDIA_FAIL_INDEX_ORDER;
    m_lastASPOffset = entry.offset;
  }
  CAsQvx2Session* session = GetSession(entry.time);
  if (session == nullptr) {
    // Once the session table came, an entry outside all its sessions has
    // no play time: the table or the entry is damaged. Before it, and for
    // the format's version, the entry is of no session yet.
    if (m_bSessionTable && entry.type != kAsIndexFormatVersion) return QVX_MEDIA_FAIL_INDEX_NO_SESSION;
    return 0;
  }
  if (asp) {
    m_namedPieces.insert(own);
    m_neededPieces.insert(m_neededPieces.end(), needs.begin(), needs.end());
  }
  auto aspStart = [&] {
    if (session->HasASP()) return;
    session->SetHasASP();
    session->SetASPStartTime(entry.time);
  };
  switch (entry.type) {
    case kAsIndexLegacyKeyFrame: {
      auto kf = std::make_unique<tagKeyFrame>();
      kf->fileId = fileId;
      kf->offset = entry.offset;
      kf->time = entry.time;
      session->AddKeyFrame(std::move(kf));
      break;
    }
    case kAsIndexASPKeyFrame:
      aspStart();
      session->ParseASPKeyFrameData(fileId, entry.offset, entry.time, entry.data, entry.value);
      break;
    case kAsIndexASPData:
    case kAsIndexASPCache:
      aspStart();
      if (session->GetIndexDataCount() == 0) {
        if (CAsQvx2Session* previous = GetPreviousSession(entry.time)) {
          previous->ParseASPDataIndexData(entry.type, fileId, entry.offset, entry.time, entry.data, 1);
        }
      }
      session->ParseASPDataIndexData(entry.type, fileId, entry.offset, entry.time, entry.data, 0);
      break;
    case kAsIndexFormatVersion:
      m_dwASPVersion = entry.value;
      break;
    default:
      break;
  }
  return 0;
}

// ---- records

int CAsQvx2Playback::OnDataIndication(uint32_t channel, uint32_t subCode, uint32_t kind, uint32_t length,
                                      const unsigned char* bytes) {
  if (channel != m_dwChannel) return 1;
  if (m_nFailure != 0) return static_cast<int>(m_nFailure);
  const std::span<const uint8_t> data = bytes != nullptr ? std::span<const uint8_t>(bytes, length)
                                                         : std::span<const uint8_t>();
  int answer = 1;
  switch (kind) {
    case QVX_PSE_SEND_CC_INIT_DATA: answer = HandleInitPDUBuffer(data); break;
    case QVX_PSE_SEND_CC_USER_DATA: answer = HandleUserDataPDUBuffer(data); break;
    case QVX_PSE_SEND_CC_RAW_DATA: answer = HandleAsPDUBuffer(subCode, data); break;
    case QVX_PSE_SEND_CC_ASP_DATA: answer = HandleAsPDUBufferASP(subCode, data); break;
    case QVX_PSE_SEND_CC_SESSION_INFO_DATA: answer = HandleSessionInfo(data); break;
    default: break;
  }
  return m_nFailure != 0 ? static_cast<int>(m_nFailure) : answer;
}

void CAsQvx2Playback::ChannelFailed(uint32_t code) {
  if (m_nFailure != 0 || code == 0) return;
  // The host traces and shows what failed, once.
  m_nFailure = code;
}

int CAsQvx2Playback::HandleInitPDUBuffer(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return 0;
  CPSESendInitPDU pdu;
  if (!QVXPduFromBytes(pdu, bytes.data(), bytes.size())) {
    ChannelFailed(QVX_MEDIA_FAIL_INDEX_UNREADABLE);
    return 0;
  }
  const uint32_t fileId = pdu.GetFileId();
  // Each entry is its length word and body; after the last comes nothing
  // or the end word (a length of 4).
  size_t framed = 0;
  uint32_t damage = 0;
  m_lastASPOffset.reset();
  SplitAsIndexEntries(std::span<const uint8_t>(pdu.GetData(), pdu.GetDataLen()), [&](std::span<const uint8_t> body) {
    framed += 4 + body.size();
    if (damage == 0) damage = ParseIndexData(body, fileId);
  });
  if (damage == 0) {
    for (uint32_t id : m_neededPieces)
      if (m_namedPieces.count(id) == 0) damage = QVX_MEDIA_FAIL_INDEX_DATA_ID;
  }
  m_neededPieces.clear();
  if (damage != 0) {
    ChannelFailed(damage);
    return 0;
  }
  const size_t rest = pdu.GetDataLen() - framed;
  const uint8_t* end = pdu.GetData() + framed;
  if (rest != 0 && !(rest == 4 && end[0] == 4 && end[1] == 0 && end[2] == 0 && end[3] == 0))
    ChannelFailed(QVX_MEDIA_FAIL_INDEX_ITEM);
  if (m_dwASPVersion >= 4 && !m_bReadyNotified && m_pHostCtl != nullptr) {
    m_pHostCtl->NotifyChannelState(m_dwChannel, 1, 0);
    m_bReadyNotified = 1;
  }
  return 0;
}

int CAsQvx2Playback::HandleUserDataPDUBuffer(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return 0;
  CPSESendUserPDU pdu;
  if (!QVXPduFromBytes(pdu, bytes.data(), bytes.size())) return 0;
  if (!m_sessions.empty() && m_sessions.back()->GetEndTime() == 0) m_sessions.back()->SetEndTime(pdu.GetEndTime());
  m_bRangeOffset = pdu.GetWindowStart() != pdu.GetStartTime() ? 1 : 0;
  return 0;
}

int CAsQvx2Playback::HandleSessionInfo(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return 1;
  m_bSessionTable = 1;
  auto u32 = [](const uint8_t* q) {
    return uint32_t{q[0]} | uint32_t{q[1]} << 8 | uint32_t{q[2]} << 16 | uint32_t{q[3]} << 24;
  };
  // Version, size and info word, then the table's length: 0 is a table of
  // no sessions.
  constexpr size_t kLengthAt = 10;
  if (bytes.size() >= kLengthAt + 4 && u32(bytes.data() + kLengthAt) == 0) return 1;
  CPSESendSAInfoPDU pdu;
  if (QVXPduFromBytes(pdu, bytes.data(), bytes.size()) != 1) {
    ChannelFailed(QVX_MEDIA_FAIL_SESSIONS_UNREADABLE);
    return 0;
  }
  const uint8_t* p = pdu.GetData();
  // Each session a span of play time (an end of 0: the user record's end
  // comes later), none beginning inside one before it. Bytes short of a
  // whole pair at the end are no session.
  for (size_t pos = 0; pdu.GetDataLen() - pos >= 8; pos += 8) {
    const uint32_t start = u32(p + pos), end = u32(p + pos + 4);
    const bool span = (start & 0x80000000u) == 0 && (end & 0x80000000u) == 0 && (end == 0 || start <= end);
    const CAsQvx2Session* held = GetSession(start);
    // The table handed again (after a jump) holds the same sessions.
    if (span && held != nullptr && held->GetStartTime() == start && held->GetEndTime() == end) continue;
    if (!span || held != nullptr) {
      ChannelFailed(QVX_MEDIA_FAIL_SESSION_SPAN);
      return 0;
    }
    AddSession(start, end);
  }
  return 0;
}

void CAsQvx2Playback::Decode(uint32_t subCode, const std::vector<uint8_t>& payload,
                             const std::vector<uint8_t>& extra) {
  if (payload.empty()) return;
  HandleAsPDU(payload.data(), static_cast<uint32_t>(payload.size()), extra.empty() ? nullptr : extra.data(),
              static_cast<uint32_t>(extra.size()), subCode == QVX_PFW_SUBCODE_RENDER_ON ? 1 : 0);
}

bool CAsQvx2Playback::RequestLackingCaches(uint32_t stamp) {
  if (m_pHostCtl == nullptr) return false;
  CAsQvx2Session* session = GetSession(stamp);
  if (session == nullptr) return false;
  std::vector<tagReqFileInfo> ranges;
  session->CalcDependingCacheAt(stamp, ranges);
  if (ranges.empty()) return false;
  ranges = MergeReqFileInfo(std::move(ranges));
  CRequestPSERawPDU pdu;
  pdu.SetRequestInfo(m_dwChannel, static_cast<uint32_t>(ranges.size()), ranges.data());
  const std::vector<uint8_t> bytes = QVXPduToBytes(pdu);
  if (m_pHostCtl->RequestChannelData(m_pHostCtl->NewRequestId(m_dwChannel), m_dwChannel, stamp, stamp,
                                     QVX_PSE_REQUEST_RAW_DATA, static_cast<uint32_t>(bytes.size()),
                                     bytes.data()) != 0) {
    // The index names caches the recording does not hold: drawn without
    // them, the screen would be wrong from here on and nobody told.
    ChannelFailed(QVX_MEDIA_FAIL_DATA_MISSING);
    return false;
  }
  m_pHostCtl->NeedWait4MoreData(m_dwChannel);
  return true;
}

void CAsQvx2Playback::ReleaseHeld() {
  if (!m_bWaitCaches) return;
  m_bWaitCaches = 0;
  HeldRecord held = std::move(m_held);
  m_held = HeldRecord{};
  Decode(held.subCode, held.payload, held.extra);
}

void CAsQvx2Playback::Deliver(uint32_t subCode, uint32_t stamp, std::vector<uint8_t> payload,
                              std::vector<uint8_t> extra) {
  const bool last = subCode == QVX_PFW_SUBCODE_LAST_OF_DELIVERY;
  if (m_bWaitCaches) {
    // The caches asked for: the held record follows the last of them, and
    // then the channel is ready again.
    Decode(subCode, payload, extra);
    if (!last) return;
    ReleaseHeld();
    if (m_pHostCtl != nullptr) {
      OnPlay(0);
      m_pHostCtl->OnPlayReady(m_dwChannel);
    }
    return;
  }
  if (last && m_pHostCtl != nullptr) {
    OnPlay(0);
    m_pHostCtl->OnPlayReady(m_dwChannel);
  }
  // A record that reaches the channel without the caches it needs (lost on
  // the way) waits for them; the index names them.
  if (!payload.empty() && !last && RequestLackingCaches(stamp)) {
    m_bWaitCaches = 1;
    m_held = HeldRecord{subCode, std::move(payload), std::move(extra)};
    return;
  }
  if (m_nFailure != 0) return;
  Decode(subCode, payload, extra);
}

int CAsQvx2Playback::HandleAsPDUBuffer(uint32_t subCode, std::span<const uint8_t> bytes) {
  CPSESendRawPDU pdu;
  std::vector<uint8_t> payload;
  uint32_t stamp = 0;
  if (!bytes.empty() && !QVXPduFromBytes(pdu, bytes.data(), bytes.size())) {
    ChannelFailed(QVX_MEDIA_FAIL_RAW_UNREADABLE);
    return 0;
  }
  if (!bytes.empty() && pdu.GetDataLen() != 0) {
    payload.assign(pdu.GetData(), pdu.GetData() + pdu.GetDataLen());
    stamp = pdu.GetTimeStamp();
  }
  Deliver(subCode, stamp, std::move(payload), {});
  return 0;
}

int CAsQvx2Playback::HandleAsPDUBufferASP(uint32_t subCode, std::span<const uint8_t> bytes) {
  CPSESendASPPDU pdu;
  std::vector<uint8_t> payload, extra;
  uint32_t stamp = 0;
  if (!bytes.empty() && !QVXPduFromBytes(pdu, bytes.data(), bytes.size())) {
    ChannelFailed(QVX_MEDIA_FAIL_RAW_UNREADABLE);
    return 0;
  }
  if (!bytes.empty()) {
    payload = pdu.GetFirst();
    extra = pdu.GetSecond();
    stamp = pdu.GetValue(1);  // the head's time stamp
  }
  Deliver(subCode, stamp, std::move(payload), std::move(extra));
  return 0;
}

// ---- data requests

std::vector<tagReqFileInfo> MergeReqFileInfo(std::vector<tagReqFileInfo> ranges) {
  std::stable_sort(ranges.begin(), ranges.end(), [](const tagReqFileInfo& a, const tagReqFileInfo& b) {
    return a.fileId != b.fileId ? a.fileId < b.fileId : a.offset < b.offset;
  });
  std::vector<tagReqFileInfo> merged;
  for (const tagReqFileInfo& r : ranges) {
    if (!merged.empty()) {
      tagReqFileInfo& prev = merged.back();
      const uint64_t prevEnd = uint64_t{prev.offset} + prev.length;
      const uint64_t sum = uint64_t{prev.length} + r.length;
      if (prev.fileId == r.fileId && prev.length != 0 && r.length != 0 && r.offset == prevEnd &&
          sum <= 0xFFFFFFFFu) {
        prev.length = static_cast<uint32_t>(sum);
        continue;
      }
    }
    merged.push_back(r);
  }
  return merged;
}

int CAsQvx2Playback::RequestData(uint32_t requestId, uint32_t start, uint32_t end,
                                 const std::vector<tagReqFileInfo>& ranges) {
  CRequestPSERawPDU pdu;
  pdu.SetRequestInfo(m_dwChannel, static_cast<uint32_t>(ranges.size()), ranges.data());
  const std::vector<uint8_t> bytes = QVXPduToBytes(pdu);
  if (m_pHostCtl->RequestChannelData(requestId, m_dwChannel, start, end, QVX_PSE_REQUEST_RAW_DATA,
                                     static_cast<uint32_t>(bytes.size()), bytes.data()) != 0) {
    // A range the recording does not hold (its file dropped, cut short or
    // named by no file): what the index promised never comes.
    ChannelFailed(QVX_MEDIA_FAIL_DATA_MISSING);
    return static_cast<int>(m_nFailure);
  }
  return 0;
}

int CAsQvx2Playback::NotifyRequestData(uint32_t requestId, uint32_t channel, uint32_t start, uint32_t end,
                                       int download) {
  if (channel != m_dwChannel || m_pHostCtl == nullptr || start >= end) return 0;
  if (m_nFailure != 0) return static_cast<int>(m_nFailure);
  AsRequestMode mode{m_bJump, m_dwJumpTime, download, m_bRangeOffset};
  if (download && m_bFirstRequest) {
    m_bFirstRequest = 0;
    mode.jump = 1;
    mode.jumpTime = start;
    mode.rangeOffset = 1;
  }
  std::vector<tagReqFileInfo> ranges;
  uint32_t reqStart = start, reqEnd = end;
  const bool inSession = std::any_of(m_sessions.begin(), m_sessions.end(), [&](const auto& s) {
    return s->GetEndTime() >= start && s->GetStartTime() <= end;
  });
  if (inSession) {
    uint32_t p = start;
    for (const auto& s : m_sessions) {
      if (s->GetStartTime() > end) {
        reqEnd = std::max(reqEnd, s->GetStartTime() - 1);
        break;
      }
      p = std::max(p, s->GetStartTime());
      if (s->GetEndTime() < p) continue;
      if (p == s->GetStartTime() && !download) OnEnterNewSession();
      uint32_t subStart = p, subEnd = std::min(s->GetEndTime(), end);
      s->NotifyRequestData(subStart, subEnd, ranges, mode);
      reqStart = std::min(reqStart, subStart);
      reqEnd = std::max(reqEnd, subEnd);
      if (s->GetEndTime() >= end) break;
      p = s->GetEndTime();
    }
  }
  if (ranges.empty()) {
    if (mode.jump) m_pHostCtl->OnPlayReady(m_dwChannel);
    return m_pHostCtl->RequestChannelData(requestId, m_dwChannel, start, end, QVX_PSE_REQUEST_RAW_DATA, 0,
                                          nullptr);
  }
  return RequestData(requestId, reqStart, reqEnd, MergeReqFileInfo(std::move(ranges)));
}
