#include "companion/qlkplugin/qlk_docshow.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>

#include "companion/qlkbase/qlk_constants.h"
#include "companion/qlkplugin/qlk_plugin_log.h"
#include "gpc/common/parameter_records.h"
#include "platform/base/file_io.h"
#include "platform/base/paths.h"

namespace {

TNDRError CommonError(std::string text) {
  TNDRError e;
  e.domain = QLKCommonErrorDomain;
  e.code = 0;
  e.localizedDescription = std::move(text);
  return e;
}

void Set(TNDRError* slot, TNDRError e) {
  if (slot) *slot = std::move(e);
}

bool IsPlainFolderName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Texts as they are, numbers in decimal.
std::string ValueText(const QLKValue& v) {
  if (v.isText()) return v.text();
  if (v.isBool()) return v.boolValue() ? "1" : "0";
  if (v.isNumber()) {
    double n = v.number();
    char buf[64];
    if (std::isfinite(n) && n == std::floor(n) && std::fabs(n) < 9.2e18)
      snprintf(buf, sizeof buf, "%lld", static_cast<long long>(n));
    else
      snprintf(buf, sizeof buf, "%.17g", n);
    return buf;
  }
  return "";
}

}  // namespace

QLKDocshow::QLKDocshow(QLKValue::Dictionary parameters) : data_(std::move(parameters)) {
  TNDRError error;
  installPath_ = extractInstallPath(&error);
  if (!installPath_) QLK_PLUGIN_LOG(8, "Init QLKDocshow error: %s", error.localizedDescription.c_str());
}

QLKDocshow::QLKDocshow(QLKDocshow&& o) noexcept
    : data_(std::move(o.data_)),
      installPath_(std::move(o.installPath_)),
      rsa_(o.rsa_),
      rsaTried_(o.rsaTried_),
      rsaError_(std::move(o.rsaError_)) {
  o.rsa_ = nullptr;
}

QLKDocshow::~QLKDocshow() {
  TNDRSecurity::freeRSA(&rsa_);
  data_.clear();
}

std::string QLKDocshow::text(const std::string& key) const {
  auto it = data_.find(key);
  return it == data_.end() ? std::string() : ValueText(it->second);
}

std::optional<std::string> QLKDocshow::extractInstallPath(TNDRError* error) {
  if (data_.empty()) {
    Set(error, CommonError("Data nil when extractInstallPath:."));
    return std::nullopt;
  }
  const std::string version = text(qlk_param_key_gpcproductversion);
  if (!IsPlainFolderName(version)) {
    Set(error, CommonError(std::string("Can not get sub path for section when extractInstallPath:. Probably missing "
                                       "param: ") +
                           qlk_param_key_gpcproductversion));
    return std::nullopt;
  }
  std::string base = platform::paths::SharedApplicationSupportFolder(true);
  if (base.empty()) {
    Set(error, CommonError("Can not find the Application Support folder."));
    return std::nullopt;
  }
  if (base.back() != '/') base += '/';
  const std::string path = base + qlk_path_tandor_folder + "/" + version;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return path;
  if (!platform::paths::MakeDirectories(path, 0755)) {
    Set(error, CommonError(std::string("Can not create folder ") + path + ": " + strerror(errno)));
    return std::nullopt;
  }
  return path;
}

TNDRRSAKey* QLKDocshow::sharedRSA(TNDRError* error) {
  if (!rsaTried_) {
    rsaTried_ = true;
    if (!TNDRSecurity::getRSA(&rsa_, text(qlk_param_key_gpccertification), &rsaError_)) rsa_ = nullptr;
  }
  if (!rsa_) Set(error, rsaError_);
  return rsa_;
}

bool QLKDocshow::saveToFile(TNDRError* error) {
  if (!installPath_ || installPath_->empty()) {
    Set(error, CommonError("Install path null or empty when try to saveToFile docshow params."));
    return false;
  }
  std::string content;
  for (const auto& [key, value] : data_) {
    // A field holding the separator would let a page plant records.
    if (!GpcAppendParameterRecord(content, key, ValueText(value), '\n')) {
      Set(error, CommonError("Param contains record separator: " + key));
      return false;
    }
  }
  const std::string path = *installPath_ + "/" + qlk_docshow_param_file_name;
  std::string why;
  if (!platform::WriteFileAtomically(
          path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(content.data()), content.size()), 0600,
          &why)) {
    Set(error, CommonError(why));
    return false;
  }
  return true;
}
