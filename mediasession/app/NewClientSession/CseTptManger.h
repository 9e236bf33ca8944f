// The shares of command and data transports among the client sessions of
// one session manager: one command transport per media server, address,
// port and set of distinct session types, and below it one data transport
// per data port and application data type. Pairs and instances count their
// holders; the last release deletes the transport. Used on the thread that
// drives the manager only.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "mediasession/common/cm_result.h"
#include "outside/util/cm_string.h"
#include "platform/base/export.h"

namespace _NEWCS_ {

class CMmClientSessionManager;
class CMmCommandTransport;
class CMmDataTransportProxy;

// One entry GetDataTpt hands out: bCreated when this call made the proxy,
// which the caller then configures and connects.
struct DataTptAt {
  signed char bCreated = 0;
  CMmDataTransportProxy* pDataTpt = nullptr;
};

class QVX_EXPORT CseTptPair {
 public:
  class QVX_EXPORT DataTptInstance {
   public:
    DataTptInstance() = default;
    DataTptInstance(const DataTptInstance&) = delete;
    DataTptInstance& operator=(const DataTptInstance&) = delete;
    ~DataTptInstance();

    bool ExistedDataTpt(std::uint16_t aPort, std::uint8_t aSessType, std::uint32_t aTypes) const;
    CMmDataTransportProxy* CreateDataTpt(std::uint16_t aPort, std::uint8_t aSessType, std::uint32_t aTypeBit,
                                         CMmClientSessionManager* aManager, std::uint32_t aServerType);
    // True when the last holder left.
    bool ReleaseDataTpt(std::uint8_t aSessType);

    std::uint32_t m_dwSessTypeMask = 0;
    std::uint16_t m_wPort = 0;
    CMmDataTransportProxy* m_pDataTpt = nullptr;
    std::uint32_t m_dwRefCount = 0;
    std::uint32_t m_dwAppDataType = 0;
  };

  CseTptPair() = default;
  CseTptPair(const CseTptPair&) = delete;
  CseTptPair& operator=(const CseTptPair&) = delete;
  ~CseTptPair();

  bool ExistedCmdTpt(const CCmString& aAddr, std::uint16_t aPort, std::uint8_t aSessType) const;
  CMmCommandTransport* CreateCmdTpt(const CCmString& aAddr, std::uint16_t aPort, std::uint8_t aSessType,
                                    CMmClientSessionManager* aManager, std::uint32_t aServerType);
  CmResult GetDataTpt(std::uint8_t aSessType, std::uint16_t aPort, std::uint32_t aTypes,
                      CMmClientSessionManager* aManager, std::vector<DataTptAt>& aOut, unsigned& aConnType,
                      std::uint32_t aServerType);
  bool DataTptConsisent(CMmDataTransportProxy* aDataTpt);
  bool ReleaseCmdTpt(std::uint8_t aSessType);
  void ReleaseDataTpt(const std::vector<CMmDataTransportProxy*>& aList, std::uint8_t aSessType);
  void RelDataTpt(CMmDataTransportProxy* aDataTpt, std::uint8_t aSessType);
  void ClearDataTpts();
  bool ExistedThisDataTpt(CMmDataTransportProxy* aDataTpt) const;
  CMmDataTransportProxy* find_its_data_tpt(std::uint32_t aAppDataType) const;

  std::uint32_t m_dwSessTypeMask = 0;
  CCmString m_strAddr;
  std::uint16_t m_wPort = 0;
  CMmCommandTransport* m_pCmdTpt = nullptr;
  std::uint32_t m_dwRefCount = 0;
  std::list<DataTptInstance*> m_DataTpts;
};

class QVX_EXPORT CseTptManger {
 public:
  CseTptManger() = default;
  CseTptManger(const CseTptManger&) = delete;
  CseTptManger& operator=(const CseTptManger&) = delete;
  ~CseTptManger() { ClearTptPairs(); }

  CMmCommandTransport* GetCmdTpt(std::uint8_t aSessType, const CCmString& aAddr, std::uint16_t aPort,
                                 CMmClientSessionManager* aManager, signed char& aCreated, std::uint32_t aServerType);
  CmResult GetDataTpt(std::uint8_t aSessType, const CMmCommandTransport* aCmdTpt, std::uint16_t aPort,
                      std::uint32_t aTypes, CMmClientSessionManager* aManager, std::vector<DataTptAt>& aOut,
                      unsigned& aConnType, std::uint32_t aServerType);
  bool DataTptConsisent(CMmCommandTransport* aCmdTpt, CMmDataTransportProxy* aDataTpt);
  void ReleaseTptPair(std::uint8_t aSessType, CMmCommandTransport* aCmdTpt,
                      const std::vector<CMmDataTransportProxy*>& aList);
  void ClearTptPairs();
  std::uint32_t GetAllDataTptNums() const;
  CMmCommandTransport* find_corresponding_cmd_tpt(CMmDataTransportProxy* aDataTpt) const;
  CMmDataTransportProxy* find_its_data_tpt(CMmCommandTransport* aCmdTpt, std::uint32_t aAppDataType) const;

  const std::list<CseTptPair*>& Pairs() const { return m_Pairs; }

 private:
  CseTptPair* FindPair(const CMmCommandTransport* aCmdTpt) const;

  std::list<CseTptPair*> m_Pairs;
};

}  // namespace _NEWCS_
