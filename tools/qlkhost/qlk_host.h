// The companion start application's stand-in: loads "qlkplugin.bundle",
// keeps one plug-in for its life, hands it one JSON message per input line
// and writes each of its answers as one line. A launch request's product
// version and meeting id go to the shared time reporter first.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "outside/qlkhost/qlk_host_contract.h"
#include "platform/base/bundle.h"

class QLKHost {
 public:
  // Longest input line taken; a longer one is dropped whole.
  static constexpr std::size_t kMaxLine = 1u << 20;

  explicit QLKHost(std::function<void(const std::string& line)> out);
  ~QLKHost();
  QLKHost(const QLKHost&) = delete;
  QLKHost& operator=(const QLKHost&) = delete;

  // Loads NAME.bundle from the folder and creates the plug-in; false with
  // the reason on the error line when it cannot.
  bool Load(const std::string& folder, const std::string& name = kQLKPluginBundleName);
  // Bytes of the input as they arrive; complete lines go to the plug-in.
  void Feed(const char* data, std::size_t n);
  // The end of the input: a last line without its line end counts.
  void FeedEnd();
  const std::string& lastError() const { return error_; }

 private:
  static void Send(void* context, const char* json);
  void Line(std::string line);
  void NoteMeeting(const std::string& line);

  std::function<void(const std::string&)> out_;
  std::unique_ptr<platform::Bundle> bundle_;
  void* plugin_ = nullptr;
  QLKPluginHandleMessageFunction handle_ = nullptr;
  QLKPluginDestroyFunction destroy_ = nullptr;
  std::string pending_;
  bool dropping_ = false;
  std::string error_;
};
