/*
 * Turns a connection type word into a connector that carries one reference for the caller.
 * Factories held in file-wide variables under one mutex decide what is made: a test factory, when
 * set, replaces the socket connectors, and detection connectors come from a registered function.
 * Both create methods copy the factory under the lock and call it after releasing, so a factory
 * may call back into the manager without deadlock.
 */
#include "outside/quorvan/cm_connection_manager.h"

#include <mutex>
#include <utility>

#include "outside/quorvan/cm_socket_connector.h"

namespace {

std::mutex g_mu;
CCmConnectionManager::DetectionFactory g_detection = nullptr;
CCmConnectionManager::ConnectorFactory g_testFactory;

}  // namespace

CCmConnectionManager* CCmConnectionManager::Instance() {
  static CCmConnectionManager manager;
  return &manager;
}

// Tests the bits in the order UDP, TCP, TLS, so 0x3 counts as UDP. 0x101 and 0x108 both give the
// gateway kind; 0x102 gives false and leaves aKind unwritten.
bool CCmConnectionManager::KindOfType(std::uint32_t aType, std::uint32_t& aKind) {
  const bool header = (aType & 0x100) != 0;
  if (aType & 0x2) {
    if (header) return false;  // a gateway only relays streams
    aKind = CM_TRANSPORT_KIND_UDP;
  } else if (aType & 0x1) {
    aKind = header ? CM_TRANSPORT_KIND_GATEWAY : CM_TRANSPORT_KIND_TCP;
  } else if (aType & (0x8 | 0x4)) {
    aKind = header ? CM_TRANSPORT_KIND_GATEWAY : CM_TRANSPORT_KIND_TLS;
  } else {
    return false;
  }
  return true;
}

CmResult CCmConnectionManager::CreateConnectionClient(std::uint32_t aType, ICmConnector*& aConnector) {
  aConnector = nullptr;
  ConnectorFactory factory;
  {
    std::lock_guard<std::mutex> lock(g_mu);
    factory = g_testFactory;
  }
  ICmConnector* made = nullptr;
  if (factory) {
    made = factory(aType);
  } else {
    std::uint32_t kind = 0;
    if (!KindOfType(aType, kind)) return CM_ERROR_CONN_TYPE_UNKNOWN;
    // The type goes along with the kind, because the gateway kind alone no longer tells TCP from
    // TLS.
    made = CreateSocketConnector(aType, kind);
  }
  if (made == nullptr) return CM_ERROR_CONN_TYPE_UNKNOWN;
  made->AddReference();
  aConnector = made;
  return 0;
}

CmResult CCmConnectionManager::CreateDetectionConnectionClient(ICmDetectionConnector*& aConnector) {
  aConnector = nullptr;
  DetectionFactory factory;
  {
    std::lock_guard<std::mutex> lock(g_mu);
    factory = g_detection;
  }
  ICmDetectionConnector* made = factory != nullptr ? factory() : nullptr;
  if (made == nullptr) return CM_ERROR_CONN_TYPE_UNKNOWN;
  made->AddReference();
  aConnector = made;
  return 0;
}

void CCmConnectionManager::RegisterDetectionConnectorFactory(DetectionFactory aFactory) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_detection = aFactory;
}

void CCmConnectionManager::SetConnectorFactoryForTesting(ConnectorFactory aFactory) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_testFactory = std::move(aFactory);
}

// Leaves the registered detection factory in place.
void CCmConnectionManager::ResetForTesting() {
  {
    std::lock_guard<std::mutex> lock(g_mu);
    g_testFactory = nullptr;
  }
  ResetSocketRedirectsForTesting();
}
