/*
 * Checks that the incremental parser builds the same message however its bytes are split.
 * FeedPieces plays the part of a connection: it passes pieces to PreParse, hands the unfinished
 * message back in and repeats bytes that were not taken. Snap turns the result into an Outcome,
 * and most checks compare the Outcome of a split feeding with that of a single call. Other tests
 * call PreParse or CreateRtspMsg directly to look at states, byte counts and references.
 */
#include "mediasession/common/rtsp/rtspstack/RtspMsgParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outside/util/util_testing.h"

namespace {

// A plain copy of all that a parse leaves behind. It holds no reference, so it can be compared
// after the message is gone.
struct Outcome {
  int state = -1;
  unsigned consumed = 0;
  bool bad = false;
  std::string start, headers, body;
  std::vector<RtspMsg::IndexEntry> index;
  bool operator==(const Outcome& o) const {
    // The index sizes are compared here because the loop below reads both vectors with one
    // subscript.
    if (state != o.state || consumed != o.consumed || bad != o.bad || start != o.start || headers != o.headers ||
        body != o.body || index.size() != o.index.size())
      return false;
    for (std::size_t i = 0; i < index.size(); ++i)
      if (index[i].offset != o.index[i].offset || index[i].length != o.index[i].length) return false;
    return true;
  }
};

Outcome Snap(RtspMsg* m, unsigned consumed) {
  Outcome o;
  o.state = m->m_parseState;
  o.consumed = consumed;
  o.bad = m->m_bBadMsg;
  o.start = m->m_startLine;
  o.headers = m->m_headers;
  o.body = m->m_body;
  for (const auto& e : m->m_index) o.index.push_back(e);
  return o;
}

// Feeds the text in pieces ending at the given offsets (the last piece
// runs to the end), each call continuing with what the earlier calls left;
// bytes a call leaves are given again with the next piece.
Outcome FeedPieces(const std::string& text, std::vector<std::size_t> cuts) {
  // Added as the last cut, so the rest of the text is given even when the list is empty.
  cuts.push_back(text.size());
  RtspMsg* msg = nullptr;
  unsigned total = 0;
  std::size_t at = 0;
  std::string carried;  // bytes given but not taken, given again with the next piece
  for (std::size_t cut : cuts) {
    // A cut beyond the text is allowed: substr gives what is there, and the appended final cut,
    // now behind, is skipped here.
    if (cut < at) continue;
    const std::string piece = carried + text.substr(at, cut - at);
    at = cut;
    unsigned consumed = 0;
    RtspMsg* out = nullptr;
    RtspMsgParser::PreParse(piece.data(), static_cast<unsigned>(piece.size()), consumed, msg, out);
    // PreParse returns a reference of its own even when out is the same object, so the earlier one
    // is dropped. This has to follow the call, which still continues in msg.
    if (msg != nullptr) msg->ReleaseReference();
    msg = out;
    total += consumed;
    // Usually empty. If "RTS" is given and nothing is taken, the next piece begins with "RTS"
    // again.
    carried = piece.substr(consumed);
    // No message before its first word is whole: the caller keeps the
    // bytes and tries again with more.
    if (msg->m_bBadMsg && cut != text.size()) {
      msg->ReleaseReference();
      msg = nullptr;
      continue;
    }
    // Stops at a complete message, so total counts the bytes of the first message alone and later
    // text is not offered.
    if (msg->m_bBadMsg || msg->m_parseState == RtspMsg::kComplete) break;
  }
  Outcome o = Snap(msg, total);
  msg->ReleaseReference();
  return o;
}

Outcome ByteByByte(const std::string& text) {
  std::vector<std::size_t> cuts;
  // Starts at 1 and stops before the size, because FeedPieces adds the final cut itself.
  for (std::size_t i = 1; i < text.size(); ++i) cuts.push_back(i);
  return FeedPieces(text, cuts);
}

// Returns the offset of a header's value within the headers text, not within the whole message, or
// -1 when it is absent. In that case value is left unchanged.
int Index(const Outcome& o, int type, std::string* value = nullptr) {
  const auto& e = o.index[type];
  if (value && e.offset >= 0) *value = o.headers.substr(e.offset, e.length);
  return e.offset;
}

// Has no Content-Length, so it is complete at the blank line. The X-Unknown line has no number in
// the header table and is only kept in the text.
const std::string kSetupAnswer =
    "RTSP/1.0 200 OK\r\n"
    "CSeq: 3\r\n"
    "Session: 12345678;timeout=60\r\n"
    "X-Unknown: kept\r\n"
    "Transport: RTP/AVP;unicast;client_port=2000-2001;server_port=6970-6971\r\n"
    "\r\n";

// The body is two lines of five bytes, matching the length of 10. Tests find its start as size() -
// 10, so the body and that number have to change together.
const std::string kDescribeAnswer =
    "RTSP/1.0 200 OK\r\n"
    "CSeq: 2\r\n"
    "Content-Type: application/sdp\r\n"
    "Content-Length: 10\r\n"
    "\r\n"
    "v=0\r\no=x\r\n";

TEST(RtspMsgParser, EveryFeedingReachesTheSameMessage) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::size_t> cuts;
    int state;
    bool bad;
  };
  const std::size_t sessionLine = kSetupAnswer.find("Session");
  const std::size_t bodyAt = kDescribeAnswer.size() - 10;
  // State 3 is the complete state. The second body cut lies two bytes past the end of the text.
  // The two bad cases differ: HTTP is a whole word that is refused, while RTS is only the
  // beginning of one.
  const std::vector<Case> cases = {
      {"split start line", kSetupAnswer, {5}, 3, false},
      {"header line in three pieces", kSetupAnswer, {sessionLine + 4, sessionLine + 15}, 3, false},
      {"body of 10 as 4 then 8", kDescribeAnswer, {bodyAt + 4, bodyAt + 12}, 3, false},
      {"first word of another protocol", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", {4}, 0, true},
      {"data ending inside the first word", "RTS", {1}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome whole = FeedPieces(c.text, {});
    EXPECT_EQ(whole.state, c.state);
    EXPECT_EQ(whole.bad, c.bad);
    // A bad message takes no bytes at all, so its data is still there for the caller.
    EXPECT_EQ(whole.consumed, c.bad ? 0u : c.text.size());
    EXPECT_TRUE(FeedPieces(c.text, c.cuts) == whole);
    if (!c.bad) {
      EXPECT_TRUE(ByteByByte(c.text) == whole);
    }
    // Two to a buffer: the first message takes only its own bytes.
    EXPECT_TRUE(FeedPieces(c.text + c.text, {}) == whole);
  }
}

TEST(RtspMsgParser, IndexPointsAtValuesWithTheirTerminators) {
  const Outcome o = FeedPieces(kSetupAnswer, {});
  // The headers text starts after the start line and includes the closing blank line.
  EXPECT_EQ(o.headers, kSetupAnswer.substr(kSetupAnswer.find("\r\n") + 2));
  std::string v;
  EXPECT_GE(Index(o, RTSP_CSEQ_HDR, &v), 0);
  // The line end belongs to the indexed value, so readers have to strip it.
  EXPECT_EQ(v, "3\r\n");
  EXPECT_GE(Index(o, RTSP_SESSION_HDR, &v), 0);
  EXPECT_EQ(v, "12345678;timeout=60\r\n");
  EXPECT_GE(Index(o, RTSP_TRANSPORT_HDR, &v), 0);
  EXPECT_EQ(v.rfind("RTP/AVP;unicast;client_port=2000-2001", 0), 0u);
  EXPECT_EQ(Index(o, RTSP_RANGE_HDR), -1);
  EXPECT_EQ(o.consumed, kSetupAnswer.size());
  // The header line split in three is held once and indexed at its start.
  const std::size_t s = kSetupAnswer.find("Session");
  // The pieces end in "Sess" and then "ion: 123456", so the name and the value are both cut.
  const Outcome split = FeedPieces(kSetupAnswer, {s + 4, s + 15});
  EXPECT_EQ(split.headers, o.headers);
  EXPECT_EQ(Index(split, RTSP_SESSION_HDR), Index(o, RTSP_SESSION_HDR));
}

// A CR that ends the data waits for its LF: cut between the two, every
// line still reads as one.
TEST(RtspMsgParser, ALineCutBetweenCrAndLfStaysOneLine) {
  const Outcome whole = FeedPieces(kSetupAnswer, {});
  // Collects a cut directly after each CR that has a byte behind it.
  std::vector<std::size_t> cuts;
  for (std::size_t i = 0; i + 1 < kSetupAnswer.size(); ++i)
    if (kSetupAnswer[i] == '\r') cuts.push_back(i + 1);
  const Outcome cut = FeedPieces(kSetupAnswer, cuts);
  EXPECT_TRUE(cut == whole);
  EXPECT_EQ(cut.state, RtspMsg::kComplete);
  // A lone CR still ends a line once the next byte shows it is alone.
  const std::string lone = "RTSP/1.0 200 OK\rCSeq: 1\r\nSession: 4\rX: y\r\n\r\n";
  const Outcome loneWhole = FeedPieces(lone, {});
  EXPECT_EQ(loneWhole.start, "RTSP/1.0 200 OK\r");
  EXPECT_EQ(loneWhole.state, RtspMsg::kComplete);
  // The first 16 bytes end at the first lone CR and the first 36 at the second, so in both places
  // the parser has to wait for the next byte.
  EXPECT_TRUE(FeedPieces(lone, {16, 36}) == loneWhole);
  // Pieces within a line: one ending at the lone CR, one holding it
  // before the next line's first bytes.
  ASSERT_EQ(lone.substr(27, 9), "ssion: 4\r");
  EXPECT_TRUE(FeedPieces(lone, {27, 36}) == loneWhole);
  // The piece from 27 to 38 holds the lone CR followed by "X:", so one call both ends a line and
  // begins the next.
  EXPECT_TRUE(FeedPieces(lone, {27, 38}) == loneWhole);
  // Cutting at 35 leaves the CR itself as the first byte of the following piece.
  EXPECT_TRUE(FeedPieces(lone, {20, 27, 35}) == loneWhole);
  EXPECT_TRUE(ByteByByte(lone) == loneWhole);
  RtspMsg* m = nullptr;
  unsigned consumed = 0;
  const std::string head = "RTSP/1.0 200 OK\r";
  RtspMsgParser::PreParse(head.data(), static_cast<unsigned>(head.size()), consumed, nullptr, m);
  // All 16 bytes are taken, yet the start line is still open, because an LF might follow. Closing
  // it here would make that LF look like part of the next line.
  EXPECT_EQ(m->m_parseState, RtspMsg::kStartLine);
  EXPECT_EQ(consumed, head.size());
  m->ReleaseReference();
}

// The last Content-Length counts, also when the data stopped between the
// two lines and the first was read then.
TEST(RtspMsgParser, ALaterContentLengthReplacesTheFirstHoweverTheBytesCome) {
  const std::string text = "RTSP/1.0 200 OK\r\nContent-Length: 2\r\nContent-Length: 4\r\n\r\nabcdXY";
  // The cut falls at the start of the second length line, when a length of 2 has already been
  // read.
  const std::size_t between = text.find("Content-Length: 4");
  const Outcome whole = FeedPieces(text, {});
  EXPECT_EQ(whole.body, "abcd");
  // The length of 4 takes abcd and leaves XY.
  EXPECT_EQ(whole.consumed, text.size() - 2);
  EXPECT_TRUE(FeedPieces(text, {between}) == whole);
}

// Follows one message through three calls and watches the byte count, the state and the
// references.
TEST(RtspMsgParser, BodyArrivesInPiecesAndLeavesTheRest) {
  const std::size_t head = kDescribeAnswer.size() - 10;
  const std::string next = "RTSP/1.0 200 OK\r\n";
  const std::string all = kDescribeAnswer + next;
  RtspMsg* msg = nullptr;
  unsigned consumed = 0;
  RtspMsgParser::PreParse(all.data(), static_cast<unsigned>(head + 4), consumed, nullptr, msg);
  EXPECT_EQ(consumed, head + 4);
  EXPECT_EQ(msg->m_parseState, RtspMsg::kBody);
  EXPECT_EQ(msg->m_body, "v=0\r");
  RtspMsg* again = nullptr;
  // Offers 8 bytes where the body lacks 6. The other two are the beginning of the next message and
  // must stay with the caller.
  RtspMsgParser::PreParse(all.data() + head + 4, 8, consumed, msg, again);
  EXPECT_EQ(again, msg);
  EXPECT_EQ(consumed, 6u);
  EXPECT_EQ(msg->m_parseState, RtspMsg::kComplete);
  EXPECT_EQ(msg->m_body, "v=0\r\no=x\r\n");
  EXPECT_TRUE(msg->m_bHasBody);
  // Complete: nothing more is taken.
  RtspMsg* third = nullptr;
  // The complete message is returned once more with another reference, hence three releases for
  // three calls.
  RtspMsgParser::PreParse(next.data(), static_cast<unsigned>(next.size()), consumed, msg, third);
  EXPECT_EQ(consumed, 0u);
  third->ReleaseReference();
  again->ReleaseReference();
  msg->ReleaseReference();
}

TEST(RtspMsgParser, HeadersEndOnlyAtCrLfAndOddLinesAreNotIndexed) {
  struct Case {
    const char* text;
    int state;
    int session;  // -1 when absent
  };
  // A later Session line without a colon leaves the header unindexed, although the first one was
  // well formed. A name with a digit after it, Session9, still counts as Session. A lone LF does
  // not end the headers, so the state stays 1. A length of x reads as no body.
  for (const Case& c : {Case{"RTSP/1.0 200 OK\r\nSession: 5\r\nSession 6\r\n\r\n", 3, -1},
                        Case{"RTSP/1.0 200 OK\r\nSession9: 5\r\n\r\n", 3, 0},
                        Case{"RTSP/1.0 200 OK\r\nSession: 5\r\n\n", 1, 0},
                        Case{"RTSP/1.0 200 OK\r\nCSeq: 1\r\nContent-Length: x\r\n\r\nrest", 3, -1}}) {
    SCOPED_TRACE(c.text);
    util_reset_for_testing();
    const Outcome o = FeedPieces(c.text, {});
    EXPECT_EQ(o.state, c.state);
    // Reduces the offset to present or absent, since its exact value does not matter here.
    EXPECT_EQ(Index(o, RTSP_SESSION_HDR) >= 0 ? 0 : -1, c.session);
    if (c.state == 3) {
      EXPECT_TRUE(o.body.empty());
    }
  }
  const Outcome o = FeedPieces("RTSP/1.0 200 OK\r\nSession9: 5\r\n\r\n", {});
  std::string v;
  Index(o, RTSP_SESSION_HDR, &v);
  EXPECT_EQ(v, "5\r\n");
}

TEST(RtspMsgParser, TheFirstWordChoosesTheClass) {
  struct Case {
    const char* text;
    bool request;
    int method;
    bool bad;
  };
  // An unknown or missing first word still yields an object: a request marked bad, with the call
  // returning true. The version word that selects a response is matched without regard to case.
  for (const Case& c : {Case{"RTSP/1.0 200 OK\r\n", false, 0, false}, Case{"rtsp/1.0 200 OK\r\n", false, 0, false},
                        Case{"SETUP rtsp://h/a RTSP/1.0\r\n", true, 5, false},
                        Case{"GET_PARAMETER * RTSP/1.0\r\n", true, 8, false},
                        Case{"PLAYX * RTSP/1.0\r\n", true, 0, true}, Case{"", true, 0, true}}) {
    SCOPED_TRACE(c.text);
    RtspMsg* m = nullptr;
    const std::string t = c.text;
    EXPECT_TRUE(RtspMsgParser::CreateRtspMsg(t.data(), static_cast<unsigned>(t.size()), m));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_bBadMsg, c.bad);
    EXPECT_EQ(dynamic_cast<RtspResponse*>(m) != nullptr, !c.request);
    if (auto* r = dynamic_cast<RtspRequest*>(m)) {
      // Only the class is chosen at this point. Even for SETUP the number stays 0 until the start
      // line is read.
      EXPECT_EQ(r->m_method, 0);  // read later from the line
    }
    if (c.method == 5) {
      EXPECT_NE(dynamic_cast<RtspSetupMsg*>(m), nullptr);
    }
    if (c.method == 8) {
      EXPECT_NE(dynamic_cast<RtspRequest*>(m), nullptr);
      EXPECT_EQ(dynamic_cast<RtspSetupMsg*>(m), nullptr);
    }
    EXPECT_EQ(m->GetReference(), 1);
    m->ReleaseReference();
  }
}

}  // namespace
