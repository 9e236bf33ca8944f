// The write side of the share records: appends into a caller's buffer of a
// fixed capacity. An append that would pass the capacity copies nothing,
// keeps the position, answers 0 and leaves an assertion line; the caller's
// PDU is then short.
#pragma once

#include <cstdint>

class TSMemArchive {
 public:
  TSMemArchive(uint8_t* buffer, uint32_t capacity) : m_buffer(buffer), m_capacity(capacity) {}

  // Appends n bytes; with convert, a field of 2 or 4 bytes is converted to
  // the wire order. Returns the new position, or 0 when it does not fit.
  uint32_t Append(const void* data, uint32_t n, bool convert);
  // Appends count 16-bit values, each converted.
  uint32_t AppendWords(const uint16_t* words, uint32_t count);

  uint32_t GetPosition() const { return m_position; }
  uint32_t GetCapacity() const { return m_capacity; }
  const uint8_t* GetBuffer() const { return m_buffer; }

 private:
  uint8_t* m_buffer;
  uint32_t m_capacity;
  uint32_t m_position = 0;
};
