// Seed corpora of the import fuzz targets, made by our own writers: packed
// bitmaps from the pixel-image converter and by hand (IMPORT_SEEDS_DIB),
// JPEG, PNG and GIF files from the platform's encoders (IMPORT_SEEDS_PICTURE)
// and PDF documents from cairo's PDF surface (IMPORT_SEEDS_PDF).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/recordzpdf/pd_picture_page.h"
#include "platform/gfx/image.h"
#include "platform/gfx/pdf.h"

namespace {

using Bytes = std::vector<uint8_t>;
using platform::gfx::Image;

// Writes one group of picture seeds per build: packed bitmaps, encoded picture files or a PDF,
// chosen by a macro in main. The bitmap and picture groups draw on the same generated gradient,
// while the PDF is drawn page by page. All groups end in Save, which drops empty results, so an
// encoder that yields nothing leaves no file behind.
void Save(const std::string& dir, const std::string& name, const Bytes& b) {
  if (b.empty()) return;
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (!f) return;
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

Image Picture(int w, int h) {
  Image img(w, h);
  // The channels wrap at 256, but not at the sizes used here: at width 24 the largest red value is
  // 23 * 9 = 207.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.SetPixel(x, y, {uint8_t(x * 9), uint8_t(y * 5), uint8_t(x ^ y), 255});
  return img;
}

[[maybe_unused]] Bytes Header(int32_t w, int32_t h, uint16_t bits, uint32_t compression, uint32_t size,
                              uint32_t used) {
  // Fields follow the BITMAPINFOHEADER order, starting with its own size, 40. Callers append the
  // palette or masks and then the pixels, as a packed bitmap requires.
  tagBITMAPINFOHEADER hd{40, w, h, 1, bits, compression, size, 0, 0, used, 0};
  Bytes b(40);
  std::memcpy(b.data(), &hd, 40);
  return b;
}

[[maybe_unused]] void DibSeeds(const std::string& dir) {
  const Image img = Picture(7, 5);
  tagBITMAPINFO* header = nullptr;
  unsigned char* bits = nullptr;
  if (MacPixmap2WinBitmapBmiandBits(PDPixelImageOf(img), &header, &bits, 1, 1) == 0) {
    const auto* p = reinterpret_cast<const uint8_t*>(header);
    // Header and pixels are read as one block from header, so the copy must be made before
    // PDFreeMem, which releases that block.
    Save(dir, "packed_24", Bytes(p, p + 40 + header->bmiHeader.biSizeImage));
    PDFreeMem(header);
  }
  // The negative height makes the rows run top down. Two palette entries take 8 bytes, and two
  // one-bit rows, each padded to 4 bytes, take the 8 given as image size.
  Bytes one = Header(2, -2, 1, 0, 8, 2);
  one.insert(one.end(), {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0x80, 0, 0, 0, 0x40, 0, 0, 0});
  Save(dir, "packed_1_top_down", one);
  const Bytes rle = {0x02, 0x07, 0x01, 0x08, 0x00, 0x03, 0x01, 0x02, 0x03, 0x00, 0x00, 0x00,
                     0x00, 0x02, 0x01, 0x00, 0x04, 0x03, 0x00, 0x01};
  Bytes rle8 = Header(4, 3, 8, 1, uint32_t(rle.size()), 4);
  // Four palette entries of 4 bytes each make 16, matching the colour count in the header; the
  // 4-bit case below needs 16 * 4 = 64.
  rle8.insert(rle8.end(), 16, 0x40);
  rle8.insert(rle8.end(), rle.begin(), rle.end());
  Save(dir, "packed_rle8", rle8);
  const Bytes rle4data = {0x04, 0x12, 0x00, 0x00, 0x00, 0x03, 0x34, 0x50, 0x00, 0x01};
  Bytes rle4 = Header(4, 2, 4, 2, uint32_t(rle4data.size()), 16);
  rle4.insert(rle4.end(), 64, 0x20);
  rle4.insert(rle4.end(), rle4data.begin(), rle4data.end());
  Save(dir, "packed_rle4", rle4);
  // With compression 3, three 4-byte colour masks sit between header and pixels: 12 bytes, then
  // one row of two 16-bit pixels.
  Bytes fields = Header(2, 1, 16, 3, 0, 0);
  fields.insert(fields.end(), {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00});
  Save(dir, "packed_bitfields_16", fields);
}

[[maybe_unused]] void PictureSeeds(const std::string& dir) {
  const Image img = Picture(24, 16);
  Save(dir, "picture.jpg", img.EncodeJpeg(75).value_or(Bytes{}));
  Save(dir, "picture.png", img.EncodePng().value_or(Bytes{}));
  Save(dir, "picture.gif", img.EncodeGif().value_or(Bytes{}));
}

[[maybe_unused]] void PdfSeeds(const std::string& dir) {
  platform::gfx::PdfWriter writer;
  if (auto* page = writer.BeginPage(200, 120)) {
    page->SetFillColor(platform::gfx::Color{0.2, 0.4, 0.8, 1});
    page->FillRect(platform::gfx::Rect(10, 10, 80, 50));
    page->DrawText("Agenda", {20, 90}, platform::gfx::Font{}, platform::gfx::Color::Black());
  }
  // The PDF target renders at most two pages, so both of these are reached.
  if (auto* page = writer.BeginPage(120, 200)) {
    page->SetStrokeColor(platform::gfx::Color::Black());
    page->SetLineWidth(3);
    page->BeginPath();
    page->MoveTo({10, 10});
    page->CurveTo({40, 190}, {80, 10}, {110, 190});
    page->StrokePath();
  }
  Save(dir, "two_pages.pdf", writer.Finish().value_or(Bytes{}));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
#if defined(IMPORT_SEEDS_DIB)
  // The first macro defined in this chain wins; with none defined, the program writes nothing and
  // returns 0.
  DibSeeds(dir);
#elif defined(IMPORT_SEEDS_PICTURE)
  PictureSeeds(dir);
#elif defined(IMPORT_SEEDS_PDF)
  PdfSeeds(dir);
#endif
  return 0;
}
