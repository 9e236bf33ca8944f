// Bytes a streaming server sends, framed into RTSP messages whole and in
// chunks: the first byte seeds the chunk sizes. A message must come out
// the same however its bytes are cut, its index must point inside its
// header block, and its header readers must stay inside it.
#include <cstdint>
#include <string>
#include <vector>

#include "mediasession/common/rtsp/rtspstack/RtspMsgParser.h"
#include "outside/util/util_adapter_trace.h"

namespace {

struct Result {
  int state = 0;
  unsigned consumed = 0;
  bool bad = false;
  std::string start, headers, body;
  std::vector<std::int32_t> index;
};

Result Take(RtspMsg* m, unsigned consumed) {
  Result r;
  r.state = m->m_parseState;
  r.consumed = consumed;
  r.bad = m->m_bBadMsg;
  r.start = m->m_startLine;
  r.headers = m->m_headers;
  r.body = m->m_body;
  for (const auto& e : m->m_index) {
    if (e.offset >= 0 && (static_cast<std::size_t>(e.offset) + static_cast<std::size_t>(e.length) > m->m_headers.size() ||
                          e.length < 0))
      __builtin_trap();
    r.index.push_back(e.offset);
    r.index.push_back(e.length);
  }
  return r;
}

void Read(RtspMsg* m) {
  (void)m->GetCSeq();
  (void)m->GetSessionId();
  (void)m->GetContentType();
  (void)m->GetContentBase();
  (void)m->GetContentLength();
  (void)m->GetRequiredVersion();
  (void)m->GetConfIdVer();
  (void)m->GetTransport(0);
  (void)m->GetTransport(1);
  (void)m->GetRange();
  if (auto* r = dynamic_cast<RtspResponse*>(m)) (void)r->GetStatusCode();
  if (auto* q = dynamic_cast<RtspRequest*>(m)) (void)q->GetMethod();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 20000) return 0;
  set_external_trace_mask(-1);
  unsigned seed = data[0];
  const std::vector<char> bytes(data + 1, data + size);
  const char* text = bytes.data();
  const unsigned n = static_cast<unsigned>(bytes.size());

  unsigned consumed = 0;
  RtspMsg* whole = nullptr;
  RtspMsgParser::PreParse(text, n, consumed, nullptr, whole);
  const Result a = Take(whole, consumed);
  Read(whole);
  whole->ReleaseReference();
  if (consumed > n) __builtin_trap();

  // In chunks, keeping what a call leaves for the next one.
  RtspMsg* msg = nullptr;
  unsigned total = 0, at = 0;
  std::string carried;
  while (at < n || !carried.empty()) {
    seed = seed * 1103515245u + 12345u;
    const unsigned len = std::min(n - at, 1 + (seed >> 16) % 7);
    const std::string piece = carried + std::string(text + at, len);
    at += len;
    RtspMsg* out = nullptr;
    unsigned took = 0;
    RtspMsgParser::PreParse(piece.data(), static_cast<unsigned>(piece.size()), took, msg, out);
    if (took > piece.size()) __builtin_trap();
    if (msg != nullptr) msg->ReleaseReference();
    msg = out;
    total += took;
    carried = piece.substr(took);
    if (msg->m_bBadMsg && at < n) {
      msg->ReleaseReference();
      msg = nullptr;
      continue;
    }
    if (msg->m_bBadMsg || msg->m_parseState == RtspMsg::kComplete || at >= n) break;
  }
  if (msg != nullptr) {
    const Result b = Take(msg, total);
    Read(msg);
    msg->ReleaseReference();
    if (!a.bad && (a.state != b.state || a.consumed != b.consumed || a.start != b.start || a.headers != b.headers ||
                   a.body != b.body || a.index != b.index))
      __builtin_trap();
  }
  return 0;
}
