// Seeds for the PDF fuzz target: documents from our own PDF writer, into the
// folder given as the argument.
#include <cstdio>
#include <string>

#include "platform/gfx/pdf.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  using namespace platform::gfx;
  const std::string dir = argv[1];
  bool ok = true;
  for (int pages = 1; pages <= 2; ++pages) {
    PdfWriter writer;
    for (int p = 0; p < pages; ++p) {
      // Widths are 40 and then 50, so the two-page document has pages of different sizes.
      Context* c = writer.BeginPage(40 + 10 * p, 30);
      if (!c) return 1;
      c->SetFillColor({1, 0, 0, 1});
      c->FillRect(Rect(2, 2, 10, 10));
      c->SetStrokeColor({0, 0, 1, 1});
      c->BeginPath();
      c->MoveTo({0, 0});
      c->CurveTo({10, 30}, {20, 0}, {30, 20});
      c->StrokePath();
      c->DrawText("Seed", {4, 20}, Font{"DejaVu Sans", 8}, Color::Black());
    }
    std::optional<std::vector<uint8_t>> bytes = writer.Finish();
    if (!bytes) return 1;
    FILE* f = std::fopen((dir + "/seed" + std::to_string(pages) + ".pdf").c_str(), "wb");
    if (!f) return 1;
    ok &= std::fwrite(bytes->data(), 1, bytes->size(), f) == bytes->size();
    // Buffered bytes may fail to reach the disk only at close, so its result counts too. &= does
    // not short-circuit: the file is closed even after a short write, and the loop goes on, with
    // the failure kept for the exit code.
    ok &= std::fclose(f) == 0;
  }
  return ok ? 0 : 1;
}
