// The boundary of the live media session client: the session an
// application drives and the sink it hands in, with their operations in
// slot order, and the records they pass.
#pragma once

#include <cstdint>
#include <type_traits>

#include "mediasession/app/NewClientSession/IDataTransportProxy.h"
#include "mediasession/common/h/MmSessionApiDefines.h"
#include "mediasession/common/h/MmSessionPDU.h"
#include "outside/util/cm_mutex_thread.h"
#include "outside/util/cm_reference_control_t.h"
#include "outside/util/cm_string.h"
#include "platform/base/export.h"

namespace _NEWCS_ {
struct MmStConnInfo;
}

// What RebuildDataTpt rebuilds: the user's transport of this flow type,
// in place (any kind) or over the other protocol (kind 1).
struct MmStRebuildInfo {
  CMmSID userId;
  std::uint8_t byFlowType = 0;
  std::uint32_t dwRebuildKind = 0;
};

// What SetQosParam asks of one flow of the session. A plain record of
// fixed-width fields without padding, 20 bytes in this order, that
// crosses the library boundary as it is.
struct MmQosControlPara {
  std::uint32_t dwAppType = 0;     // application data type of the flow (1, 2, 4, 8, 16)
  std::uint32_t dwMaxBitrate = 0;  // kbit/s; 0: no limit
  std::uint32_t dwMinBitrate = 0;  // kbit/s
  std::uint16_t wMaxDelay = 0;     // ms; 0: no limit
  std::uint8_t byMaxLossRate = 0;  // percent of the packets
  std::uint8_t byPriority = 0;     // 0 (first) to 3
  std::uint32_t dwFlags = 0;       // bit 0: forward error correction; bit 1: retransmission
};
static_assert(sizeof(MmQosControlPara) == 20 && std::is_standard_layout_v<MmQosControlPara> &&
              std::is_trivially_copyable_v<MmQosControlPara>);

// A down-link quality report of the media server: its version and the
// values it carries (five; seven from version 1).
struct MmDownLinkNetStatusForSvc {
  std::uint8_t byVersion = 0;
  std::uint32_t dwValues[7] = {};
};

// The media server's encryption information.
struct MmSessionEncryptInfoEx {
  std::uint16_t wKeyVersion = 0;  // 1 or 2
  std::uint32_t dwFirst = 0;
  CCmString strRandom;  // key material: never traced
  std::uint32_t dwSecond = 0;
  CCmString strIV;  // for key version 2
  std::uint32_t dwThird = 0;
};

// Progress codes of OnSessionStatus.
enum : unsigned int {
  MM_SESS_PROGRESS_MCC_CONNECTED = 55000,
  MM_SESS_PROGRESS_MCC_ANSWERED = 55001,
  MM_SESS_PROGRESS_CMD_SHARED = 55002,
  MM_SESS_PROGRESS_JOIN_SENT = 55003,
  MM_SESS_PROGRESS_BIND_SENT = 55004,
  MM_SESS_PROGRESS_READY = 55005,
  MM_SESS_PROGRESS_BAD_VIDEO = 66001,
};

class QVX_EXPORT IMmClientSessionSink {
 public:
  virtual int GetUserInfo(unsigned char*& aData, unsigned int& aLength) = 0;
  virtual void OnSessionJoin(int aResult, int aReason, CMmSID aSessionId, CMmSID aUserId) = 0;
  virtual void OnSessionLeave(int aResult, int aReason, CMmSID aSessionId) = 0;
  virtual void OnRosterChanged(unsigned char, const CMmRosterInfo*, unsigned int aCount) = 0;
  virtual void OnChannelJoinConfirm(int, CMmSID) = 0;
  virtual void OnChannelLeaveNotify(int, CMmSID) = 0;
  virtual void OnChannelChanged(unsigned char, CMmSID, CMmChannelInfo*, unsigned int aCount) = 0;
  virtual void OnChannelSubscribe(CMmSID, signed char) = 0;
  virtual void OnReceiveCommand(CMmSID, unsigned int aLength, unsigned char* aData) = 0;
  virtual void OnReceiveData(CMmSID, unsigned char, unsigned char, unsigned short, unsigned int aLength,
                             unsigned char* aData) = 0;
  virtual void OnReceiveVideoData(CMmSID, CMmSID, unsigned char, unsigned char, unsigned short, unsigned int,
                                  unsigned char*, unsigned int) = 0;
  virtual void OnReceiveRTCPData(CMmSID, unsigned char, unsigned short, unsigned char*) = 0;
  virtual void OnSessionStatus(CMmSID aSessionId, unsigned int aStatus) = 0;
  virtual void OnIndicateRR(unsigned int) = 0;
  virtual void OnMcsEncryptInfo(MmSessionEncryptInfoEx*) = 0;
  virtual void OnPerfRept(const StPerfRept*) = 0;
  virtual void OnBandwidthAdjust(StRecvStatus*) = 0;
  virtual void OnSendData() {}
  virtual void OnDataPathSwitched(unsigned char) = 0;
  virtual void OnNotifyDataTransptType(unsigned char) = 0;
  virtual void OnDownLinkStatus(unsigned int, unsigned int) {}
  virtual void OnUplinkNetFeedBack(const _NEWCS_::UpLinkNetFeedBackInfo&) = 0;
  virtual void OnRebuildResult(CMmSID, int) = 0;
  virtual void OnDownlinkStatusRept(const MmDownLinkNetStatusForSvc&, unsigned char, unsigned int) = 0;
  virtual void OnDownLinkStatusEx(unsigned int, unsigned int, unsigned int) = 0;
  virtual void OnSendDataNew(unsigned int) = 0;
  virtual void OnDataConnInfo(const _NEWCS_::MmStConnInfo&, unsigned int) = 0;
  virtual void OnSDPAnswer(const char*) = 0;
  virtual void OnReceiveRTCPData(unsigned short aLength, unsigned char* aData, unsigned char) = 0;
  virtual void OnReceiveRTPData(unsigned short aLength, unsigned char* aData, unsigned char) = 0;
  virtual void OnSecurityCertification(signed char bMCC, CCmString aCertificateKey) = 0;
};

// GetOpt 6 (the media server address) and 42 (the certificate text) write
// into a caller's buffer of this many bytes, terminator included, and never
// more.
constexpr unsigned int MM_SESS_OPT_TEXT_BUFFER_SIZE = 1024;

class QVX_EXPORT IMmClientSession : public CCmReferenceControlT<CCmMutexThread> {
 public:
  ~IMmClientSession() override = default;
  virtual int JoinSession(char* pszAddr, unsigned short port, unsigned char encrypt_type, unsigned char* lpTicket,
                          unsigned int ticketLen, unsigned char* aLocation, unsigned int aLocationLen,
                          unsigned char* aRandom, unsigned int aRandomLen, unsigned int aMeetingKey,
                          unsigned int aSiteId, unsigned long long aConfId) = 0;
  virtual int JoinBoSession(char* pszAddr, unsigned short port, unsigned char encrypt_type, unsigned char* lpTicket,
                            unsigned int ticketLen, unsigned char* aLocation, unsigned int aLocationLen,
                            signed char aBoKind, unsigned short wSequence, unsigned char* aRandom,
                            unsigned int aRandomLen, unsigned int aMeetingKey, unsigned int aSiteId,
                            unsigned long long aConfId) = 0;
  virtual int LeaveSession(CMmSID aSessionId, unsigned int aReason) = 0;
  virtual int JoinChannel(CMmSID, CMmSID, signed char) = 0;
  virtual int LeaveChannel(CMmSID, CMmSID, unsigned int) = 0;
  virtual int SendData(CMmSID, unsigned char, unsigned char, unsigned char, unsigned short, unsigned int,
                       unsigned char*, unsigned short, unsigned short) = 0;
  virtual int SendDataNew(CMmSID, unsigned char, unsigned char, unsigned char, unsigned short, unsigned int,
                          unsigned char*, unsigned short, unsigned short, unsigned int) = 0;
  virtual int SendRTCPData(CMmSID, unsigned short, unsigned char, signed char, unsigned char*) = 0;
  virtual int SendCommand(CMmSID, unsigned char, unsigned int, unsigned char*, unsigned short) = 0;
  virtual int SetQosParam(const MmQosControlPara&, const CMmSID&) { return 30000001; }
  virtual int ClearQosParam(unsigned int, const CMmSID&) { return 30000001; }
  virtual int SetQosOption(unsigned int, unsigned int, void*, unsigned int) { return 30000001; }
  virtual int SendPlayCommand(CMmSID, unsigned char, unsigned int, unsigned char*, unsigned short) = 0;
  virtual int ChangeRole(CMmSID, unsigned int) = 0;
  virtual int SetOpt(unsigned int aOption, void* aValue) = 0;
  virtual int GetOpt(unsigned int aOption, void*& aValue) = 0;
  // 0 for a session, 1 for a thread proxy.
  virtual signed char GetSplitedTag() = 0;
  virtual int RebuildDataTpt(const MmStRebuildInfo&) = 0;
  virtual void Stop() = 0;
  virtual int GetTicketVersion(unsigned char* aTicket, unsigned int aLength, unsigned char& aVersion) = 0;
  virtual int CreateIV(unsigned char* aSeed, unsigned int aSeedLen, unsigned int, unsigned int, unsigned int,
                       unsigned char* aOut, unsigned int& aOutLen) = 0;
  virtual void SetServerType(long aType) = 0;
  virtual std::uint32_t GetServerVer() = 0;
  virtual int SendSDPOffer(const char*) = 0;
  virtual int SendData(unsigned int aLength, unsigned char* aData, unsigned char) = 0;
};
