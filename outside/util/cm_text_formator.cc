/*
 * Formats each piece behind the last one in the caller's buffer, with m_nLength as the index of
 * the closing NUL. Once the buffer is full, further pieces are dropped.
 */
#include "outside/util/cm_text_formator.h"

#include <cstdarg>
#include <cstdio>

// A null buffer counts as capacity 0, so Append returns before it touches it.
CCmTextFormator::CCmTextFormator(char* aBuffer, unsigned int aCapacity)
    : m_pBuffer(aBuffer), m_nCapacity(aBuffer ? aCapacity : 0) {
  if (m_nCapacity > 0) m_pBuffer[0] = '\0';
}

CCmTextFormator& CCmTextFormator::Append(const char* format, ...) {
  if (m_nLength + 1 >= m_nCapacity) return *this;
  const size_t room = m_nCapacity - m_nLength;
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(m_pBuffer + m_nLength, room, format, args);
  va_end(args);
  // vsnprintf returns the length the whole piece needed, not what fitted: with room 4 and "12345",
  // n is 5 and the length grows by 3.
  if (n > 0) m_nLength += static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room - 1;
  return *this;
}

CCmTextFormator& CCmTextFormator::operator<<(const char* s) { return Append("%s", s ? s : "(null)"); }
CCmTextFormator& CCmTextFormator::operator<<(int v) { return Append("%d", v); }
CCmTextFormator& CCmTextFormator::operator<<(unsigned int v) { return Append("%u", v); }
CCmTextFormator& CCmTextFormator::operator<<(long v) { return Append("%ld", v); }
CCmTextFormator& CCmTextFormator::operator<<(unsigned long v) { return Append("%lu", v); }
CCmTextFormator& CCmTextFormator::operator<<(unsigned short v) { return Append("%u", v); }
CCmTextFormator& CCmTextFormator::operator<<(float v) { return Append("%g", static_cast<double>(v)); }
CCmTextFormator& CCmTextFormator::operator<<(const void* p) { return Append("%p", p); }
