#include "companion/qlkbase/qlk_message.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "companion/qlkbase/qlk_constants.h"
#include "companion/qlkbase/qlk_util.h"
#include "outside/tndrlogger/tndr_logger.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

std::string FromHex(const char* hex) {
  const std::vector<uint8_t> b = qvx_testing::Hex(hex);
  return std::string(b.begin(), b.end());
}

QLKMessage Parsed(const std::string& json) {
  QLKMessage m;
  TNDRError e;
  EXPECT_TRUE(m.parseJSONString(json, &e)) << json << ": " << e.localizedDescription;
  return m;
}

TEST(QLKMessageTest, PayloadKeysAreLowerCasedAtTheTopOnly) {
  QLKMessage m = Parsed(R"({"message_type":"Launch_Meeting","token":"t1",
      "message":{"GpcUrlRoot":"https://a.example/","Nested":{"InnerKey":1}}})");
  EXPECT_EQ(m.messageType(), "Launch_Meeting");
  EXPECT_EQ(m.token(), "t1");
  EXPECT_EQ(m.message()["gpcurlroot"].text(), "https://a.example/");
  EXPECT_TRUE(m.message()["GpcUrlRoot"].isAbsent());
  EXPECT_EQ(m.message()["nested"]["InnerKey"].number(), 1);
  EXPECT_TRUE(m.message()["nested"]["innerkey"].isAbsent());
}

TEST(QLKMessageTest, TextPayloads) {
  struct Case {
    const char* json;
    bool dictionary;
    const char* text;  // the payload text when it stays one
  } cases[] = {
      {R"({"message_type":"x","message":"{\"A\":\"1\"}"})", true, nullptr},
      {R"({"message_type":"x","message":"{ no close"})", false, "{ no close"},
      {R"({"message_type":"x","message":"{not json}"})", false, "{not json}"},
      {R"({"message_type":"x","message":"[1] {}"})", false, "[1] {}"},
      {R"({"message_type":"x","message":"plain"})", false, "plain"},
  };
  for (const Case& c : cases) {
    QLKMessage m = Parsed(c.json);
    if (c.dictionary) {
      EXPECT_EQ(m.message()["a"].text(), "1") << c.json;
    } else {
      EXPECT_EQ(m.message().text(), c.text) << c.json;
    }
  }
}

TEST(QLKMessageTest, NumberOrArrayPayloadIsAbsent) {
  for (const char* json : {R"({"message_type":"x","message":5})", R"({"message_type":"x","message":[1]})",
                           R"({"message_type":"x"})"}) {
    QLKMessage m = Parsed(json);
    EXPECT_TRUE(m.message().isAbsent()) << json;
    EXPECT_FALSE(m.token().has_value());
  }
}

TEST(QLKMessageTest, FailuresLeaveTheFieldsAlone) {
  QLKMessage m = Parsed(R"({"message_type":"keep","message":{"a":"1"}})");
  struct Case {
    const char* json;
    bool common_code0;
  } cases[] = {
      {R"({"message":{"a":"2"}})", true},
      {R"({"message_type":7,"message":{"a":"2"}})", true},
      {R"(["message_type"])", true},
      {"", false},
      {"{\"message_type\":", false},
  };
  for (const Case& c : cases) {
    TNDRError e;
    EXPECT_FALSE(m.parseJSONString(c.json, &e)) << c.json;
    EXPECT_FALSE(e.localizedDescription.empty());
    if (c.common_code0) {
      EXPECT_EQ(e.domain, QLKCommonErrorDomain);
      EXPECT_EQ(e.code, 0);
      EXPECT_EQ(e.localizedDescription, "Message type empty when QLKMessage parseJSONString:.");
    }
    EXPECT_EQ(m.messageType(), "keep");
    EXPECT_EQ(m.message()["a"].text(), "1");
  }
}

TEST(QLKMessageTest, TolerantReaderBytes) {
  // {"message_type":"a" /* c */, "message":"x<C3 28>y"} U+2028 "trail"
  // with a line comment before the end and trailing text after it.
  std::string bytes = FromHex(
      "7b 22 6d 65 73 73 61 67 65 5f 74 79 70 65 22 3a 22 61 22 20 2f 2a 20 63 20 2a 2f 2c"  // {"message_type":"a" /* c */,
      "e2 80 a8"                                                                              // U+2028 outside texts
      "22 6d 65 73 73 61 67 65 22 3a 22 78 c3 28 79 e2 80 a9 22"                              // "message":"x\xC3(y<U+2029>"
      "2f 2f 20 6e 6f 74 65 0a 7d"                                                           // // note\n}
      "20 74 72 61 69 6c");                                                                   //  trail
  QLKMessage m = Parsed(bytes);
  EXPECT_EQ(m.messageType(), "a");
  EXPECT_EQ(m.message().text(), "x\xEF\xBF\xBD(y\xE2\x80\xA9");
}

TEST(QLKMessageTest, DumpWritesOnlyPresentFields) {
  QLKMessage fresh;
  TNDRError e;
  EXPECT_EQ(fresh.dumpJSONString(&e), "{}");

  QLKMessage m;
  m.setMessageType(std::string("error"));
  QLKValue payload(QLKValue::Dictionary{});
  payload.dictionary()["url"] = "https://a/b\xC3\xA9";
  m.setMessage(payload);
  std::optional<std::string> json = m.dumpJSONString(&e);
  ASSERT_TRUE(json);
  EXPECT_NE(json->find("\"url\": \"https:\\/\\/a\\/b\\u00e9\""), std::string::npos) << *json;
  EXPECT_EQ(json->find("token"), std::string::npos);
  EXPECT_NE(json->find('\n'), std::string::npos);

  QLKMessage back = Parsed(*json);
  EXPECT_EQ(back.messageType(), "error");
  EXPECT_EQ(back.message()["url"].text(), "https://a/b\xC3\xA9");
}

TEST(QLKMessageTest, ParseLogShowsKeysAndOnlyTheLengthOfSecrets) {
  std::vector<std::string> lines;
  TNDRLogger::sharedLogger().setSinkForTesting(
      [&](int, const std::string&, const std::string& text) { lines.push_back(text); });
  Parsed(R"({"message_type":"x","message":{"Token":"sekrit-token","SessionID":"abc123",
      "FilterSecParameters":"p=q","MeetingID":"m-77"}})");
  TNDRLogger::sharedLogger().setSinkForTesting(nullptr);
  std::string line;
  for (const std::string& l : lines)
    if (l.rfind("self.message: ", 0) == 0) line = l;
  ASSERT_FALSE(line.empty());
  for (const char* secret : {"sekrit", "abc123", "p=q"}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  EXPECT_NE(line.find("token (12 bytes)"), std::string::npos) << line;
  EXPECT_NE(line.find("sessionid (6 bytes)"), std::string::npos) << line;
  EXPECT_NE(line.find("meetingid"), std::string::npos) << line;
}

TEST(QLKMessageTest, LowerCasingNeedsADictionary) {
  EXPECT_TRUE(QLKMessage::dictionaryWithAllKeysToLowerCase(QLKValue("x")).isAbsent());
  EXPECT_TRUE(QLKMessage::dictionaryWithAllKeysToLowerCase(QLKValue()).isAbsent());
}

// Numbers past what 64 bits hold are kept as the numbers they are and
// written back; one past what a double holds is refused by the reader.
TEST(QLKMessageTest, LargeNumbersReadAndWriteBack) {
  struct Row {
    const char* number;
    double value;
  } const rows[] = {
      {"1e25", 1e25},
      {"-1e25", -1e25},
      {"9223372036854775808", 9223372036854775808.0},    // 2^63
      {"18446744073709551616", 18446744073709551616.0},  // 2^64
      {"9007199254740992", 9007199254740992.0},          // 2^53, written as an integer
      {"-9007199254740994", -9007199254740994.0},
      {"1.5e300", 1.5e300},
      {"2.5", 2.5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.number);
    const std::string json = std::string(R"({"message":{"":)") + r.number + R"(},"message_type":""})";
    QLKMessage m = Parsed(json);
    EXPECT_EQ(m.message()[""].number(), r.value);
    TNDRError e;
    std::optional<std::string> dumped = m.dumpJSONString(&e);
    ASSERT_TRUE(dumped);
    EXPECT_EQ(Parsed(*dumped).message()[""].number(), r.value) << *dumped;
  }
  EXPECT_NE(Parsed(R"({"message":{"n":9007199254740992},"message_type":""})")
                .dumpJSONString(nullptr)
                ->find("\"n\": 9007199254740992\n"),
            std::string::npos);
  for (const char* number : {"1e400", "-1e400"}) {
    SCOPED_TRACE(number);
    QLKMessage m;
    TNDRError e;
    EXPECT_FALSE(m.parseJSONString(std::string(R"({"message":{"":)") + number + R"(},"message_type":""})", &e));
    EXPECT_FALSE(m.messageType());
  }
}

}  // namespace
