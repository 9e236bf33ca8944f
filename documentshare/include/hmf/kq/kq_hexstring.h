// A hexadecimal dump of a byte range: one row per 16 bytes with the address,
// 16 cells of "%02x " and the bytes as characters from column 62.
#pragma once

namespace KQ {

class CHexString {
 public:
  CHexString() = default;
  CHexString(const CHexString&) = delete;
  CHexString& operator=(const CHexString&) = delete;
  ~CHexString() { delete[] m_text; }

  // Builds the dump of [begin, end) and returns it (null when end < begin);
  // the object keeps it.
  const char* Create(const void* begin, const void* end);
  const char* c_str() const { return m_text; }

 private:
  char* m_text = nullptr;
};

}  // namespace KQ
