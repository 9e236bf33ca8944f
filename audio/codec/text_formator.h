// The fixed-capacity line formatter of the trace lines: appends to a
// caller's buffer, never allocates. One static library with hidden names,
// compiled into each library that traces with it, so every copy stays its
// library's own.
#pragma once

#include <cstddef>
#include <string>

// Decimal text of value into buffer (terminated, moved to the start).
// 0x80000003 for a null buffer or a length below 3, 0x80000000 when the
// digits and sign do not fit, else 0.
template <typename T>
long xtoa_tnd(T value, char* buffer, int length);
extern template long xtoa_tnd<long long>(long long value, char* buffer, int length);

// Appends text to a caller's buffer. The last 64 bytes are never written, so
// the zero fill of the constructor keeps the text terminated; longer text is
// cut without notice.
class CTextFormator {
 public:
  enum Ordix { HEX = 0, DEC = 1 };

  CTextFormator(char* buffer, size_t capacity);
  virtual ~CTextFormator() = default;

  void reset();
  void advance(const char* text);

  CTextFormator& operator<<(const char* text);
  CTextFormator& operator<<(const std::string& text);
  CTextFormator& operator<<(char value);
  CTextFormator& operator<<(unsigned char value);
  CTextFormator& operator<<(short value);
  CTextFormator& operator<<(unsigned short value);
  CTextFormator& operator<<(int value);
  CTextFormator& operator<<(unsigned int value);
  CTextFormator& operator<<(long value);
  CTextFormator& operator<<(unsigned long value);
  CTextFormator& operator<<(long long value);
  CTextFormator& operator<<(float value);
  CTextFormator& operator<<(double value);
  CTextFormator& operator<<(const void* address);
  CTextFormator& operator<<(Ordix ordix);

  bool get_hex_flag() const { return m_hex; }
  void set_hex_flag(bool hex) { m_hex = hex; }
  operator char*() { return m_buffer; }
  size_t length() const { return m_position; }

 private:
  void AppendBytes(const char* text, size_t length);
  template <typename T>
  CTextFormator& AppendNumber(T value, const char* decimal, const char* hex);

  char* m_buffer;
  size_t m_capacity;
  size_t m_position = 0;
  bool m_hex = false;
};
