/*
 * Appends fields and word arrays at a running position, checking the room for the whole append
 * before anything is written.
 */
#include "appshare/tshapi/ts_mem_archive.h"

#include <cstring>

#include "appshare/tshapi/ts_byte_order.h"
#include "documentshare/include/hmf/kq/byte_stream.h"
#include "outside/playercontract/trace_front.h"

namespace {

void ReportFull(int line) {
  char buffer[512] = {};
  CTextStream text(buffer, sizeof(buffer));
  text << "Assert -- " << " at file " << __FILE__ << ", line " << line << "\n";
  OutputDebugString(8, text.c_str());
}

bool Fits(uint32_t position, uint64_t n, uint32_t capacity) {
  // The sum is made in 64 bits, so a large n cannot wrap and seem to fit.
  return position + n <= capacity;
}

}  // namespace

uint32_t TSMemArchive::Append(const void* data, uint32_t n, bool convert) {
  if (m_buffer == nullptr || !Fits(m_position, n, m_capacity)) {
    ReportFull(__LINE__);
    return 0;
  }
  // On an empty archive this answers 0, the same as a failure.
  if (n == 0) return m_position;
  uint8_t* at = m_buffer + m_position;
  if (convert) {
    TSWriteStream(at, data, n);
  } else {
    std::memcpy(at, data, n);
  }
  m_position += n;
  return m_position;
}

uint32_t TSMemArchive::AppendWords(const uint16_t* words, uint32_t count) {
  // Widened before doubling: 0x80000000 words would otherwise count as 0 bytes.
  if (m_buffer == nullptr || !Fits(m_position, uint64_t{count} * 2, m_capacity)) {
    ReportFull(__LINE__);
    return 0;
  }
  for (uint32_t i = 0; i < count; ++i) {
    TSWriteWORD(m_buffer + m_position + 2 * i, words[i]);
  }
  m_position += count * 2;
  return m_position;
}
