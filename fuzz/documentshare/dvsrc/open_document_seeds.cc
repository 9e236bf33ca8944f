// Seeds for the open target, made by our own writers: a two-page PDF,
// PNG, JPEG and GIF pictures, a tiny packed bitmap file and the start of a
// stored document. Each is saved behind the target's first byte, once for
// each kind of viewer under the name of its kind and once under the name
// the pipeline does not know.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/gfx/pdf.h"

namespace {

// The target's names, in its order.
enum Name : uint8_t { kHmf = 0, kPct, kJpg, kBmp, kPdf, kGif, kPng, kSwf, kFlv, kMp4, kTxt, kUnknown };
constexpr uint8_t kPresenter = 0x80;

void SaveOne(const std::string& dir, const std::string& name, uint8_t first, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fputc(first, f);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void Save(const std::string& dir, const std::string& name, Name kind, const std::vector<uint8_t>& bytes) {
  SaveOne(dir, name, kind, bytes);
  SaveOne(dir, name + "-presenter", kind | kPresenter, bytes);
  SaveOne(dir, name + "-unknown", kUnknown, bytes);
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
  if (auto pdf = writer.Finish()) Save(dir, "pdf", kPdf, *pdf);
  gfx::Image image(3, 2);
  image.SetPixel(0, 0, {255, 0, 0, 255});
  image.SetPixel(2, 1, {0, 0, 255, 128});
  if (auto png = image.EncodePng()) Save(dir, "png", kPng, *png);
  if (auto jpeg = image.EncodeJpeg()) Save(dir, "jpeg", kJpg, *jpeg);
  if (auto gif = image.EncodeGif()) Save(dir, "gif", kGif, *gif);
  // "BM", file size 58, offset 54; a 40-byte header of a 1 x 1, 24-bit
  // picture; one row of 4 bytes.
  Save(dir, "bmp", kBmp, {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0,
                    24, 0, 0, 0,   0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0});
  std::vector<uint8_t> hmf = {'Z', 'P', 'D', 'F', 14, 0, 0, 24, 0, 0, 0};
  hmf.resize(24, 0);
  Save(dir, "hmf", kHmf, hmf);
  return 0;
}
