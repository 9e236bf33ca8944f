/*
 * Runs the STUN Binding exchange that checks one connection: it builds, signs, frames and sends
 * messages and judges what comes back. Requests and responses go through SendStunMessage, which
 * encodes them, and then SendEncoded, which adds the stream prefix and calls the transport;
 * keep-alives join at SendEncoded. Received messages enter at ProcessStunMessage, which skips the
 * prefix, decodes, checks integrity and records progress. Both directions meet in m_dwFlags, which
 * IsStunBindFinish compares with the steps the mode asks for. Initialize has to come first,
 * because it supplies the passwords, the user fragments and the framing choice.
 */
#include "mediasession/app/NewClientSession/MmStunBindOperator.h"

#include <netinet/in.h>

#include <cstring>
#include <memory>

#include "mediasession/app/NewClientSession/ICmTransport.h"
#include "mediasession/common/ms_trace.h"
#include "mediasession/platform/crypto/evp/evp_wrapper.h"
#include "outside/util/cm_inet_addr.h"
#include "outside/util/cm_message_block.h"

namespace {

// Takes the low byte of the transport's address, so 0x7f10a4c0 gives 0xC0. Only the pointer value
// is used; the object behind it is not read.
std::uint8_t RetryByteOf(const ICmTransport* aTrptId) {
  return static_cast<std::uint8_t>(reinterpret_cast<std::uintptr_t>(aTrptId) & 0xFF);
}

const std::uint8_t* KeyBytes(const CCmString& key) { return reinterpret_cast<const std::uint8_t*>(key.data()); }

}  // namespace

// The mode stays fixed for the object's lifetime. It decides which steps IsStunBindFinish waits
// for and whether SendStunResponse may start a check of its own.
CMmStunBindOperator::CMmStunBindOperator(std::uint32_t mode) : m_dwMode(mode) {}

CMmStunBindOperator::~CMmStunBindOperator() = default;

// Our own password verifies incoming requests and signs our responses; the peer's password signs
// our requests and verifies its responses. Until this has run, m_bIsUDP is false and every message
// is treated as framed.
CmResult CMmStunBindOperator::Initialize(const CCmString& icePwd, const CCmString& iceUfrag,
                                         const CCmString& peerIcePwd, const CCmString& peerIceUfrag,
                                         signed char bIsUDP) {
  str_IcePwd = icePwd;
  str_IceUfrag = iceUfrag;
  strPeer_IcePwd = peerIcePwd;
  strPeer_IceUfrag = peerIceUfrag;
  m_bIsUDP = bIsUDP != 0;
  // New credentials start with no step done. The id counter, the remembered ids and the request
  // count carry on from before.
  m_dwFlags = 0;
  // Passwords are key material: their lengths only.
  MS_INFO_TRACE("CMmStunBindOperator::Initialize()"
                << ", str_IcePwd.length()=" << static_cast<std::uint32_t>(str_IcePwd.size())
                << ", str_IceUfrag.length()=" << static_cast<std::uint32_t>(str_IceUfrag.size())
                << ", strPeer_IcePwd.length()=" << static_cast<std::uint32_t>(strPeer_IcePwd.size())
                << ", strPeer_IceUfrag.length()=" << static_cast<std::uint32_t>(strPeer_IceUfrag.size())
                << ", bIsUDP=" << static_cast<int>(m_bIsUDP) << " this=" << this);
  return CM_RESULT_OK;
}

// On UDP the result covers the whole block; on a stream a 102-byte frame yields its last 100
// bytes. A bare two-byte prefix still returns true, with len 0. The pointer leads into the block
// itself, so it is good only while the block's data is.
bool CMmStunBindOperator::StunBytes(CCmMessageBlock& message, bool isUdp, const std::uint8_t*& bytes,
                                    std::uint32_t& len) {
  bytes = message.m_pReadPtr;
  len = message.GetTopLevelLength();
  if (!isUdp) {
    if (len < 2) return false;
    bytes += 2;
    len -= 2;
  }
  return true;
}

// Looks at the high byte of the STUN message type, which is 0 for a Binding request (0x0001) and 1
// for a success response (0x0101). On a stream that byte sits behind the prefix, at index 2, so at
// least three bytes are needed before it may be read.
bool CMmStunBindOperator::IsStunMessage(CCmMessageBlock& message) {
  const std::uint32_t at = m_bIsUDP ? 0 : 2;
  if (message.GetTopLevelLength() <= at) return false;
  const std::uint8_t b = message.m_pReadPtr[at];
  return b == 0 || b == 1;
}

bool CMmStunBindOperator::SentId(const std::uint8_t* id) const {
  for (int i = 0; i < m_nSentIds; ++i)
    if (std::memcmp(m_sentIds[i], id, 12) == 0) return true;
  return false;
}

// Keeps the ids in a ring. After eight sends m_nNextSlot is back at 0, so the ninth id overwrites
// the first and m_nSentIds stays at 8; a late answer to that first request then no longer matches
// in SentId.
void CMmStunBindOperator::RememberId(const std::uint8_t* id) {
  std::memcpy(m_sentIds[m_nNextSlot], id, 12);
  m_nNextSlot = (m_nNextSlot + 1) % kRememberedIds;
  if (m_nSentIds < kRememberedIds) ++m_nSentIds;
}

// Handles one whole message. A request is answered on the same transport, a success response is
// matched with our own requests, and CM_RESULT_OK means that the message moved the exchange on.
CmResult CMmStunBindOperator::ProcessStunMessage(CCmMessageBlock& message, ICmTransport* aTrptId) {
  const std::uint8_t* bytes = nullptr;
  std::uint32_t len = 0;
  if (!StunBytes(message, m_bIsUDP, bytes, len)) {
    MS_ERROR_TRACE("CMmStunBindOperator::ProcessStunMessage(), offset two bytes failed" << " this=" << this);
    return CM_RESULT_FAILURE;
  }
  MS_INFO_TRACE("CMmStunBindOperator::ProcessStunMessage(), msg tcp len=" << len << " this=" << this);
  auto msg = std::make_unique<StunMessage>();
  if (!stunlib_DecodeMessage(bytes, len, msg.get(), nullptr, nullptr)) {
    MS_ERROR_TRACE("CMmStunBindOperator::ProcessStunMessage(), stunlib_DecodeMessage failed" << " this=" << this);
    return CM_RESULT_FAILURE;
  }
  // A STUN message is signed with the password of the side that receives the request, so requests
  // are checked with ours and responses with the peer's. The check runs before any flag changes,
  // so a message that fails it leaves the progress as it was.
  const CCmString* key = nullptr;
  if (stunlib_isRequest(msg.get())) key = &str_IcePwd;
  else if (stunlib_isResponse(msg.get())) key = &strPeer_IcePwd;
  if (key != nullptr && !key->empty() &&
      !stunlib_checkIntegrity(bytes, len, msg.get(), KeyBytes(*key), static_cast<std::uint32_t>(key->size()))) {
    MS_WARNING_TRACE("CMmStunBindOperator::ProcessStunMessage(), CheckMsgIntegrity failed" << " this=" << this);
    return CM_RESULT_FAILURE;
  }
  if (stunlib_isRequest(msg.get())) {
    m_dwFlags |= STUN_BIND_REQUEST_RECEIVED;
    if (SendStunResponse(msg.get(), aTrptId) != CM_RESULT_OK) return CM_RESULT_FAILURE;
    // This flag is set here and not in SendStunResponse, so only an answer sent from this path
    // counts towards the steps of the answering mode.
    m_dwFlags |= STUN_BIND_RESPONSE_SENT;
    return CM_RESULT_OK;
  }
  if (stunlib_isSuccessResponse(msg.get())) {
    // Only an answer to one of our own requests completes the check.
    if (!SentId(msg->msgHdr.id)) {
      MS_WARNING_TRACE("CMmStunBindOperator::ProcessStunMessage(), response to no request of ours" << " this="
                                                                                                   << this);
      return CM_RESULT_FAILURE;
    }
    m_dwFlags |= STUN_BIND_RESPONSE_RECEIVED;
    return CM_RESULT_OK;
  }
  // Error responses and any other kind of message end here as a failure, even when their integrity
  // is right.
  return CM_RESULT_FAILURE;
}

// Sends a fresh Binding request signed with the peer's password. Each call uses a new id, so a
// repeated request is a new transaction, and an answer to any of the remembered ones completes the
// check.
CmResult CMmStunBindOperator::SendStunRequest(ICmTransport* aTrptId, signed char useCandidate) {
  MS_ASSERT_PTR_RETURN(aTrptId, CM_RESULT_FAILURE);
  auto msg = std::make_unique<StunMessage>();
  msg->msgHdr.msgType = STUN_MSG_BindRequestMsg;
  stunlib_createId(msg->msgHdr.id, m_dwNextRequest++, RetryByteOf(aTrptId));
  // The receiver's fragment comes first: with a peer fragment "abcd" and our own "wxyz" the user
  // name is "abcd:wxyz". The peer sees the same pair the other way round in its own requests.
  const CCmString name = strPeer_IceUfrag + ":" + str_IceUfrag;
  stunlib_addUserName(msg.get(), name.c_str(), 0);
  msg->hasPriority = true;
  msg->priority = kStunBindPriority;
  msg->hasControlled = true;
  msg->controlled = kStunBindTieBreaker;
  msg->hasUseCandidate = useCandidate != 0;
  MS_INFO_TRACE("CMmStunBindOperator::SendStunRequest(), "
                << "strName=" << name.c_str() << ", aTrptId = " << static_cast<const void*>(aTrptId)
                << ", this = " << this);
  const CmResult rv = SendStunMessage(strPeer_IcePwd, msg.get(), aTrptId);
  // A request that could not be sent leaves no trace: its id would match no answer, and it must
  // not count as a step done.
  if (rv == CM_RESULT_OK) {
    RememberId(msg->msgHdr.id);
    m_dwFlags |= STUN_BIND_REQUEST_SENT;
    ++m_nRequestCount;
  }
  return rv;
}

// Answers a request with the address the transport reports for its peer, signed with our own
// password.
CmResult CMmStunBindOperator::SendStunResponse(const StunMessage* request, ICmTransport* aTrptId) {
  const StunMessage* pStunMsg = request;
  MS_ASSERT_PTR_RETURN(pStunMsg, CM_RESULT_FAILURE);
  MS_ASSERT_PTR_RETURN(aTrptId, CM_RESULT_FAILURE);
  MS_INFO_TRACE("CMmStunBindOperator::SendStunResponse(), m_bIsUDP=" << static_cast<int>(m_bIsUDP) << " this="
                                                                     << this);
  CCmInetAddr peer;
  aTrptId->GetOption(CM_OPT_TRANSPORT_PEER_ADDR, &peer);
  if ((request->msgHdr.msgType & 1) == 0) return CM_RESULT_FAILURE;
  auto msg = std::make_unique<StunMessage>();
  msg->msgHdr.msgType = STUN_MSG_BindResponseMsg;
  // The response must carry the request's id, since that is how the peer finds the request it
  // belongs to.
  std::memcpy(msg->msgHdr.id, request->msgHdr.id, 12);
  SetXorAddr(msg.get(), peer);
  const CmResult rv = SendStunMessage(str_IcePwd, msg.get(), aTrptId);
  // In checking mode a peer's request also triggers our own, unless one has already gone out. Its
  // result is not passed on: the return value speaks for the response alone.
  if ((m_dwMode & STUN_BIND_MODE_CHECK) && !(m_dwFlags & STUN_BIND_REQUEST_SENT)) SendStunRequest(aTrptId, 0);
  return rv;
}

// Encodes the message, signed when the key is not empty, and passes it on for framing and sending.
CmResult CMmStunBindOperator::SendStunMessage(const CCmString& key, StunMessage* message,
                                              ICmTransport* aTrptId) {
  StunMessage* pStunMsg = message;
  MS_ASSERT_PTR_RETURN(pStunMsg, CM_RESULT_FAILURE);
  MS_ASSERT_PTR_RETURN(aTrptId, CM_RESULT_FAILURE);
  std::uint8_t buf[kStunBindBufferSize] = {};
  // The message starts at the third byte, so that SendEncoded can put the length prefix in front
  // of it without moving anything. An encoded length of 0 means failure.
  const std::uint32_t n = stunlib_encodeMessage(message, buf + 2, kStunBindBufferSize - 2,
                                                key.empty() ? nullptr : KeyBytes(key),
                                                static_cast<std::uint32_t>(key.size()), nullptr);
  if (n == 0) {
    MS_WARNING_TRACE("CMmStunBindOperator::SendStunMessage(), stunlib_encodeMessage failed" << " this=" << this);
    return CM_RESULT_FAILURE;
  }
  return SendEncoded(buf, n, aTrptId, false);
}

// For a 100-byte message, UDP sends 100 bytes starting at bytes + 2, while a stream sends 102
// starting at bytes, the first two being 0x00 0x64. The callers have already checked that the
// transport is not null. The keepAlive argument only selects the text of the error trace.
CmResult CMmStunBindOperator::SendEncoded(std::uint8_t* bytes, std::uint32_t len, ICmTransport* aTrptId,
                                          bool keepAlive) {
  const std::uint8_t* start = bytes + 2;
  std::uint32_t total = len;
  if (!m_bIsUDP) {
    RtpOverTcpFormat(bytes, len + 2);
    start = bytes;
    total = len + 2;
  }
  CCmMessageBlock block(total);
  if (block.Write(start, total) != 0) {
    MsAssertFailed(__FILE__, __LINE__, "CM_SUCCEEDED(rv)");
    return CM_RESULT_FAILURE;
  }
  const CmResult rv = aTrptId->SendData(block, nullptr);
  if (rv != CM_RESULT_OK) {
    if (keepAlive) MS_ERROR_TRACE("CMmStunBindOperator::SendStunKeepLive(), SendData failed" << " this=" << this);
    else MS_ERROR_TRACE("CMmStunBindOperator::SendStunMessage(), write data to block failed" << " this=" << this);
    return rv;
  }
  MS_INFO_TRACE("CMmStunBindOperator::SendStunMessage()" << " this=" << this);
  return CM_RESULT_OK;
}

// Sends a keep-alive outside the check: its id is not remembered, and neither the progress flags
// nor the request count change. The id is built from random bytes and not from m_dwNextRequest, so
// the sequence of check requests is not disturbed.
CmResult CMmStunBindOperator::SendStunKeepLive(ICmTransport* aTrptId) {
  MS_ASSERT_PTR_RETURN(aTrptId, CM_RESULT_FAILURE);
  std::uint8_t random[4] = {};
  if (!evpwrap::RandomBytes(random, sizeof random)) return CM_RESULT_FAILURE;
  const std::uint32_t value = static_cast<std::uint32_t>(random[0]) << 24 | random[1] << 16 | random[2] << 8 |
                              random[3];
  std::uint8_t id[12];
  stunlib_createId(id, value, RetryByteOf(aTrptId));
  std::uint8_t buf[kStunBindBufferSize] = {};
  const std::uint32_t n = stunlib_encodeStunKeepAliveReq(nullptr, id, buf + 2, kStunBindBufferSize - 2);
  if (n == 0) {
    MS_ERROR_TRACE("CMmStunBindOperator::SendStunKeepLive, stunlib_encodeStunKeepAliveReq fail, encLen=" << 0
                                                                                                         << " this="
                                                                                                         << this);
    return CM_RESULT_FAILURE;
  }
  return SendEncoded(buf, n, aTrptId, true);
}

void CMmStunBindOperator::SetXorAddr(StunMessage* message, const CCmInetAddr& address) {
  if (message == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "msg");
    return;
  }
  message->hasXorMappedAddress = true;
  if (address.GetType() == AF_INET) {
    // The socket structure holds the IPv4 address in network order, and the library takes it as a
    // host-order number. An IPv6 address is passed as its 16 bytes and needs no swap.
    stunlib_setIP4Address(&message->xorMappedAddress, ntohl(address.GetIpv4SockAddr().sin_addr.s_addr),
                          address.GetPort());
  } else if (address.GetType() == AF_INET6) {
    stunlib_setIP6Address(&message->xorMappedAddress, address.GetIpv6SockAddr().sin6_addr.s6_addr,
                          address.GetPort());
  }
}

// Writes the big-endian prefix. The length passed in includes the prefix but the value written
// does not: 302 becomes 300, stored as 0x01 0x2C.
void CMmStunBindOperator::RtpOverTcpFormat(std::uint8_t* buffer, std::uint32_t length) {
  if (buffer == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "data");
    return;
  }
  if (length < 2) {
    MsAssertFailed(__FILE__, __LINE__, "nLen >= 2");
    return;
  }
  buffer[0] = static_cast<std::uint8_t>((length - 2) >> 8);
  buffer[1] = static_cast<std::uint8_t>((length - 2) & 0xFF);
}

// With STUN_BIND_MODE_CHECK alone the required bits are 0x3, so flags of 0x3 or 0xF are finished
// and 0xD is not. With both modes all four bits are needed. A mode with neither bit never
// finishes.
bool CMmStunBindOperator::IsStunBindFinish() const {
  std::uint32_t required = 0;
  if (m_dwMode & STUN_BIND_MODE_CHECK) required |= STUN_BIND_REQUEST_SENT | STUN_BIND_RESPONSE_RECEIVED;
  if (m_dwMode & STUN_BIND_MODE_ANSWER) required |= STUN_BIND_REQUEST_RECEIVED | STUN_BIND_RESPONSE_SENT;
  // Every required step done; an answered peer request on top does not undo it.
  return required != 0 && (m_dwFlags & required) == required;
}

// Reading takes the count: a second call straight afterwards returns 0, so a caller that adds up
// the results counts each request once.
int CMmStunBindOperator::GetStunRequestCount() {
  const int n = m_nRequestCount;
  m_nRequestCount = 0;
  return n;
}

// Needs no operator, so the caller states the framing itself.
StunMessage* CMmStunBindOperator::GetStunMessageIceUfrag(CCmMessageBlock& message, signed char bIsUDP,
                                                         CCmString& userName) {
  const std::uint8_t* bytes = nullptr;
  std::uint32_t len = 0;
  if (!StunBytes(message, bIsUDP != 0, bytes, len)) return nullptr;
  auto msg = std::make_unique<StunMessage>();
  if (!stunlib_DecodeMessage(bytes, len, msg.get(), nullptr, nullptr)) return nullptr;
  // A message without a user name is still returned, and userName then keeps what the caller had
  // in it.
  if (msg->hasUsername) {
    userName.assign(msg->username.value, msg->username.sizeValue);
  } else {
    MS_ERROR_TRACE("CMmStunBindOperator::GetStunMessageIceUfrag(), could not get user name in bind request");
  }
  return msg.release();
}
