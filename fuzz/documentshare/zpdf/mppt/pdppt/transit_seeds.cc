// Seeds for the slide-transition fuzz target: every code a random pick can
// give, the random code itself and an unlisted one, on a few page sizes;
// written into the folder given as the argument.
#include "documentshare/zpdf/mppt/pdtransit.h"
#include "fuzz/seed_writer.h"
#include "fuzz/documentshare/zpdf/mppt/pdppt/transit_fuzz_input.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  bool ok = true;
  int n = 0;
  const uint16_t sizes[][2] = {{0, 0}, {1, 1}, {800, 600}, {4096, 3}};
  std::vector<uint16_t> codes(aTransitionEntryEffect, aTransitionEntryEffect + 53);
  codes.push_back(0x0201);
  codes.push_back(0x0A03);
  for (size_t i = 0; i < codes.size(); ++i) {
    transitfuzz::Input in;
    in.code = codes[i];
    in.speed = static_cast<uint8_t>(i % 4);
    in.width = sizes[i % 4][0];
    in.height = sizes[i % 4][1];
    in.seed = static_cast<uint32_t>(i);
    ok = fuzzseeds::WriteSeed(argv[1], n++, transitfuzz::Encode(in)) && ok;
  }
  return ok ? 0 : 1;
}
