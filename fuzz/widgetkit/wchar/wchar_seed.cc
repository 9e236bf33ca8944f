// Seeds for the wide-string fuzz target, written by our own encoder: plain,
// accented, outside the basic plane, and a text past the 1,023 limit.
#include <cstdio>
#include <string>

#include "widgetkit/wchar/ns_string_wchar.h"

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string texts[] = {"meeting", "caf\xC3\xA9 d\xC3\xA9j\xC3\xA0", "\xF0\x9F\x98\x80 \xF0\x9D\x84\x9E",
                               std::string(1100, 'x')};
  int i = 0;
  for (const auto& t : texts) {
    const auto wide = wchar::toWCHAR(t);
    if (!wide) return 1;
    const std::string path = std::string(argv[1]) + "/seed" + std::to_string(i++);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 1;
    std::fwrite(wide->data(), sizeof(wchar_t), wide->size(), f);
    std::fclose(f);
  }
  return 0;
}
