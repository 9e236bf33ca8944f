// Seeds for the phone typing fuzz target: a digit typed at the end, a
// pasted number with parentheses, a letter in the middle, a digit past the
// maximum, and a hyphen in a field of another country.
#include <cstdio>
#include <string>

#include "fuzz/widgetkit/rovanta_phone_format_input.h"

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const PhoneEdit edits[] = {
      {10, "1", "234-56", "7", 6, 0},
      {10, "1", "", "(555) 123 4567", 0, 0},
      {10, "1", "234-567", "x", 3, 1},
      {10, "1", "234-567-8901", "5", 12, 0},
      {30, "44", "020", "-", 3, 0},
  };
  int i = 0;
  for (const PhoneEdit& e : edits) {
    const std::string path = std::string(argv[1]) + "/seed" + std::to_string(i++);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 1;
    const std::string bytes = e.Bytes();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return 0;
}
