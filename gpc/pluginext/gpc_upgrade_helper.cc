#include "gpc/pluginext/gpc_upgrade_helper.h"

#include <json/reader.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <thread>

#include "gpc/common/gpc_deployment.h"
#include "gpc/common/gpc_utils.h"
#include "gpc/common/site_check.h"
#include "gpc/pluginext/gpc_extension.h"
#include "gpc/pluginext/gpc_installation_mgr.h"
#include "platform/base/bundle.h"
#include "platform/base/file_io.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "platform/ipc/notifications.h"
#include "platform/net/http_request.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxInfoPlistBytes = 1 << 20;
constexpr const char* kNoProduct = "No product value, probably docshow param GpcProductVersion missing, %s";

std::string Format(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return "";
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<size_t>(n));
  return text;
}

std::vector<std::string> Fields(const std::string& version) {
  std::vector<std::string> fields(1);
  for (char c : version) {
    if (c == ' ') continue;
    if (c == ',' || c == '.') fields.emplace_back();
    else fields.back() += c;
  }
  return fields;
}

bool AllDigits(const std::string& field) {
  return !field.empty() && std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// -1, 0 or 1 as the numbers a and b (digits only) compare, at any length.
int CompareNumbers(const std::string& a, const std::string& b) {
  const size_t za = std::min(a.find_first_not_of('0'), a.size());
  const size_t zb = std::min(b.find_first_not_of('0'), b.size());
  const size_t la = a.size() - za, lb = b.size() - zb;
  if (la != lb) return la < lb ? -1 : 1;
  const int c = a.compare(za, la, b, zb, lb);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

struct PlistFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using Plist = std::unique_ptr<void, PlistFree>;

// The dictionary of an XML or binary property list; null when it is missing,
// too large, unreadable or no dictionary.
Plist ReadDict(const std::string& path) {
  std::string bytes;
  if (!platform::ReadFile(path, kMaxInfoPlistBytes, bytes) || bytes.empty()) return nullptr;
  plist_t root = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  Plist out(root);
  if (!root || plist_get_node_type(root) != PLIST_DICT) return nullptr;
  return out;
}

std::string StringOf(plist_t dict, const char* key) {
  plist_t node = dict ? plist_dict_get_item(dict, key) : nullptr;
  if (!node || plist_get_node_type(node) != PLIST_STRING) return "";
  char* value = nullptr;
  plist_get_string_val(node, &value);
  std::string out = value ? value : "";
  std::free(value);
  return out;
}

// Written beside the file and renamed over it, so a reader sees the old
// list or the new one.
bool WriteDictAtomically(const std::string& path, plist_t dict) {
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(dict, &xml, &length);
  if (!xml) return false;
  const bool ok = platform::WriteFileAtomically(
      path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(xml), length), 0644);
  std::free(xml);
  return ok;
}

std::string WithoutTrailingSlash(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

// The page's site lock "0" relaxes the domain test where the deployment
// lets a page do that, as it does for the page's own root.
class LinkSiteCheck : public CSiteCheckBase {
 public:
  explicit LinkSiteCheck(const std::string& site_lock) : m_siteLock(site_lock) {}
  bool FApprovedDomain(const char* url, uint32_t flags, const IObjectSafetySiteLock::SiteList* list,
                       int32_t count) override {
    if (CSiteCheckBase::FApprovedDomain(url, flags, list, count)) return true;
    return m_siteLock == kZRVNParamValueGpcSiteLockLocked && GpcDeploymentSettings().allow_site_lock_off;
  }

 private:
  std::string m_siteLock;
};

// One undoable step of a folder switch.
struct Move {
  std::string from, to;
  bool created = false;  // to is a folder made empty (from unused)
};

// Undoes the steps in reverse; what cannot be undone stays logged by the caller.
bool Undo(std::vector<Move>& steps) {
  bool ok = true;
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    if (it->created) ok = (::rmdir(it->to.c_str()) == 0) && ok;
    else ok = (std::rename(it->to.c_str(), it->from.c_str()) == 0) && ok;
  }
  steps.clear();
  return ok;
}

bool CopyFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) && !ec;
}

}  // namespace

GpcUpgradeSettings& GpcUpgradeSettingsShared() {
  static GpcUpgradeSettings settings;
  return settings;
}

void ResetGpcUpgradeSettingsForTesting() { GpcUpgradeSettingsShared() = GpcUpgradeSettings{}; }

std::string kZRVNBrantelTandorUpdateAppName() { return GpcUpgradeSettingsShared().update_app_name; }

std::string kZRVNAppPackageName() { return kZRVNBrantelTandorUpdateAppName() + ".7z"; }

TandorUpgradeManagementHelper& TandorUpgradeManagementHelper::sharedInstance() {
  // An object, not a heap copy: the extension is unloaded with it.
  static TandorUpgradeManagementHelper helper;
  return helper;
}

void TandorUpgradeManagementHelper::init() {
  logBlock = nullptr;
  installAppBlock = nullptr;
  product.clear();
  tandorPath.clear();
  serverURLRoot.clear();
  currentURLRoot.clear();
  serverVersion.clear();
  currentVersion.clear();
  activeSection.clear();
  certification.clear();
  siteLock.clear();
  receivedData.clear();
}

void TandorUpgradeManagementHelper::logWithLevel(int level, const char* format, ...) {
  if (!logBlock) return;
  va_list args;
  va_start(args, format);
  const std::string text = Format(format, args);
  va_end(args);
  logBlock(level, "ZRVN, " + text);
}

bool TandorUpgradeManagementHelper::Fail(ZrvnError* error, long code, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = Format(format, args);
  va_end(args);
  if (error) *error = ZrvnError{code, text};
  return false;
}

const std::string& TandorUpgradeManagementHelper::getTandorFolderPath() {
  if (tandorPath.empty()) tandorPath = GetApplicationSupportDirectory() + "/" + kZRVNTandorFolderName;
  return tandorPath;
}

std::string TandorUpgradeManagementHelper::RootPath() { return getTandorFolderPath() + "/" + product; }

std::string TandorUpgradeManagementHelper::CheckedURLRoot(const std::string& link) {
  LinkSiteCheck check(siteLock);
  return GpcCorrectUrlRoot(link.c_str(), check);
}

// --- Versions -------------------------------------------------------------

bool TandorUpgradeManagementHelper::isNewerVersion(const std::string& server, const std::string& local) {
  if (server == local) return false;
  const std::vector<std::string> s = Fields(server), l = Fields(local);
  if (s.size() != l.size()) {
    sharedInstance().logWithLevel(kZRVNLogWarning, "Version format different, consider as newer version.");
    return true;
  }
  for (size_t i = 0; i < s.size(); ++i) {
    if (AllDigits(s[i]) && AllDigits(l[i])) {
      const int c = CompareNumbers(s[i], l[i]);
      if (c != 0) return c > 0;
    } else if (s[i] != l[i]) {
      sharedInstance().logWithLevel(
          kZRVNLogWarning, "Version contains non digits, consider as newer version when version string different.");
      return true;
    }
  }
  return false;
}

bool TandorUpgradeManagementHelper::VersionSortsBefore(const std::string& a, const std::string& b) {
  const std::vector<std::string> fa = Fields(a), fb = Fields(b);
  for (size_t i = 0; i < fa.size() && i < fb.size(); ++i) {
    const bool da = AllDigits(fa[i]), db = AllDigits(fb[i]);
    if (da != db) return da;  // numbers before other fields
    const int c = da ? -CompareNumbers(fa[i], fb[i]) : fa[i].compare(fb[i]);
    if (c != 0) return c < 0;
  }
  if (fa.size() != fb.size()) return fa.size() > fb.size();
  return a < b;
}

void TandorUpgradeManagementHelper::SortVersionsDescending(std::vector<std::string>& versions) {
  std::sort(versions.begin(), versions.end(), &TandorUpgradeManagementHelper::VersionSortsBefore);
}

// --- Folders --------------------------------------------------------------

std::optional<std::string> TandorUpgradeManagementHelper::getProductBuildVersion(const std::string& folder,
                                                                                ZrvnError* error) {
  if (folder.empty()) {
    Fail(error, 0, "Param nil or empty, %s, %s", "getProductBuildVersion", folder.c_str());
    return std::nullopt;
  }
  const std::string info = folder + "/" + kZRVNInfoFileName;
  if (!Exists(info)) {
    Fail(error, 2, "Info.plist file not exist, %s, %s", "getProductBuildVersion", info.c_str());
    return std::nullopt;
  }
  Plist dict = ReadDict(info);
  const std::string version =
      dict ? StringOf(plist_dict_get_item(dict.get(), kZRVNInfoFileModuleName), kZRVNInfoKeyCurrentVersion) : "";
  if (version.empty()) {
    Fail(error, 0, "Can not get value for key %s in plist, %s", kZRVNInfoKeyCurrentVersion, info.c_str());
    return std::nullopt;
  }
  return version;
}

std::optional<std::vector<std::string>> TandorUpgradeManagementHelper::getBackupVersions(ZrvnError* error) {
  if (product.empty()) {
    Fail(error, 3, kNoProduct, "getBackupVersions");
    return std::nullopt;
  }
  const std::string root = RootPath();
  const std::string prefix = product + kZRVNPathBreak;
  std::vector<std::string> entries, versions;
  FSGetDirectoryItems(root, entries);
  for (const std::string& name : entries)
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 && IsDirectory(root + "/" + name))
      versions.push_back(name.substr(prefix.size()));
  return versions;
}

std::optional<std::vector<std::string>> TandorUpgradeManagementHelper::getVersionDescendingBackupVersions(
    ZrvnError* error) {
  auto versions = getBackupVersions(error);
  if (versions) SortVersionsDescending(*versions);
  return versions;
}

std::optional<std::vector<std::string>> TandorUpgradeManagementHelper::getTimeAscendingBackupVersions(
    ZrvnError* error) {
  auto versions = getBackupVersions(error);
  if (!versions) return versions;
  std::vector<std::pair<timespec, std::string>> dated;
  for (const std::string& v : *versions) {
    const std::string dir = RootPath() + "/" + product + kZRVNPathBreak + v;
    struct stat st;
    if (stat(dir.c_str(), &st) != 0) {
      Fail(error, 4, "Get attribute of dir failed, %s, %s", "getTimeAscendingBackupVersions", dir.c_str());
      return std::nullopt;
    }
    dated.emplace_back(st.st_mtim, v);
  }
  std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) {
    return a.first.tv_sec != b.first.tv_sec ? a.first.tv_sec < b.first.tv_sec : a.first.tv_nsec < b.first.tv_nsec;
  });
  versions->clear();
  for (auto& d : dated) versions->push_back(std::move(d.second));
  return versions;
}

// --- The page's compatible clients ----------------------------------------

std::optional<Json::Value> TandorUpgradeManagementHelper::getCompatibleClients(const std::string& json,
                                                                              ZrvnError* error) {
  if (json.empty()) {
    Fail(error, 0, "Param jsonStr nil or empty: %s, %s", "getCompatibleClients", json.c_str());
    return std::nullopt;
  }
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  builder["collectComments"] = false;
  builder["failIfExtra"] = false;  // text after the value is ignored
  builder["strictRoot"] = false;
  builder["stackLimit"] = 200;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string problems;
  if (!reader->parse(json.data(), json.data() + json.size(), &root, &problems)) {
    Fail(error, 0, "%s", problems.c_str());
    return std::nullopt;
  }
  if (!root.isObject()) {
    Fail(error, 0, "Root json obj is not a dictionary: %s, %s, %s", "getCompatibleClients", json.c_str(),
         root.toStyledString().c_str());
    return std::nullopt;
  }
  const Json::Value& clients = root[kZRVNParamKeyClient];
  if (!clients.isArray()) {
    Fail(error, 0, "Can not get array clients from compatibleDesktopClients: %s, %s, %s", "getCompatibleClients",
         json.c_str(), root.toStyledString().c_str());
    return std::nullopt;
  }
  return clients;
}

bool TandorUpgradeManagementHelper::isCompatible(const Json::Value& clients, const std::string& version,
                                                 ZrvnError* error) {
  if (!clients.isArray() || clients.empty() || version.empty())
    return Fail(error, 3, "Param nil or empty, %s, %s, %s", "isCompatible", clients.toStyledString().c_str(),
                version.c_str());
  for (Json::ArrayIndex i = clients.size(); i-- > 0;) {
    const Json::Value& item = clients[i];
    if (!item.isObject())
      return Fail(error, 3, "JSON incorrect. At least one value is not dict in array, %s, %s", "isCompatible",
                  clients.toStyledString().c_str());
    const Json::Value& display = item[kZRVNParamKeyDisplayVersion];
    if (!display.isString())
      return Fail(error, 3, "JSON incorrect. Value not string in dic, %s, key: %s, item: %s", "isCompatible",
                  kZRVNParamKeyDisplayVersion, item.toStyledString().c_str());
    if (display.asString() == version) return true;
  }
  return false;
}

std::string TandorUpgradeManagementHelper::getDownloadURL(const Json::Value& clients, const std::string& version,
                                                          ZrvnError* error) {
  if (!clients.isArray() || clients.empty() || version.empty()) {
    Fail(error, 0, "Param nil or empty, %s, %s, %s", "getDownloadURL", clients.toStyledString().c_str(),
         version.c_str());
    return "";
  }
  for (const Json::Value& item : clients) {
    if (!item.isObject()) {
      Fail(error, 0, "JSON incorrect. At least one value is not dict in array, %s, %s", "getDownloadURL",
           clients.toStyledString().c_str());
      return "";
    }
    const Json::Value& display = item[kZRVNParamKeyDisplayVersion];
    const Json::Value& link = item[kZRVNParamKeyDownloadLink];
    if (!display.isString() || !link.isString()) {
      Fail(error, 0, "JSON incorrect. Value not string, %s, key: %s, key: %s, item: %s", "getDownloadURL",
           kZRVNParamKeyDisplayVersion, kZRVNParamKeyDownloadLink, item.toStyledString().c_str());
      return "";
    }
    if (display.asString() == version) return link.asString();
  }
  return "";
}

// --- The folder switch ----------------------------------------------------

bool TandorUpgradeManagementHelper::switchRootProductWithBackup(const std::string* version,
                                                                const std::vector<std::string>& backups,
                                                                ZrvnError* error) {
  auto refuse = [&]() {
    logWithLevel(kZRVNLogWarning, "Backup tandorparameters.txt failed, do not restore it from temp folder.");
    return false;
  };
  if (product.empty() || !GpcIsProductVersionFolderName(product.c_str())) {
    Fail(error, 3, kNoProduct, "switchRootProductWithBackup");
    return refuse();
  }
  const std::string tandor = getTandorFolderPath();
  const std::string root = RootPath();
  auto backup_name = [&](const std::string& v) { return product + kZRVNPathBreak + v; };
  const std::optional<std::string> root_version = getProductBuildVersion(root, error);
  if (!root_version) return refuse();
  // Folder names are made of versions; one that is not a plain name would
  // place a folder elsewhere.
  if (!GpcIsPlainComponentName(backup_name(*root_version))) {
    Fail(error, 0, "Root version not usable as a folder name, %s, %s", "switchRootProductWithBackup",
         root_version->c_str());
    return refuse();
  }
  if (version) {
    if (*version == *root_version) {
      Fail(error, 0, "Root version same as backup version, invalid situation, %s, %s", "switchRootProductWithBackup",
           version->c_str());
      return refuse();
    }
    if (!GpcIsPlainComponentName(backup_name(*version)) || !IsDirectory(root + "/" + backup_name(*version))) {
      Fail(error, 0, "No backup version dir: %s, %s", "switchRootProductWithBackup",
           (root + "/" + backup_name(*version)).c_str());
      return refuse();
    }
    if (std::find(backups.begin(), backups.end(), *version) == backups.end()) {
      Fail(error, 0, "Given version not in backupVersions: %s, %s, %s", "switchRootProductWithBackup",
           version->c_str(), "backupVersions");
      return refuse();
    }
  }

  // The parameter file waits in the temporary folder while the root moves.
  const std::string temp_base = GetTempPath();
  const std::string temp_folder = temp_base + "/" + kGpcExtensionIdentifier;
  const std::string saved = temp_folder + "/" + kZRVNParamFileName;
  std::error_code ec;
  if (!temp_base.empty()) fs::create_directories(temp_folder, ec);
  if (!temp_base.empty()) ::unlink(saved.c_str());
  const bool saved_ok = !temp_base.empty() && CopyFile(root + "/" + kZRVNParamFileName, saved);
  logWithLevel(kZRVNLogInfo, "Backup tandorparameters.txt done, to: %s", saved.c_str());
  if (!saved_ok) {
    Fail(error, 0, "Backup tandorparameters.txt failed, %s", saved.c_str());
    return refuse();
  }

  std::vector<Move> steps;
  std::string replaced;  // an inner backup the old root replaces, removed on success
  const std::string old_root = tandor + "/" + backup_name(*root_version);
  auto move = [&](const std::string& from, const std::string& to) {
    if (Exists(to) || std::rename(from.c_str(), to.c_str()) != 0) return false;
    steps.push_back({from, to, false});
    return true;
  };
  bool ok = move(root, old_root);
  logWithLevel(kZRVNLogInfo, "Move root as new backup done. %i, %s -> %s", ok ? 1 : 0, root.c_str(),
               old_root.c_str());
  if (ok) {
    const std::string chosen = version ? old_root + "/" + backup_name(*version) : "";
    if (version && IsDirectory(chosen)) {
      ok = move(chosen, root);
      logWithLevel(kZRVNLogInfo, "Move backup as new root done. %i %s -> %s", ok ? 1 : 0, chosen.c_str(),
                   root.c_str());
    } else {
      ok = ::mkdir(root.c_str(), 0775) == 0;
      if (ok) steps.push_back({"", root, true});
      logWithLevel(kZRVNLogInfo, "Create new root done. %i", ok ? 1 : 0);
    }
  }
  for (size_t i = 0; ok && i < backups.size(); ++i) {
    if (version && backups[i] == *version) continue;
    const std::string name = backup_name(backups[i]);
    if (!GpcIsPlainComponentName(name)) {
      ok = false;
      break;
    }
    ok = move(old_root + "/" + name, root + "/" + name);
    if (ok) logWithLevel(kZRVNLogInfo, "Move backup done: %s -> %s", (old_root + "/" + name).c_str(),
                         (root + "/" + name).c_str());
  }
  if (ok) {
    const std::string inner = root + "/" + backup_name(*root_version);
    if (Exists(inner)) {
      replaced = tandor + "/.replaced-" + backup_name(*root_version);
      fs::remove_all(replaced, ec);
      ok = move(inner, replaced);
      logWithLevel(kZRVNLogInfo, "!!! Same backup version exists: %s, remove it first. Remove result: %i",
                   inner.c_str(), ok ? 1 : 0);
    }
    if (ok) {
      ok = move(old_root, inner);
      logWithLevel(kZRVNLogInfo, "Move old root backup as inner backup. %s -> %s", old_root.c_str(), inner.c_str());
    }
  }
  if (ok) {
    const std::string param = root + "/" + kZRVNParamFileName;
    ::unlink(param.c_str());
    ok = CopyFile(saved, param);
    if (ok) logWithLevel(kZRVNLogInfo, "Restore tandorparameters.txt done, from: %s", saved.c_str());
  }
  ::unlink(saved.c_str());
  if (!ok) {
    // The old layout comes back whole, the root with its own parameter file.
    const bool undone = Undo(steps);
    logWithLevel(kZRVNLogWarning, "Switch root product failed, undone: %i", undone ? 1 : 0);
    return Fail(error, 0, "Switch root product failed, %s, %s", "switchRootProductWithBackup",
                version ? version->c_str() : "(none)");
  }
  if (!replaced.empty()) fs::remove_all(replaced, ec);
  return true;
}

bool TandorUpgradeManagementHelper::backupRootProduct(ZrvnError* error) {
  if (!getProductBuildVersion(RootPath(), error)) return false;
  auto backups = getBackupVersions(error);
  if (!backups) return false;
  return switchRootProductWithBackup(nullptr, *backups, error);
}

// --- Records --------------------------------------------------------------

bool TandorUpgradeManagementHelper::writeCurrentVersion(const std::string& version, ZrvnError* error) {
  return writeCurrentVersion(version, product, error);
}

bool TandorUpgradeManagementHelper::writeCurrentVersion(const std::string& version, const std::string& for_product,
                                                        ZrvnError* error) {
  if (version.empty()) return Fail(error, 0, "Version param nil, %s", "writeCurrentVersion");
  if (for_product.empty()) return Fail(error, 0, "No value for product, %s", "writeCurrentVersion");
  if (!GpcIsProductVersionFolderName(for_product.c_str()))
    return Fail(error, 0, "Product not a folder name, %s", "writeCurrentVersion");
  const std::string folder = getTandorFolderPath() + "/" + for_product;
  const std::string path = folder + "/" + kZRVNInfoFileName;
  Plist dict = ReadDict(path);
  if (!dict) dict.reset(plist_new_dict());
  plist_t module = plist_dict_get_item(dict.get(), kZRVNInfoFileModuleName);
  if (!module || plist_get_node_type(module) != PLIST_DICT) {
    module = plist_new_dict();
    plist_dict_set_item(dict.get(), kZRVNInfoFileModuleName, module);
  }
  if (StringOf(module, kZRVNInfoKeyCurrentVersion) == version) {
    logWithLevel(kZRVNLogInfo, "Recorded version same as current version: %s, no need to write.", version.c_str());
    return true;
  }
  plist_dict_set_item(module, kZRVNInfoKeyCurrentVersion, plist_new_string(version.c_str()));
  std::error_code ec;
  fs::create_directories(folder, ec);
  const bool ok = WriteDictAtomically(path, dict.get());
  logWithLevel(kZRVNLogInfo, "Write current version result: %i, version: %s, path: %s", ok ? 1 : 0, version.c_str(),
               path.c_str());
  if (!ok) return Fail(error, 0, "Write to file failed: %s", path.c_str());
  return true;
}

bool TandorUpgradeManagementHelper::cleanOldGpcIniCacheFiles(ZrvnError* error) {
  if (product.empty() || !GpcIsProductVersionFolderName(product.c_str()))
    return Fail(error, 3, kNoProduct, "cleanOldGpcIniCacheFiles");
  const std::string root = RootPath();
  const std::string prefix = std::string(kZRVNGpcIniCacheFilePrefix) + product + "_";
  std::vector<std::string> entries;
  FSGetDirectoryItems(root, entries);
  for (const std::string& name : entries) {
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    std::error_code ec;
    fs::remove_all(root + "/" + name, ec);
    if (ec) return Fail(error, 0, "GPCINI cache file remove failed: %s", name.c_str());
    logWithLevel(kZRVNLogInfo, "GPCINI cache file removed: %s", name.c_str());
  }
  return true;
}

// --- The updater ----------------------------------------------------------

bool TandorUpgradeManagementHelper::writeParamForUpdater(const Dictionary* params, ZrvnError* error) {
  if (!params) return Fail(error, 0, "Param dict nil.");
  const std::string path = getTandorFolderPath() + "/" + kZRVNTandorAddOnFolderName + "/" +
                           kZRVNUpdateParamBackupFileName;
  Plist dict(plist_new_dict());
  for (const auto& [key, value] : *params) plist_dict_set_item(dict.get(), key.c_str(), plist_new_string(value.c_str()));
  const bool ok = WriteDictAtomically(path, dict.get());
  logWithLevel(kZRVNLogInfo, "Write param for updater done, %i: %s", ok ? 1 : 0, path.c_str());
  if (!ok) return Fail(error, 0, "Dict write to file failed, %s, %s", "writeParamForUpdater", path.c_str());
  return true;
}

std::optional<platform::RunningApplication> TandorUpgradeManagementHelper::runningApp(const std::string& app_path,
                                                                                     ZrvnError* error) {
  if (app_path.empty()) {
    if (error) *error = ZrvnError{0, "appPath null/empty when check runningApp:"};
    return std::nullopt;
  }
  std::unique_ptr<platform::Bundle> bundle = platform::Bundle::Open(app_path);
  if (!bundle) {
    if (error)
      *error = ZrvnError{0, "Can not get bundle obj with appPath: " + app_path + " when check runningApp:"};
    return std::nullopt;
  }
  const std::string wanted = WithoutTrailingSlash("file://" + bundle->Path());
  for (platform::RunningApplication& app : platform::RunningApplications())
    if (!app.bundleURL.empty() && WithoutTrailingSlash(app.bundleURL) == wanted) return std::move(app);
  return std::nullopt;
}

bool TandorUpgradeManagementHelper::launchUpdaterApp(ZrvnError* error) {
  const std::string name = kZRVNBrantelTandorUpdateAppName();
  const std::string app = getTandorFolderPath() + "/" + kZRVNTandorAddOnFolderName + "/" + name;
  if (!IsDirectory(app)) {
    logWithLevel(kZRVNLogWarning, "App not exist! Download it first, it might take some time...");
    if (!downloadUpdaterAppToPath(app, error)) return false;
  }
  if (auto running = runningApp(app, nullptr))
    return Fail(error, 0, "App already running, %i path: %s", static_cast<int>(running->pid), app.c_str());
  // The site lock may be empty: a page without one.
  if (product.empty() || serverVersion.empty() || currentVersion.empty() || serverURLRoot.empty() ||
      currentURLRoot.empty() || certification.empty())
    return Fail(error, 0, "Can not write param for updater, value might have no value: %s, %s, %s, %s, %s, %s, %s",
                product.c_str(), serverVersion.c_str(), currentVersion.c_str(), serverURLRoot.c_str(),
                currentURLRoot.c_str(), activeSection.c_str(), siteLock.c_str());
  const Dictionary params = {
      {kZRVNNotificationKeyProductName, product},
      {kZRVNNotificationKeyOriginalVersion, serverVersion},
      {kZRVNNotificationKeyNewVersion, currentVersion},
      {kZRVNNotificationKeyOriginalURLRoot, serverURLRoot},
      {kZRVNNotificationKeyNewURLRoot, currentURLRoot},
      {kZRVNNotificationKeyActiveSection, activeSection},
      {kZRVNNotificationKeyCertification, certification},
      {kZRVNNotificationKeySiteLock, siteLock},
      {kZRVNNotificationKeyRelaunchBackup, "0"},
  };
  if (!writeParamForUpdater(&params, error)) return false;
  const std::string exe = app + "/" + (name.size() > 4 ? name.substr(0, name.size() - 4) : name);
  logWithLevel(kZRVNLogInfo, "Exe path: %s", exe.c_str());
  if (::access(exe.c_str(), X_OK) != 0) return Fail(error, 0, "Component binary file not exists: %s", exe.c_str());
  const pid_t pid = platform::SpawnApplication(exe, {});
  logWithLevel(kZRVNLogInfo, "Launch with pid: %i", static_cast<int>(pid));
  if (pid < 1) return Fail(error, 0, "Getting pid failed, probably launch app by NSTask failed.");
  bool found = false;
  const int checks = static_cast<int>(kZRVNLaunchAppTimeoutInterval * 10) + 1;
  for (int i = 0; i < checks && !found; ++i) {
    if (auto running = platform::RunningApplicationWithPid(pid)) {
      logWithLevel(kZRVNLogDebug, "app: %s", running->executablePath.c_str());
      found = true;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  logWithLevel(kZRVNLogInfo, "Launch result: %i", found ? 1 : 0);
  if (!found) return Fail(error, 0, "Getting running app process timeout (more than 15s). Path: %s", app.c_str());
  return true;
}

bool TandorUpgradeManagementHelper::downloadUpdaterAppToPath(const std::string& app, ZrvnError* error) {
  const std::string root = WithoutTrailingSlash(serverURLRoot);
  const std::string ini_url = root + "/" + kZRVNGpcIniFileName;
  logWithLevel(kZRVNLogInfo, "Before synchronously download gpcmac.ini, url: %s", ini_url.c_str());
  const std::optional<std::string> ini = synchronousRequest(ini_url, error);
  logWithLevel(kZRVNLogInfo, "After synchronously download gpcmac.ini, status: %i", ini ? 1 : 0);
  if (!ini) return Fail(error, 0, "Download ini file failed.");
  if (ini->empty()) return Fail(error, 0, "Ini file empty.");

  const std::string package = kZRVNAppPackageName();
  std::string line;
  size_t start = 0;
  while (start < ini->size()) {
    size_t end = ini->find('\n', start);
    if (end == std::string::npos) end = ini->size();
    std::string candidate = ini->substr(start, end - start);
    if (!candidate.empty() && candidate.back() == '\r') candidate.pop_back();
    if (candidate.find(package) != std::string::npos) {
      line = candidate;
      break;
    }
    start = end + 1;
  }
  if (line.empty()) return Fail(error, 0, "No line in gpcmac.ini include target package.");
  if (!installAppBlock) return Fail(error, 0, "No install app block.");
  // File{n}="item": the item is what the quotes hold, so a line that does
  // not end in one has no item.
  const bool closed = line.back() == '"';
  line.pop_back();
  const size_t open = line.find("=\"");
  if (open == std::string::npos || !closed)
    return Fail(error, 0, "Line content incorrect, should be File{n}=\"...\"");
  const std::string item = line.substr(open + 2);

  const std::string package_url = root + "/" + package;
  logWithLevel(kZRVNLogInfo, "Before synchronously download %s, url: %s", package.c_str(), package_url.c_str());
  const std::optional<std::string> data = synchronousRequest(package_url, error);
  logWithLevel(kZRVNLogInfo, "After synchronously download %s, status: %i, size: %lu", package.c_str(), data ? 1 : 0,
               static_cast<unsigned long>(data ? data->size() : 0));
  if (!data) return false;
  const std::string temp_base = GetTempPath();
  if (temp_base.empty()) return Fail(error, 0, "No temporary folder for %s", package.c_str());
  const std::string folder = temp_base + "/" + platform::paths::ApplicationName();
  std::error_code ec;
  fs::create_directories(folder, ec);
  fs::create_directories(fs::path(app).parent_path(), ec);
  const std::string file = folder + "/" + package;
  if (!platform::WriteFileAtomically(
          file, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data->data()), data->size()), 0644))
    return Fail(error, 0, "Package write failed: %s", file.c_str());
  logWithLevel(kZRVNLogInfo, "Package downloaded to: %s", file.c_str());
  logWithLevel(kZRVNLogInfo, "File size: %llu", static_cast<unsigned long long>(data->size()));

  // The block checks the package's digest, signer chain and signature
  // before anything is unpacked.
  logWithLevel(kZRVNLogInfo, "Try to install.");
  const bool installed = installAppBlock(fs::path(app).parent_path().string(), file, item);
  ::unlink(file.c_str());
  logWithLevel(kZRVNLogInfo, "Download and install app done, status: %i", installed ? 1 : 0);
  if (!installed) return Fail(error, 0, "Install app block call back failed.");
  return true;
}

bool TandorUpgradeManagementHelper::sendMessageToUpdater(const Dictionary* message, ZrvnError* error) {
  if (!message) return Fail(error, 0, "Message dict nil, %s", "sendMessageToUpdater");
  return platform::ipc::DistributedNotificationCenter::Default().Post(kZRVNNotificationNameDoBackgroundUpdate,
                                                                       *message);
}

// --- Requests -------------------------------------------------------------

namespace {

struct SyncSink : platform::net::HttpRequest::Sink {
  std::string* body = nullptr;
  bool done = false;
  uint32_t result = 0;
  long status = 0;
  void OnStatus(long code) override { status = code; }
  void OnBody(const uint8_t* data, size_t n) override { body->append(reinterpret_cast<const char*>(data), n); }
  void OnDone(uint32_t r, long code) override {
    result = r;
    status = code;
    done = true;
  }
};

}  // namespace

std::optional<std::string> TandorUpgradeManagementHelper::synchronousRequest(const std::string& url,
                                                                            ZrvnError* error) {
  receivedData.clear();
  SyncSink sink;
  sink.body = &receivedData;
  platform::net::HttpGetOptions options;
  options.timeoutSeconds = 60;
  options.maxBodyBytes = static_cast<uint64_t>(GpcMaxDownloadBytes());
  std::unique_ptr<platform::net::HttpRequest> request = platform::net::HttpRequest::Get(url, &sink, options);
  if (!request) {
    logWithLevel(kZRVNLogError, "NSURLResponse fail with error: %s", "request not made");
    Fail(error, 0, "Request can not be made: %s", url.c_str());
    return std::nullopt;
  }
  platform::RunLoop& loop = platform::RunLoop::Current();
  while (!sink.done) loop.RunFor(std::chrono::milliseconds(50));
  request.reset();

  if (sink.result != 0) {
    std::string why = "no answer, code " + std::to_string(sink.result);
    if (platform::net::IsCertificateCode(sink.result)) {
      // The certificate check already refused the server. Only a trusted
      // server goes on; one the user might have overruled is refused here
      // too, without asking.
      const int trust = platform::net::TrustResultOf(sink.result);
      logWithLevel(kZRVNLogInfo, "SSL Challenge Result: %i", trust);
      why = "Evaluate certificate trust type not accepted: " + std::to_string(trust) + ".";
      logWithLevel(kZRVNLogError, "Error in didReceiveAuthenticationChallenge: %s", why.c_str());
    }
    logWithLevel(kZRVNLogError, "NSURLResponse fail with error: %s", why.c_str());
    Fail(error, 0, "%s", why.c_str());
    receivedData.clear();
    return std::nullopt;
  }
  if (sink.status == 0) logWithLevel(kZRVNLogWarning, "Can not get status code from response: %s", url.c_str());
  else if (sink.status != 200 && sink.status != 407)
    logWithLevel(kZRVNLogWarning, "NSURLResponse status code unexpected: %li, url: %s", sink.status, url.c_str());
  logWithLevel(kZRVNLogDebug, "[%u:%u][%s: %s] line:%d", static_cast<unsigned>(getpid()), 0u, "synchronousRequest",
               "finished", __LINE__);
  std::string out;
  out.swap(receivedData);
  return out;
}

// --- The check ------------------------------------------------------------

int TandorUpgradeManagementHelper::checkCompatibility(const std::string& for_product, const std::string& json,
                                                      const std::string& server_version, const std::string& url_root,
                                                      ZrvnError* error) {
  logWithLevel(kZRVNLogInfo, "%s, JSON: %s", "checkCompatibility", json.c_str());
  currentVersion = server_version;
  ZrvnError failure;
  bool have_failure = false;
  // Set once a backup was switched in: the root's version before.
  std::optional<std::string> switched_from;
  bool backup_had_params = false;

  auto fail_end = [&]() {
    if (switched_from) {
      // Back to the folders as they were, parameter file included.
      ZrvnError undo_error;
      auto backups = getBackupVersions(&undo_error);
      const bool undone = backups && switchRootProductWithBackup(&*switched_from, *backups, &undo_error);
      // The backup leaves with the parameter file it was given.
      if (undone && !backup_had_params)
        ::unlink((RootPath() + "/" + product + kZRVNPathBreak + currentVersion + "/" + kZRVNParamFileName).c_str());
      logWithLevel(kZRVNLogWarning, "Switch back to root version %s after error: %i", switched_from->c_str(),
                   undone ? 1 : 0);
      currentVersion = serverVersion;
    }
    currentURLRoot = serverURLRoot;
    if (have_failure && error) *error = failure;
    const bool written = writeCurrentVersion(currentVersion, nullptr);
    logWithLevel(kZRVNLogInfo, "Write current version after error status: %i, %s", written ? 1 : 0,
                 currentVersion.c_str());
    return static_cast<int>(kError);
  };
  auto fail = [&](const ZrvnError& e) {
    failure = e;
    have_failure = true;
    return fail_end();
  };

  if (for_product.empty() || json.empty() || server_version.empty() || url_root.empty()) {
    have_failure = true;
    failure = ZrvnError{0, "At least one param empty or nil, checkCompatibility, " + for_product + ", " + json +
                               ", " + server_version + ", " + url_root};
    return fail_end();
  }
  if (!GpcIsProductVersionFolderName(for_product.c_str()))
    return fail(ZrvnError{3, "Product not a folder name, checkCompatibility, " + for_product});
  product = for_product;
  serverVersion = server_version;
  serverURLRoot = url_root;
  currentURLRoot = url_root;

  ZrvnError e;
  const std::optional<std::string> root = getProductBuildVersion(RootPath(), &e);
  logWithLevel(kZRVNLogInfo, "Server version: %s", serverVersion.c_str());
  logWithLevel(kZRVNLogInfo, "Current version before check: %s", root ? root->c_str() : "(null)");
  if (!root) return fail(e);

  if (*root == serverVersion) {
    logWithLevel(kZRVNLogInfo, "Root matched, %s", root->c_str());
    return kRootMatch;
  }

  const std::optional<std::vector<std::string>> backups = getVersionDescendingBackupVersions(&e);
  if (!backups) return fail(e);
  for (const std::string& backup : *backups) {
    if (backup != serverVersion) continue;
    if (switchRootProductWithBackup(&backup, *backups, &e)) {
      currentVersion = backup;
      logWithLevel(kZRVNLogInfo, "Backup matched, %s, %s", backup.c_str(), root->c_str());
      return kBackupMatch;
    }
    logWithLevel(kZRVNLogWarning, "Backup matched, but switch root product failed, %s, %s", backup.c_str(),
                 e.description.c_str());
    return fail(e);
  }

  const std::optional<Json::Value> clients = getCompatibleClients(json, &e);
  if (!clients) return fail(e);

  int status = kError;
  if (isCompatible(*clients, *root, &e)) {
    currentVersion = *root;
    logWithLevel(kZRVNLogInfo, "Root compatible, %s", root->c_str());
    status = kRootCompatible;
  } else {
    for (const std::string& backup : *backups) {
      if (!isCompatible(*clients, backup, &e)) continue;
      const bool had_params = Exists(RootPath() + "/" + product + kZRVNPathBreak + backup + "/" + kZRVNParamFileName);
      if (!switchRootProductWithBackup(&backup, *backups, &e)) {
        logWithLevel(kZRVNLogWarning, "Backup compatible, but switch root product failed, %s, %s", backup.c_str(),
                     e.description.c_str());
        return fail(e);
      }
      switched_from = *root;
      currentVersion = backup;
      backup_had_params = had_params;
      logWithLevel(kZRVNLogInfo, "Backup compatible, %s, %s", backup.c_str(), root->c_str());
      status = kBackupCompatible;
      break;
    }
    if (status == kError) {
      if (writeCurrentVersion(currentVersion, &e) && cleanOldGpcIniCacheFiles(&e)) return kNoMatchNoCompatible;
      return fail(e);
    }
  }

  const std::string link = getDownloadURL(*clients, currentVersion, &e);
  if (link.empty()) return fail(e);
  // The link replaces the page's root, so it must pass the same test.
  const std::string checked = CheckedURLRoot(link);
  if (checked.empty())
    return fail(ZrvnError{0, "DownloadLink is not an approved URL root, " + link});
  currentURLRoot = checked;
  if (isNewerVersion(serverVersion, currentVersion)) {
    logWithLevel(kZRVNLogInfo, "ZRVN, server version newer, %s > %s, about to load background updater.",
                 serverVersion.c_str(), currentVersion.c_str());
    if (!launchUpdaterApp(&e)) return fail(e);
  } else {
    logWithLevel(kZRVNLogInfo, "ZRVN, server version not newer, %s <= %s, no need to load updater.",
                 serverVersion.c_str(), currentVersion.c_str());
  }
  return status;
}
