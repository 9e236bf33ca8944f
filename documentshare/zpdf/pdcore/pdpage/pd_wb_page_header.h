// The fixed part of every stored page: number, frame, transition, flags,
// name, the sizes and compression of the page data block, the offsets that
// chain pages in a file and the sharing tables the page refers to.
//
// Stored (little-endian, both layouts): u16 header size, u32 page size,
// u16 page number, frame and bound (four u16 each), the transition record,
// then u32 flags, u16 name length, u16 name offset, u16 second text
// length, u16 second text offset, u8 compression type, u32 real page
// size, u16 referenced table count, u16 referenced table offset, i32 next
// page offset, i32 local object offset, i32 annotation offset, u32
// reserved; then the name and the second text (UTF-16), kept extra bytes
// (current layout) and last the referenced table ids (u16, ascending).
// Offsets count from the header's first byte; 0xFFFF means none.
//
// Readers check every string and list against the header size before
// reading at it.
#pragma once

#include <cstdint>
#include <memory>

#include "documentshare/include/hmf/kq/pd_array.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_transition.h"

struct tagUPDRect16 {
  uint16_t left;
  uint16_t top;
  uint16_t right;
  uint16_t bottom;
};

struct tagPDPageHeader {
  uint16_t wHeaderSize;
  uint32_t dwPageSize;
  uint16_t wPageNo;
  tagUPDRect16 struPageFrame;
  tagUPDRect16 struPageBound;
  tagPDTransition struPageTransition;
  uint32_t dwFlags;
  uint16_t wPageNameLength;
  uint16_t wPageNameOffset;
  uint16_t wSecondTextLength;
  uint16_t wSecondTextOffset;
  uint8_t byCompressType;
  uint32_t dwRealPageSize;
  uint16_t wRefTableCount;
  uint16_t wRefTableOffset;
  int32_t lNextPageOffset;
  int32_t lLocalObjectOffset;
  int32_t lAnnotationOffset;
  uint32_t dwReserved;
};

class CPDDocument;

class CPDWbPageHeader : public CPDObject {
 public:
  static constexpr unsigned long kMaxPageNameLength = 50;
  // Bytes of the fields after the transition record.
  static constexpr unsigned long kTailFieldsSize = 37;
  // Cipher flags of the PDU that carries the header.
  enum : unsigned char {
    kCryptPageName = 0x04,
    kCryptSecondText = 0x10,
  };
  enum : uint32_t {
    kTimeLineFlag = 0x01,
    kRotate90 = 0x02,
    kRotate180 = 0x04,
    kRotate270 = 0x08,
  };

  CPDWbPageHeader();
  ~CPDWbPageHeader() override;
  CPDWbPageHeader(const CPDWbPageHeader&) = delete;
  CPDWbPageHeader& operator=(const CPDWbPageHeader&) = delete;

  bool SerializeToArchive(CPDArchive& ar, CPDDocument& doc, unsigned char mode);
  bool SerializeFromArchive(CPDArchive& ar, CPDDocument& doc, unsigned char mode);
  // The same with the name (kCryptPageName) and the second text
  // (kCryptSecondText) through the session cipher when it is enabled.
  bool EncryptToArchive(CPDArchive& ar, CPDDocument& doc, unsigned char mode, unsigned char flags);
  bool DecryptFromArchive(CPDArchive& ar, CPDDocument& doc, unsigned char mode,
                          unsigned char flags);

  bool Do_Write_Core(CPDArchive& ar, CPDDocument& doc, unsigned char mode);
  bool Do_Read_Core(CPDArchive& ar, CPDDocument& doc, unsigned char mode);
  bool Do_Encrypt_Core(CPDArchive& ar, CPDDocument& doc, unsigned char mode, unsigned char flags);
  bool Do_Decrypt_Core(CPDArchive& ar, CPDDocument& doc, unsigned char mode, unsigned char flags);

  // At most 50 units are kept; vertical tabs become carriage returns.
  void SetPageName(const uint16_t* name);
  const uint16_t* GetPageName() const { return m_pPageName.get(); }
  unsigned short GetPageNameLength() const { return m_stru.wPageNameLength; }
  const uint16_t* GetSecondText() const { return m_pSecondText.get(); }
  // Sets the second text (copied whole).
  void SetSecondText(const uint16_t* text, unsigned short length);

  // Kept ascending without duplicates.
  bool AddRefSharingObjectTableID(unsigned short id);
  unsigned short GetRefSharingObjectTableIDCount() const {
    return static_cast<unsigned short>(m_oRefTables.GetCount());
  }
  unsigned short GetRefSharingObjectTableIDAt(unsigned short index) const;
  bool IsRefSharingObjectTableID(unsigned short id) const { return m_oRefTables.GetIndex(id) >= 0; }
  void ClearAllRefSharingObjectTableID() { m_oRefTables.RemoveAll(); }

  unsigned short GetDocumentRotationDegree() const;
  void SetDocumentRotationDegree(unsigned short degrees);

  unsigned short GetPageWidth() const {
    return static_cast<unsigned short>(m_stru.struPageFrame.right - m_stru.struPageFrame.left);
  }
  unsigned short GetPageHeight() const {
    return static_cast<unsigned short>(m_stru.struPageFrame.bottom - m_stru.struPageFrame.top);
  }
  unsigned short GetPageNo() const { return m_stru.wPageNo; }
  void SetPageNo(unsigned short no) { m_stru.wPageNo = no; }
  const tagUPDRect16& GetPageFrame() const { return m_stru.struPageFrame; }
  void SetPageFrame(const tagUPDRect16& frame) { m_stru.struPageFrame = frame; }
  const tagUPDRect16& GetPageBound() const { return m_stru.struPageBound; }
  void SetPageBound(const tagUPDRect16& bound) { m_stru.struPageBound = bound; }
  const tagPDTransition& GetPageTransition() const { return m_stru.struPageTransition; }
  void SetPageTransition(const tagPDTransition& t) { m_stru.struPageTransition = t; }
  tagPDTransition& TransitionRecord() { return m_stru.struPageTransition; }
  unsigned short GetHeaderSize() const { return m_stru.wHeaderSize; }
  unsigned long GetPageSize() const { return m_stru.dwPageSize; }
  void SetPageSize(unsigned long n) { m_stru.dwPageSize = static_cast<uint32_t>(n); }
  unsigned long GetRealPageSize() const { return m_stru.dwRealPageSize; }
  void SetRealPageSize(unsigned long n) { m_stru.dwRealPageSize = static_cast<uint32_t>(n); }
  unsigned char GetCompressType() const { return m_stru.byCompressType; }
  void SetCompressType(unsigned char type) { m_stru.byCompressType = type; }
  long GetLocalObjectOffset() const { return m_stru.lLocalObjectOffset; }
  void SetLocalObjectOffset(long offset) { m_stru.lLocalObjectOffset = static_cast<int32_t>(offset); }
  long GetNextPageOffset() const { return m_stru.lNextPageOffset; }
  void SetNextPageOffset(long offset) { m_stru.lNextPageOffset = static_cast<int32_t>(offset); }
  long GetAnnotationOffset() const { return m_stru.lAnnotationOffset; }
  void SetAnnotationOffset(long offset) { m_stru.lAnnotationOffset = static_cast<int32_t>(offset); }
  bool GetTimeLineFlag() const { return (m_stru.dwFlags & kTimeLineFlag) != 0; }
  void SetTimeLineFlag(bool on) {
    m_stru.dwFlags = on ? m_stru.dwFlags | kTimeLineFlag : m_stru.dwFlags & ~kTimeLineFlag;
  }
  unsigned long GetFlags() const { return m_stru.dwFlags; }
  const tagPDPageHeader& GetPDPageHeaderStru() const { return m_stru; }

  // True when the mode writes (reads) the early core for this document.
  static bool IsEarlyWrite(CPDDocument& doc, unsigned char mode);
  static bool IsEarlyRead(CPDDocument& doc, unsigned char mode);

 private:
  struct Strings;
  bool Write(CPDArchive& ar, CPDDocument& doc, unsigned char mode, unsigned char flags, bool crypt);
  bool Read(CPDArchive& ar, CPDDocument& doc, unsigned char mode, unsigned char flags, bool crypt);
  bool WriteCore(CPDArchive& ar, CPDDocument& doc, unsigned char mode, unsigned char flags,
                 bool crypt, bool early);
  bool ReadCore(CPDArchive& ar, CPDDocument& doc, unsigned char mode, unsigned char flags,
                bool crypt, bool early);

  tagPDPageHeader m_stru;
  std::unique_ptr<uint16_t[]> m_pPageName;
  std::unique_ptr<uint16_t[]> m_pSecondText;
  CPDArrayBase<uint16_t, 16> m_oRefTables;
  CPDTransition m_oTransition;
  // Where the kept extra bytes sit in the header as read: after the
  // strings, before the referenced table ids.
  unsigned long m_dwExtraBytes = 0;
};
