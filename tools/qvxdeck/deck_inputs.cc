#include "tools/qvxdeck/deck_inputs.h"

#include <optional>
#include <vector>

#include "platform/base/file_io.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/paint.h"
#include "platform/gfx/pdf.h"

namespace qvxdeck {
namespace {

namespace gfx = platform::gfx;

gfx::Color Rgb(int r, int g, int b) { return gfx::Color::FromRgba8(uint8_t(r), uint8_t(g), uint8_t(b)); }

// A landscape: sky over green hills and an orange sun; blocks of colour
// large enough to survive JPEG's loss.
gfx::Image Photo() {
  gfx::BitmapContext c(320, 240, gfx::BitmapContext::Origin::kTopLeft);
  c.SetFillColor(Rgb(70, 130, 220));
  c.FillRect(gfx::Rect(0, 0, 320, 150));
  c.SetFillColor(Rgb(40, 160, 60));
  c.FillRect(gfx::Rect(0, 150, 320, 90));
  c.SetFillColor(Rgb(250, 150, 30));
  c.FillRect(gfx::Rect(230, 30, 50, 50));
  return c.ToImage();
}

// A bar chart on white: three bars of primary colours.
gfx::Image Chart() {
  gfx::BitmapContext c(240, 180, gfx::BitmapContext::Origin::kTopLeft);
  c.SetFillColor(gfx::Color::White());
  c.FillRect(gfx::Rect(0, 0, 240, 180));
  const gfx::Color bars[3] = {Rgb(220, 30, 30), Rgb(30, 180, 30), Rgb(30, 30, 220)};
  const int heights[3] = {80, 150, 110};
  for (int i = 0; i < 3; ++i) {
    c.SetFillColor(bars[i]);
    c.FillRect(gfx::Rect(30 + 70 * i, 170 - heights[i], 50, heights[i]));
  }
  c.SetFillColor(Rgb(0, 0, 0));
  c.FillRect(gfx::Rect(20, 170, 210, 3));
  return c.ToImage();
}

// A small checker in two warm colours, for a picture fill.
gfx::Image Texture() {
  gfx::BitmapContext c(32, 32, gfx::BitmapContext::Origin::kTopLeft);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      c.SetFillColor((x + y) % 2 == 0 ? Rgb(200, 120, 40) : Rgb(240, 210, 120));
      c.FillRect(gfx::Rect(8 * x, 8 * y, 8, 8));
    }
  }
  return c.ToImage();
}

// A one-page handout: a title bar with a line of text, a teal panel under
// it. PDF pages run y up from their bottom left.
std::optional<std::vector<uint8_t>> Handout() {
  gfx::PdfWriter writer;
  // A fixed date: the handout is the same bytes whenever it is written.
  writer.SetCreationDate("2026-01-01T00:00:00Z");
  gfx::Context* c = writer.BeginPage(720, 540);
  if (c == nullptr) return std::nullopt;
  c->SetFillColor(gfx::Color::White());
  c->FillRect(gfx::Rect(0, 0, 720, 540));
  c->SetFillColor(Rgb(120, 40, 140));
  c->FillRect(gfx::Rect(0, 450, 720, 90));
  c->SetFillColor(Rgb(20, 150, 140));
  c->FillRect(gfx::Rect(60, 80, 600, 300));
  gfx::Font font;
  font.size = 36;
  font.bold = true;
  c->DrawText("Handout: the year in numbers", gfx::Point{60, 480}, font, gfx::Color::White());
  return writer.Finish();
}

bool Write(const std::string& folder, const char* name, const std::optional<std::vector<uint8_t>>& bytes,
           std::string* error) {
  const std::string path = folder + "/" + name;
  if (!bytes) {
    *error = "cannot encode " + path;
    return false;
  }
  return platform::WriteFileAtomically(path, *bytes, 0644, error);
}

}  // namespace

bool WriteInputs(const std::string& folder, std::string* error) {
  return Write(folder, kPhotoJpeg, Photo().EncodeJpeg(90), error) &&
         Write(folder, kChartPng, Chart().EncodePng(), error) &&
         Write(folder, kTexturePng, Texture().EncodePng(), error) && Write(folder, kHandoutPdf, Handout(), error);
}

}  // namespace qvxdeck
