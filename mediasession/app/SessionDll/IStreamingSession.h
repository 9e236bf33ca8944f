// The streaming client's boundary: the interface a caller drives a
// streaming session through, the sink the session reports to, the option
// ids, and the value types that travel with streaming events and on a UDP
// data connection. The slot order of both interfaces is part of the
// library's contract.
#pragma once

#include <cstdint>
#include <memory>

#include "mediasession/common/h/MmSessionPDU.h"
#include "outside/util/cm_mutex_thread.h"
#include "outside/util/cm_reference_control_t.h"
#include "outside/util/cm_string.h"
#include "platform/base/export.h"

// Results of the streaming client.
enum : std::uint32_t {
  SC_OK = 0,
  SC_FAILURE = 10001,
  SC_NOT_INITIALIZED = 10002,
  SC_BASE64_FAILURE = 10004,
  SC_MISSING_ARGUMENT = 10005,
  SC_ALREADY_SET = 10008,
  SC_ENCODING_FAILURE = 10009,
  SC_CERTIFICATE_DECISION = 10011,
  SC_BAD_OPTION = 30000001,
  SC_MISSING_OBJECT = 30000005,
};

// Option ids of SetOpt, GetOpt and GetOptLen.
enum : unsigned int {
  SS_OPT_SPA_ID = 0,            // NUL-terminated text
  SS_OPT_SSL_GATEWAY = 1,       // NUL-terminated text
  SS_OPT_PAYLOAD_TYPE = 2,      // u32
  SS_OPT_REQUIRED_VERSION = 3,  // u32
  SS_OPT_CLIENT_VERSION = 4,    // u32
  SS_OPT_FEATURE_INFO = 5,      // u32
  SS_OPT_6 = 6,                 // u32, stored only
  SS_OPT_SSL_ERROR_CODE = 7,    // GetOpt: int32 written where the pointer points
  SS_OPT_CERTIFICATE_KEY = 8,   // GetOpt: text and NUL into a kSsCertKeyBufferSize buffer
  SS_OPT_CERT_DECISION = 9,     // one signed byte
};

// The buffer GetOpt(8) writes into and the buffer StreamingEvent fills:
// the caller provides this many bytes, terminator included; a longer text
// is cut to fit.
constexpr unsigned int kSsCertKeyBufferSize = 1024;

// Streaming event types of OnStreamingEventNotify.
enum : int { SS_EVENT_JITTER_1 = 1, SS_EVENT_JITTER_2 = 2, SS_EVENT_SSL_CERTIFICATE = 3 };

// Sink statuses and results the session sends.
enum : int {
  SS_JOIN_OK = 0,
  SS_JOIN_STOPPED = 1,
  SS_JOIN_CERTIFICATE = 3,
  SS_STATUS_RECONNECTING = 19,
  SS_STATUS_JOIN_FAILED = 22,
  SS_STATUS_SESSION_CLOSED = 36,
  SS_LEAVE_REASON = 36,
  SS_STATUS_SESSION_CANCELED = 37,
};

class QVX_EXPORT IStreamingSessionInterface : public CCmReferenceControlT<CCmMutexThread> {
 public:
  ~IStreamingSessionInterface() override = default;
  void OnReferenceDestory() override { delete this; }

  // Ticket and length; a second buffer and length and two values the
  // session does not use; conference id and its version flag; location id
  // and length; encryption type (0 plain, 2 SSL).
  virtual int Initialize(unsigned char* aTicket, unsigned int aTicketLen, unsigned char* aOther,
                         unsigned int aOtherLen, unsigned int aValue1, unsigned int aValue2,
                         unsigned long long aConfId, bool aConfIdVer, unsigned char* aLocationId,
                         unsigned int aLocationIdLen, unsigned char aEncryption) = 0;
  virtual int JoinSession(char* aServer, int aPort) = 0;
  virtual int LeaveSession() = 0;
  virtual int SetOpt(unsigned int aOption, void* aValue) = 0;
  virtual int GetOpt(unsigned int aOption, void*& aValue) = 0;
  // The buffer holds kSsCertKeyBufferSize bytes.
  virtual int StreamingEvent(int aType, void* aBuffer) = 0;
  virtual int Destroy() = 0;
  virtual int RequireServerData(signed char aFlag) = 0;
  virtual int RebuildDataTpt() = 0;
  virtual int GetTicketVersion(unsigned char* aTicket, unsigned int aLength, unsigned char& aVersion) = 0;
};

class IStreamingSessionSink {
 public:
  virtual int OnJoinSession(int aResult) = 0;
  virtual int OnLeaveSession(int aReason) = 0;
  virtual int OnSessionStatus(int aStatus) = 0;
  // The data is lent for the call.
  virtual int OnDataIndication(unsigned char* aData, unsigned int aLength) = 0;
  virtual int OnConnectionIndication(int aType) = 0;
  // Type 3: a CSSLCertificationInfo; types 1 and 2: a CJitterStatusInfo;
  // lent for the call.
  virtual int OnStreamingEventNotify(int aType, void* aInfo) = 0;
  virtual void OnDataPathSwitched(unsigned char aPath) = 0;
  virtual ~IStreamingSessionSink() = default;
};

// The information of streaming event 3.
struct CSSLCertificationInfo {
  std::int32_t m_iErrorCode = 0;
  CCmString m_strCerKey;
};

// The payload of streaming events 1 and 2.
class QVX_EXPORT CJitterStatusInfo {
 public:
  static constexpr std::uint32_t kEntrySize = 12;

  CJitterStatusInfo() = default;
  CJitterStatusInfo(const CJitterStatusInfo& aOther);
  CJitterStatusInfo& operator=(const CJitterStatusInfo&) = delete;
  virtual ~CJitterStatusInfo();

  void DeepCopy(const CJitterStatusInfo& aOther);

  std::uint8_t m_byValue1 = 0;
  std::uint8_t m_byValue2 = 0;
  std::uint32_t m_dwValues1[4] = {};
  CCmString m_strText;
  std::uint32_t m_dwValues2[14] = {};
  std::uint32_t m_dwEntryCount = 0;
  // m_dwEntryCount entries of kEntrySize bytes; null when there are none.
  std::uint8_t* m_pEntries = nullptr;
};

// The first packet on a UDP data connection: 0x64, then the first and the
// second value, each 32-bit big-endian.
class QVX_EXPORT CStreamingClientUdpConnection : public IStreamDataPacket {
 public:
  static constexpr std::uint32_t kLength = 9;

  CStreamingClientUdpConnection(unsigned int aFirst, unsigned int aSecond);
  ~CStreamingClientUdpConnection() override;

  std::uint8_t m_byValue = 0;
  std::uint32_t m_dwPacketLen = 0;
};
