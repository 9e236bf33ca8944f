// Writes the reader fuzz target's seeds with our own PDU writers: every
// type, clear and encrypted under the target's key.
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include "fuzz/recdecode/qvxsess/fuzz_session_key.h"
#include "mediasession/common/h/MmSessionPDU.h"
#include "mediasession/common/Mediaconfticket/NewMultMediaEncrypt.h"
#include "recdecode/qvxsess/MmClientReader.h"
#include "recdecode/qvxsess/QvxSessPdu.h"

namespace {

std::string g_dir;

// Writes the target's key byte, then one record: its type and its encoded fields. If encoding
// fails, no file is made, so a missing seed is the only sign of it.
template <class Pdu>
void Save(const char* name, std::uint8_t keyed, std::uint8_t type, const Pdu& pdu) {
  // Larger than the 65536 bytes the target accepts, so the buffer is not what limits a seed.
  CCmMessageBlock mb(70000);
  mb.Write(&keyed, 1);
  // A session PDU writes its own type byte, which the record's replaces.
  if constexpr (std::is_base_of_v<CMmSessionPDUBase, Pdu>) {
    // The type is set on a copy because the caller's object is const. This also lets one object be
    // saved under two types, as the command seeds do.
    Pdu copy = pdu;
    copy.m_byType = type;
    if (copy.Encode(mb) != CM_RESULT_OK) return;
  } else {
    mb.Write(&type, 1);
    if (pdu.Encode(mb) != CM_RESULT_OK) return;
  }
  FILE* f = std::fopen((g_dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  // Writes one contiguous run from the read pointer, so the record has to fit in this single
  // block.
  std::fwrite(mb.m_pReadPtr, 1, mb.GetTopLevelLength(), f);
  std::fclose(f);
}

// Encrypts under the same ids, meeting key and random text that the target sets. If these drift
// apart, the encrypted seeds no longer match the target's key.
class Sender {
 public:
  Sender() {
    ok_ = e_.Initialize(1, qvxsess_fuzz::kRandom, nullptr, qvxsess_fuzz::kConfId, qvxsess_fuzz::kSiteId,
                        qvxsess_fuzz::kMeetingKey, 0, 1536, nullptr, 0, 1) == 0;
  }
  // Takes the text by value because the encryptor wants a writable pointer. The clear argument is
  // the count for the PDU type being built, so each caller passes its own constant. If setup or
  // encryption fails, the plain text is returned.
  CCmString Encrypt(std::string plain, std::uint32_t clear) {
    unsigned char* out = nullptr;
    std::uint32_t n = 0;
    if (!ok_ || e_.MultiMediaDataEncrypt(reinterpret_cast<unsigned char*>(plain.data()),
                                         static_cast<std::uint32_t>(plain.size()), out, n, clear) != 0) {
      return CCmString(plain);
    }
    return CCmString(std::string(reinterpret_cast<char*>(out), n));
  }

 private:
  CNewMultMediaEncrypt e_;
  bool ok_ = false;
};

// Repeats the alphabet, so a misplaced byte is easy to see: Plain(30) runs from a to z and ends in
// abcd.
std::string Plain(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

// A recorded voice PDU's packet area starts with 4 lead bytes.
void AddRecordedPacket(CMmVOIPDataCombinedPDUT27& pdu, const CCmString& packet) {
  // The lead bytes go in only once, before the first packet; later calls find the area filled and
  // just append.
  if (pdu.m_strPacketArea.empty()) pdu.m_strPacketArea.assign(4, '\0');
  MmAppendLengthPrefixed(pdu.m_strPacketArea, packet);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  g_dir = argv[1];
  Sender sender;

  CMmApplicationDataPDUT22 t22;
  t22.m_SessionID = CMmSID(5);
  t22.m_Data = Plain(20);
  Save("t22", 0, MM_PDU_APP_DATA_T22, t22);

  CMmApplicationCommandPDUQVX2 cmd;
  cmd.m_Data = Plain(8);
  Save("command3", 0, MM_PDU_APP_COMMAND_QVX2, cmd);
  Save("commandL", 0, MM_PDU_APP_COMMAND_QVX2_L, cmd);

  CMmVOIPDataCombinedPDUQVX2 qvx2;
  qvx2.m_byCount = 0x82;
  qvx2.AddPacket(Plain(3));
  qvx2.AddPacket(Plain(5));
  qvx2.AddPacket(Plain(7));
  Save("voip_qvx2", 0, MM_PDU_VOIP_COMBINED_QVX2, qvx2);

  CMmAppDataPduT27 t27;
  t27.m_Data = Plain(40);
  Save("t27_clear", 0, MM_PDU_APP_DATA_T27, t27);
  // The flag goes with key byte 1 in the Save below: the flag marks the data as encrypted, and the
  // byte makes the target set the key.
  t27.m_wFlag = MM_PDU_FLAG_ENCRYPTED;
  t27.m_Data = sender.Encrypt(Plain(64), MM_CLEAR_BYTES_APP_DATA_T27);
  Save("t27_encrypted", 1, MM_PDU_APP_DATA_T27, t27);

  CMmVOIPDataCombinedPDUT27 voip;
  // Set by hand, since AddRecordedPacket only extends the area; it must match the number of calls
  // that follow.
  voip.packet_num = 2;
  AddRecordedPacket(voip, Plain(10));
  AddRecordedPacket(voip, Plain(30));
  Save("voip_t27_clear", 0, MM_PDU_VOIP_COMBINED_T27, voip);
  // A new object, so that the packet area starts empty and none of the clear packets are carried
  // over.
  CMmVOIPDataCombinedPDUT27 voip_enc;
  voip_enc.packet_num = 2;
  voip_enc.m_wFlag = MM_PDU_FLAG_ENCRYPTED;
  // Each packet is encrypted by itself and then given its length prefix, so the prefix stays
  // readable and counts the encrypted size.
  AddRecordedPacket(voip_enc, sender.Encrypt(Plain(40), MM_CLEAR_BYTES_VOIP_T27));
  AddRecordedPacket(voip_enc, sender.Encrypt(Plain(20), MM_CLEAR_BYTES_VOIP_T27));
  Save("voip_t27_encrypted", 1, MM_PDU_VOIP_COMBINED_T27, voip_enc);

  CMmAppDataSvcEngine svc;
  svc.m_byDataType = 1;
  svc.m_recved_data = Plain(30);
  Save("svc_clear", 0, MM_PDU_APP_DATA_SVC_ENGINE, svc);
  // The clear seed's object is left alone; this one differs in its flag and in having longer,
  // encrypted data.
  CMmAppDataSvcEngine svc_enc;
  svc_enc.m_wFlag = MM_PDU_FLAG_ENCRYPTED;
  svc_enc.m_recved_data = sender.Encrypt(Plain(100), MM_CLEAR_BYTES_SVC_ENGINE);
  Save("svc_encrypted", 1, MM_PDU_APP_DATA_SVC_ENGINE, svc_enc);

  AppMediaStreamingData streaming;
  streaming.m_recved_data = Plain(12);
  Save("streaming", 0, MM_PDU_APP_MEDIA_STREAMING, streaming);
  return 0;
}
