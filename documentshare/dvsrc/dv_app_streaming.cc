// The media-streaming session the host runs for the streamed-movie objects
// of the viewer's pages: users counted, start or enrol, a delayed close
// after the presenter's last user let go, and messages both ways.
#include <cstdint>

#include "documentshare/include/hmf/base/hmf_interface.h"
#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/dvsrc/qvx_play_sink.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

namespace {

// Internal UI codes of the session.
constexpr int kUiStartSession = 300;
constexpr int kUiStopSession = 301;
constexpr int kUiMessage = 302;
constexpr int kUiData = 303;
constexpr int kUiFullScreen = 304;
constexpr int kUiEnrol = 305;

constexpr unsigned int kDataParam = 2000;
// The one event NotifySVSObject passes on to documents; other events are dropped there.
constexpr unsigned long kObjectBroadcast = 108;

}  // namespace

// Counts one user whatever the role, then acts by role: an attendee enrols, while a presenter
// starts the session or, if it already runs, only calls off the pending close. The started flag is
// not set here. It changes when ReceiveMediaStreamingMessage gets the host's answer, so a second
// presenter start before that answer sends the start code again. The result is the UI's answer, or
// 0 when the session was already running.
int CDvApp::StartMediaStreamingSession(int) {
  PDLog::DebugInfo(
      L"(SVS) >StartMediaStreamingSession, m_bPresenter=%d, m_dwRefSessionSVS=%d, m_bMediaStreamingSeesionStarted=%d",
      m_bPresenter ? 1 : 0, static_cast<int>(m_dwRefSessionSVS), m_bMediaStreamingSeesionStarted);
  ++m_dwRefSessionSVS;
  int ret = 0;
  if (!m_bPresenter) {
    // Enrolling does not look at the started flag, so each attendee start sends it.
    ret = SendUiMessage(kUiEnrol, 0, 0, nullptr);
    PDLog::DebugInfo(L"Enroll Media Streaming session (%d), svs document count(%d)", ret, SvsDocumentCount());
  } else if (m_bMediaStreamingSeesionStarted != 0) {
    // A user came back in time: the session stays.
    m_closeStreamingTimer.Cancel();
  } else {
    ret = SendUiMessage(kUiStartSession, 0, 0, nullptr);
    PDLog::DebugInfo(L"Start Media Streaming session (%d), svs document count(%d)", ret, SvsDocumentCount());
  }
  PDLog::DebugInfo(
      L"(SVS) <StartMediaStreamingSession, m_bPresenter=%d, m_dwRefSessionSVS=%d, m_bMediaStreamingSeesionStarted=%d, "
      L"nRet=%d",
      m_bPresenter ? 1 : 0, static_cast<int>(m_dwRefSessionSVS), m_bMediaStreamingSeesionStarted, ret);
  return ret;
}

// The counted release. With two users the first stop brings the count to 1 and does nothing more;
// the second brings it to 0 and arms the close timer. The session itself ends only when that timer
// fires, which gives a new start time to keep it.
int CDvApp::StopMediaStreamingSession(int) {
  PDLog::DebugInfo(
      L"(SVS) >StopMediaStreamingSession, m_bPresenter=%d, m_dwRefSessionSVS=%d, m_bMediaStreamingSeesionStarted=%d",
      m_bPresenter ? 1 : 0, static_cast<int>(m_dwRefSessionSVS), m_bMediaStreamingSeesionStarted);
  // An unmatched stop must not wrap the count round to four billion users.
  if (m_dwRefSessionSVS > 0) --m_dwRefSessionSVS;
  // An attendee gives up its count but never closes the session from here.
  if (!m_bPresenter) return 0;
  // The IsActive test keeps a repeated stop at count 0 from replacing the running timer and so
  // pushing the close further away.
  if (m_dwRefSessionSVS == 0 && m_bMediaStreamingSeesionStarted != 0 && !m_closeStreamingTimer.IsActive()) {
    // The callback holds a bare this pointer, so the timer must not outlive the app; it is kept in
    // a member for that reason and so that a later start can cancel it.
    m_closeStreamingTimer =
        platform::ScopedTimer(platform::RunLoop::Current(), kMediaStreamingCloseDelay, kMediaStreamingCloseDelay,
                              [this] { TimerCallback(nullptr, this); });
    PDLog::DebugInfo(L"(SVS) Trigger a timer to close the streaming media session");
  }
  PDLog::DebugInfo(
      L"(SVS) <StopMediaStreamingSession, m_bPresenter=%d, m_dwRefSessionSVS=%d, m_bMediaStreamingSeesionStarted=%d, "
      L"nRet=%d",
      m_bPresenter ? 1 : 0, static_cast<int>(m_dwRefSessionSVS), m_bMediaStreamingSeesionStarted, 0);
  return 0;
}

// The immediate close, reached from the timer. It neither reads nor changes the user count, and it
// returns the UI's answer to the stop code.
int CDvApp::StopMediaStreamingSession() {
  PDLog::DebugInfo(L"(SVS) Before Stop streaming media session");
  const int ret = SendUiMessage(kUiStopSession, 0, 0, nullptr);
  PDLog::DebugInfo(L"(SVS) Stop streaming media session (%d)", ret);
  // Cleared whatever the UI answered, so the next presenter start takes the start branch instead
  // of just cancelling a timer.
  m_bMediaStreamingSeesionStarted = 0;
  if (m_closeStreamingTimer.id() != 0) {
    PDLog::DebugInfo(L"(SVS) Kill closing streaming media session timer");
    m_closeStreamingTimer.Cancel();
  }
  return ret;
}

// The second argument carries the app; null ends the call with nothing sent.
void CDvApp::TimerCallback(void*, void* info) {
  if (info == nullptr) return;
  static_cast<CDvApp*>(info)->StopMediaStreamingSession();
}

// Takes the host's messages. Message 0 reports on joining and leaving and is the one that moves
// the started flag: param 0 sets it, 1 and 3 clear it, other values leave it. Whatever the
// message, it is then routed to the documents and the result is 0.
int CDvApp::ReceiveMediaStreamingMessage(unsigned long message, unsigned long param, void* p1, void* p2) {
  if (message == 0) {
    if (param == 0) {
      PDLog::DebugInfo(L"Join steraming meida seesion successfully");
      m_bMediaStreamingSeesionStarted = 1;
    } else if (param == 1) {
      PDLog::DebugError(L"Join steraming media seesion failed");
      m_bMediaStreamingSeesionStarted = 0;
    } else if (param == 3) {
      PDLog::DebugInfo(L"Leave streaming media session OK");
      m_bMediaStreamingSeesionStarted = 0;
    }
  }
  // The objects hear the host's answer in every case, join failures too.
  for (CPDDocument* doc : m_documents) {
    if (doc == nullptr) continue;
    const int type = doc->GetAppType();
    // Only application types 4 and 1 are routed to; SvsDocumentCount counts type 4 alone.
    if (type == 4 || type == 1) doc->RouteMessage(MODULE_TYPE_STREAMING, MODULE_TYPE_OBJECT, message, param, p1, p2);
  }
  return 0;
}

// The address in p1 travels as a long in the second value of the UI message, so the receiver has
// to cast it back. Null p1 gives -1 and sends nothing; p2 may be null.
int CDvApp::SendMediaStreamingData(unsigned int param, void* p1, void* p2) {
  if (p1 == nullptr) return -1;
  return SendUiMessage(kUiData, static_cast<long>(param), reinterpret_cast<long>(p1), p2);
}

int CDvApp::SendMediaStreamingMessage(unsigned int param, void* p1, void* p2) {
  if (p1 == nullptr) return -1;
  if (m_pPlaySink != nullptr) {
    // The play sink hears the message before the UI does, with param carried in a pointer-sized
    // argument. Its answer is not used; the caller gets the UI's.
    static_cast<IQVXPlaySink*>(m_pPlaySink)->CBNotify(9, kUiMessage, reinterpret_cast<void*>(uintptr_t{param}), p1);
  }
  return SendUiMessage(kUiMessage, static_cast<long>(param), reinterpret_cast<long>(p1), p2);
}

namespace {

// Adapter that gives the streaming objects the app's session calls through the
// IPDMediaStreamingHost interface. It keeps no state but a reference, so the app must outlive it.
class DvStreamingHost : public IPDMediaStreamingHost {
 public:
  explicit DvStreamingHost(CDvApp& app) : app_(app) {}
  int StartMediaStreamingSession(int presenter) override { return app_.StartMediaStreamingSession(presenter); }
  // Passing the int selects the counted release; the overload without arguments would close the
  // session at once.
  int StopMediaStreamingSession(int v) override { return app_.StopMediaStreamingSession(v); }
  bool IsFullScreen() const override { return app_.IsFullScreen(); }
  int SendMediaStreamingFullscreenMsg(unsigned int param, void* p1, void* p2) override {
    return app_.SendMediaStreamingFullscreenMsg(param, p1, p2);
  }
  int GetOnLineWorkMode() const override { return app_.GetOnLineWorkMode(); }
  int StopAdvancePage(unsigned long docId) override { return app_.StopAdvancePage(docId); }
  int SendMediaStreamingData(unsigned int param, void* p1, void* p2) override {
    return app_.SendMediaStreamingData(param, p1, p2);
  }
  int SendMediaStreamingMessage(unsigned int param, void* p1, void* p2) override {
    return app_.SendMediaStreamingMessage(param, p1, p2);
  }

 private:
  CDvApp& app_;
};

}  // namespace

// The caller owns the returned host and must drop it before the app goes away.
std::unique_ptr<IPDMediaStreamingHost> CDvApp::MakeStreamingHost(CDvApp& app) {
  return std::make_unique<DvStreamingHost>(app);
}

// Only p1 goes to the UI, as the first value. Unlike the data and message senders it accepts null,
// which arrives as 0.
int CDvApp::SendMediaStreamingFullscreenMsg(unsigned int, void* p1, void*) {
  PDLog::DebugInfo(L"<SendMediaStreamingFullscreenMsg>  *pParam1=%d", p1 != nullptr ? 1 : 0);
  return SendUiMessage(kUiFullScreen, reinterpret_cast<long>(p1), 0, nullptr);
}

// Reaches type 1 documents only, and returns 1 whether or not anything was routed.
int CDvApp::NotifySVSObject(unsigned long event, unsigned long param, void* p1, void* p2) {
  if (event != kObjectBroadcast) return 1;
  for (CPDDocument* doc : m_documents) {
    if (doc != nullptr && doc->GetAppType() == 1) {
      doc->RouteMessage(MODULE_TYPE_VIEWER, MODULE_TYPE_OBJECT, event, param, p1, p2);
    }
  }
  return 1;
}

int CDvApp::GetOnLineWorkMode() const { return m_oContext.m_nOnlineWorkMode; }

int CDvApp::SvsDocumentCount() const {
  int count = 0;
  for (CPDDocument* doc : m_documents) {
    if (doc != nullptr && doc->GetAppType() == 4) ++count;
  }
  return count;
}

// Matters only while a session runs. A new presenter leaves it as it is; a host that loses the
// role cancels the pending close, so that an old timer does not send a stop for a session it no
// longer leads.
void CDvApp::OnStreamingRoleChanged(bool presenter) {
  if (m_bMediaStreamingSeesionStarted == 0) return;
  if (presenter) {
    PDLog::DebugInfo(L"(SVS) Became presenter, m_dwRefSessionSVS=%d", static_cast<int>(m_dwRefSessionSVS));
    return;
  }
  m_closeStreamingTimer.Cancel();
}
