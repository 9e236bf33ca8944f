// Seeds for the entry-effect fuzz target: every code of the random table,
// each effect kind's first code and a few codes without an effect, on
// whole groups and text builds of a few sizes; written into the folder
// given as the argument.
#include "documentshare/zpdf/mppt/pdanimate.h"
#include "fuzz/documentshare/zpdf/mppt/pdppt/animate_fuzz_input.h"
#include "fuzz/seed_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::vector<uint16_t> codes(aAnimationEntryEffect, aAnimationEntryEffect + 55);
  for (uint16_t c : {0x0101, 0x0501, 0x0508, 0x0701, 0x0801, 0x0F01, 0x0F04, 0x9000, 0x0201, 0x0D1E, 0x0000})
    codes.push_back(c);
  const int16_t boxes[][4] = {{1000, 800, 1800, 900}, {0, 0, 0, 400}, {9000, 7000, 100, 100}, {-300, 50, 2000, 0}};
  bool ok = true;
  int n = 0;
  for (size_t i = 0; i < codes.size(); ++i) {
    animatefuzz::Input in;
    in.code = codes[i];
    const int16_t* b = boxes[i % 4];
    in.x = b[0], in.y = b[1], in.w = b[2], in.h = b[3];
    in.held = static_cast<uint8_t>(1 + i % 3);
    in.claimed = static_cast<uint8_t>(i % 5 == 0 ? in.held + 2 : in.held);
    in.paragraphs = static_cast<uint8_t>(i % 3 == 0 ? 3 : 0);
    in.pageWidth = 9600;
    in.pageHeight = 7200;
    in.seed = static_cast<uint32_t>(i);
    ok = fuzzseeds::WriteSeed(argv[1], n++, animatefuzz::Encode(in)) && ok;
  }
  return ok ? 0 : 1;
}
