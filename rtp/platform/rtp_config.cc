/*
 * Holds name and value pairs as text and converts them when they are asked for. The constructor
 * fills the map with defaults and then lets ReadFile overwrite or add entries, so the file wins.
 * getInstance creates the shared object once under a mutex, and the getters need no lock because
 * nothing changes the map after construction. Each getter goes through Find and falls back on the
 * caller's default when the name is unknown.
 */
#include "rtp/platform/rtp_config.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/base/paths.h"

namespace {

constexpr size_t kMaxText = 255;

struct Instance {
  std::mutex mutex;
  std::unique_ptr<CRTPConfig> config;
};
Instance& GetInstance() {
  static Instance instance;
  return instance;
}

bool IsSeparator(char c) { return c == ' ' || c == '\t'; }
// Includes the terminating zero, which is what stops the scans in ReadFile at the end of a line
// without a newline.
bool EndsRun(char c) { return c == '\0' || c == ' ' || c == '\t' || c == '#' || c == '\r' || c == '\n'; }

}  // namespace

// Two names that differ only in case are the same key to the map, so "maxlostrate" in the file
// replaces the default of "MaxLostRate".
bool CRTPConfig::CaseLess::operator()(const std::string& a, const std::string& b) const {
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

// The lock is held while the file is read, so callers that arrive together get the same finished
// object. The pointer is valid until reset_for_testing.
CRTPConfig* CRTPConfig::getInstance(const char* path) {
  Instance& instance = GetInstance();
  std::lock_guard<std::mutex> lock(instance.mutex);
  if (!instance.config && path != nullptr) instance.config = std::make_unique<CRTPConfig>(path);
  return instance.config.get();
}

void CRTPConfig::reset_for_testing() {
  Instance& instance = GetInstance();
  std::lock_guard<std::mutex> lock(instance.mutex);
  instance.config.reset();
}

CRTPConfig::CRTPConfig(const char* path) {
  m_values = {{"MaxLostRate", "0.4"},      {"DiscountOfBandwidth", "0.8"},
              {"TraceLevel", "0"},         {"MinRTPCountPerRTCP", "50"},
              {"InitAvgPacketSize", "512"}, {"MinRtcpInterval", "10"}};
  ReadFile(resolve_path(path));
}

// An empty result makes ReadFile return at once, which leaves the defaults alone.
std::string CRTPConfig::resolve_path(const char* path) {
  if (path == nullptr || *path == '\0') return "";
  if (path[0] == '/') return path;
  const std::string folder = platform::paths::PreferencesFolder(false);
  return folder.empty() ? std::string() : folder + "/" + path;
}

void CRTPConfig::ReadFile(const std::string& path) {
  if (path.empty()) return;
  FILE* f = std::fopen(path.c_str(), "re");
  if (f == nullptr) return;
  char line[1024];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    const char* p = line;
    while (IsSeparator(*p)) ++p;
    const char* key = p;
    while (!EndsRun(*p)) ++p;
    const size_t keyLength = static_cast<size_t>(p - key);
    // The key must be followed by a blank. "a#b 5" ends its key at "#" and is skipped.
    if (keyLength == 0 || !IsSeparator(*p)) continue;
    while (IsSeparator(*p)) ++p;
    const char* value = p;
    while (!EndsRun(*p)) ++p;
    const size_t valueLength = static_cast<size_t>(p - value);
    if (valueLength == 0) continue;
    // A value ends at its first blank or "#", so "MaxLostRate 0.3 # x" stores "0.3". If a key
    // comes twice, the later line counts.
    m_values[std::string(key, keyLength < kMaxText ? keyLength : kMaxText)] =
        std::string(value, valueLength < kMaxText ? valueLength : kMaxText);
  }
  std::fclose(f);
}

const std::string* CRTPConfig::Find(const char* name) const {
  if (name == nullptr) return nullptr;
  const auto it = m_values.find(name);
  return it == m_values.end() ? nullptr : &it->second;
}

int CRTPConfig::getInt(const char* name, int defaultValue) const {
  const std::string* v = Find(name);
  if (v == nullptr) return defaultValue;
  char* end = nullptr;
  const long n = std::strtol(v->c_str(), &end, 10);
  // Leading digits are enough: "50ms" gives 50 and "0.4" gives 0. The default is used only when no
  // number could be read at all.
  return end == v->c_str() ? defaultValue : static_cast<int>(n);
}

double CRTPConfig::getDouble(const char* name, double defaultValue) const {
  const std::string* v = Find(name);
  if (v == nullptr) return defaultValue;
  char* end = nullptr;
  const double d = std::strtod(v->c_str(), &end);
  return end == v->c_str() ? defaultValue : d;
}

bool CRTPConfig::getBool(const char* name, bool defaultValue) const {
  const std::string* v = Find(name);
  if (v == nullptr) return defaultValue;
  // Any stored value other than "true", in whatever case, is false, even "1" and even if the
  // default is true.
  return strcasecmp(v->c_str(), "true") == 0;
}

void CRTPConfig::getString(const char* name, char* out, const char* defaultValue) const {
  if (name == nullptr || out == nullptr) return;
  const std::string* v = Find(name);
  const char* text = v != nullptr ? v->c_str() : defaultValue;
  if (text == nullptr) return;
  // strncpy fills the rest of the 255 characters with zeros, so the full 256 bytes are written
  // even for a short text. If both the entry and the default are missing, out is left untouched.
  std::strncpy(out, text, kMaxText);
  out[kMaxText] = '\0';
}
