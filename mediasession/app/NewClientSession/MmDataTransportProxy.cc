#include "mediasession/app/NewClientSession/MmDataTransportProxy.h"

#include "mediasession/common/ms_trace.h"

namespace _NEWCS_ {

void CMmDataTransportProxy::SetInfo(unsigned int sev_id, unsigned long long conf_id, signed char bSupportMultiTCP,
                                    unsigned int dwUserID) {
  MS_INFO_TRACE("CMmDataTransportProxy::SetInfo(), _sev_id=" << sev_id << ", _conf_id=" << static_cast<unsigned long>(conf_id)
                                                            << ", bSupportMultiTCP=" << static_cast<int>(bSupportMultiTCP)
                                                            << ", dwUserID=" << dwUserID);
  m_dwSevId = sev_id;
  m_qwConfId = conf_id;
  m_bSupportMultiTCP = bSupportMultiTCP;
  m_dwUserID = dwUserID;
}

void CMmDataTransportProxy::InitStunBind(CCmString aIcePwd, CCmString aIceUfrag, CCmString aPeerIcePwd,
                                         CCmString aPeerIceUfrag) {
  m_strIcePwd = std::move(aIcePwd);
  m_strIceUfrag = std::move(aIceUfrag);
  m_strPeerIcePwd = std::move(aPeerIcePwd);
  m_strPeerIceUfrag = std::move(aPeerIceUfrag);
}

}  // namespace _NEWCS_
