/*
 * Turns raw text, paths, byte counts and clock readings into the forms the player object shows or
 * compares. The text lookups share one process-wide table: the first InlayLocalized call that
 * finds it parses and caches it under a mutex, and the size and duration formatters take their
 * format strings from that cache. Setting another file through the testing entry drops the cache,
 * so the next lookup reads afresh. Trace lines go to the trace front first and then to a sink, if
 * one is set.
 */
#include "embedded/inlayplayer/inlay_helpers.h"

#include "outside/playercontract/trace_front.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <map>
#include <mutex>
#include <optional>

#include "documentshare/HMF-SDK/HMFBase/hmf_stream.h"
#include "documentshare/kqutil/safe_lib/safe_lib.h"
#include "platform/base/bundle.h"
#include "platform/base/encoding.h"
#include "platform/base/file_io.h"
#include "platform/base/run_loop.h"
#include "platform/media/movie_file.h"

namespace {

constexpr size_t kMaxCString = 65535;
constexpr size_t kMaxPath = 1024;
// A text table is a few lines; anything larger is not ours.
constexpr size_t kMaxTableBytes = 256 * 1024;

// The mutex guards the other two fields. Unset entries mean that no table has been loaded yet,
// while an empty map means a load that gave no texts; InlayLocalized tries again only in the first
// case.
struct TextTable {
  std::mutex mutex;
  std::string file_override;
  std::optional<std::map<std::string, std::string>> entries;
};

TextTable& Table() {
  static TextTable table;
  return table;
}

// Lines "KEY<TAB>TEXT"; '#' starts a comment line.
std::map<std::string, std::string> ParseTable(const std::string& text) {
  std::map<std::string, std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    // Moving on before the line is judged keeps a skipped line from stalling the loop. A last line
    // without a break has end at the text's size, so this also ends the loop.
    pos = end + 1;
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    // Only the first tab separates, so a text may hold further tabs. A later line with the same
    // key replaces the earlier one.
    out[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return out;
}

std::string FormatDouble(const std::string& format, double value) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format.c_str(), value);
  return buffer;
}

}  // namespace

bool isCStringEqual(const char* a, const char* b) {
  int diff = 0;
  // A nonzero return means the comparison itself failed, which counts as unequal; diff is read
  // only after a zero.
  if (strcmp_s(a, kMaxCString, b, &diff) != 0) return false;
  return diff == 0;
}

bool isCStringHasPrefix(const char* str, const char* prefix) {
  return strprefix_s(str, strnlen_s(str, kMaxCString), prefix) == 0;
}

bool isURL(const char* text) {
  if (text == nullptr) return false;
  for (size_t i = 0; i + 3 <= kMaxPath; ++i) {
    if (text[i] == 0) return false;
    if (text[i] == ':' && text[i + 1] == '/' && text[i + 2] == '/') return true;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 'A' || c > 'z') return false;
  }
  return false;
}

std::string AddressForMessages(const std::string& url) {
  std::string out = url.substr(0, url.find_first_of("?#"));
  const size_t scheme = out.find("://");
  if (scheme == std::string::npos) return out;
  const size_t host = scheme + 3;
  const size_t path = out.find('/', host);
  const size_t at = out.rfind('@', path == std::string::npos ? std::string::npos : path);
  if (at != std::string::npos && at >= host) out.erase(host, at + 1 - host);
  return out;
}

char* ConvertPDTChar(const uint16_t* utf16) {
  if (utf16 == nullptr) return nullptr;
  size_t n = 0;
  while (utf16[n] != 0) ++n;
  std::string utf8;
  if (!platform::text::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(utf16), n),
                                   utf8)) {
    return nullptr;
  }
  // One UTF-16 unit needs at most three UTF-8 bytes, so this size holds the text and its
  // terminator. The caller frees it with delete[].
  char* out = new char[5 * n + 1];
  std::memcpy(out, utf8.data(), utf8.size());
  out[utf8.size()] = 0;
  return out;
}

bool IsSupportMediaFormat(const wchar_t* extension) {
  if (extension == nullptr || extension[0] == 0) return true;
  int diff = 0;
  for (const wchar_t* known : {L".swf", L".flv"}) {
    if (wcsicmp_s(extension, kMaxPath, known, &diff) == 0 && diff == 0) return true;
  }
  // Any other: the formats the movie layer reads, without the dot, in
  // lower case.
  std::string ext;
  if (extension[0] != L'.' ||
      !platform::text::WideToUtf8(std::wstring_view(extension + 1, wcsnlen_s(extension + 1, kMaxPath)), ext)) {
    return false;
  }
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto& known = platform::media::MovieFile::DemuxableExtensions();
  // The binary search needs the list sorted, and ext must already be in its form: ".MP4" is looked
  // up as "mp4".
  return std::binary_search(known.begin(), known.end(), ext);
}

std::string InlayLocalized(const std::string& key) {
  TextTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (!t.entries) {
    std::string path = t.file_override;
    if (path.empty()) {
      if (platform::Bundle* b = platform::Bundle::FindLoaded(kInlayBundleIdentifier)) {
        path = b->ResourcePath("Localizable.strings");
      }
    }
    std::string text;
    if (!path.empty() && platform::ReadFile(path, kMaxTableBytes, text)) {
      t.entries = ParseTable(text);
    } else if (!t.file_override.empty()) {
      // An override that cannot be read leaves an empty table, so keys come back as they are and
      // the file is not tried again until the override is set anew.
      t.entries.emplace();
    }
    // Without a loaded bundle the keys stand; look again next time.
    if (!t.entries) return key;
  }
  auto it = t.entries->find(key);
  return it != t.entries->end() ? it->second : key;
}

void SetInlayLocalizableFileForTesting(const std::string& path) {
  TextTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.file_override = path;
  t.entries.reset();
}

std::string stringFromFileSize(double bytes) {
  // The steps change below 1023, not 1024, as the sizes were always shown.
  if (bytes < 1023) {
    return FormatDouble(InlayLocalized(bytes < 2 ? "%1.0f byte" : "%1.0f bytes"), bytes);
  }
  // 1023 bytes become 0.999, which "%1.1f KB" shows as 1.0 KB, and 1536 become 1.5 KB. GB is the
  // last step, however large the size.
  double size = bytes / 1024;
  if (size < 1023) return FormatDouble(InlayLocalized("%1.1f KB"), size);
  size /= 1024;
  if (size < 1023) return FormatDouble(InlayLocalized("%1.1f MB"), size);
  size /= 1024;
  return FormatDouble(InlayLocalized("%1.1f GB"), size);
}

// 3725 seconds split into 1 hour, 2 minutes and 5 seconds. Leading zero parts are dropped, but
// zero minutes stay once there are hours. The singular text covers 0 as well as 1.
std::string stringMovieDuration(long seconds) {
  const long hours = seconds / 3600;
  const long minutes = (seconds % 3600) / 60;
  const long rest = seconds % 60;
  const std::string second_text = InlayLocalized(rest < 2 ? "%d second" : "%d seconds");
  char buffer[256];
  if (hours == 0 && minutes == 0) {
    std::snprintf(buffer, sizeof buffer, second_text.c_str(), static_cast<int>(rest));
    return buffer;
  }
  const std::string minute_text = InlayLocalized(minutes < 2 ? "%d minute" : "%d minutes");
  if (hours == 0) {
    const std::string format = minute_text + second_text;
    std::snprintf(buffer, sizeof buffer, format.c_str(), static_cast<int>(minutes),
                  static_cast<int>(rest));
    return buffer;
  }
  const std::string hour_text = InlayLocalized(hours < 2 ? "%d hour" : "%d hours");
  const std::string format = hour_text + minute_text + second_text;
  std::snprintf(buffer, sizeof buffer, format.c_str(), static_cast<int>(hours),
                static_cast<int>(minutes), static_cast<int>(rest));
  return buffer;
}

void SplitPath(const wchar_t* path, wchar_t* directory, wchar_t* name, wchar_t* extension) {
  if (path == nullptr) return;
  const size_t n = wcsnlen_s(path, kMaxPath);
  size_t slash = n;  // one past the last '/', n when there is none
  size_t dot = n;
  for (size_t i = 0; i < n; ++i) {
    if (path[i] == L'/') slash = i;
    if (path[i] == L'.') dot = i;
  }
  // slash is the index of the last '/', so the name starts one after it, or at 0 without any.
  // "/m/a.flv" has slash 2 and gives "/m/", "a.flv" and ".flv".
  const size_t name_start = slash == n ? 0 : slash + 1;
  if (directory != nullptr) {
    std::wmemcpy(directory, path, name_start);
    directory[name_start] = 0;
  }
  if (name != nullptr) {
    std::wmemcpy(name, path + name_start, n - name_start);
    name[n - name_start] = 0;
  }
  if (extension != nullptr) {
    size_t len = dot == n ? 0 : n - dot;
    while (len > 0 && std::iswspace(static_cast<wint_t>(path[dot + len - 1]))) --len;
    if (len > 0) std::wmemcpy(extension, path + dot, len);
    extension[len] = 0;
  }
}

void SwapTwoByte(unsigned short* out, const unsigned char* in, unsigned long count) {
  MacSwapTwoByte(out, in, count);
}

uint32_t InlayTickCount() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      platform::RunLoop::Main().Now());
  // The count wraps after about 49.7 days, so two readings are to be compared by unsigned
  // subtraction, as SetPresenterStatus does.
  return static_cast<uint32_t>(ms.count());
}

namespace {
std::function<void(int, const std::string&)>& TraceSink() {
  static std::function<void(int, const std::string&)> sink;
  return sink;
}
}  // namespace

void SetInlayTraceSinkForTesting(std::function<void(int, const std::string&)> sink) { TraceSink() = std::move(sink); }

void InlayTrace(int level, const std::string& text) {
  TNDTRACERAW(level, "inlayplayer", nullptr, text.c_str());
  if (TraceSink()) TraceSink()(level, text);
}
