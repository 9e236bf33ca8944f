// The crypto steps both conference encryptors share: Base64 in either
// alphabet, AES with a stored key, MD5 and HMAC-SHA256 into result buffers
// the encryptor owns, and the derivations from a shared key. Each class
// passes the trace texts it writes under its own name.
#pragma once

#include <cstdint>

namespace confcrypt {

struct Messages {
  const char* base64Null;
  const char* base64EncodeError;
  const char* base64DecodeError;
  const char* decryptError;
  const char* encryptError;
  const char* md5BadInput;
  const char* md5Error;
  const char* hmacBadInput;
  const char* hmacError;
};

// MD5 and HMAC-SHA256 take 1 to this many input bytes.
constexpr std::uint32_t kDigestInputMax = 2048;

// The buffers of one encryptor, laid out by the class that holds them.
struct State {
  unsigned char*& base64Result;
  unsigned char*& decryptResult;
  unsigned char*& encryptResult;
  unsigned char*& key;
  unsigned char*& md5Result;
  unsigned char*& hmacResult;
  std::uint32_t& keyLen;
  signed char& stream;
  unsigned char*& iv;
  int& ivLen;
  unsigned char*& hmacKey;
  std::uint32_t& hmacKeyLen;
};

void ReleaseAll(State& s);
int Base64(const Messages& m, State& s, unsigned char* in, std::uint32_t len, signed char encode,
           unsigned char*& out, std::uint32_t& outLen, signed char urlSafe);
int Cipher(const Messages& m, State& s, bool encrypt, unsigned char* in, std::uint32_t len,
           unsigned char*& out, std::uint32_t& outLen);
int MD5(const Messages& m, State& s, unsigned char* in, std::uint32_t len, unsigned char*& out);
int HMacSha256(const Messages& m, State& s, unsigned char* in, std::uint32_t len, unsigned char*& out,
               int& outLen);
void SetIV(State& s, unsigned char* iv, int len);
void SetKey(State& s, const unsigned char* key, std::uint32_t len);

// MD5 of the text up to its terminator into out (16 bytes).
bool Md5OfText(const char* text, unsigned char* out);

// Master key of version 2: the shared key text decoded (URL-safe allowed)
// must give 32 bytes S; key = HMAC(S, "1"), HMAC key = HMAC(S, key || "2").
struct SharedKeyMessages {
  const char* decodeError;
  const char* lengthError;
  const char* keyError;
  const char* hmacKeyError;
};
// The messages name the id, which follows them in the trace. Results:
// 30000001 for a bad shared key, 30000007 when an HMAC yields nothing.
int DeriveFromSharedKey(const Messages& m, State& s, const SharedKeyMessages& km, const char* sharedKey,
                        std::uint32_t id);

}  // namespace confcrypt
