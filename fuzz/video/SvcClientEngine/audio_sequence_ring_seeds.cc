// Writes the sequence ring fuzz target's seeds: packets in order, one
// missing, across the wrap, far jumps, and reads between.
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Byte for byte what the ring target reads for a write: the op with bit 0 clear, the sequence
// number low byte first, the length. Bit 1 selects the keep-buffering call.
void W(std::vector<unsigned char>& s, int seq, int len = 8, bool keep = false) {
  s.push_back(keep ? 2 : 0);
  s.push_back(static_cast<unsigned char>(seq & 0xFF));
  s.push_back(static_cast<unsigned char>((seq >> 8) & 0xFF));
  s.push_back(static_cast<unsigned char>(len));
}
// The length sits above the read bit: 8 becomes 17, and 100 becomes 201. It must stay below 128 to
// fit the byte.
void R(std::vector<unsigned char>& s, int len = 8) { s.push_back(static_cast<unsigned char>((len << 1) | 1)); }

void Save(const std::string& dir, const char* name, const std::vector<unsigned char>& bytes) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  std::vector<unsigned char> s = {16, 32, 4};
  for (int q : {10, 11, 13}) W(s, q);
  for (int k = 0; k < 5; ++k) R(s);
  Save(dir, "missing", s);
  // The target adds one to the first two bytes: 17 slots of 33 bytes, wait 2.
  s = {16, 32, 2};
  for (int q : {65534, 65535, 2, 0, 1}) W(s, q);
  for (int k = 0; k < 6; ++k) R(s);
  Save(dir, "wrap", s);
  s = {8, 8, 3};
  W(s, 100);
  for (int k = 0; k < 8; ++k) W(s, 9000 + k);
  for (int k = 0; k < 6; ++k) R(s, 4);
  Save(dir, "jump", s);
  s = {12, 16, 2};
  // Twenty writes of 20 bytes exceed both the 13 slots and the slot size of 17.
  for (int q = 0; q < 20; ++q) W(s, q, 20, true);
  R(s, 100);
  Save(dir, "keep", s);
  return 0;
}
