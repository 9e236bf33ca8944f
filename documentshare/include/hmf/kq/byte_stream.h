// CByteStream reads and writes typed values, most significant byte first,
// at a moving position over a byte buffer. Three kinds:
//   growable   CByteStream(growBy)       allocates its buffer on first write
//   fixed      CByteStream(data, size)   a caller's buffer, never grown
//   open-ended CByteStream(data)         a caller's buffer of unknown size:
//              nothing is checked, for trusted buffers only.
// Writes that do not fit write nothing and trace an error. Reads that would
// pass the end (the capacity of a fixed stream, the written length of a
// growable one) read nothing, leave the output and the position alone and
// mark the stream (ReadFailed()).
// Wire widths are fixed: 16-bit short, 32-bit int, 32-bit IEEE float,
// 64-bit IEEE double; strings are a 32-bit length (terminator included) and
// the bytes.
#pragma once

#include <cstddef>
#include <cstdint>

class CByteStream {
 public:
  explicit CByteStream(uint32_t growBy);
  CByteStream(unsigned char* data, uint32_t size);
  explicit CByteStream(unsigned char* data);
  virtual ~CByteStream();

  CByteStream(const CByteStream&) = delete;
  CByteStream& operator=(const CByteStream&) = delete;

  // Frees an owned buffer and returns to the empty state.
  void Close();
  // Points at another buffer at position 0; the old one is not freed.
  void Reset(unsigned char* data);

  static void* Alloc(size_t size);
  static void Free(void* p);
  static void* Realloc(void* p, size_t size);  // always null
  static void* Memcpy(void* dest, const void* src, size_t n);

  unsigned char* GetData() const { return m_data; }
  void Lock() {}
  void Unlock() {}

  // Positioning; no bounds checks here, the transfers check.
  int32_t Seek(int32_t pos);
  int32_t Tell() const { return m_position; }
  int32_t Available() const { return static_cast<int32_t>(m_capacity) - m_position; }
  int32_t Skip(int32_t n);
  int32_t Length() const { return m_length; }

  // Raw transfer. Read returns dest, or null when nothing was copied.
  void Write(const void* src, uint32_t n);
  void WriteBytes(const void* src, uint32_t n) { Write(src, n); }
  void* Read(void* dest, uint32_t n);
  void* ReadBytes(void* dest, uint32_t n) { return Read(dest, n); }

  // A read failed since construction, Reset or Close.
  bool ReadFailed() const { return m_readFailed; }

  CByteStream& operator<<(unsigned char v);
  CByteStream& operator<<(char v);
  CByteStream& operator<<(int16_t v);
  CByteStream& operator<<(uint16_t v);
  CByteStream& operator<<(int32_t v);
  CByteStream& operator<<(uint32_t v);
  CByteStream& operator<<(float v);
  CByteStream& operator<<(double v);

  CByteStream& operator>>(unsigned char& v);
  CByteStream& operator>>(char& v);
  CByteStream& operator>>(int16_t& v);
  CByteStream& operator>>(uint16_t& v);
  CByteStream& operator>>(int32_t& v);
  CByteStream& operator>>(uint32_t& v);
  CByteStream& operator>>(float& v);
  CByteStream& operator>>(double& v);

  // Null s is written as length 0.
  void WriteString(const char* s);
  // A malloc'ed, always terminated copy (release with free); null for
  // length 0, a length that passes the end, or a failed allocation.
  char* ReadString();

  // Wire forms at buf + pos, independent of any stream. The writers return
  // the bytes written.
  static unsigned char ReadUChar(const unsigned char* buf, size_t pos);
  static char ReadChar(const unsigned char* buf, size_t pos);
  static uint16_t ReadUShort(const unsigned char* buf, size_t pos);
  static int16_t ReadShort(const unsigned char* buf, size_t pos);
  static uint32_t ReadUInt(const unsigned char* buf, size_t pos);
  static int32_t ReadInt(const unsigned char* buf, size_t pos);
  static uint32_t ReadULong(const unsigned char* buf, size_t pos);
  static int32_t ReadLong(const unsigned char* buf, size_t pos);
  static float ReadFloat(const unsigned char* buf, size_t pos);
  static double ReadDouble(const unsigned char* buf, size_t pos);
  static int WriteUChar(unsigned char* buf, size_t pos, unsigned char v);
  static int WriteChar(unsigned char* buf, size_t pos, char v);
  static int WriteUShort(unsigned char* buf, size_t pos, uint16_t v);
  static int WriteShort(unsigned char* buf, size_t pos, int16_t v);
  static int WriteUInt(unsigned char* buf, size_t pos, uint32_t v);
  static int WriteInt(unsigned char* buf, size_t pos, int32_t v);
  static int WriteULong(unsigned char* buf, size_t pos, uint32_t v);
  static int WriteLong(unsigned char* buf, size_t pos, int32_t v);
  static int WriteFloat(unsigned char* buf, size_t pos, float v);
  static int WriteDouble(unsigned char* buf, size_t pos, double v);
  static void Swap(unsigned char* p, size_t n);

 private:
  bool Grow(uint32_t needed);
  // Room for n more bytes at the position (growing when allowed); traces
  // when there is none.
  bool Room(uint64_t n);
  void Put(const void* src, uint32_t n);
  // Where reads must stop; -1 when unknown (open-ended).
  int64_t ReadEnd() const;
  bool CanRead(uint32_t n);

  unsigned char* m_data = nullptr;
  [[maybe_unused]] void* m_handle = nullptr;  // always null
  int32_t m_position = 0;
  int32_t m_length = 0;
  uint32_t m_growBy = 0;
  uint32_t m_capacity = 0;
  bool m_owns = false;
  bool m_bounded = false;  // growable or fixed: writes and reads are checked
  bool m_readFailed = false;
};

// A bounded text builder over a zero-filled buffer; the last byte stays free
// so the text is always terminated.
class CTextStream {
 public:
  CTextStream(char* buffer, uint32_t capacity);
  CTextStream& Advance(const char* text);
  // Decimal, or hexadecimal once after SetHex().
  CTextStream& operator<<(int v);
  CTextStream& operator<<(const char* text) { return Advance(text); }
  void SetHex() { m_hex = true; }
  const char* c_str() const { return m_buffer; }

 private:
  char* m_buffer;
  uint32_t m_capacity;
  uint32_t m_length = 0;
  bool m_hex = false;
};

// A trace message builder of at most 2,047 characters.
class TndtraStream {
 public:
  explicit TndtraStream(int32_t level = 0) : m_level(level) {}
  TndtraStream& writestring(const char* text);
  const char* c_str() const { return m_text; }
  int32_t level() const { return m_level; }

 private:
  int32_t m_level;
  int32_t m_count = 0;
  char m_text[2048] = {};
};
