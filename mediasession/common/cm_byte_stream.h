// Network-order fields and length-prefixed strings over a message block.
// Failures are sticky: after the first failed read (or write) the stream
// does nothing more in that direction, and the caller finds the failure in
// m_ResultRead (m_ResultWrite) at the end.
#pragma once

#include <cstdint>
#include <type_traits>

#include "mediasession/common/cm_result.h"
#include "mediasession/common/ms_trace.h"
#include "outside/util/cm_string.h"

// Swaps 16- and 32-bit values between host and network order.
class CCmHostNetworkConvertorNormal {
 public:
  static std::uint16_t Swap(std::uint16_t v) { return static_cast<std::uint16_t>((v >> 8) | (v << 8)); }
  static std::uint32_t Swap(std::uint32_t v) { return __builtin_bswap32(v); }
  static std::uint8_t Swap(std::uint8_t v) { return v; }
};

template <class Block, class Convertor>
class CCmByteStreamT {
 public:
  // Longest string the 16-bit length field carries.
  static constexpr std::uint32_t STRING_LEN_MAX = 0xFFFF;

  explicit CCmByteStreamT(Block& block) : m_Block(block) {}

  // Small enough to inline, so a field's read or write is a fixed-size
  // copy; the trace of a failure stays out of line.
  // A result is stored only when it is a failure: a store of the 0 that is
  // there already, followed by IsGood's one load of both results, stalled
  // every field on a store the load could not take its value from.
  CCmByteStreamT& Read(void* dst, std::uint32_t n) {
    if (m_ResultRead == 0) {
      if (const int rv = static_cast<int>(m_Block.Read(dst, n, nullptr, true)); rv != 0) m_ResultRead = rv;
    }
    if (m_ResultRead != 0) TraceReadFailed();
    return *this;
  }

  CCmByteStreamT& Write(const void* src, std::uint32_t n) {
    if (m_ResultWrite == 0) {
      if (const int rv = static_cast<int>(m_Block.Write(src, n, nullptr)); rv != 0) m_ResultWrite = rv;
    }
    if (m_ResultWrite != 0) TraceWriteFailed();
    return *this;
  }

  CCmByteStreamT& WriteString(const char* s, std::uint32_t n) {
    const std::uint32_t ll = n;
    if (!(ll < STRING_LEN_MAX)) {
      MsAssertFailed(__FILE__, __LINE__, "ll < STRING_LEN_MAX");
      m_ResultWrite = static_cast<int>(CM_RESULT_STREAM_ERROR);
      return *this;
    }
    *this << static_cast<std::uint16_t>(n);
    if (n != 0) Write(s, n);
    return *this;
  }

  // Always inlined: a PDU is mostly fixed-size fields.
  template <class T, class = std::enable_if_t<std::is_integral_v<T> && sizeof(T) <= 4>>
  [[gnu::always_inline]] CCmByteStreamT& operator<<(T v) {
    using U = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                                 std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint32_t>>;
    const U net = Convertor::Swap(static_cast<U>(v));
    return Write(&net, sizeof net);
  }

  template <class T, class = std::enable_if_t<std::is_integral_v<T> && sizeof(T) <= 4>>
  [[gnu::always_inline]] CCmByteStreamT& operator>>(T& v) {
    using U = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                                 std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint32_t>>;
    U net = 0;
    const int before = m_ResultRead;
    Read(&net, sizeof net);
    if (before == 0 && m_ResultRead == 0) v = static_cast<T>(Convertor::Swap(net));
    return *this;
  }

  CCmByteStreamT& operator<<(const CCmString& s) {
    return WriteString(s.data(), static_cast<std::uint32_t>(s.size() > 0xFFFFFFFFu ? 0xFFFFFFFFu : s.size()));
  }

  CCmByteStreamT& operator>>(CCmString& s) {
    std::uint16_t n = 0;
    *this >> n;
    if (m_ResultRead != 0 || n == 0) return *this;
    if (n == STRING_LEN_MAX) {
      MS_ERROR_TRACE("CCmByteStreamT::operator>>CCmString, too long, len=" << static_cast<unsigned>(n)
                                                                            << " this=" << static_cast<const void*>(this));
      m_ResultRead = static_cast<int>(CM_RESULT_STREAM_ERROR);
      return *this;
    }
    // Checked first, so a failed read leaves the string as it was.
    if (m_Block.GetTopLevelLength() < n) {
      m_ResultRead = static_cast<int>(CM_RESULT_STREAM_ERROR);
      TraceReadFailed();
      return *this;
    }
    s.clear();
    s.resize(n, '\0');
    Read(s.data(), n);
    return *this;
  }

  bool IsGood() const { return m_ResultRead == 0 && m_ResultWrite == 0; }

  [[gnu::noinline, gnu::cold]] void TraceReadFailed() const {
    MS_ERROR_TRACE("CCmByteStreamT::Read, can't read. m_ResultRead=" << m_ResultRead << " this="
                                                                     << static_cast<const void*>(this));
  }
  [[gnu::noinline, gnu::cold]] void TraceWriteFailed() const {
    MS_ERROR_TRACE("CCmByteStreamT::Write, can't write. m_ResultWrite=" << m_ResultWrite << " this="
                                                                        << static_cast<const void*>(this));
  }

  Block& m_Block;
  int m_ResultRead = 0;
  int m_ResultWrite = 0;
};
