/*
 * Looks up settings by section and key in an INI-style file and converts them to the type asked
 * for. The *_param readers take the path from get_config_file_name, the *_from_profile ones from
 * their caller; both go through ReadValue, which opens the file and lets read_init_file scan it
 * line by line. No parsed values are cached, so an edit to the file shows at the next read. What a
 * missing key yields differs between the readers.
 */
#include "rtp/platform/tandor_config.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/base/paths.h"

namespace {

// Guards the configured file name, which one thread may set while another builds a path from it.
std::mutex& NameMutex() {
  static std::mutex mu;
  return mu;
}
std::string& ConfigFileName() {
  static std::string name = "tandor.cfg";
  return name;
}

// Held for its setters and getter only; the paths below start from get_tandor_home_dir instead.
char g_cur_env[513] = "TANDOR_MMP_HOME";

// Used for lines and for values alike, so a value from one line fits the value buffer.
constexpr size_t kLineSize = 2048;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trimmed(const char* begin, const char* end) {
  while (begin < end && IsBlank(*begin)) ++begin;
  while (end > begin && IsBlank(end[-1])) --end;
  return std::string(begin, end);
}

void CopyOut(const std::string& value, char* out, size_t size) {
  // Without this test size - 1 would wrap around to a huge limit.
  if (size == 0) return;
  const size_t n = value.size() < size - 1 ? value.size() : size - 1;
  std::memcpy(out, value.data(), n);
  out[n] = '\0';
}

// Every reader opens the file afresh: the settings can change while the
// process runs (refresh_trace_config).
bool ReadValue(const char* path, const char* section, const char* key, std::string& value) {
  if (path == nullptr || *path == '\0') return false;
  // The "e" sets close-on-exec, so child programs don't inherit the descriptor.
  FILE* f = std::fopen(path, "re");
  if (f == nullptr) return false;
  char buffer[kLineSize];
  const bool found = read_init_file(f, section, key, buffer, sizeof buffer) == 1;
  std::fclose(f);
  if (found) value = buffer;
  return found;
}

// Per thread, so a path from get_config_file_name stays valid until that thread asks for it again.
thread_local std::string t_path_buffer;

}  // namespace

const char* get_tandor_home_dir() {
  static thread_local std::string home;
  home = platform::paths::PreferencesFolder(false);
  if (!home.empty() && home.back() != '/') home += '/';
  return home.c_str();
}

void set_tandor_config_file_name(const CCmString& name) {
  std::lock_guard<std::mutex> lock(NameMutex());
  ConfigFileName() = name;
}

const char* get_config_file_name() {
  const std::string home = get_tandor_home_dir();
  if (home.empty()) {
    // Without a home folder the path is empty, not a relative "conf/...", and ReadValue then
    // reports the key as missing.
    t_path_buffer.clear();
  } else {
    std::lock_guard<std::mutex> lock(NameMutex());
    t_path_buffer = home + "conf/" + ConfigFileName();
  }
  return t_path_buffer.c_str();
}

const char* get_trace_filter_file_name() {
  static thread_local std::string path;
  const std::string home = get_tandor_home_dir();
  path = home.empty() ? std::string() : home + "conf/tandorexp.filter";
  return path.c_str();
}

void set_tandor_home_env(const char* path) {
  if (path == nullptr) return;
  std::strncpy(g_cur_env, path, 512);
  // strncpy adds no terminator when the path has 512 characters or more.
  g_cur_env[512] = '\0';
}

void init_config(const char* path) {
  // A path over 510 characters is refused and the old one kept, whereas set_tandor_home_env
  // shortens it.
  if (path == nullptr || std::strlen(path) > 510) return;
  std::strcpy(g_cur_env, path);
}

const char* get_tandor_home_env() { return g_cur_env; }


int read_init_file(FILE* file, const char* section, const char* key, char* out, size_t size) {
  if (file == nullptr || section == nullptr || key == nullptr || out == nullptr) return 0;
  char line[kLineSize];
  bool inSection = false;
  // A line longer than 2047 characters arrives in pieces, and each piece is parsed as a line of
  // its own.
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (is_comment_line(line)) continue;
    const char* open = std::strchr(line, '[');
    const char* close = open != nullptr ? std::strchr(open, ']') : nullptr;
    if (close != nullptr) {
      // Sections of the same name are not merged: the search ends at the next header, even if that
      // header repeats the name.
      if (inSection) return 0;  // the wanted section ended
      inSection = strcasecmp(Trimmed(open + 1, close).c_str(), section) == 0;
      continue;
    }
    if (!inSection) continue;
    const char* eq = std::strchr(line, '=');
    if (eq == nullptr) continue;
    if (strcasecmp(Trimmed(line, eq).c_str(), key) != 0) continue;
    std::string value = Trimmed(eq + 1, line + std::strlen(line));
    // Strips one matching pair of quotes, and blanks inside them go too. The length test keeps a
    // lone quote from counting as its own partner.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
      value = Trimmed(value.data(), value.data() + value.size());
    }
    CopyOut(value, out, size);
    return 1;
  }
  return 0;
}

bool get_string_param(const char* section, const char* key, char* out, size_t size) {
  std::string value;
  if (out == nullptr || size == 0) return false;
  // An empty value counts as missing here, and out is then left untouched.
  if (!ReadValue(get_config_file_name(), section, key, value) || value.empty()) return false;
  // One trailing semicolon is dropped: "abc;" gives "abc".
  if (value.back() == ';') value.pop_back();
  CopyOut(value, out, size);
  return true;
}

int get_int_param(const char* section, const char* key) {
  std::string value;
  int v = 0;
  // A missing key, text without a number and a real 0 all give 0; get_int_from_profile can tell
  // them apart through its default.
  if (ReadValue(get_config_file_name(), section, key, value)) std::sscanf(value.c_str(), "%d", &v);
  return v;
}

unsigned short get_uint16_param(const char* section, const char* key) {
  return static_cast<unsigned short>(get_int_param(section, key));
}

unsigned long get_uint32_param(const char* section, const char* key) {
  std::string value;
  unsigned long v = 0;
  if (ReadValue(get_config_file_name(), section, key, value)) {
    std::sscanf(value.c_str(), "%lu", &v);
  }
  return v;
}

bool get_bool_param(const char* section, const char* key, bool defaultValue) {
  std::string value;
  if (!ReadValue(get_config_file_name(), section, key, value) || value.empty()) {
    return defaultValue;
  }
  // The default covers only missing or empty values; "1" or "yes" gives false even when the
  // default is true.
  return strcasecmp(value.c_str(), "TRUE") == 0;
}

int get_int_from_profile(const char* section, const char* key, int defaultValue,
                         const char* path) {
  std::string value;
  int v = defaultValue;
  // The && matters: v is reset only when a value was found but held no number.
  if (ReadValue(path, section, key, value) && std::sscanf(value.c_str(), "%d", &v) != 1) {
    v = defaultValue;
  }
  return v;
}

int get_string_from_profile(const char* section, const char* key, const char* defaultValue,
                            char* out, size_t size, const char* path) {
  if (out == nullptr || size == 0) return 0;
  std::string value;
  // Unlike get_string_param, a key present with an empty value gives "" and not the default.
  if (!ReadValue(path, section, key, value)) value = defaultValue != nullptr ? defaultValue : "";
  CopyOut(value, out, size);
  // Measured after copying, so it is the length that fitted, not that of the full value.
  return static_cast<int>(std::strlen(out));
}
