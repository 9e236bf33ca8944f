/*
 * Tests the building and parsing of single RTSP messages, with no client or transport involved.
 * The encoders write into a caller's buffer and report the text's length, and the expected
 * requests are compared byte for byte. The decoders return the RTSP status code and keep the
 * session id, sequence number and server port in the object, where the getters read them. Input
 * that is incomplete or is no answer returns 0 and leaves those values alone.
 */
#include "mediasession/app/SessionDll/CRtspClientMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outside/util/util_testing.h"

namespace {

const unsigned char kTicket[] = "TKT42";

// The storage has eight bytes more than kRtspBufferSize, all filled with 'x', so a write past that
// size can be seen. The buffer pointer refers to this object's own storage, so a copy would still
// point into the original.
struct Out {
  std::vector<char> storage = std::vector<char>(kRtspBufferSize + 8, 'x');
  char* buffer = storage.data();
  std::uint32_t length = 0;
  std::string Text() const { return std::string(buffer, length); }
};

TEST(RtspClientMessage, OptionsTexts) {
  CRtspClientMessage b("10.0.0.5:554", kTicket, 5);
  Out o;
  EXPECT_EQ(b.EncodeOptions(o.buffer, o.length, 1, "*"), 0u);
  EXPECT_EQ(o.Text(), "OPTIONS * RTSP/1.0\r\nCSeq: 1\r\n\r\n");
  // The encoder ends the text with a zero byte that the reported length does not count.
  EXPECT_EQ(o.buffer[o.length], '\0');
  // The two optional values add the Ping and DelayReport headers, which the first call leaves out.
  EXPECT_EQ(b.EncodeOptions(o.buffer, o.length, 9, "*", "1", "20"), 0u);
  EXPECT_EQ(o.Text(), "OPTIONS * RTSP/1.0\r\nCSeq: 9\r\nPing: 1\r\nDelayReport: 20\r\n\r\n");
}

TEST(RtspClientMessage, DescribeTextsCountTheirSdp) {
  CRtspClientMessage b("10.0.0.5:554", kTicket, 5);
  tag_ClientInfoEx info;
  // Versions go out in decimal: 0x03040200 becomes 50594304 and 0x001B0000 becomes 1769472.
  info.dwRequiredVersion = 0x03040200;
  info.dwClientVersion = 0x001B0000;
  info.dwFeatures = 3;
  Out o;
  const char* sdp102 = "v=0\r\ns=Tandor_AB\r\nm=audio 49170 RTP/AVP 102\r\n";
  // The expected Content-Length is the sum of the three SDP lines with their line breaks: 5 + 13 +
  // 27 = 45. The shorter body below has the first two, hence 18.
  EXPECT_EQ(b.EncodeDescribe(o.buffer, o.length, 2, info, 1, sdp102), 0u);
  EXPECT_EQ(o.Text(),
            "DESCRIBE rtsp://10.0.0.5:554/TKT42 RTSP/1.0\r\n"
            "CSeq: 2\r\n"
            "RequiredVersion: 50594304\r\n"
            "ClientVersion: 1769472\r\n"
            "Features: 3\r\n"
            "ConfIdVer: 1\r\n"
            "Accept: application/sdp\r\n"
            "Content-Type: application/sdp\r\n"
            "Content-Length: 45\r\n"
            "\r\n"
            "v=0\r\ns=Tandor_AB\r\nm=audio 49170 RTP/AVP 102\r\n");
  // A path given here takes the ticket's place in the URL.
  EXPECT_EQ(b.EncodeDescribe(o.buffer, o.length, 2, info, 0, "v=0\r\ns=Tandor_AB\r\n", "other/path"), 0u);
  EXPECT_EQ(o.Text(),
            "DESCRIBE rtsp://10.0.0.5:554/other/path RTSP/1.0\r\nCSeq: 2\r\nRequiredVersion: 50594304\r\n"
            "ClientVersion: 1769472\r\nFeatures: 3\r\nConfIdVer: 0\r\nAccept: application/sdp\r\n"
            "Content-Type: application/sdp\r\nContent-Length: 18\r\n\r\nv=0\r\ns=Tandor_AB\r\n");
  // With no SDP, both Content headers disappear and the message ends at the blank line.
  EXPECT_EQ(b.EncodeDescribe(o.buffer, o.length, 2, info, 0, ""), 0u);
  EXPECT_EQ(o.Text().find("Content-"), std::string::npos);
  EXPECT_EQ(o.Text().substr(o.Text().size() - 4), "\r\n\r\n");
}

TEST(RtspClientMessage, SetupTexts) {
  CRtspClientMessage b("10.0.0.5:554", kTicket, 5);
  Out o;
  // The port given is the first of a pair, so 2000 is offered as 2000-2001.
  EXPECT_EQ(b.EncodeSetup(o.buffer, o.length, 3, 2000, "192.168.1.7", nullptr, false, 0), 0u);
  EXPECT_EQ(o.Text(),
            "SETUP rtsp://10.0.0.5:554/TKT42 RTSP/1.0\r\n"
            "CSeq: 3\r\n"
            "Transport: RTP/AVP;unicast;destination=192.168.1.7;client_port=2000-2001;mode=\"PLAY\"\r\n"
            "\r\n");
  // Switching the flag on adds the TCP form after the UDP one, separated by a comma in the same
  // header.
  EXPECT_EQ(b.EncodeSetup(o.buffer, o.length, 4, 2000, "192.168.1.7", nullptr, true, 0), 0u);
  EXPECT_EQ(o.Text(),
            "SETUP rtsp://10.0.0.5:554/TKT42 RTSP/1.0\r\n"
            "CSeq: 4\r\n"
            "Transport: RTP/AVP;unicast;destination=192.168.1.7;client_port=2000-2001;mode=\"PLAY\","
            "RTP/AVP/TCP;unicast;destination=192.168.1.7;mode=\"PLAY\"\r\n"
            "\r\n");
  // Port 0 drops the UDP form, the empty address drops destination, and the last argument appears
  // as the single client_port of the TCP form.
  EXPECT_EQ(b.EncodeSetup(o.buffer, o.length, 5, 0, "", "p", true, 7000), 0u);
  EXPECT_EQ(o.Text(),
            "SETUP rtsp://10.0.0.5:554/p RTSP/1.0\r\nCSeq: 5\r\n"
            "Transport: RTP/AVP/TCP;unicast;client_port=7000;mode=\"PLAY\"\r\n\r\n");
  const std::string before = o.Text();
  // No UDP port and no TCP form leave nothing to offer, so the call fails and the earlier text
  // stays in the buffer.
  EXPECT_EQ(b.EncodeSetup(o.buffer, o.length, 6, 0, "x", nullptr, false, 0), 30000008u);
  EXPECT_EQ(o.Text(), before);
}

TEST(RtspClientMessage, PlayTeardownPause) {
  CRtspClientMessage b("10.0.0.5:554", kTicket, 5);
  Out o;
  EXPECT_EQ(b.EncodePlay(o.buffer, o.length, 5, "12345678"), 0u);
  EXPECT_EQ(o.Text(), "PLAY rtsp://10.0.0.5:554/TKT42 RTSP/1.0\r\nCSeq: 5\r\nSession: 12345678\r\n\r\n");
  // Session ids are passed as text, so 4294967296, one more than 32 bits can hold, comes out
  // unchanged.
  EXPECT_EQ(b.EncodeTeardown(o.buffer, o.length, 6, "4294967296"), 0u);
  EXPECT_EQ(o.Text(), "TEARDOWN rtsp://10.0.0.5:554/TKT42 RTSP/1.0\r\nCSeq: 6\r\nSession: 4294967296\r\n\r\n");
  EXPECT_EQ(b.EncodePause(o.buffer, o.length, 7, "1"), 0u);
  EXPECT_EQ(o.Text(), "PAUSE rtsp://10.0.0.5:554/TKT42 RTSP/1.0\r\nCSeq: 7\r\nSession: 1\r\n\r\n");
}

TEST(RtspClientMessage, ARequestThatDoesNotFitIsRefusedWhole) {
  util_reset_for_testing();
  const std::string longTicket(8200, 'T');
  CRtspClientMessage b("h", reinterpret_cast<const unsigned char*>(longTicket.data()),
                       static_cast<std::uint32_t>(longTicket.size()));
  Out o;
  // An arbitrary value that must survive, since a refused request may not touch the length.
  o.length = 77;
  EXPECT_EQ(b.EncodePlay(o.buffer, o.length, 1, "1"), 10009u);
  EXPECT_EQ(o.length, 77u);
  // The first byte shows that no partial text was written, and the one at kRtspBufferSize that
  // nothing ran past the end.
  EXPECT_EQ(o.storage[0], 'x');
  EXPECT_EQ(o.storage[kRtspBufferSize], 'x');
  // Exactly full: the text and its zero byte.
  CRtspClientMessage small("h", kTicket, 5);
  Out s;
  ASSERT_EQ(small.EncodePlay(s.buffer, s.length, 1, "1"), 0u);
  // The limit has to cover the terminating zero as well: length + 1 is accepted and one byte less
  // is refused.
  const std::uint32_t need = s.length + 1;
  EXPECT_EQ(small.EncodePlay(s.buffer, s.length, 1, "1", nullptr, need), 0u);
  EXPECT_EQ(small.EncodePlay(s.buffer, s.length, 1, "1", nullptr, need - 1), 10009u);
}

TEST(RtspClientMessage, DecodingKeepsWhatTheClientNeeds) {
  CRtspClientMessage b("h", kTicket, 5);
  const std::string setupAnswer =
      "RTSP/1.0 200 OK\r\nCSeq: 3\r\nSession: 12345678;timeout=60\r\n"
      "Transport: RTP/AVP;unicast;client_port=2000-2001;server_port=6970-6971\r\n\r\n";
  std::uint32_t taken = 0;
  // The raw RTSP code comes back here, whereas the client's RecvRTSPResponse turns success into 0.
  EXPECT_EQ(b.DecodeResponse(setupAnswer.data(), static_cast<std::uint32_t>(setupAnswer.size()), taken), 200u);
  EXPECT_EQ(taken, setupAnswer.size());
  EXPECT_EQ(b.GetSessionId(), 12345678u);
  EXPECT_EQ(b.GetSessionIdText(), "12345678");
  EXPECT_EQ(b.GetCseq(), 3u);
  EXPECT_EQ(b.GetServerPort(), 6970u);
  EXPECT_TRUE(b.IsTransportUdp());
  // Half of an answer: 0, the bytes the parser took, nothing changes.
  const std::string half = "RTSP/1.0 454 Session Not Found\r\nCSeq: 9\r\n";
  EXPECT_EQ(b.DecodeResponse(half.data(), static_cast<std::uint32_t>(half.size()), taken), 0u);
  EXPECT_EQ(taken, half.size());
  EXPECT_EQ(b.GetCseq(), 3u);
  // No Transport: not UDP, the server port stays.
  const std::string ping = "RTSP/1.0 200 OK\r\nCSeq: 10\r\nSession: 7\r\nPing: 5\r\n\r\n";
  std::string pingValue;
  // The 200 and CSeq 10 come from this message alone, so the half answer before it, with 454 and
  // 9, has left nothing behind.
  EXPECT_EQ(b.DecodePingResponse(ping.data(), static_cast<std::uint32_t>(ping.size()), taken, pingValue), 200u);
  EXPECT_EQ(pingValue, "5");
  EXPECT_FALSE(b.IsTransportUdp());
  EXPECT_EQ(b.GetServerPort(), 6970u);
  EXPECT_EQ(b.GetCseq(), 10u);
  // A request is not an answer.
  const std::string request = "OPTIONS * RTSP/1.0\r\nCSeq: 11\r\n\r\n";
  EXPECT_EQ(b.DecodeResponse(request.data(), static_cast<std::uint32_t>(request.size()), taken), 0u);
  EXPECT_EQ(b.GetCseq(), 10u);
}

// Any token is a session id; only a decimal one of 32 bits has a number.
TEST(RtspClientMessage, SessionIdsAreKeptAsTheServerSentThem) {
  struct Case {
    const char* header;
    const char* text;
    std::uint32_t number;
  } const cases[] = {
      {"Session: 4711", "4711", 4711},
      {"Session: 4294967295;timeout=60", "4294967295", 4294967295u},
      {"Session: 4294967296", "4294967296", 0},
      {"Session: 123456789012345678901234", "123456789012345678901234", 0},
      {"Session: 7f3A.b-9_$+;timeout=30", "7f3A.b-9_$+", 0},
      {"Session:  42 ;timeout=30", "42", 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    // A fresh object for each row keeps an id from the row before from being mistaken for this
    // one's.
    CRtspClientMessage b("h", kTicket, 5);
    const std::string answer = std::string("RTSP/1.0 200 OK\r\nCSeq: 3\r\n") + c.header + "\r\n\r\n";
    std::uint32_t taken = 0;
    ASSERT_EQ(b.DecodeResponse(answer.data(), static_cast<std::uint32_t>(answer.size()), taken), 200u);
    EXPECT_EQ(b.GetSessionIdText(), c.text);
    EXPECT_EQ(b.GetSessionId(), c.number);
  }
}

}  // namespace
