// One live media session as its controller transport sees it: the calls
// that report the controller request, the options the request reads and
// the values its query carries, and the reading of the controller's answer.
// The rest of the session's work is not built yet: the handlers do nothing
// here, the values are plain members, and tests derive to record the calls.
#pragma once

#include <cstdint>

#include "mediasession/common/cm_result.h"
#include "mediasession/common/h/MmSessionPDU.h"
#include "outside/util/cm_string.h"
#include "platform/base/export.h"

class CCmMessageBlock;

namespace _NEWCS_ {

class CMmMccTransport;

// Options GetOpt answers.
enum : unsigned int {
  MM_SESS_OPT_PLAIN_HTTP = 10,   // int: non-zero, plain HTTP to the controller
  MM_SESS_OPT_HYBRID_AUDIO = 14, // unsigned char: 1, hybrid audio
  MM_SESS_OPT_RESERVED_INFO = 25, // StMmRevedInfo
};

class QVX_EXPORT CMmClientSession {
 public:
  virtual ~CMmClientSession() = default;

  // The controller channel is up (this transport), or failed (none).
  virtual void OnConnect(CmResult, CMmMccTransport*) {}
  virtual void OnReceiveMCCResponse(CCmMessageBlock*, long) {}
  virtual void OnDisconnect(CmResult, CMmMccTransport*) {}
  virtual void OnTPSecurityCertification(signed char, const CCmString&) {}
  virtual void OnSSLCertification(CmResult, CMmMccTransport*) {}

  // 0 with out pointing at the option's value, or 30000001.
  CmResult GetOpt(unsigned int aOption, void*& aOut) {
    switch (aOption) {
      case MM_SESS_OPT_PLAIN_HTTP: aOut = &m_nPlainHttp; return 0;
      case MM_SESS_OPT_HYBRID_AUDIO: aOut = &m_byHybridAudio; return 0;
      case MM_SESS_OPT_RESERVED_INFO: aOut = &m_ResvInfo; return 0;
      default: aOut = nullptr; return 30000001;
    }
  }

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

  int m_nPlainHttp = 0;
  unsigned char m_byHybridAudio = 0;
  StMmRevedInfo m_ResvInfo;
  std::uint32_t m_dwServerType = 0;  // 1: Pellas
  std::uint64_t m_qwConfId = 0;
  std::uint32_t m_dwRequiredServerVersion = 0;
  CCmString m_strSpaLocationId;
  unsigned char m_byFjordel = 0;
  unsigned char m_bySessionType = 0;
  std::uint32_t m_dwBOSequenceId = 0;
};

}  // namespace _NEWCS_
