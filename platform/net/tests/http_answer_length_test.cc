#include "platform/net/http_answer_length.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using platform::net::HttpAnswerLength;
using Line = HttpAnswerLength::Line;

// A Content-Length value is one or more digits (a list of equal ones is
// taken too), blanks about each; the reader alone refuses anything else,
// whatever the transfer below it would make of the line.
TEST(HttpAnswerLength, ContentLengthValues) {
  struct Row {
    const char* value;
    Line line;
    std::uint64_t length;
  } const rows[] = {
      {"", Line::kBadLength, 0},
      {"0,", Line::kBadLength, 0},
      {",0", Line::kBadLength, 0},
      {",", Line::kBadLength, 0},
      {"4,,4", Line::kBadLength, 0},
      {"+4", Line::kBadLength, 0},
      {"-4", Line::kBadLength, 0},
      {" 4 ", Line::kLength, 4},
      {"\t4\t", Line::kLength, 4},
      {"4", Line::kLength, 4},
      {"0", Line::kLength, 0},
      {"0004", Line::kLength, 4},
      {"4 4", Line::kBadLength, 0},
      {"0x4", Line::kBadLength, 0},
      {"4;", Line::kBadLength, 0},
      {"4, 4 ,4", Line::kLength, 4},
      {"4, 5", Line::kBadLength, 0},
      {"18446744073709551616", Line::kBadLength, 0},  // 2^64
      {"9223372036854775808", Line::kBadLength, 0},   // 2^63: past what the transfer takes
      {"9223372036854775807", Line::kLength, 9223372036854775807u},
  };
  for (const Row& r : rows) {
    for (const char* ending : {"\r\n", "\n", ""}) {
      const std::string line = std::string("Content-Length: ") + r.value + ending;
      SCOPED_TRACE(line);
      HttpAnswerLength reader;
      EXPECT_EQ(reader.Take(line), r.line);
      if (r.line == Line::kLength) {
        EXPECT_TRUE(reader.known());
        EXPECT_EQ(reader.value(), r.length);
      }
    }
  }
}

TEST(HttpAnswerLength, LengthsOfOneAnswerAgreeAndAStatusLineForgetsThem) {
  HttpAnswerLength reader;
  EXPECT_EQ(reader.Take("HTTP/1.1 200 OK\r\n"), Line::kStatus);
  EXPECT_FALSE(reader.known());
  EXPECT_EQ(reader.Take("content-LENGTH:5\r\n"), Line::kLength);
  EXPECT_EQ(reader.Take("Content-Type: text/plain\r\n"), Line::kOther);
  EXPECT_EQ(reader.Take("Content-Length: 5\r\n"), Line::kLength);
  EXPECT_EQ(reader.value(), 5u);
  EXPECT_EQ(reader.Take("Content-Length: 6\r\n"), Line::kBadLength);
  EXPECT_EQ(reader.Take("HTTP/1.1 200 OK\r\n"), Line::kStatus);
  EXPECT_FALSE(reader.known());
  EXPECT_EQ(reader.Take("Content-Length: 6\r\n"), Line::kLength);
  EXPECT_EQ(reader.value(), 6u);
  // Another name that starts alike is no length line.
  EXPECT_EQ(reader.Take("Content-Lengths: 1\r\n"), Line::kOther);
}

}  // namespace
