// A session sink that records the callbacks it gets, and a command
// transport that keeps what is sent instead of connecting, for the client
// session's tests.
#pragma once

#include <string>
#include <vector>

#include "mediasession/app/NewClientSession/IMmClientSession.h"
#include "mediasession/app/NewClientSession/MmClientSessionManager.h"
#include "mediasession/app/NewClientSession/MmCommandTransport.h"
#include "mediasession/app/NewClientSession/MmDataTransport.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/util/cm_message_block.h"

namespace session_testing {

using _NEWCS_::CMmClientSessionManager;
using _NEWCS_::CMmCommandTransport;

// Records the callbacks a join road reaches.
class Sink : public IMmClientSessionSink {
 public:
  // Hands out the address of the user member itself, without a copy. The text must not change, and
  // the sink must stay alive, while the caller reads it. The length leaves out the terminating
  // NUL: "usr" gives 3.
  int GetUserInfo(unsigned char*& aData, unsigned int& aLength) override {
    calls.push_back("GetUserInfo");
    aData = reinterpret_cast<unsigned char*>(user.data());
    aLength = static_cast<unsigned int>(user.size());
    return 0;
  }
  // The numbers are result, reason, session id and user id, so a good join of session 5 as user 7
  // reads "OnSessionJoin 0 0 5 7".
  void OnSessionJoin(int r, int reason, CMmSID sid, CMmSID uid) override {
    calls.push_back("OnSessionJoin " + std::to_string(r) + " " + std::to_string(reason) + " " +
                    std::to_string(sid.m_dwSessionID) + " " + std::to_string(uid.m_dwSessionID));
  }
  // The status is kept as a bare number without the callback's name: status 3 is the entry "3".
  void OnSessionStatus(CMmSID, unsigned int s) override { calls.push_back(std::to_string(s)); }
  void OnMcsEncryptInfo(MmSessionEncryptInfoEx* i) override {
    calls.push_back("OnMcsEncryptInfo " + std::to_string(i->wKeyVersion) + " " + i->strIV);
  }
  // Of the values in the status only the first is kept.
  void OnDownlinkStatusRept(const MmDownLinkNetStatusForSvc& s, unsigned char b, unsigned int code) override {
    calls.push_back("OnDownlinkStatusRept " + std::to_string(s.dwValues[0]) + " " + std::to_string(b) + " " +
                    std::to_string(code));
  }
  void OnSessionLeave(int, int, CMmSID) override { calls.push_back("OnSessionLeave"); }
  // Callbacks with an empty body leave no entry, so a test cannot tell from calls whether they
  // came.
  void OnRosterChanged(unsigned char, const CMmRosterInfo*, unsigned int) override {}
  void OnChannelJoinConfirm(int r, CMmSID c) override {
    calls.push_back("OnChannelJoinConfirm " + std::to_string(r) + " " + std::to_string(c.m_dwSessionID));
  }
  void OnChannelLeaveNotify(int, CMmSID) override {}
  void OnChannelChanged(unsigned char, CMmSID, CMmChannelInfo*, unsigned int) override {}
  void OnChannelSubscribe(CMmSID, signed char) override {}
  // Keeps the length alone; the bytes of the command are not recorded.
  void OnReceiveCommand(CMmSID, unsigned int n, unsigned char*) override {
    calls.push_back("OnReceiveCommand " + std::to_string(n));
  }
  // The payload is taken by its length, so zero bytes inside it are kept and the entry stays valid
  // after the caller's buffer is gone.
  void OnReceiveData(CMmSID id, unsigned char a, unsigned char b, unsigned short v, unsigned int n,
                     unsigned char* d) override {
    calls.push_back("OnReceiveData " + std::to_string(id.m_dwSessionID) + " " + std::to_string(a) + " " +
                    std::to_string(b) + " " + std::to_string(v) + " " + std::string(reinterpret_cast<char*>(d), n));
  }
  void OnReceiveVideoData(CMmSID, CMmSID, unsigned char, unsigned char, unsigned short, unsigned int, unsigned char*,
                          unsigned int) override {}
  // This overload gets no length, so the data is read up to its first NUL and has to be
  // terminated. Null data gives an entry that ends in a blank.
  void OnReceiveRTCPData(CMmSID id, unsigned char b, unsigned short v, unsigned char* d) override {
    calls.push_back("OnReceiveRTCPData " + std::to_string(id.m_dwSessionID) + " " + std::to_string(b) + " " +
                    std::to_string(v) + " " + (d != nullptr ? std::string(reinterpret_cast<char*>(d)) : ""));
  }
  void OnIndicateRR(unsigned int) override {}
  void OnPerfRept(const StPerfRept*) override { calls.push_back("OnPerfRept"); }
  void OnBandwidthAdjust(StRecvStatus* r) override { calls.push_back("OnBandwidthAdjust " + std::to_string(r->dwUserID)); }
  void OnDataPathSwitched(unsigned char) override {}
  void OnNotifyDataTransptType(unsigned char t) override {
    calls.push_back("OnNotifyDataTransptType " + std::to_string(t));
  }
  void OnUplinkNetFeedBack(const _NEWCS_::UpLinkNetFeedBackInfo&) override {}
  void OnRebuildResult(CMmSID u, int r) override {
    calls.push_back("OnRebuildResult " + std::to_string(u.m_dwSessionID) + " " + std::to_string(r));
  }
  void OnDownLinkStatusEx(unsigned int a, unsigned int b, unsigned int c) override {
    calls.push_back("OnDownLinkStatusEx " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
  }
  void OnSendDataNew(unsigned int) override {}
  void OnDataConnInfo(const _NEWCS_::MmStConnInfo&, unsigned int f) override {
    calls.push_back("OnDataConnInfo " + std::to_string(f));
  }
  // The answer must be a terminated text and not null, since it is appended as a C string.
  void OnSDPAnswer(const char* a) override { calls.push_back(std::string("OnSDPAnswer ") + a); }
  // Shares its entry name with the overload above, but is followed by two numbers only, the length
  // and the flag: "OnReceiveRTCPData 12 1".
  void OnReceiveRTCPData(unsigned short n, unsigned char*, unsigned char f) override {
    calls.push_back("OnReceiveRTCPData " + std::to_string(n) + " " + std::to_string(f));
  }
  void OnReceiveRTPData(unsigned short n, unsigned char*, unsigned char f) override {
    calls.push_back("OnReceiveRTPData " + std::to_string(n) + " " + std::to_string(f));
  }
  // The key goes to certificate and not into calls, which gets the number alone. A later
  // certificate replaces an earlier one.
  void OnSecurityCertification(signed char mcc, CCmString key) override {
    calls.push_back("OnSecurityCertification " + std::to_string(mcc));
    certificate = key;
  }
  std::string certificate;

  // Compares whole entries, arguments included: "OnChannelJoinConfirm" does not find
  // "OnChannelJoinConfirm 0 9".
  bool Has(const std::string& c) const {
    for (const auto& x : calls)
      if (x == c) return true;
    return false;
  }
  std::vector<std::string> calls;
  // What GetUserInfo hands out; a test that needs other user data sets it before the session asks.
  std::string user = "usr";
};

// A command transport that keeps what is sent instead of connecting.
class Capture : public CMmCommandTransport {
 public:
  explicit Capture(CMmClientSessionManager* m) : CMmCommandTransport(CCmConnectionManager::Instance(), m, 0) {}
  CmResult Send(CCmMessageBlock* b) override {
    // The whole chain is flattened into one string, so a message built from several blocks is
    // compared as one entry.
    sent.push_back(b->FlattenChained());
    return 0;
  }
  // True from the start, so code that asks before it sends goes ahead without any connect.
  bool IsConnected() override { return true; }
  std::vector<std::string> sent;
};

}  // namespace session_testing
