// The channel plug-ins of one play: loads one bundle per recorded channel,
// makes its instance in a view the caller provides, wires the contract's
// interfaces both ways and keeps what the host learnt from each. Calls the
// plug-ins make on the host's interfaces go to Events. A plug-in whose
// command or wiring fails is marked failed: it gets nothing more, the
// others go on. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "outside/playercontract/qvx_cc_interface.h"
#include "outside/qvxpfw/channel_status.h"
#include "outside/qvxpfw/plugin_policy.h"
#include "outside/qvxpfw/recording.h"

namespace platform {
class Bundle;
namespace ui {
class View;
}
}  // namespace platform

namespace qvxpfw {

class PluginSet {
 public:
  // The host side of the plug-ins' calls, by channel index.
  class Events {
   public:
    virtual ~Events() = default;
    virtual int OnRequestData(size_t index, uint32_t kind, uint32_t length, const unsigned char* bytes) = 0;
    virtual void OnReady(size_t index) = 0;
    virtual void OnNeedWait(size_t index) = 0;
    virtual void OnFailed(size_t index) = 0;
    // The channel played on without a record; its text is the last of status.lost.
    virtual void OnRecordLost(size_t) {}
  };
  // Makes the view a channel's plug-in lives in (borrowed by the caller).
  using ViewMaker = std::function<platform::ui::View*(size_t index, const PluginPolicy&)>;

  struct Plugin {
    const RecordedChannel* recorded = nullptr;
    PluginPolicy policy;
    std::unique_ptr<platform::Bundle> bundle;
    QVXDeleteInstanceProc delete_instance = nullptr;
    QVXInitCCInterfaceProc init = nullptr;
    void* instance = nullptr;
    IQVXCCPSESink* sink = nullptr;  // null once failed
    IQVXPlayCCCtl* ctl = nullptr;
    std::unique_ptr<IQVXCCPSECtl> host_ctl;
    std::unique_ptr<IQVXPlayCCSink> host_sink;
    platform::ui::View* view = nullptr;
    // The index of the channel whose instance this one shares (its own
    // index when it owns its instance).
    size_t owner = 0;
    bool owns_instance() const { return owner == self; }
    size_t self = 0;
    ChannelStatus status;
    bool playing() const { return sink != nullptr && status.failure.empty(); }
  };

  PluginSet(Events& events, PolicyLookup policies);
  ~PluginSet();
  PluginSet(const PluginSet&) = delete;
  PluginSet& operator=(const PluginSet&) = delete;

  // False with error set when a bundle is missing, lacks an export or
  // refuses to be wired: the recording cannot be played.
  bool Load(const Recording& recording, const std::string& folder, const ViewMaker& make_view, std::string* error);
  // Deletes every instance (their views leave ours); the code stays mapped.
  void DeleteInstances();

  size_t size() const { return plugins_.size(); }
  Plugin& at(size_t i) { return *plugins_[i]; }
  const Plugin& at(size_t i) const { return *plugins_[i]; }

  // Which plug-ins a command goes to (all when empty).
  using Filter = std::function<bool(const Plugin&)>;
  // The play command to every playing plug-in; a result its policy counts
  // as an error fails that plug-in.
  void Command(uint32_t command, uint32_t value, const Filter& only = {});
  // Clear, then wire again those whose policy asks for it.
  void Clear(uint32_t t, const Filter& only = {});
  void SetTime(uint32_t t);
  // Asks every playing plug-in (or one) which recorded data [start, end]
  // needs; the session named is the plug-in's channel.
  void NotifyRequestData(uint32_t request_id, uint32_t end_time);
  void NotifyRequestData(size_t index, uint32_t request_id, uint32_t start_time, uint32_t end_time);
  // Fails the channel and every channel sharing its instance.
  void Fail(size_t index, const std::string& why);
  // Fails the channel when its policy names failure answers and result is
  // one (from command_error_from on); true then.
  bool CheckAnswer(size_t index, int result);
  bool AnyFailed() const;
  uint32_t NewRequestId() { return next_request_id_++; }

 private:
  class HostCtl;
  class HostSink;
  // QVXInitCCInterface; false when it answers an error or hands back no
  // sink or control.
  bool Wire(Plugin& p);
  // The channel of a shared instance that a call naming channel comes
  // from; from itself for an instance of its own.
  size_t Route(size_t index, uint32_t channel) const;
  void OnNotice(size_t index, uint32_t kind, const void* record);
  // That channel alone.
  void FailChannel(size_t index, const std::string& why);
  // An instance p owns that one of its channels still plays through.
  bool Serves(const Plugin& p) const;

  Events& events_;
  PolicyLookup policies_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  uint32_t next_request_id_ = 1;
};

}  // namespace qvxpfw
