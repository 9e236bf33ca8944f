// The growable output buffer every font resource writer appends to and
// patches, and the big-endian field readers and writers.
//
// Readers are bounded: each takes the end of the bytes it was handed. An
// advancing reader that would pass the end answers 0 and sets the pointer
// to null; a null pointer stays null, so a run of reads is checked once at
// its end.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/model/pd_object.h"

// Result codes of the font resource code.
enum : int {
  kPfrOk = 0,
  kPfrNoMemory = 2,        // an append could not grow its buffer
  kPfrOpenFailed = 3,
  kPfrInvalid = 4,         // no resource, or a field points outside the bytes
  kPfrNoLogicalFont = 5,   // logical font section size 0
  kPfrBadPhysicalItem = 8,
  kPfrBadHeaderSize = 12,
  kPfrBadLogicalFont = 13,
  kPfrBadGlyphItem = 16,
  kPfrNoExtraItems = 17,  // bitmaps without the extra items that describe them; no header found
  kPfrBadSeparator = 19,  // an extract not followed by its separator
  kPfrCompactGlyphs = 20,  // compact glyph programs cannot be written in the classic form
};

class CEnhanceBuf;

// Bytes carried unparsed. Copies own their bytes.
class CDataBlock : public CPDObject {
 public:
  // False when the bytes cannot be held; the block is then empty.
  bool Read(const uint8_t* bytes, uint32_t length);
  int Write(CEnhanceBuf& buffer) const;
  bool operator==(const CDataBlock& other) const;
  const uint8_t* GetData() const { return m_bytes.data(); }
  uint32_t GetLength() const { return static_cast<uint32_t>(m_bytes.size()); }
  void Clear() { m_bytes.clear(); }

 private:
  std::vector<uint8_t> m_bytes;
};

class CEnhanceBuf : public CPDObject {
 public:
  CEnhanceBuf(uint32_t initialSize, uint32_t growthStep);
  ~CEnhanceBuf() override;
  CEnhanceBuf(const CEnhanceBuf&) = delete;
  CEnhanceBuf& operator=(const CEnhanceBuf&) = delete;

  // 1 when n more bytes fit (the block is never filled to its last byte),
  // 0 when the total would pass 2^32 - 1 or the block cannot grow.
  int Expand(uint32_t n);
  int AppendByte(uint8_t value);
  int AppendWord(uint16_t value);
  int Append3Bytes(uint32_t value);
  int AppendDWord(uint32_t value);
  int AppendDataBlock(const CDataBlock& block);
  int AppendDataFromBuffer(const uint8_t* bytes, uint32_t length);

  // Patch bytes already written; 0 for a position not yet written.
  int SetByte(uint32_t pos, uint8_t value);
  int SetWord(uint32_t pos, uint16_t value);
  int Set3Bytes(uint32_t pos, uint32_t value);

  uint32_t GetCount() const { return m_nCount; }
  uint32_t GetCapacity() const { return m_nCapacity; }
  uint8_t* GetBuffer() const { return m_pData.get(); }
  uint8_t* GetCursor() const { return m_pData.get() + m_nCount; }
  uint32_t DumpData(uint8_t* dest) const;
  void Reset();
  // First even position below count whose byte equals value; -1 for none.
  long Search(uint16_t value) const;

 private:
  void Allocate(uint32_t size);

  uint32_t m_nCount = 0;
  uint32_t m_nCapacity = 0;
  std::unique_ptr<uint8_t[]> m_pData;
  uint32_t m_nGrowStep;
  uint32_t m_nInitSize;
  uint32_t m_nInitGrowStep;
};

// Non-advancing readers: false, with value untouched, when the field does
// not lie wholly before end.
bool ReadByte(const uint8_t* p, const uint8_t* end, uint32_t& value);
bool ReadWord(const uint8_t* p, const uint8_t* end, uint32_t& value);
bool Read3Bytes(const uint8_t* p, const uint8_t* end, uint32_t& value);
bool ReadUInt32(const uint8_t* p, const uint8_t* end, uint32_t& value);

uint32_t ReadByteEx(const uint8_t*& p, const uint8_t* end);
uint32_t ReadWordEx(const uint8_t*& p, const uint8_t* end);
uint32_t Read3BytesEx(const uint8_t*& p, const uint8_t* end);
uint32_t ReadUInt32Ex(const uint8_t*& p, const uint8_t* end);
// Moves p past n bytes, or to null when they are not there.
void SkipBytesEx(const uint8_t*& p, const uint8_t* end, uint64_t n);
// True when n bytes lie at p before end (p may be null).
bool HasBytes(const uint8_t* p, const uint8_t* end, uint64_t n);

int WriteByteEx(CEnhanceBuf& buffer, uint32_t value);
int WriteWordEx(CEnhanceBuf& buffer, uint32_t value);
int Write3BytesEx(CEnhanceBuf& buffer, uint32_t value);
int WriteUInt32Ex(CEnhanceBuf& buffer, uint32_t value);

void ReportError(int code);
void ReportErrorMsg(const char* text);

// A field of 1 to 4 bytes by its width.
uint32_t ReadFieldEx(const uint8_t*& p, const uint8_t* end, int width);

// Appends fields to a buffer and remembers whether every append succeeded,
// so a writer checks once, at its end.
class CPfrOut {
 public:
  explicit CPfrOut(CEnhanceBuf& buffer) : m_buf(buffer), m_start(buffer.GetCount()) {}
  CPfrOut& Byte(uint32_t v) { return Track(m_buf.AppendByte(static_cast<uint8_t>(v))); }
  CPfrOut& Word(uint32_t v) { return Track(m_buf.AppendWord(static_cast<uint16_t>(v))); }
  CPfrOut& Three(uint32_t v) { return Track(m_buf.Append3Bytes(v)); }
  CPfrOut& DWord(uint32_t v) { return Track(m_buf.AppendDWord(v)); }
  CPfrOut& Field(uint32_t v, int width);
  CPfrOut& Block(const CDataBlock& block) { return Track(m_buf.AppendDataBlock(block)); }
  CPfrOut& Bytes(const uint8_t* bytes, uint32_t n) { return Track(m_buf.AppendDataFromBuffer(bytes, n)); }
  // Records the result of a nested writer: false when it failed.
  CPfrOut& Track(int appended) {
    if (appended == 0) m_ok = false;
    return *this;
  }
  bool Ok() const { return m_ok; }
  uint32_t Written() const { return m_buf.GetCount() - m_start; }
  CEnhanceBuf& Buffer() { return m_buf; }

 private:
  CEnhanceBuf& m_buf;
  uint32_t m_start;
  bool m_ok = true;
};
