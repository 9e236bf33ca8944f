// Seeds for the open target, made by our own writers: a two-page PDF,
// PNG, JPEG and GIF pictures, a tiny packed bitmap file and the start of a
// stored document.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/gfx/pdf.h"

namespace {

void Save(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  namespace gfx = platform::gfx;
  gfx::PdfWriter writer;
  for (int i = 0; i < 2; ++i) {
    gfx::Context* page = writer.BeginPage(60, 40);
    if (page == nullptr) return 1;
    page->SetFillColor(gfx::Color{0.2, 0.4, 0.8, 1});
    page->FillRect(gfx::Rect(5, 5, 20, 10));
  }
  if (auto pdf = writer.Finish()) Save(dir, "pdf", *pdf);
  gfx::Image image(3, 2);
  image.SetPixel(0, 0, {255, 0, 0, 255});
  image.SetPixel(2, 1, {0, 0, 255, 128});
  if (auto png = image.EncodePng()) Save(dir, "png", *png);
  if (auto jpeg = image.EncodeJpeg()) Save(dir, "jpeg", *jpeg);
  if (auto gif = image.EncodeGif()) Save(dir, "gif", *gif);
  // "BM", file size 58, offset 54; a 40-byte header of a 1 x 1, 24-bit
  // picture; one row of 4 bytes.
  Save(dir, "bmp", {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0,
                    24, 0, 0, 0,   0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0});
  std::vector<uint8_t> hmf = {'Z', 'P', 'D', 'F', 14, 0, 0, 24, 0, 0, 0};
  hmf.resize(24, 0);
  Save(dir, "hmf", hmf);
  return 0;
}
