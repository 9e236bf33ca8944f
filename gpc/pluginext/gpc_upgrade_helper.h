// The upgrade management: before anything is installed it picks the local
// client version to use (the root product folder, one of its backups, or
// the page's own), switches folders when a backup is chosen, records the
// version in use, and starts a background updater when the page's version
// is newer. One shared helper per process; main thread only (its requests
// run the thread's loop nested until they end).
#pragma once

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/running_app.h"

inline constexpr char kZRVNPathBreak[] = "_";
inline constexpr char kZRVNTandorFolderName[] = "Tandor Folder";
inline constexpr char kZRVNTandorAddOnFolderName[] = "Add-ons";
inline constexpr char kZRVNNotificationNameDoBackgroundUpdate[] = "kZRVNNotificationNameDoBackgroundUpdate";
inline constexpr char kZRVNNotificationNameFromUpdater[] = "kZRVNNotificationNameFromUpdater";
inline constexpr char kZRVNInfoFileName[] = "Info.plist";
inline constexpr char kZRVNInfoFileModuleName[] = "UpgradeManagement";
inline constexpr char kZRVNInfoKeyCurrentVersion[] = "CurrentVersion";
inline constexpr char kZRVNParamKeyGpcUpgradeManagement[] = "GpcUpgradeManagement";
inline constexpr char kZRVNParamKeyCompatibleDesktopClients[] = "GpcCompatibleDesktopClients";
inline constexpr char kZRVNParamKeyClient[] = "Client";
inline constexpr char kZRVNParamKeyDisplayVersion[] = "DisplayVersion";
inline constexpr char kZRVNParamKeyDownloadLink[] = "DownloadLink";
inline constexpr char kZRVNParamValueGpcSiteLockLocked[] = "0";
inline constexpr char kZRVNParamFileName[] = "tandorparameters.txt";
inline constexpr char kZRVNUpdateParamBackupFileName[] = "UpgradeParamBackup.plist";
inline constexpr char kZRVNGpcIniFileName[] = "gpcmac.ini";
inline constexpr char kZRVNGpcIniSectionUpgradeManagement[] = "[UpgradeManagement]";
inline constexpr char kZRVNGpcIniCacheFilePrefix[] = "GPCINI_";
inline constexpr char kZRVNNotificationKeyProductName[] = "Product";
inline constexpr char kZRVNNotificationKeyOriginalVersion[] = "OriginalVersion";
inline constexpr char kZRVNNotificationKeyNewVersion[] = "NewVersion";
inline constexpr char kZRVNNotificationKeyOriginalURLRoot[] = "OriginalURLRoot";
inline constexpr char kZRVNNotificationKeyNewURLRoot[] = "NewURLRoot";
inline constexpr char kZRVNNotificationKeyActiveSection[] = "ActiveSection";
inline constexpr char kZRVNNotificationKeyCertification[] = "Certification";
inline constexpr char kZRVNNotificationKeySiteLock[] = "SiteLock";
inline constexpr char kZRVNNotificationKeyRelaunchBackup[] = "RelaunchBackup";
inline constexpr char kZRVNNotificationKeyUpdateStatus[] = "UpdateStatus";
inline constexpr char kZRVNNotificationValueUpdateSuccess[] = "Success";
inline constexpr char kZRVNNotificationValueUpdateFailed[] = "Failed";
inline constexpr char kZRVNErrorDomain[] = "com.brantel.tandor.TandorUpgradeManagement";
inline constexpr double kZRVNLaunchAppTimeoutInterval = 5.0;
inline constexpr double kZRVNAppWaitingTimeoutSeconds = 300.0;
inline constexpr int kZRVNBackupNumMax = 2;
inline constexpr int kZRVNSelfUpdateFailTryMax = 3;

// The updater application: a bundle folder in "Add-ons" whose name ends in
// ".app", with its executable (the name without ".app") inside it. A
// setting of this deployment; its package on the server is the name + ".7z".
struct GpcUpgradeSettings {
  std::string update_app_name = "TandorUpdater.app";
};
GpcUpgradeSettings& GpcUpgradeSettingsShared();
void ResetGpcUpgradeSettingsForTesting();
std::string kZRVNBrantelTandorUpdateAppName();
std::string kZRVNAppPackageName();

// An error of kZRVNErrorDomain.
struct ZrvnError {
  long code = 0;
  std::string description;
};

// Log levels of the log block.
enum : int { kZRVNLogDebug = 1, kZRVNLogInfo = 2, kZRVNLogWarning = 4, kZRVNLogError = 8 };

class TandorUpgradeManagementHelper {
 public:
  enum Status : int {
    kError = 0,
    kNoMatchNoCompatible = 1,
    kRootMatch = 2,
    kBackupMatch = 3,
    kRootCompatible = 4,
    kBackupCompatible = 5,
  };
  using LogBlock = std::function<void(int level, const std::string& text)>;
  // (install folder, package path, item line) -> installed.
  using InstallAppBlock =
      std::function<bool(const std::string& install_dir, const std::string& package, const std::string& item)>;
  using Dictionary = std::map<std::string, std::string>;

  static TandorUpgradeManagementHelper& sharedInstance();
  TandorUpgradeManagementHelper() = default;
  TandorUpgradeManagementHelper(const TandorUpgradeManagementHelper&) = delete;
  TandorUpgradeManagementHelper& operator=(const TandorUpgradeManagementHelper&) = delete;
  // Clears every property.
  void init();

  int checkCompatibility(const std::string& product, const std::string& json, const std::string& server_version,
                         const std::string& url_root, ZrvnError* error);

  const std::string& getTandorFolderPath();
  std::optional<std::string> getProductBuildVersion(const std::string& folder, ZrvnError* error);
  std::optional<std::vector<std::string>> getBackupVersions(ZrvnError* error);
  std::optional<std::vector<std::string>> getVersionDescendingBackupVersions(ZrvnError* error);
  std::optional<std::vector<std::string>> getTimeAscendingBackupVersions(ZrvnError* error);

  // The array under "Client" of the page's JSON.
  std::optional<Json::Value> getCompatibleClients(const std::string& json, ZrvnError* error);
  bool isCompatible(const Json::Value& clients, const std::string& version, ZrvnError* error);
  std::string getDownloadURL(const Json::Value& clients, const std::string& version, ZrvnError* error);

  // version null: the root becomes an inner backup of a new, empty root.
  // A switch that fails part way is undone.
  bool switchRootProductWithBackup(const std::string* version, const std::vector<std::string>& backups,
                                   ZrvnError* error);
  bool backupRootProduct(ZrvnError* error);

  bool writeCurrentVersion(const std::string& version, ZrvnError* error);
  bool writeCurrentVersion(const std::string& version, const std::string& product, ZrvnError* error);
  bool cleanOldGpcIniCacheFiles(ZrvnError* error);

  bool writeParamForUpdater(const Dictionary* params, ZrvnError* error);
  bool launchUpdaterApp(ZrvnError* error);
  bool downloadUpdaterAppToPath(const std::string& app, ZrvnError* error);
  bool sendMessageToUpdater(const Dictionary* message, ZrvnError* error);
  static std::optional<platform::RunningApplication> runningApp(const std::string& app_path, ZrvnError* error);

  std::string getCurrentFakeClientAppVersion() const { return product + kZRVNPathBreak + currentVersion; }

  // True when server counts as newer than local: field by field at ',' and
  // '.' (spaces ignored), numbers compared as numbers of any length; a
  // different field count or a differing field that is no number counts as
  // newer, so two such versions are each newer than the other.
  static bool isNewerVersion(const std::string& server, const std::string& local);
  // A strict total order, newest first: numeric fields by value (before
  // other fields), other fields by bytes, a version with more fields before
  // its prefix, and versions equal so far by their bytes. It agrees with
  // isNewerVersion wherever only one of two versions is newer.
  static bool VersionSortsBefore(const std::string& a, const std::string& b);
  static void SortVersionsDescending(std::vector<std::string>& versions);

  // "ZRVN, " + the formatted text to the log block.
  void logWithLevel(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

  // The body of a GET (whatever its status), run on this thread's loop
  // nested; none when no answer came or the server's certificate is not
  // trusted.
  std::optional<std::string> synchronousRequest(const std::string& url, ZrvnError* error);

  // Properties.
  LogBlock logBlock;
  InstallAppBlock installAppBlock;
  std::string product;
  std::string tandorPath;
  std::string serverURLRoot;
  std::string currentURLRoot;
  std::string serverVersion;
  std::string currentVersion;
  std::string activeSection;
  std::string certification;
  std::string siteLock;
  std::string receivedData;

 private:
  bool Fail(ZrvnError* error, long code, const char* format, ...) __attribute__((format(printf, 4, 5)));
  std::string RootPath();
  // The download link as a service root may use it, or "".
  std::string CheckedURLRoot(const std::string& link);
};
