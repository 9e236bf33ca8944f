/*
 * Decodes one received PDU, reports it to the effects object and then applies what its type asks
 * for, holding back changes of session control unless the sender passes the node check.
 */
#include "documentshare/zpdf/pdcore/pd_pdu_receiver_standin.h"

#include "documentshare/zpdf/pdcore/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/pd_pdu_factory.h"
#include "documentshare/zpdf/pdcore/pd_session_pdu.h"

bool PDMayControlSession(unsigned long sender, const PDSessionNodes& nodes) {
  if (nodes.playMode && sender == PD_RECORDED_SOURCE) return true;
  return sender == nodes.presenter || sender == nodes.server;
}

bool CPDPduReceiverStandin::DataIndication(CPDArchive& ar, unsigned long sender) {
  std::unique_ptr<CPDNetworkPDU> pdu = PDReadPDU(ar);
  if (!pdu) return false;
  m_effects.OnPdu(*pdu, sender);
  const bool mayControl = PDMayControlSession(sender, m_nodes);
  switch (pdu->GetPDUType()) {
    case PD_PDU_TYPE_PRIVILEDGE:
      if (mayControl) m_effects.OnPriviledge(static_cast<CPDPriviledgePDU&>(*pdu).GetPriviledge());
      break;
    case PD_PDU_REQUEST_UPDATE_SESSION_DATA: {
      auto& request = static_cast<CPDRequestUpdateSessionDataPdu&>(*pdu);
      if (request.GetUserID() == 0 && request.GetParam() != 0 && mayControl) {
        m_effects.OnPresenterChange(request.GetParam());
      }
      break;
    }
    case PD_PDU_TYPE_QVXINFO: {
      auto& info = static_cast<CPDQvxInfo&>(*pdu);
      if (info.GetType() != CPDQvxInfo::kRecordStart) break;
      m_effects.OnRecorderStart(info.GetDocID());
      // Both conditions must hold to keep the cache: flag 1 with document 0xFFFFFFFF keeps it,
      // while flag 1 with document 5, or flag 0 with 0xFFFFFFFF, clears it when the sender may
      // control.
      const bool keepCache = info.GetFlag() != 0 && info.GetDocID() == 0xFFFFFFFF;
      if (!keepCache && mayControl) m_effects.OnClearRecorderCache();
      break;
    }
    default:
      break;
  }
  // True means only that the PDU was read, so it is also the answer when the type has no case or
  // the sender was refused.
  return true;
}
