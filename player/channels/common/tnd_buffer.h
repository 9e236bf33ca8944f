// TNDBuffer: an owned byte block holding either binary bytes or a text
// with its terminator; the text of every display item.
#pragma once

#include <cstdint>
#include <memory>

#include "outside/tndbase/tnd_string.h"

class TNDBuffer {
 public:
  enum Kind : int { kEmpty = 1, kBinary = 2, kText = 3 };

  TNDBuffer() = default;
  // A text when s has storage (even an empty one), else empty.
  explicit TNDBuffer(const TNDString& s);
  // A copy of length bytes; empty for null bytes or length 0.
  TNDBuffer(const unsigned char* bytes, uint32_t length);
  TNDBuffer(const TNDBuffer& b);
  virtual ~TNDBuffer() = default;

  // 0 for self-assignment or a b with a size but no bytes, else 1.
  int Assign(const TNDBuffer& b);
  TNDBuffer& operator=(const TNDBuffer& b) {
    Assign(b);
    return *this;
  }
  // Both answer 1. An empty s leaves no bytes, size 0, kind text.
  int CopyString(const TNDString& s);
  TNDBuffer& operator=(const TNDString& s) {
    CopyString(s);
    return *this;
  }
  // 0 for null bytes or length 0 (nothing changes), else 1.
  int CopyBuffer(const void* bytes, uint32_t length);

  TNDString GetString() const;
  const unsigned char* GetBuffer() const { return m_pBytes.get(); }
  uint32_t GetSize() const { return m_dwSize; }
  int GetKind() const { return m_nKind; }
  // 0 when there were no bytes, else 1.
  int Clear();

  // Append in place keeping this buffer's kind.
  TNDBuffer& operator+(const TNDString& s);
  TNDBuffer& operator+(const TNDBuffer& b);

 private:
  void SetBytes(const unsigned char* bytes, uint32_t size, int kind);
  // The characters without a text's terminator.
  uint32_t ContentSize() const;

  std::unique_ptr<unsigned char[]> m_pBytes;
  uint32_t m_dwSize = 0;
  int m_nKind = kEmpty;
};
