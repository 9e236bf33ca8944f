// The session manager: the client sessions of one mode of use, the pair
// list of the command and data transports they share, and the connection
// types new transports take. The transports report to its handlers, each
// PDU handler with the block positioned after the type byte; the manager
// decodes the PDU once and hands it to the session or sessions it is for.
// Used on one thread.
#pragma once

#include <cstdint>
#include <list>

#include "mediasession/app/NewClientSession/CseTptManger.h"
#include "mediasession/app/NewClientSession/IDataTransportProxy.h"
#include "mediasession/app/NewClientSession/IMmClientSession.h"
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
class CMmClientSession;
struct MmStConnInfo;

class QVX_EXPORT CMmClientSessionManager {
 public:
  CMmClientSessionManager();
  virtual ~CMmClientSessionManager();
  CMmClientSessionManager(const CMmClientSessionManager&) = delete;
  CMmClientSessionManager& operator=(const CMmClientSessionManager&) = delete;

  // A session of the direct mode; a second of one type only traces.
  void AddSession(unsigned char aSessType, IMmClientSessionSink* aSink, IMmClientSession*& aOut);
  // A session of the thread-proxy mode; a second of one type is refused.
  void AddSess(unsigned char aSessType, IMmClientSessionSink* aSink, CMmClientSession*& aOut);
  // Delete a held session and clear the caller's pointer; RemoveSess
  // makes it leave first.
  void RemoveSession(CMmClientSession*& aSession);
  void RemoveSess(CMmClientSession*& aSession);
  std::uint32_t GetSessionCount() const { return m_dwSessionCount; }
  // The media server address another session of another type reached;
  // it points into that session's storage.
  bool IsMCSExist(CMmClientSession* aSession, const char*& aAddr);
  void SaveConnType(std::uint32_t aConnType);
  void AllRebuildImp();
  bool CanStopSmoothSend();
  void OnUdpStunTimout(unsigned char aSessType, signed char aUnused, CMmCommandTransport* aCmdTpt);
  const std::list<CMmClientSession*>& Sessions() const { return m_Sessions; }

  virtual void OnConnect(CmResult aResult, signed char aIsCmd, CMmSessionTransport* aTransport);
  virtual void OnDisconnect(CmResult aReason, signed char aIsCmd, CMmSessionTransport* aTransport);
  virtual void OnMCSConnectCertification(CmResult aResult, const CCmString& aCert, CMmSessionTransport* aTransport);

  virtual void OnMCSSessionJoin(CCmMessageBlock* aBlock, signed char aV2, CMmSessionTransport* aTransport);
  virtual void OnMCSSessionLeave(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport);
  virtual void OnMCSChannelJoin(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport);
  virtual void OnMCSChannelLeave(CCmMessageBlock*, CMmSessionTransport*) {}
  // The connection is null for a bind answer on the command transport.
  virtual void OnMCSBindDataChannel(CCmMessageBlock* aBlock, CMmDataTransportProxy* aProxy, void* aContext);
  virtual void OnMcsBindRespNew(CCmMessageBlock* aBlock, CMmDataTransportProxy* aProxy, CMmDataTransport* aConn);
  virtual void OnMcsStunBindRespNew(CmResult aResult, CMmDataTransportProxy* aProxy, CMmDataTransport* aConn);
  virtual void OnMcsUplinkNetFeedBack(const UpLinkNetFeedBackInfo& aInfo, CMmSessionTransport* aTransport);
  virtual void OnMcsDownLinkStatus(std::uint32_t aFirst, std::uint32_t aSecond, std::uint32_t aThird,
                                   CMmSessionTransport* aTransport);
  virtual void OnMCSChannelChange(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport);
  virtual void OnMCSChannelSubscribe(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport);
  virtual void OnMCSRosterChange(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport);
  virtual void OnMCSSessionStatus(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport);
  virtual void OnMCSCommandReceive(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport);
  virtual void OnMCSPerfRpt(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport);
  virtual void OnMcsRejectUser(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport);
  virtual void OnMCSBandWidthAdjust(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport);
  virtual void OnMcsEncryptInfo(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport);
  virtual void OnMcsDownLinkReport(CCmMessageBlock* aBlock, unsigned int aCode);
  virtual void OnMCSDataCRCAnswer(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport);
  virtual void OnMCSMediaSDPAnswer(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport);

  // From the data connections; proxy is the data transport proxy.
  virtual void OnDataConnInfoToMcs(const MmStConnInfo& aInfo, unsigned int aValue, CMmSessionTransport* aTransport);
  virtual void OnSendData(CMmSessionTransport* aTransport, unsigned int aCode);
  virtual void OnRebuildResult(CMmSID aUserId, int aResult, unsigned char aConnType, CMmSessionTransport* aTransport);
  // The bytes live for the call only.
  virtual void OnMcsQORDataRecv(unsigned int aLength, unsigned char* aData, signed char aRtp,
                                CMmSessionTransport* aTransport, unsigned int aAppDataType);
  virtual void OnMCSQVX2DataReceive(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport);
  virtual void OnMCSVoipDataCombinedReceive(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport, void*);
  virtual void OnMcsSvcCmdRecv(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport);
  virtual void OnMcsSvcEngineDataRecv(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport);
  virtual void OnMcsRoomlkDataRecv(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport);
  virtual void OnMcsMediaStreamingDataRecv(CCmMessageBlock* aBlock, CMmSessionTransport* aTransport);
  virtual void OnMcsDownLinkReport(CCmMessageBlock* aBlock, unsigned int aCode, CMmSessionTransport* aTransport);
  virtual void NotifyBadVideoData(CMmSessionTransport* aTransport);
  // Makes the session AddSess holds; tests put sessions of their own here.
  virtual CMmClientSession* NewSess(unsigned char aSessType, IMmClientSessionSink* aSink);
  // Makes the data transport proxy the pair list hands out; tests put
  // stand-ins here.
  virtual CMmDataTransportProxy* NewDataTpt(std::uint8_t aSessType, std::uint32_t aAppDataType,
                                            std::uint32_t aServerType);
  // Null: no data connection of that type under that command transport.
  virtual CMmDataTransportProxy* find_its_data_tpt(CMmCommandTransport* aCmdTpt, unsigned int aAppType);
  // The command transport of the pair that holds the proxy, or null.
  virtual CMmCommandTransport* find_corresponding_cmd_tpt(CMmDataTransportProxy* aDataTpt);

  std::list<CMmClientSession*> m_Sessions;  // owned, in the order added
  CseTptManger m_TptManager;
  std::uint32_t m_dwForcedConnType = 0;  // 3 once a data transport was lost to a refusal
  std::uint32_t m_dwSavedConnType = 0;
  std::uint32_t m_dwSessionCount = 0;
  std::uint32_t m_dwJoinTag = 0;  // the last join tag handed out
};

}  // namespace _NEWCS_
