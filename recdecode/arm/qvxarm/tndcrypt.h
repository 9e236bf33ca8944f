// The decoder's cryptography: AES-CBC under a fixed IV (legacy cache data,
// which stored recordings rely on), AES-CBC with PKCS#7 padding, the
// AES+HMAC blob (version byte, IV, ciphertext, HMAC-SHA256 over all
// before it; version 5 carried as URL-safe base64 with keys from HKDF),
// HKDF, HMAC-SHA256, SHA-256, random bytes, RSA and base64. Everything goes
// through the EVP wrapper. Results: 0 done, 601 bad argument or too small
// an output, 632 cryptographic failure.
#pragma once

#include <cstddef>
#include <cstdint>

enum : int { TND_OK = 0, TND_BAD_ARGUMENT = 601, TND_CRYPTO_FAILURE = 632 };

// The legacy form: out has room for n rounded up to 16 bytes; a remainder
// is zero-filled into a last block.
int tnd_AES_encrypt(const uint8_t* in, uint8_t* out, int n, const uint8_t* key);
int tnd_AES_decrypt(const uint8_t* in, uint8_t* out, int n, const uint8_t* key);
int tnd_AES_encrypt_ex(const uint8_t* in, uint8_t* out, int n, const uint8_t* key, int keyBits);
int tnd_AES_decrypt_ex(const uint8_t* in, uint8_t* out, int n, const uint8_t* key, int keyBits);
int tnd_AES_calc_encrypt_buf_size(int n);

// outLen: the capacity of out going in, the bytes written coming out.
int tnd_AES_encrypt_xx(const uint8_t* in, int n, uint8_t* out, unsigned int& outLen, const uint8_t* key, int keyLen,
                       const uint8_t* iv, int ivLen);
int tnd_AES_decrypt_xx(const uint8_t* in, int n, uint8_t* out, unsigned int& outLen, const uint8_t* key, int keyLen,
                       const uint8_t* iv, int ivLen);

int tnd_AES_HMAC_calc_encrypt_buf_size(int version, int n);
int tnd_AES_HMAC_calc_decrypt_buf_size(const char* text, int len);
int tnd_AES_HMAC_encrypt(const uint8_t* in, int n, uint8_t* out, unsigned int& outLen, const uint8_t* aesKey,
                         int aesKeyLen, const uint8_t* hmacKey, int hmacKeyLen, const uint8_t* iv, int ivLen,
                         int version);
int tnd_AES_HMAC_encrypt_v5(const uint8_t* in, int n, char* out, unsigned int& outLen, const uint8_t* keyMaterial,
                            int keyMaterialLen, const uint8_t* iv, int ivLen, int version);
// Raw blobs are not decrypted: their version and IV are reported, and 601.
int tnd_AES_HMAC_decrypt(const uint8_t* blob, int len, uint8_t* out, unsigned int& outLen, const uint8_t* aesKey,
                         int aesKeyLen, const uint8_t* hmacKey, int hmacKeyLen, uint8_t* ivOut, int ivOutLen,
                         int* versionOut);
// The MAC is compared in constant time.
int tnd_AES_HMAC_decrypt_v5(const char* text, int len, uint8_t* out, unsigned int& outLen, const uint8_t* keyMaterial,
                            int keyMaterialLen, uint8_t* ivOut, int ivOutLen, int* versionOut);
// 32-byte AES and HMAC keys, each into a buffer of 33 bytes.
int getAesAndHMACKey(const uint8_t* keyMaterial, int len, uint8_t* aesKey, uint8_t* hmacKey);

// HMAC-SHA256: out (32 bytes), or null on failure.
uint8_t* tnd_HMAC(const uint8_t* key, int keyLen, const uint8_t* data, int dataLen, uint8_t* out,
                  unsigned int& outLen);
uint8_t* tnd_SHA256(const uint8_t* data, size_t len, uint8_t* out);
int tnd_seed_rand_generator(const uint8_t* seed, int len);
int tnd_generate_rand_bytes(uint8_t* buffer, int n);
void tnd_free(void* buffer);
void tnd_SSL_init();
void swap_order(uint8_t* buffer, int n, int flag);

// RSA keys (OpenSSL's, freed with tnd_RSA_key_destroy) and PKCS #1 v1.5
// encryption. outLen: the capacity of to (the key's size will do) going in,
// the result's length (0 on failure) coming out. 632 on failure.
struct evp_pkey_st;
evp_pkey_st* tnd_RSA_key_generate();  // 1024 bits, exponent 65537
void tnd_RSA_key_destroy(evp_pkey_st* rsa);
int tnd_RSA_public_key_encrypt(evp_pkey_st* rsa, const uint8_t* from, int fromLen, uint8_t* to, unsigned int& outLen);
int tnd_RSA_private_key_decrypt(evp_pkey_st* rsa, const uint8_t* from, int fromLen, uint8_t* to,
                                unsigned int& outLen);
// Kept for callers; they do nothing.
int tnd_RSA_key_encode();
int tnd_RSA_key_decode();
int tnd_AES_generate_key();

// A big number as four big-endian u32 (flags, sign, used words, allocated
// words) and the allocated digit words, least significant first. The
// library keeps its numbers' storage to itself, so the allocated count
// written is the used one. Both answer the bytes written or read; reading
// needs len bytes at in and answers 0 when they are too few.
struct bignum_st;
int serialize_bignum_to(const bignum_st* bn, uint8_t* out, size_t capacity);
int serialize_bignum_from(bignum_st* bn, const uint8_t* in, size_t len);

// RFC 5869 over HMAC with SHA-1 or SHA-256.
enum Hash_Function { HASH_SHA1 = 0, HASH_SHA256 = 1, HASH_NONE = 2 };

class HKDF {
 public:
  explicit HKDF(Hash_Function hash);
  virtual ~HKDF() = default;

  // 0, -1 bad argument, -2 HMAC failure. prkLen: capacity in, length out.
  int Extract(const uint8_t* salt, int saltLen, const uint8_t* ikm, int ikmLen, uint8_t* prk, unsigned int& prkLen);
  // 0, -1 bad argument (L of 0 or above 255 digests), -2 HMAC failure, -3 no output.
  int Expand(const uint8_t* prk, int prkLen, const uint8_t* info, int infoLen, uint8_t* okm, int L);
  int digest_length() const { return static_cast<int>(digest_length_); }

 private:
  bool Hmac(const uint8_t* key, size_t key_len, const uint8_t* data, size_t len, uint8_t* out) const;
  Hash_Function hash_;
  int digest_ = 0;  // which HMAC
  size_t digest_length_ = 0;
};

// Base64: the standard or URL-safe alphabet, "=" padding. The decoder takes
// both alphabets at once. Both answer 0 when the capacity is too small.
int base64_calc_encode_buf_size(int n);
int base64_calc_decode_buf_size(int n);
void base64_init_decode_table();
int base64_encode(const uint8_t* in, int n, char* out, int outCapacity, bool urlSafe);
// Writes 3 bytes a group (those of "=" as 0), so out needs len / 4 * 3;
// answers that less the last group's padding.
int base64_decode(const char* in, int len, uint8_t* out, int outCapacity);
