// Writes the seed corpus of fuzz_cache_receive: each cache-update record
// written by its own writer with a variable part that fits, behind the
// byte that selects its type, and one RAP run over a stored block.
#include <cstdio>
#include <string>
#include <vector>

#include "appshare/tshapi/ts_cache_records.h"

namespace {

// Builds one input for each selector from 0 to 13 in memory, plus one picture run, then writes
// them as seed0 to seed14 into the folder given on the command line. Seed puts the selector in
// front of a serialized record and leaves filler bytes as the variable part. The selector is the
// type's index in the fuzz target's kTypes, so the selectors here and that table have to change
// together.
bool WriteSeed(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

template <class R>
std::vector<uint8_t> Seed(uint8_t selector, const R& record, size_t variable) {
  std::vector<uint8_t> out(1 + R::kSize + variable, 0x5A);
  out[0] = selector;
  TSMemArchive archive(out.data() + 1, R::kSize);
  record.SerializeTo(archive);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  std::vector<std::vector<uint8_t>> seeds;
  TSUpdateRegionOrder region;
  region.rectCount = 2;
  seeds.push_back(Seed(0, region, region.VariableSize()));
  TSCacheBitmapOrder bitmap;
  bitmap.cacheId = 3;
  bitmap.width = 2;
  bitmap.height = 2;
  bitmap.bitsPerPixel = 8;
  // Rows are padded to four bytes: 2 pixels of 8 bits take 4 bytes, and 2 rows make 8, the
  // variable size passed to Seed.
  bitmap.dataSize = 8;
  bitmap.cacheIndex = 9;
  seeds.push_back(Seed(1, bitmap, 8));
  seeds.push_back(Seed(2, TSCacheBrushOrder{}, 0));
  seeds.push_back(Seed(3, TSCachePenOrder{}, 0));
  TSCacheColorOrder colour;
  colour.colorIndex = 200;
  seeds.push_back(Seed(4, colour, 0));
  TSCacheColorTableOrder table;
  table.entryCount = 4;
  seeds.push_back(Seed(5, table, table.VariableSize()));
  TSUpdateMonoPointerPDU mono;
  mono.width = mono.height = 16;
  seeds.push_back(Seed(6, mono, mono.VariableSize()));
  TSUpdateColorPointerPDU colourPointer;
  colourPointer.width = colourPointer.height = 8;
  seeds.push_back(Seed(7, colourPointer, colourPointer.VariableSize()));
  seeds.push_back(Seed(8, TSUpdateFontPDU{}, 0));
  TSUpdateStringPDU text;
  text.count = 3;
  // Each counted element takes two bytes, so a count of 3 needs 6; the face name and the advances
  // below follow the same rule.
  seeds.push_back(Seed(9, text, 6));
  TSUpdateFontFaceNamePDU face;
  face.count = 5;
  seeds.push_back(Seed(10, face, 10));
  TSUpdateDeltaXPDU advances;
  advances.count = 2;
  seeds.push_back(Seed(11, advances, 4));
  TSNewCacheBitmapOrder fresh;
  fresh.cacheIndex = 900;
  fresh.width = fresh.height = 1;
  fresh.bitsPerPixel = 32;
  fresh.dataSize = 4;
  seeds.push_back(Seed(12, fresh, 4));
  TSChangeColorBitsPointerPDU bits;
  bits.width = bits.height = 4;
  bits.bitsPerPixel = 32;
  seeds.push_back(Seed(13, bits, bits.VariableSize()));
  // No cache updates, then blocks: store 8 x 8 at (3, 3) into slot 7 and
  // bring it back at (11, 3).
  std::vector<uint8_t> rap = {27, 0, 0, 0};  // 16 bits, the picture at (3, 3)
  // 27 is past the 14 record selectors; 27 % 6 picks 16 bits and 27 % 8 puts the picture's left
  // edge at 3. The three zeros are an empty update that ends the target's update loop, so the
  // blocks start right behind them. The storing block has to come first, as the second one reads
  // the same slot.
  for (uint8_t action : {1, 2}) {
    TSRAPBlockCache block;
    block.action = action;
    block.cacheIndex = 7;
    block.x = action == 1 ? 3 : 11;
    block.y = 3;
    block.width = block.height = 8;
    std::vector<uint8_t> bytes(TSRAPBlockCache::kSize);
    TSMemArchive archive(bytes.data(), TSRAPBlockCache::kSize);
    block.SerializeTo(archive);
    rap.insert(rap.end(), bytes.begin(), bytes.end());
  }
  seeds.push_back(rap);
  bool ok = true;
  // WriteSeed stands before ok in the condition, so one failed file doesn't keep the later ones
  // from being written.
  for (size_t i = 0; i < seeds.size(); ++i) ok = WriteSeed(folder + "/seed" + std::to_string(i), seeds[i]) && ok;
  return ok ? 0 : 1;
}
