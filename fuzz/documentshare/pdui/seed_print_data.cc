// Writes the seed corpus of fuzz_print_data: a PDF of two pages made by
// our writer, and a TCP table in the kernel's layout; for the listener's
// target (told by the folder's name), the PDF as a job in parts of several
// sizes, and one past the small cap.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gfx/pdf.h"

namespace {

bool WriteSeed(const std::string& folder, const char* name, uint8_t selector, const std::vector<uint8_t>& body) {
  const std::string path = folder + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fputc(selector, f) != EOF;
  ok &= std::fwrite(body.data(), 1, body.size(), f) == body.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
    return 2;
  }
  platform::gfx::PdfWriter writer;
  for (int i = 0; i < 2; ++i) {
    platform::gfx::Context* page = writer.BeginPage(100, 80);
    page->SetFillColor({1, 0, 0, 1});
    page->FillRect(platform::gfx::Rect(5, 5, 20, 20));
  }
  const auto pdf = writer.Finish();
  const std::string table =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0100007F:23A0 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4321 1\n"
      "   1: 0100007F:D431 0100007F:23A0 01 00000000:00000000 00:00000000 00000000     7        0 4322 1\n";
  bool ok = pdf.has_value();
  if (std::string(argv[1]).find("listener") != std::string::npos) {
    if (!pdf) return 1;
    // Parts of 1 + 97 * (selector >> 1) bytes; selector bit 0: a 4096-byte cap.
    ok &= WriteSeed(argv[1], "pdf_whole", 0xFE, *pdf);
    ok &= WriteSeed(argv[1], "pdf_parts", 2, *pdf);
    ok &= WriteSeed(argv[1], "pdf_small_cap", 0x15, *pdf);
    std::vector<uint8_t> large = *pdf;
    while (large.size() <= 4096) large.insert(large.end(), pdf->begin(), pdf->end());
    ok &= WriteSeed(argv[1], "past_cap", 0xFF, large);
    return ok ? 0 : 1;
  }
  if (pdf) ok &= WriteSeed(argv[1], "pdf", 0, *pdf);
  ok &= WriteSeed(argv[1], "tcp", 1, std::vector<uint8_t>(table.begin(), table.end()));
  return ok ? 0 : 1;
}
