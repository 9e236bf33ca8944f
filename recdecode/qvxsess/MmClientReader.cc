#include "recdecode/qvxsess/MmClientReader.h"

#include <cstdint>

#include "mediasession/common/h/MmSessionPDU.h"
#include "mediasession/common/ms_trace.h"
#include "recdecode/qvxsess/QvxSessPdu.h"

std::unique_ptr<CNewMultMediaEncrypt> s_MmEncryHandle = std::make_unique<CNewMultMediaEncrypt>();

void MmEncryHandleResetForTesting() { s_MmEncryHandle = std::make_unique<CNewMultMediaEncrypt>(); }

namespace {

// A count byte with its top bit set counts with its low 7 bits only.
std::uint8_t PacketCount(std::uint8_t count) { return (count & 0x80) ? (count & 0x7F) : count; }

unsigned char* Bytes(CCmString& s) { return reinterpret_cast<unsigned char*>(s.data()); }

}  // namespace

int CMmClientReader::Initlize(IMmSessionReaderSink* sink) {
  if (sink == nullptr) return 1;
  m_pSink = sink;
  return 0;
}

bool CMmClientReader::DeliverData(unsigned long id, CCmString& payload, bool encrypted, std::uint32_t clear) {
  if (!encrypted) {
    Deliver(false, id, payload);
    return true;
  }
  unsigned char* out = nullptr;
  std::uint32_t outLen = 0;
  const int res = s_MmEncryHandle->MultiMediaDataDecrypt(Bytes(payload), static_cast<std::uint32_t>(payload.size()),
                                                         out, outLen, clear);
  if (res != 0) {
    MsAssertFailed(__FILE__, __LINE__, "res == CM_OK");
    return false;
  }
  m_pSink->OnMmSessionData(id, out, outLen);
  return true;
}

void CMmClientReader::Deliver(bool command, unsigned long id, CCmString& payload) {
  if (command) {
    m_pSink->OnMmSessionCommand(id, Bytes(payload), payload.size());
  } else {
    m_pSink->OnMmSessionData(id, Bytes(payload), payload.size());
  }
}

int CMmClientReader::HandleMmSessionData(unsigned long id, unsigned char* data, unsigned long len) {
  if (data == nullptr || len == 0) return 2;
  // One recorded block never comes near 4 GiB; the message block counts in 32 bits.
  if (len > 0xFFFFFFFFul) return -1;
  CCmMessageBlock mb(data, static_cast<std::uint32_t>(len));
  std::uint8_t type = 0;
  mb.Read(&type, 1);

  switch (type) {
    case MM_PDU_APP_DATA_T22:
    case MM_PDU_APP_COMMAND_QVX2:
    case MM_PDU_APP_COMMAND_QVX2_L:
    case MM_PDU_APP_DATA_T27:
    case MM_PDU_VOIP_COMBINED_QVX2:
    case MM_PDU_VOIP_COMBINED_T27:
    case MM_PDU_APP_DATA_SVC_ENGINE:
    case MM_PDU_APP_MEDIA_STREAMING:
      break;
    default:
      return 2;
  }
  // Without a sink there is nowhere to deliver: the block is refused whole.
  if (m_pSink == nullptr) {
    MS_ERROR_TRACE("CMmClientReader::HandleMmSessionData(), no sink this=" << static_cast<const void*>(this));
    return -1;
  }

  switch (type) {
    case MM_PDU_APP_DATA_T22: {
      CMmApplicationDataPDUT22 pdu;
      if (pdu.Decode(mb) != CM_RESULT_OK) return -1;
      Deliver(false, id, pdu.m_Data);
      return 0;
    }
    case MM_PDU_APP_COMMAND_QVX2:
    case MM_PDU_APP_COMMAND_QVX2_L: {
      CMmApplicationCommandPDUQVX2 pdu;
      if (pdu.Decode(mb) != CM_RESULT_OK) return -1;
      Deliver(true, id, pdu.m_Data);
      return 0;
    }
    case MM_PDU_VOIP_COMBINED_QVX2: {
      CMmVOIPDataCombinedPDUQVX2 pdu;
      pdu.Decode(mb);  // a short header leaves no packets to take
      pdu.m_byCount = PacketCount(pdu.m_byCount);
      std::uint8_t remaining = 0;
      CCmString packet;
      // Count 0 wraps on the first packet: at most 256 are taken.
      do {
        if (pdu.GetPacket(packet, &remaining) != CM_RESULT_OK) break;
        Deliver(false, id, packet);
      } while (remaining != 0);
      return 0;
    }
    case MM_PDU_APP_DATA_T27: {
      CMmAppDataPduT27 pdu;
      if (pdu.Decode(mb) != CM_RESULT_OK) return -1;
      return DeliverData(id, pdu.m_Data, pdu.IsEncrypted(), MM_CLEAR_BYTES_APP_DATA_T27) ? 0 : -1;
    }
    case MM_PDU_VOIP_COMBINED_T27: {
      CMmVOIPDataCombinedPDUT27 pdu;
      pdu.Decode(mb);  // a short block leaves no packets to take
      pdu.packet_num = PacketCount(pdu.packet_num);
      std::uint8_t remaining = 0;
      CCmString packet;
      for (;;) {
        if (pdu.GetPacket(packet, &remaining) != CM_RESULT_OK) {
          MS_ERROR_TRACE("CMmClientReader::HandleMmSessionData(), GetPacket() failed");
          return 0;
        }
        // Packets already delivered stay delivered.
        if (!DeliverData(id, packet, pdu.IsEncrypted(), MM_CLEAR_BYTES_VOIP_T27)) return -1;
        if (remaining == 0) return 0;
      }
    }
    case MM_PDU_APP_DATA_SVC_ENGINE: {
      CMmAppDataSvcEngine pdu;
      if (pdu.Decode(mb) != CM_RESULT_OK) {
        MS_ERROR_TRACE("HandleMmSessionData, Decode Error, this=" << static_cast<const void*>(this));
        return -1;
      }
      return DeliverData(id, pdu.m_recved_data, pdu.IsEncrypted(), MM_CLEAR_BYTES_SVC_ENGINE) ? 0 : -1;
    }
    case MM_PDU_APP_MEDIA_STREAMING: {
      AppMediaStreamingData pdu;
      if (pdu.Decode(mb) != CM_RESULT_OK) {
        MS_ERROR_TRACE("HandleMmSessionData, AppMediaStreamingData, Decode Error");
        return -1;
      }
      Deliver(false, id, pdu.m_recved_data);
      return 0;
    }
  }
  return 2;
}
