// Writes the session PDU fuzz targets' seeds with our own encoders; the
// target is told by the corpus folder's name.
#include <cstdio>
#include <string>
#include <vector>

#include "mediasession/common/h/MmSessionPDU.h"
#include "mediasession/common/session/server/tests/pdu_test_support.h"
#include "recdecode/qvxsess/QvxSessPdu.h"

namespace {

// Set by main before the first Save; it is both the folder written to and the text that selects
// the seed set.
std::string g_dir;
// Runs on across all the writers, so Recorded continues after Dispatch instead of overwriting its
// files. A new run starts at seed0 again and replaces what is there.
int g_n = 0;

// The folder must already exist, since fopen does not create it. A file that can't be opened is
// skipped without a word, yet its number is used up and main still returns 0.
void Save(const void* p, size_t n) {
  const std::string name = g_dir + "/seed" + std::to_string(g_n++);
  FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(p, 1, n, f);
  std::fclose(f);
}

// The PDU as the dispatch target takes it: its type byte, then the body.
template <class P>
void SavePdu(P& p) {
  // A PDU that fails to encode leaves no file and takes no number, so a gap in the numbering does
  // not point to it.
  CCmMessageBlock mb(4096);
  if (mmpdu_test::EncodeAny(p, mb) != CM_RESULT_OK) return;
  Save(mb.m_pReadPtr, mb.GetTopLevelLength());
}

// Used both as a whole roster entry and as the source of the media record, so a change here alters
// seeds of two targets.
CMmRosterInfo RosterWithMedia() {
  CMediaPayLoad payload(97, "H264", {CMediaPTSimulStream(97, 1, 2, "100", "920", "30")});
  CMmRosterInfo r(7, MEDIA_TYPE_VIDEO, MEDIA_STATUS_ACTIVE, "cam", 9, {payload});
  r.m_strText = "jo";
  r.GetRosterMedia()->UpdateRtpHeadExtList({RTPHeadExtend{"urn:x", 3}});
  return r;
}

void Dispatch() {
  // The join request is given bare pointers to these bytes, so they must outlive its encoding.
  // There is no closing zero; the lengths of 2 carry the size.
  static const std::uint8_t kTicket[] = {'t', 'k'};
  CMmSessionJoinPDURequest join;
  join.m_Join.m_pTicket = kTicket;
  join.m_Join.m_wTicketLen = 2;
  join.m_Join.m_pUserInfo = kTicket;
  join.m_Join.m_wUserInfoLen = 2;
  SavePdu(join);
  // A variable named std does not hide the namespace in front of ::, because that lookup passes
  // over variables.
  CMmCommPduStdJoinSessRequest std;
  std.m_ResvInfo.m_strText1 = "cb";
  SavePdu(std);
  CMmSessionJoinPDUResponse jr;
  SavePdu(jr);
  CMmSessionJoinPDUResponseV2 jr2;
  jr2.m_strConfID = "12345678901";
  SavePdu(jr2);
  CMmSessionLeavePDUResponse lr;
  SavePdu(lr);
  CMmChannelJoinPDUResponse cj;
  SavePdu(cj);
  CMmChannelChangePDUResponse cc;
  cc.m_dwCount = 2;
  // The count must match the array's length. Nothing here deletes the array; the flag below marks
  // the entries as the PDU's own.
  cc.m_pChannels = new CMmChannelInfo[2];
  cc.m_bOwnEntries = true;
  cc.m_pChannels[0].m_strName = "main";
  SavePdu(cc);
  CMmRosterChangePDUResponse rc;
  rc.m_dwCount = 2;
  rc.m_pRosters = new CMmRosterInfo[2];
  rc.m_bOwnEntries = true;
  // Entry 0 stays as constructed, so one seed holds a plain roster entry followed by one with
  // media.
  rc.m_pRosters[1] = RosterWithMedia();
  SavePdu(rc);
  CMmSessionRejectUserPDU rj;
  rj.m_byDetailKind = 2;
  rj.m_strDetail = "why";
  SavePdu(rj);
  CMmSessionStatusPUDResponse st;
  SavePdu(st);
  CMmChannelSubscribePDUResponse sub;
  SavePdu(sub);
  CMmBindDataTptResponseNew bn;
  SavePdu(bn);
  CMmBindDataChannelResponse br;
  SavePdu(br);
  CMmBindRequestExV2 bx(CMmSID(1), "12345678901", CMmSID(2), 4, 5, StMmRevedInfo());
  SavePdu(bx);
  CMmPduSessionDataCRCNegotiateRspn crc;
  crc.m_dwEnable = 1;
  crc.m_dataCRC_IVDe.assign(16, 'i');
  crc.m_dataCRC_keyDe.assign(24, 'k');
  SavePdu(crc);
  CMmPduSessionMediaNegotiateRspn sdp;
  sdp.m_strSdp = "v=0";
  SavePdu(sdp);
  CMmSessionServerEncryptInfoExPdu enc;
  enc.m_strRandom = "rnd";
  enc.m_strIV = "iv";
  SavePdu(enc);
  CMmSVCClientInfoCollection info(CMmSID(3), "count", 5, 0);
  SavePdu(info);
  CMmRecvStausRptPDU rs;
  SavePdu(rs);
  CMmPerfReptPDU perf;
  SavePdu(perf);
  CMmQosDownLinkReportPdu dl;
  dl.m_byVersion = 1;
  SavePdu(dl);
  CMmQosControlPdu qc;
  qc.m_strText = "qc";
  SavePdu(qc);

  // The data PDUs below share these 40 bytes; the command PDU carries its own short text.
  const CCmString payload(40, 'p');
  CMmAppDataSvcEngine svc;
  svc.m_byDataType = 1;
  svc.m_recved_data = payload;
  SavePdu(svc);
  AppMediaStreamingData ms;
  ms.m_recved_data = payload;
  SavePdu(ms);
  CMmAppDataPduT27 t27;
  t27.m_Data = payload;
  SavePdu(t27);
  CMmApplicationCommandPduT27 cmd;
  cmd.m_Data = "cmd";
  SavePdu(cmd);
  CMmApplicationDataPDUQVX2 qvx2;
  qvx2.m_Data = payload;
  SavePdu(qvx2);
  CMmPduRoomlkVideoData room;
  room.proce_flag = 1;
  room.m_Data = payload;
  SavePdu(room);
  // The recorded voice form, with its 4 lead bytes.
  CMmVOIPDataCombinedPDUT27 voip;
  voip.packet_num = 0x82;
  // The lead bytes must go in first, because the packets are appended behind them.
  voip.m_strPacketArea.assign(4, '\0');
  MmAppendLengthPrefixed(voip.m_strPacketArea, "abc");
  MmAppendLengthPrefixed(voip.m_strPacketArea, "defgh");
  SavePdu(voip);
}

// A recorded form only the reader knows: its type byte, then its body.
template <class P>
void SaveRecorded(std::uint8_t type, const P& p) {
  CCmMessageBlock mb(4096);
  // Written by hand because Encode is called on the PDU directly here, while SavePdu gets the
  // whole form from EncodeAny.
  mb.Write(&type, 1);
  if (p.Encode(mb) != CM_RESULT_OK) return;
  Save(mb.m_pReadPtr, mb.GetTopLevelLength());
}

void Recorded() {
  CMmApplicationDataPDUT22 t22;
  t22.m_Data = "t22 data";
  SaveRecorded(37, t22);
  CMmVOIPDataCombinedPDUQVX2 voip;
  // Kept equal to the number of AddPacket calls that follow.
  voip.m_byCount = 2;
  voip.AddPacket("ab");
  voip.AddPacket("cde");
  SaveRecorded(52, voip);
}

void Records() {
  CMmRosterInfo r = RosterWithMedia();
  CCmMessageBlock a(512);
  // The lead byte differs by record: 0 before the roster, 1 before that roster's media, 2 before
  // the channel. Each record has its own block, so one that fails to encode does not keep the
  // others from being saved.
  const std::uint8_t zero = 0, one = 1, two = 2;
  a.Write(&zero, 1);
  if (r.Encode2(a) == CM_RESULT_OK) Save(a.m_pReadPtr, a.GetTopLevelLength());
  CCmMessageBlock b(512);
  b.Write(&one, 1);
  if (r.GetRosterMedia()->Encode(b) == CM_RESULT_OK) Save(b.m_pReadPtr, b.GetTopLevelLength());
  CMmChannelInfo c;
  c.m_strName = "main";
  CCmMessageBlock d(64);
  d.Write(&two, 1);
  if (c.Encode(d) == CM_RESULT_OK) Save(d.m_pReadPtr, d.GetTopLevelLength());
}

void Texts() {
  // Saved by size, without a closing zero. The last text holds 99999999999, which is over the
  // 32-bit limit of 4294967295, so number reading meets an overflow.
  for (const std::string t : {"1 2 97 max-mbps=100;max-fs=920;max-fps=30", "ticket=abc&x=1&port=8080", "10.0.0.1:8080",
                              "  -42 x", "a=b;c=d;max-fs=99999999999"})
    Save(t.data(), t.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  g_dir = argv[1];
  // The search covers the whole path, parent folders included, and the tests do not exclude each
  // other: a path with two of the names gets both sets. A path with none of them writes nothing
  // and still returns 0.
  if (g_dir.find("session_pdu_dispatch_fuzz") != std::string::npos) {
    Dispatch();
    Recorded();
  }
  if (g_dir.find("roster_channel_fuzz") != std::string::npos) Records();
  if (g_dir.find("sprop_text_fuzz") != std::string::npos) Texts();
  return 0;
}
