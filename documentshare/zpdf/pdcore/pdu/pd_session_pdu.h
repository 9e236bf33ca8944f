// The PDUs that keep a session's shared documents in step: application,
// documents and their order, pages, annotations and pointers, viewing,
// privileges, automatic page advance, object tables, session-data
// requests and acknowledgements, document settings.
//
// Payloads are little-endian fixed-width fields. Each reader reads its
// fixed fields, then each optional trailing group only while payload bytes
// remain, and skips what it does not know; a payload cut short inside a
// field or group is refused. The early form equals the current one unless
// a class says otherwise.
#pragma once

#include <cstdint>

#include "documentshare/include/hmf/kq/pd_array.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_records.h"
#include "documentshare/zpdf/pdcore/pdu/pd_network_pdu.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_context.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

// Bits of the recording flag word (document, page, annotation, advance-page
// and object-table PDUs, and the recording-information PDU).
enum : unsigned short {
  PD_QVX_MARK_NOT_RECORDED = 0x0001,
  PD_QVX_MARK_RECORDED = 0x0002,
  PD_QVX_TARGET_HEADER = 0x0100,
  PD_QVX_TARGET_PAGE = 0x0200,
  PD_QVX_TARGET_PAGE_RANGE = 0x1000,
  PD_QVX_TARGET_DOCUMENT = 0x2000,
};

// Type 1: the application the session shows.
class CPDApplicationPDU : public CPDNetworkPDU {
 public:
  CPDApplicationPDU() : CPDNetworkPDU(PD_PDU_TYPE_APPLICATION) {}
  ~CPDApplicationPDU() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  // The payload's application byte (the header's is CPDNetworkPDU's).
  unsigned char GetApplication() const { return m_byApp; }
  void SetApplication(unsigned char v) { m_byApp = v; }
  unsigned long GetParam() const { return m_dwParam; }
  void SetParam(unsigned long v) { m_dwParam = static_cast<uint32_t>(v); }

 private:
  void ReadFields(CPDArchive& ar, CPDPduPayload& payload);
  void WriteFields(CPDArchive& ar);
  uint8_t m_byApp = 0;
  uint32_t m_dwParam = 0;
};

// Type 2: a document was opened (1), closed (2), switched to (3) or renamed (4).
class CPDDocumentPDU : public CPDNetworkPDU {
 public:
  CPDDocumentPDU() : CPDNetworkPDU(PD_PDU_TYPE_DOCUMENT) {}
  ~CPDDocumentPDU() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  // Action 1: the header strings that follow; action 4: the new name.
  void SetEncryption(unsigned char on);
  bool IsEncrypted() const;

  unsigned char GetAction() const { return m_byAction; }
  void SetAction(unsigned char v) { m_byAction = v; }
  unsigned long GetDocumentID() const { return m_dwDocID; }
  CPDDocumentPDU& SetDocumentID(unsigned long v) { return Chain<CPDDocumentPDU>(m_dwDocID, v); }
  unsigned long GetParam() const { return m_dwParam; }
  CPDDocumentPDU& SetParam(unsigned long v) { return Chain<CPDDocumentPDU>(m_dwParam, v); }
  unsigned char GetDocVersion() const { return m_byDocVersion; }
  CPDDocumentPDU& SetDocVersion(unsigned char v) {
    m_byDocVersion = v;
    return *this;
  }
  unsigned short GetQVXFlag() const { return m_wQvxFlag; }
  CPDDocumentPDU& SetQVXFlag(unsigned short v) {
    m_wQvxFlag = v;
    return *this;
  }
  unsigned long GetQVXCurPageID() const { return m_dwQvxPageID; }
  CPDDocumentPDU& SetQVXCurPageID(unsigned long v) { return Chain<CPDDocumentPDU>(m_dwQvxPageID, v); }
  unsigned long GetQVXParam0() const { return m_dwQvxParam0; }
  CPDDocumentPDU& SetQVXParam0(unsigned long v) { return Chain<CPDDocumentPDU>(m_dwQvxParam0, v); }
  unsigned long GetQVXParam1() const { return m_dwQvxParam1; }
  CPDDocumentPDU& SetQVXParam1(unsigned long v) { return Chain<CPDDocumentPDU>(m_dwQvxParam1, v); }

 private:
  uint8_t m_byAction = 0;
  uint32_t m_dwDocID = 0;
  uint32_t m_dwParam = 0;
  uint8_t m_byDocVersion = 0;
  uint16_t m_wQvxFlag = 0;
  uint32_t m_dwQvxPageID = 0xFFFFFFFF;
  uint32_t m_dwQvxParam0 = 0xFFFFFFFF;
  uint32_t m_dwQvxParam1 = 0xFFFFFFFF;
};

// Type 3: a page was appended (1, 2), shown (8), requested (9),
// renumbered (10) or rotated (11).
class CPDPagePDU : public CPDNetworkPDU {
 public:
  CPDPagePDU() : CPDNetworkPDU(PD_PDU_TYPE_PAGE) {}
  ~CPDPagePDU() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  // Actions 1 and 2: the strings of the page header that follows.
  void SetEncryption(unsigned char on);
  bool IsEncrypted() const;

  unsigned char GetAction() const { return m_byAction; }
  void SetAction(unsigned char v) { m_byAction = v; }
  unsigned long GetPageID() const { return m_dwPageID; }
  CPDPagePDU& SetPageID(unsigned long v) { return Chain<CPDPagePDU>(m_dwPageID, v); }
  unsigned long GetDocumentID() const { return m_dwDocID; }
  CPDPagePDU& SetDocumentID(unsigned long v) { return Chain<CPDPagePDU>(m_dwDocID, v); }
  long GetPageWidth() const { return m_nWidth; }
  CPDPagePDU& SetPageWidth(long v) {
    m_nWidth = static_cast<int32_t>(v);
    return *this;
  }
  long GetPageHeight() const { return m_nHeight; }
  CPDPagePDU& SetPageHeight(long v) {
    m_nHeight = static_cast<int32_t>(v);
    return *this;
  }
  unsigned long GetParam() const { return m_dwParam; }
  CPDPagePDU& SetParam(unsigned long v) { return Chain<CPDPagePDU>(m_dwParam, v); }
  unsigned short GetQVXFlag() const { return m_wQvxFlag; }
  CPDPagePDU& SetQVXFlag(unsigned short v) {
    m_wQvxFlag = v;
    return *this;
  }
  unsigned long GetQVXParam0() const { return m_dwQvxParam0; }
  CPDPagePDU& SetQVXParam0(unsigned long v) { return Chain<CPDPagePDU>(m_dwQvxParam0, v); }
  unsigned long GetQVXParam1() const { return m_dwQvxParam1; }
  CPDPagePDU& SetQVXParam1(unsigned long v) { return Chain<CPDPagePDU>(m_dwQvxParam1, v); }

 private:
  void ReadFixed(CPDArchive& ar);
  void ReadTail(CPDArchive& ar);
  void WriteFixed(CPDArchive& ar);
  void WriteTail(CPDArchive& ar);
  uint8_t m_byAction = 0;
  uint32_t m_dwPageID = 0;
  uint32_t m_dwDocID = 0;
  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
  uint32_t m_dwParam = 0;
  uint16_t m_wQvxFlag = 0;
  uint32_t m_dwQvxParam0 = 0xFFFFFFFF;
  uint32_t m_dwQvxParam1 = 0xFFFFFFFF;
};

// Type 4: an annotation was created (1) or deleted (2), a page cleared (3),
// a whole annotation page follows (6).
class CPDAnnotationPDU : public CPDNetworkPDU {
 public:
  CPDAnnotationPDU() : CPDNetworkPDU(PD_PDU_TYPE_ANNOTATION) {}
  ~CPDAnnotationPDU() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  // Actions 1 and 6: the object or page that follows.
  void SetEncryption(unsigned char on);
  bool IsEncrypted() const;

  unsigned char GetAction() const { return m_byAction; }
  void SetAction(unsigned char v) { m_byAction = v; }
  unsigned long GetPageID() const { return m_dwPageID; }
  CPDAnnotationPDU& SetPageID(unsigned long v) { return Chain<CPDAnnotationPDU>(m_dwPageID, v); }
  unsigned long GetDocumentID() const { return m_dwDocID; }
  CPDAnnotationPDU& SetDocumentID(unsigned long v) { return Chain<CPDAnnotationPDU>(m_dwDocID, v); }
  unsigned long GetAnnotationID() const { return m_dwAnnotID; }
  CPDAnnotationPDU& SetAnnotationID(unsigned long v) { return Chain<CPDAnnotationPDU>(m_dwAnnotID, v); }
  unsigned long GetNodeID() const { return m_dwNodeID; }
  CPDAnnotationPDU& SetNodeID(unsigned long v) { return Chain<CPDAnnotationPDU>(m_dwNodeID, v); }
  unsigned long GetParam() const { return m_dwParam; }
  CPDAnnotationPDU& SetParam(unsigned long v) { return Chain<CPDAnnotationPDU>(m_dwParam, v); }
  unsigned short GetQVXFlag() const { return m_wQvxFlag; }
  CPDAnnotationPDU& SetQVXFlag(unsigned short v) {
    m_wQvxFlag = v;
    return *this;
  }

 private:
  void ReadFixed(CPDArchive& ar);
  void ReadTail(CPDArchive& ar);
  void WriteFixed(CPDArchive& ar);
  void WriteTail(CPDArchive& ar);
  uint8_t m_byAction = 0;
  uint32_t m_dwPageID = 0;
  uint32_t m_dwDocID = 0;
  uint32_t m_dwAnnotID = 0;
  uint32_t m_dwNodeID = 0;
  uint32_t m_dwParam = 0;
  uint16_t m_wQvxFlag = 0;
};

// Type 5: full screen, fit, zoom and viewport synchronisation. The values
// some actions carry go after the PDU, outside its size.
class CPDViewingPDU : public CPDNetworkPDU {
 public:
  CPDViewingPDU() : CPDNetworkPDU(PD_PDU_TYPE_VIEW) {}
  ~CPDViewingPDU() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  unsigned char GetAction() const { return m_byAction; }
  void SetAction(unsigned char v) { m_byAction = v; }
  unsigned long GetPageID() const { return m_dwPageID; }
  void SetPageID(unsigned long v) { m_dwPageID = static_cast<uint32_t>(v); }
  unsigned long GetDocumentID() const { return m_dwDocID; }
  void SetDocumentID(unsigned long v) { m_dwDocID = static_cast<uint32_t>(v); }
  unsigned long GetParam() const { return m_dwParam; }
  void SetParam(unsigned long v) { m_dwParam = static_cast<uint32_t>(v); }

 private:
  void ReadFields(CPDArchive& ar, CPDPduPayload& payload);
  void WriteFields(CPDArchive& ar);
  uint8_t m_byAction = 0;
  uint32_t m_dwPageID = 0;
  uint32_t m_dwDocID = 0;
  uint32_t m_dwParam = 0;
};

// Type 6: the session-control privileges of the local role.
class CPDPriviledgePDU : public CPDNetworkPDU {
 public:
  CPDPriviledgePDU() : CPDNetworkPDU(PD_PDU_TYPE_PRIVILEDGE) {}
  ~CPDPriviledgePDU() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  unsigned char GetAction() const { return m_byAction; }
  void SetAction(unsigned char v) { m_byAction = v; }
  unsigned long GetPriviledge() const { return m_dwPriviledge; }
  void SetPriviledge(unsigned long v) { m_dwPriviledge = static_cast<uint32_t>(v); }
  unsigned long GetParam() const { return m_dwParam; }
  void SetParam(unsigned long v) { m_dwParam = static_cast<uint32_t>(v); }

 private:
  void ReadFields(CPDArchive& ar, CPDPduPayload& payload);
  void WriteFields(CPDArchive& ar);
  uint8_t m_byAction = 0;
  uint32_t m_dwPriviledge = 0;
  uint32_t m_dwParam = 0;
};

// Type 7: a pointer was created (1), moved (2: with the new position),
// deleted (3) or all were deleted (4).
class CPDPointerPDU : public CPDNetworkPDU {
 public:
  CPDPointerPDU() : CPDNetworkPDU(PD_PDU_TYPE_POINTER) {}
  ~CPDPointerPDU() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  // Action 1: the pointer object that follows.
  void SetEncryption(unsigned char on);
  bool IsEncrypted() const;

  unsigned char GetAction() const { return m_byAction; }
  void SetAction(unsigned char v) { m_byAction = v; }
  unsigned long GetPointerID() const { return m_dwPointerID; }
  CPDPointerPDU& SetPointerID(unsigned long v) { return Chain<CPDPointerPDU>(m_dwPointerID, v); }
  unsigned long GetDocumentID() const { return m_dwDocID; }
  CPDPointerPDU& SetDocumentID(unsigned long v) { return Chain<CPDPointerPDU>(m_dwDocID, v); }
  unsigned long GetNodeID() const { return m_dwNodeID; }
  CPDPointerPDU& SetNodeID(unsigned long v) { return Chain<CPDPointerPDU>(m_dwNodeID, v); }
  // The page id for actions 1 and 3.
  unsigned long GetParam() const { return m_dwParam; }
  CPDPointerPDU& SetParam(unsigned long v) { return Chain<CPDPointerPDU>(m_dwParam, v); }
  const tagPDPoint& GetNewPosition() const { return m_ptNew; }
  CPDPointerPDU& SetNewPosition(const tagPDPoint& p) {
    m_ptNew = p;
    return *this;
  }
  // The pointer's place travels; the rest of its record stays with the
  // sender's PDU.
  CPDPointerPDU& SetNewPointer(const tagPDPointer& p) {
    m_pointer = p;
    m_ptNew = tagPDPoint{p.x, p.y};
    return *this;
  }
  tagPDPointer GetNewPointer() const {
    tagPDPointer p = m_pointer;
    p.x = static_cast<int16_t>(m_ptNew.x);
    p.y = static_cast<int16_t>(m_ptNew.y);
    return p;
  }

 private:
  void ReadFields(CPDArchive& ar, CPDPduPayload& payload);
  void WriteFields(CPDArchive& ar);
  uint8_t m_byAction = 0;
  uint32_t m_dwPointerID = 0;
  uint32_t m_dwDocID = 0;
  uint32_t m_dwNodeID = 0;
  uint32_t m_dwParam = 0;
  tagPDPoint m_ptNew{};
  tagPDPointer m_pointer{};
};

// Type 22: the laser pointer is shown or moved (1) or removed (3).
class CPDLaserPointerPDU : public CPDNetworkPDU {
 public:
  CPDLaserPointerPDU() : CPDNetworkPDU(PD_PDU_TYPE_LASERPOINTER) {}
  ~CPDLaserPointerPDU() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  // The whole payload.
  void SetEncryption(unsigned char on) { SetPayloadEncryption(on); }
  bool IsEncrypted() const { return IsPayloadEncrypted(); }

  unsigned char GetAction() const { return m_byAction; }
  void SetAction(unsigned char v) { m_byAction = v; }
  unsigned long GetDocumentID() const { return m_dwDocID; }
  void SetDocumentID(unsigned long v) { m_dwDocID = static_cast<uint32_t>(v); }
  unsigned long GetPageID() const { return m_dwPageID; }
  void SetPageID(unsigned long v) { m_dwPageID = static_cast<uint32_t>(v); }
  const tagPDPoint& GetPosition() const { return m_pt; }
  void SetPosition(const tagPDPoint& p) { m_pt = p; }
  unsigned long GetParam() const { return m_dwParam; }
  void SetParam(unsigned long v) { m_dwParam = static_cast<uint32_t>(v); }

 private:
  void ReadFields(CPDArchive& ar, CPDPduPayload& payload);
  void WriteFields(CPDArchive& ar);
  uint8_t m_byAction = 0;
  uint32_t m_dwDocID = 0;
  uint32_t m_dwPageID = 0;
  tagPDPoint m_pt{};
  uint32_t m_dwParam = 0;
};

// Type 8: a requirement with the page size (1) or the keep-animation byte
// (2). The two share storage: setting one changes the other.
class CPDJavaRequirementPDU : public CPDNetworkPDU {
 public:
  CPDJavaRequirementPDU() : CPDNetworkPDU(PD_PDU_TYPE_JAVAREQUIREMENT) {}
  ~CPDJavaRequirementPDU() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  void SetEncryption(unsigned char on) { SetPayloadEncryption(on); }
  bool IsEncrypted() const { return IsPayloadEncrypted(); }

  unsigned char GetRequirement() const { return m_byRequirement; }
  void SetRequirement(unsigned char v) { m_byRequirement = v; }
  unsigned long GetParam() const { return m_dwParam; }
  void SetParam(unsigned long v) { m_dwParam = static_cast<uint32_t>(v); }
  tagPDSize GetPageSize() const { return m_u.size; }
  void SetPageSize(const tagPDSize& s) { m_u.size = s; }
  unsigned char GetKeepAnimation() const { return m_u.keepAnimation; }
  void SetKeepAnimation(unsigned char v) { m_u.keepAnimation = v; }

 private:
  void ReadFields(CPDArchive& ar, CPDPduPayload& payload);
  void WriteFields(CPDArchive& ar);
  uint8_t m_byRequirement = 0;
  uint32_t m_dwParam = 0;
  union {
    tagPDSize size;
    unsigned char keepAnimation;
  } m_u{};
};

// Type 9: the object tables a page uses; (u16 table id, u32 entity id)
// pairs follow the PDU.
class CPDObjectTablePDU : public CPDNetworkPDU {
 public:
  CPDObjectTablePDU() : CPDNetworkPDU(PD_PDU_TYPE_OBJECTTABLE) {}
  ~CPDObjectTablePDU() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  unsigned long GetPageID() const { return m_dwPageID; }
  CPDObjectTablePDU& SetPageID(unsigned long v) { return Chain<CPDObjectTablePDU>(m_dwPageID, v); }
  unsigned long GetDocumentID() const { return m_dwDocID; }
  CPDObjectTablePDU& SetDocumentID(unsigned long v) { return Chain<CPDObjectTablePDU>(m_dwDocID, v); }
  unsigned long GetParam() const { return m_dwParam; }
  CPDObjectTablePDU& SetParam(unsigned long v) { return Chain<CPDObjectTablePDU>(m_dwParam, v); }
  unsigned short GetObjectTableNum() const { return m_wTableNum; }
  CPDObjectTablePDU& SetObjectTableNum(unsigned short v) {
    m_wTableNum = v;
    return *this;
  }
  unsigned short GetQVXFlag() const { return m_wQvxFlag; }
  CPDObjectTablePDU& SetQVXFlag(unsigned short v) {
    m_wQvxFlag = v;
    return *this;
  }

 private:
  void ReadFixed(CPDArchive& ar);
  void ReadTail(CPDArchive& ar);
  void WriteFixed(CPDArchive& ar);
  void WriteTail(CPDArchive& ar);
  uint32_t m_dwPageID = 0;
  uint32_t m_dwDocID = 0;
  uint32_t m_dwParam = 0;
  uint16_t m_wTableNum = 0;
  uint16_t m_wQvxFlag = 0;
};

// Type 12: a participant asks for the session data again; with user id 0
// the param names the new presenter.
class CPDRequestUpdateSessionDataPdu : public CPDNetworkPDU {
 public:
  CPDRequestUpdateSessionDataPdu() : CPDNetworkPDU(PD_PDU_REQUEST_UPDATE_SESSION_DATA) {}
  explicit CPDRequestUpdateSessionDataPdu(unsigned long userId)
      : CPDNetworkPDU(PD_PDU_REQUEST_UPDATE_SESSION_DATA), m_dwUserID(static_cast<uint32_t>(userId)) {}
  ~CPDRequestUpdateSessionDataPdu() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  unsigned long GetUserID() const { return m_dwUserID; }
  unsigned long GetParam() const { return m_dwParam; }
  void SetParam(unsigned long v) { m_dwParam = static_cast<uint32_t>(v); }

 private:
  void ReadFields(CPDArchive& ar, CPDPduPayload& payload);
  void WriteFields(CPDArchive& ar);
  uint32_t m_dwUserID = 0;
  uint32_t m_dwParam = 0;
};

// Type 13: acknowledges a page's objects (user, page position, context).
class CPDAckDocObjectPdu : public CPDNetworkPDU {
 public:
  CPDAckDocObjectPdu() : CPDNetworkPDU(PD_PDU_ACK_DOC_OBJECT) {}
  // The context is copied; null leaves it empty.
  CPDAckDocObjectPdu(short pagePos, CDvPageContext* context, unsigned long userId);
  ~CPDAckDocObjectPdu() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  void SetPagePos(short v) { m_wPagePos = static_cast<uint16_t>(v); }
  void SetUserID(unsigned long v) { m_dwUserID = static_cast<uint32_t>(v); }
  void SetObjectPageContext(CDvPageContext* context) {
    if (context != nullptr) m_oContext = *context;
  }
  unsigned short GetPagePos() const { return m_wPagePos; }
  unsigned long GetUserID() const { return m_dwUserID; }
  const CDvPageContext& GetObjectPageContext() const { return m_oContext; }

 private:
  void ReadFields(CPDArchive& ar, CPDPduPayload& payload);
  void WriteFields(CPDArchive& ar);
  uint32_t m_dwUserID = 0;
  uint16_t m_wPagePos = 0;
  CDvPageContext m_oContext;
};

// Type 14: users whose page was updated.
class CPDUserPageUpdatedPdu : public CPDNetworkPDU {
 public:
  CPDUserPageUpdatedPdu() : CPDNetworkPDU(PD_PDU_USER_PAGE_UPDATE) {}
  CPDUserPageUpdatedPdu(unsigned short userCount, unsigned short updatedCount,
                        unsigned long userId, unsigned short pagePos)
      : CPDNetworkPDU(PD_PDU_USER_PAGE_UPDATE),
        m_wUserCount(userCount),
        m_wUpdatedCount(updatedCount),
        m_dwUserID(static_cast<uint32_t>(userId)),
        m_wPagePos(pagePos) {}
  ~CPDUserPageUpdatedPdu() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  unsigned short GetUserCount() const { return m_wUserCount; }
  void SetUserCount(unsigned short v) { m_wUserCount = v; }
  unsigned short GetUpdatedUserCount() const { return m_wUpdatedCount; }
  void SetUpdatedUserCount(unsigned short v) { m_wUpdatedCount = v; }
  unsigned long GetUserId() const { return m_dwUserID; }
  void SetUserId(unsigned long v) { m_dwUserID = static_cast<uint32_t>(v); }
  unsigned short GetPagePos() const { return m_wPagePos; }
  void SetPagePos(unsigned short v) { m_wPagePos = v; }

 private:
  void ReadFields(CPDArchive& ar, CPDPduPayload& payload);
  void WriteFields(CPDArchive& ar);
  uint16_t m_wUserCount = 0;
  uint16_t m_wUpdatedCount = 0;
  uint32_t m_dwUserID = 0;
  uint16_t m_wPagePos = 0;
};

// Type 20: the documents in the order of the viewer's tabs. The writer
// writes as many ids as the count it writes says (at most 65,535); the
// reader appends what it reads to the ids held.
class CPDReorderDocPDU : public CPDNetworkPDU {
 public:
  CPDReorderDocPDU() : CPDNetworkPDU(PD_PDU_TYPE_REORDERDOC) {}
  ~CPDReorderDocPDU() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  // Appends an id and counts it; false when the array cannot grow.
  bool AddDocID(unsigned long id);
  // The count field alone.
  void SetDocNumber(unsigned short n) { m_wDocNumber = n; }
  unsigned short GetDocNumber() const { return m_wDocNumber; }
  unsigned long GetParam() const { return m_dwParam; }
  void SetParam(unsigned long v) { m_dwParam = static_cast<uint32_t>(v); }
  const CPDArrayBase<uint32_t, 16>& GetDocIDArray() const { return m_arrDocIDs; }

 private:
  void ReadFields(CPDArchive& ar, CPDPduPayload& payload);
  void WriteFields(CPDArchive& ar);
  uint16_t m_wDocNumber = 0;
  uint32_t m_dwParam = 0;
  CPDArrayBase<uint32_t, 16> m_arrDocIDs;
};

// Type 21: automatic page advance on (1) or off (other actions).
class CPDAdvancePagePDU : public CPDNetworkPDU {
 public:
  CPDAdvancePagePDU() : CPDNetworkPDU(PD_PDU_TYPE_ADVANCEPAGE) {}
  ~CPDAdvancePagePDU() override = default;
  PD_PDU_PAYLOAD_OVERRIDES

  void SetEncryption(unsigned char on) { SetPayloadEncryption(on); }
  bool IsEncrypted() const { return IsPayloadEncrypted(); }

  unsigned char GetAction() const { return m_byAction; }
  void SetAction(unsigned char v) { m_byAction = v; }
  unsigned short GetSpareTime() const { return m_wSpareTime; }
  CPDAdvancePagePDU& SetSpareTime(unsigned short v) {
    m_wSpareTime = v;
    return *this;
  }
  unsigned long GetParam() const { return m_dwParam; }
  CPDAdvancePagePDU& SetParam(unsigned long v) {
    m_dwParam = static_cast<uint32_t>(v);
    return *this;
  }
  unsigned long GetDocID() const { return m_dwDocID; }
  CPDAdvancePagePDU& SetDocID(unsigned long v) {
    m_dwDocID = static_cast<uint32_t>(v);
    return *this;
  }
  unsigned short GetQVXFlag() const { return m_wQvxFlag; }
  CPDAdvancePagePDU& SetQVXFlag(unsigned short v) {
    m_wQvxFlag = v;
    return *this;
  }

 private:
  void ReadFixed(CPDArchive& ar);
  void ReadTail(CPDArchive& ar);
  void WriteFixed(CPDArchive& ar);
  void WriteTail(CPDArchive& ar);
  uint8_t m_byAction = 0;
  uint16_t m_wSpareTime = 0;
  uint32_t m_dwParam = 0;
  uint32_t m_dwDocID = 0;
  uint16_t m_wQvxFlag = 0;
};

struct tagPDDocumentSettingsPDU {
  uint32_t documentID;
  uint8_t settings;
};

// Type 40: a document's presentation settings. No early form.
class CPDDocumentSettingsPDU : public CPDNetworkPDU {
 public:
  CPDDocumentSettingsPDU() : CPDNetworkPDU(PD_PDU_TYPE_DOCUMENTSETTINGS) {}
  ~CPDDocumentSettingsPDU() override = default;
  bool Do_Read(CPDArchive& ar, long length) override;
  bool Do_Write(CPDArchive& ar) override;

  void SetPDDocumentSettingsPDUStru(const tagPDDocumentSettingsPDU& s) { m_rec = s; }
  const tagPDDocumentSettingsPDU& GetPDDocumentSettingsPDUStru() const { return m_rec; }

 private:
  tagPDDocumentSettingsPDU m_rec{};
};
