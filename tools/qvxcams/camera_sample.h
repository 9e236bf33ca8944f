// The sample meeting's cameras as recording-script lines: each turn of
// camera_turns.h drawn (the speaker's mouth following their voice), sent
// through the engine's send side, and written as the video channel's raw
// media records at the times the packets left, a picture lead earlier.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/qvxcams/camera_scene.h"
#include "tools/qvxcams/camera_turns.h"

namespace qvxcams {

// Each packet is recorded this long before it left: a frame period and
// the 10 ms within which the send side lets a frame's packets out. The
// listen channel decodes a frame only once a packet of the next one has
// come, a frame period and the sending after its own time; so recorded, a
// picture is decoded at its play time, where the sync controller finds it
// in step with the voice and plays it, instead of some 80 ms late. A turn
// that starts sooner than this after play time 0 leads by its start.
inline constexpr uint32_t kPictureLeadMs = FrameTime(1) + 10;

// mouth[f] opens the speaker's mouth in frame f (frames past its end stay
// closed); the frames numbered in flashes are white (the speaker claps). Packets that would leave at or after stop_ms (the next turn's
// start) fail the turn: the channel would see two sources interleaved.
// Appends the packets' lines to lines; false with error set when the send
// side cannot start, refuses a picture or overruns stop_ms.
// What befalls a turn's packets on the way (frame numbers; 0: nothing).
// A rebuilt frame loses one media packet, which FEC brings back; a
// reordered one has two media packets swapped; a lost frame loses every
// packet, media and FEC, so the pictures after it cannot be decoded until
// the key frame the sender is asked for at key_frame.
struct TurnLosses {
  uint32_t rebuilt = 0, reordered = 0, lost = 0, key_frame = 0;
};
// The sample's: in Cleo's turn at 90 s; the key frame 400 ms after the
// loss, a picture-loss report's round trip.
inline constexpr TurnLosses kSampleLosses{1360, 1362, 1370, 1376};

// A window after the turn's first opens with a key frame, as a sender that
// starts again after a pause sends one. The record times of the key
// frames' first packets are appended to key_frame_ms when it is set.
bool SendTurn(const std::string& app_dir, const CameraTurn& turn, std::span<const float> mouth,
              std::span<const uint32_t> flashes, uint32_t stop_ms, std::string& lines, std::string* error,
              const TurnLosses& losses = {}, std::vector<uint32_t>* key_frame_ms = nullptr);

// The whole sample: the channel's lines, then every turn. wav_folder holds
// say-K.wav for the K-th say line of voices. Each clap of a camera's owner
// flashes the frame that starts at its time; a clap off a frame's start
// fails, and so does a camera's owner whose voice names another node.
// Pictures are stamped with their play times, the clock of the voices'
// reported play times.
bool SampleCameraLines(const std::string& app_dir, const qvxvoices::VoicesScript& voices,
                       const std::string& wav_folder, std::string& lines, std::string* error);

}  // namespace qvxcams
