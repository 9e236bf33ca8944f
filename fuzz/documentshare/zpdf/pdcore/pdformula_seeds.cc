// Writes the seed corpus of the formula fuzz target: formulas (both
// scales), colour strings and motion paths, one file each.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  struct Seed {
    char mode;
    const char* text;
  };
  const Seed seeds[] = {
      {0, "#ppt_x+#ppt_w*0.5-$*(ppt_h/2)"},
      {4, "1+2"},
      {0, "min(#ppt_w,5)+max(1,2,3)"},
      {0, "sin(pi/2)*cos(0)/log(2)-sqrt(@ppt_h)"},
      {0, "(1+2)*3/0-2*-3"},
      {1, "RGB(255,0,128)"},
      {1, "HSL(85,255,128)"},
      {1, "16711680"},
      {2, "m 1 1 l 10 20 c 1 2 3 4 5 6 z e"},
      {2, "M 0 0 L -5.5 7.25 E"},
  };
  int n = 0;
  for (const Seed& s : seeds) {
    const std::string path = dir + "/seed" + std::to_string(n++);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 1;
    std::fputc(s.mode, f);
    std::fputs(s.text, f);
    std::fclose(f);
  }
  return 0;
}
