// The extension's installer: one item per manifest line, the decision
// whether the local copy must be replaced, the package downloads through
// the host, and the checked installation of every package (digest, signer
// chain, RSA signature) into the component's folder. Item names and
// targets come from an unsigned manifest, so each must name a place inside
// "Tandor Folder" before it is used. Main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "gpc/pluginext/gpc_download_window.h"
#include "gpc/common/verify/certificate_util.h"

class CGpcExtension;


class CItem {
 public:
  explicit CItem(CGpcExtension* extension) : m_pExtension(extension) {}

  bool IsSameFileName(const char* name) const;
  // local_version receives the local version text (up to 255 characters).
  bool NeedUpdate(const std::string& local_path, std::string* local_version, bool check_backward) const;

  // Item states.
  static constexpr int32_t kFailed = 0;
  static constexpr int32_t kPending = 1;
  static constexpr int32_t kCurrent = 2;
  static constexpr int32_t kSkipped = 3;

  std::string m_strFileName;
  std::string m_strUrl;
  std::string m_strTarget;
  std::string m_strVersion;
  std::string m_strAction;
  std::string m_strUpdateCtrl;
  std::string m_strFailureCtrl;
  uint32_t m_ulFileSize = 0;
  uint32_t m_ulPackSize = 0;
  int32_t m_nOSVersion = 0;
  std::string m_strHashValue;
  std::string m_strHashMethod;
  std::string m_strCertification;
  std::string m_strSignature;
  int32_t m_nCertState = -1;
  int32_t m_nState = kPending;
  CGpcExtension* m_pExtension;
};

class GpcInstallationMgr {
 public:
  explicit GpcInstallationMgr(CGpcExtension* extension) : m_pExtension(extension) {}
  GpcInstallationMgr(const GpcInstallationMgr&) = delete;
  GpcInstallationMgr& operator=(const GpcInstallationMgr&) = delete;
  virtual ~GpcInstallationMgr();

  // Items.
  bool ParseInstructions(const char* text);
  bool ParseItem(const char* line, int flag = 0);
  int AddItem(std::unique_ptr<CItem> item);
  CItem* FindItem(const char* name) const;
  void RemoveAllItem();
  void SuppressInstallation();
  const std::list<std::unique_ptr<CItem>>& Items() const { return m_items; }

  // Places; false when the item names none of ours.
  bool GetItemUrlPath(const CItem& item, std::string& out) const;
  bool GetItemInstallDir(const CItem& item, std::string& out) const;
  bool GetItemInstallPath(const CItem& item, std::string& out) const;

  // Decisions and downloads.
  int PrepareInstallation(bool no_download);
  void PrepareDownload(CItem& item, bool no_total);
  void VerifyCertification();
  bool IsBackwardCompatible() const;

  // A downloaded package; the result codes are the extension's message table.
  int32_t DoItemInstallation(CItem* item, const char* file, bool& reboot_needed, int flag = 0);

  // Progress and readiness.
  void UpdateDownloadProgress(uint32_t bytes);
  uint32_t CalcEstimatedTimeLeft() const;
  bool IsMainComponentReadyToInstall(const char* name) const;
  int DoActionsForMainComponent(const char* name);
  void DoActionsForBackgroundComponent(const char* name);
  int DoItemAction(CItem* item);
  bool IsDone() const;
  bool IsStart() const { return !m_items.empty(); }
  // No item is a system component, and the path environment needs nothing.
  bool IsSystemComponent(const CItem* /*item*/) const { return false; }
  int AddPath(const char* /*path*/) { return 1; }
  int PreparePathEnv() { return 1; }
  void Cancel();
  void Cleanup();

  // The manager's own download window, while packages arrive.
  bool isNeedDownload() const;
  void InitialDownloadWindow();
  void InitDownloadWindowProgress();
  void UpdateDownloadWindowProgress();
  void EndDownloadProgressShowing() const;
  void DestoryDownloadWindow();
  CDownloadWindow* downloadWindow() const { return m_pDownloadWindow.get(); }

  bool m_bDownloadLogged = false;
  CGpcExtension* m_pExtension;
  bool m_bUseFuzzyWindow = false;
  std::string m_strUrlRoot;
  std::string m_strInstallDir;
  uint32_t m_ulTotalSize = 0;
  uint32_t m_ulDownloadedSize = 0;
  uint32_t m_ulBytesPerSecond = 0;
  uint32_t m_ulStartTick = 0;
  uint32_t m_nUpdateCount = 0;
  uint32_t m_nInstalledCount = 0;
  int32_t m_nReceivedCount = 0;

 private:
  // Why an item may not be installed, or null when it may.
  const char* RefusalOf(const CItem& item) const;
  bool VerifyPackage(CItem& item, const std::string& file, int32_t* result);
  int32_t Unpack(const CItem& item, const std::string& file, const std::string& directory);

  std::list<std::unique_ptr<CItem>> m_items;
  GpcKey m_pRsaKey;
  // A window that ended from inside its own Stop action lives on, hidden,
  // until the next window or the clean-up.
  mutable std::unique_ptr<CDownloadWindow> m_pDownloadWindow;
  mutable std::unique_ptr<CDownloadWindow> m_pEndedWindow;
};

// The longest install path taken; a longer one is refused, never cut.
inline constexpr size_t kGpcMaxInstallPath = 1023;
// Every element of an install target (and the whole source name) is one
// path component of [A-Za-z0-9._+-] that is neither "." nor "..".
bool GpcIsPlainComponentName(const std::string& name);
