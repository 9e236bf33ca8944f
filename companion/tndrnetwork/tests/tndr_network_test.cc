/*
 * Plays both ends of a request: the tests ask through TNDRNetwork, run the main loop so that
 * queued operations start, then stand in for the server by calling the client that the operation
 * handed to the scripted transport. What reaches the request's handlers is collected in a Seen and
 * compared. The network, trust cache and run loop are shared singletons, so the fixture resets
 * them around its tests. A test that forgets to run the loop after a request finds no record to
 * answer.
 */
#include "companion/tndrnetwork/tndr_network.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/base/run_loop.h"

namespace {

// A transport whose connections the test answers by hand.
class ScriptedTransport : public TNDRTransport {
 public:
  // Held jointly by the transport's list and the connection, so a test can still read the flags
  // after the operation has let go of its connection. The client pointer is not owned: once the
  // record is no longer live, it must not be called without knowing that its operation still
  // exists.
  struct Record {
    TNDRTransportRequest request;
    TNDRTransportClient* client = nullptr;
    bool cancelled = false;
    bool destroyed = false;
    bool Live() const { return !cancelled && !destroyed; }
  };
  // Reports its end through the record: Cancel and destruction set separate flags, because an
  // operation may drop a connection without cancelling it first.
  class Conn : public TNDRTransportConnection {
   public:
    explicit Conn(std::shared_ptr<Record> r) : r_(std::move(r)) {}
    ~Conn() override { r_->destroyed = true; }
    void Cancel() override { r_->cancelled = true; }

   private:
    std::shared_ptr<Record> r_;
  };

  std::unique_ptr<TNDRTransportConnection> Start(const TNDRTransportRequest& request,
                                                 TNDRTransportClient* client) override {
    // Returns before a record is made, so records lists only connections that were really handed
    // out.
    if (refuse) return nullptr;
    auto r = std::make_shared<Record>();
    r->request = request;
    r->client = client;
    records.push_back(r);
    return std::make_unique<Conn>(r);
  }
  int LiveCount() const {
    int n = 0;
    for (auto& r : records) n += r->Live() ? 1 : 0;
    return n;
  }
  // Searches from the newest record back. A request sent again after an accepted certificate
  // leaves two records with one URL, and the trust tests need the later one.
  std::shared_ptr<Record> ForUrl(const std::string& url) const {
    for (auto it = records.rbegin(); it != records.rend(); ++it)
      if ((*it)->request.url == url) return *it;
    return nullptr;
  }

  bool refuse = false;
  std::vector<std::shared_ptr<Record>> records;
};

// What one request's handlers saw.
struct Seen {
  std::vector<std::vector<std::uint8_t>> completes;
  std::vector<TNDRError> errors;
  std::vector<std::tuple<double, double, double>> progress;
  // Filled by the completion and error handlers but not by the progress handler, so its size
  // counts final calls only.
  std::vector<pid_t> threads;
  // Counts calls of all three handlers; a silenced request must leave this number where it was.
  int Calls() const { return static_cast<int>(completes.size() + errors.size() + progress.size()); }
};

// The handlers keep a reference to seen, not a copy, so the Seen has to outlive every call they
// may still get.
void Request(const std::string& url, Seen& seen, long priority = 0, const std::string& agent = "") {
  TNDRNetwork::sharedInstance().requestWithURL(
      url, priority, agent,
      [&seen](const std::vector<std::uint8_t>& d) {
        seen.completes.push_back(d);
        seen.threads.push_back(static_cast<pid_t>(::syscall(SYS_gettid)));
      },
      [&seen](const TNDRError& e) {
        seen.errors.push_back(e);
        seen.threads.push_back(static_cast<pid_t>(::syscall(SYS_gettid)));
      },
      [&seen](double a, double b, double c) { seen.progress.emplace_back(a, b, c); });
}

// Requests are started from the main loop, so this has to run between asking and looking at
// transport.records. It also lets the queue drop operations that have ended.
void Idle() { platform::RunLoop::Main().RunUntilIdle(); }

// The buffer dies when this returns, so the client has to copy whatever it wants to keep during
// OnData.
void Body(TNDRTransportClient* c, std::size_t n, std::uint8_t fill = 'x') {
  std::vector<std::uint8_t> bytes(n, fill);
  c->OnData(bytes.data(), bytes.size());
}

class TndrNetworkTest : public ::testing::Test {
 protected:
  // The prompt answers from promptAnswer at the moment it is asked, so a test can change its mind
  // between two requests. It captures the fixture, which is why TearDown resets the common object
  // again.
  void SetUp() override {
    TNDRSetTransport(&transport);
    TNDRNetworkCommon::sharedInstance().resetForTesting();
    TNDRNetworkCommon::sharedInstance().setTrustPrompt([this](const TNDRProtectionSpace& s, const TNDRServerCertificate& c) {
      prompts.emplace_back(s, c);
      return promptAnswer;
    });
  }
  // The order matters. The log block goes first because a test's block may refer to locals that
  // are already gone. The loop then runs while the scripted transport is still installed, so
  // leftover work cannot reach another one, and the transport is taken out before the fixture that
  // owns it is destroyed.
  void TearDown() override {
    TNDRNetwork::sharedInstance().setLogBlock(nullptr);
    TNDRNetwork::sharedInstance().resetForTesting();
    Idle();
    TNDRSetTransport(nullptr);
    TNDRNetworkCommon::sharedInstance().resetForTesting();
    platform::RunLoop::ResetForTesting();
  }
  ScriptedTransport transport;
  std::vector<std::pair<TNDRProtectionSpace, TNDRServerCertificate>> prompts;
  // 1 accepts the certificate and 2 refuses it.
  int promptAnswer = 1;
};

TEST_F(TndrNetworkTest, ChunksGiveProgressCallsAndOneCompletion) {
  Seen seen;
  Request("https://h.example/a", seen);
  Idle();
  ASSERT_EQ(transport.records.size(), 1u);
  auto r = transport.records[0];
  // No timeout was given, so this is the default that the Values test pins as
  // kTNDRNetworkDefaultTimeoutInterval.
  EXPECT_EQ(r->request.timeoutInterval, 180.0);
  EXPECT_TRUE(r->request.userAgent.empty());
  EXPECT_TRUE(r->request.acceptLeafSha256.empty());
  r->client->OnResponse(true, 200);
  Body(r->client, 100);
  Body(r->client, 50);
  Body(r->client, 10);
  r->client->OnFinished();
  using P = std::tuple<double, double, double>;
  // Progress reports the size of the chunk just received, twice, and not a running total: after
  // 100 and 50 bytes the second call says 50, not 150. The third value stays 0. Only the
  // completion carries the sum, 100 + 50 + 10 = 160.
  EXPECT_EQ(seen.progress, (std::vector<P>{P{100, 100, 0}, P{50, 50, 0}, P{10, 10, 0}}));
  ASSERT_EQ(seen.completes.size(), 1u);
  EXPECT_EQ(seen.completes[0].size(), 160u);
  EXPECT_TRUE(seen.errors.empty());
  // The count drops inside OnFinished, before the loop runs again; the queue and the connection
  // are checked only after another Idle.
  EXPECT_EQ(TNDRNetwork::sharedInstance().operationCount(), 0u);
  Idle();
  EXPECT_EQ(TNDRNetwork::sharedInstance().sharedQueue().operations().size(), 0u);
  EXPECT_TRUE(r->destroyed);
}

// Success means exactly 200, or a response that has no status at all, as the {false, 0} case
// shows. Other codes of the 2xx range fail too: 204 is treated like 404.
TEST_F(TndrNetworkTest, EveryStatusButTwoHundredIsAnError) {
  struct Case {
    bool hasStatus;
    long status;
    bool ok;
  } cases[] = {{true, 200, true}, {false, 0, true}, {true, 404, false}, {true, 407, false}, {true, 500, false},
               {true, 204, false}, {true, 301, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    Seen seen;
    // Records pile up over the cases, so each one needs its own URL for ForUrl to find the right
    // connection.
    const std::string url = "https://h.example/s" + std::to_string(c.status);
    Request(url, seen);
    Idle();
    auto r = transport.ForUrl(url);
    ASSERT_TRUE(r);
    r->client->OnResponse(c.hasStatus, c.status);
    // A refused status ends the request inside OnResponse, and its client may be gone by then.
    // Body and end are therefore sent only while the connection is live.
    if (r->Live()) {
      Body(r->client, 5);
      r->client->OnFinished();
    }
    if (c.ok) {
      ASSERT_EQ(seen.completes.size(), 1u);
      EXPECT_EQ(seen.completes[0].size(), 5u);
      EXPECT_TRUE(seen.errors.empty());
    } else {
      EXPECT_TRUE(seen.completes.empty());
      EXPECT_TRUE(seen.progress.empty());
      ASSERT_EQ(seen.errors.size(), 1u);
      EXPECT_EQ(seen.errors[0].domain, kTNDRNetworkErrorDomain);
      EXPECT_EQ(seen.errors[0].code, 1);
      EXPECT_EQ(seen.errors[0].localizedDescription,
                "NSURLResponse status code unexpected: " + std::to_string(c.status) + ", url: " + url);
      // Either way of ending the connection will do; what counts is that no body is fetched for a
      // refused status.
      EXPECT_TRUE(r->cancelled || r->destroyed);
    }
    EXPECT_EQ(TNDRNetwork::sharedInstance().operationCount(), 0u);
  }
}

TEST_F(TndrNetworkTest, NoUrlIsErrorZeroAndQueuesNothing) {
  Seen seen;
  Request("", seen);
  // Checked before Idle: the error handler runs inside requestWithURL itself, unlike errors of
  // requests that were queued.
  ASSERT_EQ(seen.errors.size(), 1u);
  EXPECT_EQ(seen.errors[0].domain, kTNDRNetworkErrorDomain);
  EXPECT_EQ(seen.errors[0].code, 0);
  EXPECT_EQ(seen.errors[0].localizedDescription, "Request URL nil");
  Idle();
  EXPECT_TRUE(transport.records.empty());
  EXPECT_EQ(TNDRNetwork::sharedInstance().operationCount(), 0u);
  EXPECT_TRUE(TNDRNetwork::sharedInstance().sharedQueue().operations().empty());
  // Without an error handler nothing happens at all.
  TNDRNetwork::sharedInstance().requestWithURL("", nullptr, nullptr, nullptr);
}

// Requests are tracked by URL, and a later one takes the place of an earlier one still running.
// The first gets neither completion nor error, so a caller that waits for a final call has to
// allow for this.
TEST_F(TndrNetworkTest, RepeatedUrlSilencesTheFirst) {
  Seen first, second;
  const std::string url = "https://h.example/same";
  Request(url, first);
  Idle();
  ASSERT_EQ(transport.records.size(), 1u);
  auto r1 = transport.records[0];
  // No OnResponse came before these bytes, and they are still reported as progress.
  Body(r1->client, 3);  // before the second request: one progress call
  Request(url, second);
  Idle();
  EXPECT_TRUE(r1->cancelled || r1->destroyed);
  ASSERT_EQ(transport.records.size(), 2u);
  // Two requests were made but one entry is left, and the lookup by URL below must yield the
  // second, running operation.
  EXPECT_EQ(TNDRNetwork::sharedInstance().operationCount(), 1u);
  auto op = TNDRNetwork::sharedInstance().operationForURL(url);
  ASSERT_TRUE(op);
  EXPECT_TRUE(op->isExecuting());
  auto r2 = transport.records[1];
  r2->client->OnResponse(true, 200);
  Body(r2->client, 7);
  r2->client->OnFinished();
  EXPECT_EQ(first.Calls(), 1);  // only the progress call before the second request
  EXPECT_TRUE(first.completes.empty());
  ASSERT_EQ(second.completes.size(), 1u);
  EXPECT_EQ(second.completes[0].size(), 7u);
}

// Cancelling is silent: no handler is called, not even the error handler. It covers running
// requests as well as one that has not reached the transport yet.
TEST_F(TndrNetworkTest, CancelAllRequestsSilencesAll) {
  Seen a, b, c;
  Request("https://h.example/1", a);
  Request("https://h.example/2", b);
  Idle();
  Request("https://h.example/3", c);  // still waiting to start
  TNDRNetwork::sharedInstance().cancelAllRequests();
  // The table is empty as soon as the call returns, while the queue is checked only after the loop
  // has run.
  EXPECT_EQ(TNDRNetwork::sharedInstance().operationCount(), 0u);
  Idle();
  for (auto& r : transport.records) {
    EXPECT_FALSE(r->Live());
  }
  // The third request was cancelled before the loop could start it, so it must never have opened a
  // connection.
  EXPECT_LE(transport.records.size(), 2u);
  EXPECT_EQ(a.Calls() + b.Calls() + c.Calls(), 0);
  EXPECT_TRUE(TNDRNetwork::sharedInstance().sharedQueue().operations().empty());
}

// At most kTNDRNetworkDefaultMaxConcurrent, 8, operations run at once. The ninth has no connection
// until one of the others ends and the loop runs again.
TEST_F(TndrNetworkTest, NinthRequestWaitsForAFreeSlot) {
  std::vector<Seen> seen(9);
  for (int i = 0; i < 9; ++i) Request("https://h.example/n" + std::to_string(i), seen[i]);
  Idle();
  EXPECT_EQ(transport.records.size(), 8u);
  EXPECT_FALSE(transport.ForUrl("https://h.example/n8"));
  // An arbitrary running request is ended, to show that any slot will do and not just the first.
  // After that 8 - 1 + 1 = 8 are running again.
  auto r = transport.records[3];
  r->client->OnResponse(true, 200);
  r->client->OnFinished();
  Idle();
  ASSERT_EQ(transport.records.size(), 9u);
  EXPECT_TRUE(transport.ForUrl("https://h.example/n8"));
  EXPECT_EQ(TNDRNetwork::sharedInstance().sharedQueue().runningCount(), 8);
}

TEST_F(TndrNetworkTest, WaitingRequestsStartByPriority) {
  std::vector<Seen> seen(11);
  // These fill all eight slots, so the next three have to wait together and can be compared by
  // priority.
  for (int i = 0; i < 8; ++i) Request("https://h.example/p" + std::to_string(i), seen[i]);
  Idle();
  // Queued from lowest to highest, the reverse of the expected start order, so a plain
  // first-in-first-out queue would fail this test.
  Request("https://h.example/low", seen[8], -4);
  Request("https://h.example/normal", seen[9], 0);
  Request("https://h.example/high", seen[10], 8);
  Idle();
  ASSERT_EQ(transport.records.size(), 8u);
  // One slot is freed at a time, with the loop run in between. Each freed slot thus takes one
  // waiting request, and records 8, 9 and 10 show the order in which they were chosen. A failed
  // request frees its slot just as a finished one does.
  for (int k = 0; k < 3; ++k) {
    transport.records[k]->client->OnFailure(TNDRError{kTNDRPlatformNetErrorDomain, 7, "gone", nullptr});
    Idle();
  }
  ASSERT_EQ(transport.records.size(), 11u);
  EXPECT_EQ(transport.records[8]->request.url, "https://h.example/high");
  EXPECT_EQ(transport.records[9]->request.url, "https://h.example/normal");
  EXPECT_EQ(transport.records[10]->request.url, "https://h.example/low");
  // The platform's failure reaches the handler unchanged.
  ASSERT_EQ(seen[0].errors.size(), 1u);
  EXPECT_EQ(seen[0].errors[0].domain, kTNDRPlatformNetErrorDomain);
  EXPECT_EQ(seen[0].errors[0].code, 7);
  EXPECT_EQ(seen[0].errors[0].localizedDescription, "gone");
}

TEST_F(TndrNetworkTest, UserAgentAndPriorityAreLogged) {
  std::vector<std::pair<int, std::string>> lines;
  TNDRNetwork::sharedInstance().setLogBlock([&](int level, const std::string& t) { lines.emplace_back(level, t); });
  Seen seen;
  Request("https://h.example/ua", seen, 4, "Companion/2.0");
  Idle();
  ASSERT_EQ(transport.records.size(), 1u);
  EXPECT_EQ(transport.records[0]->request.userAgent, "Companion/2.0");
  // Looks for level and text anywhere in the log, so further lines in between do not disturb the
  // check.
  auto has = [&](int level, const std::string& text) {
    for (auto& l : lines)
      if (l.first == level && l.second == text) return true;
    return false;
  };
  EXPECT_TRUE(has(2, "TNDRNetwork, Request queue priority: 4"));
  EXPECT_TRUE(has(2, "TNDRNetwork, Customized User-Agent: Companion/2.0"));
  TNDRNetwork::sharedInstance().cancelAllRequests();
  // The numbers in brackets and the line number vary from run to run, so the trace line is matched
  // by pattern while the other lines are compared exactly.
  const std::regex trace(R"(TNDRNetwork, \[\d+:\d+\]\[TNDRNetwork: cancelAllRequests\] line:\d+)");
  bool traced = false;
  for (auto& l : lines) traced = traced || (l.first == 1 && std::regex_match(l.second, trace));
  EXPECT_TRUE(traced);
}

// A null connection from Start must become an error instead of a request that hangs. The handler
// gets it once the loop has tried to start the operation.
TEST_F(TndrNetworkTest, ConnectionThatCannotBeMadeIsErrorOne) {
  transport.refuse = true;
  Seen seen;
  Request("https://h.example/x", seen);
  Idle();
  ASSERT_EQ(seen.errors.size(), 1u);
  EXPECT_EQ(seen.errors[0].code, 1);
  EXPECT_EQ(seen.errors[0].localizedDescription, "Can not create connection with url: https://h.example/x");
}

TEST_F(TndrNetworkTest, BodyAboveTheLimitFailsWithCodeOne) {
  EXPECT_EQ(kTNDRNetworkDefaultMaxBodySize, 16u * 1024 * 1024);
  // The operation is built and queued by hand, because its limit has to be set before it starts.
  // The shared TNDRNetwork does not know about it.
  TNDROperationQueue queue(kTNDRNetworkDefaultMaxConcurrent);
  Seen seen;
  auto op = TNDRNetworkOperation::initWithURL(
      "https://h.example/big", [&](const std::vector<std::uint8_t>& d) { seen.completes.push_back(d); },
      [&](const TNDRError& e) { seen.errors.push_back(e); }, nullptr);
  EXPECT_EQ(op->maxBodySize(), kTNDRNetworkDefaultMaxBodySize);
  op->setMaxBodySize(150);
  queue.addOperation(op);
  Idle();
  ASSERT_EQ(transport.records.size(), 1u);
  auto r = transport.records[0];
  r->client->OnResponse(true, 200);
  Body(r->client, 100);
  // The limit is inclusive: 100 + 50 = 150 is accepted, and the single byte after it makes 151 and
  // fails. The error arrives within OnData, and the body collected so far is not delivered.
  Body(r->client, 50);  // exactly the limit
  EXPECT_TRUE(seen.errors.empty());
  Body(r->client, 1);
  ASSERT_EQ(seen.errors.size(), 1u);
  EXPECT_EQ(seen.errors[0].code, 1);
  EXPECT_EQ(seen.errors[0].domain, kTNDRNetworkErrorDomain);
  EXPECT_TRUE(op->isFinished());
  EXPECT_FALSE(r->Live());
  EXPECT_TRUE(seen.completes.empty());
}

TEST_F(TndrNetworkTest, OperationStatesAreAnnounced) {
  TNDROperationQueue queue(2);
  // With all three handlers null, the operation still has to run through its states to the end.
  auto op = TNDRNetworkOperation::initWithURL("https://h.example/k", nullptr, nullptr, nullptr);
  std::vector<std::string> keys;
  // The sign records what isFinished() returned at the moment of the announcement, which shows the
  // order of change and notice.
  op->addObserver([&](const std::string& k) { keys.push_back(k + (op->isFinished() ? "+" : "-")); });
  queue.addOperation(op);
  Idle();
  EXPECT_TRUE(op->isExecuting());
  transport.records[0]->client->OnResponse(true, 200);
  transport.records[0]->client->OnFinished();
  EXPECT_FALSE(op->isExecuting());
  EXPECT_TRUE(op->isFinished());
  // Starting gives the first entry. At the end the finished state is already set when isExecuting
  // is announced, hence the plus on the second entry, and isFinished follows last. An observer
  // that reads both states on either key thus never sees an operation that is neither running nor
  // finished after its start.
  EXPECT_EQ(keys, (std::vector<std::string>{"isExecuting-", "isExecuting+", "isFinished+"}));
}

// Only a known result of 5 may be put to the user. A result of 6 is rejected by its value; a 5
// that is not known is rejected with another text, so the flag counts before the number does.
TEST_F(TndrNetworkTest, TrustResultsOtherThanFiveFail) {
  struct Case {
    int result;
    bool known;
    std::string text;
  } cases[] = {{6, true, "Evaluate certificate trust type not accepted: 6."},
               {5, false, "Evaluate trust for certificate failed."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Seen seen;
    // Gives paths t6k and t5u, so the second case cannot pick up the first one's record.
    const std::string url = "https://h.example/t" + std::to_string(c.result) + (c.known ? "k" : "u");
    Request(url, seen);
    Idle();
    auto r = transport.ForUrl(url);
    r->client->OnTrustFailure(c.result, c.known, TNDRServerCertificate{"h.example", 443, "CN=h", "ab", ""});
    ASSERT_EQ(seen.errors.size(), 1u);
    EXPECT_EQ(seen.errors[0].domain, kTNDRNetworkSecurityErrorDomain);
    EXPECT_EQ(seen.errors[0].code, 2);
    EXPECT_EQ(seen.errors[0].localizedDescription, c.text);
  }
  EXPECT_TRUE(prompts.empty());
}

// Follows one host and port through four requests: certificate A is accepted, A passes unasked, B
// is asked about and refused, and A then fails unasked. The last step shows that a refusal
// replaces the earlier acceptance and holds for the space, whatever certificate is presented.
TEST_F(TndrNetworkTest, RecoverableTrustAsksOncePerSpaceAndCertificate) {
  const TNDRServerCertificate certA{"h.example", 8443, "CN=h", std::string(64, 'a'), ""};
  const TNDRServerCertificate certB{"h.example", 8443, "CN=h", std::string(64, 'b'), ""};
  // The second lookup matters: on acceptance, OnTrustFailure opens a new connection before it
  // returns, and the newer record is the one to answer. On refusal there is no new one and the
  // same record comes back.
  auto challenge = [&](const std::string& url, const TNDRServerCertificate& cert, Seen& seen) {
    Request(url, seen);
    Idle();
    auto r = transport.ForUrl(url);
    r->client->OnTrustFailure(5, true, cert);
    return transport.ForUrl(url);
  };
  // Accepted: the same request goes again, taking exactly that leaf.
  Seen s1;
  auto again = challenge("https://h.example:8443/1", certA, s1);
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0].first.host, "h.example");
  EXPECT_EQ(prompts[0].first.port, 8443);
  EXPECT_EQ(prompts[0].first.protocol, "https");
  EXPECT_EQ(prompts[0].first.authenticationMethod, kTNDRAuthenticationMethodServerTrust);
  // The retry is bound to the digest of the certificate that was shown, so the user's consent does
  // not extend to another one.
  EXPECT_EQ(again->request.acceptLeafSha256, certA.sha256);
  again->client->OnResponse(true, 200);
  again->client->OnFinished();
  EXPECT_EQ(s1.completes.size(), 1u);
  // The remembered YES covers that certificate without asking...
  Seen s2;
  auto silent = challenge("https://h.example:8443/2", certA, s2);
  EXPECT_EQ(prompts.size(), 1u);
  EXPECT_EQ(silent->request.acceptLeafSha256, certA.sha256);
  // ...but a certificate the user never saw is asked about again.
  promptAnswer = 2;
  Seen s3;
  challenge("https://h.example:8443/3", certB, s3);
  EXPECT_EQ(prompts.size(), 2u);
  ASSERT_EQ(s3.errors.size(), 1u);
  EXPECT_EQ(s3.errors[0].domain, kTNDRNetworkUserActionErrorDomain);
  EXPECT_EQ(s3.errors[0].code, 1);
  EXPECT_EQ(s3.errors[0].localizedDescription, "User canceled the certificate trust process.");
  // A remembered NO fails at once, with the same error.
  Seen s4;
  challenge("https://h.example:8443/4", certA, s4);
  EXPECT_EQ(prompts.size(), 2u);
  ASSERT_EQ(s4.errors.size(), 1u);
  EXPECT_EQ(s4.errors[0].domain, kTNDRNetworkUserActionErrorDomain);
  EXPECT_EQ(s4.errors[0].code, 1);
}

// A request may be retried once for trust. The retry meets certificate B instead of the accepted A
// and ends with a security error, although the user was never asked about B.
TEST_F(TndrNetworkTest, AcceptedLeafRefusedAgainIsNotAskedInALoop) {
  Seen seen;
  Request("https://h.example/loop", seen);
  Idle();
  const TNDRServerCertificate a{"h.example", 443, "CN=h", std::string(64, 'a'), ""};
  const TNDRServerCertificate b{"h.example", 443, "CN=h", std::string(64, 'b'), ""};
  transport.ForUrl("https://h.example/loop")->client->OnTrustFailure(5, true, a);
  // Looked up anew, because the call above has replaced the connection; the first record's client
  // is not the one to use.
  transport.ForUrl("https://h.example/loop")->client->OnTrustFailure(5, true, b);
  EXPECT_EQ(prompts.size(), 1u);
  ASSERT_EQ(seen.errors.size(), 1u);
  EXPECT_EQ(seen.errors[0].domain, kTNDRNetworkSecurityErrorDomain);
  EXPECT_EQ(transport.records.size(), 2u);
}

TEST_F(TndrNetworkTest, RequestsFromAnotherThreadAreHandledOnTheMainThread) {
  Seen seen;
  std::thread t([&] { Request("https://h.example/thread", seen); });
  // Joining first makes sure the request has been handed over before the loop runs, and that seen
  // is not touched by two threads at once.
  t.join();
  Idle();
  ASSERT_EQ(transport.records.size(), 1u);
  transport.records[0]->client->OnResponse(true, 200);
  transport.records[0]->client->OnFinished();
  ASSERT_EQ(seen.threads.size(), 1u);
  // On Linux the main thread's id equals the process id, so this proves that the handler ran there
  // and not on the asking thread.
  EXPECT_EQ(seen.threads[0], ::getpid());
}

TEST(TndrNetworkConstants, Values) {
  EXPECT_EQ(kTNDRNetworkDefaultMaxConcurrent, 8);
  EXPECT_EQ(kTNDRNetworkDefaultTimeoutInterval, 180.0);
  EXPECT_EQ(tndrnetworkVersionNumber, 1.0);
  EXPECT_STREQ(reinterpret_cast<const char*>(tndrnetworkVersionString),
               "@(#)PROGRAM:tndrnetwork  PROJECT:tndrnetwork-1\n");
  // The domains must differ because codes repeat: 1 is a bad status in the first domain and a
  // refusal by the user in the third.
  const std::string d[] = {kTNDRNetworkErrorDomain, kTNDRNetworkSecurityErrorDomain,
                           kTNDRNetworkUserActionErrorDomain};
  EXPECT_NE(d[0], d[1]);
  EXPECT_NE(d[1], d[2]);
  EXPECT_NE(d[0], d[2]);
}

}  // namespace
