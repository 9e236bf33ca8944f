#include "gpc/common/gpc_utils.h"

#include <dirent.h>
#include <plist/plist.h>
#include <fcntl.h>
#include <locale.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "gpc/common/gpc_trace.h"
#include "platform/base/bundle.h"
#include "platform/base/encoding.h"
#include "platform/base/file_io.h"
#include "platform/base/paths.h"
#include "platform/base/process_info.h"

const char* localizedExtNameFromLanguageID(const char* value) {
  static const char* const kNames[] = {"English", "English", "zh_CN",  "zh_TW", "Japanese", "ko",  "French",
                                       "French",  "German",  "Italian", "Spanish", "es_419", "sv",  "Dutch",
                                       "pt",      "ru",      "tr",      "da",    "fi",       "pl"};
  if (!value || !*value) return "English";
  char* end = nullptr;
  long id = strtol(value, &end, 10);
  if (*end != '\0' || id < 1 || id > 20) return "English";
  return kNames[id - 1];
}

namespace {

// 978307200 seconds lie between the Unix epoch and 2001-01-01 UTC.
constexpr double kSecondsFrom1970To2001 = 978307200.0;

std::function<double()>& TestClock() {
  static std::function<double()> clock;
  return clock;
}

}  // namespace

double GpcAbsoluteTimeNow() {
  if (TestClock()) return TestClock()();
  timeval now{};
  gettimeofday(&now, nullptr);
  return static_cast<double>(now.tv_sec) + now.tv_usec / 1e6 - kSecondsFrom1970To2001;
}

void SetGpcClockForTesting(std::function<double()> clock) { TestClock() = std::move(clock); }

bool GpcIsProductVersionFolderName(const char* value) {
  if (!value) return false;
  size_t n = strlen(value);
  if (n == 0 || n > 32) return false;
  if (strcmp(value, ".") == 0 || strcmp(value, "..") == 0) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = value[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

uint32_t GetTickCount() {
  static std::mutex mutex;
  static timeval start{};
  static bool started = false;
  std::lock_guard<std::mutex> lock(mutex);
  timeval now{};
  gettimeofday(&now, nullptr);
  if (!started || now.tv_sec < start.tv_sec) {
    start = now;
    started = true;
  }
  int64_t ms = static_cast<int64_t>(now.tv_sec - start.tv_sec) * 1000 +
               static_cast<int64_t>(now.tv_usec - start.tv_usec) / 1000;
  return static_cast<uint32_t>(ms);
}

uint32_t CalcSequenceDistance(uint32_t a, uint32_t b) { return b - a; }

std::vector<std::string> divideStr(const std::string& text, const std::string& delimiters) {
  std::vector<std::string> out;
  if (text.empty() || delimiters.empty()) return out;
  std::string current;
  for (char c : text) {
    if (delimiters.find(c) != std::string::npos) {
      out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

void replaceall(std::string& text, const std::string& search, const std::string& replacement) {
  if (search.empty()) return;
  size_t at = 0;
  while ((at = text.find(search, at)) != std::string::npos) {
    text.replace(at, search.size(), replacement);
    at += replacement.size();
  }
}

char* strtok_s(char* text, size_t* remaining, const char* delimiters, char** context) {
  // The constraint handler installed here does nothing, so a refused call
  // is only its null answer.
  if (!remaining || *remaining == 0 || !delimiters || !context) return nullptr;
  char* p = text ? text : *context;
  if (!p) return nullptr;
  size_t left = *remaining;
  auto is_delimiter = [&](char c, bool* unterminated) {
    for (size_t i = 0;; ++i) {
      if (i >= 16) {
        *unterminated = true;
        return false;
      }
      if (delimiters[i] == '\0') return false;
      if (delimiters[i] == c) return true;
    }
  };
  bool unterminated = false;
  while (true) {
    if (*p == '\0') {
      *remaining = left;
      return nullptr;
    }
    if (left == 0) {
      *context = nullptr;
      return nullptr;
    }
    bool d = is_delimiter(*p, &unterminated);
    if (unterminated) {
      *context = nullptr;
      return nullptr;
    }
    --left;
    if (!d) break;
    ++p;
  }
  char* token = p++;
  while (true) {
    if (*p == '\0') {
      // Left at the end, so a further call finds no token again.
      *context = p;
      *remaining = left;
      return token;
    }
    if (left == 0) {
      *context = nullptr;
      return nullptr;
    }
    bool d = is_delimiter(*p, &unterminated);
    if (unterminated) {
      *context = nullptr;
      return nullptr;
    }
    if (d) {
      *p = '\0';
      *context = p + 1;
      *remaining = left - 1;
      return token;
    }
    --left;
    ++p;
  }
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool SameIgnoringCase(const std::string& a, const char* b) { return b && strcasecmp(a.c_str(), b) == 0; }

}  // namespace

char* KQTrimStringA(char* text) {
  if (!text) return nullptr;
  size_t n = strlen(text);
  while (n > 0 && IsBlank(text[n - 1])) text[--n] = '\0';
  while (IsBlank(*text)) ++text;
  return text;
}

char* KQTrimString(char* text) { return KQTrimStringA(text); }

bool KQReadIni(FILE* file, const char* section, const char* key, char* out, size_t size) {
  if (!file || !section || !key || !out || size == 0) return false;
  char line[2048];
  bool entered = false;
  while (fgets(line, sizeof line, file)) {
    std::string text(line);
    size_t open = text.find('['), close = text.find(']');
    if (open != std::string::npos && close != std::string::npos) {
      if (entered) return false;
      if (close > open && SameIgnoringCase(Trimmed(text.substr(open + 1, close - open - 1)), section)) entered = true;
      continue;
    }
    if (!entered) continue;
    size_t eq = text.find('=');
    if (eq == std::string::npos) continue;
    if (!SameIgnoringCase(Trimmed(text.substr(0, eq)), key)) continue;
    std::string value = Trimmed(text.substr(eq + 1));
    if (!value.empty() && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
      value = value.size() >= 2 ? Trimmed(value.substr(1, value.size() - 2)) : "";
    }
    size_t n = std::min(value.size(), size - 1);
    memcpy(out, value.data(), n);
    out[n] = '\0';
    return true;
  }
  return false;
}

size_t KQGetPrivateProfileString(const char* section, const char* key, const char* default_value, char* out,
                                 size_t size, const char* path) {
  if (!out || size == 0) return 0;
  if (path) {
    if (FILE* f = fopen(path, "r")) {
      bool found = KQReadIni(f, section, key, out, size);
      fclose(f);
      if (found) return strlen(out);
    }
  }
  const char* d = default_value ? default_value : "";
  size_t n = size >= 2 ? std::min(strlen(d), size - 2) : 0;
  memcpy(out, d, n);
  out[n] = '\0';
  return n;
}

int32_t KQGetPrivateProfileInt(const char* section, const char* key, int32_t default_value, const char* path) {
  char value[256];
  if (!path) return default_value;
  FILE* f = fopen(path, "r");
  if (!f) return default_value;
  bool found = KQReadIni(f, section, key, value, sizeof value);
  fclose(f);
  if (!found) return default_value;
  char* end = nullptr;
  long n = strtol(value, &end, 10);
  if (end == value) return 0;
  return static_cast<int32_t>(std::clamp<long>(n, INT32_MIN, INT32_MAX));
}

void FormalizeVersionString(std::string& out, const char* source) {
  if (!source) {
    MacErrorTrace("ASSERT %s failed at file %s, line %d\r\n", "lpszSrc", __FILE__, __LINE__);
    return;
  }
  std::vector<std::string> parts = divideStr(source, " ,\t\r\n");
  if (parts.empty()) return;
  std::string joined;
  for (size_t i = 0; i < parts.size(); ++i) joined += (i ? "," : "") + parts[i];
  out = joined;
  MacInfoTrace("FormalizeVersionString, version = %s", out.c_str());
}

bool isLink(const char* path) {
  if (!path) {
    MacErrorTrace("ASSERT %s failed at file %s, line %d\r\n", "path", __FILE__, __LINE__);
    return false;
  }
  struct stat st;
  return lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

bool isDir(const char* path) {
  if (!path) {
    MacErrorTrace("ASSERT %s failed at file %s, line %d\r\n", "path", __FILE__, __LINE__);
    return false;
  }
  struct stat st;
  return lstat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& path) {
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) return false;
  // A versioned library counts only with its unversioned link made afresh.
  if (path.find(".dylib") != std::string::npos) return IsDylibFileExists(path, true);
  return true;
}

std::string GetApplicationSupportDirectory() { return platform::paths::ApplicationSupportFolder(true); }

bool MakeDirectory(const std::string& path) { return mkdir(path.c_str(), 0775) == 0; }

std::string GetTempPath() { return platform::paths::TemporaryItemsFolder(); }

namespace {
uint32_t g_temp_counter = 1;
}

void ResetTempFileCounterForTesting() { g_temp_counter = 1; }

uint32_t GetTempFileName(const std::string& folder, const std::string& prefix, std::string& out) {
  out = folder + prefix + std::to_string(g_temp_counter) + ".tmp";
  while (FileExists(out)) {
    if (++g_temp_counter > 9999) {
      g_temp_counter = 9999;
      return 0;
    }
    out = folder + prefix + std::to_string(g_temp_counter) + ".tmp";
  }
  return g_temp_counter;
}

bool RemoveFile(const std::string& path) {
  if (path.empty()) return true;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  bool gone = S_ISDIR(st.st_mode) ? std::filesystem::remove_all(path) > 0 : unlink(path.c_str()) == 0;
  if (gone) {
    MacInfoTrace("RemoveFile: remove file[%s] success!", path.c_str());
    return true;
  }
  MacErrorTrace("RemoveFile: remove file[%s] again, still failed!", path.c_str());
  return false;
}

int32_t GetPIDForProcessName(const char* name) {
  if (!name) return -1;
  for (const platform::process::ProcessEntry& p : platform::process::RunningProcesses())
    if (p.uid == getuid() && strcasecmp(p.name.c_str(), name) == 0) return static_cast<int32_t>(p.pid);
  return -1;
}

uint8_t strToChar(char high, char low) {
  auto digit = [](char c, bool* ok) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    *ok = false;
    return 0;
  };
  bool ok = true;
  int h = digit(high, &ok);
  if (!ok) return 0;
  int l = digit(low, &ok);
  if (!ok) return static_cast<uint8_t>(h);
  return static_cast<uint8_t>(h * 16 + l);
}

std::vector<uint8_t> decodeFromHexidecimal(const std::string& text) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(strToChar(text[i], text[i + 1]));
  return out;
}

int safe_strcasecmp(const char* a, const char* b) {
  if (!a || !b) return -1;
  std::wstring wa, wb;
  if (!platform::text::Utf8ToWide(a, wa) || !platform::text::Utf8ToWide(b, wb)) return -1;
  if (wa.size() != wb.size()) return -1;
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  for (size_t i = 0; i < wa.size(); ++i) {
    wint_t x = utf8 ? towlower_l(static_cast<wint_t>(wa[i]), utf8) : towlower(static_cast<wint_t>(wa[i]));
    wint_t y = utf8 ? towlower_l(static_cast<wint_t>(wb[i]), utf8) : towlower(static_cast<wint_t>(wb[i]));
    if (x != y) return -1;
  }
  return 0;
}

size_t safe_strlen(const char* text) {
  if (!text) return 0;
  std::u16string units;
  if (!platform::text::Utf8ToUtf16(text, units)) return 0;
  return units.size();
}

bool GpcIsLoadableObject(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char header[20] = {};
  ssize_t n = read(fd, header, sizeof header);
  close(fd);
  if (n < static_cast<ssize_t>(sizeof header) || memcmp(header, "\x7f" "ELF", 4) != 0) return false;
  const unsigned char want_class = sizeof(void*) == 8 ? 2 : 1;
  if (header[4] != want_class || header[5] != 1) return false;  // little-endian only
  uint16_t machine = static_cast<uint16_t>(header[18] | header[19] << 8);
#if defined(__x86_64__)
  return machine == 62;
#elif defined(__aarch64__)
  return machine == 183;
#else
  return machine != 0;
#endif
}

platform::Bundle* LoadLibrary(const std::string& path) {
  if (path.empty()) return nullptr;
  std::unique_ptr<platform::Bundle> bundle = platform::Bundle::Open(path);
  if (!bundle || !GpcIsLoadableObject(bundle->ExecutablePath()) || !bundle->Load()) return nullptr;
  return bundle.release();
}

bool FreeLibrary(platform::Bundle* bundle) {
  delete bundle;
  return true;
}

void* GetFunctionPointer(platform::Bundle* bundle, const char* name) {
  return bundle && name ? bundle->GetFunction(name) : nullptr;
}

bool FSGetDirectoryItems(const std::string& folder, std::vector<std::string>& entries) {
  entries.clear();
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  while (const dirent* e = readdir(dir)) {
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) entries.push_back(e->d_name);
  }
  closedir(dir);
  return true;
}

namespace {

// base-version.ext: the part before the first "-" and after the last ".".
void SplitVersioned(const std::string& name, std::string& base, std::string& extension) {
  size_t dash = name.find('-');
  if (dash == std::string::npos) {
    base = name;
    extension.clear();
    return;
  }
  base = name.substr(0, dash);
  size_t dot = name.rfind('.');
  extension = dot == std::string::npos ? "" : name.substr(dot + 1);
}

std::optional<std::string> BundleVersionOf(const std::string& plist_path) {
  std::vector<uint8_t> bytes;
  if (!platform::ReadFile(plist_path, 1u << 20, bytes) || bytes.empty()) {
    MacWarnTrace("GetFileVersionString(...) createDictionary failed");
    return std::nullopt;
  }
  plist_t root = nullptr;
  plist_from_xml(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &root);
  std::optional<std::string> out;
  if (root && plist_get_node_type(root) == PLIST_DICT) {
    plist_t v = plist_dict_get_item(root, "CFBundleVersion");
    char* text = nullptr;
    if (v && plist_get_node_type(v) == PLIST_STRING) plist_get_string_val(v, &text);
    if (text) out = text;
    free(text);
  }
  if (root) plist_free(root);
  return out;
}

bool IsPlainFile(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool GetVersionFromDylib(const std::string& path, std::string& version, std::string& entry) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return false;
  std::string folder = path.substr(0, slash), name = path.substr(slash + 1), base, extension;
  if (name.find('-') != std::string::npos) {
    SplitVersioned(name, base, extension);
  } else {
    base = name;
  }
  std::vector<std::string> entries;
  if (!FSGetDirectoryItems(folder, entries)) {
    MacErrorTrace("GetVersionFromDylib, Cannot find folder(%s)", folder.c_str());
    return false;
  }
  for (const std::string& e : entries) {
    if (!IsPlainFile(folder + "/" + e)) continue;
    size_t dash = e.find('-'), dot = e.rfind('.');
    if (dash == std::string::npos || dot == std::string::npos || dot <= dash) continue;
    std::string b, x;
    SplitVersioned(e, b, x);
    if ((!base.empty() && b != base) || (!extension.empty() && x != extension)) continue;
    std::string v = e.substr(dash + 1, dot - dash - 1);
    if (v.empty()) continue;
    replaceall(v, ".", ",");
    version = v;
    entry = e;
    return true;
  }
  return false;
}

bool GetFileVersionString(const char* path, char* buffer, size_t size) {
  if (!path || !buffer || size == 0) {
    MacErrorTrace("ASSERT %s failed at file %s, line %d\r\n", "0", __FILE__, __LINE__);
    return false;
  }
  buffer[0] = '\0';
  struct stat st;
  if (stat(path, &st) != 0) {
    MacWarnTrace("GetFileVersionString, file(%s) not exist", path);
    return false;
  }
  auto copy = [&](const std::string& v) {
    size_t n = std::min(v.size(), size - 1);
    memcpy(buffer, v.data(), n);
    buffer[n] = '\0';
  };
  std::string p(path);
  if (!S_ISDIR(st.st_mode)) {
    std::string version, entry;
    if (GetVersionFromDylib(p, version, entry)) {
      MacInfoTrace("GetFileVersionString,%s version is %s", path, version.c_str());
      copy(version);
    }
    return buffer[0] != '\0';
  }
  MacInfoTrace("GetFileVersionString, path = %s is a Folder", path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  std::string name = p.substr(p.rfind('/') + 1);
  std::string base = name.substr(0, name.rfind('.'));
  bool framework = name.find(".framework") != std::string::npos;
  if (framework || name.find(".app") != std::string::npos || name.find(".bundle") != std::string::npos) {
    // Our bundles keep their shared object at the top: NAME.so.
    std::string exec = p + "/" + base + ".so";
    if (stat(exec.c_str(), &st) != 0) {
      MacWarnTrace("GetFileVersionString for path = %s, execfile not exist", path);
      return false;
    }
  }
  // Our bundles keep Info.plist at the top of the folder.
  std::optional<std::string> version = BundleVersionOf(p + "/Info.plist");
  if (!version || version->empty()) {
    MacWarnTrace("GetFileVersionString(...) get CFBundleVersion failed");
    return true;
  }
  std::string v = version->substr(0, 254);
  replaceall(v, ".", ",");
  copy(v);
  MacInfoTrace("GetFileVersionString(...) version = %s", buffer);
  return true;
}

bool IsDylibFileExists(const std::string& versioned_path, bool relink) {
  size_t dash = versioned_path.rfind('-');
  std::string link = dash == std::string::npos ? "" : versioned_path.substr(0, dash) + ".dylib";
  struct stat st;
  if (lstat(versioned_path.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode)) {
    RemoveFile(versioned_path);
    if (relink && !link.empty() && unlink(link.c_str()) != 0)
      MacErrorTrace("try to unlink file(%s) failed", link.c_str());
    return false;
  }
  if (!relink || link.empty()) return false;
  if (unlink(link.c_str()) != 0) {
    MacErrorTrace("try to unlink file(%s) failed", link.c_str());
    return false;
  }
  return symlink(versioned_path.c_str(), link.c_str()) == 0;
}

void DeleteFiles(const std::string& folder, const std::string& base, const std::string& extension) {
  std::vector<std::string> entries;
  if (!isDir(folder.c_str()) || !FSGetDirectoryItems(folder, entries)) {
    MacErrorTrace("ASSERT %s failed at file %s, line %d\r\n", "0", __FILE__, __LINE__);
    return;
  }
  for (const std::string& e : entries) {
    std::string path = folder + "/" + e;
    if (isDir(path.c_str())) continue;
    std::string b, x;
    if (e.find('-') != std::string::npos) {
      SplitVersioned(e, b, x);
    } else if (size_t dot = e.rfind('.'); dot != std::string::npos) {
      b = e.substr(0, dot);
      x = e.substr(dot + 1);
    }
    if ((base.empty() || b == base) && (extension.empty() || x == extension)) RemoveFile(path);
  }
}
