// The received-PDU dispatcher: every PDU that reaches this client, live or
// replayed, enters here, is routed by its type and applied under the
// view's output lock. The session-level types (application, privileges,
// presenter hand-over, document order, recording information) are handled
// here; the document, page, annotation, view, animation and laser-pointer
// families have their own handlers.

#include <cstdint>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_output_lock.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm.h"
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/pdu/pd_pdu_factory.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"

namespace {

constexpr unsigned long kNoDocument = 0xFFFFFFFFul;

// Reads a PDU of class T whole; false when its reader could not.
template <class T>
bool ReadWhole(CPDMemArchive& ar, T& pdu) {
  return pdu.SerializeFromArchive(ar);
}

}  // namespace

int CDvRemoteView::DataIndication(short priority, unsigned char* data, unsigned long length,
                                  unsigned long senderId) {
  if (CPDComm::OnDataIndication(data, length, priority, senderId) != 0) return 0;
  if (data == nullptr || length == 0) return -1;
  CPDMemArchive ar(data, length, 0);
  unsigned char type = 0;
  // A record whose header cannot be read is dropped.
  if (!PDPeekPDUType(ar, type)) return -1;
  COutputLock lock(this);
  PDLog::DebugInfo(L"PDUType = %d", static_cast<int>(type));
  switch (type) {
    case PD_PDU_TYPE_APPLICATION: return OnApplicationPdu(ar);
    case PD_PDU_TYPE_PRIVILEDGE: return OnPrivilegePdu(ar, senderId);
    case PD_PDU_REQUEST_UPDATE_SESSION_DATA: return OnUpdateSessionDataPdu(ar, senderId);
    case PD_PDU_TYPE_REORDERDOC: return OnReorderDocPdu(ar);
    case PD_PDU_TYPE_QVXINFO: return OnQvxInfoPdu(ar);
    case PD_PDU_TYPE_DOCUMENT: return OnDocumentPdu(ar, senderId);
    case PD_PDU_TYPE_ANIMEVENT:
      OnAnimEventReceive(ar, IsFromServer(senderId) ? 1 : 0);
      return 0;
    case PD_PDU_TYPE_DOCUMENTSETTINGS:
      OnDocumentSettingsReceive(ar);
      return 0;
    case PD_PDU_TYPE_PAGE: return OnPagePdu(ar, senderId);
    case PD_PDU_TYPE_OBJECTTABLE: return OnObjectTablePdu(ar);
    case PD_PDU_BEGIN_IMPORT_FILE: return OnBeginImportPdu(ar);
    case PD_PDU_END_IMPORT_FILE: return OnEndImportPdu(ar);
    case PD_PDU_TYPE_ANNOTATION: return OnAnnotationPdu(ar, priority);
    case PD_PDU_TYPE_POINTER: return OnPointerPdu(ar, priority);
    case PD_PDU_TYPE_VIEW: return OnViewPdu(ar, senderId, lock);
    case PD_PDU_TYPE_ANIMATIONEVENT: return OnAnimationEventPdu(ar, senderId);
    case PD_PDU_TYPE_ADVANCEPAGE: return OnAdvancePagePdu(ar);
    case PD_PDU_TYPE_SLIDESTATUS: return OnSlideStatusPdu(ar);
    case PD_PDU_TYPE_LASERPOINTER: return OnLaserPointerPdu(ar);
    default:
      // Java requirements, transitions, acknowledgements, embedded-object
      // data, node records, pre-download, general and grouped PDUs and
      // every unknown type: nothing to do.
      return 0;
  }
}

bool CDvRemoteView::IsSessionAuthority(unsigned long senderId) const {
  return senderId == m_dwServerID || senderId == m_dwPresenterID;
}

int CDvRemoteView::OnApplicationPdu(CPDMemArchive& ar) {
  CPDApplicationPDU pdu;
  if (!ReadWhole(ar, pdu)) return -1;
  if (CDvApp* app = GetApp()) app->GetAppContext().SetAppType(pdu.GetApplication());
  return 0;
}

int CDvRemoteView::OnPrivilegePdu(CPDMemArchive& ar, unsigned long senderId) {
  if (GetWbDoc() == nullptr) return 0;
  CPDPriviledgePDU pdu;
  if (!ReadWhole(ar, pdu)) return -1;
  if (!IsSessionAuthority(senderId)) return 0;
  // The viewer answers command 10328 with whether its context takes
  // session-control updates; without a viewer they apply.
  int32_t wants = 1;
  if (CDvApp* app = GetApp()) app->OnCommand(10328, reinterpret_cast<unsigned long>(&wants));
  if (wants != 0) DvApplyPrivileges(pdu.GetPriviledge());
  return 0;
}

CPDDocument* CDvRemoteView::DvGetDocByDocID(unsigned long docId) {
  CDvApp* app = GetApp();
  return app != nullptr ? app->GetDocByDocID(docId) : nullptr;
}

void CDvRemoteView::DvApplyPrivileges(unsigned long bits) {
  auto* doc = dynamic_cast<CPDDocument*>(GetWbDoc());
  if (doc == nullptr) return;
  // The rights of this user's role are replaced, not added to.
  const int presenter = doc->IsPresenter() ? 1 : 0;
  CDvSessionCtrlContext& context = doc->GetSessionCtrlContext();
  context.SetCanDo(presenter, CDvSessionCtrlContext::kAllPrivileges, 0);
  context.SetCanDo(presenter, bits, 1);
  doc->HandleUpdateSessionCtrlInfo();
}

int CDvRemoteView::OnUpdateSessionDataPdu(CPDMemArchive& ar, unsigned long senderId) {
  PDLog::DebugInfo(L"Receive pdu PD_PDU_REQUEST_UPDATE_SESSION_DATA, sender is %08x",
                   static_cast<unsigned int>(senderId));
  CPDRequestUpdateSessionDataPdu pdu;
  if (!ReadWhole(ar, pdu)) return -1;
  if (pdu.GetUserID() != 0 || pdu.GetParam() == 0 || !IsSessionAuthority(senderId)) return 0;
  if (CDvUser* old = GetUserInfo(GetPresenterID())) old->SetUserType(8);
  SetPresenterID(pdu.GetParam());
  if (CDvUser* presenter = GetUserInfo(pdu.GetParam())) {
    presenter->SetUserType(2);
    SetPresentationSettings(presenter->GetOsType() != CDvUser::kJavaOs);
  }
  return 0;
}

int CDvRemoteView::OnReorderDocPdu(CPDMemArchive& ar) {
  // Read and released; the document order is not changed.
  CPDReorderDocPDU pdu;
  return ReadWhole(ar, pdu) ? 0 : -1;
}

int CDvRemoteView::OnQvxInfoPdu(CPDMemArchive& ar) {
  CPDQvxInfo info;
  if (!ReadWhole(ar, info)) return -1;
  const unsigned long flag = info.GetFlag() & 0xFFFFu;
  const unsigned long docId = info.GetDocID();
  const auto apply = [&] {
    if (CPDDocument* doc = DvGetDocByDocID(docId)) {
      QVX2SynchoFlag(doc, flag, info.GetPageID(), info.GetParam0(), info.GetParam1());
    }
  };
  switch (info.GetType()) {
    case CPDQvxInfo::kRecordStart:
      GetQVXRecorder()->SetStartDocID(docId);
      if (flag != 0) {
        if (docId == kNoDocument) return 0;  // the cached PDUs stay
        apply();
      }
      m_oCachedPDUs.RemoveAll();
      break;
    case CPDQvxInfo::kDocumentState:
    case CPDQvxInfo::kPageState:
      if (flag != 0 && docId != kNoDocument) apply();
      break;
    default: break;
  }
  return 0;
}
