/*
 * Looks a channel's bundle up in a fixed table and turns the row into a reason for refusal, or an
 * empty string when there is none. The id is checked first, then whether a channel before it names
 * the same bundle. Names are compared without their .bundle suffix, so both spellings count as one
 * plug-in.
 */
#include "outside/qvxpfw/played_channels.h"

namespace qvxpfw {
namespace {

// The system's plug-ins; a bundle not named here may play any channels.
constexpr PlayedChannelRule kRules[] = {
    {"qvxchat", {0, 0}, 0, false},
    {"qvxplist", {0, 0}, 0, false},
    {"qvxft", {0, 0}, 0, false},
    {"qvxnote", {0, 0}, 0, false},
    {"qvxqa", {0, 0}, 0, false},
    {"qvxpoll", {0, 0}, 0, false},
    {"qvxas", {0, 0}, 0, false},
    {"qvxpd", {6, 0}, 1, false},
    {"qvxvideo", {21, 0}, 1, false},
    {"qvxmstream", {51, 0}, 1, false},
    {"qvxaudio", {5, 20}, 2, true},
};

const PlayedChannelRule* RuleFor(std::string_view bundle) {
  for (const PlayedChannelRule& r : kRules) {
    if (bundle == r.bundle) return &r;
  }
  return nullptr;
}

}  // namespace

std::span<const PlayedChannelRule> PlayedChannelRules() { return kRules; }

std::string_view LoadedBundle(std::string_view name) {
  constexpr std::string_view kSuffix = ".bundle";
  // The strict size test leaves a bare ".bundle" as it is instead of making it empty.
  if (name.size() > kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix) {
    name.remove_suffix(kSuffix.size());
  }
  return name;
}

std::string WhyNotPlayed(std::span<const RecordedChannel> before, uint32_t id, std::string_view bundle) {
  const std::string_view loaded = LoadedBundle(bundle);
  const PlayedChannelRule* rule = RuleFor(loaded);
  if (rule != nullptr && rule->id_count > 0) {
    bool taken = false;
    // For qvxaudio id 20 matches the second entry, while id 7 matches neither and is refused with
    // "channels 5 and 20".
    for (size_t i = 0; i < rule->id_count; ++i) taken = taken || rule->ids[i] == id;
    if (!taken) {
      std::string ids = "channel " + std::to_string(rule->ids[0]);
      if (rule->id_count == 2) ids = "channels " + std::to_string(rule->ids[0]) + " and " + std::to_string(rule->ids[1]);
      return "its plug-in takes " + ids + " only";
    }
  }
  // Wrong ids have already returned, so qvxaudio on 5 and 20 both pass here, as does an unlisted
  // bundle.
  if (rule == nullptr || rule->shares_instance) return "";
  for (const RecordedChannel& ch : before) {
    if (LoadedBundle(ch.bundle) == loaded) {
      return "its plug-in plays one channel of a recording, and channel " + std::to_string(ch.id) + " has it";
    }
  }
  return "";
}

std::string NotPlayedText(uint32_t id, std::string_view bundle, const std::string& why) {
  return "channel " + std::to_string(id) + " (" + std::string(bundle) + ") is not played: " + why;
}

}  // namespace qvxpfw
