#include "embedded/inlayplayer/flash/flash_runtime_page.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string_view>

#include "embedded/inlayplayer/flash/flash_page.h"
#include "embedded/inlayplayer/inlay_helpers.h"
#include "platform/base/encoding.h"
#include "platform/base/file_io.h"
#include "platform/ui/web_view.h"

namespace {

constexpr char kRuntimeFile[] = "awayfl-player.umd.js";
constexpr char kBridgeFile[] = "flash_bridge.js";
constexpr uint64_t kScriptLimit = 64ull << 20;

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
  if (folder.empty() || !platform::ReadFile(folder + "/" + kRuntimeFile, kScriptLimit, scripts->runtime, &error) ||
      !platform::ReadFile(folder + "/" + kBridgeFile, kScriptLimit, scripts->bridge, &error)) {
    std::fprintf(stderr,
                 "Flash movies show a notice: the Flash runtime is not installed (run scripts/setup, which installs "
                 "the npm package @awayfl/awayfl-player, then build again)\n");
    InlayTrace(4, "CPDFlashView: the Flash runtime is not installed; Flash movies show a notice");
    return nullptr;
  }
  cache.scripts = std::move(scripts);
  return cache.scripts.get();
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
  last_told_ = std::chrono::steady_clock::now();
}

void CPDFlashRuntimeElement::Told(const std::string& message) {
  last_told_ = std::chrono::steady_clock::now();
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
