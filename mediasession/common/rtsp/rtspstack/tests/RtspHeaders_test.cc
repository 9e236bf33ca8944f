/*
 * Checks the text forms of the Range, RTP-Info, Location and Transport headers in both directions.
 * Writing is compared with exact strings, down to parameter order and line ends. Reading runs
 * through tables of good and odd input, and where a row names a trace, the lines caught by
 * TraceLines must contain it. Transport entries are read both directly and through the pick by
 * wanted type, which hands a reference to the caller.
 */
#include <gtest/gtest.h>

#include <string>

#include "mediasession/common/rtsp/rtspstack/RtspHeaders.h"
#include "mediasession/common/rtsp/rtspstack/RtspTransport.h"
#include "outside/util/util_adapter_trace.h"
#include "outside/util/util_testing.h"

namespace {

// Collects the trace lines written during its lifetime. The installed callback holds this object's
// address, so an instance has to stay where it was constructed.
class TraceLines {
 public:
  TraceLines() {
    util_reset_for_testing();
    // The line break after each entry keeps a searched text from matching across two separate
    // traces.
    util_set_trace_capture_for_testing([this](int, std::string_view l) { lines += std::string(l) + "\n"; });
  }
  // Removes the callback while lines still exists, since members are destroyed after the
  // destructor body. A trace written later would otherwise append to a dead string.
  ~TraceLines() { util_set_trace_capture_for_testing(nullptr); }
  bool Has(const std::string& s) const { return lines.find(s) != std::string::npos; }
  std::string lines;
};

TEST(RtspRange, ReadsNormalPlayTime) {
  struct Row {
    const char* text;
    double start, end;
    const char* trace;
  };
  // A missing end and the word now both read as 0. The row 1.5-.5 shows that an end below the
  // start is kept as it stands, and that a number may begin with its point. In npt=12 the data
  // stops before the dash, so the start stays 0 and a trace is written.
  for (const Row& r : {Row{"npt=12.5-30\r\n", 12.5, 30, nullptr}, Row{"npt=5-\r\n", 5, 0, nullptr},
                       Row{"NPT=now-\r\n", 0, 0, nullptr}, Row{"npt=0:01:02-\r\n", 0, 1, nullptr},
                       Row{"smpte=10-20\r\n", 0, 0, "Range Header: only suuport ntp time right now."},
                       Row{"npt=12", 0, 0, "Range Header: error read start time"},
                       Row{"npt=1.5-.5;", 1.5, 0.5, nullptr}}) {
    SCOPED_TRACE(r.text);
    TraceLines traces;
    RtspRangeHdr range;
    range.ParseRange(r.text);
    EXPECT_DOUBLE_EQ(range.m_dStart, r.start);
    EXPECT_DOUBLE_EQ(range.m_dEnd, r.end);
    // A null trace means that nothing is checked, not that the reader stayed silent.
    if (r.trace) {
      EXPECT_TRUE(traces.Has(r.trace));
    }
  }
}

TEST(RtspRange, WritesThreeDecimals) {
  // An end of 0 is written out as 0.000, not left open. EncodeNPT drops the header name but keeps
  // the CR LF.
  EXPECT_EQ(RtspRangeHdr(1.5, 0).Encode(), "Range: npt=1.500-0.000\r\n");
  EXPECT_EQ(RtspRangeHdr(12.25, 3600).EncodeNPT(), "npt=12.250-3600.000\r\n");
  RtspRangeHdr copy(RtspRangeHdr(2, 4));
  EXPECT_EQ(copy.EncodeNPT(), "npt=2.000-4.000\r\n");
}

TEST(RtspRtpInfoAndLocation, Encode) {
  RtspRtpInfoHdr info("rtsp://10.0.0.1/a");
  info.m_iSeq = 7;
  EXPECT_EQ(info.Encode(), "RTP-Info: url=rtsp://10.0.0.1/a;seq=7;rtptime=0\r\n");
  // The time is printed signed, so -2 appears as such.
  info.m_iRtpTime = -2;
  RtspRtpInfoHdr copy(info);
  EXPECT_EQ(copy.Encode(), "RTP-Info: url=rtsp://10.0.0.1/a;seq=7;rtptime=-2\r\n");
  // The scheme is added by the writer; the stored text begins at the host.
  EXPECT_EQ(RtspLocationHdr("10.0.0.2:554/x").Encode(), "Location: rtsp://10.0.0.2:554/x\r\n");
}

// The expected strings fix the parameter order: cast, addresses, append, client port, server port,
// channels, mode. A port pair whose high part is 0 is written as one number, as in
// client_port=20000.
TEST(RtspTransport, EncodesEachKind) {
  RtspTransportSpec udp;
  udp.m_strDestination = "10.1.1.1";
  udp.m_dwClientPortLow = 5000;
  udp.m_dwClientPortHigh = 5001;
  EXPECT_EQ(udp.Encode(), "RTP/AVP;unicast;destination=10.1.1.1;client_port=5000-5001;mode=\"PLAY\"");
  RtspTransportSpec tcp;
  tcp.m_bTcp = true;
  tcp.m_bMulticast = true;  // TCP wins
  tcp.m_dwClientPortLow = 20000;
  tcp.m_bInterleaved = true;
  tcp.m_dwChannelLow = 0;
  tcp.m_dwChannelHigh = 1;
  tcp.m_bRecord = true;
  EXPECT_EQ(tcp.Encode(), "RTP/AVP/TCP;unicast;client_port=20000;interleaved=0-1;mode=\"RECORD\"");
  RtspTransportSpec multi;
  multi.m_bMulticast = true;
  multi.m_bInterleaved = true;  // not TCP: channels are not written
  multi.m_dwChannelLow = 4;
  multi.m_strSource = "s";
  multi.m_bAppend = true;
  multi.m_dwServerPortLow = 6970;
  // The ssrc is left out of the written entry even when it is set.
  multi.m_strSsrc = "never";
  EXPECT_EQ(multi.Encode(), "RTP/AVP;multicast;source=s;append;server_port=6970;mode=\"PLAY\"");

  RtspTransportHdr hdr;
  EXPECT_EQ(hdr.Encode(), "");
  // The header keeps only text, so a later change to udp or tcp would not reach it.
  hdr.AppendTransportSpec(&udp);
  hdr.AppendTransportSpec(&tcp);
  EXPECT_EQ(hdr.Encode(), "Transport: " + udp.Encode() + "," + tcp.Encode() + "\r\n");
}

// Runs the pick over one header value. The caller owns the reference of a result that is not null.
RtspTransportSpec* Pick(const std::string& value, TRANSPORT_TYPE type) {
  CharDataParser p(value.data(), value.data() + value.size());
  // Starts from a pointer that is neither null nor valid, so a null result proves that the parse
  // wrote it.
  RtspTransportSpec* spec = reinterpret_cast<RtspTransportSpec*>(1);
  EXPECT_TRUE(RtspTransportHdr::ParseTransportHeader(p, spec, type));
  return spec;
}

TEST(RtspTransport, ThePickFollowsTheWantedType) {
  const std::string value =
      "RTP/AVP/TCP;unicast;interleaved=0-1, RTP/AVP;unicast;client_port=5000-5001;server_port=6970-6971;"
      "source=10.0.0.9;ssrc=1A2B\r\n";
  // The value lists TCP first and UDP second, so asking for UDP has to pass over a complete entry
  // that does not fit.
  RtspTransportSpec* tcp = Pick(value, TRANSPORT_TYPE_TCP);
  ASSERT_NE(tcp, nullptr);
  EXPECT_TRUE(tcp->m_bTcp);
  EXPECT_TRUE(tcp->m_bInterleaved);
  EXPECT_EQ(tcp->m_dwChannelLow, 0u);
  EXPECT_EQ(tcp->m_dwChannelHigh, 1u);
  EXPECT_EQ(tcp->GetReference(), 1);
  tcp->ReleaseReference();
  RtspTransportSpec* udp = Pick(value, TRANSPORT_TYPE_UDP);
  ASSERT_NE(udp, nullptr);
  EXPECT_FALSE(udp->m_bTcp);
  // Parse keeps whatever the text does not name. Without a reset, the TCP entry's interleaved=0-1
  // would still be set here.
  EXPECT_FALSE(udp->m_bInterleaved);  // reset between candidates
  EXPECT_EQ(udp->m_dwClientPortLow, 5000u);
  EXPECT_EQ(udp->m_dwClientPortHigh, 5001u);
  EXPECT_EQ(udp->m_dwServerPortLow, 6970u);
  EXPECT_EQ(udp->m_dwServerPortHigh, 6971u);
  EXPECT_EQ(udp->m_strSource, "10.0.0.9");
  EXPECT_EQ(udp->m_strSsrc, "1A2B");
  udp->ReleaseReference();
  // Type 2 is neither UDP nor TCP, so no entry suits it.
  EXPECT_EQ(Pick(value, 2), nullptr);
  EXPECT_EQ(Pick("RTP/AVP;unicast;server_port=1-2\r\n", TRANSPORT_TYPE_UDP), nullptr);  // no client port
}

TEST(RtspTransport, TolerantReadingOfOddParameters) {
  struct Row {
    const char* text;
    const char* trace;
    bool tcp, record, interleaved;
    unsigned clientLow;
  };
  // Trace texts are matched letter by letter and have to follow the reader's own strings. With
  // SAVP or RTX the TCP part is not taken, yet client_port=9 after it still is. An empty port
  // reads as 0 without failing the entry, and mode is accepted in any case, with or without
  // quotes.
  for (const Row& r : {Row{"RTP/AVP/UDP;unicast;client_port=9;", nullptr, false, false, false, 9},
                       Row{"RTP/SAVP/TCP;client_port=9;", "Transport Header: The profile is not AVP", false, false,
                           false, 9},
                       Row{"RTX/AVP/TCP;client_port=9;", "Transport Header: The protocol is not RTP", false, false,
                           false, 9},
                       Row{"RTP/AVP/TCP;mode=record;interleaved=", "Transport Header: error read interleave number",
                           true, true, false, 0},
                       Row{"RTP/AVP;client_port=;", nullptr, false, false, false, 0},
                       Row{"RTP/AVP;client_port=x;cluster=1;", "Transport Header: unknown c parameter", false, false,
                           false, 0},
                       Row{"RTP/AVP;  \tMODE=\"RECORD\";zz=1;", nullptr, false, true, false, 0},
                       Row{"RTP/AVP;unicorn;", "Transport Header: unknown u parameter", false, false, false, 0},
                       Row{"RTP/AVP;sender=1;", "Transport Header: unknown s paramter", false, false, false, 0}}) {
    SCOPED_TRACE(r.text);
    TraceLines traces;
    // The parser works on the bytes of this string, which therefore has to outlive it.
    const std::string text = r.text;
    CharDataParser p(text.data(), text.data() + text.size());
    RtspTransportSpec spec;
    spec.Parse(p);
    EXPECT_EQ(spec.m_bTcp, r.tcp);
    EXPECT_EQ(spec.m_bRecord, r.record);
    EXPECT_EQ(spec.m_bInterleaved, r.interleaved);
    EXPECT_EQ(spec.m_dwClientPortLow, r.clientLow);
    if (r.trace) {
      EXPECT_TRUE(traces.Has(r.trace)) << traces.lines;
    }
    // The whole text has to be used up, whatever was unknown in it.
    EXPECT_TRUE(p.AtEnd());
  }
}

TEST(RtspTransport, ValuesKeepACommaButLoseOneSemicolon) {
  // A text value runs to its semicolon, so the comma that parts entries in a header stays inside
  // a,b. The entry may also begin directly with a parameter.
  const std::string text = "destination=10.0.0.1;source=a,b;ssrc=FF;";
  CharDataParser p(text.data(), text.data() + text.size());
  RtspTransportSpec spec;
  spec.Parse(p);
  EXPECT_EQ(spec.m_strDestination, "10.0.0.1");
  EXPECT_EQ(spec.m_strSource, "a,b");
  EXPECT_EQ(spec.m_strSsrc, "FF");
}

TEST(RtspTransport, WhatIsWrittenReadsBackEqual) {
  RtspTransportSpec udp;
  udp.m_strDestination = "10.1.1.1";
  udp.m_dwClientPortLow = 5000;
  udp.m_dwClientPortHigh = 5001;
  // Only the low server port is set: it is written as server_port=7000 and must read back with a
  // high part of 0.
  udp.m_dwServerPortLow = 7000;
  udp.m_bRecord = true;
  udp.m_bAppend = true;
  const std::string text = udp.Encode() + "\r\n";
  CharDataParser p(text.data(), text.data() + text.size());
  RtspTransportSpec back;
  back.Parse(p);
  EXPECT_TRUE(back == udp) << text;
  RtspTransportSpec copy(udp);
  EXPECT_TRUE(copy == udp);
  // The ssrc counts for equality although Encode omits it, so an entry with one would not survive
  // the round trip above.
  copy.m_strSsrc = "x";
  EXPECT_FALSE(copy == udp);
  copy = udp;
  EXPECT_TRUE(copy == udp);
  copy.Reset();
  EXPECT_TRUE(copy == RtspTransportSpec());
}

}  // namespace
