// The PDUs for slide transitions, animation steps and contexts, hidden
// slides, file imports, course material, pre-download announcements, the
// general-purpose message, the grouping placeholder and the recording
// information a recording participant sends.
//
// Every length a payload carries (names, blocks, counts of ids or slide
// records) is checked against the payload's bytes left before anything is
// allocated; a negative length means absent. A writer writes the length
// of what it writes, so what it writes reads back.
#pragma once

#include <cstdint>
#include <memory>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_context.h"
#include "documentshare/zpdf/pdcore/model/pd_datablock.h"
#include "documentshare/zpdf/pdcore/pdu/pd_network_pdu.h"

// Type 10: a page's transition record.
class CPDPageTransitionPDU : public CPDNetworkPDU {
 public:
  // The page header's transition record, field by field.
  struct Transition {
    uint8_t flags;  // 0x10: the page is a hidden slide
    uint32_t carried1;
    uint8_t speed;
    uint16_t code;  // 513: a random one of the listed transitions
    uint8_t carried2;
    uint8_t soundKind;
    uint32_t soundValue;
  };

  CPDPageTransitionPDU() : CPDNetworkPDU(PD_PDU_TYPE_PAGETRANSITION) {}
  ~CPDPageTransitionPDU() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  void SetEncryption(unsigned char on) { SetPayloadEncryption(on); }
  bool IsEncrypted() const { return IsPayloadEncrypted(); }

  unsigned long GetPageID() const { return m_dwPageID; }
  void SetPageID(unsigned long v) { m_dwPageID = static_cast<uint32_t>(v); }
  unsigned long GetDocumentID() const { return m_dwDocID; }
  void SetDocumentID(unsigned long v) { m_dwDocID = static_cast<uint32_t>(v); }
  unsigned long GetParam() const { return m_dwParam; }
  void SetParam(unsigned long v) { m_dwParam = static_cast<uint32_t>(v); }
  const Transition* GetPageTransition() const { return &m_transition; }
  void SetPageTransition(const Transition& t) { m_transition = t; }

 private:
  void ReadFields(CPDArchive& ar, CPDPduPayload& payload);
  void WriteFields(CPDArchive& ar);
  uint32_t m_dwPageID = 0;
  uint32_t m_dwDocID = 0;
  uint32_t m_dwParam = 0;
  Transition m_transition{};
};

struct tagPDAnimationEventPDU {
  uint8_t action;
  uint32_t page;
  uint32_t documentID;
  uint32_t shapeGroupID;
  uint32_t param;
  uint32_t param1;
};

// Type 11: an animation step of a shape group, a status item (12) or a
// page synchronisation (13). param1 travels from protocol version 2 on.
class CPDAnimationEventPDU : public CPDNetworkPDU {
 public:
  CPDAnimationEventPDU() : CPDNetworkPDU(PD_PDU_TYPE_ANIMATIONEVENT) {}
  explicit CPDAnimationEventPDU(const tagPDAnimationEventPDU& rec)
      : CPDNetworkPDU(PD_PDU_TYPE_ANIMATIONEVENT), m_rec(rec) {}
  ~CPDAnimationEventPDU() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  unsigned char GetAction() const { return m_rec.action; }
  void SetAction(unsigned char v) { m_rec.action = v; }
  unsigned long GetPageID() const { return m_rec.page; }
  void SetPageID(unsigned long v) { m_rec.page = static_cast<uint32_t>(v); }
  unsigned long GetDocumentID() const { return m_rec.documentID; }
  void SetDocumentID(unsigned long v) { m_rec.documentID = static_cast<uint32_t>(v); }
  unsigned long GetShapeGroupID() const { return m_rec.shapeGroupID; }
  void SetShapeGroupID(unsigned long v) { m_rec.shapeGroupID = static_cast<uint32_t>(v); }
  unsigned long GetParam() const { return m_rec.param; }
  void SetParam(unsigned long v) { m_rec.param = static_cast<uint32_t>(v); }
  unsigned long GetParam1() const { return m_rec.param1; }
  void SetParam1(unsigned long v) { m_rec.param1 = static_cast<uint32_t>(v); }

 private:
  void ReadFields(CPDArchive& ar, CPDPduPayload& payload);
  void WriteFields(CPDArchive& ar);
  tagPDAnimationEventPDU m_rec{};
};

struct tagPDAnimEventPDU {
  uint8_t eventType;
  uint32_t page;
  uint32_t documentID;
  uint32_t length;
  uint32_t reserved;
};

// Type 24: an animation-context event. Event types 129, 130, 131, 133, 134
// and 135 carry a context after the fixed fields.
class CPDAnimEventPDU : public CPDNetworkPDU {
 public:
  CPDAnimEventPDU() : CPDNetworkPDU(PD_PDU_TYPE_ANIMEVENT) {}
  ~CPDAnimEventPDU() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  static bool UseAnimContext(unsigned char eventType);

  void SetPDAnimEventPDUStru(const tagPDAnimEventPDU& rec) { m_rec = rec; }
  const tagPDAnimEventPDU* GetPDAnimEventPDUStru() const { return &m_rec; }
  // Holds a copy of the context; null changes nothing.
  void SetAnimContext(const CPDAnimContext* context) {
    if (context != nullptr) m_pContext = context->Clone();
  }
  CPDAnimContext* GetAnimContext() const { return m_pContext.get(); }

 private:
  void ReadFields(CPDArchive& ar, CPDPduPayload& payload);
  void WriteFields(CPDArchive& ar);
  tagPDAnimEventPDU m_rec{};
  std::unique_ptr<CPDAnimContext> m_pContext;
};

// Type 25: hidden and shown slides of a document.
class CPDSlideStatusPdu : public CPDNetworkPDU {
 public:
  CPDSlideStatusPdu() : CPDNetworkPDU(PD_PDU_TYPE_SLIDESTATUS) {}
  ~CPDSlideStatusPdu() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  void SetEncryption(unsigned char on) { SetPayloadEncryption(on); }
  bool IsEncrypted() const { return IsPayloadEncrypted(); }

  // Record property bits.
  enum : unsigned char {
    kHideSlide = 0x01,
    kActiveSlide = 0x02,
    kHideAllSlides = 0x04,
    kActiveAllSlides = 0x08,
    kSimpleEncode = 0x10,
  };
  bool IsHideSlide() const { return (m_byProperty & kHideSlide) != 0; }
  bool IsActiveSlide() const { return (m_byProperty & kActiveSlide) != 0; }
  bool IsHideAllSlides() const { return (m_byProperty & kHideAllSlides) != 0; }
  bool IsActiveAllSlides() const { return (m_byProperty & kActiveAllSlides) != 0; }
  bool IsSimpleEncode() const { return (m_byProperty & kSimpleEncode) != 0; }

  // Holds a copy of count records (the record count is not changed); null
  // changes nothing.
  bool SetSlideStatus(const unsigned short* records, unsigned short count);
  const unsigned short* GetSlideRecords() const { return m_pRecords.get(); }
  unsigned long GetDocID() const { return m_dwDocID; }
  void SetDocID(unsigned long v) { m_dwDocID = static_cast<uint32_t>(v); }
  unsigned short GetSlideCount() const { return m_wSlideCount; }
  void SetSlideCount(unsigned short v) { m_wSlideCount = v; }
  unsigned char GetRecordProperty() const { return m_byProperty; }
  void SetRecordProperty(unsigned char v) { m_byProperty = v; }
  unsigned short GetRecordCount() const { return m_wRecordCount; }
  void SetRecordCount(unsigned short v) { m_wRecordCount = v; }

 private:
  void ReadFields(CPDArchive& ar, CPDPduPayload& payload);
  void WriteFields(CPDArchive& ar);
  uint32_t m_dwDocID = 0;
  uint16_t m_wSlideCount = 0;
  uint8_t m_byProperty = 0;
  uint16_t m_wRecordCount = 0;
  std::unique_ptr<unsigned short[]> m_pRecords;
  uint16_t m_wRecordsHeld = 0;
};

// Type 15: a file import into a document begins.
class CPDBeginImportFilePdu : public CPDNetworkPDU {
 public:
  CPDBeginImportFilePdu() : CPDNetworkPDU(PD_PDU_BEGIN_IMPORT_FILE) {}
  ~CPDBeginImportFilePdu() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  void SetEncryption(unsigned char on) { SetPayloadEncryption(on); }
  bool IsEncrypted() const { return IsPayloadEncrypted(); }

  // A copy; null clears. Characters travel as one UTF-16 unit each.
  void SetFilename(const wchar_t* name);
  const wchar_t* GetFilename() const { return m_pName.get(); }
  unsigned long GetFileSize() const { return m_dwFileSize; }
  void SetFileSize(unsigned long v) { m_dwFileSize = static_cast<uint32_t>(v); }
  unsigned long GetDocumentID() const { return m_dwDocID; }
  void SetDocumentID(unsigned long v) { m_dwDocID = static_cast<uint32_t>(v); }

 private:
  void ReadFields(CPDArchive& ar, CPDPduPayload& payload);
  void WriteFields(CPDArchive& ar);
  std::unique_ptr<wchar_t[]> m_pName;
  uint32_t m_dwFileSize = 0;
  uint32_t m_dwDocID = 0;
};

// Type 16: a file import ended after a number of pages.
class CPDEndImportFilePdu : public CPDNetworkPDU {
 public:
  CPDEndImportFilePdu() : CPDNetworkPDU(PD_PDU_END_IMPORT_FILE) {}
  ~CPDEndImportFilePdu() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  void SetEncryption(unsigned char on) { SetPayloadEncryption(on); }
  bool IsEncrypted() const { return IsPayloadEncrypted(); }

  int GetPageNumber() const { return m_nPageNumber; }
  void SetPageNumber(int v) { m_nPageNumber = v; }
  unsigned long GetDocumentID() const { return m_dwDocID; }
  void SetDocumentID(unsigned long v) { m_dwDocID = static_cast<uint32_t>(v); }

 private:
  void ReadFields(CPDArchive& ar, CPDPduPayload& payload);
  void WriteFields(CPDArchive& ar);
  int32_t m_nPageNumber = 0;
  uint32_t m_dwDocID = 0;
};

// Type 2, written only: receivers read type 2 as a document PDU, so its
// readers read nothing.
class CPDCourseMaterialPdu : public CPDNetworkPDU {
 public:
  CPDCourseMaterialPdu() : CPDNetworkPDU(PD_PDU_TYPE_DOCUMENT) {}
  ~CPDCourseMaterialPdu() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  // Copies; null clears.
  void SetFileName(const wchar_t* name);
  void SetFileDate(const wchar_t* date);
  const wchar_t* GetFileName() const { return m_pName.get(); }
  const wchar_t* GetFileDate() const { return m_pDate.get(); }
  unsigned long GetFileSize() const { return m_dwFileSize; }
  void SetFileSize(unsigned long v) { m_dwFileSize = static_cast<uint32_t>(v); }
  unsigned long GetDocumentID() const { return m_dwDocID; }
  void SetDocumentID(unsigned long v) { m_dwDocID = static_cast<uint32_t>(v); }

 private:
  uint32_t m_dwDocID = 0;
  uint32_t m_dwFileSize = 0;
  std::unique_ptr<wchar_t[]> m_pName;
  std::unique_ptr<wchar_t[]> m_pDate;
};

// A block of bytes from PDAllocMem.
struct PDMemFree {
  void operator()(void* p) const;
};
template <class T>
using PDMemBlock = std::unique_ptr<T[], PDMemFree>;

struct tagPDPreDownloadInfoPDU {
  uint16_t method;
  int16_t docCount;
  uint32_t values[4];
};

// Type 38: documents announced for download ahead of time.
class CPDPreDownloadInfoPDU : public CPDNetworkPDU {
 public:
  CPDPreDownloadInfoPDU() : CPDNetworkPDU(PD_PDU_TYPE_PREDOWNLOADINFO) {}
  ~CPDPreDownloadInfoPDU() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  // Copies as many ids as the count says (set it first); false when the
  // count is not positive or memory is short.
  bool SetDocID(const unsigned long* ids);
  const uint32_t* GetDocID() const { return m_pIDs.get(); }
  void SetMethod(const unsigned short& v) { m_rec.method = v; }
  unsigned short GetMethod() const { return m_rec.method; }
  void SetDocCount(const short& v) { m_rec.docCount = v; }
  short GetDocCount() const { return m_rec.docCount; }
  void SetPDPreDownloadInfoPDUStru(const tagPDPreDownloadInfoPDU& rec) { m_rec = rec; }
  const tagPDPreDownloadInfoPDU& GetPDPreDownloadInfoPDUStru() const { return m_rec; }

 private:
  void ReadFields(CPDArchive& ar, CPDPduPayload& payload);
  void WriteFields(CPDArchive& ar);
  tagPDPreDownloadInfoPDU m_rec{};
  PDMemBlock<uint32_t> m_pIDs;
  uint32_t m_dwIDsHeld = 0;
};

struct tagPDPreDownloadDocPDU {
  uint16_t method;
  uint32_t docID;
  uint32_t senderID;
  uint32_t docSize;
  int16_t titleLength;  // bytes
  int16_t dateLength;   // bytes
  uint32_t values[4];
};

// Type 39: one document announced for download ahead of time.
class CPDPreDownloadDocPDU : public CPDNetworkPDU {
 public:
  CPDPreDownloadDocPDU() : CPDNetworkPDU(PD_PDU_TYPE_PREDOWNLOADDOC) {}
  ~CPDPreDownloadDocPDU() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  // Copy as many bytes as the matching length says (set it first).
  bool SetDocTitle(const unsigned char* title);
  bool SetDocDate(const unsigned char* date);
  const unsigned char* GetDocTitle() const { return m_pTitle.get(); }
  const unsigned char* GetDocDate() const { return m_pDate.get(); }
  void SetDocTitleLen(const unsigned long& v) { m_rec.titleLength = static_cast<int16_t>(v); }
  void SetDocDateLen(const unsigned long& v) { m_rec.dateLength = static_cast<int16_t>(v); }
  short GetDocTitleLen() const { return m_rec.titleLength; }
  short GetDocDateLen() const { return m_rec.dateLength; }
  void SetMethod(const unsigned short& v) { m_rec.method = v; }
  unsigned short GetMethod() const { return m_rec.method; }
  void SetDocID(const unsigned long& v) { m_rec.docID = static_cast<uint32_t>(v); }
  unsigned long GetDocID() const { return m_rec.docID; }
  void SetSenderID(const unsigned long& v) { m_rec.senderID = static_cast<uint32_t>(v); }
  unsigned long GetSenderID() const { return m_rec.senderID; }
  void SetDocSize(const unsigned long& v) { m_rec.docSize = static_cast<uint32_t>(v); }
  unsigned long GetDocSize() const { return m_rec.docSize; }
  void SetPDPreDownloadDocPDUStru(const tagPDPreDownloadDocPDU& rec) { m_rec = rec; }
  const tagPDPreDownloadDocPDU& GetPDPreDownloadDocPDUStru() const { return m_rec; }

 private:
  void ReadFields(CPDArchive& ar, CPDPduPayload& payload);
  void WriteFields(CPDArchive& ar);
  tagPDPreDownloadDocPDU m_rec{};
  PDMemBlock<unsigned char> m_pTitle;
  uint32_t m_dwTitleHeld = 0;
  PDMemBlock<unsigned char> m_pDate;
  uint32_t m_dwDateHeld = 0;
};

struct tagPDGeneralPDU {
  uint16_t method;
  uint16_t purpose;
  uint32_t param1;
  uint32_t param2;
  uint32_t param3;
  uint32_t param4;
  int32_t bufferLength;
};

// Type 241: a general-purpose message with an optional buffer.
class CPDGeneralPDU : public CPDNetworkPDU {
 public:
  CPDGeneralPDU() : CPDNetworkPDU(PD_PDU_TYPE_GENERAL) {}
  ~CPDGeneralPDU() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  // Copies buffer-length bytes (set it first).
  bool SetBuffer(const unsigned char* buffer);
  const unsigned char* GetBuffer() const { return m_pBuffer.get(); }
  void SetBufferLen(const long& v) { m_rec.bufferLength = static_cast<int32_t>(v); }
  long GetBufferLen() const { return m_rec.bufferLength; }
  void SetMethod(const unsigned short& v) { m_rec.method = v; }
  unsigned short GetMethod() const { return m_rec.method; }
  void SetPurpose(const unsigned short& v) { m_rec.purpose = v; }
  unsigned short GetPurpose() const { return m_rec.purpose; }
  void SetParam1(const unsigned long& v) { m_rec.param1 = static_cast<uint32_t>(v); }
  void SetParam2(const unsigned long& v) { m_rec.param2 = static_cast<uint32_t>(v); }
  void SetParam3(const unsigned long& v) { m_rec.param3 = static_cast<uint32_t>(v); }
  void SetParam4(const unsigned long& v) { m_rec.param4 = static_cast<uint32_t>(v); }
  unsigned long GetParam1() const { return m_rec.param1; }
  unsigned long GetParam2() const { return m_rec.param2; }
  unsigned long GetParam3() const { return m_rec.param3; }
  unsigned long GetParam4() const { return m_rec.param4; }
  void SetPDGeneralPDUStru(const tagPDGeneralPDU& rec) { m_rec = rec; }
  const tagPDGeneralPDU& GetPDGeneralPDUStru() const { return m_rec; }

 private:
  void ReadFields(CPDArchive& ar, CPDPduPayload& payload);
  void WriteFields(CPDArchive& ar);
  tagPDGeneralPDU m_rec{};
  PDMemBlock<unsigned char> m_pBuffer;
  uint32_t m_dwBufferHeld = 0;
};

struct tagPDGroupedPDU {
  uint16_t value0;
  uint32_t value1;
  uint32_t value2;
};

// No type: a header without payload.
class CPDGroupedPDU : public CPDNetworkPDU {
 public:
  CPDGroupedPDU() = default;
  ~CPDGroupedPDU() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  void SetPDGroupedPDUStru(const tagPDGroupedPDU& rec) { m_rec = rec; }
  const tagPDGroupedPDU& GetPDGroupedPDUStru() const { return m_rec; }

 private:
  tagPDGroupedPDU m_rec{};
};

struct tagPDQvxInfo {
  uint32_t infoSize;  // bytes of the payload, data block included
  uint32_t kind;
  uint32_t flag;  // the recording flag word in the low 16 bits
  uint32_t docID;
  uint32_t pageID;
  uint32_t objectID;
  uint32_t param0;
  uint32_t param1;
};

// Type 81: recording information. No early form.
class CPDQvxInfo : public CPDNetworkPDU {
 public:
  // Kinds.
  enum : unsigned long {
    kRecordStart = 16,  // a recording starts with the local user presenting
    kDocumentState = 1,
    kPageState = 256,
  };

  CPDQvxInfo() : CPDNetworkPDU(PD_PDU_TYPE_QVXINFO) {}
  ~CPDQvxInfo() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  unsigned long GetType() const { return m_rec.kind; }
  void SetType(unsigned long v) { m_rec.kind = static_cast<uint32_t>(v); }
  unsigned long GetFlag() const { return m_rec.flag; }
  void SetFlag(unsigned long v) { m_rec.flag = static_cast<uint32_t>(v); }
  unsigned long GetDocID() const { return m_rec.docID; }
  void SetDocID(unsigned long v) { m_rec.docID = static_cast<uint32_t>(v); }
  unsigned long GetPageID() const { return m_rec.pageID; }
  void SetPageID(unsigned long v) { m_rec.pageID = static_cast<uint32_t>(v); }
  unsigned long GetObjectID() const { return m_rec.objectID; }
  void SetObjectID(unsigned long v) { m_rec.objectID = static_cast<uint32_t>(v); }
  unsigned long GetParam0() const { return m_rec.param0; }
  void SetParam0(unsigned long v) { m_rec.param0 = static_cast<uint32_t>(v); }
  unsigned long GetParam1() const { return m_rec.param1; }
  void SetParam1(unsigned long v) { m_rec.param1 = static_cast<uint32_t>(v); }

  CPDDataBlock& GetDataBlock() { return m_oBlock; }
  // Releases the held block and shares the given one (one more reference).
  void SetDataBlock(CPDDataBlock& block);
  void SetPDQvxInfoStru(const tagPDQvxInfo& rec) { m_rec = rec; }
  const tagPDQvxInfo& GetPDQvxInfoStru() const { return m_rec; }

 private:
  tagPDQvxInfo m_rec{0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  CPDDataBlock m_oBlock;
};
