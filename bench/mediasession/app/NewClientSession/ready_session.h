// A client session of type 4 made ready for media in a manager whose data
// transport proxies are the tests' stand-ins, its one data connection
// bound over a transport of the caller's, with or without the CRC
// trailer, for the send benchmarks.
#pragma once

#include <cstdint>
#include <vector>

#include "mediasession/app/NewClientSession/ICmTransport.h"
#include "mediasession/app/NewClientSession/MmClientSession.h"
#include "mediasession/app/NewClientSession/MmClientSessionManager.h"
#include "mediasession/app/NewClientSession/tests/proxy_test_support.h"

namespace bench_testing {

class ReadyManager final : public _NEWCS_::CMmClientSessionManager {
 public:
  _NEWCS_::CMmDataTransportProxy* NewDataTpt(std::uint8_t aSessType, std::uint32_t aAppType, std::uint32_t) override {
    proxy = new proxy_testing::TestProxy(this, aAppType, aSessType);
    return proxy;
  }
  // Deletes the sessions and the pairs they shared.
  void Clear() {
    for (auto* x : std::vector<_NEWCS_::CMmClientSession*>(m_Sessions.begin(), m_Sessions.end())) RemoveSession(x);
    m_TptManager.ClearTptPairs();
  }
  proxy_testing::TestProxy* proxy = nullptr;
};

// Whether the session of the manager reached the ready state.
inline bool MakeReady(ReadyManager& aManager, _NEWCS_::CMmClientSession* aSession, ICmTransport* aWire, bool aCrc) {
  signed char created = 0;
  aSession->m_pCmdTransport = aManager.m_TptManager.GetCmdTpt(4, "192.0.2.1", 1270, &aManager, created, 0);
  aSession->m_pszMCSAddr = "192.0.2.1";
  aSession->m_wMCSPort = 1270;
  aSession->sess_status = 4;
  aSession->BuildDataTpt();
  aManager.proxy->made.at(0)->OnConnectIndication(0, aWire, nullptr);
  aManager.proxy->OnMcsStunBindRespNew(0, aManager.proxy->made[0]);
  if (aCrc) {
    aSession->NegotiateCRCInfo();
    aSession->OnMCSDataCRCAnswer(1, CCmString(24, 'k'), CCmString(16, 'i'));
  }
  return aSession->sess_status == 7;
}

}  // namespace bench_testing
