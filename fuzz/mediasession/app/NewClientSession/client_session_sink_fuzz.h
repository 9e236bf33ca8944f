// A client session's sink for fuzz targets: it answers the user data a
// join asks for and takes every report without acting on it.
#pragma once

#include "mediasession/app/NewClientSession/MmClientSession.h"

namespace client_session_fuzz {

// Reports end here, so a session is driven by its target alone: nothing is sent, closed or
// rejoined in reply.
class Sink final : public IMmClientSessionSink {
 public:
  // Returns success with a pointer to the member, not a copy, so the sink must outlive whatever
  // holds that pointer; the answer target declares its sink before the manager, which is therefore
  // destroyed first.
  int GetUserInfo(unsigned char*& aData, unsigned int& aLength) override {
    aData = user;
    // Counts the three letters without the closing zero of the array.
    aLength = 3;
    return 0;
  }
  void OnSessionJoin(int, int, CMmSID, CMmSID) override {}
  void OnSessionStatus(CMmSID, unsigned int) override {}
  void OnMcsEncryptInfo(MmSessionEncryptInfoEx*) override {}
  void OnDownlinkStatusRept(const MmDownLinkNetStatusForSvc&, unsigned char, unsigned int) override {}
  // Leaving does not remove the session from its manager; the answer target calls RemoveSession
  // itself.
  void OnSessionLeave(int, int, CMmSID) override {}
  void OnRosterChanged(unsigned char, const CMmRosterInfo*, unsigned int) override {}
  void OnChannelJoinConfirm(int, CMmSID) override {}
  void OnChannelLeaveNotify(int, CMmSID) override {}
  void OnChannelChanged(unsigned char, CMmSID, CMmChannelInfo*, unsigned int) override {}
  void OnChannelSubscribe(CMmSID, signed char) override {}
  void OnReceiveCommand(CMmSID, unsigned int, unsigned char*) override {}
  // The bytes are not read, kept or freed, so they stay with the caller.
  void OnReceiveData(CMmSID, unsigned char, unsigned char, unsigned short, unsigned int, unsigned char*) override {}
  void OnReceiveVideoData(CMmSID, CMmSID, unsigned char, unsigned char, unsigned short, unsigned int, unsigned char*,
                          unsigned int) override {}
  void OnReceiveRTCPData(CMmSID, unsigned char, unsigned short, unsigned char*) override {}
  void OnIndicateRR(unsigned int) override {}
  void OnPerfRept(const StPerfRept*) override {}
  void OnBandwidthAdjust(StRecvStatus*) override {}
  void OnDataPathSwitched(unsigned char) override {}
  void OnNotifyDataTransptType(unsigned char) override {}
  void OnUplinkNetFeedBack(const _NEWCS_::UpLinkNetFeedBackInfo&) override {}
  void OnRebuildResult(CMmSID, int) override {}
  void OnDownLinkStatusEx(unsigned int, unsigned int, unsigned int) override {}
  void OnSendDataNew(unsigned int) override {}
  void OnDataConnInfo(const _NEWCS_::MmStConnInfo&, unsigned int) override {}
  void OnSDPAnswer(const char*) override {}
  // An overload without the session id; a call reaches it or the one above by its arguments alone.
  void OnReceiveRTCPData(unsigned short, unsigned char*, unsigned char) override {}
  void OnReceiveRTPData(unsigned short, unsigned char*, unsigned char) override {}
  void OnSecurityCertification(signed char, CCmString) override {}
  // Not const, since GetUserInfo hands it out as a plain unsigned char pointer.
  unsigned char user[4] = "usr";
};

}  // namespace client_session_fuzz
