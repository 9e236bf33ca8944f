/*
 * Checks the message classes from both sides. Outgoing messages are filled through fields and
 * Append calls and compared with the exact text of Encode. Incoming ones are made by the real
 * parser through Parse and then asked for their header values, status code or URL parts. The last
 * test joins the two by building a response from a parsed request. A parsed message carries a
 * reference that the test has to release, and objects read from it are used only before that.
 */
#include "mediasession/common/rtsp/rtspstack/RtspMsg.h"

#include <gtest/gtest.h>

#include <string>

#include "mediasession/common/rtsp/rtspstack/RtspMsgParser.h"
#include "outside/util/util_adapter_trace.h"
#include "outside/util/util_testing.h"

namespace {

// Parses the text in one call as a new message and gives its reference to the caller. Text that
// stops early still returns a message, just not a complete one.
RtspMsg* Parse(const std::string& text) {
  RtspMsg* m = nullptr;
  unsigned consumed = 0;
  RtspMsgParser::PreParse(text.data(), static_cast<unsigned>(text.size()), consumed, nullptr, m);
  return m;
}

TEST(RtspMessages, RequestLines) {
  RtspOptionsMsg options("ignored");
  options.m_method = RTSP_OPTIONS_METHOD;
  // A host of * is written alone, without the scheme or a path.
  options.m_host = "*";
  options.AppendCSeqHdr(1);
  EXPECT_EQ(options.Encode(), "OPTIONS * RTSP/1.0\r\nCSeq: 1\r\n\r\n");
  RtspDescribeMsg describe;
  describe.m_method = RTSP_DESCRIBE_METHOD;
  describe.m_host = "10.0.0.1:554";
  describe.m_filePath = "conf/77";
  // The writer puts in the scheme and the slash between host and path.
  EXPECT_EQ(describe.Encode(), "DESCRIBE rtsp://10.0.0.1:554/conf/77 RTSP/1.0\r\n\r\n");
  RtspRequest unset;
  EXPECT_EQ(unset.Encode(), "  RTSP/1.0\r\n\r\n");  // no method name, no URL
  EXPECT_EQ(describe.GetMethod(), 2);
  EXPECT_EQ(RtspSetupMsg().GetStreamId(), 0);
  // A fresh RtspPlayMsg already answers 3 although the test sets no method on it.
  EXPECT_EQ(static_cast<const RtspPlayMsg&>(RtspPlayMsg()).GetMethod(), 3);
}

TEST(RtspMessages, AppendedHeadersAndSdp) {
  RtspSetupMsg setup;
  setup.m_method = RTSP_SETUP_METHOD;
  setup.m_host = "h";
  setup.m_filePath = "a";
  setup.AppendCSeqHdr(0xFFFFFFFF);  // printed signed
  setup.AppendSessionId(42);
  // Written in decimal: 0x03040200 is 50331648 + 262144 + 512 = 50594304.
  setup.AppendRequiredVersionHdr(0x03040200);
  setup.AppendConfIdVerHdr(1);
  RtspTransportSpec udp, tcp;
  udp.m_dwClientPortLow = 2000;
  udp.m_dwClientPortHigh = 2001;
  tcp.m_bTcp = true;
  // The two calls reach the same header: the second entry is joined to the first with a comma
  // instead of starting another line.
  setup.AppendTransportSpec(&udp);
  setup.AppendTransportHdr(&tcp);
  EXPECT_EQ(setup.Encode(),
            "SETUP rtsp://h/a RTSP/1.0\r\nCSeq: -1\r\nSession: 42\r\nRequiredVersion: 50594304\r\nConfIdVer: 1\r\n"
            "Transport: RTP/AVP;unicast;client_port=2000-2001;mode=\"PLAY\",RTP/AVP/TCP;unicast;mode=\"PLAY\"\r\n\r\n");
  RtspDescribeMsg d;
  d.m_method = RTSP_DESCRIBE_METHOD;
  d.m_host = "*";
  // Adds the type and length headers along with the body; "v=0" with its CR LF counts 5 bytes.
  d.AppendSdpData("v=0\r\n");
  EXPECT_EQ(d.Encode(), "DESCRIBE * RTSP/1.0\r\nContent-Type: application/sdp\r\nContent-Length: 5\r\n\r\nv=0\r\n");
  RtspDescribeMsg e;
  e.m_method = RTSP_DESCRIBE_METHOD;
  e.m_host = "*";
  // Empty data adds neither headers nor a body, so no length of 0 is sent.
  e.AppendSdpData("");
  EXPECT_FALSE(e.m_bHasBody);
  EXPECT_EQ(e.Encode(), "DESCRIBE * RTSP/1.0\r\n\r\n");
}

TEST(RtspMessages, ReceivedHeaderValues) {
  util_reset_for_testing();
  RtspMsg* m = Parse(
      "RTSP/1.0 454 Session Not Found\r\nCSeq: 7 extra\r\nSession: 1234;timeout=60\r\n"
      "Content-Type: application/sdp  \r\nContent-Base: rtsp://h/a/\r\nRequiredVersion: -3\r\n"
      "Features: x9\r\nRange: npt=12.5-30\r\n"
      "Transport: RTP/AVP/TCP;interleaved=0-1,RTP/AVP;client_port=2000-2001;server_port=6970-6971\r\n\r\n");
  ASSERT_EQ(m->m_parseState, RtspMsg::kComplete);
  auto* r = dynamic_cast<RtspResponse*>(m);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(m->IsResponse());
  EXPECT_TRUE(m->IsValid());
  EXPECT_EQ(r->GetStatusCode(), 454u);
  // The sequence number ends at the space, while the session id below keeps its timeout part and
  // the content type its trailing spaces.
  EXPECT_EQ(m->GetCSeq(), "7");
  EXPECT_EQ(m->GetSessionId(), "1234;timeout=60");
  EXPECT_EQ(m->GetContentType(), "application/sdp  ");
  EXPECT_EQ(m->GetContentBase(), "rtsp://h/a/");
  // The text is read as signed and returned unsigned, so -3 becomes 4294967293.
  EXPECT_EQ(m->GetRequiredVersion(), static_cast<std::uint32_t>(-3));
  // A value that does not begin with a number, x9, reads as 0, just like an absent header.
  EXPECT_EQ(m->GetFeatures(), 0u);
  EXPECT_EQ(m->GetContentLength(), 0);
  EXPECT_EQ(m->GetPing(), "");
  RtspRangeHdr* range = m->GetRange();
  ASSERT_NE(range, nullptr);
  EXPECT_DOUBLE_EQ(range->m_dStart, 12.5);
  EXPECT_DOUBLE_EQ(range->m_dEnd, 30);
  RtspTransportSpec* udp = m->GetTransport(TRANSPORT_TYPE_UDP);
  ASSERT_NE(udp, nullptr);
  EXPECT_EQ(udp->m_dwServerPortLow, 6970u);
  // The message keeps the entry it returned, so a second call gives the same pointer and the
  // caller does not release it. The entries for UDP and TCP are kept side by side.
  EXPECT_EQ(m->GetTransport(TRANSPORT_TYPE_UDP), udp);  // held
  RtspTransportSpec* tcp = m->GetTransport(TRANSPORT_TYPE_TCP);
  ASSERT_NE(tcp, nullptr);
  EXPECT_TRUE(tcp->m_bInterleaved);
  EXPECT_EQ(m->GetTransport(2), nullptr);

  // A copy holds objects of its own.
  RtspResponse copy(*r);
  ASSERT_NE(copy.GetTransport(TRANSPORT_TYPE_UDP), udp);
  // Changes the copy and then reads the original, which would show 1 and 99 if the two shared
  // their objects.
  copy.GetTransport(TRANSPORT_TYPE_UDP)->m_dwServerPortLow = 1;
  copy.GetRange()->m_dStart = 99;
  EXPECT_EQ(udp->m_dwServerPortLow, 6970u);
  EXPECT_DOUBLE_EQ(range->m_dStart, 12.5);
  EXPECT_EQ(copy.GetCSeq(), "7");
  // Ends the life of r, range, udp and tcp as well, so it comes after their last use.
  m->ReleaseReference();
}

TEST(RtspMessages, OutOfRangeHeaderTypesAreRefused) {
  util_reset_for_testing();
  RtspMsg m;
  // 50 is one past the last row of the header table and -1 lies before the first. Both have to be
  // refused before they are used as an index.
  EXPECT_EQ(m.GetHdrBodyValue(50), 0u);
  EXPECT_EQ(m.GetHdrBodyData(-1, 1), "");
  EXPECT_EQ(m.GetHdrBodyValue(RTSP_CSEQ_HDR), 0u);  // absent
}

TEST(RtspMessages, StatusLinesAndRequestLinesReadBack) {
  util_reset_for_testing();
  struct Row {
    const char* text;
    std::uint32_t code;
  };
  // The code is found after two spaces as well, and a line that ends within the version gives 0.
  for (const Row& r : {Row{"RTSP/1.0 454 Session Not Found\r\n\r\n", 454}, Row{"RTSP/1.0  300 X\r\n\r\n", 300},
                       Row{"RTSP/1\r\n\r\n", 0}}) {
    SCOPED_TRACE(r.text);
    RtspMsg* m = Parse(r.text);
    EXPECT_EQ(dynamic_cast<RtspResponse*>(m)->GetStatusCode(), r.code);
    m->ReleaseReference();
  }
  RtspMsg* m = Parse("SETUP rtsp://10.0.0.1:554/conf/77 RTSP/1.0\r\nCSeq: 3\r\n\r\n");
  auto* q = dynamic_cast<RtspRequest*>(m);
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(q->IsRequest());
  EXPECT_EQ(q->GetMethod(), RTSP_SETUP_METHOD);
  // The port stays with the host, and the path loses its leading slash, the form in which Encode
  // expects both.
  EXPECT_EQ(q->m_host, "10.0.0.1:554");
  EXPECT_EQ(q->m_filePath, "conf/77");
  m->ReleaseReference();
  RtspMsg* star = Parse("OPTIONS * RTSP/1.0\r\n\r\n");
  EXPECT_EQ(dynamic_cast<RtspRequest*>(star)->GetMethod(), RTSP_OPTIONS_METHOD);
  EXPECT_EQ(dynamic_cast<RtspRequest*>(star)->m_host, "*");
  star->ReleaseReference();
}

TEST(RtspMessages, ResponsesBuiltForARequest) {
  RtspMsg* m = Parse(
      "SETUP rtsp://h/a RTSP/1.0\r\nCSeq: 5\r\nSession: 77\r\nTransport: RTP/AVP;unicast;client_port=2000-2001\r\n\r\n");
  auto* q = dynamic_cast<RtspRequest*>(m);
  // The 2 is a row of the status table, giving 200 OK. CSeq and Session are taken over from the
  // request.
  RtspResponse resp(q, 2);
  // Repeats the client ports of the request and adds the given server ports. The request names no
  // mode, so the default PLAY is written.
  resp.AppendTransHdr(q, 6970, 6971, TRANSPORT_TYPE_UDP);
  resp.AppendNPTRangeHdr(0, 0);
  resp.AppendLocationHdr(new RtspLocationHdr("h2/a"));
  resp.AppendConnectionCloseHdr();
  EXPECT_EQ(resp.Encode(),
            "RTSP/1.0 200 OK\r\nCSeq: 5\r\nSession: 77\r\n"
            "Transport: RTP/AVP;unicast;client_port=2000-2001;server_port=6970-6971;mode=\"PLAY\"\r\n"
            "Range: npt=0.000-0.000\r\nLocation: rtsp://h2/a\r\nConnection: close\r\n\r\n");
  // Also takes a table row: 38 stands for 501. The start line is rebuilt at once, without waiting
  // for Encode.
  resp.SetStatusCodeType(38);
  EXPECT_EQ(resp.m_startLine, "RTSP/1.0 501 Not Implemented\r\n");
  m->ReleaseReference();
}

}  // namespace
