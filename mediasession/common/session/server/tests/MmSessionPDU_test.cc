// Every session PDU against bytes written by hand from its layout: the
// encoder, given the fields, writes the fixture; the decoder reads it back
// to objects that write the same bytes; one byte fewer fails.
#include "mediasession/common/h/MmSessionPDU.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mediasession/common/session/server/tests/pdu_test_support.h"
#include "outside/util/util_adapter_trace.h"
#include "outside/util/util_testing.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

using mmpdu_test::Bytes;
using mmpdu_test::DecodeAny;
using mmpdu_test::EncodeAny;
using mmpdu_test::Readable;
using qvx_testing::Hex;
using ::testing::HasSubstr;

// One row of the table that the two loop tests run over. The PDU's class is hidden behind the two
// functions, so rows of different classes fit in one vector.
struct Case {
  std::string name;
  // The decoders expect the type byte to be consumed already, so the tests pass them the bytes
  // from index 1 on.
  Bytes wire;  // type byte first
  std::function<CmResult(CCmMessageBlock&)> encodeMade;
  // Decodes the body; on success writes the decoded object to *again.
  std::function<CmResult(CCmMessageBlock&, CCmMessageBlock* again)> decode;
};

// Builds a row from a name, a hex layout and a function that sets the fields. The class P is fixed
// here and captured in the two lambdas, which go through EncodeAny and DecodeAny so that classes
// with differing Encode and Decode forms can share the table.
template <class P>
Case Pdu(std::string name, const char* hex, std::function<void(P&)> fill) {
  Case c;
  c.name = std::move(name);
  c.wire = Hex(hex);
  // fill is captured by value because the row outlives this call. It runs on a new P each time, so
  // one row can encode twice, once into a block that fits and once into one that is too small.
  c.encodeMade = [fill](CCmMessageBlock& b) {
    P p;
    fill(p);
    return EncodeAny(p, b);
  };
  c.decode = [](CCmMessageBlock& b, CCmMessageBlock* again) {
    // A new object matters for the decode: a string of length 0 on the wire leaves the member as
    // it was, so a reused object could show an old text.
    P p;
    const CmResult r = DecodeAny(p, b);
    // Writing the decoded object again covers the fields as a whole, so the rows need no check per
    // field. The caller passes null when it expects the decode to fail.
    if (r == CM_RESULT_OK && again != nullptr) {
      EXPECT_EQ(EncodeAny(p, *again), CM_RESULT_OK);
    }
    return r;
  };
  return c;
}

void Join(CMmSessionJoinFields& j, std::uint8_t sessionType) {
  // Static because the join keeps a pointer and a length instead of a copy; a local array would be
  // gone before the encoder reads it.
  static const std::uint8_t kTicket[] = {'t', 'k'};
  j.m_byEncryptType = 1;
  j.m_bySessionType = sessionType;
  j.m_wSequence = 3;
  j.m_pTicket = kTicket;
  j.m_wTicketLen = 2;
  j.m_dwJoinTag = 4;
}

// With both texts empty this part takes 12 bytes on the wire: two 4-byte values and two 2-byte
// lengths. The second value and the second text keep what the object was created with.
void Resv(StMmRevedInfo& r, const char* first) {
  r.m_dwValue1 = 6;
  r.m_strText1 = first;
}

// Also borrowed by pointer in the rows below, so these have to live as long as the encoders run.
const std::uint8_t kPayload10[] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99};
const std::uint8_t kAbc[] = {'A', 'B', 'C'};

// Builds the rows anew for each caller. In the layouts, bars only separate the fields for the
// reader, numbers are big-endian hex, and quoted characters stand for their own bytes. To add a
// PDU, add a row whose fill sets each field that is not zero in its layout; the loops pick it up.
std::vector<Case> Cases() {
  std::vector<Case> v;
  // Client to server.
  v.push_back(Pdu<CMmSessionJoinPDURequest>("join, no user information",
                                            "0a | 01 02 0003 | 0002 \"tk\" | 00000004 | 00000000",
                                            [](auto& p) { Join(p.m_Join, 2); }));
  // User information is announced by a 4-byte 1, followed by a 2-byte length and the bytes.
  // Without it the join ends in a 4-byte 0, as in the row above.
  v.push_back(Pdu<CMmSessionJoinPDURequest>(
      "join with user information", "0a | 01 02 0003 | 0002 \"tk\" | 00000004 | 00000001 | 0003 \"use\"", [](auto& p) {
        static const std::uint8_t kUser[] = {'u', 's', 'e'};
        Join(p.m_Join, 2);
        p.m_Join.m_pUserInfo = kUser;
        p.m_Join.m_wUserInfoLen = 3;
      }));
  v.push_back(Pdu<CMmSessionJoinPDURequest>("join, empty user information",
                                            "0a | 01 02 0003 | 0002 \"tk\" | 00000004 | 00000001 | 0000", [](auto& p) {
                                              // One byte is there just to have an address. The
                                              // pointer, not the length, decides the announcing
                                              // value, so a non-null pointer with length 0 sends 1
                                              // and an empty text, where a null pointer sends 0
                                              // and nothing more.
                                              static const std::uint8_t kNone[] = {0};
                                              Join(p.m_Join, 2);
                                              p.m_Join.m_pUserInfo = kNone;
                                            }));
  // The session type 16 shows as 10 in the layout; the body has the same form as the plain join
  // and differs in the type byte.
  v.push_back(Pdu<CMmSessionJoinPDURequestQVX2Play>(
      "join for play", "31 | 01 10 0003 | 0002 \"tk\" | 00000004 | 00000000", [](auto& p) { Join(p.m_Join, 16); }));
  v.push_back(Pdu<CMmCommPduStdJoinSessRequest>(
      "join with versions",
      "ce | 00000011 00000012 00000013 | 00000006 00000000 0001 \"a\" 0000 | 00 00 | 01 02 0003 0002 \"tk\" 00000004 "
      "00000000",
      [](auto& p) {
        p.m_dwRequiredVersion = 0x11;
        p.m_dwClientVersion = 0x12;
        p.m_dwFeatures = 0x13;
        Resv(p.m_ResvInfo, "a");
        Join(p.m_Join, 2);
      }));
  // The two bytes sit between the reserved information and the join, and are sent as zeros when
  // unused, as the row above shows, so the join starts at the same distance in both.
  v.push_back(Pdu<CMmCommPduStdJoinSessRequest>(
      "breakout join with its two bytes",
      "ce | 00000011 00000012 00000013 | 00000006 00000000 0000 0000 | 01 02 | 01 02 0003 0002 \"tk\" 00000004 "
      "00000000",
      [](auto& p) {
        p.m_dwRequiredVersion = 0x11;
        p.m_dwClientVersion = 0x12;
        p.m_dwFeatures = 0x13;
        Resv(p.m_ResvInfo, "");
        p.m_byExtra1 = 1;
        p.m_byExtra2 = 2;
        Join(p.m_Join, 2);
      }));
  v.push_back(Pdu<CMmSessionLeavePDURequest>("leave", "0d | 00000021 | 00000000 | 00000022", [](auto& p) {
    p.m_SessionID = CMmSID(0x21);
    p.m_dwReason = 0x22;
  }));
  // The option is signed: -2 goes out as the four bytes fffffffe.
  v.push_back(Pdu<CMmChannelJoinPDURequest>("channel join", "0f | 00000031 00000032 00000033 | 00000000 | fffffffe",
                                            [](auto& p) {
                                              p.m_SessionID = CMmSID(0x31);
                                              p.m_ChannelID = CMmSID(0x32);
                                              p.m_UserID = CMmSID(0x33);
                                              p.m_cJoinOption = -2;
                                            }));
  v.push_back(Pdu<CMmChannelLeavePDURequest>("channel leave", "11 | 00000031 00000032 00000033 | 00000034 | 00000035",
                                             [](auto& p) {
                                               p.m_SessionID = CMmSID(0x31);
                                               p.m_ChannelID = CMmSID(0x32);
                                               p.m_UserID = CMmSID(0x33);
                                               p.m_dwConfValue = 0x34;
                                               p.m_dwReason = 0x35;
                                             }));
  v.push_back(Pdu<CMmChangeRoleRequest>("change role", "13 | 00000041 00000042 | 00000000 | 00000043", [](auto& p) {
    p.m_SessionID = CMmSID(0x41);
    p.m_TargetUser = CMmSID(0x42);
    p.m_dwRole = 0x43;
  }));
  v.push_back(Pdu<CMmBindDataChannelRequest>("bind", "15 | 00000051 00000052 | 00000053", [](auto& p) {
    p.m_UserID = CMmSID(0x51);
    p.m_SessionID = CMmSID(0x52);
    p.m_dwConfID = 0x53;
  }));
  // The id has 11 digits, 000b in the length. Its value, 12345678901, is above 4294967295 and
  // would not fit the 4-byte id of the plain bind.
  v.push_back(Pdu<CMmBindDataChannelRequestV2>("bind, conference id text",
                                               "c4 | 00000051 00000052 | 000b \"12345678901\"", [](auto& p) {
                                                 p.m_UserID = CMmSID(0x51);
                                                 p.m_SessionID = CMmSID(0x52);
                                                 p.m_strConfID = "12345678901";
                                               }));
  v.push_back(Pdu<CMmBindRequestEx>("extended bind",
                                    "d2 | 00000051 00000052 | 00000053 00000054 00000055 | 00000006 00000000 0000 0000",
                                    [](auto& p) {
                                      p.m_UserID = CMmSID(0x51);
                                      p.m_SessionID = CMmSID(0x52);
                                      p.m_dwConfID = 0x53;
                                      p.m_dwAppDataType = 0x54;
                                      p.m_dwClientVersion = 0x55;
                                      Resv(p.m_ResvInfo, "");
                                    }));
  v.push_back(Pdu<CMmBindRequestExV2>(
      "extended bind, conference id text",
      "d8 | 00000051 00000052 | 000b \"12345678901\" | 00000054 00000055 | 00000006 00000000 0000 0000", [](auto& p) {
        StMmRevedInfo r;
        Resv(r, "");
        // The constructor takes the user, the conference id and then the session, while the wire
        // has the session before the conference id. Arguments swapped to follow the layout would
        // show up in the bytes.
        p = CMmBindRequestExV2(CMmSID(0x51), "12345678901", CMmSID(0x52), 0x54, 0x55, r);
      }));
  v.push_back(Pdu<CMmPduSessionDataCRCNegotiateRqst>(
      "CRC offer", "dc | 0010 | 00000001 | 0000 | 0002 aabb | 0003 ccddee", [](auto& p) {
        p.m_wSessionType = 16;
        // The literals hold raw bytes and are assigned as C strings, so a zero byte inside one
        // would end it early. Keep such bytes out of these fixtures, or assign with a length.
        p.m_dataCRC_IVEn = "\xaa\xbb";
        p.m_dataCRC_Key = "\xcc\xdd\xee";
      }));
  v.push_back(Pdu<CMmPduSessionMediaNegotiateRqst>("SDP offer", "fc | 0004 | 0005 \"v=0;x\"", [](auto& p) {
    p.m_wSessionType = 4;
    p.m_strSdp = "v=0;x";
  }));
  // The length counts the closing zero that is sent with the text: 5 characters go out as length
  // 6.
  v.push_back(Pdu<CMmSVCClientInfoCollection>("client information", "46 | 00000061 | 00000006 \"hello\" 00 | 00000000",
                                              [](auto& p) {
                                                CMmSVCClientInfoCollection made(CMmSID(0x61), "hello", 5, 0);
                                                p.m_ID = made.m_ID;
                                                p.m_dwTextLen = made.m_dwTextLen;
                                                // The constructor builds the text buffer and the row
                                                // takes it over by a move, so that the temporary
                                                // object is left without it and p is its owner.
                                                p.m_pText = std::move(made.m_pText);
                                              }));
  // An empty text is sent as length 0 without the closing zero, so the whole PDU is 1 + 4 + 4 + 4
  // = 13 bytes.
  v.push_back(Pdu<CMmSVCClientInfoCollection>("client information, empty text", "46 | 00000061 | 00000000 | 00000000",
                                              [](auto& p) { p.m_ID = CMmSID(0x61); }));
  v.push_back(Pdu<CMmApplicationCommandPduT27>("empty command",
                                               "4c | 07 | 00000081 | 00000000 | 0009 | 0000 | 00000082", [](auto& p) {
                                                 p.m_byCommand = 7;
                                                 p.m_TargetID = CMmSID(0x81);
                                                 p.m_wValue = 9;
                                                 p.m_SessionID = CMmSID(0x82);
                                               }));
  v.push_back(Pdu<CMmApplicationCommandPDUQVX2>(
      "play command", "33 | 07 | 00000081 | 00000000 | 0009 | 0002 \"hi\" | 00000082", [](auto& p) {
        static const std::uint8_t kHi[] = {'h', 'i'};
        p.m_byCommand = 7;
        p.m_TargetID = CMmSID(0x81);
        p.m_wValue = 9;
        p.m_pData = kHi;
        p.m_wDataLen = 2;
        p.m_SessionID = CMmSID(0x82);
      }));
  // Type 0 carries neither feed information nor a flow type. The size is 1 + 1 + 2 + 4 + 4 + 1 + 4
  // + 2 = 19 bytes before the 10 of payload.
  v.push_back(Pdu<CMmAppDataSvcEngine>("scalable video, data type 0",
                                       "50 | 00 | 0102 | 00000091 00000092 | 93 | 00000094 | 000a 00112233445566778899",
                                       [](auto& p) {
                                         p.m_wFlag = 0x0102;
                                         p.m_SourceID = CMmSID(0x91);
                                         p.m_TargetID = CMmSID(0x92);
                                         p.m_byDataKind = 0x93;
                                         p.m_SessionID = CMmSID(0x94);
                                         p.m_pData = kPayload10;
                                         p.m_wDataLen = 10;
                                       }));
  // Type 1 puts 8 more bytes before the payload length: the feed information of 2 + 4 + 1 and the
  // flow type, where 200 is c8. A decoder that took the wrong type would read the payload length
  // from the wrong place.
  v.push_back(Pdu<CMmAppDataSvcEngine>(
      "scalable video, data type 1",
      "50 | 01 | 0102 | 00000091 00000092 | 93 | 00000094 | 0005 00000006 07 | c8 | 000a 00112233445566778899",
      [](auto& p) {
        p.m_byDataType = 1;
        p.m_wFlag = 0x0102;
        p.m_SourceID = CMmSID(0x91);
        p.m_TargetID = CMmSID(0x92);
        p.m_byDataKind = 0x93;
        p.m_SessionID = CMmSID(0x94);
        p.m_FeedInfo.m_wFeedType = 5;
        p.m_FeedInfo.m_dwFeedID = 6;
        p.m_FeedInfo.m_byFeedFlag = 7;
        p.m_byFlowType = 200;
        p.m_pData = kPayload10;
        p.m_wDataLen = 10;
      }));
  v.push_back(Pdu<AppMediaStreamingData>(
      "media streaming", "d1 | 00 | c9 | 0102 | 000000a1 000000a2 000000a3 | a4 | 0005 00000006 07 | 0003 \"ABC\"",
      [](auto& p) {
        // 201 is c9. Here the flow type comes right after the version byte, not behind the feed
        // information as in the scalable video PDU.
        p.m_byFlowType = 201;
        p.m_wFlag = 0x0102;
        p.m_SessionID = CMmSID(0xa1);
        p.m_SourceID = CMmSID(0xa2);
        p.m_TargetID = CMmSID(0xa3);
        p.m_byDataKind = 0xa4;
        p.m_FeedInfo.m_wFeedType = 5;
        p.m_FeedInfo.m_dwFeedID = 6;
        p.m_FeedInfo.m_byFeedFlag = 7;
        p.m_pData = kAbc;
        p.m_wDataLen = 3;
      }));
  v.push_back(Pdu<CMmAppDataPduT27>(
      "application data T.27",
      "47 | 01 | 00000002 | 00000003 | 04 05 | 0006 | 0100 | 0007 | 00000008 | 00000009 | 0003 \"abc\"", [](auto& p) {
        p.m_byFirst = 1;
        p.m_dwValue = 2;
        p.m_SourceID = CMmSID(3);
        p.m_byA = 4;
        p.m_byB = 5;
        p.m_wValue = 6;
        p.m_wFlag = 0x0100;
        p.m_wValue2 = 7;
        p.m_dwValue2 = 8;
        p.m_SessionID = CMmSID(9);
        p.m_Data = "abc";
      }));

  // Server to client.
  v.push_back(Pdu<CMmSessionJoinPDUResponse>(
      "join response", "0c | 00000000 | 000000b1 000000b2 | 00 | 000000b3 | 1f90 | 000000b4", [](auto& p) {
        p.m_SessionID = CMmSID(0xb1);
        p.m_UserID = CMmSID(0xb2);
        p.m_dwConfID = 0xb3;
        // 8080 is 1f90. The layout ends with the join tag: the optional server version is not
        // written by the encoder and has a test of its own below.
        p.m_wUdpPort = 8080;
        p.m_dwJoinTag = 0xb4;
      }));
  v.push_back(Pdu<CMmSessionJoinPDUResponseV2>(
      "join response, conference id text", "c3 | 00000005 | 000000b1 000000b2 | 00 | 0005 \"12345\" | 1f90 | 000000b4",
      [](auto& p) {
        p.m_dwResult = 5;
        p.m_SessionID = CMmSID(0xb1);
        p.m_UserID = CMmSID(0xb2);
        p.m_strConfID = "12345";
        p.m_wUdpPort = 8080;
        p.m_dwJoinTag = 0xb4;
      }));
  v.push_back(Pdu<CMmSessionLeavePDUResponse>("leave response", "0e | 00000007 | 000000c1 | 000000c2", [](auto& p) {
    p.m_dwResult = 7;
    p.m_SessionID = CMmSID(0xc1);
    p.m_dwValue = 0xc2;
  }));
  v.push_back(Pdu<CMmChannelJoinPDUResponse>("channel join response",
                                             "10 | 00000007 | 000000d1 000000d2 000000d3 | 000000d4", [](auto& p) {
                                               p.m_dwResult = 7;
                                               p.m_SessionID = CMmSID(0xd1);
                                               p.m_ChannelID = CMmSID(0xd2);
                                               p.m_UserID = CMmSID(0xd3);
                                               p.m_dwConfValue = 0xd4;
                                             }));
  v.push_back(Pdu<CMmChannelChangePDUResponse>(
      "channel change",
      "17 | 000000e1 | 00000000 | 01 | 00000002 | 00000001 00000002 00000003 0002 \"a1\" 05 | 00000004 00000005 "
      "00000006 0000 03",
      [](auto& p) {
        p.m_SessionID = CMmSID(0xe1);
        p.m_byChangeType = 1;
        p.m_dwCount = 2;
        // The array comes from new[] and the flag marks it as belonging to the PDU. The two have
        // to be set together, and m_dwCount must match the array's size, because the encoder goes
        // by the count.
        p.m_pChannels = new CMmChannelInfo[2];
        p.m_bOwnEntries = true;
        p.m_pChannels[0].m_dwValue1 = 1;
        p.m_pChannels[0].m_dwValue2 = 2;
        p.m_pChannels[0].m_dwValue3 = 3;
        p.m_pChannels[0].m_strName = "a1";
        p.m_pChannels[1].m_dwValue1 = 4;
        p.m_pChannels[1].m_dwValue2 = 5;
        p.m_pChannels[1].m_dwValue3 = 6;
        // The first entry leaves its kind at the default, which appears as 05 at its end; this one
        // shows that a set value is sent instead.
        p.m_pChannels[1].m_byKind = 3;
      }));
  v.push_back(Pdu<CMmChannelSubscribePDUResponse>("channel subscribe", "18 | 000000f1 000000f2 | 00000000 | 00000001",
                                                  [](auto& p) {
                                                    p.m_SessionID = CMmSID(0xf1);
                                                    p.m_ChannelID = CMmSID(0xf2);
                                                    p.m_dwSubscribe = 1;
                                                  }));
  // The entries have no common size. After its fixed fields an entry has a flag byte: 00 ends the
  // first one, and 01 in the second is followed by the media with payloads, streams and header
  // extensions. An error in one length therefore shifts whatever comes after it.
  v.push_back(Pdu<CMmRosterChangePDUResponse>(
      "roster change",
      "19 | 02 | 00000101 | 00000000 | 00000002"
      " | 00000001 00000002 00000003 00000004 0002 \"jo\" 00000005 | 00"
      " | 00000011 00000012 00000013 00000014 0000 00000015 | 01"
      " | 00000111 00000002 00000001 0000 00000112"
      " | 0001 | 61 0004 \"H264\" 0001 | 61 01 00000002 0003 \"100\" 0003 \"920\" 0002 \"30\""
      " | 0001 | 0003 0002 \"u1\"",
      [](auto& p) {
        p.m_byChangeKind = 2;
        p.m_SessionID = CMmSID(0x101);
        p.m_dwCount = 2;
        p.m_pRosters = new CMmRosterInfo[2];
        p.m_bOwnEntries = true;
        CMmRosterInfo& a = p.m_pRosters[0];
        a.m_dwValue1 = 1;
        a.m_dwValue2 = 2;
        a.m_dwValue3 = 3;
        a.m_dwValue4 = 4;
        a.m_strText = "jo";
        a.m_dwValue5 = 5;
        CMediaPayLoad payload(0x61, "H264", {CMediaPTSimulStream(0x61, 1, 2, "100", "920", "30")});
        CMmRosterInfo b(0x111, MEDIA_TYPE_VIDEO, MEDIA_STATUS_ACTIVE, "", 0x112, {payload});
        b.m_dwValue1 = 0x11;
        b.m_dwValue2 = 0x12;
        b.m_dwValue3 = 0x13;
        b.m_dwValue4 = 0x14;
        b.m_dwValue5 = 0x15;
        b.GetRosterMedia()->UpdateRtpHeadExtList({RTPHeadExtend{"u1", 3}});
        // The entry is assigned as a deep copy, so the local b may go away at the end of the
        // function while the array keeps its own media information.
        p.m_pRosters[1] = b;
      }));
  v.push_back(Pdu<CMmSessionStatusPUDResponse>("session status", "1a | 00000121 | 00000000 | 07", [](auto& p) {
    p.m_SessionID = CMmSID(0x121);
    p.m_byStatus = 7;
  }));
  v.push_back(Pdu<CMmApplicationDataPDUQVX2>("player data", "27 | 00000131 | 0003 \"ABC\"", [](auto& p) {
    p.m_SessionID = CMmSID(0x131);
    p.m_Data = "ABC";
  }));
  v.push_back(Pdu<CMmPerfReptPDU>("performance report", "44 | 0001 0002", [](auto& p) {
    p.m_Report.wValue1 = 1;
    p.m_Report.wValue2 = 2;
  }));
  for (int kind = 0; kind < 3; ++kind) {
    // The detail kind decides what follows it: nothing for 0, a 4-byte number for 1, a text for 2.
    // The reason 65013 is fdf5.
    static const char* const kHex[] = {"45 | 00000141 00000142 | 0000fdf5 | 00",
                                       "45 | 00000141 00000142 | 0000fdf5 | 01 | 00000005",
                                       "45 | 00000141 00000142 | 0000fdf5 | 02 | 0002 \"hi\""};
    v.push_back(
        Pdu<CMmSessionRejectUserPDU>("reject user, detail kind " + std::to_string(kind), kHex[kind], [kind](auto& p) {
          // kind is captured by value: the function runs long after the loop variable is gone.
          p.m_SessionID = CMmSID(0x141);
          p.m_UserID = CMmSID(0x142);
          p.m_dwReason = 65013;
          p.m_byDetailKind = static_cast<std::uint8_t>(kind);
          p.m_dwDetail = kind == 1 ? 5 : 0;
          if (kind == 2) p.m_strDetail = "hi";
        }));
  }
  // The type byte 46 is also that of the client information sent the other way, so the byte alone
  // does not tell which class to decode with; the direction is needed too.
  v.push_back(Pdu<CMmRecvStausRptPDU>("receive status report",
                                      "46 | 01 | 00000151 00000152 00000153 | 00000154 | 0001 0002 0003 0004 0005 0006",
                                      [](auto& p) {
                                        p.m_byFirst = 1;
                                        p.m_ID1 = CMmSID(0x151);
                                        p.m_ID2 = CMmSID(0x152);
                                        p.m_ID3 = CMmSID(0x153);
                                        p.m_Report.dwUserID = 0x154;
                                        for (int i = 0; i < 6; ++i)
                                          p.m_Report.wValues[i] = static_cast<std::uint16_t>(i + 1);
                                      }));
  v.push_back(Pdu<CMmSessionServerEncryptInfoExPdu>(
      "server encryption information",
      "51 | 00000161 | 00000162 | 0003 | 00000163 | 0002 \"rr\" | 00000164 | 0002 \"iv\"", [](auto& p) {
        p.m_SessionID = CMmSID(0x161);
        p.m_dwValue1 = 0x162;
        p.m_wKeyVersion = 3;
        p.m_dwValue2 = 0x163;
        p.m_strRandom = "rr";
        p.m_dwValue3 = 0x164;
        p.m_strIV = "iv";
      }));
  // Flag 1 puts one extra byte, here 09, between the third id and the payload length. With flag 0
  // that byte is absent and the member is left at 0.
  for (int flag = 0; flag < 2; ++flag) {
    static const char* const kHex[] = {
        "c9 | 00 | 00000171 00000172 | a1 a2 | 0001 0002 | 00000003 | 00000173 | 0002 aabb",
        "c9 | 01 | 00000171 00000172 | a1 a2 | 0001 0002 | 00000003 | 00000173 | 09 | "
        "0002 aabb"};
    v.push_back(
        Pdu<CMmPduRoomlkVideoData>("video-room data, flag " + std::to_string(flag), kHex[flag], [flag](auto& p) {
          p.proce_flag = static_cast<std::uint8_t>(flag);
          p.m_SessionID = CMmSID(0x171);
          p.m_SourceID = CMmSID(0x172);
          p.m_byA = 0xa1;
          p.m_byB = 0xa2;
          p.m_wValue1 = 1;
          p.m_wValue2 = 2;
          p.m_dwValue = 3;
          p.m_ThirdID = CMmSID(0x173);
          p.m_byFlag = flag == 1 ? 9 : 0;
          p.m_Data = "\xaa\xbb";
        }));
  }
  v.push_back(Pdu<CMmQosDownLinkReportPdu>("downlink report v0",
                                           "d4 | 00 | 00000001 00000002 00000003 00000004 00000005", [](auto& p) {
                                             for (int i = 0; i < 5; ++i)
                                               p.m_dwValues[i] = static_cast<std::uint32_t>(i + 1);
                                           }));
  // Version 1 appends one byte and two 4-byte values, 9 bytes in all, to the five values of
  // version 0. The two values use the last places of the same array, indexes 5 and 6.
  v.push_back(Pdu<CMmQosDownLinkReportPdu>(
      "downlink report v1", "d4 | 01 | 00000001 00000002 00000003 00000004 00000005 | 06 | 00000007 00000008",
      [](auto& p) {
        p.m_byVersion = 1;
        for (int i = 0; i < 5; ++i) p.m_dwValues[i] = static_cast<std::uint32_t>(i + 1);
        p.m_byExtra = 6;
        p.m_dwValues[5] = 7;
        p.m_dwValues[6] = 8;
      }));
  v.push_back(Pdu<CMmQosControlPdu>("quality control", "d5 | 01 | 00000004 | 0002 \"ok\"", [](auto& p) {
    p.m_byFirst = 1;
    p.m_dwAppType = 4;
    p.m_strText = "ok";
  }));
  v.push_back(
      Pdu<CMmBindDataChannelResponse>("bind response", "16 | 00000000 | 00000181 00000182 | 00000183", [](auto& p) {
        p.m_ID1 = CMmSID(0x181);
        p.m_ID2 = CMmSID(0x182);
        p.m_dwValue = 0x183;
      }));
  // The layout is the plain bind response with reserved information added at its end; here the
  // first text is empty and the second is filled, the reverse of the join rows.
  v.push_back(Pdu<CMmBindDataTptResponseNew>(
      "bind response new", "d7 | 00000000 | 00000181 00000182 | 00000183 | 00000006 00000000 0000 0002 \"zz\"",
      [](auto& p) {
        p.m_ID1 = CMmSID(0x181);
        p.m_ID2 = CMmSID(0x182);
        p.m_dwValue = 0x183;
        p.m_ResvInfo.m_dwValue1 = 6;
        p.m_ResvInfo.m_strText2 = "zz";
      }));
  // A refusal keeps the full layout: the enable value is 0 and both byte strings are sent as
  // length 0, so a reader needs no separate form for it.
  v.push_back(Pdu<CMmPduSessionDataCRCNegotiateRspn>("CRC answer, refused", "dd | 0010 | 00000000 | 0000 | 0000 | 0000",
                                                     [](auto& p) { p.m_wSessionType = 16; }));
  v.push_back(Pdu<CMmPduSessionDataCRCNegotiateRspn>("CRC answer", "dd | 0010 | 00000001 | 0000 | 0001 aa | 0002 bbcc",
                                                     [](auto& p) {
                                                       p.m_wSessionType = 16;
                                                       p.m_dwEnable = 1;
                                                       p.m_dataCRC_IVDe = "\xaa";
                                                       p.m_dataCRC_keyDe = "\xbb\xcc";
                                                     }));
  v.push_back(Pdu<CMmPduSessionMediaNegotiateRspn>("SDP answer", "fd | 0008 | 0003 \"a=b\"", [](auto& p) {
    p.m_wSessionType = 8;
    p.m_strSdp = "a=b";
  }));
  return v;
}

class MmSessionPduTest : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    // The callback writes into this fixture, so TearDown resets it before the object is destroyed.
    util_set_trace_capture_for_testing([this](int, std::string_view l) { lines.emplace_back(l); });
  }
  void TearDown() override { util_reset_for_testing(); }
  bool Traced(const std::string& text) const {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

TEST_F(MmSessionPduTest, EveryTypeMatchesItsHandWrittenBytes) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    // A block of exactly the PDU's size must take it.
    CCmMessageBlock made(static_cast<std::uint32_t>(c.wire.size()));
    // ASSERT leaves the whole test at the first row that fails, since the later steps would use a
    // block without a PDU; the rows after it are then not run.
    ASSERT_EQ(c.encodeMade(made), CM_RESULT_OK);
    EXPECT_EQ(Readable(made), c.wire);

    // Skips the type byte and takes the rest.
    CCmMessageBlock in(c.wire.data() + 1, static_cast<std::uint32_t>(c.wire.size() - 1));
    CCmMessageBlock again(static_cast<std::uint32_t>(c.wire.size()));
    ASSERT_EQ(c.decode(in, &again), CM_RESULT_OK);
    // A decoder that stops early would still return success, so this checks that the body was used
    // up to its last byte.
    EXPECT_EQ(in.GetTopLevelLength(), 0u);
    EXPECT_EQ(Readable(again), c.wire);

    // A block one byte too small takes no PDU.
    CCmMessageBlock tight(static_cast<std::uint32_t>(c.wire.size() - 1));
    EXPECT_EQ(c.encodeMade(tight), CM_RESULT_FAILURE);
  }
}

TEST_F(MmSessionPduTest, EveryBodyCutByOneByteFails) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    // The block holds exactly the cut body, so reading past it is seen.
    CCmMessageBlock in(c.wire.data() + 1, static_cast<std::uint32_t>(c.wire.size() - 2));
    EXPECT_EQ(c.decode(in, nullptr), CM_RESULT_FAILURE);
  }
}

// 258 is 0x0102, a value whose byte order can be seen in the result. Both directions also refuse 3
// bytes instead of using part of the id.
TEST_F(MmSessionPduTest, SessionIdIsFourBigEndianBytes) {
  CCmMessageBlock out(4);
  ASSERT_EQ(CMmSID(258).Encode(out), CM_RESULT_OK);
  EXPECT_EQ(Readable(out), Hex("00 00 01 02"));
  CMmSID id;
  ASSERT_EQ(id.Decode(out), CM_RESULT_OK);
  EXPECT_EQ(id.m_dwSessionID, 258u);
  const Bytes three = Hex("00 01 02");
  CCmMessageBlock in(three.data(), 3);
  EXPECT_EQ(CMmSID().Decode(in), CM_RESULT_FAILURE);
  CCmMessageBlock full(3);
  EXPECT_EQ(CMmSID(1).Encode(full), CM_RESULT_FAILURE);
}

TEST_F(MmSessionPduTest, JoinResponseServerVersionIsOptional) {
  // 23 bytes up to the join tag (4 + 4 + 4 + 1 + 4 + 2 + 4), then 4 of server version.
  const Bytes body = Hex("00000000 000000b1 000000b2 00 000000b3 1f90 000000b4 | 000000b5");
  struct Row {
    size_t bytes;
    signed char flag;
    std::uint32_t version;
    std::uint32_t left;
  } const rows[] = {{23, 1, 0, 0}, {27, 1, 0xb5, 0}, {27, 0, 0, 4}, {26, 1, 0, 3}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.bytes) + " bytes, flag " + std::to_string(r.flag));
    CCmMessageBlock in(body.data(), static_cast<std::uint32_t>(r.bytes));
    CMmSessionJoinPDUResponse p;
    ASSERT_EQ(p.Decode(in, r.flag), CM_RESULT_OK);
    EXPECT_EQ(p.m_dwServerVersion, r.version);
    EXPECT_EQ(p.m_dwJoinTag, 0xb4u);
    EXPECT_EQ(in.GetTopLevelLength(), r.left);
  }
  // The text form reads its version after the string.
  const Bytes v2 = Hex("00000000 000000b1 000000b2 00 0002 \"42\" 1f90 000000b4 000000b5");
  CCmMessageBlock in(v2.data(), static_cast<std::uint32_t>(v2.size()));
  CMmSessionJoinPDUResponseV2 p;
  ASSERT_EQ(p.Decode(in, 1), CM_RESULT_OK);
  EXPECT_EQ(p.m_strConfID, "42");
  EXPECT_EQ(p.m_dwServerVersion, 0xb5u);
}

// These lengths must agree with what Encode writes, because the encoders fail on a block that is
// even one byte too small. The expected values include the type byte.
TEST_F(MmSessionPduTest, LengthsTheSendersSizeBlocksBy) {
  CMmAppDataSvcEngine svc;
  svc.m_wDataLen = 10;
  EXPECT_EQ(svc.GetLength(), 29u);
  svc.m_byDataType = 1;
  EXPECT_EQ(svc.GetLength(), 37u);
  svc.m_byDataType = 2;
  // An unknown data type gives length 0 and a trace, and Encode refuses it. A caller that sizes a
  // block has to treat 0 as a refusal, since a real PDU has at least its type byte.
  EXPECT_EQ(svc.GetLength(), 0u);
  EXPECT_TRUE(Traced("CMmAppDataSvcEngine, GetLength, Data Type Errror, 2"));
  CCmMessageBlock room(64);
  EXPECT_EQ(svc.Encode(room), CM_RESULT_FAILURE);
  EXPECT_TRUE(Traced("CMmAppDataSvcEngine, Encode, Data Type Errror, 2"));

  AppMediaStreamingData ms;
  ms.m_wDataLen = 3;
  EXPECT_EQ(ms.GetLength(), 30u);
  ms.m_byVersion = 1;
  EXPECT_EQ(ms.GetLength(), 0u);
  EXPECT_TRUE(Traced("GetLen, Error: 1, len 0"));

  StMmRevedInfo resv;
  resv.m_dwValue1 = 6;
  // 1 + 4 + 4, then 2 + 11 for the id text, 4 + 4 for the two values and 12 for reserved
  // information with empty texts: 42.
  EXPECT_EQ(CMmBindRequestExV2(CMmSID(1), "12345678901", CMmSID(2), 4, 5, resv).GetLength(), 42u);

  CMmSessionJoinPDURequest join;
  Join(join.m_Join, 2);
  EXPECT_EQ(join.GetLength(), 17u);
  CMmCommPduStdJoinSessRequest std;
  Join(std.m_Join, 2);
  std.m_ResvInfo.m_strText1 = "a";
  // 1 for the type, 12 for the three versions, 13 for reserved information with one character, 2
  // for the extra bytes and 16 for the join: 44.
  EXPECT_EQ(std.GetLength(), 44u);
  EXPECT_EQ(CMmSVCClientInfoCollection(CMmSID(1), "", 0, 0).GetLength(), 13u);
  // A null text counts as empty whatever length is passed with it, so the 9 adds nothing and is
  // not read from the null pointer.
  EXPECT_EQ(CMmSVCClientInfoCollection(CMmSID(1), nullptr, 9, 0).GetLength(), 13u);
}

TEST_F(MmSessionPduTest, DownlinkReportVersionOneNeedsNineMoreBytes) {
  const Bytes v0 = Hex("00 | 00000001 00000002 00000003 00000004 00000005");
  Bytes v1 = v0;
  v1[0] = 1;
  CCmMessageBlock a(v0.data(), static_cast<std::uint32_t>(v0.size()));
  CMmQosDownLinkReportPdu p0;
  ASSERT_EQ(p0.Decode(a), CM_RESULT_OK);
  EXPECT_EQ(p0.m_dwValues[4], 5u);
  CCmMessageBlock b(v1.data(), static_cast<std::uint32_t>(v1.size()));
  CMmQosDownLinkReportPdu p1;
  // The version byte promises 9 bytes beyond the five values. The same 21 bytes that are complete
  // for version 0 are therefore too short for version 1.
  EXPECT_EQ(p1.Decode(b), CM_RESULT_FAILURE);
}

// The voice PDU's decoder skips 4 lead bytes of the packet area that its
// encoder never writes.
TEST_F(MmSessionPduTest, VoicePacketsReadAndWrittenInTheirTwoForms) {
  // The count of packets comes first, then the channel id; the 0100 is the encrypted flag that the
  // sender sets below.
  const char kHeader[] = "01 | 00000071 | 00 | 0100 | 0072 | 0000 | 0000 | 00000000";
  CMmVOIPDataCombinedPDUT27 send;
  send.packet_num = 1;
  send.m_ChannelID = CMmSID(0x71);
  send.m_wFlag = MM_PDU_FLAG_ENCRYPTED;
  send.m_wValue2 = 0x72;
  // Puts a 4-byte length in front of the three characters, which is the form GetPacket expects
  // when it takes packets out again.
  MmAppendLengthPrefixed(send.m_strPacketArea, "ABC");
  CCmMessageBlock out(64);
  ASSERT_EQ(send.Encode(out), CM_RESULT_OK);
  EXPECT_EQ(Readable(out), Hex(std::string("48 | ") + kHeader + " | 00000003 \"ABC\""));
  // The marker member sets bit 7 of the count.
  send.m_byMarker = 1;
  CCmMessageBlock marked(64);
  ASSERT_EQ(send.Encode(marked), CM_RESULT_OK);
  // Index 1 because index 0 is the type byte; 0x01 with bit 7 set is 0x81.
  EXPECT_EQ(Readable(marked)[1], 0x81);

  struct Row {
    std::uint8_t count;
    int packets;  // taken before the failure, or all of them
    bool fails;
  } const rows[] = {{1, 1, false}, {2, 1, true}, {0, 0, true}};
  const Bytes area = Hex("z4 | 00000003 \"ABC\"");
  for (const auto& r : rows) {
    SCOPED_TRACE("count " + std::to_string(r.count));
    Bytes body = Hex(kHeader);
    body[0] = r.count;
    body.insert(body.end(), area.begin(), area.end());
    CCmMessageBlock in(body.data(), static_cast<std::uint32_t>(body.size()));
    CMmVOIPDataCombinedPDUT27 p;
    ASSERT_EQ(p.Decode(in), CM_RESULT_OK);
    // Decode leaves the read position behind the 4 lead bytes, so the first GetPacket starts at
    // the packet's length.
    EXPECT_EQ(p.m_dwIndex, 4u);
    CCmString packet;
    // Preset to a value that no row gives, so the check below shows that GetPacket wrote the
    // packets still to come.
    unsigned char remaining = 9;
    int taken = 0;
    for (; taken < r.packets; ++taken) {
      ASSERT_EQ(p.GetPacket(packet, &remaining), CM_RESULT_OK);
      EXPECT_EQ(packet, "ABC");
      EXPECT_EQ(remaining, r.count - 1);
    }
    if (r.fails) {
      EXPECT_EQ(p.GetPacket(packet, &remaining), CM_RESULT_FAILURE);
    }
  }
  EXPECT_TRUE(Traced("CMmVOIPDataCombinedPDUT27, GetPacket, packet_num=0"));

  // An area of only the lead bytes is refused.
  Bytes lead = Hex(std::string(kHeader) + " | z4");
  CCmMessageBlock in(lead.data(), static_cast<std::uint32_t>(lead.size()));
  CMmVOIPDataCombinedPDUT27 p;
  EXPECT_EQ(p.Decode(in), CM_RESULT_FAILURE);
  EXPECT_TRUE(Traced("CMmVOIPDataCombinedPDUT27, Decode Error, dwChanLen = 4"));
}

TEST_F(MmSessionPduTest, HugePacketLengthDoesNotWrapPastTheArea) {
  // The area is 4 lead bytes, 4 of length and 3 of text, 11 in all, and the text starts at 8. In
  // 32 bits 8 + ffffffff wraps to 7 and 8 + fffffffc to 4, both below 11, so comparing such a sum
  // with the size would let them through. 00000004 does not wrap and is just one byte too long.
  for (const char* len : {"ffffffff", "fffffffc", "00000004"}) {
    SCOPED_TRACE(len);
    CMmVOIPDataCombinedPDUT27 p;
    p.packet_num = 1;
    p.m_strPacketArea = CCmString(4, '\0');
    const Bytes b = Hex(std::string(len) + " 414243");
    p.m_strPacketArea.append(reinterpret_cast<const char*>(b.data()), b.size());
    // Set by hand because the area was built without Decode, which would otherwise place it behind
    // the lead bytes.
    p.m_dwIndex = 4;
    CCmString packet = "kept";
    EXPECT_EQ(p.GetPacket(packet, nullptr), CM_RESULT_FAILURE);
    // On failure the caller's packet keeps its old content, so the result code must be looked at
    // before the packet is used.
    EXPECT_EQ(packet, "kept");
  }
}

TEST_F(MmSessionPduTest, EntryCountsAreBoundedByTheBytesLeft) {
  // 0x7FFFFFFF entries promised, 20 bytes there: refused before allocating.
  const Bytes roster = Hex("02 00000101 00000000 7fffffff | z20");
  CCmMessageBlock a(roster.data(), static_cast<std::uint32_t>(roster.size()));
  CMmRosterChangePDUResponse r;
  EXPECT_EQ(r.Decode2(a), CM_RESULT_FAILURE);
  // Still null, so the count was refused before an array was made for it; the destructor then has
  // nothing to free.
  EXPECT_EQ(r.m_pRosters, nullptr);

  const Bytes channels = Hex("000000e1 00000000 01 7fffffff | z20");
  CCmMessageBlock b(channels.data(), static_cast<std::uint32_t>(channels.size()));
  CMmChannelChangePDUResponse c;
  EXPECT_EQ(c.Decode(b), CM_RESULT_FAILURE);
  EXPECT_EQ(c.m_pChannels, nullptr);

  // Entries of the smallest sizes, exactly as many bytes as the bound asks.
  const Bytes smallest = Hex("02 00000101 00000000 00000002 | z16 0000 z4 00 | z16 0000 z4 00");
  CCmMessageBlock s1(smallest.data(), static_cast<std::uint32_t>(smallest.size()));
  CMmRosterChangePDUResponse r2;
  ASSERT_EQ(r2.Decode2(s1), CM_RESULT_OK);
  EXPECT_EQ(r2.m_dwCount, 2u);
  const Bytes smallChannels = Hex("000000e1 00000000 01 00000002 | z12 0000 05 | z12 0000 05");
  CCmMessageBlock s2(smallChannels.data(), static_cast<std::uint32_t>(smallChannels.size()));
  CMmChannelChangePDUResponse c2;
  ASSERT_EQ(c2.Decode(s2), CM_RESULT_OK);
  EXPECT_EQ(c2.m_pChannels[1].m_byKind, 5);

  // Count 0 gives no array and success.
  const Bytes none = Hex("000000e1 00000000 01 00000000");
  CCmMessageBlock d(none.data(), static_cast<std::uint32_t>(none.size()));
  CMmChannelChangePDUResponse e;
  EXPECT_EQ(e.Decode(d), CM_RESULT_OK);
  EXPECT_EQ(e.m_dwCount, 0u);

  // Room for the count's minimum, but the second entry runs short.
  const Bytes shortEntry = Hex("000000e1 00000000 01 00000002 | 00000001 00000002 00000003 0000 05 | z15");
  Bytes cut(shortEntry.begin(), shortEntry.end());
  // The second entry is 12 bytes of values, 2 of name length and 1 of kind, so the length sits
  // third and second from the end. The 30 bytes satisfy the bound for two entries, and the decode
  // must fail inside the second one, after the array was allocated.
  cut[cut.size() - 3] = 0x00;
  cut[cut.size() - 2] = 0x09;  // a name of 9 bytes where 1 is left
  CCmMessageBlock f(cut.data(), static_cast<std::uint32_t>(cut.size()));
  CMmChannelChangePDUResponse g;
  EXPECT_EQ(g.Decode(f), CM_RESULT_FAILURE);
}

TEST_F(MmSessionPduTest, RefusedFieldsTraceWhy) {
  // Each row feeds one body that has to be refused and names a part of the trace expected for it.
  // An empty trace text means that only the failure is checked.
  struct Row {
    const char* what;
    std::function<CmResult(CCmMessageBlock&)> decode;
    const char* hex;
    const char* trace;
  } const rows[] = {
      {"reject user kind 3",
       [](CCmMessageBlock& b) {
         CMmSessionRejectUserPDU p;
         return p.Decode(b);
       },
       "00000141 00000142 0000fdf5 03", "FALSE"},
      {"video-room flag 2",
       [](CCmMessageBlock& b) {
         CMmPduRoomlkVideoData p;
         return p.Decode(b);
       },
       "02 00000171 00000172 a1 a2 0001 0002 00000003 00000173 0002 aabb",
       "CMmPduRoomlkVideoData::Decode, proce_flag: 2"},
      {"video-room payload one byte long",
       [](CCmMessageBlock& b) {
         // The length says 2 and three bytes follow. The payload is the rest of the block, so its
         // length must match exactly: too many bytes are refused as well as too few.
         CMmPduRoomlkVideoData p;
         return p.Decode(b);
       },
       "00 00000171 00000172 a1 a2 0001 0002 00000003 00000173 0002 aabbcc",
       "m_wDataLen == m_block.GetChainedLength()"},
      {"scalable video payload one byte long",
       [](CCmMessageBlock& b) {
         CMmAppDataSvcEngine p;
         return p.Decode(b);
       },
       "00 0102 00000091 00000092 93 00000094 0001 aabb", "m_wDataLen == m_block.GetChainedLength()"},
      {"bind response new, reserved information short",
       [](CCmMessageBlock& b) {
         // The base is complete, but the reserved information stops after its first text length,
         // with the second one missing. The trace tells this apart from the next row, where the
         // base itself is cut.
         CMmBindDataTptResponseNew p;
         return p.Decode(b);
       },
       "00000000 00000181 00000182 00000183 00000006 00000000 0000",
       "CMmBindDataTptResponseNew::Decode, decode resvinfo failed"},
      {"bind response new, base short",
       [](CCmMessageBlock& b) {
         CMmBindDataTptResponseNew p;
         return p.Decode(b);
       },
       "00000000 00000181 00000182", "CMmBindDataTptResponseNew::Decode, decode base failed"},
      {"string of length 0xFFFF",
       [](CCmMessageBlock& b) {
         // The text claims 65535 bytes and 2 are there, so the length has to be checked against
         // the block before it is used.
         CMmQosControlPdu p;
         return p.Decode(b);
       },
       "01 00000004 ffff 6f6b", "too long"},
      {"client information longer than the block",
       [](CCmMessageBlock& b) {
         CMmSVCClientInfoCollection p;
         // This Decode reports success as true, so its result is turned into a CmResult to fit the
         // table.
         return p.Decode(b) ? CM_RESULT_OK : CM_RESULT_FAILURE;
       },
       "00000061 ffffffff 00000000", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // Otherwise a line traced by an earlier row could satisfy this one; two rows expect the same
    // text.
    lines.clear();
    const Bytes body = Hex(r.hex);
    CCmMessageBlock in(body.data(), static_cast<std::uint32_t>(body.size()));
    EXPECT_EQ(r.decode(in), CM_RESULT_FAILURE);
    if (*r.trace != '\0') {
      EXPECT_TRUE(Traced(r.trace));
    }
  }
}

TEST_F(MmSessionPduTest, ExtendedBindTracesWhatFailed) {
  StMmRevedInfo resv;
  resv.m_strText1 = "abc";
  CMmBindRequestExV2 p(CMmSID(1), "12345678901", CMmSID(2), 4, 5, resv);
  // Room for everything before the reserved information, not for it.
  CCmMessageBlock part(30);
  EXPECT_EQ(p.Encode(part), CM_RESULT_FAILURE);
  EXPECT_TRUE(Traced("CMmBindRequestEx::Encode, encode resvinfo failed"));
  lines.clear();
  // 10 bytes hold the type and both ids but not the length of the id text, so the failure comes
  // from the fields before the reserved information and has a different trace.
  CCmMessageBlock tiny(10);
  EXPECT_EQ(p.Encode(tiny), CM_RESULT_FAILURE);
  EXPECT_TRUE(Traced("CMmBindRequestEx::Encode, failed"));
}

TEST_F(MmSessionPduTest, BorrowedSpansWithoutBytesFailTheWrite) {
  CCmMessageBlock out(64);
  CMmSessionJoinPDURequest join;
  // A length without bytes is an error, not an empty ticket: sending it as empty would silently
  // change what the caller asked for.
  join.m_Join.m_wTicketLen = 3;  // and no ticket pointer
  EXPECT_EQ(join.Encode(out), CM_RESULT_FAILURE);
  CMmApplicationCommandPDUQVX2 cmd;
  static const std::uint8_t kData[] = {1};
  cmd.m_pData = kData;
  cmd.m_wDataLen = 0;  // a pointer with no length sends an empty text
  // A new block, since the failed Encode above may have left its first bytes in the other one.
  CCmMessageBlock out2(64);
  ASSERT_EQ(cmd.Encode(out2), CM_RESULT_OK);
  EXPECT_EQ(Readable(out2), Hex("33 00 00000000 00000000 0000 0000 00000000"));
}

TEST_F(MmSessionPduTest, CopyOfADecodedJoinOwnsItsText) {
  const Bytes wire = Hex("0a 01 02 0003 0002 \"tk\" 00000004 00000001 0003 \"use\"");
  // On the heap so that the source can be destroyed while the copy is still in use. The join
  // refers to its ticket and user information by pointer, so a copy of the plain members would
  // point into the source's storage.
  auto source = std::make_unique<CMmSessionJoinPDURequest>();
  CCmMessageBlock in(wire.data() + 1, static_cast<std::uint32_t>(wire.size() - 1));
  ASSERT_EQ(source->Decode(in), CM_RESULT_OK);
  CMmSessionJoinPDURequest copy(*source);
  source.reset();  // ASan sees any pointer left into the source
  CCmMessageBlock out(static_cast<std::uint32_t>(wire.size()));
  ASSERT_EQ(copy.Encode(out), CM_RESULT_OK);
  EXPECT_EQ(Readable(out), wire);
}

TEST_F(MmSessionPduTest, ZeroLengthStringKeepsWhatTheObjectHeld) {
  const Bytes body = Hex("0010 0000");
  CCmMessageBlock in(body.data(), static_cast<std::uint32_t>(body.size()));
  CMmPduSessionMediaNegotiateRspn p;
  p.m_strSdp = "old";
  ASSERT_EQ(p.Decode(in), CM_RESULT_OK);
  // Decode does not clear the text when the wire has length 0. Code that reuses one PDU object for
  // several messages has to empty its strings first, or decode into a new object.
  EXPECT_EQ(p.m_strSdp, "old");
}

TEST_F(MmSessionPduTest, PlayerDataWithATail) {
  CMmApplicationDataPDUQVX2 p;
  p.m_SessionID = CMmSID(0x131);
  p.m_Data = "ABCD";
  // The form with a tail goes by m_wDataLen, so it has to be set along with the data. The plain
  // Encode takes the size from m_Data, as the player data row shows, which leaves this member
  // unset.
  p.m_wDataLen = 4;
  unsigned char tail[] = {'x', 'y'};
  CCmMessageBlock out(32);
  // The tail replaces the end of the data and does not extend it: 4 - 2 = 2 bytes come from
  // "ABCD", then the 2 of the tail, and the length sent stays 4.
  ASSERT_EQ(p.Encode(out, 2, tail), CM_RESULT_OK);
  EXPECT_EQ(Readable(out), Hex("27 00000131 0004 \"ABxy\""));
  // A tail longer than the data length, or a length past the data, is refused.
  CCmMessageBlock more(32);
  // The tail array holds 2 bytes, so the refusal has to come before the 5 promised ones are read.
  EXPECT_EQ(p.Encode(more, 5, tail), CM_RESULT_FAILURE);
  // m_Data holds 4 bytes; taking 9 - 2 = 7 from it would read past its end.
  p.m_wDataLen = 9;
  EXPECT_EQ(p.Encode(more, 2, tail), CM_RESULT_FAILURE);
}

}  // namespace
