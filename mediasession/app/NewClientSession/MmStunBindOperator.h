// The ICE-style STUN connectivity check of one data connection: Binding
// requests signed with the peer's ICE password, answers to the peer's
// requests, keep-alives, and the two-byte length framing that every frame
// on a stream connection carries. A success response counts only when it
// answers a request this operator sent.
#pragma once

#include <cstdint>

#include "mediasession/app/NewClientSession/StunLib.h"
#include "mediasession/common/cm_result.h"
#include "outside/util/cm_string.h"
#include "platform/base/export.h"

class CCmMessageBlock;
class CCmInetAddr;
class ICmTransport;

enum : std::uint32_t {
  STUN_BIND_REQUEST_SENT = 0x1,
  STUN_BIND_RESPONSE_RECEIVED = 0x2,
  STUN_BIND_REQUEST_RECEIVED = 0x4,
  STUN_BIND_RESPONSE_SENT = 0x8,
};

enum : std::uint32_t { STUN_BIND_MODE_CHECK = 0x1, STUN_BIND_MODE_ANSWER = 0x4 };

constexpr std::uint32_t kStunBindPriority = 603562;
constexpr std::uint64_t kStunBindTieBreaker = 0x4402fc3ed771bd07ULL;
// The encode buffer: two framing bytes and at most 1054 bytes of message.
constexpr std::uint32_t kStunBindBufferSize = 1056;

class QVX_EXPORT CMmStunBindOperator {
 public:
  explicit CMmStunBindOperator(std::uint32_t mode);
  virtual ~CMmStunBindOperator();
  CMmStunBindOperator(const CMmStunBindOperator&) = delete;
  CMmStunBindOperator& operator=(const CMmStunBindOperator&) = delete;

  virtual CmResult Initialize(const CCmString& str_IcePwd, const CCmString& str_IceUfrag,
                              const CCmString& strPeer_IcePwd, const CCmString& strPeer_IceUfrag, signed char bIsUDP);
  virtual CmResult ProcessStunMessage(CCmMessageBlock& message, ICmTransport* transport);
  virtual bool IsStunMessage(CCmMessageBlock& message);

  CmResult SendStunRequest(ICmTransport* transport, signed char useCandidate);
  CmResult SendStunResponse(const StunMessage* request, ICmTransport* transport);
  CmResult SendStunMessage(const CCmString& key, StunMessage* message, ICmTransport* transport);
  CmResult SendStunKeepLive(ICmTransport* transport);
  static void SetXorAddr(StunMessage* message, const CCmInetAddr& address);
  static void RtpOverTcpFormat(std::uint8_t* buffer, std::uint32_t length);
  bool IsStunBindFinish() const;
  int GetStunRequestCount();
  // The decoded message (the caller deletes it) or null.
  static StunMessage* GetStunMessageIceUfrag(CCmMessageBlock& message, signed char bIsUDP, CCmString& userName);
  void Destory() {}

  std::uint32_t GetProgressFlags() const { return m_dwFlags; }

 private:
  // Bytes of the STUN message in a received block, behind the framing on a
  // stream; false when the framing cannot be skipped.
  static bool StunBytes(CCmMessageBlock& message, bool isUdp, const std::uint8_t*& bytes, std::uint32_t& len);
  bool SentId(const std::uint8_t* id) const;
  void RememberId(const std::uint8_t* id);
  // bytes: two free bytes for the framing, then len bytes of message.
  CmResult SendEncoded(std::uint8_t* bytes, std::uint32_t len, ICmTransport* transport, bool keepAlive);

  CCmString str_IcePwd;
  CCmString str_IceUfrag;
  CCmString strPeer_IcePwd;
  CCmString strPeer_IceUfrag;
  std::uint32_t m_dwFlags = 0;
  bool m_bIsUDP = false;
  std::uint32_t m_dwMode;
  int m_nRequestCount = 0;

  // Request ids: a per-operator counter; the last few sent are remembered
  // so that a response can be matched with its request.
  static constexpr int kRememberedIds = 8;
  std::uint32_t m_dwNextRequest = 1;
  std::uint8_t m_sentIds[kRememberedIds][12] = {};
  int m_nSentIds = 0;
  int m_nNextSlot = 0;
};
