// The transport framework's connection manager: connectors for one
// connection type, and the racing detection connector.
//
// A type word names one connection kind in its low bits: 0x2 UDP, 0x1
// plain TCP, 0x8 or 0x4 TLS; bit 0x100 makes the connection send the
// address's attached header text first (after the TLS handshake), which is
// how a gateway learns where to relay. Bit 0x40000 asks the detection
// connector for a derived second attempt and is not a kind of its own.
#pragma once

#include <cstdint>
#include <functional>

#include "outside/quorvan/cm_transport.h"
#include "platform/base/export.h"

// A connection type with no kind this framework can make.
constexpr CmResult CM_ERROR_CONN_TYPE_UNKNOWN = 30000001;

class QVX_EXPORT CCmConnectionManager {
 public:
  static CCmConnectionManager* Instance();

  // A new connector (one reference, the caller's) for the type; 0, or
  // 30000001 with aConnector null.
  CmResult CreateConnectionClient(std::uint32_t aType, ICmConnector*& aConnector);
  // The racing connector with its connectivity check off (one reference,
  // the caller's); 30000001 while none is registered.
  CmResult CreateDetectionConnectionClient(ICmDetectionConnector*& aConnector);

  // The connection kind (CM_TRANSPORT_KIND_*) of a type word; false when
  // the type names none.
  static bool KindOfType(std::uint32_t aType, std::uint32_t& aKind);

  // The racing connector lives with the session library, above this one:
  // it registers how to make one with its check off.
  using DetectionFactory = ICmDetectionConnector* (*)();
  static void RegisterDetectionConnectorFactory(DetectionFactory aFactory);

  // Tests: make every connector with the given function (null for the
  // framework's own ones); the function answers null to refuse a type.
  using ConnectorFactory = std::function<ICmConnector*(std::uint32_t aType)>;
  static void SetConnectorFactoryForTesting(ConnectorFactory aFactory);
  // Tests: drop the test factory and the redirections.
  static void ResetForTesting();

 private:
  CCmConnectionManager() = default;
};
