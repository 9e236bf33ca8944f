// Writes the sample meeting's cameras as recording-script lines, the
// pictures drawn with their frame numbers, encoded and sent by the video
// engine's own send side, each packet a raw media record of channel 21 at
// the time it left less the picture lead (camera_sample.h).
//   qvxcams --sample BASE_SCRIPT VOICES WAV_FOLDER APP_DIR OUT_SCRIPT
//     the base script with the channel added: the camera of whoever has
//     the floor (tools/qvxcams/camera_turns.h), the mouths following the
//     voices spoken into WAV_FOLDER/say-K.wav
//   qvxcams APP_DIR OUT_SCRIPT CAMERA START_MS FRAMES [KEY_FRAME]
//     the channel with one camera only: FRAMES pictures from START_MS on;
//     picture KEY_FRAME (counted from 0) a key frame too, as a
//     picture-loss report would ask for
// CAMERA is Ann (two spatial layers), Bob or Cleo (one layer each).
// Exit status 0 on success, 1 when the cameras cannot be sent or written,
// 2 on bad usage.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/qvxcams/camera_records.h"
#include "tools/qvxcams/camera_sample.h"
#include "tools/qvxcams/camera_scene.h"
#include "tools/qvxrec/record_builders.h"

namespace {

bool ReadAll(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

bool WriteAll(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
  f.close();
  if (!f) std::fprintf(stderr, "qvxcams: cannot write %s\n", path.c_str());
  return bool(f);
}

// The engine finds its bundles by an absolute folder.
std::string Absolute(const std::string& path) {
  std::error_code ec;
  const auto p = std::filesystem::absolute(path, ec);
  return ec ? path : p.string();
}

int Sample(char** argv) {
  std::string out, voices_text, error;
  if (!ReadAll(argv[2], out) || !ReadAll(argv[3], voices_text)) {
    std::fprintf(stderr, "qvxcams: cannot read %s or %s\n", argv[2], argv[3]);
    return 1;
  }
  qvxvoices::VoicesScript voices;
  if (!qvxvoices::ParseVoicesScript(voices_text, voices, &error)) {
    std::fprintf(stderr, "qvxcams: %s: %s\n", argv[3], error.c_str());
    return 1;
  }
  if (!out.empty() && out.back() != '\n') out += '\n';
  out += "\n# The cameras (written at build time by qvxcams).\n";
  if (!qvxcams::SampleCameraLines(Absolute(argv[5]), voices, argv[4], out, &error)) {
    std::fprintf(stderr, "qvxcams: %s\n", error.c_str());
    return 1;
  }
  return WriteAll(argv[6], out) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::string(argv[1]) == "--sample") return Sample(argv);
  if (argc != 6 && argc != 7) {
    std::fprintf(stderr,
                 "usage: qvxcams --sample BASE_SCRIPT VOICES WAV_FOLDER APP_DIR OUT_SCRIPT\n"
                 "       qvxcams APP_DIR OUT_SCRIPT CAMERA START_MS FRAMES [KEY_FRAME]\n");
    return 2;
  }
  const std::string name = argv[3];
  const auto start = qvxrec::ParseNumber(argv[4]);
  const auto frames = qvxrec::ParseNumber(argv[5]);
  const auto key = argc == 7 ? qvxrec::ParseNumber(argv[6]) : std::optional<uint32_t>(0);
  if (!start || !frames || *frames == 0 || *frames > qvxcams::kMaxFrameNumber ||
      qvxcams::SampleCameraUser(name).name.empty() || !key || *key >= *frames) {
    std::fprintf(stderr, "qvxcams: bad camera %s, start, frame count or key frame\n", name.c_str());
    return 2;
  }
  // The pictures carry the frame numbers of their play times.
  const uint32_t first = qvxcams::FrameAt(*start);
  const qvxcams::CameraTurn turn{name, {{qvxcams::FrameTime(first), qvxcams::FrameTime(first + *frames)}}};
  std::string packets, error;
  std::vector<uint32_t> key_frames;
  qvxcams::TurnLosses key_frame;
  if (*key != 0) key_frame.key_frame = first + *key;
  if (!qvxcams::SendTurn(Absolute(argv[1]), turn, {}, {}, UINT32_MAX, packets, &error, key_frame, &key_frames)) {
    std::fprintf(stderr, "qvxcams: %s\n", error.c_str());
    return 1;
  }
  const std::string out = "\n# " + name + "'s camera (written at build time by qvxcams).\n" +
                          qvxcams::VideoChannelLines({qvxcams::SampleCameraUser(name)}, key_frames) + packets;
  return WriteAll(argv[2], out) ? 0 : 1;
}
