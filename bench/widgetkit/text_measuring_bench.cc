// Measuring a thousand short texts for a width, as popups and cells size
// themselves, against laying the same texts out with TextLayout alone: the
// measuring wrapper should add little to the layout it runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/styled_text.h"
#include "platform/ui/text_layout.h"
#include "widgetkit/tnd_text_measuring.h"

namespace {

std::vector<std::string> Texts() {
  std::vector<std::string> out;
  for (int i = 0; i < 1000; ++i)
    out.push_back("Participant " + std::to_string(i) + " shared the slides for item " + std::to_string(i * 7) +
                  (i % 3 ? " and asked a question" : "\n"));
  return out;
}

void BM_HeightForWidth1000(benchmark::State& state) {
  const auto texts = Texts();
  const platform::ui::TextAttributes attrs;
  for (auto _ : state) {
    double sum = 0;
    for (const auto& t : texts) sum += TndMeetingAdditions::heightForWidth_attributes(t, 200, attrs);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_HeightForWidth1000);

void BM_TextLayout1000(benchmark::State& state) {
  const auto texts = Texts();
  const platform::ui::TextAttributes attrs;
  for (auto _ : state) {
    double sum = 0;
    for (const auto& t : texts) {
      platform::ui::StyledText s;
      s.AppendUtf8(t, attrs);
      platform::ui::TextLayout layout(s);
      layout.SetWidth(200);
      sum += layout.Height();
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_TextLayout1000);

}  // namespace
