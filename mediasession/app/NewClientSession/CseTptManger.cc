/*
 * Hands out command and data transports to sessions by searching the existing ones first and
 * building only what cannot be shared. A session first obtains a command transport, and its
 * pointer is then the key to the pair under which data transports are looked up, created and
 * released. Two things decide sharing at both levels: a holder count, and a mask of session types
 * in which a type already present refuses a second holder of that type. The pointers handed out
 * stay owned here, so a caller gives them back through ReleaseTptPair with the session type it
 * used to get them.
 */
#include "mediasession/app/NewClientSession/CseTptManger.h"

#include "mediasession/app/NewClientSession/MmClientSessionManager.h"
#include "mediasession/app/NewClientSession/MmCommandTransport.h"
#include "mediasession/app/NewClientSession/MmDataTransportProxy.h"
#include "mediasession/common/ms_trace.h"
#include "outside/quorvan/cm_connection_manager.h"

namespace _NEWCS_ {

// Instance ---------------------------------------------------------------

CseTptPair::DataTptInstance::~DataTptInstance() {
  MS_INFO_TRACE("DataTptInstance::~DataTptInstance this=" << this);
  delete m_pDataTpt;
  m_pDataTpt = nullptr;
}

// Decides whether a caller may join this transport. The port must match, the caller's session type
// must not hold it yet, and one common data type is enough. With m_dwSessTypeMask 1 and
// m_dwAppDataType 4, a caller of session type 2 asking for types 5 gets true, while one of session
// type 1 gets false.
bool CseTptPair::DataTptInstance::ExistedDataTpt(std::uint16_t aPort, std::uint8_t aSessType,
                                                 std::uint32_t aTypes) const {
  if (aPort != m_wPort) return false;
  if ((m_dwSessTypeMask & aSessType) == 0) return (aTypes & m_dwAppDataType) != 0;
  MS_INFO_TRACE("DataTptInstance::ExistedDataTpt, SessType " << static_cast<unsigned>(aSessType) << ", "
                                                             << m_dwSessTypeMask << " this=" << this);
  return false;
}

// Expects a fresh instance, since an earlier m_pDataTpt would be overwritten without being
// deleted. The creator counts as the first holder, so the count starts at 1 and not 0.
CMmDataTransportProxy* CseTptPair::DataTptInstance::CreateDataTpt(std::uint16_t aPort, std::uint8_t aSessType,
                                                                  std::uint32_t aTypeBit,
                                                                  CMmClientSessionManager* aManager,
                                                                  std::uint32_t aServerType) {
  m_pDataTpt = aManager != nullptr ? aManager->NewDataTpt(aSessType, aTypeBit, aServerType)
                                   : new CMmDataTransportProxy(CCmConnectionManager::Instance(), nullptr, aSessType,
                                                               aTypeBit, aServerType);
  m_wPort = aPort;
  m_dwSessTypeMask = aSessType;
  m_dwRefCount = 1;
  m_dwAppDataType = aTypeBit;
  return m_pDataTpt;
}

bool CseTptPair::DataTptInstance::ReleaseDataTpt(std::uint8_t aSessType) {
  // A count of 0 must stop here, because the decrement below would wrap the unsigned value to
  // 4294967295 and the last release would never be reported.
  if (m_dwRefCount == 0) {
    MsAssertFailed(__FILE__, __LINE__, "m_dwRefCount");
    return false;
  }
  // Clearing the bit lets a later session of the same type join while others still hold the
  // transport.
  m_dwSessTypeMask &= ~static_cast<std::uint32_t>(aSessType);
  return --m_dwRefCount == 0;
}

// Pair -------------------------------------------------------------------

CseTptPair::~CseTptPair() {
  // The command transport goes first, then the data transports below it, whatever holder counts
  // those still have.
  delete m_pCmdTpt;
  m_pCmdTpt = nullptr;
  ClearDataTpts();
}

// A pair that already serves this session type is refused even when address and port match, so
// GetCmdTpt goes on to the next pair or builds one. Two sessions of the same type therefore never
// share a command transport.
bool CseTptPair::ExistedCmdTpt(const CCmString& aAddr, std::uint16_t aPort, std::uint8_t aSessType) const {
  if (aPort != m_wPort) return false;
  if (aAddr.size() != m_strAddr.size() || aAddr.compare(m_strAddr) != 0) return false;
  if ((m_dwSessTypeMask & aSessType) == 0) return true;
  MS_INFO_TRACE("CseTptPair::ExistedCmdTpt, " << static_cast<unsigned>(aSessType) << ", " << m_dwSessTypeMask
                                              << " this=" << this);
  return false;
}

CMmCommandTransport* CseTptPair::CreateCmdTpt(const CCmString& aAddr, std::uint16_t aPort, std::uint8_t aSessType,
                                              CMmClientSessionManager* aManager, std::uint32_t aServerType) {
  m_pCmdTpt = new CMmCommandTransport(CCmConnectionManager::Instance(), aManager, aServerType);
  m_strAddr = aAddr;
  m_wPort = aPort;
  m_dwSessTypeMask = aSessType;
  m_dwRefCount = 1;
  return m_pCmdTpt;
}

// Works in three passes: join existing instances, look for a forced connection type, then create
// one instance per type bit still open. Asking for types 7 when a joinable instance of type 2
// exists leaves 5, so aOut gets the shared proxy with flag 0, then new ones for 1 and 4 with flag
// 1. aOut must come in empty and aTypes nonzero.
CmResult CseTptPair::GetDataTpt(std::uint8_t aSessType, std::uint16_t aPort, std::uint32_t aTypes,
                                CMmClientSessionManager* aManager, std::vector<DataTptAt>& aOut, unsigned& aConnType,
                                std::uint32_t aServerType) {
  if (aTypes == 0 || !aOut.empty()) {
    MS_ERROR_TRACE("CseTptPair::GetDataTpt, Error, " << static_cast<unsigned long>(aOut.size()) << " this=" << this);
    return CM_RESULT_FAILURE;
  }
  for (DataTptInstance* inst : m_DataTpts) {
    if (!inst->ExistedDataTpt(aPort, aSessType, aTypes)) continue;
    ++inst->m_dwRefCount;
    inst->m_dwSessTypeMask |= aSessType;
    aOut.push_back({0, inst->m_pDataTpt});
    // Taking the bit out keeps a second instance of the same type from being joined as well, and
    // leaves exactly the types that still need a transport.
    aTypes &= ~inst->m_dwAppDataType;
    if (aTypes == 0) {
      aConnType = 0;
      return CM_RESULT_OK;
    }
  }
  // Reached only when something new must be created. The first existing instance that reports a
  // forced type decides aConnType, whatever its port; 0 means none did. The scan runs before the
  // creation loop, so the new proxies have no say in it.
  aConnType = 0;
  for (DataTptInstance* inst : m_DataTpts) {
    unsigned kind = aConnType;
    if (inst->m_pDataTpt != nullptr && inst->m_pDataTpt->GetForceConnType(kind)) {
      aConnType = kind;
      break;
    }
  }
  for (unsigned bit = 0; bit < 32; ++bit) {
    const std::uint32_t b = 1u << bit;
    if ((aTypes & b) == 0) continue;
    auto* inst = new DataTptInstance();
    inst->CreateDataTpt(aPort, aSessType, b, aManager, aServerType);
    m_DataTpts.push_back(inst);
    aOut.push_back({1, inst->m_pDataTpt});
    aTypes &= ~b;
  }
  return CM_RESULT_OK;
}

namespace {
// Narrows a mask of still possible protocols, bit 0 for UDP and bit 1 for TCP. A transport that is
// neither leaves it unchanged, and one of each gives 1 & 2 = 0, which means a conflict.
std::uint32_t ApplyKind(std::uint32_t aMask, CMmDataTransportProxy* aTpt) {
  if (aTpt->UdpConnType()) return aMask & 1;
  if (aTpt->TcpConnType()) return aMask & 2;
  return aMask;
}
}  // namespace

// Checks whether aDataTpt uses the same protocol as the other data transports of the pair. If the
// others are UDP the mask is 1; a TCP candidate then gives 0 and the answer is false.
bool CseTptPair::DataTptConsisent(CMmDataTransportProxy* aDataTpt) {
  std::uint32_t mask = 0xFFFFFFFFu;
  bool found = false;
  for (DataTptInstance* inst : m_DataTpts) {
    CMmDataTransportProxy* p = inst->m_pDataTpt;
    if (p == aDataTpt) found = true;
    if (p == nullptr || p == aDataTpt) continue;
    // A transport being rebuilt over another protocol has no vote, so it cannot cause a conflict
    // by its present kind.
    const bool rebuilding = p->RebuildingByProtChange();
    if (mask != 0 && !rebuilding) mask = ApplyKind(mask, p);
  }
  if (mask == 0) {
    MS_ERROR_TRACE("CseTptPair::DataTptConsisent, data_tpt: " << static_cast<const void*>(aDataTpt)
                                                              << ", data_nums: "
                                                              << static_cast<unsigned long>(m_DataTpts.size())
                                                              << ", sess_type: " << m_dwSessTypeMask);
    return false;
  }
  if (found) return ApplyKind(mask, aDataTpt) != 0;
  MS_ERROR_TRACE("CseTptPair::DataTptConsisent, not found data_tpt: " << static_cast<const void*>(aDataTpt)
                                                                      << ", sess_type: " << m_dwSessTypeMask);
  // The mask is nonzero here, so a proxy that is not in the pair is traced but still counts as
  // consistent.
  return mask != 0;
}

// Only reports that the last holder left; deleting the pair is up to ReleaseTptPair.
bool CseTptPair::ReleaseCmdTpt(std::uint8_t aSessType) {
  if (m_dwRefCount == 0) {
    MsAssertFailed(__FILE__, __LINE__, "m_dwRefCount");
    return false;
  }
  m_dwSessTypeMask &= ~static_cast<std::uint32_t>(aSessType);
  return --m_dwRefCount == 0;
}

void CseTptPair::ReleaseDataTpt(const std::vector<CMmDataTransportProxy*>& aList, std::uint8_t aSessType) {
  for (CMmDataTransportProxy* p : aList) {
    if (p == nullptr) {
      MS_ERROR_TRACE("CseTptPair::ReleaseDataTpt, Null");
      continue;
    }
    RelDataTpt(p, aSessType);
  }
}

void CseTptPair::RelDataTpt(CMmDataTransportProxy* aDataTpt, std::uint8_t aSessType) {
  if (aDataTpt == nullptr) return;
  for (auto it = m_DataTpts.begin(); it != m_DataTpts.end(); ++it) {
    if ((*it)->m_pDataTpt != aDataTpt) continue;
    if ((*it)->ReleaseDataTpt(aSessType)) {
      DataTptInstance* inst = *it;
      // The pointer is copied out first because erase invalidates the iterator. Unlinking before
      // the delete means no lookup can find an instance that is being destroyed.
      m_DataTpts.erase(it);
      delete inst;
    }
    return;
  }
  MS_ERROR_TRACE("CseTptPair::RelDataTpt, Error");
}

void CseTptPair::ClearDataTpts() {
  MS_INFO_TRACE("CseTptPair::ClearDataTpts, Size: " << static_cast<unsigned long>(m_DataTpts.size())
                                                    << " this=" << this);
  std::list<DataTptInstance*> all;
  // Swapping into a local list empties the member before any destructor runs, so code reached from
  // a destructor sees no half-deleted entries. Holder counts are ignored.
  all.swap(m_DataTpts);
  for (DataTptInstance* inst : all) delete inst;
}

bool CseTptPair::ExistedThisDataTpt(CMmDataTransportProxy* aDataTpt) const {
  for (const DataTptInstance* inst : m_DataTpts)
    if (inst->m_pDataTpt == aDataTpt) return true;
  return false;
}

// Needs an exact match, unlike ExistedDataTpt, which accepts an overlap. Instances are created for
// a single bit, so 4 can find one but 6 finds none. Among several of the same type the oldest
// wins.
CMmDataTransportProxy* CseTptPair::find_its_data_tpt(std::uint32_t aAppDataType) const {
  for (const DataTptInstance* inst : m_DataTpts)
    if (inst->m_dwAppDataType == aAppDataType) return inst->m_pDataTpt;
  return nullptr;
}

// List -------------------------------------------------------------------

CseTptPair* CseTptManger::FindPair(const CMmCommandTransport* aCmdTpt) const {
  for (CseTptPair* pair : m_Pairs)
    if (pair->m_pCmdTpt == aCmdTpt) return pair;
  return nullptr;
}

// Joins the first pair that accepts the caller, or appends a new one. aCreated is 1 only for a new
// transport, which tells the caller whether it is the first holder.
CMmCommandTransport* CseTptManger::GetCmdTpt(std::uint8_t aSessType, const CCmString& aAddr, std::uint16_t aPort,
                                             CMmClientSessionManager* aManager, signed char& aCreated,
                                             std::uint32_t aServerType) {
  for (CseTptPair* pair : m_Pairs) {
    if (!pair->ExistedCmdTpt(aAddr, aPort, aSessType)) continue;
    ++pair->m_dwRefCount;
    pair->m_dwSessTypeMask |= aSessType;
    aCreated = 0;
    return pair->m_pCmdTpt;
  }
  auto* pair = new CseTptPair();
  CMmCommandTransport* cmd = pair->CreateCmdTpt(aAddr, aPort, aSessType, aManager, aServerType);
  m_Pairs.push_back(pair);
  aCreated = 1;
  return cmd;
}

CmResult CseTptManger::GetDataTpt(std::uint8_t aSessType, const CMmCommandTransport* aCmdTpt, std::uint16_t aPort,
                                  std::uint32_t aTypes, CMmClientSessionManager* aManager,
                                  std::vector<DataTptAt>& aOut, unsigned& aConnType, std::uint32_t aServerType) {
  if (aCmdTpt == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "p_cmd_tpt");
    return CM_RESULT_FAILURE;
  }
  CseTptPair* pair = FindPair(aCmdTpt);
  CmResult rv = CM_RESULT_FAILURE;
  if (pair != nullptr) {
    rv = pair->GetDataTpt(aSessType, aPort, aTypes, aManager, aOut, aConnType, aServerType);
    if (rv == CM_RESULT_OK) return rv;
  }
  MS_ERROR_TRACE("CseTptManger::GetDataTpt, Error, " << (pair != nullptr ? 1 : 0) << " this=" << this);
  return rv;
}

// Null arguments and an unknown command transport yield true, so false always means a real
// protocol conflict within a known pair.
bool CseTptManger::DataTptConsisent(CMmCommandTransport* aCmdTpt, CMmDataTransportProxy* aDataTpt) {
  if (aCmdTpt == nullptr || aDataTpt == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pCmdTpt && pDataTpt");
    return true;
  }
  CseTptPair* pair = FindPair(aCmdTpt);
  if (pair == nullptr) {
    MS_ERROR_TRACE("CseTptManger::DataTptConsisent, Error");
    return true;
  }
  return pair->DataTptConsisent(aDataTpt);
}

// The command transport's count governs the pair. When it falls from 1 to 0, the pair and its data
// transports are deleted and aList is not read. When it falls from 2 to 1, only the proxies in
// aList lose a hold, so a leaving session must list those it obtained or their counts stay too
// high.
void CseTptManger::ReleaseTptPair(std::uint8_t aSessType, CMmCommandTransport* aCmdTpt,
                                  const std::vector<CMmDataTransportProxy*>& aList) {
  if (aCmdTpt == nullptr) {
    MS_INFO_TRACE("CseTptManger::ReleaseTptPair, Null this=" << this);
    return;
  }
  CseTptPair* pair = FindPair(aCmdTpt);
  if (pair == nullptr) {
    MS_ERROR_TRACE("CseTptManger::ReleaseTptPair, Error");
    return;
  }
  if (pair->ReleaseCmdTpt(aSessType)) {
    m_Pairs.remove(pair);
    delete pair;
    return;
  }
  if (aList.empty()) {
    MS_INFO_TRACE("CseTptManger::ReleaseTptPair, Empty this=" << this);
    return;
  }
  pair->ReleaseDataTpt(aList, aSessType);
}

// Deletes pairs regardless of holders, so pointers handed out earlier become invalid. A later
// ReleaseTptPair with such a pointer only compares addresses in FindPair and does not dereference
// it.
void CseTptManger::ClearTptPairs() {
  MS_INFO_TRACE("CseTptManger::ClearTptPairs, Size, " << static_cast<unsigned long>(m_Pairs.size())
                                                      << " this=" << this);
  std::list<CseTptPair*> all;
  all.swap(m_Pairs);
  for (CseTptPair* pair : all) delete pair;
}

// Counts transports, not holders: one data transport shared by three sessions adds 1.
std::uint32_t CseTptManger::GetAllDataTptNums() const {
  std::uint32_t n = 0;
  for (const CseTptPair* pair : m_Pairs) n += static_cast<std::uint32_t>(pair->m_DataTpts.size());
  return n;
}

CMmCommandTransport* CseTptManger::find_corresponding_cmd_tpt(CMmDataTransportProxy* aDataTpt) const {
  for (const CseTptPair* pair : m_Pairs)
    if (pair->ExistedThisDataTpt(aDataTpt)) return pair->m_pCmdTpt;
  return nullptr;
}

CMmDataTransportProxy* CseTptManger::find_its_data_tpt(CMmCommandTransport* aCmdTpt,
                                                       std::uint32_t aAppDataType) const {
  CseTptPair* pair = FindPair(aCmdTpt);
  return pair != nullptr ? pair->find_its_data_tpt(aAppDataType) : nullptr;
}


// Manager wrappers ---------------------------------------------------------

CMmDataTransportProxy* CMmClientSessionManager::find_its_data_tpt(CMmCommandTransport* aCmdTpt,
                                                                  unsigned int aAppType) {
  // Bad arguments are traced here, whereas a search that finds nothing returns null silently.
  if (aCmdTpt == nullptr || aAppType == 0) {
    MS_ERROR_TRACE("CMmClientSessionManager::find_its_data_tpt, cmd_tpt: " << static_cast<const void*>(aCmdTpt)
                                                                           << ", apptype: " << aAppType);
    return nullptr;
  }
  return m_TptManager.find_its_data_tpt(aCmdTpt, aAppType);
}

CMmCommandTransport* CMmClientSessionManager::find_corresponding_cmd_tpt(CMmDataTransportProxy* aDataTpt) {
  // The search below compares plain pointers, so a null would match an instance that has no proxy
  // and return an unrelated command transport.
  if (aDataTpt == nullptr) {
    MS_ERROR_TRACE("CMmClientSessionManager::find_corresponding_cmd_tpt, datatpt=null");
    return nullptr;
  }
  return m_TptManager.find_corresponding_cmd_tpt(aDataTpt);
}

}  // namespace _NEWCS_
