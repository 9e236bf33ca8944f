// Header values a streaming server sends: the Transport header (picked
// for both wanted types), the Range header, and the cursor's line and
// number readers, each over the exact bytes with nothing after them.
#include <cstdint>
#include <cstring>
#include <vector>

#include "mediasession/common/rtsp/rtspstack/CharDataParser.h"
#include "mediasession/common/rtsp/rtspstack/RtspHeaders.h"
#include "mediasession/common/rtsp/rtspstack/RtspTransport.h"
#include "mediasession/common/rtsp/rtspstack/RtspUtil.h"
#include "outside/util/util_adapter_trace.h"

// Feeds one copy of the input to separate passes, each with a fresh cursor, so none depends on
// where an earlier one stopped. Refused headers are fine; only a broken promise traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 20000) return 0;
  set_external_trace_mask(-1);
  std::vector<char> bytes(data, data + size);
  const char* begin = bytes.data();
  const char* end = begin + bytes.size();

  for (TRANSPORT_TYPE type : {TRANSPORT_TYPE_UDP, TRANSPORT_TYPE_TCP}) {
    CharDataParser p(begin, end);
    RtspTransportSpec* spec = nullptr;
    RtspTransportHdr::ParseTransportHeader(p, spec, type);
    if (spec != nullptr) {
      // No spec at all is an accepted answer, but one handed out must suit the type asked for.
      if (!RtspTransportHdr::IsSuitableSpec(spec, type)) __builtin_trap();
      (void)spec->Encode();
      spec->ReleaseReference();
    }
  }
  {
    CharDataParser p(begin, end);
    RtspRangeHdr range;
    range.ParseRangeHeader(p);
    (void)range.Encode();
  }
  {
    CharDataParser p(begin, end);
    CharData line;
    while (p.GetNextLine(&line)) {
      // A line is a view into the vector, so its end may equal end but not pass it.
      if (line.GetData() < begin || line.GetData() + line.GetLength() > end) __builtin_trap();
      (void)RtspUtil::GetHeaderInNumber(line);
      (void)RtspUtil::GetMethodInNumber(line);
    }
  }
  {
    CharDataParser p(begin, end);
    for (;;) {
      const char* before = p.GetCurrent();
      unsigned v = 0;
      double d = 0;
      if (!p.GetNextInteger(v) || !p.GetNextDouble(d)) break;
      p.ParseThru(nullptr, CharDataParser::s_MaskDigit);
      p.GetThruLength(nullptr, 1);
      // A round that moved nothing would repeat forever, so it ends the loop. A cursor past the
      // end also leaves here and is caught by the trap below.
      if (p.GetCurrent() == before || p.GetCurrent() > end) break;
    }
    if (p.GetCurrent() > end) __builtin_trap();
  }
  return 0;
}
