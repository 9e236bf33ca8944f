// Seeds for the manifest fuzz target: manifests put together from item
// attribute lists, with the line ends and kinds the reader meets.
#include <fstream>
#include <string>
#include <vector>

#include "companion/qlkplugin/qlk_gpc.h"

namespace {

std::string Item(const std::string& name, const std::string& pack, const std::string& version) {
  return name + ";" + pack + ";;" + version + ";1200;340;;;;10;" +
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad;sha256;c2lnbmF0dXJl";
}

std::string Manifest(const std::string& section, const std::vector<std::string>& items, const std::string& end) {
  std::string text = "[" + section + "]" + end + "Count=" + std::to_string(items.size()) + end;
  for (size_t i = 0; i < items.size(); ++i) text += "File" + std::to_string(i + 1) + "=\"" + items[i] + "\"" + end;
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  const std::vector<std::string> seeds = {
      Manifest("Playback", {Item("qvxplayer.app", "mac/qvxplayer.7z", "3,1,0,12")}, "\n"),
      Manifest("Tandor",
               {Item("libx.dylib", "mac/libx.7z", "1.1"), Item("qvxpfw.bundle", "mac/qvxpfw.7z", "3,1,0,12"),
                Item("Tool.framework", "tool.7z", "2")},
               "\r\n"),
      Manifest("A", {Item("i.pkg", "i.7z", "1")}, "\r") + Manifest("B", {Item("s.osax", "s.7z", "1")}, "\n"),
  };
  int n = 0;
  for (const std::string& text : seeds) {
    // Only what the reader accepts becomes a seed.
    QLKGpc gpc("seed");
    TNDRError error;
    if (!gpc.parseGpcIni(text, &error)) return 1;
    std::ofstream(folder + "/seed" + std::to_string(n++) + ".ini", std::ios::binary) << text;
  }
  return 0;
}
