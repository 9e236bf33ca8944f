// Writes the seed corpus of the tag replacement fuzz target: paragraph
// texts with tags, a tag and values, parts split by 0x00.
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  const std::vector<std::string> seeds = {
      std::string("Call [teleconference info] now\0[teleconference info]\0Dial 555 0100 code 77", 74),
      std::string("Hi [name]!\n\n\n\nend\0[name]\0WWWWWWWWWWWWWWWWWWWWWWWW\0Bo", 52),
      std::string("a [b] c [d]\0[d]\0x\0yy\0zzz", 24),
      std::string("[itfn link] and [teleconference info]\0[itfn link]\0join", 54),
      std::string("x ] y [ z\0[y]\0v", 15),
      std::string("Dial [x\0[x\0value", 16),
      std::string("[%name%]\0[%name%]\0percent aligned value that wraps", 50),
  };
  int n = 0;
  for (const std::string& s : seeds) {
    const std::string path = dir + "/seed" + std::to_string(n++);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 1;
    std::fwrite(s.data(), 1, s.size(), f);
    std::fclose(f);
  }
  return 0;
}
