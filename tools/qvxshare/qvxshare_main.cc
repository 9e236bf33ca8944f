// qvxshare IN_SCRIPT OUT_SCRIPT CHANNEL START_MS REFERENCE_DIR [TIME_MS ...]
// Writes IN_SCRIPT with the sample's shared application added on CHANNEL
// from START_MS, and the reference screen at each TIME_MS (play time) as
// REFERENCE_DIR/share-reference-<TIME_MS>ms.png.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/qvxshare/share_scene.h"

namespace {

constexpr uint32_t kShareDataFile = 9001;

bool Number(const char* text, uint32_t* out) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 10);
  if (end == text || *end != 0 || v > 0xFFFFFFFFul) return false;
  *out = uint32_t(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t channel = 0, start = 0;
  if (argc < 6 || !Number(argv[3], &channel) || channel == 0 || channel > 255 || !Number(argv[4], &start)) {
    std::fprintf(stderr, "usage: qvxshare IN_SCRIPT OUT_SCRIPT CHANNEL START_MS REFERENCE_DIR [TIME_MS ...]\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  std::stringstream script;
  script << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "qvxshare: cannot read %s\n", argv[1]);
    return 1;
  }
  const auto steps = qvxshare::SampleShareScene();
  std::string text = script.str();
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += "\n# The shared application, written through the send side by qvxshare.\n";
  text += qvxshare::ShareSceneScript(steps, int(channel), start);
  // Stored again in a data file with the session's index, so that a jump
  // into the share finds the screen before it. The records with bitmap
  // caches (the photo tiles, the pattern brush) reach the channel without
  // them, as after a loss: the channel asks the data file for them.
  text += "at " + std::to_string(start) + " " + std::to_string(channel) + " share_store file=" +
          std::to_string(kShareDataFile) + " lost=1\n";
  const std::string out_path = argv[2], temporary = out_path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << text;
    if (!out) {
      std::fprintf(stderr, "qvxshare: cannot write %s\n", temporary.c_str());
      return 1;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, out_path, error);
  if (error) {
    std::fprintf(stderr, "qvxshare: cannot write %s\n", out_path.c_str());
    return 1;
  }
  std::filesystem::create_directories(argv[5], error);
  for (int i = 6; i < argc; ++i) {
    uint32_t at = 0;
    if (!Number(argv[i], &at) || at < start) {
      std::fprintf(stderr, "qvxshare: %s is not a play time inside the share\n", argv[i]);
      return 2;
    }
    const std::string png = std::string(argv[5]) + "/share-reference-" + argv[i] + "ms.png";
    // The screen as the share view shows it: with the pointer over it.
    platform::gfx::Image screen = qvxshare::ReferenceScreen(steps, at - start);
    qvxshare::DrawPointer(steps, at - start, screen);
    if (!screen.WritePngFile(png)) {
      std::fprintf(stderr, "qvxshare: cannot write %s\n", png.c_str());
      return 1;
    }
  }
  return 0;
}
