#include "gpc/plugin/parameter_file.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "gpc/common/gpc_time_reporter.h"
#include "gpc/common/gpc_trace.h"
#include "platform/base/file_io.h"
#include "platform/base/paths.h"

namespace {


bool EqualsIgnoringCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// A folder we own on the way to the file: made when missing, refused when
// something else (a link above all) stands in its place.
bool EnsureOwnFolder(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  return platform::paths::MakeDirectories(path, 0700);
}

}  // namespace

double GpcStartWorkTime() { return gpctimereporter::sharedInstance().gpcStartWorkTime; }

std::string GpcProductFolder(const std::string& product_version) {
  std::string base = platform::paths::SharedApplicationSupportFolder(true);
  if (base.empty()) return "";
  if (base.back() != '/') base += '/';
  return base + kGpcTandorFolderName + "/" + product_version;
}

bool SaveParameters(int32_t count, const char* const* names, const char* const* values) {
  double start = GpcAbsoluteTimeNow();
  gpctimereporter::sharedInstance().gpcStartWorkTime = start;
  if (count < 0 || (count > 0 && (!names || !values))) return false;

  std::string support = platform::paths::SharedApplicationSupportFolder(true);
  if (support.empty()) {
    MacErrorTrace("SaveParameters,call FSFindFolder result code =%d", -43);
    return false;
  }
  std::string folder = support;
  if (folder.back() != '/') folder += '/';
  folder += kGpcTandorFolderName;
  if (!EnsureOwnFolder(folder)) {
    MacErrorTrace("SaveParameters,tandor folder,call FSPathMakeRef result code =%d", errno);
    return false;
  }

  const char* version = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    if (names[i] && EqualsIgnoringCase(names[i], "gpcproductversion")) {
      version = values[i];
      break;
    }
  }
  if (!version || !*version) {
    MacErrorTrace("SaveParameters,gpcproductversion is nil!");
    return false;
  }
  // The value names a folder: it must stay one component inside ours.
  if (!GpcIsProductVersionFolderName(version)) {
    MacErrorTrace("SaveParameters,%s,call FSPathMakeRef result code =%d", version, -37);
    return false;
  }

  // A separator inside a field would let the page forge records the
  // launcher trusts.
  std::string content;
  for (int32_t i = 0; i < count; ++i) {
    const char* name = names[i] ? names[i] : "";
    const char* value = values[i] ? values[i] : "";
    if (!GpcAppendParameterRecord(content, name, value, '\r')) {
      MacErrorTrace("SaveParameters,parameter[%d] holds the record separator!", i);
      return false;
    }
  }
  char time_text[64];
  snprintf(time_text, sizeof time_text, "%f", start);
  GpcAppendParameterRecord(content, "gpcstartworktime", time_text, '\r');

  folder += "/";
  folder += version;
  if (!EnsureOwnFolder(folder)) {
    MacErrorTrace("SaveParameters,%s,call FSPathMakeRef result code =%d", folder.c_str(), errno);
    return false;
  }
  std::string path = folder + "/" + kGpcParameterFileName;
  std::string error;
  if (!platform::WriteFileAtomically(
          path, {reinterpret_cast<const uint8_t*>(content.data()), content.size()}, 0600, &error)) {
    MacErrorTrace("SaveParameters,fopen %s failed!", path.c_str());
    return false;
  }
  return true;
}
