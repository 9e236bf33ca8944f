// Records of a document-sharing recording: the payload of one recorded
// event, the index record that frames it with its play time, the data
// record of one block and the cache-index record that locates a cached
// block. All are read and written through CPDArchive (little-endian, no
// padding).
//
// Readers check every length against the bytes that are there before they
// allocate: a text, a byte holder or a payload that does not fit is
// refused (false) and nothing of it is kept. Framed records (index, data,
// cache index) always leave the archive past their frame, so a walk over a
// block stays in step and advances.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/include/hmf/kq/pd_archive.h"

// Debug-level lines of the record readers and writers (one per field);
// off unless asked for, since an index block holds up to millions of
// records. Error lines are always written.
void PDQvxSetRecordTrace(bool on);
bool PDQvxRecordTrace();

// Table-of-contents text: u32 length N, then N bytes (no terminator).
class CTocString {
 public:
  CTocString() = default;
  CTocString(const char* text) { *this = text; }
  CTocString(const char* text, unsigned long length);
  CTocString(const CTocString& other) = default;
  virtual ~CTocString() = default;

  CTocString& operator=(char c);
  CTocString& operator=(const char* text);
  CTocString& operator=(const CTocString& other) = default;
  CTocString& operator+=(const char* text);
  // The text up to its first zero byte among the length bytes given.
  void AssignUpToZero(const char* text, unsigned long length);

  // Writes itself into the archive (true).
  bool operator>>(CPDArchive& ar) { return Write(ar); }
  // Fills itself from the archive.
  bool operator<<(CPDArchive& ar) { return Read(ar); }
  bool Write(CPDArchive& ar);
  // False for a negative length or one past the bytes left (nothing read
  // beyond the length word). The text ends at the first zero byte; the
  // stored length is consumed in full.
  bool Read(CPDArchive& ar);

  const char* c_str() const { return m_text.c_str(); }
  unsigned long GetLength() const { return static_cast<unsigned long>(m_text.size()); }
  bool IsEmpty() const { return m_text.empty(); }

 private:
  std::string m_text;
};

// A byte buffer, owned or borrowed.
class IQvxMemPtr {
 public:
  IQvxMemPtr() = default;
  explicit IQvxMemPtr(unsigned char owner) : m_bOwner(owner) {}
  IQvxMemPtr(const IQvxMemPtr&) = default;
  virtual ~IQvxMemPtr() = default;

  void SetOwner(unsigned char owner) { m_bOwner = owner; }
  unsigned char IsOwner() const { return m_bOwner; }

  virtual bool operator>>(CPDArchive& ar) = 0;
  virtual bool operator<<(CPDArchive& ar) = 0;
  virtual bool SerializeFrom(CPDArchive& ar) = 0;
  virtual bool SerializeTo(CPDArchive& ar) = 0;
  virtual bool Attach(unsigned char* bytes, unsigned long length, unsigned char owner) = 0;
  virtual unsigned char* GetMem() = 0;
  virtual unsigned long GetSize() = 0;

 protected:
  IQvxMemPtr& operator=(const IQvxMemPtr&) = default;
  unsigned char m_bOwner = 1;
};

// Allocation policy of the byte holders: the document engine's allocator.
struct CMemTrait {
  static void* Alloc(size_t size) { return PDAllocMem(size); }
  static void Release(void* p) {
    if (p != nullptr) PDFreeMem(p);
  }
};

void PDQvxMemLogAttach(const void* p, unsigned long length, unsigned char owner);
// op: L"SerializeFrom" or L"SerializeTo".
void PDQvxMemLog(const wchar_t* op, bool error, long length, const void* p);

// Stored form: u32 length L, then L bytes.
template <class Trait>
class CQvxMemPtrT : public IQvxMemPtr {
 public:
  explicit CQvxMemPtrT(unsigned char owner = 1) : IQvxMemPtr(owner) {}
  // Two holders of one buffer would both free it: copies go through
  // operator=, which moves the ownership.
  CQvxMemPtrT(const CQvxMemPtrT&) = delete;
  ~CQvxMemPtrT() override { Clear(); }

  bool operator>>(CPDArchive& ar) override { return SerializeTo(ar); }
  bool operator<<(CPDArchive& ar) override { return SerializeFrom(ar); }

  // A read holder owns the bytes it read until someone takes them
  // (Detach) or it is cleared.
  bool SerializeFrom(CPDArchive& ar) override { return Read(ar, false); }
  // As SerializeFrom, but bytes that lie in a memory archive are borrowed
  // in place (the holder does not own them; they live as long as the
  // archive's buffer) instead of copied.
  bool SerializeFromBorrowed(CPDArchive& ar) { return Read(ar, true); }

 private:
  bool Read(CPDArchive& ar, bool borrow) {
    Clear();
    uint32_t length = 0;
    const bool before = ar.HasReadError();
    ar.SetReadError(false);
    ar >> length;
    const bool cut = ar.HasReadError();
    ar.SetReadError(before || cut);
    if (cut || static_cast<int32_t>(length) < 0) {
      PDQvxMemLog(L"SerializeFrom", true, static_cast<int32_t>(length), m_pMem);
      return false;
    }
    if (length == 0) {
      PDQvxMemLog(L"SerializeFrom", false, 0, nullptr);
      return true;
    }
    // The length is checked against the bytes there before anything is
    // allocated; a short buffer is never handed on.
    if (static_cast<long>(length) > ar.GetReadableSize()) {
      ar.SetReadError(true);
      PDQvxMemLog(L"SerializeFrom", true, static_cast<int32_t>(length), nullptr);
      return false;
    }
    if (borrow) {
      if (const unsigned char* in = ar.PeekDirect(length)) {
        ar.SkipDirect(length);
        m_pMem = const_cast<unsigned char*>(in);
        m_nMemLen = length;
        m_bOwner = 0;
        PDQvxMemLog(L"SerializeFrom", false, static_cast<long>(length), m_pMem);
        return true;
      }
    }
    auto* bytes = static_cast<unsigned char*>(Trait::Alloc(length));
    if (bytes == nullptr) return false;
    if (!ar.ReadExact(bytes, length)) {
      Trait::Release(bytes);
      return false;
    }
    m_pMem = bytes;
    m_nMemLen = length;
    m_bOwner = 1;
    PDQvxMemLog(L"SerializeFrom", false, static_cast<long>(length), m_pMem);
    return true;
  }

 public:
  bool SerializeTo(CPDArchive& ar) override {
    if (static_cast<int32_t>(m_nMemLen) < 0) {
      PDQvxMemLog(L"SerializeTo", true, static_cast<int32_t>(m_nMemLen), m_pMem);
      return false;
    }
    PDQvxMemLog(L"SerializeTo", false, static_cast<long>(m_nMemLen), m_pMem);
    ar << static_cast<uint32_t>(m_nMemLen);
    if (m_nMemLen != 0 && m_pMem != nullptr) ar.Write(m_pMem, m_nMemLen);
    return true;
  }

  bool Attach(unsigned char* bytes, unsigned long length, unsigned char owner) override {
    PDQvxMemLogAttach(bytes, length, owner);
    Clear();
    m_bOwner = owner;
    m_pMem = bytes;
    m_nMemLen = static_cast<uint32_t>(length);
    return true;
  }

  // Takes bytes read from a record: borrowed in place (not owned) or, when
  // borrow is false, a copy it owns. False, with the holder empty, when
  // the copy cannot be made.
  bool TakeRead(const unsigned char* bytes, unsigned long length, bool borrow) {
    Clear();
    if (length == 0) return true;
    if (borrow) {
      m_pMem = const_cast<unsigned char*>(bytes);
    } else {
      m_pMem = static_cast<unsigned char*>(Trait::Alloc(length));
      if (m_pMem == nullptr) return false;
      std::memcpy(m_pMem, bytes, length);
      m_bOwner = 1;
    }
    m_nMemLen = static_cast<uint32_t>(length);
    return true;
  }

  // Hands the bytes to the caller, who frees them with Trait::Release; the
  // holder is empty afterwards.
  unsigned char* Detach() {
    unsigned char* p = m_pMem;
    m_pMem = nullptr;
    m_nMemLen = 0;
    m_bOwner = 0;
    return p;
  }

  bool Clear() {
    if (m_bOwner) Trait::Release(m_pMem);
    m_bOwner = 0;
    m_pMem = nullptr;
    m_nMemLen = 0;
    return true;
  }

  unsigned char* GetMem() override { return m_pMem; }
  unsigned long GetSize() override { return m_nMemLen; }

  // Both refer to the source's bytes afterwards; the target owns them when
  // the source did, and the source no longer does.
  virtual CQvxMemPtrT& operator=(CQvxMemPtrT& other) {
    if (&other == this) return *this;
    Clear();
    if (other.m_bOwner) {
      other.m_bOwner = 0;
      m_bOwner = 1;
    } else {
      m_bOwner = 0;
    }
    m_pMem = other.m_pMem;
    m_nMemLen = other.m_nMemLen;
    return *this;
  }

 private:
  unsigned char* m_pMem = nullptr;
  uint32_t m_nMemLen = 0;
};

// One recorded document-sharing event (35 + T + D bytes stored).
class CQVXPayLoad {
 public:
  CQVXPayLoad() = default;
  CQVXPayLoad(const CQVXPayLoad&) = delete;
  CQVXPayLoad& operator=(CQVXPayLoad& other);

  // Reads one payload whose size word must equal expectedSize and whose
  // bytes must all be there. A size mismatch puts the position back on the
  // size word; any other failure leaves it where the read stopped.
  bool SerializeFrom(CPDArchive& ar, unsigned long expectedSize);
  // Writes the record and patches its size word.
  bool SerializeTo(CPDArchive& ar);
  unsigned long GetHdrSize() const { return 31 + m_strToc.GetLength(); }
  // Back to a new record's values; bytes it owns are freed.
  void Reset();
  // Read the PDU bytes in place, borrowed from the archive, instead of a
  // copy the payload owns (kept over Reset).
  void SetBorrowData(bool borrow) { m_bBorrowData = borrow; }
  // Takes a payload read in place (the bytes it points to are borrowed or
  // copied as SetBorrowData says); false, with the PDU bytes empty, when
  // they cannot be copied.
  bool Take(const struct CQVXPayLoadView& view);

  uint32_t m_nSize = 0;
  uint8_t m_nEventType = 0;
  CTocString m_strToc;
  uint8_t m_nType = 0;
  uint8_t m_nFlag = 0;
  uint32_t m_nDocID = 0xFFFFFFFF;
  uint32_t m_nPageID = 0xFFFFFFFF;
  uint32_t m_nObjID = 0xFFFFFFFF;
  uint32_t m_nParam1 = 0xFFFFFFFF;
  uint32_t m_nParam2 = 0xFFFFFFFF;
  CQvxMemPtrT<CMemTrait> m_oData{1};

 private:
  bool m_bBorrowData = false;
};

// A payload lying whole in memory, read in place: the fields, and the text
// and PDU bytes where they lie. Only a sound payload reads so: one that
// fills its n bytes exactly and whose size word is n; for any other Read
// answers false and the field-by-field reader (SerializeFrom) says what
// is wrong. Callers read field by field while the record trace is on (its
// lines come from that reader). Inline: a block holds millions.
struct CQVXPayLoadView {
  // Stored bytes of a payload besides its text and PDU bytes.
  static constexpr unsigned long kFixed = 35;
  // Where the fields after the text lie, from the type on.
  static constexpr unsigned long kTypeAt = 0, kFlagAt = 1, kDocIdAt = 2, kPageIdAt = 6, kObjIdAt = 10,
                                 kParam1At = 14, kParam2At = 18, kDataLengthAt = 22, kDataAt = 26;

  bool Read(const unsigned char* p, unsigned long n) {
    if (n < kFixed || Le32(p) != n) return false;
    const uint32_t textLength = Le32(p + 5);
    if (static_cast<int32_t>(textLength) < 0 || textLength > n - kFixed) return false;
    const unsigned char* f = p + 9 + textLength;
    const uint32_t bytes = Le32(f + kDataLengthAt);
    if (static_cast<int32_t>(bytes) < 0 || bytes != n - kFixed - textLength) return false;
    size = static_cast<uint32_t>(n);
    eventType = p[4];
    toc = reinterpret_cast<const char*>(p + 9);
    tocLength = textLength;
    fixed = f;
    type = f[kTypeAt];
    flag = f[kFlagAt];
    docId = Le32(f + kDocIdAt);
    pageId = Le32(f + kPageIdAt);
    objId = Le32(f + kObjIdAt);
    param1 = Le32(f + kParam1At);
    param2 = Le32(f + kParam2At);
    data = bytes != 0 ? f + kDataAt : nullptr;
    dataLength = bytes;
    return true;
  }
  static uint32_t Le32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
  }

  uint32_t size;
  uint8_t eventType;
  const char* toc;  // up to its first zero byte, tocLength at most
  uint32_t tocLength;
  // The fields from the type on as stored (at the k...At offsets), for a
  // reader that takes them later than the walk.
  const unsigned char* fixed;
  uint8_t type;
  uint8_t flag;
  uint32_t docId, pageId, objId, param1, param2;
  const unsigned char* data;  // null when dataLength is 0
  uint32_t dataLength;
};

// An index record lying whole in memory at the archive's position, read
// in place as CQVXPayLoadView reads its payload; Read moves the archive
// past it, or answers false and leaves the archive as it was.
struct CQVXIndexRecordView {
  static constexpr unsigned long kHdrSize = 14;
  static constexpr unsigned long kTimeAt = 10;

  bool Read(CPDArchive& ar) {
    const unsigned char* p = ar.PeekDirect(kHdrSize);
    if (p == nullptr || !Read(p, static_cast<unsigned long>(ar.GetReadableSize()))) return false;
    ar.SkipDirect(size);
    return true;
  }
  // The same over the readable bytes [p, p + readable), for a walk that
  // keeps its own position; size is how far the record reaches.
  bool Read(const unsigned char* p, unsigned long readable) {
    if (readable < kHdrSize) return false;
    const uint32_t whole = CQVXPayLoadView::Le32(p);
    if (whole < kHdrSize + CQVXPayLoadView::kFixed || whole > readable) return false;
    if (!payload.Read(p + kHdrSize, whole - kHdrSize)) return false;
    size = whole;
    reserved = CQVXPayLoadView::Le32(p + 4);
    kind = static_cast<uint16_t>(p[8] | p[9] << 8);
    time = CQVXPayLoadView::Le32(p + kTimeAt);
    return true;
  }

  uint32_t size;
  uint32_t reserved;
  uint16_t kind;
  uint32_t time;
  CQVXPayLoadView payload;
};

// Frames one payload with its play time: S, reserved, kind, time, payload.
class CQVXIndexRecord {
 public:
  static constexpr unsigned long kHdrSize = CQVXIndexRecordView::kHdrSize;

  // False when the frame or its payload does not read; the position is
  // then past the frame (at B + S, or after the 14 header bytes when S is
  // smaller, or at the end of the archive when the frame is cut short).
  bool SerializeFrom(CPDArchive& ar);
  bool SerializeTo(CPDArchive& ar);
  unsigned long GetHdrSize() const { return kHdrSize; }
  void Reset();

  uint32_t m_nSize = 0;
  uint32_t m_nReserved = 0xFFFFFFFF;
  uint16_t m_nKind = 8;
  uint32_t m_nTime = 0xFFFFFFFF;
  CQVXPayLoad m_oPayLoad;
};

// One block of bytes: data length D, reserved, kind, then D bytes.
class CQVXDataRecord {
 public:
  CQVXDataRecord() = default;
  CQVXDataRecord(const CQVXDataRecord&) = delete;
  CQVXDataRecord& operator=(const CQVXDataRecord&) = delete;

  // False when the header or the D bytes are not all there (nothing is
  // kept; the position is then at the end of what was there).
  bool SerializeFrom(CPDArchive& ar);
  bool SerializeTo(CPDArchive& ar);

  uint32_t m_nDataLen = 0;
  uint32_t m_nReserved = 0xFFFFFFFF;
  uint16_t m_nKind = 128;
  CQvxMemPtrT<CMemTrait> m_oData{1};
};

// Where one cached block lies: size (16), offset, cache id, document id.
class CQVXCacheIndexRecord {
 public:
  static constexpr unsigned long kRecordSize = 16;

  // False when the 16 bytes are not all there (the position is then at
  // the end). A record size above 16 skips the rest of its frame.
  bool SerializeFrom(CPDArchive& ar);
  bool SerializeTo(CPDArchive& ar);
  void Reset() { *this = CQVXCacheIndexRecord(); }

  uint32_t m_nSize = 0;
  uint32_t m_nOffset = 0xFFFFFFFF;
  uint32_t m_nCacheID = 0xFFFFFFFF;
  uint32_t m_nDocID = 0xFFFFFFFF;
};
