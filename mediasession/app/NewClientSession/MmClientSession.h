// One live media session of the client: the object with its join tag, the
// join road (the controller request with the ticket, its answer, the shared
// command transport, the join request and response), the encryptor set up
// from the server's encryption information, channels, roles and options,
// the CRC key negotiation and the SDP offer and answer, leaving, losses and
// the reconnect schedule, the certificate question, its data transports
// (borrowed from the manager's pair list) with their bind, and the data it
// sends and receives. Single-threaded: every call on the session's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "mediasession/app/NewClientSession/IMmClientSession.h"
#include "mediasession/app/NewClientSession/MmSessionTransport.h"
#include "mediasession/common/cm_result.h"
#include "mediasession/common/h/MmSessionPDU.h"
#include "mediasession/common/Mediaconfticket/NewMultMediaEncrypt.h"
#include "outside/quorvan/cm_proxy.h"
#include "outside/util/cm_inet_addr.h"
#include "outside/util/cm_string.h"
#include "outside/util/cm_timer_wrapper_id.h"
#include "outside/util/cm_timer_wrapper_id_sink.h"
#include "platform/base/export.h"

class CCmMessageBlock;

namespace _NEWCS_ {

class CMmMccTransport;
class CMmClientSessionManager;
class CMmDataTransportProxy;
struct DataTptAt;
struct MmStConnInfo;
class CMmCommandTransport;
class CMmSessionTransport;

// Option ids of SetOpt and GetOpt.
enum : unsigned int {
  MM_SESS_OPT_CONNECT_MODE = 3,   // unsigned 32-bit: 0 joins through the controller
  MM_SESS_OPT_MCS_ADDR = 6,       // GetOpt only: the media server address into a caller's buffer
  MM_SESS_OPT_PLAIN_HTTP = 10,    // int: non-zero, plain HTTP to the controller
  MM_SESS_OPT_MCS_HINT = 11,      // text: the media server the controller request names
  MM_SESS_OPT_HYBRID_AUDIO = 14,  // unsigned char: 1, hybrid audio
  MM_SESS_OPT_BO_SEQUENCE = 15,   // unsigned 32-bit: breakout sequence id
  MM_SESS_OPT_LOCATION = 16,      // text: location id
  MM_SESS_OPT_SPA_LOCATION = 18,  // text
  MM_SESS_OPT_PROXY_SSL_GATEWAY = 19,  // text: host:port, after "//" when given
  MM_SESS_OPT_REQUIRED_VERSION = 22,   // unsigned 32-bit
  MM_SESS_OPT_CLIENT_VERSION = 23,     // any non-null pointer
  MM_SESS_OPT_FEATURES = 24,           // unsigned 32-bit, ORed in
  MM_SESS_OPT_RESERVED_INFO = 25,      // StMmRevedInfo
  MM_SESS_OPT_BO_SEQU_ID = 29,         // the same as 15
  MM_SESS_OPT_FJORDEL = 36,            // unsigned char
  MM_SESS_OPT_CERTIFICATION = 42,      // SetOpt: unsigned char decision; GetOpt: the certificate text
};
class QVX_EXPORT CMmClientSession : public IMmClientSession, public CCmTimerWrapperIDSink {
 public:
  explicit CMmClientSession(unsigned char aSessionType = 0, IMmClientSessionSink* aSink = nullptr,
                            CMmClientSessionManager* aManager = nullptr);
  ~CMmClientSession() override;

  // The session's interface.
  int JoinSession(char* pszAddr, unsigned short port, unsigned char encrypt_type, unsigned char* lpTicket,
                  unsigned int ticketLen, unsigned char* aLocation, unsigned int aLocationLen, unsigned char* aRandom,
                  unsigned int aRandomLen, unsigned int aMeetingKey, unsigned int aSiteId,
                  unsigned long long aConfId) override;
  int JoinBoSession(char* pszAddr, unsigned short port, unsigned char encrypt_type, unsigned char* lpTicket,
                    unsigned int ticketLen, unsigned char* aLocation, unsigned int aLocationLen, signed char aBoKind,
                    unsigned short wSequence, unsigned char* aRandom, unsigned int aRandomLen,
                    unsigned int aMeetingKey, unsigned int aSiteId, unsigned long long aConfId) override;
  int LeaveSession(CMmSID aSessionId, unsigned int aReason) override;
  int JoinChannel(CMmSID, CMmSID, signed char) override;
  int LeaveChannel(CMmSID, CMmSID, unsigned int) override;
  int SendData(CMmSID, unsigned char, unsigned char, unsigned char, unsigned short, unsigned int, unsigned char*,
               unsigned short, unsigned short) override;
  int SendDataNew(CMmSID, unsigned char, unsigned char, unsigned char, unsigned short, unsigned int, unsigned char*,
                  unsigned short, unsigned short, unsigned int) override;
  // SendDataNew of aPacket's readable bytes, with the PDU's fields written
  // in the room in front of them when its form allows (a video PDU), so
  // the bytes stay where they are; otherwise they are copied as
  // SendDataNew copies them. aPacket's pointers are left where the send
  // leaves them. kSendRoomFront holds any PDU's fields and a frame length.
  static constexpr std::uint32_t kSendRoomFront = 32;
  int SendDataNewAround(CMmSID, unsigned char, unsigned char, unsigned char, unsigned short, CCmMessageBlock& aPacket,
                        unsigned short, unsigned short, unsigned int);
  int SendRTCPData(CMmSID, unsigned short, unsigned char, signed char, unsigned char*) override;
  int SendCommand(CMmSID, unsigned char, unsigned int, unsigned char*, unsigned short) override;
  int SendPlayCommand(CMmSID, unsigned char, unsigned int, unsigned char*, unsigned short) override;
  int ChangeRole(CMmSID, unsigned int) override;
  // 0, 30000001 for an unknown option (or a null value where one is
  // needed), 30000005 without a sink or command transport.
  int SetOpt(unsigned int aOption, void* aValue) override;
  signed char GetSplitedTag() override { return 0; }
  int RebuildDataTpt(const MmStRebuildInfo&) override;
  void Stop() override;
  int GetTicketVersion(unsigned char* aTicket, unsigned int aLength, unsigned char& aVersion) override;
  int CreateIV(unsigned char* aSeed, unsigned int aSeedLen, unsigned int a, unsigned int b, unsigned int c,
               unsigned char* aOut, unsigned int& aOutLen) override;
  void SetServerType(long aType) override { m_dwServerType = static_cast<std::uint32_t>(aType); }
  std::uint32_t GetServerVer() override { return m_dwServerVersion; }
  int SendSDPOffer(const char*) override;
  int SendData(unsigned int aLength, unsigned char* aData, unsigned char) override;
  void OnTimer(CCmTimerWrapperID* aTimer) override;

  // What the session manager asks of a session; they trace until built.
  virtual void RecoverImpl();
  virtual void UpdateUdpStunCount();

  // The controller channel is up (this transport), or failed (none).
  virtual void OnConnect(CmResult aResult, CMmMccTransport* aTransport);
  // The command transport (or a data transport) connected or failed.
  virtual void OnConnect(CmResult aResult, CMmSessionTransport* aTransport);
  virtual void OnReceiveMCCResponse(CCmMessageBlock* aBlock, long aStatus);
  // Join responses whose join tag the manager matched to this session.
  virtual void OnMCSSessionJoin(CMmSessionJoinPDUResponse* aResponse, CMmSessionTransport* aTransport);
  virtual void OnMCSSessionJoinV2(CMmSessionJoinPDUResponseV2* aResponse, CMmSessionTransport* aTransport);
  virtual void OnMcsEncryptInfo(CMmSessionServerEncryptInfoExPdu* aPdu, CMmSessionTransport* aTransport);
  int InitEncryptEx(const MmSessionEncryptInfoEx* aInfo);
  int InitEncrypt();
  void SendJoinRequest();
  CmResult NormalConnect(signed char aExists, const char* aExistingAddr, const char* aMccAddr, std::uint16_t aMccPort,
                         std::uint8_t aSessType, const std::uint8_t* aTicket, std::uint32_t aTicketLen,
                         const void* aLocation, std::uint32_t aLocationLen);
  std::uint32_t GetConnType(std::uint32_t aDefault) const;
  CMmMccTransport* GetMccTransport() const { return m_pMccTransport; }
  CNewMultMediaEncrypt* GetEncryptor() const { return m_pEncrypt.get(); }
  // The controller channel was lost, or its server's certificate needs the
  // user's decision (its text first).
  virtual void OnDisconnect(CmResult aReason, CMmMccTransport* aTransport);
  virtual void OnTPSecurityCertification(signed char bMCC, const CCmString& aKey);
  virtual void OnSSLCertification(CmResult aResult, CMmMccTransport* aTransport);

  // Server PDUs and transport events the manager routes here; those not
  // built yet trace.
  virtual void OnDisconnect(CmResult aReason, CMmSessionTransport* aTransport);
  virtual void OnSSLCertification(CmResult aResult, CMmSessionTransport* aTransport);
  virtual void OnMCSSessionLeave(CMmSessionLeavePDUResponse*, CMmSessionTransport*);
  virtual void OnMCSChannelJoin(CMmChannelJoinPDUResponse*, CMmSessionTransport*);
  virtual void OnMCSChannelChange(CMmChannelChangePDUResponse*, CMmSessionTransport*);
  virtual void OnMCSChannelSubscribe(CMmChannelSubscribePDUResponse*, CMmSessionTransport*);
  virtual void OnMCSRosterChange(CMmRosterChangePDUResponse*, CMmSessionTransport*);
  virtual void OnMCSSessionStatus(CMmSessionStatusPUDResponse*, CMmSessionTransport*);
  virtual void OnMCSCommandReceive(CMmApplicationCommandPDUQVX2*, CMmSessionTransport*);
  virtual void OnMCSPerfRpt(CMmPerfReptPDU*, CMmSessionTransport*);
  virtual void OnMcsRejectUser(CMmSessionRejectUserPDU*, CMmSessionTransport*);
  virtual void OnMCSBandWidthAdjust(CMmRecvStausRptPDU*, CMmSessionTransport*);
  virtual void OnMCSDataCRCAnswer(std::uint32_t aResult, const CCmString& aKey, const CCmString& aIv);
  virtual void OnMCSSDPAnswer(const CCmString& aSdp);

  // Data transports and their bind.
  void ConnToDataTpt(CMmDataTransportProxy* p_data_tpt, signed char aConnect, unsigned int aForcedConnType);
  // A data transport of the list that connected but does not fit the
  // command transport connects again over the other protocol.
  void ReConnDataTpt(CMmSessionTransport* aTransport);
  void SendBindChannelRequest(CMmDataTransportProxy* p_data_tpt);
  // aContext is the proxy's data connection the answer came on.
  virtual void OnMCSBindDataChannel(CMmBindDataChannelResponse* aResponse, CMmSessionTransport* aTransport,
                                    void* aContext);
  virtual void OnMCSStunBindDataChannel(int aResult, CMmSessionTransport* aTransport, void* aContext);
  bool AllDataTptConned();
  bool AllDataTptBinded();
  void OnBindSuccess();
  void OnDataConnInfoToMcs(const MmStConnInfo& aInfo, unsigned int aFlowType);
  CMmDataTransportProxy* GetDataTptByAppDataType(unsigned int aAppDataType);
  CMmDataTransportProxy* GetDataTptByIt(CMmSessionTransport* aTransport);
  bool IsSameDataTpt(CMmSessionTransport* aTransport);
  int QueryDataTransptType(CMmDataTransportProxy* p_data_tpt, unsigned char& aType);
  int GetDataTransportType(unsigned char& aType);
  std::vector<CMmDataTransportProxy*> m_DataTpts;  // borrowed from the pair list, in build order
  // Consecutive failed sends of ready-made bytes, over every session and
  // sending thread of the process.
  static inline std::atomic<std::int32_t> errorLogNum{0};

  // Data the manager routes here; the bytes live for the call only.
  virtual void OnMCSDataReceive(CMmAppDataPduT27* aPdu, CMmSessionTransport* aTransport);
  virtual void OnMcsRoomlkDataRecv(CMmPduRoomlkVideoData* aPdu, CMmSessionTransport* aTransport);
  virtual void OnMCSQVX2DataReceive(CMmApplicationDataPDUQVX2* aPdu, CMmSessionTransport* aTransport);
  virtual void OnMCSVoipDataCombinedReceive(CMmSID aTargetId, signed char aUnused, unsigned int aFlags,
                                            CCmString* aPacket, CMmSessionTransport* aTransport);
  virtual void OnMCSRtcpDataReceive(CMmApplicationRTCPDataPDU* aPdu, CMmSessionTransport* aTransport);
  virtual void OnMcsRecvSvcData(CMmAppDataSvcEngine* aPdu);
  virtual void OnMcsRecvMediaStreamingData(AppMediaStreamingData* aPdu);
  virtual void OnMcsQORDataRecv(unsigned int aLength, unsigned char* lpData, signed char aRtp,
                                unsigned int aAppDataType);
  virtual void OnMcsDownLinkStatus(unsigned int aFirst, unsigned int aSecond, unsigned int aThird);
  virtual void NotifyBadVideoData();

  // 0 with out pointing at the option's value, or 30000001; 42 answers
  // the certificate text's length.
  int GetOpt(unsigned int aOption, void*& aOut) override;

  int JoinChannelImpl(CMmSID aUserId, CMmSID aChannelId, signed char aFlag);
  int LeaveChannelImpl(CMmSID aUserId, CMmSID aChannelId, unsigned int aReason);
  // 0; 30000005 for no answer; 30000011 for a missing marker or value.
  int PickICEKey(const char* pSDPAnswer, CCmString& aOwnPwd, CCmString& aOwnUfrag, CCmString& aPeerPwd,
                 CCmString& aPeerUfrag, const char* aMarker);
  int NegotiateCRCInfo();
  void InitCRCKey();
  void UpdateDataTransportCRCInfo();
  int SilentLeave(int aResult);
  void LeaveFromServer(CMmSID aSessionId, std::uint32_t aReason);
  void NotifyLeave(signed char aJoined, std::uint32_t aError);
  void OnReconFailed(std::uint32_t aError);
  void StartReconnect();
  void StopReconnect();
  signed char SwitchToDc(std::uint32_t aError);
  void ReSet(CmResult aReason);
  void MutexReset();
  // Seconds from attempt aIndex - 1 to attempt aIndex; 30 past the schedule.
  std::uint32_t GetInterval(std::uint32_t aIndex) const;
  void UpdateStunRequestCount();
  // The mask of the data types rebuilt, or 0.
  unsigned int RebuildImpl(unsigned int aTypes, signed char aProtocolChange, signed char aExpectedUdp);
  void OnRebuildResult(int aResult, unsigned char aConnType);
  std::uint32_t m_app_data_type = 0;  // application data types of the session type
  // The reconnect schedule's generator is seeded from OpenSSL; tests fix it.
  void SetGeneratorSeedForTesting(std::uint32_t aSeed);
  CCmTimerWrapperID m_ReconnectTimer, m_ResponseTimer, m_StunReportTimer;
  std::uint32_t m_ReconnectMarks[6] = {};
  std::uint32_t m_dwLastError = 0;
  std::uint32_t ExtTimes = 0;  // gateway connect failures after a controller answer
  std::uint32_t dwUdpStunFail = 0;
  std::uint32_t m_dwBadVideoCount = 0;  // bad-video reports since the last 66001
  void BuildDataTpt();

  // Reads the controller's answer: the media server address and port, the
  // sequence id and the gateway data below. 0, 30000001 for an answer that
  // does not parse (a port outside 1 to 65535 included), 30000005 for none.
  CmResult PickFromResponse(CCmMessageBlock* pmbBlock, CCmString& aAddr, std::uint16_t& aPort,
                            std::uint16_t& aSequence);

  // Gateway data of the last answer.
  std::uint8_t m_byMediaServerKind = 0;  // 0 direct, 1 and 2 the two gateway kinds
  CCmString m_strGatewayAddr;
  std::uint16_t m_wGatewayPort = 443;
  signed char m_cDmzFlag = 0;
  CCmString m_strGatewayHeader;
  // Controller address of the join call ("host:port"); empty: none.
  CCmString m_pszMCCAddr;

  IMmClientSessionSink* m_pSink;
  CMmClientSessionManager* m_pSessMgr;
  CMmCommandTransport* m_pCmdTransport = nullptr;  // shared, from the pair list
  std::uint32_t sess_status = 0;
  std::uint32_t m_dwJoinTag = 0;  // given by the manager
  CCmString m_pszMCSAddr;         // media server address; empty: none yet
  std::uint16_t m_wMCSPort = 0;
  std::uint16_t m_wSequence = 0;
  std::uint32_t m_dwServerVersion = 0;

  int m_nPlainHttp = 0;
  unsigned char m_byHybridAudio = 0;
  StMmRevedInfo m_ResvInfo;
  std::uint32_t m_dwServerType = 0;  // 1: Pellas
  std::uint64_t m_qwConfId = 0;
  std::uint32_t m_dwRequiredServerVersion = 0x03040200;
  CCmString m_strSpaLocationId;
  unsigned char m_byFjordel = 0;
  unsigned char m_bySessionType = 0;
  std::uint32_t m_dwBOSequenceId = 0;

  // Join parameters. The ticket, random number and meeting key are secrets:
  // never traced.
  std::uint8_t encrypt_type = 0;
  std::uint16_t m_wMCCPort = 0;
  std::vector<std::uint8_t> m_Ticket;
  std::vector<std::uint8_t> m_Random;  // with a terminating zero when set
  std::uint32_t m_dwMeetingKey = 0;
  std::uint32_t m_dwSiteId = 0;
  signed char m_cBoKind = 0;
  signed char m_bBoFlag = 0;
  std::uint32_t m_dwConnectMode = 0;  // non-zero: no controller request
  bool m_bReconnect = false;
  std::uint32_t m_dwReconnectCount = 0;
  bool bConnectMCC = false;
  std::uint32_t reject_times = 0;
  CCmString m_strMcsHint;              // sent when no other session has a server
  std::vector<std::uint8_t> m_Location;  // location id
  CCmString m_strProxySslGateway;      // host:port for short conference ids
  CCmSPAHostFlags m_spaHosts;          // gateway hosts marked, until the session leaves
  std::uint32_t m_dwClientVersion = 0x001F0001;
  std::uint32_t m_dwFeatures = 0;
  // From the join response.
  CMmSID m_SessionId;
  CMmSID m_UserId;
  std::uint16_t m_wUdpPort = 0;
  std::uint64_t m_qwSessConfId = 0;
  // Certificate decision: bit 0 set while the user is asked; the text of
  // the certificate asked about.
  std::uint32_t dwCerPendingStatus = 0;
  CCmString m_strCertificate;
  // ICE credentials from the SDP answer: the whole answer or its audio
  // section, then the video section.
  struct IceSet {
    CCmString ownPwd, ownUfrag, peerPwd, peerUfrag;
  };
  IceSet m_IceSets[2];
  // CRC key material: never traced.
  std::uint32_t m_dwCRCEnabled = 0;
  CCmString m_dataCRC_Key, m_dataCRC_IVEn, m_dataCRC_keyDe, m_dataCRC_IVDe;

 private:
  void SessionCopy(std::uint8_t aEncryptType, const char* aAddr, std::uint16_t aPort, const std::uint8_t* aTicket,
                   std::uint32_t aTicketLen, const std::uint8_t* aRandom, std::uint32_t aRandomLen,
                   std::uint32_t aMeetingKey, std::uint32_t aSiteId, std::uint64_t aConfId);
  void Disconnect();
  void ConnectCmdTransport();
  void OnJoinResult(std::uint32_t aResult);
  void OnJoinFailed(CmResult aResult);
  int OnCertificateDecision(unsigned char aFlag);
  void SeedGenerator();
  void StartResponseTimer();
  void CancelResponseTimer();
  void StartStunReportTimer();
  // Configures the new entries, connects them and appends them; the ICE
  // credentials and CRC keys only when aStunAndCrc.
  void AddDataTpts(const std::vector<DataTptAt>& aList, std::uint32_t aConnType, bool aStunAndCrc);
  // The data transports a joined session of type 16 builds itself.
  void BuildPlayDataTpt();
  void OnBindResult(int aCode, CMmSessionTransport* aTransport, void* aContext, bool aStun);
  // Where the data transports connect: the media server's UDP and TCP
  // addresses, or a gateway's with the header naming the server. False
  // (traced under aWho) when the gateway data is unusable.
  struct DataTptTarget {
    CCmInetAddr udp, tcp, third;
    bool gateway = false;
    SPA_DATA_HEADER header;
  };
  bool DataTptAddrs(DataTptTarget& aOut, const char* aWho);
  // True when the list has transports and each passes aTest.
  bool AllDataTpts(bool (CMmDataTransportProxy::*aTest)(), const char* aEmpty, const char* aNull);
  int SendDataIn(CMmSID aTarget, unsigned char aKind, unsigned char aFlowType, unsigned int aLength,
                 unsigned char* aData, unsigned short aSecond, unsigned short aThird, unsigned int aValue,
                 CCmMessageBlock* aAround);
  int SendCommandPdu(CMmApplicationCommandPDUQVX2& aPdu, CMmSID aTarget, unsigned char aCommand, unsigned int aLength,
                     const unsigned char* aData, unsigned short aValue);
  const std::uint8_t* Token(std::uint32_t& aLen) const;

  // The block a send encodes into: the session's own, reused from send to
  // send, or a fresh one for a send made from inside another.
  class SendBlock {
   public:
    explicit SendBlock(CMmClientSession& aSession) : m_Session(aSession) {}
    ~SendBlock();
    SendBlock(const SendBlock&) = delete;
    SendBlock& operator=(const SendBlock&) = delete;
    // Empty, with room for aSize bytes, on the first call; the same block
    // after.
    CCmMessageBlock& Get(std::uint32_t aSize);
    // Before any Get: makes Get give aPacket, emptied aHead bytes before
    // its readable bytes, if it has that room in front and a frame
    // length's more; whether it did.
    bool Around(CCmMessageBlock& aPacket, std::uint32_t aHead);

   private:
    CMmClientSession& m_Session;
    CCmMessageBlock* m_pBlock = nullptr;
    std::unique_ptr<CCmMessageBlock> m_pOwn;
  };
  // Room for the largest PDU: a 16-bit data length and its header.
  static constexpr std::uint32_t kSendBlockSize = 65535 + 64;
  std::unique_ptr<CCmMessageBlock> m_pSendBlock;
  std::uint8_t* m_pSendStart = nullptr;
  bool m_bSending = false;
  CCmString m_strVoiceArea;

  CMmMccTransport* m_pMccTransport = nullptr;  // owned
  std::unique_ptr<CNewMultMediaEncrypt> m_pEncrypt;
  std::mt19937 m_Generator;
};

}  // namespace _NEWCS_
