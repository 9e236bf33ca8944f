// The session cipher seen from the document engine. The conference engine
// provides the cipher; without one bound, every request is refused, so
// callers treat enciphered content as absent. Process-wide; tests reset it.
#pragma once

// What a conference engine offers. Output buffers belong to the cipher
// and go back through Free.
class IPDCipher {
 public:
  virtual ~IPDCipher() = default;
  virtual bool Encrypt(const unsigned char* in, unsigned long length, unsigned char*& out,
                       unsigned long& outLength) = 0;
  virtual bool Decrypt(const unsigned char* in, unsigned long length, unsigned char*& out,
                       unsigned long& outLength) = 0;
  virtual void Free(unsigned char* buffer) = 0;
};

class CPDCrypto {
 public:
  // The conference's PKI setting.
  static bool IsEnabled();
  static void SetEnabled(bool on);
  // Borrowed; null unbinds.
  static void SetCipher(IPDCipher* cipher);
  static IPDCipher* GetCipher();

  // False for null or empty input, without a bound cipher and when the
  // cipher refuses; on true the output belongs to the cipher (FreeData).
  static bool EncryptData(unsigned char* in, unsigned long length, unsigned char*& out,
                          unsigned long& outLength);
  static bool DecryptData(unsigned char* in, unsigned long length, unsigned char*& out,
                          unsigned long& outLength);
  static void FreeData(unsigned char* buffer);

  static void ResetForTesting();
};
