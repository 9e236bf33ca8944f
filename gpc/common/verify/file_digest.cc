#include "gpc/common/verify/file_digest.h"

#include <fcntl.h>
#include <unistd.h>

#include "gpc/common/verify/crypto_wrapper.h"

namespace {

// Reads fd from its start with pread, so its offset stays where it was.
std::string DigestOfDescriptor(int fd, int kind, size_t size) {
  CryptoWrapper& c = CryptoWrapper::sharedInstance();
  if (fd < 0 || !c.DigestBegin || !c.DigestUpdate || !c.DigestEnd) return "";
  void* state = c.DigestBegin(kind);
  // Larger reads than the 4 KiB the digest needs: the per-read cost of
  // small blocks, not the digest, dominated large packages.
  std::vector<uint8_t> buffer(256 * 1024);
  uint8_t* block = buffer.data();
  bool ok = state != nullptr;
  size_t total = 0;
  while (ok) {
    ssize_t n = pread(fd, block, buffer.size(), static_cast<off_t>(total));
    if (n < 0) ok = false;
    if (n <= 0) break;
    total += static_cast<size_t>(n);
    ok = c.DigestUpdate(state, block, static_cast<size_t>(n));
  }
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

std::string DigestOfFile(const std::string& path, int kind, size_t size) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "";
  std::string out = DigestOfDescriptor(fd, kind, size);
  close(fd);
  return out;
}

}  // namespace

std::string Sha1OfFile(const std::string& path) { return DigestOfFile(path, 0, 20); }
std::string Sha256OfFile(const std::string& path) { return DigestOfFile(path, 1, 32); }
std::string Sha1OfDescriptor(int fd) { return DigestOfDescriptor(fd, 0, 20); }
std::string Sha256OfDescriptor(int fd) { return DigestOfDescriptor(fd, 1, 32); }

std::vector<uint8_t> base64Decode(const std::string& text) {
  std::vector<uint8_t> out;
  CryptoWrapper& c = CryptoWrapper::sharedInstance();
  if (!c.Base64Decode || !c.Base64Decode(text.data(), text.size(), out)) out.clear();
  return out;
}
