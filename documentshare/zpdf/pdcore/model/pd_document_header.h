// The record at the start of every stored document file and after every
// document PDU: signature "ZPDF", format version, sizes, section offsets,
// page count, flags, origin, two time records, the source system and three
// UTF-16 strings (title, description, author) at absolute positions in the
// archive that holds the header.
//
// The version byte alone decides which fields are stored: up to 5 the
// fixed part is 75 bytes, 6 and 7 add the original type (79), 8 and above
// the large-object offset (83). Version 14 headers keep bytes they do not
// understand and write them back.
//
// Readers refuse, leaving the header as it was, a header that is not all
// in the archive, whose size is below its fixed part, or whose strings lie
// outside it; they then leave the archive at the header's start.
#pragma once

#include <cstdint>
#include <memory>

#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "documentshare/zpdf/pdcore/pddata/pd_color_type.h"

struct tagPDDocumentHeader {
  uint32_t signature;  // "ZPDF" as a little-endian read of its bytes
  uint8_t version;
  uint16_t headerSize;
  uint32_t documentSize;
  tagPDTime timeCreate;
  tagPDTime timeLastChange;
  tagPDOsInfo sourceOs;
  uint32_t flags;
  uint32_t pageCount;
  int32_t pageTableOffset;
  int32_t sharingObjectOffset;
  int32_t annotationOffset;
  int32_t largeObjectOffset;
  uint32_t reserved;
  uint16_t titleLength;  // UTF-16 code units
  int32_t titlePos;
  uint16_t descriptionLength;
  int32_t descriptionPos;
  uint16_t authorLength;
  int32_t authorPos;
  uint32_t originalVersion;  // bits 0-7 version, 8-15 application type
  unsigned char originalType[4];
};

class CPDDocumentHeader : public CPDObject {
 public:
  static constexpr uint32_t kSignature = 0x4644505A;  // "ZPDF"
  static constexpr uint8_t kCurrentVersion = 14;

  // Flag bits.
  enum : uint32_t {
    kHasHMFObject = 1,
    kHMFObjectChecked = 2,
    kNoAnimation = 4,
  };
  // Cipher flag bits of the strings (the document PDU's encryption flags).
  enum : unsigned char {
    kCryptTitle = 0x02,
    kCryptDescription = 0x04,
    kCryptAuthor = 0x08,
  };

  CPDDocumentHeader();
  ~CPDDocumentHeader() override;
  CPDDocumentHeader(const CPDDocumentHeader&) = delete;
  CPDDocumentHeader& operator=(const CPDDocumentHeader& other);

  // Fixed part of a header of this version: 75, 79 or 83 bytes.
  static unsigned long FixedSize(uint8_t version);

  // Writes at the archive position. False, with nothing written, when the
  // header would not fit its 16-bit size.
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc, unsigned char mode);
  // Keeps unknown trailing bytes of a version-14 header; leaves the archive
  // at the header's end.
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  // The same without keeping unknown bytes.
  bool ReadDocHeaderFromArchive(CPDArchive& ar);
  // Session form: strings enciphered as flags say while the cipher is
  // enabled. A string that cannot be enciphered is written as absent.
  bool EncryptToArchive(CPDArchive& ar, CPDDoc& doc, unsigned char mode, unsigned char flags);
  // False when a string cannot be deciphered (that string and the later
  // ones are then absent); the archive is at the header's end either way.
  bool DecryptFromArchive(CPDArchive& ar, CPDDoc& doc, unsigned char flags);

  // Field writers and readers; the writers give back the position of the
  // page-table offset field.
  bool Do_Write_Core(CPDArchive& ar, long& pageTableField);
  bool Do_Read_Core(CPDArchive& ar);
  bool Do_Encrypt_Core(CPDArchive& ar, long& pageTableField, unsigned char flags);
  bool Do_Decrypt_Core(CPDArchive& ar, unsigned char flags);

  std::unique_ptr<CPDDocumentHeader> Clone() const;

  tagPDDocumentHeader* GetDocHeaderStruct() { return &m_hdr; }
  const tagPDDocumentHeader& GetDocHeader() const { return m_hdr; }
  void SetDocHeaderStruct(const tagPDDocumentHeader& hdr) { m_hdr = hdr; }

  // Strings: copies of length units; null or length 0 leaves the string
  // absent (for the title also lengths above 32767).
  void SetTitle(const unsigned short* text, short length);
  void SetDescription(const unsigned short* text, unsigned short length);
  void SetAuthor(const unsigned short* text, unsigned short length);
  const unsigned short* GetTitle() const { return m_pTitle.get(); }
  const unsigned short* GetDescription() const { return m_pDescription.get(); }
  const unsigned short* GetAuthor() const { return m_pAuthor.get(); }
  unsigned short GetTitleLength() const { return m_pTitle ? m_hdr.titleLength : 0; }
  unsigned short GetDescriptionLength() const { return m_pDescription ? m_hdr.descriptionLength : 0; }
  unsigned short GetAuthorLength() const { return m_pAuthor ? m_hdr.authorLength : 0; }

  // Up to three letters, upper-cased; null stores "HMF".
  void SetOriginalDocType(const wchar_t* type);
  // The type read with the header (version 6 and above).
  const PDUTF16String& GetOriginalDocType() const { return m_strOriginalType; }

  uint32_t GetSignature() const { return m_hdr.signature; }
  uint8_t GetVersion() const { return m_hdr.version; }
  CPDDocumentHeader& SetVersion(uint8_t v) {
    m_hdr.version = v;
    return *this;
  }
  uint16_t GetHeaderSize() const { return m_hdr.headerSize; }
  uint32_t GetDocumentSize() const { return m_hdr.documentSize; }
  CPDDocumentHeader& SetDocumentSize(uint32_t v) {
    m_hdr.documentSize = v;
    return *this;
  }
  uint32_t GetPageCount() const { return m_hdr.pageCount; }
  CPDDocumentHeader& SetPageCount(uint32_t v) {
    m_hdr.pageCount = v;
    return *this;
  }
  int32_t GetPageTableOffset() const { return m_hdr.pageTableOffset; }
  CPDDocumentHeader& SetPageTableOffset(int32_t v) {
    m_hdr.pageTableOffset = v;
    return *this;
  }
  int32_t GetSharingObjectOffset() const { return m_hdr.sharingObjectOffset; }
  CPDDocumentHeader& SetSharingObjectOffset(int32_t v) {
    m_hdr.sharingObjectOffset = v;
    return *this;
  }
  int32_t GetAnnotationObjectOffset() const { return m_hdr.annotationOffset; }
  CPDDocumentHeader& SetAnnotationObjectOffset(int32_t v) {
    m_hdr.annotationOffset = v;
    return *this;
  }
  int32_t GetLargeObjectOffset() const { return m_hdr.largeObjectOffset; }
  CPDDocumentHeader& SetLargeObjectOffset(int32_t v) {
    m_hdr.largeObjectOffset = v;
    return *this;
  }
  const tagPDTime& GetTimeCreate() const { return m_hdr.timeCreate; }
  CPDDocumentHeader& SetTimeCreate(const tagPDTime& t) {
    m_hdr.timeCreate = t;
    return *this;
  }
  CPDDocumentHeader& SetTimeLastChange(const tagPDTime& t) {
    m_hdr.timeLastChange = t;
    return *this;
  }
  CPDDocumentHeader& SetSourceOsInfo(const tagPDOsInfo& os) {
    m_hdr.sourceOs = os;
    return *this;
  }
  // 1 presentation, 2 document, 3 whiteboard.
  CPDDocumentHeader& SetDocAppType(uint8_t type) {
    m_hdr.originalVersion = (m_hdr.originalVersion & ~0xFF00u) | uint32_t{type} << 8;
    return *this;
  }
  uint8_t GetDocAppType() const { return static_cast<uint8_t>(m_hdr.originalVersion >> 8); }
  // 100 and above: the newer presentation format.
  CPDDocumentHeader& SetOriginalDocVersion(uint8_t v) {
    m_hdr.originalVersion = (m_hdr.originalVersion & ~0xFFu) | v;
    return *this;
  }
  uint8_t GetOriginalDocVersion() const { return static_cast<uint8_t>(m_hdr.originalVersion); }

  CPDDocumentHeader& SetHMFObjectFlag(bool on) { return SetFlag(kHasHMFObject, on); }
  bool GetHMFObjectFlag() const { return (m_hdr.flags & kHasHMFObject) != 0; }
  CPDDocumentHeader& SetHMFObjectCheckFlag(bool on) { return SetFlag(kHMFObjectChecked, on); }
  bool GetHMFObjectCheckFlag() const { return (m_hdr.flags & kHMFObjectChecked) != 0; }
  bool IsShowAnimation() const { return (m_hdr.flags & kNoAnimation) == 0; }

 private:
  struct Buffer {
    void operator()(unsigned short* p) const;
  };
  using Text = std::unique_ptr<unsigned short, Buffer>;

  CPDDocumentHeader& SetFlag(uint32_t bit, bool on) {
    m_hdr.flags = on ? m_hdr.flags | bit : m_hdr.flags & ~bit;
    return *this;
  }
  // Common read: checks, fields and strings into a copy; commits on
  // success. keep: keep unknown trailing bytes (version 14 and above).
  bool ReadHeader(CPDArchive& ar, CPDDoc* keep, bool decrypt, unsigned char flags);
  // Common write: cipher flags 0 and encrypt false for the plain form.
  bool WriteHeader(CPDArchive& ar, CPDDoc& doc, unsigned char mode, bool encrypt,
                   unsigned char flags);
  // Refuses, writing nothing, a header whose size would pass 16 bits.
  bool WriteCore(CPDArchive& ar, long& pageTableField, bool encrypt, unsigned char flags,
                 unsigned long extraCount);
  bool ReadCore(CPDArchive& ar, bool decrypt, unsigned char flags, long start, long* contentEnd);
  static Text CopyText(const unsigned short* text, unsigned long length);

  tagPDDocumentHeader m_hdr{};
  Text m_pTitle;
  Text m_pDescription;
  Text m_pAuthor;
  PDUTF16String m_strOriginalType;
};
