/*
 * Checks the crypto helpers against known vectors, command line output and their own inverse
 * operations. Fixed keys and vectors make the AES, blob and HKDF results repeatable, so they are
 * compared byte for byte. Many length arguments carry the capacity in and the size out, which is
 * why tests set them again between calls. Refusals are probed close to the limit, often one byte
 * short or one over. RSA keys and big numbers created here are freed by the test that made them.
 */
#include "recdecode/arm/qvxarm/tndcrypt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mediasession/platform/crypto/evp/evp_pki.h"
#include "mediasession/platform/crypto/evp/evp_wrapper.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

using qvx_testing::Hex;
using Bytes = std::vector<uint8_t>;

Bytes Key256() { return Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"); }
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Expected ciphertexts below come from the openssl command line tool.
TEST(TndCryptTest, LegacyCipherUsesTheFixedVectorAndZeroFillsTheLastBlock) {
  const Bytes key = Key256();
  const Bytes plain = Text("0123456789abcdefXYZ");
  // 19 - 19 % 16 + 16 = 32, which is also what the zero-filled form needs for 19 bytes.
  Bytes out(tnd_AES_calc_encrypt_buf_size(19));
  ASSERT_EQ(out.size(), 32u);
  EXPECT_EQ(tnd_AES_encrypt(plain.data(), out.data(), 19, key.data()), TND_OK);
  EXPECT_EQ(out, Hex("32b481ca778ae747a1dc32bf9c0c675a f02daf5a1cf96b4ee79ec5c54cc0ad68"));
  Bytes back(32);
  // The zero fill comes back as part of the plaintext: 19 bytes of text and 13 zeros. Nothing in
  // the ciphertext records the 19, so a caller has to know the length by other means.
  EXPECT_EQ(tnd_AES_decrypt(out.data(), back.data(), 32, key.data()), TND_OK);
  EXPECT_EQ(back, Hex("\"0123456789abcdefXYZ\" z13"));
  // 31 is not a whole number of 16-byte blocks.
  EXPECT_EQ(tnd_AES_decrypt(out.data(), back.data(), 31, key.data()), TND_CRYPTO_FAILURE);
  // 100 bits are cut to 12 bytes, which is no AES key length.
  EXPECT_EQ(tnd_AES_encrypt_ex(plain.data(), out.data(), 19, key.data(), 100), TND_CRYPTO_FAILURE);
  // An exact multiple still gets a further block here, though the legacy cipher itself would write
  // just 16 bytes.
  EXPECT_EQ(tnd_AES_calc_encrypt_buf_size(16), 32);
}

TEST(TndCryptTest, PaddedCipherMatchesTheStandardVectors) {
  const Bytes key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
  const Bytes iv = Hex("000102030405060708090a0b0c0d0e0f");
  const Bytes plain = Hex("6bc1bee22e409f96e93d7e117393172a");
  Bytes out(32);
  unsigned int len = 32;
  ASSERT_EQ(tnd_AES_encrypt_xx(plain.data(), 16, out.data(), len, key.data(), 16, iv.data(), 16), TND_OK);
  EXPECT_EQ(len, 32u);  // a whole block of padding
  EXPECT_EQ(out, Hex("7649abac8119b246cee98e9b12e9197d 8964e0b149c10b7b682e6e39aaeb731c"));

  const Bytes key2 = Key256();
  const Bytes iv2 = Hex("0f0e0d0c0b0a09080706050403020100");
  const Bytes twenty = Text("abcdefghijklmnopqrst");
  // The length is the capacity on the way in. Twenty bytes pad to 32, so this is the smallest
  // value that passes.
  len = 32;
  ASSERT_EQ(tnd_AES_encrypt_xx(twenty.data(), 20, out.data(), len, key2.data(), 32, iv2.data(), 16), TND_OK);
  EXPECT_EQ(len, 32u);
  EXPECT_EQ(out, Hex("24b98e5c6618eff6d20c22a56bdb6beb 2a43dc897b96121d50d08ca04d2464d8"));
  Bytes back(32);
  len = 32;
  ASSERT_EQ(tnd_AES_decrypt_xx(out.data(), 32, back.data(), len, key2.data(), 32, iv2.data(), 16), TND_OK);
  // The buffer holds all 32 decrypted bytes, the last twelve of them padding of value 12. Only the
  // first len bytes, 32 - 12 = 20, are the text.
  EXPECT_EQ(Bytes(back.begin(), back.begin() + len), twenty);
}

// Padding is tested by building blocks that end in a chosen value, which the padded encryption
// would not produce by itself. The argument checks that follow separate TND_BAD_ARGUMENT, for
// buffers, lengths and vectors, from TND_CRYPTO_FAILURE, for an unusable key.
TEST(TndCryptTest, PaddedCipherRefusesBadArgumentsAndBadPadding) {
  const Bytes key = Key256();
  const Bytes iv(16, 7);
  // Ciphertexts of blocks whose last byte is each padding value to try.
  auto cipher_of = [&](const Bytes& block) {
    // The legacy cipher adds nothing to a full block, so 16 bytes in give exactly 16 bytes out and
    // the block reaches the padding check unchanged.
    Bytes out(16);
    EXPECT_EQ(tnd_AES_encrypt_ex(block.data(), out.data(), 16, key.data(), 256), TND_OK);
    return out;
  };
  struct Case {
    const char* what;
    Bytes plain_block;  // decrypted under the fixed vector
    int result;
    unsigned int length;
  };
  // A block made wholly of padding is valid and leaves an empty text, hence the expected length 0.
  // 0x11 is one above the largest padding value.
  Bytes sixteen(16, 0x10);
  Bytes seventeen(16, 0x11);
  Bytes zero(16, 0);
  Bytes mixed(16, 3);
  // The last byte claims three padding bytes, so bytes 13 to 15 must all be 3; byte 14 breaks
  // that.
  mixed[14] = 2;
  const Case cases[] = {
      {"sixteen 0x10", sixteen, TND_OK, 0},
      {"last byte 0x11", seventeen, TND_CRYPTO_FAILURE, 0},
      {"last byte 0", zero, TND_CRYPTO_FAILURE, 0},
      {"padding bytes differ", mixed, TND_CRYPTO_FAILURE, 0},
  };
  uint8_t legacy_iv[16];
  // Must equal the vector built into the legacy cipher, which is local to its source file. With
  // another one the first block would decrypt to other bytes and the padding cases would test
  // nothing.
  std::memcpy(legacy_iv, "Tb8qLw3Zn6Hs1Xv5", 16);
  for (const Case& c : cases) {
    const Bytes cipher = cipher_of(c.plain_block);
    Bytes out(16);
    unsigned int len = 16;
    EXPECT_EQ(tnd_AES_decrypt_xx(cipher.data(), 16, out.data(), len, key.data(), 32, legacy_iv, 16), c.result)
        << c.what;
    // The length is written on success only, so after a refusal it still holds the capacity.
    if (c.result == TND_OK) {
      EXPECT_EQ(len, c.length) << c.what;
    }
  }
  Bytes out(64);
  unsigned int len = 64;
  const Bytes in(32, 1);
  EXPECT_EQ(tnd_AES_decrypt_xx(in.data(), 31, out.data(), len, key.data(), 32, iv.data(), 16), TND_BAD_ARGUMENT);
  EXPECT_EQ(tnd_AES_decrypt_xx(in.data(), 0, out.data(), len, key.data(), 32, iv.data(), 16), TND_BAD_ARGUMENT);
  EXPECT_EQ(tnd_AES_decrypt_xx(in.data(), 32, out.data(), len, key.data(), 32, iv.data(), 15), TND_BAD_ARGUMENT);
  // The arguments are all in order here and just the 20-byte key is not an AES length, so the
  // other error code is expected.
  EXPECT_EQ(tnd_AES_decrypt_xx(in.data(), 32, out.data(), len, key.data(), 20, iv.data(), 16), TND_CRYPTO_FAILURE);
  // Decryption needs room for the whole ciphertext, padding included, so 31 is one byte short for
  // 32.
  len = 31;
  EXPECT_EQ(tnd_AES_decrypt_xx(in.data(), 32, out.data(), len, key.data(), 32, iv.data(), 16), TND_BAD_ARGUMENT);
  len = 47;  // 32 bytes need 48
  EXPECT_EQ(tnd_AES_encrypt_xx(in.data(), 32, out.data(), len, key.data(), 32, iv.data(), 16), TND_BAD_ARGUMENT);
  len = 48;
  EXPECT_EQ(tnd_AES_encrypt_xx(in.data(), 32, nullptr, len, key.data(), 32, iv.data(), 16), TND_BAD_ARGUMENT);
}

// Uses the same key, vector and text as the padded cipher test, so the ciphertext inside the blob
// must be the one expected there.
TEST(TndCryptTest, RawBlobIsVersionIvCiphertextAndMacOverThem) {
  const Bytes aes = Key256();
  const Bytes mac_key = Text("mac key");
  const Bytes iv = Hex("0f0e0d0c0b0a09080706050403020100");
  const Bytes twenty = Text("abcdefghijklmnopqrst");
  Bytes blob(100);
  unsigned int len = static_cast<unsigned int>(blob.size());
  ASSERT_EQ(tnd_AES_HMAC_encrypt(twenty.data(), 20, blob.data(), len, aes.data(), 32, mac_key.data(),
                                 static_cast<int>(mac_key.size()), iv.data(), 16, 3),
            TND_OK);
  // 20 - 4 + 65 = 81: the text rounded down to a block, plus one block for the padding and 49
  // bytes of version, vector and MAC.
  ASSERT_EQ(len, 20u - 4 + 65);
  const Bytes head = Hex("03 0f0e0d0c0b0a09080706050403020100 24b98e5c6618eff6d20c22a56bdb6beb 2a43dc897b96121d50d08ca04d2464d8");
  // 1 + 16 + 32 = 49 bytes come before the MAC, and they are exactly what it covers.
  EXPECT_EQ(Bytes(blob.begin(), blob.begin() + 49), head);
  uint8_t mac[32];
  unsigned int mac_len = 0;
  ASSERT_NE(tnd_HMAC(mac_key.data(), static_cast<int>(mac_key.size()), head.data(), 49, mac, mac_len), nullptr);
  EXPECT_EQ(Bytes(blob.begin() + 49, blob.begin() + 81), Bytes(mac, mac + 32));

  // Raw blobs are only looked at.
  uint8_t iv_out[16] = {};
  int version = 0;
  Bytes out(64);
  unsigned int out_len = 64;
  EXPECT_EQ(tnd_AES_HMAC_decrypt(blob.data(), static_cast<int>(len), out.data(), out_len, nullptr, 0, nullptr, 0,
                                 iv_out, 16, &version),
            TND_BAD_ARGUMENT);
  EXPECT_EQ(version, 3);
  EXPECT_EQ(Bytes(iv_out, iv_out + 16), iv);
  // One byte less than the 81 the blob takes.
  len = 80;
  EXPECT_EQ(tnd_AES_HMAC_encrypt(twenty.data(), 20, blob.data(), len, aes.data(), 32, mac_key.data(), 7, iv.data(),
                                 16, 3),
            TND_BAD_ARGUMENT);
}

// Follows a version 5 blob through encryption, sizing and decryption, then breaks it in several
// places. Only the key material is passed to both directions; the vector travels inside the blob.
TEST(TndCryptTest, Version5BlobRoundTripsAndAnyChangedCharacterIsRefused) {
  const Bytes material = Text("the conference key material");
  const Bytes iv(16, 0x42);
  const Bytes plain = Text("cache item bytes, twenty-nine");
  // 29 bytes pad to 32, with the overhead 81, and the size helper gives 81 / 3 * 4 + 4 = 112. The
  // text itself takes 108 characters.
  const int size = tnd_AES_HMAC_calc_encrypt_buf_size(5, static_cast<int>(plain.size()));
  std::vector<char> text(static_cast<size_t>(size));
  unsigned int text_len = static_cast<unsigned int>(size);
  ASSERT_EQ(tnd_AES_HMAC_encrypt_v5(plain.data(), static_cast<int>(plain.size()), text.data(), text_len,
                                    material.data(), static_cast<int>(material.size()), iv.data(), 16, 5),
            TND_OK);
  const std::string blob(text.data(), text_len);
  EXPECT_EQ(blob.find_first_of("+/"), std::string::npos);  // URL-safe
  // 108 characters decode to 81 bytes, and 81 - 49 leaves 32: room for the padded text, not just
  // for the 29 bytes.
  const int capacity = tnd_AES_HMAC_calc_decrypt_buf_size(blob.c_str(), static_cast<int>(blob.size()));
  ASSERT_GE(capacity, static_cast<int>(plain.size()));
  auto decrypt = [&](const std::string& t, unsigned int& out_len, Bytes& out, int& version) {
    return tnd_AES_HMAC_decrypt_v5(t.c_str(), static_cast<int>(t.size()), out.data(), out_len, material.data(),
                                   static_cast<int>(material.size()), nullptr, 0, &version);
  };
  Bytes out(static_cast<size_t>(capacity));
  unsigned int out_len = static_cast<unsigned int>(capacity);
  int version = 0;
  ASSERT_EQ(decrypt(blob, out_len, out, version), TND_OK);
  EXPECT_EQ(version, 5);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + out_len), plain);
  // The positions reach different parts of the blob: 0 the version byte, 3 the vector, 30 the
  // ciphertext and 103 the MAC. The first fails the version check, the others the MAC comparison.
  for (size_t at : {size_t{0}, size_t{3}, size_t{30}, blob.size() - 5}) {
    std::string changed = blob;
    // Picking the other letter when the character is already 'A' makes sure that the text really
    // changes.
    changed[at] = changed[at] == 'A' ? 'B' : 'A';
    // The successful call left 29 here, while decryption asks for 32. Without the reset the blob
    // would be refused for its size and the changed character would not be tested.
    out_len = static_cast<unsigned int>(capacity);
    EXPECT_EQ(decrypt(changed, out_len, out, version), TND_BAD_ARGUMENT) << at;
  }
  const Bytes other = Text("another key");
  out_len = static_cast<unsigned int>(capacity);
  EXPECT_EQ(tnd_AES_HMAC_decrypt_v5(blob.c_str(), static_cast<int>(blob.size()), out.data(), out_len, other.data(),
                                    static_cast<int>(other.size()), nullptr, 0, nullptr),
            TND_BAD_ARGUMENT);
  // The earlier call lowered this to 108; with the full size back, the version is the reason for
  // the refusal.
  text_len = static_cast<unsigned int>(size);
  EXPECT_EQ(tnd_AES_HMAC_encrypt_v5(plain.data(), 3, text.data(), text_len, material.data(), 5, iv.data(), 16, 3),
            TND_BAD_ARGUMENT);
  EXPECT_EQ(tnd_AES_HMAC_calc_encrypt_buf_size(4, 10), 0);
  // The length check comes first, so a text this short gives 0 whatever version it starts with.
  EXPECT_EQ(tnd_AES_HMAC_calc_decrypt_buf_size("BQ", 2), 0);
}

TEST(TndCryptTest, HkdfMatchesTheStandardVectorsAndBoundsItsLength) {
  const Bytes ikm(22, 0x0b);
  const Bytes salt = Hex("000102030405060708090a0b0c");
  const Bytes info = Hex("f0f1f2f3f4f5f6f7f8f9");
  HKDF sha256(HASH_SHA256);
  uint8_t prk[32];
  // Capacity in, digest size out: Extract wants at least 32 here and then stores 32.
  unsigned int prk_len = sizeof prk;
  ASSERT_EQ(sha256.Extract(salt.data(), 13, ikm.data(), 22, prk, prk_len), 0);
  EXPECT_EQ(Bytes(prk, prk + prk_len), Hex("077709362c2e32df0ddc3f0dc47bba6390b6c73bb50f9c3122ec844ad7c2b3e5"));
  Bytes okm(42);
  // 42 bytes take two SHA-256 rounds, 32 and 10, so both the chaining and the cut of the last
  // round are covered. With SHA-1 below it takes three: 20, 20 and 2.
  ASSERT_EQ(sha256.Expand(prk, 32, info.data(), 10, okm.data(), 42), 0);
  EXPECT_EQ(okm, Hex("3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"));

  HKDF sha1(HASH_SHA1);
  uint8_t prk1[20];
  prk_len = sizeof prk1;
  ASSERT_EQ(sha1.Extract(salt.data(), 13, ikm.data(), 11, prk1, prk_len), 0);
  ASSERT_EQ(sha1.Expand(prk1, 20, info.data(), 10, okm.data(), 42), 0);
  EXPECT_EQ(okm, Hex("085a01ea1b10f36933068b56efa5ad81a4f14b822f5b091568a9cdd4f155fda2c22e422478d305f3f896"));

  // The limit is 255 rounds of 32 bytes, 8160; one byte more would need a 256th round.
  std::vector<uint8_t> big(8161);
  EXPECT_EQ(sha256.Expand(prk, 32, nullptr, 0, big.data(), 8161), -1);
  EXPECT_EQ(sha256.Expand(prk, 32, nullptr, 0, big.data(), 8160), 0);
  EXPECT_EQ(sha256.Expand(prk, 32, nullptr, 0, big.data(), 0), -1);
  EXPECT_EQ(sha256.Extract(nullptr, 0, ikm.data(), 22, nullptr, prk_len), -1);
}

TEST(TndCryptTest, DigestsAndRandomBytes) {
  const Bytes key(20, 0x0b);
  const Bytes data = Text("Hi There");
  uint8_t mac[32];
  unsigned int len = 0;
  // Success is reported by returning the output pointer, failure by null.
  ASSERT_EQ(tnd_HMAC(key.data(), 20, data.data(), 8, mac, len), mac);
  EXPECT_EQ(len, 32u);
  EXPECT_EQ(Bytes(mac, mac + 32), Hex("b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"));
  uint8_t digest[32];
  ASSERT_EQ(tnd_SHA256(reinterpret_cast<const uint8_t*>("abc"), 3, digest), digest);
  EXPECT_EQ(Bytes(digest, digest + 32), Hex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
  const Bytes seed(32, 9);
  EXPECT_EQ(tnd_seed_rand_generator(seed.data(), 31), TND_BAD_ARGUMENT);
  EXPECT_EQ(tnd_seed_rand_generator(seed.data(), 32), TND_OK);
  Bytes a(32), b(32);
  EXPECT_EQ(tnd_generate_rand_bytes(a.data(), 32), TND_OK);
  EXPECT_EQ(tnd_generate_rand_bytes(b.data(), 32), TND_OK);
  EXPECT_NE(a, b);
  uint8_t order[4] = {1, 2, 3, 4};
  // A zero flag leaves the bytes as they are; any other value reverses them.
  swap_order(order, 4, 0);
  EXPECT_EQ(order[0], 1);
  swap_order(order, 4, 1);
  EXPECT_EQ(Bytes(order, order + 4), Hex("04 03 02 01"));
}

TEST(TndCryptTest, RsaKeysEncryptWithPkcs1Padding) {
  evp_pkey_st* key = tnd_RSA_key_generate();
  ASSERT_NE(key, nullptr);
  const Bytes secret = Text("session secret");
  uint8_t cipher[128];
  // Holds the capacity, which the call replaces by the size of the result; with a 1024-bit key
  // that is 128 bytes whatever the length of the secret.
  unsigned int len = sizeof cipher;
  ASSERT_EQ(tnd_RSA_public_key_encrypt(key, secret.data(), static_cast<int>(secret.size()), cipher, len), TND_OK);
  EXPECT_EQ(len, 128u);  // 1024 bits
  uint8_t plain[128];
  unsigned int plain_len = sizeof plain;
  ASSERT_EQ(tnd_RSA_private_key_decrypt(key, cipher, static_cast<int>(len), plain, plain_len), TND_OK);
  EXPECT_EQ(Bytes(plain, plain + plain_len), secret);
  // Not OAEP: the other padding does not undo it.
  std::vector<uint8_t> other;
  EXPECT_NE(evpwrap::RsaOaepDecrypt(key, cipher, len, other), evpwrap::Rsa::kOk);
  cipher[5] ^= 1;
  plain_len = sizeof plain;
  EXPECT_EQ(tnd_RSA_private_key_decrypt(key, cipher, 128, plain, plain_len), TND_CRYPTO_FAILURE);
  // The length is cleared before the work starts, so a failed call leaves 0 and not the capacity.
  EXPECT_EQ(plain_len, 0u);
  len = 127;  // too small for the result
  EXPECT_EQ(tnd_RSA_public_key_encrypt(key, secret.data(), 3, cipher, len), TND_CRYPTO_FAILURE);
  tnd_RSA_key_destroy(key);
  // Destroying a null key is allowed and does nothing.
  tnd_RSA_key_destroy(nullptr);
}

TEST(TndCryptTest, BigNumbersAreWordsLeastSignificantFirst) {
  bignum_st* in = evpwrap::NewBigNum();
  // The lowest word comes first, so the number is 0x1123456789ABCDEF0.
  const uint32_t words[] = {0x9ABCDEF0, 0x12345678, 0x00000001};
  ASSERT_TRUE(evpwrap::SetBigNumWords(in, words, 3, true));
  uint8_t out[64];
  const int n = serialize_bignum_to(in, out, sizeof out);
  // Flags (allocated by OpenSSL), negative, 3 words used and allocated, digits.
  EXPECT_EQ(Bytes(out, out + n), Hex("00000001 00000001 00000003 00000003 | 9ABCDEF0 12345678 00000001"));
  // 16 header bytes and three words of 4 make 28, so 27 is one too few.
  EXPECT_EQ(serialize_bignum_to(in, out, 27), 0);
  bignum_st* back = evpwrap::NewBigNum();
  EXPECT_EQ(serialize_bignum_from(back, out, static_cast<size_t>(n) - 1), 0);  // one byte short
  EXPECT_EQ(serialize_bignum_from(back, out, static_cast<size_t>(n)), n);
  uint8_t again[64];
  EXPECT_EQ(serialize_bignum_to(back, again, sizeof again), n);
  EXPECT_EQ(Bytes(again, again + n), Bytes(out, out + n));
  const Bytes none = Hex("00000001 00000000 00000000 00000000");
  // A word count of 0 means that just the header is consumed, so the call returns 16 and not 0,
  // its failure value.
  EXPECT_EQ(serialize_bignum_from(back, none.data(), none.size()), 16);
  evpwrap::FreeBigNum(in);
  evpwrap::FreeBigNum(back);
}

TEST(TndCryptTest, Base64TakesBothAlphabetsAndPadsTheLastGroup) {
  struct Case {
    std::string bytes;
    const char* standard;
    const char* url;
  };
  // The last row is the one that tells the alphabets apart: FB FF splits into the values 62, 63
  // and 60, and 62 and 63 are where they differ.
  const Case cases[] = {
      {"", "", ""},          {"f", "Zg==", "Zg=="},       {"fo", "Zm8=", "Zm8="},
      {"foo", "Zm9v", "Zm9v"}, {"foob", "Zm9vYg==", "Zm9vYg=="}, {"\xFB\xFF", "+/8=", "-_8="},
  };
  for (const Case& c : cases) {
    const auto* in = reinterpret_cast<const uint8_t*>(c.bytes.data());
    const int n = static_cast<int>(c.bytes.size());
    char out[16];
    const int size = base64_calc_encode_buf_size(n);
    // The encoder writes no terminator, so the string is built from the returned count.
    EXPECT_EQ(std::string(out, static_cast<size_t>(base64_encode(in, n, out, size, false))), c.standard);
    EXPECT_EQ(std::string(out, static_cast<size_t>(base64_encode(in, n, out, size, true))), c.url);
    for (const char* text : {c.standard, c.url}) {
      const int len = static_cast<int>(std::strlen(text));
      uint8_t back[16];
      const int got = base64_decode(text, len, back, base64_calc_decode_buf_size(len));
      EXPECT_EQ(std::string(reinterpret_cast<char*>(back), static_cast<size_t>(got)), c.bytes) << text;
    }
    if (n > 0) {
      EXPECT_EQ(base64_encode(in, n, out, static_cast<int>(std::strlen(c.standard)) - 1, false), 0);
    }
  }
  uint8_t back[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(base64_decode("Zg==", 4, back, 3), 1);
  EXPECT_EQ(Bytes(back, back + 4), Hex("66 00 00 EE"));  // bytes of "=" are written as 0
  EXPECT_EQ(base64_decode("Zg=", 3, back, 8), 0);        // no whole group
  EXPECT_EQ(base64_decode("Zg==Zm8", 7, back, 8), 1);    // one whole group
  // A whole group needs 3 bytes of output.
  EXPECT_EQ(base64_decode("Zm9v", 4, back, 2), 0);       // too small an output
  // A character of neither alphabet is not refused.
  EXPECT_EQ(base64_decode("Z*9v", 4, back, 3), 3);
  // Two whole groups give 6; the ninth character is not counted.
  EXPECT_EQ(base64_calc_decode_buf_size(9), 6);
}

}  // namespace
