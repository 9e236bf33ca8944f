// Writes one camera of the sample meeting as recording-script lines: its
// pictures from START_MS on, FRAMES of them, drawn with their frame
// numbers, encoded and sent by the video engine's own send side, each
// packet a raw media record of channel 21 at the time it left.
//   qvxcams APP_DIR OUT_SCRIPT CAMERA START_MS FRAMES
// CAMERA is Ann (two spatial layers), Bob or Cleo (one layer each).
// Exit status 0 on success, 1 when the camera cannot be sent or written.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/qvxcams/camera_records.h"
#include "tools/qvxcams/camera_scene.h"
#include "tools/qvxcams/camera_sender.h"
#include "tools/qvxrec/record_builders.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: qvxcams APP_DIR OUT_SCRIPT CAMERA START_MS FRAMES\n");
    return 2;
  }
  const std::string app_dir = argv[1], out_path = argv[2], name = argv[3];
  const auto start = qvxrec::ParseNumber(argv[4]);
  const auto frames = qvxrec::ParseNumber(argv[5]);
  const qvxcams::CameraUser user = qvxcams::SampleCameraUser(name);
  qvxcams::CameraLook look;
  for (const auto& l : qvxcams::SampleCameras())
    if (l.name == name) look = l;
  if (!start || !frames || *frames == 0 || *frames > qvxcams::kMaxFrameNumber || user.name.empty()) {
    std::fprintf(stderr, "qvxcams: bad camera %s, start or frame count\n", name.c_str());
    return 2;
  }
  const auto layers = name == "Ann" ? qvxcams::TwoSpatialLayers() : qvxcams::OneLayer();
  std::vector<qvxcams::SentPacket> sent;
  {
    qvxcams::CameraSender sender(app_dir, user.ssrc, layers);
    if (!sender.ok()) {
      std::fprintf(stderr, "qvxcams: the send side cannot start (encoder bundle in %s?)\n", app_dir.c_str());
      return 1;
    }
    for (uint32_t n = 0; n < *frames; ++n) {
      auto i420 = qvxcams::ToI420(
          qvxcams::DrawCameraPicture(look, {n, 0, false}, layers.back().width, layers.back().height));
      if (!sender.Send(i420, qvxcams::FrameTime(n))) {
        std::fprintf(stderr, "qvxcams: picture %u was refused\n", n);
        return 1;
      }
    }
    sender.PaceUntil(qvxcams::FrameTime(*frames) + 1000);
    sent = sender.sent();
  }
  std::string out = "\n# " + name + "'s camera (written at build time by qvxcams).\n" +
                    qvxcams::VideoChannelLines({user});
  for (const auto& p : sent) out += qvxcams::VideoPacketLine(*start + p.ms, p.bytes);
  std::ofstream f(out_path, std::ios::binary | std::ios::trunc);
  f << out;
  f.close();
  if (!f) {
    std::fprintf(stderr, "qvxcams: cannot write %s\n", out_path.c_str());
    return 1;
  }
  return 0;
}
