// The stream object: a streamed media file on a document page. The
// presenter's copy (the source) opens the file, plays it and hands its
// formats, samples, play state and active state to the host's
// media-streaming session through the command manager; every attendee's
// copy (a listener) registers the movie player's render view with the
// session and mirrors the presenter's state. In the playback of a recorded
// session the object behaves as registered and shows the recorded stream.
//
// It learns about the session through its message-router slot (session and
// media-stream messages), the parameter data the presenter publishes and
// the command records of the other copies. Main thread, but for media
// samples (OnNotify code 7), which reach only the manager.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/include/hmf/base/hmf_interface.h"
#include "embedded/embedstream/common/svs_mgr.h"
#include "embedded/embedstream/common/svs_notify_sink.h"

class CAVPlayer;
namespace platform::ui {
class View;
}

// The audio extensions that make a recorded file's media kind 1.
int32_t MediaContentKindForFile(const std::string& name);

class CEmbedStreamApp : public IHMFObjectBase,
                        public IHMFObjectRuntime,
                        public IHMFMsgRouter,
                        public ISVSPlayerNotifySink {
 public:
  CEmbedStreamApp(IHMFContainerBase* container, const char* component, HMFCtx ctx, void* data1, void* data2,
                  unsigned char mode, bool* success);
  ~CEmbedStreamApp() override;
  CEmbedStreamApp(const CEmbedStreamApp&) = delete;
  CEmbedStreamApp& operator=(const CEmbedStreamApp&) = delete;

  // IHMFObjectBase
  int32_t GetHMFInterface(HMFInterfaceID id, void** out) override;
  int32_t Release() override;
  int32_t IsReleaseOnKillActive(HMFUsageMode mode) override;
  int32_t OnSetActive(unsigned char again) override;
  int32_t OnKillActive() override;
  int32_t DrawInactiveUI(void*, tagHMFRect*) override { return 0; }
  int32_t CreateActiveUI(void* parent, tagHMFRect* rect) override;
  int32_t DestroyActiveUI() override;
  int32_t OnPositionChanged(tagHMFRect* rect) override;
  int32_t OnParentWindowChanged(void* parent) override;

  // IHMFObjectRuntime
  int32_t OnCommandData(unsigned char* data, unsigned long length, unsigned long user, unsigned long) override;
  int32_t OnAllBlockDataID(unsigned long, unsigned long*, tagHMFVdData*) override { return 0; }
  int32_t OnBlockDataID(unsigned long, tagHMFVdData*) override { return 0; }
  int32_t OnBlockData(unsigned long, unsigned char*, unsigned long) override { return 0; }
  int32_t OnBlockDataRemoved(unsigned long) override { return 0; }
  int32_t OnAllBlockDataRemoved() override { return 0; }
  int32_t OnFileDownloadProgress(unsigned long, wchar_t*, wchar_t*, unsigned long, unsigned long,
                                 tagHMFVdData*) override {
    return 0;
  }
  int32_t OnBlockDataInFileRemoved(unsigned long) override { return 0; }
  int32_t OnParameterData(unsigned long id, unsigned char* data, unsigned long length) override;
  int32_t OnParameterDataAppended(unsigned long, unsigned char*, unsigned long) override { return 0; }
  int32_t OnParameterDataRemoved(unsigned long) override { return 0; }
  int32_t OnAllParameterDataRemoved() override { return 0; }
  int32_t OnUserRoleChanged(unsigned long role) override;
  int32_t OnUsersChanged(HMFUsersChange, unsigned long) override { return 0; }
  int32_t OnMute(unsigned long, unsigned char) override { return 0; }
  int32_t OnSystemCommand(HMFSysCmd, tagHMFVariant*) override { return 0; }
  int32_t OnStatusChanged(unsigned long, unsigned long, unsigned long, tagHMFVdData*) override { return 0; }
  int32_t SetProperty(wchar_t*, wchar_t*) override { return 0; }
  int32_t OnBlockDataIDAppend() { return 0; }
  int32_t OnParameterDataModified() { return 0; }

  // IHMFMsgRouter: what the host routes to the object.
  int RouteMessage(enumMODULE_TYPE from, enumMODULE_TYPE to, unsigned long type, unsigned long message, void* data,
                   void* data2) override;

  // ISVSPlayerNotifySink
  int OnNotify(int code, void* p1 = nullptr, void* p2 = nullptr) override;

  // What the object holds, for the host's tests.
  SVSMgr& manager() { return manager_; }
  CAVPlayer* player() const { return player_; }
  bool playbackMode() const { return playback_mode_; }
  int32_t mediaContentKind() const { return media_content_kind_; }
  const std::string& fileName() const { return file_name_; }
  int32_t countdown() const { return countdown_; }
  bool ignoreAll() const { return ignore_all_; }
  bool durationRegistered() const { return duration_registered_; }
  platform::ui::View* ownView() const { return own_view_.get(); }

 private:
  void handleSessionMessage(unsigned long message, void* data, void* data2);
  void handleMediaStreamMessage(unsigned long message, void* data);
  void ChannelStatus(uint32_t status);
  int32_t RenderFile();
  void MediaInformation();
  int RenderSize(void* user_info);
  void Countdown();
  bool SpecialDocument();
  bool IsPlayAllowed();
  void SendCMD(uint32_t command, const std::vector<uint8_t>& payload, unsigned long user);
  void DeliverChannelStatus(uint32_t status);
  // A session query of kind 1; true when it succeeded, with its word 3.
  bool QuerySession(int32_t* word3);
  void PlayerStatus(uint32_t extra, bool* sent);
  void CreatePlayer(MM_MEDIASTREAMING_CHANNLE_TYPE type);
  std::string StringProperty(unsigned long id, bool* given);

  IHMFContainerBase* container_;
  IHMFContainerRuntime* runtime_ = nullptr;
  SVSMgr manager_;
  std::string file_name_;
  bool duration_registered_ = false;
  int32_t usage_mode_ = 10;
  bool first_activation_ = false;
  int32_t countdown_ = 0;
  bool playback_mode_ = false;
  int32_t media_content_kind_ = 0;
  HMFCtx ctx_;
  std::unique_ptr<platform::ui::View> own_view_;
  platform::ui::View* parent_view_ = nullptr;
  tagHMFRect rect_{};
  CAVPlayer* player_ = nullptr;
  bool ignore_all_ = false;
};
