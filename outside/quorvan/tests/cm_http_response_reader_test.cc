/*
 * Drives an HTTP/1 response reader with answers written out as text or bytes, and checks the state
 * it ends in, the status and the body it appended. Most cases go through one helper that feeds an
 * answer in pieces of a chosen size and can then signal the end of the connection, so a single
 * table row covers many cut points. Complete answers must end in kDone; malformed ones and ones
 * over a limit must end in kFailed and stay there. The parsing of length values is also tested
 * directly, apart from any answer.
 */
#include "outside/quorvan/cm_http_response_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/testing/hex_bytes.h"

namespace {

using State = CCmHttpResponseReader::State;

struct Read {
  State state;
  long status;
  std::string body;
};

// Feeds the text in pieces of `step` bytes (0: whole), then, when asked,
// ends the connection.
Read ReadAll(const std::string& text, std::size_t step, bool close, CCmHttpResponseReader::Limits limits = {}) {
  CCmHttpResponseReader r(limits);
  std::string body;
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
  // One past the text's size makes the first piece, clamped by the min below, cover the whole text
  // and ends the loop after one feed.
  if (step == 0) step = text.size() + 1;
  // The loop does not stop at a final state, so rows also check that later bytes leave the result
  // alone. With "okHTTP/1.1" and a length of 2, step 1 makes eight more feeds after the body is
  // complete.
  for (std::size_t at = 0; at < text.size(); at += step) r.Feed(p + at, std::min(step, text.size() - at), body);
  // Finish completes a body that has no length of its own, but fails one that is still short of
  // its declared length.
  if (close) r.Finish();
  return {r.GetState(), r.GetStatus(), body};
}

// A chunked answer written out byte by byte: status line, one header, a
// chunk of 5 with an extension, a chunk of 0x0A, the last chunk, a
// trailer and the empty line.
TEST(HttpResponseReader, ChunkedAnswerFromHandWrittenBytes) {
  const std::vector<std::uint8_t> bytes = qvx_testing::Hex(
      "48 54 54 50 2F 31 2E 31 20 32 30 30 20 4F 4B 0D 0A"                     // HTTP/1.1 200 OK
      "54 72 61 6E 73 66 65 72 2D 45 6E 63 6F 64 69 6E 67 3A 20"               // Transfer-Encoding:
      "63 68 75 6E 6B 65 64 0D 0A 0D 0A"                                       // chunked, end of headers
      "35 3B 61 3D 62 0D 0A 68 65 6C 6C 6F 0D 0A"                              // 5;a=b hello
      "30 61 0D 0A 20 6D 63 73 3D 31 2E 32 2E 33 0D 0A"                        // 0a " mcs=1.2.3"
      "30 0D 0A 58 2D 54 3A 20 31 0D 0A 0D 0A"                                 // 0, X-T: 1, end
      "48 54");                                                                // next bytes, unread
  CCmHttpResponseReader r;
  std::string body;
  EXPECT_EQ(r.Feed(bytes.data(), bytes.size(), body), State::kDone);
  EXPECT_EQ(r.GetStatus(), 200);
  // The extension ;a=b is skipped and the size 0a is hex for 10, so the body is 5 + 10 = 15 bytes.
  EXPECT_EQ(body, "hello mcs=1.2.3");
  ASSERT_NE(r.FindHeader("transfer-encoding"), nullptr);
  EXPECT_EQ(*r.FindHeader("TRANSFER-ENCODING"), "chunked");
  EXPECT_EQ(r.FindHeader("X-T"), nullptr);  // trailers are read, not kept
}

// Some rows turn on precedence: chunked coding wins over a Content-Length of 99, a 204 ends at its
// headers in spite of a Content-Length of 9, and a 100 answer is passed over so that the status
// reported is the 200 behind it.
TEST(HttpResponseReader, CompleteAnswersInAnyPieces) {
  struct Row {
    const char* name;
    std::string text;
    // Set only for rows where nothing in the answer marks the end of the body, so the end of the
    // connection has to.
    bool close;
    long status;
    const char* body;
  } rows[] = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, 200, "hello"},
      {"capacity answer unchanged", "HTTP/1.1 600 Full\r\nContent-Length: 0\r\n\r\n", false, 600, ""},
      {"bytes after the answer", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokHTTP/1.1", false, 200, "ok"},
      {"LF endings, no reason", "HTTP/1.0 404\nContent-Length: 2\n\nno", false, 404, "no"},
      {"interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx", false,
       200, "x"},
      {"no content", "HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n", false, 204, ""},
      {"transfer coding decides over length",
       "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", false, 200,
       "abc"},
      {"the same length twice", "HTTP/1.1 200 OK\r\nContent-Length: 3, 3\r\nContent-Length: 3\r\n\r\nabc", false, 200,
       "abc"},
      {"upper-case chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nA\r\n0123456789\r\n0\r\n\r\n",
       false, 200, "0123456789"},
      {"to the end of the connection", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\nall of it", true, 200, "all of it"},
      {"other coding: to the end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nzz", true, 200, "zz"},
  };
  for (const Row& r : rows) {
    // Step 1 cuts at every position, including between CR and LF and inside a chunk size; 3 and 7
    // put the cuts at shifting places.
    for (std::size_t step : {0, 1, 3, 7}) {
      SCOPED_TRACE(std::string(r.name) + " step " + std::to_string(step));
      const Read got = ReadAll(r.text, step, r.close);
      EXPECT_EQ(got.state, State::kDone);
      EXPECT_EQ(got.status, r.status);
      EXPECT_EQ(got.body, r.body);
    }
  }
}

// Every hex digit of a chunk size, in either case, and the letters just
// past them.
TEST(HttpResponseReader, ChunkSizesInEveryHexDigit) {
  const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  // The refused characters are direct ASCII neighbours of the valid ranges: / comes before 0, @
  // before A, G after F, the backquote before a, and g after f. A range check that is off by one
  // lets one of them in.
  const struct {
    const char* size;
    std::size_t value;  // 0: refused
  } rows[] = {
      {"9", 9},   {"a", 10},  {"b", 11},  {"c", 12},  {"d", 13},  {"e", 14},  {"f", 15},
      {"A", 10},  {"B", 11},  {"C", 12},  {"D", 13},  {"E", 14},  {"F", 15},  {"1f", 31},
      {"1F", 31}, {"aF", 175}, {"g", 0},  {"G", 0},   {"`", 0},   {"@", 0},   {"/", 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.size);
    const std::string body(r.value, 'z');
    // The chunk holds exactly the expected number of bytes, for example 10 * 16 + 15 = 175 for aF.
    // A misread digit would make the reader look for the line end in the wrong place.
    const Read got = ReadAll(head + r.size + "\r\n" + body + "\r\n0\r\n\r\n", 0, false);
    EXPECT_EQ(got.state, r.value != 0 ? State::kDone : State::kFailed);
    if (r.value != 0) {
      EXPECT_EQ(got.body, body);
    }
  }
}

TEST(HttpResponseReader, RefusesWhatDoesNotParseOrPassesALimit) {
  CCmHttpResponseReader::Limits small;
  // Two rows exceed this with 13 + 40 = 53 characters. The one without a line end shows that the
  // reader refuses while still waiting for it.
  small.statusLine = 40;
  // This bounds the headers together: the row's two lines of 33 characters each fit alone, but
  // their sum of 66 does not.
  small.headerBytes = 60;
  small.headerCount = 3;
  // The bound holds for a declared length, for bytes read to the end of the connection and for the
  // sum of chunks: 6 + 5 = 11 is refused though each chunk fits.
  small.body = 10;
  const std::string ok = "HTTP/1.1 200 OK\r\n";
  // The overflowing chunk size is 2^64 + 5, which would wrap to 5 in 64 bits and match the five
  // bytes after it, so only an overflow check refuses it. The NUL row gives an explicit size
  // because a plain C string would end at the NUL; it stops before the last LF, so the refusal
  // must come from the header line itself.
  struct Row {
    const char* name;
    std::string text;
    bool close;
  } rows[] = {
      {"status line too long", "HTTP/1.1 200 " + std::string(40, 'r') + "\r\n\r\n", false},
      {"status line without end", "HTTP/1.1 200 " + std::string(40, 'r'), false},
      {"headers too long together", ok + "A: " + std::string(30, 'a') + "\r\nB: " + std::string(30, 'b') + "\r\n\r\n",
       false},
      {"too many headers", ok + "A: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\n\r\n", false},
      {"length above the limit", ok + "Content-Length: 11\r\n\r\n", false},
      {"huge length", ok + "Content-Length: 99999999999999999999\r\n\r\n", false},
      {"signed length", ok + "Content-Length: +5\r\n\r\nhello", false},
      {"conflicting lengths", ok + "Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", false},
      {"empty length", ok + "Content-Length:\r\n\r\n", false},
      {"chunks above the limit", ok + "Transfer-Encoding: chunked\r\n\r\n6\r\nabcdef\r\n5\r\nghijk\r\n0\r\n\r\n", false},
      {"chunk size overflow", ok + "Transfer-Encoding: chunked\r\n\r\n10000000000000005\r\nabcde\r\n0\r\n\r\n", false},
      {"chunk not ended by its line end", ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n", false},
      {"chunk size not hex", ok + "Transfer-Encoding: chunked\r\n\r\nx\r\n", false},
      {"to the end above the limit", ok + "\r\n" + std::string(11, 'z'), true},
      {"short body at the end", ok + "Content-Length: 5\r\n\r\nabc", true},
      {"headers cut off", ok + "Content-Length: 5\r\n", true},
      {"folded header", ok + "A: 1\r\n 2\r\n\r\n", false},
      {"blank before the colon", ok + "A : 1\r\n\r\n", false},
      {"no colon", ok + "A 1\r\n\r\n", false},
      {"CR inside a value", ok + "A: 1\r2\r\n\r\n", false},
      {"NUL inside a value", ok + std::string("A: 1\0 2\r\n\r\n", 10), false},
      {"not HTTP/1", "HTTP/2 200 OK\r\n\r\n", false},
      {"short code", "HTTP/1.1 20 OK\r\n\r\n", false},
      {"code below 100", "HTTP/1.1 099 OK\r\n\r\n", false},
      {"protocol switch", "HTTP/1.1 101 Switching\r\n\r\n", false},
  };
  for (const Row& r : rows) {
    for (std::size_t step : {0, 1}) {
      SCOPED_TRACE(std::string(r.name) + " step " + std::to_string(step));
      const Read got = ReadAll(r.text, step, r.close, small);
      EXPECT_EQ(got.state, State::kFailed);
      // A failed answer may leave the part of the body read before the failure, but never more
      // than the limit.
      EXPECT_LE(got.body.size(), small.body);
    }
  }
  // A refusal is final: later bytes are not read.
  CCmHttpResponseReader r(small);
  std::string body;
  const std::string bad = ok + "Content-Length: 11\r\n\r\n";
  EXPECT_EQ(r.Feed(reinterpret_cast<const std::uint8_t*>(bad.data()), bad.size(), body), State::kFailed);
  const std::string more = "hello";
  EXPECT_EQ(r.Feed(reinterpret_cast<const std::uint8_t*>(more.data()), more.size(), body), State::kFailed);
  EXPECT_EQ(r.Finish(), State::kFailed);
  EXPECT_TRUE(body.empty());
  EXPECT_STRNE(r.GetError(), "");
}

TEST(HttpResponseReader, LimitsAreInclusive) {
  CCmHttpResponseReader::Limits small;
  // "HTTP/1.1 200 abc" is exactly 16 characters, so the line end is not counted. The two headers
  // and the 5-byte body meet their limits exactly as well.
  small.statusLine = 16;
  small.body = 5;
  small.headerCount = 2;
  const Read got = ReadAll("HTTP/1.1 200 abc\r\nA: 1\r\nContent-Length: 5\r\n\r\nhello", 1, false, small);
  EXPECT_EQ(got.state, State::kDone);
  EXPECT_EQ(got.body, "hello");
  // The same body limit, reached without a declared length: five bytes read until the connection
  // ends.
  EXPECT_EQ(ReadAll("HTTP/1.1 200 OK\r\n\r\nhello", 2, true, small).state, State::kDone);
}

// A Content-Length value is one or more digits (a list of equal ones is
// taken too), blanks about each allowed; anything else is refused by the
// length reader itself.
TEST(HttpResponseReader, ContentLengthValues) {
  // The large values fix the overflow edge: 18446744073709551615 still fits in 64 bits, while
  // 18446744073709551620 would wrap to 4 and pass for an ordinary length. No body limit plays a
  // part in this direct call.
  struct Row {
    const char* value;
    bool ok;
    std::uint64_t length;
  } const rows[] = {
      {"", false, 0},
      {"0,", false, 0},
      {",0", false, 0},
      {",", false, 0},
      {"4,,4", false, 0},
      {"+4", false, 0},
      {"-4", false, 0},
      {" 4 ", true, 4},
      {"\t4\t", true, 4},
      {"4 4", false, 0},
      {"0x4", false, 0},
      {"4;", false, 0},
      {"0", true, 0},
      {"0004", true, 4},
      {"4, 4 ,4", true, 4},
      {"4, 5", false, 0},
      {"18446744073709551616", false, 0},  // 2^64
      {"18446744073709551620", false, 0},
      {"99999999999999999999", false, 0},
      {"18446744073709551615", true, UINT64_MAX},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string("\"") + r.value + "\"");
    // No row has 77 as its length, so finding it afterwards proves that a refusal wrote nothing.
    std::uint64_t length = 77;
    EXPECT_EQ(CCmHttpResponseReader::ReadContentLength(r.value, length), r.ok);
    EXPECT_EQ(length, r.ok ? r.length : 77u);  // untouched when refused
  }
  // Through the answer reader: the refused values refuse the answer, and a
  // blank-padded length reads its body.
  const std::string ok = "HTTP/1.1 200 OK\r\n";
  for (const char* value : {"", "0,", ",0", "+4", "18446744073709551616"}) {
    SCOPED_TRACE(value);
    // The end of the connection is not signalled, so the failure must come from the header and not
    // from a body cut short.
    EXPECT_EQ(ReadAll(ok + "Content-Length: " + value + "\r\n\r\nabcd", 0, false).state, State::kFailed);
  }
  // The blanks around the digit are dropped, and the body stops after 4 of the 6 bytes that follow
  // the headers.
  const Read padded = ReadAll(ok + "Content-Length:  4 \r\n\r\nabcdef", 1, false);
  EXPECT_EQ(padded.state, State::kDone);
  EXPECT_EQ(padded.body, "abcd");
}

}  // namespace
