#include "tools/qlkhost/qlk_host.h"

#include "companion/qlkbase/qlk_constants.h"
#include "companion/qlkbase/qlk_message.h"
#include "companion/qlkbase/qlk_time_reporter.h"

QLKHost::QLKHost(std::function<void(const std::string& line)> out) : out_(std::move(out)) {}

QLKHost::~QLKHost() {
  if (plugin_ != nullptr && destroy_ != nullptr) destroy_(plugin_);
}

bool QLKHost::Load(const std::string& folder, const std::string& name) {
  bundle_ = platform::Bundle::OpenNamed(folder, name);
  if (!bundle_ || !bundle_->KeepLoaded()) {
    error_ = "cannot load " + name + ".bundle from " + folder;
    return false;
  }
  auto create = bundle_->GetFunctionAs<QLKPluginCreateFunction>(kQLKPluginCreate);
  handle_ = bundle_->GetFunctionAs<QLKPluginHandleMessageFunction>(kQLKPluginHandleMessage);
  destroy_ = bundle_->GetFunctionAs<QLKPluginDestroyFunction>(kQLKPluginDestroy);
  if (create == nullptr || handle_ == nullptr || destroy_ == nullptr) {
    error_ = name + ".bundle lacks its exports";
    return false;
  }
  plugin_ = create(&QLKHost::Send, this);
  if (plugin_ == nullptr) {
    error_ = "the plug-in did not start";
    return false;
  }
  return true;
}

void QLKHost::Send(void* context, const char* json) {
  auto* self = static_cast<QLKHost*>(context);
  if (json == nullptr || !self->out_) return;
  // One answer, one line: a line end outside a JSON string is only space,
  // and inside one it is not allowed unescaped.
  std::string line = json;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  self->out_(line);
}

void QLKHost::Feed(const char* data, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const char c = data[i];
    if (c == '\n') {
      if (!dropping_) Line(std::move(pending_));
      pending_.clear();
      dropping_ = false;
      continue;
    }
    if (dropping_) continue;
    if (pending_.size() >= kMaxLine) {
      pending_.clear();
      dropping_ = true;
      continue;
    }
    pending_ += c;
  }
}

void QLKHost::FeedEnd() {
  if (!dropping_ && !pending_.empty()) Line(std::move(pending_));
  pending_.clear();
  dropping_ = false;
}

void QLKHost::Line(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.find_first_not_of(" \t") == std::string::npos) return;
  if (line.find('\0') != std::string::npos) return;  // not a text
  NoteMeeting(line);
  if (plugin_ != nullptr && handle_ != nullptr) handle_(plugin_, line.c_str());
}

void QLKHost::NoteMeeting(const std::string& line) {
  QLKMessage message;
  if (!message.parseJSONString(line, nullptr) || message.messageType() != qlk_message_type_launch_meeting) return;
  const QLKValue& version = message.message()[qlk_param_key_gpcproductversion];
  const QLKValue& meeting = message.message()[qlk_param_key_meetingid];
  QLKTimeReporter& reporter = QLKTimeReporter::sharedInstance();
  if (version.isText()) reporter.setProductVersion(version.text());
  if (meeting.isText()) reporter.setMeetingID(meeting.text());
}
