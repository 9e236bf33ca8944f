// Digests, HMAC, random bytes and AES over OpenSSL's EVP interface. Every
// operation answers whether it succeeded; on failure no output is promised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace evpwrap {

enum class Digest { kMd5, kSha1, kSha256 };

constexpr std::size_t kMd5Size = 16;
constexpr std::size_t kSha1Size = 20;
constexpr std::size_t kSha256Size = 32;
constexpr std::size_t kAesBlock = 16;

std::size_t DigestSize(Digest d);

// Writes DigestSize(d) bytes to out. len may be 0 (data may then be null).
bool DigestBytes(Digest d, const std::uint8_t* data, std::size_t len, std::uint8_t* out);

// Writes 32 bytes to out.
bool HmacSha256(const std::uint8_t* key, std::size_t key_len, const std::uint8_t* data,
                std::size_t len, std::uint8_t* out);

// Writes 20 bytes to out.
bool HmacSha1(const std::uint8_t* key, std::size_t key_len, const std::uint8_t* data,
              std::size_t len, std::uint8_t* out);

// Compares len bytes in a time that does not depend on where they differ.
bool ConstantTimeEqual(const void* a, const void* b, std::size_t len);

bool RandomBytes(std::uint8_t* out, std::size_t len);
void RandomAdd(const void* data, std::size_t len, double entropy);

// Drops whatever errors OpenSSL has queued on this thread.
void ClearErrors();

enum class AesMode { kCbc, kOfb, kEcb };

// True for 16, 24 and 32 bytes.
bool AesKeyLengthValid(std::size_t key_len);

// One AES key in one mode and direction, set up once and run many times,
// each run starting afresh from the IV it is given. CBC runs take whole
// blocks and add no padding; OFB runs take any length and undo themselves.
// ECB runs take whole blocks, ignore the IV and set nothing up again, for
// callers that chain a single block themselves. CBC decryption runs the
// key's ECB form and chains the blocks itself, so a run sets nothing up
// either (resetting a context's IV costs far more than a short packet's
// blocks).
class AesCipher {
 public:
  AesCipher();
  ~AesCipher();
  AesCipher(const AesCipher&) = delete;
  AesCipher& operator=(const AesCipher&) = delete;

  bool Init(AesMode mode, bool encrypt, const std::uint8_t* key, std::size_t key_len);
  // iv: 16 bytes. out may equal in; it receives len bytes.
  bool Run(const std::uint8_t* iv, const std::uint8_t* in, std::size_t len, std::uint8_t* out);
  // ECB only: one 16-byte block, in and out never null (the per-packet
  // form, without Run's checks). False when not set up for ECB.
  bool Block(const std::uint8_t* in, std::uint8_t* out);

 private:
  void* ctx_ = nullptr;  // EVP_CIPHER_CTX
  AesMode mode_ = AesMode::kCbc;
  bool ready_ = false;
  bool chained_ = false;               // CBC decryption through the ECB form
  std::vector<std::uint8_t> scratch_;  // the cipher text of an in-place chained run
};

// One-shot form of AesCipher.
bool AesCrypt(AesMode mode, bool encrypt, const std::uint8_t* key, std::size_t key_len,
              const std::uint8_t* iv, const std::uint8_t* in, std::size_t len, std::uint8_t* out);

}  // namespace evpwrap

namespace evpwrap {

// An OpenSSL BIO that hands every text written to it to `write`; reads
// fail. Flush and duplicate succeed, the close flag is kept.
using ErrorSinkWrite = void (*)(const char* text, std::size_t len);
void* NewErrorSink(ErrorSinkWrite write);
void FreeErrorSink(void* bio);
// Writes OpenSSL's queued errors on this thread to the sink.
void PrintErrors(void* bio);

}  // namespace evpwrap

struct bignum_st;

namespace evpwrap {

// OpenSSL big numbers as 32-bit words, least significant first, with their
// sign and flags.
bignum_st* NewBigNum();
void FreeBigNum(bignum_st* bn);
bool BigNumWords(const bignum_st* bn, std::vector<std::uint32_t>& words, bool& negative, int& flags);
bool SetBigNumWords(bignum_st* bn, const std::uint32_t* words, std::size_t n, bool negative);

// A digest fed piece by piece; Final writes DigestSize bytes and ends it.
class DigestStream {
 public:
  DigestStream();
  ~DigestStream();
  DigestStream(const DigestStream&) = delete;
  DigestStream& operator=(const DigestStream&) = delete;
  bool Init(Digest d);
  bool Update(const std::uint8_t* data, std::size_t len);
  bool Final(std::uint8_t* out);

 private:
  void* ctx_ = nullptr;  // EVP_MD_CTX
};

// Standard Base64 (RFC 4648 alphabet) of one text without line breaks;
// false when it does not decode.
bool Base64Decode(const char* text, std::size_t len, std::vector<std::uint8_t>& out);

}  // namespace evpwrap
