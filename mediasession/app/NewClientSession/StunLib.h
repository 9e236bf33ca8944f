// STUN and TURN messages (RFC 5389, RFC 5766, the ICE attributes of
// RFC 5245, REQUESTED-ADDRESS-FAMILY of RFC 6156) and four flow-metadata
// attributes of our own (0x0C02 to 0x0C05), to and from one fixed-size
// record with no heap parts. Everything here reads bytes from the network:
// every length is checked against the bytes there, and the encoder checks
// room for every attribute, so neither side reads or writes past a buffer.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/base/export.h"

// Turns STUN and TURN packets into a StunMessage and back, through a C interface that also
// classifies packets, checks them and frames channel data. A received packet is first told apart
// from channel data, then decoded, and its integrity check takes both the raw bytes and the
// decoded record, so decoding comes first and the bytes must stay unchanged until then. For
// sending, the add and set helpers fill a record that one encode call serialises. The caller
// supplies the records and buffers, and the interface exposes no shared context.
struct sockaddr;

// RFC 5389 also uses the cookie to mask the XOR address attributes: a port is XORed with its top
// 16 bits, so port 0x1234 travels as 0x1234 ^ 0x2112 = 0x3326.
constexpr std::uint32_t STUN_MAGIC_COOKIE = 0x2112A442;
constexpr std::uint32_t STUN_FINGERPRINT_XOR = 0x5354554E;
// Type (2 bytes), length (2), cookie (4) and transaction id (12). The length field leaves these
// out, so a message with msgLength 8 takes 28 bytes.
constexpr std::uint32_t STUN_HEADER_SIZE = 20;
constexpr std::uint32_t STUN_MAX_STRING = 256;
constexpr std::uint32_t STUN_MAX_UNKNOWN_ATTRIBUTES = 8;
constexpr std::uint32_t STUN_MAX_PEER_ADDR = 10;
// The integrity check works on a stack copy of at most this many bytes.
constexpr std::uint32_t STUN_MAX_INTEGRITY_MESSAGE = 1056;
// user:realm:password of a long-term key, at most.
constexpr std::uint32_t STUN_MAX_MD5_INPUT = 639;

// Two bits, mask 0x0110, carry the class: 0x0000 request, 0x0010 indication, 0x0100 success,
// 0x0110 error. The remaining bits are the method, so 0x0113 is the error response of method
// 0x0003, and a new method must keep clear of the class bits.
enum : std::uint16_t {
  STUN_MSG_BindRequestMsg = 0x0001,
  STUN_MSG_BindResponseMsg = 0x0101,
  STUN_MSG_BindErrorResponseMsg = 0x0111,
  STUN_MSG_BindIndicationMsg = 0x0011,
  STUN_MSG_AllocateRequestMsg = 0x0003,
  STUN_MSG_AllocateResponseMsg = 0x0103,
  STUN_MSG_AllocateErrorResponseMsg = 0x0113,
  STUN_MSG_RefreshRequestMsg = 0x0004,
  STUN_MSG_RefreshResponseMsg = 0x0104,
  STUN_MSG_RefreshErrorResponseMsg = 0x0114,
  STUN_MSG_CreatePermissionRequestMsg = 0x0008,
  STUN_MSG_CreatePermissionResponseMsg = 0x0108,
  STUN_MSG_CreatePermissionErrorResponseMsg = 0x0118,
  STUN_MSG_ChannelBindRequestMsg = 0x0009,
  STUN_MSG_ChannelBindResponseMsg = 0x0109,
  STUN_MSG_ChannelBindErrorResponseMsg = 0x0119,
  STUN_PathDiscoveryRequestMsg = 0x000A,
  STUN_PathDiscoveryResponseMsg = 0x010A,
  STUN_PathDiscoveryErrorResponseMsg = 0x011A,
  STUN_MSG_SendIndicationMsg = 0x0016,
  STUN_MSG_DataIndicationMsg = 0x0017,
};

// Types below 0x8000 are comprehension-required: a standard peer that doesn't know one rejects a
// request carrying it with error 420. Those from 0x8000 up may be ignored. The flow-metadata
// attributes at 0x0C02 to 0x0C05 fall in the first range.
enum : std::uint16_t {
  STUN_ATTR_MappedAddress = 0x0001,
  STUN_ATTR_Username = 0x0006,
  STUN_ATTR_MessageIntegrity = 0x0008,
  STUN_ATTR_ErrorCode = 0x0009,
  STUN_ATTR_UnknownAttribute = 0x000A,
  STUN_ATTR_ChannelNumber = 0x000C,
  STUN_ATTR_Lifetime = 0x000D,
  STUN_ATTR_XorPeerAddress = 0x0012,
  STUN_ATTR_Data = 0x0013,
  STUN_ATTR_Realm = 0x0014,
  STUN_ATTR_Nonce = 0x0015,
  STUN_ATTR_XorRelayAddress = 0x0016,
  STUN_ATTR_RequestedAddrFamily = 0x0017,
  STUN_ATTR_EvenPort = 0x0018,
  STUN_ATTR_RequestedTransport = 0x0019,
  STUN_ATTR_DontFragment = 0x001A,
  STUN_ATTR_XorMappedAddress = 0x0020,
  STUN_ATTR_ReservationToken = 0x0022,
  STUN_ATTR_Priority = 0x0024,
  STUN_ATTR_UseCandidate = 0x0025,
  STUN_ATTR_Software = 0x8022,
  STUN_ATTR_AlternateServer = 0x8023,
  STUN_ATTR_FingerPrint = 0x8028,
  STUN_ATTR_ICEControlled = 0x8029,
  STUN_ATTR_ICEControlling = 0x802A,
  STUN_ATTR_MDAgent = 0x0C02,
  STUN_ATTR_MDRespUP = 0x0C03,
  STUN_ATTR_MDRespDN = 0x0C04,
  STUN_ATTR_MDPeerCheck = 0x0C05,
};

enum : std::uint8_t { STUN_ADDR_IPv4Family = 1, STUN_ADDR_IPv6Family = 2 };

// Not an image of the wire header, where the cookie comes before the id. Fields have to be
// converted one by one, never copied as a block.
struct StunMsgHdr {
  std::uint16_t msgType;
  std::uint16_t msgLength;  // bytes after the header
  std::uint8_t id[12];
  std::uint32_t cookie;  // as received
};

// familyType tells which union member is valid, so set it together with the address. An IPv4
// address or port taken from a sockaddr is in network order and needs ntohl or ntohs first.
struct StunIPAddress {
  std::uint8_t familyType;
  std::uint16_t port;  // host order
  union {
    std::uint32_t v4;  // host order
    std::uint8_t v6[16];
  } addr;
};

// STUN pads attribute values to a multiple of 4 bytes but leaves the padding out of the
// attribute's length: a 5-byte name has length 5 and is followed by 3 pad bytes.
struct StunAtrString {
  char value[1000];  // at most STUN_MAX_STRING used
  char padChar;
  std::uint16_t sizeValue;
};

struct StunAtrIntegrity {
  std::uint16_t offset;  // from the message's start
  std::uint8_t hash[20];
};

// The code is split as on the wire: 438 is errorClass 4 and number 38. A reason of the full
// STUN_MAX_STRING bytes leaves no room for a terminating zero, so its length comes from
// sizeReason.
struct StunAtrError {
  std::uint16_t reserved;
  std::uint8_t errorClass;
  std::uint8_t number;
  char reason[STUN_MAX_STRING];
  char padChar;
  std::uint16_t sizeReason;
};

struct StunAtrUnknown {
  std::uint16_t attrType[STUN_MAX_UNKNOWN_ATTRIBUTES];
  std::uint16_t numAttributes;
};

// Holds a pointer, not the payload. Copying a StunMessage copies only this pointer, so the bytes
// behind it must outlive every copy that uses it.
struct StunAtrData {
  std::uint32_t dataLen;
  std::uint32_t offset;  // of the value in the decoded buffer
  const std::uint8_t* pData;
};

struct StunFlowData {
  bool present;
  std::uint8_t class1, class2, class3;  // 3 bits each
  std::uint32_t value1, value2;
};

struct StunAtrMdAgent {
  bool flowdataPresent;
  StunFlowData first, second;
};

// Has no initialisers, so a local one starts with indeterminate flags. Zero it before filling it
// for encoding, or stray flags can select attributes nobody set. The four strings alone take about
// 4 KB, which matters on small thread stacks.
struct StunMessage {
  StunMsgHdr msgHdr;
  bool hasMappedAddress;
  StunIPAddress mappedAddress;
  bool hasUsername;
  StunAtrString username;
  bool hasMessageIntegrity;
  StunAtrIntegrity messageIntegrity;
  bool hasErrorCode;
  StunAtrError errorCode;
  bool hasUnknownAttributes;
  StunAtrUnknown unknownAttributes;
  bool hasXorMappedAddress;
  StunIPAddress xorMappedAddress;
  bool hasSoftware;
  StunAtrString software;
  bool hasLifetime;
  std::uint32_t lifetime;
  bool hasAlternateServer;
  StunIPAddress alternateServer;
  // A count takes the place of a has flag because this attribute may repeat. Zero means none, and
  // it must not exceed STUN_MAX_PEER_ADDR.
  std::uint32_t xorPeerAddrEntries;
  StunIPAddress xorPeerAddress[STUN_MAX_PEER_ADDR];
  bool hasData;
  StunAtrData data;
  bool hasNonce;
  StunAtrString nonce;
  bool hasRealm;
  StunAtrString realm;
  bool hasXorRelayAddress;
  StunIPAddress xorRelayAddress;
  bool hasRequestedAddrFamily;
  std::uint8_t requestedAddrFamily;
  std::uint8_t requestedAddrFamilyRffu[3];
  bool hasChannelNumber;
  std::uint16_t channelNumber;
  std::uint16_t channelNumberRffu;
  bool hasPriority;
  std::uint32_t priority;
  bool hasControlling;
  std::uint64_t controlling;
  bool hasControlled;
  std::uint64_t controlled;
  bool hasRequestedTransport;
  std::uint8_t requestedTransportProtocol;
  std::uint8_t requestedTransportRffu[3];
  bool hasEvenPort;
  std::uint8_t evenPort;
  std::uint8_t evenPortPad[3];
  bool hasReservationToken;
  std::uint64_t reservationToken;
  // The flag is the whole content: this attribute and DONT-FRAGMENT have no value on the wire.
  bool hasUseCandidate;
  bool hasDontFragment;
  bool hasMalice;  // decoded: some flow attribute read cleanly; encoding: writes them
  bool hasMDAgent;
  StunAtrMdAgent mdAgent;
  bool hasMDRespUP;
  StunFlowData mdRespUP;
  bool hasMDRespDN;
  StunFlowData mdRespDN;
  bool hasMDPeerCheck;
  std::uint16_t mdPeerCheck;
};

extern "C" {

// unknowns is separate from message->unknownAttributes, which holds the content of a received
// UNKNOWN-ATTRIBUTES attribute.
QVX_EXPORT bool stunlib_DecodeMessage(const std::uint8_t* buf, std::uint32_t bufLen, StunMessage* message,
                                      StunAtrUnknown* unknowns, FILE* debugFile);
QVX_EXPORT std::uint32_t stunlib_encodeMessage(StunMessage* message, std::uint8_t* buf, std::uint32_t bufLen,
                                               const std::uint8_t* md5key, std::uint32_t keyLen,
                                               FILE* debugFile);
// The HMAC covers the bytes before the integrity attribute, with the header length counting up to
// that attribute's end. With the attribute at offset 60 the length must read 60 - 20 + 24 = 64,
// though a packet with a fingerprint behind it arrives saying 72. That is why a copy is needed:
// buf is const.
QVX_EXPORT bool stunlib_checkIntegrity(const std::uint8_t* buf, std::uint32_t bufLen, const StunMessage* message,
                                       const std::uint8_t* integrityKey, std::uint32_t keyLen);
// No buffer length is passed, so the caller must know that the whole attribute at fpOffset lies
// inside buf.
QVX_EXPORT bool stunlib_checkFingerPrint(const std::uint8_t* buf, std::uint32_t fpOffset);
QVX_EXPORT std::uint32_t stunlib_calculateFingerprint(const std::uint8_t* buf, std::uint32_t len);
// md5key needs room for 16 bytes, the size of an MD5 digest. Check the result before using the
// key.
QVX_EXPORT bool stunlib_createMD5Key(std::uint8_t* md5key, const char* userName, const char* realm,
                                     const char* password);

QVX_EXPORT bool stunlib_isStunMsg(const std::uint8_t* payload, std::uint16_t length);
// Takes no length, so the caller must already know that the header is there.
QVX_EXPORT std::uint16_t stunlib_StunMsgLen(const std::uint8_t* payload);
QVX_EXPORT bool stunlib_isTurnChannelData(const std::uint8_t* payload);
QVX_EXPORT bool stunlib_isRequest(const StunMessage* msg);
QVX_EXPORT bool stunlib_isSuccessResponse(const StunMessage* msg);
QVX_EXPORT bool stunlib_isErrorResponse(const StunMessage* msg);
QVX_EXPORT bool stunlib_isResponse(const StunMessage* msg);
QVX_EXPORT bool stunlib_isIndication(const StunMessage* msg);

QVX_EXPORT std::uint32_t stunlib_encodeStunKeepAliveReq(const void* usage, const std::uint8_t* transId,
                                                        std::uint8_t* buf, std::uint32_t bufLen);
QVX_EXPORT std::uint32_t stunlib_encodeStunKeepAliveResp(const std::uint8_t* transId,
                                                         const StunIPAddress* srflxAddr, std::uint8_t* buf,
                                                         std::uint32_t bufLen);
// maxBufSize and payloadLength have the same type, so swapping them compiles silently. For an IPv4
// peer the minimum overhead is 20 + 12 + 4 = 36 bytes, plus padding: a 101-byte payload needs 36 +
// 104 = 140.
QVX_EXPORT std::uint32_t stunlib_EncodeSendIndication(std::uint8_t* stunBuf, const std::uint8_t* dataBuf,
                                                      std::uint32_t maxBufSize, std::uint32_t payloadLength,
                                                      const sockaddr* dstAddr);
QVX_EXPORT std::uint32_t stunlib_EncodeDataIndication(std::uint8_t* stunBuf, const std::uint8_t* dataBuf,
                                                      std::uint32_t maxBufSize, std::uint32_t payloadLength,
                                                      const sockaddr* dstAddr);
// TURN channel numbers start at 0x4000, so the first two bits of channel data are 01 where a STUN
// message has 00. This lets both share one socket.
QVX_EXPORT std::uint16_t stunlib_createRandomTurnChanNum(void);
QVX_EXPORT int stunlib_encodeTurnChannelNumber(std::uint16_t channelNumber, std::uint16_t length,
                                               std::uint8_t* buf);
QVX_EXPORT int stunlib_decodeTurnChannelNumber(std::uint16_t* channelNumber, std::uint16_t* length,
                                               const std::uint8_t* buf);

QVX_EXPORT bool stunlib_addUserName(StunMessage* msg, const char* userName, char padChar);
QVX_EXPORT bool stunlib_addRealm(StunMessage* msg, const char* realm, char padChar);
QVX_EXPORT bool stunlib_addNonce(StunMessage* msg, const char* nonce, char padChar);
QVX_EXPORT bool stunlib_addSoftware(StunMessage* msg, const char* software, char padChar);
QVX_EXPORT bool stunlib_addError(StunMessage* msg, const char* reason, std::uint16_t errorCode, char padChar);
QVX_EXPORT bool stunlib_addRequestedTransport(StunMessage* msg, std::uint8_t protocol);
// Takes an AF_ constant, not a STUN_ADDR_ value. The two clash: AF_INET is 2 on common platforms,
// while 2 on the wire means IPv6.
QVX_EXPORT bool stunlib_addRequestedAddrFamily(StunMessage* msg, int sa_family);
QVX_EXPORT bool stunlib_addChannelNumber(StunMessage* msg, std::uint16_t channelNumber);

// The 4-byte pattern that bytes 8-11 of our transaction ids are XORed with.
constexpr std::uint8_t STUNLIB_ID_PATTERN[4] = {0x51, 0x56, 0x58, 0x69};
// id must have room for all 12 bytes of a transaction id.
QVX_EXPORT void stunlib_createId(std::uint8_t* id, std::uint32_t value, std::uint8_t retries);

QVX_EXPORT void stunlib_setIP4Address(StunIPAddress* pIpAdr, std::uint32_t addr, std::uint16_t port);
QVX_EXPORT void stunlib_setIP6Address(StunIPAddress* pIpAdr, const std::uint8_t addr[16], std::uint16_t port);
QVX_EXPORT int stunlib_compareIPAddresses(const StunIPAddress* a, const StunIPAddress* b);

QVX_EXPORT const char* stunlib_getErrorReason(std::uint16_t errorClass, std::uint16_t errorNumber);
QVX_EXPORT const char* stunlib_getMessageName(std::uint16_t msgType);

QVX_EXPORT void stunlib_printBuffer(FILE* stream, const std::uint8_t* pBuf, int len, const char* szHead);
QVX_EXPORT void stun_printMessage(FILE* stream, const StunMessage* pMsg);

}  // extern "C"
