// Seeds for the outline fuzz target: every polygon type code of the table
// on one rectangle, flipped and not, with and without a reference size,
// and the arc, donut and no-symbol examples; written into the folder given
// as the argument.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/documentshare/zpdf/mppt/pdpptasp/adj_fuzz_input.h"

namespace {

// fclose comes first in the return so that the file is closed even after a short write, and an
// error while flushing also counts as failure.
bool Save(const std::string& path, const std::vector<uint8_t>& b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

// Returns 2 on a wrong argument count, and 1 if any seed failed; a failure does not stop the
// remaining seeds from being written.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  bool ok = true;
  int n = 0;
  // Files are numbered in the order of the calls, so a seed inserted in the middle renames all
  // later ones.
  auto save = [&](const adjfuzz::Call& c) { ok &= Save(dir + "/seed" + std::to_string(n++),
                                                       adjfuzz::Encode(c)); };
  const int codes[] = {2,  3,  4,  6,  7,  8,  10, 11, 12, 22, 33, 34, 35, 36, 37, 38, 39,
                       40, 43, 44, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 63, 64, 70, 71,
                       72, 74, 75, 79, 81, 82, 89, 90, 91, 92, 93, 94, 95, 96, 105};
  for (int code : codes) {
    adjfuzz::Call c;
    c.selector = adjfuzz::kPolygon;
    c.shapeType = uint8_t(code);
    c.rect = tagPDRect{1000, 2000, 5000, 4000};
    // adjustCount is left unset throughout, as Encode writes the length of adjust in its place.
    c.adjust = {0.25f, 0.5f, 0.2f, 0.75f, 0.1f, 0.3f, 0.6f, 0.4f};
    // The two low bits of the code give the flips: 6 is flipped vertically only, 11 both ways.
    c.flipH = uint8_t(code & 1);
    c.flipV = uint8_t((code >> 1) & 1);
    if (code == 6 || code == 11 || code == 91) {
      // Without this flag Encode drops the size.
      c.flags = adjfuzz::kHasSize;
      c.size = tagSIZE{400, 800};
    }
    save(c);
  }
  adjfuzz::Call arc;
  arc.selector = adjfuzz::kArc;
  arc.rect = tagPDRect{0, 0, 1000, 600};
  arc.adjust = {90.0f, 0.0f};
  save(arc);
  arc.rect = tagPDRect{0, 0, 6000, 6000};
  arc.adjust = {280.0f, 275.0f};
  arc.flipH = 1;
  save(arc);
  adjfuzz::Call ring;
  ring.selector = adjfuzz::kDonut;
  ring.rect = tagPDRect{0, 0, 40000, 40000};
  ring.adjust = {0.1f};
  save(ring);
  // shapeType is still 0, below 128, so this reaches the plain no-symbol call and not the layered
  // shapes.
  ring.selector = adjfuzz::kNoSymbol;
  ring.flipV = 1;
  save(ring);
  adjfuzz::Call band;
  band.selector = adjfuzz::kBlockArc;
  band.rect = tagPDRect{0, 0, 1000, 600};
  band.adjust = {30.0f, 0.25f};
  save(band);
  band.adjust = {200.0f, 0.3f};
  band.flipV = 1;
  save(band);
  adjfuzz::Call lengths;
  lengths.selector = adjfuzz::kCurveLengths;
  lengths.rect = tagPDRect{0, 0, 1000, 600};
  lengths.adjust = {0.1f, 0.5f};
  for (uint8_t kind = 0; kind < 8; ++kind) {
    lengths.shapeType = kind;
    // The size set below is written for kind 4 only; the other kinds are encoded without one.
    lengths.flags = kind == 4 ? adjfuzz::kHasSize : 0;
    lengths.size = tagSIZE{2000, 1000};
    save(lengths);
  }
  adjfuzz::Call open;
  open.selector = adjfuzz::kOpenLines;
  open.rect = tagPDRect{100, 200, 1100, 700};
  // The tenth value, 90, is what the target reads as the rotation.
  open.adjust = {0.1f, 0.2f, 0.5f, 1.5f, 0.3f, 0.4f, 0.7f, 0.9f, 0.02f, 90.0f};
  // The remainders are 0, 0, 1, 2, 2, 3 and 3.
  for (uint8_t type : {116, 124, 113, 118, 122, 111, 119}) {  // by type % 4: all four kinds
    open.shapeType = type;
    save(open);
  }
  adjfuzz::Call callout;
  callout.selector = adjfuzz::kRoundCallouts;
  callout.rect = tagPDRect{1000, 2000, 5000, 4000};
  callout.adjust = {-0.2f, -0.2f};
  for (uint8_t kind = 0; kind < 3; ++kind) {
    callout.shapeType = kind;
    save(callout);
  }
  callout.adjust = {1.2f, 0.3f};
  callout.flipH = 1;
  callout.shapeType = 2;
  save(callout);
  adjfuzz::Call layered;
  layered.selector = adjfuzz::kNoSymbol;
  layered.rect = tagPDRect{0, 0, 600, 600};
  layered.adjust = {0.8f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.05f};
  for (uint8_t kind = 0; kind < 8; ++kind) {
    // 128 is a multiple of 8, so kind is also the remainder that picks the shape.
    layered.shapeType = uint8_t(128 + kind);
    save(layered);
  }
  layered.shapeType = 128 + 8;  // the round rectangle of code 62, with a size
  layered.flags = adjfuzz::kHasSize;
  layered.size = tagSIZE{2000, 1000};
  save(layered);
  ring.flags = adjfuzz::kNullAdjust;
  // The flag alone would not remove the values from the encoded bytes; clearing them gives a null
  // array with a count of 0.
  ring.adjust.clear();
  save(ring);
  return ok ? 0 : 1;
}
