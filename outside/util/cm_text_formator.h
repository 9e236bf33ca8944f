// Formats a line into the caller's buffer with operator<<. Text beyond the
// capacity is cut; the text is always NUL-terminated (capacity above 0).
#pragma once

#include <cstddef>

#include "platform/base/export.h"

class QVX_EXPORT CCmTextFormator {
 public:
  CCmTextFormator(char* aBuffer, unsigned int aCapacity);

  CCmTextFormator& operator<<(const char* s);
  CCmTextFormator& operator<<(int v);
  CCmTextFormator& operator<<(unsigned int v);
  CCmTextFormator& operator<<(long v);
  CCmTextFormator& operator<<(unsigned long v);
  CCmTextFormator& operator<<(unsigned short v);
  CCmTextFormator& operator<<(float v);
  CCmTextFormator& operator<<(const void* p);  // the address

  operator char*() const { return m_pBuffer; }
  // Characters written, without the NUL.
  int tell() const { return static_cast<int>(m_nLength); }

 private:
  CCmTextFormator& Append(const char* format, ...) __attribute__((format(printf, 2, 3)));

  char* m_pBuffer;
  size_t m_nCapacity;
  size_t m_nLength = 0;
};
