// A 400-byte SETUP answer framed in one call, against the same bytes fed
// one at a time to the same message (after its first word, which a
// message needs whole): the parser keeps its place, so the byte-by-byte
// feed pays per call, never for rescanning.
#include <benchmark/benchmark.h>

#include <string>

#include "mediasession/common/rtsp/rtspstack/RtspMsgParser.h"
#include "outside/util/util_adapter_trace.h"

namespace {

std::string SetupAnswer() {
  std::string text =
      "RTSP/1.0 200 OK\r\n"
      "CSeq: 3\r\n"
      "Session: 12345678;timeout=60\r\n"
      "Transport: RTP/AVP;unicast;client_port=2000-2001;server_port=6970-6971;source=10.0.0.1;ssrc=1A2B3C4D\r\n"
      "Date: Thu, 31 Dec 2026 01:00:00 GMT\r\n"
      "Server: streaming\r\n"
      "Cache-Control: no-cache\r\n"
      "Expires: Thu, 31 Dec 2026 01:00:00 GMT\r\n";
  while (text.size() < 398) text += "X: " + std::string(std::min<std::size_t>(40, 398 - text.size() - 5), 'p') + "\r\n";
  text.resize(398);
  text += "\r\n";
  return text;
}

void BM_SetupAnswerWhole(benchmark::State& state) {
  set_external_trace_mask(0);
  const std::string text = SetupAnswer();
  for (auto _ : state) {
    unsigned consumed = 0;
    RtspMsg* m = nullptr;
    RtspMsgParser::PreParse(text.data(), static_cast<unsigned>(text.size()), consumed, nullptr, m);
    if (m->m_parseState != RtspMsg::kComplete) state.SkipWithError("incomplete");
    m->ReleaseReference();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
}
BENCHMARK(BM_SetupAnswerWhole);

void BM_SetupAnswerByteByByte(benchmark::State& state) {
  set_external_trace_mask(0);
  const std::string text = SetupAnswer();
  for (auto _ : state) {
    unsigned consumed = 0;
    RtspMsg* m = nullptr;
    RtspMsgParser::PreParse(text.data(), 5, consumed, nullptr, m);
    for (std::size_t i = consumed; i < text.size(); ++i) {
      RtspMsg* out = nullptr;
      RtspMsgParser::PreParse(text.data() + i, 1, consumed, m, out);
      out->ReleaseReference();
    }
    if (m->m_parseState != RtspMsg::kComplete) state.SkipWithError("incomplete");
    m->ReleaseReference();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
}
BENCHMARK(BM_SetupAnswerByteByByte);

}  // namespace
