#include "mediasession/app/NewClientSession/MmClientSession.h"

#include <cstring>
#include <string>

#include "mediasession/common/Mediaconfticket/MediaConfTicketFormat.h"
#include "mediasession/common/Mediaconfticket/NewMultMediaEncrypt.h"
#include "mediasession/common/h/ConSecOptBase.h"
#include "mediasession/common/ms_trace.h"
#include "outside/util/cm_message_block.h"

namespace _NEWCS_ {

namespace {

// Host and port joined by a colon; the port stays as given when none is
// written. False for an empty host or a written port outside 1 to 65535.
bool SplitHostPort(const char* text, int len, CCmString& host, std::uint16_t& port) {
  char* h = nullptr;
  int hostLen = 0;
  std::uint16_t p = port;
  if (ConSecOptBase::split_ipaddr_port(text, len, h, hostLen, p) == 0 || h == nullptr || hostLen <= 0) return false;
  const char* colon = static_cast<const char*>(std::memchr(text, ':', static_cast<std::size_t>(len)));
  if (colon != nullptr && colon != text && colon + 1 < text + len) {
    char* end = nullptr;
    const char* digits = colon + 1;
    const int value = ConSecOptBase::retrieve_number(digits, static_cast<int>(text + len - digits), end);
    if (end != digits) {
      if (value < 1 || value > 65535) return false;
      p = static_cast<std::uint16_t>(value);
    }
  }
  host.assign(h, static_cast<std::size_t>(hostLen));
  port = p;
  return true;
}

}  // namespace

CMmClientSession::CMmClientSession(unsigned char aSessionType, IMmClientSessionSink* aSink,
                                   CMmClientSessionManager* aManager)
    : m_pSink(aSink), m_pSessMgr(aManager) {
  m_bySessionType = aSessionType;
  MS_INFO_TRACE("CMmClientSession::CMmClientSession, sess_type: " << static_cast<unsigned>(aSessionType)
                                                                  << " this=" << this);
}

CMmClientSession::~CMmClientSession() {
  MS_INFO_TRACE("CMmClientSession::~CMmClientSession, sess_type: " << static_cast<unsigned>(m_bySessionType)
                                                                   << ", cmd_tpt: "
                                                                   << static_cast<const void*>(m_pCmdTransport)
                                                                   << " this=" << this);
}

// Operations whose work is not built yet.
#define MM_SESSION_NOT_BUILT(name)                                                  \
  do {                                                                              \
    MS_WARNING_TRACE("CMmClientSession::" name ", not supported yet this=" << this); \
    return CM_RESULT_FAILURE;                                                       \
  } while (0)

int CMmClientSession::JoinSession(char*, unsigned short, unsigned char, unsigned char*, unsigned int, unsigned char*,
                                  unsigned int, unsigned char*, unsigned int, unsigned int, unsigned int,
                                  unsigned long long) {
  MM_SESSION_NOT_BUILT("JoinSession");
}
int CMmClientSession::JoinBoSession(char*, unsigned short, unsigned char, unsigned char*, unsigned int,
                                    unsigned char*, unsigned int, signed char, unsigned short, unsigned char*,
                                    unsigned int, unsigned int, unsigned int, unsigned long long) {
  MM_SESSION_NOT_BUILT("JoinBoSession");
}
int CMmClientSession::LeaveSession(CMmSID, unsigned int) { MM_SESSION_NOT_BUILT("LeaveSession"); }
int CMmClientSession::JoinChannel(CMmSID, CMmSID, signed char) { MM_SESSION_NOT_BUILT("JoinChannel"); }
int CMmClientSession::LeaveChannel(CMmSID, CMmSID, unsigned int) { MM_SESSION_NOT_BUILT("LeaveChannel"); }
int CMmClientSession::SendData(CMmSID, unsigned char, unsigned char, unsigned char, unsigned short, unsigned int,
                               unsigned char*, unsigned short, unsigned short) {
  MM_SESSION_NOT_BUILT("SendData");
}
int CMmClientSession::SendDataNew(CMmSID, unsigned char, unsigned char, unsigned char, unsigned short, unsigned int,
                                  unsigned char*, unsigned short, unsigned short, unsigned int) {
  MM_SESSION_NOT_BUILT("SendDataNew");
}
int CMmClientSession::SendRTCPData(CMmSID, unsigned short, unsigned char, signed char, unsigned char*) {
  MM_SESSION_NOT_BUILT("SendRTCPData");
}
int CMmClientSession::SendCommand(CMmSID, unsigned char, unsigned int, unsigned char*, unsigned short) {
  MM_SESSION_NOT_BUILT("SendCommand");
}
int CMmClientSession::SendPlayCommand(CMmSID, unsigned char, unsigned int, unsigned char*, unsigned short) {
  MM_SESSION_NOT_BUILT("SendPlayCommand");
}
int CMmClientSession::ChangeRole(CMmSID, unsigned int) { MM_SESSION_NOT_BUILT("ChangeRole"); }
int CMmClientSession::SetOpt(unsigned int, void*) { MM_SESSION_NOT_BUILT("SetOpt"); }
int CMmClientSession::RebuildDataTpt(const MmStRebuildInfo&) { MM_SESSION_NOT_BUILT("RebuildDataTpt"); }
int CMmClientSession::SendSDPOffer(const char*) { MM_SESSION_NOT_BUILT("SendSDPOffer"); }
int CMmClientSession::SendData(unsigned int, unsigned char*, unsigned char) { MM_SESSION_NOT_BUILT("SendData"); }

void CMmClientSession::Stop() { MS_ERROR_TRACE("CMmClientSession::Stop, not a thread proxy this=" << this); }

void CMmClientSession::RecoverImpl() {
  MS_WARNING_TRACE("CMmClientSession::RecoverImpl, not supported yet this=" << this);
}

void CMmClientSession::UpdateUdpStunCount() {
  MS_WARNING_TRACE("CMmClientSession::UpdateUdpStunCount, not supported yet this=" << this);
}

int CMmClientSession::GetTicketVersion(unsigned char* aTicket, unsigned int aLength, unsigned char& aVersion) {
  return CMediaConfTicketFormat::GetVersion(aTicket, aLength, aVersion);
}

int CMmClientSession::CreateIV(unsigned char* aSeed, unsigned int aSeedLen, unsigned int a, unsigned int b,
                               unsigned int c, unsigned char* aOut, unsigned int& aOutLen) {
  return CNewMultMediaEncrypt::CreateIV(aSeed, aSeedLen, a, b, c, aOut, aOutLen);
}

CmResult CMmClientSession::PickFromResponse(CCmMessageBlock* pmbBlock, CCmString& aAddr, std::uint16_t& aPort,
                                            std::uint16_t& aSequence) {
  if (pmbBlock == nullptr) {
    MS_ERROR_TRACE("CMmClientSession::PickFromResponse, pmbBlock = NULL");
    return CM_RESULT_NULL_POINTER;
  }
  std::string text = pmbBlock->FlattenChained();
  MS_INFO_TRACE("CMmClientSession::PickFromResponse, Response = " << text.c_str() << " this=" << this);
  char* const all = text.data();
  const int total = static_cast<int>(text.size());
  static const char kHttp[] = "http://";
  const char* head = ConSecOptBase::consearch(all, total, kHttp, 7);
  if (head == nullptr) {
    MS_ERROR_TRACE("CMmClientSession::PickFromResponse, paddr=" << static_cast<const void*>(nullptr)
                                                                << ", phead=" << static_cast<const void*>(all));
    return CM_RESULT_FAILURE;
  }
  char* server = all + (head - all) + 7;
  int rest = total - static_cast<int>(server - all);
  const char* slash = ConSecOptBase::consearch(server, rest, "/", 1);
  const int serverLen = slash != nullptr ? static_cast<int>(slash - server) : rest;
  if (serverLen <= 0) {
    MS_ERROR_TRACE("CMmClientSession::PickFromResponse");
    return CM_RESULT_FAILURE;
  }
  char* cursor = server + serverLen;
  int remaining = rest - serverLen;
  m_cDmzFlag = 0;
  m_strGatewayHeader.clear();

  if (ConSecOptBase::consearch(cursor, remaining, "&DMZ=1", 6) != nullptr) {
    MS_INFO_TRACE("CMmClientSession::PickFromResponse, find DMZ=1 this=" << this);
    if (m_pszMCCAddr.empty()) {
      MS_ERROR_TRACE("CMmClientSession::PickFromResponse, DMZ=1, m_pszMCCAddr == NULL");
      return CM_RESULT_FAILURE;
    }
    long sequence = 0;
    if (!ConSecOptBase::key_number(cursor, remaining, "sequenceid=", 11, sequence)) {
      MS_ERROR_TRACE("CMmClientSession::PickFromResponse, get sequid error");
      return CM_RESULT_FAILURE;
    }
    m_strGatewayAddr = m_pszMCCAddr.substr(0, m_pszMCCAddr.find(':'));
    m_wGatewayPort = 443;
    aSequence = static_cast<std::uint16_t>(sequence);
    aAddr.assign(server, static_cast<std::size_t>(serverLen));
    aPort = 80;
    m_strGatewayHeader = aAddr;
    m_cDmzFlag = 1;
    m_byMediaServerKind = 2;
    MS_INFO_TRACE("CMmClientSession::PickFromResponse, DMZ type, sslgateway addr=" << m_strGatewayAddr.c_str()
                                                                                  << ", port=" << 443
                                                                                  << ", server_type=" << 2);
    return CM_RESULT_OK;
  }

  CCmString host;
  std::uint16_t port = 80;
  if (!SplitHostPort(server, serverLen, host, port)) {
    MS_ERROR_TRACE("CMmClientSession::PickFromResponse, get address error");
    return CM_RESULT_FAILURE;
  }
  long sequence = 0;
  if (!ConSecOptBase::key_number(cursor, remaining, "sequenceid=", 11, sequence)) {
    MS_ERROR_TRACE("CMmClientSession::PickFromResponse, get sequid error");
    return CM_RESULT_FAILURE;
  }
  const bool pellas = m_dwServerType == 1;
  char* gateway = nullptr;
  int gatewayLen = 0;
  const bool found = ConSecOptBase::key_strcontent(cursor, remaining, gateway, gatewayLen, "&SSLGateway=", 12,
                                                   pellas ? "&PELLAS" : "&SPA", pellas ? 7 : 4);
  if (found && gateway != nullptr && gatewayLen > 0) {
    CCmString gwHost;
    std::uint16_t gwPort = 443;
    if (!SplitHostPort(gateway, gatewayLen, gwHost, gwPort)) {
      MS_ERROR_TRACE("CMmClientSession::PickFromResponse, get spainfo error");
      return CM_RESULT_FAILURE;
    }
    m_byMediaServerKind = pellas ? 2 : 1;
    m_wGatewayPort = gwPort;
    m_strGatewayAddr = gwHost;
    MS_INFO_TRACE("CMmClientSession::PickFromResponse, spaddr=" << m_strGatewayAddr.c_str()
                                                               << ", spaport=" << m_wGatewayPort << " this=" << this);
  } else {
    MS_INFO_TRACE("CMmClientSession::PickFromResponse, not spa this=" << this);
  }
  aAddr = host;
  aPort = port;
  aSequence = static_cast<std::uint16_t>(sequence);
  return CM_RESULT_OK;
}

}  // namespace _NEWCS_
