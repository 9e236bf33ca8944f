#include "embedded/inlayplayer/flash/flash_runtime_page.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "embedded/inlayplayer/flash/flash_page.h"
#include "embedded/inlayplayer/inlay_helpers.h"
#include "embedded/inlayplayer/inlay_player_app.h"
#include "platform/base/encoding.h"
#include "platform/base/file_io.h"
#include "platform/base/run_loop.h"
#include "platform/ui/web_view.h"

namespace {

constexpr char kRuntimeFile[] = "awayfl-player.umd.js";
constexpr char kBridgeFile[] = "flash_bridge.js";
constexpr char kGuardFile[] = "flash_guard.js";
constexpr char kLibrariesFolder[] = "builtins";
constexpr uint64_t kScriptLimit = 64ull << 20;

// The runtime's ways out of the page, as this version of it has them, and
// what takes each over: its older script machine's external call (which
// looks the name up from the window down and calls what it finds) and its
// newer one's (which evaluates a text the movie's name is part of).
struct Way {
  std::string_view from;
  std::string_view to;
  size_t count;
};
constexpr Way kWays[] = {
    {R"(var o=e.split("."),s=window;for(r=0;r<o.length;r++)s=s[o[r]];return s.apply(window,i))",
     "return qvxGuard.call(e,i)", 1},
    {"try{return window.eval(e)}", "try{return qvxGuard.evaluate(e)}", 1},
};

size_t Count(const std::string& text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

std::string& TestFolder() {
  static std::string folder;
  return folder;
}

struct Loaded {
  bool tried = false;
  std::unique_ptr<FlashRuntimeScripts> scripts;
};

Loaded& Cache() {
  static Loaded loaded;
  return loaded;
}

// A script string literal of text. The engine takes the script as UTF-8
// and drops a script that is not: a byte that is not UTF-8 becomes U+FFFD.
std::string ScriptString(const std::string& text) {
  std::string out = "\"";
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char u = static_cast<unsigned char>(text[i]);
    if (u < 0x80) {
      if (u == '"' || u == '\\') {
        out += '\\';
        out += static_cast<char>(u);
      } else if (u < 0x20 || u == 0x7f) {
        char esc[8];
        std::snprintf(esc, sizeof esc, "\\u%04x", u);
        out += esc;
      } else {
        out += static_cast<char>(u);
      }
      ++i;
      continue;
    }
    const size_t n = u >= 0xf0 ? 4 : u >= 0xe0 ? 3 : u >= 0xc0 ? 2 : 1;
    const std::string_view seq(text.data() + i, std::min(n, text.size() - i));
    if (n == 1 || seq.size() != n || !platform::text::IsValidUtf8(seq)) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    // Line and paragraph separators end a line inside older script literals.
    if (seq == "\xe2\x80\xa8")
      out += "\\u2028";
    else if (seq == "\xe2\x80\xa9")
      out += "\\u2029";
    else
      out += seq;
    i += n;
  }
  return out + "\"";
}

std::string NumberText(double n) {
  if (std::isnan(n)) return "NaN";
  if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, r.ptr);
}

}  // namespace

const FlashRuntimeScripts* LoadFlashRuntimeScripts() {
  Loaded& cache = Cache();
  if (cache.tried) return cache.scripts.get();
  cache.tried = true;
  const std::string folder = TestFolder().empty() ? FlashResourcesFolder() : TestFolder();
  auto scripts = std::make_unique<FlashRuntimeScripts>();
  platform::FileReadError error;
  std::string runtime, guard;
  if (folder.empty() || !platform::ReadFile(folder + "/" + kRuntimeFile, kScriptLimit, runtime, &error) ||
      !platform::ReadFile(folder + "/" + kGuardFile, kScriptLimit, guard, &error) ||
      !platform::ReadFile(folder + "/" + kBridgeFile, kScriptLimit, scripts->bridge, &error)) {
    std::fprintf(stderr,
                 "Flash movies show a notice: the Flash runtime is not installed (run scripts/setup, which installs "
                 "the npm package @awayfl/awayfl-player, then build again)\n");
    InlayTrace(4, "CPDFlashView: the Flash runtime is not installed; Flash movies show a notice");
    return nullptr;
  }
  // The libraries, when all of them are there.
  std::map<std::string, std::string> libraries;
  for (const char* name : kFlashRuntimeLibraries) {
    const std::string path = folder + "/" + kLibrariesFolder + "/" + name;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
      libraries.clear();
      break;
    }
    libraries[name] = "file://" + AddPercentEscapes(path);
  }
  std::optional<std::string> guarded = GuardFlashRuntime(runtime, guard, libraries);
  if (!guarded) {
    std::fprintf(stderr,
                 "Flash movies show a notice: the installed Flash runtime is not the version this player guards "
                 "(run scripts/setup, which installs the pinned version, then build again)\n");
    InlayTrace(4, "CPDFlashView: the Flash runtime's ways out are not where they were; Flash movies show a notice");
    return nullptr;
  }
  scripts->runtime = std::move(*guarded);
  for (const auto& [name, url] : libraries) scripts->libraries.push_back(url);
  cache.scripts = std::move(scripts);
  return cache.scripts.get();
}

std::optional<std::string> GuardFlashRuntime(const std::string& runtime, const std::string& guard,
                                             const std::map<std::string, std::string>& libraries) {
  for (const Way& way : kWays)
    if (Count(runtime, way.from) != way.count) return std::nullopt;
  std::string patched = runtime;
  for (const Way& way : kWays) {
    std::string out;
    out.reserve(patched.size());
    size_t from = 0;
    for (size_t at = patched.find(way.from); at != std::string::npos; at = patched.find(way.from, from)) {
      out.append(patched, from, at - from);
      out += way.to;
      from = at + way.from.size();
    }
    out.append(patched, from, std::string::npos);
    patched = std::move(out);
  }
  std::string names = "{";
  for (const auto& [name, url] : libraries) {
    if (names.size() > 1) names += ", ";
    names += ScriptString(name) + ": " + ScriptString(url);
  }
  names += "}";
  // The guard and the fetch the runtime sees are names of this function,
  // not of the page: nothing of the page reaches or replaces them.
  return "(function () {\nvar qvxGuard = " + guard + "\n(" + names + ");\nvar fetch = qvxGuard.fetch;\n" + patched +
         "\n;window.awayflplayer = awayflplayer;\n})();\n";
}

std::optional<FlashLoaded> ParseFlashLoaded(std::string_view message) {
  static constexpr std::string_view kLoaded = "loaded ";
  if (message.size() > kFlashMessageLimit || message.substr(0, kLoaded.size()) != kLoaded) return std::nullopt;
  const char* p = message.data() + kLoaded.size();
  const char* const end = message.data() + message.size();
  FlashLoaded loaded;
  auto r = std::from_chars(p, end, loaded.frames);
  if (r.ec != std::errc() || r.ptr == end || *r.ptr != ' ' || loaded.frames < 0 || loaded.frames > 65535)
    return std::nullopt;
  p = r.ptr + 1;
  if (p == end || *p == '-' || *p == '+') return std::nullopt;
  const auto d = std::from_chars(p, end, loaded.rate);
  if (d.ec != std::errc() || d.ptr != end || !(loaded.rate > 0 && loaded.rate <= 256)) return std::nullopt;
  return loaded;
}

std::optional<FlashTick> ParseFlashTick(std::string_view answer) {
  if (answer.size() > kFlashMessageLimit) return std::nullopt;
  const char* p = answer.data();
  const char* const end = answer.data() + answer.size();
  int fields[4] = {};
  for (int i = 0; i < 4; ++i) {
    const auto r = std::from_chars(p, end, fields[i]);
    if (r.ec != std::errc() || (i < 3 ? (r.ptr == end || *r.ptr != ' ') : r.ptr != end)) return std::nullopt;
    p = r.ptr + 1;
  }
  const int next = fields[3];
  if (fields[0] < 0 || fields[0] > 65534 || fields[1] < 0 || fields[1] > 1 || fields[2] < 0 || fields[2] > 1 ||
      !(next == -1 || (next >= 1 && next <= 3600000)))
    return std::nullopt;
  return FlashTick{fields[0], fields[1] == 1, fields[2] == 1, next};
}

int FlashTickFloorMs(double rate) {
  if (!(rate > 0)) return 1;
  // Half a frame, at most half an hour's: a rate of next to nothing
  // cannot ask for more than an int holds.
  return std::max(1, static_cast<int>(std::min(500.0 / std::min(rate, 256.0), 1800000.0)));
}

std::string FlashMoviePath(const std::string& url) {
  static constexpr std::string_view kFile = "file://";
  if (url.compare(0, kFile.size(), kFile) != 0 || url.size() <= kFile.size() || url[kFile.size()] != '/') return {};
  return ReplacePercentEscapes(url.substr(kFile.size()));
}

std::string FlashMovieRefusal(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  uint8_t head[12] = {};
  struct stat st {};
  const ssize_t got = ::fstat(fd, &st) == 0 ? ::pread(fd, head, sizeof head, 0) : -1;
  ::close(fd);
  if (got < 8) return {};
  const bool zlib = head[0] == 'C', lzma = head[0] == 'Z';
  if (!(zlib || lzma) || head[1] != 'W' || head[2] != 'S') return {};
  // The length of the whole movie once inflated, its 8 bytes of header
  // included; the body is what follows them (for LZMA, its own compressed
  // length and properties first).
  const uint64_t claimed =
      uint64_t(head[4]) | uint64_t(head[5]) << 8 | uint64_t(head[6]) << 16 | uint64_t(head[7]) << 24;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  const uint64_t body = size - 8;
  const std::string said = "its header claims " + std::to_string(claimed) + " bytes";
  if (claimed > kFlashMovieLimit)
    return said + ", more than the " + std::to_string(kFlashMovieLimit >> 20) + " MB a movie may have";
  // Deflate gives at most 1032 bytes a byte (258-byte copies of a bit or two).
  if (zlib && claimed > 8 && (claimed - 8) / 1032 > body + 64)
    return said + ", more than its " + std::to_string(body) + " compressed bytes can hold";
  if (lzma && got == ssize_t(sizeof head)) {
    const uint64_t packed =
        uint64_t(head[8]) | uint64_t(head[9]) << 8 | uint64_t(head[10]) << 16 | uint64_t(head[11]) << 24;
    if (size < 17 || packed > size - 17)
      return "its compressed body claims " + std::to_string(packed) + " bytes, more than the file's " +
             std::to_string(size < 17 ? 0 : size - 17) + " after its header";
  }
  // LZMA gives at most about 8300 bytes a byte (273-byte copies of the
  // last distance, each coded in about a quarter of a bit): twice that.
  if (lzma) {
    const uint64_t packed_body = size < 17 ? 0 : size - 17;
    if (claimed > 8 && (claimed - 8) / 16384 > packed_body + 64)
      return said + ", more than its " + std::to_string(packed_body) + " compressed bytes can hold";
  }
  return {};
}

namespace {

// Tags that change nothing a later frame shows but through the timeline:
// definitions, placing and removing, labels, sounds started, and what
// only describes the movie.
constexpr uint16_t kTimelineTags[] = {0,  1,  2,  4,  5,  6,  8,  9,  10, 11, 13, 14, 15, 20, 21, 22, 24, 28, 32, 33,
                                      35, 36, 37, 43, 46, 48, 56, 62, 73, 74, 75, 77, 78, 83, 84, 86, 88, 89, 90, 91};

uint32_t Le32(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The tags up to their End tag; in a sprite (inside), its own.
bool TagsFollowTheTimeline(std::span<const uint8_t> tags, bool inside) {
  size_t at = 0;
  while (tags.size() - at >= 2) {
    const uint16_t head = uint16_t(tags[at] | tags[at + 1] << 8);
    at += 2;
    const uint16_t code = head >> 6;
    uint64_t length = head & 0x3f;
    if (length == 0x3f) {
      if (tags.size() - at < 4) return false;
      length = Le32(tags, at);
      at += 4;
    }
    if (length > tags.size() - at) return false;
    const std::span<const uint8_t> body = tags.subspan(at, size_t(length));
    at += size_t(length);
    switch (code) {
      case 0: return true;
      case 26:  // PlaceObject2 and 3: clip actions
      case 70:
        if (body.empty() || (body[0] & 0x80) != 0) return false;
        break;
      case 39: {  // DefineSprite: id, frame count, its tags
        if (inside || body.size() < 4 || (body[2] | body[3] << 8) > 1) return false;
        if (!TagsFollowTheTimeline(body.subspan(4), true)) return false;
        break;
      }
      case 69:  // FileAttributes: ActionScript 3
        if (inside || body.empty() || (body[0] & 0x08) != 0) return false;
        break;
      default:
        if (!std::binary_search(std::begin(kTimelineTags), std::end(kTimelineTags), code)) return false;
    }
  }
  return false;
}

}  // namespace

bool SwfFollowsItsTimeline(std::span<const uint8_t> movie) {
  if (movie.size() < 8 || movie[1] != 'W' || movie[2] != 'S' || (movie[0] != 'F' && movie[0] != 'C')) return false;
  const uint64_t claimed = Le32(movie, 4);
  if (claimed < 8 || claimed > kFlashMovieScanLimit) return false;
  std::vector<uint8_t> inflated;
  std::span<const uint8_t> body = movie.subspan(8);
  if (movie[0] == 'C') {
    inflated.resize(size_t(claimed - 8));
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(body.data());
    z.avail_in = static_cast<uInt>(std::min<size_t>(body.size(), UINT32_MAX));
    z.next_out = inflated.data();
    z.avail_out = static_cast<uInt>(inflated.size());
    const int rc = inflate(&z, Z_FINISH);
    const size_t made = inflated.size() - z.avail_out;
    inflateEnd(&z);
    if (rc != Z_STREAM_END && !((rc == Z_OK || rc == Z_BUF_ERROR) && z.avail_out == 0)) return false;
    body = std::span<const uint8_t>(inflated.data(), made);
  } else if (body.size() > claimed - 8) {
    body = body.first(size_t(claimed - 8));
  }
  // The stage's rectangle (5 bits of field width, then four fields), the
  // rate and the frame count come before the tags.
  if (body.empty()) return false;
  const size_t rect = (5 + 4 * size_t(body[0] >> 3) + 7) / 8;
  if (body.size() < rect + 4) return false;
  return TagsFollowTheTimeline(body.subspan(rect + 4), false);
}

bool FlashMovieFollowsItsTimeline(const std::string& path) {
  std::vector<uint8_t> movie;
  if (path.empty() || !platform::ReadFile(path, kFlashMovieScanLimit, movie)) return false;
  return SwfFollowsItsTimeline(movie);
}

void SetFlashRuntimeFolderForTesting(const std::string& folder) {
  TestFolder() = folder;
  Cache() = Loaded{};
}

std::string FlashScriptText(const FlashScriptValue& value) {
  switch (value.kind) {
    case FlashScriptValue::Kind::kNumber: return NumberText(value.number);
    case FlashScriptValue::Kind::kString: return value.text;
    case FlashScriptValue::Kind::kBool: return value.boolean ? "true" : "false";
    case FlashScriptValue::Kind::kUndefined: break;
  }
  return {};
}

std::string FlashScriptCall(const std::string& name, const std::vector<FlashScriptValue>& args) {
  std::string call = name + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) call += ", ";
    const FlashScriptValue& a = args[i];
    switch (a.kind) {
      case FlashScriptValue::Kind::kNumber: call += NumberText(a.number); break;
      case FlashScriptValue::Kind::kString: call += ScriptString(a.text); break;
      case FlashScriptValue::Kind::kBool: call += a.boolean ? "true" : "false"; break;
      case FlashScriptValue::Kind::kUndefined: call += "undefined"; break;
    }
  }
  return call + ")";
}

FlashScriptValue CPDFlashRuntimeElement::Run(const std::string& call) {
  if (stuck_) return {};
  const std::string script = clock_ ? "window.qvxFlashClock = " + NumberText(clock_()) + "; " + call : call;
  // Shared with the answer, which may come after the wait has given up.
  struct Answer {
    bool answered = false;
    FlashScriptValue value;
  };
  auto answer = std::make_shared<Answer>();
  page_.EvaluateScriptValue(script, [answer](platform::ui::ScriptValue v) {
    answer->answered = true;
    switch (v.kind) {
      case platform::ui::ScriptValue::Kind::kNumber: answer->value = FlashScriptValue::Number(v.number); break;
      case platform::ui::ScriptValue::Kind::kString: answer->value = FlashScriptValue::String(std::move(v.text)); break;
      case platform::ui::ScriptValue::Kind::kBool: answer->value = FlashScriptValue::Bool(v.boolean); break;
      case platform::ui::ScriptValue::Kind::kNone: break;
    }
  });
  if (!page_.RunUntil([answer] { return answer->answered; }, kCallLimit)) {
    stuck_ = true;
    // Said by the owner, which knows the movie.
    InlayTrace(4, "CPDFlashView: the page did not answer " + platform::text::TextForMessages(call) +
                      " in time; its scripts are ended");
    if (auto stuck = std::move(on_stuck_)) stuck();
    return {};
  }
  return answer->value;
}

FlashScriptValue CPDFlashRuntimeElement::CallFunction(const std::string& name,
                                                      const std::vector<FlashScriptValue>& args) {
  if (stuck_) return {};
  // Only the page's own functions, as a window script object calls them.
  // A movie page's functions return nothing: the call is sent and not
  // waited for (the page runs scripts in the order sent, so what is asked
  // next sees it), and the run loop does not run in the middle of the
  // caller's work.
  std::string call = "typeof " + name + " === 'function' ? " + FlashScriptCall(name, args) + " : undefined";
  if (told_state_) {
    call = "window.qvxFlashAsked = " + std::to_string(++asked_) + "; " + call;
    if (name == "StartMovie") playing_ = frames_ > 0;
    if (name == "PauseMovie") playing_ = false;
    if (name == "GotoFrame" && !args.empty() && args[0].IsNumber() && args[0].number >= 0 && frames_ > 0)
      frame_ = static_cast<int>(std::min<double>(args[0].number, frames_ - 1));
  }
  page_.EvaluateScriptValue(clock_ ? "window.qvxFlashClock = " + NumberText(clock_()) + "; " + call : call, nullptr);
  return {};
}

void CPDFlashRuntimeElement::AnswerFromToldState(int frames) {
  told_state_ = true;
  frames_ = std::max(0, frames);
  frame_ = 0;
  playing_ = false;
  last_told_ = platform::RunLoop::Current().Now();
}

void CPDFlashRuntimeElement::Told(const std::string& message) {
  last_told_ = platform::RunLoop::Current().Now();
  // "state FRAME PLAYING ASKED"; anything else, or a number out of range,
  // tells nothing.
  static constexpr std::string_view kState = "state ";
  if (message.compare(0, kState.size(), kState) != 0) return;
  const char* p = message.data() + kState.size();
  const char* const end = message.data() + message.size();
  int frame = 0, playing = 0;
  unsigned asked = 0;
  for (auto* field : {&frame, &playing}) {
    const auto r = std::from_chars(p, end, *field);
    if (r.ec != std::errc() || r.ptr == end || *r.ptr != ' ') return;
    p = r.ptr + 1;
  }
  const auto r = std::from_chars(p, end, asked);
  if (r.ec != std::errc() || r.ptr != end) return;
  // A state from before the last call does not know of it.
  if (asked < asked_) return;
  told_asked_ = asked;
  frame_ = frames_ > 0 ? std::clamp(frame, 0, frames_ - 1) : 0;
  playing_ = playing != 0;
}

std::string CPDFlashRuntimeElement::Evaluate(const std::string& expression) {
  if (told_state_ && !stuck_) {
    static const std::string kMovie = "document.getElementById('movie').";
    if (expression == kMovie + "IsPlaying()") return playing_ ? "true" : "false";
    if (expression == kMovie + "TotalFrames()") return std::to_string(frames_);
    if (expression == kMovie + "CurrentFrame()") return frames_ > 0 ? std::to_string(frame_) : std::string();
    if (expression == kMovie + "Rewind()") {
      page_.EvaluateScriptValue("window.qvxFlashAsked = " + std::to_string(++asked_) + "; " + expression, nullptr);
      if (frames_ > 0) frame_ = 0;
      return {};
    }
  }
  return FlashScriptText(Run(expression));
}
