// Where the sample's shared screen is laid out: the channels' policies in
// the recording's order and the share's place among them.
#pragma once

#include <string>
#include <vector>

#include "outside/qvxpfw/plugin_policy.h"
#include "outside/qvxpfw/recording.h"

namespace sampletest {

struct ShareLayout {
  std::vector<qvxpfw::PluginPolicy> policies;
  size_t share = 0;  // the qvxas channel's index; policies.size() without one
};

// False, with error set, when the recording cannot be read.
inline bool LoadShareLayout(const std::string& recording_path, ShareLayout& out, std::string* error) {
  qvxpfw::Recording recording;
  if (!recording.Load(recording_path, error)) return false;
  out = {};
  out.share = recording.channels().size();
  for (const qvxpfw::RecordedChannel& c : recording.channels()) {
    if (c.bundle == "qvxas") out.share = out.policies.size();
    out.policies.push_back(qvxpfw::PolicyFor(c.bundle));
  }
  return true;
}

}  // namespace sampletest
