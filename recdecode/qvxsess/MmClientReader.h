// The recorded-session reader: decodes one recorded session block per call,
// decrypts its payload with the process's session decryptor when the PDU
// is flagged, and hands the payload to its sink. Keeps nothing between
// blocks besides the sink.
#pragma once

#include <cstdint>
#include <memory>

#include "mediasession/common/Mediaconfticket/NewMultMediaEncrypt.h"
#include "outside/util/cm_string.h"
#include "recdecode/qvxsess/IMmSessionReader.h"

// PDU type bytes of recorded session blocks.
enum : std::uint8_t {
  MM_PDU_APP_DATA_T22 = 37,          // '%'
  MM_PDU_APP_COMMAND_QVX2 = 51,      // '3'
  MM_PDU_VOIP_COMBINED_QVX2 = 52,    // '4'
  MM_PDU_APP_COMMAND_QVX2_L = 76,    // 'L'
  MM_PDU_APP_DATA_T27 = 71,          // 'G'
  MM_PDU_VOIP_COMBINED_T27 = 72,     // 'H'
  MM_PDU_APP_DATA_SVC_ENGINE = 80,   // 'P'
  MM_PDU_APP_MEDIA_STREAMING = 209,
};

// Bytes each encrypted PDU kind keeps in clear ahead of its ciphertext.
constexpr std::uint32_t MM_CLEAR_BYTES_APP_DATA_T27 = 24;
constexpr std::uint32_t MM_CLEAR_BYTES_VOIP_T27 = 17;
constexpr std::uint32_t MM_CLEAR_BYTES_SVC_ENGINE = 48;

// The session decryptor of the process, shared by every reader and set up
// by SetMmEncryInfo; refuses every packet until then.
extern std::unique_ptr<CNewMultMediaEncrypt> s_MmEncryHandle;
// Puts a fresh, uninitialised decryptor in place.
void MmEncryHandleResetForTesting();

class CMmClientReader : public IMmSessionReader {
 public:
  int Initlize(IMmSessionReaderSink* sink) override;
  int HandleMmSessionData(unsigned long id, unsigned char* data, unsigned long len) override;
  ~CMmClientReader() override = default;

 private:
  // Hands payload to the data slot, decrypted behind its `clear` bytes
  // when encrypted; false (traced, nothing delivered) when the decryptor
  // refuses.
  bool DeliverData(unsigned long id, CCmString& payload, bool encrypted, std::uint32_t clear);
  void Deliver(bool command, unsigned long id, CCmString& payload);

  IMmSessionReaderSink* m_pSink = nullptr;
};
