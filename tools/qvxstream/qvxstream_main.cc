// qvxstream APP_DIR IN_SCRIPT OUT_SCRIPT SOURCE START_MS SECONDS FPS [KEY_EVERY]
// Writes IN_SCRIPT with a streamed movie added on the media-stream channel:
// from START_MS on, SECONDS of pictures of the source SOURCE, each the flat
// colour that codes the number of the movie's frame (at FPS frames a
// second) shown at its time, every KEY_EVERY-th a key frame (1, the
// default: each), encoded and sent by the video engine's own send side; each packet is a raw media record a
// picture lead before the time it left (as the cameras' are), and is kept in the stream's data file too, with an index
// entry per key frame: after a jump the channel fetches the pictures up to
// the jump's time from there.
// Exit status 0 on success, 1 when the stream cannot be sent or written,
// 2 on bad usage.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/mkclip/clip_writer.h"
#include "tools/qvxcams/camera_sample.h"
#include "tools/qvxcams/camera_scene.h"
#include "tools/qvxcams/camera_sender.h"
#include "tools/qvxstream/stream_records.h"

namespace {

bool Number(const char* text, uint32_t* out) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 0);
  if (end == text || *end != 0 || v > 0xFFFFFFFFul) return false;
  *out = uint32_t(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t source = 0, start = 0, seconds = 0, fps = 0, key_every = 1;
  if ((argc != 8 && argc != 9) || !Number(argv[4], &source) || !Number(argv[5], &start) ||
      !Number(argv[6], &seconds) || !Number(argv[7], &fps) || (argc == 9 && !Number(argv[8], &key_every)) ||
      seconds == 0 || seconds > 600 || fps == 0 || fps > 60 || key_every == 0) {
    std::fprintf(stderr, "usage: qvxstream APP_DIR IN_SCRIPT OUT_SCRIPT SOURCE START_MS SECONDS FPS [KEY_EVERY]\n");
    return 2;
  }
  std::ifstream in(argv[2]);
  std::stringstream script;
  script << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "qvxstream: cannot read %s\n", argv[2]);
    return 1;
  }
  const auto layers = qvxcams::OneLayer();
  const qvxcams::CameraLayer& top = layers.back();
  std::vector<qvxcams::SentPacket> sent;
  {
    qvxcams::CameraSender sender(argv[1], source, layers);
    if (!sender.ok()) {
      std::fprintf(stderr, "qvxstream: the send side cannot start (encoder bundle in %s?)\n", argv[1]);
      return 1;
    }
    platform::gfx::Image picture(top.width, top.height);
    for (uint32_t n = 0; qvxcams::FrameTime(n) < seconds * 1000; ++n) {
      const auto c = mkclip::FrameColour(int(qvxstream::MovieFrameAt(qvxcams::FrameTime(n), fps)));
      for (int y = 0; y < top.height; ++y)
        for (int x = 0; x < top.width; ++x) picture.SetPixel(x, y, {c.r, c.g, c.b, 255});
      auto i420 = qvxcams::ToI420(picture);
      // The first picture is one anyway: the encoder starts with it.
      if ((n > 0 && n % key_every == 0 && !sender.ForceKeyFrame()) || !sender.Send(i420, qvxcams::FrameTime(n))) {
        std::fprintf(stderr, "qvxstream: picture %u was refused\n", n);
        return 1;
      }
    }
    sender.PaceUntil(seconds * 1000 + 1000);
    sent = sender.sent();
  }
  qvxstream::StreamSource s{source, uint16_t(top.width), uint16_t(top.height), start, start + seconds * 1000};
  std::vector<qvxstream::TimedPacket> packets;
  // Recorded a picture lead before they left, as the cameras' packets are:
  // the listen channel decodes a picture once the next one's packets come,
  // so each is then decoded at its own time.
  for (auto& p : sent) {
    const uint32_t at = start + p.ms;
    packets.push_back({at - std::min(qvxcams::kPictureLeadMs, at), std::move(p.bytes)});
  }
  std::vector<qvxstream::KeyFrameEntry> keys;
  const std::vector<uint8_t> data_file = qvxstream::StreamDataFile(packets, &keys);
  if (keys.empty() || keys.front().ms > start + 1000) {
    std::fprintf(stderr, "qvxstream: the send side made no key frame at the start\n");
    return 1;
  }
  std::string text = script.str();
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += "\n# The streamed movie (written at build time by qvxstream).\n" + qvxstream::StreamChannelLines(s, keys) +
          qvxstream::StreamFileLine(data_file);
  for (const auto& p : packets) text += qvxstream::StreamPacketLine(p.ms, p.bytes);
  const std::string out_path = argv[3], temporary = out_path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
      std::fprintf(stderr, "qvxstream: cannot write %s\n", temporary.c_str());
      return 1;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, out_path, error);
  if (error) {
    std::fprintf(stderr, "qvxstream: cannot write %s\n", out_path.c_str());
    return 1;
  }
  return 0;
}
