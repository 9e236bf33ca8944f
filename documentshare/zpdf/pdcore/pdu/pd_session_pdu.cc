/*
 * Reads and writes the payloads of the session PDUs field by field; the streaming order is the
 * wire order, so a reader and its writer must change together. Small field functions do the
 * streaming, and the PD_PDU_SAME_FORMS and PD_PDU_TAIL_FORMS lines wrap them into the Do_Read and
 * Do_Write overrides, which the document and document-settings PDUs write out by hand. Where an
 * action byte selects the encryption bits, the action has to be set before SetEncryption is
 * called, because it and IsEncrypted look at the current action.
 */
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"

#include "documentshare/zpdf/pdcore/pdu/pd_pdu_forms.h"

// ---- application ------------------------------------------------------------

void CPDApplicationPDU::ReadFields(CPDArchive& ar, CPDPduPayload&) { ar >> m_byApp >> m_dwParam; }
void CPDApplicationPDU::WriteFields(CPDArchive& ar) {
  ar << m_byApp << m_dwParam;
}
PD_PDU_SAME_FORMS(CPDApplicationPDU)

// ---- document ---------------------------------------------------------------

void CPDDocumentPDU::SetEncryption(unsigned char on) {
  // Zero leaves the flags as they are; it does not clear bits set by an earlier call.
  if (!on) return;
  if (m_byAction == 1) {
    SetEncryptionFlag(PD_PDU_CRYPT_ITEM1 | PD_PDU_CRYPT_ITEM2 | PD_PDU_CRYPT_ITEM3 | PD_PDU_CRYPT_ITEM4);
  } else if (m_byAction == 4) {
    SetEncryptionFlag(PD_PDU_CRYPT_ITEM1);
  }
}

// The mask must match the one SetEncryption picks for the same action. For actions other than 1
// and 4 the answer is false, whatever flags are set.
bool CPDDocumentPDU::IsEncrypted() const {
  if (m_byAction == 1) {
    return HasEncryptionFlags(PD_PDU_CRYPT_ITEM1 | PD_PDU_CRYPT_ITEM2 | PD_PDU_CRYPT_ITEM3 |
                              PD_PDU_CRYPT_ITEM4);
  }
  return m_byAction == 4 && HasEncryptionFlags(PD_PDU_CRYPT_ITEM1);
}

bool CPDDocumentPDU::Do_Read(CPDArchive& ar, long length) {
  CPDPduPayload payload(ar, length);
  ar >> m_byAction >> m_dwDocID >> m_dwParam >> m_byDocVersion;
  // The fixed part takes 1+4+4+1 = 10 bytes and this group 2+4+4+4 = 14. A 10-byte payload leaves
  // the group's members untouched, so on a new object the flag stays 0 and the other three stay
  // 0xFFFFFFFF.
  if (payload.More()) ar >> m_wQvxFlag >> m_dwQvxPageID >> m_dwQvxParam0 >> m_dwQvxParam1;
  return payload.Done();
}

// The early form lacks the version byte as well as the trailing group, 9 bytes in all.
// PD_PDU_TAIL_FORMS does not fit here, since its early form is the whole fixed part.
bool CPDDocumentPDU::Do_Read_Early(CPDArchive& ar) {
  CPDPduPayload payload(ar);
  ar >> m_byAction >> m_dwDocID >> m_dwParam;
  return payload.Done();
}

bool CPDDocumentPDU::Do_Write(CPDArchive& ar) {
  ar << m_byAction << m_dwDocID << m_dwParam << m_byDocVersion << m_wQvxFlag << m_dwQvxPageID
     << m_dwQvxParam0 << m_dwQvxParam1;
  return true;
}

bool CPDDocumentPDU::Do_Write_Early(CPDArchive& ar) {
  ar << m_byAction << m_dwDocID << m_dwParam;
  return true;
}

// ---- page -------------------------------------------------------------------

void CPDPagePDU::SetEncryption(unsigned char on) {
  if (on && (m_byAction == 1 || m_byAction == 2)) {
    SetEncryptionFlag(PD_PDU_CRYPT_ITEM1 | PD_PDU_CRYPT_ITEM2 | PD_PDU_CRYPT_ITEM3);
  }
}

bool CPDPagePDU::IsEncrypted() const {
  return (m_byAction == 1 || m_byAction == 2) &&
         HasEncryptionFlags(PD_PDU_CRYPT_ITEM1 | PD_PDU_CRYPT_ITEM2 | PD_PDU_CRYPT_ITEM3);
}

void CPDPagePDU::ReadFixed(CPDArchive& ar) {
  ar >> m_byAction >> m_dwPageID >> m_dwDocID >> m_nWidth >> m_nHeight >> m_dwParam;
}
void CPDPagePDU::ReadTail(CPDArchive& ar) { ar >> m_wQvxFlag >> m_dwQvxParam0 >> m_dwQvxParam1; }
void CPDPagePDU::WriteFixed(CPDArchive& ar) {
  ar << m_byAction << m_dwPageID << m_dwDocID << m_nWidth << m_nHeight << m_dwParam;
}
void CPDPagePDU::WriteTail(CPDArchive& ar) { ar << m_wQvxFlag << m_dwQvxParam0 << m_dwQvxParam1; }
PD_PDU_TAIL_FORMS(CPDPagePDU)

// ---- annotation -------------------------------------------------------------

void CPDAnnotationPDU::SetEncryption(unsigned char on) {
  if (on && (m_byAction == 1 || m_byAction == 6)) SetEncryptionFlag(PD_PDU_CRYPT_ITEM1);
}

bool CPDAnnotationPDU::IsEncrypted() const {
  return (m_byAction == 1 || m_byAction == 6) && HasEncryptionFlags(PD_PDU_CRYPT_ITEM1);
}

void CPDAnnotationPDU::ReadFixed(CPDArchive& ar) {
  ar >> m_byAction >> m_dwPageID >> m_dwDocID >> m_dwAnnotID >> m_dwNodeID >> m_dwParam;
}
void CPDAnnotationPDU::ReadTail(CPDArchive& ar) { ar >> m_wQvxFlag; }
void CPDAnnotationPDU::WriteFixed(CPDArchive& ar) {
  ar << m_byAction << m_dwPageID << m_dwDocID << m_dwAnnotID << m_dwNodeID << m_dwParam;
}
void CPDAnnotationPDU::WriteTail(CPDArchive& ar) { ar << m_wQvxFlag; }
PD_PDU_TAIL_FORMS(CPDAnnotationPDU)

// ---- viewing, privilege -----------------------------------------------------

void CPDViewingPDU::ReadFields(CPDArchive& ar, CPDPduPayload&) { ar >> m_byAction >> m_dwPageID >> m_dwDocID >> m_dwParam; }
void CPDViewingPDU::WriteFields(CPDArchive& ar) {
  ar << m_byAction << m_dwPageID << m_dwDocID << m_dwParam;
}
PD_PDU_SAME_FORMS(CPDViewingPDU)

void CPDPriviledgePDU::ReadFields(CPDArchive& ar, CPDPduPayload&) { ar >> m_byAction >> m_dwPriviledge >> m_dwParam; }
void CPDPriviledgePDU::WriteFields(CPDArchive& ar) {
  ar << m_byAction << m_dwPriviledge << m_dwParam;
}
PD_PDU_SAME_FORMS(CPDPriviledgePDU)

// ---- pointers ---------------------------------------------------------------

void CPDPointerPDU::SetEncryption(unsigned char on) {
  if (on && m_byAction == 1) SetEncryptionFlag(PD_PDU_CRYPT_ITEM1);
}

bool CPDPointerPDU::IsEncrypted() const {
  return m_byAction == 1 && HasEncryptionFlags(PD_PDU_CRYPT_ITEM1);
}

void CPDPointerPDU::ReadFields(CPDArchive& ar, CPDPduPayload&) {
  ar >> m_byAction >> m_dwPointerID >> m_dwDocID >> m_dwNodeID >> m_dwParam;
  // The action is read first because it decides whether a position follows. For other actions
  // m_ptNew keeps what it held, zero on a new object.
  if (m_byAction == 2) ar >> m_ptNew.x >> m_ptNew.y;
}

void CPDPointerPDU::WriteFields(CPDArchive& ar) {
  ar << m_byAction << m_dwPointerID << m_dwDocID << m_dwNodeID << m_dwParam;
  if (m_byAction == 2) ar << m_ptNew.x << m_ptNew.y;
}

PD_PDU_SAME_FORMS(CPDPointerPDU)

void CPDLaserPointerPDU::ReadFields(CPDArchive& ar, CPDPduPayload&) {
  // The document id precedes the page id, the reverse of the page, annotation and viewing PDUs.
  // Swapping them would still parse, as both are 32 bits wide.
  ar >> m_byAction >> m_dwDocID >> m_dwPageID >> m_pt.x >> m_pt.y >> m_dwParam;
}
void CPDLaserPointerPDU::WriteFields(CPDArchive& ar) {
  ar << m_byAction << m_dwDocID << m_dwPageID << m_pt.x << m_pt.y << m_dwParam;
}
PD_PDU_SAME_FORMS(CPDLaserPointerPDU)

// ---- requirement, object tables ---------------------------------------------

void CPDJavaRequirementPDU::ReadFields(CPDArchive& ar, CPDPduPayload&) {
  ar >> m_byRequirement >> m_dwParam;
  if (m_byRequirement == 1) {
    ar >> m_u.size.cx >> m_u.size.cy;
  } else if (m_byRequirement == 2) {
    ar >> m_u.keepAnimation;
  }
}

void CPDJavaRequirementPDU::WriteFields(CPDArchive& ar) {
  ar << m_byRequirement << m_dwParam;
  // The requirement byte alone selects the union member to write, so m_u has to hold the matching
  // one; nothing else records which was set last. Other values end the payload after m_dwParam.
  if (m_byRequirement == 1) {
    ar << m_u.size.cx << m_u.size.cy;
  } else if (m_byRequirement == 2) {
    ar << m_u.keepAnimation;
  }
}

PD_PDU_SAME_FORMS(CPDJavaRequirementPDU)

void CPDObjectTablePDU::ReadFixed(CPDArchive& ar) {
  ar >> m_dwPageID >> m_dwDocID >> m_dwParam >> m_wTableNum;
}
void CPDObjectTablePDU::ReadTail(CPDArchive& ar) { ar >> m_wQvxFlag; }
void CPDObjectTablePDU::WriteFixed(CPDArchive& ar) {
  ar << m_dwPageID << m_dwDocID << m_dwParam << m_wTableNum;
}
void CPDObjectTablePDU::WriteTail(CPDArchive& ar) { ar << m_wQvxFlag; }
PD_PDU_TAIL_FORMS(CPDObjectTablePDU)

// ---- session data requests and acknowledgements -------------------------------

void CPDRequestUpdateSessionDataPdu::ReadFields(CPDArchive& ar, CPDPduPayload&) { ar >> m_dwUserID >> m_dwParam; }
void CPDRequestUpdateSessionDataPdu::WriteFields(CPDArchive& ar) {
  ar << m_dwUserID << m_dwParam;
}
PD_PDU_SAME_FORMS(CPDRequestUpdateSessionDataPdu)

CPDAckDocObjectPdu::CPDAckDocObjectPdu(short pagePos, CDvPageContext* context, unsigned long userId)
    : CPDNetworkPDU(PD_PDU_ACK_DOC_OBJECT),
      m_dwUserID(static_cast<uint32_t>(userId)),
      m_wPagePos(static_cast<uint16_t>(pagePos)) {
  // The position was cast to unsigned above, so a pagePos of -1 is held as 65535 and GetPagePos
  // returns it that way.
  SetObjectPageContext(context);
}

void CPDAckDocObjectPdu::ReadFields(CPDArchive& ar, CPDPduPayload&) {
  ar >> m_dwUserID >> m_wPagePos;
  // ReadFields returns nothing, so a context that fails to parse is reported through the archive's
  // read-error flag.
  if (!m_oContext.SerializeFromArchive(ar)) ar.SetReadError(true);
}
void CPDAckDocObjectPdu::WriteFields(CPDArchive& ar) {
  ar << m_dwUserID << m_wPagePos;
  m_oContext.SerializeToArchive(ar);
}
PD_PDU_SAME_FORMS(CPDAckDocObjectPdu)

void CPDUserPageUpdatedPdu::ReadFields(CPDArchive& ar, CPDPduPayload&) {
  ar >> m_wUserCount >> m_wUpdatedCount >> m_dwUserID >> m_wPagePos;
}
void CPDUserPageUpdatedPdu::WriteFields(CPDArchive& ar) {
  ar << m_wUserCount << m_wUpdatedCount << m_dwUserID << m_wPagePos;
}
PD_PDU_SAME_FORMS(CPDUserPageUpdatedPdu)

// ---- document order ---------------------------------------------------------

bool CPDReorderDocPDU::AddDocID(unsigned long id) {
  // The count goes up after the id is stored, so a failed Add leaves both the array and
  // m_wDocNumber as they were.
  if (!m_arrDocIDs.Add(static_cast<uint32_t>(id), 0)) return false;
  ++m_wDocNumber;
  return true;
}

void CPDReorderDocPDU::ReadFields(CPDArchive& ar, CPDPduPayload& payload) {
  uint16_t count = 0;
  ar >> count >> m_dwParam;
  if (ar.HasReadError()) return;
  // The count comes from the payload, so it is checked against the bytes left before an id is
  // stored: a count of 1000 needs 4000 bytes, and with 40 left the payload is refused while
  // m_wDocNumber and the array are still unchanged.
  if (uint64_t{count} * 4 > payload.Left()) {
    payload.Refuse();
    return;
  }
  m_wDocNumber = count;
  for (uint16_t i = 0; i < count; ++i) {
    uint32_t id = 0;
    ar >> id;
    m_arrDocIDs.Add(id, 0);  // an id that cannot be kept is still consumed
  }
}

void CPDReorderDocPDU::WriteFields(CPDArchive& ar) {
  const int held = m_arrDocIDs.GetCount();
  // The count written comes from the array, not from m_wDocNumber, so SetDocNumber has no effect
  // on the wire. Without the cap the cast would wrap: 70,000 ids would be announced as 4,464
  // instead of 65,535.
  const uint16_t n = static_cast<uint16_t>(held > 0xFFFF ? 0xFFFF : held);
  ar << n << m_dwParam;
  // With no ids held n is 0, and the loop does not touch this pointer.
  const uint32_t* ids = m_arrDocIDs.GetHead();
  for (uint16_t i = 0; i < n; ++i) ar << ids[i];
}

PD_PDU_SAME_FORMS(CPDReorderDocPDU)

// ---- page advance, settings -------------------------------------------------

void CPDAdvancePagePDU::ReadFixed(CPDArchive& ar) {
  ar >> m_byAction >> m_wSpareTime >> m_dwParam >> m_dwDocID;
}
// Reached when the payload goes past the 11 fixed bytes; otherwise the flag keeps its earlier
// value.
void CPDAdvancePagePDU::ReadTail(CPDArchive& ar) { ar >> m_wQvxFlag; }
void CPDAdvancePagePDU::WriteFixed(CPDArchive& ar) {
  ar << m_byAction << m_wSpareTime << m_dwParam << m_dwDocID;
}
void CPDAdvancePagePDU::WriteTail(CPDArchive& ar) { ar << m_wQvxFlag; }
PD_PDU_TAIL_FORMS(CPDAdvancePagePDU)

bool CPDDocumentSettingsPDU::Do_Read(CPDArchive& ar, long length) {
  CPDPduPayload payload(ar, length);
  // Streamed member by member and not as one block, because the struct may be padded in memory
  // while the wire form is 4+1 = 5 bytes.
  ar >> m_rec.documentID >> m_rec.settings;
  return payload.Done();
}

bool CPDDocumentSettingsPDU::Do_Write(CPDArchive& ar) {
  ar << m_rec.documentID << m_rec.settings;
  return true;
}
