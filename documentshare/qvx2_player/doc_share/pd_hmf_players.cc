#include "documentshare/qvx2_player/doc_share/pd_hmf_players.h"

#include <climits>
#include <cstring>
#include <new>

#include "documentshare/include/hmf/kq/byte_stream.h"
#include "documentshare/qvx2_player/doc_share/pd_pdu_doc.h"
#include "documentshare/qvx2_player/doc_share/pd_pdu_intp.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_parse.h"
#include "documentshare/dvsrc/qvx_doc_view.h"

namespace {

uint32_t U32(unsigned long v) { return static_cast<uint32_t>(v); }

uint32_t ReadLE32(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

bool IsPlayingScene(uint32_t scene) { return scene == 4 || scene == 6; }

constexpr uint32_t kNoAdvance = 0xFFFFFFFF;

// The most a record is taken in after its time on a straight play.
constexpr uint32_t kLateBound = 1000;

}  // namespace

std::unique_ptr<CPDPduHmfObj> PDMakeHmfNode(unsigned char flag, CPDPduPage& page, uint32_t objectId,
                                            uint32_t createTime) {
  switch (flag & kHmfFlagKindMask) {
    case kHmfFlagWeb: return std::make_unique<CPDWebObj>(page, objectId, createTime);
    case kHmfFlagRecorder: return std::make_unique<CPDRecorderObj>(page, objectId, createTime);
    default: {
      auto node = std::make_unique<CPDKqinlayplayer>(page, objectId, createTime);
      node->SetFlash((flag & kHmfFlagKindMask) == kHmfFlagFlash);
      return node;
    }
  }
}

// ---- CPDKqinlayplayer ----

CPDKqinlayplayer::CPDKqinlayplayer(CPDPduPage& page, uint32_t objectId, uint32_t createTime)
    : CPDPduHmfObj(page, objectId, createTime) {
  m_oStatus.m_nScene = QVX_VIDEO_SCENE_STOPPED;
  m_oStatus.m_oPos = CVideoPosEx(0);
}

CPDKqinlayplayer::~CPDKqinlayplayer() = default;

bool CPDKqinlayplayer::OnActive(uint32_t, IQVXDocView&) {
  m_bReady = false;
  m_bBlocked = false;
  return true;
}

bool CPDKqinlayplayer::IsNeedWait() {
  if (GetFileIdPdus().empty() || GetFileInfoPdus().empty()) return false;
  for (CPDPduIntp* r : GetFileIdPdus())
    if (U32(r->GetExParam1()) != kPDNoID && U32(r->GetExParam2()) != kPDNoID) return true;
  return false;
}

bool CPDKqinlayplayer::OnPackCommandData(int sub, const void* payload, int length, IQVXDocView& view) {
  if (length < 0 || length > INT_MAX - static_cast<int>(kHeaderSize)) return false;
  const uint32_t total = static_cast<uint32_t>(length) + kHeaderSize;
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[total]);
  if (!buffer) return false;
  const uint32_t words[2] = {total, static_cast<uint32_t>(sub)};
  for (unsigned i = 0; i < 2; ++i)
    for (unsigned b = 0; b < 4; ++b) buffer[4 * i + b] = static_cast<unsigned char>(words[i] >> (8 * b));
  if (payload != nullptr && length > 0) std::memcpy(buffer.get() + kHeaderSize, payload, static_cast<size_t>(length));
  return SendCommandData(PD_NODECMD_OBJECT_DATA, buffer.get(), total, view);
}

bool CPDKqinlayplayer::SendStatus(const CVideoStatus& status, IQVXDocView& view) {
  unsigned char payload[kVideoStatusSize];
  PDWriteVideoStatus(status, payload);
  return OnPackCommandData(kSubStatus, payload, kVideoStatusSize, view);
}

bool CPDKqinlayplayer::InitUI(IQVXDocView& view) {
  const unsigned char payload[5] = {100, 0, 0, 0, 0};
  return OnPackCommandData(kSubInitUI, payload, 5, view);
}

bool CPDKqinlayplayer::PassesGate(uint32_t t, IQVXDocView& view) {
  return PassesPlayGate(t, view) && view.QVX_IsPageReady(GetDocID(), static_cast<int>(GetPageID()));
}

bool CPDKqinlayplayer::Pause(uint32_t t, IQVXDocView& view) {
  SetPlayState(kPlayPaused);
  if (!PassesGate(t, view) || !IsPlayingScene(m_oStatus.m_nScene)) return true;
  CVideoStatus s = m_oStatus;
  s.m_nScene = QVX_VIDEO_SCENE_PAUSED;
  s.m_nReserved = 0;
  s.m_oPos = CVideoPosEx(-1);
  // A Flash movie is told where the meeting holds it: the play's position
  // run on to the meeting's time, not moving on (a frame's boundary is
  // decided by the meeting's clock, not by how late the pause reaches it).
  const uint32_t now = GetPage().MeetingTime();
  if (m_bFlash && m_oStatus.m_oPos.m_nPos >= 0 && m_oStatus.m_oPos.m_nAdvance != kNoAdvance && now >= m_nStatusTime) {
    s.m_oPos = m_oStatus.m_oPos;
    RunOn(s.m_oPos, now - m_nStatusTime);
    s.m_oPos.m_nAdvance = kNoAdvance;
  }
  SendStatus(s, view);
  return true;
}

bool CPDKqinlayplayer::Resume(uint32_t t, IQVXDocView& view) {
  SetPlayState(kPlayResumeWanted);
  if (!PassesGate(t, view) || m_oStatus.m_nScene <= QVX_VIDEO_SCENE_PAUSED) return true;
  if (IsPlayingScene(m_oStatus.m_nScene)) {
    CVideoStatus s = m_oStatus;
    s.m_nScene = QVX_VIDEO_SCENE_PLAYING;
    s.m_nReserved = 0;
    s.m_oPos = CVideoPosEx(-1);
    SendStatus(s, view);
  }
  SetPlayState(kPlayNormal);
  return true;
}

bool CPDKqinlayplayer::Stop(IQVXDocView& view) {
  m_nLastTime = 0;
  m_nStatusTime = 0;
  MarkDirty(GetCommandPdus());
  m_oStatus.m_nScene = QVX_VIDEO_SCENE_STOPPED;
  m_oStatus.m_nReserved = 0;
  m_oStatus.m_oPos = 0L;
  m_oStatus.m_nProperty[0] = 0;
  m_oStatus.m_nProperty[1] = 0;
  m_oStatus.m_nProperty[2] = 1;
  SendStatus(m_oStatus, view);
  return true;
}

bool CPDKqinlayplayer::SeekTo(uint32_t t, IQVXDocView& view) {
  if (t < m_nStatusTime) {
    CVideoStatus s;
    s.m_nScene = QVX_VIDEO_SCENE_STOPPED;
    s.m_oPos = CVideoPosEx(0);
    s.m_nProperty[2] = 1;
    return SendStatus(s, view);
  }
  if (!IsPlayingScene(m_oStatus.m_nScene)) {
    // Held where the play before the pause had brought it: a position
    // that does not move on.
    if (m_oStatus.m_nScene != QVX_VIDEO_SCENE_PAUSED || m_oStatus.m_oPos.m_nPos < 0) return true;
    CVideoStatus held = m_oStatus;
    held.m_oPos.m_nAdvance = kNoAdvance;
    return SendStatus(held, view);
  }
  CVideoStatus s = m_oStatus;
  if (s.m_oPos.m_nAdvance != kNoAdvance && t > m_nStatusTime) RunOn(s.m_oPos, t - m_nStatusTime);
  return SendStatus(s, view);
}

void CPDKqinlayplayer::RunOn(CVideoPosEx& pos, uint32_t ms) {
  // The kind word keeps how much of the position is play time run on
  // since its command, in ms: an object whose positions are not in ms (a
  // Flash movie's are frames) turns that part into its own unit.
  pos.m_nPos = static_cast<int32_t>(static_cast<uint32_t>(pos.m_nPos) + ms);
  pos.m_nKind += ms;
}

bool CPDKqinlayplayer::OnCommandData(const unsigned char* data, unsigned long length, uint32_t sender, uint32_t,
                                     IQVXDocView& view) {
  if (data == nullptr || length < kHeaderSize) return true;
  const uint32_t total = ReadLE32(data);
  const uint32_t sub = ReadLE32(data + 4);
  if (total != length) return true;
  if (sub == kSubStatus && sender == kReplayedSender) {
    if (total < kHeaderSize + kVideoStatusSize) return true;
    CVideoStatus s;
    PDReadVideoStatus(data + kHeaderSize, s);
    const bool toldWhere = s.m_oPos.m_nPos >= 0;
    // A scene at the object's own position (-1) takes the one the status
    // before it had reached by then, and so does a pause after play that
    // names no later position than where the play started (an object that
    // cannot tell its position): a jump lands where straight play has it.
    const CVideoPosEx& before = m_oStatus.m_oPos;
    const bool ran = IsPlayingScene(m_oStatus.m_nScene) && before.m_nAdvance != kNoAdvance &&
                     m_nLastTime > m_nStatusTime;
    const bool untold = s.m_oPos.m_nPos == -1 ||
                        (ran && s.m_nScene == QVX_VIDEO_SCENE_PAUSED && s.m_oPos.m_nPos <= before.m_nPos);
    const bool replaced = before.m_nPos >= 0 && untold;
    if (replaced) {
      s.m_oPos.m_nPos = before.m_nPos;
      s.m_oPos.m_nKind = before.m_nKind;
      if (ran) RunOn(s.m_oPos, m_nLastTime - m_nStatusTime);
    }
    m_oStatus = s;
    m_nStatusTime = m_nLastTime;
    // The document takes a record in on its tick after the record's time: a
    // Flash movie's play from a position it names is told how long ago it
    // began, so that its frames fall on the meeting's clock from the
    // recorded time.
    const uint32_t now = GetPage().MeetingTime();
    if (m_bFlash && IsPlayingScene(s.m_nScene) && toldWhere && s.m_oPos.m_nAdvance != kNoAdvance && now > m_nLastTime &&
        now - m_nLastTime <= kLateBound && PassesGate(now, view)) {
      CVideoStatus late = s;
      RunOn(late.m_oPos, now - m_nLastTime);
      SendStatus(late, view);
    }
    // A Flash movie's pause taken in after its time, which could not tell
    // where the movie stood: told again as held where straight play had it
    // at the pause's own time, not where the late tick found the movie. That
    // holds however late (a run loop stalled for seconds): the held frame
    // does not depend on when it is told.
    if (m_bFlash && replaced && ran && s.m_nScene == QVX_VIDEO_SCENE_PAUSED && now > m_nLastTime &&
        PassesGate(now, view)) {
      CVideoStatus held = s;
      held.m_oPos.m_nAdvance = kNoAdvance;
      SendStatus(held, view);
    }
  } else if (sub == kSubReady && sender != kReplayedSender) {
    OnObjectReady(view);
    InitUI(view);
  }
  return true;
}

// ---- CPDRecorderObj ----

CPDRecorderObj::CPDRecorderObj(CPDPduPage& page, uint32_t objectId, uint32_t createTime)
    : CPDPduHmfObj(page, objectId, createTime) {}

CPDRecorderObj::~CPDRecorderObj() = default;

bool CPDRecorderObj::OnActive(uint32_t, IQVXDocView&) {
  m_bReady = false;
  m_bBlocked = false;
  return true;
}

bool CPDRecorderObj::Send(CPlayerPdu& pdu, IQVXDocView& view) {
  unsigned char buffer[CPlayerPdu::kOwnSize] = {};
  // Only the fixed part goes out: its length word must not promise data.
  pdu.SetData(nullptr, 0);
  CByteStream stream(buffer, CPlayerPdu::kOwnSize);
  pdu.SerializeTo(stream);
  return SendCommandData(PD_NODECMD_OBJECT_DATA, buffer, CPlayerPdu::kOwnSize, view);
}

bool CPDRecorderObj::InitUI(IQVXDocView& view) {
  CPlayerPdu pdu;
  pdu.SetPduType(16);
  pdu.SetOpCmd(CPlayerPdu::kOpPlay);
  pdu.SetPlayStatus(CPlayerPdu::kStatusStopped);
  return Send(pdu, view);
}

bool CPDRecorderObj::RecordAllowsPlayCommand() const {
  const int32_t op = m_oPdu.GetOpCmd();
  const uint32_t st = m_oPdu.GetPlayStatus();
  return m_oPdu.GetPduType() == 1 && op != 0 &&
         !(op == CPlayerPdu::kOpState && (st == 0 || st == CPlayerPdu::kStatusStopped || st == CPlayerPdu::kStatusPaused));
}

bool CPDRecorderObj::IsSendingKind() const {
  const int32_t op = m_oPdu.GetOpCmd();
  return (op == CPlayerPdu::kOpState && m_oPdu.GetPlayStatus() == CPlayerPdu::kStatusPlaying) ||
         op == CPlayerPdu::kOpSeek || op == CPlayerPdu::kOpPlay;
}

bool CPDRecorderObj::Pause(uint32_t t, IQVXDocView& view) {
  SetPlayState(kPlayPaused);
  if (!PassesPlayGate(t, view) || !RecordAllowsPlayCommand()) return true;
  if (t < m_nStatusTime) return false;
  if (!IsSendingKind()) return true;
  CPlayerPdu copy(m_oPdu);
  const uint32_t since = t - m_nStatusTime;
  if (m_oPdu.GetOpCmd() == CPlayerPdu::kOpSeek) {
    // A seek's position is in units of 10 ms.
    if (t > m_nStatusTime) copy.SetCurrentTime(m_oPdu.GetCurrentTime() * 10 + since);
  } else {
    copy.SetCurrentTime(m_oPdu.GetCurrentTime() + since);
  }
  copy.SetTimeStamp(0);
  copy.SetOpCmd(CPlayerPdu::kOpPause);
  copy.SetPlayStatus(CPlayerPdu::kStatusPaused);
  return Send(copy, view);
}

bool CPDRecorderObj::Resume(uint32_t t, IQVXDocView& view) {
  SetPlayState(kPlayResumeWanted);
  if (!PassesPlayGate(t, view) || !RecordAllowsPlayCommand()) return true;
  if (t < m_nStatusTime) return false;
  bool sent = true;
  if (IsSendingKind()) {
    CPlayerPdu copy(m_oPdu);
    copy.SetTimeStamp(0);
    copy.SetOpCmd(CPlayerPdu::kOpPlay);
    copy.SetPlayStatus(CPlayerPdu::kStatusPlaying);
    sent = Send(copy, view);
  }
  SetPlayState(kPlayNormal);
  return sent;
}

bool CPDRecorderObj::Stop(IQVXDocView& view) {
  m_nLastTime = 0;
  m_nStatusTime = 0;
  MarkDirty(GetCommandPdus());
  m_oPdu.SetKFrame(0);
  m_oPdu.SetPrevFrame(0);
  m_oPdu.SetOffset(0);
  m_oPdu.SetFullScreenState(0);
  m_oPdu.SetCurrentTime(0);
  m_oPdu.SetTimeStamp(0);
  m_oPdu.SetPduType(1);
  m_oPdu.SetOpCmd(CPlayerPdu::kOpState);
  m_oPdu.SetPlayStatus(CPlayerPdu::kStatusStopped);
  CPlayerPdu copy(m_oPdu);
  return Send(copy, view);
}

bool CPDRecorderObj::SeekTo(uint32_t t, IQVXDocView& view) {
  if (t < m_nStatusTime) return Stop(view);
  if (m_oPdu.GetPduType() != 1 || !IsSendingKind()) return true;
  CPlayerPdu copy(m_oPdu);
  const uint32_t since = t - m_nStatusTime;
  if (m_oPdu.GetOpCmd() == CPlayerPdu::kOpSeek) {
    if (t > m_nStatusTime) copy.SetCurrentTime(m_oPdu.GetCurrentTime() + since / 10);
  } else {
    copy.SetCurrentTime(static_cast<uint32_t>((uint64_t{m_oPdu.GetCurrentTime()} + since) / 10));
  }
  copy.SetOpCmd(CPlayerPdu::kOpSeek);
  copy.SetPlayStatus(CPlayerPdu::kStatusPlaying);
  copy.SetTimeStamp(0);
  return Send(copy, view);
}

bool CPDRecorderObj::Synchronize(uint32_t t, IQVXDocView& view, unsigned char active) {
  // The recorder's wait goes through its data requests, not the page; and
  // what it recorded on its own behalf plays too.
  return SynchronizeImpl(t, view, active, false, true);
}

bool CPDRecorderObj::PreRequestShareData(uint32_t, uint32_t to, std::vector<unsigned long>& ids) {
  AppendFileIds(ids, false);
  for (CPDPduIntp* r : GetShareInfoPdus()) {
    if (r->GetType() != PD_PDU_TYPE_HMF_FOR_QVX || r->GetEventType() != QVX_EVENTTYPE_UF_NODE_SHAREINFO) continue;
    if (static_cast<double>(U32(r->GetTime())) >= 1.5 * static_cast<double>(to)) continue;
    if (U32(r->GetExParam1()) == kPDNoID || U32(r->GetExParam2()) == kPDNoID) continue;
    ids.push_back(r->GetExParam2());
  }
  return true;
}

bool CPDRecorderObj::PreDispatchUserData(NodeCmdType type, short priority, uint32_t sender, uint32_t room,
                                         UserDataOpt opt, IQVXDocView& view) {
  if (room == PD_PUBROOM_READY) {
    BecomeSignalled();
    return true;
  }
  return CPDPduHmfBase::PreDispatchUserData(type, priority, sender, room, opt, view);
}

bool CPDRecorderObj::OnCommandData(const unsigned char* data, unsigned long length, uint32_t sender, uint32_t,
                                   IQVXDocView& view) {
  if (data == nullptr || length < CPlayerPdu::kOwnSize || length > 0x7FFFFFFF) return true;
  // The stream only reads; it needs a mutable pointer.
  unsigned char* bytes = const_cast<unsigned char*>(data);
  CPlayerPdu pdu;
  CByteStream stream(bytes, static_cast<uint32_t>(length));
  if (!pdu.SerializeFrom(stream) || pdu.GetPduType() != 1) return true;
  const int32_t op = pdu.GetOpCmd();
  const bool recordedOp = op == 1 || op == 2 || op == 3 || op == 8 || op == 14 || op == CPlayerPdu::kOpState;
  if (recordedOp && sender == kReplayedSender) {
    CByteStream again(bytes, static_cast<uint32_t>(length));
    m_oPdu.SerializeFrom(again);
    m_nStatusTime = m_nLastTime;
  } else if (op == CPlayerPdu::kOpReady && sender != kReplayedSender) {
    OnObjectReady(view);
    InitUI(view);
  }
  return true;
}

// ---- CPDWebObj ----

CPDWebObj::~CPDWebObj() = default;

bool CPDWebObj::OnActive(uint32_t, IQVXDocView&) {
  m_bReady = false;
  m_bBlocked = false;
  return true;
}
