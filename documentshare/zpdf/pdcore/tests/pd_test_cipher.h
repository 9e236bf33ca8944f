// A session cipher for tests and fuzzing: XOR with a key byte (0 passes
// bytes through), with switches for the cipher's failures, and counts of
// what it handed out and got back.
#pragma once

#include <cstring>

#include "documentshare/zpdf/pdcore/model/pd_crypto.h"

class PDTestCipher : public IPDCipher {
 public:
  unsigned char key = 0x5A;
  bool refuse = false;
  bool empty = false;              // succeeds with no bytes
  unsigned long encryptedSize = 0;  // when set, Encrypt returns this many bytes
  int handedOut = 0;
  int freed = 0;

  bool Encrypt(const unsigned char* in, unsigned long length, unsigned char*& out,
               unsigned long& outLength) override {
    return Run(in, length, encryptedSize != 0 ? encryptedSize : length, out, outLength);
  }
  bool Decrypt(const unsigned char* in, unsigned long length, unsigned char*& out,
               unsigned long& outLength) override {
    return Run(in, length, length, out, outLength);
  }
  void Free(unsigned char* buffer) override {
    ++freed;
    delete[] buffer;
  }

 private:
  bool Run(const unsigned char* in, unsigned long length, unsigned long size, unsigned char*& out,
           unsigned long& outLength) {
    if (refuse) return false;
    if (empty) {
      out = nullptr;
      outLength = 0;
      return true;
    }
    out = new unsigned char[size]();
    for (unsigned long i = 0; i < size && i < length; ++i) out[i] = in[i] ^ key;
    outLength = size;
    ++handedOut;
    return true;
  }
};
