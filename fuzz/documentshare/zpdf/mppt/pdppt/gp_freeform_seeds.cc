// Seeds for the freeform fuzz target: marked lists of one and two blocks
// with lines, curves and closed figures, under solid, hatch and gradient
// fills, arrowheads and described and preset shadows.
#include "fuzz/documentshare/zpdf/mppt/pdppt/gp_freeform_fuzz_input.h"
#include "fuzz/seed_writer.h"

// Two marked lists are each written under four variants, giving eight numbered seeds, and the
// first failed write ends the run. Encode walks the marks and indexes the points with the same
// counter, so both lists of a seed need equal length.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  struct Seed {
    std::vector<long> marks;
    std::vector<tagPOINT> points;
  } seeds[] = {
      {{7, 1, 0, 5, 2, 0, 0, 6, 8}, {{4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {40, 4}, {40, 40}, {4, 40}, {4, 40}}},
      {{7, 1, 0, 5, 2, 1, 0, 0, 0, 8, 7, 2, 0, 0, 2, 0, 8},
       {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {5, 5}, {10, 30}, {30, 30}, {40, 5}, {20, 20}, {20, 20},
        {0, 0}, {0, 0}, {0, 0}, {0, 0}, {8, 40}, {40, 8}, {40, 8}}},
  };
  int n = 0;
  for (const Seed& s : seeds)
    for (int variant = 0; variant < 4; ++variant) {
      gpfreeformfuzz::Input in;
      uint8_t* h = in.header;
      // The target takes this modulo 6, so variants 0 to 3 reach its cases 1 to 4.
      h[0] = static_cast<uint8_t>(variant + 1);
      h[1] = 200;
      h[3] = 40;
      h[5] = static_cast<uint8_t>(variant == 2 ? 5 : 3);
      h[6] = 1;
      h[7] = static_cast<uint8_t>(variant);
      h[8] = 1;
      h[9] = 24;
      h[10] = static_cast<uint8_t>(2 + variant);
      h[11] = h[12] = 2;
      h[13] = 3;
      h[14] = h[15] = 1;
      // 0xFF means no preset shadow, so only variant 3 has one; the XML shadow belongs to variant
      // 1 alone.
      h[17] = static_cast<uint8_t>(variant == 3 ? 13 : 0xFF);
      h[18] = variant == 1 ? 1 : 0;
      h[19] = 0;
      h[20] = 6;
      h[21] = 3;
      h[22] = 30;
      h[23] = h[24] = 64;
      h[25] = 40;
      h[27] = h[28] = 4;
      // Gives rotations 0, 0.5, 1 and 1.5; the values are even and below 128, so both flags stay
      // clear.
      h[31] = static_cast<uint8_t>(variant * 10);
      in.marks = s.marks;
      in.points = s.points;
      const std::vector<uint8_t> bytes = gpfreeformfuzz::Encode(in);
      if (!fuzzseeds::WriteSeed(argv[1], n++, bytes)) return 1;
    }
  return 0;
}
