/*
 * Helpers for comparing versions, finding and starting applications, converting texts and JSON,
 * localizing and sending remote log reports. The resource bundle, launch hooks and report
 * requester are process-wide and share one mutex; hooks and requester are copied out and called
 * unlocked, while localize holds the lock during its lookup. JSON text goes through Prepare and a
 * streaming reader that feeds ValueBuilder; the way back is ToJson, then escaping of slashes. A
 * remote report needs an https base URL in TNDRLogger before it is sent.
 */
#include "companion/qlkbase/qlk_util.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <thread>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

#include "companion/qlkbase/qlk_constants.h"
#include "companion/qlkbase/qlk_log.h"

void QLKTraceLine(const char* className, const char* operation, int line) {
  QLK_LOG(1, "[%u:%u][%s: %s] line:%d", static_cast<unsigned>(getpid()),
          static_cast<unsigned>(syscall(SYS_gettid)), className, operation, line);
}

namespace {

constexpr char kClass[] = "QLKUtil";

std::mutex g_mu;
// Borrowed, not owned: the bundle must stay valid until another one, or null, is set.
platform::Bundle* g_bundle = nullptr;
QLKUtil::Requester g_requester;
QLKUtil::LaunchHooks g_hooks;

TNDRError CommonError(std::string text) {
  TNDRError e;
  e.domain = QLKCommonErrorDomain;
  e.code = 0;
  e.localizedDescription = std::move(text);
  return e;
}

// ---- versions

std::vector<std::string> VersionParts(const std::string& version) {
  // Starts with one empty part, so the result is never empty: "" gives one empty part and "1..2"
  // gives "1", "" and "2". Spaces are dropped and a comma separates like a dot, so "1, 2" equals
  // "1.2".
  std::vector<std::string> parts(1);
  for (char c : version) {
    if (c == ' ') continue;
    if (c == '.' || c == ',') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

bool AllDigits(const std::string& s) {
  // True for an empty part too, which CompareDigits then treats as 0.
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Compares two digit strings as integers of any length: <0, 0, >0.
int CompareDigits(const std::string& a, const std::string& b) {
  size_t i = a.find_first_not_of('0'), j = b.find_first_not_of('0');
  std::string x = i == std::string::npos ? "" : a.substr(i);
  std::string y = j == std::string::npos ? "" : b.substr(j);
  // Without leading zeros the longer string is the larger number, and equal lengths sort as text
  // just as they do as numbers. "0010" against "9" compares "10" with "9" and is larger by length.
  // Nothing is converted, so nothing can overflow.
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  return x.compare(y);
}

// The leading digits of a component as an integer text ("" = 0).
std::string LeadingDigits(const std::string& s) {
  size_t n = 0;
  while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
  return s.substr(0, n);
}

// ---- JSON

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at s[i], or 0.
size_t Utf8SequenceAt(const std::string& s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  size_t n;
  uint32_t cp;
  // C0 and C1 could only start overlong forms, and F5 and above would pass U+10FFFF, so these lead
  // bytes are refused along with stray continuation bytes.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2, cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3, cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4, cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if (!IsContinuation(d)) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  // Catches what the lead byte alone does not show: overlong forms such as E0 80 80, surrogates
  // such as ED A0 80 (U+D800), and values past the end such as F4 90 80 80 (0x110000).
  if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
    return 0;
  return n;
}

// Malformed UTF-8 becomes U+FFFD; U+2028 and U+2029 outside texts and
// comments become line ends, which the reader takes as space.
std::string Prepare(const std::string& in) {
  std::string out;
  out.reserve(in.size());
  // Follows strings and comments so that line separators are replaced only between tokens; inside
  // a text they are content and must survive.
  enum { kCode, kText, kLineComment, kBlockComment } state = kCode;
  bool escaped = false;
  for (size_t i = 0; i < in.size();) {
    size_t n = Utf8SequenceAt(in, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Skips one byte only, so a broken lead byte does not swallow what follows: in C3 22 the
      // quote still ends the text. A pending backslash is used up by the replacement character.
      ++i;
      escaped = false;
      continue;
    }
    if (n == 3 && state == kCode && in.compare(i, 2, "\xE2\x80") == 0 &&
        (in[i + 2] == '\xA8' || in[i + 2] == '\xA9')) {
      out += '\n';
      i += 3;
      continue;
    }
    char c = in[i];
    switch (state) {
      case kCode:
        if (c == '"') state = kText;
        if (c == '/' && i + 1 < in.size() && in[i + 1] == '/') state = kLineComment;
        if (c == '/' && i + 1 < in.size() && in[i + 1] == '*') {
          out += "/*";
          i += 2;
          state = kBlockComment;
          continue;
        }
        break;
      case kText:
        if (escaped) {
          escaped = false;
        } else if (c == '\\') {
          escaped = true;
        } else if (c == '"') {
          state = kCode;
        }
        break;
      case kLineComment:
        if (c == '\n' || c == '\r') state = kCode;
        break;
      case kBlockComment:
        if (c == '*' && i + 1 < in.size() && in[i + 1] == '/') {
          out += "*/";
          i += 2;
          state = kCode;
          continue;
        }
        break;
    }
    out.append(in, i, n);
    i += n;
  }
  return out;
}

// Deeper documents are refused rather than built: values are freed and
// written recursively.
constexpr size_t kMaxDepth = 512;

// Builds a QLKValue tree from the reader's events. Open containers sit on stack_, and keys_ runs
// parallel to it with the latest key of each. Each finished value goes through Put, into the
// innermost open container or, when none is open, into root_. Returning false from an event stops
// the reader.
class ValueBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return Put(QLKValue::null()); }
  bool boolean(bool v) override { return Put(QLKValue(v)); }
  // Numbers are held as doubles, so integers beyond 2^53 may be rounded: 9007199254740993 becomes
  // 9007199254740992.
  bool number_integer(number_integer_t v) override { return Put(QLKValue(static_cast<double>(v))); }
  bool number_unsigned(number_unsigned_t v) override { return Put(QLKValue(static_cast<double>(v))); }
  bool number_float(number_float_t v, const string_t&) override { return Put(QLKValue(v)); }
  bool string(string_t& v) override { return Put(QLKValue(std::move(v))); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return Open(QLKValue(QLKValue::Dictionary{})); }
  bool key(string_t& k) override {
    keys_.back() = std::move(k);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(QLKValue(QLKValue::Array{})); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    error_ = ex.what();
    return false;
  }

  bool done() const { return done_; }
  QLKValue take() { return std::move(root_); }
  const std::string& error() const { return error_; }

 private:
  bool Open(QLKValue v) {
    // The 513th open container is refused. The reader stops on false without calling parse_error,
    // so the reason is recorded here.
    if (stack_.size() >= kMaxDepth) {
      error_ = "nesting too deep";
      return false;
    }
    stack_.push_back(std::move(v));
    // Arrays get a slot too, though they never use it; this lets Close pop both stacks without
    // asking for the kind.
    keys_.emplace_back();
    return true;
  }
  bool Close() {
    QLKValue v = std::move(stack_.back());
    // The container must leave the stack before Put, which would otherwise add it to itself and
    // not to its parent.
    stack_.pop_back();
    keys_.pop_back();
    return Put(std::move(v));
  }
  bool Put(QLKValue v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      // Set only when the outermost value is complete. For [1,{"a":2}] the 1 goes into the array,
      // 2 into the object, the object into the array, and only the array arrives here.
      done_ = true;
      return true;
    }
    QLKValue& top = stack_.back();
    if (top.isArray()) {
      top.array().push_back(std::move(v));
    } else {
      // A repeated key overwrites the earlier value, so the last one wins.
      top.dictionary()[keys_.back()] = std::move(v);
    }
    return true;
  }

  std::vector<QLKValue> stack_;
  std::vector<std::string> keys_;
  QLKValue root_;
  bool done_ = false;
  std::string error_;
};

nlohmann::json ToJson(const QLKValue& v, size_t depth) {
  // Values built in code are not bound by the reader's limit; a branch more than 1024 levels down
  // is written as null.
  if (depth > 2 * kMaxDepth) return nullptr;
  if (v.isBool()) return v.boolValue();
  if (v.isNumber()) {
    // Whole numbers within 2^53 are written as integers. The range comes
    // first: casting a double past 64 bits is undefined.
    const double d = v.number();
    if (d >= -9007199254740992.0 && d <= 9007199254740992.0 && d == std::trunc(d)) return static_cast<int64_t>(d);
    // Takes fractions, larger magnitudes, and NaN and infinity, which fail the range test; the
    // JSON library writes those last two as null.
    return d;
  }
  if (v.isText()) return v.text();
  if (v.isArray()) {
    nlohmann::json a = nlohmann::json::array();
    for (const QLKValue& item : v.array()) a.push_back(ToJson(item, depth + 1));
    return a;
  }
  if (v.isDictionary()) {
    nlohmann::json o = nlohmann::json::object();
    for (const auto& [key, item] : v.dictionary()) o[key] = ToJson(item, depth + 1);
    return o;
  }
  // Absent values inside a container end up here as well and are written as null, so their keys
  // are kept.
  return nullptr;
}

std::string Describe(const QLKValue& v) {
  if (v.isDictionary()) return "dictionary";
  if (v.isArray()) return "array";
  if (v.isText()) return "text";
  if (v.isNumber()) return "number";
  if (v.isBool()) return "bool";
  if (v.isNull()) return "null";
  return "(null)";
}

// The first n characters of a UTF-8 text (bytes of a malformed one).
std::string FirstCharacters(const std::string& s, size_t n) {
  size_t i = 0;
  for (size_t count = 0; i < s.size() && count < n; ++count) {
    size_t len = Utf8SequenceAt(s, i);
    // A malformed byte counts as one character, so the loop always advances and a valid sequence
    // is never cut in two.
    i += len == 0 ? 1 : len;
  }
  return s.substr(0, i);
}

}  // namespace

// ---- localization

std::string QLKUtil::localizedExtName(const std::string& code) {
  static const std::pair<const char*, const char*> kNames[] = {
      {"3", "zh_CN"},   {"4", "zh_TW"},  {"5", "Japanese"}, {"6", "ko"},  {"7", "French"}, {"8", "French"},
      {"9", "German"},  {"10", "Italian"}, {"11", "Spanish"}, {"12", "es_419"}, {"13", "sv"},   {"14", "Dutch"},
      {"15", "pt"},     {"16", "ru"},    {"18", "da"},       {"19", "fi"},  {"20", "pl"}};
  for (const auto& [c, name] : kNames)
    if (code == c) return name;
  // Covers every code without an entry. Codes are compared as text, so "03" does not match "3" and
  // ends up here too.
  return "English";
}

void QLKUtil::setResourceBundle(platform::Bundle* bundle) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_bundle = bundle;
}

std::string QLKUtil::localize(const std::string& key, const std::string& code) {
  std::lock_guard<std::mutex> lock(g_mu);
  if (g_bundle == nullptr) return key;
  // Code "9" looks in "Localizable_German". The lock is held throughout so that the bundle cannot
  // be exchanged during the lookup.
  std::optional<std::string> text = g_bundle->LocalizedString(key, "Localizable_" + localizedExtName(code));
  return text ? *text : key;
}

// ---- versions

bool QLKUtil::isNewerVersion(const std::string& candidate, const std::string& local) {
  if (candidate == local) return false;
  std::vector<std::string> a = VersionParts(candidate), b = VersionParts(local);
  // A different number of parts counts as newer whatever the values, so "1.2" is newer than
  // "1.2.0" and the reverse holds as well.
  if (a.size() != b.size()) {
    QLK_LOG(4, "Version format different, consider as newer version.");
    return true;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (AllDigits(a[i]) && AllDigits(b[i])) {
      int c = CompareDigits(a[i], b[i]);
      // The first part that differs in value decides: "1.10.0" is newer than "1.9.5" because 10 is
      // above 9.
      if (c != 0) return c > 0;
    } else if (a[i] != b[i]) {
      QLK_LOG(4, "Version contains non digits, consider as newer version when version string different.");
      return true;
    }
  }
  // Also reached when the texts differ but the values do not, as with "1.02" and "1.2".
  return false;
}

bool QLKUtil::isTandorBundleNewerVersion(const std::string& candidate, const std::string& local) {
  if (candidate == local) return false;
  std::vector<std::string> a = VersionParts(candidate), b = VersionParts(local);
  if (a.size() != 4 || b.size() != 4) {
    QLK_LOG(4, "Version format different, consider as newer version.");
    return true;
  }
  for (size_t i : {2, 3, 0, 1}) {
    if (a[i] == b[i]) continue;
    return CompareDigits(LeadingDigits(a[i]), LeadingDigits(b[i])) > 0;
  }
  return false;
}

// ---- applications

void QLKUtil::setLaunchHooksForTesting(LaunchHooks hooks) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_hooks = std::move(hooks);
}

namespace {

// Returns a copy with the platform's functions in place of unset hooks, so callers can call each
// one without a check and without holding g_mu.
QLKUtil::LaunchHooks Hooks() {
  std::lock_guard<std::mutex> lock(g_mu);
  QLKUtil::LaunchHooks h = g_hooks;
  if (!h.sleep)
    h.sleep = [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); };
  if (!h.runningApplications) h.runningApplications = platform::RunningApplications;
  if (!h.applicationWithPid) h.applicationWithPid = platform::RunningApplicationWithPid;
  return h;
}

std::string WithoutTrailingSlash(std::string s) {
  if (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

std::optional<platform::RunningApplication> QLKUtil::runningApp(const std::string& appPath) {
  if (appPath.empty()) {
    QLK_LOG(4, "appPath null/empty when check runningApp:");
    return std::nullopt;
  }
  // An application package runs the executable Contents/MacOS/<name
  // without ".app">; a bundle of this platform names its own.
  std::string exe;
  {
    std::string base = WithoutTrailingSlash(appPath);
    // The trailing slash had to go first, or the name would be empty. Without a slash rfind gives
    // npos, and adding 1 wraps to 0, which takes the whole string. "/Applications/Foo.app/" gives
    // the name "Foo.app" and the executable "/Applications/Foo.app/Contents/MacOS/Foo".
    std::string name = base.substr(base.rfind('/') + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".app") == 0) {
      name.resize(name.size() - 4);
      std::error_code ec;
      // Resolves links in whatever part of the path exists and does not require the rest to exist.
      // With ec a failure leaves exe empty and does not throw.
      std::filesystem::path p = std::filesystem::weakly_canonical(base + "/Contents/MacOS/" + name, ec);
      if (!ec) exe = p.string();
    }
  }
  std::unique_ptr<platform::Bundle> bundle = platform::Bundle::Open(appPath);
  // Either identity is enough to search by; the search is given up only when both are missing.
  if (!bundle && exe.empty()) {
    QLK_LOG(2, "Can not get bundle obj with appPath: %s when check runningApp:", appPath.c_str());
    return std::nullopt;
  }
  const std::string url = bundle ? WithoutTrailingSlash("file://" + bundle->Path() + "/") : std::string();
  for (platform::RunningApplication& app : Hooks().runningApplications()) {
    // Both sides lose one trailing slash, so URLs that differ only in that still match.
    if (!url.empty() && !app.bundleURL.empty() && WithoutTrailingSlash(app.bundleURL) == url) return std::move(app);
    if (!exe.empty() && app.executablePath == exe) return std::move(app);
  }
  return std::nullopt;
}

std::optional<platform::RunningApplication> QLKUtil::launchAppWithExePath(const std::string& exePath,
                                                                          const std::vector<std::string>& args,
                                                                          TNDRError* error) {
  QLK_LOG(2, "Exe path: %s", exePath.c_str());
  LaunchHooks hooks = Hooks();
  std::string message;
  std::optional<platform::RunningApplication> app;
  struct stat st;
  if (exePath.empty() || stat(exePath.c_str(), &st) != 0) {
    message = "Component binary file not exists: " + exePath;
  } else {
    pid_t pid = platform::SpawnApplication(exePath, args);
    QLK_LOG(2, "Launch with pid: %i", static_cast<int>(pid));
    // The started program is on its own: only reaped, never waited on.
    platform::ReapWhenEnded(pid);
    if (pid < 1) {
      message = "Getting pid failed, probably launch app by NSTask failed.";
    } else {
      // One poll for each tenth of a second plus one more: a timeout of 3.0 would give 31. Each
      // round sleeps before it looks, so even an application that appears at once is found after
      // the first 0.1 s.
      const long polls = std::lround(qlk_launch_client_timeout_interval * 10) + 1;
      for (long i = 0; i < polls && !app; ++i) {
        hooks.sleep(0.1);
        app = hooks.applicationWithPid(pid);
        QLK_LOG(2, "app: %s", app ? app->executablePath.c_str() : "(null)");
      }
      if (!app) {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f", qlk_launch_client_timeout_interval);
        // A timeout does not end the started program; it may still be running although no
        // application is returned.
        message = std::string("Getting running app process timeout (more than ") + text + "s). Path: " + exePath;
      }
    }
  }
  QLK_LOG(2, "Launch result: %i", app ? 1 : 0);
  // The caller's error is written on failure only and keeps its old content after a successful
  // launch.
  if (!app && !message.empty() && error) *error = CommonError(message);
  return app;
}

// ---- texts

std::string QLKUtil::encodeURLString(const std::string& text) {
  std::string out;
  char hex[4];
  // The bytes are unsigned so that those from 0x80 up print as exactly two hex digits, which with
  // the percent sign and the terminator fill hex.
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      // Form encoding: a space becomes "+", and a real plus sign becomes %2B below, so the two
      // stay distinct. The two bytes of an e with acute accent become %C3%A9.
      out += '+';
    } else {
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string QLKUtil::trimLeadingCharactersInSet(const std::string& set, const std::string& text) {
  // The set is a list of single characters, not a prefix: "ab" trims "babc" to "c". A text made up
  // only of them gives "".
  size_t i = text.find_first_not_of(set);
  return i == std::string::npos ? "" : text.substr(i);
}

std::string QLKUtil::trimTrailingCharactersInSet(const std::string& set, const std::string& text) {
  size_t i = text.find_last_not_of(set);
  return i == std::string::npos ? "" : text.substr(0, i + 1);
}

// ---- JSON

QLKValue QLKUtil::JSONStringToObject(const std::string& text, TNDRError* error) {
  std::string prepared = Prepare(text);
  ValueBuilder builder;
  // Not strict, so anything after the first complete value is ignored: {"a":1} followed by other
  // text still reads as the object. Success is judged by done() and not by the reader's own
  // result.
  nlohmann::json::sax_parse(prepared, &builder, nlohmann::json::input_format_t::json, /*strict=*/false,
                            /*ignore_comments=*/true);
  if (builder.done()) return builder.take();
  if (error) *error = CommonError(builder.error().empty() ? "No JSON value." : builder.error());
  return QLKValue();
}

bool QLKUtil::objectToJSONString(const QLKValue& object, std::string* json, TNDRError* error) {
  if (!object.isDictionary() && !object.isArray()) {
    if (error)
      *error = CommonError("Error: Object type incorrect, only dictionary/array/string/number acceptable. " +
                           Describe(object));
    // On failure the output is emptied, so no earlier content can pass for a result.
    if (json) json->clear();
    return false;
  }
  std::string text = ToJson(object, 0).dump(2, ' ', /*ensure_ascii=*/true, nlohmann::json::error_handler_t::replace);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Outside strings JSON has no slash, so each one found is inside a text, where "\/" is a valid
    // escape: "a/b" becomes "a\/b".
    if (c == '/') out += '\\';
    out += c;
  }
  if (json) *json = std::move(out);
  return true;
}

// ---- log

void QLKUtil::logBrowserInfo(const std::string& infoCode) {
  if (infoCode.empty()) {
    QLK_LOG(4, "No infoCode value when try to log browser info. Maybe param 'regtype' param missed.");
    return;
  }
  size_t first = infoCode.find('%'), last = infoCode.rfind('%');
  // The part before the first percent sign is the code and the part after the last is the version:
  // "12%x%99.0" gives Chrome and 99.0. Without a percent sign the whole text serves as both.
  std::string code = infoCode.substr(0, first);
  std::string version = last == std::string::npos ? infoCode : infoCode.substr(last + 1);
  std::string browser = code == "9" ? "Firefox" : code == "10" ? "Safari" : code == "12" ? "Chrome" : "unknown (type: " + code + ")";
  QLK_LOG(2, "Launch info     -     Browser: %s, version: %s", browser.c_str(), version.c_str());
}

void QLKUtil::setRemoteLogRequesterForTesting(Requester requester) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_requester = std::move(requester);
}

void QLKUtil::remoteLog(int32_t code) { remoteLog(code, "", kQLKRemoteLogNoRefNum); }

void QLKUtil::remoteLog(int32_t code, int32_t refNum4) { remoteLog(code, "", refNum4); }

void QLKUtil::remoteLog(int32_t code, const std::string& optInfo1, int32_t refNum4) {
  QLK_TRACE(kClass);
  QLK_LOG(2, "Remote log begin: %i", code);
  TNDRLogger& logger = TNDRLogger::sharedLogger();
  std::string base = logger.remoteLogURL();
  if (base.empty()) {
    QLK_LOG(8, "Remote log for %i failed. No remote log base URL in QLKLogger.", code);
    return;
  }
  // The report carries the log cache: never in the clear.
  if (base.size() < 8 || !std::equal(base.begin(), base.begin() + 8, "https://", [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
      })) {
    QLK_LOG(8, "Remote log for %i failed. The remote log base URL is not https.", code);
    return;
  }
  // Parameters are added with "&", so the base URL must already contain the start of its query.
  std::string url = base + "&ErrorCode=" + std::to_string(code);
  if (!optInfo1.empty()) url += "&OptInfo1=" + encodeURLString(optInfo1);
  std::string cache = logger.remoteLogCache();
  if (!cache.empty()) {
    // Cut by characters before encoding, so neither a UTF-8 sequence nor a percent escape is
    // split.
    url += "&OptInfo3=" + encodeURLString(FirstCharacters(cache, kQLKRemoteLogCacheShare));
    // Cleared once it is in the URL, so the next report does not repeat it.
    logger.setRemoteLogCache("");
  }
  if (refNum4 != kQLKRemoteLogNoRefNum) url += "&RefNum4=" + std::to_string(refNum4);

  Requester requester;
  {
    std::lock_guard<std::mutex> lock(g_mu);
    // Copied so that the request runs without the lock; a requester that calls back into these
    // helpers would otherwise deadlock.
    requester = g_requester;
  }
  // Both handlers hold their own copies of code and url, as they may run after this function has
  // returned.
  TNDRDataCompleteBlock complete = [code, url](const std::vector<std::uint8_t>&) {
    QLK_LOG(2, "Remote log success: %i", code);
    QLK_LOG(1, "Remote log URL: %s", url.c_str());
  };
  TNDRErrorBlock failed = [code, url](const TNDRError& e) {
    QLK_LOG(8, "Remote log failed: %i. Info: %s (%ld) %s", code, e.domain.c_str(), e.code,
            e.localizedDescription.c_str());
    QLK_LOG(1, "Remote log URL: %s", url.c_str());
  };
  if (requester) {
    requester(url, std::move(complete), std::move(failed));
  } else {
    TNDRNetwork::sharedInstance().requestWithURL(url, std::move(complete), std::move(failed), nullptr);
  }
}
