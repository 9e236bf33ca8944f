/*
 * Maps a type byte to a new, empty PDU object and uses that object to read one PDU from an
 * archive. PDReadPDU parses the header once to learn the type, rewinds, and lets the object from
 * PDCreatePDU parse header and payload itself. Its null result does not say why there is no PDU,
 * while the peek reports through a bool and puts the archive back where it found it.
 */
#include "documentshare/zpdf/pdcore/pdu/pd_pdu_factory.h"

#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"

std::unique_ptr<CPDNetworkPDU> PDCreatePDU(unsigned char type) {
  switch (type) {
    case 0: return std::make_unique<CPDGroupedPDU>();
    case PD_PDU_TYPE_APPLICATION: return std::make_unique<CPDApplicationPDU>();
    case PD_PDU_TYPE_DOCUMENT: return std::make_unique<CPDDocumentPDU>();
    case PD_PDU_TYPE_PAGE: return std::make_unique<CPDPagePDU>();
    case PD_PDU_TYPE_ANNOTATION: return std::make_unique<CPDAnnotationPDU>();
    case PD_PDU_TYPE_VIEW: return std::make_unique<CPDViewingPDU>();
    case PD_PDU_TYPE_PRIVILEDGE: return std::make_unique<CPDPriviledgePDU>();
    case PD_PDU_TYPE_POINTER: return std::make_unique<CPDPointerPDU>();
    case PD_PDU_TYPE_JAVAREQUIREMENT: return std::make_unique<CPDJavaRequirementPDU>();
    case PD_PDU_TYPE_OBJECTTABLE: return std::make_unique<CPDObjectTablePDU>();
    case PD_PDU_TYPE_PAGETRANSITION: return std::make_unique<CPDPageTransitionPDU>();
    case PD_PDU_TYPE_ANIMATIONEVENT: return std::make_unique<CPDAnimationEventPDU>();
    case PD_PDU_REQUEST_UPDATE_SESSION_DATA: return std::make_unique<CPDRequestUpdateSessionDataPdu>();
    case PD_PDU_ACK_DOC_OBJECT: return std::make_unique<CPDAckDocObjectPdu>();
    case PD_PDU_USER_PAGE_UPDATE: return std::make_unique<CPDUserPageUpdatedPdu>();
    case PD_PDU_BEGIN_IMPORT_FILE: return std::make_unique<CPDBeginImportFilePdu>();
    case PD_PDU_END_IMPORT_FILE: return std::make_unique<CPDEndImportFilePdu>();
    case PD_PDU_TYPE_REORDERDOC: return std::make_unique<CPDReorderDocPDU>();
    case PD_PDU_TYPE_ADVANCEPAGE: return std::make_unique<CPDAdvancePagePDU>();
    case PD_PDU_TYPE_LASERPOINTER: return std::make_unique<CPDLaserPointerPDU>();
    case PD_PDU_TYPE_ANIMEVENT: return std::make_unique<CPDAnimEventPDU>();
    case PD_PDU_TYPE_SLIDESTATUS: return std::make_unique<CPDSlideStatusPdu>();
    case PD_PDU_TYPE_PREDOWNLOADINFO: return std::make_unique<CPDPreDownloadInfoPDU>();
    case PD_PDU_TYPE_PREDOWNLOADDOC: return std::make_unique<CPDPreDownloadDocPDU>();
    case PD_PDU_TYPE_DOCUMENTSETTINGS: return std::make_unique<CPDDocumentSettingsPDU>();
    case PD_PDU_TYPE_QVXINFO: return std::make_unique<CPDQvxInfo>();
    case PD_PDU_TYPE_GENERAL: return std::make_unique<CPDGeneralPDU>();
    // Null is an expected result: PDReadPDU takes it as the signal to step over a PDU it cannot
    // build.
    default: return nullptr;
  }
}

bool PDPeekPDUTypeSlow(CPDArchive& ar, unsigned char& type) {
  const long start = ar.GetPosition();
  CPDNetworkPDU header;
  long length = 0;
  const bool ok = header.ReadPDUHeader(ar, length);
  // Restored before the result is looked at, so a refused header also leaves the position
  // unchanged. The type is written on success alone and otherwise keeps the caller's value.
  ar.SetPosition(start);
  if (ok) type = header.GetPDUType();
  return ok;
}

std::unique_ptr<CPDNetworkPDU> PDReadPDU(CPDArchive& ar) {
  const long start = ar.GetPosition();
  CPDNetworkPDU header;
  long length = 0;
  if (!header.ReadPDUHeader(ar, length)) return nullptr;  // left where the refusal puts it
  std::unique_ptr<CPDNetworkPDU> pdu = PDCreatePDU(header.GetPDUType());
  if (!pdu) {
    // Skipped by its size, so that what follows can still be read.
    if (header.GetProtocolVersion() >= 5 || header.GetPDUSize() != 0) {
      // The size counts from the first header byte, so the jump starts at start and not at the
      // current position: start 100 with size 24 leads to 124. A version below 5 with size 0 gives
      // no distance to skip, and the archive then stays where the header read left it.
      ar.SetPosition(start + static_cast<long>(header.GetPDUSize()));
    }
    return nullptr;
  }
  ar.SetPosition(start);
  if (!pdu->SerializeFromArchive(ar)) return nullptr;
  return pdu;
}
