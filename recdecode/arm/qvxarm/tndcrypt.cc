/*
 * Wraps the AES, HMAC, HKDF, RSA and big number calls of evpwrap behind plain buffers and result
 * codes, with Base64 done by hand. Blobs are built in layers: getAesAndHMACKey derives two keys
 * through HKDF, BuildBlob encrypts and appends a MAC, and the version 5 functions add the Base64
 * text around it. Decryption undoes this from the outside in and compares the MAC before it
 * decrypts. Sizes come from PaddedSize and the Base64 size functions, which the calc functions
 * share with the encoders. The one piece of mutable shared state is the Base64 decode table,
 * filled on first use.
 */
#include "recdecode/arm/qvxarm/tndcrypt.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mediasession/platform/crypto/evp/evp_pki.h"
#include "mediasession/platform/crypto/evp/evp_wrapper.h"

namespace {

// The legacy vector, copied for every call so nothing can change it.
constexpr char kLegacyIv[17] = "Tb8qLw3Zn6Hs1Xv5";
constexpr int kBlock = 16;
constexpr int kIvSize = 16;
constexpr int kMacSize = 32;
// Version byte, IV and MAC around the ciphertext.
constexpr int kBlobOverhead = 1 + kIvSize + kMacSize;

// The next multiple of 16 strictly above n: 19 gives 32, and 16 gives 32 as well. There is thus at
// least one padding byte, which decryption relies on to find the end of the text.
int PaddedSize(int n) { return n - n % kBlock + kBlock; }

// The sign is tested before the cast, since a negative length would turn into a huge size_t.
bool KeyBytesValid(int len) { return len > 0 && evpwrap::AesKeyLengthValid(static_cast<size_t>(len)); }

// Serves both directions of the older interface, which has no padding and no output length. It
// reports each failure, bad arguments included, as TND_CRYPTO_FAILURE.
int LegacyCrypt(bool encrypt, const uint8_t* in, uint8_t* out, int n, const uint8_t* key, int keyBits) {
  if (in == nullptr || out == nullptr || key == nullptr || n < 0 || !KeyBytesValid(keyBits / 8)) {
    return TND_CRYPTO_FAILURE;
  }
  uint8_t iv[kIvSize];
  std::memcpy(iv, kLegacyIv, kIvSize);
  const size_t key_len = static_cast<size_t>(keyBits / 8);
  if (!encrypt) {
    if (n % kBlock != 0) return TND_CRYPTO_FAILURE;
    return evpwrap::AesCrypt(evpwrap::AesMode::kCbc, false, key, key_len, iv, in, static_cast<size_t>(n), out)
               ? TND_OK
               : TND_CRYPTO_FAILURE;
  }
  // The last partial block goes zero-filled, as the next block of the chain.
  const int rounded = (n + kBlock - 1) / kBlock * kBlock;
  // For n = 19 this is (19 + 15) / 16 * 16 = 32, while 16 stays 16, so a full block gets no extra
  // one. The copy supplies the zeros without reading past the end of the caller's input.
  std::vector<uint8_t> plain(static_cast<size_t>(rounded), 0);
  if (n > 0) std::memcpy(plain.data(), in, static_cast<size_t>(n));
  // Empty input succeeds and leaves the output untouched.
  if (rounded == 0) return TND_OK;
  return evpwrap::AesCrypt(evpwrap::AesMode::kCbc, true, key, key_len, iv, plain.data(), plain.size(), out)
             ? TND_OK
             : TND_CRYPTO_FAILURE;
}

}  // namespace

int tnd_AES_encrypt(const uint8_t* in, uint8_t* out, int n, const uint8_t* key) {
  return tnd_AES_encrypt_ex(in, out, n, key, 256);
}

int tnd_AES_decrypt(const uint8_t* in, uint8_t* out, int n, const uint8_t* key) {
  return tnd_AES_decrypt_ex(in, out, n, key, 256);
}

int tnd_AES_encrypt_ex(const uint8_t* in, uint8_t* out, int n, const uint8_t* key, int keyBits) {
  return LegacyCrypt(true, in, out, n, key, keyBits);
}

int tnd_AES_decrypt_ex(const uint8_t* in, uint8_t* out, int n, const uint8_t* key, int keyBits) {
  return LegacyCrypt(false, in, out, n, key, keyBits);
}

// For exact multiples this is one block more than the legacy cipher writes, and exactly what
// tnd_AES_encrypt_xx needs.
int tnd_AES_calc_encrypt_buf_size(int n) { return PaddedSize(n); }

int tnd_AES_encrypt_xx(const uint8_t* in, int n, uint8_t* out, unsigned int& outLen, const uint8_t* key, int keyLen,
                       const uint8_t* iv, int ivLen) {
  // A null input is accepted when n is 0; the result is then a single block of padding.
  if (out == nullptr || iv == nullptr || ivLen != kIvSize || n < 0 || (in == nullptr && n > 0)) {
    return TND_BAD_ARGUMENT;
  }
  if (key == nullptr || !KeyBytesValid(keyLen)) return TND_CRYPTO_FAILURE;
  const int size = PaddedSize(n);
  // outLen holds the capacity on entry and is checked before anything is written to out.
  if (outLen < static_cast<unsigned int>(size)) return TND_BAD_ARGUMENT;
  // The whole buffer is filled with the padding value and the text is copied over its front. For n
  // = 20 the size is 32, so the last 12 bytes keep the value 12.
  std::vector<uint8_t> plain(static_cast<size_t>(size), static_cast<uint8_t>(size - n));
  if (n > 0) std::memcpy(plain.data(), in, static_cast<size_t>(n));
  uint8_t chain[kIvSize];
  std::memcpy(chain, iv, kIvSize);
  if (!evpwrap::AesCrypt(evpwrap::AesMode::kCbc, true, key, static_cast<size_t>(keyLen), chain, plain.data(),
                         plain.size(), out)) {
    return TND_CRYPTO_FAILURE;
  }
  outLen = static_cast<unsigned int>(size);
  return TND_OK;
}

int tnd_AES_decrypt_xx(const uint8_t* in, int n, uint8_t* out, unsigned int& outLen, const uint8_t* key, int keyLen,
                       const uint8_t* iv, int ivLen) {
  // The ciphertext is decrypted straight into out, padding included, so the capacity must cover n
  // and not just the text that remains.
  if (out == nullptr || in == nullptr || n <= 0 || n % kBlock != 0 || outLen < static_cast<unsigned int>(n) ||
      iv == nullptr || ivLen != kIvSize) {
    return TND_BAD_ARGUMENT;
  }
  if (key == nullptr || !KeyBytesValid(keyLen)) return TND_CRYPTO_FAILURE;
  uint8_t chain[kIvSize];
  std::memcpy(chain, iv, kIvSize);
  if (!evpwrap::AesCrypt(evpwrap::AesMode::kCbc, false, key, static_cast<size_t>(keyLen), chain, in,
                         static_cast<size_t>(n), out)) {
    return TND_CRYPTO_FAILURE;
  }
  // The last byte says how many bytes to drop: 32 bytes ending in 12 leave 20. By now out has been
  // written, but outLen is set only after all padding bytes agree, so callers must go by the
  // result code.
  const int pad = out[n - 1];
  if (pad < 1 || pad > kBlock) return TND_CRYPTO_FAILURE;
  for (int i = n - pad; i < n; ++i) {
    if (out[i] != pad) return TND_CRYPTO_FAILURE;
  }
  outLen = static_cast<unsigned int>(n - pad);
  return TND_OK;
}

// --- AES+HMAC blobs --------------------------------------------------------

namespace {

// Only the low byte counts, because the blob stores the version in a single byte: 0x105 is taken
// as 5.
bool BlobVersion(int version) { return (version & 0xFF) == 3 || (version & 0xFF) == 5; }

// version, IV, ciphertext, MAC over all three.
int BuildBlob(const uint8_t* in, int n, const uint8_t* aesKey, int aesKeyLen, const uint8_t* hmacKey,
              int hmacKeyLen, const uint8_t* iv, int version, std::vector<uint8_t>& blob) {
  // A negative n is sized as 0 here, so the buffer is valid, and tnd_AES_encrypt_xx then refuses
  // it.
  const int cipher = PaddedSize(std::max(n, 0));
  blob.assign(static_cast<size_t>(cipher + kBlobOverhead), 0);
  blob[0] = static_cast<uint8_t>(version);
  // Reads 16 bytes unchecked, so callers must have tested the vector and its length beforehand.
  std::memcpy(blob.data() + 1, iv, kIvSize);
  unsigned int written = static_cast<unsigned int>(cipher);
  const int result = tnd_AES_encrypt_xx(in, n, blob.data() + 1 + kIvSize, written, aesKey, aesKeyLen, iv, kIvSize);
  if (result != TND_OK) return result;
  // The MAC covers everything in front of it, so a change to the version or the vector is detected
  // just like one in the ciphertext.
  const size_t signed_part = blob.size() - kMacSize;
  if (hmacKeyLen < 0 || (hmacKey == nullptr && hmacKeyLen > 0) ||
      !evpwrap::HmacSha256(hmacKey, static_cast<size_t>(hmacKeyLen), blob.data(), signed_part,
                           blob.data() + signed_part)) {
    return TND_CRYPTO_FAILURE;
  }
  return TND_OK;
}

}  // namespace

// Sized for the Base64 text: 29 bytes pad to 32, with the overhead 81, which gives 112. The
// unencoded blob of tnd_AES_HMAC_encrypt is smaller and fits too.
int tnd_AES_HMAC_calc_encrypt_buf_size(int version, int n) {
  if (!BlobVersion(version)) return 0;
  return base64_calc_encode_buf_size(PaddedSize(n) + kBlobOverhead);
}

int tnd_AES_HMAC_calc_decrypt_buf_size(const char* text, int len) {
  if (text == nullptr || len <= 64) return 0;
  uint8_t head[3];
  // One group of four characters gives three bytes, enough to see the version without decoding the
  // rest.
  base64_decode(text, 4, head, sizeof head);
  if (head[0] != 3 && head[0] != 5) return 0;
  const int d = len / 4 * 3;
  // The smallest blob is 1 + 16 + 16 + 32 = 65 bytes, as even an empty text has one block of
  // ciphertext.
  if (d < 65) return 0;
  // An upper bound, since a final "=" is still counted as a byte: a 65-byte blob makes 88
  // characters, d is 66 and the result 17, though 16 would do.
  return d - 49;
}

int tnd_AES_HMAC_encrypt(const uint8_t* in, int n, uint8_t* out, unsigned int& outLen, const uint8_t* aesKey,
                         int aesKeyLen, const uint8_t* hmacKey, int hmacKeyLen, const uint8_t* iv, int ivLen,
                         int version) {
  if (iv == nullptr || ivLen != kIvSize || out == nullptr) return TND_BAD_ARGUMENT;
  std::vector<uint8_t> blob;
  const int result = BuildBlob(in, n, aesKey, aesKeyLen, hmacKey, hmacKeyLen, iv, version, blob);
  if (result != TND_OK) return result;
  // The blob is built apart and copied when it fits, so a failed call leaves out and outLen as
  // they were.
  if (outLen < blob.size()) return TND_BAD_ARGUMENT;
  std::memcpy(out, blob.data(), blob.size());
  outLen = static_cast<unsigned int>(blob.size());
  return TND_OK;
}

int tnd_AES_HMAC_encrypt_v5(const uint8_t* in, int n, char* out, unsigned int& outLen, const uint8_t* keyMaterial,
                            int keyMaterialLen, const uint8_t* iv, int ivLen, int version) {
  if ((version & 0xFF) != 5 || iv == nullptr || ivLen != kIvSize || out == nullptr) return TND_BAD_ARGUMENT;
  // One byte more than the key, because getAesAndHMACKey writes a zero at index 32.
  uint8_t aes_key[33];
  uint8_t hmac_key[33];
  if (getAesAndHMACKey(keyMaterial, keyMaterialLen, aes_key, hmac_key) != TND_OK) return TND_CRYPTO_FAILURE;
  std::vector<uint8_t> blob;
  const int result = BuildBlob(in, n, aes_key, 32, hmac_key, 32, iv, version, blob);
  if (result != TND_OK) return result;
  const int size = base64_calc_encode_buf_size(static_cast<int>(blob.size()));
  // The capacity is held against the size function's bound, not the exact length: an 81-byte blob
  // asks for 112 characters and then uses 108. Callers should size the buffer with
  // tnd_AES_HMAC_calc_encrypt_buf_size.
  if (outLen < static_cast<unsigned int>(size)) return TND_BAD_ARGUMENT;
  const int written = base64_encode(blob.data(), static_cast<int>(blob.size()), out, size, true);
  if (written == 0) return TND_BAD_ARGUMENT;
  // No terminator is written, so this count is the only mark of where the text ends.
  outLen = static_cast<unsigned int>(written);
  return TND_OK;
}

namespace {

// Reads the first 17 bytes of the blob, so its length must be checked before the call. A vector
// buffer shorter than 16 bytes is left alone without an error.
void ReportBlob(const uint8_t* blob, uint8_t* ivOut, int ivOutLen, int* versionOut) {
  if (versionOut != nullptr) *versionOut = blob[0];
  if (ivOut != nullptr && ivOutLen >= kIvSize) std::memcpy(ivOut, blob + 1, kIvSize);
}

}  // namespace

int tnd_AES_HMAC_decrypt(const uint8_t* blob, int len, uint8_t* out, unsigned int& /*outLen*/,
                         const uint8_t* /*aesKey*/, int /*aesKeyLen*/, const uint8_t* /*hmacKey*/,
                         int /*hmacKeyLen*/, uint8_t* ivOut, int ivOutLen, int* versionOut) {
  if (out == nullptr || blob == nullptr || len <= 64) return TND_BAD_ARGUMENT;
  ReportBlob(blob, ivOut, ivOutLen, versionOut);
  return TND_BAD_ARGUMENT;
}

// The order of the checks matters: length and version, then the layout, then the MAC, and
// decryption last. outLen is the capacity on entry and the text length on success.
int tnd_AES_HMAC_decrypt_v5(const char* text, int len, uint8_t* out, unsigned int& outLen, const uint8_t* keyMaterial,
                            int keyMaterialLen, uint8_t* ivOut, int ivOutLen, int* versionOut) {
  if (out == nullptr || text == nullptr || len < 0) return TND_BAD_ARGUMENT;
  std::vector<uint8_t> blob(static_cast<size_t>(base64_calc_decode_buf_size(len)), 0);
  const int d = base64_decode(text, len, blob.data(), static_cast<int>(blob.size()));
  // The length test stands first because the decoder returns 0 for text without a whole group, and
  // the vector may then be empty.
  if (d <= 64 || blob[0] != 5) return TND_BAD_ARGUMENT;
  // These outputs are filled before the MAC is compared, so they can be set even though the call
  // goes on to refuse the blob.
  ReportBlob(blob.data(), ivOut, ivOutLen, versionOut);
  // The parts around the ciphertext take 49 bytes, and 49 % 16 is 1. A remainder of 1 therefore
  // means whole cipher blocks: 81 passes with 32 bytes of ciphertext.
  if (d % kBlock != 1 || outLen < static_cast<unsigned int>(d - kBlobOverhead)) return TND_BAD_ARGUMENT;
  uint8_t aes_key[33];
  uint8_t hmac_key[33];
  if (getAesAndHMACKey(keyMaterial, keyMaterialLen, aes_key, hmac_key) != TND_OK) return TND_BAD_ARGUMENT;
  uint8_t mac[kMacSize];
  const size_t signed_part = static_cast<size_t>(d - kMacSize);
  // Comparing first means that changed ciphertext is never decrypted. The comparison takes the
  // same time wherever the first difference lies.
  if (!evpwrap::HmacSha256(hmac_key, 32, blob.data(), signed_part, mac) ||
      !evpwrap::ConstantTimeEqual(mac, blob.data() + signed_part, kMacSize)) {
    return TND_BAD_ARGUMENT;
  }
  // The vector is read from the blob itself, right after the version byte, so the caller does not
  // supply one.
  return tnd_AES_decrypt_xx(blob.data() + 1 + kIvSize, d - kBlobOverhead, out, outLen, aes_key, 32, blob.data() + 1,
                            kIvSize);
}

// Extracts and expands the material to 64 bytes, the first half for AES and the second for the
// MAC. There is no salt, so the same material gives the same pair and decryption can derive it
// again. Both outputs must have room for 33 bytes.
int getAesAndHMACKey(const uint8_t* keyMaterial, int len, uint8_t* aesKey, uint8_t* hmacKey) {
  if (aesKey == nullptr || hmacKey == nullptr || len < 0 || (keyMaterial == nullptr && len > 0)) {
    return TND_CRYPTO_FAILURE;
  }
  HKDF hkdf(HASH_SHA256);
  uint8_t prk[32];
  unsigned int prk_len = sizeof prk;
  uint8_t okm[64];
  if (hkdf.Extract(nullptr, 0, keyMaterial, len, prk, prk_len) != 0 ||
      hkdf.Expand(prk, static_cast<int>(prk_len), nullptr, 0, okm, sizeof okm) != 0) {
    return TND_CRYPTO_FAILURE;
  }
  std::memcpy(aesKey, okm, 32);
  aesKey[32] = 0;
  std::memcpy(hmacKey, okm + 32, 32);
  hmacKey[32] = 0;
  return TND_OK;
}

// --- Hashing, randomness, helpers ---------------------------------------------

uint8_t* tnd_HMAC(const uint8_t* key, int keyLen, const uint8_t* data, int dataLen, uint8_t* out,
                  unsigned int& outLen) {
  // out must have room for 32 bytes; outLen is not read as a capacity, just set on success.
  if (out == nullptr || keyLen < 0 || dataLen < 0) return nullptr;
  if (!evpwrap::HmacSha256(key, static_cast<size_t>(keyLen), data, static_cast<size_t>(dataLen), out)) return nullptr;
  outLen = kMacSize;
  return out;
}

uint8_t* tnd_SHA256(const uint8_t* data, size_t len, uint8_t* out) {
  if (out == nullptr || !evpwrap::DigestBytes(evpwrap::Digest::kSha256, data, len, out)) return nullptr;
  return out;
}

int tnd_seed_rand_generator(const uint8_t* seed, int len) {
  if (seed == nullptr || len < 32) return TND_BAD_ARGUMENT;
  evpwrap::RandomAdd(seed, static_cast<size_t>(len), static_cast<double>(len));
  return TND_OK;
}

int tnd_generate_rand_bytes(uint8_t* buffer, int n) {
  if (buffer == nullptr || n < 0) return TND_CRYPTO_FAILURE;
  return evpwrap::RandomBytes(buffer, static_cast<size_t>(n)) ? TND_OK : TND_CRYPTO_FAILURE;
}

// Takes buffers from the C allocator; null is allowed.
void tnd_free(void* buffer) { std::free(buffer); }

// OpenSSL sets itself up on first use.
void tnd_SSL_init() {}

void swap_order(uint8_t* buffer, int n, int flag) {
  if (buffer != nullptr && n > 1 && flag != 0) std::reverse(buffer, buffer + n);
}

// --- RSA -------------------------------------------------------------------

evp_pkey_st* tnd_RSA_key_generate() { return evpwrap::GenerateRsaKey(1024, 65537, nullptr); }

void tnd_RSA_key_destroy(evp_pkey_st* rsa) {
  if (rsa != nullptr) evpwrap::FreeKey(rsa);
}

namespace {

int RsaCall(bool encrypt, evp_pkey_st* rsa, const uint8_t* from, int fromLen, uint8_t* to, unsigned int& outLen) {
  const unsigned int capacity = outLen;
  // Clearing the length first makes each failure below leave 0, while the capacity is kept aside
  // for the size check.
  outLen = 0;
  if (rsa == nullptr || to == nullptr || fromLen < 0 || (from == nullptr && fromLen > 0)) return TND_CRYPTO_FAILURE;
  std::vector<uint8_t> result;
  const evpwrap::Rsa done = encrypt ? evpwrap::RsaPkcs1Encrypt(rsa, from, static_cast<size_t>(fromLen), result)
                                    : evpwrap::RsaPkcs1Decrypt(rsa, from, static_cast<size_t>(fromLen), result);
  // An empty result counts as a failure. The result is collected in a vector first, so nothing is
  // written to a buffer that is too small.
  if (done != evpwrap::Rsa::kOk || result.empty() || result.size() > capacity) return TND_CRYPTO_FAILURE;
  std::memcpy(to, result.data(), result.size());
  outLen = static_cast<unsigned int>(result.size());
  return TND_OK;
}

}  // namespace

int tnd_RSA_public_key_encrypt(evp_pkey_st* rsa, const uint8_t* from, int fromLen, uint8_t* to, unsigned int& outLen) {
  return RsaCall(true, rsa, from, fromLen, to, outLen);
}

int tnd_RSA_private_key_decrypt(evp_pkey_st* rsa, const uint8_t* from, int fromLen, uint8_t* to,
                                unsigned int& outLen) {
  return RsaCall(false, rsa, from, fromLen, to, outLen);
}

int tnd_RSA_key_encode() { return 0; }
int tnd_RSA_key_decode() { return 0; }
int tnd_AES_generate_key() { return 0; }

// --- Big numbers ---------------------------------------------------------------

int serialize_bignum_to(const bignum_st* bn, uint8_t* out, size_t capacity) {
  std::vector<uint32_t> words;
  bool negative = false;
  int flags = 0;
  if (out == nullptr || !evpwrap::BigNumWords(bn, words, negative, flags)) return 0;
  // Four header words and the digits: three words take 16 + 12 = 28 bytes. The return value is
  // this size, or 0 when nothing was written.
  const size_t size = 16 + 4 * words.size();
  if (capacity < size) return 0;
  // Used and allocated counts are written alike; the reader goes by the second one.
  const uint32_t head[4] = {static_cast<uint32_t>(flags), negative ? 1u : 0u, static_cast<uint32_t>(words.size()),
                            static_cast<uint32_t>(words.size())};
  size_t at = 0;
  // The bytes of a word go out highest first on any platform, while the words themselves stay
  // lowest first.
  auto put = [&](uint32_t v) {
    out[at++] = static_cast<uint8_t>(v >> 24);
    out[at++] = static_cast<uint8_t>(v >> 16);
    out[at++] = static_cast<uint8_t>(v >> 8);
    out[at++] = static_cast<uint8_t>(v);
  };
  for (uint32_t v : head) put(v);
  for (uint32_t w : words) put(w);
  return static_cast<int>(size);
}

// Returns the number of bytes consumed, or 0 on failure. The flags and the used count in the
// header are not read.
int serialize_bignum_from(bignum_st* bn, const uint8_t* in, size_t len) {
  if (bn == nullptr || in == nullptr || len < 16) return 0;
  auto get = [&](size_t at) {
    return uint32_t{in[at]} << 24 | uint32_t{in[at + 1]} << 16 | uint32_t{in[at + 2]} << 8 | uint32_t{in[at + 3]};
  };
  const uint32_t negative = get(4);
  const int32_t allocated = static_cast<int32_t>(get(12));
  // No digits follow, so only the header is consumed and bn keeps the value it had.
  if (allocated <= 0) return 16;
  // Computed in 64 bits, since a count near 2^31 times 4 would not fit in 32. The check against
  // len comes before the allocation, so a large count in a short input reserves nothing.
  const uint64_t size = 16 + uint64_t{4} * static_cast<uint32_t>(allocated);
  if (size > len) return 0;
  std::vector<uint32_t> words(static_cast<size_t>(allocated));
  for (size_t i = 0; i < words.size(); ++i) words[i] = get(16 + 4 * i);
  if (!evpwrap::SetBigNumWords(bn, words.data(), words.size(), negative != 0)) return 0;
  return static_cast<int>(size);
}

// --- HKDF --------------------------------------------------------------------

HKDF::HKDF(Hash_Function hash) : hash_(hash) {
  // The length chosen here has to match the hash Hmac picks, because Expand copies that many bytes
  // per round. Both treat any value other than SHA-1 and HASH_NONE as SHA-256.
  if (hash_ == HASH_SHA1) {
    digest_length_ = evpwrap::kSha1Size;
  } else if (hash_ != HASH_NONE) {
    digest_length_ = evpwrap::kSha256Size;
  }
}

bool HKDF::Hmac(const uint8_t* key, size_t key_len, const uint8_t* data, size_t len, uint8_t* out) const {
  if (hash_ == HASH_SHA1) return evpwrap::HmacSha1(key, key_len, data, len, out);
  if (hash_ == HASH_NONE) return false;
  return evpwrap::HmacSha256(key, key_len, data, len, out);
}

// Runs HMAC with the salt as key over the input material. A wrong argument gives -1; an output
// that is too small or a failed hash gives -2.
int HKDF::Extract(const uint8_t* salt, int saltLen, const uint8_t* ikm, int ikmLen, uint8_t* prk,
                  unsigned int& prkLen) {
  if (prk == nullptr || saltLen < 0 || ikmLen < 0) return -1;
  if (digest_length_ == 0 || prkLen < digest_length_) return -2;
  if (!Hmac(salt, static_cast<size_t>(saltLen), ikm, static_cast<size_t>(ikmLen), prk)) return -2;
  prkLen = static_cast<unsigned int>(digest_length_);
  return 0;
}

int HKDF::Expand(const uint8_t* prk, int prkLen, const uint8_t* info, int infoLen, uint8_t* okm, int L) {
  // The round number goes into a single byte, so at most 255 rounds are possible: 8160 bytes for
  // SHA-256.
  if (okm == nullptr || L <= 0 || prkLen < 0 || infoLen < 0 || static_cast<size_t>(L) > 255 * digest_length_) {
    return -1;
  }
  std::vector<uint8_t> block;  // T(i-1) | info | i
  uint8_t t[evpwrap::kSha256Size];
  size_t done = 0;
  for (int i = 1; done < static_cast<size_t>(L); ++i) {
    // The first round has no predecessor, so it starts from an empty one. Later rounds take the
    // last digest out of t before Hmac writes the new one there.
    const std::vector<uint8_t> previous(t, t + (i == 1 ? 0 : digest_length_));
    block.assign(previous.begin(), previous.end());
    if (infoLen > 0) block.insert(block.end(), info, info + infoLen);
    block.push_back(static_cast<uint8_t>(i));
    if (!Hmac(prk, static_cast<size_t>(prkLen), block.data(), block.size(), t)) return -2;
    // The last round may be cut: for 42 bytes of SHA-256 output the rounds give 32 and 10.
    const size_t take = std::min(digest_length_, static_cast<size_t>(L) - done);
    std::memcpy(okm + done, t, take);
    done += take;
  }
  return done == 0 ? -3 : 0;
}

// --- Base64 --------------------------------------------------------------------

namespace {

constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrlSafe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// A single table reads both alphabets. They share their first 62 characters and the last two
// differ, so no entry has two meanings.
uint8_t g_base64[256];
bool g_base64_ready = false;

}  // namespace

// A bound, not the exact size: 3 bytes give 8 though the encoder writes 4. For lengths that are no
// multiple of 3 it is exact.
int base64_calc_encode_buf_size(int n) { return n / 3 * 4 + 4; }

int base64_calc_decode_buf_size(int n) { return n / 4 * 3; }

void base64_init_decode_table() {
  std::memset(g_base64, 64, sizeof g_base64);
  for (int i = 0; i < 64; ++i) {
    g_base64[static_cast<uint8_t>(kStandard[i])] = static_cast<uint8_t>(i);
    g_base64[static_cast<uint8_t>(kUrlSafe[i])] = static_cast<uint8_t>(i);
  }
  g_base64_ready = true;
}

int base64_encode(const uint8_t* in, int n, char* out, int outCapacity, bool urlSafe) {
  if (in == nullptr || out == nullptr || n < 0) return 0;
  // The exact need, computed in 64 bits so that adding 2 cannot overflow near the largest int.
  // Since 0 is also the result for empty input, callers have to tell that case apart themselves.
  if (outCapacity < (int64_t{n} + 2) / 3 * 4) return 0;
  const char* alphabet = urlSafe ? kUrlSafe : kStandard;
  int w = 0;
  for (int i = 0; i < n; i += 3) {
    const int left = n - i;
    // Missing bytes count as 0. "fo" gives 0x666F00, which splits into 25, 38 and 60, the
    // characters "Zm8", and the fourth place becomes "=".
    const uint32_t v = uint32_t{in[i]} << 16 | (left > 1 ? uint32_t{in[i + 1]} << 8 : 0) | (left > 2 ? in[i + 2] : 0);
    out[w++] = alphabet[v >> 18 & 63];
    out[w++] = alphabet[v >> 12 & 63];
    out[w++] = left > 1 ? alphabet[v >> 6 & 63] : '=';
    out[w++] = left > 2 ? alphabet[v & 63] : '=';
  }
  return w;
}

int base64_decode(const char* in, int len, uint8_t* out, int outCapacity) {
  if (in == nullptr || out == nullptr || len < 4) return 0;
  if (!g_base64_ready) base64_init_decode_table();
  // One to three characters after the last whole group are ignored.
  const int groups = len / 4;
  // Three bytes are written for each group, even where "=" makes fewer of them count, so the
  // capacity has to cover them all.
  if (outCapacity < groups * 3) return 0;
  for (int g = 0; g < groups; ++g) {
    const auto* c = reinterpret_cast<const uint8_t*>(in + 4 * g);
    // A character of neither alphabet counts 64: its bits spill into the
    // byte before, as they always have.
    const uint32_t v = uint32_t{g_base64[c[0]]} << 18 | uint32_t{g_base64[c[1]]} << 12 |
                       uint32_t{g_base64[c[2]]} << 6 | g_base64[c[3]];
    uint8_t* o = out + 3 * g;
    o[0] = static_cast<uint8_t>(v >> 16);
    // An "=" reads as 64 from the table, and its one bit falls into the byte that is set to 0 here
    // or on the next line, so the byte before stays correct.
    o[1] = c[2] == '=' ? 0 : static_cast<uint8_t>(v >> 8);
    o[2] = c[3] == '=' ? 0 : static_cast<uint8_t>(v);
  }
  const char* last = in + 4 * (groups - 1);
  // Two "=" take two bytes off the count and one takes off one: "Zg==" gives 3 - 2 = 1.
  return groups * 3 - (last[2] == '=' ? 2 : last[3] == '=' ? 1 : 0);
}
