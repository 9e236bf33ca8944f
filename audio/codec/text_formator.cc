/*
 * Builds trace text in a caller's buffer without allocating. Each operator turns its value into
 * text in a small local array and hands it to AppendBytes, the one place that writes at the
 * current position and enforces the limit. The zero fill in reset() supplies the terminator, so
 * appending never writes one. A hex flag set through HEX stays until a number formatted by
 * AppendNumber uses it, or DEC or reset() clears it.
 */
#include "audio/codec/text_formator.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr size_t kReserved = 64;  // never written: keeps the text terminated
}  // namespace

// Writes digits backwards from the end of the buffer, then moves the text to the front. For -1234
// with length 65 the terminator goes to 64, the digits to 63 down to 60 and the sign to 59, and 6
// bytes are moved. After a refusal for lack of room the buffer holds stray digits, so check the
// result before using it.
template <typename T>
long xtoa_tnd(T value, char* buffer, int length) {
  if (buffer == nullptr || length < 3) return static_cast<long>(0x80000003u);
  const bool negative = value < 0;
  // The magnitude in unsigned arithmetic, so the most negative value works.
  unsigned long long magnitude =
      negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  int pos = length - 1;
  buffer[pos] = '\0';
  // Runs at least once, so zero yields "0".
  do {
    if (pos == 0) return static_cast<long>(0x80000000u);
    buffer[--pos] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) {
    if (pos == 0) return static_cast<long>(0x80000000u);
    buffer[--pos] = '-';
  }
  // Source and target can overlap, which memcpy does not allow.
  std::memmove(buffer, buffer + pos, static_cast<size_t>(length - pos));
  return 0;
}

// The template body is visible only here, so another value type needs its own instantiation or
// fails to link.
template long xtoa_tnd<long long>(long long value, char* buffer, int length);

CTextFormator::CTextFormator(char* buffer, size_t capacity) : m_buffer(buffer), m_capacity(capacity) {
  reset();
}

void CTextFormator::reset() {
  m_position = 0;
  m_hex = false;
  if (m_buffer != nullptr && m_capacity > 0) std::memset(m_buffer, 0, m_capacity);
}

void CTextFormator::AppendBytes(const char* text, size_t length) {
  // Adding instead of subtracting keeps small capacities from wrapping: a buffer of 64 bytes or
  // less simply accepts nothing.
  if (m_buffer == nullptr || m_capacity <= kReserved + m_position) return;
  const size_t room = m_capacity - kReserved - m_position;
  const size_t n = length < room ? length : room;
  std::memcpy(m_buffer + m_position, text, n);
  m_position += n;
}

void CTextFormator::advance(const char* text) {
  if (text != nullptr) AppendBytes(text, std::strlen(text));
}

CTextFormator& CTextFormator::operator<<(const char* text) {
  advance(text);
  return *this;
}

CTextFormator& CTextFormator::operator<<(const std::string& text) {
  AppendBytes(text.data(), text.size());
  return *this;
}

// Prints the number, not the character, and as signed on each platform: byte 200 gives -56. The
// hex flag is neither used nor cleared.
CTextFormator& CTextFormator::operator<<(char value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%d", static_cast<int>(static_cast<signed char>(value)));
  advance(text);
  return *this;
}

// The narrow types widen to int and so obey the hex flag; a short of -1 in hex prints as ffffffff.
CTextFormator& CTextFormator::operator<<(unsigned char value) { return *this << static_cast<int>(value); }
CTextFormator& CTextFormator::operator<<(short value) { return *this << static_cast<int>(value); }
CTextFormator& CTextFormator::operator<<(unsigned short value) { return *this << static_cast<int>(value); }

// The value passes through variable arguments, so both formats must match the width of T.
template <typename T>
CTextFormator& CTextFormator::AppendNumber(T value, const char* decimal, const char* hex) {
  char text[32];
  std::snprintf(text, sizeof(text), m_hex ? hex : decimal, value);
  advance(text);
  m_hex = false;  // the flag applies to one number
  return *this;
}

CTextFormator& CTextFormator::operator<<(int value) { return AppendNumber(value, "%d", "%x"); }
CTextFormator& CTextFormator::operator<<(unsigned int value) { return AppendNumber(value, "%u", "%x"); }
CTextFormator& CTextFormator::operator<<(long value) { return AppendNumber(value, "%ld", "%lx"); }
CTextFormator& CTextFormator::operator<<(unsigned long value) { return AppendNumber(value, "%lu", "%lx"); }

CTextFormator& CTextFormator::operator<<(long long value) {
  // The longest value takes 20 characters with its sign. The converter knows decimal only, so the
  // hex flag plays no part here.
  char text[65];
  if (xtoa_tnd<long long>(value, text, sizeof(text)) == 0) advance(text);
  return *this;
}

CTextFormator& CTextFormator::operator<<(float value) { return *this << static_cast<double>(value); }

CTextFormator& CTextFormator::operator<<(double value) {
  // "%f" writes the largest double with 309 digits before the point, so a small array would cut
  // it.
  char text[512];
  std::snprintf(text, sizeof(text), "%f", value);
  advance(text);
  return *this;
}

CTextFormator& CTextFormator::operator<<(const void* address) {
  advance("0x");
  // Overrides any earlier DEC; AppendNumber clears the flag again after the address.
  m_hex = true;
  return *this << reinterpret_cast<unsigned long>(address);
}

CTextFormator& CTextFormator::operator<<(Ordix ordix) {
  if (ordix == HEX) {
    m_hex = true;
  } else if (ordix == DEC) {
    m_hex = false;
  }
  return *this;
}
