#include "gpc/pluginext/gpc_installation_mgr.h"

#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "gpc/common/gpc_time_reporter.h"
#include "gpc/common/gpc_trace.h"
#include "gpc/common/gpc_utils.h"
#include "gpc/common/verify/file_digest.h"
#include "gpc/pluginext/gpc_download_window.h"
#include "gpc/pluginext/gpc_extension.h"
#include "platform/ui/screen.h"

namespace fs = std::filesystem;

namespace {

constexpr char kLibraryExtension[] = "so";

bool EqualsNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

std::vector<int32_t> Fields(const std::string& version) {
  std::vector<int32_t> out;
  for (const std::string& f : divideStr(version, ",")) out.push_back(static_cast<int32_t>(std::strtol(f.c_str(), nullptr, 10)));
  return out;
}

// True when a is greater than b, fields taken in the given order (1-based).
bool Greater(const std::vector<int32_t>& a, const std::vector<int32_t>& b, const int (&order)[4]) {
  for (int index : order) {
    if (a[index - 1] != b[index - 1]) return a[index - 1] > b[index - 1];
  }
  return false;
}

constexpr int kLibraryOrder[4] = {1, 2, 3, 4};
constexpr int kFileOrder[4] = {3, 4, 1, 2};

bool IsLibraryPath(const std::string& path) {
  return path.size() > 3 && path.compare(path.size() - 3, 3, ".so") == 0;
}

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string TandorFolder() { return WithSlash(GetApplicationSupportDirectory()) + "Tandor Folder/"; }

// A relative target inside "Tandor Folder": plain components only.
bool IsPlainRelativeTarget(const std::string& target) {
  if (target.empty() || target.front() == '/') return false;
  bool any = false;
  for (const std::string& part : divideStr(target, "/")) {
    if (part.empty()) continue;
    if (!GpcIsPlainComponentName(part)) return false;
    any = true;
  }
  return any;
}

int32_t ResultOfUnpackError(int32_t error) {
  if (error >= 1 && error <= 6) return -9 - error;
  switch (error) {
    case 12: return -16;
    case 20007: return -31;
    case 20009: return -30;
    case 20100: return -32;
    default: return -3;
  }
}

}  // namespace

bool GpcIsPlainComponentName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '+' || c == '-';
    if (!ok) return false;
  }
  return true;
}

bool CItem::IsSameFileName(const char* name) const {
  if (!name) {
    MacErrorTrace("ASSERT %s failed at file %s, line %d\r\n", "lpszFileName", __FILE__, __LINE__);
    return false;
  }
  return EqualsNoCase(m_strFileName, name);
}

bool CItem::NeedUpdate(const std::string& local_path, std::string* local_version, bool check_backward) const {
  if (EqualsNoCase(m_strUpdateCtrl, "size") || EqualsNoCase(m_strUpdateCtrl, "existence")) return false;
  if (!EqualsNoCase(m_strUpdateCtrl, "version")) return true;
  MacInfoTrace("start to compare version for file %s", local_path.c_str());
  char buffer[256] = {};
  if (!GetFileVersionString(local_path.c_str(), buffer, sizeof buffer)) {
    MacInfoTrace("Can not get version info for file %s", local_path.c_str());
    return true;
  }
  const std::string local = buffer;
  if (local_version) *local_version = local;
  MacInfoTrace("file = %s, version in local = %s, version in server = %s", local_path.c_str(), local.c_str(),
               m_strVersion.c_str());
  if (strcasecmp(local.c_str(), m_strVersion.c_str()) == 0) {
    MacInfoTrace("UPDATEINFO: [%s] version[%s] same", m_strFileName.c_str(), local.c_str());
    return false;
  }
  if (!check_backward) {
    MacInfoTrace("UPDATEINFO: [%s] from version [%s] to version [%s]", m_strFileName.c_str(), local.c_str(),
                 m_strVersion.c_str());
    return true;
  }
  MacInfoTrace("GpcInstallationMgr::CItem::NeedUpdate, Need check backward compatible!");
  const std::vector<int32_t> old_fields = Fields(local), new_fields = Fields(m_strVersion);
  if (old_fields.size() != 4 || new_fields.size() != 4) return true;
  const bool library = IsLibraryPath(local_path);
  if (library) MacInfoTrace("GpcInstallationMgr::CItem::NeedUpdate, it is dylib file!");
  if (Greater(old_fields, new_fields, library ? kLibraryOrder : kFileOrder)) {
    MacInfoTrace(
        "GpcInstallationMgr::CItem::NeedUpdate,don't update: [%s] from version [%s] to version [%s],because it is "
        "Backward Compatible!",
        m_strFileName.c_str(), local.c_str(), m_strVersion.c_str());
    return false;
  }
  MacInfoTrace("UPDATEINFO: [%s] from version [%s] to version [%s]", m_strFileName.c_str(), local.c_str(),
               m_strVersion.c_str());
  return true;
}

GpcInstallationMgr::~GpcInstallationMgr() {
  Cleanup();
  m_pEndedWindow.reset();
}

bool GpcInstallationMgr::ParseInstructions(const char* text) {
  if (!text) {
    MacErrorTrace("ASSERT %s failed at file %s, line %d\r\n", "lpszInstructions", __FILE__, __LINE__);
    return false;
  }
  for (std::string piece : divideStr(text, "|")) {
    std::vector<char> buffer(piece.begin(), piece.end());
    buffer.push_back('\0');
    const char* trimmed = KQTrimString(buffer.data());
    if (trimmed && *trimmed) ParseItem(trimmed);
  }
  return true;
}

bool GpcInstallationMgr::ParseItem(const char* line, int /*flag*/) {
  if (!line || !*line) {
    MacWarnTrace("GpcInstallationMgr::ParseItem , lpszItem is NULL");
    return false;
  }
  MacInfoTrace("NPATGPC : GpcInstallationMgr::ParseItem,Item = %s", line);
  std::vector<std::string> fields = divideStr(line, ";");
  if (fields.size() < 10) {
    MacInfoTrace("GpcInstallationMgr::ParseItem, attrubutes.size() < 10");
    return false;
  }
  for (std::string& field : fields) {
    const std::string before = field;
    replaceall(field, " \t\r\n", "");
    if (field != before) MacInfoTrace("GpcInstallationMgr::ParseItem, item seperate by (\";\") not same");
  }
  auto item = std::make_unique<CItem>(m_pExtension);
  item->m_strFileName = fields[0];
  item->m_strUrl = fields[1];
  item->m_strTarget = fields[2];
  FormalizeVersionString(item->m_strVersion, fields[3].c_str());
  item->m_ulFileSize = static_cast<uint32_t>(std::strtoul(fields[4].c_str(), nullptr, 10));
  item->m_ulPackSize = static_cast<uint32_t>(std::strtoul(fields[5].c_str(), nullptr, 10));
  item->m_strAction = fields[6];
  item->m_strUpdateCtrl = fields[7];
  item->m_strFailureCtrl = fields[8];
  item->m_nOSVersion = static_cast<int32_t>(std::strtol(fields[9].c_str(), nullptr, 10));
  if (fields.size() > 10) item->m_strHashValue = fields[10];
  if (fields.size() > 11) item->m_strHashMethod = fields[11];
  if (fields.size() > 12) {
    item->m_strSignature = fields[12];
    const char* chain = m_pExtension ? m_pExtension->GetParam("gpccertification") : nullptr;
    item->m_strCertification = chain ? chain : "";
  }
  MacInfoTrace("Source Name : %s", item->m_strFileName.c_str());
  MacInfoTrace("Url : %s", item->m_strUrl.c_str());
  MacInfoTrace("Target : %s", item->m_strTarget.c_str());
  MacInfoTrace("Version : %s", item->m_strVersion.c_str());
  MacInfoTrace("UpdateControl : %s", item->m_strUpdateCtrl.c_str());
  MacInfoTrace("FailureControl : %s", item->m_strFailureCtrl.c_str());

  // The manifest is not signed: a name or target that leaves our folder is
  // never installed.
  if (const char* why = RefusalOf(*item)) {
    MacErrorTrace("GpcInstallationMgr::ParseItem, item refused: %s", why);
    item->m_nState = CItem::kFailed;
    const std::string name = item->m_strFileName;
    AddItem(std::move(item));
    if (m_pExtension) {
      m_pExtension->ShowMessage(7, name.c_str());
      if (!m_pExtension->m_bMainComponentReady) m_pExtension->Stop();
    }
    return false;
  }
  AddItem(std::move(item));
  return true;
}

const char* GpcInstallationMgr::RefusalOf(const CItem& item) const {
  if (!GpcIsPlainComponentName(item.m_strFileName)) return "the source name is no plain file name";
  if (item.m_strTarget.find('/') != std::string::npos && !IsPlainRelativeTarget(item.m_strTarget))
    return "the target leaves Tandor Folder";
  std::string path;
  if (!GetItemInstallPath(item, path)) return "the item names no install folder";
  if (path.size() > kGpcMaxInstallPath) return "the install path is too long";
  return nullptr;
}

int GpcInstallationMgr::AddItem(std::unique_ptr<CItem> item) {
  m_items.push_back(std::move(item));
  return 1;
}

CItem* GpcInstallationMgr::FindItem(const char* name) const {
  if (!name) return nullptr;
  for (const auto& item : m_items)
    if (item && item->IsSameFileName(name)) return item.get();
  return nullptr;
}

void GpcInstallationMgr::RemoveAllItem() { m_items.clear(); }

void GpcInstallationMgr::SuppressInstallation() {
  // A refused item stays refused.
  for (const auto& item : m_items)
    if (item && item->m_nState != CItem::kFailed) item->m_nState = CItem::kSkipped;
}

bool GpcInstallationMgr::GetItemUrlPath(const CItem& item, std::string& out) const {
  out = WithSlash(m_strUrlRoot) + item.m_strUrl;
  return true;
}

bool GpcInstallationMgr::GetItemInstallDir(const CItem& item, std::string& out) const {
  const std::string& target = item.m_strTarget;
  if (target.empty()) {
    out = m_strInstallDir;
    return true;
  }
  if (target.find('/') != std::string::npos) {
    if (!IsPlainRelativeTarget(target)) return false;
    out = TandorFolder() + target;
    return true;
  }
  if (EqualsNoCase(target, "%system%") || EqualsNoCase(target, "%extension%")) {
    MacInfoTrace("GpcInstallationMgr::GetItemInstallDir invalid install flag, target = %s", target.c_str());
    return false;
  }
  out = TandorFolder();
  return true;
}

bool GpcInstallationMgr::GetItemInstallPath(const CItem& item, std::string& out) const {
  std::string directory;
  if (!GetItemInstallDir(item, directory)) return false;
  out = WithSlash(directory) + item.m_strFileName;
  return true;
}

bool GpcInstallationMgr::IsBackwardCompatible() const {
  const char* component = m_pExtension ? m_pExtension->GetParam("GpcComponentName") : nullptr;
  if (component && std::string(component).find("qvxpfw.bundle") != std::string::npos) {
    MacInfoTrace("GpcInstallationMgr::IsBackwardCompatible,it is backward compatible!");
    return true;
  }
  return false;
}

int GpcInstallationMgr::PrepareInstallation(bool no_download) {
  MacInfoTrace("GpcInstallationMgr::PrepareInstallation,Begin");
  const bool check_backward = IsBackwardCompatible();
  int index = 0;
  for (const auto& entry : m_items) {
    CItem* item = entry.get();
    MacInfoTrace("Count=%d, item=%d", static_cast<int>(m_items.size()), index++);
    if (!item || item->m_nState == CItem::kFailed) continue;
    std::string path;
    if (!GetItemInstallPath(*item, path)) continue;
    bool library = false;
    if (IsLibraryPath(path)) {
      std::string versioned_name = item->m_strFileName.substr(0, item->m_strFileName.rfind('.'));
      std::string version = item->m_strVersion;
      replaceall(version, ",", ".");
      path = path.substr(0, path.rfind('/')) + "/" + versioned_name + "-" + version + "." + kLibraryExtension;
      MacInfoTrace("GpcInstallationMgr::PrepareInstallation,real file is %s", path.c_str());
      library = true;
    }
    bool install = false;
    if (FileExists(path)) {
      std::string local;
      install = item->NeedUpdate(path, &local, check_backward);
      if (install) MacWarnTrace("GpcInstallationMgr::PrepareInstallation,%s need update!", path.c_str());
    } else {
      MacInfoTrace("GpcInstallationMgr::PrepareInstallation,%s is not exist!", path.c_str());
      install = true;
      if (check_backward && library) {
        std::string plain;
        GetItemInstallPath(*item, plain);
        std::string version, found;
        if (!GetVersionFromDylib(plain, version, found)) {
          MacInfoTrace("GpcInstallationMgr::PrepareInstallation, can not get local dylib version, need update!");
        } else {
          const std::vector<int32_t> local = Fields(version), server = Fields(item->m_strVersion);
          if (local.size() == 4 && server.size() == 4 && Greater(local, server, kLibraryOrder)) {
            MacInfoTrace("GpcInstallationMgr::PrepareInstallation, high version file is exit,so don't update!");
            install = false;
          }
        }
      }
    }
    if (!install) {
      item->m_nState = CItem::kCurrent;
      continue;
    }
    ++m_nUpdateCount;
    VerifyCertification();
    item->m_nState = CItem::kPending;
    if (!no_download) PrepareDownload(*item, false);
  }
  MacInfoTrace("GpcInstallationMgr::PrepareInstallation,End");
  return 1;
}

void GpcInstallationMgr::PrepareDownload(CItem& item, bool no_total) {
  if (!no_total) m_ulTotalSize += item.m_ulPackSize;
  if (m_ulStartTick == 0) m_ulStartTick = GetTickCount();
  std::string url;
  GetItemUrlPath(item, url);
  url += "?random=" + std::to_string(GetTickCount());
  MacInfoTrace("GpcInstallationMgr::PrepareDownload Down file=%s, TotalSize=%d", url.c_str(),
               static_cast<int>(m_ulTotalSize));
  const tagGPCInterface* host = m_pExtension ? m_pExtension->m_pGPCInterface : nullptr;
  if (host && host->GpcGetFileAtUrl)
    host->GpcGetFileAtUrl(m_pExtension->m_pGpcCookie, &GpcExtensionGetFileCallback, &item, url.c_str());
}

void GpcInstallationMgr::VerifyCertification() {
  const char* chain_param = m_pExtension ? m_pExtension->GetParam("gpccertification") : nullptr;
  if (!chain_param) return;
  bool unevaluated = false;
  for (const auto& item : m_items) unevaluated |= item && item->m_nCertState == -1;
  if (!unevaluated) return;
  auto set_all = [this](int32_t state) {
    for (const auto& item : m_items)
      if (item) item->m_nCertState = state;
  };
  const std::string chain = chain_param;
  if (chain.size() <= 10) {
    set_all(0);
    return;
  }
  std::vector<std::string> parts = divideStr(chain, "|");
  if (parts.empty()) return;
  GpcCert signer = SecFromData(base64Decode(parts.back()));
  if (!signer) return;
  std::vector<GpcCert> owned;
  std::vector<x509_st*> intermediates;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    if (GpcCert c = SecFromData(base64Decode(parts[i]))) {
      intermediates.push_back(c.get());
      owned.push_back(std::move(c));
    }
  }
  if (!TrustCertification(signer.get(), intermediates)) {
    MacErrorTrace("invalid certification file or cannot believe!");
    set_all(0);
    return;
  }
  std::optional<std::string> name = CommonNameOfCert(signer.get());
  if (!name) {
    MacErrorTrace("invalid certification file or cannot believe, No common name!");
    set_all(0);
    return;
  }
  MacInfoTrace("Certification's common name = %s", name->c_str());
  if (!GpcIsAcceptedSignerName(*name)) {
    MacErrorTrace("invalid certification file or cannot believe, common name is not end by the maker's domain");
    set_all(0);
    return;
  }
  set_all(1);
}

bool GpcInstallationMgr::VerifyPackage(CItem& item, const std::string& file, int32_t* result) {
  *result = -8;
  const char* lock = m_pExtension->GetParam("gpcsitelock");
  const std::string site_lock = lock ? lock : "1";
  if (item.m_strHashValue.empty() || item.m_strHashMethod.empty() || item.m_strCertification.empty()) {
    if (site_lock == "0")
      MacErrorTrace(
          "gpcsitelock is 0 means it run not check domain mode. we will check hashvalue of current package but hash "
          "or certification is invalid!");
    else if (item.m_strHashValue.empty())
      MacErrorTrace("GpcInstallationMgr::DoItemInstallation,Check domain is pass, but Hash value is nil!");
    else if (item.m_strHashMethod.empty())
      MacErrorTrace("GpcInstallationMgr::DoItemInstallation,Check domain is pass, but Algorithms is nil!");
    else
      MacErrorTrace("GpcInstallationMgr::DoItemInstallation,Check domain is pass, but Certification is nil!");
    return false;
  }
  MacInfoTrace("GpcInstallationMgr::DoItemInstallation,start to check hash and certification!");
  MacInfoTrace("current hashMethod = [%s]", item.m_strHashMethod.c_str());
  std::string digest;
  if (item.m_strHashMethod == "sha1")
    digest = Sha1OfFile(file);
  else if (item.m_strHashMethod == "sha256")
    digest = Sha256OfFile(file);
  if (item.m_strCertification.size() <= 10) {
    MacErrorTrace("Certification Invalid!");
    return false;
  }
  if (digest.empty()) {
    MacErrorTrace("hash value of %s is empty", file.c_str());
    *result = -3;
    return false;
  }
  if (digest != item.m_strHashValue) {
    MacErrorTrace("hash value not same, local=%s, remote = %s", digest.c_str(), item.m_strHashValue.c_str());
    *result = -3;
    return false;
  }
  MacInfoTrace("%s's hash value is same.", file.c_str());
  const std::vector<uint8_t> signature = base64Decode(item.m_strSignature);
  if (signature.empty()) {
    MacErrorTrace("[%s]'s Signature verify failed!", file.c_str());
    return false;
  }
  if (!m_pRsaKey) {
    const std::vector<std::string> parts = divideStr(item.m_strCertification, "|");
    GpcCert signer = parts.empty() ? nullptr : SecFromData(base64Decode(parts.back()));
    if (!signer) {
      MacErrorTrace("invalid certification file!");
      return false;
    }
    if (item.m_nCertState != 1) {
      MacErrorTrace("Certification verify failed!");
      return false;
    }
    m_pRsaKey = RSAFromCertification(signer.get());
    if (!m_pRsaKey) {
      MacErrorTrace("Failed to get public RSA object from certification!");
      return false;
    }
  }
  if (!verifyDataWithSSL(m_pRsaKey.get(), item.m_strHashValue, signature)) {
    MacErrorTrace("[%s]'s Signature verify failed!", file.c_str());
    return false;
  }
  *result = 0;
  return true;
}

// Unpacks into a new folder beside the component's and moves its entries
// in only when the whole package came out, so a failed unpack keeps the
// installed copy.
int32_t GpcInstallationMgr::Unpack(const CItem& item, const std::string& file, const std::string& directory) {
  const tagGPCInterface* host = m_pExtension->m_pGPCInterface;
  if (!host->GpcUnpackFile) return 20100;
  std::string base = directory;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string staging = base + ".unpack-XXXXXX";
  if (!mkdtemp(staging.data())) return 20009;
  const int32_t error = host->GpcUnpackFile(m_pExtension->m_pGpcCookie, file.c_str(), staging.c_str());
  std::error_code ec;
  if (error != 0) {
    fs::remove_all(staging, ec);
    return error;
  }
  std::string extension = item.m_strFileName.find('.') == std::string::npos
                              ? kLibraryExtension
                              : item.m_strFileName.substr(item.m_strFileName.rfind('.') + 1);
  if (extension == kLibraryExtension) {
    const std::string& name = item.m_strFileName;
    size_t cut = name.find('-');
    if (cut == std::string::npos) cut = name.find('.');
    DeleteFiles(base, name.substr(0, cut), extension);
  }
  const std::string trash = staging + ".old";
  fs::create_directory(trash, ec);
  int32_t result = 0;
  for (const auto& entry : fs::directory_iterator(staging, ec)) {
    const fs::path to = fs::path(base) / entry.path().filename();
    fs::file_status old = fs::symlink_status(to, ec);
    if (fs::is_directory(old)) fs::rename(to, fs::path(trash) / entry.path().filename(), ec);
    fs::rename(entry.path(), to, ec);
    if (ec) {
      MacErrorTrace("GpcInstallationMgr::DoItemInstallation, cannot move %s in", to.c_str());
      result = 20009;
    }
  }
  fs::remove_all(trash, ec);
  fs::remove_all(staging, ec);
  if (result == 0 && extension == kLibraryExtension) {
    const std::string plain = item.m_strFileName.substr(0, item.m_strFileName.find('.'));
    std::string version = item.m_strVersion;
    replaceall(version, ",", ".");
    const std::string versioned = plain + "-" + version + "." + extension;
    const fs::path unpacked = fs::path(base) / (plain + "." + extension);
    if (fs::is_regular_file(fs::symlink_status(unpacked, ec))) {
      fs::rename(unpacked, fs::path(base) / versioned, ec);
      if (!ec) fs::create_symlink(versioned, unpacked, ec);
    }
  }
  return result;
}

int32_t GpcInstallationMgr::DoItemInstallation(CItem* item, const char* file, bool& reboot_needed, int /*flag*/) {
  MacInfoTrace("GpcInstallationMgr::DoItemInstallation");
  reboot_needed = false;
  if (!item) return -5;
  if (!file) {
    item->m_nState = CItem::kFailed;
    return -5;
  }
  if (!m_pExtension || !m_pExtension->m_pGPCInterface) {
    MacErrorTrace("GpcInstallationMgr::DoItemInstallation,gpcinterface is nil!");
    return -7;
  }
  ++m_nReceivedCount;
  const char* product = m_pExtension->GetParam("GpcProductVersion");
  const char* meeting = m_pExtension->GetParam("MeetingID");
  if (m_nReceivedCount == 1) {
    MacInfoTrace("GpcInstallationMgr::DoItemInstallation,first update file is received!");
    if (product && meeting)
      gpctimereporter::appendTimeStamp_meetingid_key(product, meeting, tmr_gpc_extension_receive_first_file);
  }
  if (m_nReceivedCount > 1 && static_cast<uint32_t>(m_nReceivedCount) == m_nUpdateCount) {
    MacInfoTrace("GpcInstallationMgr::DoItemInstallation,last update file is received!");
    if (product && meeting)
      gpctimereporter::appendTimeStamp_meetingid_key(product, meeting, tmr_gpc_extension_receive_last_file);
  }
  int32_t result = 0;
  if (!VerifyPackage(*item, file, &result)) {
    item->m_nState = CItem::kFailed;
    return result;
  }
  std::string path, directory;
  if (RefusalOf(*item) || !GetItemInstallPath(*item, path) || !GetItemInstallDir(*item, directory)) {
    item->m_nState = CItem::kFailed;
    return -3;
  }
  if (isNeedDownload() && !m_bDownloadLogged) {
    m_pExtension->WriteErrorLog(1003);
    m_bDownloadLogged = true;
    if (!m_bUseFuzzyWindow) InitialDownloadWindow();
  }
  fs::create_directories(directory);
  const int32_t error = Unpack(*item, file, directory);
  if (error != 0) {
    MacErrorTrace("GpcInstallationMgr::DoItemInstallation,unpackerror=%d", error);
    if (EqualsNoCase(item->m_strFailureCtrl, "ignore")) {
      item->m_nState = CItem::kSkipped;
      return 0;
    }
    item->m_nState = CItem::kFailed;
    if (EqualsNoCase(item->m_strFailureCtrl, "reboot")) {
      reboot_needed = true;
      return -4;
    }
    return ResultOfUnpackError(error);
  }
  if (m_bUseFuzzyWindow) ++m_nInstalledCount; else InitDownloadWindowProgress();
  item->m_nState = CItem::kCurrent;
  reboot_needed = EqualsNoCase(item->m_strFailureCtrl, "reboot");
  return 0;
}

void GpcInstallationMgr::UpdateDownloadProgress(uint32_t bytes) {
  m_ulDownloadedSize += bytes;
  const uint32_t elapsed = CalcSequenceDistance(m_ulStartTick, GetTickCount());
  m_ulBytesPerSecond = m_ulDownloadedSize / (elapsed < 1000 ? 1 : elapsed / 1000);
  if (m_pDownloadWindow && m_ulTotalSize != 0 && !m_bUseFuzzyWindow) {
    const auto percent = static_cast<uint32_t>(double(m_ulDownloadedSize) / double(m_ulTotalSize) * 100);
    MacInfoTrace("GpcInstallationMgr::UpdateDownloadProgress total size = %d, current size = %d, pecent = %d",
                 m_ulTotalSize, m_ulDownloadedSize, percent);
    m_pDownloadWindow->setProgressValue(percent);
  }
}

bool GpcInstallationMgr::isNeedDownload() const {
  if (m_nUpdateCount == 0 || m_nInstalledCount != 0 || m_pDownloadWindow) return false;
  const char* suppress = m_pExtension ? m_pExtension->GetParam("GpcSuppressProgressBar") : nullptr;
  return !(suppress && strcasecmp(suppress, "True") == 0);
}

void GpcInstallationMgr::InitialDownloadWindow() {
  m_pEndedWindow.reset();
  m_pDownloadWindow = std::make_unique<CDownloadWindow>(this);
  m_pDownloadWindow->windowDidLoad();
  m_pDownloadWindow->setLanguageID(m_pExtension ? m_pExtension->GetParam("gpclocalsetting") : nullptr);
  platform::ui::Window& window = m_pDownloadWindow->window();
  const platform::gfx::Rect screen = platform::ui::Screen::MainVisibleFrame();
  const platform::gfx::Size size = window.screen_frame().size;
  window.SetScreenFrame({screen.x() + (screen.width() - size.width) / 2,
                         screen.y() + (screen.height() - size.height) / 2, size.width, size.height});
  window.Show();
  window.SetLevel(platform::ui::WindowLevelForKey(platform::ui::kFloatingWindowLevelKey));
  // Bringing the browser to the front is the window system's call here.
  if (const char* title = m_pExtension ? m_pExtension->GetParam("GpcProgressBarTitle") : nullptr)
    m_pDownloadWindow->setWindowTitle(title);
}

void GpcInstallationMgr::InitDownloadWindowProgress() {
  ++m_nInstalledCount;
  if (m_pDownloadWindow && m_ulTotalSize == 0 && m_nUpdateCount != 0)
    m_pDownloadWindow->setProgressValue(m_nInstalledCount * 100 / m_nUpdateCount);
}

void GpcInstallationMgr::UpdateDownloadWindowProgress() {
  if (!m_pDownloadWindow || m_ulTotalSize == 0) return;
  m_pDownloadWindow->setProgressValue(
      static_cast<uint32_t>(double(m_ulDownloadedSize) / double(m_ulTotalSize) * 100));
}

void GpcInstallationMgr::EndDownloadProgressShowing() const {
  MacInfoTrace("GpcInstallationMgr::EndDownloadProgressShowing");
  if (!m_pDownloadWindow) return;
  m_pDownloadWindow->window().Hide();
  m_pEndedWindow = std::move(m_pDownloadWindow);
}

void GpcInstallationMgr::DestoryDownloadWindow() {
  if (m_pDownloadWindow) m_pDownloadWindow->window().Hide();
  m_pDownloadWindow.reset();
}

uint32_t GpcInstallationMgr::CalcEstimatedTimeLeft() const {
  if (m_ulBytesPerSecond == 0 || m_ulDownloadedSize >= m_ulTotalSize) return 0;
  return (m_ulTotalSize - m_ulDownloadedSize) / m_ulBytesPerSecond;
}

bool GpcInstallationMgr::IsMainComponentReadyToInstall(const char* name) const {
  for (const auto& item : m_items) {
    if (!item) continue;
    if (item->m_nState == CItem::kPending) return false;
    if (name && item->IsSameFileName(name)) return true;
  }
  return false;
}

int GpcInstallationMgr::DoActionsForMainComponent(const char* name) {
  if (CItem* item = FindItem(name)) DoItemAction(item);
  return 1;
}

void GpcInstallationMgr::DoActionsForBackgroundComponent(const char* name) { FindItem(name); }

int GpcInstallationMgr::DoItemAction(CItem* /*item*/) { return 1; }

bool GpcInstallationMgr::IsDone() const {
  for (const auto& item : m_items) {
    if (item && item->m_nState == CItem::kPending) {
      MacInfoTrace("item=%s is still installing.", item->m_strFileName.c_str());
      return false;
    }
  }
  EndDownloadProgressShowing();
  return true;
}

void GpcInstallationMgr::Cancel() {
  MacInfoTrace("GpcInstallationMgr::Cancel");
  if (!m_pExtension) return;
  m_pExtension->Stop();
  EndDownloadProgressShowing();
  if (m_pExtension->m_pGPCInterface && m_pExtension->m_pGPCInterface->GpcStopDownload)
    m_pExtension->m_pGPCInterface->GpcStopDownload(m_pExtension->m_pGpcCookie);
  m_pExtension->WriteErrorLog(901);
  MacInfoTrace("GpcInstallationMgr::Cancel called, It is cause by user click stop button in progress window");
}

void GpcInstallationMgr::Cleanup() {
  RemoveAllItem();
  if (!m_bUseFuzzyWindow) DestoryDownloadWindow();
  m_pRsaKey.reset();
}
