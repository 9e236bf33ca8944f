/*
 * Plays a recorded document channel back into a view. Records enter through OnDataIndication:
 * index items queue in the player, cache index blocks fill m_mapCache with each block's place in
 * its file, and cache data goes to the store and to a waiting sink. NotifyRequestData and
 * ApeRequestSharedData ask the host for blocks through that map, so an id can be fetched only
 * after the cache index has ended. HandlePlayCmd drives the player, while m_bHeld, m_bBlocked and
 * m_bSkipWait decide when the clock stands and when the host is told that play is ready.
 */
#include "documentshare/qvx2_player/doc_share/pd_qvx_app.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "documentshare/dvsrc/pd_qvx_names.h"
#include "documentshare/dvsrc/qvx_doc_view.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/qvx2_player/doc_share/pd_pdu_doc.h"
#include "documentshare/qvx2_player/doc_share/pd_pdu_intp.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_host.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_parse.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_play.h"
#include "documentshare/zpdf/pdcore/model/pd_datablock.h"
#include "outside/playercontract/qvx_pdu.h"
#include "outside/tndbase/tnd_stream.h"

CPDQvxIdlePlayer::CPDQvxIdlePlayer() = default;
CPDQvxIdlePlayer::~CPDQvxIdlePlayer() = default;

bool CPDQvxIdlePlayer::Clear() {
  m_intps.clear();
  return true;
}

// Takes ownership of the item; a null one is refused, so the list holds no empty entries.
bool CPDQvxIdlePlayer::AddPduIntp(std::unique_ptr<CPDPduIntp> intp) {
  if (!intp) return false;
  m_intps.push_back(std::move(intp));
  return true;
}

namespace {

enum : uint32_t { kPduTypePage = 3, kPduTypeObjectTable = 9 };
enum : unsigned char { kEventPageRotate = 11 };

// Reads one record of the player-channel family over the bytes; false when
// it is refused.
bool ReadRecord(CQVXPduObject& pdu, const unsigned char* data, uint32_t length) {
  TNDMemoryInputStream in(data, length);
  TNDDataStream stream(&in);
  return pdu.SerializeFrom(stream) != 0 && stream.IsOK();
}

}  // namespace

CPDQvxApp::CPDQvxApp(const PlayerFactory& player, IPDCacheFile* cacheFile) : m_oShareData(cacheFile) {
  if (player) m_pPlayer = player(*this);
  // An empty factory, or one that returns null, falls back to the standard player. m_pPlayer is
  // thus set either way, which is why the other methods call it without a test.
  if (!m_pPlayer) m_pPlayer = std::make_unique<CPDQvxPlayer>(*this);
}

CPDQvxApp::~CPDQvxApp() = default;

// Resets the play state, the hold and any recorded failure, but not the cache map, the store or
// the request sets; Clear empties those. The host pointers are stored before the out parameters
// are tested, so they are kept even when false is returned.
bool CPDQvxApp::Initialize(uint32_t, IQVXCCPSECtl* ctl, IQVXPlayCCSink* sink, IQVXCCPSESink** outSink,
                           IQVXPlayCCCtl** outCtl) {
  m_nIndexCount = 0;
  m_nState = kStateIdle;
  m_nUserStartTime = 0;
  m_nUserEndTime = 0;
  m_nPlayTime = 0;
  m_nNextRequestTime = 0;
  m_bSkipWait = false;
  m_bBlocked = false;
  m_bHeld = false;
  m_nFailure = 0;
  m_pHostCtl = ctl;
  m_pHostSink = sink;
  if (outSink == nullptr) return false;
  *outSink = this;
  if (outCtl == nullptr) return false;
  *outCtl = this;
  return true;
}

// Empties the player, the cache index, the store and all request bookkeeping. m_nFailure and
// m_bHeld are left as they are, so a failed channel stays failed after a CLEAR command; Initialize
// resets both.
bool CPDQvxApp::Clear() {
  m_pPlayer->Clear();
  m_nIndexCount = 0;
  m_nState = kStateIdle;
  m_nUserStartTime = 0;
  m_nUserEndTime = 0;
  m_nPlayTime = 0;
  m_nNextRequestTime = 0;
  m_bSkipWait = false;
  m_bBlocked = false;
  m_mapCache.clear();
  m_vecCacheIndex.clear();
  m_setSkip.clear();
  m_setPending.clear();
  m_oShareData.Clear();
  m_setDownload.clear();
  return true;
}

bool CPDQvxApp::AttachDocView(IQVXDocView& view) {
  // The player gets the view first: once QVX_OnInitArm has handed this object over, the view can
  // call ApeSendData, which goes straight to the player.
  m_pPlayer->Initialize(view);
  view.QVX_OnInitArm(static_cast<IArmNodeController*>(this));
  return true;
}

// ---- Records ----

int CPDQvxApp::OnDataIndication(uint32_t channel, uint32_t subId, uint32_t kind, uint32_t length,
                                const unsigned char* data) {
  // A failed channel answers with its code and looks at no further record.
  if (m_nFailure != 0) return static_cast<int>(m_nFailure);
  // What a record brings may want the view timer's ticks.
  if (IPDQvxHost* host = PDQvxHost()) host->WakeWbViewTimer();
  try {
    // An empty record has nothing to parse, but with kEndOfSkip as its sub id it still ends a
    // running jump.
    if (length == 0 || data == nullptr) {
      if (m_nState == kStateJumping && subId == kEndOfSkip) OnSkipReady();
      return 0;
    }
    if (channel == kCacheChannel) {
      if (kind == QVX_PSE_SEND_CC_INIT_DATA) {
        OnCacheIndexDataReady(subId, length, data);
      } else if (kind == QVX_PSE_SEND_CC_CACHE_DATA) {
        OnCacheDataReady(subId, length, data);
      }
      // The handlers' own results are dropped: on a known channel the host gets 1, or the failure
      // code if this record or an earlier step set one.
      return m_nFailure != 0 ? static_cast<int>(m_nFailure) : 1;
    }
    if (channel == kDocChannel) {
      switch (kind) {
        case QVX_PSE_SEND_CC_INIT_DATA: OnIndexDataReady(subId, length, data); break;
        case QVX_PSE_SEND_CC_USER_DATA: OnUserDataReady(subId, length, data); break;
        case QVX_PSE_SEND_CC_RAW_DATA: OnRawDataReady(subId, length, data); break;
        case QVX_PSE_SEND_CC_SYNC_DATA: OnSyncIndication(subId, length, data); break;
        case QVX_PSE_SEND_CC_CACHE_DATA: OnCacheDataReady(subId, length, data); break;
        default: break;
      }
      return m_nFailure != 0 ? static_cast<int>(m_nFailure) : 1;
    }
    return 0;
  } catch (const std::exception& e) {
    PDLog::DebugError(L"(Qvx2) CPDQvxApp::OnDataIndication, kind %u failed: %s\n", kind, e.what());
    return 0;
  } catch (...) {
    return 0;
  }
}

int CPDQvxApp::OnIndexDataReady(uint32_t, uint32_t length, const unsigned char* data) {
  if (data == nullptr || length == 0) return 1;
  CPSESendInitPDU block(1);
  if (!ReadRecord(block, data, length)) {
    PDLog::DebugError(L"(Qvx2) CPDQvxApp::OnIndexDataReady, index block refused, %u bytes\n", length);
    ChannelFailed(QVX_PD_FAIL_DATA_CUT);
    return 0;
  }
  // A cache index block can also arrive on the document channel; its session id tells it apart,
  // and it takes the same path as one from the cache channel.
  if (block.GetSessionId() == kCacheChannel) return OnCacheIndexBlock(block);
  if (block.GetDataLen() == 0) return 0;
  CPDMemArchive ar(const_cast<unsigned char*>(block.GetData()), block.GetDataLen(), 0);
  // A record whose frame and payload sizes disagree, or that runs past the
  // block, is damaged: what it did (a page, an annotation) would be lost
  // without a word.
  size_t refused = 0;
  Parse(ar, this, &CPDQvxApp::ParserIndexCallBack, 0, &refused);
  // By now the records that did parse are already with the player; the failure stops what the host
  // sends next, not what has been queued.
  if (refused != 0) ChannelFailed(QVX_PD_FAIL_INDEX_RECORD);
  return 0;
}

unsigned long CPDQvxApp::ParserIndexCallBack(CPDPduIntp* intp, long) {
  // The callback receives a raw pointer it must own; the unique_ptr frees the item if numbering or
  // tracing throws before the player takes it.
  std::unique_ptr<CPDPduIntp> owned(intp);
  if (!owned) return 0;
  // Numbers start at 1 and run on across index blocks until Initialize or Clear sets the count
  // back.
  owned->SetIndex(++m_nIndexCount);
  // Every record of a jump's catch-up passes here: its line is made only
  // for a trace that takes it.
  if (PDLog::TakesTraceInfo()) TraceIndexItem(*owned);
  m_pPlayer->AddPduIntp(std::move(owned));
  return 1;
}

void CPDQvxApp::TraceIndexItem(CPDPduIntp& item) {
  const std::wstring type = GetPDUDescPerID(item.GetType());
  const std::wstring event = GetEventDescPerID(item.GetEventType());
  const unsigned time = static_cast<unsigned>(item.GetTime());
  const unsigned doc = static_cast<unsigned>(item.GetDocID());
  const unsigned page = static_cast<unsigned>(item.GetPageID());
  if (item.GetType() == kPduTypeObjectTable) {
    std::wstring tables = L"Object table num = ";
    unsigned count = 0;
    std::vector<unsigned long> ids;
    // If the table cannot be read, the line is still written, just without a count and ids.
    if (PDReadShareTable(item, count, ids)) {
      tables += std::to_wstring(count) + L"; ";
      for (unsigned long id : ids) tables += std::to_wstring(id) + L", ";
    }
    PDLog::TraceInfo(L"(Qvx2) time = %d, pdu type = %ls, event type = %ls, doc id = %d, page id = %d, %ls \n", time,
                     type.c_str(), event.c_str(), doc, page, tables.c_str());
  } else if (item.GetType() == kPduTypePage && item.GetEventType() == kEventPageRotate) {
    // Mind the order: ExParam1 is logged as OrgDegree and ExParam0 as NewDegree.
    PDLog::TraceInfo(
        L"(Qvx2) time = %d, pdu type = %ls, event type = %ls, doc id = %d, page id = %d, OrgDegree=%d, "
        L"NewDegree=%d \n",
        time, type.c_str(), event.c_str(), doc, page, static_cast<unsigned>(item.GetExParam1()),
        static_cast<unsigned>(item.GetExParam0()));
  } else {
    PDLog::TraceInfo(L"(Qvx2) time = %d, pdu type = %ls, event type = %ls, doc id = %d, page id = %d \n", time,
                     type.c_str(), event.c_str(), doc, page);
  }
}

// A refused roster leaves the earlier times in place and, unlike a refused index or cache block,
// does not fail the channel. The start time matters later: STOP hands it to the player.
int CPDQvxApp::OnUserDataReady(uint32_t, uint32_t length, const unsigned char* data) {
  CPSESendUserPDU roster(2);
  if (!ReadRecord(roster, data, length)) return 0;
  m_nUserStartTime = roster.GetStartTime();
  m_nUserEndTime = roster.GetEndTime();
  return 1;
}

// Only checks that the record can be read; nothing in it is kept.
int CPDQvxApp::OnRawDataReady(uint32_t, uint32_t length, const unsigned char* data) {
  CRequestPSERawPDU raw(1);
  return ReadRecord(raw, data, length) ? 1 : 0;
}

// Moves the player to the time the host sends. It acts only while playing or jumping; in other
// states the record is read and 1 returned without effect.
int CPDQvxApp::OnSyncIndication(uint32_t, uint32_t length, const unsigned char* data) {
  CPSESendSyncPDU sync(1);
  if (!ReadRecord(sync, data, length)) return 0;
  const uint32_t t = sync.GetSyncTime();
  if (m_nState == kStatePlaying) {
    // The unsigned difference is read as signed, so a step back comes out small and negative: from
    // 5000 to 4700 gives -300, not a value near 4 billion. At 300 away a blocked player is
    // released, at 150 it stays blocked.
    const int64_t away = static_cast<int32_t>(t - m_nPlayTime);
    // UnBlock must come before m_nPlayTime is changed, because it resumes the player at the old
    // time; Play then carries it to the new one.
    if (m_bBlocked && std::llabs(away) > 200) UnBlock();
    m_nPlayTime = t;
    m_pPlayer->Play(t);
    PDLog::TraceInfo(L"(Qvx2) CPDQvxApp::OnSyncIndication,Play time=%d\n", t);
  } else if (m_nState == kStateJumping) {
    m_pPlayer->Jump(t + 1);
    m_nPlayTime = t;
    PDLog::TraceInfo(L"(Qvx2) CPDQvxApp::OnSyncIndication,Jump time=%d\n", t);
  }
  return 1;
}

// ---- Play commands and control information ----

int CPDQvxApp::SetCurPlayTime(uint32_t playTime) {
  // The host tells its clock on every tick while it runs, and tells the
  // same time again while it stands (waiting for a channel after a jump):
  // a time that moved on says it runs, the same one a millisecond or more
  // later that it stands. Within the millisecond it was told (a clock
  // just played tells its first time at once) the same time says nothing.
  const platform::Duration now = platform::RunLoop::Current().Now();
  // Told 1000 and then 1040, the clock runs. Told 1040 again 20 ms later, it stands. Told 1040
  // within the same millisecond, nothing changes, not even m_toldAt, so quick repeats are still
  // measured from the first telling.
  if (playTime != m_nToldTime) {
    m_bToldRuns = true;
  } else if (now - m_toldAt >= std::chrono::milliseconds(1)) {
    m_bToldRuns = false;
  } else {
    return 0;
  }
  m_nToldTime = playTime;
  m_toldAt = now;
  return 0;
}

// Makes the present meeting time the new base for counting on. Call it before changing m_bHeld or
// m_bBlocked, since MeetingTime reads both. Told 1000 and held 300 ms later, the base becomes 1300
// and stays there; without this call the time would drop back to 1000. On release it moves
// m_toldAt to now, so the time spent standing is not added.
void CPDQvxApp::RebaseMeetingTime() {
  m_nToldTime = MeetingTime();
  m_toldAt = platform::RunLoop::Current().Now();
}

uint32_t CPDQvxApp::MeetingTime() const {
  // Held, waiting for data (unless the host played on through the wait),
  // or standing on the host's side: the clock stands. The host tells the time many times a second while it plays; a
  // clock it has told nothing for longer may stand for another channel,
  // and is not run on further.
  constexpr platform::Duration kLongestSilence = std::chrono::seconds(1);
  if (!m_bToldRuns || m_nState != kStatePlaying || (m_bBlocked && !m_bRunsThroughBlock) || m_bHeld) {
    return m_nToldTime;
  }
  // Told 5000, the time reads 5250 after 250 ms, but 6000 after three seconds, because the silence
  // counted is capped at one second.
  const platform::Duration since =
      std::clamp(platform::RunLoop::Current().Now() - m_toldAt, platform::Duration(0), kLongestSilence);
  return m_nToldTime + static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// Carries out a play command and answers 1, or the failure code if the channel has failed, before
// or during the command. An exception from the player is logged and does not reach the host.
int CPDQvxApp::HandlePlayCmd(uint32_t command, uint32_t playTime) {
  if (m_nFailure != 0) return static_cast<int>(m_nFailure);
  try {
    PDLog::DebugInfo(L"<Qvx2> CPDQvxApp::HandlePlayCmd,dwCmdID=%d,dwPlayTime=%d", command, playTime);
    m_nPlayTime = playTime;
    // MUTE and CLEAR say nothing about the clock, so the told time and its running flag stay as
    // they were.
    if (command != QVX_PFW_CC_CMD_MUTE && command != QVX_PFW_CC_CMD_CLEAR) {
      // Play (and resume) come as the host's clock moves; a pause, a stop
      // or a jump stands it until it is played again.
      m_nToldTime = playTime;
      m_toldAt = platform::RunLoop::Current().Now();
      m_bToldRuns = command == QVX_PFW_CC_CMD_PLAY || command == QVX_PFW_CC_CMD_RESUME;
      // A PLAY or RESUME that arrives during a block shows that the host is not waiting, so
      // MeetingTime counts on despite m_bBlocked. A later pause, stop or jump turns this off
      // again.
      if (m_bBlocked) m_bRunsThroughBlock = m_bToldRuns;
    }
    switch (command) {
      case QVX_PFW_CC_CMD_PLAY:
        // Play after a stop, or after a jump made from pause or stop, needs ResumeEx1 first. The
        // test works because JUMP leaves m_nLastPlayCmd alone, so during a jump it still names the
        // command before it.
        if (m_nState == kStateStopped ||
            (m_nState == kStateJumping && (m_nLastPlayCmd == QVX_PFW_CC_CMD_PAUSE || m_nLastPlayCmd == QVX_PFW_CC_CMD_STOP)))
          m_pPlayer->ResumeEx1(playTime);
        m_nState = kStatePlaying;
        m_nLastPlayCmd = QVX_PFW_CC_CMD_PLAY;
        m_pPlayer->HandlePlayCmd(QVX_PFW_CC_CMD_PLAY, playTime);
        break;
      case QVX_PFW_CC_CMD_PAUSE:
        m_nState = kStatePaused;
        m_nLastPlayCmd = QVX_PFW_CC_CMD_PAUSE;
        m_pPlayer->Pause(playTime);
        break;
      case QVX_PFW_CC_CMD_RESUME:
        m_nState = kStatePlaying;
        m_nLastPlayCmd = QVX_PFW_CC_CMD_PLAY;
        // While held, only the state is noted; the release in HandleCtlInfo sees kStatePlaying and
        // resumes the player then.
        if (!m_bHeld) Resume(playTime);
        break;
      case QVX_PFW_CC_CMD_STOP:
        m_nState = kStateStopped;
        m_nLastPlayCmd = QVX_PFW_CC_CMD_STOP;
        // The player is stopped at the start time from the roster, not at the time that came with
        // the command.
        m_pPlayer->Stop(m_nUserStartTime);
        break;
      case QVX_PFW_CC_CMD_JUMP:
        // Must come first: it ends a block left from before the jump, empties the skip set and
        // raises m_bSkipWait, without which OnSkipReady would not report the jump as ready. The
        // state changes before Jump so that blocks requested from here on join the skip set.
        OnSkipWait();
        m_nState = kStateJumping;
        m_pPlayer->Jump(playTime + 1);
        // A jump made from pause must not leave the objects running, so they are paused at the
        // target time.
        if (m_nLastPlayCmd == QVX_PFW_CC_CMD_PAUSE) m_pPlayer->PauseObjects(playTime + 1);
        break;
      case QVX_PFW_CC_CMD_CLEAR:
        Clear();
        break;
      case QVX_PFW_CC_CMD_MUTE:
        // For MUTE the time argument is a flag: nonzero mutes, 0 turns the sound back on.
        if (IPDQvxHost* host = PDQvxHost()) host->SetMuted(playTime != 0);
        break;
      default:
        break;
    }
    // Played, the view timer may sleep while nothing on the page moves:
    // what starts to (a replayed effect, the time line, a record) wakes it.
    if (IPDQvxHost* host = PDQvxHost()) host->SetWbViewTimerMaySleep(true);
  } catch (...) {
    PDLog::DebugError(L"(Qvx2) CPDQvxApp::HandlePlayCmd, command %u failed\n", command);
  }
  return m_nFailure != 0 ? static_cast<int>(m_nFailure) : 1;
}

bool CPDQvxApp::Resume(uint32_t playTime) {
  m_nState = kStatePlaying;
  return m_pPlayer->Resume(playTime);
}

// Sets the volume, or holds and releases play for control id 5. There a parameter below 100 holds
// and 100 or more releases, so 99 holds and 100 lets go. For that id, 0 means the hold was changed
// and play acted on, 1 that play was left alone or the attempt threw.
int CPDQvxApp::HandleCtlInfo(uint32_t controlId, uintptr_t controlParam, uint32_t, const unsigned char*) {
  try {
    PDLog::DebugInfo(L"<Qvx2> CPDQvxApp::HandleCtlInfo,dwCtlID=%d,dwCtlParam=%d", controlId,
                     static_cast<unsigned>(controlParam));
    if (controlId == QVX_PFW_CC_INFO_SETVOLUME) {
      if (IPDQvxHost* host = PDQvxHost()) host->SetVolume(controlParam);
      return 0;
    }
    if (controlId != 5) return 0;
    if (controlParam < 100) {
      if (m_bHeld || m_nState == kStateStopped || m_nState == kStatePaused || m_pPlayer->GetRealStatus() == 2)
        return 1;
      RebaseMeetingTime();  // the clock stands or runs from here
      // The hold is kept apart from m_nState, which stays as it was, so the release can tell
      // whether play should go on.
      m_bHeld = true;
      m_pPlayer->Pause(m_nPlayTime);
      return 0;
    }
    if (!m_bHeld) return 1;
    RebaseMeetingTime();  // the clock stands or runs from here
    m_bHeld = false;
    // A stop or pause that came during the hold wins: the hold is lifted, but the player is not
    // resumed.
    if (m_nState == kStateStopped || m_nState == kStatePaused) return 1;
    Resume(m_nPlayTime);
    return 0;
  } catch (...) {
    return 1;
  }
}

// ---- Notices to the host ----

void CPDQvxApp::NotifyHost(uint32_t commandId, uint32_t param, uint32_t infoSize, const void* info) {
  if (m_pHostSink == nullptr) return;
  // The record lives on the stack and info belongs to the caller, so the sink must copy whatever
  // it wants to keep beyond this call.
  tagQVXNotifyRecord record;
  record.size = sizeof(record);
  record.command = commandId;
  record.param = param;
  record.dataLength = infoSize;
  record.data = info;
  m_pHostSink->NotifyCommand(1, &record);
}

// Turns a media notice into view control information for the host. The notice number travels in
// the pointer argument itself and is not an address. Notices with nothing to pass on are dropped,
// and the answer is true either way.
bool CPDQvxApp::CBNotify(PDCallbackType, PDCallbackCommand, void* value, void* record) {
  const auto* msg = static_cast<const tagQVXMediaStreamingMsg*>(record);
  const uintptr_t notice = reinterpret_cast<uintptr_t>(value);
  uint32_t param = 0;
  tagQVXViewControlInfo info;
  if (notice == 4) {
    if (msg == nullptr) return true;
    switch (msg->m_dwMessage) {
      case 130:
        PDLog::DebugInfo(L"Set PD View handle=0x%08x, SouceID=%d", static_cast<uint32_t>(msg->m_hView),
                         msg->m_dwSourceID);
        param = 1;
        break;
      case 128:
        PDLog::DebugInfo(L"Detach PD View handle=0x%08x, SouceID=%d", static_cast<uint32_t>(msg->m_hView),
                         msg->m_dwSourceID);
        param = 2;
        break;
      case 255:
        PDLog::DebugInfo(L"CPDQvxApp::CBNotify, QVX_PFW_CC_VIEW_PARAM_SIZE");
        param = 3;
        break;
      default:
        return true;
    }
    info.value = msg->m_hView;
    info.sourceId = msg->m_dwSourceID;
  } else if (notice == 5) {
    PDLog::DebugInfo(L"CPDQvxApp::CBNotify, MM_MEDIASTREAMING_COMMAND_RENDER_MSG_UPDATE");
    // For this notice only value 4 is passed on, and its data must point to a render mode record;
    // mode 2 becomes parameter 4, any other mode 5.
    if (msg == nullptr || msg->m_dwValue != 4) return true;
    const auto* mode = static_cast<const tagQVXRenderModeRecord*>(msg->m_pData);
    if (mode == nullptr) return true;
    if (mode->m_dwMode == 2) {
      PDLog::DebugInfo(
          L"CPDQvxApp::CBNotify, "
          L"MM_MEDIASTREAMING_COMMAND_RENDER_MSG_UPDATE(MM_MEDIASTREAMING_RENDER_MODE_NO_LETTER_BOX)");
      param = 4;
    } else {
      PDLog::DebugInfo(
          L"CPDQvxApp::CBNotify, MM_MEDIASTREAMING_COMMAND_RENDER_MSG_UPDATE(MM_MEDIASTREAMING_RENDER_MODE_LETTER_BOX)");
      param = 5;
    }
    info.value = msg->m_dwMessage;
    info.sourceId = msg->m_dwSourceID;
  } else {
    return true;
  }
  // Copied field by field into a zeroed buffer, so that padding between or after the fields goes
  // out as zeros and not as stray stack bytes.
  unsigned char bytes[sizeof(tagQVXViewControlInfo)] = {};
  std::memcpy(bytes, &info.value, sizeof info.value);
  std::memcpy(bytes + offsetof(tagQVXViewControlInfo, sourceId), &info.sourceId, sizeof info.sourceId);
  NotifyHost(20, param, sizeof(bytes), bytes);
  return true;
}

bool CPDQvxApp::OnNotifyInfo(bool infoOnly) {
  NotifyHost(1, infoOnly ? 1 : 0, 0, nullptr);
  return true;
}

// ---- Data requests ----

void CPDQvxApp::SendEmptyAnswer(uint32_t requestId, uint32_t startTime, uint32_t endTime) {
  // A request of length 0 under the host's own id answers a window for which there is nothing to
  // fetch.
  if (m_pHostCtl != nullptr)
    m_pHostCtl->RequestChannelData(requestId, kCacheChannel, startTime, endTime, QVX_PSE_REQUEST_RAW_DATA, 0, nullptr);
}

int CPDQvxApp::NotifyRequestData(uint32_t requestId, uint32_t channel, uint32_t startTime, uint32_t endTime,
                                 int download) {
  PDLog::TraceInfo(L"(Qvx2) NotifyRequestData,dwRequestId =%d,start time = %d, end time = %d,bDownload=%d \n",
                   requestId, startTime, endTime, download);
  if (m_nFailure != 0) return static_cast<int>(m_nFailure);
  try {
    std::vector<unsigned long> ids;
    m_pPlayer->PreRequestShareData(startTime, endTime, ids);
    // Requests made later outside this call, by Block or by the view, use this time as both start
    // and end of their window.
    m_nNextRequestTime = endTime + 1;
    // The host gets either real requests or one empty answer. In a jump, nothing asked for means
    // nothing to wait for, so the jump is reported ready at once.
    if (ids.empty() || !RequestShareDataToServer(requestId, channel, startTime, endTime, ids, download)) {
      SendEmptyAnswer(requestId, startTime, endTime);
      if (m_nState == kStateJumping) OnSkipReady();
    }
  } catch (...) {
    // An error while gathering still owes the host an answer; the inner try keeps an exception
    // from that answer from escaping too.
    try {
      SendEmptyAnswer(requestId, startTime, endTime);
    } catch (...) {
    }
  }
  return static_cast<int>(m_nFailure);
}

// A caller's own id passes through. kNoRequestId is exchanged for a fresh id from the host, or
// kept when there is no host control.
uint32_t CPDQvxApp::AllocRequestId(uint32_t requestId) {
  if (requestId != kNoRequestId) return requestId;
  return m_pHostCtl != nullptr ? m_pHostCtl->NewRequestId(kDocChannel) : requestId;
}

// Asks the host for the blocks that are not yet in the store, in batches. False means that nothing
// was asked for: the blocks are here, the index does not know them or, with download 1, they were
// requested before. True means batches were made up, even if the host refused one; that shows in
// m_nFailure.
bool CPDQvxApp::RequestShareDataToServer(uint32_t requestId, uint32_t channel, uint32_t startTime,
                                         uint32_t endTime, const std::vector<unsigned long>& ids, int download) {
  if (ids.empty()) return false;
  std::vector<tagReqFileInfo> entries;
  std::set<uint32_t> seen;
  for (unsigned long wide : ids) {
    const uint32_t id = static_cast<uint32_t>(wide);
    // Zero, stored and repeated ids drop out: of 5, 0, 5, 7 with 7 in the store, a single 5
    // remains.
    if (id == 0 || m_oShareData.IsReady(id) || !seen.insert(id).second) continue;
    // Marked before the index lookup, so an id the index does not hold counts as pending too;
    // ApeRequestSharedDataFirst separates the two cases.
    m_setPending.insert(id);
    const auto range = m_mapCache.equal_range(id);
    if (range.first == range.second) {
      PDLog::DebugError(L"(Qvx2) Error ! Cache Index file dont hold the cache id = %d \n", id);
      continue;
    }
    if (download == 1) {
      if (m_setDownload.count(id) != 0) {
        PDLog::DebugInfo(L"Has requested cache %d before, waiting for data. requestId=%d", id, requestId);
        continue;
      }
      m_setDownload.insert(id);
    }
    // OnCacheIndexDataEnd inserts an index from its last record to its first, so walking backwards
    // puts several entries of one id into index order again.
    for (auto it = range.second; it != range.first;) {
      --it;
      const CPDCacheMapItem& item = it->second;
      entries.push_back({item.m_nFileID, item.m_nOffset, item.m_nSize});
      PDLog::TraceInfo(L"(Qvx2) Request cache data id = %d, size = %d offset=%d  requestId=%d\n", id, item.m_nSize,
                       item.m_nOffset, requestId);
    }
    if (m_nState == kStateJumping) {
      // The jump counts as done once the ids gathered here have arrived; OnCacheDataReady takes
      // them out one by one.
      m_setSkip.insert(id);
      PDLog::TraceInfo(L"(Qvx2) CPDQvxApp::RequestShareDataToServer,Skip Request are add cache id =%d\n", id);
    }
  }
  if (entries.empty()) return false;

  // The window is shared out over the batches in proportion to their entries.
  const size_t total = entries.size();
  const uint32_t span = endTime - startTime;
  uint32_t batchStart = startTime;
  uint32_t id = requestId;
  for (size_t first = 0; first < total; first += kMaxRequestEntries) {
    const size_t n = std::min(kMaxRequestEntries, total - first);
    // With a batch limit of 10, say, 25 entries over 0 to 1000 give shares of 400, 400 and 200:
    // windows 0-400, 400-800 and 800-1000. Shares are rounded up, so the sum is formed in 64 bits
    // and capped at endTime. When start and end are equal, each batch gets that same single time.
    const double share = std::ceil(static_cast<double>(span) * static_cast<double>(n) / static_cast<double>(total));
    const uint64_t sum = static_cast<uint64_t>(static_cast<double>(batchStart) + share);
    const uint32_t batchEnd = sum < endTime ? static_cast<uint32_t>(sum) : endTime;
    CRequestPSERawPDU request(1);
    request.SetRequestInfo(channel, static_cast<uint32_t>(n), entries.data() + first);
    TNDMemoryOutputStream out;
    TNDDataStream stream(&out);
    request.SerializeTo(stream);
    // A range the recording does not hold whole is refused: those blocks
    // will never come.
    if (m_pHostCtl != nullptr &&
        m_pHostCtl->RequestChannelData(AllocRequestId(id), kCacheChannel, batchStart, batchEnd,
                                       QVX_PSE_REQUEST_RAW_DATA, static_cast<uint32_t>(out.GetLength()),
                                       out.GetData()) != 0) {
      PDLog::DebugError(L"(Qvx2) RequestShareDataToServer, the host holds no data for %u entries\n",
                        static_cast<unsigned>(n));
      ChannelFailed(QVX_PD_FAIL_BLOCK_MISSING);
    }
    // Only the first batch answers the caller's request id; the following ones go out under new
    // ids from the host.
    id = kNoRequestId;
    batchStart = batchEnd;
  }
  return true;
}

// ---- A channel that cannot play on ----

void CPDQvxApp::ChannelFailed(uint32_t code) {
  // The first failure wins and the user is told once. From then on OnDataIndication, HandlePlayCmd
  // and NotifyRequestData return this code without doing their work.
  if (m_nFailure != 0 || code == 0) return;
  m_nFailure = code;
  const char* why = QvxPdFailureText(code);
  PDLog::DebugError(L"(Qvx2) CPDQvxApp::ChannelFailed, code %u\n", code);
  if (IPDQvxHost* host = PDQvxHost())
    host->ShowPlaybackMessage(std::string("The shared document cannot be shown: ") +
                              (why != nullptr ? why : "its data cannot be read") + ".");
}

// Reports a loss that does not stop playback: m_nFailure stays untouched. A code without a text is
// not reported, nor is anything after the channel has failed.
void CPDQvxApp::RecordLost(uint32_t code) {
  const char* what = QvxPdFailureText(code);
  if (m_nFailure != 0 || what == nullptr) return;
  PDLog::DebugError(L"(Qvx2) CPDQvxApp::RecordLost, code %u\n", code);
  NotifyHost(QVX_NOTICE_RECORD_LOST, code, static_cast<uint32_t>(std::strlen(what)), what);
}

// ---- Cache index ----

int CPDQvxApp::OnCacheIndexDataReady(uint32_t, uint32_t length, const unsigned char* data) {
  if (data == nullptr || length == 0) return 1;
  CPSESendInitPDU block(1);
  if (!ReadRecord(block, data, length)) {
    PDLog::DebugError(L"(Qvx2) CPDQvxApp::OnCacheIndexDataReady, cache index block refused, %u bytes\n", length);
    ChannelFailed(QVX_PD_FAIL_DATA_CUT);
    return 0;
  }
  return OnCacheIndexBlock(block);
}

int CPDQvxApp::OnCacheIndexBlock(const CPSESendInitPDU& block) {
  // The file id goes along as the callback's extra argument, since a record does not name its
  // file. The end mark is tested even for a block without data, because the last block may carry
  // nothing but that mark.
  if (block.GetDataLen() != 0) {
    CPDMemArchive ar(const_cast<unsigned char*>(block.GetData()), block.GetDataLen(), 0);
    Parse(ar, this, &CPDQvxApp::ParserCacheIndexCallBack, static_cast<long>(block.GetFileId()));
  }
  if (block.IsEnd()) OnCacheIndexDataEnd();
  return 0;
}

// Records are only collected here; a block's size depends on the record after it, so sizes wait
// for the end of the index.
unsigned long CPDQvxApp::ParserCacheIndexCallBack(CQVXCacheIndexRecord& record, long fileId) {
  CQVXCacheIndexItem item;
  item.m_nFileID = static_cast<uint32_t>(fileId);
  item.m_oRecord = record;
  m_vecCacheIndex.push_back(item);
  PDLog::TraceInfo(L"(Qvx2) Recevie Cache index item: id = %d, offset = %d, docid = %d \n", record.m_nCacheID,
                   record.m_nOffset, record.m_nDocID);
  return 1;
}

bool CPDQvxApp::OnCacheIndexDataEnd() {
  // A block runs to the next block of its own file; the last of a file, and
  // one whose successor lies lower (a broken index), runs to the file's end.
  std::map<uint32_t, uint32_t> nextOffset;
  // Going backwards, the offset of the next block in the same file is already known, even when
  // files are interleaved. Offsets 0, 100 and 250 give sizes 100 and 150, and the last keeps its
  // default size. So does a block whose successor has the same offset.
  for (size_t i = m_vecCacheIndex.size(); i-- > 0;) {
    const CQVXCacheIndexItem& item = m_vecCacheIndex[i];
    CPDCacheMapItem entry(item.m_nFileID, item.m_oRecord.m_nOffset);
    const auto next = nextOffset.find(item.m_nFileID);
    if (next != nextOffset.end() && next->second > entry.m_nOffset) entry.m_nSize = next->second - entry.m_nOffset;
    nextOffset[item.m_nFileID] = entry.m_nOffset;
    m_mapCache.emplace(item.m_oRecord.m_nCacheID, entry);
    PDLog::TraceInfo(L"(Qvx2) Cache id = %d, file id = %d, offset = %d ,size = %d\n", item.m_oRecord.m_nCacheID,
                     entry.m_nFileID, entry.m_nOffset, entry.m_nSize);
  }
  m_vecCacheIndex.clear();
  return true;
}

// ---- Cache data ----

void CPDQvxApp::ClearSinks(uint32_t id) {
  const auto range = m_mapCache.equal_range(id);
  for (auto it = range.first; it != range.second; ++it) it->second.m_pSink = nullptr;
}

void CPDQvxApp::Deliver(uint32_t id, CPDDataBlock& block, IArmSharedDataSink* sink) {
  // The sinks are cleared before the call, so that a request the sink makes for the same id from
  // inside SharedDataReceived is not wiped afterwards. The block is the caller's and has to live
  // until the call returns.
  ClearSinks(id);
  sink->SharedDataReceived(0, id, block.GetHandle(), 0);
}

int CPDQvxApp::OnCacheDataReady(uint32_t subId, uint32_t length, const unsigned char* data) {
  if (subId == kEndOfSkip) OnSkipReady();
  if (data == nullptr || length == 0) return 1;
  CPSESendCachePDU record(1);
  if (!ReadRecord(record, data, length)) {
    PDLog::DebugError(L"(Qvx2) OnCacheDataReady - cache record refused, %u bytes\n", length);
    ChannelFailed(QVX_PD_FAIL_DATA_CUT);
    return 0;
  }
  const uint32_t id = record.GetCacheHandle();
  m_setPending.erase(id);
  m_setDownload.erase(id);
  if (!m_setSkip.empty()) m_setSkip.erase(id);
  // The last awaited block ends the jump. This also holds when the skip set was empty already;
  // OnSkipReady then reports only if m_bSkipWait is still set.
  if (m_setSkip.empty() && m_nState == kStateJumping) {
    PDLog::TraceInfo(L"(Qvx2) CPDQvxApp::OnCacheDataReady,Skip Request are done \n");
    OnSkipReady();
  }
  PDLog::DebugWarn(L"(Qvx2) OnCacheDataReady - Got cache id =%d, size = %d\n", id, record.GetDataLen());
  // A block that cannot be kept is reported by the store and asked again
  // later; the one in hand still goes to its sink.
  m_oShareData.Write(id, record.GetData(), record.GetDataLen());

  // Looking at the first entry is enough, because ApeRequestSharedData sets the sink on all
  // entries of an id.
  const auto first = m_mapCache.lower_bound(id);
  if (first == m_mapCache.end() || first->first != id) return 0;
  IArmSharedDataSink* sink = first->second.m_pSink;
  // Nobody is waiting for this block; a later request finds it in the store if it could be kept.
  if (sink == nullptr) return 0;
  CPDDataBlock block;
  // Alloc returns 0 on success. On failure the sink stays registered, since only Deliver clears
  // it.
  if (block.Alloc(record.GetDataLen()) != 0) {
    PDLog::DebugError(L"(Qvx2) OnCacheDataReady - no block for cache id %u\n", id);
    return 0;
  }
  block.Write(0, record.GetData(), record.GetDataLen());
  block.SetID(id);
  PDLog::TraceInfo(L"(Qvx2) OnCacheDataReady - deliver the shared data to kqpd = %d\n", id);
  Deliver(id, block, sink);
  return 0;
}

// ---- Jumping and blocking ----

bool CPDQvxApp::OnSkipWait() {
  if (m_bBlocked) {
    m_bBlocked = false;
    m_pPlayer->ResumeEx(m_nPlayTime);
  }
  m_bSkipWait = true;
  m_setSkip.clear();
  PDLog::TraceInfo(L"(Qvx2) CPDQvxApp::OnSkipWait()-- SkipWait \n");
  return true;
}

bool CPDQvxApp::OnSkipReady() {
  PDLog::TraceInfo(L"(Qvx2) CPDQvxApp::OnSkipReady() \n");
  m_setSkip.clear();
  // While blocked, readiness waits for the block to end (OnSyncReady).
  if (!m_bBlocked && m_bSkipWait) {
    m_pPlayer->OnJumpReady(m_nPlayTime);
    if (m_pHostCtl != nullptr) m_pHostCtl->OnPlayReady(kDocChannel);
    PDLog::TraceInfo(L"(Qvx2) CPDQvxApp::OnSkipReady()-- OnPlayReady \n");
  }
  // Cleared even while blocked, which passes the duty on: if a jump's data is complete during a
  // block, nothing is reported here, and the OnSyncReady that ends the block sends OnPlayReady.
  m_bSkipWait = false;
  return true;
}

bool CPDQvxApp::Block(unsigned long docId, unsigned long pageId, unsigned long objectId) {
  PDLog::TraceInfo(L"(Qvx2) Block ,Doc id =%d, Page id = %d, Object id =%d \n", static_cast<unsigned>(docId),
                   static_cast<unsigned>(pageId), static_cast<unsigned>(objectId));
  std::vector<unsigned long> ids;
  m_pPlayer->GetHMFObjectDataIDs(docId, pageId, objectId, ids);
  // An object without any data ids counts as not here and waits. Otherwise false from the request
  // means there is nothing to wait for, and play is reported ready at once. A wait ends through
  // UnBlock, a new jump or a sync more than 200 ms off.
  const bool allHere =
      !ids.empty() && !RequestShareDataToServer(kNoRequestId, kDocChannel, m_nNextRequestTime, m_nNextRequestTime, ids, 0);
  if (allHere) {
    OnSyncReady();
  } else {
    OnSyncWait();
  }
  return true;
}

bool CPDQvxApp::UnBlock() {
  PDLog::TraceInfo(L"(Qvx2) UnBlock \n");
  return OnSyncReady();
}

bool CPDQvxApp::OnSyncWait() {
  PDLog::TraceInfo(L"(Qvx2) CPDQvxApp::OnSyncWait()\n");
  // Blocks do not nest: a second wait changes nothing, and one OnSyncReady ends them all.
  if (m_bBlocked) return true;
  RebaseMeetingTime();  // the clock stands or runs from here
  m_bBlocked = true;
  m_bRunsThroughBlock = false;
  if (!m_bSkipWait) {
    if (m_pHostCtl != nullptr) m_pHostCtl->NeedWait4MoreData(kDocChannel);
    PDLog::TraceInfo(L"(Qvx2) CPDQvxApp::OnSyncWait()-- NeedWait4MoreData \n");
  }
  m_pPlayer->PauseEx(m_nPlayTime);
  return true;
}

bool CPDQvxApp::OnSyncReady() {
  PDLog::TraceInfo(L"(Qvx2) CPDQvxApp::OnSyncReady()\n");
  if (m_bBlocked) {
    RebaseMeetingTime();  // the clock stands or runs from here
    m_bBlocked = false;
    m_pPlayer->ResumeEx(m_nPlayTime);
  }
  // OnPlayReady goes out even if nothing was blocked, as Block relies on this when the data is
  // already here; during a jump it is left to OnSkipReady.
  if (m_bSkipWait) return true;
  if (m_pHostCtl != nullptr) m_pHostCtl->OnPlayReady(kDocChannel);
  PDLog::TraceInfo(L"(Qvx2) CPDQvxApp::OnSyncReady()-- OnPlayReady \n");
  return true;
}

// ---- Conference engine ----

int CPDQvxApp::ApeSendData(unsigned long, unsigned long channelId, short priority, unsigned char* data,
                           unsigned long length, int, unsigned long) {
  if (data == nullptr || length == 0) return 0;
  try {
    return m_pPlayer->OnReceivePdu(data, length, priority, channelId);
  } catch (...) {
    return 0;
  }
}

// Gives the sink a shared block, from the store or later. If the store has it, the sink is called
// before this method returns. An id unknown to the index also answers 0, but its sink is neither
// kept nor called.
int CPDQvxApp::ApeRequestSharedData(unsigned long, unsigned long entityId, IArmSharedDataSink* sink) {
  if (sink == nullptr) return -1;
  const uint32_t id = static_cast<uint32_t>(entityId);
  CPDDataBlock block;
  if (m_oShareData.Read(id, block)) {
    block.SetID(id);
    PDLog::TraceInfo(L"(Qvx2) ApeRequestSharedData request share data id = %d sucessfully \n", id);
    Deliver(id, block, sink);
    return 0;
  }
  const auto range = m_mapCache.equal_range(id);
  if (range.first == range.second) {
    PDLog::DebugError(L"(Qvx2) Error! Cache index dont hold the item of the id = %d \n", id);
    return 0;
  }
  // The sink is registered before the request goes out, so data that arrives while the host is
  // still handling the request finds it.
  for (auto it = range.first; it != range.second; ++it) {
    it->second.m_pSink = sink;
    PDLog::TraceInfo(L"(Qvx2) ApeRequestSharedData request share data id = %d fail \n", id);
  }
  RequestShareDataToServer(kNoRequestId, kDocChannel, m_nNextRequestTime, m_nNextRequestTime, {entityId}, 0);
  return 0;
}

int CPDQvxApp::ApeRequestSharedDataFirst(unsigned long, unsigned long entityId) {
  const uint32_t id = static_cast<uint32_t>(entityId);
  const auto entry = m_mapCache.lower_bound(id);
  const bool known = entry != m_mapCache.end() && entry->first == id;
  // Past these tests the id is in the index and has a sink waiting. A pending id whose sink is
  // gone gives -1, as its data was already delivered; an id that is unknown, or neither pending
  // nor waited for, gives 0.
  if (m_setPending.count(id) != 0) {
    if (!known) return 0;
    if (entry->second.m_pSink == nullptr) {
      PDLog::DebugError(L"(Qvx2) Error!,ApeRequestSharedDataFirst - have send the share data to client ,id = %d \n",
                        id);
      return -1;
    }
  } else if (!known || entry->second.m_pSink == nullptr) {
    return 0;
  }
  CPDDataBlock block;
  if (m_oShareData.Read(id, block)) {
    block.SetID(id);
    IArmSharedDataSink* sink = entry->second.m_pSink;
    // Taken off before the call, as in Deliver, so that a sink registered during it survives.
    entry->second.m_pSink = nullptr;
    sink->SharedDataReceived(0, id, block.GetHandle(), 0);
  } else {
    // Not in the store yet: the block is asked for again and the sink stays registered for
    // OnCacheDataReady.
    RequestShareDataToServer(kNoRequestId, kDocChannel, m_nNextRequestTime, m_nNextRequestTime, {entityId}, 0);
  }
  return 0;
}

// Encryption is not offered during playback: the outputs are emptied, so the caller holds no stale
// length or pointer, and -1 is returned. Decrypt does the same.
int CPDQvxApp::Encrypt(unsigned long, unsigned long, unsigned char*, unsigned long* outLength,
                       unsigned char** outBytes, int) {
  if (outLength != nullptr) *outLength = 0;
  if (outBytes != nullptr) *outBytes = nullptr;
  return -1;
}

int CPDQvxApp::Decrypt(unsigned long, unsigned long, unsigned char*, unsigned long* outLength,
                       unsigned char** outBytes, int) {
  if (outLength != nullptr) *outLength = 0;
  if (outBytes != nullptr) *outBytes = nullptr;
  return -1;
}
