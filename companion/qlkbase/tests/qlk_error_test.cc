#include "companion/qlkbase/qlk_error.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "companion/qlkbase/qlk_constants.h"
#include "companion/qlkbase/qlk_util.h"
#include "outside/tndrlogger/tndr_logger.h"

namespace {

TNDRError Error(const char* domain, long code, std::string text = "text",
                std::shared_ptr<const TNDRError> underlying = nullptr) {
  TNDRError e;
  e.domain = domain;
  e.code = code;
  e.localizedDescription = std::move(text);
  e.underlying = std::move(underlying);
  return e;
}

class QLKErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TNDRLogger::sharedLogger().setRemoteLogURL("https://log.example/r?p=1");
    TNDRLogger::sharedLogger().setRemoteLogCache("");
    QLKUtil::setRemoteLogRequesterForTesting([this](const std::string& url, TNDRDataCompleteBlock, TNDRErrorBlock) {
      codes.push_back(std::stoi(url.substr(url.find("ErrorCode=") + 10)));
    });
    TNDRLogger::sharedLogger().setSinkForTesting(
        [this](int level, const std::string&, const std::string& text) {
          if (level == 8) errors.push_back(text);
        });
  }
  void TearDown() override {
    QLKUtil::setRemoteLogRequesterForTesting(nullptr);
    TNDRLogger::sharedLogger().setSinkForTesting(nullptr);
    TNDRLogger::sharedLogger().setRemoteLogURL("");
    TNDRLogger::sharedLogger().setRemoteLogCache("");
  }
  // The page code sent ("" when none) for one error.
  std::string Handle(const TNDRError& e) {
    std::string page;
    int calls = 0;
    QLKError::errorHandler(&e, [&](const QLKMessage& m) {
      ++calls;
      EXPECT_EQ(m.messageType(), "error");
      page = m.message()["error_code"].text();
      message = m.message()["error_message"].text();
    });
    EXPECT_LE(calls, 1);
    return page;
  }
  std::vector<int> codes;
  std::vector<std::string> errors;
  std::string message;
};

TEST_F(QLKErrorTest, WrappedSecurityErrorIsReportedOnce) {
  auto inner = std::make_shared<const TNDRError>(Error(QLKSecurityErrorDomain, 3));
  EXPECT_EQ(Handle(Error(QLKCommonPluginErrorDomain, 0, "Launch meeting failed.", inner)), "2005");
  EXPECT_EQ(codes, std::vector<int>{23});
  EXPECT_EQ(message, "Launch meeting failed.");
}

TEST_F(QLKErrorTest, InnermostErrorIsReportedFirst) {
  auto inner = std::make_shared<const TNDRError>(Error(QLK7zipErrorDomain, 9));
  EXPECT_EQ(Handle(Error(QLKCommonPluginErrorDomain, 4, "x", inner)), "2002");
  EXPECT_EQ(codes, (std::vector<int>{7, 15}));
}

TEST_F(QLKErrorTest, PageAndRemoteCodes) {
  struct Case {
    const char* domain;
    long code;
    const char* page;
    std::vector<int> remote;
  } cases[] = {
      {QLKUserActionErrorDomain, 0, "2001", {901}}, {QLKUserActionErrorDomain, 1, "2001", {901}},
      {QLKUserActionErrorDomain, 2, "", {}},        {QLKPluginHostErrorDomain, 4, "2004", {}},
      {QLKPluginHostErrorDomain, 5, "2003", {}},    {QLKPluginHostErrorDomain, 1, "2005", {}},
      {QLKPluginHostErrorDomain, 3, "2005", {}},    {QLKPluginHostErrorDomain, 2, "", {15}},
      {QLKCommonPluginErrorDomain, 2, "2006", {24}}, {QLKCommonPluginErrorDomain, 3, "2002", {5}},
      {QLKCommonPluginErrorDomain, 5, "2005", {17}}, {QLKCommonPluginErrorDomain, 6, "2005", {18}},
      {QLKCommonPluginErrorDomain, 1, "2005", {}},   {QLKCommonErrorDomain, 0, "", {}},
      {QLKParamErrorDomain, 4, "", {}},              {QLKSecurityErrorDomain, 4, "", {23}},
  };
  for (const Case& c : cases) {
    codes.clear();
    EXPECT_EQ(Handle(Error(c.domain, c.code)), c.page) << c.domain << " " << c.code;
    EXPECT_EQ(codes, c.remote) << c.domain << " " << c.code;
  }
}

TEST_F(QLKErrorTest, EmptyDescriptionReachesThePageAsUnknownError) {
  EXPECT_EQ(Handle(Error(QLKCommonPluginErrorDomain, 0, "")), "2005");
  EXPECT_EQ(message, "Unknown error");
}

TEST_F(QLKErrorTest, WithoutCallbackItStillLogsAndReports) {
  TNDRError e = Error(QLKUserActionErrorDomain, 0, "Download cancelled.");
  QLKError::errorHandler(&e, nullptr);
  EXPECT_EQ(codes, std::vector<int>{901});
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("Download cancelled."), std::string::npos);
}

TEST_F(QLKErrorTest, NoErrorOnlyLogs) {
  QLKError::errorHandler(nullptr, [](const QLKMessage&) { ADD_FAILURE(); });
  EXPECT_TRUE(codes.empty());
  EXPECT_EQ(errors, std::vector<std::string>{"Error nil when handle error."});
}

}  // namespace
