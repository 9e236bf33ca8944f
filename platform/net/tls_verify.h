// Inside the network layer: the one certificate check every TLS client
// context gets, shared by the TLS streams and the HTTP requests.
#pragma once

#include <openssl/ssl.h>

#include <cstdint>
#include <string>

namespace platform::net {

// What one connection checks against, and its first refusal. It must
// outlive the context.
struct VerifyState {
  std::string host;
  std::uint32_t certFailure = 0;
  // A leaf fingerprint (lower-case hex SHA-256) this one connection takes
  // although the chain is refused; empty: none.
  std::string acceptLeaf;
  // The first refused leaf: its fingerprint and PEM.
  std::string refusedSha256;
  std::string refusedPem;
  std::string refusedSubject;
};

// The system store plus the extra anchor, the host (or IP address) check,
// and per-host acceptances; false when the context could not be set up,
// and then it must not be used.
bool PrepareClientContext(SSL_CTX* ctx, VerifyState* state);

}  // namespace platform::net
