/*
 * Runs the session cipher through the conference engine. Encrypt and Decrypt differ in the engine
 * method they give to Run, which adds the view's APE handle and hands back a buffer that must be
 * returned through Free. QueryPKI and EncryptEntirePDU use the engine's Config entry with a
 * two-word record instead. The engine is fetched from the view on each call; without one, a method
 * does nothing or answers false.
 */
#include "documentshare/dvsrc/dv_crypto_arm.h"

#include <cstdint>

#include "documentshare/dvsrc/dv_remote_view.h"

namespace {

// The two-word record the engine's control entry reads and writes.
struct ControlRecord {
  uint32_t first;
  uint32_t second;
};

unsigned long Address(ControlRecord& record) {
  return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&record));
}

}  // namespace

bool CDvArmCipher::Run(Operation op, const unsigned char* in, unsigned long length,
                       unsigned char*& out, unsigned long& outLength) {
  IArmNodeController* engine = m_rView.GetArmEngine();
  if (engine == nullptr || in == nullptr || length == 0) return false;
  unsigned char* result = nullptr;
  unsigned long n = 0;
  // out and outLength are written after the engine has accepted, so on false the caller's values
  // are unchanged.
  if ((engine->*op)(m_rView.GetArmContext()->GetApeHandle(), length,
                    const_cast<unsigned char*>(in), &n, &result, 0) != 0) {
    return false;
  }
  out = result;
  outLength = n;
  return true;
}

bool CDvArmCipher::Encrypt(const unsigned char* in, unsigned long length, unsigned char*& out,
                           unsigned long& outLength) {
  return Run(&IArmNodeController::Encrypt, in, length, out, outLength);
}

bool CDvArmCipher::Decrypt(const unsigned char* in, unsigned long length, unsigned char*& out,
                           unsigned long& outLength) {
  return Run(&IArmNodeController::Decrypt, in, length, out, outLength);
}

void CDvArmCipher::Free(unsigned char* buffer) {
  if (IArmNodeController* engine = m_rView.GetArmEngine()) engine->FreeData(buffer);
}

bool CDvArmCipher::QueryPKI(bool& enabled) {
  IArmNodeController* engine = m_rView.GetArmEngine();
  if (engine == nullptr) return false;
  ControlRecord record{m_rView.GetArmContext()->GetConferenceHandle(), 0};
  if (engine->Config(kQueryPKI, Address(record)) != 0) return false;
  // The engine answers in the second word: 6 contains bit 4 and means enabled, 3 does not.
  enabled = (record.second & kPKIEnabledBit) != 0;
  m_rView.GetArmContext()->PKISetEnabled(enabled);
  return true;
}

void CDvArmCipher::EncryptEntirePDU(bool on) {
  IArmNodeController* engine = m_rView.GetArmEngine();
  if (engine == nullptr) return;
  ControlRecord record{static_cast<uint32_t>(m_rView.GetArmContext()->GetApeHandle()), 4};
  engine->Config(on ? kEntirePDUOn : kEntirePDUOff, Address(record));
}
