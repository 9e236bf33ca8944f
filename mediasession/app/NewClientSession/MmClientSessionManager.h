// The session manager as the transports see it: the handlers they call on
// the session task thread, each PDU handler with the block positioned after
// the type byte, and the pair list of shared command and data transports.
// The manager's own work is not built yet: every handler does nothing here,
// and tests derive to record the calls.
#pragma once

#include <cstdint>

#include "mediasession/app/NewClientSession/CseTptManger.h"
#include "mediasession/app/NewClientSession/IDataTransportProxy.h"
#include "mediasession/common/cm_result.h"
#include "mediasession/common/h/MmSessionApiDefines.h"
#include "outside/util/cm_string.h"
#include "platform/base/export.h"

class CCmMessageBlock;

namespace _NEWCS_ {

class CMmSessionTransport;
class CMmCommandTransport;
class CMmDataTransportProxy;
class CMmDataTransport;
struct MmStConnInfo;

class QVX_EXPORT CMmClientSessionManager {
 public:
  virtual ~CMmClientSessionManager() = default;

  virtual void OnConnect(CmResult, signed char, CMmSessionTransport*) {}
  virtual void OnDisconnect(CmResult, signed char, CMmSessionTransport*) {}
  virtual void OnMCSConnectCertification(CmResult, const CCmString&, CMmSessionTransport*) {}

  virtual void OnMCSSessionJoin(CCmMessageBlock*, signed char, CMmSessionTransport*) {}
  virtual void OnMCSSessionLeave(CCmMessageBlock*, CMmSessionTransport*) {}
  virtual void OnMCSChannelJoin(CCmMessageBlock*, CMmSessionTransport*) {}
  virtual void OnMCSChannelLeave(CCmMessageBlock*, CMmSessionTransport*) {}
  // The connection is null for a bind answer on the command transport.
  virtual void OnMCSBindDataChannel(CCmMessageBlock*, CMmDataTransportProxy*, void*) {}
  virtual void OnMcsBindRespNew(CCmMessageBlock*, CMmDataTransportProxy*, CMmDataTransport*) {}
  virtual void OnMcsStunBindRespNew(CmResult, CMmDataTransportProxy*, CMmDataTransport*) {}
  virtual void OnMcsUplinkNetFeedBack(const UpLinkNetFeedBackInfo&, CMmSessionTransport*) {}
  virtual void OnMcsDownLinkStatus(std::uint32_t, std::uint32_t, std::uint32_t, CMmSessionTransport*) {}
  virtual void OnMCSChannelChange(CCmMessageBlock*, CMmSessionTransport*) {}
  virtual void OnMCSChannelSubscribe(CCmMessageBlock*, CMmSessionTransport*) {}
  virtual void OnMCSRosterChange(CCmMessageBlock*, CMmSessionTransport*) {}
  virtual void OnMCSSessionStatus(CCmMessageBlock*, CMmSessionTransport*) {}
  virtual void OnMCSCommandReceive(CCmMessageBlock*, CMmSessionTransport*) {}
  virtual void OnMCSPerfRpt(CCmMessageBlock*, CMmSessionTransport*) {}
  virtual void OnMcsRejectUser(CCmMessageBlock*, CMmSessionTransport*) {}
  virtual void OnMCSBandWidthAdjust(CCmMessageBlock*, CMmSessionTransport*) {}
  virtual void OnMcsEncryptInfo(CCmMessageBlock*, CMmSessionTransport*) {}
  virtual void OnMcsDownLinkReport(CCmMessageBlock*, unsigned int) {}
  virtual void OnMCSDataCRCAnswer(CCmMessageBlock*, CMmSessionTransport*) {}
  virtual void OnMCSMediaSDPAnswer(CCmMessageBlock*, CMmSessionTransport*) {}

  // From the data connections; proxy is the data transport proxy.
  virtual void OnDataConnInfoToMcs(const MmStConnInfo&, unsigned int, CMmSessionTransport*) {}
  virtual void OnSendData(CMmSessionTransport*, unsigned int) {}
  virtual void OnRebuildResult(CMmSID, int, unsigned char, CMmSessionTransport*) {}
  // The bytes live for the call only.
  virtual void OnMcsQORDataRecv(unsigned int, unsigned char*, signed char, CMmSessionTransport*, unsigned int) {}
  virtual void OnMCSQVX2DataReceive(CCmMessageBlock*, CMmSessionTransport*) {}
  virtual void OnMCSVoipDataCombinedReceive(CCmMessageBlock*, CMmSessionTransport*, void*) {}
  virtual void OnMcsSvcCmdRecv(CCmMessageBlock*, CMmSessionTransport*) {}
  virtual void OnMcsSvcEngineDataRecv(CCmMessageBlock*, CMmSessionTransport*) {}
  virtual void OnMcsRoomlkDataRecv(CCmMessageBlock*, CMmSessionTransport*) {}
  virtual void OnMcsMediaStreamingDataRecv(CCmMessageBlock*, CMmSessionTransport*) {}
  virtual void OnMcsDownLinkReport(CCmMessageBlock*, unsigned int, CMmSessionTransport*) {}
  // Null: no data connection of that type under that command transport.
  virtual CMmDataTransportProxy* find_its_data_tpt(CMmCommandTransport* aCmdTpt, unsigned int aAppType);
  // The command transport of the pair that holds the proxy, or null.
  virtual CMmCommandTransport* find_corresponding_cmd_tpt(CMmDataTransportProxy* aDataTpt);

  CseTptManger m_TptManager;
};

}  // namespace _NEWCS_
