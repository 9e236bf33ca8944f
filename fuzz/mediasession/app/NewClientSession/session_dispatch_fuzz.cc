// PDUs from a media server on a command connection shared by two joined
// sessions (video and encrypted audio): the type byte and the body reach the
// session manager's routing and the sessions' handlers, for any bytes.
#include <cstdint>
#include <vector>

#include "mediasession/app/NewClientSession/MmClientSession.h"
#include "mediasession/app/NewClientSession/MmClientSessionManager.h"
#include "mediasession/app/NewClientSession/MmCommandTransport.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/util_adapter_trace.h"

namespace {

// Three callbacks add fields of their arguments to sum, so the ids, strings and status values that
// the routing hands over are really read while a memory checker can watch; the other callbacks
// drop what they get. Nothing compares sum with an expected value, and being unsigned it may wrap
// without effect on the run.
class Sink final : public IMmClientSessionSink {
 public:
  // Lends the member array instead of a copy, so the pointer lasts only as long as this sink and
  // is not the caller's to free. The length is 3, with no terminating zero behind the bytes.
  int GetUserInfo(unsigned char*& aData, unsigned int& aLength) override {
    aData = user;
    aLength = sizeof user;
    return 0;
  }
  void OnSessionJoin(int, int, CMmSID s, CMmSID u) override { sum += s.m_dwSessionID + u.m_dwSessionID; }
  void OnSessionLeave(int, int, CMmSID) override {}
  void OnRosterChanged(unsigned char, const CMmRosterInfo*, unsigned int) override {}
  void OnChannelJoinConfirm(int, CMmSID) override {}
  void OnChannelLeaveNotify(int, CMmSID) override {}
  void OnChannelChanged(unsigned char, CMmSID, CMmChannelInfo*, unsigned int) override {}
  void OnChannelSubscribe(CMmSID, signed char) override {}
  void OnReceiveCommand(CMmSID, unsigned int, unsigned char*) override {}
  void OnReceiveData(CMmSID, unsigned char, unsigned char, unsigned short, unsigned int, unsigned char*) override {}
  void OnReceiveVideoData(CMmSID, CMmSID, unsigned char, unsigned char, unsigned short, unsigned int, unsigned char*,
                          unsigned int) override {}
  void OnReceiveRTCPData(CMmSID, unsigned char, unsigned short, unsigned char*) override {}
  void OnSessionStatus(CMmSID, unsigned int) override {}
  void OnIndicateRR(unsigned int) override {}
  void OnMcsEncryptInfo(MmSessionEncryptInfoEx* i) override { sum += i->strRandom.size() + i->strIV.size(); }
  void OnPerfRept(const StPerfRept*) override {}
  void OnBandwidthAdjust(StRecvStatus*) override {}
  void OnDataPathSwitched(unsigned char) override {}
  void OnNotifyDataTransptType(unsigned char) override {}
  void OnUplinkNetFeedBack(const _NEWCS_::UpLinkNetFeedBackInfo&) override {}
  void OnRebuildResult(CMmSID, int) override {}
  void OnDownlinkStatusRept(const MmDownLinkNetStatusForSvc& s, unsigned char, unsigned int) override {
    sum += s.dwValues[0];
  }
  void OnDownLinkStatusEx(unsigned int, unsigned int, unsigned int) override {}
  void OnSendDataNew(unsigned int) override {}
  void OnDataConnInfo(const _NEWCS_::MmStConnInfo&, unsigned int) override {}
  void OnSDPAnswer(const char*) override {}
  void OnReceiveRTCPData(unsigned short, unsigned char*, unsigned char) override {}
  void OnReceiveRTPData(unsigned short, unsigned char*, unsigned char) override {}
  void OnSecurityCertification(signed char, CCmString) override {}
  unsigned char user[3] = {'u', 's', 'r'};
  std::uint64_t sum = 0;
};

// Keeps nothing of what the manager sends back (the leave of an unclaimed join).
class Transport final : public _NEWCS_::CMmCommandTransport {
 public:
  explicit Transport(_NEWCS_::CMmClientSessionManager* m)
      : CMmCommandTransport(CCmConnectionManager::Instance(), m, 0) {}
  // Reports success for a chain of exactly 13 bytes and 30000001 for other lengths, so a reply of
  // 12 or 14 bytes looks like a failed send to the manager.
  CmResult Send(CCmMessageBlock* b) override { return b->GetChainedLength() == 13 ? 0 : 30000001; }
  bool IsConnected() override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  set_external_trace_mask(-1);
  // Declared ahead of the manager so that they are destroyed after it, since AddSession is given
  // their addresses.
  Sink video, audio;
  _NEWCS_::CMmClientSessionManager manager;
  IMmClientSession* a = nullptr;
  IMmClientSession* b = nullptr;
  manager.AddSession(4, &video, a);
  manager.AddSession(8, &audio, b);
  Transport transport(&manager);
  // Puts the sessions in the joined state by hand, without a connection being made. Both share one
  // transport, and the id follows the join tag: tag 1 gives 0x11, so sessions with different tags
  // have different ids for a PDU to name.
  for (_NEWCS_::CMmClientSession* s : manager.m_Sessions) {
    s->m_pCmdTransport = &transport;
    s->m_SessionId = CMmSID(0x10 + s->m_dwJoinTag);
  }
  static_cast<_NEWCS_::CMmClientSession*>(b)->encrypt_type = 2;
  // Exactly sized, so that any read past the PDU is caught.
  std::vector<std::uint8_t> bytes(data, data + size);
  CCmMessageBlock block(bytes.data(), static_cast<std::uint32_t>(size));
  // An empty input gets this far too, as a block of length 0 whose data pointer may be null.
  transport.OnReceive(block, nullptr, nullptr);
  // Walks a copy of the list, so that RemoveSession may take entries out of m_Sessions without
  // upsetting the loop. The transport pointer is cleared first because the transport is a local
  // that is destroyed before the manager; no session may still refer to it.
  for (_NEWCS_::CMmClientSession* s : std::vector<_NEWCS_::CMmClientSession*>(manager.m_Sessions.begin(),
                                                                               manager.m_Sessions.end())) {
    s->m_pCmdTransport = nullptr;
    manager.RemoveSession(s);
  }
  return 0;
}
