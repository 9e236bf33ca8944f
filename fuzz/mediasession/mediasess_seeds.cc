// Writes the media session fuzz targets' seed corpora with our own writers;
// the target is told by the corpus folder's name.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/mediasession/common/Mediaconfticket/conf_ticket_fuzz.h"
#include "fuzz/mediasession/fuzz_pieces.h"
#include "fuzz/mediasession/platform/crypto/fuzz_credentials.h"
#include "mediasession/app/NewClientSession/ICmTransport.h"
#include "mediasession/app/NewClientSession/MmCrcModule.h"
#include "mediasession/app/NewClientSession/MmMccTransport.h"
#include "mediasession/app/NewClientSession/MmStunBindOperator.h"
#include "mediasession/app/NewClientSession/StunLib.h"
#include "mediasession/common/Mediaconfticket/MediaCBTokenFormat.h"
#include "mediasession/common/Mediaconfticket/NewMultMediaEncrypt.h"
#include "mediasession/common/Mediaconfticket/QVXConfTicketFormat.h"
#include "mediasession/common/cm_byte_stream.h"
#include "mediasession/common/h/MmSessionPDU.h"
#include "mediasession/common/rtsp/rtspstack/RtspHeaders.h"
#include "mediasession/common/rtsp/rtspstack/RtspMsg.h"
#include "mediasession/common/rtsp/rtspstack/RtspMsgParser.h"
#include "outside/util/cm_com_auto_ptr.h"
#include "mediasession/common/rtsp/rtspstack/RtspTransport.h"
#include "outside/util/cm_inet_addr.h"
#include "outside/util/cm_message_block.h"

namespace {

void Save(const std::string& dir, const char* name, const void* p, size_t n) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(p, 1, n, f);
  std::fclose(f);
}

// Operations, then a block written by the stream: u8, u16, u32, string,
// string, raw.
void Streams(const std::string& dir) {
  CCmMessageBlock block(256);
  CCmByteStreamT<CCmMessageBlock, CCmHostNetworkConvertorNormal> os(block);
  os << static_cast<std::uint8_t>(7) << static_cast<std::uint16_t>(0x1234) << static_cast<std::uint32_t>(0xCAFEBABE)
     << CCmString("session") << CCmString("") << static_cast<std::uint32_t>(1);
  const std::vector<unsigned char> ops = {6, 0, 1, 2, 3, 3, 4};
  std::vector<unsigned char> seed(ops);
  seed.insert(seed.end(), block.m_pReadPtr, block.m_pWritePtr);
  Save(dir, "fields", seed.data(), seed.size());
  const unsigned char too_long[] = {2, 3, 3, 0xFF, 0xFF, 'x'};
  Save(dir, "too_long", too_long, sizeof too_long);
}

// Packets from our encryptor in both modes, with a 12-byte clear prefix.
void Packets(const std::string& dir) {
  unsigned char key[32];
  for (int i = 0; i < 32; ++i) key[i] = static_cast<unsigned char>(0x30 + i);
  std::vector<unsigned char> plain(200);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<unsigned char>(i);
  for (signed char stream : {0, 1}) {
    CNewMultMediaEncrypt e;
    if (e.InitialForE2E(key, 16, stream, 8, nullptr, 0) != 0) continue;
    unsigned char* out = nullptr;
    std::uint32_t out_len = 0;
    if (e.MultiMediaDataEncrypt(plain.data(), 200, out, out_len, 12) != 0) continue;
    std::vector<unsigned char> seed = {static_cast<unsigned char>(stream), 0, 12};
    seed.insert(seed.end(), out, out + out_len);
    Save(dir, stream ? "stream" : "block", seed.data(), seed.size());
  }
}

// The attribute record inside one of our version-2 tickets.
std::vector<unsigned char> RecordOf(const std::string& text) {
  CMediaConfEncrypt enc;
  if (enc.Initialize(0, nullptr, nullptr, 0, 0, 0, 0, ticketfuzz::kSharedKey, 2) != 0) return {};
  std::vector<unsigned char> copy(text.begin(), text.end());
  unsigned char* bytes = nullptr;
  std::uint32_t n = 0;
  if (copy.empty() || enc.Base64(copy.data(), static_cast<std::uint32_t>(copy.size()), 0, bytes, n, 0) != 0 ||
      n < 13 + 49 + 16)
    return {};
  const std::vector<unsigned char> ticket(bytes, bytes + n);
  enc.SetIV(const_cast<unsigned char*>(ticket.data()) + 14, 16);
  std::vector<unsigned char> ct(ticket.begin() + 30, ticket.end() - 32);
  unsigned char* plain = nullptr;
  std::uint32_t plainLen = 0;
  if (enc.Decrypt(ct.data(), static_cast<std::uint32_t>(ct.size()), plain, plainLen) != 0 || plainLen == 0) return {};
  return std::vector<unsigned char>(plain, plain + plainLen - plain[plainLen - 1]);
}

// Our own tickets as texts (form 0) and their records (forms 1 and 2).
template <class Format, class Attributes>
void Tickets(const std::string& dir, Attributes a) {
  ticketfuzz::SetUpProcess();
  Format f;
  if (f.Initialize(ticketfuzz::kConfig, ticketfuzz::kSharedKey) != 0) return;
  unsigned char iv[16];
  for (int i = 0; i < 16; ++i) iv[i] = static_cast<unsigned char>(i * 7);
  char textA[] = "text-a", textB[] = "tb", textC[] = "text-c";
  a.m_dwTextALen = 6;
  a.m_pTextA = textA;
  a.m_cTextBLen = 2;
  a.m_pTextB = textB;
  a.m_dwTextCLen = 6;
  a.m_pTextC = textC;
  a.m_dwTimeStamp = ticketfuzz::kNow;
  a.m_dwLifeTime = 3600;
  a.m_dwUserId = 7;
  for (unsigned char version : {1, 2}) {
    unsigned char* out = nullptr;
    std::uint32_t n = 0;
    if (f.Encrypt(version, 1, 2, &a, out, n, iv, 16) != 0) continue;
    std::string seed(1, '\0');
    seed.append(reinterpret_cast<char*>(out), n);
    const std::string text(reinterpret_cast<char*>(out), n);
    Save(dir, version == 1 ? "text_v1" : "text_v2", seed.data(), seed.size());
    seed += ".wav";
    Save(dir, version == 1 ? "text_v1_wav" : "text_v2_wav", seed.data(), seed.size());
    if (version == 2) {
      std::vector<unsigned char> record = RecordOf(text);
      for (unsigned char form : {1, 2}) {
        std::vector<unsigned char> r(record);
        r.insert(r.begin(), form);
        Save(dir, form == 1 ? "record_v2" : "record_v1", r.data(), r.size());
      }
    }
  }
}

// Tokens of our own maker, for users 7 and 8.
void Tokens(const std::string& dir) {
  for (int version : {5, 70000}) {
    CCmString token;
    const std::string key = "fuzz-key-" + std::to_string(version);
    if (CMediaCBTokenFormat::Make(12, 3400, 7, version, key, token) != 0) continue;
    std::string seed(1, '\x07');
    seed += token;
    Save(dir, version == 5 ? "token_5" : "token_70000", seed.data(), seed.size());
    seed += ".smi";
    Save(dir, version == 5 ? "token_5_smi" : "token_70000_smi", seed.data(), seed.size());
  }
}

void Base64Texts(const std::string& dir) {
  const char* texts[] = {"Zm9vYmFy", "Zg==Zm9v", "-_-_", "Zm9", ""};
  for (std::size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i)
    Save(dir, ("text" + std::to_string(i)).c_str(), texts[i], std::strlen(texts[i]));
}

// Wrapped keys of both exchanges, made for throwaway credentials: they take
// the target through the parsers though its own keys differ.
void WrappedKeys(const std::string& dir) {
  const credfuzz::Credentials c = credfuzz::Make();
  auto* crypto = static_cast<CCmCrypto*>(CreateCrypto());
  crypto->AddReference();
  if (crypto->Init(c.ca_cert.c_str(), c.cert.c_str(), c.key.c_str(), credfuzz::kPassword) == 0) {
    unsigned char key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (unsigned char type : {0, 1}) {
      crypto->SetMode(type ? ICmCrypto::KeyExchange_RSA : ICmCrypto::KeyExchange_PKCS7);
      unsigned char* out = nullptr;
      int n = 0;
      if (crypto->EncryptSessionKey(key, 16, c.cert.c_str(), out, n) != 0) continue;
      std::vector<unsigned char> seed(1, type);
      seed.insert(seed.end(), out, out + n);
      ICmCrypto::Free(out);
      Save(dir, type ? "rsa" : "pkcs7", seed.data(), seed.size());
    }
    crypto->Destroy();
  }
  crypto->ReleaseReference();
}

void PemTexts(const std::string& dir) {
  const credfuzz::Credentials c = credfuzz::Make();
  Save(dir, "ca_cert", c.ca_cert.data(), c.ca_cert.size());
  Save(dir, "cert", c.cert.data(), c.cert.size());
  Save(dir, "key", c.key.data(), c.key.size());
}

}  // namespace

// Keeps what the bind operator sends.
class SeedTransport : public ICmTransport {
 public:
  std::uint32_t AddReference() override { return 1; }
  std::uint32_t ReleaseReference() override { return 1; }
  CmResult OpenWithSink(ICmTransportSink*) override { return 0; }
  CmResult SendData(CCmMessageBlock& data, void*) override {
    sent.emplace_back(data.m_pReadPtr, data.m_pWritePtr);
    return 0;
  }
  CmResult GetOption(std::uint32_t id, void* arg) override {
    if (id != CM_OPT_TRANSPORT_PEER_ADDR) return 30000001;
    *static_cast<CCmInetAddr*>(arg) = CCmInetAddr("192.0.2.1", 1);
    return 0;
  }
  CmResult SetOption(std::uint32_t, void*) override { return 30000001; }
  CmResult Disconnect(CmResult) override { return 0; }
  std::vector<std::vector<unsigned char>> sent;
};

// Binding requests (signed with "key", the fuzz target's own password),
// responses and keep-alives, on UDP and framed; one TURN-style message
// with most attributes.
void StunMessages(const std::string& dir, bool framed) {
  SeedTransport t;
  CMmStunBindOperator peer(1);
  peer.Initialize("peer-key", "peer", "key", "own", framed ? 0 : 1);
  peer.SendStunRequest(&t, 1);
  peer.SendStunKeepLive(&t);
  CMmStunBindOperator own(1);
  own.Initialize("key", "own", "peer-key", "peer", framed ? 0 : 1);
  if (!t.sent.empty()) {
    CCmMessageBlock request(t.sent[0].data(), static_cast<std::uint32_t>(t.sent[0].size()));
    own.ProcessStunMessage(request, &t);
  }
  for (size_t i = 0; i < t.sent.size(); ++i)
    Save(dir, ((framed ? "tcp_bind" : "bind") + std::to_string(i)).c_str(), t.sent[i].data(), t.sent[i].size());
  if (framed) return;
  static StunMessage m;
  m.msgHdr.msgType = STUN_MSG_AllocateErrorResponseMsg;
  stunlib_addSoftware(&m, "seed", 0);
  stunlib_addRealm(&m, "realm", 0);
  stunlib_addNonce(&m, "nonce", 0);
  stunlib_addError(&m, "Unauthorized", 401, 0);
  m.hasUnknownAttributes = true;
  m.unknownAttributes.numAttributes = 3;
  m.hasLifetime = m.hasEvenPort = m.hasDontFragment = true;
  m.hasXorRelayAddress = true;
  stunlib_setIP4Address(&m.xorRelayAddress, 0xC0000201, 3478);
  m.xorPeerAddrEntries = 1;
  const unsigned char v6[16] = {0x20, 0x01, 0x0d, 0xb8};
  stunlib_setIP6Address(&m.xorPeerAddress[0], v6, 5000);
  const unsigned char payload[5] = {1, 2, 3, 4, 5};
  m.hasData = true;
  m.data.pData = payload;
  m.data.dataLen = 5;
  m.hasMalice = m.hasMDAgent = m.hasMDRespUP = true;
  m.mdAgent.flowdataPresent = true;
  m.mdRespUP.present = true;
  unsigned char out[1024];
  const std::uint32_t n = stunlib_encodeMessage(&m, out, sizeof out, reinterpret_cast<const unsigned char*>("key"), 3,
                                                nullptr);
  Save(dir, "turn", out, n);
}

// Frames of our own prefix writer; the first byte picks the piece sizes.
void Frames(const std::string& dir) {
  std::vector<unsigned char> seed = {7};
  for (std::uint32_t len : {0u, 1u, 5u, 300u}) {
    std::vector<unsigned char> frame(len + 2, static_cast<unsigned char>(len));
    CMmStunBindOperator::RtpOverTcpFormat(frame.data(), len + 2);
    seed.insert(seed.end(), frame.begin(), frame.end());
  }
  Save(dir, "frames", seed.data(), seed.size());
}

// Packets protected under the fuzz target's key.
void CrcPackets(const std::string& dir) {
  CMmCrcModule m(CrcModuleParam{1, 2, 4});
  m.SetEncryptKey(CCmString(24, 'k'), CCmString(16, 'v'));
  for (std::uint32_t len : {1u, 32u, 200u}) {
    auto* block = new CCmMessageBlock(len + 16);
    std::vector<unsigned char> p(len, 0x80);
    block->Write(p.data(), len);
    m.GenerateCrcCipher(block);
    Save(dir, ("packet" + std::to_string(len)).c_str(), block->m_pReadPtr, block->GetTopLevelLength());
    block->DestroyChained();
  }
}

// A server's answer to an attempt's first check request, and a stray
// request, each behind the mode byte: UDP, then a stream in 3-byte pieces.
void AttemptAnswers(const std::string& dir, bool chained = false) {
  for (bool framed : {false, true}) {
    SeedTransport toServer, toClient;
    CMmStunBindOperator check(1);
    check.Initialize("key", "own", "peer-key", "peer", framed ? 0 : 1);
    CMmStunBindOperator server(4);
    server.Initialize("peer-key", "peer", "key", "own", framed ? 0 : 1);
    check.SendStunRequest(&toServer, 0);
    server.SendStunRequest(&toClient, 0);
    if (toServer.sent.empty()) continue;
    CCmMessageBlock request(toServer.sent[0].data(), static_cast<std::uint32_t>(toServer.sent[0].size()));
    server.ProcessStunMessage(request, &toClient);
    std::vector<unsigned char> seed = {static_cast<unsigned char>(framed ? 4 : 1)};
    for (const auto& m : toClient.sent) seed.insert(seed.end(), m.begin(), m.end());
    Save(dir, framed ? "stream_answer" : "udp_answer", seed.data(), seed.size());
    if (chained && !framed) {
      seed[0] = 3;
      Save(dir, "udp_chained_answer", seed.data(), seed.size());
    }
  }
}

// One PDU of each type the command connection hands on, and an unknown one.
void CommandPdus(const std::string& dir) {
  for (unsigned char type : {12, 195, 25, 212, 21, 31, 13}) {
    const unsigned char pdu[] = {type, 0, 0, 0, 1, 0, 2, 'o', 'k'};
    Save(dir, ("pdu" + std::to_string(type)).c_str(), pdu, sizeof pdu);
  }
  CMmQosControlPdu qos;
  qos.m_dwAppType = 3;
  qos.m_strText = "qos";
  CCmMessageBlock block(64);
  if (qos.Encode(block) == 0) {
    const std::string bytes = block.FlattenChained();
    Save(dir, "pdu213", bytes.data(), bytes.size());
  }
}

// What a media server sends two joined sessions (join tags 1 and 2,
// session ids 0x11 and 0x12): join responses of both forms, an unclaimed
// one, the encryption information and a down-link report.
void SessionPdus(const std::string& dir) {
  const auto save = [&](const char* name, CCmMessageBlock& block) {
    const std::string bytes = block.FlattenChained();
    Save(dir, name, bytes.data(), bytes.size());
  };
  CMmSessionJoinPDUResponse v1;
  v1.m_SessionID = CMmSID(0x11);
  v1.m_UserID = CMmSID(0x21);
  v1.m_dwJoinTag = 1;
  v1.m_dwServerVersion = 0x03090000;
  CCmMessageBlock b1(64);
  if (v1.Encode(b1, 1) == 0) save("join_v1", b1);
  v1.m_dwJoinTag = 9;
  CCmMessageBlock b0(64);
  if (v1.Encode(b0, 1) == 0) save("join_unclaimed", b0);
  CMmSessionJoinPDUResponseV2 v2;
  v2.m_SessionID = CMmSID(0x12);
  v2.m_dwJoinTag = 2;
  v2.m_strConfID = "0x1f";
  CCmMessageBlock b2(64);
  if (v2.Encode(b2, 1) == 0) save("join_v2", b2);
  CMmSessionServerEncryptInfoExPdu key;
  key.m_SessionID = CMmSID(0x12);
  key.m_wKeyVersion = 2;
  key.m_strRandom = "fedcba9876543210";
  key.m_strIV = "0123456789abcdef";
  CCmMessageBlock b3(96);
  if (key.Encode(b3) == 0) save("encrypt_info", b3);
  CMmQosDownLinkReportPdu report;
  report.m_byVersion = 1;
  CCmMessageBlock b4(64);
  if (report.Encode(b4) == 0) save("downlink", b4);
}

// Data connection traffic behind its mode byte: classic PDUs, and framed
// and bare media and STUN for the newer kinds.
void DataTraffic(const std::string& dir) {
  const unsigned char classic[] = {1 | 2, 39, 1, 2, 3};
  Save(dir, "classic_pdu", classic, sizeof classic);
  const unsigned char frames[] = {4 << 2, 0, 12, 0x80, 0x60, 0, 1, 0, 0, 0, 0x10, 0, 0, 0, 0x20, 0, 4, 0x81, 0xc8, 0, 1};
  Save(dir, "tcp_rtp_rtcp", frames, sizeof frames);
  CMmStunBindOperator op(1);
  op.Initialize("key", "own", "peer-key", "peer", 1);
  SeedTransport out;
  op.SendStunRequest(&out, 1);
  if (!out.sent.empty()) {
    std::vector<unsigned char> seed = {2};
    seed.insert(seed.end(), out.sent[0].begin(), out.sent[0].end());
    Save(dir, "udp_stun", seed.data(), seed.size());
  }
}

// A joined session's data connection: the kind byte, then what arrives.
void SessionDataTraffic(const std::string& dir) {
  const auto save = [&](const char* name, unsigned char kind, CMmSessionPDUBase& pdu, auto encode) {
    CCmMessageBlock block(512);
    if (encode(block) != 0) return;
    std::string bytes(1, static_cast<char>(kind));
    bytes += block.FlattenChained();
    Save(dir, name, bytes.data(), bytes.size());
    (void)pdu;
  };
  CMmBindDataChannelResponse bind;
  bind.m_ID1 = CMmSID(0x20);
  bind.m_ID2 = CMmSID(0x10);
  save("classic_bind_answer", 1 | 2 | (8 << 3), bind, [&](CCmMessageBlock& b) { return bind.Encode(b); });
  CMmApplicationDataPDUQVX2 qvx2;
  qvx2.m_SessionID = CMmSID(0x10);
  qvx2.m_Data = "abc";
  qvx2.m_wDataLen = 3;
  save("classic_qvx2_data", 1 | 2, qvx2, [&](CCmMessageBlock& b) { return qvx2.Encode(b); });
  CMmVOIPDataCombinedPDUT27 voice;
  voice.packet_num = 1;
  voice.m_ChannelID = CMmSID(0x10);
  voice.m_wFlag = 0x0100;
  voice.m_strPacketArea = std::string(4, '\0');
  MmAppendLengthPrefixed(voice.m_strPacketArea, "pkt");
  save("classic_voice", 1 | 2, voice, [&](CCmMessageBlock& b) { return voice.Encode(b); });
  const unsigned char rtp[] = {2 | 4, 0x80, 0x60, 0, 1, 0, 0, 0, 0x10, 0, 0, 0, 0x20};
  Save(dir, "udp_rtp_bound", rtp, sizeof rtp);
}

// Bind answers of a rebuild behind the kind byte.
void RebuildAnswers(const std::string& dir) {
  CMmBindDataChannelResponse plain;
  plain.m_ID1 = CMmSID(7);
  CMmBindDataTptResponseNew withKey;
  withKey.m_ID1 = CMmSID(7);
  withKey.m_ResvInfo.m_dwValue1 = 5;
  withKey.m_ResvInfo.m_strText1 = std::string("\0\3abc\0\2xy", 9);
  CCmMessageBlock a(128), b(128);
  if (plain.Encode(a) == 0) {
    std::string s = "\1" + a.FlattenChained();
    Save(dir, "classic_22", s.data(), s.size());
  }
  if (withKey.Encode(b) == 0) {
    std::string s = std::string(1, '\0') + b.FlattenChained();
    Save(dir, "new_215", s.data(), s.size());
  }
  const unsigned char data[] = {1, 39, 0xaa};
  Save(dir, "early_pdu", data, sizeof data);
}

void NewKeys(const std::string& dir) {
  Save(dir, "two_strings", "\0\3abc\0\2xy", 9);
  Save(dir, "runs_past", "\0\5abc", 5);
}

// Proxy states and answers: a type-22 and a type-215 answer (written by
// their encoders, without the type byte), a STUN result, a drop.
void ProxyAnswers(const std::string& dir) {
  CMmBindDataChannelResponse plain;
  plain.m_ID1 = CMmSID(7);
  CMmBindDataTptResponseNew withKey;
  withKey.m_ID1 = CMmSID(7);
  withKey.m_ResvInfo.m_dwValue1 = 5;
  withKey.m_ResvInfo.m_strText1 = std::string("\0\3abc\0\2xy", 9);
  CCmMessageBlock a(128), b(128);
  if (plain.Encode(a) != 0 || withKey.Encode(b) != 0) return;
  const std::string pa = a.FlattenChained().substr(1);
  const std::string pb = b.FlattenChained().substr(1);
  auto record = [](std::string& s, unsigned char sel, const std::string& body) {
    s += static_cast<char>(sel);
    s += static_cast<char>(body.size());
    s += body;
  };
  for (unsigned char st : {0x05, 0x0d, 0x1d, 0x02}) {
    std::string s(1, static_cast<char>(st));
    record(s, 1 << 2 | 0, pa);      // type 22 from the first extended one
    record(s, 2 << 2 | 1, pb);      // type 215 from the second
    record(s, 0 << 2 | 2, "");      // STUN success from the main
    record(s, 0x80 | 1 << 2 | 3, "");  // drop, then a tick
    record(s, 3 << 2 | 1, pb);      // from a stranger
    Save(dir, ("state_" + std::to_string(st)).c_str(), s.data(), s.size());
  }
}

// Controller answers behind the mode byte: the plain, gateway and DMZ forms.
void ControllerAnswers(const std::string& dir) {
  const char* answers[] = {
      "\0\0http://10.1.2.3:8443/join?sequenceid=12",
      "\0\0http://10.1.2.3/?sequenceid=7&SSLGateway=gw.example:444&SPA=1",
      "\1\0http://10.1.2.3:1853/?sequenceid=9&SSLGateway=pg.example&PELLAS=1",
      "\2\20http://inner.example/?&DMZ=1&sequenceid=5",
  };
  int i = 0;
  for (const char* a : answers) {
    const std::string s(a, 2 + std::strlen(a + 2));
    Save(dir, ("answer_" + std::to_string(i++)).c_str(), s.data(), s.size());
  }
}

// Controller answers behind the status and session bytes: a media server
// (200), the gateways of both server types for short and long conference
// ids, another controller (600), capacity full (625, 628) and a refusal.
void MccAnswers(const std::string& dir) {
  const struct {
    char status, session;
    const char* body;
  } answers[] = {
      {0, 0, "http://10.1.2.3:8443/join?sequenceid=12"},
      {0, 1, "http://10.1.2.3:1853/x?sequenceid=2"},
      {0, 0, "http://192.0.2.80:1853/x?sequenceid=2&SSLGateway=127.0.0.1:4443&SPA"},
      {0x10, 0, "http://192.0.2.80:1853/x?sequenceid=2&SSLGateway=127.0.0.1:4443&SPA"},
      {0x08, 0, "http://192.0.2.80:1853/x?sequenceid=2&SSLGateway=127.0.0.1:4443&PELLAS"},
      {0x18, 0, "http://192.0.2.80:1853/x?sequenceid=2&SSLGateway=127.0.0.1:4443&PELLAS"},
      {0x20, 2, "http://10.1.2.3/?&DMZ=1&sequenceid=5"},
      {1, 0, "http://127.0.0.1:8080/y?sequenceid=3"},
      {0x21, 1, "http://127.0.0.1:8080/y?sequenceid=3"},
      {0x0a, 0, ""},
      {0x0b, 0x0c, ""},
      {4, 0, "missing"},
      // Controllers and gateways by name: nothing may resolve them.
      {1, 0, "http://mcc.example:8080/y?sequenceid=3"},
      {0x21, 0, "https://mcc.example/y?sequenceid=3"},
      {0x10, 0, "http://ms.example:1853/x?sequenceid=2&SSLGateway=gw.example:4443&SPA"},
  };
  int i = 0;
  for (const auto& a : answers) {
    const std::string seed = std::string(1, a.status) + std::string(1, a.session) + a.body;
    Save(dir, ("mcc_" + std::to_string(i++)).c_str(), seed.data(), seed.size());
  }
}

// SDP answers, the first byte the section marker (none, audio, video).
void SdpAnswers(const std::string& dir) {
  const std::string answers[] = {
      std::string(1, 0) + "v=0\r\na=ice-ufrag:uf\r\na=ice-pwd:pw\r\n",
      std::string(1, 1) + "m=audio 9 RTP/AVP 0\r\na=ice-pwd:ap\r\na=ice-ufrag:au\r\nm=video 9 RTP/AVP 96\r\n",
      std::string(1, 2) + "m=audio 9\r\nm=video 9\r\na=ice-ufrag:vu\r\na=ice-pwd:vp\r\n",
      std::string(1, 0) + "a=ice-ufrag:last",
  };
  int i = 0;
  for (const std::string& a : answers) Save(dir, ("sdp_" + std::to_string(i++)).c_str(), a.data(), a.size());
}

// Header values from our writers: Transport headers of one and two
// entries, Range values, and bare numbers.
void RtspHeaderValues(const std::string& dir) {
  RtspTransportSpec udp;
  udp.m_strDestination = "10.0.0.1";
  udp.m_dwClientPortLow = 5000;
  udp.m_dwClientPortHigh = 5001;
  udp.m_dwServerPortLow = 6970;
  udp.m_dwServerPortHigh = 6971;
  RtspTransportSpec tcp;
  tcp.m_bTcp = true;
  tcp.m_bInterleaved = true;
  tcp.m_dwChannelHigh = 1;
  tcp.m_bRecord = true;
  RtspTransportHdr both;
  both.AppendTransportSpec(&tcp);
  both.AppendTransportSpec(&udp);
  const std::string one = udp.Encode() + "\r\n";
  const std::string two = both.Encode().substr(11);  // the value after "Transport: "
  const std::string range = RtspRangeHdr(12.5, 30).EncodeNPT();
  const std::string open = "npt=5-\r\n";
  const std::string numbers = "5000-5001;4294967296;.25;7.125\r\n";
  Save(dir, "transport_udp", one.data(), one.size());
  Save(dir, "transport_two", two.data(), two.size());
  Save(dir, "range", range.data(), range.size());
  Save(dir, "range_open", open.data(), open.size());
  Save(dir, "numbers", numbers.data(), numbers.size());
}

// Messages from our builders, each behind a chunk-seed byte: a request
// with an SDP body, a response for it, two responses in a row.
void RtspMessages(const std::string& dir) {
  RtspDescribeMsg describe;
  describe.m_method = RTSP_DESCRIBE_METHOD;
  describe.m_host = "10.0.0.1:554";
  describe.m_filePath = "conf/1";
  describe.AppendCSeqHdr(2);
  describe.AppendSdpData("v=0\r\nm=audio 0 RTP/AVP 102\r\n");
  const std::string request = "\x05" + describe.Encode();
  // Messages live on the heap: a response holds its request.
  CCmComAutoPtr<RtspSetupMsg> setup(new RtspSetupMsg());
  setup->m_method = RTSP_SETUP_METHOD;
  setup->m_host = "h";
  setup->m_filePath = "a";
  setup->AppendCSeqHdr(3);
  RtspTransportSpec udp;
  udp.m_dwClientPortLow = 2000;
  udp.m_dwClientPortHigh = 2001;
  setup->AppendTransportHdr(&udp);
  const std::string setupText = setup->Encode();
  RtspMsg* parsed = nullptr;
  unsigned consumed = 0;
  RtspMsgParser::PreParse(setupText.data(), static_cast<unsigned>(setupText.size()), consumed, nullptr, parsed);
  auto* setupRequest = dynamic_cast<RtspRequest*>(parsed);
  std::string response;
  if (setupRequest != nullptr) {
    CCmComAutoPtr<RtspResponse> answer(new RtspResponse(setupRequest, 2));
    answer->AppendTransHdr(setupRequest, 6970, 6971, TRANSPORT_TYPE_UDP);
    answer->AppendNPTRangeHdr(0, 30);
    response = answer->Encode();
  }
  parsed->ReleaseReference();
  const std::string one = "\x11" + response;
  const std::string two = "\x2a" + response + response;
  Save(dir, "describe", request.data(), request.size());
  Save(dir, "setup_answer", one.data(), one.size());
  Save(dir, "two_answers", two.data(), two.size());
}

// An interleaved frame: '$', channel, 16-bit length, payload.
std::string InterleavedFrame(int channel, const std::string& payload) {
  std::string f = "$";
  f += static_cast<char>(channel);
  f += static_cast<char>(payload.size() >> 8);
  f += static_cast<char>(payload.size() & 0xFF);
  return f + payload;
}

std::string RtpPayload(std::size_t n) {
  std::string p(n, '\x11');
  p[0] = static_cast<char>(0x80);
  return p;
}

// Streams of the streaming-server connection and datagrams: RTSP answers,
// media and command frames, each behind the chunking seed byte.
void StreamingStreams(const std::string& dir, bool datagrams) {
  const std::string answer = "RTSP/1.0 200 OK\r\nCSeq: 1\r\nSession: 12345678\r\n\r\n";
  const std::string mixed = "\x07" + answer + InterleavedFrame(0, RtpPayload(200)) + InterleavedFrame(0, RtpPayload(13)) +
                            answer + InterleavedFrame(1, "xxStreaming down");
  const std::string media = "\x33" + InterleavedFrame(0, RtpPayload(524)) + InterleavedFrame(0, RtpPayload(12)) +
                            InterleavedFrame(1, std::string(600, 'c')) + InterleavedFrame(1, "Session Close");
  Save(dir, datagrams ? "datagrams" : "mixed", mixed.data(), mixed.size());
  Save(dir, datagrams ? "datagrams_media" : "media", media.data(), media.size());
}

// A server's answers to a joining session's OPTIONS, DESCRIBE, SETUP and
// PLAY, then media and a command, over UDP (the session's first choice)
// and interleaved.
void JoinedStreams(const std::string& dir) {
  const std::string ok1 = "RTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\n";
  const std::string ok2 = "RTSP/1.0 200 OK\r\nCSeq: 2\r\nContent-Length: 0\r\n\r\n";
  const std::string head3 = "RTSP/1.0 200 OK\r\nCSeq: 3\r\nSession: 4711;timeout=60\r\n";
  const std::string ok4 = "RTSP/1.0 200 OK\r\nCSeq: 4\r\nSession: 4711\r\n\r\n";
  const std::string udp =
      "\x11" + ok1 + ok2 + head3 + "Transport: RTP/AVP;unicast;client_port=2000-2001;server_port=6970-6971\r\n\r\n" +
      ok4 + InterleavedFrame(1, "xxStreaming down");
  const std::string tcp = "\x5a" + ok1 + ok2 + head3 +
                          "Transport: RTP/AVP/TCP;unicast;destination=192.168.1.7;mode=\"PLAY\"\r\n\r\n" + ok4 +
                          InterleavedFrame(0, RtpPayload(200)) + InterleavedFrame(0, RtpPayload(13)) +
                          InterleavedFrame(1, "Session Close");
  Save(dir, "join_udp", udp.data(), udp.size());
  // Every other chunk on the audio connection once it is up: with 0x82 the
  // chunks are 393, 231, 302 and 314 bytes long; the join and a padding
  // frame fill the first, frames the second and fourth, a datagram the
  // third.
  std::string join = ok1 + ok2 + head3 + "Transport: RTP/AVP;unicast;client_port=2000-2001;server_port=6970-6971\r\n\r\n" + ok4;
  if (join.size() + 4 < 393) {
    join += InterleavedFrame(0, RtpPayload(393 - 4 - join.size()));
    const std::string audio = "\x82" + join + InterleavedFrame(1, "xx" + std::string(225, 'p')) + RtpPayload(302) +
                              InterleavedFrame(0, RtpPayload(310));
    Save(dir, "join_udp_audio", audio.data(), audio.size());
  }
  Save(dir, "join_tcp", tcp.data(), tcp.size());
}

void ManagerAnswers(const std::string& dir) {
  const std::string a = "url=rtsp://10.1.2.3:554/conf/1";
  const std::string b = "rtsp://10.1.2.3/x&SSLGateway=10.9.9.9:8443&SPA=1";
  Save(dir, "server", a.data(), a.size());
  Save(dir, "gateway", b.data(), b.size());
}

// The same answers after their status byte (200, 600, 404; 4 asks over
// TLS), and a refusal's body.
void StatusedManagerAnswers(const std::string& dir) {
  const std::string answers[] = {"url=rtsp://10.1.2.3:554/conf/1", "rtsp://10.1.2.3/x&SSLGateway=10.9.9.9:8443&SPA=1",
                                 "missing"};
  const struct {
    char status;
    int answer;
    const char* name;
  } seeds[] = {{0, 0, "ok_server"}, {0, 1, "ok_gateway"}, {4, 1, "ok_gateway_tls"}, {4, 0, "ok_server_tls"},
               {1, 0, "moved"},     {5, 1, "moved_tls"},  {2, 2, "not_found"}};
  for (const auto& s : seeds) {
    const std::string seed = std::string(1, s.status) + answers[s.answer];
    Save(dir, s.name, seed.data(), seed.size());
  }
}

// Pieces of a first tunnel message, each after its length byte.
void TunnelAnswers(const std::string& dir) {
  const std::string whole("\x03\x05\x06\x00", 4);
  const std::string bytewise("\x01\x05\x01\x06\x01\x01", 6);
  const std::string split("\x02\x05\x06\x04\x00\x07\x08\x09", 8);
  Save(dir, "whole", whole.data(), whole.size());
  Save(dir, "bytewise", bytewise.data(), bytewise.size());
  Save(dir, "split", split.data(), split.size());
}

// The piece seed whose first piece is n bytes long, if one is.
bool FindPieceSeed(std::size_t n, char& aSeed) {
  for (unsigned b = 0; b < 256; ++b) {
    unsigned seed = b;
    if (loopback_fuzz::NextPieceLength(seed) != n) continue;
    aSeed = static_cast<char>(b);
    return true;
  }
  return false;
}

char PieceSeedFor(std::size_t n) {
  char seed = 0;
  if (FindPieceSeed(n, seed)) return seed;
  std::fprintf(stderr, "no piece seed gives %zu bytes\n", n);
  std::exit(1);
}

// A head of status 200 and the body's length, padded by a header so that
// it and aAfter bytes make a piece some seed gives.
std::string HeadFittingAPiece(std::size_t aBody, std::size_t aAfter) {
  char seed = 0;
  for (std::string pad;; pad += 'q') {
    const std::string head = "HTTP/1.1 200 OK\r\nServer: q" + pad + "\r\nContent-Length: " + std::to_string(aBody) +
                             "\r\n\r\n";
    if (FindPieceSeed(head.size() + aAfter, seed)) return head;
  }
}

// Answers on a tunnel's GET behind the mode and piece seed bytes: the
// first message alone in the first piece (its third byte 0 confirms, 1
// refuses), then the server's RTSP answers and frames; over HTTP, in
// chunks, refused with 503, with the server's own head, over TLS, closed
// after, refused on the HTTP rung and confirmed on the TLS one; and the
// same as the answer to a rebuild's GET, where the first piece must hold
// more than three bytes, or no answer at all.
void TunnelGetAnswers(const std::string& dir) {
  const std::string rtsp = "RTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\nRTSP/1.0 200 OK\r\nCSeq: 2\r\nContent-Length: 0\r\n\r\n" +
                           InterleavedFrame(0, RtpPayload(40)) + InterleavedFrame(1, "Session Close");
  const std::string yes("\x01\x02\x00", 3), no("\x01\x02\x01", 3), rebuildYes("\x05\x06\x00\x07\x08", 5),
      rebuildNo("\x05\x06\x01\x00\x08", 5);
  const std::string head = HeadFittingAPiece(yes.size() + rtsp.size(), yes.size());
  const struct {
    const char* name;
    char mode;
    std::string body;
    std::size_t first;  // the first piece's length
  } seeds[] = {
      {"confirmed", 0x00, yes + rtsp, 3},
      {"confirmed_chunked", 0x01, yes + rtsp, 3},
      {"refused_503", 0x02, "busy", 3},
      {"own_head", 0x03, head + yes + rtsp, head.size() + 3},
      {"refused_then_tls", 0x00, no + rtsp, 3},
      {"tls_confirmed", 0x10, yes + rtsp, 3},
      {"tls_refused", 0x10, no, 3},
      {"confirmed_closed", 0x08, yes + rtsp, 3},
      {"byte_by_byte", 0x00, yes + rtsp, 1},
      {"rebuilt", 0x04, rebuildYes + rtsp, 5},
      {"rebuild_refused", 0x04, rebuildNo + rtsp, 5},
      {"rebuild_short", 0x04, yes, 3},
      {"rebuild_503", 0x06, "busy", 3},
      {"rebuild_closed", 0x0c, rebuildYes, 5},
      {"rebuild_silent", 0x04, "", 3},
      {"refused_then_tls_confirmed", 0x00, no + yes + rtsp, 3},
  };
  for (const auto& k : seeds) {
    const std::string seed = std::string(1, k.mode) + PieceSeedFor(k.first) + k.body;
    Save(dir, k.name, seed.data(), seed.size());
  }
}

// Controller answers as they arrive, behind the head and mode byte, the
// session byte and the piece seed: the bodies of MccAnswers in two pieces
// or more, with each status, framed by length, by chunks in the server's
// own head, left unfinished, and longer than the request takes.
void MccBodies(const std::string& dir) {
  const std::string server = "http://10.1.2.3:8443/join?sequenceid=12";
  const std::string gateway = "http://192.0.2.80:1853/x?sequenceid=2&SSLGateway=127.0.0.1:4443&PELLAS";
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhttp:\r\n" +
                              std::string("22\r\n") + server.substr(5) + "\r\n0\r\n\r\n";
  const struct {
    const char* name;
    char mode, session;
    std::string body;
    std::size_t first;
  } seeds[] = {
      {"server", 0x00, 0, server, 3},
      {"server_plain", 0x20, 1, server, 3},
      {"server_length", 0x06, 0, server, 5},
      {"server_long_conf", 0x10, 0, gateway, 2},
      {"racing_gateway", 0x08, 0, gateway, 3},
      {"another_controller", 0x01, 0, "http://127.0.0.1:8080/y?sequenceid=3", 3},
      {"capacity_full", 0x0a, 0x08, "", 3},
      {"capacity_full_628", 0x0b, 0, "", 3},
      {"not_found", 0x04, 0, "missing", 3},
      {"error", 0x05, 0, "", 3},
      {"own_head_chunked", 0x07, 0, chunked, 1},
      {"unfinished", 0x40, 0, server.substr(0, 10), 3},
      // One byte past what the request gathers.
      {"too_long", 0x06, 0, server + std::string(_NEWCS_::CMmMccTransport::kMaxResponseBody + 1 - server.size(), 'a'), 3},
  };
  for (const auto& k : seeds) {
    const std::string seed = std::string(1, k.mode) + k.session + PieceSeedFor(k.first) + k.body;
    Save(dir, k.name, seed.data(), seed.size());
  }
}

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  if (dir.find("cm_byte_stream_fuzz") != std::string::npos) Streams(dir);
  if (dir.find("mm_packet_decrypt_fuzz") != std::string::npos) Packets(dir);
  if (dir.find("media_ticket_fuzz") != std::string::npos)
    Tickets<CMediaConfTicketFormat>(dir, CAuthTicketAttributes());
  if (dir.find("qvx_ticket_fuzz") != std::string::npos)
    Tickets<CQVXConfTicketFormat>(dir, CAuthQVXTicketAttributes());
  if (dir.find("cb_token_fuzz") != std::string::npos) Tokens(dir);
  if (dir.find("base64_decode_fuzz") != std::string::npos) Base64Texts(dir);
  if (dir.find("key_exchange_decrypt_fuzz") != std::string::npos) WrappedKeys(dir);
  if (dir.find("pem_load_fuzz") != std::string::npos) PemTexts(dir);
  if (dir.find("stun_message_fuzz") != std::string::npos) {
    StunMessages(dir, false);
    StunMessages(dir, true);
  }
  if (dir.find("raw_tcp_framing_fuzz") != std::string::npos) Frames(dir);
  if (dir.find("crc_verify_fuzz") != std::string::npos) CrcPackets(dir);
  if (dir.find("stun_attempt_receive_fuzz") != std::string::npos) AttemptAnswers(dir);
  // The same answers reach the client binding; a chained UDP one too.
  if (dir.find("client_stun_receive_fuzz") != std::string::npos) AttemptAnswers(dir, true);
  if (dir.find("command_receive_fuzz") != std::string::npos) CommandPdus(dir);
  if (dir.find("data_receive_fuzz") != std::string::npos) DataTraffic(dir);
  if (dir.find("rebuild_receive_fuzz") != std::string::npos) RebuildAnswers(dir);
  if (dir.find("new_key_fuzz") != std::string::npos) NewKeys(dir);
  if (dir.find("proxy_bind_answer_fuzz") != std::string::npos) ProxyAnswers(dir);
  if (dir.find("pick_from_response_fuzz") != std::string::npos) ControllerAnswers(dir);
  if (dir.find("mcc_answer_fuzz") != std::string::npos) MccAnswers(dir);
  if (dir.find("session_dispatch_fuzz") != std::string::npos) SessionPdus(dir);
  if (dir.find("pick_ice_key_fuzz") != std::string::npos) SdpAnswers(dir);
  if (dir.find("session_data_dispatch_fuzz") != std::string::npos) SessionDataTraffic(dir);
  if (dir.find("rtsp_header_values_fuzz") != std::string::npos) RtspHeaderValues(dir);
  if (dir.find("rtsp_message_parser_fuzz") != std::string::npos) RtspMessages(dir);
  if (dir.find("rtsp_client_receive_fuzz") != std::string::npos) RtspMessages(dir);
  if (dir.find("streaming_recv_fuzz") != std::string::npos) StreamingStreams(dir, false);
  // The same server streams reach a joined session through its connector.
  if (dir.find("wss_receive_fuzz") != std::string::npos) {
    StreamingStreams(dir, false);
    JoinedStreams(dir);
  }
  if (dir.find("streaming_datagram_fuzz") != std::string::npos) StreamingStreams(dir, true);
  if (dir.find("wss_addr_fuzz") != std::string::npos) ManagerAnswers(dir);
  if (dir.find("ssm_answer_fuzz") != std::string::npos) StatusedManagerAnswers(dir);
  if (dir.find("tunnel_answer_fuzz") != std::string::npos) TunnelAnswers(dir);
  if (dir.find("wss_tunnel_receive_fuzz") != std::string::npos) TunnelGetAnswers(dir);
  if (dir.find("mcc_receive_fuzz") != std::string::npos) MccBodies(dir);
  return 0;
}
