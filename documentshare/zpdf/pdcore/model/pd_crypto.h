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
  // The conference's PKI setting; false when it cannot be asked.
  virtual bool QueryPKI(bool& /*enabled*/) { return false; }
  // Switches the engine's own whole-PDU encryption.
  virtual void EncryptEntirePDU(bool /*on*/) {}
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

  // Asks the bound cipher for the PKI setting; a failed query keeps it.
  static void Initialize();
  static void EncryptEntirePDU(bool on);
  // Deciphers into a new NUL-terminated buffer of PDAllocMem (FreeString);
  // false, with text untouched, when nothing came out or memory ran out.
  static bool DecryptDataToString(unsigned char* in, unsigned long length, char*& text);
  static void FreeString(char* text);

  static void ResetForTesting();
};
