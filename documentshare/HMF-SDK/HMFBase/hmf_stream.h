// The byte stream the property records serialise through, its memory and
// document-archive forms, the byte-order helpers and the encoders of
// variants, data blocks and strings.
//
// Stored forms, little-endian on every host:
//   narrow string   u32 byte count n, then n bytes, no terminator
//   16-bit string   u32 unit count n, then 2n bytes of UTF-16 units
//   data block      u32 size (0 is refused), then size bytes
//   variant         u32 kind, then by kind: nothing (0), one byte (1-3), two
//                   (4-5), four (6-8), eight (9), a narrow string (10), a
//                   data block (11), a 16-bit string (12)
//
// Readers read fixed-width items whole and check every count and length
// against the bytes the stream still holds before they allocate.
#pragma once

#include <cstdint>
#include <string>

#include "documentshare/include/hmf/base/hmf_interface.h"

class CPDArchive;

enum HMFSeekType { HMF_SEEK_BEGIN = 0, HMF_SEEK_CURRENT = 1, HMF_SEEK_END = 2 };

class IHMFStream {
 public:
  virtual ~IHMFStream() = default;
  // 0 memory stream, 2 document-archive stream.
  virtual int GetType() = 0;
  // Bytes moved; 0 is failure.
  virtual unsigned long Read(void* buffer, unsigned long length) = 0;
  virtual unsigned long Write(const void* data, unsigned long length) = 0;
  // The new position, or -1.
  virtual long Seek(HMFSeekType origin, long offset) = 0;
};

// Over a caller's memory block; a length of 0xFFFFFFFF has no end.
class CHMFMemStream : public IHMFStream {
 public:
  CHMFMemStream(void* data, unsigned long length);

  int GetType() override { return 0; }
  unsigned long Read(void* buffer, unsigned long length) override;
  unsigned long Write(const void* data, unsigned long length) override;
  long Seek(HMFSeekType origin, long offset) override;

  bool HasEnd() const { return m_bHasEnd; }
  // Bytes between the position and the end; 0 without an end.
  uint64_t Remaining() const;

 private:
  unsigned long Usable(unsigned long n) const;

  unsigned char* m_pStart;
  unsigned char* m_pCurrent;
  unsigned char* m_pEnd;
  bool m_bHasEnd;
};

// Over a document archive (not owned).
class CHMFPdStream : public IHMFStream {
 public:
  explicit CHMFPdStream(CPDArchive& archive) : m_archive(archive) {}

  int GetType() override { return 2; }
  unsigned long Read(void* buffer, unsigned long length) override;
  unsigned long Write(const void* data, unsigned long length) override;
  long Seek(HMFSeekType origin, long offset) override;

  CPDArchive& GetArchive() { return m_archive; }

 private:
  CPDArchive& m_archive;
};

// ---- byte order ---------------------------------------------------------------------
bool MacIsLittleEndian();
// Reverse the n bytes at p on a big-endian host; Swap gives 0 for n < 0.
int Swap(void* p, int n);
void MacSwap(void* p, int n);
void MacSwapTwoByte(unsigned short* to, const unsigned char* from, unsigned long count);

// ---- stream helpers -------------------------------------------------------------------
// What a reader may still take from the stream; UINT64_MAX when the stream
// has no known end.
uint64_t HMFStreamBytesLeft(IHMFStream* s);
// Whole fixed-width items only.
bool HMFReadExact(IHMFStream* s, void* buffer, unsigned long length);
bool HMFWriteExact(IHMFStream* s, const void* data, unsigned long length);
bool HMFReadU32(IHMFStream* s, uint32_t& v);
bool HMFWriteU32(IHMFStream* s, uint32_t v);

bool HMFVariantToStream(IHMFStream* s, const tagHMFVariant* v);
// Clears v first; narrow text (kind 10) comes back as 16-bit text (kind 12).
bool HMFVariantFromStream(IHMFStream* s, tagHMFVariant* v);
bool WriteVdDataToStream(IHMFStream* s, const tagHMFVdData* d);
bool ReadVdDataFromStream(IHMFStream* s, tagHMFVdData* d);
// Null or empty text goes out as a count of 0.
bool WriteStrToStream(IHMFStream* s, const char* text);
bool WriteStrToStream(IHMFStream* s, const uint16_t* text);
bool WriteStrToStream(IHMFStream* s, const std::wstring& text);  // 16-bit units
// Count 0 gives null; else a new[] copy with its terminator.
bool ReadAllocStrFromStream(IHMFStream* s, char** out);
bool ReadAllocStrFromStream(IHMFStream* s, uint16_t** out);
// Into a caller's buffer of capacity elements: count 0 clears it, a count
// at or above the capacity fails.
bool ReadStaticStrFromStream(IHMFStream* s, char* buffer, unsigned long capacity);
bool ReadStaticStrFromStream(IHMFStream* s, uint16_t* buffer, unsigned long capacity);
// A 16-bit string into wide text (one element per unit).
bool ReadWStrFromStream(IHMFStream* s, std::wstring& out, unsigned long maxUnits);
