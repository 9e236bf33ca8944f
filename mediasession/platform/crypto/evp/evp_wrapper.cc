#include "mediasession/platform/crypto/evp/evp_wrapper.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <climits>
#include <cstring>

namespace evpwrap {
namespace {

const EVP_MD* MdOf(Digest d) {
  switch (d) {
    case Digest::kMd5: return EVP_md5();
    case Digest::kSha1: return EVP_sha1();
    case Digest::kSha256: return EVP_sha256();
  }
  return nullptr;
}

const EVP_CIPHER* CipherOf(AesMode mode, std::size_t key_len) {
  const bool cbc = mode == AesMode::kCbc;
  if (mode == AesMode::kEcb) {
    switch (key_len) {
      case 16: return EVP_aes_128_ecb();
      case 24: return EVP_aes_192_ecb();
      case 32: return EVP_aes_256_ecb();
      default: return nullptr;
    }
  }
  switch (key_len) {
    case 16: return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ofb();
    case 24: return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ofb();
    case 32: return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ofb();
    default: return nullptr;
  }
}

}  // namespace

std::size_t DigestSize(Digest d) {
  switch (d) {
    case Digest::kMd5: return kMd5Size;
    case Digest::kSha1: return kSha1Size;
    case Digest::kSha256: return kSha256Size;
  }
  return 0;
}

bool DigestBytes(Digest d, const std::uint8_t* data, std::size_t len, std::uint8_t* out) {
  if (!out || (!data && len != 0)) return false;
  static const std::uint8_t kEmpty = 0;
  unsigned int n = 0;
  return EVP_Digest(data ? data : &kEmpty, len, out, &n, MdOf(d), nullptr) == 1 &&
         n == DigestSize(d);
}

namespace {

bool HmacWith(const EVP_MD* md, std::size_t size, const std::uint8_t* key, std::size_t key_len,
              const std::uint8_t* data, std::size_t len, std::uint8_t* out) {
  if (!out || (!data && len != 0) || (!key && key_len != 0) || key_len > INT_MAX) return false;
  static const std::uint8_t kEmpty = 0;
  unsigned int n = 0;
  return HMAC(md, key ? key : &kEmpty, static_cast<int>(key_len), data ? data : &kEmpty, len, out, &n) !=
             nullptr &&
         n == size;
}

}  // namespace

bool HmacSha256(const std::uint8_t* key, std::size_t key_len, const std::uint8_t* data,
                std::size_t len, std::uint8_t* out) {
  return HmacWith(EVP_sha256(), kSha256Size, key, key_len, data, len, out);
}

bool HmacSha1(const std::uint8_t* key, std::size_t key_len, const std::uint8_t* data, std::size_t len,
              std::uint8_t* out) {
  return HmacWith(EVP_sha1(), kSha1Size, key, key_len, data, len, out);
}

bool RandomBytes(std::uint8_t* out, std::size_t len) {
  if (!out || len > INT_MAX) return false;
  return RAND_bytes(out, static_cast<int>(len)) == 1;
}

void RandomAdd(const void* data, std::size_t len, double entropy) {
  if (data && len <= INT_MAX) RAND_add(data, static_cast<int>(len), entropy);
}

bool ConstantTimeEqual(const void* a, const void* b, std::size_t len) {
  return CRYPTO_memcmp(a, b, len) == 0;
}

void ClearErrors() { ERR_clear_error(); }

bool AesKeyLengthValid(std::size_t key_len) { return CipherOf(AesMode::kCbc, key_len) != nullptr; }

AesCipher::AesCipher() : ctx_(EVP_CIPHER_CTX_new()) {}

AesCipher::~AesCipher() { EVP_CIPHER_CTX_free(static_cast<EVP_CIPHER_CTX*>(ctx_)); }

bool AesCipher::Init(AesMode mode, bool encrypt, const std::uint8_t* key, std::size_t key_len) {
  ready_ = false;
  auto* ctx = static_cast<EVP_CIPHER_CTX*>(ctx_);
  const bool chained = mode == AesMode::kCbc && !encrypt;
  const EVP_CIPHER* cipher = CipherOf(chained ? AesMode::kEcb : mode, key_len);
  if (!ctx || !cipher || !key) return false;
  if (EVP_CipherInit_ex(ctx, cipher, nullptr, key, nullptr, encrypt ? 1 : 0) != 1) return false;
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  mode_ = mode;
  chained_ = chained;
  ready_ = true;
  return true;
}

bool AesCipher::Run(const std::uint8_t* iv, const std::uint8_t* in, std::size_t len,
                    std::uint8_t* out) {
  auto* ctx = static_cast<EVP_CIPHER_CTX*>(ctx_);
  if (!ready_ || !iv || !out || (!in && len != 0) || len > INT_MAX) return false;
  if (mode_ != AesMode::kOfb && len % kAesBlock != 0) return false;
  if (mode_ == AesMode::kEcb) {
    // No chain and no padding: whole blocks go straight through the cipher,
    // without the update's buffering (a block at a time is its common use).
    return len == 0 || EVP_Cipher(ctx, out, in, static_cast<unsigned int>(len)) > 0;
  }
  if (chained_) {
    if (len == 0) return true;
    // Each plain block is its cipher block decrypted, XOR the cipher block
    // before it (the IV before the first).
    const std::uint8_t* cipher_text = in;
    if (in == out) {
      scratch_.assign(in, in + len);
      cipher_text = scratch_.data();
    }
    if (EVP_Cipher(ctx, out, cipher_text, static_cast<unsigned int>(len)) <= 0) return false;
    // Two words a block: the compiler cannot widen a byte loop itself, as
    // out may alias the chain it reads.
    const std::uint8_t* before = iv;
    for (std::size_t b = 0; b < len; b += kAesBlock) {
      std::uint64_t p[2], c[2];
      std::memcpy(p, out + b, kAesBlock);
      std::memcpy(c, before, kAesBlock);
      p[0] ^= c[0];
      p[1] ^= c[1];
      std::memcpy(out + b, p, kAesBlock);
      before = cipher_text + b;
    }
    return true;
  }
  // A new IV restarts the chain and keeps the key schedule.
  if (EVP_CipherInit_ex(ctx, nullptr, nullptr, nullptr, iv, -1) != 1) return false;
  int n = 0;
  if (len != 0 && EVP_CipherUpdate(ctx, out, &n, in, static_cast<int>(len)) != 1) return false;
  int tail = 0;
  if (EVP_CipherFinal_ex(ctx, out + n, &tail) != 1) return false;
  return static_cast<std::size_t>(n) + static_cast<std::size_t>(tail) == len;
}

bool AesCipher::Block(const std::uint8_t* in, std::uint8_t* out) {
  return ready_ && mode_ == AesMode::kEcb &&
         EVP_Cipher(static_cast<EVP_CIPHER_CTX*>(ctx_), out, in, static_cast<unsigned int>(kAesBlock)) > 0;
}

bool AesCrypt(AesMode mode, bool encrypt, const std::uint8_t* key, std::size_t key_len,
              const std::uint8_t* iv, const std::uint8_t* in, std::size_t len, std::uint8_t* out) {
  AesCipher c;
  return c.Init(mode, encrypt, key, key_len) && c.Run(iv, in, len, out);
}

namespace {

int SinkWrite(BIO* bio, const char* text, int len) {
  auto write = reinterpret_cast<ErrorSinkWrite>(BIO_get_data(bio));
  if (text == nullptr || len < 0) return 0;
  if (write) write(text, static_cast<std::size_t>(len));
  return len;
}
int SinkPuts(BIO* bio, const char* text) {
  return text ? SinkWrite(bio, text, static_cast<int>(std::strlen(text))) : 0;
}
int SinkRead(BIO*, char*, int) { return -1; }
int SinkGets(BIO*, char*, int) { return -1; }
long SinkCtrl(BIO* bio, int cmd, long num, void*) {
  switch (cmd) {
    case BIO_CTRL_FLUSH:
    case BIO_CTRL_DUP: return 1;
    case BIO_CTRL_SET_CLOSE: BIO_set_shutdown(bio, static_cast<int>(num)); return 0;
    case BIO_CTRL_GET_CLOSE: return BIO_get_shutdown(bio);
    default: return 0;
  }
}
int SinkCreate(BIO* bio) {
  BIO_set_init(bio, 1);
  BIO_set_data(bio, nullptr);
  BIO_clear_flags(bio, ~0);
  return 1;
}
int SinkDestroy(BIO* bio) {
  if (bio == nullptr) return 0;
  if (BIO_get_shutdown(bio)) {
    BIO_set_data(bio, nullptr);
    BIO_set_init(bio, 0);
    BIO_clear_flags(bio, ~0);
  }
  return 1;
}

BIO_METHOD* SinkMethods() {
  static BIO_METHOD* methods = [] {
    BIO_METHOD* m = BIO_meth_new(0x402, "CM_ERRTRACE_BIO");
    if (m) {
      BIO_meth_set_write(m, SinkWrite);
      BIO_meth_set_puts(m, SinkPuts);
      BIO_meth_set_read(m, SinkRead);
      BIO_meth_set_gets(m, SinkGets);
      BIO_meth_set_ctrl(m, SinkCtrl);
      BIO_meth_set_create(m, SinkCreate);
      BIO_meth_set_destroy(m, SinkDestroy);
    }
    return m;
  }();
  return methods;
}

}  // namespace

void* NewErrorSink(ErrorSinkWrite write) {
  BIO_METHOD* m = SinkMethods();
  BIO* bio = m ? BIO_new(m) : nullptr;
  if (bio) BIO_set_data(bio, reinterpret_cast<void*>(write));
  return bio;
}

void FreeErrorSink(void* bio) {
  if (bio) BIO_free(static_cast<BIO*>(bio));
}

void PrintErrors(void* bio) {
  if (bio) ERR_print_errors(static_cast<BIO*>(bio));
}

}  // namespace evpwrap

namespace evpwrap {

bignum_st* NewBigNum() { return BN_new(); }

void FreeBigNum(bignum_st* bn) { BN_free(bn); }

bool BigNumWords(const bignum_st* bn, std::vector<std::uint32_t>& words, bool& negative, int& flags) {
  if (!bn) return false;
  const int bytes = BN_num_bytes(bn);
  std::vector<unsigned char> le(static_cast<std::size_t>((bytes + 3) / 4 * 4));
  if (!le.empty() && BN_bn2lebinpad(bn, le.data(), static_cast<int>(le.size())) < 0) return false;
  words.assign(le.size() / 4, 0);
  for (std::size_t i = 0; i < words.size(); ++i) {
    words[i] = std::uint32_t{le[4 * i]} | std::uint32_t{le[4 * i + 1]} << 8 | std::uint32_t{le[4 * i + 2]} << 16 |
               std::uint32_t{le[4 * i + 3]} << 24;
  }
  negative = BN_is_negative(bn) != 0;
  flags = BN_get_flags(bn, ~0);
  return true;
}

bool SetBigNumWords(bignum_st* bn, const std::uint32_t* words, std::size_t n, bool negative) {
  if (!bn || (!words && n != 0) || n > INT_MAX / 4) return false;
  std::vector<unsigned char> le(n * 4);
  for (std::size_t i = 0; i < n; ++i) {
    for (int b = 0; b < 4; ++b) le[4 * i + b] = static_cast<unsigned char>(words[i] >> (8 * b));
  }
  if (!BN_lebin2bn(le.data(), static_cast<int>(le.size()), bn)) return false;
  BN_set_negative(bn, negative ? 1 : 0);
  return true;
}

DigestStream::DigestStream() = default;
DigestStream::~DigestStream() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_)); }

bool DigestStream::Init(Digest d) {
  if (!ctx_) ctx_ = EVP_MD_CTX_new();
  if (!ctx_) return false;
  const EVP_MD* md = d == Digest::kMd5 ? EVP_md5() : d == Digest::kSha1 ? EVP_sha1() : EVP_sha256();
  return EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(ctx_), md, nullptr) == 1;
}

bool DigestStream::Update(const std::uint8_t* data, std::size_t len) {
  if (!ctx_) return false;
  return len == 0 || EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx_), data, len) == 1;
}

bool DigestStream::Final(std::uint8_t* out) {
  if (!ctx_) return false;
  unsigned int n = 0;
  return EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(ctx_), out, &n) == 1;
}

bool Base64Decode(const char* text, std::size_t len, std::vector<std::uint8_t>& out) {
  out.clear();
  if (!text || len == 0 || len > (1u << 30) || len % 4 != 0) return false;
  out.resize(len / 4 * 3);
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text), static_cast<int>(len));
  if (n < 0) {
    out.clear();
    return false;
  }
  // EVP_DecodeBlock counts the padding as zero bytes.
  size_t pad = (text[len - 1] == '=') + (len > 1 && text[len - 2] == '=');
  out.resize(static_cast<size_t>(n) - pad);
  return true;
}

}  // namespace evpwrap
