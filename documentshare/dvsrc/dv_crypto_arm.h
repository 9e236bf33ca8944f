// The session cipher as the conference engine provides it: blocks go to
// the engine's Encrypt and Decrypt under this module's APE handle and come
// back in engine-owned buffers. The module holds no keys.
#pragma once

#include "documentshare/include/hmf/arm/arm_interface.h"
#include "documentshare/zpdf/pdcore/model/pd_crypto.h"

class CDvRemoteView;

class CDvArmCipher : public IPDCipher {
 public:
  // Engine control codes and the flag bit of the PKI query.
  static constexpr short kQueryPKI = -230;
  static constexpr short kEntirePDUOn = -211;
  static constexpr short kEntirePDUOff = -212;
  static constexpr unsigned long kPKIEnabledBit = 4;

  explicit CDvArmCipher(CDvRemoteView& view) : m_rView(view) {}

  bool Encrypt(const unsigned char* in, unsigned long length, unsigned char*& out,
               unsigned long& outLength) override;
  bool Decrypt(const unsigned char* in, unsigned long length, unsigned char*& out,
               unsigned long& outLength) override;
  void Free(unsigned char* buffer) override;
  // Asks the engine whether PKI is on for the view's conference; the answer
  // is also kept in the view's context. False (nothing changed) without an
  // engine or when the engine refuses.
  bool QueryPKI(bool& enabled) override;
  void EncryptEntirePDU(bool on) override;

 private:
  using Operation = int (IArmNodeController::*)(unsigned long, unsigned long, unsigned char*,
                                                unsigned long*, unsigned char**, int);
  bool Run(Operation op, const unsigned char* in, unsigned long length, unsigned char*& out,
           unsigned long& outLength);

  CDvRemoteView& m_rView;
};
