/*
 * Runs the host and URL-root rules as tables, from the bare domain matcher up to the answer a
 * window gives for a root. MatchDomains compares a trusted pattern with a host; FApprovedDomain
 * walks a site list with such patterns; CorrectSchemaofUrlRoot adds the scheme and path rules and
 * returns the corrected root, or an empty string for a refusal. Deployment settings are
 * process-wide, so the tests that go through a window or the trusted list hold a GpcTestFolders,
 * which puts them back to defaults before and after. Tests that change a setting do it between
 * creating that object and asking the window.
 */
#include "gpc/common/site_check.h"

#include <gtest/gtest.h>

#include "gpc/common/npapi/npapi.h"
#include "gpc/common/gpc_deployment.h"
#include "gpc/plugin/gpc_window.h"
#include "gpc/plugin/tests/test_folders.h"

namespace {

struct DomainCase {
  // May be null, which is a case of its own in the table.
  const char* trusted;
  const char* host;
  bool matches;
};

class MatchDomainsTest : public ::testing::TestWithParam<DomainCase> {};

TEST_P(MatchDomainsTest, FollowsTheThreeForms) {
  const DomainCase& c = GetParam();
  EXPECT_EQ(CSiteCheckBase::MatchDomains(c.trusted, c.host), c.matches)
      << (c.trusted ? c.trusted : "(null)") << " vs " << c.host;
}

// A suffix match alone is not enough for the plain form: "evilbrantel.com" ends in "brantel.com",
// but the character before it is "l" and not a dot, so the row expects false. "a.b.brantel.com"
// has the dot and passes.
INSTANTIATE_TEST_SUITE_P(Table, MatchDomainsTest,
                         ::testing::Values(
                             // plain: the domain and its subdomains
                             DomainCase{"brantel.com", "brantel.com", true},
                             DomainCase{"brantel.com", "a.b.brantel.com", true},
                             DomainCase{"brantel.com", "WWW.Brantel.COM", true},
                             DomainCase{"brantel.com", "evilbrantel.com", false},
                             DomainCase{"brantel.com", "brantel.com.evil.org", false},
                             DomainCase{"brantel.com", "rantel.com", false},
                             // "*." subdomains only
                             DomainCase{"*.brantel.com", "brantel.com", false},
                             DomainCase{"*.brantel.com", "x.brantel.com", true},
                             DomainCase{"*.brantel.com", "xbrantel.com", false},
                             // "=" the domain only
                             DomainCase{"=brantel.com", "brantel.com", true},
                             DomainCase{"=brantel.com", "x.brantel.com", false},
                             // "*." of length 2 is a plain text
                             DomainCase{"*.", "a*.", false},
                             // null trusted domain: only an empty host
                             DomainCase{nullptr, "", true}, DomainCase{nullptr, "x", false}));

struct RootCase {
  const char* root;
  // The full corrected root, so a row can also show a rewrite, as from http to https.
  const char* answer;  // "" refused
};

class UrlRootTest : public ::testing::TestWithParam<RootCase> {
 protected:
  // Built before the test body and destroyed after it, so it outlives the window that each test
  // creates.
  GpcTestFolders folders_;
};

TEST_P(UrlRootTest, AcceptsOnlyClientPathsOnApprovedHttpsHosts) {
  CGpcWindow window(nullptr);
  EXPECT_EQ(window.CorrectSchemaofUrlRoot(GetParam().root), GetParam().answer) << GetParam().root;
}

// The scheme is compared without regard to case and http comes back as https, while the path is
// case-sensitive: "/Client/x" is refused. "/client" without a following slash is refused too. A
// port, "_", "-", "." and a closing slash pass unchanged; "..", "%" and "~" do not. In the
// backslash row a reader that takes "\" for "/" sees evil.org as the host, so the approved name
// after the "@" must not count.
INSTANTIATE_TEST_SUITE_P(
    Table, UrlRootTest,
    ::testing::Values(
        RootCase{"https://brantel.com/client/x", "https://brantel.com/client/x"},
        RootCase{"https://meet.brantel.com:443/client/a_b/c-d.e/", "https://meet.brantel.com:443/client/a_b/c-d.e/"},
        RootCase{"http://brantel.com/client/x", "https://brantel.com/client/x"},
        RootCase{"HTTP://brantel.com/client/x", "https://brantel.com/client/x"},
        RootCase{"https://brantel.com/client", ""}, RootCase{"https://brantel.com/Client/x", ""},
        RootCase{"https://brantel.com/x/client/y", ""}, RootCase{"https://brantel.com/client/a/../b", ""},
        RootCase{"https://brantel.com/client/a%2Fb", ""}, RootCase{"https://brantel.com/client/~x", ""},
        RootCase{"ftp://brantel.com/client/x", ""}, RootCase{"file://brantel.com/client/x", ""},
        RootCase{"javascript://brantel.com/client/x", ""}, RootCase{"https://evilbrantel.com/client/x", ""},
        RootCase{"https://brantel.com.evil.org/client/x", ""},
        // the host is what follows the user information
        RootCase{"https://brantel.com@evil.org/client/x", ""},
        RootCase{"https://evil.org\\@brantel.com/client/x", ""}, RootCase{"https:///client/x", ""},
        RootCase{"", ""}));

TEST(UrlRootNullTest, NullIsRefused) {
  // Declared before the window, so that it is destroyed after it.
  GpcTestFolders folders;
  CGpcWindow window(nullptr);
  EXPECT_EQ(window.CorrectSchemaofUrlRoot(nullptr), "");
}

TEST(FApprovedDomainTest, TheListNeverApprovesPlainHttp) {
  GpcTestFolders folders;
  // Kept in a local because data() points into it during the calls below.
  auto sites = rgslTrustedSites();
  CSiteCheckBase check;
  // The last argument is the number of entries to look at.
  EXPECT_TRUE(check.FApprovedDomain("https://brantel.com/", 0, sites.data(), 5));
  EXPECT_FALSE(check.FApprovedDomain("http://brantel.com/", 0, sites.data(), 5));
  EXPECT_FALSE(check.FApprovedDomain(nullptr, 0, sites.data(), 5));
  // The first matching entry decides, a refusing one too.
  std::vector<IObjectSafetySiteLock::SiteList> list = {{1, "https", "bad.brantel.com"}, {0, "https", "brantel.com"}};
  // The second entry, a plain "brantel.com", covers this host as well. Only stopping at the first
  // match gives the refusal.
  EXPECT_FALSE(check.FApprovedDomain("https://bad.brantel.com/", 0, list.data(), 2));
  // The first entry does not match this host, so the walk goes on to the second, which approves
  // it.
  EXPECT_TRUE(check.FApprovedDomain("https://good.brantel.com/", 0, list.data(), 2));
}

TEST(FApprovedDomainTest, TrustedDomainsAreDeploymentSettings) {
  GpcTestFolders folders;
  // The "=" form must keep its meaning when it comes from the settings: the host itself is
  // approved and its subdomain "a.conf.example.org" is not.
  GpcDeploymentSettings().trusted_domains[4] = "=conf.example.org";
  CGpcWindow window(nullptr);
  EXPECT_EQ(window.CorrectSchemaofUrlRoot("https://conf.example.org/client/x"), "https://conf.example.org/client/x");
  EXPECT_EQ(window.CorrectSchemaofUrlRoot("https://a.conf.example.org/client/x"), "");
}

struct LockCase {
  // Null leaves the parameter unset, which differs from giving it some text.
  const char* sitelock;  // null: no parameter
  bool allowed_by_deployment;
  bool approved;
};

class SiteLockTest : public ::testing::TestWithParam<LockCase> {
 protected:
  GpcTestFolders folders_;
};

// The host is in no trusted domain, so approval can come only from the lock being off. That takes
// both the deployment's permission and the exact text "0": "00" is also zero as a number, yet its
// row expects a refusal.
TEST_P(SiteLockTest, ZeroCountsOnlyWhereTheDeploymentAllowsIt) {
  const LockCase& c = GetParam();
  // Set anew for each row; the fixture restores the default afterwards.
  GpcDeploymentSettings().allow_site_lock_off = c.allowed_by_deployment;
  CGpcWindow window(nullptr);
  if (c.sitelock) window.SetParameter("gpcsitelock", c.sitelock);
  // An empty answer is a refusal, hence the negated expectation.
  EXPECT_EQ(window.CorrectSchemaofUrlRoot("https://anywhere.example.org/client/x").empty(), !c.approved);
  // The path and scheme rules hold whatever the lock says.
  EXPECT_EQ(window.CorrectSchemaofUrlRoot("https://anywhere.example.org/other/x"), "");
  // Matters most in the row with "0" and permission, where the host check lets this host through
  // and only the scheme is left to refuse it.
  EXPECT_EQ(window.CorrectSchemaofUrlRoot("ftp://anywhere.example.org/client/x"), "");
}

INSTANTIATE_TEST_SUITE_P(Table, SiteLockTest,
                         ::testing::Values(LockCase{"0", false, false}, LockCase{"0", true, true},
                                           LockCase{"1", true, false}, LockCase{nullptr, true, false},
                                           LockCase{"00", true, false}));

}  // namespace
