// Per-character advances of a 200-character run against measuring the
// same text once as one string through the same measurer, and reading a
// face description of 65,535 codes against one of 1,000.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "platform/gfx/text_measurer.h"

namespace {

// The first benchmark pair compares finding the advances of a run, stored with its string and font
// descriptor on a page, with one width call on the same characters. RunOnPage does the page setup
// before timing, so the loop holds only the reset and the request for advances. The second pair
// parses a description body built in memory, at two sizes, so the two times show how the cost
// grows with the code count.
constexpr int kRunLength = 200;

std::wstring RunText() {
  const std::wstring words = L"The quick brown fox jumps over the lazy dog. ";
  // The sentence has 45 characters, so five copies make 225, and the resize cuts them to 200,
  // ending after "The quick brown fox ".
  std::wstring text;
  while (text.size() < kRunLength) text += words;
  text.resize(kRunLength);
  return text;
}

// A run whose string and descriptor are objects of a page.
struct RunOnPage {
  // The page is built with the document's address, so doc must stay declared before page; members
  // are also destroyed in reverse order, run first and doc last.
  CPDDocument doc;
  CPDWbPage page{&doc};
  CPDText run;

  RunOnPage() {
    const std::wstring text = RunText();
    auto* string = new CPDStringObject;
    std::vector<unsigned char> bytes;
    for (wchar_t c : text) {
      // Low byte first, then a zero high byte: this holds only for characters below 256, which the
      // plain ASCII sentence keeps to.
      bytes.push_back(static_cast<unsigned char>(c));
      bytes.push_back(0);
    }
    string->SetPDStringObjectStru(tagPDStringObject{1, static_cast<uint32_t>(text.size())});
    string->SetPDStringObjectExtraData(bytes.data(), 1, text.size());
    auto* desc = new CPDFontDescriptor(&doc);
    tagPDFontDescriptor d;
    d.nHeight = 240;
    d.wWeight = 400;
    desc->SetPDFontDescriptorStru(d);
    tagPDText r;
    r.dwCount = static_cast<uint32_t>(text.size());
    r.dwStringID = static_cast<uint32_t>(page.AddObject(string, PDOBJSET_FONT, 0));
    r.dwFontDescriptorID = static_cast<uint32_t>(page.AddObject(desc, PDOBJSET_FONT, 0));
    run.SetPDDocument(&doc);
    run.SetPDTextStru(r);
    run.GetStringObject(&page);
    run.GetFontDescriptor(&page);
  }
};

void BM_RunAdvances(benchmark::State& state) {
  RunOnPage fixture;
  for (auto _ : state) {
    // Without the reset, advances kept from the first pass could serve the later ones, and the
    // loop would time a lookup.
    fixture.run.ResetDeltaData();
    benchmark::DoNotOptimize(fixture.run.GetDeltaBuffer());
  }
}
BENCHMARK(BM_RunAdvances);

void BM_MeasureRunAsOneString(benchmark::State& state) {
  const std::wstring text = RunText();
  // Narrowing each wchar_t to one char gives valid UTF-8 only because the text is ASCII.
  const std::string utf8(text.begin(), text.end());
  platform::gfx::Font font;
  font.family = " ";
  font.size = 240;
  for (auto _ : state) benchmark::DoNotOptimize(platform::gfx::TextMeasurer::Current().Width(utf8, font));
}
BENCHMARK(BM_MeasureRunAsOneString);

// A stored description body with count distinct codes.
std::vector<unsigned char> DescriptionBody(unsigned count) {
  // Six zero bytes come first, then the count and each code as 16 bits, low byte first: 1000 is
  // stored as E8 03, and the body is 8 + 2 * 1000 = 2008 bytes. The two count bytes hold at most
  // 65535, the larger size measured.
  std::vector<unsigned char> b = {0, 0, 0, 0, 0, 0};
  b.push_back(static_cast<unsigned char>(count & 0xFF));
  b.push_back(static_cast<unsigned char>(count >> 8));
  for (unsigned i = 0; i < count; ++i) {
    // The factor is odd, so no code repeats within 65,536 steps; the order is scattered: 0, 40503,
    // 15470 (81006 - 65536).
    const unsigned code = (i * 40503u) & 0xFFFF;  // a permutation of the codes
    b.push_back(static_cast<unsigned char>(code & 0xFF));
    b.push_back(static_cast<unsigned char>(code >> 8));
  }
  return b;
}

void BM_ReadFaceDescription(benchmark::State& state) {
  std::vector<unsigned char> body = DescriptionBody(static_cast<unsigned>(state.range(0)));
  for (auto _ : state) {
    // A new archive for each pass starts again at the first byte of the body.
    CPDMemArchive ar(body.data(), body.size(), 0);
    CPDFontDesc desc;
    benchmark::DoNotOptimize(desc.ReadCoreData_Early(ar, 14));
  }
}
BENCHMARK(BM_ReadFaceDescription)->Arg(1000)->Arg(65535);

}  // namespace
