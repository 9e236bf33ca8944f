#include "gpc/common/verify/file_digest.h"

#include <fcntl.h>
#include <unistd.h>

#include "gpc/common/verify/crypto_wrapper.h"

namespace {

std::string DigestOfFile(const std::string& path, int kind, size_t size) {
  CryptoWrapper& c = CryptoWrapper::sharedInstance();
  if (!c.DigestBegin || !c.DigestUpdate || !c.DigestEnd) return "";
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "";
  void* state = c.DigestBegin(kind);
  // Larger reads than the 4 KiB the digest needs: the per-read cost of
  // small blocks, not the digest, dominated large packages.
  std::vector<uint8_t> buffer(256 * 1024);
  uint8_t* block = buffer.data();
  bool ok = state != nullptr;
  size_t total = 0;
  while (ok) {
    ssize_t n = read(fd, block, buffer.size());
    if (n < 0) ok = false;
    if (n <= 0) break;
    total += static_cast<size_t>(n);
    ok = c.DigestUpdate(state, block, static_cast<size_t>(n));
  }
  close(fd);
  uint8_t digest[32];
  if (!state) return "";
  if (!c.DigestEnd(state, digest) || !ok || total == 0) return "";
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

}  // namespace

std::string Sha1OfFile(const std::string& path) { return DigestOfFile(path, 0, 20); }
std::string Sha256OfFile(const std::string& path) { return DigestOfFile(path, 1, 32); }

std::vector<uint8_t> base64Decode(const std::string& text) {
  std::vector<uint8_t> out;
  CryptoWrapper& c = CryptoWrapper::sharedInstance();
  if (!c.Base64Decode || !c.Base64Decode(text.data(), text.size(), out)) out.clear();
  return out;
}
