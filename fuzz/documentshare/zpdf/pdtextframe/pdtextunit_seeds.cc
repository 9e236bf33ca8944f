// Writes the text-unit fuzz target's seed corpus: the split tables of the
// unit tests, by word and by letter, with colour lists shorter and longer
// than the texts.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/documentshare/zpdf/pdtextframe/pdtextunit_input.h"

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  using pdtextunitfuzz::Run;
  const struct {
    const char* name;
    std::vector<Run> runs;
  } samples[] = {
      {"one_run", {{0, L"hello big world"}}},
      {"carried", {{0, L"hel"}, {0, L"lo world"}}},
      {"trailing", {{0, L"hello "}, {0, L"world"}}},
      {"leading", {{0, L"hello"}, {0, L" world"}}},
      {"spaces", {{0, L"   "}}},
      {"backwards", {{0x20, L"a b"}, {0, L" cd"}}},
  };
  for (const auto& s : samples) {
    for (int kind = 0; kind < 2; ++kind) {
      for (uint8_t colours : {uint8_t{1}, uint8_t{2}, uint8_t{9}}) {
        const std::vector<uint8_t> bytes = pdtextunitfuzz::Write(kind == 1, colours, s.runs);
        const std::string path = dir + "/" + s.name + (kind == 1 ? "_letters_" : "_words_") + std::to_string(colours);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) return 1;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
      }
    }
  }
  return 0;
}
