// The owner of the data connections of one application data type, as its
// data transports see it: the values it hands each transport and the calls
// that report connects, drops and bind answers upward. The proxy's own work
// is not built yet: the reports do nothing here, and tests derive to record
// them.
#pragma once

#include <cstdint>

#include "mediasession/app/NewClientSession/MmSessionTransport.h"
#include "mediasession/common/cm_result.h"
#include "outside/util/cm_string.h"
#include "platform/base/export.h"

class CCmMessageBlock;

namespace _NEWCS_ {

class CMmDataTransport;

class QVX_EXPORT CMmDataTransportProxy : public CMmSessionTransport {
 public:
  ~CMmDataTransportProxy() override = default;

  void SetInfo(unsigned int sev_id, unsigned long long conf_id, signed char bSupportMultiTCP, unsigned int dwUserID);
  void InitStunBind(CCmString aIcePwd, CCmString aIceUfrag, CCmString aPeerIcePwd, CCmString aPeerIceUfrag);

  using CMmSessionTransport::OnDisconnect;
  virtual void OnConnect(CmResult, CMmDataTransport*) {}
  virtual void OnDisconnect(CmResult, CMmDataTransport*) {}
  virtual void OnMCSBindDataChannel(CCmMessageBlock*, CMmDataTransport*) {}
  virtual void OnMcsBindRespNew(CCmMessageBlock*, CMmDataTransport*) {}
  virtual void OnMcsStunBindRespNew(CmResult, CMmDataTransport*) {}

  unsigned int m_dwSevId = 0;
  unsigned long long m_qwConfId = 0;
  signed char m_bSupportMultiTCP = 0;
  unsigned int m_dwUserID = 0;
  CCmString m_strIcePwd, m_strIceUfrag, m_strPeerIcePwd, m_strPeerIceUfrag;
};

}  // namespace _NEWCS_
