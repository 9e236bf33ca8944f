#include "outside/qvxpfw/plugin_set.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "outside/playercontract/trace_front.h"
#include "outside/qvxpfw/played_channels.h"
#include "platform/base/bundle.h"
#include "platform/base/encoding.h"
#include "platform/ui/view.h"

namespace qvxpfw {
namespace {

constexpr char kTraceModule[] = "QVXPFW";
// The document's view control: notice 20, handed on as control information 20.
constexpr uint32_t kViewControlNotice = 20;
// The longest text of a lost record's notice that is told.
constexpr uint32_t kMaxLostText = 300;

std::string ChannelName(const PluginSet::Plugin& p) {
  return "channel " + std::to_string(p.status.id) + " (" + p.status.bundle + ")";
}

}  // namespace

class PluginSet::HostCtl : public IQVXCCPSECtl {
 public:
  HostCtl(PluginSet& set, size_t index) : set_(set), index_(index) {}
  int RequestChannelData(uint32_t, uint32_t channel, uint32_t, uint32_t, uint32_t kind, uint32_t length,
                         const unsigned char* bytes) override {
    return set_.events_.OnRequestData(set_.Route(index_, channel), kind, length, bytes);
  }
  int OnPlayReady(uint32_t channel) override {
    const size_t index = set_.Route(index_, channel);
    ++set_.at(index).status.ready_calls;
    set_.events_.OnReady(index);
    return 0;
  }
  int NeedWait4MoreData(uint32_t channel) override {
    const size_t index = set_.Route(index_, channel);
    ++set_.at(index).status.wait_calls;
    set_.events_.OnNeedWait(index);
    return 0;
  }
  uint32_t NewRequestId(uint32_t) override { return set_.NewRequestId(); }
  int SetTelephonySessionTable(uint32_t count, const void*) override {
    // Kept as a count only: the table's bytes are the plug-in's, and the
    // notice that follows carries its length.
    set_.at(index_).status.telephony_sessions = count;
    return 0;
  }
  int NotifyChannelState(uint32_t, uint32_t, uint32_t) override {
    ++set_.at(index_).status.channel_state_calls;
    return 0;
  }

 private:
  PluginSet& set_;
  size_t index_;
};

class PluginSet::HostSink : public IQVXPlayCCSink {
 public:
  HostSink(PluginSet& set, size_t index) : set_(set), index_(index) {}
  int NotifyCommand(uint32_t kind, const tagQVXNotifyRecord* record) override {
    set_.OnNotice(index_, kind, record);
    return 0;
  }

 private:
  PluginSet& set_;
  size_t index_;
};

PluginSet::PluginSet(Events& events, PolicyLookup policies)
    : events_(events),
      policies_(policies ? std::move(policies) : PolicyLookup([](const std::string& b) { return PolicyFor(b); })) {}

PluginSet::~PluginSet() { DeleteInstances(); }

bool PluginSet::Load(const Recording& recording, const std::string& folder, const ViewMaker& make_view,
                     std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  for (const RecordedChannel& rc : recording.channels()) {
    const std::string name = "channel " + std::to_string(rc.id);
    // The reader refuses anything else; a recording built in memory is
    // checked again here, since the name becomes part of a path.
    if (!Recording::IsPlainBundleName(rc.bundle)) return fail(name + " names a bundle that is not a plain name");
    auto p = std::make_unique<Plugin>();
    p->recorded = &rc;
    // "qvxaudio" and "qvxaudio.bundle" load one plug-in: one policy, one instance.
    const std::string_view loaded = LoadedBundle(rc.bundle);
    p->policy = policies_(std::string(loaded));
    p->status.id = rc.id;
    p->status.bundle = rc.bundle;
    p->self = p->owner = plugins_.size();
    if (p->policy.one_instance) {
      const Plugin* first = nullptr;
      for (const auto& q : plugins_) {
        if (first == nullptr && LoadedBundle(q->status.bundle) == loaded && q->owns_instance()) first = q.get();
      }
      if (first != nullptr) {
        // Its records go to the instance of the first channel, under its own id.
        p->owner = first->self;
        p->instance = first->instance;
        p->sink = first->sink;
        p->ctl = first->ctl;
        p->view = make_view(p->self, p->policy);  // a panel per channel: their notes stay by index
        plugins_.push_back(std::move(p));
        TNDINFO2(kTraceModule, "channel %u plays through %s with channel %u", rc.id, rc.bundle.c_str(),
                 first->status.id);
        continue;
      }
    }
    p->bundle = platform::Bundle::OpenNamed(folder, rc.bundle);
    if (!p->bundle) return fail(name + ": no plug-in bundle \"" + rc.bundle + "\" in " + folder);
    auto new_instance = p->bundle->GetFunctionAs<QVXNewInstanceProc>("QVXNewInstance");
    p->init = p->bundle->GetFunctionAs<QVXInitCCInterfaceProc>("QVXInitCCInterface");
    p->delete_instance = p->bundle->GetFunctionAs<QVXDeleteInstanceProc>("QVXDeleteInstance");
    if (new_instance == nullptr || p->init == nullptr || p->delete_instance == nullptr) {
      return fail(name + ": bundle \"" + rc.bundle + "\" is not a channel plug-in (" + p->bundle->LastError() + ")");
    }
    // A plug-in may leave tasks or timers on the run loop, or blocks its
    // globals point to, behind its deleted instance: its code stays mapped
    // for the life of the process, as the framework's own does.
    p->bundle->KeepLoaded();
    const size_t index = plugins_.size();
    p->view = make_view(index, p->policy);
    p->host_ctl = std::make_unique<HostCtl>(*this, index);
    p->host_sink = std::make_unique<HostSink>(*this, index);
    // The parent view handle is the host's view for the channel.
    p->instance = new_instance(reinterpret_cast<uintptr_t>(p->view));
    Plugin& plugin = *p;
    plugins_.push_back(std::move(p));
    if (plugin.instance == nullptr) return fail(name + ": \"" + rc.bundle + "\" made no instance");
    if (!Wire(plugin)) return fail(name + ": \"" + rc.bundle + "\" handed back no record sink or play control");
    TNDINFO2(kTraceModule, "channel %u plays through %s", rc.id, rc.bundle.c_str());
  }
  return true;
}

size_t PluginSet::Route(size_t index, uint32_t channel) const {
  for (const auto& q : plugins_) {
    if (q->owner == index && q->status.id == channel) return q->self;
  }
  return index;
}

void PluginSet::DeleteInstances() {
  for (auto& p : plugins_) {
    if (p->owns_instance() && p->instance != nullptr && p->delete_instance != nullptr) p->delete_instance(p->instance);
    p->instance = nullptr;
    p->sink = nullptr;
    p->ctl = nullptr;
  }
}

bool PluginSet::Wire(Plugin& p) {
  IQVXCCPSESink* sink = nullptr;
  IQVXPlayCCCtl* ctl = nullptr;
  const int result = p.init(p.recorded->id, p.instance, p.host_ctl.get(), p.host_sink.get(), &sink, &ctl);
  if (result != 0 || sink == nullptr || ctl == nullptr) {
    p.sink = nullptr;
    p.ctl = nullptr;
    return false;
  }
  p.sink = sink;
  p.ctl = ctl;
  return true;
}

void PluginSet::Command(uint32_t command, uint32_t value, const Filter& only) {
  for (size_t i = 0; i < plugins_.size(); ++i) {
    Plugin& p = *plugins_[i];
    if (!Serves(p) || (only && !only(p))) continue;
    const int result = p.ctl->HandlePlayCmd(command, value);
    if (result >= 0 && static_cast<uint32_t>(result) >= p.policy.command_error_from) {
      const char* text =
          p.policy.failure_text != nullptr ? p.policy.failure_text(static_cast<uint32_t>(result)) : nullptr;
      Fail(i, text != nullptr ? std::string(text)
                              : "play command " + std::to_string(command) + " answered " + std::to_string(result));
    }
  }
}

void PluginSet::Clear(uint32_t t, const Filter& only) {
  Command(QVX_PFW_CC_CMD_CLEAR, t, only);
  for (size_t i = 0; i < plugins_.size(); ++i) {
    Plugin& p = *plugins_[i];
    if (!Serves(p) || !p.policy.rewire_after_clear || (only && !only(p))) continue;
    if (!Wire(p)) Fail(i, "cannot be wired again after a clear");
  }
}

void PluginSet::SetTime(uint32_t t) {
  for (auto& p : plugins_) {
    if (Serves(*p)) p->sink->SetCurPlayTime(t);
  }
}

void PluginSet::NotifyRequestData(uint32_t request_id, uint32_t end_time) {
  for (size_t i = 0; i < plugins_.size(); ++i) NotifyRequestData(i, request_id, 0, end_time);
}

void PluginSet::NotifyRequestData(size_t index, uint32_t request_id, uint32_t start_time, uint32_t end_time) {
  Plugin& p = *plugins_[index];
  if (!p.playing()) return;
  const int result = p.sink->NotifyRequestData(request_id, p.status.id, start_time, end_time, 0);
  if (CheckAnswer(index, result)) return;
  // The plug-ins answer their own codes here (nothing to fetch is not a
  // failure); the answer is only traced.
  if (result != 0) TNDINFO2(kTraceModule, "%s: data need answered %d", ChannelName(p).c_str(), result);
}

void PluginSet::Fail(size_t index, const std::string& why) {
  FailChannel(index, why);
  // The channels that share its instance go with it.
  for (size_t i = 0; i < plugins_.size(); ++i) {
    if (i != index && plugins_[i]->owner == index) FailChannel(i, why);
  }
}

void PluginSet::FailChannel(size_t index, const std::string& why) {
  Plugin& p = *plugins_[index];
  if (!p.status.failure.empty()) return;
  p.status.failure = why;
  p.status.waiting = false;
  TNDERROR2(kTraceModule, "%s failed: %s", ChannelName(p).c_str(), why.c_str());
  events_.OnFailed(index);
}

bool PluginSet::Serves(const Plugin& p) const {
  if (!p.owns_instance() || p.sink == nullptr) return false;
  for (const auto& q : plugins_) {
    if (q->owner == p.self && q->playing()) return true;
  }
  return false;
}

bool PluginSet::CheckAnswer(size_t index, int result) {
  Plugin& p = *plugins_[index];
  if (p.policy.failure_text == nullptr || result < 0 || static_cast<uint32_t>(result) < p.policy.command_error_from)
    return false;
  const char* text = p.policy.failure_text(static_cast<uint32_t>(result));
  if (text == nullptr && p.policy.only_named_failures) return false;
  const std::string why = text != nullptr ? std::string(text) : "answered " + std::to_string(result);
  // The answer is about that channel's own records or data.
  if (p.policy.one_instance) {
    FailChannel(index, why);
  } else {
    Fail(index, why);
  }
  return true;
}

bool PluginSet::AnyFailed() const {
  for (const auto& p : plugins_) {
    if (!p->status.failure.empty()) return true;
  }
  return false;
}

void PluginSet::OnNotice(size_t index, uint32_t kind, const void* record) {
  if (index >= plugins_.size() || record == nullptr || kind != 1) return;
  Plugin& p = *plugins_[index];
  // The size field says how much there is to read; a shorter record (a
  // plug-in built for another layout) is not read past its end.
  uint32_t size = 0;
  std::memcpy(&size, static_cast<const char*>(record) + offsetof(tagQVXNotifyRecord, size), sizeof size);
  if (size < sizeof(tagQVXNotifyRecord)) {
    TNDWARN2(kTraceModule, "%s: notice of %u bytes ignored", ChannelName(p).c_str(), size);
    return;
  }
  const auto& notice = *static_cast<const tagQVXNotifyRecord*>(record);
  if (notice.command >= 32 || (p.policy.notices & (1u << notice.command)) == 0) {
    TNDWARN2(kTraceModule, "%s: unexpected notice %u ignored", ChannelName(p).c_str(), notice.command);
    return;
  }
  if (notice.command == QVX_NOTICE_SESSION_RANGE && notice.dataLength >= 8 && notice.data != nullptr) {
    uint32_t range[2];
    std::memcpy(range, notice.data, sizeof range);
    p.status.session_range = std::make_pair(range[0], range[1]);
    TNDINFO2(kTraceModule, "channel %u holds data from %u to %u ms", p.status.id, range[0], range[1]);
  } else if (notice.command == kViewControlNotice) {
    TNDINFO2(kTraceModule, "channel %u: view control %u", p.status.id, notice.param);
    for (const auto& q : plugins_) {
      if (!q->policy.takes_view_control || !q->owns_instance() || !q->playing() || q->ctl == nullptr) continue;
      q->ctl->HandleCtlInfo(kViewControlNotice, notice.param, notice.dataLength,
                            static_cast<const unsigned char*>(notice.data));
    }
  } else if (notice.command == QVX_NOTICE_RECORD_LOST) {
    if (notice.data == nullptr || notice.dataLength == 0) return;
    // The plug-in's own words, bounded and kept to one printable line.
    const std::string text = platform::text::TextForMessages(
        std::string_view(static_cast<const char*>(notice.data), notice.dataLength), kMaxLostText);
    // A jump hands the channel its records again: each loss is told once.
    if (std::find(p.status.lost.begin(), p.status.lost.end(), text) != p.status.lost.end()) return;
    p.status.lost.push_back(text);
    // A loss the plug-in names by one of its failure codes (its parameter)
    // is no failure of the channel, which plays on, but of the run.
    if (p.policy.failure_text != nullptr && notice.param >= p.policy.command_error_from &&
        p.policy.failure_text(notice.param) != nullptr) {
      p.status.lost_fails_run = true;
    }
    TNDWARN2(kTraceModule, "%s: %s", ChannelName(p).c_str(), text.c_str());
    events_.OnRecordLost(index);
  } else if (notice.command == QVX_NOTICE_TELEPHONY_TABLE) {
    TNDINFO2(kTraceModule, "channel %u: telephony table of %u entries", p.status.id, notice.param);
  } else {
    TNDINFO2(kTraceModule, "channel %u: notice %u, parameter %u", p.status.id, notice.command, notice.param);
  }
}

}  // namespace qvxpfw
