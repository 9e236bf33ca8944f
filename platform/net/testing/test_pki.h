// Certificates made at test time: a CA, and leaf certificates for loopback
// servers that are valid, expired, for the wrong host, or from an issuer
// nobody trusts; each written as PEM into a private folder. Plus a TLS
// server on the test thread's run loop that serves one of them, records
// what it reads and answers with scripted bytes.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/run_loop.h"

namespace net_testing {

struct KeyPair {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  KeyPair() = default;
  KeyPair(const KeyPair&) = delete;
  KeyPair& operator=(const KeyPair&) = delete;
  ~KeyPair() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

inline EVP_PKEY* NewKey() { return EVP_EC_gen("P-256"); }

inline void AddExt(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (ext == nullptr) throw std::runtime_error("extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A certificate for cn; self-signed when issuer is null. Validity in
// seconds from now.
inline std::unique_ptr<KeyPair> Make(const char* cn, const KeyPair* issuer, long notBefore, long notAfter,
                                     const char* san, bool ca) {
  auto kp = std::make_unique<KeyPair>();
  kp->key = NewKey();
  kp->cert = X509_new();
  static long serial = 1;
  X509_set_version(kp->cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(kp->cert), serial++);
  X509_gmtime_adj(X509_getm_notBefore(kp->cert), notBefore);
  X509_gmtime_adj(X509_getm_notAfter(kp->cert), notAfter);
  X509_set_pubkey(kp->cert, kp->key);
  X509_NAME* name = X509_get_subject_name(kp->cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
  X509* issuerCert = issuer ? issuer->cert : kp->cert;
  X509_set_issuer_name(kp->cert, X509_get_subject_name(issuerCert));
  AddExt(kp->cert, issuerCert, NID_basic_constraints, ca ? "critical,CA:TRUE" : "CA:FALSE");
  if (ca) AddExt(kp->cert, issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
  if (san) AddExt(kp->cert, issuerCert, NID_subject_alt_name, san);
  X509_sign(kp->cert, issuer ? issuer->key : kp->key, EVP_sha256());
  return kp;
}

inline void WritePem(const std::string& path, X509* cert) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("pem");
  PEM_write_X509(f, cert);
  std::fclose(f);
}

class TestPki {
 public:
  TestPki() {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/qvx-pki-XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp");
    dir = tmpl;
    ca = Make("QVX Test CA", nullptr, -3600, 86400, nullptr, true);
    other = Make("Untrusted CA", nullptr, -3600, 86400, nullptr, true);
    valid = Make("localhost", ca.get(), -3600, 86400, "DNS:localhost,IP:127.0.0.1", false);
    expired = Make("localhost", ca.get(), -7200, -3600, "DNS:localhost,IP:127.0.0.1", false);
    wrongHost = Make("other.example", ca.get(), -3600, 86400, "DNS:other.example", false);
    unknownIssuer = Make("localhost", other.get(), -3600, 86400, "DNS:localhost,IP:127.0.0.1", false);
    caFile = dir + "/ca.pem";
    WritePem(caFile, ca->cert);
  }
  ~TestPki() {
    ::unlink(caFile.c_str());
    ::rmdir(dir.c_str());
  }

  std::string dir;
  std::string caFile;
  std::unique_ptr<KeyPair> ca, other, valid, expired, wrongHost, unknownIssuer;
};

// Serves TLS with one certificate on a free loopback port, to any number
// of connections. reply, when set, sees everything a connection has read
// so far and answers the bytes to send on it.
class TlsServer {
 public:
  using Reply = std::function<std::string(const std::string& readSoFar)>;

  struct Conn {
    int fd = -1;
    SSL* ssl = nullptr;
    platform::RunLoop::SourceId src = 0;
    std::string read;
    bool handshakeDone = false;
    bool peerClosed = false;
  };

  explicit TlsServer(const KeyPair& kp) {
    // The server's own writes to a client that went away.
    ::signal(SIGPIPE, SIG_IGN);
    m_ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(m_ctx, kp.cert);
    SSL_CTX_use_PrivateKey(m_ctx, kp.key);
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(m_fd, 8);
    socklen_t len = sizeof a;
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    m_src = platform::RunLoop::Current().AddFdSource(m_fd, platform::RunLoop::kReadable, [this](int) { Accept(); });
  }
  ~TlsServer() {
    platform::RunLoop::Current().RemoveFdSource(m_src);
    for (auto& c : conns) Drop(*c);
    ::close(m_fd);
    SSL_CTX_free(m_ctx);
  }

  std::uint16_t port = 0;
  std::vector<std::unique_ptr<Conn>> conns;
  Reply reply;

  // The first connection's bytes (empty before one).
  const std::string& read() const {
    static const std::string none;
    return conns.empty() ? none : conns.front()->read;
  }
  // Sends on the newest connection now.
  void Send(const std::string& bytes) {
    if (!conns.empty() && conns.back()->ssl != nullptr)
      SSL_write(conns.back()->ssl, bytes.data(), static_cast<int>(bytes.size()));
  }
  // Ends every connection (a TLS close, then the socket).
  void CloseAll() {
    for (auto& c : conns) {
      if (c->ssl != nullptr) SSL_shutdown(c->ssl);
      Drop(*c);
    }
  }

 private:
  void Drop(Conn& c) {
    if (c.src) platform::RunLoop::Current().RemoveFdSource(c.src);
    c.src = 0;
    if (c.ssl) SSL_free(c.ssl);
    c.ssl = nullptr;
    if (c.fd >= 0) ::close(c.fd);
    c.fd = -1;
  }
  void Accept() {
    const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK);
    if (fd < 0) return;
    // Small answers go out at once, not after the peer's delayed ACK.
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    conns.push_back(std::make_unique<Conn>());
    Conn* c = conns.back().get();
    c->fd = fd;
    c->ssl = SSL_new(m_ctx);
    SSL_set_fd(c->ssl, fd);
    SSL_set_accept_state(c->ssl);
    c->src = platform::RunLoop::Current().AddFdSource(fd, platform::RunLoop::kReadable, [this, c](int) { Step(*c); });
    Step(*c);
  }
  void Step(Conn& c) {
    if (c.ssl == nullptr) return;
    if (!c.handshakeDone) {
      ERR_clear_error();
      if (SSL_do_handshake(c.ssl) != 1) {
        const int e = SSL_get_error(c.ssl, 0);
        if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) Drop(c);
        return;
      }
      c.handshakeDone = true;
    }
    char buf[4096];
    for (;;) {
      ERR_clear_error();  // a client's refusal on this thread leaves its errors
      const int n = SSL_read(c.ssl, buf, sizeof buf);
      if (n > 0) {
        c.read.append(buf, n);
        continue;
      }
      const int e = SSL_get_error(c.ssl, n);
      if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) break;
      c.peerClosed = true;
      Drop(c);
      return;
    }
    if (reply) {
      const std::string out = reply(c.read);
      if (!out.empty()) SSL_write(c.ssl, out.data(), static_cast<int>(out.size()));
    }
  }

  SSL_CTX* m_ctx;
  int m_fd;
  platform::RunLoop::SourceId m_src;
};

}  // namespace net_testing
