#include "companion/qlkplugin/qlk_gpc.h"

#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "companion/qlkbase/qlk_constants.h"
#include "companion/qlkbase/qlk_time_reporter.h"
#include "companion/qlkbase/qlk_util.h"
#include "companion/qlkplugin/qlk_fs.h"
#include "companion/qlkplugin/qlk_installer.h"
#include "companion/qlkplugin/qlk_plugin_log.h"
#include "outside/tndr7zip/tndr_7zip.h"
#include "platform/base/file_io.h"
#include "platform/base/number_format.h"

namespace {

TNDRError Make(const char* domain, long code, std::string text) {
  TNDRError e;
  e.domain = domain;
  e.code = code;
  e.localizedDescription = std::move(text);
  return e;
}

void Set(TNDRError* slot, TNDRError e) {
  if (slot) *slot = std::move(e);
}

bool EndsWith(const std::string& s, const char* suffix) {
  const size_t n = strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Leading blanks, an optional sign and decimal digits; 0 without digits.
// A negative number counts as 0, a huge one as the largest.
uint64_t IntegerValue(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\f' || s[i] == '\v'))
    ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  uint64_t v = 0;
  bool any = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    any = true;
    const uint64_t d = static_cast<uint64_t>(s[i] - '0');
    v = v > (UINT64_MAX - d) / 10 ? UINT64_MAX : v * 10 + d;
  }
  return !any || negative ? 0 : v;
}

std::string Replace(std::string s, char from, char to) {
  for (char& c : s)
    if (c == from) c = to;
  return s;
}

std::string WithoutSpaces(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

// Lines split at LF, CR, CR LF, NEL, U+2028 and U+2029.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t skip = 0;
    if (c == '\n') {
      skip = 1;
    } else if (c == '\r') {
      skip = i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
      skip = 2;
    } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      skip = 3;
    }
    if (skip == 0) {
      cur += text[i];
      continue;
    }
    lines.push_back(std::move(cur));
    cur.clear();
    i += skip - 1;
  }
  if (!cur.empty()) lines.push_back(std::move(cur));
  return lines;
}

std::string LastComponent(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// CFBundleVersion of Contents/Info.plist (binary or XML); "" without one.
std::string BundleVersion(const std::string& bundlePath) {
  std::vector<uint8_t> bytes;
  if (!platform::ReadFile(bundlePath + "/Contents/Info.plist", 1u << 20, bytes) || bytes.empty()) return "";
  plist_t root = nullptr;
  plist_from_memory(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &root);
  std::string version;
  if (root && plist_get_node_type(root) == PLIST_DICT) {
    plist_t node = plist_dict_get_item(root, "CFBundleVersion");
    if (node && plist_get_node_type(node) == PLIST_STRING) {
      char* s = nullptr;
      plist_get_string_val(node, &s);
      if (s) version = s;
      free(s);
    }
  }
  if (root) plist_free(root);
  return version;
}

}  // namespace

bool QLKGpcIsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

bool QLKGpcIsSafePackName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return false;
  size_t start = 0;
  while (true) {
    const size_t slash = name.find('/', start);
    const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

std::string QLKGpcFormatDecimal(uint64_t n) { return platform::text::FormatGroupedDecimal(n); }

// ---- file items ----

bool QLKGpcFileItem::parse(const std::optional<std::string>& attributes, TNDRError* error) {
  if (!attributes) {
    Set(error, Make(QLKCommonPluginErrorDomain, 1, "Data null or empty when parse gpc ini line. Line: (null)"));
    return false;
  }
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t semi = attributes->find(';', start);
    parts.push_back(attributes->substr(start, semi == std::string::npos ? std::string::npos : semi - start));
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  if (static_cast<int64_t>(parts.size()) != qlk_gpc_item_attr_count) {
    char head[160];
    snprintf(head, sizeof head, "Format incorrect when parse gpc ini line. Attributes count: %zu, expect: %lld. Line: ",
             parts.size(), static_cast<long long>(qlk_gpc_item_attr_count));
    Set(error, Make(QLKCommonPluginErrorDomain, 1, head + *attributes));
    return false;
  }
  // The names become paths in our folders: one plain name, and a relative
  // archive path that cannot climb out.
  if (!QLKGpcIsPlainFileName(parts[0]) || !QLKGpcIsSafePackName(parts[1])) {
    Set(error, Make(QLKCommonPluginErrorDomain, 1, "File or pack name not allowed in gpc ini line. Line: " + *attributes));
    return false;
  }
  fileName_ = parts[0];
  itemType_ = getFileItemType();
  packName_ = parts[1];
  target_ = parts[2];
  version_ = Replace(parts[3], ',', '.');
  fileSize_ = IntegerValue(parts[4]);
  packSize_ = IntegerValue(parts[5]);
  action_ = parts[6];
  updateCtl_ = parts[7];
  failCtl_ = parts[8];
  osVersion_ = IntegerValue(parts[9]);
  hashValue_ = parts[10];
  algorithm_ = parts[11];
  signature_ = parts[12];
  return true;
}

int32_t QLKGpcFileItem::getFileItemType() const {
  if (EndsWith(fileName_, ".app")) return kApp;
  if (EndsWith(fileName_, ".bundle")) return kBundle;
  if (EndsWith(fileName_, ".framework")) return kFramework;
  if (EndsWith(fileName_, ".dylib")) return kDylib;
  if (EndsWith(fileName_, ".pkg")) return kPkg;
  if (EndsWith(fileName_, ".osax")) return kOsax;
  return kUnsupported;
}

std::optional<std::string> QLKGpcFileItem::dylibFullName() const {
  if (!EndsWith(fileName_, ".dylib")) {
    QLK_PLUGIN_LOG(4, "No suffix of %s when getting dylibFullName: %s", ".dylib", fileName_.c_str());
    return std::nullopt;
  }
  return fileName_.substr(0, fileName_.size() - 6) + "-" + version_ + ".dylib";
}

std::optional<std::string> QLKGpcFileItem::versionFromDylibFileName(const std::string& fileName) {
  if (!EndsWith(fileName, ".dylib")) {
    QLK_PLUGIN_LOG(4, "No suffix of %s when getting versionFromDylibFileName: %s", ".dylib", fileName.c_str());
    return std::nullopt;
  }
  const std::string stem = fileName.substr(0, fileName.size() - 6);
  const size_t dash = stem.rfind('-');
  if (dash == std::string::npos) {
    QLK_PLUGIN_LOG(4, "No '-' in file name when getting versionFromDylibFileName: %s", fileName.c_str());
    return std::nullopt;
  }
  return stem.substr(dash + 1);
}

bool QLKGpcFileItem::verifyHash(TNDRError* error) const {
  const char* why = nullptr;
  if (hashValue_.empty()) {
    why = "No expected hash value for gpc file item.";
  } else {
    const std::string digest = TNDRSecurity::hash(data_, algorithm_);
    if (digest.empty())
      why = "Hash from data failed. Can not get hashed string.";
    else if (digest != hashValue_)
      why = "Verify hash failed. Hash value not expected.";
  }
  if (!why) return true;
  Set(error, Make(QLKSecurityErrorDomain, 3, why));
  return false;
}

bool QLKGpcFileItem::verifySignatureWithRSA(TNDRRSAKey* key, TNDRError* error) const {
  const std::vector<uint8_t> signature = TNDRSecurity::base64Decode(signature_).value_or(std::vector<uint8_t>());
  const std::vector<uint8_t> signedBytes(hashValue_.begin(), hashValue_.end());
  if (!key) {
    Set(error, Make(QLKSecurityErrorDomain, 4, "Public key (RSA) is NULL, probably certification empty or invalid."));
    return false;
  }
  return TNDRSecurity::verifySignature(signature, signedBytes, key, error);
}

bool QLKGpcFileItem::unpackAndWriteToFileWithDirectory(const std::string& folder, TNDRError* error) const {
  const std::string archivePath = folder + "/" + LastComponent(packName_);
  const std::string resultPath = folder + "/" + fileName_;
  if (!QLKRemoveItem(archivePath, error) || !QLKRemoveItem(resultPath, error)) return false;
  std::string why;
  if (!QLKCreateFile(archivePath, data_, &why)) {
    Set(error, Make(QLKCommonErrorDomain, 0, why));
    return false;
  }
  if (!TNDR7Zip::decompressFrom(archivePath, resultPath, error)) return false;
  return QLKRemoveItem(archivePath, error);
}

// ---- sections ----

bool QLKGpcSection::checkItemsNeedUpdate(bool backwardCompatible) {
  TNDRLogger::log("QLKCommonPlugin", 1, "[%u:%u][%s: %s] line:%d", static_cast<unsigned>(getpid()),
                  static_cast<unsigned>(gettid()), "QLKGpcSection", __func__, __LINE__);
  QLK_PLUGIN_LOG(2, "checkItemsNeedUpdate, isBackwardCompatible: %i", backwardCompatible ? 1 : 0);
  bool any = false;
  const std::string folder = installPath_.value_or("");
  for (const auto& item : items_) {
    bool download = false;
    std::string local = "NA";
    std::string reason;
    const std::string localPath = folder + "/" + item->fileName();
    switch (item->itemType()) {
      case QLKGpcFileItem::kApp:
      case QLKGpcFileItem::kBundle:
      case QLKGpcFileItem::kFramework:
      case QLKGpcFileItem::kPkg:
      case QLKGpcFileItem::kOsax: {
        struct stat st;
        if (lstat(localPath.c_str(), &st) != 0) {
          download = true;
          break;
        }
        local = BundleVersion(localPath);
        if (backwardCompatible)
          download = QLKUtil::isTandorBundleNewerVersion(item->version(), local);
        else
          download = Replace(WithoutSpaces(item->version()), ',', '.') != Replace(WithoutSpaces(local), ',', '.');
        break;
      }
      case QLKGpcFileItem::kDylib: {
        download = true;
        struct stat st;
        if (lstat(localPath.c_str(), &st) != 0) {
          reason = "Symbolic link file not exists when checking dylib update. Update it. " + localPath;
          break;
        }
        if (!S_ISLNK(st.st_mode)) {
          reason = "Dylib file is not a symbolic link when checking dylib update. Update it";
          break;
        }
        std::string dest = QLKReadLink(localPath);
        if (dest.empty()) {
          reason = "Symbolic link file have no dest path when checking dylib update. Update it";
          break;
        }
        if (dest.front() != '/') dest = folder + "/" + dest;
        if (lstat(dest.c_str(), &st) != 0) {
          reason = "Symbolic link point to a non-exists file when checking dylib update. Update it. " + dest;
          break;
        }
        local = QLKGpcFileItem::versionFromDylibFileName(LastComponent(dest)).value_or("");
        if (backwardCompatible)
          download = QLKUtil::isNewerVersion(item->version(), local);
        else
          download = Replace(WithoutSpaces(item->version()), ',', '.') != local;
        break;
      }
      default:
        QLK_PLUGIN_LOG(8, "%s: %s", "File type not supported", item->fileName().c_str());
        download = true;
        reason = "File type not supported";
        break;
    }
    if (!download) continue;
    QLK_PLUGIN_LOG(2, "Need download: %s      remote: %s, local: %s     %s", item->fileName().c_str(),
                   item->version().c_str(), local.c_str(), reason.c_str());
    downloadItems_.push_back(item);
    downloadSize_ += item->packSize();
    any = true;
  }
  QLK_PLUGIN_LOG(2, "Total download size: %s Byte", QLKGpcFormatDecimal(downloadSize_).c_str());
  return any;
}

// ---- the manifest ----

QLKGpc::QLKGpc(const std::string& hostBundleIdentifier)
    : installer_(std::make_unique<QLKInstaller>(hostBundleIdentifier)) {}

QLKGpc::~QLKGpc() {
  docshow_.reset();
  sections_.clear();
  installer_.reset();
}

bool QLKGpc::parseGpcIni(const std::optional<std::string>& text, TNDRError* error) {
  QLKUtil::remoteLog(1002);
  std::string failure;
  if (!text || text->empty()) {
    failure = "Empty or null string passed to parseGpcIni:error:";
  } else {
    std::shared_ptr<QLKGpcSection> current;
    for (const std::string& line : Lines(*text)) {
      if (line.rfind("[", 0) == 0) {
        current = QLKGpcSection::initWithName(line);
        sections_[line] = current;
      } else if (line.rfind("Count", 0) == 0) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
          failure = "Gpc ini content incorrect ('=' expected): " + line;
          break;
        }
        if (current) current->setCount(IntegerValue(line.substr(eq + 1)));
      } else if (line.rfind("File", 0) == 0) {
        const size_t p = line.find('=');
        if (p == std::string::npos || p + 2 >= line.size() - 1) {
          failure = "Gpc ini content incorrect: " + line;
          break;
        }
        auto item = std::make_shared<QLKGpcFileItem>();
        if (item->parse(line.substr(p + 2, line.size() - 1 - (p + 2)), error) && current)
          current->items().push_back(item);
      } else if (!line.empty()) {
        QLK_PLUGIN_LOG(4, "Gpc ini line not started with 'File' or '[' or 'Count': %s", line.c_str());
      }
    }
    if (failure.empty() && sections_.empty()) failure = "No expected result after passing: " + *text;
  }
  if (failure.empty()) return true;
  Set(error, Make(QLKCommonPluginErrorDomain, 1, failure));
  return false;
}

bool QLKGpc::isBackwardCompatibleWhenUpdate() const {
  if (!docshow_) return false;
  std::string name = docshow_->text(qlk_param_key_gpccomponentname);
  std::string needle = qlk_gpc_component_name_qvx;
  for (char& c : name) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  for (char& c : needle) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  if (name.empty() || name.find(needle) == std::string::npos) return false;
  QLK_PLUGIN_LOG(2, "QVX, backward compatible when update");
  return true;
}

void QLKGpc::updateActiveSectionWithCompleteHandler(QLKCompleteHandler complete, QLKErrorHandler error,
                                                    QLKProgressHandler progress) {
  const std::string name = docshow_ ? docshow_->text(qlk_param_key_gpcactiveinisection) : "";
  if (name.empty()) {
    if (error)
      error(Make(QLKParamErrorDomain, 3,
                 std::string("Can not get section name when updateActiveSectionWithCompleteHandler. Probably missing "
                             "docshow param: ") +
                     qlk_param_key_gpcactiveinisection));
    return;
  }
  auto it = sections_.find("[" + name + "]");
  if (it == sections_.end()) {
    if (error)
      error(Make(QLKParamErrorDomain, 3,
                 "Can not get active section. Probably param value incorrect for key gpcactiveinisection: " + name));
    return;
  }
  std::shared_ptr<QLKGpcSection> section = it->second;
  section->setInstallPath(docshow_->installPath());
  if (!section->checkItemsNeedUpdate(isBackwardCompatibleWhenUpdate())) {
    QLK_PLUGIN_LOG(2, "Don't need any update");
    QLKUtil::remoteLog(5106, 0);
    if (complete) complete();
    return;
  }
  QLKUtil::remoteLog(5106, 1);
  QLKTimeReporter::recordKey(qlk_jmt_key_extension_start_update_file);
  QLKTimeReporter::recordKey(qlk_jmt_key_extension_update_size, static_cast<double>(section->downloadSize()));
  const std::string root = docshow_->text(qlk_param_key_gpcurlroot);
  TNDRError keyError;
  TNDRRSAKey* key = docshow_->sharedRSA(&keyError);
  if (!key && error) {
    error(keyError);
    return;
  }
  installer_->installSection(
      section, key, root,
      [complete]() {
        QLKTimeReporter::recordKey(qlk_jmt_key_extension_finish_update_file);
        if (complete) complete();
      },
      std::move(error), std::move(progress));
}

void QLKGpc::cancelUpdate() { installer_->cancelUpdate(); }
