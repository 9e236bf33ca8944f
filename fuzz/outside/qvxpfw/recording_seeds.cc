// Writes the seed corpus of the recording reader: small recordings built
// from scripts by the recording tool's writer.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/qvxrec/rec_script.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::vector<std::string> scripts = {
      "",
      "channel 1 qvxchat\n",
      "channel 1 qvxchat\nfile 7 text=0123456789\nat 0 1 version text=1.0\nat 100 1 raw text=hi\n"
      "at 200 1 sync\nat 300 1 raw sub=2006 text=bye\n",
      "channel 2 qvxnote\nchannel 3 qvxqa\nat 5 2 events ev=1:a ev=2:b\n"
      "at 6 3 user node=1:2:ann\nat 7 3 cache p1=4 hex=00ff\nat 8 2 init session=1 file=2 text=x\n"
      "file 1 hex=00\nfile 2 text=data\n",
  };
  for (size_t i = 0; i < scripts.size(); ++i) {
    qvxpfw::Recording r;
    std::string error;
    std::vector<uint8_t> bytes;
    if (!qvxrec::ParseRecScript(scripts[i], qvxrec::RecordBuilderTable::Default(), r, &error) ||
        !r.Serialize(bytes, &error)) {
      std::fprintf(stderr, "seed %zu: %s\n", i, error.c_str());
      return 1;
    }
    std::ofstream(std::string(argv[1]) + "/recording-" + std::to_string(i) + ".qvxrec", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  return 0;
}
