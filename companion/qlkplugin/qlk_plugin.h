// The companion plug-in's main object. A "launch_meeting" message runs one
// request: parameters checked, the root address checked against the
// approved domains, the parameter file written, consent, progress shown,
// the component manifest read from the fast-load cache or downloaded, the
// active section installed, the player found or started and told, and
// exactly one answer to the host: the ack or an "error" message.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "companion/qlkbase/qlk_message.h"
#include "companion/qlkplugin/qlk_fast_load_manager.h"
#include "companion/qlkplugin/qlk_gpc.h"
#include "companion/qlkplugin/qlk_load_ui_controller.h"
#include "companion/tndrnetwork/tndr_network.h"
#include "platform/base/notification_center.h"

class QLKMessageHandlerDelegate {
 public:
  virtual void handleMessage(const QLKMessage& message, QLKMessageHandlerDelegate* sender) = 0;

 protected:
  ~QLKMessageHandlerDelegate() = default;
};

class QLKPlugin : public QLKMessageHandlerDelegate {
 public:
  explicit QLKPlugin(const std::string& hostBundleIdentifier = "");
  ~QLKPlugin();
  QLKPlugin(const QLKPlugin&) = delete;
  QLKPlugin& operator=(const QLKPlugin&) = delete;

  void handleMessage(const QLKMessage& message, QLKMessageHandlerDelegate* sender) override;

  void checkAndLaunchWithParam(const QLKValue& parameters);
  void updateAndLaunchWithIniContent(const std::vector<std::uint8_t>& data);
  void launchMeetingDone();
  void handleUserCancelled();
  void errorHandler(const TNDRError* error);

  // The consent question before anything is fetched: true when the user
  // declined. Arguments: the language name and the install folder.
  using ConsentCheck = std::function<bool(const std::string& language, const std::string& installPath)>;
  void setConsentCheck(ConsentCheck check) { consent_ = std::move(check); }
  // Where the manifest is fetched; by default the shared network queue.
  using Requester = std::function<void(const std::string& url, TNDRDataCompleteBlock, TNDRErrorBlock)>;
  void setManifestRequesterForTesting(Requester requester) { requester_ = std::move(requester); }

  QLKGpc& gpc() { return *gpc_; }
  bool isFastLoad() const { return isFastLoad_; }
  QLKLoadUIController* loadUIController() const { return loadUIController_.get(); }
  QLKFastLoadManager* fastLoadManager() const { return fastLoadManager_.get(); }
  // A request is running: it has not been answered yet.
  bool isRunning() const { return running_; }

 private:
  // The current request's number; handlers of an older one do nothing.
  bool current(uint64_t request) const { return running_ && request == request_; }
  void answer(const QLKMessage& message);
  void hideProgress();
  QLKFastLoadManager::Parameters textParameters() const;

  std::unique_ptr<QLKGpc> gpc_;
  std::string hostBundleIdentifier_;
  QLKMessageHandlerDelegate* pluginHost_ = nullptr;
  std::unique_ptr<QLKLoadUIController> loadUIController_;
  std::unique_ptr<QLKFastLoadManager> fastLoadManager_;
  bool isFastLoad_ = false;
  bool running_ = false;
  uint64_t request_ = 0;
  std::string installPath_;
  ConsentCheck consent_;
  Requester requester_;
  platform::ScopedObserver cancelObserver_;
  platform::ScopedObserver doneObserver_;
};
