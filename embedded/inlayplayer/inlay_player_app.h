// The media object of a shared page: a movie or sound clip, a Flash clip or
// a web page. It answers the embedded-object contract, owns its one player
// while its active UI exists, follows the download of its media file, and
// keeps every participant's copy on the presenter's play state and address
// through the container runtime's command data, statuses and parameter
// data. Main thread only.
//
// Scene commands and navigate commands are obeyed only from the presenter,
// or while a recorded playback replays them: any other participant could
// otherwise move everybody's movie and rewrite the stored address.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "documentshare/include/hmf/base/hmf_interface.h"
#include "embedded/inlayplayer/player_base.h"
#include "embedded/inlayplayer/web/web_ctrl_view.h"

// The plug-in's trace call; it writes nothing.
void KqDebugInfo(const char* format, ...);

class ITndObjInsertSink {
 public:
  virtual bool TndObjInsert(wchar_t* path, int kind) = 0;
  virtual bool GetFileInfo(wchar_t* path, int kind, unsigned long& a, unsigned long& b) = 0;

 protected:
  ~ITndObjInsertSink() = default;
};

// Status ids every participant publishes for the object.
enum : unsigned long {
  kStatusHandled = 800,
  kStatusNotViewing = 801,
  kStatusCannotPlay = 802,
  kStatus803 = 803,
};

// Transient properties of the remembered play state.
enum : unsigned long {
  kPropLastStatus = 1056,
  kPropLastFullScreen = 1057,
  kPropLastPosition = 1058,
  kPropLastFlash0 = 1059,
  kPropLastFlash1 = 1060,
  kPropLastFlash2 = 1061,
};

inline constexpr unsigned long kAllUsers = static_cast<unsigned long>(-1);
inline constexpr size_t kMaxMediaName = 1024;

class CInlayPlayerApp : public IHMFObjectBase,
                        public IHMFObjectAuthor,
                        public IHMFObjectRuntime,
                        public IPlayerNotifySink,
                        public ITndObjInsertSink,
                        public IBrowserEventSink {
 public:
  // Makes the player of a kind (1 movie or sound, 2 Flash, 3 web page).
  using PlayerFactory = std::function<std::unique_ptr<CBaseCtrlView>(int kind)>;
  // Null restores the built-in players.
  static void SetPlayerFactoryForTesting(PlayerFactory factory);

  // Kind of an object type name: "TandorVdo" and "TandorAud" 1, "TandorFlh"
  // 2, anything else 3 (compared exactly).
  static int PlayerKindOf(const char* objectType);

  CInlayPlayerApp(IHMFContainerBase* container, const char* objectType, HMFCtx ctx, void* data1,
                  void* data2, bool& accepted);

  // ---- IHMFObjectBase -------------------------------------------------------------
  int32_t GetHMFInterface(HMFInterfaceID id, void** out) override;
  int32_t Release() override;
  int32_t IsReleaseOnKillActive(HMFUsageMode mode) override;
  int32_t OnSetActive(unsigned char again) override;
  int32_t OnKillActive() override;
  int32_t DrawInactiveUI(void* port, tagHMFRect* rect) override;
  int32_t CreateActiveUI(void* parent, tagHMFRect* rect) override;
  int32_t DestroyActiveUI() override;
  int32_t OnPositionChanged(tagHMFRect* rect) override;
  int32_t OnParentWindowChanged(void* parent) override;

  virtual ~CInlayPlayerApp();

  // ---- IHMFObjectAuthor --------------------------------------------------------------
  int32_t GetPropertyPageCount() override { return 1; }
  int32_t GetPropertyPageResource(unsigned long, short*, void**) override { return 0; }
  int32_t OnPropertyPage(void*, unsigned long, HMFPropPageEvent, unsigned long,
                         tagHMFPropPageCmd*) override {
    return 0;
  }
  int32_t GetFitSize(tagHMFSize* size) override;
  int32_t OnStartSlideShow() override;

  // ---- IHMFObjectRuntime -------------------------------------------------------------
  int32_t OnCommandData(unsigned char* data, unsigned long length, unsigned long user,
                        unsigned long flag) override;
  int32_t OnAllBlockDataID(unsigned long, unsigned long*, tagHMFVdData*) override { return 0; }
  int32_t OnBlockDataID(unsigned long, tagHMFVdData*) override { return 0; }
  int32_t OnBlockData(unsigned long, unsigned char*, unsigned long) override { return 0; }
  int32_t OnBlockDataRemoved(unsigned long) override { return 0; }
  int32_t OnAllBlockDataRemoved() override { return 0; }
  int32_t OnFileDownloadProgress(unsigned long id, wchar_t* fileName, wchar_t* localPath,
                                 unsigned long done, unsigned long total, tagHMFVdData*) override;
  int32_t OnBlockDataInFileRemoved(unsigned long) override { return 0; }
  int32_t OnParameterData(unsigned long id, unsigned char* data, unsigned long length) override;
  int32_t OnParameterDataAppended(unsigned long, unsigned char*, unsigned long) override { return 0; }
  int32_t OnParameterDataRemoved(unsigned long) override { return 0; }
  int32_t OnAllParameterDataRemoved() override { return 0; }
  int32_t OnUserRoleChanged(unsigned long role) override;
  int32_t OnUsersChanged(HMFUsersChange change, unsigned long user) override;
  int32_t OnMute(unsigned long, unsigned char) override { return 0; }
  int32_t OnSystemCommand(HMFSysCmd, tagHMFVariant*) override { return 0; }
  int32_t OnStatusChanged(unsigned long user, unsigned long id, unsigned long value,
                          tagHMFVdData*) override;
  int32_t SetProperty(wchar_t*, wchar_t*) override { return 0; }

  virtual void OnBlockDataIDAppend(unsigned long, tagHMFVdData*) {}
  virtual void OnParameterDataModified(unsigned long, unsigned long, unsigned char*, unsigned long) {}

  // ---- IPlayerNotifySink ---------------------------------------------------------------
  void OnStateChange(CPlayerBase* player, VIDEO_STATUS oldStatus, VIDEO_STATUS newStatus) override;
  void OnPositionEndChange(CPlayerBase*, CVideoPos&) override {}
  void OnPositionChange(CPlayerBase*, CVideoPos&, CVideoPos&) override {}
  void OnMessage(CPlayerBase*, unsigned long, unsigned long, unsigned long) override {}
  void OnMute(bool playing) override;
  void OnValume(CPlayerBase*, int) override {}
  void OnError(unsigned long code, bool, wchar_t*) override;
  void OnOpenOK(VIDEO_STATUS status) override;
  void OnPubDataBlock(unsigned long id, unsigned char* data, unsigned long length,
                      tagHMFVdData*) override;
  void OnInitAutoPlay() override {}
  void OnInitFullScn() override {}
  void OnShowStatus(const wchar_t*) override {}
  long GetLocationInSink() override { return 0; }
  void OnIdle() override;

  // ---- ITndObjInsertSink, IBrowserEventSink --------------------------------------------
  bool TndObjInsert(wchar_t*, int) override { return true; }
  bool GetFileInfo(wchar_t*, int, unsigned long&, unsigned long&) override { return false; }
  void OnNavigateComplete(const char* url, bool navigated) override;
  void OnDownloadComplete() override {}

  // ---- called by the players ---------------------------------------------------------------
  void SetScene(long scene, const CVideoPos* pos);
  bool IsAgendaDoc();

  // ---- members of the object -----------------------------------------------------------------
  unsigned long GetCurrentRole();
  CBaseCtrlView* GetPlayer() const { return m_pPlayer.get(); }
  int GetPlayerType() const { return 4; }
  void SetVolume(int volume);
  void SetMute(bool mute);
  long SetMessage(unsigned long message, unsigned long, unsigned long);
  void RerenderFileName();
  bool IsBeforeLoading() const { return m_bWaitingFile; }
  bool IsLoading() const { return m_nLoading != -1; }
  bool IsContacting() const { return false; }
  bool IsConnectionFailed() const { return !m_pPlayer; }
  uint32_t GetAttendeeNum() const { return m_Statistic.nOtherUsers; }
  uint32_t GetAttendeeDownNum() const { return m_Statistic.nHandled; }
  const wchar_t* GetLocation() const { return m_szMediaName; }
  void SendSyncCompareMsg();
  int SetModeParam(CPlayerBase* player, unsigned long controlMode, bool show);
  void UpdateStatisticStatus() { CheckStatisticStatus(); }
  void ShowObject(bool show);

  // Property pages, panels, indicators and automatic play of other hosts:
  // none here. Each answers 0, false or its argument; automatic play is
  // never armed.
  void SetRunTimePersistProps() {}
  void SetHMFPropPage() {}
  void SetDynProps() {}
  void SetFlashIndicator(bool) {}
  unsigned long GetLoadingTime() const { return 0; }
  int GetPlayerStatus() const { return 0; }
  const wchar_t* GetTitle() const { return nullptr; }
  tagHMFRect CalculateChildWindowRect(const tagHMFRect& rect) const { return rect; }
  CBaseCtrlView* NewPanel() { return nullptr; }
  CBaseCtrlView* NewPlayer() { return nullptr; }
  bool CheckVersion() const { return false; }
  bool GetPlayerInfoFromURL(const wchar_t*) const { return false; }
  int GetMgrType() const { return 0; }
  void DrawStatus(void*) {}
  void DrawInactivePanel(void*, tagHMFRect*) {}
  void ResetAutoPropUI() {}
  void ResetFlashPropUI() {}
  void SetFullScreen(bool) {}
  bool TryAutoPlay() { return false; }
  // The property and statistics dialogs (messages 1629 and 1630): none.
  void OnShowPropDlg() {}
  void OnShowStatisticDlg() {}

  int PlayerKind() const { return m_nPlayerKind; }
  bool IsURLMedia() const { return m_bIsURL; }
  const wchar_t* LocalFile() const { return m_pszLocalFile.get(); }
  const wchar_t* OrgName() const { return m_szOrgName; }
  // The web object's current address; empty for none.
  std::u16string CurrentURL() const { return m_pCurURL ? *m_pCurURL : std::u16string(); }
  const tagStatisticStatus& Statistic() const { return m_Statistic; }
  const tagVideoStatus& LastState() const { return m_LastState; }
  bool IsVisible() const { return m_bVisible; }
  bool IsOpened() const { return m_bOpened; }
  bool IsPresenterError() const { return m_bPresenterError; }
  int32_t PresenterError() const { return m_nPresenterError; }
  bool IsRefreshPending() const { return m_bRefreshPending; }

  // ---- synchronisation ---------------------------------------------------------------------
  void SendCMD(uint32_t command, std::span<const uint8_t> payload, unsigned long user);
  void SetRemoteScene(int32_t status, const CVideoPos* pos, bool fullScreen, tagFlashProps flash,
                      unsigned long user);
  void SetRemoteScene(unsigned long user);
  void GetRemoteScene();
  bool SendWebCmdDataToUser(uint32_t command, std::span<const uint8_t> payload, unsigned long user);
  bool SendWebCmdDataToAll(uint32_t command, std::span<const uint8_t> payload);
  void CheckStatisticStatus();
  void SetPresenterStatus();
  bool GetLstStates(tagVideoStatus& state);
  void SetLstStates(const tagVideoStatus& state);

 private:
  bool IsPresenterRole() { return (GetCurrentRole() & 1u) != 0; }
  void SetLocalStatus(unsigned long id, unsigned long value);
  // The sender may steer everybody: the presenter, or a recorded playback.
  bool MaySteer(unsigned long user);
  void OnWebCommandData(std::span<const uint8_t> bytes, unsigned long user);
  int RenderFileName(const wchar_t* path);
  // Step 4 of a successful render: property texts of the player.
  void FillPlayerTexts(const wchar_t* path, const wchar_t* sizePath);
  void ApplyLastState();
  // Persistent text property as UTF-8; false when absent or not text.
  bool GetPersistText(unsigned long id, std::string& out);
  bool GetPersistInt(unsigned long id, int32_t& out);
  void SetMediaName(const std::string& utf8);
  void SetLocalFile(const std::string& utf8);
  static void CopyWide(wchar_t* to, const wchar_t* from);

  IHMFContainerBase* m_pContainer;
  IHMFContainerRuntime* m_pRuntime = nullptr;
  int m_nPlayerKind = 3;
  std::unique_ptr<CBaseCtrlView> m_pPlayer;
  platform::ui::View* m_pParentView = nullptr;
  tagHMFRect m_rcObject{0, 0, 0, 0};
  uint32_t m_nContext;
  wchar_t m_szMediaName[kMaxMediaName + 1] = {};
  wchar_t m_szOrgName[kMaxMediaName + 1] = {};
  bool m_bIsURL = false;
  bool m_bPublishFile = false;
  std::unique_ptr<wchar_t[]> m_pszLocalFile;
  std::unique_ptr<std::u16string> m_pCurURL;
  bool m_bVisible = true;
  bool m_bWaitingFile = true;
  bool m_bOpened = false;
  int32_t m_nLoading = -1;
  bool m_bFullScreenOnPlay = false;
  tagVideoStatus m_LastState;
  tagStatisticStatus m_Statistic;
  bool m_bPresenterError = false;
  int32_t m_nPresenterError = 0;
  uint32_t m_dwLastRefresh = 0;
  bool m_bRefreshPending = false;
  int32_t m_nUsersOpenMode = 0;
  bool m_bUsersChanged = false;
  unsigned long m_nRole = 2;
};

// Download progress as a whole percentage, 0 for a total of 0.
int DownloadPercent(unsigned long done, unsigned long total);
// Percent escapes for the bytes an address may not carry as they are.
std::string AddPercentEscapes(const std::string& utf8);
std::string ReplacePercentEscapes(const std::string& text);
