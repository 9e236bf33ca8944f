// The encryptor a channel may be given: EncryptData and DecryptData hand out
// a block that goes back through ReleaseData. The two leading operations are
// never called by the channels.
#pragma once

class ITndAe_Encryptor {
 public:
  virtual ~ITndAe_Encryptor() = default;
  virtual int Reserved1() = 0;
  virtual int EncryptData(const unsigned char* in, int length, unsigned char** out, int* outLength) = 0;
  virtual int DecryptData(const unsigned char* in, int length, unsigned char** out, int* outLength) = 0;
  virtual int ReleaseData(unsigned char* out) = 0;
};
