#include "companion/qlkbase/tndr_site_lock.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SiteLockTest : public ::testing::Test {
 protected:
  void TearDown() override { TNDRSiteLock::resetTrustedDomainsForTesting(); }
};

TEST_F(SiteLockTest, Patterns) {
  TNDRSiteLock::trustedDomains() = {"brantel.com", "*.wild.example", "=exact.example", "", ""};
  struct Case {
    const char* url;
    bool approved;
  } cases[] = {
      {"https://brantel.com/x", true},
      {"https://a.brantel.com/x", true},
      {"https://a.b.c.brantel.com:8443/x?y", true},
      {"HTTPS://WWW.BRANTEL.COM/", true},
      {"https://evilbrantel.com/", false},
      {"https://brantel.com.evil.example/", false},
      {"http://brantel.com/", false},
      {"https:///path-only", false},
      {"mailto:someone@brantel.com", false},
      {"not a url", false},
      {"https://x.wild.example/", true},
      {"https://wild.example/", false},
      {"https://exact.example/", true},
      {"https://a.exact.example/", false},
  };
  for (const Case& c : cases) {
    TNDRError e;
    EXPECT_EQ(TNDRSiteLock::checkDomainWithURL(c.url, &e), c.approved) << c.url;
    if (!c.approved) {
      EXPECT_EQ(e.domain, TNDRSiteLockErrorDomain) << c.url;
      EXPECT_EQ(e.code, 1);
      EXPECT_EQ(e.localizedDescription, std::string("Check domain failed: ") + c.url);
    }
  }
}

TEST_F(SiteLockTest, DefaultListApprovesTheServiceDomainsOverHttpsOnly) {
  EXPECT_TRUE(TNDRSiteLock::checkDomainWithURL("https://meet2.partner-conf.com/a", nullptr));
  EXPECT_FALSE(TNDRSiteLock::checkDomainWithURL("https://partner-conf.com/a", nullptr));
  EXPECT_FALSE(TNDRSiteLock::checkDomainWithURL("http://brantel.com/", nullptr));
}

TEST_F(SiteLockTest, EarlierErrorEndsUpUnderneath) {
  TNDRError e;
  e.domain = "earlier";
  e.code = 9;
  e.localizedDescription = "first";
  EXPECT_FALSE(TNDRSiteLock::checkDomainWithURL("", &e));
  EXPECT_EQ(e.domain, TNDRSiteLockErrorDomain);
  EXPECT_EQ(e.code, 1);
  EXPECT_EQ(e.localizedDescription, "URL empty when check domain approvement.");
  ASSERT_TRUE(e.underlying);
  EXPECT_EQ(e.underlying->domain, "earlier");
  EXPECT_EQ(e.underlying->code, 9);
  EXPECT_FALSE(e.underlying->underlying);
}

}  // namespace
