/*
 * Forwards the framework's questions to the client's delegate and looks after the cached component
 * list of the current build. Construction does the cache work in a fixed order: derive the path
 * from the build identifier, compare the file's digest with the one in the settings, then delete
 * lists under other names if the cache did not prove valid. The resulting flag decides whether a
 * later save stores anything. A save records the new digest under the build identifier, which is
 * what the check reads at the next construction.
 */
#include "companion/plugwaitpane/gpc_fuzzy_window_helper.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "companion/plugwaitpane/fuzzy_window_trace.h"
#include "platform/base/file_io.h"

const char* const kGpcIniPrefix = "GPCINI_";

namespace {

// A component list is a small text file.
constexpr uint64_t kMaxGpcIniBytes = 16u << 20;

// stat follows symbolic links, so a link to a regular file counts, while a directory or a path
// that cannot be examined does not.
bool IsFile(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// A slash could lead out of the folder, and a NUL would cut the path short once it is used as a C
// string. "7.1" passes, "../7.1" does not.
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

GpcFuzzyWindowHelper::GpcFuzzyWindowHelper(IGpcFuzzyWindowDelegate* delegate, std::string config_path)
    : m_pDelegate(delegate) {
  // Set before the first trace line, so that the line reaches this delegate.
  SetFuzzyWindowTraceDelegate(delegate);
  trace_info("GpcFuzzyWindowHelper::GpcFuzzyWindowHelper");
  // Must exist before the cache check, which reads the stored digest through m_config.
  m_config = std::make_unique<FuzzyWindowConfig>(std::move(config_path));
  const std::string identifier = getFakeClientAppVersion();
  const std::string install_folder = getDefInstallPath();
  // The next three calls depend on their order: the check reads the path set here, and the removal
  // reads the flag set by the check.
  setupCachePath(identifier, install_folder);
  checkIsNeedUpdateGpcIni(identifier);
  removeOlderCaches(install_folder, identifier);
}

GpcFuzzyWindowHelper::~GpcFuzzyWindowHelper() {
  trace_info("GpcFuzzyWindowHelper::~GpcFuzzyWindowHelper");
  m_config.reset();
  // The delegate may go with this helper: later lines must not reach it.
  if (FuzzyWindowTraceDelegate() == m_pDelegate) SetFuzzyWindowTraceDelegate(nullptr);
}

void GpcFuzzyWindowHelper::setupCachePath(const std::string& identifier, const std::string& install_folder) {
  // An empty path means no usable cache: the check then leaves the update flag set, the removal
  // does nothing and a save returns false.
  pathGPCIni.clear();
  // The identifier comes from the meeting site: it may name a file in the
  // install folder, nothing outside it.
  if (!IsPlainFileName(identifier) || install_folder.empty() || install_folder[0] != '/' ||
      install_folder.find('\0') != std::string::npos)
    return;
  // Folder "/a/b" and identifier "7.1" give "/a/b/GPCINI_7.1".
  pathGPCIni = install_folder + "/" + kGpcIniPrefix + identifier;
}

void GpcFuzzyWindowHelper::checkIsNeedUpdateGpcIni(const std::string& identifier) {
  trace_info("GpcFuzzyWindowHelper::checkIsNeedUpdateGpcIni start");
  // Assume an update is needed; each early return keeps that answer, and only a matching digest
  // clears it.
  m_isNeedUpdate = true;
  if (!IsFile(pathGPCIni)) {
    trace_info("GpcFuzzyWindowHelper::checkIsNeedUpdateGpcIni isFileExist=false");
    return;
  }
  if (identifier.empty()) {
    trace_info("GpcFuzzyWindowHelper::checkIsNeedUpdateGpcIni strClientVersion is empty");
    return;
  }
  auto stored = getConfigByKey(identifier);
  // An empty stored digest is refused before the comparison, since an empty result from sha256
  // would otherwise match it.
  if (stored == nullptr || stored->kind != FuzzyConfigObject::Kind::kString || stored->text.empty()) {
    trace_info("GpcFuzzyWindowHelper::checkIsNeedUpdateGpcIni strHashFromPlist is nil");
    return;
  }
  const std::string hash = sha256(pathGPCIni.c_str());
  trace_info("GpcFuzzyWindowHelper::checkIsNeedUpdateGpcIni strHashFromPlist=%s, hashValue=%s",
             stored->text.c_str(), hash.c_str());
  // The texts must be identical, letter case included.
  if (stored->text == hash) m_isNeedUpdate = false;
}

void GpcFuzzyWindowHelper::removeOlderCaches(const std::string& install_folder, const std::string& identifier) {
  // Without a usable cache path there is no current name to keep.
  if (!m_isNeedUpdate || pathGPCIni.empty()) return;
  const std::string current = kGpcIniPrefix + identifier;
  DIR* dir = ::opendir(install_folder.c_str());
  if (dir == nullptr) return;
  // Names are collected first and unlinked after the directory is closed, so the folder does not
  // change while it is being read.
  std::vector<std::string> doomed;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    // With "GPCINI_7.1" current, "GPCINI_7.0" and "GPCINI_7.1.bak" are both listed; "notes.txt" is
    // not.
    if (name.starts_with(kGpcIniPrefix) && name != current) doomed.push_back(name);
  }
  ::closedir(dir);
  for (const auto& name : doomed) ::unlink((install_folder + "/" + name).c_str());  // failures ignored
}

bool GpcFuzzyWindowHelper::saveGpcIniFile(const char* tmp_path) {
  if (!m_isNeedUpdate) return false;
  if (pathGPCIni.empty()) {
    trace_error("GpcFuzzyWindowManager::saveGpcIniFile,pathGPCIni is NULL");
    return false;
  }
  const std::string from = tmp_path != nullptr ? tmp_path : "";
  trace_info("tmp_gpc_file_path = %s , pathGPCIni=%s", from.c_str(), pathGPCIni.c_str());
  std::vector<uint8_t> bytes;
  platform::FileReadError read_error;
  int code = 0;
  if (!platform::ReadFile(from, kMaxGpcIniBytes, bytes, &read_error)) {
    // A failure without an error number becomes -1, so a nonzero code stands for failure in either
    // step.
    code = read_error.error_number != 0 ? read_error.error_number : -1;
  } else if (errno = 0; !platform::WriteFileAtomically(pathGPCIni, bytes, 0600)) {
    // errno was cleared just before the write, so a value left by an earlier call is not reported
    // here.
    code = errno != 0 ? errno : -1;
  }
  if (code != 0) {
    trace_error("GpcFuzzyWindowManager::saveGpcIniFile,errorcode = %d", code);
    return false;
  }
  // The digest is taken from the file now in place, with the same function the check uses, so the
  // next check compares like with like.
  setConfigByKey(FuzzyConfigObject::String(sha256(pathGPCIni.c_str())), getFakeClientAppVersion());
  ::chmod(pathGPCIni.c_str(), 0444);
  return true;
}

// Without a delegate, the forwarding methods below do nothing or give a fixed answer: "English"
// for the language, false for SSL support and empty text for the rest.
void GpcFuzzyWindowHelper::stopGpc() {
  if (m_pDelegate) m_pDelegate->stopGpc();
}
std::string GpcFuzzyWindowHelper::getLocalizedLanguageId() {
  return m_pDelegate ? m_pDelegate->getLocalizedLanguageId() : "English";
}
std::string GpcFuzzyWindowHelper::getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_KEY key) {
  // A key the contract does not list has no text.
  if (key < FUZZY_WINDOW_STRING_MEETING_TOPIC || key > FUZZY_WINDOW_STRING_CONNECTING) return "";
  return m_pDelegate ? m_pDelegate->getLocailizedStringValueByKey(key) : "";
}
std::string GpcFuzzyWindowHelper::getFakeClientAppVersion() {
  return m_pDelegate ? m_pDelegate->getFakeClientAppVersion() : "";
}
std::string GpcFuzzyWindowHelper::getAppPListPath() { return m_pDelegate ? m_pDelegate->getAppPListPath() : ""; }
std::string GpcFuzzyWindowHelper::getAppLastPositionFile() {
  return m_pDelegate ? m_pDelegate->getAppLastPositionFile() : "";
}
std::string GpcFuzzyWindowHelper::getDefInstallPath() { return m_pDelegate ? m_pDelegate->getDefInstallPath() : ""; }
std::string GpcFuzzyWindowHelper::getGpcWindowTitle() { return m_pDelegate ? m_pDelegate->getGpcWindowTitle() : ""; }
bool GpcFuzzyWindowHelper::isGpcSupportSSL() { return m_pDelegate ? m_pDelegate->isGpcSupportSSL() : false; }
void GpcFuzzyWindowHelper::traceInfo(const std::string& line) {
  if (m_pDelegate) m_pDelegate->traceInfo(line);
}
void GpcFuzzyWindowHelper::traceWarning(const std::string& line) {
  if (m_pDelegate) m_pDelegate->traceWarning(line);
}
void GpcFuzzyWindowHelper::traceError(const std::string& line) {
  if (m_pDelegate) m_pDelegate->traceError(line);
}
std::string GpcFuzzyWindowHelper::sha256(const char* path) { return m_pDelegate ? m_pDelegate->sha256(path) : ""; }
// Settings come from m_config, so these two calls work without a delegate.
std::shared_ptr<FuzzyConfigObject> GpcFuzzyWindowHelper::getConfigByKey(const std::string& key) {
  return m_config->objectForKey(key);
}
void GpcFuzzyWindowHelper::setConfigByKey(const FuzzyConfigObject& value, const std::string& key) {
  m_config->setObject(value, key);
}
