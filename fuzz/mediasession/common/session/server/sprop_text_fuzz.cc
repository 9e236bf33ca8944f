// Texts from outside: the simulcast parameters of a media description and
// the connection controller's key and value answers.
#include <cstdint>
#include <string>
#include <vector>

#include "mediasession/common/h/ConSecOptBase.h"
#include "mediasession/common/h/MmSpropSimulHelper.h"
#include "outside/util/util_adapter_trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 20000) return 0;
  set_external_trace_mask(-1);
  const CCmString text(reinterpret_cast<const char*>(data), size);
  tagSpropSimulInfo_s info;
  CMediaSpropSimulHelper::Parse(text, info);
  CMediaSpropSimulHelper::GetFmtID(CMediaSpropSimulHelper::StrConvertToInt(text));

  // The helpers see the exact span, with nothing after it to lean on.
  std::vector<char> span(data, data + size);
  const int len = static_cast<int>(span.size());
  char* cursor = span.data();
  int remaining = len;
  char* value = nullptr;
  int valueLen = 0;
  while (ConSecOptBase::key_strcontent(cursor, remaining, value, valueLen, "=", 1, "&", 1) && remaining > 0) {
    if (valueLen < 0 || valueLen > len || remaining < 0) __builtin_trap();
  }
  cursor = span.data();
  remaining = len;
  long number = 0;
  while (ConSecOptBase::key_number(cursor, remaining, ":", 1, number) && remaining > 0) {
  }
  char* host = nullptr;
  int hostLen = 0;
  unsigned short port = 0;
  const int used = ConSecOptBase::split_ipaddr_port(span.data(), len, host, hostLen, port);
  if (used < 0 || used > len || hostLen > len) __builtin_trap();
  char digits[12];
  ConSecOptBase::streamnumber(digits, static_cast<int>(size % 13), static_cast<unsigned long>(size) * 2654435761u);
  return 0;
}
