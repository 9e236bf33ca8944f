// Seeds for the path walker fuzz target: a closed triangle, an open
// polyline, curves, an ellipse and arcs of both directions.
#include "fuzz/documentshare/zpdf/mppt/pdppt/gp_path_fuzz_input.h"
#include "fuzz/seed_writer.h"

// Each outline is paired with a line record, encoded and written as a numbered seed, stopping at
// the first failed write. Encode reads one type byte per point, so the two lists must match in
// length.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  using P = pd_geometric::Point;
  struct Seed {
    std::vector<P> points;
    std::vector<unsigned char> types;
  } seeds[] = {
      {{P(0, 0), P(100, 0), P(0, 100)}, {0x41, 0x01, 0x81}},
      {{P(10, 10), P(50, 10), P(50, 60)}, {0x41, 1, 1}},
      {{P(0, 0), P(0, 10), P(10, 10), P(10, 0), P(30, 20), P(10, 10)}, {0x41, 3, 3, 3, 0x45, 5}},
      {{P(0, 0), P(40, 40), P(0, 90), P(0, 0), P(40, 20), P(45, -270)}, {0x46, 6, 4, 0x46, 6, 4}},
  };
  int n = 0;
  for (const Seed& s : seeds) {
    gppathfuzz::Input in;
    in.line.width = 4;
    // The file number also varies the arrowheads: start and end styles run 2/6, 3/5, 4/4 and 5/3,
    // so n may only advance after these lines.
    in.line.startArrowStyle = 2 + n;
    in.line.endArrowStyle = 6 - n;
    in.line.startLengthClass = in.line.endWidthClass = 2;
    in.line.startWidthClass = in.line.endLengthClass = 3;
    in.points = s.points;
    in.types = s.types;
    const std::vector<uint8_t> bytes = gppathfuzz::Encode(in);
    if (!fuzzseeds::WriteSeed(argv[1], n++, bytes)) return 1;
  }
  return 0;
}
