// One plug-in instance: the embed's parameters, the site lock, the 50 ms
// step, and the queue of browser navigations and requests (frame targets)
// through which everything the instance tells the page goes out.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "gpc/common/gpc_interface.h"
#include "gpc/common/npapi/npapi.h"
#include "gpc/plugin/gpc_download.h"
#include "gpc/plugin/gpc_ext_mgr.h"
#include "gpc/common/site_check.h"
#include "platform/base/run_loop.h"

struct CFrameTarget {
  std::string frame;  // empty: the answer comes back to the plug-in
  std::string url;
  bool requested = false;
  int32_t retries = 0;
};

// A file the extension manager or the extension asked for: the callback
// hears progress (kind 1, data the new byte count) and the end (kind 0,
// data the local path, or null on failure).
using GpcGetFileCallback = void (*)(void* cookie, void* user_data, int32_t kind, const void* data);
struct CGetFileItem {
  GpcGetFileCallback callback = nullptr;
  void* user_data = nullptr;
  std::string url;
  int32_t received = 0;
};

inline constexpr platform::Duration kGpcTimerInterval = std::chrono::milliseconds(50);

// Notification data of the request for the embedding page's URL.
inline constexpr intptr_t NOTIFICATION_GET_HOSTSITE = 100;
// What the browser is asked for to learn the embedding page's URL.
inline constexpr char kGpcHostPageRequest[] = "javascript:window.location.href";

inline constexpr int kGpcDownloadSlots = 5;

class CGpcProvider;
namespace platform {
class Bundle;
}

class CGpcWindow : public CSiteCheck<CGpcWindow>, public IGPCDownloadNotify {
 public:
  struct CItem {
    std::string name;
    std::string value;
  };

  explicit CGpcWindow(NPP instance);
  ~CGpcWindow() override;
  CGpcWindow(const CGpcWindow&) = delete;
  CGpcWindow& operator=(const CGpcWindow&) = delete;

  // Site lock: the list's answer, or any host when the page switched its
  // lock off and the deployment allows that.
  bool FApprovedDomain(const char* url, uint32_t flags, const IObjectSafetySiteLock::SiteList* list,
                       int32_t count) override;
  // The accepted service root (http rewritten to https), or "" when refused.
  std::string CorrectSchemaofUrlRoot(const char* url);

  // Parameters.
  bool SetParameters(int32_t count, const char* const* names, const char* const* values);
  bool SetParameter(const char* name, const char* value);
  const char* GetParameter(const char* name) const;
  int32_t GetParameterCount() const { return static_cast<int32_t>(m_params.size()); }
  bool GetParameterAt(int32_t index, const char** name, const char** value) const;

  // The step of the instance's 50 ms timer.
  void OnTimer();
  int16_t SetWindow(void* window);
  bool HandleEvent(void* event, bool flag);

  // Frame targets.
  bool ChangeLocation(const char* frame, const char* url);
  void AddFrameTargetLocation(const char* frame, const char* url);
  void CheckLocationChanging();
  const CFrameTarget* GetNextFrameTargetLocation() const;
  void RemoveNextFrameTargetLocation();
  NPError OnNppDestroyStream(NPStream* stream, NPReason reason);
  void OnGetUrlNotify(const char* url, NPReason reason);
  const std::deque<CFrameTarget>& FrameTargets() const { return m_frameTargets; }

  // The embedding page's URL arrived (a stream of the host-page request).
  void OnHostPageData(const void* data, int32_t length);

  // Messages and the error log.
  void ShowMessage(int number, const char* detail);
  void ShowMessage(const char* text);
  std::string LoadResourceString(int number) const;
  int WriteErrorLog(int code, const char* detail);

  void* GetGpcCookie() { return this; }
  void* GetPluginNativeWindow() const { return m_nativeWindow; }
  void StopDownload() { m_stopped = 1; }

  // The extension.
  void SetUseOwnExtension() { m_useOwnExtension = 1; }
  bool UsesOwnExtension() const { return m_useOwnExtension != 0; }
  void RequestLoad() { m_loadRequest = true; }
  bool IsLoadRequested() const { return m_loadRequest; }
  CGpcExtMgr& ExtensionManager() { return *m_extMgr; }
  // Loads the installed extension (or the plug-in's own copy) and hands it
  // the host function table; 107 and a stop when neither loads.
  void InitExtension();
  void ExitExtension();
  bool IsExtensionRunning() const { return m_gpcHeartbeat != nullptr; }
  // Heartbeats handed to the running extension so far.
  uint32_t HeartbeatCount() const { return m_heartbeats; }
  // The browser streams of the instance and its extension.
  CGpcProvider& Provider() { return *m_provider; }

  // Files.
  bool GetFileAtUrl(GpcGetFileCallback callback, void* user_data, const char* url);
  const std::vector<std::unique_ptr<CGetFileItem>>& FileItems() const { return m_vectorFileItem; }
  // One download step: up to five HTTP downloads at once; the first failed
  // one switches the instance to the browser's streams for good.
  void CheckFileDownloading();
  void OnDataReceived(int32_t bytes, CGetFileItem* item) override;
  void OnDownloadCompleate() override;
  bool InHttpDownloadMode() const { return m_httpDownloadMode != 0; }
  // Browser-stream mode: the first item's stream on the instance's own
  // access point, written to a private "APK" file.
  int32_t OnGpcStreamMessage(GPCMessage* message);
  bool OpenDownloadingStreamFile();
  void AppendToDownloadingStreamFile(const void* data, int32_t length);
  void FinishDownloadingStreamFile(bool success);
  void CloseDownloadingStreamFile();
  void CleanupDownloadingStreamFiles();
  bool isMyURL(const char* url) const;
  // The browser reported a network error for url.
  void OnStreamNetworkError(const char* url);
  const std::string& DownloadingStreamFile() const { return m_streamFilePath; }
  const GPCDownloadTask* DownloadTask(int slot) const { return m_downloadTasks[slot].get(); }
  // Unpacks a 7z archive to destination (a ".bundle", ".app", ".pkg" or
  // ".framework" the archive holds itself, otherwise the folder it fills):
  // 0, 20009 not a 7z archive, 20007 no unpack library, 20100 no archive
  // or no plug-in bundle, or the library's error. What stood at the
  // destination is replaced only by a complete unpack.
  int UnpackFile(const char* archive, const char* destination);
  // The same reading the archive through fd, which the caller checked.
  int UnpackFileFrom(const char* archive, int fd, const char* destination);

  bool IsStopped() const { return m_stopped != 0; }
  bool IsManagerStarted() const { return m_managerStarted != 0; }
  bool IsHostPageApproved() const { return m_hostPageApproved; }

 private:
  bool ValidateParameterLength(const char* name, const char* value) const;
  void CheckDownloadingTasks();
  void StoreParameter(const std::string& name, const std::string& value);
  void RequestHostPage();

  NPP m_nppInstance;
  void* m_nativeWindow = nullptr;
  std::unique_ptr<CGpcExtMgr> m_extMgr;
  std::unique_ptr<CGpcProvider> m_provider;
  bool m_loadRequest = false;
  platform::Bundle* m_extBundle = nullptr;
  void* m_extHandle = nullptr;
  GpcInitInstanceFn m_gpcInitInstance = nullptr;
  GpcExitInstanceFn m_gpcExitInstance = nullptr;
  GpcHeartbeatFn m_gpcHeartbeat = nullptr;
  uint32_t m_heartbeats = 0;
  GpcActionNotifyFn m_gpcActionNotify = nullptr;
  GpcSetWindowFn m_gpcSetWindow = nullptr;
  GpcHandleEventFn m_gpcHandleEvent = nullptr;
  bool m_shown107 = false;
  int32_t m_useOwnExtension = 0;
  std::vector<std::unique_ptr<CGetFileItem>> m_vectorFileItem;
  std::unique_ptr<GPCDownloadTask> m_downloadTasks[kGpcDownloadSlots];
  std::string m_downloadUrls[kGpcDownloadSlots];
  std::vector<std::unique_ptr<GPCDownloadTask>> m_finishedTasks;
  int32_t m_httpDownloadMode = 1;
  CGpcSap* m_gpcSap = nullptr;
  CGpcStream* m_gpcStream = nullptr;
  std::string m_streamFilePath;
  int m_streamFd = -1;
  // The first item heard its end (a network error or a failed write)
  // before its stream ended: it is told nothing more.
  bool m_streamItemFinished = false;
  // lib7zip, loaded on the first unpack.
  void* m_lib7zip = nullptr;
  int (*m_decompress7z)(const char*, const char*) = nullptr;
  std::deque<CFrameTarget> m_frameTargets;
  std::vector<std::unique_ptr<CItem>> m_params;
  int32_t m_managerStarted = 0;
  int32_t m_stopped = 1;
  int32_t m_reentrance = 0;
  // The embedding page must be approved before the manager starts.
  bool m_hostPageRequested = false;
  bool m_hostPageApproved = false;
  // The embed's own arrays while SetParameters checks the root, so the
  // page's gpcsitelock counts before anything is kept.
  const char* const* m_embedNames = nullptr;
  const char* const* m_embedValues = nullptr;
  int32_t m_embedCount = 0;
  // The 50 ms step on the current run loop.
  platform::ScopedTimer m_timer;
};

bool ValidateParameterLength(const char* name, const char* value);

// Plug-in bundle identifier; its Resources hold the "Localizable_<lang>" tables.
inline constexpr char kGpcPluginIdentifier[] = "com.brantel.tandor.plugin.gpc64";
