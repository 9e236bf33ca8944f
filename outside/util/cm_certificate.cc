/*
 * Turns a stored TLS certificate refusal into a labelled text and later reads the host and
 * fingerprint back out of it to record the user's decision. GetCertificate and SetActionForCert
 * must agree on the labels. The server type is a separate process-wide value.
 */
#include "outside/util/cm_certificate.h"

#include <atomic>
#include <string>

#include "outside/util/cm_error.h"
#include "platform/net/tls_stream.h"

namespace {

std::atomic<long> g_serverType{0};

// The value of "name: " on its own line of text; empty when missing.
std::string Field(const std::string& text, const std::string& name) {
  // Compared only at the start of a line, so "Host: " in the middle of a subject does not match.
  const std::string tag = name + ": ";
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (text.compare(at, tag.size(), tag) == 0) return text.substr(at + tag.size(), end - at - tag.size());
    at = end + 1;
  }
  return {};
}

}  // namespace

const char* GetCertificate(long aId) {
  thread_local std::string text;
  platform::net::CertificateInfo info;
  // Negative ids are refused before the cast, which would turn -1 into 4294967295.
  if (aId < 0 || !platform::net::GetCertificate(static_cast<std::uint32_t>(aId), info)) return nullptr;
  text = "Host: " + info.host + "\nSubject: " + info.subject + "\nSHA-256: " + info.sha256 + "\n" + info.pem;
  return text.c_str();
}

int SetActionForCert(const CCmString& aKey, int aDecision) {
  const std::string host = Field(aKey, "Host");
  const std::string sha = Field(aKey, "SHA-256");
  if (host.empty() || sha.empty()) return CM_ERROR_FAILURE;
  platform::net::SetActionForCert(host + " " + sha, aDecision != 1);
  return CM_OK;
}

void SetServerType(long aType) { g_serverType.store(aType); }

long GetServerType() { return g_serverType.load(); }

void ResetServerTypeForTesting() { g_serverType.store(0); }
