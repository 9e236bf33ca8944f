// A channel plug-in for the player framework's tests. It logs every record,
// command and data answer it receives (PfwTestChannel_TakeLog), keeps the
// last play time (PfwTestChannel_LastTime), and reacts to raw payloads:
//   "color=RRGGBB"          fills its view with that colour
//   "req=FILE,OFFSET,LENGTH" asks the host for that range of a data file
//   "oldnotice"             sends a range notice whose size is the 32-bit one
//   "stall"                 tells the host it must wait for data
//   "needreq=FILE,OFFSET,LENGTH" makes every later data need request that range
//   "answer=N"              answers that record N
//   "lost=TEXT"             says it plays on without a record (TEXT; \t is sent as a tab)
// PfwTestChannel_SetTakesEveryChannel makes it take every channel's
// records, as one instance serving several channels does.
// PfwTestChannel_Ready reports it ready again; PfwTestChannel_FailCommand
// (or PFW_TEST_FAIL_COMMAND in the environment) makes one play command
// answer an error; PfwTestChannel_SetKeepsWiring keeps its wiring on a
// clear, as a plug-in with one adapter per instance does.
// PfwTestChannel_SetSessionKey hands a session key to the recorded-session
// reader, found loaded by identifier, as the media plug-ins do.
// It reports readiness after a jump (unless told not to), and its data
// range on sub code 2006,
// as the text channels do.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "outside/playercontract/qvx_cc_interface.h"
#include "outside/playercontract/qvx_pdu.h"
#include "platform/base/bundle.h"
#include "platform/base/export.h"
#include "platform/ui/view.h"
#include "recdecode/qvxsess/IMmSessionReader.h"

namespace {

std::string g_log;
uint32_t g_last_time = kQVXNoTime;

uint64_t g_time_calls = 0;
uint32_t g_fail_command = 0;
bool g_keeps_wiring = false;
bool g_ready_on_jump = true;
bool g_every_channel = false;

uint32_t FailingCommand() {
  if (g_fail_command != 0) return g_fail_command;
  const char* env = std::getenv("PFW_TEST_FAIL_COMMAND");
  return env != nullptr ? static_cast<uint32_t>(std::strtoul(env, nullptr, 10)) : 0;
}

void Log(const std::string& line) { g_log += line + "\n"; }

// The bytes as text, a NUL as \0 (the log is taken as a C string).
std::string Printable(const uint8_t* bytes, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += bytes[i] == 0 ? std::string("\\0") : std::string(1, char(bytes[i]));
  return out;
}

class ColorView : public platform::ui::View {
 public:
  void SetColor(platform::gfx::Color c) {
    color_ = c;
    has_color_ = true;
    SetNeedsDisplay();
  }
  void Draw(platform::gfx::Context& context, const platform::gfx::Rect&) override {
    if (!has_color_) return;
    context.SetFillColor(color_);
    context.FillRect(bounds());
  }

 private:
  platform::gfx::Color color_;
  bool has_color_ = false;
};

class TestChannel : public IQVXCCPSESink, public IQVXPlayCCCtl {
 public:
  explicit TestChannel(platform::ui::View* parent) {
    if (parent == nullptr) return;
    auto view = std::make_unique<ColorView>();
    view->SetFrame(parent->bounds());
    view->SetAutoresizingMask(platform::ui::View::kFillSuperview);
    view_ = view.get();
    // Borrowed by the parent: deleting the instance takes it out of the tree.
    parent->AddSubview(view_);
    owned_view_ = std::move(view);
  }

  int NotifyRequestData(uint32_t requestId, uint32_t sessionId, uint32_t startTime, uint32_t endTime,
                        int download) override {
    (void)requestId;
    Log("need session=" + std::to_string(sessionId) + " from=" + std::to_string(startTime) +
        " to=" + std::to_string(endTime) + " download=" + std::to_string(download));
    if (need_request_) Request(*need_request_);
    return 0;
  }

  int OnDataIndication(uint32_t channelId, uint32_t subCode, uint32_t kind, uint32_t length,
                       const unsigned char* bytes) override {
    if (channelId != channel_ && !g_every_channel) return 1;
    if (bytes == nullptr || length == 0) {
      Log("rec sub=" + std::to_string(subCode) + " empty");
      return 0;
    }
    std::string line = "rec sub=" + std::to_string(subCode) + " kind=" + std::to_string(kind);
    std::string react;
    if (kind == QVX_PSE_SEND_CC_RAW_DATA) {
      CPSESendRawPDU raw;
      if (QVXPduFromBytes(raw, bytes, length) == 1) {
        const std::string text(reinterpret_cast<const char*>(raw.GetData()), raw.GetDataLen());
        line += " t=" + std::to_string(raw.GetTimeStamp()) + " text=" + text;
        Track(raw.GetTimeStamp());
        react = text;
      }
    } else if (kind == QVX_PSE_SEND_CC_INIT_DATA) {
      CPSESendInitPDU init;
      if (QVXPduFromBytes(init, bytes, length) == 1) {
        line += " session=" + std::to_string(init.GetSessionId()) +
                " file=" + std::to_string(init.GetFileId()) + " end=" + (init.IsEnd() ? "1" : "0") +
                " data=" + Printable(init.GetData(), init.GetDataLen());
      }
    } else if (kind == QVX_PSE_SEND_CC_SYNC_DATA) {
      CPSESendSyncPDU sync;
      if (QVXPduFromBytes(sync, bytes, length) == 1) line += " sync=" + std::to_string(sync.GetSyncTime());
    } else {
      line += " len=" + std::to_string(length);
    }
    Log(line);
    React(react);
    unsigned answer = 0;
    if (std::sscanf(react.c_str(), "answer=%u", &answer) == 1) return static_cast<int>(answer);
    if ((subCode == QVX_PFW_SUBCODE_END_OF_DATA || react == "oldnotice") && hostSink_ != nullptr &&
        first_ <= last_) {
      const uint32_t payload[4] = {first_, last_, 0, 0};
      tagQVXNotifyRecord notice;
      notice.size = react == "oldnotice" ? 24 : sizeof notice;
      notice.command = QVX_NOTICE_SESSION_RANGE;
      notice.param = channel_;
      notice.dataLength = 16;
      notice.data = payload;
      hostSink_->NotifyCommand(1, &notice);
    }
    return 0;
  }

  int SetCurPlayTime(uint32_t playTime) override {
    g_last_time = playTime;
    ++g_time_calls;
    return 0;
  }

  int HandlePlayCmd(uint32_t command, uint32_t value) override {
    Log("cmd " + std::to_string(command) + " " + std::to_string(value));
    // Like a channel that forgets its wiring on a clear: no record is taken
    // until QVXInitCCInterface is called again.
    if (command == QVX_PFW_CC_CMD_CLEAR && !g_keeps_wiring) channel_ = 0;
    if (command == QVX_PFW_CC_CMD_JUMP && hostCtl_ != nullptr && g_ready_on_jump) hostCtl_->OnPlayReady(channel_);
    return command == FailingCommand() ? 1001 : 1;
  }
  int HandleCtlInfo(uint32_t, uintptr_t, uint32_t, const unsigned char*) override { return 1; }

  void Ready() {
    if (hostCtl_ != nullptr) hostCtl_->OnPlayReady(channel_);
  }

  void Wire(uint32_t channel, IQVXCCPSECtl* ctl, IQVXPlayCCSink* sink) {
    channel_ = channel;
    hostCtl_ = ctl;
    hostSink_ = sink;
  }

 private:
  void Track(uint32_t t) {
    if (first_ > t) first_ = t;
    if (last_ < t || last_ == kQVXNoTime) last_ = t;
  }
  void React(const std::string& text) {
    unsigned r = 0, g = 0, b = 0, file = 0, offset = 0, length = 0, code = 0;
    if (text == "stall" && hostCtl_ != nullptr) {
      hostCtl_->NeedWait4MoreData(channel_);
    } else if (std::sscanf(text.c_str(), "color=%2x%2x%2x", &r, &g, &b) == 3 && view_ != nullptr) {
      view_->SetColor(platform::gfx::Color::FromRgba8(static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                                                      static_cast<uint8_t>(b)));
    } else if (std::sscanf(text.c_str(), "req=%u,%u,%u", &file, &offset, &length) == 3) {
      Request(tagReqFileInfo{file, offset, length});
    } else if (std::sscanf(text.c_str(), "needreq=%u,%u,%u", &file, &offset, &length) == 3) {
      need_request_ = tagReqFileInfo{file, offset, length};
    } else if ((text.rfind("lost=", 0) == 0 || std::sscanf(text.c_str(), "lostcode=%u", &code) == 1) &&
               hostSink_ != nullptr) {
      // "lost=WHAT" tells the loss by the record's kind, "lostcode=N WHAT"
      // by a code of the plug-in's own.
      std::string what = code != 0 ? text.substr(text.find(' ') + 1) : text.substr(5);
      for (size_t at; (at = what.find("\\t")) != std::string::npos;) what.replace(at, 2, "\t");
      tagQVXNotifyRecord notice;
      notice.size = sizeof notice;
      notice.command = QVX_NOTICE_RECORD_LOST;
      notice.param = code != 0 ? code : QVX_PSE_SEND_CC_RAW_DATA;
      notice.dataLength = static_cast<uint32_t>(what.size());
      notice.data = what.data();
      hostSink_->NotifyCommand(1, &notice);
    }
  }
  void Request(tagReqFileInfo info) {
    if (hostCtl_ == nullptr) return;
    CRequestPSERawPDU request;
    request.SetRequestInfo(77, 1, &info);
    std::vector<uint8_t> bytes = QVXPduToBytes(request);
    const int result = hostCtl_->RequestChannelData(1, 77, 0, 0, QVX_PSE_REQUEST_RAW_DATA,
                                                   static_cast<uint32_t>(bytes.size()), bytes.data());
    Log("request " + std::to_string(result));
  }

  uint32_t channel_ = 0;
  std::optional<tagReqFileInfo> need_request_;
  IQVXCCPSECtl* hostCtl_ = nullptr;
  IQVXPlayCCSink* hostSink_ = nullptr;
  ColorView* view_ = nullptr;
  std::unique_ptr<ColorView> owned_view_;
  uint32_t first_ = kQVXNoTime;
  uint32_t last_ = kQVXNoTime;
};

TestChannel* g_current = nullptr;

}  // namespace

extern "C" {

QVX_EXPORT void* QVXNewInstance(uintptr_t parentView) {
  g_current = new TestChannel(reinterpret_cast<platform::ui::View*>(parentView));
  Log(std::string("new parent=") + (parentView != 0 ? "yes" : "no"));
  return g_current;
}

QVX_EXPORT int QVXInitCCInterface(uint32_t channelId, void* instance, IQVXCCPSECtl* hostCtl,
                                  IQVXPlayCCSink* hostSink, IQVXCCPSESink** outSink,
                                  IQVXPlayCCCtl** outCtl) {
  if (instance == nullptr || instance != g_current) return 0;
  g_current->Wire(channelId, hostCtl, hostSink);
  *outSink = g_current;
  *outCtl = g_current;
  Log("init ch=" + std::to_string(channelId));
  return 0;
}

QVX_EXPORT void QVXDeleteInstance(void* instance) {
  if (instance == nullptr || instance != g_current) return;
  delete g_current;
  g_current = nullptr;
  Log("delete");
}

QVX_EXPORT int QVXClearAll(void* instance) { return instance == g_current ? 0 : 1; }

QVX_EXPORT const char* PfwTestChannel_TakeLog() {
  static std::string taken;
  taken.swap(g_log);
  g_log.clear();
  return taken.c_str();
}

QVX_EXPORT uint32_t PfwTestChannel_LastTime() { return g_last_time; }

// Time updates since the last call.
QVX_EXPORT uint64_t PfwTestChannel_TakeTimeCalls() { return std::exchange(g_time_calls, 0); }

QVX_EXPORT void PfwTestChannel_Ready() {
  if (g_current != nullptr) g_current->Ready();
}

// 0: no command fails.
QVX_EXPORT void PfwTestChannel_FailCommand(uint32_t command) { g_fail_command = command; }

QVX_EXPORT void PfwTestChannel_SetKeepsWiring(int keeps) { g_keeps_wiring = keeps != 0; }
QVX_EXPORT void PfwTestChannel_SetTakesEveryChannel(int every) { g_every_channel = every != 0; }

// 0: a jump is not answered with a play-ready call (PfwTestChannel_Ready does it).
QVX_EXPORT void PfwTestChannel_SetReadyOnJump(int ready) { g_ready_on_jump = ready != 0; }

// SetMmEncryInfo's answer, or -100 when the reader is not loaded and -101
// when it lacks the export.
QVX_EXPORT int PfwTestChannel_SetSessionKey() {
  platform::Bundle* reader = platform::Bundle::FindLoaded(kQVXSessBundleIdentifier);
  if (reader == nullptr) return -100;
  auto set_key = reader->GetFunctionAs<SetMmEncryInfoProc>("SetMmEncryInfo");
  if (set_key == nullptr) return -101;
  static const char kRandom[] = "test-session-random";
  return set_key(1001, 2002, 3003, kRandom, static_cast<int>(sizeof kRandom - 1), 1, nullptr, 0);
}

}  // extern "C"
