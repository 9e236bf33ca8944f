// Writes the codec fuzz target's seed corpus: stored bodies made by our own
// compressor, hand-written run-length streams and JPEG streams from our
// JPEG engine.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "documentshare/image/img_codec.h"
#include "documentshare/image/img_engine.h"
#include "fuzz/documentshare/image/codec_input.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Save(const std::string& dir, const std::string& name, const Bytes& b) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (!f) return;
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

// Compresses the rows and lays the result out as the target's kStored road reads it. The bit count
// and method written are those the compressor returned, so that they match the body.
Bytes Stored(uint16_t w, uint16_t h, uint16_t bits, const Bytes& rows, int quality) {
  uint8_t method = 0;
  uint16_t outBits = 0;
  uint8_t* palette = nullptr;
  uint8_t* body = nullptr;
  uint32_t paletteLength = 0, bodyLength = 0;
  Bytes grey(768);
  // Three equal bytes for each entry make a grey ramp: bytes 3 to 5 are all 1.
  for (int i = 0; i < 768; ++i) grey[i] = uint8_t(i / 3);
  // The palette length is 3 << bits: 768 bytes at 8 bits, 48 at 4. Deeper pictures pass none.
  CompressBitmap(w, h, bits, bits <= 8 ? grey.data() : nullptr, bits <= 8 ? 3u << bits : 0, rows.data(),
                 uint32_t(rows.size()), quality, &method, &outBits, &palette, &paletteLength, &body, &bodyLength);
  Bytes out = {codec_fuzz::kStored};
  codec_fuzz::Put16(out, w);
  codec_fuzz::Put16(out, h);
  out.push_back(uint8_t(outBits));
  out.push_back(method);
  codec_fuzz::Put16(out, uint16_t(paletteLength));
  out.insert(out.end(), palette, palette + paletteLength);
  out.insert(out.end(), body, body + bodyLength);
  std::free(palette);
  std::free(body);
  return out;
}

Bytes Gradient(uint32_t w, uint32_t h, uint16_t bits) {
  Bytes rows(DibRowBytes(w, bits) * h);
  // The cast wraps the ramp at 256: byte 200 is 280 + 2 = 282, stored as 26.
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(i * 7 / 5 + i / 97);
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  InitImageEngine(0);
  Save(dir, "stored_zip_24", Stored(40, 40, 24, Gradient(40, 40, 24), 0));
  Save(dir, "stored_jpeg_24", Stored(64, 48, 24, Gradient(64, 48, 24), 75));
  Save(dir, "stored_zip_8", Stored(60, 30, 8, Gradient(60, 30, 8), 75));
  // Nine 4-bit pixels end in a half-used byte. Below, seven 16-bit pixels make 14 bytes, not a
  // multiple of four.
  Save(dir, "stored_raw_4", Stored(9, 5, 4, Gradient(9, 5, 4), 75));
  Save(dir, "stored_raw_16", Stored(7, 3, 16, Gradient(7, 3, 16), 75));
  {
    Bytes rle8 = {codec_fuzz::kRle8};
    codec_fuzz::Put16(rle8, 4);
    codec_fuzz::Put16(rle8, 3);
    // Two pixels of AA, a move of one right and one up, one pixel of BB, end of line, three
    // literal pixels with a pad byte to keep the count even, end of bitmap. The move lands on
    // column 3, the last of the four.
    const Bytes data = {0x02, 0xAA, 0x00, 0x02, 0x01, 0x01, 0x01, 0xBB, 0x00, 0x00,
                        0x00, 0x03, 0x01, 0x02, 0x03, 0x00, 0x00, 0x01};
    rle8.insert(rle8.end(), data.begin(), data.end());
    Save(dir, "rle8", rle8);
  }
  {
    Bytes rle4 = {codec_fuzz::kRle4};
    codec_fuzz::Put16(rle4, 4);
    codec_fuzz::Put16(rle4, 2);
    // Four pixels alternating 1 and 2, end of line, three literal pixels 3, 4, 5 in two bytes, one
    // pixel of 7, end of bitmap. Both rows are filled exactly.
    const Bytes data = {0x04, 0x12, 0x00, 0x00, 0x00, 0x03, 0x34, 0x50, 0x01, 0x70, 0x00, 0x01};
    rle4.insert(rle4.end(), data.begin(), data.end());
    Save(dir, "rle4", rle4);
  }
  {
    const Bytes rows = Gradient(17, 9, 24);
    uint32_t size = 0;
    uint8_t* jpeg = JpegCompressBitmap(rows.data(), 17, 9, 24, nullptr, 60, &size);
    Bytes j = {codec_fuzz::kJpeg};
    // If compression gives nothing, the seed is the road byte alone, which the target's Jpeg ends
    // on at once.
    if (jpeg) j.insert(j.end(), jpeg, jpeg + size);
    std::free(jpeg);
    Save(dir, "jpeg", j);
  }
  return 0;
}
