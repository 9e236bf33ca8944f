/*
 * Passes everything sent through a transport interface back to the proxy that owns the data
 * connections. Sends and option calls load the atomic proxy pointer, fail with an assertion when
 * it is null, and otherwise return the proxy's own result. ClearProxy nulls that pointer, so calls
 * made after it fail. The receive side ends here: the OnRecv handlers drop their messages, and the
 * bind notice only updates the stored transport type.
 */
#include "mediasession/app/NewClientSession/MmMultipleDataTransport.h"

#include "mediasession/common/ms_trace.h"

namespace _NEWCS_ {

namespace {
// Assertions here carry the owner's source name.
constexpr const char* kSource = "harbrook/src/app/NewClientSession/MmDataTransportProxy";
}  // namespace

// aProxy is kept as a bare pointer with no reference taken, so the owner has to call ClearProxy
// before it goes away. dwTptType is 0 until OnDataTptBindSucceed sets it.
CMmMultipleDataTransport::CMmMultipleDataTransport(IDataTransportProxy* aProxy, std::uint32_t aAppDataType)
    : m_pDataTransportProxy(aProxy), dwAppDataType(aAppDataType) {
  MS_INFO_TRACE("CMmMultipleDataTransport::CMmMultipleDataTransport(), dwAppDataType=" << dwAppDataType
                                                                                       << ", dwTptType=" << dwTptType
                                                                                       << " this=" << this);
}

CMmMultipleDataTransport::~CMmMultipleDataTransport() {
  CMmMultipleDataTransport::Disconnect(0);
  ClearProxy();
  MS_INFO_TRACE("CMmMultipleDataTransport::~CMmMultipleDataTransport() this=" << this);
}

// Routes the interface's call to the counter in CCmReferenceControlT, so holders of either base
// change the same count.
std::uint32_t CMmMultipleDataTransport::AddReference() {
  return static_cast<std::uint32_t>(CCmReferenceControlT<CCmMutexNullSingleThread>::AddReference());
}

std::uint32_t CMmMultipleDataTransport::ReleaseReference() {
  return static_cast<std::uint32_t>(CCmReferenceControlT<CCmMutexNullSingleThread>::ReleaseReference());
}

// Refuses any sink, because nothing received here is passed up to one.
CmResult CMmMultipleDataTransport::OpenWithSink(ICmTransportSink*) { return CM_RESULT_FAILURE; }

CmResult CMmMultipleDataTransport::SendData(CCmMessageBlock& aData, void*) { return SendData(&aData); }

CmResult CMmMultipleDataTransport::SendData(CCmMessageBlock* aData) {
  // Loaded once into a local, so the null test and the call use the same pointer even if
  // ClearProxy runs between them.
  IDataTransportProxy* proxy = m_pDataTransportProxy.load(std::memory_order_acquire);
  if (proxy == nullptr) {
    MsAssertFailed(kSource, __LINE__, "m_pDataTransportProxy");
    return CM_RESULT_FAILURE;
  }
  if (aData == nullptr) {
    MsAssertFailed(kSource, __LINE__, "aData");
    return CM_RESULT_FAILURE;
  }
  return proxy->DispatchData(aData);
}

// The second argument is dropped; the block takes the DispatchData path like plain data.
CmResult CMmMultipleDataTransport::SendMultiMediaData(CCmMessageBlock* aData, std::uint32_t) { return SendData(aData); }

CmResult CMmMultipleDataTransport::SendCommand(CCmMessageBlock* aData) {
  IDataTransportProxy* proxy = m_pDataTransportProxy.load(std::memory_order_acquire);
  if (proxy == nullptr) {
    MsAssertFailed(kSource, __LINE__, "m_pDataTransportProxy");
    return CM_RESULT_FAILURE;
  }
  if (aData == nullptr) {
    MsAssertFailed(kSource, __LINE__, "aData");
    return CM_RESULT_FAILURE;
  }
  return proxy->DispatchCommand(aData);
}

CmResult CMmMultipleDataTransport::SetOption(std::uint32_t aId, void* aValue) {
  IDataTransportProxy* proxy = m_pDataTransportProxy.load(std::memory_order_acquire);
  if (proxy == nullptr) {
    MsAssertFailed(kSource, __LINE__, "m_pDataTransportProxy");
    return CM_RESULT_FAILURE;
  }
  return proxy->SetOption(aId, aValue);
}

CmResult CMmMultipleDataTransport::GetOption(std::uint32_t aId, void* aValue) {
  IDataTransportProxy* proxy = m_pDataTransportProxy.load(std::memory_order_acquire);
  if (proxy == nullptr) {
    MsAssertFailed(kSource, __LINE__, "m_pDataTransportProxy");
    return CM_RESULT_FAILURE;
  }
  return proxy->GetOption(aId, aValue);
}

// Leaves the proxy pointer in place, so sends still reach the owner after a Disconnect; only
// ClearProxy stops them.
CmResult CMmMultipleDataTransport::Disconnect(CmResult aReason) {
  MS_INFO_TRACE("CMmMultipleDataTransport::Disconnect(), aReason=" << aReason << " this=" << this);
  return CM_RESULT_OK;
}

void CMmMultipleDataTransport::OnDataTptBindSucceed(std::uint32_t aSevId, std::uint64_t aConfId,
                                                    std::uint32_t aTptType) {
  // The only field kept from the bind; both ids go to the trace alone.
  dwTptType = aTptType;
  MS_INFO_TRACE("CMmMultipleDataTransport::OnDataTptBindSucceed, _sev_id="
                << aSevId << ", _conf_id=" << static_cast<unsigned long>(aConfId) << ", dwTptType=" << dwTptType
                << " this=" << this);
}

CmResult CMmMultipleDataTransport::OnRecvAppDataNew(CCmMessageBlock*) { return CM_RESULT_OK; }

void CMmMultipleDataTransport::OnRecvQosRept(CCmMessageBlock*) {}

void CMmMultipleDataTransport::OnRecvQosControlPdu(CCmMessageBlock*) {
  MS_INFO_TRACE("CMmMultipleDataTransport::OnRecvQosControlPdu() this=" << this);
}

void CMmMultipleDataTransport::OnRecvQosControlPduAnother(const CCmString&) {
  MS_INFO_TRACE("CMmMultipleDataTransport::OnRecvQosControlPduAnother() this=" << this);
}

}  // namespace _NEWCS_
