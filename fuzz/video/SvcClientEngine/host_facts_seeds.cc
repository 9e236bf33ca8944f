// Writes the host-fact fuzz target's seeds: kernel file texts as a Linux
// host shows them, and a few that the parsers must refuse.
#include <cstdio>
#include <string>

namespace {

void Save(const std::string& dir, const char* name, const std::string& meminfo, const std::string& cpuinfo,
          const std::string& decimal, const std::string& hex) {
  // Adding '\0' as a char keeps it in the string, and the write goes by size(), so the separators
  // reach the file. A NUL inside one of the texts would shift the later ones into the wrong
  // parser.
  const std::string bytes = meminfo + '\0' + cpuinfo + '\0' + decimal + '\0' + hex;
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  Save(dir, "desktop",
       "MemTotal:       16314412 kB\nMemFree:         1203220 kB\nMemAvailable:    9876543 kB\nBuffers: 1 kB\n",
       "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: x\ncpu MHz\t\t: 2400.000\ncache size\t: 8192 KB\n",
       "3400000\n", "0x10de\n");
  // The target gives its third text to ParseProcStat as well as ParseDecimal, so the stat lines
  // travel in the decimal slot.
  Save(dir, "stat", "MemTotal: 4 kB\nMemFree: 1 kB\n", "cpu MHz : 1\n",
       "cpu  4705 356 584 3699 23 0 0 0 0 0\ncpu0 2000 100 300 1800 10 0 0 0 0 0\nintr 12345\n", "0x1002\n");
  // Free equal to total is the limit the target accepts; it aborts only when free is greater.
  Save(dir, "small", "MemTotal: 2048 kB\nMemFree: 2048 kB\n", "cpu MHz : 800\n", "0\n", "0x8086");
  Save(dir, "refused", "MemTotal: 10 kB\nMemFree: 20 kB\n", "cpu MHz\t: \n", "12 34\n", "10de\n");
  // 18446744073709551615 is the largest 64-bit value, while the memory total is beyond 64 bits and
  // the nine hex digits are beyond the 32-bit id.
  Save(dir, "long", "MemTotal: 123456789012345678901234 kB\nMemFree: 1 kB\n", "cpu MHz : 99999999999\n",
       "18446744073709551615\n", "0xFFFFFFFFF\n");
  return 0;
}
