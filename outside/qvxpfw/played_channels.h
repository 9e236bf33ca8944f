// Which recorded channels the system's plug-ins can play. The document,
// the voices, the camera and the media stream each take their channel
// under fixed ids; and a plug-in bundle keeps one instance, so it plays
// one channel of a recording, except the voices', whose one instance plays
// the telephony and the VoIP channel both. The player names what it cannot
// play and counts it lost; the recording tool refuses to write it. Bundles
// that are not the system's own are left alone.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "outside/qvxpfw/recording.h"

namespace qvxpfw {

struct PlayedChannelRule {
  const char* bundle;
  // The ids its plug-in takes its records under (none listed: any).
  uint32_t ids[2];
  size_t id_count;
  // Its one instance plays every channel of the recording that names it.
  bool shares_instance;
};

std::span<const PlayedChannelRule> PlayedChannelRules();

// The bundle a name loads ("qvxchat.bundle" is "qvxchat").
std::string_view LoadedBundle(std::string_view name);

// Why channel (id, bundle) is not played beside the channels before it
// ("" when it is), in the words that follow "channel ID (BUNDLE) is not
// played: ".
std::string WhyNotPlayed(std::span<const RecordedChannel> before, uint32_t id, std::string_view bundle);

// The line that names it: "channel 22 (qvxvideo) is not played: ...".
std::string NotPlayedText(uint32_t id, std::string_view bundle, const std::string& why);

}  // namespace qvxpfw
