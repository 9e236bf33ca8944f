// The parameter file reader over any bytes: every kept name and value must
// lie inside the store's buffer and end in it, and lookups must not read
// past it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "player/qvx_play/qvx_page_parameters.h"

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

bool InBuffer(const char* p, const char* begin, const char* end) { return p >= begin && p < end; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QVXPageParseParameters(std::span<const uint8_t>(data, size));
  const QVXPageParameterStore& s = QVXPageParameters();
  const char* begin = s.m_argBuf.get();
  const char* end = begin + s.m_bufSize;
  Check(s.m_bufSize == size + 1 && end[-1] == '\0');
  Check(s.m_argc >= 0 && static_cast<size_t>(s.m_argc) <= s.m_slots);
  for (int32_t i = 0; i < s.m_argc; ++i) {
    Check(InBuffer(s.m_argn[i], begin, end) && InBuffer(s.m_argv[i], begin, end));
    Check(memchr(s.m_argn[i], 0, static_cast<size_t>(end - s.m_argn[i])) != nullptr);
    Check(memchr(s.m_argv[i], 0, static_cast<size_t>(end - s.m_argv[i])) != nullptr);
    // The first record of a name is the one a lookup finds.
    const char* found = QVXPageGetArgumentString(s.m_argn[i]);
    Check(found != nullptr && InBuffer(found, begin, end));
  }
  QVXPageGetArgumentLong("homepageURL", 0);
  QVXPageGetArgumentString("");
  QVXPageCleanParameters();
  return 0;
}
