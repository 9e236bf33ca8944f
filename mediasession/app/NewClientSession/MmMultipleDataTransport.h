// The transport face of one data connection owner: everything sent through
// it goes back to the owner, which picks the connection. It owns no
// connection and delivers nothing upward. Its count is changed only on the
// thread that made it; sends may come from the sending thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "mediasession/app/NewClientSession/ICmTransport.h"
#include "mediasession/app/NewClientSession/IDataTransportProxy.h"
#include "outside/util/cm_reference_control_t.h"
#include "outside/util/cm_string.h"
#include "platform/base/export.h"

namespace _NEWCS_ {

class QVX_EXPORT CMmMultipleDataTransport : public ICmTransport,
                                            public CCmReferenceControlT<CCmMutexNullSingleThread> {
 public:
  CMmMultipleDataTransport(IDataTransportProxy* aProxy, std::uint32_t aAppDataType);
  ~CMmMultipleDataTransport() override;

  std::uint32_t AddReference() override;
  std::uint32_t ReleaseReference() override;
  CmResult OpenWithSink(ICmTransportSink* aSink) override;
  ICmTransportSink* GetSink() { return nullptr; }
  CmResult SendData(CCmMessageBlock& aData, void* aPara) override;
  CmResult SendData(CCmMessageBlock* aData);
  CmResult SendMultiMediaData(CCmMessageBlock* aData, std::uint32_t aUnused);
  CmResult SendCommand(CCmMessageBlock* aData);
  CmResult SetOption(std::uint32_t aId, void* aValue) override;
  CmResult GetOption(std::uint32_t aId, void* aValue) override;
  CmResult Disconnect(CmResult aReason) override;

  void OnDataTptBindSucceed(std::uint32_t aSevId, std::uint64_t aConfId, std::uint32_t aTptType);
  CmResult OnRecvAppDataNew(CCmMessageBlock* aData);
  void OnRecvQosRept(CCmMessageBlock* aData);
  void OnRecvQosControlPdu(CCmMessageBlock* aData);
  void OnRecvQosControlPduAnother(const CCmString& aText);

  // Called by the owner's destructor: later sends fail.
  void ClearProxy() { m_pDataTransportProxy.store(nullptr, std::memory_order_release); }
  // Where SendData hands its data; null once cleared.
  IDataTransportProxy* DataTransportProxy() const { return m_pDataTransportProxy.load(std::memory_order_acquire); }
  std::uint32_t GetTptType() const { return dwTptType; }

 private:
  std::atomic<IDataTransportProxy*> m_pDataTransportProxy;
  std::uint32_t dwAppDataType;
  std::uint32_t dwTptType = 0;
};

}  // namespace _NEWCS_
