// Whose camera the sample's video channel carries when. The channel plays
// one picture source at a time (the plug-in follows the source of the
// packets it is handed), so the recording holds the camera of whoever has
// the floor: each turn starts when a participant with a camera starts
// speaking and ends a tail after they stop, or where the next speaker's
// turn begins. Speech of someone without a camera (the dial-in
// participant) leaves the last picture on screen.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/qvxvoices/voices_script.h"

namespace qvxcams {

// Pictures go on this long after the speaker's last word, as long as the
// voice goes on reporting its play time.
inline constexpr uint32_t kTurnTailMs = qvxvoices::kOpenMicMs;
// A turn's pictures stop this long before the next turn starts, so the
// pacer has let the last of its packets out before the source changes.
inline constexpr uint32_t kTurnGapMs = 200;

struct CameraWindow {
  uint32_t from_ms = 0, to_ms = 0;  // play times, to_ms excluded
};

// One camera's unbroken run on the channel: one sender, one RTP sequence.
// Its windows are in time order and do not overlap; pictures are sent
// only inside them.
struct CameraTurn {
  std::string name;
  std::vector<CameraWindow> windows;
};

// lengths_ms[k] is how long utterance k of voices lasts. Speakers with a
// camera are those of has_camera; utterances are taken in time order. A
// clap counts as a word of no length: its turn holds it and the tail.
std::vector<CameraTurn> CameraTurns(const qvxvoices::VoicesScript& voices, std::span<const uint32_t> lengths_ms,
                                    bool (*has_camera)(const std::string& name));

// The frame numbers (camera frames counted from play time 0) whose start
// lies inside the window.
struct FrameRange {
  uint32_t first = 0, end = 0;  // end excluded
};
FrameRange FramesOf(const CameraWindow& window);

}  // namespace qvxcams
