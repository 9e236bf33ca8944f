/*
 * Keeps an owned block with its size and kind in step, where a text's size counts one terminator
 * byte more than its content. Paths that store bytes end in SetBytes, which builds a new block;
 * paths that drop them reset pointer, size and kind together. ContentSize turns the stored size
 * back into the content length that GetString and appending need.
 */
#include "player/channels/common/tnd_buffer.h"

#include <cstring>
#include <string>

TNDBuffer::TNDBuffer(const TNDString& s) {
  if (!s.IsNull()) SetBytes(reinterpret_cast<const unsigned char*>(s.GetCString()),
                            static_cast<uint32_t>(s.GetLength()) + 1, kText);
}

TNDBuffer::TNDBuffer(const unsigned char* bytes, uint32_t length) {
  if (bytes && length) SetBytes(bytes, length, kBinary);
}

TNDBuffer::TNDBuffer(const TNDBuffer& b) { Assign(b); }

// For a text, size must be at least 1: one byte less is copied and the zero fill supplies the
// terminator, so "abc" arrives as size 4 and 3 bytes are copied. The old block is released only
// after the copy, so bytes may point into it.
void TNDBuffer::SetBytes(const unsigned char* bytes, uint32_t size, int kind) {
  auto block = std::make_unique<unsigned char[]>(size);  // zero-filled
  if (bytes) memcpy(block.get(), bytes, kind == kText ? size - 1 : size);
  m_pBytes = std::move(block);
  m_dwSize = size;
  m_nKind = kind;
}

int TNDBuffer::Assign(const TNDBuffer& b) {
  if (&b == this) return 0;
  if (!b.m_pBytes) {
    m_pBytes.reset();
    m_dwSize = 0;
    // An empty text without bytes, as CopyString leaves it, is therefore assigned as kEmpty, not
    // kText.
    m_nKind = kEmpty;
    return b.m_dwSize ? 0 : 1;
  }
  SetBytes(b.m_pBytes.get(), b.m_dwSize, b.m_nKind);
  return 1;
}

int TNDBuffer::CopyString(const TNDString& s) {
  if (s.IsEmpty()) {
    m_pBytes.reset();
    m_dwSize = 0;
    m_nKind = kText;
    return 1;
  }
  SetBytes(reinterpret_cast<const unsigned char*>(s.GetCString()), static_cast<uint32_t>(s.GetLength()) + 1,
           kText);
  return 1;
}

int TNDBuffer::CopyBuffer(const void* bytes, uint32_t length) {
  if (!bytes || !length) return 0;
  SetBytes(static_cast<const unsigned char*>(bytes), length, kBinary);
  return 1;
}

uint32_t TNDBuffer::ContentSize() const {
  if (!m_pBytes) return 0;
  return m_nKind == kText ? (m_dwSize ? m_dwSize - 1 : 0) : m_dwSize;
}

TNDString TNDBuffer::GetString() const {
  if (!m_pBytes || (m_nKind != kText && m_nKind != kBinary)) return TNDString();
  return TNDString(std::string_view(reinterpret_cast<const char*>(m_pBytes.get()), ContentSize()));
}

int TNDBuffer::Clear() {
  if (!m_pBytes) return 0;
  m_pBytes.reset();
  m_dwSize = 0;
  m_nKind = kEmpty;
  return 1;
}

TNDBuffer& TNDBuffer::operator+(const TNDString& s) { return *this + TNDBuffer(s); }

TNDBuffer& TNDBuffer::operator+(const TNDBuffer& b) {
  uint32_t add = b.ContentSize();
  if (!add) return *this;
  if (!m_pBytes) {
    Assign(b);
    return *this;
  }
  // Joining in a separate string lets b be this same buffer. Text "ab" plus text "cd" gives 4
  // content bytes and a stored size of 5; a binary buffer would store 4.
  std::string joined(reinterpret_cast<const char*>(m_pBytes.get()), ContentSize());
  joined.append(reinterpret_cast<const char*>(b.m_pBytes.get()), add);
  int kind = m_nKind;
  uint32_t size = static_cast<uint32_t>(joined.size()) + (kind == kText ? 1 : 0);
  SetBytes(reinterpret_cast<const unsigned char*>(joined.data()), size, kind);
  return *this;
}
