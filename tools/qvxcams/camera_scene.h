// The sample meeting's cameras: one moving synthetic picture per
// participant, a coloured head whose mouth opens with the speaker's voice
// energy, the participant's name, and the frame number as a bar code in
// the bottom-left corner. At a clap the frame is a white flash (the bar
// code stays readable). Pictures are drawn at any size; the bar code's
// geometry follows the picture's height, so it reads back from every
// spatial layer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/image.h"

namespace qvxcams {

// 15 frames a second: frame n is shown from FrameTime(n) (ms from the
// camera's first frame) on. Every 200 ms falls on a frame's start.
inline constexpr uint32_t kCameraFps = 15;
inline constexpr uint32_t FrameTime(uint32_t n) { return uint32_t(uint64_t(n) * 1000 / kCameraFps); }
// The frame that shows time ms.
inline constexpr uint32_t FrameAt(uint32_t ms) { return uint32_t(uint64_t(ms) * kCameraFps / 1000); }

// The bar code: 20 bits of the frame number, most significant first, and a
// 4-bit check, as two rows of 12 square cells (black is 1) in a white
// quiet zone one cell wide. A cell's side is the picture's height / 30.
inline constexpr int kFrameCodeBits = 20;
inline constexpr uint32_t kMaxFrameNumber = (1u << kFrameCodeBits) - 1;
inline constexpr int kCodeColumns = 12;
inline constexpr int kCodeRows = 2;
inline constexpr double kCodeCellsPerHeight = 30;

// The check nibble of a frame number: its five nibbles summed modulo 16,
// xor 0xA (so neither an all-white nor an all-black code reads).
uint32_t FrameCodeCheck(uint32_t number);

// The quiet zone's rectangle (pixels, from the top left) in a picture of
// this height: the bar code draws nothing outside it.
struct CodeArea {
  int x = 0, y = 0, width = 0, height = 0;
};
CodeArea FrameCodeArea(int picture_height);

struct CameraLook {
  std::string name;
  uint32_t rgb = 0;  // the head's colour, 0xRRGGBB
};

// Ann, Bob and Cleo, the participants who join with a camera.
std::vector<CameraLook> SampleCameras();

struct CameraFrame {
  uint32_t number = 0;  // up to kMaxFrameNumber
  float mouth = 0;      // 0 closed .. 1 wide open
  bool flash = false;   // the clap's white frame
};

// Opaque pixels; even sides of at least 32 are what the encoder takes.
platform::gfx::Image DrawCameraPicture(const CameraLook& look, const CameraFrame& frame, int width,
                                       int height);

// The frame number the bar code of picture holds, or nullopt when its check
// fails (a picture of someone else, a corrupted one).
std::optional<uint32_t> ReadFrameCode(const platform::gfx::Image& picture);

// The picture as I420 (BT.601 limited range, chroma averaged over 2 x 2),
// the planes back to back; sides must be even.
std::vector<uint8_t> ToI420(const platform::gfx::Image& picture);
// The luma plane of an I420 picture as a grey image, for ReadFrameCode.
platform::gfx::Image LumaImage(std::span<const uint8_t> i420, int width, int height);

// One utterance of a speaker: mono samples at rate from play time ms.
struct TimedVoice {
  uint32_t ms = 0;
  int rate = 16000;
  std::vector<int16_t> samples;
};

// Below kQuietRms the mouth is closed, from kLoudRms on wide open.
inline constexpr double kQuietRms = 300;
inline constexpr double kLoudRms = 4000;

// The mouth's opening in frames 0 .. frame_count - 1: the RMS of the
// speaker's voice over each frame's time, mapped linearly between
// kQuietRms and kLoudRms. Utterances may overlap and differ in rate; their
// energies add.
std::vector<float> MouthTrack(std::span<const TimedVoice> speech, uint32_t frame_count);

}  // namespace qvxcams
