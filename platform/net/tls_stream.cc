#include "platform/net/tls_stream.h"

#include "platform/net/tls_verify.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <sys/socket.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <set>

namespace platform::net {

namespace {

std::mutex g_mu;
std::string g_extraAnchor;
std::string g_extraCodeSigningAnchor;
std::map<std::uint32_t, CertificateInfo> g_refused;
std::set<std::string> g_offered;   // keys handed out by GetCertificate's records
std::set<std::string> g_accepted;  // host + fingerprint

std::string KeyOf(const std::string& host, const std::string& sha256) { return host + " " + sha256; }

std::uint32_t CodeOf(int err) {
  switch (err) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return kCertExpired;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return kCertNameMismatch;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
      return kCertUnknownIssuer;
    case X509_V_ERR_UNABLE_TO_GET_CRL:
      return kCertRevocationUnknown;
    case X509_V_ERR_CERT_REVOKED:
      return kCertRevoked;
    default:
      return kCertInvalid;
  }
}

std::string Fingerprint(X509* cert) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (X509_digest(cert, EVP_sha256(), md, &len) != 1) return {};
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    out += kHex[md[i] >> 4];
    out += kHex[md[i] & 15];
  }
  return out;
}

std::string Pem(X509* cert) {
  BIO* mem = BIO_new(BIO_s_mem());
  if (mem == nullptr) return {};
  std::string out;
  if (PEM_write_bio_X509(mem, cert) == 1) {
    char* data = nullptr;
    const long n = BIO_get_mem_data(mem, &data);
    if (n > 0) out.assign(data, static_cast<std::size_t>(n));
  }
  BIO_free(mem);
  return out;
}

std::string Subject(X509* cert) {
  char buf[512] = {};
  X509_NAME_oneline(X509_get_subject_name(cert), buf, sizeof buf);
  return buf;
}

int g_exIndex = -1;

// A socket BIO whose writes never raise SIGPIPE: a peer that went away is
// an error result, not the end of the process.
int BioWrite(BIO* bio, const char* data, int len) {
  BIO_clear_retry_flags(bio);
  const ssize_t n = ::send(static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio))), data,
                           static_cast<size_t>(len), MSG_NOSIGNAL);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) BIO_set_retry_write(bio);
  return static_cast<int>(n);
}

int BioRead(BIO* bio, char* data, int len) {
  BIO_clear_retry_flags(bio);
  const ssize_t n =
      ::recv(static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio))), data, static_cast<size_t>(len), 0);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) BIO_set_retry_read(bio);
  return static_cast<int>(n);
}

long BioCtrl(BIO*, int cmd, long, void*) { return cmd == BIO_CTRL_FLUSH ? 1 : 0; }

int BioCreate(BIO* bio) {
  BIO_set_init(bio, 1);
  return 1;
}

BIO_METHOD* SocketMethod() {
  static BIO_METHOD* method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "qvx socket");
    BIO_meth_set_write(m, &BioWrite);
    BIO_meth_set_read(m, &BioRead);
    BIO_meth_set_ctrl(m, &BioCtrl);
    BIO_meth_set_create(m, &BioCreate);
    return m;
  }();
  return method;
}

}  // namespace

struct TlsStream::Impl : VerifyState {
  SSL_CTX* ctx = nullptr;
  SSL* ssl = nullptr;
  in_addr addr4{};
  in6_addr addr6{};
  ~Impl() {
    if (ssl) SSL_free(ssl);
    if (ctx) SSL_CTX_free(ctx);
  }
};

namespace {

// Lets a refused chain through only when its leaf was accepted for this
// host; otherwise remembers the first refusal and its leaf.
int Verify(int ok, X509_STORE_CTX* store) {
  SSL* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  auto* impl = static_cast<VerifyState*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), g_exIndex));
  if (ok || impl == nullptr) return ok;
  STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(store);
  X509* leaf = chain != nullptr && sk_X509_num(chain) > 0 ? sk_X509_value(chain, 0) : X509_STORE_CTX_get0_cert(store);
  const std::string sha = leaf != nullptr ? Fingerprint(leaf) : std::string();
  if (!sha.empty() && !impl->acceptLeaf.empty() && sha == impl->acceptLeaf) return 1;
  std::lock_guard<std::mutex> lock(g_mu);
  if (!sha.empty() && g_accepted.count(KeyOf(impl->host, sha))) return 1;
  if (impl->certFailure == 0) {
    impl->certFailure = CodeOf(X509_STORE_CTX_get_error(store));
    impl->refusedSha256 = sha;
    if (leaf != nullptr) {
      impl->refusedPem = Pem(leaf);
      impl->refusedSubject = Subject(leaf);
    }
    if (leaf != nullptr) {
      CertificateInfo info{impl->host, Subject(leaf), sha, Pem(leaf), KeyOf(impl->host, sha)};
      g_offered.insert(info.key);
      g_refused[impl->certFailure] = info;
    }
  }
  return 0;
}

}  // namespace

void SetExtraTrustAnchorFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_extraAnchor = path;
}

void SetExtraCodeSigningAnchorFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_extraCodeSigningAnchor = path;
}

std::string ExtraCodeSigningAnchorFile() {
  std::lock_guard<std::mutex> lock(g_mu);
  return g_extraCodeSigningAnchor;
}

bool GetCertificate(std::uint32_t code, CertificateInfo& out) {
  std::lock_guard<std::mutex> lock(g_mu);
  auto it = g_refused.find(code);
  if (it == g_refused.end()) return false;
  out = it->second;
  return true;
}

void SetActionForCert(const std::string& key, bool accept) {
  std::lock_guard<std::mutex> lock(g_mu);
  if (!g_offered.count(key)) return;
  if (accept)
    g_accepted.insert(key);
  else
    g_accepted.erase(key);
}

void ResetTrustForTesting() {
  std::lock_guard<std::mutex> lock(g_mu);
  g_extraAnchor.clear();
  g_extraCodeSigningAnchor.clear();
  g_refused.clear();
  g_offered.clear();
  g_accepted.clear();
}

TlsStream::TlsStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TlsStream::~TlsStream() = default;

namespace {

void InitIndex() {
  static std::once_flag once;
  std::call_once(once, [] { g_exIndex = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr); });
}

}  // namespace

bool PrepareClientContext(SSL_CTX* ctx, VerifyState* state) {
  InitIndex();
  if (ctx == nullptr || state == nullptr) return false;
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  if (SSL_CTX_set_default_verify_paths(ctx) != 1) return false;
  std::string anchor;
  {
    std::lock_guard<std::mutex> lock(g_mu);
    anchor = g_extraAnchor;
  }
  if (!anchor.empty()) SSL_CTX_load_verify_locations(ctx, anchor.c_str(), nullptr);
  SSL_CTX_set_ex_data(ctx, g_exIndex, state);
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, &Verify);
  X509_VERIFY_PARAM* param = SSL_CTX_get0_param(ctx);
  in6_addr a6;
  in_addr a4;
  if (inet_pton(AF_INET, state->host.c_str(), &a4) == 1 || inet_pton(AF_INET6, state->host.c_str(), &a6) == 1)
    return X509_VERIFY_PARAM_set1_ip_asc(param, state->host.c_str()) == 1;
  // Names come from subjectAltName only, as browsers take them: a common
  // name alone names no host.
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS | X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
  return X509_VERIFY_PARAM_set1_host(param, state->host.c_str(), 0) == 1;
}

std::unique_ptr<TlsStream> TlsStream::Client(int fd, const std::string& host) {
  auto impl = std::make_unique<Impl>();
  impl->host = host;
  impl->ctx = SSL_CTX_new(TLS_client_method());
  if (!PrepareClientContext(impl->ctx, impl.get())) return nullptr;
  impl->ssl = SSL_new(impl->ctx);
  if (impl->ssl == nullptr) return nullptr;
  BIO* bio = BIO_new(SocketMethod());
  if (bio == nullptr) return nullptr;
  BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
  SSL_set_bio(impl->ssl, bio, bio);
  if (inet_pton(AF_INET, host.c_str(), &impl->addr4) != 1 && inet_pton(AF_INET6, host.c_str(), &impl->addr6) != 1)
    SSL_set_tlsext_host_name(impl->ssl, host.c_str());
  SSL_set_connect_state(impl->ssl);
  return std::unique_ptr<TlsStream>(new TlsStream(std::move(impl)));
}

TlsStream::Io TlsStream::Handshake() {
  ERR_clear_error();
  const int rc = SSL_do_handshake(impl_->ssl);
  if (rc == 1) return Io::kDone;
  switch (SSL_get_error(impl_->ssl, rc)) {
    case SSL_ERROR_WANT_READ:
      return Io::kWantRead;
    case SSL_ERROR_WANT_WRITE:
      return Io::kWantWrite;
    default:
      failure_ = impl_->certFailure != 0 ? impl_->certFailure : kTlsHandshakeFailed;
      return Io::kFailed;
  }
}

TlsStream::Io TlsStream::Read(std::uint8_t* buf, std::size_t n, std::size_t& got) {
  got = 0;
  ERR_clear_error();
  if (SSL_read_ex(impl_->ssl, buf, n, &got) == 1) return Io::kDone;
  switch (SSL_get_error(impl_->ssl, 0)) {
    case SSL_ERROR_WANT_READ:
      return Io::kWantRead;
    case SSL_ERROR_WANT_WRITE:
      return Io::kWantWrite;
    case SSL_ERROR_ZERO_RETURN:
      return Io::kClosed;
    default:
      return Io::kFailed;
  }
}

TlsStream::Io TlsStream::Write(const std::uint8_t* buf, std::size_t n, std::size_t& put) {
  put = 0;
  ERR_clear_error();
  if (SSL_write_ex(impl_->ssl, buf, n, &put) == 1) return Io::kDone;
  switch (SSL_get_error(impl_->ssl, 0)) {
    case SSL_ERROR_WANT_READ:
      return Io::kWantRead;
    case SSL_ERROR_WANT_WRITE:
      return Io::kWantWrite;
    default:
      return Io::kFailed;
  }
}

bool TlsStream::HasPending() const { return SSL_has_pending(impl_->ssl) == 1; }

}  // namespace platform::net
